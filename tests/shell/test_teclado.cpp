// The month by keyboard alone on the real window: log in, prepare, read the
// findings and follow one to its book row, correct, close, print and save the
// PDF, the help; every modal window through the recording seam.

#include "data/columnvalue.h"
#include "data/udm.h"
#include "platform/programa.h"
#include "platform/system.h"
#include "recordingmodal.h"
#include "telaoffscreen.h"
#include "settings/configuracoes.h"
#include "shell/application.h"
#include "shell/formrelatadministrativo.h"
#include "shell/startup.h"
#include "book/inconsistencias.h"
#include "report/reportdialogs.h"
#include "report/reportpageview.h"
#include "fbfixture.h"
#include "tempfolders.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using namespace velix;

namespace {

// The key goes where the user's key goes: the open menu, else the focus.
void tecla(int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QWidget *alvo = QApplication::activePopupWidget();
    if (!alvo)
        alvo = QApplication::focusWidget();
    QVERIFY(alvo);
    QTest::keyClick(alvo, Qt::Key(key), mod);
}

// A command chosen in a menu ran: the main window is the active one again.
bool ativa(QWidget *w)
{
    if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }))
        return false;
    // The offscreen platform leaves a closed menu the active window, where a
    // window system gives the activation back: done here.
    if (QApplication::activeWindow() != w) {
        QApplication::setActiveWindow(w);
        QTest::qWaitForWindowActive(w);
    }
    const bool r = QApplication::activeWindow() == w;
    if (!r)
        qWarning() << "active" << QApplication::activeWindow() << "popup" << QApplication::activePopupWidget()
                   << "modal" << QApplication::activeModalWidget();
    return r;
}

void digita(const QString &texto)
{
    QTest::keyClicks(QApplication::focusWidget(), texto);
}

// Runs `acao` on the next modal dialog of type T as soon as it is open.
template <typename T>
void quandoAbrir(std::function<void(T *)> acao)
{
    auto *relogio = new QTimer;
    relogio->setInterval(20);
    QObject::connect(relogio, &QTimer::timeout, [relogio, acao] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            relogio->stop();
            relogio->deleteLater();
            acao(d);
        }
    });
    relogio->start();
}

} // namespace

class TestTeclado : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempFolders> pastas;
    std::unique_ptr<test::RecordingModal> dialogos;

    std::unique_ptr<Programa> inicia()
    {
        pastas->writeFile(QStringLiteral("program/KORVANTE.INI"),
                          "IP DO SERVIDOR CENTRAL.........................: \r\n");
        return std::make_unique<Programa>();
    }

    static bool mostra(TFormRelatAdministrativo *w)
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

