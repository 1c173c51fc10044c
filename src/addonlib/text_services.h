#pragma once

#include <QString>

namespace addonlib {

// The stock code in a product text: the trimmed text before the first " - ", otherwise the whole trimmed text.
QString CodeFromText(const QString& text);

// The number as a text exactly `width` characters long, padded on the left with zeros ("001"). A number with more
// digits keeps its rightmost `width` characters.
QString FormatFixedWidth(qint64 number, int width);

// The n-th field (1 = first) of the text split at the delimiter; empty when there are fewer fields.
QString GetField(const QString& text, int n, const QString& delimiter);

} // namespace addonlib
