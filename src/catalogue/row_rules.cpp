#include "catalogue/row_rules.h"

#include "addonlib/number_text.h"
#include "catalogue/utf8_text.h"

#include <QChar>
#include <QString>

#include <algorithm>

namespace catalogue {

namespace {

// A damaged or unusual company could bring a new factor on every record, or a new letter; the memory of them stays
// small.
constexpr std::size_t kFactorsRemembered = 4096;
constexpr std::size_t kCharactersRemembered = 4096;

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

constexpr bool IsAsciiByte(char c)
{
    return (static_cast<unsigned char>(c) & 0x80) == 0;
}

constexpr bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character of valid UTF-8 that begins at text[0], and its length in bytes.
char32_t Decode(std::string_view text, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    const char32_t lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead < 0xE0) {
        length = 2;
        return (lead & 0x1F) << 6 | (byte(1) & 0x3F);
    }
    if (lead < 0xF0) {
        length = 3;
        return (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    }
    length = 4;
    return (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

// The length of the blank at the front of the text, or 0.
std::size_t BlankAtFront(std::string_view text)
{
    if (IsAsciiByte(text.front()))
        return IsBlank(text.front()) ? 1 : 0;
    std::size_t length = 0;
    const char32_t character = Decode(text, length);
    return QChar::isSpace(character) ? length : 0;
}

std::size_t BlankAtBack(std::string_view text)
{
    if (IsAsciiByte(text.back()))
        return IsBlank(text.back()) ? 1 : 0;
    std::size_t begin = text.size() - 1;
    while (begin > 0 && IsContinuation(text[begin]))
        --begin;
    std::size_t length = 0;
    const char32_t character = Decode(text.substr(begin), length);
    return QChar::isSpace(character) ? length : 0;
}

constexpr char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The letters a to z upper-cased, as the company data folds codes.
void AppendUpperAscii(std::string& out, std::string_view text)
{
    const std::size_t at = out.size();
    out.resize(at + text.size());
    std::transform(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at), UpperAscii);
}

} // namespace

bool MayHoldSplitInfo(std::string_view field)
{
    return std::any_of(field.begin(), field.end(), IsX);
}

std::string_view TrimmedUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t blank = BlankAtFront(text);
        if (blank == 0)
            break;
        text.remove_prefix(blank);
    }
    while (!text.empty()) {
        const std::size_t blank = BlankAtBack(text);
        if (blank == 0)
            break;
        text.remove_suffix(blank);
    }
    return text;
}

std::string_view ValidUtf8(std::string_view text, std::string& fixed)
{
    if (IsValidUtf8(text))
        return text;
    fixed.clear();
    AppendUtf8(fixed, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return fixed;
}

UpperCaser::UpperCaser() = default;
UpperCaser::~UpperCaser() = default;
UpperCaser::UpperCaser(UpperCaser&&) noexcept = default;
UpperCaser& UpperCaser::operator=(UpperCaser&&) noexcept = default;

void UpperCaser::append(std::string& out, std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        // The ASCII between two other characters at once.
        const std::size_t ascii = static_cast<std::size_t>(
            std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), IsAsciiByte) - text.begin());
        AppendUpperAscii(out, text.substr(at, ascii - at));
        at = ascii;
        if (at == text.size())
            break;
        std::size_t length = 0;
        const char32_t character = Decode(text.substr(at), length);
        appendCharacter(out, character);
        at += length;
    }
}

void UpperCaser::appendCharacter(std::string& out, char32_t character)
{
    if (character < 0x800) {
        if (!m_short)
            m_short = std::make_unique<std::array<Short, 0x800>>();
        Short& known = (*m_short)[character];
        if (known.size != 0) {
            out.append(known.bytes.data(), known.size);
            return;
        }
    } else if (const auto found = m_other.find(character); found != m_other.end()) {
        out.append(found->second);
        return;
    }
    // QString's upper case of a character does not depend on the characters around it.
    std::string upper;
    AppendUtf8(upper, QString::fromUcs4(&character, 1).toUpper());
    out.append(upper);
    if (character < 0x800 && upper.size() <= Short{}.bytes.size()) {
        Short& known = (*m_short)[character];
        std::copy(upper.begin(), upper.end(), known.bytes.begin());
        known.size = static_cast<std::uint8_t>(upper.size());
        return;
    }
    if (m_other.size() >= kCharactersRemembered)
        m_other.clear();
    m_other.emplace(character, std::move(upper));
}

