/*
 * Runs FormatarDescrioDCB1Click against an embedded pharmacy database and checks what it stores in
 * DCB, what it reports through the recording modal and what it shows on the fake progress view.
 * initTestCase reshapes DCB once, so codes may repeat or be null and some rows are refused by a
 * check, an exception-raising trigger or a lengthening trigger. init then empties the table before
 * every case, and each case builds its rows with insere or dispoe and reads them back with linhas
 * or linhasOrdenadas. Cases that stand in for another program use the view's aoProcessar hook and
 * act only once the view's maximum is no longer negative.
 */
#include "data/espera.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "faketermometro.h"
#include "fbfixture.h"
#include "pharmacyfixture.h"
#include "platform/cp1252.h"
#include "platform/exclusivo.h"
#include "recordingmodal.h"
#include "tempfolders.h"
#include "utilities/convertecodigo.h"
#include "utilities/formatadcb.h"

#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using namespace velix;

namespace {

// The single message of a run in which nothing was refused; a run with refusals ends with
// mensagemConclusaoComFalhas instead.
const QString Sucesso = QStringLiteral("Procedimento concluído com sucesso!!!");

} // namespace

// One embedded pharmacy serves every case: it is built in initTestCase and released in
// cleanupTestCase, so each case relies on the constraints and triggers added there.
class TestFormataDcb : public QObject {
    Q_OBJECT

    std::unique_ptr<test::EmbeddedPharmacy> f;

    // An empty optional binds a default Value, which reads back as SQL null, so a case can hold
    // both null and empty descriptions.
    void insere(const QString &codigo, const std::optional<QString> &descricao)
    {
        f->dm.sqlcon1.execute(QStringLiteral("INSERT INTO DCB (DCB, DESCRICAO) VALUES (?, ?)"),
                            {Value::text(codigo), descricao ? Value::text(*descricao) : Value()});
    }

    // The rows as (code, description or "<null>"), in the order the database gives them.
    QList<std::pair<QString, QString>> linhas()
    {
        // Reads through f->db rather than the data module's connection, so it sees what the
        // command stored.
        QList<std::pair<QString, QString>> r;
        for (const auto &row : f->db.pharmacyQuery(QStringLiteral("select DCB, DESCRICAO from DCB")).rows)
            r.append({row[0].textValue(), row[1].isNull() ? QStringLiteral("<null>") : row[1].textValue()});
        return r;
    }

    // Rows enough for several blocks: (code, description), every description
    // changed by the formatting; codes L0000... but two null ones, and one
    // row twice (codes and descriptions alike) past the first 200.
    static QList<std::pair<std::optional<QString>, QString>> muitasLinhas(int quantas)
    {
        // Each name is changed by the formatting because it is in capitals, and the row number
        // appended to it keeps the descriptions distinct, so a row written to the wrong place
        // shows up in linhasOrdenadas.
        static const char *const nomes[] = {"FLUOXETINA", "CLORIDRATO DE SIBUTRAMINA", "ÁCIDO ASCÓRBICO",
                                            "VITAMINA B1 + B6", "FEMPROPOREX"};
        QList<std::pair<std::optional<QString>, QString>> r;
        // For example, i = 7 gives code L0007 and description "VITAMINA B1 + B6 7", because 7 % 5
        // = 3.
        for (int i = 0; i < quantas; ++i)
            r.append({QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')),
                      QString::fromUtf8(nomes[i % 5]) + QStringLiteral(" %1").arg(i)});
        // The indexes 10, 200, 201 and 230 require quantas of at least 231; the callers pass 300
        // and 2600.
        r[10].first = std::nullopt;
        r[230].first = std::nullopt;
        // Row 201 becomes a copy of row 200: code L0200 and description "FLUOXETINA 200", because
        // 200 % 5 = 0.
        r[201] = r[200];
        return r;
    }

