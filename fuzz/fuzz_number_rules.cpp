// The number rules: the leading-number rule of every text read as a number, the one number-to-text rule of every
// text shown or posted, the whole-number rounding, the quantity rule and the price text of the derived cost.
//
// Input: read as a text for the rules that read texts; its first eight bytes are also taken as a double, its ninth
// as a number of decimals.

#include "fuzz_check.h"

#include "accounts/sdo_link.h"
#include "addonlib/number_text.h"

#include <cmath>
#include <cstring>
#include <limits>

using fuzzing::Require;

namespace {

int SignificantDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return static_cast<int>(digits.size());
}

// "-12.5", "0.0003", "100000": a sign only for a negative number, digits, at most one full stop between digits, no
// leading zero before other digits and no trailing fractional zero.
bool IsPlainDecimal(const QString& text)
{
    const QStringView body = text.startsWith(u'-') ? QStringView(text).mid(1) : QStringView(text);
    if (body.isEmpty() || body.front() == u'.' || body.back() == u'.')
        return false;
    qsizetype stops = 0;
    for (const QChar c : body) {
        if (c == u'.')
            ++stops;
        else if (c < u'0' || c > u'9')
            return false;
    }
    if (stops > 1 || (body.size() > 1 && body.front() == u'0' && body.at(1) != u'.'))
        return false;
    return stops == 0 || body.back() != u'0';
}

void CheckNumberText(double value)
{
    const QString text = addonlib::NumberText(value);
    const QString detail = QStringLiteral("%1 written \"%2\"").arg(value, 0, 'g', 17).arg(text);
    if (!std::isfinite(value)) {
        Require(text == u"inf" || text == u"-inf" || text == u"nan", "a value that is no number has its word", detail);
        return;
    }
    Require(IsPlainDecimal(text), "the text is a plain decimal", detail);
    // Beyond the largest double rounded to fifteen digits, the digits needed to stay in range.
    if (std::fabs(value) <= 1.797693134862315e308)
        Require(SignificantDigits(text) <= 15, "the text has at most 15 significant digits", detail);
    const double back = addonlib::Val(text);
    Require(std::fabs(back - value) <= std::fabs(value) * 1e-14, "the text reads back to the value", detail);
    Require(addonlib::NumberText(back) == text, "the text read back is written the same", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const QString text = fuzzing::Text(fuzzing::Bytes(data, size));

    const double read = addonlib::Val(text);
    Require(!std::isnan(read), "the leading-number rule never gives NaN", text);
    CheckNumberText(read);

    double raw = 0;
    if (size >= sizeof raw) {
        std::memcpy(&raw, data, sizeof raw);
        CheckNumberText(raw);
    }

    for (const double value : {read, raw}) {
        const std::optional<qint32> rounded = addonlib::RoundToInt32(value);
        if (rounded) {
            Require(std::fabs(*rounded - value) <= 0.5, "rounding moves at most half a unit",
                    QString::number(value, 'g', 17));
            if (std::fabs(*rounded - value) == 0.5)
                Require(*rounded % 2 == 0, "a half rounds to the even neighbour", QString::number(value, 'g', 17));
        } else {
            Require(!std::isfinite(value) || std::fabs(value) > 2147483647.0, "a value in range is rounded",
                    QString::number(value, 'g', 17));
        }
    }

    // Digits only; and what they say, the leading-number rule reads the same.
    if (const std::optional<qint32> quantity = addonlib::QuantityToSplit(text)) {
        Require(*quantity >= 1, "a quantity to split is at least 1", text);
        for (const QChar c : text.trimmed())
            Require(c >= u'0' && c <= u'9', "a quantity to split is digits only", text);
        Require(addonlib::Val(text) == *quantity, "a quantity reads as its digits", text);
    }

    // The price text of a derived cost: exactly the company's decimals, within half a unit of the last of them of
    // the value's first fifteen digits.
    if (size > sizeof raw && std::isfinite(raw) && std::fabs(raw) < 1e15) {
        const int decimals = data[sizeof raw] % 11;
        const QString price = accounts::RoundedDecimalText(raw, decimals);
        const QString detail =
            QStringLiteral("%1 to %2 decimals: \"%3\"").arg(raw, 0, 'g', 17).arg(decimals).arg(price);
        const qsizetype stop = price.indexOf(u'.');
        Require(decimals == 0 ? stop < 0 : stop >= 0 && price.size() - stop - 1 == decimals,
                "the price text has the company's decimals", detail);
        const double unit = std::pow(10.0, -decimals);
        Require(std::fabs(addonlib::Val(price) - raw) <= unit / 2 * (1 + 1e-9) + std::fabs(raw) * 1e-14,
                "the price text is within half a unit of the value", detail);
    }
    return 0;
}
