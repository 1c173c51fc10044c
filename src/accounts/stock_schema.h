#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string>

// The layout of the company data, described once: the store's tables and their CHECKs are written from it, the
// object model's stock record fields are its stock fields, and the data tool checks a value against the same limits
// and choices before it stores it. Lengths are counted in characters as SQLite's length() counts them (Unicode code
// points, addonlib::CharacterCount) wherever a length is checked.
namespace accounts {

enum class StockFieldKind {
    Code,   // the record's key: text, not empty, no blanks; unique without regard to letter case
    Text,   // one line of text up to the field's limit
    Number, // a finite real number
    Choice  // one of the field's choices
};

struct StockFieldInfo
{
    const char* name;
    StockFieldKind kind;
    int maxLength = 0; // Code and Text: at most this many characters; 0 otherwise
    // Choice: the texts allowed, in the order messages list them; unused places are null.
    std::array<const char*, 3> choices{};
    // What a new record gets when the field is not given: a text, "0" for a number, one of the choices.
    const char* defaultValue = "";
    // Choice: what a value of the field is called in messages ("an item type").
    const char* choiceNoun = nullptr;

    constexpr bool isNumber() const { return kind == StockFieldKind::Number; }
};

// The fields of a stock record, in table order. They are the only names that ever reach the text of an SQL
// statement: a name from outside is looked up here first, so a value can never become part of a statement.
inline constexpr std::array<StockFieldInfo, 11> kStockFields{{
    {"STOCK_CODE", StockFieldKind::Code, 30},
    {"DESCRIPTION", StockFieldKind::Text, 60},
    {"CUSTOM_1", StockFieldKind::Text, 60},
    {"CUSTOM_2", StockFieldKind::Text, 60},
    {"CUSTOM_3", StockFieldKind::Text, 60},
    {"QTY_IN_STOCK", StockFieldKind::Number, 0, {}, "0"},
    {"QTY_ALLOCATED", StockFieldKind::Number, 0, {}, "0"},
    {"QTY_REORDER_LEVEL", StockFieldKind::Number, 0, {}, "0"},
    {"LAST_PURCHASE_PRICE", StockFieldKind::Number, 0, {}, "0"},
    {"ITEM_TYPE", StockFieldKind::Choice, 0, {"STOCK", "NON-STOCK", "SERVICE"}, "STOCK", "an item type"},
    {"INACTIVE", StockFieldKind::Choice, 0, {"Y", "N"}, "N", "a flag"},
}};
inline constexpr int kCodeField = 0;

// The limits of a posting's texts and of a user name.
inline constexpr int kReferenceLength = 30;
inline constexpr int kDetailsLength = 60;
inline constexpr int kUserNameLength = 30;

// The index in kStockFields of the name (letter case ignored), or empty for a name the stock record does not have.
std::optional<int> StockFieldIndex(QStringView name);

// The choices of a field as messages list them: "STOCK, NON-STOCK or SERVICE".
QString ChoiceList(const StockFieldInfo& field);

// The statements that make the tables of the current layout, with every CHECK.
std::string CreateSchemaSql();

} // namespace accounts
