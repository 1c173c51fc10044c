#include "addonlib/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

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

namespace {

// The plain decimal form of the scientific text "d.ddde+XX" (or "de-XX") that to_chars writes: digit k has the
// weight 10^(exponent - k); trailing zeros of the digits are dropped.
std::string PlainDecimal(std::string_view scientific, bool negative)
{
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i) {
        if (scientific[i] != '.')
            digits.push_back(scientific[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::string_view exponentText = scientific.substr(ePos + 1);
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    std::string text;
    if (negative)
        text.push_back('-');
    if (exponent < 0) {
        text.append("0.");
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text.append(digits);
    } else {
        const std::size_t wholeDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= wholeDigits) {
            text.append(digits);
            text.append(wholeDigits - digits.size(), '0');
        } else {
            text.append(digits, 0, wholeDigits);
            text.push_back('.');
            text.append(digits, wholeDigits, std::string::npos);
        }
    }
    return text;
}

std::optional<QString> SpecialText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    return std::nullopt;
}

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The shortest scientific text that reads back to exactly the value.
std::string ExactScientific(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    return std::string(buffer, result.ptr);
}

} // namespace

QString NumberText(double value)
{
    if (const std::optional<QString> special = SpecialText(value))
        return *special;
    // The first 15 significant digits, correctly rounded.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // Rounded up to fifteen digits, the largest doubles would pass the largest one and read back as an infinity.
    std::string exact;
    if (std::fabs(value) > 1.797693134862315e308) {
        exact = ExactScientific(value);
        scientific = exact;
    }
    return Latin1(PlainDecimal(scientific, value < 0));
}

QString ExactNumberText(double value)
{
    if (const std::optional<QString> special = SpecialText(value))
        return *special;
    return Latin1(PlainDecimal(ExactScientific(value), value < 0));
}

QString NumberText(qint64 value)
{
    return QString::number(value);
}

std::optional<qint32> RoundFractionToInt32(double value)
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

std::optional<qint32> QuantityToSplit(QStringView text)
{
    // The blanks the leading-number rule skips, and no others: a vertical tab or a no-break space is not a blank
    // around a number there, so it is none here.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const QStringView digits = text.mid(begin, end - begin);
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return static_cast<qint32>(value);
}

} // namespace addonlib
