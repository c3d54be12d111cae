// The preview window, without showing it to anyone.

#include "reportfixtures.h"
#include "report/printerdevice.h"
#include "report/reportdialogs.h"
#include "report/reportlayout.h"
#include "report/reportpageview.h"
#include "report/reportrender.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QToolBar>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

#include "telaoffscreen.h"
#include "tempfolders.h"

using namespace velix;
using namespace velix::report;

namespace {

// Zero margins make the printable area the whole sheet, so sizes and placements in points can be
// compared with fullRect directly.
QPageLayout sheet(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(size), orientation, QMarginsF());
}

// Stands for what the user picked in the printer setup. Only paper, orientation and copies are
// set, and every other field keeps PrinterChoice's defaults. A default-built PrinterChoice is
// instead the "nothing chosen yet" case used by most tests.
PrinterChoice chosen(QPageSize::PageSizeId size, QPageLayout::Orientation orientation, int copies = 1)
{
    PrinterChoice c;
    c.pageLayout = sheet(size, orientation);
    c.copies = copies;
    return c;
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order by qExec. A slot ending in _data
// supplies the rows for the slot of the same name without the suffix.
class TestReportPreview : public QObject {
    Q_OBJECT

    static RenderedReport book(int extraRows)
    {
        // Builds the demo report in memory. It has one DADOSGER row and 4 + extraRows book rows,
        // so book(0) lays out four rows and book(80) eighty-four. The connections are locals, so
        // the returned RenderedReport is built only from what layoutReport produced while they
        // lived.
        MemoryConnection dadosGer(test::columnsOf("DADOSGER"));
        dadosGer.append(test::demoDadosGer());
        MemoryConnection velix6(test::columnsOf("VELIX6"));
        // i % 4 cycles through the four demo rows: the fifth row repeats the first, the sixth the
        // second, and so on.
        for (int i = 0; i < 4 + extraRows; ++i)
            velix6.append(test::demoBookRows().at(i % 4));
        // The test relies on the shipped definition containing rptOficial, because the result of
        // find is dereferenced directly.
        const ReportProjectDef project = loadReportProject(test::shippedDefinition(), test::bookSchema());
        return RenderedReport(layoutReport(*project.find(QStringLiteral("rptOficial")),
                                           {{QStringLiteral("rvdsDadosGer"), &dadosGer},
                                            {QStringLiteral("rvdsVELIX6"), &velix6}}));
    }

private slots:
    void opensAsTheReportSystemSays()
    {
        // Eighty extra rows must yield at least three pages, which the last check here and the
        // double PageDown in keys() both need.
        const RenderedReport doc = book(80);
        QCOMPARE(doc.jobTitle(), QStringLiteral("ReportPrinter Report"));
        ReportPreviewDialog dialog(doc, PrinterChoice());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Report Preview"));
        QVERIFY(dialog.isModal());
        // The maximised state is already set on the dialog before it is ever shown.
        QVERIFY(dialog.windowState() & Qt::WindowMaximized);
        // It opens with the page's width filling the window.
        QCOMPARE(dialog.view()->zoomMode(), ReportPageView::FitToWidth);
        QCOMPARE(dialog.view()->pageCount(), doc.pageCount());
        QVERIFY(doc.pageCount() >= 3);
    }

    void keys()
    {
        const RenderedReport doc = book(80);
        ReportPreviewDialog dialog(doc, PrinterChoice());
        // Shown and exposed so that key presses reach a real window, and the view has a real
        // viewport size to fit the page into.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ReportPageView *view = dialog.view();
        // With VELIX6_REPORT_OUTPUT set, a picture of the window to look at.
        if (const QString folder = qEnvironmentVariable("VELIX6_REPORT_OUTPUT"); !folder.isEmpty()) {
            // The screenshot is taken only when the variable is set. The resize and the short wait
            // let the layout settle before grab().
            dialog.resize(1400, 900);
            QTest::qWait(50);
            dialog.grab().save(folder + QStringLiteral("/preview.png"));
        }

        QStringList texts;
        // Actions with empty text are skipped, so separators and widget actions such as the page
        // label drop out. The list is compared in toolbar order.
        for (QAction *a : dialog.findChild<QToolBar *>()->actions())
            if (!a->text().isEmpty())
                texts << a->text();
        QCOMPARE(texts, (QStringList{"Imprimir", "Salvar", "Ampliar", "Reduzir", "Tamanho real", "Página inteira",
                                     "Largura da página", "Primeira", "Anterior", "Próxima", "Última", "Fechar"}));
        // One percentage on the toolbar: the page label's.
        int percentagens = 0;
        // Action texts and label texts are both counted, so the zoom percentage must appear
        // exactly once across the whole dialog.
        for (QAction *a : dialog.findChild<QToolBar *>()->actions())
            percentagens += a->text().contains(QLatin1Char('%'));
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            percentagens += l->text().count(QLatin1Char('%'));
        QCOMPARE(percentagens, 1);
        // Finds the label that starts with "Página" and keeps only the text before its first
        // double space. For example, "Página 3 de 7  100 %" gives "Página 3 de 7", dropping the
        // zoom part.
        const auto pageLabel = [&dialog] {
            for (const QLabel *l : dialog.findChildren<QLabel *>())
                if (l->text().startsWith(QStringLiteral("Página")))
                    return l->text().section(QStringLiteral("  "), 0, 0);
            return QString();
        };
        const QString pages = QString::number(view->pageCount());
        QCOMPARE(pageLabel(), QStringLiteral("Página 1 de ") + pages);

        // Pages are numbered from 1, so two PageDowns from page 1 land on page 3.
        QTest::keyClick(&dialog, Qt::Key_PageDown);
        QTest::keyClick(&dialog, Qt::Key_PageDown);
        QCOMPARE(view->currentPage(), 3);
        QCOMPARE(pageLabel(), QStringLiteral("Página 3 de ") + pages);
        QTest::keyClick(&dialog, Qt::Key_PageUp);
        QCOMPARE(view->currentPage(), 2);
        QTest::keyClick(&dialog, Qt::Key_End);
        QCOMPARE(view->currentPage(), view->pageCount());
        QTest::keyClick(&dialog, Qt::Key_Home);
        QCOMPARE(view->currentPage(), 1);

        // The starting factor is the fit-to-width one. One Plus must go above it, and two Minus
        // presses must end below it, so the zoom steps need not be symmetric.
        const qreal largura = view->zoomFactor();
        QTest::keyClick(&dialog, Qt::Key_Plus);
        QVERIFY(view->zoomFactor() > largura);
        QTest::keyClick(&dialog, Qt::Key_Minus);
        QTest::keyClick(&dialog, Qt::Key_Minus);
        QVERIFY(view->zoomFactor() < largura);
        // Ctrl+0 is actual size: a factor of exactly 1.0, with the page label ending in "100 %".
        // Ctrl+1 and Ctrl+2 then switch to the two fit modes.
        QTest::keyClick(&dialog, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 1.0);
        bool cem = false;
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            cem = cem || (l->text().startsWith(QStringLiteral("Página")) && l->text().endsWith(QStringLiteral("100 %")));
        QVERIFY(cem);
        QTest::keyClick(&dialog, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(view->zoomMode(), ReportPageView::FitInView);
        QTest::keyClick(&dialog, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(view->zoomMode(), ReportPageView::FitToWidth);

        // Escape closes the dialog as rejected, not accepted.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // Every command of the toolbar is in sight on the screens the pharmacy
    // has: 1024x768, 1280x1024 and 1280x1024 scaled by two (640x512 for the
    // window); none behind the toolbar's extension button, also with the
    // book's own command. Where the buttons do not fit across the top, the
    // toolbar stands at the left.
    void toolBarInSight_data()
    {
        // An empty size means the dialog takes the whole available area of the 1024x768 screen.
        QTest::addColumn<QSize>("window");   // empty: the screen's available area
        QTest::addColumn<bool>("bookCommand");
        QTest::addColumn<Qt::Orientations>("orientation");   // where the toolbar may lie
        const Qt::Orientations either = Qt::Horizontal | Qt::Vertical;
        QTest::newRow("1024x768") << QSize() << false << either;
        QTest::newRow("1024x768, the book's command") << QSize() << true << either;
        // A 1280x1024 screen at scale two leaves a 640x512 window, where only a toolbar at the
        // left is accepted.
        QTest::newRow("scaled by two, the book's command") << QSize(640, 512) << true << Qt::Orientations(Qt::Vertical);
        QTest::newRow("1280x1024, the book's command") << QSize(1280, 1024) << true << either;
        // In a window this wide every button fits across the top, so a toolbar at the left would
        // fail the row.
        QTest::newRow("2400x1200: across the top") << QSize(2400, 1200) << true << Qt::Orientations(Qt::Horizontal);
    }

    void toolBarInSight()
    {
        QFETCH(QSize, window);
        QFETCH(bool, bookCommand);
        QFETCH(Qt::Orientations, orientation);
        // Guards the screen set up in main. Without it, rows with an empty size would test some
        // other screen.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1024, 768));
        // The scope is created before the dialog and lives until the end of the test. Its presence
        // alone adds a thirteenth command to the toolbar, as the final count checks.
        std::optional<PreviewActionScope> command;
        if (bookCommand)
            command.emplace(PreviewAction{QStringLiteral("Registrar entrega do livro"), [](const ReportDocument &) {}});
        const RenderedReport doc = book(80);
        ReportPreviewDialog dialog(doc, PrinterChoice());
        // Maximised on the screen as the window's modal seam shows it, or a
        // window of the size given.
        if (window.isEmpty()) {
            dialog.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        } else {
            // The maximised state is cleared first so that the given geometry is not replaced by
            // the maximised one.
            dialog.setWindowState(Qt::WindowNoState);
            dialog.setGeometry(QRect(QPoint(0, 0), window));
        }
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // QTRY_COMPARE is used because the window system may apply the new size only after some
        // events.
        QTRY_COMPARE(dialog.size(), window.isEmpty() ? QSize(1024, 768) : window);
        QToolBar *bar = dialog.findChild<QToolBar *>();
        QVERIFY(orientation.testFlag(bar->orientation()));
        const QRect inside = dialog.rect();
        QVERIFY(inside.contains(bar->geometry()));
        QVERIFY(inside.contains(dialog.view()->geometry()));
        QVERIFY(!bar->geometry().intersects(dialog.view()->geometry()));
        // qt_toolbar_ext_button is the object name QToolBar gives its overflow button. If it is
        // hidden, no action was pushed out of sight.
        for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (b->objectName() == QLatin1String("qt_toolbar_ext_button"))
                QVERIFY2(!b->isVisible(), "the extension button is shown");
        QStringList seen;
        // Every action, separators included, must have a visible widget lying inside the bar.
        for (QAction *a : bar->actions()) {
            QWidget *w = bar->widgetForAction(a);
            QVERIFY(w);
            QVERIFY2(w->isVisible(), qPrintable(a->text()));
            QVERIFY2(bar->rect().contains(w->geometry()), qPrintable(a->text()));
            if (!a->text().isEmpty())
                seen << a->text();
            // A button shows its whole caption.
            if (auto *b = qobject_cast<QToolButton *>(w))
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(a->text()));
        }
        // Twelve commands are the ones listed in keys(), and the book's command adds one more.
        QCOMPARE(seen.size(), bookCommand ? 13 : 12);
        // The page label shows its whole text.
        for (const QLabel *l : bar->findChildren<QLabel *>())
            QVERIFY2(l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text()), qPrintable(l->text()));
    }

    // A long book opens with its first page painted alone; paging through
    // it paints each page as it is shown and holds only the last few.
    void pagesArePaintedWhenShown()
    {
        // 1204 rows must give more than thirty pages, so the picture cache cannot hold them all.
        const RenderedReport doc = book(1200);
        QVERIFY(doc.pageCount() > 30);
        ReportPreviewDialog dialog(doc, PrinterChoice());
        dialog.resize(1200, 800);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ReportPageView *view = dialog.view();
        // Painting happens in paint events after exposure, hence the retry. At most two pages may
        // be painted right after opening.
        QTRY_VERIFY(view->pagesPainted() >= 1);
        QVERIFY2(view->pagesPainted() <= 2, qPrintable(QString::number(view->pagesPainted())));
        for (int page = 2; page <= doc.pageCount(); ++page) {
            QTest::keyClick(&dialog, Qt::Key_PageDown);
            QCOMPARE(view->currentPage(), page);
            // repaint() paints synchronously, so the paint counter and the picture cache are up to
            // date before the checks.
            view->viewport()->repaint();
            // The number of held pictures stays within maxPictures at every step, not just at the
            // end.
            QVERIFY(view->picturesHeld() <= ReportPageView::maxPictures);
        }
        // pagesPainted counts every paint since opening, so each page must have been painted at
        // least once.
        QVERIFY(view->pagesPainted() >= doc.pageCount());
        // From the last page, PageUp goes to n-1 and Home goes back to 1, including pages that
        // have already left the cache.
        QTest::keyClick(&dialog, Qt::Key_PageUp);
        QCOMPARE(view->currentPage(), doc.pageCount() - 1);
        QTest::keyClick(&dialog, Qt::Key_Home);
        QCOMPARE(view->currentPage(), 1);
    }

    void zoom()
    {
        const RenderedReport doc = book(80);
        ReportPreviewDialog dialog(doc, PrinterChoice());
        dialog.resize(1000, 700);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ReportPageView *view = dialog.view();
        // An explicit percentage sets the factor to percent/100 and switches the mode to
        // CustomZoom.
        view->setZoomPercent(150);
        QCOMPARE(view->zoomFactor(), 1.5);
        QCOMPARE(view->zoomMode(), ReportPageView::CustomZoom);
        view->fitToWidth();
        QCOMPARE(view->zoomMode(), ReportPageView::FitToWidth);
        const double width = view->zoomFactor();
        view->fitInView();
        QCOMPARE(view->zoomMode(), ReportPageView::FitInView);
        // Fitting the whole page can only shrink the page relative to fitting its width.
        QVERIFY(view->zoomFactor() <= width);
        // The whole sheet is in sight: no page is wider or taller than the view.
        const QSizeF sheet = view->sheetLayout().fullRect(QPageLayout::Point).size() * view->zoomFactor()
                             * view->logicalDpiX() / 72.0;
        QVERIFY(sheet.width() <= view->viewport()->width() && sheet.height() <= view->viewport()->height());
        QTest::keyClick(&dialog, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view->zoomFactor(), 1.0);
    }

    // The preview's printer is the one chosen in "Configurar Impressora":
    // its paper, orientation and copies; the report's own page until then.
    void previewPrintsOnTheChoice()
    {
        // The inner block destroys the first dialog before the second one is built. With no choice
        // made, the printer takes the report's own A4 landscape page and one copy.
        const RenderedReport doc = book(0);
        {
            ReportPreviewDialog dialog(doc, PrinterChoice());
            QCOMPARE(dialog.printer().pageLayout().pageSize().id(), QPageSize::A4);
            QCOMPARE(dialog.printer().pageLayout().orientation(), QPageLayout::Landscape);
            QCOMPARE(dialog.printer().copyCount(), 1);
        }
        ReportPreviewDialog dialog(doc, chosen(QPageSize::Letter, QPageLayout::Portrait, 2));
        QCOMPARE(dialog.printer().pageLayout().pageSize().id(), QPageSize::Letter);
        QCOMPARE(dialog.printer().pageLayout().orientation(), QPageLayout::Portrait);
        // The view follows the chosen orientation too, not only the printer.
        QCOMPARE(dialog.view()->orientation(), QPageLayout::Portrait);
        QCOMPARE(dialog.printer().copyCount(), 2);
        QCOMPARE(dialog.view()->pageCount(), doc.pageCount());
    }

    // A report page lies on the sheet whole and centred: as it is on its own
    // paper, scaled down on a smaller or turned sheet, never enlarged.
    void placedOnTheSheet_data()
    {
        QTest::addColumn<QPageLayout>("paper");
        QTest::addColumn<QRectF>("placed");   // the A4 landscape page on it, points
        // A4 in points, landscape: 841.889 wide by 595.276 high.
        const double a4w = 841.889, a4h = 595.276;
        QTest::newRow("A4 landscape") << sheet(QPageSize::A4, QPageLayout::Landscape) << QRectF(0, 0, a4w, a4h);
        // On A4 portrait the width limits the page. With f ≈ 0.7071 the page becomes 595.276 ×
        // 420.9 and is centred vertically at y ≈ 210.5.
        const double f = a4h / a4w;
        QTest::newRow("A4 portrait") << sheet(QPageSize::A4, QPageLayout::Portrait)
                                     << QRectF(0, (a4w - a4h * f) / 2, a4h, a4h * f);
        // Letter landscape is 792 × 612 points. Here the width limits again: g ≈ 0.9407 gives a
        // height of about 560.0, centred at y ≈ 26.
        const double g = 792 / a4w;
        QTest::newRow("Letter landscape") << sheet(QPageSize::Letter, QPageLayout::Landscape)
                                          << QRectF(0, (612 - a4h * g) / 2, 792, a4h * g);
        // Legal landscape, 1008 × 612, is larger both ways, so the page keeps its size and is
        // centred at about (83.1, 8.4).
        QTest::newRow("Legal landscape") << sheet(QPageSize::Legal, QPageLayout::Landscape)
                                         << QRectF((1008 - a4w) / 2, (612 - a4h) / 2, a4w, a4h);
    }

    void placedOnTheSheet()
    {
        QFETCH(QPageLayout, paper);
        QFETCH(QRectF, placed);
        // pageOnSheet yields a transform from report-page points to sheet points. Mapping the
        // whole A4 landscape page shows where it lands.
        const QRectF page = velix::pageOnSheet(sheet(QPageSize::A4, QPageLayout::Landscape), paper)
                                .mapRect(QRectF(0, 0, 841.889, 595.276));
        const QRectF full = paper.fullRect(QPageLayout::Point);
        // The half-point margin absorbs rounding in the page-size tables. The message prints the
        // placement actually obtained.
        QVERIFY2(full.adjusted(-0.5, -0.5, 0.5, 0.5).contains(page), qPrintable(QStringLiteral("%1 %2 %3 %4")
                     .arg(page.x()).arg(page.y()).arg(page.width()).arg(page.height())));
        // x, y, width and height are each checked within half a point of the expected value.
        for (auto [got, want] : {std::pair{page.x(), placed.x()}, {page.y(), placed.y()},
                                 {page.width(), placed.width()}, {page.height(), placed.height()}})
            QVERIFY2(qAbs(got - want) < 0.5, qPrintable(QStringLiteral("%1 for %2").arg(got).arg(want)));
    }

    // Printed (to a PDF, no printer needed) on a portrait sheet: every page
    // on its own sheet of the chosen size, every row there.
    void printsOnTheChosenSheet()
    {
        test::TempFolders t;
        const RenderedReport doc = book(40);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = t.base() + QStringLiteral("/impresso.pdf");
        printer.setOutputFileName(pdf);
        // The choice is applied on top of the report's own layout: A4 portrait, one copy.
        applyPrinterChoice(printer, chosen(QPageSize::A4, QPageLayout::Portrait), doc.pageLayout());
        int started = 0;
        // The callback must receive page numbers 1, 2, 3… in order, one per page.
        printReportDocument(doc, printer, [&](int page) { QCOMPARE(page, ++started); });
        QCOMPARE(started, doc.pageCount());
        if (const QString folder = qEnvironmentVariable("VELIX6_REPORT_OUTPUT"); !folder.isEmpty()) {
            QFile::remove(folder + QStringLiteral("/impresso-retrato.pdf"));
            QFile::copy(pdf, folder + QStringLiteral("/impresso-retrato.pdf"));
        }
        QProcess info;
        // Needs pdfinfo on the PATH. The check waits up to sixty seconds for it to finish.
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(60000));
        const QString facts = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(facts);
        QCOMPARE(pages.captured(1).toInt(), doc.pageCount());
        // An A4 portrait sheet is 595 points wide, so pdfinfo's size line begins with 595 only
        // when the sheet is portrait.
        QVERIFY2(facts.contains(QStringLiteral("Page size:       595")), qPrintable(facts));
        const QString text = test::pdfText(pdf);
        QCOMPARE(text.count(QStringLiteral("SP1234567")), 11);
        // The footer of the last page names the total page count on both sides.
        QVERIFY(text.contains(QStringLiteral("Página %1 de %1").arg(doc.pageCount())));
    }

    // A print stopped half-way leaves no half-printed file behind.
    void printStoppedHalfWay()
    {
        test::TempFolders t;
        const RenderedReport doc = book(80);
        // More than two pages, so stopping at page 2 really stops in the middle of the print.
        QVERIFY(doc.pageCount() > 2);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = t.base() + QStringLiteral("/impresso.pdf");
        printer.setOutputFileName(pdf);
        int started = 0;
        // Throwing from the page callback must propagate out of printReportDocument as
        // Interrupted. The partial PDF must be removed and the painter ended.
        QVERIFY_THROWS_EXCEPTION(Interrupted, printReportDocument(doc, printer, [&](int page) {
                                     started = page;
                                     if (page == 2)
                                         throw Interrupted();
                                 }));
        QCOMPARE(started, 2);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!printer.paintingActive());
    }

    // A named document: the print job carries its name, saving proposes its file.
    void namedDocument()
    {
        const RenderedReport base = book(0);
        // The same laid-out pages get a job name and a proposed file name.
        const RenderedReport doc(base.laidOut(), QStringLiteral("Livro B2 – NOVEMBRO 2026 – Farmácia Modelo"),
                                 QStringLiteral("livro-b2-2026-11.pdf"));
        ReportPreviewDialog dialog(doc, PrinterChoice());
        QCOMPARE(dialog.printer().docName(), QStringLiteral("Livro B2 – NOVEMBRO 2026 – Farmácia Modelo"));
        QString proposto;
        // save() opens a modal file dialog and blocks inside its event loop. This timer fires
        // there, reads the proposed file and rejects the dialog so that save() returns. If no file
        // dialog is active at that moment, proposto stays empty and the check fails.
        QTimer::singleShot(100, &dialog, [&proposto] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                proposto = QFileInfo(d->selectedFiles().value(0)).fileName();
                d->reject();
            }
        });
        dialog.save();
        QCOMPARE(proposto, QStringLiteral("livro-b2-2026-11.pdf"));
    }

    void saveFileName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        // The filters come from the renderers themselves, so the rows follow their exact text.
        const QString pdf = pdfRenderer().nameFilter(), html = htmlRenderer().nameFilter();
        QTest::newRow("pdf typed") << QStringLiteral("/t/livro.pdf") << html << QStringLiteral("/t/livro.pdf");
        QTest::newRow("html typed, pdf filter") << QStringLiteral("/t/livro.html") << pdf << QStringLiteral("/t/livro.html");
        // Extensions are matched regardless of case, so "HTM" is kept as typed.
        QTest::newRow("htm typed") << QStringLiteral("/t/livro.HTM") << pdf << QStringLiteral("/t/livro.HTM");
        QTest::newRow("no extension, pdf filter") << QStringLiteral("/t/livro") << pdf << QStringLiteral("/t/livro.pdf");
        QTest::newRow("no extension, html filter") << QStringLiteral("/t/livro") << html << QStringLiteral("/t/livro.html");
        // An unknown extension is treated as part of the name, and the filter's extension is
        // appended.
        QTest::newRow("other extension") << QStringLiteral("/t/livro.nov") << pdf << QStringLiteral("/t/livro.nov.pdf");
    }

    void saveFileName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(previewSaveFileName(typed, filter), saved);
    }
};

int main(int argc, char *argv[])
{
    // One screen of 1024x768, the smallest the pharmacy's windows are made for.
    QTemporaryDir dir;
    // Must run before QApplication is constructed, because the platform and its screens are fixed
    // then. The temporary folder lives for the whole run, and failure exits with 1.
    if (!velix::test::usaTelaOffscreen(dir.path(), 1024, 768))
        return 1;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestReportPreview test;
    // Records this source's folder so that QFINDTESTDATA can locate test files relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_reportpreview.moc"
