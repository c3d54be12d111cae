/*
 * Tests the pharmacy registration editor, CadastroFarmacia, against an embedded pharmacy database,
 * with a fake view standing in for the panel, and checks what reaches the DADOSGER table.
 * initTestCase adds a CONTA_UPDATES counter fed by an AFTER UPDATE trigger, a check constraint and
 * a unique index on CGC, so tests can count the real UPDATEs and provoke refusals. init resets the
 * table to two known rows, sets the logged-in CNPJ in CNPJLoja and builds a fresh editor over the
 * panel. Each test calls actConfCadExecute to open, alteraCampo to type and BitBtn36Click to store
 * and close. It then reads the outcome back through coluna, linhas and atualizacoes and through
 * the messages the fixture's modal records.
 */
#include "data/firebird.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "platform/cp1252.h"
#include "platform/programa.h"
#include "registration/dadoscadastrais.h"
#include "recordingmodal.h"
#include "fakedadoscadastraisview.h"
#include "fbfixture.h"
#include "pharmacyfixture.h"
#include "tempfolders.h"

#include <QtTest>

#include <memory>

using namespace velix;

namespace {

// The store's CNPJ as bare digits, the form the tests expect to find in CGC; init gives it a row
// with most columns filled and BAIRRO and EXERCICIO left null.
const QString Cnpj = QStringLiteral("12345678000195");
// A second row's CNPJ: tests check that this row stays untouched, and its value is what the unique
// index on CGC collides with.
const QString OutroCnpj = QStringLiteral("98765432000110");

} // namespace

// Each slot runs with a freshly reset table and a new editor, while the fixture f and the schema
// changes of initTestCase live for the whole run.
class TestDadosCadastrais : public QObject {
    Q_OBJECT

    std::unique_ptr<test::EmbeddedPharmacy> f;
    // Fake panel whose visivel, foco and mostrado fields record what the editor did to it; init
    // replaces it with a fresh one so no state carries over between tests.
    test::FakeDadosCadastraisView painel;
    // Built in init over painel and destroyed in cleanup, so each test starts with an editor
    // holding no pending edit or refusal.
    std::unique_ptr<CadastroFarmacia> cadastro;

    // Runs statements on the pharmacy database through the fixture; init passes several
    // semicolon-separated statements in one call.
    void sql(const QString &text) { f->db.pharmacySql(text); }

    // DDL whose body holds semicolons, through a connection of its own.
    void ddl(const QString &text)
    {
        SQLConnection con(QStringLiteral("ddl"));
        // Points the extra connection at the same database file the fixture uses, so the trigger
        // and the index land where the editor writes.
        con.setDatabase(f->db.pharmacyDb());
        con.executeDirect(text);
    }

    // Reads one value of the row with the given CGC as text: "<null>" when no row matches or the
    // value is NULL, integers via QString::number (QDEFOLHAS 200 gives "200"); col may also be an
    // SQL expression, as textsStoredAsTyped passes.
    QString coluna(const QString &col, const QString &cgc = Cnpj)
    {
        // The column and CNPJ are pasted into the SQL by arg, so callers pass only the test's own
        // constants.
        const QueryResult r = f->db.pharmacyQuery(QStringLiteral("select %1 from DADOSGER where CGC = '%2'").arg(col, cgc));
        if (r.rows.empty() || r.rows[0][0].isNull())
            return QStringLiteral("<null>");
        return r.rows[0][0].kind() == Value::Kind::Text ? r.rows[0][0].textValue()
                                                        : QString::number(r.rows[0][0].integerValue());
    }
    // Counts the rows of DADOSGER; init leaves 2, so 3 means exactly one row was inserted.
    int linhas()
    {
        return f->db.pharmacyQuery(QStringLiteral("select cast(count(*) as integer) from DADOSGER")).rows[0][0].integerValue();
    }
    // The trigger's counter: each DADOSGER row changed by an UPDATE since init reset it to 0 adds
    // one; inserts never move it.
    int atualizacoes()
    {
        return f->db.pharmacyQuery(QStringLiteral("select N from CONTA_UPDATES")).rows[0][0].integerValue();
    }
    // The cached dataset the editor works on, owned by the fixture's data module; tests check its
    // state, change count and field values without going to the database.
    ClientDataSet &dadosGer() { return f->dm.DadosGer; }

private slots:
    // Runs once: these schema additions persist for every test, because init only deletes and
    // reinserts rows.
    void initTestCase()
    {
        AssignColumnLists();
        f = std::make_unique<test::EmbeddedPharmacy>();
        QVERIFY(f->folders.isValid());
        // CONTA_UPDATES holds a single row N, which init seeds with 0 and the trigger below
        // increments.
        sql(QStringLiteral("CREATE TABLE CONTA_UPDATES (N INTEGER)"));
        ddl(QStringLiteral("CREATE TRIGGER DADOSGER_CONTA FOR DADOSGER AFTER UPDATE AS "
                           "BEGIN UPDATE CONTA_UPDATES SET N = N + 1; END"));
        // Stands for whatever the database may refuse.
        sql(QStringLiteral("ALTER TABLE DADOSGER ADD CONSTRAINT FIRMA_RECUSADA CHECK (FIRMA IS DISTINCT FROM 'RECUSADA')"));
        // With this index, storing a CGC equal to the other row's fails, and the message must name
        // DADOSGER_CGC, as refusedThenCorrected and refusedNewRow check.
        ddl(QStringLiteral("CREATE UNIQUE INDEX DADOSGER_CGC ON DADOSGER (CGC)"));
    }

