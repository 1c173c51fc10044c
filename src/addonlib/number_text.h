#pragma once

#include <QString>
#include <QStringView>

#include <limits>
#include <optional>

// The number rules used wherever a text becomes a number or a number becomes a text. They never depend on the
// locale: a label written as "1,5" under a comma locale would be read back as 1 and post the wrong quantity.
namespace addonlib {

// The longest leading numeric part of the text: optional sign, digits, a full stop as decimal point and an
// optional exponent, with blanks anywhere skipped; 0 when there is none. A number too large for a double reads
// as an infinity, which no whole-number conversion accepts.
double Val(QStringView text);

// The number as every text of the add-on writes it: the shortest plain decimal form of the value's first 15
// significant digits, with a full stop and without an exponent, a "+" sign, leading zeros or trailing fractional
// zeros ("12", "0.5", "100000", "100000000000000000000"). Fifteen digits are what a double holds faithfully; the
// digits after them are noise of the binary fraction, so 0.7 x 90 is written "63", not "62.99999999999999".
// Not a finite number: "inf", "-inf" or "nan".
QString NumberText(double value);
QString NumberText(qint64 value);
// The shortest plain decimal form that reads back to exactly the same double, up to 17 significant digits ("0.1",
// "0.30000000000000004"): for the data tool's files and listings of stored values, where an export imported again
// must give back every value as it was.
QString ExactNumberText(double value);
inline QString NumberText(int value)
{
    return NumberText(static_cast<qint64>(value));
}

// RoundToInt32 of a value that is not already a whole number in range.
std::optional<qint32> RoundFractionToInt32(double value);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4). Empty when the
// value is not finite or the result does not fit a 32-bit signed integer.
// Stock figures are nearly always whole already, and a scan rounds three of them per product: those take no call,
// and no rounding, which saves and restores the floating-point state each time.
inline std::optional<qint32> RoundToInt32(double value)
{
    if (value >= static_cast<double>(std::numeric_limits<qint32>::min()) &&
        value <= static_cast<double>(std::numeric_limits<qint32>::max())) {
        const auto whole = static_cast<qint32>(value);
        if (static_cast<double>(whole) == value)
            return whole;
    }
    return RoundFractionToInt32(value);
}

// Val, then RoundToInt32.
std::optional<qint32> TextToInt32(QStringView text);

// A quantity to split as the user types it: a whole number written with the digits 0 to 9 only, blanks (spaces,
// tabs, line ends) around it ignored and leading zeros allowed ("12", " 012 "), from 1 to 2147483647. Empty for
// anything else: "12abc", "1 2", "1,5", "1.0", "1e2", "+3", "0" or an empty text, which the leading-number rule would
// read as some other number.
std::optional<qint32> QuantityToSplit(QStringView text);

} // namespace addonlib
