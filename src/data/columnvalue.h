#pragma once
// Reading a value of a result row the way the family's programs keep their
// data: texts as stored, whole numbers in integer columns, in exact numeric
// columns or written as text, dates in date columns. One reader for every command that works on
// rows fetched with SQLConnection::select().

#include "data/value.h"

#include <QDate>
#include <QString>

#include <optional>

namespace velix {

/// The text of a text column as stored (blanks kept); "" for null and for a
/// value of any other kind.
QString columnText(const Value &v);

/// The whole number a column value holds:
///  - an integer as it is;
///  - an exact numeric (NUMERIC, DECIMAL, BIGINT) whose decimal text is a
///    whole number ("12"; "12.50" and "12.00" are not);
///  - a text of decimal digits with an optional sign, blanks around it and
///    leading zeros allowed (" 007 " is 7);
/// nothing for null, a blank text, any other text ("1e3", "0x10", "7a"), a
/// floating-point value, a date, and a number outside -2147483648..2147483647.
std::optional<qint32> columnInteger(const Value &v);

/// columnInteger(), or `otherwise` when the value holds no whole number.
inline qint32 columnInteger(const Value &v, qint32 otherwise)
{
    return columnInteger(v).value_or(otherwise);
}

/// The date a DATE column holds; an invalid date for null and for a value of
/// any other kind.
QDate columnDate(const Value &v);

} // namespace velix
