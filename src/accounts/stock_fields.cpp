#include "accounts/stock_fields.h"

#include "addonlib/number_text.h"
#include "addonlib/text_services.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace accounts {

namespace {

// A byte order mark is invisible wherever it stands; anywhere but the very start of a file it is part of the text,
// and a code "\uFEFFEACH" would look like EACH in every list while naming another record.
bool HasByteOrderMark(const QString& text)
{
    return text.contains(QChar(0xFEFF));
}

QString TextError(const QString& text, int maxLength)
{
    if (HasControlCharacter(text))
        return QStringLiteral("contains a line break, tab or other control character; stock fields hold one line");
    if (HasByteOrderMark(text))
        return QStringLiteral("contains an invisible byte order mark (U+FEFF), which only the very start of a file "
                              "may hold; remove it");
    // Counted as the company data counts it, so a non-Latin description is not cut short by UTF-16 surrogate pairs.
    const qsizetype length = addonlib::CharacterCount(text);
    if (length > maxLength)
        return QStringLiteral("is %1 characters long; at most %2 are allowed").arg(length).arg(maxLength);
    return {};
}

} // namespace

bool HasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

std::optional<int> StockFieldNamed(QStringView given)
{
    return StockFieldIndex(given.trimmed());
}

QString StockFieldNames()
{
    QStringList names;
    for (const StockFieldInfo& field : kStockFields)
        names << QString::fromLatin1(field.name);
    return names.join(QStringLiteral(", "));
}

std::optional<double> ParseNumber(QStringView text)
{
    QByteArray bytes = text.trimmed().toLatin1();
    // from_chars does not take a plus sign, which people do write ("+5").
    if (bytes.startsWith('+') && !bytes.startsWith("+-") && !bytes.startsWith("++"))
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    double value = 0;
    const char* const end = bytes.constData() + bytes.size();
    const std::from_chars_result result = std::from_chars(bytes.constData(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

FieldValue ParseFieldValue(const StockFieldInfo& field, const QString& text)
{
    switch (field.kind) {
    case StockFieldKind::Code: {
        const QString code = text.trimmed();
        if (code.isEmpty())
            return {{}, QStringLiteral("is empty; every stock record needs a stock code")};
        if (QString error = TextError(code, field.maxLength); !error.isEmpty())
            return {{}, error};
        // The accounts package takes no blanks in a stock code; and a code holding " - " would read, in a product
        // text, as a shorter code followed by a description.
        if (std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.isSpace(); }))
            return {
                {},
                QStringLiteral("\"%1\" contains a blank; stock codes have no blanks (use - or _ instead)").arg(code)};
        return {code, {}};
    }
    case StockFieldKind::Text:
        if (QString error = TextError(text, field.maxLength); !error.isEmpty())
            return {{}, error};
        return {text, {}};
    case StockFieldKind::Number: {
        if (text.trimmed().isEmpty())
            return {{}, QStringLiteral("is empty; give a number (0 for none)")};
        const std::optional<double> number = ParseNumber(text);
        if (!number)
            return {{},
                    QStringLiteral("\"%1\" is not a finite number (write it with a full stop, e.g. 12.5)").arg(text)};
        return {*number, {}};
    }
    case StockFieldKind::Choice: {
        const QString choice = text.trimmed().toUpper();
        for (const char* allowed : field.choices) {
            if (allowed != nullptr && choice == QLatin1StringView(allowed))
                return {choice, {}};
        }
        return {{},
                QStringLiteral("\"%1\" is not %2; use %3")
                    .arg(text, QLatin1StringView(field.choiceNoun), ChoiceList(field))};
    }
    }
    return {{}, QStringLiteral("has a kind the tool does not know")};
}

QVariant DefaultFieldValue(const StockFieldInfo& field)
{
    if (field.isNumber())
        return 0.0;
    return QString::fromLatin1(field.defaultValue);
}

QString FieldText(const StockFieldInfo& field, const QVariant& stored)
{
    if (field.isNumber())
        return addonlib::ExactNumberText(stored.isNull() ? 0.0 : stored.toDouble());
    return stored.toString();
}

} // namespace accounts
