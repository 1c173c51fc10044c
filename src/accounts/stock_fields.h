#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

// The fields of a stock record as the tool reads and writes them, and the checks a value must pass before it is
// stored. The checks are the store's own rules, made here up front so that a bad value is reported with its field
// (and its CSV line) instead of being turned down half-way through a change.
namespace datatool {

enum class FieldKind {
    Code,     // STOCK_CODE: the record's key
    Text,     // free text with a length limit
    Number,   // a finite real number
    ItemType, // "STOCK", "NON-STOCK" or "SERVICE"
    Flag      // "Y" or "N"
};

struct StockField
{
    QString name;
    FieldKind kind;
    int maxLength; // for Code and Text; 0 otherwise
};

// All stock record fields, in the order the tool shows and exports them.
const std::vector<StockField>& StockFields();
// Index into StockFields() of the field with this name (letter case and surrounding blanks ignored), or -1.
int StockFieldIndex(QStringView name);
// The names, comma-separated, for messages that list what is allowed.
QString StockFieldNames();

inline constexpr int kCodeField = 0;

// A value checked for its field: the value to store, or why the text cannot be stored.
struct FieldValue
{
    QVariant value;
    QString error; // says what is wrong, without the field's name (the caller names it)
    bool ok() const { return error.isEmpty(); }
};

// Checks a text given for the field (from a CSV cell or a FIELD=VALUE argument) and converts it to the value stored.
FieldValue ParseFieldValue(const StockField& field, const QString& text);
// The value a new record gets for a field not given.
QVariant DefaultFieldValue(const StockField& field);
// A stored value as text, in the form ParseFieldValue reads back to exactly the same value.
QString FieldText(const StockField& field, const QVariant& stored);

// A finite number from a whole text (blanks around allowed, full stop as the decimal point whatever the locale); empty
// for anything else, including an empty text, "1,5", "12abc", "inf" and "nan".
std::optional<double> ParseNumber(QStringView text);

} // namespace datatool
