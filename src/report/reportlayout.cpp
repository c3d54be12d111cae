#include "report/reportlayout.h"

#include "report/textwrap.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QImage>

#include <algorithm>
#include <array>

#include <cmath>
#include <limits>
#include <memory>

namespace velix::report {
namespace {

constexpr double epsilon = 0.01;

class Layouter {
public:
    Layouter(const ReportDef &def, const ConnectionMap &connections, const std::function<void(int)> &pageStarted,
             const std::function<void()> &rowRead)
        : m_def(def), m_connections(connections), m_pageStarted(pageStarted), m_rowRead(rowRead)
    {
        const QRectF paint = def.page.paintRect(QPageLayout::Point);
        m_left = paint.left();
        m_top = paint.top();
        m_bottom = paint.bottom();
        m_width = paint.width();
    }

    LaidOutReport run()
    {
        try {
            return layOut();
        } catch (...) {
            // Stopped half-way: the rows are back where a finished layout leaves them.
            rewind();
            throw;
        }
    }

private:
    void rewind()
    {
        for (ReportDataConnection *c : m_connections)
            if (c)
                c->first();
    }

    LaidOutReport layOut()
    {
        rewind();
        const Band *detail = m_def.band(BandKind::Detail);
        ReportDataConnection *rows = detail ? connection(detail->connection) : nullptr;
        if (rows) {
            for (rows->first(); !rows->eof(); rows->next())
                ++m_count;
            rows->first();
        }

        if (const Band *footer = m_def.band(BandKind::PageFooter)) {
            std::vector<DrawItem> sample;
            m_footerHeight = placeBand(*footer, sample);
            m_footerItems = sample.size();
        }
        m_contentBottom = m_bottom - m_footerHeight;
        m_laterContentTop = m_top;
        if (const Band *header = m_def.band(BandKind::PageHeader)) {
            std::vector<DrawItem> sample;
            m_laterContentTop += placeBand(*header, sample);
        }
        // The block after the table and how many of the table's last rows
        // stay on its page.
        double closingHeight = 0;
        int keepRows = 0;
        if (const Band *summary = m_def.band(BandKind::Summary)) {
            std::vector<DrawItem> sample;
            closingHeight = placeBand(*summary, sample);
            keepRows = summary->keepWithRows;
        }

        startPage();
        if (const Band *title = m_def.band(BandKind::Title))
            placeFlowing(*title);

        if (detail) {
            if (rows && !rows->eof())
                layoutTable(*detail, *rows, closingHeight, keepRows);
            else if (const Band *noData = m_def.band(BandKind::NoData))
                placeFlowing(*noData);
        }

        if (const Band *summary = m_def.band(BandKind::Summary)) {
            std::vector<DrawItem> items;
            const double height = placeBand(*summary, items);
            if (m_y + height > m_contentBottom + epsilon && m_y > m_pageContentTop + epsilon)
                startPage();
            const double top = summary->atBottom ? std::max(m_y, m_contentBottom - height) : m_y;
            placeItems(items, height, top);
        }

        const int pages = int(m_out.pages.size());
        if (const Band *footer = m_def.band(BandKind::PageFooter)) {
            for (int i = 0; i < pages; ++i) {
                m_page = i + 1;
                std::vector<DrawItem> items;
                placeBand(*footer, items);
                translate(items, m_contentBottom);
                auto &page = m_out.pages[size_t(i)].items;
                page.insert(page.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
            }
        }
        const QString total = QString::number(pages);
        for (LaidOutPage &page : m_out.pages)
            for (DrawItem &item : page.items)
                if (item.kind == DrawItem::Text && item.pageCount) {
                    item.text.replace(pagesMarker, total);
                    item.pageCount = false;
                }

        rewind();
        m_out.name = m_def.name;
        m_out.title = m_def.title;
        m_out.page = m_def.page;
        m_out.fonts = m_fonts.styles();
        m_out.rowCount = m_count;
        return std::move(m_out);
    }

    // A connection by name. Every reference of the definition names it by
    // one of a few shared strings: they are looked up once.
    ReportDataConnection *connection(const QString &name) const
    {
        // The same string first (held here, so never freed and reused),
        // then the same text.
        for (const auto &[known, c] : m_named)
            if (known.constData() == name.constData())
                return c;
        for (const auto &[known, c] : m_named)
            if (known == name)
                return c;
        ReportDataConnection *c = m_connections.value(name, nullptr);
        m_named.emplace_back(name, c);
        return c;
    }

    // The text of a template on the current rows. With separators, a part
    // whose references are all blank is left out, and a separator joins two
    // parts that print (the first one between them).
    QString eval(const TextTemplate &t) const
    {
        // A table's cells are mostly one field each.
        if (t.pieces.size() == 1 && t.pieces.front().kind == TextPiece::Field) {
            const TextPiece &p = t.pieces.front();
            ReportDataConnection *c = connection(p.connection);
            return c && !c->eof() ? fieldText(c->value(p.text), p.format) : QString();
        }
        const bool separated = t.hasSeparators();
        QString out, part, separator;
        bool hasValue = false, allBlank = true, printed = false, joined = false;
        auto endPart = [&] {
            if (!(separated && hasValue && allBlank) && !part.isEmpty()) {
                if (printed && joined)
                    out += separator;
                out += part;
                printed = true;
                joined = false;
            }
            part.clear();
            hasValue = false;
            allBlank = true;
        };
        for (const TextPiece &p : t.pieces) {
            switch (p.kind) {
            case TextPiece::Literal: part += p.text; break;
            // Page numbers and the row count are never blank.
            case TextPiece::Page: part += QString::number(m_page); allBlank = false; break;
            case TextPiece::Pages: part += pagesMarker; allBlank = false; break;
            case TextPiece::Count: part += QString::number(m_count); allBlank = false; break;
            case TextPiece::Field: {
                hasValue = true;
                if (ReportDataConnection *c = connection(p.connection); c && !c->eof()) {
                    const QString value = fieldText(c->value(p.text), p.format);
                    allBlank = allBlank && value.trimmed().isEmpty();
                    part += value;
                }
                break;
            }
            case TextPiece::Separator:
                endPart();
                if (printed && !joined) {
                    separator = p.text;
                    joined = true;
                }
                break;
            }
        }
        endPart();
        return out;
    }

    void startPage()
    {
        // A page holds about as many items as the one before it, and its
        // footer's once every page is laid out.
        const size_t expected = m_out.pages.empty() ? 0 : m_out.pages.back().items.size();
        m_out.pages.emplace_back();
        m_out.pages.back().items.reserve(expected + m_footerItems);
        ++m_page;
        if (m_pageStarted)
            m_pageStarted(m_page);
        m_y = m_top;
        if (const Band *header = m_def.band(BandKind::PageHeader); header && (m_page > 1 || header->onFirstPage)) {
            std::vector<DrawItem> items;
            const double height = placeBand(*header, items);
            translate(items, m_y);
            append(items);
            m_y += height;
        }
        m_pageContentTop = m_y;
    }

    std::vector<DrawItem> &items() { return m_out.pages.back().items; }

    void append(std::vector<DrawItem> &more)
    {
        auto &page = items();
        page.insert(page.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }

    // A band in the flow: on a new page when it does not fit on this one.
    void placeFlowing(const Band &band)
    {
        std::vector<DrawItem> out;
        const double height = placeBand(band, out);
        if (m_y + height > m_contentBottom + epsilon && m_y > m_pageContentTop + epsilon)
            startPage();
        placeItems(out, height, m_y);
    }

    // Places a band's items (laid out with its top at 0, `height` tall) with
    // its top at `top` of the current page. A band taller than what is left
    // of the page goes on over the next pages, below their page header: each
    // text line on the first page where it fits whole above the footer (what
    // lies below it moving down with it), boxes and lines cut at the pages'
    // ends. Leaves m_y below the band.
    void placeItems(std::vector<DrawItem> &items, double height, double top)
    {
        if (top + height <= m_contentBottom + epsilon) {
            translate(items, top);
            append(items);
            m_y = top + height;
            return;
        }
        // Where each page's part of the band starts, in the band and on its page.
        struct Part {
            double bandY;
            double pageY;
        };
        std::vector<Part> parts{{0, top}};
        std::vector<std::pair<double, double>> lines;   // the text lines' tops and bottoms
        for (const DrawItem &item : items)
            if (item.kind == DrawItem::Text)
                lines.emplace_back(item.rect.top(), item.rect.bottom());
        std::sort(lines.begin(), lines.end());
        for (const auto &[lineTop, lineBottom] : lines) {
            const Part &part = parts.back();
            const double y = lineTop - part.bandY + part.pageY;
            // A line taller than a page takes a page of its own.
            if (lineBottom - part.bandY + part.pageY > m_contentBottom + epsilon && y > part.pageY + epsilon
                && lineTop > part.bandY + epsilon)
                parts.push_back({lineTop, m_laterContentTop});
        }
        const auto partOf = [&](double bandY) {
            size_t k = 0;
            while (k + 1 < parts.size() && parts[k + 1].bandY <= bandY + epsilon)
                ++k;
            return k;
        };
        std::vector<std::vector<DrawItem>> onPage(parts.size());
        for (DrawItem &item : items) {
            if (item.kind == DrawItem::Text) {
                const Part &part = parts[partOf(item.rect.top())];
                item.rect.translate(0, part.pageY - part.bandY);
                onPage[size_t(&part - parts.data())].push_back(std::move(item));
                continue;
            }
            // A box or a line: its piece on each page it crosses.
            const double from = std::min(item.rect.top(), item.rect.bottom());
            const double to = std::max(item.rect.top(), item.rect.bottom());
            for (size_t k = partOf(from); k < parts.size(); ++k) {
                const double start = std::max(from, parts[k].bandY);
                const double pageEnd = parts[k].bandY + (m_contentBottom - parts[k].pageY);
                const double end = std::min(to, k + 1 < parts.size() ? std::min(parts[k + 1].bandY, pageEnd) : to);
                if (start > to || (k > partOf(from) && start >= to))
                    break;
                DrawItem piece = item;
                const double shift = parts[k].pageY - parts[k].bandY;
                if (item.kind == DrawItem::Rect) {
                    piece.rect = QRectF(item.rect.left(), start + shift, item.rect.width(), std::max(0.0, end - start));
                } else {
                    const bool down = item.rect.top() <= item.rect.bottom();
                    piece.rect.setTop((down ? start : end) + shift);
                    piece.rect.setBottom((down ? end : start) + shift);
                }
                onPage[k].push_back(std::move(piece));
            }
        }
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k > 0)
                startPage();
            append(onPage[k]);
        }
        m_y = height - parts.back().bandY + parts.back().pageY;
    }

