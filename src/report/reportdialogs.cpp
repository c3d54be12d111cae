#include "report/reportdialogs.h"
#include "platform/exclusivo.h"
#include "report/printerdevice.h"
#include "report/reportpageview.h"
#include "report/reportrender.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QBoxLayout>

namespace velix {
namespace {

const QString previewTitle = QStringLiteral("Report Preview");
const QString statusTitle = QStringLiteral("Report Status");
const QString printingStatus = QStringLiteral("Printing page %p");

} // namespace

QString previewSaveFileName(const QString &typed, const QString &selectedFilter)
{
    if (typed.isEmpty() || report::rendererForFile(typed))
        return typed;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(selectedFilter);
    return m.hasMatch() ? typed + QLatin1Char('.') + m.captured(1) : typed;
}

QString previewPageText(int page, int pages, int zoomPercent)
{
    return QStringLiteral("Página %1 de %2  ·  %3 %").arg(page).arg(pages).arg(zoomPercent);
}

ReportPreviewDialog::ReportPreviewDialog(const ReportDocument &document, const PrinterChoice &printer, QWidget *parent)
    : QDialog(parent), m_document(document), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(previewTitle);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Printer, paper, orientation and copies as chosen in "Configurar
    // Impressora" (the report's own paper until then). The report keeps its
    // layout; each page is fitted on the sheet, so the preview shows what the
    // printer will get.
    applyPrinterChoice(m_printer, printer, document.pageLayout());
    m_printer.setDocName(document.jobTitle());

    // Pages are painted as they come into sight, from the one layout.
    m_view = new ReportPageView(document, m_printer.pageLayout(), this);
    connect(m_view, &ReportPageView::previewChanged, this, &ReportPreviewDialog::updatePageLabel);

    auto *bar = m_bar = new QToolBar(this);
    auto add = [&](const QString &text, QList<QKeySequence> keys, auto slot) {
        QAction *a = bar->addAction(text);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(text + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Imprimir"), {QKeySequence::Print}, &ReportPreviewDialog::print);
    add(QStringLiteral("Salvar"), {QKeySequence::Save}, &ReportPreviewDialog::save);
    // The command of its own the caller offers for this document.
    if (const PreviewAction *extra = previewAction()) {
        QAction *a = bar->addAction(extra->text);
        a->setObjectName(QStringLiteral("acaoDoPreview"));
        connect(a, &QAction::triggered, this,
                [this, acao = *extra] { guarded(acao.text, [&] { acao.run(m_document); }); });
    }
    bar->addSeparator();
    add(QStringLiteral("Ampliar"), {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn},
        &ReportPreviewDialog::zoomIn);
    add(QStringLiteral("Reduzir"), {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut}, &ReportPreviewDialog::zoomOut);
    add(QStringLiteral("Tamanho real"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] {
        m_view->setZoomFactor(1.0);
        updatePageLabel();
    });
    add(QStringLiteral("Página inteira"), {QKeySequence(Qt::CTRL | Qt::Key_1)}, [this] {
        m_view->fitInView();
        updatePageLabel();
    });
    add(QStringLiteral("Largura da página"), {QKeySequence(Qt::CTRL | Qt::Key_2)}, [this] {
        m_view->fitToWidth();
        updatePageLabel();
    });
    bar->addSeparator();
    add(QStringLiteral("Primeira"), {QKeySequence(Qt::Key_Home)}, [this] {
        m_moved = true;
        m_view->setCurrentPage(1);
    });
    add(QStringLiteral("Anterior"), {QKeySequence(Qt::Key_PageUp)}, &ReportPreviewDialog::previousPage);
    add(QStringLiteral("Próxima"), {QKeySequence(Qt::Key_PageDown)}, &ReportPreviewDialog::nextPage);
    add(QStringLiteral("Última"), {QKeySequence(Qt::Key_End)}, [this] {
        m_moved = true;
        m_view->setCurrentPage(m_view->pageCount());
    });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setContentsMargins(12, 0, 12, 0);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    // As wide as its widest text, so that the buttons stay where they are
    // while the user pages and zooms.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(
                                     previewPageText(m_view->pageCount(), m_view->pageCount(), 888))
                                 + 24);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    add(QStringLiteral("Fechar"), {QKeySequence(Qt::Key_Escape)}, &QDialog::reject);
    m_barWidthAcross = bar->sizeHint().width();

    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(bar);
    m_layout->addWidget(m_view, 1);

