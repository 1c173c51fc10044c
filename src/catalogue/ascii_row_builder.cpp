/*
 * Builds four column texts for a split record straight from ASCII bytes. parse() takes a field
 * such as "12 x abc" apart and keeps the factor and child code, which splitsIntoItself() and the
 * shorter build() then use, so both need a parse() that returned true. build() writes all columns
 * into one reused buffer and returns views of it, which hold until the next build() on the same
 * object.
 */
#include "catalogue/ascii_row_builder.h"

#include "addonlib/number_text.h"

#include <QString>

#include <algorithm>

namespace catalogue {

namespace {

// A damaged or unusual company could bring a new factor on every record; the memory of them stays small.
constexpr std::size_t kFactorsRemembered = 4096;

// The ASCII characters QString::trimmed removes: tab, line feed, vertical tab, form feed, carriage return, blank.
constexpr bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsX(char c)
{
    // Only 'x' and 'X' become 'x' with the lower-case bit set.
    return (c | 0x20) == 'x';
}

// Returns a view of the caller's bytes, not a copy; text of blanks alone becomes empty.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

constexpr char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Upper-cases the bytes from `from` to the end of the buffer where they lie.
void UpperFrom(std::string& out, std::size_t from)
{
    for (std::size_t i = from; i < out.size(); ++i)
        out[i] = UpperAscii(out[i]);
}

void AppendUpper(std::string& out, std::string_view text)
{
    const std::size_t from = out.size();
    out.append(text);
    UpperFrom(out, from);
}

// CleanDescription: trimmed, every double quote replaced by two single quotes.
void AppendCleaned(std::string& out, std::string_view description)
{
    // Runs between quotes are copied whole: 6" pipe becomes 6'' pipe.
    std::string_view rest = Trimmed(description);
    for (std::size_t quote = rest.find('"'); quote != std::string_view::npos; quote = rest.find('"')) {
        out.append(rest.substr(0, quote));
        out.append("''");
        rest.remove_prefix(quote + 1);
    }
    out.append(rest);
}

} // namespace

// A quick first test, not a verdict: "xylo" passes here, but parse() refuses it because nothing
// stands before the x.
bool MayHoldSplitInfo(std::string_view field)
{
    return std::any_of(field.begin(), field.end(), IsX);
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

bool AsciiRowBuilder::parse(std::string_view field)
{
    const std::string_view text = Trimmed(field);
    // The first x divides the field, so "12 x box" gives the factor "12" and the child "BOX",
    // whose own x is left alone.
    const std::size_t x = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), IsX) - text.begin());
    if (x == 0 || x == text.size())
        return false;
    m_factor.clear();
    AppendUpper(m_factor, Trimmed(text.substr(0, x)));
    // After a refusal m_factor holds the refused text while m_child is still that of an earlier
    // field.
    if (!acceptsFactor())
        return false;
    m_child.clear();
    AppendUpper(m_child, Trimmed(text.substr(x + 1)));
    return true;
}

// The verdict is remembered by the factor's text, so a repeated factor skips the conversion to a
// number and back.
bool AsciiRowBuilder::acceptsFactor()
{
    const auto known = m_factors.find(m_factor);
    if (known != m_factors.end())
        return known->second;
    const QString factorText = QString::fromLatin1(m_factor.data(), static_cast<qsizetype>(m_factor.size()));
    const double factor = addonlib::Val(factorText);
    // The number must print back as the very same text; a factor written in another form is
    // refused.
    const bool accepted = factor > 0 && addonlib::NumberText(factor) == factorText;
    // Emptying the memory costs only repeated work, since a verdict depends on the text alone.
    if (m_factors.size() >= kFactorsRemembered)
        m_factors.clear();
    m_factors.emplace(m_factor, accepted);
    return accepted;
}

// m_child is already trimmed and upper-cased. Both ends are given to equal(), so codes of
// different length, "AB" and "ABC", do not match.
bool AsciiRowBuilder::splitsIntoItself(std::string_view parentCode) const
{
    const std::string_view code = Trimmed(parentCode);
    return std::equal(code.begin(), code.end(), m_child.begin(), m_child.end(),
                      [](char a, char b) { return UpperAscii(a) == UpperAscii(b); });
}

const std::array<std::string_view, 4>& AsciiRowBuilder::build(std::string_view parentCode,
                                                              std::string_view parentDescription,
                                                              std::optional<std::string_view> childDescription,
                                                              bool searchDescriptions)
{
    return build(parentCode, parentDescription, m_factor, m_child, childDescription, searchDescriptions);
}

// Code "A1", "Case", factor "12", child "B2" and "Bottle" give "A1 - Case (12 x B2)", "12", "B2 -
// Bottle" and "A1^CASE". No argument may point into an earlier result, because the buffer is
// refilled.
const std::array<std::string_view, 4>& AsciiRowBuilder::build(std::string_view parentCode,
                                                              std::string_view parentDescription,
                                                              std::string_view factor, std::string_view childCode,
                                                              std::optional<std::string_view> childDescription,
                                                              bool searchDescriptions)
{
    const std::string_view code = Trimmed(parentCode);
    m_text.clear();
    // Offsets, not views, are kept while the text grows, since an append may move the buffer. The
    // example above ends its columns at 19, 21, 32 and 39.
    std::array<std::size_t, 4> ends{};

    m_text.append(code);
    m_text.append(" - ");
    const std::size_t descriptionStart = m_text.size();
    AppendCleaned(m_text, parentDescription);
    const std::size_t descriptionEnd = m_text.size();
    m_text.append(" (");
    m_text.append(factor);
    m_text.append(" x ");
    m_text.append(childCode);
    m_text.push_back(')');
    ends[0] = m_text.size();

    m_text.append(factor);
    ends[1] = m_text.size();

    m_text.append(childCode);
    // No description leaves the bare child code; one that is present but empty still adds the
    // dash.
    if (childDescription) {
        m_text.append(" - ");
        AppendCleaned(m_text, *childDescription);
    }
    ends[2] = m_text.size();

    // The code is copied as it stands; only the description after the '^' is upper-cased. Without
    // the description search the column is just "A1^".
    m_text.append(code);
    m_text.push_back('^');
    if (searchDescriptions) {
        // The cleaned description is copied from earlier in the same buffer; append copes with that.
        const std::size_t from = m_text.size();
        m_text.append(m_text, descriptionStart, descriptionEnd - descriptionStart);
        UpperFrom(m_text, from);
    }
    ends[3] = m_text.size();

    // Taken after the last append, so the views point at the buffer's final place.
    const std::string_view text(m_text);
    std::size_t begin = 0;
    for (std::size_t column = 0; column < 4; ++column) {
        m_columns[column] = text.substr(begin, ends[column] - begin);
        begin = ends[column];
    }
    return m_columns;
}

} // namespace catalogue
