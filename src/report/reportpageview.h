#pragma once
// The preview's page view: the pages of a report one below the other on the
// sheets they print on, painted only when they come into sight. It holds the
// pictures of the last few pages shown and nothing else, so a book of any
// length opens at once and takes the same memory.

#include "platform/modal.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPageLayout>
#include <QTransform>

#include <list>

namespace velix {

class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// How the zoom follows the window: kept as set, the page's width fills
    /// the view, or a whole page fits in it.
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };

    /// Shows `document` on sheets of `sheet` (each page placed as it prints:
    /// pageOnSheet()).
    ReportPageView(const ReportDocument &document, const QPageLayout &sheet, QWidget *parent = nullptr);

    int pageCount() const { return m_pageCount; }
    /// The page at the top of the view, 1-based (0 without pages).
    int currentPage() const;
    /// Scrolls so that `page` (1-based, clamped) starts at the top of the view.
    void setCurrentPage(int page);

    /// 1.0 shows the sheet at its real size on the screen.
    double zoomFactor() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }
    /// Sets the zoom (clamped to 10-1000 %); the mode becomes CustomZoom.
    void setZoomFactor(double factor);
    void setZoomPercent(int percent) { setZoomFactor(percent / 100.0); }
    void zoomIn(double step = 1.1) { setZoomFactor(m_zoom * step); }
    void zoomOut(double step = 1.1) { setZoomFactor(m_zoom / step); }
    /// The page's width fills the view (and keeps filling it when resized).
    void fitToWidth() { setZoomMode(FitToWidth); }
    /// A whole page fits in the view (and keeps fitting when resized).
    void fitInView() { setZoomMode(FitInView); }
    void setZoomMode(ZoomMode mode);

    QPageLayout::Orientation orientation() const { return m_sheet.orientation(); }
    const QPageLayout &sheetLayout() const { return m_sheet; }

    /// Pages painted so far and pictures held now: for the tests.
    int pagesPainted() const { return m_painted; }
    int picturesHeld() const { return int(m_pictures.size()); }
    /// The most pictures held at once.
    static constexpr int maxPictures = 6;

signals:
    /// The current page or the zoom changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF sheetPixels() const;        ///< one sheet at the current zoom
    double pageStride() const;         ///< sheet height plus the gap
    void updateScrollBars();
    void applyFitZoom();
    int pageInSight() const;           ///< the page at the top third of the view
    QImage picture(int index);         ///< page `index` (0-based) at the current zoom

    struct Picture {
        int index;
        QImage image;
    };

    const ReportDocument &m_document;
    QPageLayout m_sheet;
    QTransform m_onSheet;
    int m_pageCount = 0;
    double m_zoom = 1.0;
    ZoomMode m_mode = CustomZoom;
    int m_painted = 0;
    int m_current = 1;
    bool m_moving = false;             ///< scrolling to a page asked for
    std::list<Picture> m_pictures;     ///< most recently shown first
};

} // namespace velix
