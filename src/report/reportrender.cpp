/*
 * Turns a laid-out report into output: QPainter paints pages for the preview, printers and PDF
 * through QPdfWriter; HTML puts lines and rectangles in one SVG per page and each text in an
 * absolutely placed div; a plain-text dump lists the texts. PDF text goes through ShapedLines,
 * which shapes each distinct left-aligned line once per font for the whole book. Files are written
 * through QSaveFile and committed only after everything is written, so a failed write leaves no
 * partial file; failures throw FileError. ReportRenderer picks PDF or HTML by file suffix, and
 * RenderedReport holds a finished report for viewing, printing and saving.
 */
#include "report/reportrender.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <map>
#include <memory>

namespace velix::report {
namespace {

// Align::Left, and any value the switch does not name, falls through to AlignLeft.
Qt::Alignment alignment(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Always two decimals with a dot, whatever the locale, as CSS and SVG need: 595.2756 gives
// "595.28".
QString number(double value)
{
    return QString::number(value, 'f', 2);
}

QString cssFont(const FontStyle &f)
{
    return QStringLiteral("%1%2%3pt '%4',Arial,Helvetica,sans-serif")
        .arg(f.italic ? QStringLiteral("italic ") : QString(), f.bold ? QStringLiteral("bold ") : QString(),
             number(f.size), f.family);
}

// With zero margins the painter's origin is the sheet's corner, matching the draw items'
// coordinates in points from the sheet's top-left.
QPageLayout fullPage(const QPageLayout &layout)
{
    return QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0));
}

} // namespace