private slots:
    void init()
    {
        pastas = std::make_unique<test::TempFolders>();
        dialogos = std::make_unique<test::RecordingModal>();
        NomeUsuario.clear();
    }

    void cleanup()
    {
        dialogos.reset();
        pastas.reset();
        CNPJLoja.clear();
        EstacaoAtual.clear();
    }

    // Every menu and item has an access key; the captions read as designed.
    void menusHaveAccessKeys()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        const auto semE = [](QString t) { return t.remove(QLatin1Char('&')); };
        QStringList barra;
        for (QAction *a : w->mm1->actions())
            barra << semE(a->text());
        QCOMPARE(barra, (QStringList{"Dados Cadastrais", "Livros", "Utilitários", "Sair", "Ajuda"}));
        const auto confere = [&](QMenu *menu) {
            QSet<QChar> letras;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                const int e = a->text().indexOf(QLatin1Char('&'));
                QVERIFY2(e >= 0 && e + 1 < a->text().size(), qPrintable(a->text()));
                const QChar letra = a->text().at(e + 1).toLower();
                QVERIFY2(!letras.contains(letra), qPrintable(a->text()));
                letras.insert(letra);
            }
        };
        for (QMenu *m : {w->Livros1, w->MostrarLivro2, w->Utilitrios1, w->Ajuda1, w->pm1, w->pm2})
            confere(m);
        // The menu bar's own items (menus and commands alike).
        QSet<QChar> letras;
        for (QAction *a : w->mm1->actions()) {
            const int e = a->text().indexOf(QLatin1Char('&'));
            QVERIFY2(e >= 0, qPrintable(a->text()));
            QVERIFY(!letras.contains(a->text().at(e + 1).toLower()));
            letras.insert(a->text().at(e + 1).toLower());
        }
        QCOMPARE(semE(w->PrepararLivro1->text()), QStringLiteral("Preparar Livro"));
        QCOMPARE(semE(w->AcertarInconsistncias1->text()), QStringLiteral("Acertar Qde. Caps. Prescrita"));
        QCOMPARE(semE(w->FormatarDescrioDCB1->text()), QStringLiteral("Formatar Descrição do DCB"));
    }

    // The whole month with the keyboard alone.
    void theMonthByKeyboard()
    {
        test::FbFixture banco(*pastas, test::FbFixture::Demo);
        pastas->writeFile(QStringLiteral("root/RPT/VELIX6.rav"), [] {
            QFile f(test::sourceDir() + QStringLiteral("/src/report/VELIX6.rav"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        dialogos->saveEachPreviewTo = pastas->base() + QStringLiteral("/livro.pdf");
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));

        // Log in: a wrong password first, Enter on "OK".
        QCOMPARE(QApplication::focusWidget(), w->PainelLogin->EditNome);
        tecla(Qt::Key_A, Qt::ControlModifier);
        digita(QStringLiteral("demo"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->PainelLogin->EditSenhaU);
        digita(QStringLiteral("9999"));
        tecla(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->PainelLogin->BotOkSenha);
        tecla(Qt::Key_Return);
        QCOMPARE(dialogos->messages, QStringList{QStringLiteral("Senha incorreta. Tente novamente.")});
        // The refused password is selected: typing replaces it.
        QCOMPARE(QApplication::focusWidget(), w->PainelLogin->EditSenhaU);
        QCOMPARE(w->PainelLogin->EditSenhaU->selectedText(), QStringLiteral("9999"));
        digita(QStringLiteral("1234"));
        QCOMPARE(w->PainelLogin->EditSenhaU->text(), QStringLiteral("1234"));
        tecla(Qt::Key_Tab);
        tecla(Qt::Key_Return);
        QCOMPARE(dialogos->messages.size(), 1);
        QVERIFY(!w->PainelLogin->isVisible());
        QCOMPARE(CNPJLoja, QStringLiteral("12345678000195"));

        // Prepare: Alt+L, P.
        QTest::keyClick(w, Qt::Key_L, Qt::AltModifier);
        QCOMPARE(QApplication::activePopupWidget(), w->Livros1);
        tecla(Qt::Key_P);
        QVERIFY(ativa(w));
        QVERIFY2(dialogos->errors.isEmpty(), qPrintable(dialogos->errors.value(0).message));
        QCOMPARE(dialogos->previews, QStringList{QStringLiteral("rptOficial")});
        QVERIFY(w->pnl1->isVisible());
        QCOMPARE(QApplication::focusWidget(), w->pnl1->mmo1);

        // Read the findings: the first one opened with Enter shows its row.
        const QStringList relatorio = w->pnl1->linhasDoRelatorio();
        QVERIFY(relatorio.size() >= 4);
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Down);
        QCOMPARE(w->pnl1->linhaAtual(), 3);
        tecla(Qt::Key_Return);
        QCOMPARE(w->pnl1->linhasDoRelatorio(), relatorio);   // Enter adds no line
        QVERIFY(w->pnl1->pnlAchado->isVisible());
        const QString id = relatorio.at(3).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(w->pnl1->pnlAchado->text().contains(id), qPrintable(w->pnl1->pnlAchado->text()));
        QVERIFY(w->pnl1->pnlAchado->text().contains(QStringLiteral("Nº Notificação")));
        QVERIFY(w->pnl1->pnlAchado->text().contains(QStringLiteral("KORVANTE")));

        // Correct: three formulas lose their prescribed count; Shift+F10, A.
        const QueryResult formulas = banco.pharmacyQuery(QStringLiteral(
            "SELECT FIRST 3 DISTINCT TRIM(ESTACAO), TRIM(NPEDIDO), TRIM(NFORMULA) FROM VELIX6 WHERE CNPJ = '12345678000195'"));
        QCOMPARE(int(formulas.rows.size()), 3);
        for (const auto &f : formulas.rows)
            banco.pharmacySql(QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL WHERE ESTACAO = '%1' "
                                             "AND NPEDIDO = '%2' AND NFORMULA = '%3'")
                                  .arg(columnText(f[0]), columnText(f[1]), columnText(f[2])));
        tecla(Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(QApplication::activePopupWidget(), w->pm2);
        tecla(Qt::Key_A);
        QVERIFY(ativa(w));
        QVERIFY2(dialogos->errors.isEmpty(), qPrintable(dialogos->errors.value(0).message));
        QVERIFY(w->pnl1->isVisible());
        QVERIFY(w->pnl1->lblSituacao->isVisible());
        QCOMPARE(w->pnl1->lblSituacao->text(), QStringLiteral("3 quantidades prescritas preenchidas"));

        // The context-menu key opens the same menu; Escape closes it.
        w->pnl1->mmo1->setFocus();
        tecla(Qt::Key_Menu);
        QCOMPARE(QApplication::activePopupWidget(), w->pm2);
        tecla(Qt::Key_Escape);
        QVERIFY(ativa(w));

        // Close the panel: Tab to its button, Enter.
        w->pnl1->mmo1->setFocus();
        tecla(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->pnl1->btn2);
        tecla(Qt::Key_Return);
        QVERIFY(!w->pnl1->isVisible());

        // The official book in the real preview, by keyboard: every command
        // in sight on this 1024x768 screen; End and Home; Ctrl+P opens the
        // print dialog on the book's job (Escape leaves it); Ctrl+S saves the
        // PDF where the user chooses; Escape closes the preview.
        const QString pdfDoPreview = pastas->base() + QStringLiteral("/salvo-no-preview.pdf");
        QString trabalhoImpresso, arquivoProposto;
        int previewsReais = 0;
        dialogos->onPreview = [&](const ReportDocument &livro) {
            if (previewsReais++)
                return;
            ReportPreviewDialog preview(livro, PrinterChoice(), w);
            preview.setGeometry(w->screen()->availableGeometry());
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QToolBar *barra = preview.findChild<QToolBar *>();
            QVERIFY(barra);
            for (QAction *a : barra->actions())
                QVERIFY2(barra->widgetForAction(a) && barra->widgetForAction(a)->isVisible(), qPrintable(a->text()));
            QTest::keyClick(&preview, Qt::Key_End);
            QCOMPARE(preview.view()->currentPage(), preview.view()->pageCount());
            QTest::keyClick(&preview, Qt::Key_Home);
            QCOMPARE(preview.view()->currentPage(), 1);
            quandoAbrir<QPrintDialog>([&](QPrintDialog *d) {
                trabalhoImpresso = d->printer()->docName();
                QTest::keyClick(d, Qt::Key_Escape);
            });
            QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
            // The offscreen platform does not give the activation back.
            QApplication::setActiveWindow(&preview);
            QVERIFY(QTest::qWaitForWindowActive(&preview));
            quandoAbrir<QFileDialog>([&](QFileDialog *d) {
                arquivoProposto = QFileInfo(d->selectedFiles().value(0)).fileName();
                // The file name typed over the one proposed, then Enter.
                auto *nome = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(nome);
                nome->setText(pdfDoPreview);
                QTest::keyClick(nome, Qt::Key_Return);
            });
            QTest::keyClick(&preview, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(preview.isVisible());
            QTest::keyClick(&preview, Qt::Key_Escape);
            QCOMPARE(preview.result(), int(QDialog::Rejected));
        };

        // Print and save the PDF: Alt+L, M, V, then the detailed book.
        QTest::keyClick(w, Qt::Key_L, Qt::AltModifier);
        tecla(Qt::Key_M);
        QCOMPARE(QApplication::activePopupWidget(), w->MostrarLivro2);
        tecla(Qt::Key_V);
        QVERIFY(ativa(w));
        QTest::keyClick(w, Qt::Key_L, Qt::AltModifier);
        tecla(Qt::Key_M);
        tecla(Qt::Key_D);
        QVERIFY(ativa(w));
        QCOMPARE(dialogos->previews, (QStringList{"rptOficial", "rptOficial", "rptDetalha"}));
        const QString titulo = QStringLiteral("Livro B2 – NOVEMBRO 2026 – Farmácia Modelo de Manipulação Ltda");
        QCOMPARE(dialogos->previewJobTitles.at(1), titulo);
        QCOMPARE(dialogos->previewFileNames.at(1), QStringLiteral("livro-b2-2026-11.pdf"));
        QVERIFY(QFile::exists(dialogos->saveEachPreviewTo));
        QVERIFY(dialogos->errors.isEmpty());
        dialogos->onPreview = nullptr;
        QCOMPARE(previewsReais, 2);
        QCOMPARE(trabalhoImpresso, titulo);
        QCOMPARE(arquivoProposto, QStringLiteral("livro-b2-2026-11.pdf"));
        QFile salvo(pdfDoPreview);
        QVERIFY(salvo.open(QIODevice::ReadOnly));
        QVERIFY(salvo.read(5) == "%PDF-");

        // F10 opens the menu bar; Escape leaves it.
        tecla(Qt::Key_F10);
        QCOMPARE(QApplication::activePopupWidget(), w->Livros1);
        tecla(Qt::Key_Escape);
        QVERIFY(ativa(w));

        // Help: F1, and Alt+A, S.
        QTest::keyClick(w, Qt::Key_F1);
        QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
        tecla(Qt::Key_S);
        QVERIFY(ativa(w));
        QCOMPARE(dialogos->helps.size(), 2);
        QCOMPARE(dialogos->helpTitles.at(0), QStringLiteral("Sobre o VELIX6"));

        // Leave: Alt+S.
        QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
        QVERIFY(!w->isVisible());
        QCOMPARE(dialogos->messages.size(), 1);
    }

    // A double-click on a finding line opens it as Enter does; on the
    // report's title it opens nothing.
    void findingByDoubleClick()
    {
        test::FbFixture banco(*pastas, test::FbFixture::Demo);
        pastas->writeFile(QStringLiteral("root/DM.VELIX6.TXT"),
                          "RELAT\xD3RIO DE ERROS DE CONSIST\xCANCIA\r\n==================================\r\n  \r\n"
                          "01.1234.1 \"CRM\" n\xE3o encontrado\r\n");
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        CNPJLoja = QStringLiteral("12345678000195");
        w->Inconsistncias1->trigger();
        QVERIFY(w->pnl1->isVisible());
        QPlainTextEdit *mmo1 = w->pnl1->mmo1;
        const auto pontoDaLinha = [mmo1](int linha) {
            QTextCursor c(mmo1->document()->findBlockByNumber(linha));
            return mmo1->cursorRect(c).center() + QPoint(4, 0);
        };
        QTest::mouseDClick(mmo1->viewport(), Qt::LeftButton, {}, pontoDaLinha(0));
        QVERIFY(!w->pnl1->pnlAchado->isVisible());
        QTest::mouseDClick(mmo1->viewport(), Qt::LeftButton, {}, pontoDaLinha(3));
        QVERIFY(w->pnl1->pnlAchado->isVisible());
        QVERIFY2(w->pnl1->pnlAchado->text().contains(QStringLiteral("01.1234.1")), qPrintable(w->pnl1->pnlAchado->text()));
        QVERIFY(w->pnl1->pnlAchado->text().contains(verificacoes()[8].significado.toHtmlEscaped()));
        QVERIFY2(dialogos->errors.isEmpty(), qPrintable(dialogos->errors.value(0).message));
        // The report as the file holds it, untouched.
        QCOMPARE(mmo1->toPlainText(), QStringLiteral("RELATÓRIO DE ERROS DE CONSISTÊNCIA\n==================================\n  \n"
                                                     "01.1234.1 \"CRM\" não encontrado"));
        w->close();
    }

    // The help names the version, the files the program uses and every finding.
    void help()
    {
        auto p = inicia();
        TFormRelatAdministrativo *w = p->janela();
        QVERIFY(mostra(w));
        QTest::keyClick(w, Qt::Key_F1);
        QCOMPARE(dialogos->helps.size(), 1);
        const QString ajuda = dialogos->helps.at(0);
        for (const QString &esperado :
             {QStringLiteral("Versão ") + programFileVersion(), arquivoConfiguracoes(), QStringLiteral("VELIX6.rav"),
              arquivoInconsistencias(), QStringLiteral("velix6.conf"), pharmacyDatabaseLocation(QString()),
              QStringLiteral("interfac")})
            QVERIFY2(ajuda.contains(esperado), qPrintable(esperado + QLatin1Char('\n') + ajuda));
        for (const Verificacao &v : verificacoes()) {
            QVERIFY2(ajuda.contains(v.mensagem.trimmed()), qPrintable(v.mensagem));
            QVERIFY2(ajuda.contains(v.significado), qPrintable(v.significado));
        }
        // The login panel is still there and F1 changed nothing on it.
        QVERIFY(w->PainelLogin->isVisible());
        QVERIFY(dialogos->messages.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    if (!velix::test::usaTelaOffscreen(dir.path(), 1024, 768))
        return 1;
    VelixApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTeclado test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_teclado.moc"