    // Stores `dados` so that the command reads them in this order: the table
    // gives its rows in the order of their places, which the deleted rows of
    // the cases before leave scattered, and a row changed keeps its place.
    // True when the rows are read back so.
    bool dispoe(const QList<std::pair<std::optional<QString>, QString>> &dados)
    {
        // Every insert and update is committed together before the rows are read back through
        // f->db.
        TransactionScope t(f->dm.sqlcon1);
        // Placeholders P0, P1, … with empty descriptions take up the places first. The WHERE on a
        // P code hits a single row because init emptied the table and each P code is distinct.
        for (qsizetype i = 0; i < dados.size(); ++i)
            f->dm.sqlcon1.execute(QStringLiteral("INSERT INTO DCB (DCB, DESCRICAO) VALUES (?, '')"),
                                    {Value::text(QStringLiteral("P%1").arg(i))}, SQLConnection::RowCount::NotAsked);
        // The placeholders are read in the table's own order, and the i-th one read is overwritten
        // with dados[i], so the rows come back as dados whatever order their places ended up in.
        const QueryResult lugares = f->dm.sqlcon1.select(QStringLiteral("select DCB from DCB"));
        for (size_t i = 0; i < lugares.rows.size(); ++i) {
            const auto &[codigo, descricao] = dados[qsizetype(i)];
            f->dm.sqlcon1.execute(QStringLiteral("UPDATE DCB SET DCB = ?, DESCRICAO = ? WHERE DCB = ?"),
                                    {codigo ? Value::text(*codigo) : Value(), Value::text(descricao),
                                     lugares.rows[i][0]}, SQLConnection::RowCount::NotAsked);
        }
        t.commit();
        QList<std::pair<std::optional<QString>, QString>> lidas;
        for (const auto &row : f->db.pharmacyQuery(QStringLiteral("select DCB, DESCRICAO from DCB")).rows)
            lidas.append({row[0].isNull() ? std::nullopt : std::optional(row[0].textValue()), row[1].textValue()});
        // The comparison covers order as well as content, so a false result stops the case before
        // it runs against an order other than the one it meant.
        return lidas == dados;
    }

    // The rows, sorted, as "code|description" ("<null>" for a null code).
    QStringList linhasOrdenadas()
    {
        QStringList r;
        for (const auto &row : f->db.pharmacyQuery(QStringLiteral("select DCB, DESCRICAO from DCB")).rows)
            r << (row[0].isNull() ? QStringLiteral("<null>") : row[0].textValue()) + QLatin1Char('|') + row[1].textValue();
        // Sorting lets cases compare contents without relying on the table's order; expected lists
        // must be built the same way, code then '|' then description.
        r.sort();
        return r;
    }

private slots:
    void initTestCase()
    {
        AssignColumnLists();
        // The fixture is made only after AssignColumnLists has run.
        f = std::make_unique<test::EmbeddedPharmacy>();
        QVERIFY(f->folders.isValid());
        // As in some pharmacies' databases: no key on DCB, so a code may appear
        // twice. And two ways for the database to refuse a row.
        f->db.pharmacySql(QStringLiteral(
            "ALTER TABLE DCB DROP CONSTRAINT PK_DCB;"
            "ALTER TABLE DCB ADD CONSTRAINT CK_DCB_PROIBIDA CHECK (DESCRICAO IS DISTINCT FROM 'Proibida');"
            "CREATE EXCEPTION E_DCB_BLOQUEADO 'DCB bloqueado para alteração'"));
        {
            // The triggers are created on a connection of their own, which is closed at the end of
            // this block.
            SQLConnection ddl(QStringLiteral("ddl"));
            ddl.setDatabase(f->db.pharmacyDb());
            // Any update of a row whose old code is RECUSA raises E_DCB_BLOQUEADO. refusedRows
            // looks for that exception's text in the report.
            ddl.executeDirect(QStringLiteral("CREATE TRIGGER DCB_BLOQUEIO FOR DCB BEFORE UPDATE AS BEGIN "
                                             "IF (OLD.DCB = 'RECUSA') THEN EXCEPTION E_DCB_BLOQUEADO; END"));
            // A third: a trigger that makes one row's text too long for the column.
            ddl.executeDirect(QStringLiteral("CREATE TRIGGER DCB_LONGA FOR DCB BEFORE UPDATE AS BEGIN "
                                             "IF (OLD.DCB = 'LONGA') THEN NEW.DESCRICAO = NEW.DESCRICAO || "
                                             "'..........................................................'; END"));
            // Nor is the code required everywhere.
            const QueryResult naoNulo = ddl.select(QStringLiteral(
                "select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS "
                "where RDB$RELATION_NAME = 'DCB' and RDB$CONSTRAINT_TYPE = 'NOT NULL'"));
            // Firebird pads the names it returns from system tables, so they are trimmed before
            // being used in the DROP.
            for (const auto &row : naoNulo.rows)
                ddl.executeDirect(QStringLiteral("ALTER TABLE DCB DROP CONSTRAINT ") + row[0].textValue().trimmed());
        }
    }

