#include "accounts/stock_fields.h"

#include "addonlib/number_text.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace datatool {

namespace {

// Lengths are counted in characters as a user sees them, so a non-Latin description is not cut short by UTF-16
// surrogate pairs.
qsizetype CharacterCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

// Stock fields are single-line boxes in the accounts package; a line break would also split a line of the product
// cache file, which is one product per line.
bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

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
    const qsizetype length = CharacterCount(text);
    if (length > maxLength)
        return QStringLiteral("is %1 characters long; at most %2 are allowed").arg(length).arg(maxLength);
    return {};
}

} // namespace

const std::vector<StockField>& StockFields()
{
    static const std::vector<StockField> fields{
        {QStringLiteral("STOCK_CODE"), FieldKind::Code, 30},
        {QStringLiteral("DESCRIPTION"), FieldKind::Text, 60},
        {QStringLiteral("CUSTOM_1"), FieldKind::Text, 60},
        {QStringLiteral("CUSTOM_2"), FieldKind::Text, 60},
        {QStringLiteral("CUSTOM_3"), FieldKind::Text, 60},
        {QStringLiteral("QTY_IN_STOCK"), FieldKind::Number, 0},
        {QStringLiteral("QTY_ALLOCATED"), FieldKind::Number, 0},
        {QStringLiteral("QTY_REORDER_LEVEL"), FieldKind::Number, 0},
        {QStringLiteral("LAST_PURCHASE_PRICE"), FieldKind::Number, 0},
        {QStringLiteral("ITEM_TYPE"), FieldKind::ItemType, 0},
        {QStringLiteral("INACTIVE"), FieldKind::Flag, 0},
    };
    return fields;
}

int StockFieldIndex(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    const std::vector<StockField>& fields = StockFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (trimmed.compare(fields[i].name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString StockFieldNames()
{
    QStringList names;
    for (const StockField& field : StockFields())
        names << field.name;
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

FieldValue ParseFieldValue(const StockField& field, const QString& text)
{
    switch (field.kind) {
    case FieldKind::Code: {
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
    case FieldKind::Text:
        if (QString error = TextError(text, field.maxLength); !error.isEmpty())
            return {{}, error};
        return {text, {}};
    case FieldKind::Number: {
        if (text.trimmed().isEmpty())
            return {{}, QStringLiteral("is empty; give a number (0 for none)")};
        const std::optional<double> number = ParseNumber(text);
        if (!number)
            return {{},
                    QStringLiteral("\"%1\" is not a finite number (write it with a full stop, e.g. 12.5)").arg(text)};
        return {*number, {}};
    }
    case FieldKind::ItemType: {
        const QString type = text.trimmed().toUpper();
        if (type != u"STOCK" && type != u"NON-STOCK" && type != u"SERVICE")
            return {{}, QStringLiteral("\"%1\" is not an item type; use STOCK, NON-STOCK or SERVICE").arg(text)};
        return {type, {}};
    }
    case FieldKind::Flag: {
        const QString flag = text.trimmed().toUpper();
        if (flag != u"Y" && flag != u"N")
            return {{}, QStringLiteral("\"%1\" is not a flag; use Y or N").arg(text)};
        return {flag, {}};
    }
    }
    return {{}, QStringLiteral("has a kind the tool does not know")};
}

QVariant DefaultFieldValue(const StockField& field)
{
    switch (field.kind) {
    case FieldKind::Number:
        return 0.0;
    case FieldKind::ItemType:
        return QStringLiteral("STOCK");
    case FieldKind::Flag:
        return QStringLiteral("N");
    case FieldKind::Code:
    case FieldKind::Text:
        break;
    }
    return QString();
}

QString FieldText(const StockField& field, const QVariant& stored)
{
    if (field.kind == FieldKind::Number)
        return addonlib::ExactNumberText(stored.isNull() ? 0.0 : stored.toDouble());
    return stored.toString();
}

} // namespace datatool
