// The report module: its settings, the project read from RPT/VELIX6.rav,
// running reports into the preview and the printer setup.

#include "recordingmodal.h"
#include "reportfixtures.h"
#include "report/uRM.h"
#include "tempfolders.h"

#include <QFile>
#include <QtTest>

using namespace velix;

namespace {

// Each test builds its own fixture: temporary folders, a recorder that stands in for the dialogs,
// and two in-memory connections filled with the demo rows. Members are built in declaration order
// and destroyed in reverse, so the temporary folders outlive every other member.
struct Fixture {
    test::TempFolders folders;
    test::RecordingModal modal;
    // The columns come from the named table's layout. reportSystemSettings expects 45 fields on
    // this set and 14 on the book's.
    report::MemoryConnection dadosGer{test::columnsOf("DADOSGER")};
    report::MemoryConnection velix6{test::columnsOf("VELIX6")};
    RMInstance rm;

    Fixture()
    {
        // The definition file is written into the root's RPT folder before any test runs a report.
        // Tests that need another definition call installDefinition again with their own bytes.
        installDefinition();
        // One general-data row is added, then each demo book row in order. executeShowsThePreview
        // expects the first book row to have DCB 00733.
        dadosGer.append(test::demoDadosGer());
        for (const QVariantList &row : test::demoBookRows())
            velix6.append(row);
        // The report data sets point at the fixture's own connections, so these must stay alive
        // through every report run in the test.
        rm->rvdsDadosGer.DataSet = &dadosGer;
        rm->rvdsVELIX6.DataSet = &velix6;
    }

    // An empty argument means the shipped definition, and any other bytes are written as given. If
    // the shipped file cannot be opened, the condition is false and the empty bytes are written,
    // which leaves an empty definition file.
    void installDefinition(const QByteArray &bytes = {}) const
    {
        QFile shipped(test::shippedDefinition());
        folders.writeFile(QStringLiteral("root/RPT/VELIX6.rav"),
                          bytes.isEmpty() && shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : bytes);
    }
};

} // namespace

class TestRM : public QObject {
    Q_OBJECT
private slots:
    // Checks the report system's default texts and options, the project path under the temporary
    // root, the names and field counts of the two data sets, and the names and file patterns of
    // the PDF and HTML render objects.
    void reportSystemSettings()
    {
        Fixture f;
        const TRvSystem &s = f.rm->rvsystm1;
        QCOMPARE(s.TitleSetup, QStringLiteral("Output Options"));
        QCOMPARE(s.TitleStatus, QStringLiteral("Report Status"));
        QCOMPARE(s.TitlePreview, QStringLiteral("Report Preview"));
        QCOMPARE(s.StatusFormat, QStringLiteral("Generating page %p"));
        QCOMPARE(s.StatusPrintFormat, QStringLiteral("Printing page %p"));
        QCOMPARE(s.JobTitle, QStringLiteral("ReportPrinter Report"));
        QCOMPARE(s.DefaultDest, TRvSystem::Destination::Preview);
        QVERIFY(s.PreviewModal && s.AllowPrintFromPreview && s.PreviewMaximized);
        QCOMPARE(s.PreviewZoom, 100);
        QCOMPARE(f.rm->rvprjct1.ProjectFile, f.folders.root() + QStringLiteral("/RPT/VELIX6.rav"));
        QCOMPARE(f.rm->rvdsVELIX6.name(), QStringLiteral("rvdsVELIX6"));
        QCOMPARE(f.rm->rvdsVELIX6.fieldNames().size(), 14);
        QCOMPARE(f.rm->rvdsDadosGer.name(), QStringLiteral("rvdsDadosGer"));
        QCOMPARE(f.rm->rvdsDadosGer.fieldNames().size(), 45);
        QCOMPARE(f.rm->rpdf1.displayName, QStringLiteral("Adobe Acrobat (PDF)"));
        QCOMPARE(f.rm->rpdf1.fileExtension, QStringLiteral("*.pdf"));
        QCOMPARE(f.rm->rhtml1.displayName, QStringLiteral("Web Page (HTML)"));
        QCOMPARE(f.rm->rhtml1.fileExtension, QStringLiteral("*.html;*.htm"));
        // No render object is set by default. setRenderObject then returns the same pointer it was
        // given.
        QVERIFY(!s.renderObject());
        f.rm->rvsystm1.setRenderObject(&f.rm->rpdf1);
        QCOMPARE(f.rm->rvsystm1.renderObject(), &f.rm->rpdf1);
    }