    // Every case starts with an empty DCB and with no long command marked active; a case that left
    // the mark set makes the next one fail here.
    void init()
    {
        QVERIFY(!ComandoExclusivo::ativo());
        f->dm.sqlcon1.executeDirect(QStringLiteral("DELETE FROM DCB"));
    }

    void cleanupTestCase()
    {
        f.reset();
    }

    // Covers plain, mixed-case, empty, null, punctuated and accented descriptions, an accented
    // code and every byte of the code page.
    void formatsEveryRow()
    {
        std::vector<std::pair<QString, std::optional<QString>>> dados = {
            {QStringLiteral("01"), QStringLiteral("FLUOXETINA")},
            {QStringLiteral("02"), QStringLiteral("CLORIDRATO DE SIBUTRAMINA")},
            {QStringLiteral("03"), QStringLiteral("ÁCIDO ASCÓRBICO")},
            {QStringLiteral("04"), QStringLiteral("Fluoxetina")},
            {QStringLiteral("05"), QString()},
            {QStringLiteral("06"), std::nullopt},
            {QStringLiteral("07"), QStringLiteral("VITAMINA")},
            {QStringLiteral("08"), QStringLiteral("vitaminaS")},
            {QStringLiteral("09"), QStringLiteral("ViTaMiNa e")},
            {QStringLiteral("10"), QStringLiteral("VITAMINA B1 + B6")},
            {QStringLiteral("11"), QStringLiteral("ÉTER ÈTER ä")},
            {QStringLiteral("12"), QStringLiteral("D'ÁVILA \"X\" 50%")},
            {QStringLiteral("ÇÃO"), QStringLiteral("CÓDIGO ACENTUADO")},
        };
        // Every byte of the code page but NUL (no text may hold one), in
        // descriptions of at most 60.
        for (int inicio = 0; inicio < 256; inicio += 60) {
            QByteArray bytes;
            // Starting at max(inicio, 1) skips byte 0. The chunks are 1–59, 60–119, 120–179,
            // 180–239 and 240–255, under codes B0, B60, B120, B180 and B240, so 18 rows in all.
            for (int b = std::max(inicio, 1); b < std::min(256, inicio + 60); ++b)
                bytes += static_cast<char>(b);
            dados.push_back({QStringLiteral("B%1").arg(inicio), fromCp1252(bytes)});
        }
        for (const auto &[codigo, descricao] : dados)
            insere(codigo, descricao);
        const auto antes = linhas();
        QCOMPARE(antes.size(), qsizetype(dados.size()));

        test::RecordingModal modal;
        test::FakeTermometro view;
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(view);

        // With nothing refused, the success message is the only one shown, and every row read
        // counts as stored.
        QCOMPARE(modal.messages, QStringList{Sucesso});
        QCOMPARE(r.linhas, int(dados.size()));
        QCOMPARE(r.gravadas, r.linhas);
        QCOMPARE(r.falhas, 0);
        // The view must be captioned, placed, shown, given the range 0 to the row count and
        // hidden, in exactly this order.
        QCOMPARE(view.log, (QStringList{QStringLiteral("legenda Formatando Descrições"), QStringLiteral("posiciona"),
                                        QStringLiteral("mostra"), QStringLiteral("minimo 0"),
                                        QStringLiteral("maximo %1").arg(dados.size()), QStringLiteral("esconde")}));
        QCOMPARE(view.geometria, QRect(275, 54, 205, 180));
        QCOMPARE(view.progresso, int(dados.size()));
        // The fake counts the times the command lets messages be processed during the walk; the
        // hooks in other cases depend on these calls.
        QVERIFY(view.mensagensProcessadas >= 2);
        QVERIFY(view.emCurso.contains(descricaoFormatacaoDCB()));
        // Afterwards the data module's DCB dataset is closed and the long-command mark is
        // released.
        QVERIFY(!f->dm.DCB.isOpen());
        QVERIFY(!ComandoExclusivo::ativo());

        // Same codes, each description formatted, null stays null.
        const auto depois = linhas();
        QCOMPARE(depois.size(), antes.size());
        // Keying by code works here only because every code in this case is distinct.
        std::map<QString, QString> porCodigo;
        for (const auto &[c, d] : depois)
            porCodigo[c] = d;
        for (const auto &[codigo, descricao] : dados) {
            QVERIFY2(porCodigo.count(codigo), qPrintable(codigo));
            // Each row must hold Converte_Codigo of its old description, and a null description
            // must stay null rather than become empty.
            QCOMPARE(porCodigo[codigo], descricao ? Converte_Codigo(*descricao) : QStringLiteral("<null>"));
        }
        QCOMPARE(porCodigo[QStringLiteral("03")], QStringLiteral("acido ascorbico"));
        QCOMPARE(porCodigo[QStringLiteral("05")], QString());
        QCOMPARE(porCodigo[QStringLiteral("07")], QStringLiteral("Vitamina"));
        QCOMPARE(porCodigo[QStringLiteral("08")], QStringLiteral("Vitaminas"));
        QCOMPARE(porCodigo[QStringLiteral("09")], QStringLiteral("Vitamina E"));
        // Only É loses its accent and is lowered here; È and ä are kept as they were.
        QCOMPARE(porCodigo[QStringLiteral("11")], QStringLiteral("eter Èter ä"));
        QCOMPARE(porCodigo[QStringLiteral("ÇÃO")], QStringLiteral("Codigo acentuado"));

        // A second run capitalises what lost its accent in the first.
        modal.clear();
        FormatarDescrioDCB1Click(view);
        QCOMPARE(modal.messages, QStringList{Sucesso});
        const auto segunda = linhas();
        for (const auto &[c, d] : segunda)
            porCodigo[c] = d;
        // "acido ascorbico" from the first run now gets its capital, and row 01 keeps the
        // "Fluoxetina" it got the first time.
        QCOMPARE(porCodigo[QStringLiteral("03")], QStringLiteral("Acido ascorbico"));
        QCOMPARE(porCodigo[QStringLiteral("11")], QStringLiteral("Eter Èter ä"));
        QCOMPARE(porCodigo[QStringLiteral("01")], QStringLiteral("Fluoxetina"));
    }