    // It opens with the page's width filling the window; the percentage
    // follows the window's size.
    m_view->fitToWidth();
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->verticalScrollBar()->installEventFilter(this);
    // Until the user moves, laying the window out (maximised by the window
    // manager, say) keeps the first page at the top.
    connect(m_view, &ReportPageView::previewChanged, this, [this] {
        if (!m_moved && m_view->currentPage() > 1)
            m_view->setCurrentPage(1);
    });
    m_view->setFocus();
    updatePageLabel();
}

bool ReportPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        m_moved = true;   // the user scrolls the pages
        break;
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == m_view)
            QTimer::singleShot(0, this, &ReportPreviewDialog::updatePageLabel);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrangeToolBar();
}

void ReportPreviewDialog::arrangeToolBar()
{
    const bool across = width() >= m_barWidthAcross;
    const Qt::Orientation orientation = across ? Qt::Horizontal : Qt::Vertical;
    if (m_bar->orientation() == orientation)
        return;
    m_bar->setOrientation(orientation);
    m_layout->setDirection(across ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void ReportPreviewDialog::updatePageLabel()
{
    m_pageLabel->setText(previewPageText(m_view->currentPage(), m_view->pageCount(),
                                         qRound(m_view->zoomFactor() * 100)));
}

void ReportPreviewDialog::zoomIn()
{
    m_moved = true;
    m_view->zoomIn();
    updatePageLabel();
}

void ReportPreviewDialog::zoomOut()
{
    m_moved = true;
    m_view->zoomOut();
    updatePageLabel();
}

void ReportPreviewDialog::nextPage()
{
    m_moved = true;
    m_view->setCurrentPage(std::min(m_view->pageCount(), m_view->currentPage() + 1));
    updatePageLabel();
}

void ReportPreviewDialog::previousPage()
{
    m_moved = true;
    m_view->setCurrentPage(std::max(1, m_view->currentPage() - 1));
    updatePageLabel();
}

void ReportPreviewDialog::print()
{
    guarded(previewTitle, [this] {
        QPrintDialog dialog(&m_printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
        if (dialog.exec() != QDialog::Accepted)
            return;
        StatusWindow status(statusTitle, printingStatus);
        try {
            printReportDocument(m_document, m_printer, [&](int page) {
                status.step(page);
                if (ComandoExclusivo::cancelamentoPedido() || status.cancelled())
                    throw Interrupted();
            });
        } catch (const Interrupted &) {
            // "Cancelar" or the program ending: the preview stays as it was.
        }
    });
}

void ReportPreviewDialog::save()
{
    const QStringList filters{report::pdfRenderer().nameFilter(), report::htmlRenderer().nameFilter()};
    QFileDialog dialog(this, QStringLiteral("Salvar relatório"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    if (!m_document.proposedFileName().isEmpty())
        dialog.selectFile(m_document.proposedFileName());
    // Wide enough for the folder's columns (name, size, kind, date) side by
    // side, within the screen.
    if (const QScreen *screen = this->screen()) {
        const QSize area = screen->availableGeometry().size() * 9 / 10;
        dialog.resize(dialog.sizeHint().expandedTo(QSize(860, 520)).boundedTo(area));
    }
    // Each column at least as wide as its heading.
    if (auto *lista = dialog.findChild<QTreeView *>())
        lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = previewSaveFileName(dialog.selectedFiles().first(), dialog.selectedNameFilter());
    guarded(previewTitle, [&] { m_document.saveAs(fileName); });
}

void execReportPreview(const ReportDocument &document, const PrinterChoice &printer, QWidget *parent)
{
    ReportPreviewDialog dialog(document, printer, parent);
    // Without a window manager nothing maximises a window: it is given the
    // screen's available area itself, which a window manager then keeps.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.showMaximized();
    dialog.exec();
}

} // namespace velix