    // Runs the one-page demo book into a preview. The recorder saves the preview as a PDF so that
    // its text can be searched.
    void executeShowsThePreview()
    {
        Fixture f;
        f.modal.saveEachPreviewTo = f.folders.base() + QStringLiteral("/livro.pdf");
        QStringList status;
        // The status callback collects each status line. The demo book gives exactly one,
        // StatusFormat with %p replaced by the page number 1.
        f.rm->rvsystm1.onStatus = [&](const QString &s) { status << s; };
        QVERIFY(f.rm->rvprjct1.execute(QStringLiteral("rptOficial")));
        QCOMPARE(f.modal.previews, QStringList{QStringLiteral("rptOficial")});
        QCOMPARE(status, QStringList{QStringLiteral("Generating page 1")});
        const QString text = test::pdfText(f.modal.saveEachPreviewTo);
        QVERIFY2(text.contains(QStringLiteral("Cloridrato de sibutramina")), qPrintable(text));
        QVERIFY(f.modal.errors.isEmpty() && f.modal.messages.isEmpty());
        // The book's rows are back on their first row.
        QVERIFY(!f.velix6.eof());
        // After the run, the book's connection is back on its first row rather than past its end.
        QCOMPARE(f.velix6.value(QStringLiteral("DCB")).toString(), QStringLiteral("00733"));
    }