    // With no rows, the panel is still shown and hidden, success is still reported and the range
    // maximum is 0.
    void emptyTable()
    {
        test::RecordingModal modal;
        test::FakeTermometro view;
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(view);
        QCOMPARE(r.linhas, 0);
        QCOMPARE(modal.messages, QStringList{Sucesso});
        QVERIFY(view.log.contains(QStringLiteral("mostra")));
        QCOMPARE(view.log.last(), QStringLiteral("esconde"));
        QCOMPARE(view.maximo, 0);
        QVERIFY(!f->dm.DCB.isOpen());
    }

    // Rows the database refuses are reported one by one; the others are stored.
    void refusedRows()
    {
        insere(QStringLiteral("A1"), QStringLiteral("SIBUTRAMINA"));
        insere(QStringLiteral("RECUSA"), QStringLiteral("FEMPROPOREX"));
        // Formatted, this becomes "Proibida", which CK_DCB_PROIBIDA refuses.
        insere(QStringLiteral("A2"), QStringLiteral("PROIBIDA"));
        insere(QStringLiteral("A3"), QStringLiteral("ANFEPRAMONA"));
        insere(QStringLiteral("A4"), QStringLiteral("Mazindol"));      // unchanged: nothing to store

        test::RecordingModal modal;
        test::FakeTermometro view;
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(view);

        // A4 is unchanged yet counts as stored: stored plus failed always equals the rows read,
        // here 3 + 2 = 5.
        QCOMPARE(r.linhas, 5);
        QCOMPARE(r.gravadas, 3);
        QCOMPARE(r.falhas, 2);
        QCOMPARE(modal.messages.size(), 3);
        // Each refusal gets its own message, in read order, with the database's text between this
        // fixed start and end; the summary comes last in place of Sucesso.
        const QString inicio = QStringLiteral("[Formata_Descricao] UM ERRO NÃO TRATADO FOI GERADO!!!\nErro encontrado: ");
        const QString fim = QStringLiteral("\nClasse: EDatabaseError\nLinha: 2756.");
        for (int i : {0, 1}) {
            QVERIFY2(modal.messages[i].startsWith(inicio), qPrintable(modal.messages[i]));
            QVERIFY2(modal.messages[i].endsWith(fim), qPrintable(modal.messages[i]));
        }
        QVERIFY2(modal.messages[0].contains(QStringLiteral("DCB bloqueado para alteração")), qPrintable(modal.messages[0]));
        QVERIFY2(modal.messages[1].contains(QStringLiteral("CK_DCB_PROIBIDA")), qPrintable(modal.messages[1]));
        QCOMPARE(modal.messages[2], QStringLiteral("Formatação das descrições do DCB concluída.\n"
                                                   "3 descrições formatadas.\n2 descrições não puderam ser gravadas."));
        QCOMPARE(view.log.last(), QStringLiteral("esconde"));

        const auto depois = linhas();
        // The refused rows keep their old text. The comparison is in read order, which here is the
        // insertion order.
        QCOMPARE(depois, (QList<std::pair<QString, QString>>{
                             {QStringLiteral("A1"), QStringLiteral("Sibutramina")},
                             {QStringLiteral("RECUSA"), QStringLiteral("FEMPROPOREX")},
                             {QStringLiteral("A2"), QStringLiteral("PROIBIDA")},
                             {QStringLiteral("A3"), QStringLiteral("Anfepramona")},
                             {QStringLiteral("A4"), QStringLiteral("Mazindol")}}));
    }

