#pragma once

// The rules that decide which stock records are splittable and how their rows read, worked on the UTF-8 texts of a
// record. They are the only form of the rules: the loads use them on the bytes they read, and the QString functions
// of product_catalogue.h hand their texts to them. Blanks are trimmed and descriptions upper-cased as QString does
// (QChar::isSpace, QString::toUpper), whatever the letters; stock codes are folded in the letters a to z only, as the
// company data folds them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace catalogue {

// False when the field cannot hold split information because it holds no x or X: no further look is needed. The
// bytes of a character beyond ASCII are never an x in UTF-8.
bool MayHoldSplitInfo(std::string_view field);

// The text without the blanks QString::trimmed removes at either end. The text must be valid UTF-8.
std::string_view TrimmedUtf8(std::string_view text);

// The text itself when it is valid UTF-8, else the UTF-8 of what QString reads it as (each bad byte a replacement
// character), written to fixed: the rules work on valid UTF-8 only.
std::string_view ValidUtf8(std::string_view text, std::string& fixed);

// The upper case of UTF-8 text as QString::toUpper gives it, appended to out: ASCII by itself, every other character
// by QString once and then from what it gave.
class UpperCaser
{
public:
    UpperCaser();
    ~UpperCaser();
    UpperCaser(UpperCaser&&) noexcept;
    UpperCaser& operator=(UpperCaser&&) noexcept;

    // The text must not lie in out.
    void append(std::string& out, std::string_view text);

private:
    struct Short
    {
        std::uint8_t size = 0; // 0: not asked yet
        std::array<char, 7> bytes{};
    };
    void appendCharacter(std::string& out, char32_t character);

    // Characters below U+0800 (two bytes in UTF-8: the accented Latin, Greek and Cyrillic letters), made when first
    // met; the others and any longer upper case in the map.
    std::unique_ptr<std::array<Short, 0x800>> m_short;
    std::unordered_map<char32_t, std::string> m_other;
};

class RowBuilder
{
public:
    // The split information of a field (valid UTF-8); false when the record is not splittable.
    bool parse(std::string_view field);
    // Of the field parse accepted last.
    std::string_view factorText() const { return m_factor; }
    std::string_view childCode() const { return m_child; }
    // True when the child of the field parse accepted last is the record's own stock code: splitting it would take
    // units out and put more of them back in, making stock from nothing.
    bool splitsIntoItself(std::string_view parentCode) const;

    // The row of the record and the field parse accepted last: FromText, Factor, ToText and SearchKey, in UTF-8.
    // parentCode and parentDescription are the record's STOCK_CODE and DESCRIPTION as stored; childDescription is
    // the child record's DESCRIPTION when a record with the child code exists. The views last until the next build.
    const std::array<std::string_view, 4>& build(std::string_view parentCode, std::string_view parentDescription,
                                                 std::optional<std::string_view> childDescription,
                                                 bool searchDescriptions);
    // The same for a field parse accepted earlier, with the factor and child code it gave then.
    const std::array<std::string_view, 4>& build(std::string_view parentCode, std::string_view parentDescription,
                                                 std::string_view factor, std::string_view childCode,
                                                 std::optional<std::string_view> childDescription,
                                                 bool searchDescriptions);
    // The length of the parent code at the start of FromText of the row built last.
    std::size_t parentCodeSize() const { return m_parentCodeSize; }

private:
    bool acceptsFactor();

    std::string m_factor;
    std::string m_child;
    std::string m_text;
    std::string m_description;
    std::array<std::string_view, 4> m_columns;
    std::size_t m_parentCodeSize = 0;
    UpperCaser m_upper;
    // The factors seen so far and whether the number rules accept them: a company uses a handful of factors, and the
    // rules work on QString.
    std::unordered_map<std::string, bool> m_factors;
};

// The description as the columns hold it, appended to out: trimmed, every double quote replaced by two single
// quotes (the cache file encloses every column in double quotes, so no description may bring one in).
void AppendCleanDescription(std::string& out, std::string_view description);

// True when the two stock codes (valid UTF-8) name the same record to the company data.
bool IsSameStockCodeUtf8(std::string_view a, std::string_view b);

} // namespace catalogue
