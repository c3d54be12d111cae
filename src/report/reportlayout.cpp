#include "report/reportlayout.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QImage>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <cmath>
#include <limits>
#include <memory>

namespace velix::report {
namespace {

// Stands for the page count while pages are still being laid out.
constexpr QChar pagesMarker(0x0001);
constexpr double epsilon = 0.01;

// FNV-1a: the measuring caches' texts are short and the caches private.
size_t textHash(QStringView text, size_t seed = 0) noexcept
{
    size_t h = 1469598103934665603ULL ^ seed;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

// A text as a key of the measuring caches, found by a view of it too.
struct TextHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const noexcept { return textHash(text); }
    size_t operator()(const QString &text) const noexcept { return textHash(text); }
};
struct TextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

double advance(const QFontMetricsF &metrics, const QString &text)
{
    if (text.contains(pagesMarker)) {
        QString sample = text;
        sample.replace(pagesMarker, QStringLiteral("000"));
        return metrics.horizontalAdvance(sample);
    }
    return metrics.horizontalAdvance(text);
}

// Widths of texts in one font, from the widths of their characters and of
// the pairs of characters next to each other. Shaping is all but additive: a
// text's width is the sum of its glyphs' advances, changed only between
// neighbours (kerning, a ligature of two). An estimate from the pieces is
// therefore within a fraction of an em of the true width; the breaking rule
// asks for the true width only when an estimate lies that close to the
// line's width, so a line costs at most about one shaping pass instead of
// one per word or per character, and the lines come out exactly as when
// every candidate is measured whole.
class TextMeasure {
public:
    explicit TextMeasure(const QFontMetricsF &metrics)
        : m_metrics(metrics), m_space(advance(metrics, QStringLiteral(" "))),
          m_margin(0.25 * std::max(metrics.height(), 0.1) + 0.05)
    {
    }

    double margin() const { return m_margin; }
    double space() const { return m_space; }

    double exact(QStringView text) const { return advance(m_metrics, text.toString()); }

    // A word's width, estimated from its characters: a word too long to fit
    // in `width` anyway is not remembered.
    double word(QStringView word, double width)
    {
        if (word.size() > longWord) {
            const double estimate = estimated(word);
            if (estimate > 2 * width + 10 * m_margin)
                return estimate;
            return exact(word);
        }
        if (const auto it = m_words.find(word); it != m_words.end())
            return it->second;
        if (m_words.size() > maxWords)
            m_words.clear();
        double w = estimated(word);
        if (w < 0)
            w = exact(word);
        m_words.emplace(word.toString(), w);
        return w;
    }

    double character(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 256) {
            if (m_latin[u] < 0)
                m_latin[u] = exact(QStringView(&c, 1));
            return m_latin[u];
        }
        if (const auto it = m_chars.constFind(c); it != m_chars.constEnd())
            return it.value();
        const double w = exact(QStringView(&c, 1));
        m_chars.insert(c, w);
        return w;
    }

    // How joining `a` and `b` changes the sum of their own widths.
    double pair(QChar a, QChar b)
    {
        const quint32 key = (quint32(a.unicode()) << 16) | b.unicode();
        if (const auto it = m_pairs.constFind(key); it != m_pairs.constEnd())
            return it.value();
        double k = 0;
        if (!a.isSurrogate() && !b.isSurrogate()) {
            const QChar both[2] = {a, b};
            k = exact(QStringView(both, 2)) - character(a) - character(b);
        }
        m_pairs.insert(key, k);
        return k;
    }

    // The width of a text from its characters and their pairs; -1 for a
    // text with characters outside the basic plane, which is measured whole.
    double estimated(QStringView text)
    {
        double w = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isSurrogate())
                return -1;
            w += character(c) + (i > 0 ? pair(text.at(i - 1), c) : 0);
        }
        return w;
    }

private:
    static constexpr qsizetype longWord = 512;
    // Small enough to stay in the processor's cache: a book's common words come
    // back at once, and a word seen once costs the same either way.
    static constexpr size_t maxWords = 4096;

    const QFontMetricsF &m_metrics;
    double m_space;
    double m_margin;
    std::unordered_map<QString, double, TextHash, TextEqual> m_words;
    std::array<double, 256> m_latin = filled(-1);
    QHash<QChar, double> m_chars;
    QHash<quint32, double> m_pairs;

    static std::array<double, 256> filled(double v)
    {
        std::array<double, 256> a;
        a.fill(v);
        return a;
    }
};