    void closingMessage_data()
    {
        QTest::addColumn<int>("gravadas");
        QTest::addColumn<int>("falhas");
        QTest::addColumn<QString>("texto");
        // Counts of one take the singular forms.
        QTest::newRow("one each") << 1 << 1
                                  << QStringLiteral("Formatação das descrições do DCB concluída.\n"
                                                    "1 descrição formatada.\n1 descrição não pôde ser gravada.");
        QTest::newRow("none stored") << 0 << 7
                                     << QStringLiteral("Formatação das descrições do DCB concluída.\n"
                                                       "0 descrições formatadas.\n7 descrições não puderam ser gravadas.");
        // Counts are grouped by thousands with a dot, as in 80.004.
        QTest::newRow("thousands") << 80004 << 1234
                                   << QStringLiteral("Formatação das descrições do DCB concluída.\n"
                                                     "80.004 descrições formatadas.\n1.234 descrições não puderam ser gravadas.");
    }
    void closingMessage()
    {
        QFETCH(int, gravadas);
        QFETCH(int, falhas);
        QFETCH(QString, texto);
        ResultadoFormatacao r;
        r.gravadas = gravadas;
        r.falhas = falhas;
        // linhas is set to the sum, keeping the rule that every row read is either stored or
        // failed.
        r.linhas = gravadas + falhas;
        QCOMPARE(mensagemConclusaoComFalhas(r), texto);
    }

