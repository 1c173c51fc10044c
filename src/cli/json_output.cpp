#include "cli/json_output.h"

#include "cli/option_names.h"

#include "addonlib/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace cli::json {

namespace {

// True when one of the eight bytes may need escaping (a quote, a backslash or a control character); a byte that
// does not is never taken for one.
bool MayNeedEscaping(std::uint64_t bytes)
{
    // Multiplying this by a byte value repeats the value in all eight bytes: times 0x22, the
    // quote, it gives 0x2222222222222222.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    // Taking 1 from a zero byte borrows and sets its high bit; the mask with ~v drops bytes whose
    // high bit was set before. A borrow can also mark the byte above, which does no harm, as the
    // caller only asks whether there was a hit at all.
    const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
    // The same test against 0x20: 0x1F gives 0xFF, a hit, and 0x41 gives 0x21, none. For 0xC3, a
    // byte of an accented letter, the difference 0xA3 has the high bit set, but ~bytes clears it,
    // so such text needs no escaping.
    const std::uint64_t belowBlank = (bytes - kOnes * 0x20) & ~bytes & kHighBits;
    // The exclusive or turns each byte equal to the quote or the backslash into zero, which the
    // zero test then finds.
    return (hasZeroByte(bytes ^ (kOnes * '"')) | hasZeroByte(bytes ^ (kOnes * '\\')) | belowBlank) != 0;
}

// A JSON string from UTF-8: quotes, backslashes and control characters escaped, everything else as it is. The
// documents are built in std::string, whose small appends cost a fraction of a QByteArray's, and the text is
// looked at eight bytes at a time: a product list is mostly text that needs no escaping.
void AppendEscaped(std::string& out, std::string_view utf8)
{
    const char* plain = utf8.data();
    const char* at = plain;
    const char* const end = utf8.data() + utf8.size();
    while (at != end) {
        std::uint64_t bytes = 0;
        if (end - at >= 8 && (std::memcpy(&bytes, at, 8), !MayNeedEscaping(bytes))) {
            at += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            ++at;
            continue;
        }
        // The bytes since the last escape go in as one piece.
        out.append(plain, at);
        plain = ++at;
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        }
    }
    out.append(plain, end);
}

void AppendString(std::string& out, std::string_view utf8)
{
    out += '"';
    AppendEscaped(out, utf8);
    out += '"';
}

void AppendString(std::string& out, const catalogue::Utf8Text& utf8)
{
    out += '"';
    for (const std::string_view piece : utf8.pieces())
        AppendEscaped(out, piece);
    out += '"';
}

void AppendString(std::string& out, const QString& text)
{
    // Kept in a named variable, because the view passed on points into its bytes.
    const QByteArray utf8 = text.toUtf8();
    AppendString(out, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// Keeps a missing text apart from an empty one: the first becomes null, the second a pair of
// quotes. Text can be any type that AppendString takes.
template <class Text> void AppendOptionalString(std::string& out, const std::optional<Text>& text)
{
    if (text)
        AppendString(out, *text);
    else
        out += "null";
}

void AppendInteger(std::string& out, qint64 value)
{
    // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr);
}

// A JSON number in the add-on's plain decimal form; null for what no JSON number can hold.
void AppendNumber(std::string& out, const std::optional<double>& value)
{
    // JSON has no way to write infinity or a value that is not a number.
    if (!value || !std::isfinite(*value))
        out += "null";
    else
        out += addonlib::NumberText(*value).toStdString();
}

// True for the plain decimals the number rules write ("12", "0.5"), which JSON reads as they are.
bool IsPlainDecimal(std::string_view text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && digit(text[i]))
        ++i;
    // At least one digit must come first, and a zero may only stand alone before the point, as
    // JSON demands: "0" and "0.5" pass, ".5" and "012" do not. A sign fails here too.
    if (i == 0 || (text[0] == '0' && i > 1))
        return false;
    if (i == text.size())
        return true;
    // After the whole part only a point with something behind it will do, so "5." and "1e3" are
    // turned away.
    if (text[i] != '.' || i + 1 == text.size())
        return false;
    for (++i; i < text.size(); ++i) {
        if (!digit(text[i]))
            return false;
    }
    return true;
}

// The key of every member after the first, which the object's opening writes with its brace.
void AppendKey(std::string& out, std::string_view key)
{
    // The key goes in without escaping, so it must hold no quote, backslash or control character.
    out += ",\"";
    out += key;
    out += "\":";
}

// What ArrayWriter gathers before it writes: large enough that writing costs little per element.
constexpr std::size_t kBufferBytes = 64 * 1024;

} // namespace