    // Delay and interval are in milliseconds. With delay 0 and interval 0 the window opens at once
    // and is updated on every page. An interval of a minute opens it but leaves only the first
    // page's text. A delay of a minute outlasts this run, so the window never opens.
    void statusWindowWhileTheBookIsGenerated_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("shown");   // "all" pages, "first" page only, "none"
        QTest::newRow("every page") << 0 << 0 << QStringLiteral("all");
        QTest::newRow("a few times a second") << 0 << 60000 << QStringLiteral("first");
        QTest::newRow("too quick to be seen") << 60000 << 0 << QStringLiteral("none");
    }

    void statusWindowWhileTheBookIsGenerated()
    {
        QFETCH(int, delay);
        QFETCH(int, interval);
        QFETCH(QString, shown);
        Fixture f;
        // A book of many pages.
        const QList<QVariantList> rows = test::demoBookRows();
        // 300 more rows, cycling through the demo rows with i % rows.size(), make a book of more
        // than five pages.
        for (int i = 0; i < 300; ++i)
            f.velix6.append(rows.at(i % rows.size()));
        f.rm->rvsystm1.StatusDelayMs = delay;
        f.rm->rvsystm1.StatusIntervalMs = interval;
        bool openDuringPreview = true;
        // Records whether the status window was still open at the moment the preview was shown.
        f.modal.onPreview = [&](const ReportDocument &) { openDuringPreview = f.modal.statusOpen; };
        QVERIFY(f.rm->rvprjct1.execute(QStringLiteral("rptOficial")));
        // value(0) yields 0 when no preview was recorded, which fails the next check.
        const int pages = f.modal.previewPages.value(0);
        QVERIFY(pages > 5);
        QStringList all;
        for (int p = 1; p <= pages; ++p)
            all << QStringLiteral("Generating page %1").arg(p);
        if (shown == QLatin1String("none")) {
            QVERIFY(f.modal.statusTitles.isEmpty());
            QVERIFY(f.modal.statusTexts.isEmpty());
        } else {
            QCOMPARE(f.modal.statusTitles, QStringList{QStringLiteral("Report Status")});
            // With the long interval, only the first text, "Generating page 1", is expected.
            QCOMPARE(f.modal.statusTexts, shown == QLatin1String("all") ? all : all.mid(0, 1));
        }
        // Closed before the preview opens.
        QVERIFY(!openDuringPreview);
        QVERIFY(!f.modal.statusOpen);
        QVERIFY(!f.rm->rvsystm1.generating());
    }

    // An unknown report name makes execute return false, with no preview, error or message.
    void unknownReportPrintsNothingAndSaysNothing()
    {
        Fixture f;
        QVERIFY(!f.rm->rvprjct1.execute(QStringLiteral("rptMensal")));
        QVERIFY(f.modal.previews.isEmpty());
        QVERIFY(f.modal.messages.isEmpty() && f.modal.errors.isEmpty());
    }

    void missingDefinitionFile()
    {
        // Deleting the definition file makes the run fail. guarded returns false and one error is
        // recorded, quoting the missing path, and the project is not left open.
        Fixture f;
        QFile::remove(f.rm->rvprjct1.ProjectFile);
        const bool ok = guarded(QStringLiteral("LivroOficial1Click"),
                                [&] { f.rm->rvprjct1.execute(QStringLiteral("rptOficial")); });
        QVERIFY(!ok);
        QCOMPARE(f.modal.errors.size(), 1);
        QCOMPARE(f.modal.errors.first().message, QStringLiteral("The following reporting project does not exist:\n\"")
                                                     + f.rm->rvprjct1.ProjectFile + QStringLiteral("\""));
        QVERIFY(f.modal.previews.isEmpty());
        QVERIFY(!f.rm->rvprjct1.isOpen());
    }

    // Without <root>/RPT/VELIX6.rav the installed copy is read; without
    // either, the error's details name both places.
    void installedCopy()
    {
        Fixture f;
        const QString instalado = f.folders.base() + QStringLiteral("/opt/VELIX6.rav");
        // The installed path is set for this test only. The scope guard sets it back to an empty
        // string on every exit.
        setArquivoRelatorioInstalado(instalado);
        const auto restore = qScopeGuard([] { setArquivoRelatorioInstalado(QString()); });
        QCOMPARE(arquivoRelatorioInstalado(), instalado);
        // While the root copy exists, it is the one found. Once it is removed and nothing is
        // installed, the found path is empty.
        QCOMPARE(arquivoRelatorioEncontrado(), f.rm->rvprjct1.ProjectFile);
        QVERIFY(QFile::remove(f.rm->rvprjct1.ProjectFile));
        QCOMPARE(arquivoRelatorioEncontrado(), QString());

        QVERIFY(!guarded(QStringLiteral("LivroOficial1Click"), [&] { f.rm->rvprjct1.execute(QStringLiteral("rptOficial")); }));
        QCOMPARE(f.modal.errors.size(), 1);
        const QString d = f.modal.errors.first().details;
        // The error's details name both the root path and the installed path.
        QVERIFY2(d.contains(f.rm->rvprjct1.ProjectFile) && d.contains(instalado), qPrintable(d));

        // Clears the recorder so that the second run's counts start from zero.
        f.modal.clear();
        QVERIFY(QDir().mkpath(QFileInfo(instalado).path()));
        QVERIFY(QFile::copy(test::shippedDefinition(), instalado));
        QCOMPARE(arquivoRelatorioEncontrado(), instalado);
        QVERIFY(guarded(QStringLiteral("LivroOficial1Click"), [&] { f.rm->rvprjct1.execute(QStringLiteral("rptOficial")); }));
        QVERIFY(f.modal.errors.isEmpty());
        QCOMPARE(f.modal.previews.size(), 1);
        // The root folder's file was not put back: the installed one is only read.
        QVERIFY(!QFile::exists(f.rm->rvprjct1.ProjectFile));
    }

    // The only band has an unknown kind. The message names the file, the kind, the report, and the
    // band counted from 1.
    void malformedDefinitionFileNamesItself()
    {
        Fixture f;
        f.installDefinition("{\"format\": \"VELIX6 report definition\", \"reports\": [{\"name\": \"rptOficial\", "
                            "\"bands\": [{\"kind\": \"cabecalho\", \"height\": 1}]}]}");
        guarded(QStringLiteral("LivroOficial1Click"), [&] { f.rm->rvprjct1.execute(QStringLiteral("rptOficial")); });
        QCOMPARE(f.modal.errors.size(), 1);
        QCOMPARE(f.modal.errors.first().message,
                 QStringLiteral("Report definition file \"%1\": unknown band kind \"cabecalho\" in report \"rptOficial\", band 1")
                     .arg(f.rm->rvprjct1.ProjectFile));
    }

    // An open project keeps the reports it read; close() makes the next
    // execution read the file again.
    void closeRereadsTheFile()
    {
        // open() reads the shipped definition before the file is replaced by one with no reports.
        // The first execution still runs from the reports already read. After close(), the next
        // execution reads the replaced file and fails, so only one preview is recorded. The second
        // close() is made on an already closed project.
        Fixture f;
        f.rm->rvprjct1.open();
        f.installDefinition("{\"format\": \"VELIX6 report definition\", \"reports\": []}");
        QVERIFY(f.rm->rvprjct1.execute(QStringLiteral("vazio")));
        f.rm->rvprjct1.close();
        f.rm->rvprjct1.close();
        QVERIFY(!f.rm->rvprjct1.execute(QStringLiteral("vazio")));
        QCOMPARE(f.modal.previews, QStringList{QStringLiteral("vazio")});
    }

    // A chosen printer is kept when a later setup is cancelled. The first setup returns true and
    // the cancelled one false, and the next run's preview receives the stored printer name and 2
    // copies.
    void printerSetupKeepsTheChoiceForTheRun()
    {
        Fixture f;
        PrinterChoice chosen;
        chosen.printerName = QStringLiteral("Balcao-HP");
        chosen.copies = 2;
        f.modal.printerAnswer = chosen;
        QVERIFY(f.rm->rvsystm1.printerSetup());

        // Resetting the answer makes the recorder cancel the setup dialog.
        f.modal.printerAnswer.reset();   // cancelled
        QVERIFY(!f.rm->rvsystm1.printerSetup());
        QCOMPARE(f.modal.printerSetups, 2);
        QCOMPARE(f.rm->rvsystm1.Printer.printerName, QStringLiteral("Balcao-HP"));

        f.rm->rvprjct1.execute(QStringLiteral("rptOficial"));
        QCOMPARE(f.modal.previewPrinters.size(), 1);
        QCOMPARE(f.modal.previewPrinters.first().printerName, QStringLiteral("Balcao-HP"));
        QCOMPARE(f.modal.previewPrinters.first().copies, 2);
    }
};

QTEST_MAIN(TestRM)
#include "test_rm.moc"
