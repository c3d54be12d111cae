#include "report/textwrap.h"

#include "report/reportlayout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace velix::report {
namespace {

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

} // namespace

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

namespace {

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

} // namespace

QStringList wrapMeasured(const QString &text, double width, TextMeasure &m)
{
    QStringList lines;
    std::vector<QStringView> current;
    for (QStringView paragraph : QStringView(text).split(QLatin1Char('\n'))) {
        // The whole paragraph on one line when it fits, blanks and all.
        auto whole = [&] { return paragraph.size() == text.size() ? text : paragraph.toString(); };
        QList<QStringView> words;
        if (paragraph.size() <= 4 * 128) {
            const double estimate = m.estimated(paragraph);
            double w = 0;
            if (estimate < 0 ? m.exact(paragraph) <= width
                             : fits(m, estimate, width, w, [&] { return m.exact(paragraph); })) {
                lines << whole();
                continue;
            }
            words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else {
            words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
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


FontTable::FontTable() : m_device(1, 1, QImage::Format_Mono)
{
    const int dotsPerMeter = qRound(72 / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

FontTable::~FontTable() = default;

quint16 FontTable::index(const FontStyle &style)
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
    m_lineHeights.push_back(m_metrics.back()->lineSpacing());
    return quint16(m_styles.size() - 1);
}

QStringList FontTable::wrap(const QString &text, double width, quint16 font)
{
    if (text.isEmpty())
        return m_emptyLines;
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

size_t qHash(const FontTable::LinesKey &k, size_t seed) noexcept
{
    using ::qHash;
    return textHash(k.text, seed) ^ (qHash(k.width) * 31 + k.font);
}

QStringList wrapText(const QString &text, double width, const QFontMetricsF &metrics)
{
    TextMeasure measure(metrics);
    return wrapMeasured(text, width, measure);
}

} // namespace velix::report
