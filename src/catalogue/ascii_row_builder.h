#pragma once

// The rules of ParseSplitInfo, SplitsIntoItself and BuildProductRow worked directly on the UTF-8 bytes of a stock
// record, for records whose texts are plain ASCII, as nearly all are. A load reads a million records; turning each
// field into a QString and every row back into UTF-8 for the table and the cache cost more than reading them. For
// ASCII texts the rules give exactly what the QString forms give (letter case and blanks are ASCII there); texts with
// other characters go through the QString forms.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace catalogue {

// False when the field cannot hold split information because it holds no x or X: no further look is needed. The
// bytes of a character beyond ASCII are never an x in UTF-8.
bool MayHoldSplitInfo(std::string_view field);

bool IsAscii(std::string_view text);

class AsciiRowBuilder
{
public:
    // The split information of an ASCII field, as ParseSplitInfo accepts it; false when the record is not splittable.
    bool parse(std::string_view field);
    // Of the field parse accepted last.
    std::string_view factorText() const { return m_factor; }
    std::string_view childCode() const { return m_child; }
    // SplitsIntoItself for the ASCII stock code of the record parse accepted last.
    bool splitsIntoItself(std::string_view parentCode) const;

    // The row BuildProductRow makes of the ASCII texts and the field parse accepted last: FromText, Factor, ToText and
    // SearchKey, in UTF-8. The views last until the next build.
    const std::array<std::string_view, 4>& build(std::string_view parentCode, std::string_view parentDescription,
                                                 std::optional<std::string_view> childDescription,
                                                 bool searchDescriptions);
    // The same for a field parse accepted earlier, with the factor and child code it gave then.
    const std::array<std::string_view, 4>& build(std::string_view parentCode, std::string_view parentDescription,
                                                 std::string_view factor, std::string_view childCode,
                                                 std::optional<std::string_view> childDescription,
                                                 bool searchDescriptions);

private:
    bool acceptsFactor();

    std::string m_factor;
    std::string m_child;
    std::string m_text;
    std::array<std::string_view, 4> m_columns;
    // The factors seen so far and whether the number rules accept them: a company uses a handful of factors, and the
    // rules work on QString.
    std::unordered_map<std::string, bool> m_factors;
};

} // namespace catalogue