    static void translate(std::vector<DrawItem> &items, double dy)
    {
        for (DrawItem &item : items)
            item.rect.translate(0, dy);
    }

    // `pageCount`: the lines come from a text that holds the page count.
    void addText(std::vector<DrawItem> &out, const QStringList &lines, const QRectF &box, quint16 font, Align align,
                 bool pageCount = false)
    {
        const double lh = m_fonts.lineHeight(font);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).isEmpty())
                continue;
            DrawItem item;
            item.kind = DrawItem::Text;
            item.align = align;
            item.font = font;
            item.rect = QRectF(box.left(), box.top() + double(i) * lh, box.width(), lh);
            item.text = lines.at(i);
            item.pageCount = pageCount && item.text.contains(pagesMarker);
            out.push_back(std::move(item));
        }
    }

    static DrawItem line(QPointF a, QPointF b, double width)
    {
        DrawItem item;
        item.kind = DrawItem::Line;
        item.lineWidth = float(width);
        item.rect = QRectF(a, b);
        return item;
    }

    static DrawItem rect(const QRectF &r, double width, int fill)
    {
        DrawItem item;
        item.kind = DrawItem::Rect;
        item.lineWidth = float(width);
        item.fillGray = qint16(fill);
        item.rect = r;
        return item;
    }

    // Lays a fixed band out with its top at 0, page coordinates in x; returns
    // its height, grown by texts that needed more room than their boxes.
    double placeBand(const Band &band, std::vector<DrawItem> &out)
    {
        struct Placed {
            const Element *e = nullptr;
            quint16 font = 0;
            QStringList lines;
            double extra = 0, shift = 0, grow = 0;
        };
        std::vector<Placed> placed;
        placed.reserve(size_t(band.elements.size()));
        for (const Element &e : band.elements) {
            Placed p;
            p.e = &e;
            placed.push_back(std::move(p));
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return std::min(a.e->box.top(), a.e->box.bottom()) < std::min(b.e->box.top(), b.e->box.bottom());
        });

        for (Placed &p : placed) {
            const Element &e = *p.e;
            if (e.kind != Element::Text)
                continue;
            const QString text = eval(e.text);
            p.font = m_fonts.index(e.font);
            p.lines = m_fonts.wrap(text, e.box.width(), p.font);
            double need = double(p.lines.size()) * m_fonts.lineHeight(p.font);
            if (need <= e.box.height() + epsilon)
                continue;
            if (e.shrink) {
                // Half a point at a time, never below the smallest size a
                // definition may use, whatever this element asks for: a few
                // hundred steps at most.
                FontStyle smaller = e.font;
                const double smallest = std::max(minFontSize, std::min(e.minSize, maxFontSize));
                const double room = std::floor((e.font.size - smallest + epsilon) / 0.5);
                const int steps = room > 0 ? int(std::min(room, 2 * (maxFontSize - minFontSize))) : 0;
                for (int step = 1; step <= steps; ++step) {
                    smaller.size = e.font.size - 0.5 * step;
                    const quint16 f = m_fonts.index(smaller);
                    QStringList lines = m_fonts.wrap(text, e.box.width(), f);
                    if (double(lines.size()) * m_fonts.lineHeight(f) <= e.box.height() + epsilon) {
                        p.font = f;
                        p.lines = lines;
                        need = 0;
                        break;
                    }
                }
            }
            p.extra = std::max(0.0, need - e.box.height());
        }

        // What lies wholly below a grown text moves down by its growth; boxes
        // and lines around a grown text grow with it.
        double delta = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            Placed &p = placed[i];
            const QRectF box = p.e->box.normalized();
            for (size_t j = 0; j < placed.size(); ++j) {
                const Placed &t = placed[j];
                if (j >= i || t.e->kind != Element::Text)
                    continue;
                if (t.e->box.bottom() <= box.top() + epsilon)
                    p.shift = std::max(p.shift, t.shift + t.extra);
            }
            delta = std::max(delta, p.shift + p.extra);
        }
        for (Placed &p : placed) {
            if (p.e->kind == Element::Text)
                continue;
            const QRectF box = p.e->box.normalized();
            for (const Placed &t : placed)
                if (t.e->kind == Element::Text && t.e->box.top() >= box.top() - epsilon
                    && t.e->box.bottom() <= box.bottom() + epsilon && box.height() > epsilon)
                    p.grow = std::max(p.grow, t.shift + t.extra - p.shift);
            delta = std::max(delta, p.shift + p.grow);
        }

        for (const Placed &p : placed) {
            const Element &e = *p.e;
            const QPointF offset(m_left, p.shift);
            switch (e.kind) {
            case Element::Text: {
                const QRectF box = e.box.translated(offset);
                addText(out, p.lines, box, p.font, e.align, e.text.usesPages());
                break;
            }
            case Element::Line: {
                QPointF a = e.box.topLeft() + offset, b = e.box.bottomRight() + offset;
                (a.y() > b.y() ? a : b).ry() += p.grow;
                out.push_back(line(a, b, e.lineWidth));
                break;
            }
            case Element::Rect:
                out.push_back(rect(e.box.translated(offset).adjusted(0, 0, 0, p.grow), e.lineWidth, e.fillGray));
                break;
            }
        }
        return band.height + delta;
    }

    // The detail band: a table with its header row on every page. The last
    // `keepRows` rows stay on one page with the `closingHeight` points that
    // follow the table (fewer when they cannot share one page), so the block
    // after the table never stands alone on a page.
    void layoutTable(const Band &band, ReportDataConnection &rows, double closingHeight, int keepRows)
    {
        const quint16 headerFont = m_fonts.index(band.headerFont);
        const quint16 bodyFont = m_fonts.index(band.font);
        const double pad = band.padding;
        const double lh = m_fonts.lineHeight(bodyFont);
        std::vector<double> xs{m_left};
        for (const Column &c : band.columns)
            xs.push_back(xs.back() + c.width);

        std::vector<QStringList> headerLines;
        int headerCount = 1;
        for (const Column &c : band.columns) {
            headerLines.push_back(m_fonts.wrap(c.title, c.width - 2 * pad, headerFont));
            headerCount = std::max(headerCount, int(headerLines.back().size()));
        }
        const double headerHeight = headerCount * m_fonts.lineHeight(headerFont) + 2 * pad;

        double tableTop = 0;
        bool rowsOnPage = false;
        auto openTable = [&] {
            tableTop = m_y;
            auto &out = items();
            out.push_back(rect(QRectF(m_left, m_y, xs.back() - m_left, headerHeight), 0, band.headerGray));
            for (size_t i = 0; i < headerLines.size(); ++i)
                addText(out, headerLines[i], QRectF(xs[i] + pad, m_y + pad, xs[i + 1] - xs[i] - 2 * pad, 0),
                        headerFont, Align::Center);
            m_y += headerHeight;
            out.push_back(line(QPointF(m_left, m_y), QPointF(xs.back(), m_y), 0.5));
            rowsOnPage = false;
        };
        auto closeTable = [&] {
            auto &out = items();
            out.push_back(rect(QRectF(m_left, tableTop, xs.back() - m_left, m_y - tableTop), 0.75, -1));
            for (size_t i = 1; i + 1 < xs.size(); ++i)
                out.push_back(line(QPointF(xs[i], tableTop), QPointF(xs[i], m_y), 0.35));
        };
        auto nextPage = [&] {
            closeTable();
            startPage();
            openTable();
        };

        struct TableRow {
            std::vector<QStringList> cells;
            double height = 0;
        };
        auto readRow = [&] {
            TableRow row;
            row.cells.resize(size_t(band.columns.size()));
            int lineCount = 1;
            for (qsizetype i = 0; i < band.columns.size(); ++i) {
                const Column &c = band.columns.at(i);
                row.cells[size_t(i)] = m_fonts.wrap(eval(c.text), c.width - 2 * pad, bodyFont);
                lineCount = std::max(lineCount, int(row.cells[size_t(i)].size()));
            }
            row.height = lineCount * lh + 2 * pad;
            if (m_rowRead)
                m_rowRead();
            return row;
        };
        // Room for a row on a page of its own, below the page header and the
        // table's header.
        const double pageRoom = m_contentBottom - m_laterContentTop - headerHeight;
        std::vector<bool> pagesInColumn;
        for (const Column &c : band.columns)
            pagesInColumn.push_back(c.text.usesPages());
        auto placeLines = [&](const TableRow &row, qsizetype from, qsizetype count) {
            auto &out = items();
            if (rowsOnPage)
                out.push_back(line(QPointF(m_left, m_y), QPointF(xs.back(), m_y), 0.25));
            for (size_t i = 0; i < row.cells.size(); ++i)
                addText(out, from == 0 && count >= row.cells[i].size() ? row.cells[i] : row.cells[i].mid(from, count),
                        QRectF(xs[i] + pad, m_y + pad, xs[i + 1] - xs[i] - 2 * pad, 0), bodyFont,
                        band.columns.at(qsizetype(i)).align, pagesInColumn[i]);
            rowsOnPage = true;
        };
        auto placeRow = [&](const TableRow &row) {
            const bool fitsHere = m_y + row.height <= m_contentBottom + epsilon;
            if (fitsHere || (rowsOnPage && row.height <= pageRoom + epsilon)) {
                // A row that fits a page is never split: on the next page
                // when it does not fit on this one.
                if (!fitsHere)
                    nextPage();
                placeLines(row, 0, std::numeric_limits<qsizetype>::max());
                m_y += row.height;
                return;
            }
            // A row taller than what is left of the page goes on over the
            // next pages, as many of its lines on each as fit above the footer.
            qsizetype lineCount = 1;
            for (const QStringList &cell : row.cells)
                lineCount = std::max(lineCount, cell.size());
            for (qsizetype done = 0; done < lineCount;) {
                auto room = [&] { return qsizetype(std::floor((m_contentBottom - m_y - 2 * pad + epsilon) / lh)); };
                if (room() < 1 && rowsOnPage)
                    nextPage();
                // Even a page of its own too short for one line takes one.
                const qsizetype take = std::min(lineCount - done, std::max<qsizetype>(1, room()));
                placeLines(row, done, take);
                m_y += double(take) * lh + 2 * pad;
                done += take;
                if (done < lineCount)
                    nextPage();
            }
        };

        // The last rows are read ahead. Of them, `kept` share a page with the
        // closing block: as many as fit on a page of their own with it.
        const int tailStart = closingHeight > 0 ? std::max(0, m_count - std::max(keepRows, 0)) : m_count;
        std::vector<TableRow> tail;
        size_t kept = 0;
        double keptHeight = 0;
        auto readTail = [&] {
            for (; !rows.eof(); rows.next())
                tail.push_back(readRow());
            const double room = m_contentBottom - m_laterContentTop - headerHeight - closingHeight;
            for (auto it = tail.rbegin(); it != tail.rend() && keptHeight + it->height <= room + epsilon; ++it) {
                keptHeight += it->height;
                ++kept;
            }
        };

        if (tailStart == 0)
            readTail();
        const double firstNeed =
            headerHeight + (kept > 0 && kept == tail.size() ? keptHeight + closingHeight : lh + 2 * pad);
        if (m_y + firstNeed > m_contentBottom + epsilon && m_y > m_pageContentTop + epsilon)
            startPage();
        openTable();
        for (int index = 0; index < tailStart && !rows.eof(); ++index, rows.next())
            placeRow(readRow());
        if (tailStart > 0)
            readTail();
        for (size_t i = 0; i < tail.size(); ++i) {
            if (kept > 0 && i == tail.size() - kept && rowsOnPage
                && m_y + keptHeight + closingHeight > m_contentBottom + epsilon)
                nextPage();
            placeRow(tail[i]);
        }
        closeTable();
    }

    const ReportDef &m_def;
    const ConnectionMap &m_connections;
    const std::function<void(int)> &m_pageStarted;
    const std::function<void()> &m_rowRead;
    FontTable m_fonts;
    mutable std::vector<std::pair<QString, ReportDataConnection *>> m_named;
    LaidOutReport m_out;
    double m_left = 0, m_top = 0, m_bottom = 0, m_width = 0;
    double m_footerHeight = 0, m_contentBottom = 0, m_pageContentTop = 0;
    size_t m_footerItems = 0;
    double m_laterContentTop = 0;   ///< where content starts below the page header
    double m_y = 0;
    int m_page = 0;
    int m_count = 0;
};

} // namespace