    // A code held twice, and rows changed by someone else after they were read:
    // no row but the one read is ever changed.
    void neverTheWrongRow()
    {
        insere(QStringLiteral("D1"), QStringLiteral("ÁCIDO FÓLICO"));   // twice, alike: formatted together
        insere(QStringLiteral("D1"), QStringLiteral("ÁCIDO FÓLICO"));
        insere(QStringLiteral("D2"), QStringLiteral("ALFA"));           // one code, two descriptions
        insere(QStringLiteral("D2"), QStringLiteral("BETA"));
        insere(QStringLiteral("D3"), QStringLiteral("ÁCIDO"));          // its new text is the next row's old one
        insere(QStringLiteral("D3"), QStringLiteral("acido"));
        insere(QStringLiteral("D4"), QStringLiteral("GAMA"));           // changed by another program meanwhile
        insere(QStringLiteral("D5"), QStringLiteral("DELTA"));          // removed by another program meanwhile

        test::RecordingModal modal;
        test::FakeTermometro view;
        bool outroPrograma = false;
        // The flag makes the other program act once, and the maximum check delays it until the
        // rows have been read.
        view.aoProcessar = [&] {
            if (outroPrograma || view.maximo < 0)   // only once the rows have been read
                return;
            outroPrograma = true;
            f->db.pharmacySql(QStringLiteral("UPDATE DCB SET DESCRICAO = 'Gama (revista)' WHERE DCB = 'D4';"
                                           "DELETE FROM DCB WHERE DCB = 'D5'"));
        };
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(view);

        // Eight rows read: three fail and five are stored.
        QCOMPARE(r.linhas, 8);
        QCOMPARE(r.falhas, 3);
        QCOMPARE(r.gravadas, 5);
        QCOMPARE(modal.messages.size(), 4);
        // The first failure reports an UPDATE that matched two rows; the other two report rows
        // that no longer matched what had been read.
        QVERIFY2(modal.messages[0].contains(QStringLiteral("2 rows")), qPrintable(modal.messages[0]));
        QVERIFY2(modal.messages[1].contains(QStringLiteral("Record not found or changed by another user")),
                 qPrintable(modal.messages[1]));
        QVERIFY2(modal.messages[2].contains(QStringLiteral("Record not found or changed by another user")),
                 qPrintable(modal.messages[2]));

        auto depois = linhas();
        // Sorted so the check does not depend on the order of rows that were rewritten or deleted.
        std::sort(depois.begin(), depois.end());
        // D5 is gone and D4 keeps the other program's text, so neither was overwritten. Both D3
        // rows end as "acido", so the row read as "acido" was not changed.
        QCOMPARE(depois, (QList<std::pair<QString, QString>>{
                             {QStringLiteral("D1"), QStringLiteral("acido folico")},
                             {QStringLiteral("D1"), QStringLiteral("acido folico")},
                             {QStringLiteral("D2"), QStringLiteral("Alfa")},
                             {QStringLiteral("D2"), QStringLiteral("Beta")},
                             {QStringLiteral("D3"), QStringLiteral("acido")},
                             {QStringLiteral("D3"), QStringLiteral("acido")},
                             {QStringLiteral("D4"), QStringLiteral("Gama (revista)")}}));
    }

