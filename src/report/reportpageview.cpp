/*
 * Lays a report's pages out one below another in a scroll area and paints each page into an image
 * only when it comes into view. The scroll bars come from the sheet's pixel size at the current
 * zoom times the page count. Painted pages are kept in a list with the most recently shown first,
 * capped at maxPictures. A zoom change clears that list, recomputes the ranges and scrolls back to
 * the same page; the fit modes recompute the zoom on every resize. User scrolling updates the
 * current page, while setCurrentPage sets m_moving so that its own scroll leaves the page it asked
 * for.
 */
#include "report/reportpageview.h"
#include "report/printerdevice.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace velix {
namespace {

// The gap sits above the first page, below every page (as part of the stride), and on the left
// when the view is narrower than the sheet.
constexpr int gap = 12;            // pixels between pages and around them
constexpr double minZoom = 0.1, maxZoom = 10.0;

} // namespace

// m_onSheet is built from m_sheet, which works because m_sheet is declared first; the sheet drops
// its margins so the whole sheet is the painted area.
ReportPageView::ReportPageView(const ReportDocument &document, const QPageLayout &sheet, QWidget *parent)
    : QAbstractScrollArea(parent), m_document(document),
      m_sheet(QPageLayout(sheet.pageSize(), sheet.orientation(), QMarginsF(0, 0, 0, 0))),
      m_onSheet(pageOnSheet(document.pageLayout(), m_sheet)), m_pageCount(document.pageCount())
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills its whole rectangle with grey, so Qt need not erase the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    updateScrollBars();
}

QSizeF ReportPageView::sheetPixels() const
{
    // Example: zoom 1.0 at 96 dpi gives 1.333 pixels per point, so an A4 sheet of 595.28 x 841.89
    // points becomes 794 x 1123 pixels; the minimum of 1 keeps the image from being empty at tiny
    // zooms.
    const double perPoint = m_zoom * logicalDpiX() / 72.0;
    const QSizeF points = m_sheet.fullRect(QPageLayout::Point).size();
    return QSizeF(std::max(1.0, std::round(points.width() * perPoint)), std::max(1.0, std::round(points.height() * perPoint)));
}

double ReportPageView::pageStride() const
{
    return sheetPixels().height() + gap;
}

void ReportPageView::updateScrollBars()
{
    const QSizeF sheet = sheetPixels();
    const QSize view = viewport()->size();
    // One gap above the first page, then a sheet plus a gap for each page, so the last page also
    // has a gap below it.
    const double contentHeight = gap + m_pageCount * pageStride();
    const double contentWidth = sheet.width() + 2 * gap;
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setPageStep(view.width());
    // Scroll positions are ints: a book of many thousand pages still fits.
    verticalScrollBar()->setRange(0, int(std::min(double(INT_MAX / 2), std::max(0.0, contentHeight - view.height()))));
    horizontalScrollBar()->setRange(0, int(std::max(0.0, contentWidth - view.width())));
}

int ReportPageView::currentPage() const
{
    return m_pageCount == 0 ? 0 : m_current;
}

int ReportPageView::pageInSight() const
{
    if (m_pageCount == 0)
        return 0;
    const QScrollBar *bar = verticalScrollBar();
    // At the end of the book the last page is the current one, even when
    // more than one is in sight.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return m_pageCount;
    // Probes a third of the way down the view, or half a stride if that is less. Example: stride
    // 1135, view 600 high, value 1000 gives y = 1200, and floor((1200 - 6) / 1135) + 1 = page 2.
    const double y = bar->value() + std::min(double(viewport()->height()) / 3, pageStride() / 2);
    return std::clamp(int(std::floor((y - gap / 2.0) / pageStride())) + 1, 1, m_pageCount);
}

void ReportPageView::setCurrentPage(int page)
{
    if (m_pageCount == 0)
        return;
    m_current = std::clamp(page, 1, m_pageCount);
    // setValue calls scrollContentsBy when the value changes; the flag keeps it from replacing
    // m_current, for instance when the last pages cannot reach the top.
    m_moving = true;
    // Page i's top sits at gap + i * stride, so this value leaves one gap above the asked page.
    verticalScrollBar()->setValue(int(std::llround((m_current - 1) * pageStride())));
    m_moving = false;
    emit previewChanged();
}