QFont reportFont(const FontStyle &style, double dpi, double size)
{
    QFont font(style.family);
    font.setPointSizeF((size > 0 ? size : style.size) * 72.0 / dpi);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

namespace {

// dd/mm/yyyy, as QDate::toString("dd/MM/yyyy") writes it, without parsing
// the format for every row.
QString dayMonthYear(const QDate &date)
{
    const int y = date.year();
    if (!date.isValid() || y < 1 || y > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    const char16_t text[10] = {char16_t(u'0' + date.day() / 10), char16_t(u'0' + date.day() % 10), u'/',
                               char16_t(u'0' + date.month() / 10), char16_t(u'0' + date.month() % 10), u'/',
                               char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

} // namespace

QString fieldText(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return {};
    QString text;
    switch (value.typeId()) {
    case QMetaType::QDate: text = dayMonthYear(value.toDate()); break;
    case QMetaType::QDateTime: text = dayMonthYear(value.toDateTime().date()); break;
    default: text = value.toString(); break;
    }
    if (format == QLatin1String("date")) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            text = dayMonthYear(d);
    } else if (format == QLatin1String("cnpj")) {
        QString digits;
        for (const QChar c : text)
            if (c.isDigit())
                digits += c;
        if (digits.size() == 14)
            text = QStringLiteral("%1.%2.%3/%4-%5")
                       .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
    } else if (format == QLatin1String("upper")) {
        text = text.toUpper();
    }
    return text;
}

LaidOutReport layoutReport(const ReportDef &report, const ConnectionMap &connections,
                           const std::function<void(int)> &pageStarted, const std::function<void()> &rowRead)
{
    return Layouter(report, connections, pageStarted, rowRead).run();
}

} // namespace velix::report