    // Rows enough for several blocks, one of them refused: in the middle of a
    // block or as the very last row, in blocks of 30 (a few hundred rows to
    // store) and of 240 (thousands). Only that row is reported,
    // with the same message its own UPDATE gets from the database (as one row
    // at a time would report it), and every other row is stored.
    void refusedRowAmongBlocks_data()
    {
        QTest::addColumn<int>("quantas");            // rows in the table
        QTest::addColumn<int>("posicao");            // of the refused row
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("outroPrograma");  // run by another program once the rows were read
        QTest::addColumn<QString>("fica");           // the refused row's description afterwards
        QTest::addColumn<QString>("recusa");         // reported; empty: what the database answers to the row's UPDATE

        // An empty statement means no other program acts in that row.
        const QString semOutro;
        const QString recusa = QStringLiteral("RECUSA"), femproporex = QStringLiteral("FEMPROPOREX");
        // With blocks of 30, index 75 lies inside the third block (60–89), and 119 is the last
        // index of the fourth (90–119).
        QTest::newRow("trigger, middle of a block") << 300 << 75 << recusa << femproporex << semOutro << femproporex
                                                    << QString();
        QTest::newRow("trigger, last row of a full block")
            << 300 << 119 << recusa << femproporex << semOutro << femproporex << QString();
        QTest::newRow("trigger, last row of the last block")
            << 300 << 299 << recusa << femproporex << semOutro << femproporex << QString();
        // With blocks of 240, index 1300 lies in the block 1200–1439, and 2599 is the table's last
        // row.
        QTest::newRow("trigger, middle of a block of 240")
            << 2600 << 1300 << recusa << femproporex << semOutro << femproporex << QString();
        QTest::newRow("trigger, last row of the last block of 240")
            << 2600 << 2599 << recusa << femproporex << semOutro << femproporex << QString();
        // L0195 is the code muitasLinhas gives this row anyway; only its description changes, to
        // one the check refuses once formatted.
        QTest::newRow("check, middle of a block") << 300 << 195 << QStringLiteral("L0195") << QStringLiteral("PROIBIDA")
                                                  << semOutro << QStringLiteral("PROIBIDA") << QString();
        QTest::newRow("too long, middle of a block") << 300 << 160 << QStringLiteral("LONGA") << QStringLiteral("MAZINDOL")
                                                     << semOutro << QStringLiteral("MAZINDOL") << QString();
        // The database would accept this row's own UPDATE, so the expected report is given here
        // rather than asked of the database.
        QTest::newRow("changed meanwhile, last row of the last block")
            << 300 << 299 << QStringLiteral("MUDA") << QStringLiteral("ANFEPRAMONA")
            << QStringLiteral("UPDATE DCB SET DESCRICAO = 'Anfepramona (revista)' WHERE DCB = 'MUDA'")
            << QStringLiteral("Anfepramona (revista)") << QStringLiteral("Record not found or changed by another user");
    }
    void refusedRowAmongBlocks()
    {
        QFETCH(int, quantas);
        QFETCH(int, posicao);
        QFETCH(QString, codigo);
        QFETCH(QString, descricao);
        QFETCH(QString, outroPrograma);
        QFETCH(QString, fica);
        QFETCH(QString, recusa);

        auto dados = muitasLinhas(quantas);
        // The row at posicao is replaced; none of the positions used is 10, 200, 201 or 230, so
        // the nulls and the duplicate stay.
        dados[posicao] = {codigo, descricao};
        QVERIFY(dispoe(dados));
        // With no report given, the database is asked directly what it answers to this row's own
        // UPDATE. This runs on a separate connection in a transaction that is never committed
        // here, and the database is expected to refuse it.
        if (recusa.isEmpty()) {
            SQLConnection so(QStringLiteral("uma linha"));
            so.setDatabase(f->db.pharmacyDb());
            TransactionScope desfeita(so);
            try {
                so.execute(QStringLiteral("UPDATE DCB SET DESCRICAO = ? WHERE DCB = ? AND DESCRICAO = ?"),
                           {Value::text(Converte_Codigo(descricao)), Value::text(codigo), Value::text(descricao)});
                QFAIL("the database took the row");
            } catch (const DatabaseError &e) {
                recusa = e.message();
            }
        }
        QStringList esperadas;
        for (const auto &[c, d] : std::as_const(dados))
            esperadas << c.value_or(QStringLiteral("<null>")) + QLatin1Char('|') + (c == codigo ? fica : Converte_Codigo(d));
        esperadas.sort();

        test::RecordingModal modal;
        test::FakeTermometro view;
        // The other program's statement runs once, after the rows have been read, and is then
        // cleared.
        view.aoProcessar = [&] {
            if (!outroPrograma.isEmpty() && view.maximo >= 0) {   // once the rows have been read
                f->db.pharmacySql(outroPrograma);
                outroPrograma.clear();
            }
        };
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(view);

        // esperado serves both for the counts and for building the expected summary, so the
        // closing text is checked against mensagemConclusaoComFalhas itself.
        ResultadoFormatacao esperado;
        esperado.linhas = quantas;
        esperado.gravadas = quantas - 1;
        esperado.falhas = 1;
        QCOMPARE(r.linhas, esperado.linhas);
        QCOMPARE(r.gravadas, esperado.gravadas);
        QCOMPARE(r.falhas, esperado.falhas);
        // There are exactly two messages: the single refusal, formatted as an EDatabaseError, then
        // the summary.
        QCOMPARE(modal.messages, (QStringList{mensagemFalhaFormatacao(recusa, QStringLiteral("EDatabaseError")),
                                              mensagemConclusaoComFalhas(esperado)}));
        QCOMPARE(linhasOrdenadas(), esperadas);
    }