ArrayWriter::ArrayWriter(std::ostream& out)
    : m_out(out)
{
    // The buffer is written only after an element has taken it to the limit, so it runs over by
    // part of that element. The extra room lets elements of up to about 1 KB do so without a new
    // allocation.
    m_buffer.reserve(kBufferBytes + 1024);
}

ArrayWriter::~ArrayWriter()
{
    // After finish the buffer is empty and this writes nothing.
    flushBuffer();
}

void ArrayWriter::add(std::string_view element)
{
    // The separator goes before the element, so there is never a comma after the last one.
    // Elements a and b come out as "[", "a,", "b" and "]", each on its own line.
    m_buffer += m_count++ == 0 ? "[\n" : ",\n";
    m_buffer += element;
    if (m_buffer.size() >= kBufferBytes)
        flushBuffer();
}

void ArrayWriter::finish()
{
    // With no element added the opening bracket has not been written yet, so both brackets are
    // written here.
    m_buffer += m_count == 0 ? "[]\n" : "\n]\n";
    flushBuffer();
    m_out.flush();
}

void ArrayWriter::flushBuffer()
{
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
}

std::string ProductJson(const catalogue::ProductRowTable& table, qint32 r)
{
    using catalogue::Column;
    const std::string_view factor = table.utf8(r, Column::Factor).whole();
    std::string out;
    out.reserve(160 + 2 * (table.utf8(r, Column::FromText).size() + table.utf8(r, Column::SearchKey).size()));
    out += "{\"row\":";
    AppendInteger(out, r);
    using Key = std::pair<std::string_view, Column>;
    for (const auto& [key, column] : {Key{"from_text", Column::FromText}, Key{"factor", Column::Factor},
                                      Key{"to_text", Column::ToText}, Key{"search_key", Column::SearchKey}}) {
        AppendKey(out, key);
        AppendString(out, table.utf8(r, column));
    }
    const std::optional<catalogue::RowCodeViews> codes = table.codes(r);
    AppendKey(out, "parent");
    AppendOptionalString(out, codes ? std::optional<std::string_view>(codes->parent) : std::nullopt);
    AppendKey(out, "child");
    AppendOptionalString(out, codes ? std::optional<std::string_view>(codes->child) : std::nullopt);
    AppendKey(out, "factor_value");
    // A factor the product table accepted is written by the number rules already; reading it back and writing it
    // again would give the same text at many times the cost.
    if (IsPlainDecimal(factor)) {
        out += factor;
    } else {
        const double value = table.factor(r);
        AppendNumber(out, value > 0 ? std::optional<double>(value) : std::nullopt);
    }
    out += '}';
    return out;
}

QJsonObject MessageObject(const ReportedMessage& message)
{
    // QJsonObject keeps its keys sorted, so the printed order is icon, text, title. Scripts have
    // to go by the key, as with the other objects built this way.
    return QJsonObject{
        {QStringLiteral("title"), message.title},
        {QStringLiteral("text"), message.text},
        {QStringLiteral("icon"), IconName(message.icon)},
    };
}

QJsonArray MessagesArray(const std::vector<ReportedMessage>& messages)
{
    // Keeps the order in which the messages were reported; without messages the result is an empty
    // array, not null.
    QJsonArray array;
    for (const ReportedMessage& message : messages)
        array.append(MessageObject(message));
    return array;
}

QJsonObject LogObject(const split::LogRow& row)
{
    return QJsonObject{
        {QStringLiteral("qty"), row.qty},
        {QStringLiteral("from_product"), row.fromProduct},
        {QStringLiteral("child_qty"), row.childQty},
        {QStringLiteral("to_product"), row.toProduct},
    };
}

QJsonArray LogArray(const std::vector<split::LogRow>& rows)
{
    QJsonArray array;
    for (const split::LogRow& row : rows)
        array.append(LogObject(row));
    return array;
}

QJsonObject PlanObject(const split::PlanRow& row)
{
    return QJsonObject{
        {QStringLiteral("parent"), row.parent},
        {QStringLiteral("parent_qty"), row.parentQty},
        {QStringLiteral("child"), row.child},
        {QStringLiteral("child_qty"), row.childQty},
        {QStringLiteral("child_level_before"), row.childLevelBefore},
        {QStringLiteral("child_level_after"), row.childLevelAfter},
        // The plan row (from 1) of the split a step of a chain feeds.
        {QStringLiteral("via"), row.via ? QJsonValue(*row.via) : QJsonValue(QJsonValue::Null)},
    };
}

