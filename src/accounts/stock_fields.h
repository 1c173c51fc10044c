#pragma once

#include "accounts/stock_schema.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

// The checks a value given for a stock field must pass before it is stored: the limits and choices of the field as
// kStockFields describes them, made up front so that a bad value is reported with its field (and its CSV line)
// instead of being turned down half-way through a change.
namespace accounts {

// The field a name given by the user names (letter case and surrounding blanks ignored), or empty.
std::optional<int> StockFieldNamed(QStringView given);
// The names, comma-separated, for messages that list what is allowed.
QString StockFieldNames();

// True when the text holds a line break, tab or other control character: stock fields, company and user names are
// single-line boxes in the accounts package, and a line break would also split a line of the product cache file.
bool HasControlCharacter(QStringView text);

// A value checked for its field: the value to store, or why the text cannot be stored.
struct FieldValue
{
    QVariant value;
    QString error; // says what is wrong, without the field's name (the caller names it)
    bool ok() const { return error.isEmpty(); }
};

// Checks a text given for the field (from a CSV cell or a FIELD=VALUE argument) and converts it to the value stored.
FieldValue ParseFieldValue(const StockFieldInfo& field, const QString& text);
// The value a new record gets for a field not given.
QVariant DefaultFieldValue(const StockFieldInfo& field);
// A stored value as text, in the form ParseFieldValue reads back to exactly the same value.
QString FieldText(const StockFieldInfo& field, const QVariant& stored);

// A finite number from a whole text (blanks around allowed, full stop as the decimal point whatever the locale); empty
// for anything else, including an empty text, "1,5", "12abc", "inf" and "nan".
std::optional<double> ParseNumber(QStringView text);

} // namespace accounts
