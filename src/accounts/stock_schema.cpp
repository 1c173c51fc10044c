/*
 * Builds the text that other code works from out of the constant table kStockFields: the SQL that
 * creates the company tables, the position of a field found by its name, and the list of choices
 * shown in messages. CreateSchemaSql gets each stock column from StockColumnSql, so limits,
 * defaults and choices end up as literal text inside the CHECK and DEFAULT clauses. Nothing here
 * opens a database or keeps state between calls.
 */
#include "accounts/stock_schema.h"

#include <QStringList>

namespace accounts {

namespace {

// One column of the stock table, with the checks its description asks for.
std::string StockColumnSql(const StockFieldInfo& field)
{
    const std::string name = field.name;
    switch (field.kind) {
    case StockFieldKind::Code:
        // NOCASE stands on the column, so UNIQUE uses it too: "abc" is refused beside "ABC".
        // SQLite folds only the ASCII letters this way.
        return name + " TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK(length(" + name + ") BETWEEN 1 AND " +
               std::to_string(field.maxLength) + ")";
    case StockFieldKind::Text:
        // The default goes between quotes as it stands, so a default in kStockFields must not hold
        // an apostrophe.
        return name + " TEXT NOT NULL DEFAULT '" + field.defaultValue + "' CHECK(length(" + name +
               ") <= " + std::to_string(field.maxLength) + ")";
    case StockFieldKind::Number:
        // Unquoted, so "0" becomes a numeric literal. There is no range CHECK: the table takes
        // negative quantities.
        return name + " REAL NOT NULL DEFAULT " + field.defaultValue;
    case StockFieldKind::Choice: {
        std::string allowed;
        for (const char* choice : field.choices) {
            if (choice == nullptr)
                continue;
            // The separator depends on the text so far, not on the index, so null places leave no
            // stray comma: INACTIVE gives 'Y', 'N'.
            if (!allowed.empty())
                allowed += ", ";
            allowed += std::string("'") + choice + "'";
        }
        // IN compares exactly here, as the column has no NOCASE: 'stock' is refused, which is why
        // ParseFieldValue makes a choice upper case first.
        return name + " TEXT NOT NULL DEFAULT '" + field.defaultValue + "' CHECK(" + name + " IN (" + allowed + "))";
    }
    }
    return name;
}

} // namespace

std::optional<int> StockFieldIndex(QStringView name)
{
    // Every record asks for its fields by name, mostly spelt as the table spells them: that spelling is found first,
    // and a name of another length is never compared letter by letter.
    for (int i = 0; i < static_cast<int>(kStockFields.size()); ++i) {
        const QLatin1StringView field(kStockFields[static_cast<size_t>(i)].name);
        if (name.size() == field.size() && name == field)
            return i;
    }
    for (int i = 0; i < static_cast<int>(kStockFields.size()); ++i) {
        const QLatin1StringView field(kStockFields[static_cast<size_t>(i)].name);
        if (name.size() == field.size() && name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

QString ChoiceList(const StockFieldInfo& field)
{
    QStringList choices;
    for (const char* choice : field.choices) {
        if (choice != nullptr)
            choices << QString::fromLatin1(choice);
    }
    // Must come before takeLast, which needs a list that is not empty.
    if (choices.size() < 2)
        return choices.join(QString());
    const QString last = choices.takeLast();
    return choices.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

std::string CreateSchemaSql()
{
    static_assert(kStockFields[kCodeField].kind == StockFieldKind::Code, "the first stock field is the key");
    const std::string codeLength = std::to_string(kStockFields[kCodeField].maxLength);

    std::string stock = "CREATE TABLE stock(\n    RECORD_NUMBER INTEGER PRIMARY KEY";
    // The comma leads each column because RECORD_NUMBER always precedes it; the last column then
    // needs no special case.
    for (const StockFieldInfo& field : kStockFields)
        stock += ",\n    " + StockColumnSql(field);
    stock += ");\n";

    // Without IF NOT EXISTS, running this where one of the tables exists is an error. The NOCASE
    // indexes on REFERENCE and DETAILS help only comparisons that also ask for NOCASE, since those
    // columns compare exactly by default.
    return "CREATE TABLE company(\n"
           "    KEY TEXT PRIMARY KEY NOT NULL,\n"
           "    VALUE TEXT);\n" +
           stock +
           "CREATE TABLE stock_tran(\n"
           "    TRAN_NUMBER INTEGER PRIMARY KEY,\n"
           "    STOCK_CODE TEXT NOT NULL COLLATE NOCASE CHECK(length(STOCK_CODE) BETWEEN 1 AND " +
           codeLength +
           "),\n"
           "    TYPE INTEGER NOT NULL CHECK(TYPE IN (1, 2)),\n"
           "    DATE TEXT NOT NULL,\n"
           "    QUANTITY REAL NOT NULL CHECK(QUANTITY > 0),\n"
           "    COST_PRICE REAL CHECK(COST_PRICE IS NULL OR COST_PRICE >= 0),\n"
           "    REFERENCE TEXT NOT NULL DEFAULT '' CHECK(length(REFERENCE) <= " +
           std::to_string(kReferenceLength) +
           "),\n"
           "    DETAILS TEXT NOT NULL DEFAULT '' CHECK(length(DETAILS) <= " +
           std::to_string(kDetailsLength) +
           "),\n"
           "    USER_NAME TEXT NOT NULL DEFAULT '',\n"
           "    POSTED_AT TEXT NOT NULL);\n"
           "CREATE INDEX stock_tran_stock_code ON stock_tran(STOCK_CODE);\n"
           "CREATE INDEX stock_tran_reference ON stock_tran(REFERENCE COLLATE NOCASE);\n"
           "CREATE INDEX stock_tran_details ON stock_tran(DETAILS COLLATE NOCASE);\n"
           "CREATE TABLE users(\n"
           "    USER_NAME TEXT PRIMARY KEY NOT NULL COLLATE NOCASE CHECK(length(USER_NAME) BETWEEN 1 AND " +
           std::to_string(kUserNameLength) +
           "),\n"
           "    PASSWORD_HASH TEXT NOT NULL);\n";
}

} // namespace accounts