namespace {

// These names are printed for scripts to compare with, so changing one changes the output format.
// There is no default case, which lets a compiler warn when a new value has no name; such a value
// would print as an empty string.
QString FoundName(split::RecoveredPair::Found found)
{
    switch (found) {
    case split::RecoveredPair::Found::NothingPosted:
        return QStringLiteral("nothing-posted");
    case split::RecoveredPair::Found::OutOnly:
        return QStringLiteral("adjustment-out-only");
    case split::RecoveredPair::Found::Complete:
        return QStringLiteral("complete");
    case split::RecoveredPair::Found::Reversed:
        return QStringLiteral("reversed");
    }
    return {};
}

// The names are fixed output just like those above, and differ in form from the enumerators:
// PostedIn prints as "post-adjustment-in".
QString ActionName(split::RecoveredPair::Action action)
{
    switch (action) {
    case split::RecoveredPair::Action::None:
        return QStringLiteral("none");
    case split::RecoveredPair::Action::PostedIn:
        return QStringLiteral("post-adjustment-in");
    case split::RecoveredPair::Action::PostedReversal:
        return QStringLiteral("post-reversal");
    case split::RecoveredPair::Action::ReversalRefused:
        return QStringLiteral("reversal-refused");
    case split::RecoveredPair::Action::Unfinished:
        return QStringLiteral("unfinished");
    }
    return {};
}

} // namespace

QJsonObject RecoveredObject(const split::RecoveredPair& pair)
{
    // Puts the fields of the pair's record and the result of the recovery side by side in one flat
    // object.
    return QJsonObject{
        {QStringLiteral("reference"), pair.record.reference},
        {QStringLiteral("parent"), pair.record.parentCode},
        {QStringLiteral("parent_qty"), pair.record.parentQty},
        {QStringLiteral("child"), pair.record.childCode},
        {QStringLiteral("child_qty"), pair.record.childQty},
        {QStringLiteral("found"), FoundName(pair.found)},
        {QStringLiteral("action"), ActionName(pair.action)},
        {QStringLiteral("closed"), pair.closed},
        {QStringLiteral("reason"), pair.reason},
        {QStringLiteral("text"), pair.text},
    };
}

QJsonArray RecoveredArray(const std::vector<split::RecoveredPair>& pairs)
{
    QJsonArray array;
    for (const split::RecoveredPair& pair : pairs)
        array.append(RecoveredObject(pair));
    return array;
}

// Keeps the keys in the order written here, unlike the objects built with QJsonObject. Missing
// values are written as null, so each pair has the same ten keys.
std::string HistoryJson(const split::HistoryPair& pair)
{
    std::string out;
    out.reserve(256);
    out += "{\"pair\":";
    AppendInteger(out, pair.pair);
    AppendKey(out, "reference");
    AppendString(out, pair.reference);
    AppendKey(out, "date");
    AppendString(out, split::IsoDateText(pair.date));
    AppendKey(out, "parent");
    AppendString(out, pair.parent);
    AppendKey(out, "parent_qty");
    AppendNumber(out, pair.parentQty);
    AppendKey(out, "child");
    AppendOptionalString(out, pair.hasChild() ? std::optional<QString>(pair.child) : std::nullopt);
    AppendKey(out, "child_qty");
    // Goes by its own optional value, while the child code above and the cost price below depend
    // on hasChild.
    AppendNumber(out, pair.childQty);
    AppendKey(out, "cost_price");
    AppendNumber(out, pair.hasChild() ? pair.costPrice : std::nullopt);
    AppendKey(out, "state");
    AppendString(out, split::PairStateName(pair.state));
    AppendKey(out, "undone_by");
    // The number of another pair, written as a JSON number like "pair", so the two can be compared
    // directly.
    if (pair.undoneBy)
        AppendInteger(out, *pair.undoneBy);
    else
        out += "null";
    out += '}';
    return out;
}

QJsonObject SplitResult(const std::vector<ReportedMessage>& messages, const std::vector<split::LogRow>& log,
                        const QString& status)
{
    return QJsonObject{
        {QStringLiteral("messages"), MessagesArray(messages)},
        {QStringLiteral("log"), LogArray(log)},
        {QStringLiteral("status"), status},
    };
}

QJsonObject OptionsObject(const addonlib::OptionArray& options)
{
    QJsonObject object;
    // The replacement works on a copy of the name, so the name table keeps its hyphens:
    // "min-length" there is "min_length" here.
    for (const OptionName& option : OptionNames())
        object.insert(QString(option.name).replace(u'-', u'_'), options[option.option]);
    return object;
}

