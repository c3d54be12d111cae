/*
 * Drives the pharmacy registration panel of the main window through simulated clicks and keys
 * against a demo database, then reads the stored row back with direct queries. The database is set
 * up once with an update counter driven by a trigger and a check constraint that refuses one FIRMA
 * value. It is then copied and put back from that copy before every test, so each test starts from
 * the same row with a counter of 0. Each test runs after a simulated login and opens the panel
 * with its toolbar button. Tests cover layout, Enter and Escape, storing, the CNPJ field, refused
 * stores, list values, text limits, exclusive commands and toolbar contrast.
 */
#include "data/dataset.h"
#include "data/firebird.h"
#include "data/udm.h"
#include "platform/exclusivo.h"
#include "platform/programa.h"
#include "recordingmodal.h"
#include "registration/dadoscadastrais.h"
#include "shell/formrelatadministrativo.h"
#include "shell/startup.h"
#include "fbfixture.h"
#include "tempfolders.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace velix;

namespace {

// The demo row's CNPJ as 14 digits. The panel shows it masked as 12.345.678/0001-95, and coluna()
// finds the row by it.
const QString Cnpj = QStringLiteral("12345678000195");

// The fields of the panel in their tab order, ending on the exit button.
QList<QWidget *> ordemDeTab(TFormRelatAdministrativo *w)
{
    // Ten fields and then the exit button, 11 widgets in all. enterWalksTheFields walks them with
    // Enter, and panel() checks that every caption sits above one of them.
    return {w->PainelConfigLivro->DBEdit1, w->PainelConfigLivro->DBEdit2, w->PainelConfigLivro->DBEdit31, w->PainelConfigLivro->DBEdit34, w->PainelConfigLivro->DBEdit38, w->PainelConfigLivro->DBEdit33,
            w->PainelConfigLivro->DBEdit39, w->PainelConfigLivro->DBComboBox2, w->PainelConfigLivro->DBComboBox1, w->PainelConfigLivro->DBEdit3, w->PainelConfigLivro->BitBtn36};
}

int luminancia(QRgb c)
{
    // Integer luma with the usual 0.299, 0.587 and 0.114 weights, truncated: white gives 255 and
    // black 0, and pure red gives (299 × 255) / 1000 = 76.
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

} // namespace

class TestCadastro : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempFolders> pastas;
    // These helpers are built in initTestCase and init, so their lifetimes follow the suite and
    // each test. cleanupTestCase releases the database before the folders that hold it.
    std::unique_ptr<test::RecordingModal> dialogos;
    std::unique_ptr<test::FbFixture> banco;
    std::unique_ptr<Programa> programa;
    TFormRelatAdministrativo *w = nullptr;

