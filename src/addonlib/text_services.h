#pragma once

#include <QString>
#include <QStringView>

namespace addonlib {

// The stock code in a product text: the trimmed text before the first " - ", otherwise the whole trimmed text.
QString CodeFromText(const QString& text);

// The text with the letters a to z in upper case and every other character as it is: letter case folded as the
// company data folds it in stock codes (SQLite's NOCASE), where "é" and "É" are two different characters.
QString UpperCaseAscii(QStringView text);

// True when the two stock codes name the same record: equal once folded as UpperCaseAscii folds them.
bool IsSameStockCode(QStringView a, QStringView b);

// The number of characters of the text as the company data counts them (SQLite's length()): Unicode code points, so
// a character outside the Basic Multilingual Plane counts once, not as the two UTF-16 units that hold it. Every
// length limit of a stored text is checked in these.
qsizetype CharacterCount(QStringView text);
// The first `count` characters of the text, counted as CharacterCount counts them; a character is never cut in half.
QString LeftCharacters(const QString& text, qsizetype count);

// The number as a text exactly `width` characters long, padded on the left with zeros ("001"). A number with more
// digits keeps its rightmost `width` characters.
QString FormatFixedWidth(qint64 number, int width);

// The n-th field (1 = first) of the text split at the delimiter; empty when there are fewer fields.
QString GetField(const QString& text, int n, const QString& delimiter);

} // namespace addonlib