void Print(std::ostream& out, const QJsonDocument& document)
{
    // The whole document is built in memory before it is written, which is why long lists go
    // through ArrayWriter instead.
    const QByteArray text = document.toJson(QJsonDocument::Indented);
    out.write(text.constData(), static_cast<std::streamsize>(text.size()));
    out.flush();
}

namespace {

// A JSON string escaped as QJsonDocument escapes it: the short escapes for the usual control characters, \u00xx
// for the others, UTF-8 for everything else, and \uxxxx for half a surrogate pair, which has no UTF-8.
void AppendAsQtEscapes(std::string& out, const QString& text)
{
    constexpr std::string_view kHex = "0123456789abcdef";
    const auto appendHex = [&](char16_t unit, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out += kHex[(unit >> shift) & 0xf];
    };
    out += '"';
    const auto* at = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = at + text.size();
    while (at != end) {
        const char16_t unit = *at++;
        if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
            out += static_cast<char>(unit);
        } else if (unit < 0x80) {
            out += '\\';
            switch (unit) {
            case u'"':
            case u'\\':
                out += static_cast<char>(unit);
                break;
            case u'\b':
                out += 'b';
                break;
            case u'\f':
                out += 'f';
                break;
            case u'\n':
                out += 'n';
                break;
            case u'\r':
                out += 'r';
                break;
            case u'\t':
                out += 't';
                break;
            default:
                out += "u00";
                appendHex(unit, 2);
            }
        } else if (unit < 0x800) {
            out += static_cast<char>(0xc0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            out += static_cast<char>(0xe0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            const char32_t point = QChar::surrogateToUcs4(unit, *at++);
            out += static_cast<char>(0xf0 | (point >> 18));
            out += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (point & 0x3f));
        } else {
            out += "\\u";
            appendHex(unit, 4);
        }
    }
    out += '"';
}

// One planned split as an element of the plan, a member of the document: indented two levels, its members in
// QJsonObject's order (by name) as PlanObject would have them.
void AppendPlanElement(std::string& out, const split::PlanRow& row)
{
    const auto key = [&](std::string_view name) {
        out += ",\n            \"";
        out += name;
        out += "\": ";
    };
    out += "        {\n            \"child\": ";
    AppendAsQtEscapes(out, row.child);
    key("child_level_after");
    AppendInteger(out, row.childLevelAfter);
    key("child_level_before");
    AppendInteger(out, row.childLevelBefore);
    key("child_qty");
    AppendInteger(out, row.childQty);
    key("parent");
    AppendAsQtEscapes(out, row.parent);
    key("parent_qty");
    AppendInteger(out, row.parentQty);
    key("via");
    if (row.via)
        AppendInteger(out, *row.via);
    else
        out += "null";
    out += "\n        }";
}

// A member of an object as Print writes it inside the document, one level in, without the comma or line end that
// follow it.
QByteArray IndentedMember(const QString& key, const QJsonValue& value)
{
    const QByteArray alone = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Indented);
    // "{\n" + the member + "\n}\n"
    return alone.mid(2, alone.size() - 5);
}

} // namespace

void PrintWithPlan(std::ostream& out, const QJsonObject& object, const std::vector<split::PlanRow>& plan)
{
    const QString planKey = QStringLiteral("plan");
    std::string buffer;
    buffer.reserve(kBufferBytes + 1024);
    const auto flush = [&] {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
    };
    buffer += '{';
    bool first = true;
    const auto nextMember = [&] {
        buffer += first ? "\n" : ",\n";
        first = false;
    };
    const auto writePlan = [&] {
        nextMember();
        buffer += "    \"plan\": [\n";
        for (std::size_t i = 0; i < plan.size(); ++i) {
            if (i > 0)
                buffer += ",\n";
            AppendPlanElement(buffer, plan[i]);
            if (buffer.size() >= kBufferBytes)
                flush();
        }
        buffer += plan.empty() ? "    ]" : "\n    ]";
    };
    // The members go in QJsonObject's order, by name; "plan" takes its place among them.
    bool planWritten = false;
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member.key() == planKey)
            continue;
        if (!planWritten && planKey < member.key()) {
            writePlan();
            planWritten = true;
        }
        nextMember();
        const QByteArray text = IndentedMember(member.key(), member.value());
        buffer.append(text.constData(), static_cast<std::size_t>(text.size()));
    }
    if (!planWritten)
        writePlan();
    buffer += "\n}\n";
    flush();
    out.flush();
}

} // namespace cli::json
