#include "addonlib/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace addonlib {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double Val(QStringView text)
{
    // Gather the ASCII characters that can belong to a number, blanks dropped, stopping at the first other one.
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (isBlank(c))
            continue;
        const char16_t u = c.unicode();
        if (u > 127)
            break;
        s.push_back(static_cast<char>(u));
    }

    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t mantissaStart = i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const size_t expDigitsStart = j;
        while (j < s.size() && isDigit(s[j]))
            ++j;
        if (j > expDigitsStart)
            end = j;
    }

    // from_chars accepts neither a leading "+" nor a leading "." without a digit in every form, so give it a
    // normalised copy.
    std::string number = s.substr(mantissaStart, end - mantissaStart);
    if (!number.empty() && number.front() == '.')
        number.insert(number.begin(), '0');
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Either too large (an infinity) or too small (zero); tell them apart by the exponent's sign.
        const auto ePos = number.find_first_of("eE");
        const bool tiny = ePos != std::string::npos && ePos + 1 < number.size() && number[ePos + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

QString NumberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string s(buffer, result.ptr);
    for (char& c : s) {
        if (c == 'e')
            c = 'E';
    }
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString NumberText(qint64 value)
{
    return QString::number(value);
}

std::optional<qint32> RoundToInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // nearbyint rounds in the default mode, to nearest with halves to even, and raises no inexact exception.
    const double rounded = std::nearbyint(value);
    if (rounded < static_cast<double>(std::numeric_limits<qint32>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

std::optional<qint32> TextToInt32(QStringView text)
{
    return RoundToInt32(Val(text));
}

} // namespace addonlib