// Does a text of estimated width `estimate` fit in `width`? Its exact width
// (`exact()`, which builds and shapes the text) is asked for only when the
// estimate is too close to tell; `known` receives the width taken for it.
template<typename Exact>
bool fits(const TextMeasure &m, double estimate, double width, double &known, Exact exact)
{
    if (estimate > width + m.margin())
        return false;
    if (estimate <= width - m.margin()) {
        known = estimate;
        return true;
    }
    known = exact();
    return known <= width;
}

// The words of a line, joined by one blank each: one string of its size.
QString joined(const std::vector<QStringView> &words)
{
    qsizetype size = words.empty() ? 0 : qsizetype(words.size()) - 1;
    for (QStringView w : words)
        size += w.size();
    QString line(size, Qt::Uninitialized);
    QChar *out = line.data();
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            *out++ = QLatin1Char(' ');
        out = std::copy(words[i].begin(), words[i].end(), out);
    }
    return line;
}

// Breaks one word that is wider than the line, character by character: every
// line but the last goes to `lines`; the last is the rest, `restWidth` wide.
QStringView breakWord(QStringView word, double width, TextMeasure &m, QStringList &lines, double &restWidth)
{
    qsizetype start = 0;
    double partWidth = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (i > start) {
            const QStringView candidate = word.mid(start, i - start + 1);
            double w = 0;
            bool fit;
            if (c.isSurrogate() || word.at(i - 1).isSurrogate()) {
                w = m.exact(candidate);
                fit = w <= width;
            } else {
                fit = fits(m, partWidth + m.character(c) + m.pair(word.at(i - 1), c), width, w,
                           [&] { return m.exact(candidate); });
            }
            if (fit) {
                partWidth = w;
                continue;
            }
            lines << word.mid(start, i - start).toString();
            start = i;
        }
        partWidth = c.isSurrogate() ? m.exact(word.mid(i, 1)) : m.character(c);
    }
    restWidth = partWidth;
    return word.mid(start);
}

QStringList wrapMeasured(const QString &text, double width, TextMeasure &m)
{
    QStringList lines;
    std::vector<QStringView> current;
    for (QStringView paragraph : QStringView(text).split(QLatin1Char('\n'))) {
        // The whole paragraph on one line when it fits, blanks and all.
        const QList<QStringView> words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto whole = [&] { return paragraph.size() == text.size() ? text : paragraph.toString(); };
        if (paragraph.size() <= 4 * 128) {
            const double estimate = m.estimated(paragraph);
            double w = 0;
            if (estimate < 0 ? m.exact(paragraph) <= width
                             : fits(m, estimate, width, w, [&] { return m.exact(paragraph); })) {
                lines << whole();
                continue;
            }
        } else {
            double estimate = 0;
            for (QStringView word : words)
                estimate += m.word(word, width);
            estimate += double(paragraph.count(QLatin1Char(' '))) * m.space();
            // Blanks may kern with their neighbours: the estimate is only
            // trusted to tell a paragraph far too wide.
            const double slack = double(words.size() + 1) * m.margin();
            if (estimate <= width + slack && m.exact(paragraph) <= width) {
                lines << whole();
                continue;
            }
        }
        current.clear();
        double currentWidth = 0;
        for (QStringView word : words) {
            const double wordWidth = m.word(word, width);
            double w = 0;
            if (!current.empty()) {
                const double estimate = currentWidth + m.space() + wordWidth
                                        + m.pair(current.back().back(), QLatin1Char(' '))
                                        + m.pair(QLatin1Char(' '), word.front());
                if (fits(m, estimate, width, w, [&] {
                        current.push_back(word);
                        const double exact = m.exact(joined(current));
                        current.pop_back();
                        return exact;
                    })) {
                    current.push_back(word);
                    currentWidth = w;
                    continue;
                }
                lines << joined(current);
                current.clear();
            }
            if (fits(m, wordWidth, width, w, [&] { return m.exact(word); })) {
                current.push_back(word);
                currentWidth = w;
            } else {
                current.push_back(breakWord(word, width, m, lines, currentWidth));
            }
        }
        lines << joined(current);
    }
    return lines;
}

// Measures texts in points: a 72-dpi device makes one pixel one point.
class FontTable {
public:
    FontTable() : m_device(1, 1, QImage::Format_Mono)
    {
        const int dotsPerMeter = qRound(72 / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMeter);
        m_device.setDotsPerMeterY(dotsPerMeter);
    }