    void init()
    {
        // Both tables are emptied and refilled in one call so every test sees the same two
        // DADOSGER rows and a counter at 0.
        sql(QStringLiteral("DELETE FROM DADOSGER; DELETE FROM CONTA_UPDATES; INSERT INTO CONTA_UPDATES VALUES (0);"
                           "INSERT INTO DADOSGER (CGC, FIRMA, FARMACEUTICO, MES, EXERCICIO, CIDADE, QDEFOLHAS) "
                           "VALUES ('%1', 'Farmácia Modelo', 'Ana Lima', 'NOVEMBRO', '2026', 'Campinas', 200);"
                           "INSERT INTO DADOSGER (CGC, FIRMA) VALUES ('%2', 'Outra Farmácia')")
                .arg(Cnpj, OutroCnpj));
        // CNPJLoja selects the row the editor opens; tests needing a missing row, or no login,
        // change it after init.
        CNPJLoja = Cnpj;
        // Closing the dataset and restoring the main connection's location undo whatever the
        // previous test left, including lostConnection's redirection to a missing file.
        f->dm.DadosGer.close();
        f->dm.sqlcon1.setDatabase(pharmacyDatabaseLocation(QString()));
        painel = test::FakeDadosCadastraisView();
        // Clears the recorded messages so each test counts its own from zero.
        f->modal.clear();
        // Built after the panel is reset, since the editor is given painel at construction.
        cadastro = std::make_unique<CadastroFarmacia>(painel);
    }

    void cleanup()
    {
        // Destroys the editor before the next init builds a new one.
        cadastro.reset();
    }

    void cleanupTestCase()
    {
        // Releases the fixture and with it the embedded database.
        f.reset();
    }

    void lists()
    {
        // Month names come in calendar order and without accents (MARCO at index 2); years run
        // from 2006 to 2030, 25 entries.
        const QStringList meses = mesesDoLivro();
        QCOMPARE(meses.size(), 12);
        QCOMPARE(meses[2], QStringLiteral("MARCO"));
        QCOMPARE(meses.first(), QStringLiteral("JANEIRO"));
        QCOMPARE(meses.last(), QStringLiteral("DEZEMBRO"));
        const QStringList anos = anosDoLivro();
        QCOMPARE(anos.size(), 25);
        QCOMPARE(anos.first(), QStringLiteral("2006"));
        QCOMPARE(anos.last(), QStringLiteral("2030"));
    }