    QString coluna(const QString &col)
    {
        // Returns "<null>" when no row has the demo CNPJ or the column is NULL, the text for text
        // columns, and the integer in decimal otherwise. Once the CNPJ itself is changed, the old
        // key finds no row.
        const QueryResult r =
            banco->pharmacyQuery(QStringLiteral("select %1 from DADOSGER where CGC = '%2'").arg(col, Cnpj));
        if (r.rows.empty() || r.rows[0][0].isNull())
            return QStringLiteral("<null>");
        return r.rows[0][0].kind() == Value::Kind::Text ? r.rows[0][0].textValue()
                                                        : QString::number(r.rows[0][0].integerValue());
    }
    int atualizacoes()
    {
        // The trigger increments this counter on every UPDATE of DADOSGER. It is 0 after init's
        // restore, so it tells whether a store reached the database.
        return banco->pharmacyQuery(QStringLiteral("select N from CONTA_UPDATES")).rows[0][0].integerValue();
    }
    // Replaces the text of a field as a user would: select all, type.
    static void digita(QWidget *campo, const QString &texto)
    {
        // Ctrl+A selects the old text, so the first key replaces it. Characters above 127 cannot
        // go through keyClick's char form, so they are sent as text with Key_unknown.
        campo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        for (QChar c : texto) {
            if (c.unicode() < 128)
                QTest::keyClick(campo, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void abre()
    {
        // A QVERIFY here returns only from this helper, so a failure is recorded but the calling
        // test goes on.
        QTest::mouseClick(w->btnConfCad, Qt::LeftButton);
        QVERIFY(w->PainelConfigLivro->isVisible());
    }

private slots:
    // One demo database for the whole suite, put back from a copy before each test.
    void initTestCase()
    {
        pastas = std::make_unique<test::TempFolders>();
        QVERIFY(pastas->isValid());
        banco = std::make_unique<test::FbFixture>(*pastas, test::FbFixture::Demo);
        // CONTA_UPDATES starts at 0. FIRMA_RECUSADA refuses exactly the text RECUSADA, which
        // refusedStore uses to provoke a failed store.
        banco->pharmacySql(QStringLiteral("CREATE TABLE CONTA_UPDATES (N INTEGER); INSERT INTO CONTA_UPDATES VALUES (0);"
                                          "ALTER TABLE DADOSGER ADD CONSTRAINT FIRMA_RECUSADA "
                                          "CHECK (FIRMA IS DISTINCT FROM 'RECUSADA')"));
        // The trigger is created on a connection of its own with a single executeDirect call, and
        // its body itself contains a ';'.
        SQLConnection con(QStringLiteral("ddl"));
        con.setDatabase(banco->pharmacyDb());
        con.executeDirect(QStringLiteral("CREATE TRIGGER DADOSGER_CONTA FOR DADOSGER AFTER UPDATE AS "
                                         "BEGIN UPDATE CONTA_UPDATES SET N = N + 1; END"));
        con.close();
        // The copy is made after the setup, so every restore brings back the trigger, the
        // constraint and a counter of 0.
        QVERIFY(QFile::copy(banco->pharmacyDb(), banco->pharmacyDb() + QStringLiteral(".copia")));
        // The settings file leaves the central server address blank, which the settings' own error
        // text describes as using this computer's database.
        pastas->writeFile(QStringLiteral("program/KORVANTE.INI"),
                          "IP DO SERVIDOR CENTRAL.........................: \r\n");
    }

    void cleanupTestCase()
    {
        banco.reset();
        pastas.reset();
    }

    void init()
    {
        // QFile::copy does not overwrite an existing file, so the database is removed before the
        // copy is put back.
        QFile::remove(banco->pharmacyDb());
        QVERIFY(QFile::copy(banco->pharmacyDb() + QStringLiteral(".copia"), banco->pharmacyDb()));
        dialogos = std::make_unique<test::RecordingModal>();
        programa = std::make_unique<Programa>();
        w = programa->janela();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // As after a login of the demo user.
        w->PainelLogin->loginAccepted();
        // The store's CNPJ is set to the demo row's value here and cleared in cleanup.
        CNPJLoja = Cnpj;
    }

    void cleanup()
    {
        // Undoes init in reverse order. The window pointer is cleared together with the program it
        // came from.
        if (w)
            w->close();
        programa.reset();
        w = nullptr;
        dialogos.reset();
        CNPJLoja.clear();
    }

    void panel()
    {
        QTest::mouseClick(w->btnConfCad, Qt::LeftButton);
        QVERIFY(w->PainelConfigLivro->isVisible());
        QCOMPARE(w->PainelConfigLivro->geometry(), QRect(132, 112, 501, 321));
        QCOMPARE(w->PainelConfigLivro->PainelConfigLivroTitulo->text(), QStringLiteral("Configuração - Dados Cadastrais da Farmácia"));
        QCOMPARE(QApplication::focusWidget(), w->PainelConfigLivro->DBEdit1);
        // While the panel is open, the cancel button is its exit button. enterWalksTheFields
        // checks that it is nullptr after the panel closes.
        QCOMPARE(w->botaoCancelar(), static_cast<QAbstractButton *>(w->PainelConfigLivro->BitBtn36));
        QCOMPARE(w->PainelConfigLivro->BitBtn36->text(), QStringLiteral("Sair - voltar a tela inicial"));

        // The demo pharmacy's values.
        QCOMPARE(w->PainelConfigLivro->DBEdit31->text(), QStringLiteral("Farmácia Modelo de Manipulação Ltda"));
        QCOMPARE(w->PainelConfigLivro->DBEdit33->text(), QStringLiteral("Ana Luíza Conceição"));
        QCOMPARE(w->PainelConfigLivro->DBComboBox2->currentText(), QStringLiteral("NOVEMBRO"));
        QCOMPARE(w->PainelConfigLivro->DBComboBox1->currentText(), QStringLiteral("2026"));
        // displayText shows the input mask, while the stored value is the 14 digits.
        QCOMPARE(w->PainelConfigLivro->DBEdit3->displayText(), QStringLiteral("12.345.678/0001-95"));

        // Sizes of the columns; pick-only lists.
        const QList<QPair<QLineEdit *, int>> tamanhos = {{w->PainelConfigLivro->DBEdit1, 60}, {w->PainelConfigLivro->DBEdit2, 60}, {w->PainelConfigLivro->DBEdit31, 40},
                                                        {w->PainelConfigLivro->DBEdit34, 60}, {w->PainelConfigLivro->DBEdit38, 30}, {w->PainelConfigLivro->DBEdit33, 40},
                                                        {w->PainelConfigLivro->DBEdit39, 15}};
        for (const auto &[campo, tamanho] : tamanhos)
            QCOMPARE(campo->maxLength(), tamanho);
        QVERIFY(!w->PainelConfigLivro->DBComboBox2->isEditable());
        QVERIFY(!w->PainelConfigLivro->DBComboBox1->isEditable());
        // Twelve months, stored without accents (index 2 is MARCO), and 25 years, 2006 to 2030
        // inclusive.
        QCOMPARE(w->PainelConfigLivro->DBComboBox2->count(), 12);
        QCOMPARE(w->PainelConfigLivro->DBComboBox2->itemText(2), QStringLiteral("MARCO"));
        QCOMPARE(w->PainelConfigLivro->DBComboBox1->count(), 25);
        QCOMPARE(w->PainelConfigLivro->DBComboBox1->itemText(0), QStringLiteral("2006"));
        QCOMPARE(w->PainelConfigLivro->DBComboBox1->itemText(24), QStringLiteral("2030"));

        // Layout: four full-width lines, then three fields, then three more, a
        // separator and the exit button across the width.
        const auto linha = [](QWidget *c) { return c->geometry().top(); };
        QVERIFY(linha(w->PainelConfigLivro->DBEdit1) < linha(w->PainelConfigLivro->DBEdit2) && linha(w->PainelConfigLivro->DBEdit2) < linha(w->PainelConfigLivro->DBEdit31)
                && linha(w->PainelConfigLivro->DBEdit31) < linha(w->PainelConfigLivro->DBEdit34) && linha(w->PainelConfigLivro->DBEdit34) < linha(w->PainelConfigLivro->DBEdit38));
        QCOMPARE(linha(w->PainelConfigLivro->DBEdit33), linha(w->PainelConfigLivro->DBEdit38));
        QCOMPARE(linha(w->PainelConfigLivro->DBEdit39), linha(w->PainelConfigLivro->DBEdit38));
        QCOMPARE(linha(w->PainelConfigLivro->DBComboBox1), linha(w->PainelConfigLivro->DBComboBox2));
        QCOMPARE(linha(w->PainelConfigLivro->DBEdit3), linha(w->PainelConfigLivro->DBComboBox2));
        QVERIFY(linha(w->PainelConfigLivro->DBComboBox2) > linha(w->PainelConfigLivro->DBEdit38));
        QCOMPARE(w->PainelConfigLivro->DBEdit1->geometry().left(), w->PainelConfigLivro->BitBtn36->geometry().left());
        QCOMPARE(w->PainelConfigLivro->DBEdit1->geometry().right(), w->PainelConfigLivro->BitBtn36->geometry().right());
        QCOMPARE(w->PainelConfigLivro->DBEdit3->geometry().right(), w->PainelConfigLivro->DBEdit1->geometry().right());
        QVERIFY(w->PainelConfigLivro->BitBtn36->geometry().bottom() < 321);
        QVERIFY(w->PainelConfigLivro->BitBtn36->font().bold());
        QCOMPARE(w->PainelConfigLivro->BitBtn36->palette().color(QPalette::ButtonText), QColor(Qt::red));
        // Every caption sits above its own field.
        for (QLabel *l : w->PainelConfigLivro->findChildren<QLabel *>()) {
            // For every caption but the title, its text must fit its width, and some field must
            // start at its left edge, 2 pixels below its bottom, where QRect's bottom is top +
            // height - 1.
            if (l == w->PainelConfigLivro->PainelConfigLivroTitulo)
                continue;
            QVERIFY2(l->sizeHint().width() <= l->width(), qPrintable(l->text()));
            const auto campos = ordemDeTab(w);
            QVERIFY2(std::any_of(campos.begin(), campos.end(),
                                 [l](QWidget *c) {
                                     return c->geometry().left() == l->geometry().left()
                                         && c->geometry().top() == l->geometry().bottom() + 2;
                                 }),
                     qPrintable(l->text()));
        }
        QVERIFY(dialogos->messages.isEmpty());
        QVERIFY(dialogos->errors.isEmpty());
    }

    // Enter walks the fields in tab order to the exit button; leaving without
    // a change writes nothing.
    void enterWalksTheFields()
    {
        abre();
        const QList<QWidget *> ordem = ordemDeTab(w);
        for (int i = 0; i < ordem.size(); ++i) {
            QCOMPARE(QApplication::focusWidget(), ordem[i]);
            // Return on each field but the last moves focus on. processEvents lets the focus
            // change land before the next check.
            if (i + 1 < ordem.size())
                QTest::keyClick(ordem[i], Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        // Enter on the exit button presses it.
        QTest::keyClick(w->PainelConfigLivro->BitBtn36, Qt::Key_Return);
        QVERIFY(!w->PainelConfigLivro->isVisible());
        // Walking the fields without typing writes nothing, so the trigger's counter stays 0.
        QCOMPARE(atualizacoes(), 0);

        // Enter on the number pad as well.
        abre();
        w->PainelConfigLivro->DBEdit33->setFocus(Qt::OtherFocusReason);
        // Keypad Enter arrives with KeypadModifier and moves from DBEdit33 to DBEdit39, the next
        // field in tab order.
        QTest::keyClick(w->PainelConfigLivro->DBEdit33, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), w->PainelConfigLivro->DBEdit39);

        QTest::keyClick(w->PainelConfigLivro->DBEdit39, Qt::Key_Escape);
        QVERIFY(!w->PainelConfigLivro->isVisible());
        // Escape without changes closes the data set and clears the cancel button, and the CGC
        // column is unchanged.
        QVERIFY(!DM().DadosGer.isOpen());
        QCOMPARE(w->botaoCancelar(), nullptr);
        QVERIFY(dialogos->messages.isEmpty());
        QVERIFY(dialogos->errors.isEmpty());
        QCOMPARE(atualizacoes(), 0);
        QCOMPARE(coluna(QStringLiteral("CGC")), Cnpj);
    }

    // Typing in the fields, picking from the lists; Escape stores like the button.
    void editAndStore_data()
    {
        QTest::addColumn<bool>("comEsc");
        QTest::newRow("exit button") << false;
        QTest::newRow("Escape") << true;
    }

    void editAndStore()
    {
        // Down moves NOVEMBRO to DEZEMBRO and Up moves 2026 to 2025. Both ways out store once, so
        // the counter reads 1 and reopening shows the stored values. FIRMA was not touched and
        // keeps the demo value.
        QFETCH(bool, comEsc);
        abre();
        digita(w->PainelConfigLivro->DBEdit33, QStringLiteral("Beatriz D'Ávila"));
        // The first typed key puts the data set in Edit state.
        QCOMPARE(DM().DadosGer.state(), DataSetState::Edit);
        w->PainelConfigLivro->DBComboBox2->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->PainelConfigLivro->DBComboBox2, Qt::Key_Down);  // NOVEMBRO -> DEZEMBRO
        QCOMPARE(w->PainelConfigLivro->DBComboBox2->currentText(), QStringLiteral("DEZEMBRO"));
        w->PainelConfigLivro->DBComboBox1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->PainelConfigLivro->DBComboBox1, Qt::Key_Up);
        if (comEsc)
            QTest::keyClick(w->PainelConfigLivro->DBComboBox1, Qt::Key_Escape);
        else
            QTest::mouseClick(w->PainelConfigLivro->BitBtn36, Qt::LeftButton);
        QVERIFY(!w->PainelConfigLivro->isVisible());
        QVERIFY(dialogos->messages.isEmpty());
        QCOMPARE(coluna(QStringLiteral("FARMACEUTICO")), QStringLiteral("Beatriz D'Ávila"));
        QCOMPARE(coluna(QStringLiteral("MES")), QStringLiteral("DEZEMBRO"));
        QCOMPARE(coluna(QStringLiteral("EXERCICIO")), QStringLiteral("2025"));
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Modelo de Manipulação Ltda"));
        QCOMPARE(atualizacoes(), 1);

        abre();
        QCOMPARE(w->PainelConfigLivro->DBEdit33->text(), QStringLiteral("Beatriz D'Ávila"));
        QCOMPARE(w->PainelConfigLivro->DBComboBox2->currentText(), QStringLiteral("DEZEMBRO"));
        QCOMPARE(w->PainelConfigLivro->DBComboBox1->currentText(), QStringLiteral("2025"));
    }

    // The CNPJ field: typed with or without punctuation, pasted; digits stored.
    void cnpjField_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("colar");
        QTest::newRow("typed digits") << "11222333000181" << false;
        QTest::newRow("typed with punctuation") << "11.222.333/0001-81" << false;
        QTest::newRow("pasted with punctuation") << "11.222.333/0001-81" << true;
        QTest::newRow("pasted with other characters") << "CNPJ: 11 222 333/0001-81 " << true;
    }

    void cnpjField()
    {
        // All four inputs end as the same masked text and the same 14 stored digits, and pasted
        // text keeps only its digits. After the exit button, a row with the new CGC exists.
        QFETCH(QString, digitado);
        QFETCH(bool, colar);
        abre();
        if (colar) {
            QApplication::clipboard()->setText(digitado);
            w->PainelConfigLivro->DBEdit3->setFocus(Qt::OtherFocusReason);
            // Ctrl+A then Ctrl+V replaces the whole field with the clipboard text.
            QTest::keyClick(w->PainelConfigLivro->DBEdit3, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w->PainelConfigLivro->DBEdit3, Qt::Key_V, Qt::ControlModifier);
        } else {
            digita(w->PainelConfigLivro->DBEdit3, digitado);
        }
        QCOMPARE(w->PainelConfigLivro->DBEdit3->displayText(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(DM().DadosGer.fieldByName(QStringLiteral("CGC")).asString(), QStringLiteral("11222333000181"));
        QTest::mouseClick(w->PainelConfigLivro->BitBtn36, Qt::LeftButton);
        QVERIFY2(dialogos->messages.isEmpty(), qPrintable(dialogos->messages.join(QLatin1Char('\n'))));
        const QueryResult r = banco->pharmacyQuery(QStringLiteral("select FIRMA from DADOSGER where CGC = '11222333000181'"));
        QCOMPARE(int(r.rows.size()), 1);
    }

    // A login finishing while the panel is open leaves Escape to the panel,
    // and once the panel is closed, to nothing (the login panel is gone).
    void escapeAfterALoginWithThePanelOpen()
    {
        // Points the cancel button at the login panel's button before the panel opens, as if a
        // login were still pending.
        w->setBotaoCancelar(w->PainelLogin->BotCancSenha);   // the login panel's Cancela
        abre();
        w->PainelLogin->loginAccepted();
        QTest::keyClick(w->PainelConfigLivro->DBEdit31, Qt::Key_Escape);
        QVERIFY(!w->PainelConfigLivro->isVisible());
        // With the panel closed, Escape on the window does nothing and the window stays visible.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
    }

    // Required digits missing: refused when leaving the field; Escape abandons
    // the CNPJ typed, a second Escape leaves storing the rest.
    void incompleteCnpj()
    {
        abre();
        digita(w->PainelConfigLivro->DBEdit31, QStringLiteral("Farmácia Modelo Ltda"));
        // Seven digits fall short of the 14 the mask needs, so Return is refused with the
        // invalid-value message and focus stays in the field.
        digita(w->PainelConfigLivro->DBEdit3, QStringLiteral("1122233"));
        QTest::keyClick(w->PainelConfigLivro->DBEdit3, Qt::Key_Return);
        // QTRY_COMPARE runs the event loop and retries until the list matches or it times out.
        QTRY_COMPARE(dialogos->messages, QStringList{mensagemValorInvalido()});
        QCOMPARE(QApplication::focusWidget(), w->PainelConfigLivro->DBEdit3);
        // The first Escape drops the typed CNPJ, restoring the masked demo value, and leaves the
        // panel open. The second closes the panel and stores the company name, with no second
        // message.
        QTest::keyClick(w->PainelConfigLivro->DBEdit3, Qt::Key_Escape);
        QVERIFY(w->PainelConfigLivro->isVisible());
        QCOMPARE(w->PainelConfigLivro->DBEdit3->displayText(), QStringLiteral("12.345.678/0001-95"));
        QTest::keyClick(w->PainelConfigLivro->DBEdit3, Qt::Key_Escape);
        QVERIFY(!w->PainelConfigLivro->isVisible());
        QCOMPARE(dialogos->messages.size(), 1);
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Modelo Ltda"));
    }

    // A store the database refuses: the panel stays with the values and says why.
    void refusedStore()
    {
        abre();
        digita(w->PainelConfigLivro->DBEdit31, QStringLiteral("RECUSADA"));
        digita(w->PainelConfigLivro->DBEdit33, QStringLiteral("Carla Souza"));
        QTest::mouseClick(w->PainelConfigLivro->BitBtn36, Qt::LeftButton);
        // The constraint refuses RECUSADA with one message naming FIRMA_RECUSADA rather than an
        // error. The panel stays open with both typed values, and changeCount reports 0.
        QCOMPARE(dialogos->messages.size(), 1);
        QVERIFY2(dialogos->messages[0].contains(QStringLiteral("FIRMA_RECUSADA")), qPrintable(dialogos->messages[0]));
        QVERIFY(dialogos->errors.isEmpty());
        QVERIFY(w->PainelConfigLivro->isVisible());
        QCOMPARE(w->PainelConfigLivro->DBEdit31->text(), QStringLiteral("RECUSADA"));
        QCOMPARE(w->PainelConfigLivro->DBEdit33->text(), QStringLiteral("Carla Souza"));
        QCOMPARE(DM().DadosGer.changeCount(), 0);

        // Corrected and stored.
        digita(w->PainelConfigLivro->DBEdit31, QStringLiteral("Farmácia Boa"));
        // Escape stores the corrected company name together with the pharmacist typed before the
        // refusal.
        QTest::keyClick(w->PainelConfigLivro->DBEdit31, Qt::Key_Escape);
        QVERIFY(!w->PainelConfigLivro->isVisible());
        QCOMPARE(dialogos->messages.size(), 1);
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Boa"));
        QCOMPARE(coluna(QStringLiteral("FARMACEUTICO")), QStringLiteral("Carla Souza"));
    }

    void refusedStoreLeftWithoutStoring()
    {
        abre();
        digita(w->PainelConfigLivro->DBEdit31, QStringLiteral("RECUSADA"));
        // The first Escape tries the store and is refused with one message. The second leaves
        // without storing, so FIRMA keeps the demo value and the counter stays 0.
        QTest::keyClick(w->PainelConfigLivro->DBEdit31, Qt::Key_Escape);
        QCOMPARE(dialogos->messages.size(), 1);
        QVERIFY(w->PainelConfigLivro->isVisible());
        QTest::keyClick(w->PainelConfigLivro->DBEdit31, Qt::Key_Escape);
        QVERIFY(!w->PainelConfigLivro->isVisible());
        QCOMPARE(dialogos->messages.size(), 1);
        QCOMPARE(coluna(QStringLiteral("FIRMA")), QStringLiteral("Farmácia Modelo de Manipulação Ltda"));
        QCOMPARE(atualizacoes(), 0);
    }

    // A stored value not in a list shows as no choice and stays as it is.
    void valueNotInTheList()
    {
        banco->pharmacySql(QStringLiteral("UPDATE DADOSGER SET MES = 'Março', EXERCICIO = '1999'"));
        // The direct update fires the trigger, so the counter is set back to 0 before the panel
        // opens.
        banco->pharmacySql(QStringLiteral("UPDATE CONTA_UPDATES SET N = 0"));
        abre();
        // Values outside the lists show as index -1 with empty text. Leaving without a change
        // keeps them as stored and writes nothing.
        QCOMPARE(w->PainelConfigLivro->DBComboBox2->currentIndex(), -1);
        QCOMPARE(w->PainelConfigLivro->DBComboBox2->currentText(), QString());
        QCOMPARE(w->PainelConfigLivro->DBComboBox1->currentIndex(), -1);
        QTest::mouseClick(w->PainelConfigLivro->BitBtn36, Qt::LeftButton);
        QCOMPARE(coluna(QStringLiteral("MES")), QStringLiteral("Março"));
        QCOMPARE(coluna(QStringLiteral("EXERCICIO")), QStringLiteral("1999"));
        QCOMPARE(atualizacoes(), 0);
    }

    // Text the code page cannot hold is not taken; longer text is cut to the column.
    void textFields()
    {
        abre();
        w->PainelConfigLivro->DBEdit39->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->PainelConfigLivro->DBEdit39, Qt::Key_A, Qt::ControlModifier);
        // The pasted text holds characters outside the code page, and they are dropped, so the
        // text begins with CRF-SP, two spaces and 12345. The rest is cut to the field's 15
        // characters. The data set field and, after the exit, the column hold exactly that text.
        QApplication::clipboard()->setText(QStringLiteral("CRF-SP ő 12345 ⚕ 6789012345"));
        QTest::keyClick(w->PainelConfigLivro->DBEdit39, Qt::Key_V, Qt::ControlModifier);
        const QString texto = w->PainelConfigLivro->DBEdit39->text();
        QVERIFY2(texto.startsWith(QStringLiteral("CRF-SP  12345")), qPrintable(texto));
        QVERIFY(texto.size() <= 15);
        QCOMPARE(DM().DadosGer.fieldByName(QStringLiteral("CRF_Q")).asString(), texto);
        QTest::mouseClick(w->PainelConfigLivro->BitBtn36, Qt::LeftButton);
        QVERIFY(dialogos->messages.isEmpty());
        QCOMPARE(coluna(QStringLiteral("CRF_Q")), texto);
    }

    // Refused while a long command runs.
    void refusedDuringLongCommand()
    {
        // The exclusive command is held for the whole test. The toolbar click and the menu action
        // are each refused with the same message, two in all, and the panel never opens.
        ComandoExclusivo exclusivo(QStringLiteral("a preparação do livro"));
        QTest::mouseClick(w->btnConfCad, Qt::LeftButton);
        w->DadosCadastrais1->trigger();
        QCOMPARE(dialogos->messages, QStringList(2, ComandoExclusivo::mensagemRecusa()));
        QVERIFY(!w->PainelConfigLivro->isVisible());
    }

    // The toolbar captions stay white on a darker background in every state.
    void toolbarCaptionsReadable_data()
    {
        QTest::addColumn<QString>("estado");
        // Five states, each checked on the same toolbar button.
        for (const char *e : {"normal", "hover", "pressed", "disabled", "focus"})
            QTest::newRow(e) << QString::fromLatin1(e);
    }

    void toolbarCaptionsReadable()
    {
        QFETCH(QString, estado);
        QToolButton *b = w->btnInconsistencias;
        // Moving the mouse onto the exit button first clears any hover left from an earlier row.
        QTest::mouseMove(w->btnSair, QPoint(5, 5));
        if (estado == QLatin1String("hover"))
            QTest::mouseMove(b, b->rect().center());
        else if (estado == QLatin1String("pressed"))
            b->setDown(true);
        else if (estado == QLatin1String("disabled"))
            b->setEnabled(false);
        else if (estado == QLatin1String("focus"))
            b->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage img = b->grab().toImage();
        // The caption's band, below the image.
        QList<int> fundo;
        int brancos = 0;
        // The band starts at y = 42, below the image, and keeps a 3-pixel margin on the other
        // sides. Every pixel's luma goes into fundo, and those of 225 or more count as white.
        for (int y = 42; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() - 3; ++x) {
                const int l = luminancia(img.pixel(x, y));
                fundo << l;
                if (l >= 225)
                    ++brancos;
            }
        std::sort(fundo.begin(), fundo.end());
        // fundo is sorted, so its middle element is the median. At least 40 white pixels must form
        // the caption, and the median, taken as the background, must be 200 or darker.
        const int mediana = fundo[fundo.size() / 2];
        QVERIFY2(brancos >= 40, qPrintable(QStringLiteral("%1 white pixels").arg(brancos)));
        QVERIFY2(mediana <= 200, qPrintable(QStringLiteral("background %1").arg(mediana)));
        // Puts the button back to normal for the next row.
        b->setDown(false);
        b->setEnabled(true);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestCadastro)
#include "test_cadastro.moc"