void ReportPageView::setZoomFactor(double factor)
{
    m_mode = CustomZoom;
    // Read before the zoom changes, because the stride changes with it.
    const int page = currentPage();
    m_zoom = std::clamp(factor, minZoom, maxZoom);
    // Held pictures are at the old size.
    m_pictures.clear();
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
    emit previewChanged();
}

void ReportPageView::setZoomMode(ZoomMode mode)
{
    if (mode == CustomZoom) {
        m_mode = mode;
        return;
    }
    m_mode = mode;
    applyFitZoom();
}

// Example: a view 818 pixels wide at 96 dpi on A4 gives (818 - 24) / 793.7, about 1.0; the result
// is clamped to 10-1000 % in setZoomFactor.
void ReportPageView::applyFitZoom()
{
    if (m_mode == CustomZoom)
        return;
    const QSizeF points = m_sheet.fullRect(QPageLayout::Point).size();
    const double perPoint = logicalDpiX() / 72.0;
    const QSize view = viewport()->size();
    double zoom = (view.width() - 2.0 * gap) / (points.width() * perPoint);
    if (m_mode == FitInView)
        zoom = std::min(zoom, (view.height() - 2.0 * gap) / (points.height() * perPoint));
    // setZoomFactor switches to CustomZoom, so the fit mode is saved and put back.
    const ZoomMode mode = m_mode;
    setZoomFactor(zoom);
    m_mode = mode;
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_mode != CustomZoom)
        applyFitZoom();
    else
        updateScrollBars();
}

// The offsets go unused: paintEvent places pages from the scroll bar values directly.
void ReportPageView::scrollContentsBy(int, int)
{
    // Scrolled by the user: the current page is the one in sight.
    if (!m_moving)
        m_current = pageInSight();
    viewport()->update();
    emit previewChanged();
}

QImage ReportPageView::picture(int index)
{
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
        if (it->index == index) {
            // A hit moves to the front without copying, so the least recently shown picture stays
            // at the back for eviction.
            m_pictures.splice(m_pictures.begin(), m_pictures, it);
            return m_pictures.front().image;
        }
    // Painted at the screen's own resolution: on a scaled screen a picture of
    // the page's logical size would be stretched and blurred.
    const QSize size = sheetPixels().toSize();
    const qreal ratio = std::max<qreal>(1.0, viewport()->devicePixelRatioF());
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Points to pixels, scaled on each axis, because sheetPixels rounds each side on its own;
        // m_onSheet then places the report page on the sheet.
        painter.scale(size.width() / m_sheet.fullRect(QPageLayout::Point).width(),
                      size.height() / m_sheet.fullRect(QPageLayout::Point).height());
        painter.setTransform(m_onSheet, true);
        m_document.paintPage(index, painter);
    }
    ++m_painted;
    m_pictures.push_front({index, image});
    while (int(m_pictures.size()) > maxPictures)
        m_pictures.pop_back();
    return image;
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // Required by the opaque paint attribute: every pixel of the rectangle is painted here.
    painter.fillRect(event->rect(), QColor(0x8a, 0x8a, 0x8a));
    if (m_pageCount == 0)
        return;
    const QSizeF sheet = sheetPixels();
    const double stride = pageStride();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // Centred when the view is wider than the sheet, otherwise a gap from the left edge; both move
    // with the horizontal scroll.
    const double left = std::max(double(gap), (viewport()->width() - sheet.width()) / 2) - horizontalScrollBar()->value();
    // Example: top 2300, stride 1135 gives floor(2288 / 1135) = 2; page index 2 then starts at y =
    // 12 + 2270 - 2300 = -18, so it is partly in view.
    const int first = std::clamp(int(std::floor((top - gap) / stride)), 0, m_pageCount - 1);
    for (int i = first; i < m_pageCount; ++i) {
        const double y = gap + i * stride - top;
        // This page starts below the view, and so do all the later ones.
        if (y + top >= bottom)
            break;
        const QRectF place(left, y, sheet.width(), sheet.height());
        // Skips pages outside the region being repainted, so none is painted without need.
        if (!place.intersects(QRectF(event->rect())))
            continue;
        painter.fillRect(place.translated(2, 2), QColor(0x44, 0x44, 0x44));
        painter.drawImage(place.topLeft(), picture(i));
    }
}

} // namespace velix
