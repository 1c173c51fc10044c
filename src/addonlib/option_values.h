#pragma once

#include <QString>

#include <array>
#include <cstddef>

namespace addonlib {

// The option values of a company, by the numbers under which they are stored ("Option6" in the settings). Every
// reader and writer names them here, never by a bare number.
enum class Option : int {
    SplitInfoField = 1,      // the stock record field of the split text: "CUSTOM_1", "CUSTOM_2" or "CUSTOM_3"
    CacheProducts = 2,       // flag: the product list is taken from the cache file at start
    SearchDescriptions = 3,  // flag: descriptions are searched as well as stock codes
    MinimumSearchLength = 4, // one digit: a search runs from this many typed characters on
    CachedProductCount = 5,  // the number of products in the cache file
    SplitNumber = 6,         // the last split sequence number, 1 to 999; stored alone by whoever takes a number
    CalculateCost = 7,       // flag: the child's cost price is derived from the parent's
    SignInChecked = 8,       // flag: the last product load opened the data through a checked sign-in
    UseFreeStock = 9,        // flag: Auto Split works on the free stock (in stock less allocated)
    UseReorderLevel = 10,    // flag: Auto Split tops children up to their reorder level instead of zero
    SplitThroughChains = 11, // flag: Auto Split first tops a short parent up from its own parent, up the chain
};

inline constexpr std::array<Option, 11> kAllOptions{
    Option::SplitInfoField,     Option::CacheProducts,   Option::SearchDescriptions, Option::MinimumSearchLength,
    Option::CachedProductCount, Option::SplitNumber,     Option::CalculateCost,      Option::SignInChecked,
    Option::UseFreeStock,       Option::UseReorderLevel, Option::SplitThroughChains};

// The number the option is stored under.
constexpr int OptionNumber(Option option)
{
    return static_cast<int>(option);
}

// The option values, one text each, empty when none is stored: flags hold "Y" or "N", numbers decimal digits.
class OptionArray
{
public:
    QString& operator[](Option option) { return m_values[slot(option)]; }
    const QString& operator[](Option option) const { return m_values[slot(option)]; }

    // Every option empty.
    void clear() { m_values.fill(QString()); }

    // The texts in the order of their numbers.
    auto begin() const { return m_values.begin(); }
    auto end() const { return m_values.end(); }

    friend bool operator==(const OptionArray&, const OptionArray&) = default;

private:
    static constexpr std::size_t slot(Option option) { return static_cast<std::size_t>(OptionNumber(option) - 1); }

    std::array<QString, kAllOptions.size()> m_values;
};

// True only for the exact text "Y".
inline bool IsSet(const QString& flag)
{
    return flag == QLatin1String("Y");
}

} // namespace addonlib
