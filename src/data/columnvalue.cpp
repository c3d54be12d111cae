/*
 * Turns a fetched row value into text, a 32-bit whole number or a date. Any kind it does not
 * accept gives an empty result, and whole numbers from exact numerics and from text share one
 * parser.
 */
#include "data/columnvalue.h"

#include <limits>

namespace velix {
namespace {

std::optional<qint32> wholeNumber(const QString &text)
{
    bool ok = false;
    // Parsed as 64-bit first, so 3000000000 is read and then refused by the range test. toLongLong
    // itself refuses "12.50", a blank text and "1e3".
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

} // namespace

QString columnText(const Value &v)
{
    return v.kind() == Value::Kind::Text ? v.textValue() : QString();
}

std::optional<qint32> columnInteger(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Integer: return v.integerValue();
    case Value::Kind::Decimal: return wholeNumber(v.decimalValue().toString());
    case Value::Kind::Text: return wholeNumber(v.textValue());
    default: return std::nullopt;
    }
}

QDate columnDate(const Value &v)
{
    return v.kind() == Value::Kind::Date ? v.dateValue() : QDate();
}

} // namespace velix