    // cnpjDigitos keeps only digits and at most 14 of them, so "12.345.678/0001-9577" with 16
    // digits gives the first 14; cnpjCompleto holds from 12 digits on, so 12 and 13 digits are
    // complete and 11 is not.
    void cnpj_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<bool>("completo");
        QTest::newRow("with punctuation") << "12.345.678/0001-95" << "12345678000195" << true;
        QTest::newRow("digits alone") << "12345678000195" << "12345678000195" << true;
        QTest::newRow("pasted with words and blanks") << " CNPJ: 12 345 678/0001 95 (matriz)" << "12345678000195" << true;
        QTest::newRow("twelve required digits") << "12.345.678/0001-__" << "123456780001" << true;
        QTest::newRow("thirteen") << "12.345.678/0001-9_" << "1234567800019" << true;
        QTest::newRow("required digit missing") << "12.345.678/000_-__" << "12345678000" << false;
        QTest::newRow("more than fourteen digits") << "12.345.678/0001-9577" << "12345678000195" << true;
        QTest::newRow("empty mask") << "__.___.___/____-__" << "" << false;
        QTest::newRow("letters only") << "abc" << "" << false;
    }

    void cnpj()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, digitos);
        QFETCH(bool, completo);
        QCOMPARE(cnpjDigitos(digitado), digitos);
        // Completeness is judged on the extracted digits, never on the typed text with its mask.
        QCOMPARE(cnpjCompleto(cnpjDigitos(digitado)), completo);
    }

    // Open, edit, store, read again.
    void editStoreReread()
    {
        // Opening shows the panel with focus on SECRETARIA_SAUDE and opens the dataset on the
        // store's row.
        cadastro->actConfCadExecute();
        QVERIFY(painel.visivel);
        QCOMPARE(painel.foco, QStringLiteral("SECRETARIA_SAUDE"));
        QVERIFY(dadosGer().isOpen());
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FIRMA")).asString(), QStringLiteral("Farmácia Modelo"));

        // alteraCampo returns true when the value was applied; the first change moves the dataset
        // from Browse into Edit.
        QVERIFY(cadastro->alteraCampo(QStringLiteral("MES"), QStringLiteral("MARCO")));
        QCOMPARE(dadosGer().state(), DataSetState::Edit);
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FARMACEUTICO"), QStringLiteral("Beatriz D'Ávila")));
        // The punctuated form of the stored digits is no change to CGC, so it must neither count
        // as an edit nor break the store.
        QVERIFY(cadastro->alteraCampo(QStringLiteral("CGC"), QStringLiteral("12.345.678/0001-95")));  // the same CNPJ
        // Stores the pending edit, hides the panel and closes the dataset, with no message on
        // success.
        cadastro->BitBtn36Click();
        QVERIFY(!painel.visivel);
        QVERIFY(!dadosGer().isOpen());
        QVERIFY(f->modal.messages.isEmpty());
        QCOMPARE(coluna(QStringLiteral("MES")), QStringLiteral("MARCO"));
        QCOMPARE(coluna(QStringLiteral("FARMACEUTICO")), QStringLiteral("Beatriz D'Ávila"));
        // Columns the user did not touch keep their values.
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Modelo"));
        QCOMPARE(coluna(QStringLiteral("CIDADE")), QStringLiteral("Campinas"));
        QCOMPARE(coluna(QStringLiteral("QDEFOLHAS")), QStringLiteral("200"));
        QCOMPARE(coluna(QStringLiteral("FIRMA"), OutroCnpj), QStringLiteral("Outra Farmácia"));
        // Exactly one row was updated, so the other pharmacy's row was not written.
        QCOMPARE(atualizacoes(), 1);

        // Reopening reads the stored values back; closing again with nothing typed sends no
        // UPDATE, so the counter stays at 1.
        cadastro->actConfCadExecute();
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("MES")).asString(), QStringLiteral("MARCO"));
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FARMACEUTICO")).asString(), QStringLiteral("Beatriz D'Ávila"));
        cadastro->BitBtn36Click();
        QCOMPARE(atualizacoes(), 1);
    }

    // Every letter of the code page, apostrophes, and pasted text longer than the column.
    void textsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("col");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("gravado");
        QString letras;
        // Collects every character of the upper half of the code page that is a letter; more than
        // 60 are required so two columns can each take 60 of them.
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QChar c = fromCp1252(QByteArray(1, char(b))).at(0);
            if (c.isLetter())
                letras += c;
        }
        QVERIFY(letras.size() > 60);
        QTest::newRow("letters 1") << "SECRETARIA_SAUDE" << letras.left(60) << letras.left(60);
        QTest::newRow("letters 2") << "AUTORIDADE_SANITARIA" << letras.mid(60, 60) << letras.mid(60, 60);
        QTest::newRow("apostrophes") << "ENDERECO" << "Rua D'Ouro, 12 - 'fundos'" << "Rua D'Ouro, 12 - 'fundos'";
        QTest::newRow("symbols") << "FIRMA" << "Nº 1 ª º € “ ” ‘ ’ – — ™ § ©" << "Nº 1 ª º € “ ” ‘ ’ – — ™ § ©";
        const QString longo = QStringLiteral("Vigilância Sanitária Municipal de São José dos Campos - Secretaria");
        // The expected stored value is the first 30 characters: pasted text longer than the column
        // is cut, not refused.
        QTest::newRow("longer than the column") << "NLICENCA_FUNC" << longo << longo.left(30);
        // Leading and trailing blanks must come back as typed, so nothing trims them.
        QTest::newRow("blanks kept") << "CRF_Q" << "  SP-1234  " << "  SP-1234  ";
    }

    void textsStoredAsTyped()
    {
        QFETCH(QString, col);
        QFETCH(QString, texto);
        QFETCH(QString, gravado);
        // Each row opens, types one field and stores; coluna then reads both the text and a byte
        // length computed in the database.
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->alteraCampo(col, texto));
        cadastro->BitBtn36Click();
        QVERIFY(f->modal.messages.isEmpty());
        QCOMPARE(coluna(col), gravado);
        // One byte per character: stored in the code page, byte for byte.
        QCOMPARE(coluna(QStringLiteral("CAST(OCTET_LENGTH(%1) AS INTEGER)").arg(col)), QString::number(toCp1252(gravado).size()));
    }

    // A pharmacy without a row gets one with what the user typed, CNPJ included.
    void newRow_data()
    {
        QTest::addColumn<QString>("cnpjDigitado");
        QTest::newRow("punctuated") << "11.222.333/0001-81";
        QTest::newRow("digits") << "11222333000181";
        QTest::newRow("pasted with words") << "CNPJ 11.222.333/0001-81.";
    }

    // CNPJLoja names no existing row, so the dataset opens empty and the first typing starts an
    // insert; the CNPJ in each typed form is stored as the 14 digits.
    void newRow()
    {
        QFETCH(QString, cnpjDigitado);
        const QString novo = QStringLiteral("11222333000181");
        CNPJLoja = novo;
        cadastro->actConfCadExecute();
        QVERIFY(dadosGer().isEmpty());
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("Farmácia Nova")));
        QCOMPARE(dadosGer().state(), DataSetState::Insert);
        QVERIFY(cadastro->alteraCampo(QStringLiteral("MES"), QStringLiteral("JANEIRO")));
        QVERIFY(cadastro->alteraCampo(QStringLiteral("CGC"), cnpjDigitado));
        cadastro->BitBtn36Click();
        QVERIFY(f->modal.messages.isEmpty());
        QVERIFY(!painel.visivel);
        // Three rows: the two from init plus the inserted one.
        QCOMPARE(linhas(), 3);
        QCOMPARE(coluna(QStringLiteral("FIRMA"), novo), QStringLiteral("Farmácia Nova"));
        QCOMPARE(coluna(QStringLiteral("MES"), novo), QStringLiteral("JANEIRO"));
        QCOMPARE(coluna(QStringLiteral("EXERCICIO"), novo), QStringLiteral("<null>"));  // never picked
        // An insert does not fire the AFTER UPDATE trigger, so 0 shows no UPDATE followed it.
        QCOMPARE(atualizacoes(), 0);

        cadastro->actConfCadExecute();
        // Reopening selects by the new digits and finds exactly the new row.
        QCOMPARE(dadosGer().recordCount(), 1);
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FIRMA")).asString(), QStringLiteral("Farmácia Nova"));
        cadastro->BitBtn36Click();
    }

    // Before a login: no CNPJ, an empty selection; typing starts a new row.
    void noCnpjLoja()
    {
        // With no CNPJ logged in, opening still shows the panel over an empty selection.
        CNPJLoja.clear();
        cadastro->actConfCadExecute();
        QVERIFY(painel.visivel);
        QVERIFY(dadosGer().isEmpty());
        QVERIFY(cadastro->alteraCampo(QStringLiteral("CGC"), QStringLiteral("55.666.777/0001-99")));
        cadastro->BitBtn36Click();
        QVERIFY(f->modal.messages.isEmpty());
        // The inserted row is found by the digits of the CNPJ typed in its punctuated form.
        QCOMPARE(coluna(QStringLiteral("CGC"), QStringLiteral("55666777000199")), QStringLiteral("55666777000199"));
    }

    // A new row without a CNPJ could never be found again: it is not stored.
    void newRowNeedsCnpj()
    {
        CNPJLoja = QStringLiteral("11222333000181");
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("Farmácia Nova")));
        // A new row with no CNPJ typed is refused with mensagemValorInvalido, focus goes to CGC,
        // and the typed values stay in the dataset.
        cadastro->BitBtn36Click();
        QCOMPARE(f->modal.messages, QStringList{mensagemValorInvalido()});
        QVERIFY(painel.visivel);
        QCOMPARE(painel.foco, QStringLiteral("CGC"));
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FIRMA")).asString(), QStringLiteral("Farmácia Nova"));
        // validaCnpj passes when nothing was typed in CGC, so the user may leave that field.
        QVERIFY(cadastro->validaCnpj());  // nothing typed there: the field may be left
        // Pressed again without a change: leaves without storing.
        cadastro->BitBtn36Click();
        // The second press with no further change closes without storing and without a second
        // message; the table still has its two rows.
        QVERIFY(!painel.visivel);
        QCOMPARE(f->modal.messages.size(), 1);
        QCOMPARE(linhas(), 2);
    }

    // Leaving without a change sends nothing and says nothing.
    void unchangedWritesNothing_data()
    {
        QTest::addColumn<QStringList>("digitado");  // column, text, column, text...
        QTest::newRow("nothing typed") << QStringList();
        // Typed and then typed back to the stored value: the net change is none, so nothing is
        // sent.
        QTest::newRow("typed back as it was") << QStringList{"FARMACEUTICO", "Ana", "FARMACEUTICO", "Ana Lima"};
        QTest::newRow("CNPJ retyped with punctuation") << QStringList{"CGC", "12.345.678/0001-95"};
        // BAIRRO starts NULL; typing "x" and then emptying it must leave it NULL, not an empty
        // string, as the last check shows.
        QTest::newRow("emptied field left empty") << QStringList{"BAIRRO", "x", "BAIRRO", ""};
    }

    void unchangedWritesNothing()
    {
        QFETCH(QStringList, digitado);
        cadastro->actConfCadExecute();
        // Walks the list in pairs; the i + 1 bound ignores a trailing column without its text.
        for (int i = 0; i + 1 < digitado.size(); i += 2)
            QVERIFY(cadastro->alteraCampo(digitado[i], digitado[i + 1]));
        cadastro->BitBtn36Click();
        QVERIFY(!painel.visivel);
        QVERIFY(!dadosGer().isOpen());
        QVERIFY(f->modal.messages.isEmpty());
        QCOMPARE(atualizacoes(), 0);
        // BAIRRO stays NULL in every row of the data, including the one that typed into it and
        // emptied it.
        QCOMPARE(coluna(QStringLiteral("BAIRRO")), QStringLiteral("<null>"));
    }

    // A change the database refuses: the message says why, the panel keeps the
    // values, the cache holds no pending change; the user corrects and stores.
    void refusedThenCorrected_data()
    {
        QTest::addColumn<QString>("col");
        QTest::addColumn<QString>("recusado");
        QTest::addColumn<QString>("motivo");
        // FIRMA_RECUSADA rejects the text 'RECUSADA'; the second row's CNPJ collides with the
        // unique index; motivo is the name the message must contain.
        QTest::newRow("constraint") << "FIRMA" << "RECUSADA" << "FIRMA_RECUSADA";
        QTest::newRow("CNPJ of another row") << "CGC" << "98.765.432/0001-10" << "DADOSGER_CGC";
    }

    void refusedThenCorrected()
    {
        QFETCH(QString, col);
        QFETCH(QString, recusado);
        QFETCH(QString, motivo);
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FARMACEUTICO"), QStringLiteral("Carla Souza")));
        QVERIFY(cadastro->alteraCampo(col, recusado));
        cadastro->BitBtn36Click();

        // Exactly one message, starting with the fixed text and naming the constraint or index;
        // modal.errors stays empty, so the refusal is reported as a message, not an error.
        QCOMPARE(f->modal.messages.size(), 1);
        QVERIFY2(f->modal.messages[0].startsWith(QStringLiteral("Os dados cadastrais não foram gravados.")),
                 qPrintable(f->modal.messages[0]));
        QVERIFY2(f->modal.messages[0].contains(motivo), qPrintable(f->modal.messages[0]));
        QVERIFY(f->modal.errors.isEmpty());
        QVERIFY(painel.visivel);
        // After the refusal the editor reports recusado and the dataset stays in Edit with change
        // count 0: no pending change is cached, yet the fields keep what was typed so the user can
        // correct it.
        QVERIFY(cadastro->recusado());
        QCOMPARE(dadosGer().state(), DataSetState::Edit);
        QCOMPARE(dadosGer().changeCount(), 0);
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FARMACEUTICO")).asString(), QStringLiteral("Carla Souza"));
        // A CGC field holds the digits of what was typed, not the punctuated text.
        QCOMPARE(dadosGer().fieldByName(col).asString(), col == QLatin1String("CGC") ? cnpjDigitos(recusado) : recusado);
        // The database kept the old values and no UPDATE ran.
        QCOMPARE(coluna(QStringLiteral("FARMACEUTICO")), QStringLiteral("Ana Lima"));
        QCOMPARE(atualizacoes(), 0);

        // Corrected: stored.
        QVERIFY(cadastro->alteraCampo(col, col == QLatin1String("CGC") ? Cnpj : QStringLiteral("Farmácia Boa")));
        // Any new typing clears the refused state.
        QVERIFY(!cadastro->recusado());
        // The corrected store writes both the correction and the earlier edit with one UPDATE, and
        // adds no message.
        cadastro->BitBtn36Click();
        QCOMPARE(f->modal.messages.size(), 1);
        QVERIFY(!painel.visivel);
        QCOMPARE(coluna(QStringLiteral("FARMACEUTICO")), QStringLiteral("Carla Souza"));
        QCOMPARE(atualizacoes(), 1);
    }

    // After a refusal, pressing the exit button again without a change leaves without storing.
    void refusedThenLeft()
    {
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("RECUSADA")));
        cadastro->BitBtn36Click();
        QCOMPARE(f->modal.messages.size(), 1);
        QVERIFY(painel.visivel);
        // A press with no change after a refusal closes and drops the refused edit; the table
        // keeps its old FIRMA and no UPDATE ran.
        cadastro->BitBtn36Click();
        QCOMPARE(f->modal.messages.size(), 1);
        QVERIFY(!painel.visivel);
        QVERIFY(!dadosGer().isOpen());
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Modelo"));
        QCOMPARE(atualizacoes(), 0);
    }

    // A new row the database refuses keeps its values too.
    void refusedNewRow()
    {
        CNPJLoja = QStringLiteral("11222333000181");
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("Farmácia Nova")));
        // The typed CNPJ belongs to an existing row, so the insert breaks the unique index.
        QVERIFY(cadastro->alteraCampo(QStringLiteral("CGC"), QStringLiteral("12.345.678/0001-95")));  // taken
        cadastro->BitBtn36Click();
        QCOMPARE(f->modal.messages.size(), 1);
        QVERIFY(f->modal.messages[0].contains(QStringLiteral("DADOSGER_CGC")));
        // The refused insert stays in Insert with nothing pending and its values kept; correcting
        // CGC and pressing again inserts the row.
        QCOMPARE(dadosGer().state(), DataSetState::Insert);
        QCOMPARE(dadosGer().changeCount(), 0);
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FIRMA")).asString(), QStringLiteral("Farmácia Nova"));
        QVERIFY(cadastro->alteraCampo(QStringLiteral("CGC"), QStringLiteral("11.222.333/0001-81")));
        cadastro->BitBtn36Click();
        QCOMPARE(f->modal.messages.size(), 1);
        QVERIFY(!painel.visivel);
        QCOMPARE(linhas(), 3);
        QCOMPARE(coluna(QStringLiteral("FIRMA"), QStringLiteral("11222333000181")), QStringLiteral("Farmácia Nova"));
    }

    // The database cannot be reached when storing.
    void lostConnection()
    {
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FARMACEUTICO"), QStringLiteral("Carla Souza")));
        // A database path under a folder that does not exist makes the store fail; the message
        // must contain the folder name.
        f->dm.sqlcon1.setDatabase(f->folders.root() + QStringLiteral("/nenhum/korvante.bd"));
        cadastro->BitBtn36Click();
        QCOMPARE(f->modal.messages.size(), 1);
        QVERIFY2(f->modal.messages[0].contains(QStringLiteral("nenhum")), qPrintable(f->modal.messages[0]));
        QVERIFY(painel.visivel);
        // After the failure nothing is pending, yet the typed value is still shown.
        QCOMPARE(dadosGer().changeCount(), 0);
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FARMACEUTICO")).asString(), QStringLiteral("Carla Souza"));
        // The connection is back: storing again (after touching a field) works.
        f->dm.sqlcon1.setDatabase(pharmacyDatabaseLocation(QString()));
        // Retyping the same value marks a change again; after a failed store, a press without a
        // change closes without storing, as refusedThenLeft shows.
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FARMACEUTICO"), QStringLiteral("Carla Souza")));
        cadastro->BitBtn36Click();
        QVERIFY(!painel.visivel);
        QCOMPARE(coluna(QStringLiteral("FARMACEUTICO")), QStringLiteral("Carla Souza"));
    }

    // A CNPJ with required digits missing.
    void incompleteCnpj()
    {
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->validaCnpj());  // untouched
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("Farmácia Modelo Ltda")));
        // This mask holds 7 digits, fewer than the 12 required, so the CNPJ is incomplete.
        QVERIFY(cadastro->alteraCampo(QStringLiteral("CGC"), QStringLiteral("12.345.67_/____-__")));
        QVERIFY(cadastro->cnpjIncompleto());
        // Focus is cleared so the check below is seen to move it to CGC.
        painel.foco.clear();
        // validaCnpj fails, shows mensagemValorInvalido once and puts focus on CGC.
        QVERIFY(!cadastro->validaCnpj());
        QCOMPARE(f->modal.messages, QStringList{mensagemValorInvalido()});
        QCOMPARE(painel.foco, QStringLiteral("CGC"));

        // Storing refuses it too; the row is not touched.
        cadastro->BitBtn36Click();
        // The store attempt refuses the CNPJ again with a second message, and no UPDATE is sent.
        QCOMPARE(f->modal.messages.size(), 2);
        QVERIFY(painel.visivel);
        QCOMPARE(atualizacoes(), 0);

        // Escape in the field brings the stored CNPJ back; the other edit is stored.
        cadastro->restauraCnpj();
        // restauraCnpj puts the stored digits back, so the CNPJ is complete again while the FIRMA
        // edit survives and is stored.
        QVERIFY(!cadastro->cnpjIncompleto());
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("CGC")).asString(), Cnpj);
        cadastro->BitBtn36Click();
        QVERIFY(!painel.visivel);
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Modelo Ltda"));
        QCOMPARE(coluna(QStringLiteral("CGC")), Cnpj);
    }

    // Opening again while shown reads the row again; the edit is dropped.
    void reopenRereads()
    {
        cadastro->actConfCadExecute();
        QVERIFY(cadastro->alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("Não gravada")));
        // The database is changed directly while the panel is open, outside the editor.
        sql(QStringLiteral("UPDATE DADOSGER SET CIDADE = 'Jundiaí' WHERE CGC = '%1'").arg(Cnpj));
        // Opening while the panel is shown counts a second showing, drops the unsaved FIRMA edit,
        // returns the dataset to Browse and rereads the row with its new CIDADE.
        cadastro->actConfCadExecute();
        QVERIFY(painel.visivel);
        QCOMPARE(painel.mostrado, 2);
        QCOMPARE(dadosGer().state(), DataSetState::Browse);
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("FIRMA")).asString(), QStringLiteral("Farmácia Modelo"));
        QCOMPARE(dadosGer().fieldByName(QStringLiteral("CIDADE")).asString(), QStringLiteral("Jundiaí"));
        cadastro->BitBtn36Click();
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Modelo"));
        QCOMPARE(atualizacoes(), 1);  // only the UPDATE above
    }

    // Typing while the data is closed (another command closed it) changes nothing.
    void closedDataSet()
    {
        cadastro->actConfCadExecute();
        // Closes the dataset behind the editor's back: typing then returns false, nothing counts
        // as an incomplete CNPJ, and leaving stores nothing and shows no message.
        dadosGer().close();
        QVERIFY(!cadastro->alteraCampo(QStringLiteral("FIRMA"), QStringLiteral("x")));
        QVERIFY(!cadastro->cnpjIncompleto());
        cadastro->BitBtn36Click();
        QVERIFY(!painel.visivel);
        QVERIFY(f->modal.messages.isEmpty());
        QCOMPARE(atualizacoes(), 0);
    }
};

// A core application suffices: the panel is a fake view and messages go to the recording modal.
QTEST_GUILESS_MAIN(TestDadosCadastrais)
#include "test_dadoscadastrais.moc"
