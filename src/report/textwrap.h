#pragma once
// Measuring texts and breaking them into lines, for the layout engine.
// Internal to src/report.
//
// A text is broken as wrapText() (report/reportlayout.h) says. Widths come
// from the widths of characters and of pairs of characters next to each other
// (TextMeasure), the true width of a candidate line being asked for only when
// an estimate is too close to the line's width to tell. FontTable holds the
// fonts of one layout and the lines of each text in each font and width.

#include "report/reportdefinition.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velix::report {

/// Stands for the page count while pages are still being laid out; it is
/// measured as "000".
inline constexpr QChar pagesMarker(0x0001);

class TextMeasure;

/// wrapText()'s lines, measured by `measure` (which remembers the widths of
/// words, characters and pairs of characters for the next texts).
QStringList wrapMeasured(const QString &text, double width, TextMeasure &measure);

/// The fonts of one layout, measured in points (a 72-dpi device makes one
/// pixel one point), and the lines of the texts broken in them.
class FontTable {
public:
    FontTable();
    ~FontTable();
    FontTable(const FontTable &) = delete;
    FontTable &operator=(const FontTable &) = delete;

    /// The index of `style` among the fonts, added when new. Throws
    /// ReportError past 65,536 fonts (a draw item holds a 16-bit index).
    quint16 index(const FontStyle &style);

    /// The lines of `text` in `font` within `width`, as wrapText() breaks
    /// them. Books repeat their texts (the same substance, prescriber, date),
    /// so the lines of each text up to 512 characters are remembered for the
    /// whole book (up to 20,000 texts or 8 MB of them: then it starts over);
    /// the draw items then share their strings too.
    QStringList wrap(const QString &text, double width, quint16 font);

    const QFontMetricsF &metrics(quint16 font) const { return *m_metrics[font]; }
    double lineHeight(quint16 font) const { return m_lineHeights[font]; }
    const std::vector<FontStyle> &styles() const { return m_styles; }

private:
    QImage m_device;
    const QStringList m_emptyLines{QString()};
    std::vector<FontStyle> m_styles;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
    std::vector<std::unique_ptr<TextMeasure>> m_measures;
    std::vector<double> m_lineHeights;

    struct LinesKey {
        QString text;
        double width;
        quint16 font;
        bool operator==(const LinesKey &o) const { return font == o.font && width == o.width && text == o.text; }
    };
    friend size_t qHash(const LinesKey &k, size_t seed) noexcept;
    static constexpr qsizetype maxRemembered = 20000;
    static constexpr qsizetype maxRememberedChars = 4 << 20;
    static constexpr qsizetype maxRememberedText = 512;
    qsizetype m_rememberedChars = 0;
    QHash<LinesKey, QStringList> m_lines;
};

} // namespace velix::report