void AppendCleanDescription(std::string& out, std::string_view description)
{
    std::string_view rest = TrimmedUtf8(description);
    for (std::size_t quote = rest.find('"'); quote != std::string_view::npos; quote = rest.find('"')) {
        out.append(rest.substr(0, quote));
        out.append("''");
        rest.remove_prefix(quote + 1);
    }
    out.append(rest);
}

bool IsSameStockCodeUtf8(std::string_view a, std::string_view b)
{
    // Folding a to z changes no length, so the same record has the same bytes in the same number.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

bool RowBuilder::parse(std::string_view field)
{
    // Every stock record passes through here and most hold no split information, so the refusals come before any
    // text is built.
    const std::string_view text = TrimmedUtf8(field);
    const auto x = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), IsX) - text.begin());
    // Only the first X separates, and at least one character must stand before it; later ones belong to the child
    // code ("6X6X" is 6 of "6X").
    if (x == 0 || x == text.size())
        return false;
    // The factor must be a positive number written exactly as the number rules write it back: "12" and "0.5" pass,
    // "012", "12.0", "+12", "1E2" and "12 PCS" (which all read as a number) do not. The number rules write only
    // ASCII, and no other character upper-cases to a digit or a point.
    const std::string_view factor = TrimmedUtf8(text.substr(0, x));
    if (!std::all_of(factor.begin(), factor.end(), IsAsciiByte))
        return false;
    m_factor.clear();
    AppendUpperAscii(m_factor, factor);
    if (!acceptsFactor())
        return false;
    // Upper-cased as the look-up folds codes, the letters a to z only: a child "café" then finds the record "café",
    // which a full upper case "CAFÉ" would never find.
    m_child.clear();
    AppendUpperAscii(m_child, TrimmedUtf8(text.substr(x + 1)));
    return true;
}

bool RowBuilder::acceptsFactor()
{
    const auto known = m_factors.find(m_factor);
    if (known != m_factors.end())
        return known->second;
    const QString factorText = QString::fromLatin1(m_factor.data(), static_cast<qsizetype>(m_factor.size()));
    const double factor = addonlib::Val(factorText);
    const bool accepted = factor > 0 && addonlib::NumberText(factor) == factorText;
    if (m_factors.size() >= kFactorsRemembered)
        m_factors.clear();
    m_factors.emplace(m_factor, accepted);
    return accepted;
}

bool RowBuilder::splitsIntoItself(std::string_view parentCode) const
{
    return IsSameStockCodeUtf8(TrimmedUtf8(parentCode), m_child);
}

const std::array<std::string_view, 4>& RowBuilder::build(std::string_view parentCode,
                                                         std::string_view parentDescription,
                                                         std::optional<std::string_view> childDescription,
                                                         bool searchDescriptions)
{
    return build(parentCode, parentDescription, m_factor, m_child, childDescription, searchDescriptions);
}

const std::array<std::string_view, 4>&
RowBuilder::build(std::string_view parentCode, std::string_view parentDescription, std::string_view factor,
                  std::string_view childCode, std::optional<std::string_view> childDescription, bool searchDescriptions)
{
    const std::string_view code = TrimmedUtf8(parentCode);
    m_parentCodeSize = code.size();
    m_text.clear();
    std::array<std::size_t, 4> ends{};

    // FromText: "CASE12 - Case of 12 widgets (12 x EACH)".
    m_text.append(code);
    m_text.append(" - ");
    const std::size_t descriptionStart = m_text.size();
    AppendCleanDescription(m_text, parentDescription);
    const std::size_t descriptionEnd = m_text.size();
    m_text.append(" (");
    m_text.append(factor);
    m_text.append(" x ");
    m_text.append(childCode);
    m_text.push_back(')');
    ends[0] = m_text.size();

    m_text.append(factor);
    ends[1] = m_text.size();

    // ToText: "EACH - Single widget", or the bare child code.
    m_text.append(childCode);
    if (childDescription) {
        m_text.append(" - ");
        AppendCleanDescription(m_text, *childDescription);
    }
    ends[2] = m_text.size();

    // SearchKey: "CASE12^CASE OF 12 WIDGETS", or "CASE12^".
    m_text.append(code);
    m_text.push_back('^');
    if (searchDescriptions) {
        // Upper-cased from a copy: the text it lies in grows meanwhile.
        m_description.assign(m_text, descriptionStart, descriptionEnd - descriptionStart);
        m_upper.append(m_text, m_description);
    }
    ends[3] = m_text.size();

    const std::string_view text(m_text);
    std::size_t begin = 0;
    for (std::size_t column = 0; column < 4; ++column) {
        m_columns[column] = text.substr(begin, ends[column] - begin);
        begin = ends[column];
    }
    return m_columns;
}

} // namespace catalogue