namespace {

// A text with a character that QPainter::drawText() treats specially on a
// single line (breaks, tabs, controls) is drawn by drawText() itself.
bool plainLine(const QString &text)
{
    // Below 0x20 covers tabs, newlines and other controls.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

// The lines a painting has shaped, by font and text. A book repeats its
// texts on every page (substances, prescribers, dates, headers), so writing
// a book shapes each distinct line once; drawing a kept line places the same
// glyphs at the same positions as drawText() with the same rectangle and
// alignment.
class ShapedLines {
public:
    // Draws `text` as drawText(rect, align | AlignTop | TextSingleLine |
    // TextDontClip) would, in the painter's current font (set for `font`).
    // Centred and right-aligned lines (headers, page numbers: short and
    // few) go through drawText(), which places them to the last fraction.
    void draw(QPainter &painter, quint16 font, const DrawItem &item)
    {
        // An empty text has nothing to shape.
        if (item.align != Align::Left || !plainLine(item.text) || item.text.isEmpty()) {
            painter.drawText(item.rect, int(alignment(item.align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
                             item.text);
            return;
        }
        // A font index means something only within one report's font list, so a cache serves one
        // report; paintPdf makes a fresh one per call.
        const Key key{font, item.text};
        auto it = m_lines.find(key);
        if (it == m_lines.end()) {
            // A bounded memory: a book of mostly distinct lines starts over
            // now and then.
            if (m_characters + item.text.size() > maxCharacters) {
                m_lines.clear();
                m_characters = 0;
            }
            m_characters += item.text.size();
            // Shaped in the painter's current font, so the caller must set the font for `font`
            // before calling draw.
            auto layout = std::make_shared<QTextLayout>(item.text, painter.font());
            QTextOption option;
            option.setTextDirection(painter.layoutDirection());
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            layout->setTextOption(option);
            // Keeps the shaped glyph data after endLayout, so each later draw of the line reuses
            // it.
            layout->setCacheEnabled(true);
            layout->beginLayout();
            QTextLine line = layout->createLine();
            // A width far beyond any text keeps the whole string on one line, as TextSingleLine
            // does in drawText.
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
            layout->endLayout();
            it = m_lines.insert(key, layout);
        }
        const QTextLayout &layout = *it.value();
        const QTextLine line = layout.lineAt(0);
        // With the line at (0, 0), drawing at the rectangle's top-left matches AlignLeft |
        // AlignTop.
        line.draw(&painter, item.rect.topLeft());
    }

private:
    static constexpr qsizetype maxCharacters = 50000;
    using Key = std::pair<quint16, QString>;
    // QTextLayout cannot be copied, so the hash holds shared pointers.
    QHash<Key, std::shared_ptr<QTextLayout>> m_lines;
    qsizetype m_characters = 0;
};

// Without a shape cache each text goes through drawText; RenderedReport paints this way.
void paintLaidOutPage(const LaidOutReport &report, int index, QPainter &painter)
{
    paintLaidOutPage(report, index, painter, nullptr);
}

void paintLaidOutPage(const LaidOutReport &report, int index, QPainter &painter, ShapedLines *shaped)
{
    // An index outside the pages paints nothing.
    if (index < 0 || index >= int(report.pages.size()))
        return;
    // Fonts are built for the device's logical dpi, so point sizes match the layout's measurement;
    // with no device it uses 72.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    std::vector<QFont> fonts;
    fonts.reserve(report.fonts.size());
    for (const FontStyle &style : report.fonts)
        fonts.push_back(reportFont(style, dpi));

    // Pen, brush, font and render hints are put back for the caller afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const DrawItem &item : report.pages[size_t(index)].items) {
        switch (item.kind) {
        case DrawItem::Text:
            // Set for each text because a Line or Rect before it may have changed the pen.
            painter.setPen(Qt::black);
            painter.setFont(fonts[item.font]);
            if (shaped)
                shaped->draw(painter, item.font, item);
            else
                painter.drawText(item.rect,
                                 int(alignment(item.align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
                                 item.text);
            break;
        case DrawItem::Line:
            painter.setPen(QPen(Qt::black, item.lineWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case DrawItem::Rect:
            // A width of 0 draws no outline and a fillGray of -1 no fill, so a Rect can be an
            // outline, a fill or both.
            painter.setPen(item.lineWidth > 0 ? QPen(Qt::black, item.lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                                              : QPen(Qt::NoPen));
            painter.setBrush(item.fillGray >= 0 ? QBrush(QColor(item.fillGray, item.fillGray, item.fillGray))
                                                : QBrush(Qt::NoBrush));
            painter.drawRect(item.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
    painter.restore();
}

namespace {

// The pages one after the other on `writer`; false when it cannot be written.
bool paintPdf(const LaidOutReport &report, QPdfWriter &writer)
{
    writer.setCreator(QStringLiteral("VELIX6"));
    writer.setTitle(report.title.isEmpty() ? report.name : report.title);
    // At 720 dpi the scale is 10: an item 72 pt from the left lands 720 device units, one inch,
    // from the edge.
    writer.setResolution(720);
    // Set before begin(), so the first page already has the report's sheet size with no margins.
    writer.setPageLayout(fullPage(report.page));
    const double scale = writer.resolution() / 72.0;
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // One cache for the whole book, so a line repeated on every page is shaped once.
    ShapedLines shaped;
    for (int i = 0; i < int(report.pages.size()); ++i) {
        if (i > 0)
            writer.newPage();
        // The scale is set afresh for each page, so it never builds up over the book.
        painter.resetTransform();
        painter.scale(scale, scale);
        paintLaidOutPage(report, i, painter, &shaped);
    }
    // end() tells whether the document could be finished on the device.
    return painter.end();
}

} // namespace

void writePdf(const LaidOutReport &report, const QString &fileName)
{
    // Written whole or not at all, like the HTML: a book stopped half-way
    // never stands under the name the user chose.
    QSaveFile file(fileName);
    // Without an open file nothing is painted, and the error below is thrown.
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        // The writer lives only in this block, so it is destroyed before the file is committed.
        QPdfWriter writer(&file);
        ok = paintPdf(report, writer);
    }
    // When painting failed, commit is never called and the saved file is dropped, so nothing
    // appears under the chosen name.
    if (!ok || !file.commit())
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

// Builds the PDF in memory; the same error is thrown when painting fails.
QByteArray pdfBytes(const LaidOutReport &report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    if (!paintPdf(report, writer))
        throw FileError(QStringLiteral("Não foi possível gerar o PDF do relatório."));
    return buffer.data();
}

namespace {

// The HTML page written to `out` a page of the report at a time; false when
// the device refuses it.
bool writeHtmlTo(const LaidOutReport &report, QIODevice &out)
{
    // The sheet in points serves both the CSS page size and the SVG viewBox, so one SVG unit is
    // one point, as in the draw items.
    const QSizeF size = report.page.fullRect(QPageLayout::Point).size();
    QString html;
    // Writes the markup gathered so far as UTF-8 and clears it, so only one page's markup is held
    // at a time; a write returning -1 counts as failure.
    auto flush = [&] {
        const bool ok = out.write(html.toUtf8()) >= 0;
        html.clear();
        return ok;
    };
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
            + (report.title.isEmpty() ? report.name : report.title).toHtmlEscaped()
            + QStringLiteral("</title>\n<style>\n"
                             "body{margin:0;padding:12pt;background:#8a8a8a}\n"
                             ".p{position:relative;overflow:hidden;background:#fff;margin:0 auto 12pt auto;"
                             "box-shadow:0 0 4pt #444;page-break-after:always;width:%1pt;height:%2pt}\n"
                             ".p svg{position:absolute;left:0;top:0}\n"
                             ".t{position:absolute;white-space:pre;color:#000}\n"
                             "@page{size:%1pt %2pt;margin:0}\n"
                             "@media print{body{padding:0;background:none}.p{margin:0;box-shadow:none}}\n")
                  .arg(number(size.width()), number(size.height()));
    // One class .fN for each font index, the index DrawItem::font holds.
    for (size_t i = 0; i < report.fonts.size(); ++i)
        html += QStringLiteral(".f%1{font:%2}\n").arg(i).arg(cssFont(report.fonts[i]));
    html += QStringLiteral("</style>\n</head>\n<body>\n");

    for (const LaidOutPage &page : report.pages) {
        // All lines and rectangles of the page go in one SVG; the text divs follow it, so in HTML
        // text always lies above shapes whatever the item order.
        html += QStringLiteral("<div class=\"p\">\n<svg width=\"%1pt\" height=\"%2pt\" viewBox=\"0 0 %1 %2\">\n")
                    .arg(number(size.width()), number(size.height()));
        for (const DrawItem &item : page.items) {
            if (item.kind == DrawItem::Line) {
                // A Line's rect holds its two end points: top-left is the start, bottom-right the
                // end.
                html += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"%5\"/>\n")
                            .arg(number(item.rect.left()), number(item.rect.top()), number(item.rect.right()),
                                 number(item.rect.bottom()), number(item.lineWidth));
            } else if (item.kind == DrawItem::Rect) {
                const QString fill = item.fillGray >= 0 ? QStringLiteral("rgb(%1,%1,%1)").arg(item.fillGray)
                                                        : QStringLiteral("none");
                // With a width of 0 the stroke attributes are left out, so only the fill shows.
                const QString stroke = item.lineWidth > 0
                                           ? QStringLiteral(" stroke=\"#000\" stroke-width=\"%1\"").arg(number(item.lineWidth))
                                           : QString();
                html += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"%6/>\n")
                            .arg(number(item.rect.left()), number(item.rect.top()), number(item.rect.width()),
                                 number(item.rect.height()), fill, stroke);
            }
        }
        html += QStringLiteral("</svg>\n");
        for (const DrawItem &item : page.items) {
            if (item.kind != DrawItem::Text)
                continue;
            const char *align = item.align == Align::Center ? "center" : item.align == Align::Right ? "right" : "left";
            // The div gets the item box's width so text-align works inside it, and line-height
            // equal to the box's height; white-space:pre in the style keeps blanks.
            html += QStringLiteral("<div class=\"t f%1\" style=\"left:%2pt;top:%3pt;width:%4pt;line-height:%5pt;"
                                   "text-align:%6\">")
                        .arg(item.font)
                        .arg(number(item.rect.left()), number(item.rect.top()), number(item.rect.width()),
                             number(item.rect.height()), QLatin1String(align))
                    + item.text.toHtmlEscaped() + QStringLiteral("</div>\n");
        }
        html += QStringLiteral("</div>\n");
        // Written out after each page, and the writing stops at the first failure.
        if (!flush())
            return false;
    }
    html += QStringLiteral("</body>\n</html>\n");
    return flush();
}

} // namespace

QByteArray htmlPage(const LaidOutReport &report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The result is ignored: the bytes returned are whatever reached the buffer.
    writeHtmlTo(report, buffer);
    return buffer.data();
}

void writeHtml(const LaidOutReport &report, const QString &fileName)
{
    QSaveFile file(fileName);
    // Evaluated left to right: a failed open or write skips commit, and the file is dropped.
    if (!file.open(QIODevice::WriteOnly) || !writeHtmlTo(report, file) || !file.commit())
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

// Each page begins with a header like "=== 1/3 ===", then one output line per row of texts, joined
// by " | " from left to right.
QString plainText(const LaidOutReport &report)
{
    QString out;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        out += QStringLiteral("=== %1/%2 ===\n").arg(p + 1).arg(report.pages.size());
        // Lines by their top edge (to 1/10 point), items left to right.
        std::map<std::pair<qint64, double>, QString> lines;
        for (const DrawItem &item : report.pages[p].items)
            if (item.kind == DrawItem::Text)
                lines[{qRound64(item.rect.top() * 10), item.rect.left()}] = item.text;
        // -1 means no row read yet on this page.
        qint64 row = -1;
        QString line;
        for (const auto &[key, text] : lines) {
            if (key.first != row) {
                if (row >= 0)
                    out += line + QLatin1Char('\n');
                row = key.first;
                line = text;
            } else {
                line += QStringLiteral(" | ") + text;
            }
        }
        if (row >= 0)
            out += line + QLatin1Char('\n');
    }
    return out;
}

QStringList ReportRenderer::suffixes() const
{
    // "*.html;*.htm" gives "html" and "htm".
    QStringList out;
    for (const QString &pattern : fileExtension.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << pattern.trimmed().remove(QStringLiteral("*.")).toLower();
    return out;
}

QString ReportRenderer::nameFilter() const
{
    // Semicolons become blanks: "Web Page (HTML) (*.html *.htm)".
    QString patterns = fileExtension;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return QStringLiteral("%1 (%2)").arg(displayName, patterns);
}

void ReportRenderer::save(const LaidOutReport &report, const QString &fileName) const
{
    // Any kind but Pdf is written as HTML.
    if (kind == Pdf)
        writePdf(report, fileName);
    else
        writeHtml(report, fileName);
}

ReportRenderer pdfRenderer()
{
    return {ReportRenderer::Pdf, QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf")};
}

ReportRenderer htmlRenderer()
{
    return {ReportRenderer::Html, QStringLiteral("Web Page (HTML)"), QStringLiteral("*.html;*.htm")};
}

std::optional<ReportRenderer> rendererForFile(const QString &fileName)
{
    // Lowercased, so "book.PDF" picks the PDF renderer; a name with no matching suffix gives
    // nullopt.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const ReportRenderer &r : {pdfRenderer(), htmlRenderer()})
        if (r.suffixes().contains(suffix))
            return r;
    return std::nullopt;
}

RenderedReport::RenderedReport(LaidOutReport report, QString jobTitle, QString fileName)
    : m_report(std::move(report)), m_jobTitle(std::move(jobTitle)), m_fileName(std::move(fileName))
{
}

QPageLayout RenderedReport::pageLayout() const
{
    // Zero margins, because the draw items are placed in sheet coordinates.
    return fullPage(m_report.page);
}

void RenderedReport::paintPage(int index, QPainter &painter) const
{
    // Paints without a shape cache, so each text is drawn with drawText.
    paintLaidOutPage(m_report, index, painter);
}

void RenderedReport::saveAs(const QString &fileName) const
{
    const std::optional<ReportRenderer> renderer = rendererForFile(fileName);
    // An unknown suffix throws ReportError; the writers throw FileError when the file itself
    // fails.
    if (!renderer)
        throw ReportError(QStringLiteral("Cannot save the report as \"%1\": use a name ending in .pdf or .html")
                              .arg(fileName));
    renderer->save(m_report, fileName);
}

} // namespace velix::report