    quint16 index(const FontStyle &style)
    {
        for (size_t i = 0; i < m_styles.size(); ++i)
            if (m_styles[i] == style)
                return quint16(i);
        // A draw item holds its font as a 16-bit index.
        if (m_styles.size() > std::numeric_limits<quint16>::max())
            throw ReportError(QStringLiteral("The report uses more fonts than can be printed"));
        m_styles.push_back(style);
        m_metrics.push_back(std::make_unique<QFontMetricsF>(reportFont(style), &m_device));
        m_measures.push_back(std::make_unique<TextMeasure>(*m_metrics.back()));
        return quint16(m_styles.size() - 1);
    }

    // The lines of `text` in `font` within `width`, as wrapText() breaks
    // them. Books repeat their texts (the same substance, prescriber,
    // date), so the lines of each text are remembered for the whole book;
    // the draw items then share their strings too.
    QStringList wrap(const QString &text, double width, quint16 font)
    {
        if (text.isEmpty())
            return QStringList{QString()};
        // Long texts seldom repeat: they are only measured.
        if (text.size() > maxRememberedText)
            return wrapMeasured(text, width, *m_measures[font]);
        const LinesKey key{text, width, font};
        if (const auto it = m_lines.constFind(key); it != m_lines.constEnd())
            return it.value();
        QStringList lines = wrapMeasured(text, width, *m_measures[font]);
        // A bounded memory: a book of mostly distinct texts starts over now and then.
        if (m_lines.size() >= maxRemembered || m_rememberedChars > maxRememberedChars) {
            m_lines.clear();
            m_rememberedChars = 0;
        }
        m_lines.insert(key, lines);
        m_rememberedChars += 2 * text.size();
        return lines;
    }

    const QFontMetricsF &metrics(quint16 font) const { return *m_metrics[font]; }
    double lineHeight(quint16 font) const { return m_metrics[font]->lineSpacing(); }
    const std::vector<FontStyle> &styles() const { return m_styles; }

private:
    QImage m_device;
    std::vector<FontStyle> m_styles;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
    std::vector<std::unique_ptr<TextMeasure>> m_measures;

    struct LinesKey {
        QString text;
        double width;
        quint16 font;
        bool operator==(const LinesKey &o) const { return font == o.font && width == o.width && text == o.text; }
    };
    friend size_t qHash(const LinesKey &k, size_t seed = 0) noexcept
    {
        return textHash(k.text, seed) ^ (qHash(k.width) * 31 + k.font);
    }
    static constexpr qsizetype maxRemembered = 20000;
    static constexpr qsizetype maxRememberedChars = 4 << 20;
    static constexpr qsizetype maxRememberedText = 512;
    qsizetype m_rememberedChars = 0;
    QHash<LinesKey, QStringList> m_lines;
};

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
            translate(items, top);
            append(items);
            m_y = top + height;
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
                if (item.kind == DrawItem::Text && item.text.contains(pagesMarker))
                    item.text.replace(pagesMarker, total);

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
        m_out.pages.emplace_back();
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
        translate(out, m_y);
        append(out);
        m_y += height;
    }

    static void translate(std::vector<DrawItem> &items, double dy)
    {
        for (DrawItem &item : items)
            item.rect.translate(0, dy);
    }

    void addText(std::vector<DrawItem> &out, const QStringList &lines, const QRectF &box, quint16 font, Align align)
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
                addText(out, p.lines, box, p.font, e.align);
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
        auto placeLines = [&](const TableRow &row, qsizetype from, qsizetype count) {
            auto &out = items();
            if (rowsOnPage)
                out.push_back(line(QPointF(m_left, m_y), QPointF(xs.back(), m_y), 0.25));
            for (size_t i = 0; i < row.cells.size(); ++i)
                addText(out, from == 0 && count >= row.cells[i].size() ? row.cells[i] : row.cells[i].mid(from, count),
                        QRectF(xs[i] + pad, m_y + pad, xs[i + 1] - xs[i] - 2 * pad, 0), bodyFont,
                        band.columns.at(qsizetype(i)).align);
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

QStringList wrapText(const QString &text, double width, const QFontMetricsF &metrics)
{
    TextMeasure measure(metrics);
    return wrapMeasured(text, width, measure);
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
