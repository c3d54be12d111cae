/*
 * Tests the start of the program, its main window and the panels inside it, through the recorded
 * dialogs that stand in for message boxes and error reports. init gives each test new temporary
 * folders and a new dialog recorder, and clears the global user name and field list. inicia must
 * write KORVANTE.INI before it builds Programa, because building Programa reads that file. mostra
 * shows the window and waits until it is active, because the window's first activation opens the
 * login panel. Some globals, such as CNPJLoja and EstacaoAtual, are not reset by init, so the
 * tests that set them clear them again.
 */
#include "book/inconsistencias.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "platform/errors.h"
#include "platform/exclusivo.h"
#include "platform/programa.h"
#include "platform/system.h"
#include "recordingmodal.h"
#include "telaoffscreen.h"
#include "book/impressao.h"
#include "book/ordemlivro.h"
#include "settings/configuracoes.h"
#include "shell/application.h"
#include "shell/cores.h"
#include "shell/formrelatadministrativo.h"
#include "shell/startup.h"
#include "shell/termometro.h"
#include "shell/widgetmodal.h"
#include "fbfixture.h"
#include "tempfolders.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace velix;

namespace {

// Each value starts after the dotted label. The lines end in CRLF. The colour 13222311 is hex
// C9C1A7, so startUp expects QColor(167, 193, 201), with the low byte as red.
const QByteArray kIni = "IP DO SERVIDOR CENTRAL.........................: 10.0.0.5\r\n"
                        "COR DE FUNDO DAS TELAS.........................: 13222311\r\n";

// The exact text shown when the program starts with no settings file at all.
const QString kMensagemSemIni =
    QStringLiteral("Arquivo KORVANTE.INI não encontrado. Execute o programa Instalio.exe para criá-lo.");

// A widget whose key handler fails without catching its error.
class Explosivo : public QWidget {
protected:
    // Throws out of an event handler on purpose, so the test can see the application catch the
    // error, report it and keep running.
    void keyPressEvent(QKeyEvent *) override { throw ConvertError(QStringLiteral("'x' is not a valid integer value")); }
};

// Looks up the child named "areaCliente". It returns an invalid QColor when auto-fill is off,
// which tells a test that no configured colour was applied.
QColor corDoFundo(QWidget *janela)
{
    QWidget *area = janela->findChild<QWidget *>(QStringLiteral("areaCliente"));
    // Reading the palette alone would not be enough: the colour only shows when autoFillBackground
    // is on.
    return area->autoFillBackground() ? area->palette().color(QPalette::Window) : QColor();
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempFolders> pastas;
    // Created fresh in init and destroyed in cleanup, in the reverse order of creation. This way
    // no messages or errors from one test reach the next.
    std::unique_ptr<test::RecordingModal> dialogos;

    // Starts the program (without its event loop) with `ini` as settings file.
    std::unique_ptr<Programa> inicia(const QByteArray &ini = kIni)
    {
        // Written before Programa is built, because its constructor reads the file and may end the
        // start.
        pastas->writeFile(QStringLiteral("program/KORVANTE.INI"), ini);
        return std::make_unique<Programa>();
    }

    // Shows the main window and waits for its first activation.
    static bool mostra(TFormRelatAdministrativo *w)
    {
        w->show();
        // The window is also activated, not only shown, because the first activation does the
        // login setup that the tests check.
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

private slots:
    void init()
    {
        pastas = std::make_unique<test::TempFolders>();
        dialogos = std::make_unique<test::RecordingModal>();
        // These are process-wide globals that an earlier test may have filled, for example through
        // a login.
        NomeUsuario.clear();
        Campos_VELIX6.clear();
    }

    void cleanup()
    {
        dialogos.reset();
        pastas.reset();
    }

    void startUp()
    {
        auto p = inicia();
        // encerrado() is false when the settings were read and the start went on.
        QVERIFY(!p->encerrado());
        TFormRelatAdministrativo *w = p->janela();
        // The global window pointer must be the same window that the program owns.
        QCOMPARE(FormRelatAdministrativo, w);
        QCOMPARE(TituloAplicacao, QStringLiteral("VELIX6 - Relação Mensal de Notificações de Receita \"B2\""));
        QCOMPARE(w->windowTitle(), QStringLiteral("VELIX6 - Relação Mensal  de Notificações de Receita \"B2\""));
        QCOMPARE(w->size(), QSize(800, 600));
        // Before being shown, the 800x600 window is centred on the 1280x1024 screen that main sets
        // up.
        QCOMPARE(w->geometry().center(), w->screen()->geometry().center());
        QCOMPARE(IPServidorCentral, QStringLiteral("10.0.0.5"));
        // 13222311 from kIni becomes (167, 193, 201), as worked out at kIni.
        QCOMPARE(corDoFundo(w), QColor(167, 193, 201));
        // Starting: toolbar and menu only.
        QVERIFY(!w->PainelRelatorios->isVisibleTo(w));
        // Before the first activation, the report panel is hidden and the book command is
        // disabled.
        QVERIFY(!w->btnPrepararLivro->isEnabled());

        QVERIFY(mostra(w));
        // Showing the window adds the file version to the title.
        QCOMPARE(w->windowTitle(), QStringLiteral("VELIX6 - Relação Mensal  de Notificações de Receita \"B2\" - Versão ")
                                       + programFileVersion());
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - Versão 1.0.0.0")));
        QCOMPARE(w->size(), QSize(800, 600));
        QVERIFY(dialogos->messages.isEmpty());
        QVERIFY(dialogos->errors.isEmpty());
    }

    void missingSettingsFile()
    {
        auto p = std::make_unique<Programa>();
        // With no KORVANTE.INI the start ends at once. executa then returns 0 and never shows the
        // window.
        QVERIFY(p->encerrado());
        QCOMPARE(dialogos->messages, QStringList{kMensagemSemIni});
        QVERIFY(dialogos->errors.isEmpty());
        QCOMPARE(p->executa(), 0);
        QVERIFY(!p->janela()->isVisible());
    }

    // An address of the central server that cannot be used ends the start
    // with a message naming the file: the program never opens the
    // databases of this computer in its place.
    void badServerAddressEndsTheStart()
    {
        auto p = inicia(QByteArray("IP DO SERVIDOR CENTRAL.........................: ") + QByteArray(2, '\0') + "\r\n");
        QVERIFY(p->encerrado());
        QCOMPARE(dialogos->messages.size(), 1);
        QVERIFY2(dialogos->messages[0].startsWith(pastas->program() + QStringLiteral("/KORVANTE.INI, linha 1: o endereço")),
                 qPrintable(dialogos->messages[0]));
        QVERIFY(dialogos->errors.isEmpty());
        QCOMPARE(p->executa(), 0);
    }

    void badColourReportedAndStartGoesOn()
    {
        auto p = inicia("IP DO SERVIDOR CENTRAL.........................: 10.0.0.5\r\n"
                        "COR DE FUNDO DAS TELAS.........................: azul\r\n"
                        "ORDENAR VELIX6 POR DATA OU DCB, DATA, NUMNOTIF.: DATA\r\n");
        // A bad colour does not end the start. It is reported once and reading goes on.
        QVERIFY(!p->encerrado());
        QCOMPARE(dialogos->errors.size(), 1);
        QCOMPARE(dialogos->errors[0].message,
                 pastas->program()
                     + QStringLiteral("/KORVANTE.INI, linha 2: a cor de fundo das telas \"azul\" não é um número inteiro. "
                                      "Escreva a partir da coluna 50 a cor como número inteiro, decimal ou hexadecimal "
                                      "após \"$\" (por exemplo 13222311 ou $C9C1A7)."));
        // The error has kind EConvertError and is reported under FormCreate, the handler where the
        // settings are read.
        QCOMPARE(dialogos->errors[0].kind, QStringLiteral("EConvertError"));
        QCOMPARE(dialogos->errors[0].where, QStringLiteral("FormCreate"));
        QCOMPARE(IPServidorCentral, QStringLiteral("10.0.0.5"));
        // The ordering line after the bad colour is not applied: OrdemVelix6 stays empty.
        QCOMPARE(OrdemVelix6, QString());
        TFormRelatAdministrativo *w = p->janela();
        QCOMPARE(corDoFundo(w), QColor());  // the designed colour stays
        QCOMPARE(w->size(), QSize(800, 600));
        QVERIFY(mostra(w));
        QVERIFY(w->PainelLogin->isVisible());
    }

    void colours_data()
    {
        QTest::addColumn<int>("valor");
        QTest::addColumn<QColor>("cor");
        // The low byte is red and the high byte is blue: 255 gives pure red and 0xFF0000 gives
        // pure blue.
        QTest::newRow("work area colour") << 13222311 << QColor(167, 193, 201);
        QTest::newRow("red") << 255 << QColor(255, 0, 0);
        QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
        QTest::newRow("no line: black") << 0 << QColor(0, 0, 0);
        // Values whose top byte is 0xFF select a colour from the application palette rather than
        // giving RGB.
        QTest::newRow("button face") << qint32(0xFF00000F) << QApplication::palette().color(QPalette::Button);
        QTest::newRow("tooltip background") << qint32(0xFF000018) << QApplication::palette().color(QPalette::ToolTipBase);
    }

    void colours()
    {
        QFETCH(int, valor);
        QFETCH(QColor, cor);
        QCOMPARE(corDoValor(valor), cor);
    }

    void firstActivation()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        // The flag is set once the first-activation work has run.
        QVERIFY(w->PrimeiraAtivacaoFeita);
        QVERIFY(w->PainelRelatorios->isVisible());
        // The report panel fills the central widget below its first 68 pixels.
        QCOMPARE(w->PainelRelatorios->geometry(), QRect(0, 68, 800, w->centralWidget()->height() - 68));
        for (QToolButton *b : {w->btnConfCad, w->btnPrepararLivro, w->btnInconsistencias, w->btnSair})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!Campos_VELIX6.isEmpty());
        // The user name starts as the system user name, cut to 60 characters, and is copied into
        // the login field.
        QCOMPARE(NomeUsuario, NomeUsuarioWindows().left(60));
        QCOMPARE(w->PainelLogin->EditNome->text(), NomeUsuario);
        QVERIFY(w->PainelLogin->isVisible());
        QCOMPARE(w->PainelLogin->geometry(), QRect(224, 135, 332, 130));
        QCOMPARE(QApplication::focusWidget(), w->PainelLogin->EditNome);
        // The login panel's Cancela is the window's cancel button, so Escape in the login panel
        // ends the program (see closing).
        QCOMPARE(w->botaoCancelar(), w->PainelLogin->BotCancSenha);
        // The other panels stay hidden.
        QVERIFY(!w->pnl1->isVisible());
        QVERIFY(!w->PainelTermometro->isVisible());
        QVERIFY(!w->PainelConfigLivro->isVisible());
        QVERIFY(!w->pnl1->Memo1->isVisible());

        // A later activation changes nothing.
        w->PainelLogin->EditNome->setText(QStringLiteral("MARIA"));
        Campos_VELIX6 = QStringLiteral("unchanged");
        NomeUsuario = QStringLiteral("unchanged");
        QWidget outra;
        outra.show();
        outra.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&outra));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->PainelLogin->EditNome->text(), QStringLiteral("MARIA"));
        QCOMPARE(Campos_VELIX6, QStringLiteral("unchanged"));
        QCOMPARE(NomeUsuario, QStringLiteral("unchanged"));
        QVERIFY(dialogos->errors.isEmpty());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Esc on the login panel") << "esc";
        QTest::newRow("Cancela") << "cancela";
        QTest::newRow("Sair button") << "btnSair";
        QTest::newRow("Sair menu item") << "Sair1";
    }

    void closing()
    {
        QFETCH(QString, como);
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        // Each of the four ways to leave must hide the window without reporting an error.
        if (como == QLatin1String("esc"))
            QTest::keyClick(w->PainelLogin->EditNome, Qt::Key_Escape);
        else if (como == QLatin1String("cancela"))
            QTest::mouseClick(w->PainelLogin->BotCancSenha, Qt::LeftButton);
        else if (como == QLatin1String("btnSair"))
            QTest::mouseClick(w->btnSair, Qt::LeftButton);
        else
            w->Sair1->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(dialogos->errors.isEmpty());
    }

    void loginThroughThePanel()
    {
        // The demo pharmacy: user DEMO, password 1234, workstation 01.
        test::FbFixture banco(*pastas, test::FbFixture::Demo);
        // An empty server address lets the program use the fixture's demo databases.
        auto p = inicia("IP DO SERVIDOR CENTRAL.........................: \r\n");
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        w->PainelLogin->EditNome->clear();
        // Typed in lower case. The name field turns typed letters into upper case, so the login
        // uses DEMO.
        QTest::keyClicks(w->PainelLogin->EditNome, QStringLiteral("demo"));
        // Return in the name field moves on to the password. Return in the password field submits
        // the login.
        QTest::keyClick(w->PainelLogin->EditNome, Qt::Key_Return);
        QTest::keyClicks(w->PainelLogin->EditSenhaU, QStringLiteral("1234"));
        QTest::keyClick(w->PainelLogin->EditSenhaU, Qt::Key_Return);

        QVERIFY2(dialogos->messages.isEmpty(), qPrintable(dialogos->messages.join(QLatin1Char('\n'))));
        QVERIFY(dialogos->errors.isEmpty());
        // After login the title names the user, the workstation and the store's formatted CNPJ.
        QCOMPARE(w->windowTitle(), QStringLiteral("  VELIX6  -  Usuário: \"DEMO\"   Estação: 01  Loja: 12.345.678/0001-95"));
        QVERIFY(!w->PainelLogin->isVisible());
        QVERIFY(w->PainelRelatorios->isVisible());
        QCOMPARE(NomeUsuario, QStringLiteral("DEMO"));
        // The global keeps the CNPJ as bare digits, while the title shows it with punctuation.
        QCOMPARE(CNPJLoja, QStringLiteral("12345678000195"));
        // The password field is emptied once the login succeeds.
        QVERIFY(w->PainelLogin->EditSenhaU->text().isEmpty());

        // Escape no longer ends the program after a successful login.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        w->close();
        // init does not clear these globals, so this test clears them itself for the tests after
        // it.
        CNPJLoja.clear();
        EstacaoAtual.clear();
    }

    void wrongPasswordKeepsThePanel()
    {
        test::FbFixture banco(*pastas, test::FbFixture::Demo);
        auto p = inicia("IP DO SERVIDOR CENTRAL.........................: \r\n");
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        w->PainelLogin->EditNome->setText(QStringLiteral("DEMO"));
        w->PainelLogin->EditSenhaU->setText(QStringLiteral("9999"));
        QTest::mouseClick(w->PainelLogin->BotOkSenha, Qt::LeftButton);
        // A wrong password gives exactly one message and keeps the panel open.
        QCOMPARE(dialogos->messages, QStringList{QStringLiteral("Senha incorreta. Tente novamente.")});
        QVERIFY(w->PainelLogin->isVisible());
        // Focus goes back to the password field so it can be typed again.
        QCOMPARE(QApplication::focusWidget(), w->PainelLogin->EditSenhaU);
        QTest::keyClick(w->PainelLogin->EditNome, Qt::Key_Escape);   // still the login panel's Cancela
        QVERIFY(!w->isVisible());
    }

    void loginFields()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        w->PainelLogin->EditNome->clear();
        QTest::keyClicks(w->PainelLogin->EditNome, QStringLiteral("jo"));
        // insert() bypasses key events, so "ão" is not turned to upper case, while the typed
        // letters are. That gives "JOãO SILVA".
        w->PainelLogin->EditNome->insert(QStringLiteral("ão"));
        QTest::keyClicks(w->PainelLogin->EditNome, QStringLiteral(" silva"));
        QTest::keyClick(w->PainelLogin->EditNome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->PainelLogin->EditSenhaU);
        QCOMPARE(w->PainelLogin->EditNome->text(), QStringLiteral("JOãO SILVA"));
        QTest::keyClicks(w->PainelLogin->EditSenhaU, QStringLiteral("abc1"));
        QCOMPARE(w->PainelLogin->EditSenhaU->text(), QStringLiteral("abc1"));
        // The password is kept as typed but shown as one '#' per character.
        QCOMPARE(w->PainelLogin->EditSenhaU->displayText(), QStringLiteral("####"));
        QVERIFY(dialogos->errors.isEmpty());
    }

    void panels()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        w->pnl1->show();
        // btn2 closes the inconsistency panel.
        QTest::mouseClick(w->pnl1->btn2, Qt::LeftButton);
        QVERIFY(!w->pnl1->isVisible());

        QVERIFY(w->pnl1->Memo1->font().fixedPitch());
        QCOMPARE(w->PainelTermometro->Label1->text(), QStringLiteral("Pesquisando pedidos"));
        PieGauge *g = w->PainelTermometro->Termometro;
        // Gauge arithmetic: 2 of a range 0..8 is 25%. setProgress(20) is clamped to the maximum,
        // 8. A maximum of 0 reports 0% done.
        QCOMPARE(g->progress(), 0);
        g->setMinValue(0);
        g->setMaxValue(8);
        g->addProgress(2);
        QCOMPARE(g->percentDone(), 25);
        g->setProgress(20);
        QCOMPARE(g->progress(), 8);
        QCOMPARE(g->percentDone(), 100);
        g->setMaxValue(0);
        QCOMPARE(g->percentDone(), 0);
    }

    // The progress panel where each long command names its place: the
    // preparation and the DCB formatting at one rectangle, the correction
    // moving the panel and keeping its size.
    void progressPanelPlaces_data()
    {
        QTest::addColumn<int>("antes");   // -1: where the panel lies at first
        QTest::addColumn<int>("lugar");
        QTest::addColumn<QRect>("geometria");
        // Numeric values of the places, so they can be passed as test data.
        const int preparacao = int(LugarTermometro::Preparacao), correcao = int(LugarTermometro::Correcao);
        // The preparation and the DCB formatting share one rectangle, 205x180 at 275,54.
        QTest::newRow("preparation") << -1 << preparacao << QRect(275, 54, 205, 180);
        QTest::newRow("DCB formatting") << -1 << int(LugarTermometro::FormatacaoDcb) << QRect(275, 54, 205, 180);
        // The correction only moves the panel. First it keeps the initial 300x200, and after the
        // preparation it keeps 205x180.
        QTest::newRow("correction first") << -1 << correcao << QRect(215, 120, 300, 200);
        QTest::newRow("correction after the preparation") << preparacao << correcao << QRect(215, 120, 205, 180);
        QTest::newRow("preparation after the correction") << correcao << preparacao << QRect(275, 54, 205, 180);
    }

    void progressPanelPlaces()
    {
        QFETCH(int, antes);
        QFETCH(int, lugar);
        QFETCH(QRect, geometria);
        QWidget area;
        PainelProgresso painel(&area);
        // Where the panel lies and how large it is before any command places it.
        QCOMPARE(painel.geometry(), QRect(250, 130, 300, 200));
        if (antes >= 0)
            painel.posicionaTermometro(LugarTermometro(antes));
        painel.posicionaTermometro(LugarTermometro(lugar));
        QCOMPARE(painel.geometry(), geometria);
        // Placing the panel does not show it.
        QVERIFY(!painel.isVisibleTo(&area));

        // The longest caption is read whole in every place.
        painel.setLegendaTermometro(QStringLiteral("O servidor está processando… (120 s)"));
        area.resize(800, 600);
        area.show();
        painel.mostraTermometro();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QLabel *legenda = painel.Label1;
        // The rectangle that the centred, word-wrapped caption takes up within the label.
        const QRect usado = legenda->fontMetrics().boundingRect(legenda->contentsRect(),
                                                                 Qt::AlignCenter | Qt::TextWordWrap, legenda->text());
        QVERIFY2(legenda->contentsRect().contains(usado),
                 qPrintable(QStringLiteral("%1 in %2").arg(QDebug::toString(usado), QDebug::toString(legenda->contentsRect()))));
    }

    void mostrarLivroRunsTheOfficialBook()
    {
        test::FbFixture banco(*pastas, test::FbFixture::Demo);
        auto p = inicia("IP DO SERVIDOR CENTRAL.........................: \r\n");
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        CNPJLoja = QStringLiteral("12345678000195");

        // Without the report definition file the command fails, is reported
        // under its handler's name, and the program goes on.
        w->MostrarLivro1->trigger();
        QCOMPARE(dialogos->errors.size(), 1);
        QCOMPARE(dialogos->errors[0].where, QStringLiteral("LivroOficial1Click"));
        QVERIFY(dialogos->errors[0].message.startsWith(QStringLiteral("The following reporting project does not exist:\n\"")));
        QVERIFY(dialogos->previews.isEmpty());
        QVERIFY(w->isVisible());

        // Copies the report definition from the source tree. If it cannot be read, an empty file
        // is written.
        pastas->writeFile(QStringLiteral("root/RPT/VELIX6.rav"), [] {
            QFile f(test::sourceDir() + QStringLiteral("/src/report/VELIX6.rav"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        // Both the show command and the official-book command preview the same report with the
        // same pages.
        w->MostrarLivro1->trigger();
        w->LivroOficial1->trigger();
        QCOMPARE(dialogos->previews, (QStringList{QStringLiteral("rptOficial"), QStringLiteral("rptOficial")}));
        QCOMPARE(dialogos->previewPages[0], dialogos->previewPages[1]);
        // The only error is still the one from the first attempt.
        QCOMPARE(dialogos->errors.size(), 1);
        w->close();
        CNPJLoja.clear();
    }

    void statusWindow()
    {
        // The window's own seam: a small window that is not modal, over the
        // main window, the work going on while it shows.
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        // The real dialog implementation, used here directly, creates its status window as a child
        // of the main window.
        WidgetModal real;
        real.showStatus(QStringLiteral("Report Status"), QStringLiteral("Generating page 1"));
        QWidget *status = w->findChild<QWidget *>(QStringLiteral("ReportStatus"));
        QVERIFY(status);
        QVERIFY(status->isVisible());
        QVERIFY(!status->isModal());
        // The status window is not modal, so work can go on while it shows.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(status->windowTitle(), QStringLiteral("Report Status"));
        QLabel *texto = status->findChild<QLabel *>();
        QCOMPARE(texto->text(), QStringLiteral("Generating page 1"));
        real.updateStatus(QStringLiteral("Generating page 40"));
        QCOMPARE(texto->text(), QStringLiteral("Generating page 40"));
        // hideStatus destroys the window. The guarded pointer becomes null once that has happened.
        QPointer<QWidget> fechada(status);
        real.hideStatus();
        QTRY_VERIFY(!fechada);
        w->close();
    }

    // "Cancelar" in the status window, clicked while the work goes on: the
    // work sees it at its next question. A click in the main window meanwhile
    // does nothing (no command starts in the middle of the work); once the
    // work is over, the main window takes clicks again.
    void statusWindowCancel()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        WidgetModal real;
        // The real implementation replaces the recorder for this test. The guard restores the old
        // one on every exit, including early returns from a failed check.
        ModalSeam *anterior = setModal(&real);
        const auto restaura = qScopeGuard([anterior] { setModal(anterior); });
        QPushButton comando(QStringLiteral("Comando"), w);
        comando.show();
        int comandos = 0;
        // Counts the clicks that reach a command in the main window.
        connect(&comando, &QPushButton::clicked, this, [&comandos] { ++comandos; });

        bool cancelado = false;
        QPointer<QWidget> janela;
        {
            // A range of 0 to 20. "%p" in the text stands for the page passed to step.
            StatusWindow status(QStringLiteral("Report Status"), QStringLiteral("Generating page %p"), 0, 20);
            status.step(1);
            janela = w->findChild<QWidget *>(QStringLiteral("ReportStatus"));
            QVERIFY(janela);
            QPushButton *cancelar = janela->findChild<QPushButton *>(QStringLiteral("Cancelar"));
            QVERIFY(cancelar);
            QCOMPARE(cancelar->text(), QStringLiteral("Cancelar"));
            QVERIFY(!status.cancelled());
            // The clicks reach the program while the work lets the window see its input.
            QTimer::singleShot(0, w, [&comando, cancelar] {
                QTest::mouseClick(&comando, Qt::LeftButton);
                QTest::mouseClick(cancelar, Qt::LeftButton);
            });
            QElapsedTimer relogio;
            relogio.start();
            // The loop asks about cancelling before each page and stops after 10 seconds, so the
            // test cannot hang.
            for (int pagina = 2; !(cancelado = status.cancelled()) && relogio.elapsed() < 10000; ++pagina) {
                status.step(pagina);
                QThread::msleep(2);
            }
        }
        // The cancel was seen, while the click on the main window's command was not delivered
        // during the work.
        QVERIFY(cancelado);
        QCOMPARE(comandos, 0);
        // The status window goes away once the StatusWindow scope has ended.
        QTRY_VERIFY(!janela);
        QTest::mouseClick(&comando, Qt::LeftButton);
        // After the work, the same click runs the command.
        QCOMPARE(comandos, 1);
        w->close();
    }

    // "Inconsistências": nothing without a report file; the file in the panel
    // at its place with the focus in the text; typed text gone at the next
    // load; the same report at the same place after closing; an unreadable
    // file is reported and the panel stays as it was. It may run during a
    // long command; "Preparar Livro" may not.
    void inconsistencyViewer()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        // With no DM.VELIX6.TXT the command does nothing: no panel, no message, no error.
        QTest::mouseClick(w->btnInconsistencias, Qt::LeftButton);
        QVERIFY(!w->pnl1->isVisible());
        QVERIFY(dialogos->messages.isEmpty());
        QVERIFY(dialogos->errors.isEmpty());

        // The file is single-byte text with CRLF line endings. The expected text on the next lines
        // has the same characters, with LF line endings and no final line break.
        pastas->writeFile(QStringLiteral("root/DM.VELIX6.TXT"),
                          "RELAT\xD3RIO DE ERROS DE CONSIST\xCANCIA\r\n==================================\r\n  \r\n"
                          "01.4711.2 \"CRM\" n\xE3o encontrado\r\n");
        const QString relatorio = QStringLiteral("RELATÓRIO DE ERROS DE CONSISTÊNCIA\n==================================\n  \n"
                                                 "01.4711.2 \"CRM\" não encontrado");
        QTest::mouseClick(w->btnInconsistencias, Qt::LeftButton);
        QVERIFY(w->pnl1->isVisible());
        // The panel has a fixed place and receives the focus in its text.
        QCOMPARE(w->pnl1->geometry(), QRect(141, 15, 537, 442));
        QCOMPARE(w->pnl1->mmo1->toPlainText(), relatorio);
        QCOMPARE(QApplication::focusWidget(), w->pnl1->mmo1);

        // Typing into the text is allowed, but the next load replaces it with the file's contents.
        QTest::keyClicks(w->pnl1->mmo1, QStringLiteral("anotacao"));
        QVERIFY(w->pnl1->mmo1->toPlainText() != relatorio);
        QTest::mouseClick(w->pnl1->btn2, Qt::LeftButton);
        QVERIFY(!w->pnl1->isVisible());
        w->Inconsistncias1->trigger();
        QVERIFY(w->pnl1->isVisible());
        QCOMPARE(w->pnl1->geometry(), QRect(141, 15, 537, 442));
        QCOMPARE(w->pnl1->mmo1->toPlainText(), relatorio);

        {
            // While this scope lasts, a long command counts as running. Inconsistências still
            // loads, but Preparar Livro is refused with a message naming the command.
            ComandoExclusivo exclusivo(QStringLiteral("a preparação do livro"));
            w->pnl1->mmo1->clear();
            w->actInconsistencias->trigger();
            QCOMPARE(w->pnl1->mmo1->toPlainText(), relatorio);
            QTest::mouseClick(w->btnPrepararLivro, Qt::LeftButton);
            QCOMPARE(dialogos->messages, QStringList{QStringLiteral("Aguarde: a preparação do livro está em andamento.")});
        }

        // A directory in place of the file makes the read fail. The failure is reported as
        // EInOutError under actInconsistenciasExecute.
        QFile::remove(pastas->root() + QStringLiteral("/DM.VELIX6.TXT"));
        QVERIFY(QDir().mkpath(pastas->root() + QStringLiteral("/DM.VELIX6.TXT")));
        w->pnl1->mmo1->setPlainText(QStringLiteral("antes"));
        QTest::mouseClick(w->btnInconsistencias, Qt::LeftButton);
        QCOMPARE(dialogos->errors.size(), 1);
        QCOMPARE(dialogos->errors[0].kind, QStringLiteral("EInOutError"));
        QCOMPARE(dialogos->errors[0].where, QStringLiteral("actInconsistenciasExecute"));
        QVERIFY(w->pnl1->isVisible());
        // The panel keeps its old text when the load fails.
        QCOMPARE(w->pnl1->mmo1->toPlainText(), QStringLiteral("antes"));
    }

    // The book commands through the window itself: the check's progress in
    // the progress panel, its report in Memo1 and in the inconsistency panel;
    // "Preparar Livro" without a period set shows its message.
    void bookCommandsInTheWindow()
    {
        test::FbFixture banco(*pastas, test::FbFixture::Demo);
        auto p = inicia("IP DO SERVIDOR CENTRAL.........................: \r\n");
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        CNPJLoja = QStringLiteral("12345678000195");
        // An empty CRM on order 1202 gives one inconsistency line to check.
        banco.pharmacySql(QStringLiteral("UPDATE VELIX6 SET CRM = '' WHERE NPEDIDO = '1202'"));
        Abre_Livro(w->ordemVelix6());
        // Passed 4 as its total, so the gauge's maximum and final progress are both 4.
        Verifica_Inconsistencias(*w, 4);
        QCOMPARE(w->PainelTermometro->Label1->text(), QStringLiteral("Verificando Inconsistência"));
        QCOMPARE(w->PainelTermometro->Termometro->maxValue(), 4);
        QCOMPARE(w->PainelTermometro->Termometro->progress(), 4);
        QCOMPARE(w->pnl1->Memo1->toPlainText().split(QLatin1Char('\n')).size(), 4);
        QVERIFY(w->pnl1->isVisible());
        QCOMPARE(w->pnl1->geometry(), QRect(141, 15, 537, 442));
        // The report written to Memo1 is also shown in the inconsistency panel, in its usual place
        // and with the focus.
        QCOMPARE(w->pnl1->mmo1->toPlainText(), w->pnl1->Memo1->toPlainText());
        QVERIFY(w->pnl1->mmo1->toPlainText().endsWith(QStringLiteral(".1202.1 \"CRM\" não encontrado")));
        QCOMPARE(QApplication::focusWidget(), w->pnl1->mmo1);

        // An empty month means the book's period is not set. Both the button and the menu item
        // then give the same message.
        banco.pharmacySql(QStringLiteral("UPDATE DADOSGER SET MES = ''"));
        QTest::mouseClick(w->btnPrepararLivro, Qt::LeftButton);
        w->PrepararLivro1->trigger();
        QCOMPARE(dialogos->messages, (QStringList{QStringLiteral("Favor configurar o período do livro antes de continuar."),
                                                  QStringLiteral("Favor configurar o período do livro antes de continuar.")}));
        QVERIFY(dialogos->errors.isEmpty());
        w->close();
        CNPJLoja.clear();
    }

    void errorEscapingAnEventHandler()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        Explosivo e;
        e.setObjectName(QStringLiteral("explosivo"));
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // sendEvent calls the handler directly. The application catches the error and reports it
        // under the object's name and the event type.
        QApplication::sendEvent(&e, &tecla);
        QCOMPARE(dialogos->errors.size(), 1);
        QCOMPARE(dialogos->errors[0].message, QStringLiteral("'x' is not a valid integer value"));
        QCOMPARE(dialogos->errors[0].where, QStringLiteral("explosivo.KeyPress"));
        // The program goes on.
        w->pnl1->show();
        QTest::mouseClick(w->pnl1->btn2, Qt::LeftButton);
        QVERIFY(!w->pnl1->isVisible());
        QVERIFY(w->isVisible());
    }

    // Qt's own dialogs (print, file save) speak Portuguese through Qt's
    // translations as the system installs them (the package depends on them).
    void qtDialogsInPortuguese()
    {
        // Skipped rather than failed when the system has no Qt translations installed.
        if (!carregaTraducoesQt())
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Salvar como"));
    }
};

int main(int argc, char *argv[])
{
    // A screen larger than the window, so that centring shows.
    QTemporaryDir dir;
    // A 1280x1024 offscreen screen, larger than the 800x600 window. If it cannot be set up, the
    // run ends with 1 before any application exists.
    if (!velix::test::usaTelaOffscreen(dir.path(), 1280, 1024))
        return 1;
    VelixApplication app(argc, argv);
    // Fixes the logical DPI at 96, so font sizes do not change with the screen's reported DPI.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestShell test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_shell.moc"