    // Two rows among many held by another program: the first is waited for
    // once (not again when its block is stored row by row) and reported with
    // what the wait ended in; the second is reported at once; the others are
    // stored.
    void heldRowsAmongBlocks()
    {
        const auto dados = muitasLinhas(300);
        QVERIFY(dispoe(dados));
        SQLConnection outro(QStringLiteral("outro programa"));
        outro.setDatabase(f->db.pharmacyDb());
        // The other connection holds uncommitted updates on L0150 and L0250, so the command's
        // updates of these two rows conflict until it rolls back.
        TransactionScope segura(outro);
        outro.execute(QStringLiteral("UPDATE DCB SET DESCRICAO = DESCRICAO WHERE DCB IN ('L0150', 'L0250')"), {},
                      SQLConnection::RowCount::NotAsked);

        test::RecordingModal modal;
        test::FakeTermometro view;
        const ResultadoFormatacao r = FormatarDescrioDCB1Click(view);
        // The rollback comes only after the command returns, so both rows stay held for the whole
        // run.
        segura.rollback();

        QCOMPARE(r.linhas, 300);
        QCOMPARE(r.gravadas, 298);
        QCOMPARE(r.falhas, 2);
        // The total number of waiting captions equals a single wait's count, so only one row was
        // waited for.
        QCOMPARE(view.log.filter(QStringLiteral("legenda Aguardando")).size(), Espera::tentativas - 1);
        QCOMPARE(modal.messages.size(), 3);
        // The message of a held row, with what its own UPDATE got from the
        // database (the number of the transaction that holds it varies).
        const auto emUso = [](const QString &codigo) {
            // The expected text is built with an empty class, cut at "\nClasse: " and escaped. The
            // pattern then allows any transaction number followed by the fixed class-and-line
            // ending.
            return QRegularExpression(
                QStringLiteral("^")
                + QRegularExpression::escape(
                    mensagemFalhaFormatacao(mensagemDcbEmUso(codigo)
                                                + QStringLiteral("\n\nMensagem do banco de dados (Firebird):\ndeadlock\n"
                                                                 "-update conflicts with concurrent update\n"
                                                                 "-concurrent transaction number is "),
                                            QString())
                        .section(QStringLiteral("\nClasse: "), 0, 0))
                + QStringLiteral("\\d+\\nClasse: EDatabaseError\\nLinha: 2756\\.$"));
        };
        QVERIFY2(modal.messages[0].contains(emUso(QStringLiteral("L0150"))), qPrintable(modal.messages[0]));
        QVERIFY2(modal.messages[1].contains(emUso(QStringLiteral("L0250"))), qPrintable(modal.messages[1]));
        QCOMPARE(modal.messages[2], QStringLiteral("Formatação das descrições do DCB concluída.\n"
                                                   "298 descrições formatadas.\n"
                                                   "2 descrições não puderam ser gravadas."));
        QStringList esperadas;
        for (const auto &[c, d] : dados)
            esperadas << c.value_or(QStringLiteral("<null>")) + QLatin1Char('|')
                             + (c == QLatin1String("L0150") || c == QLatin1String("L0250") ? d : Converte_Codigo(d));
        esperadas.sort();
        QCOMPARE(linhasOrdenadas(), esperadas);
    }

    // While it runs it holds the long-command mark; it is refused while another one runs.
    void oneLongCommandAtATime()
    {
        insere(QStringLiteral("X1"), QStringLiteral("FLUOXETINA"));
        test::RecordingModal modal;
        test::FakeTermometro view;
        {
            // While outro is in scope the mark is held elsewhere, so the call throws
            // ComandoEmCurso before showing the panel or touching any row.
            ComandoExclusivo outro(QStringLiteral("a preparação do livro"));
            QVERIFY_THROWS_EXCEPTION(ComandoEmCurso, FormatarDescrioDCB1Click(view));
        }
        QVERIFY(view.log.isEmpty());
        QVERIFY(modal.messages.isEmpty());
        QCOMPARE(linhas().first().second, QStringLiteral("FLUOXETINA"));

        // The program ending meanwhile stops the walk; the panel goes away.
        view.aoProcessar = [] { ComandoExclusivo::pedeCancelamento(); };
        QVERIFY_THROWS_EXCEPTION(Cancelado, FormatarDescrioDCB1Click(view));
        QVERIFY(!view.visivel);
        QVERIFY(!f->dm.DCB.isOpen());
        QVERIFY(!ComandoExclusivo::ativo());
        QVERIFY(modal.messages.isEmpty());
    }

    // A failing open reaches the caller; the panel does not stay up.
    void openFails()
    {
        test::RecordingModal modal;
        test::FakeTermometro view;
        // Points the connection at a file that does not exist, so the open fails.
        f->dm.sqlcon1.setDatabase(f->folders.root() + QStringLiteral("/dados/nao-existe.bd"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, FormatarDescrioDCB1Click(view));
        // The real database is restored right after the call, so later cases in the shared fixture
        // use it again.
        f->dm.sqlcon1.setDatabase(f->db.pharmacyDb());
        // The panel was shown before the open failed, and it was hidden again on the way out.
        QVERIFY(view.log.contains(QStringLiteral("mostra")));
        QVERIFY(!view.visivel);
        QVERIFY(!ComandoExclusivo::ativo());
        QVERIFY(modal.messages.isEmpty());
    }
};

// The test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFormataDcb)
#include "test_formatadcb.moc"
