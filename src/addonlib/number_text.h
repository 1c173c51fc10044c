#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The number rules used wherever a text becomes a number or a number becomes a text. They never depend on the
// locale: a label written as "1,5" under a comma locale would be read back as 1 and post the wrong quantity.
namespace addonlib {

// The longest leading numeric part of the text: optional sign, digits, a full stop as decimal point and an
// optional exponent, with blanks anywhere skipped; 0 when there is none. A number too large for a double reads
// as an infinity, which no whole-number conversion accepts.
double Val(QStringView text);

// The shortest decimal text that reads back to the same double, with a full stop and without a "+" sign,
// leading zeros or trailing fractional zeros ("12", "0.5", "1E+20").
QString NumberText(double value);
QString NumberText(qint64 value);
inline QString NumberText(int value)
{
    return NumberText(static_cast<qint64>(value));
}

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4). Empty when the
// value is not finite or the result does not fit a 32-bit signed integer.
std::optional<qint32> RoundToInt32(double value);

// Val, then RoundToInt32.
std::optional<qint32> TextToInt32(QStringView text);

} // namespace addonlib
