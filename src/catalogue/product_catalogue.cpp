/*
 * Keeps the product rows as compact UTF-8 and turns them back into column texts and stock codes.
 * An appended row puts its three column texts into one shared buffer, its search key into the key
 * index, and a small record of offsets into the row list, with a larger record on the side when
 * the small one cannot hold it. Reads go the other way: a row number leads to its offsets, and
 * these to views into the buffer and the index. Row numbers start at 1 and must name the same row
 * in the list and the index, so both have to grow and shrink together. Rows built by RowBuilder
 * store only the description of their FromText; the rest is put together from the other columns
 * when asked for.
 */
#include "catalogue/product_catalogue.h"

#include "addonlib/number_text.h"
#include "catalogue/row_rules.h"
#include "catalogue/utf8_text.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace catalogue {

namespace {

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

std::size_t Utf8Text::size() const
{
    std::size_t bytes = 0;
    for (const std::string_view piece : pieces())
        bytes += piece.size();
    return bytes;
}

// Only for a text of at most one piece, such as a SearchKey. The assertion is checked in debug
// builds only; elsewhere a text of several pieces would give just its first.
std::string_view Utf8Text::whole() const
{
    Q_ASSERT(m_count <= 1);
    return m_pieces[0];
}

void Utf8Text::appendTo(std::string& out) const
{
    for (const std::string_view piece : pieces())
        out.append(piece);
}

void Utf8Text::appendTo(QByteArray& out) const
{
    for (const std::string_view piece : pieces())
        out.append(piece.data(), static_cast<qsizetype>(piece.size()));
}

std::string Utf8Text::str() const
{
    std::string out;
    // Sized for the sum of the pieces, so appending them does not reallocate.
    out.reserve(size());
    appendTo(out);
    return out;
}

QString Utf8Text::toString() const
{
    if (m_count <= 1)
        return Text(m_pieces[0]);
    // Several pieces are joined first, so the decoding to UTF-16 runs once over the whole text.
    return Text(str());
}

// Compares without joining the pieces: each must begin what is left of bytes and is then cut off
// it. The pieces "A1" and " - " equal "A1 - ", while "A1 - X" leaves "X" over and so differs.
bool operator==(const Utf8Text& text, std::string_view bytes)
{
    for (const std::string_view piece : text.pieces()) {
        if (!bytes.starts_with(piece))
            return false;
        bytes.remove_prefix(piece.size());
    }
    return bytes.empty();
}

std::optional<SplitInfo> ParseSplitInfo(const QString& fieldText)
{
    RowBuilder builder;
    if (!builder.parse(fieldText.toStdString()))
        return std::nullopt;
    // Copied into QStrings, so the result does not depend on the builder, which ends with this
    // call.
    return SplitInfo{Text(builder.factorText()), Text(builder.childCode())};
}

// Only the parent code is trimmed here; the child code is compared as SplitInfo holds it.
bool SplitsIntoItself(const QString& parentCode, const SplitInfo& info)
{
    return IsSameStockCodeUtf8(TrimmedUtf8(parentCode.toStdString()), info.childCode.toStdString());
}

QString CleanDescription(const QString& description)
{
    std::string cleaned;
    AppendCleanDescription(cleaned, description.toStdString());
    return Text(cleaned);
}

ProductRow BuildProductRow(const QString& parentCode, const QString& parentDescription, const SplitInfo& info,
                           const std::optional<QString>& childDescription, bool searchDescriptions)
{
    RowBuilder builder;
    // Held in a named string because the view given to build() looks into it. A missing
    // description stays nullopt and so remains distinct from an empty one.
    const std::optional<std::string> child =
        childDescription ? std::optional<std::string>(childDescription->toStdString()) : std::nullopt;
    const std::array<std::string_view, 4>& columns =
        builder.build(parentCode.toStdString(), parentDescription.toStdString(), info.factorText.toStdString(),
                      info.childCode.toStdString(), child ? std::optional<std::string_view>(*child) : std::nullopt,
                      searchDescriptions);
    return {Text(columns[0]), Text(columns[1]), Text(columns[2]), Text(columns[3])};
}

namespace {

// The text operations the codes of a row need, alike for the UTF-16 columns of a ProductRow and the UTF-8 columns of
// the table: the separators are ASCII, which no byte of a longer UTF-8 sequence can be taken for, so both find the
// same codes.
qsizetype Find(QStringView text, QStringView what, qsizetype from)
{
    return text.indexOf(what, from);
}
qsizetype Find(std::string_view text, std::string_view what, qsizetype from)
{
    const std::size_t at = text.find(what, static_cast<std::size_t>(from));
    // Gives -1 for not found, as QStringView::indexOf does, so the loops in FindCodes can test
    // both kinds of text with >= 0.
    return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}
qsizetype Size(QStringView text)
{
    return text.size();
}
qsizetype Size(std::string_view text)
{
    return static_cast<qsizetype>(text.size());
}
QStringView Left(QStringView text, qsizetype n)
{
    return text.left(n);
}
std::string_view Left(std::string_view text, qsizetype n)
{
    return text.substr(0, static_cast<std::size_t>(n));
}
QStringView Mid(QStringView text, qsizetype from)
{
    return text.mid(from);
}
std::string_view Mid(std::string_view text, qsizetype from)
{
    // The start is clamped because std::string_view::substr throws when it lies beyond the end;
    // here that gives an empty view.
    return text.substr(std::min(text.size(), static_cast<std::size_t>(from)));
}
bool StartsWith(QStringView text, QStringView what)
{
    return text.startsWith(what);
}
bool StartsWith(std::string_view text, std::string_view what)
{
    return text.starts_with(what);
}
bool EndsWith(QStringView text, QStringView what)
{
    return text.endsWith(what);
}
bool EndsWith(std::string_view text, std::string_view what)
{
    return text.ends_with(what);
}

// The fixed texts between the parts of a row, once per character type, so that FindCodes can be
// written a single time for both views.
template <class View> struct CodeTexts;
template <> struct CodeTexts<QStringView>
{
    static constexpr QStringView separator{u" - "}, caret{u"^"}, open{u" ("}, times{u" x "}, close{u")"};
};
template <> struct CodeTexts<std::string_view>
{
    static constexpr std::string_view separator{" - "}, caret{"^"}, open{" ("}, times{" x "}, close{")"};
};

// The parent and child codes within the columns, as CodesOfRow describes them.
template <class View>
std::optional<std::pair<View, View>> FindCodes(View fromText, View factor, View toText, View searchKey)
{
    using Texts = CodeTexts<View>;
    // SearchKey begins with the parent code and "^"; a "^" inside the code is told apart by what follows the code
    // in FromText, which is " - " only after the whole code.
    std::optional<View> parent;
    // With the code "A^1" the key begins "A^1^". The first caret gives "A", but FromText goes on
    // with "^1 - " there, so it is passed over; the second gives "A^1", which " - " follows, and
    // the search ends.
    for (qsizetype caret = Find(searchKey, Texts::caret, 0); caret >= 0;
         caret = Find(searchKey, Texts::caret, caret + 1)) {
        const View candidate = Left(searchKey, caret);
        if (StartsWith(fromText, candidate) && StartsWith(Mid(fromText, caret), Texts::separator)) {
            parent = candidate;
            break;
        }
    }
    // An empty code, from a key that begins with "^", counts as no code found.
    if (!parent || Size(*parent) == 0)
        return std::nullopt;

    // FromText ends " (" factor " x " child ")" and ToText is the child code alone or the code, " - " and the
    // child's description; the code that makes both hold is the child's.
    // Auto Split asks this of every row it scans, so the tail is compared piece by piece rather than built.
    const qsizetype descriptionStart = Size(*parent) + Size(Texts::separator);
    const auto fits = [&](View child) {
        const qsizetype tail = Size(Texts::open) + Size(factor) + Size(Texts::times) + Size(child) + Size(Texts::close);
        // The length test keeps the tail from overlapping the parent code and its separator, which
        // a match from the end alone would not notice.
        if (Size(fromText) < descriptionStart + tail || !EndsWith(fromText, Texts::close))
            return false;
        // Works backwards from the closing bracket, cutting off child, " x " and factor in turn;
        // what is left must end in " (".
        View rest = Left(fromText, Size(fromText) - Size(Texts::close));
        for (const View piece : {child, Texts::times, factor}) {
            if (!EndsWith(rest, piece))
                return false;
            rest = Left(rest, Size(rest) - Size(piece));
        }
        return EndsWith(rest, Texts::open);
    };
    // A child code may itself contain " - ", so each separator is tried from the left. For ToText
    // "B - 2 - Box" and a FromText ending " x B - 2)", the candidate "B" fails and "B - 2" fits.
    for (qsizetype at = Find(toText, Texts::separator, 0); at >= 0; at = Find(toText, Texts::separator, at + 1)) {
        if (fits(Left(toText, at)))
            return std::pair{*parent, Left(toText, at)};
    }
    // No separator gave a fit, so the whole ToText is tried as the code, which is the case of a
    // child without a description.
    if (fits(toText))
        return std::pair{*parent, toText};
    return std::nullopt;
}

} // namespace

std::optional<RowCodes> CodesOfRow(const ProductRow& row)
{
    const std::optional<std::pair<QStringView, QStringView>> codes =
        FindCodes<QStringView>(row.FromText, row.Factor, row.ToText, row.SearchKey);
    if (!codes)
        return std::nullopt;
    return RowCodes{codes->first.toString(), codes->second.toString()};
}

std::optional<RowCodeViews> CodesOfRow(const ProductRowTable& table, qint32 r)
{
    return table.codes(r);
}

// Gives views into the table's own memory, so they must not be kept across a change to the table.
// Rows with stored code lengths are answered by cutting prefixes; for the others the codes are
// searched for in the texts.
std::optional<RowCodeViews> ProductRowTable::codes(qint32 r) const
{
    if (r < 1 || r > filledRows())
        return std::nullopt;
    const Spans spans = spansOf(r);
    // The stored first piece of a made row is only the description, so its parent code has to come
    // from the search key.
    if (spans.made)
        return RowCodeViews{keyCode(r, spans), piece(spans, 2).substr(0, spans.childCode)};
    if (spans.hasCodes)
        return RowCodeViews{piece(spans, 0).substr(0, spans.parentCode), piece(spans, 2).substr(0, spans.childCode)};
    const std::optional<std::pair<std::string_view, std::string_view>> found = FindCodes<std::string_view>(
        piece(spans, 0), piece(spans, 1), piece(spans, 2), utf8(r, Column::SearchKey).whole());
    if (!found)
        return std::nullopt;
    return RowCodeViews{found->first, found->second};
}

// The same codes as copies of their own, for callers that keep them while the table changes.
std::optional<RowCodes> ProductRowTable::codesText(qint32 r) const
{
    const std::optional<RowCodeViews> views = codes(r);
    if (!views)
        return std::nullopt;
    return RowCodes{Text(views->parent), Text(views->child)};
}

// Worked out from the column's text at each call; the table stores no number.
double ProductRowTable::factor(qint32 r) const
{
    return addonlib::Val(text(r, Column::Factor));
}

QString CountText(qint64 count)
{
    // Each form is a whole sentence, so a translation can word them separately. Zero takes the
    // plural: "There are 0 Splittable Products".
    return count == 1 ? QCoreApplication::translate("catalogue", "There is %1 Splittable Product").arg(count)
                      : QCoreApplication::translate("catalogue", "There are %1 Splittable Products").arg(count);
}

ProductRowTable::ProductRowTable()
    : ProductRowTable(0)
{}

ProductRowTable::ProductRowTable(qint32 allocatedRows)
    : m_allocated(std::max<qint32>(allocatedRows, 0))
{}

namespace {

// The length of "r^" at the start of entry r of the keys.
std::size_t KeyPrefixBytes(qint32 r)
{
    std::size_t digits = 1;
    for (qint32 rest = r; rest >= 10; rest /= 10)
        ++digits;
    return digits + 1;
}

} // namespace

// Brings both kinds of record into one form, in which column c runs from bounds[2c] to bounds[2c +
// 1], counted from base. The row number is not checked here, so callers must pass one from 1 to
// filledRows().
ProductRowTable::Spans ProductRowTable::spansOf(qint32 r) const
{
    const Place& place = m_rows[static_cast<std::size_t>(r - 1)];
    Spans spans;
    // In a short record the parentCode byte is also a marker. With kLong in it, base is an index
    // into m_long and not an offset into the text.
    if (place.parentCode == kLong) {
        const LongPlace& full = m_long[place.base];
        spans.base = full.base;
        spans.bounds = full.bounds;
        spans.hasCodes = full.parentCode != kNoCode;
        spans.made = full.made;
        spans.parentCode = full.parentCode;
        spans.childCode = full.childCode;
        return spans;
    }
    spans.base = place.base;
    // The first bound is not stored, as it is 0 in a short record; appendSpans sends a row where
    // it is not to the long form.
    for (std::size_t i = 0; i < place.ends.size(); ++i)
        spans.bounds[i + 1] = place.ends[i];
    // A short record has no flag for made: one that holds code lengths is a made row by
    // definition. appendContiguous keeps to this by giving rows with codes but a whole FromText a
    // long record.
    spans.hasCodes = place.parentCode != kTextsOnly;
    spans.made = spans.hasCodes;
    spans.parentCode = place.parentCode;
    spans.childCode = place.childCode;
    return spans;
}

// For row 12 with the entry "12^A1^..." and a parent code of 2 bytes, skips the 3 bytes of "12^"
// and gives "A1".
std::string_view ProductRowTable::keyCode(qint32 r, const Spans& spans) const
{
    return m_keys.entryBytes(r).substr(KeyPrefixBytes(r), spans.parentCode);
}

// Gives views, not copies, which hold only while the table is unchanged. A row number out of range
// gives an empty text.
Utf8Text ProductRowTable::utf8(qint32 r, Column column) const
{
    if (r < 1 || r > filledRows())
        return {};
    if (column == Column::SearchKey)
        return Utf8Text(m_keys.entryBytes(r).substr(KeyPrefixBytes(r)));
    const Spans spans = spansOf(r);
    const auto c = static_cast<std::size_t>(column);
    if (column != Column::FromText || !spans.made)
        return Utf8Text(piece(spans, c));
    // Eight pieces in the order of the full text: "A1", " - ", "Crate", " (", "12", " x ", "B2",
    // ")" read "A1 - Crate (12 x B2)". The description is piece 0 of the row, and the child code
    // is the start of its ToText.
    Utf8Text text(keyCode(r, spans));
    text.add(" - ");
    text.add(piece(spans, 0));
    text.add(" (");
    text.add(piece(spans, 1));
    text.add(" x ");
    text.add(piece(spans, 2).substr(0, spans.childCode));
    text.add(")");
    return text;
}

void ProductRowTable::appendLong(std::size_t base, const std::array<std::uint32_t, 6>& bounds, std::size_t parentCode,
                                 std::size_t childCode, bool made)
{
    Place& place = m_rows.emplace_back();
    // Taken before the long record is added, so the present size is the index that record will
    // get.
    place.base = static_cast<std::uint32_t>(m_long.size());
    place.parentCode = kLong;
    LongPlace& full = m_long.emplace_back();
    full.base = base;
    full.bounds = bounds;
    full.parentCode = static_cast<std::uint16_t>(parentCode);
    full.childCode = static_cast<std::uint16_t>(childCode);
    full.made = made;
}

// Finishes a row whose three texts already lie one after the other at the end of m_text. ends[0]
// is where they begin and ends[1] to ends[3] where each stops; without values, the codes are left
// to be searched for later.
void ProductRowTable::appendContiguous(const std::array<std::size_t, 4>& ends, std::string_view searchKey,
                                       const RowValues* values, bool made)
{
    if (ends[3] > kLargestText || m_long.size() >= kLargestText) {
        // The texts were appended before this test, so they are taken off again. Neither key nor
        // record has been added yet, and the table is left with the rows it had.
        m_text.truncate(static_cast<qsizetype>(ends[0]));
        throw std::length_error("the product table's texts exceed 4 GiB");
    }
    std::array<std::uint32_t, 6> bounds{};
    // Each column begins where the one before it ends: ends of 100, 106, 108 and 115 become the
    // bounds 0, 6, 6, 8, 8, 15.
    for (std::size_t c = 0; c < 3; ++c) {
        bounds[2 * c] = static_cast<std::uint32_t>(ends[c] - ends[0]);
        bounds[2 * c + 1] = static_cast<std::uint32_t>(ends[c + 1] - ends[0]);
    }
    // A code longer than the lengths kept (no stock code is) is read from the texts instead.
    const bool keepCodes = values != nullptr && values->parentCodeBytes < kNoCode && values->childCodeBytes < kNoCode;
    m_keys.appendValidUtf8(searchKey);
    // The short form with codes needs offsets and code lengths that fit its narrow fields, and a
    // made row, since spansOf takes every short record with codes for one.
    if (keepCodes && bounds[5] <= kLargestPlace && values->parentCodeBytes < kLong && values->childCodeBytes <= 0xFF &&
        made) {
        Place& place = m_rows.emplace_back();
        place.base = static_cast<std::uint32_t>(ends[0]);
        for (std::size_t i = 0; i < place.ends.size(); ++i)
            place.ends[i] = static_cast<std::uint16_t>(bounds[i + 1]);
        place.parentCode = static_cast<std::uint8_t>(values->parentCodeBytes);
        place.childCode = static_cast<std::uint8_t>(values->childCodeBytes);
    } else if (!keepCodes && bounds[5] <= kLargestPlace) {
        appendLine(ends[0], bounds);
    } else {
        // Takes what the short forms cannot: texts that are too long, codes too long for a byte,
        // and rows with known codes whose FromText is stored whole.
        appendLong(ends[0], bounds, keepCodes ? values->parentCodeBytes : kNoCode,
                   keepCodes ? values->childCodeBytes : kNoCode, keepCodes && made);
    }
}

void ProductRowTable::append(const ProductRow& row)
{
    std::array<std::size_t, 4> ends{static_cast<std::size_t>(m_text.size())};
    std::size_t c = 0;
    for (const QString* column : {&row.FromText, &row.Factor, &row.ToText}) {
        AppendUtf8(m_text, *column);
        ends[++c] = static_cast<std::size_t>(m_text.size());
    }
    std::string key;
    AppendUtf8(key, row.SearchKey);
    appendContiguous(ends, key);
}

void ProductRowTable::appendUtf8(std::string_view fromText, std::string_view factor, std::string_view toText,
                                 std::string_view searchKey)
{
    std::array<std::size_t, 4> ends{static_cast<std::size_t>(m_text.size())};
    std::size_t c = 0;
    for (const std::string_view column : {fromText, factor, toText}) {
        if (IsValidUtf8(column))
            m_text.append(column.data(), static_cast<qsizetype>(column.size()));
        else
            AppendUtf8(m_text, QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size())));
        ends[++c] = static_cast<std::size_t>(m_text.size());
    }
    std::string fixed;
    appendContiguous(ends, ValidUtf8(searchKey, fixed));
}

// Checks nothing: the caller answers for the four texts being valid UTF-8. Use appendUtf8 for
// bytes of unknown origin.
void ProductRowTable::appendValidUtf8(std::string_view fromText, std::string_view factor, std::string_view toText,
                                      std::string_view searchKey)
{
    std::array<std::size_t, 4> ends{static_cast<std::size_t>(m_text.size())};
    std::size_t c = 0;
    for (const std::string_view column : {fromText, factor, toText}) {
        m_text.append(column.data(), static_cast<qsizetype>(column.size()));
        ends[++c] = static_cast<std::size_t>(m_text.size());
    }
    appendContiguous(ends, searchKey);
}

void ProductRowTable::appendBuilt(const std::array<std::string_view, 4>& columns, const RowValues& values)
{
    // FromText is the parent code, " - ", the description and " (" factor " x " child ")": the code begins the
    // SearchKey, the factor is the Factor and the child code begins ToText, so the table keeps only the description
    // and makes the rest when asked. A row that does not read so is kept whole.
    const std::string_view from = columns[0];
    const std::string_view factor = columns[1];
    const std::string_view code = from.substr(0, values.parentCodeBytes);
    const std::string_view child = columns[2].substr(0, values.childCodeBytes);
    constexpr std::string_view kSeparator = " - ";
    const std::size_t head = code.size() + kSeparator.size();
    // The lengths of " (", the factor, " x ", the child code and ")". For "A1 - Crate (12 x B2)",
    // head is 5 and tail is 10, which leaves the 5 bytes of "Crate" out of 20.
    const std::size_t tail = 2 + factor.size() + 3 + child.size() + 1;
    // The order matters: the length tests come first so that the substr calls and the back() below
    // stay within the texts. The key must go on with "^" after the code, because the parent code
    // will be read from there.
    bool made = values.parentCodeBytes <= from.size() && values.childCodeBytes <= columns[2].size() &&
                from.size() >= head + tail && from.substr(code.size()).starts_with(kSeparator) &&
                columns[3].starts_with(code) && columns[3].substr(code.size()).starts_with('^');
    if (made) {
        std::string_view rest = from.substr(0, from.size() - 1);
        made = from.back() == ')';
        for (const std::string_view piece : {child, std::string_view(" x "), factor, std::string_view(" (")}) {
            made = made && rest.ends_with(piece);
            // The loop runs on after a mismatch, so the cut is limited to what is left;
            // remove_suffix with more than that is undefined.
            rest.remove_suffix(std::min(rest.size(), piece.size()));
        }
    }
    const std::string_view kept = made ? from.substr(head, from.size() - head - tail) : from;
    std::array<std::size_t, 4> ends{static_cast<std::size_t>(m_text.size())};
    m_text.append(kept.data(), static_cast<qsizetype>(kept.size()));
    ends[1] = static_cast<std::size_t>(m_text.size());
    for (std::size_t c = 1; c < 3; ++c) {
        m_text.append(columns[c].data(), static_cast<qsizetype>(columns[c].size()));
        ends[c + 1] = static_cast<std::size_t>(m_text.size());
    }
    appendContiguous(ends, columns[3], &values, made);
}

// Room for this many rows beyond those already held: with 100 rows in the table, reserve(50, ...)
// makes room for 150. bytesPerRow counts the three column texts without the key.
void ProductRowTable::reserve(qint32 rows, std::size_t bytesPerRow)
{
    if (rows <= 0)
        return;
    const std::size_t more = static_cast<std::size_t>(rows);
    m_rows.reserve(m_rows.size() + more);
    m_text.reserve(m_text.size() + static_cast<qsizetype>(more * bytesPerRow));
}

void ProductRowTable::reserve(qint32 rows, std::size_t bytesPerRow, std::size_t keyBytesPerRow)
{
    reserve(rows, bytesPerRow);
    m_keys.reserve(rows, keyBytesPerRow);
}

// Raising the number changes only the number; lowering it below the filled rows drops the rows at
// the end with their keys, texts and long records.
void ProductRowTable::setAllocatedRows(qint32 allocatedRows)
{
    m_allocated = std::max<qint32>(allocatedRows, 0);
    if (filledRows() > m_allocated) {
        // Rows and keys are cut before the loop, so that it measures only the rows that stay.
        m_rows.resizeForOverwrite(static_cast<std::size_t>(m_allocated));
        m_keys.truncate(m_allocated + 1);
        // The text the kept rows use ends at the furthest of their columns, which for rows read from bytes taken
        // whole need not be the last row's.
        std::size_t used = 0;
        std::size_t longRows = 0;
        for (qint32 r = 1; r <= filledRows(); ++r) {
            const Spans spans = spansOf(r);
            used = std::max(used, spans.base + *std::max_element(spans.bounds.begin(), spans.bounds.end()));
            if (const Place& place = m_rows[static_cast<std::size_t>(r - 1)]; place.parentCode == kLong)
                longRows = place.base + 1;
        }
        m_text.truncate(static_cast<qsizetype>(used));
        m_long.resizeForOverwrite(longRows);
    }
}

// Replaces the whole text, so offsets of rows already in the table would then point into other
// bytes. Call it before the first row is added.
void ProductRowTable::adoptText(QByteArray bytes)
{
    m_text = std::move(bytes);
}

// Gives an offset rather than a pointer, since a later append may move the buffer.
std::size_t ProductRowTable::appendText(std::string_view bytes)
{
    const auto at = static_cast<std::size_t>(m_text.size());
    m_text.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return at;
}

// Records a row whose texts already lie in m_text, in any order and with gaps. It adds no key, so
// the caller has to add one for the same row. On false nothing was added.
bool ProductRowTable::appendSpans(const ColumnSpans& columns)
{
    std::size_t base = columns[0].first;
    std::size_t top = columns[0].second;
    for (const auto& [begin, end] : columns) {
        base = std::min(base, begin);
        top = std::max(top, end);
    }
    if (top > kLargestText)
        return false;
    std::array<std::uint32_t, 6> bounds{};
    // Columns at 101-110, 113-115 and 118-130, with the quotes and comma of a cache line between
    // them, have base 101 and bounds 0, 9, 12, 14, 17, 29.
    for (std::size_t c = 0; c < 3; ++c) {
        bounds[2 * c] = static_cast<std::uint32_t>(columns[c].first - base);
        bounds[2 * c + 1] = static_cast<std::uint32_t>(columns[c].second - base);
    }
    // The short form assumes that FromText begins at base and that no column reaches beyond the
    // end of ToText; a row with its texts elsewhere in the buffer needs the long one.
    if (bounds[0] != 0 || bounds[5] > kLargestPlace || *std::max_element(bounds.begin(), bounds.end()) > bounds[5])
        appendLong(base, bounds, kNoCode, kNoCode, false);
    else
        appendLine(base, bounds);
    return true;
}

void ProductRowTable::shrinkToFit()
{
    m_text.squeeze();
    m_rows.shrinkToFit();
    m_long.shrinkToFit();
    m_keys.shrinkToFit();
}

// The spans point into the table's own blocks, the text's beginning behind its last used byte.
// They must not be used once a block has been reallocated, as by growth beyond its capacity or by
// shrinkToFit. The long records are not included.
std::array<std::span<std::byte>, 4> ProductRowTable::room()
{
    const auto used = static_cast<std::size_t>(m_text.size());
    const auto capacity = static_cast<std::size_t>(m_text.capacity());
    // Asked for the bytes, a text without room of its own would take some.
    const std::span<std::byte> text =
        capacity > used ? std::span(reinterpret_cast<std::byte*>(m_text.data()) + used, capacity - used)
                        : std::span<std::byte>();
    const std::array<std::span<std::byte>, 2> keys = m_keys.room();
    return {text, m_rows.room(), keys[0], keys[1]};
}

// Counts what is allocated and not what is used, so reserved room is part of it.
std::size_t ProductRowTable::memoryBytes() const
{
    return static_cast<std::size_t>(m_text.capacity()) + m_rows.capacity() * sizeof(Place) +
           m_long.capacity() * sizeof(LongPlace) + m_keys.memoryBytes();
}

SearchIndex BuildSearchIndex(const ProductRowTable& table, qint32 count)
{
    SearchIndex index;
    count = std::clamp(count, 0, table.filledRows());
    std::size_t keyBytes = 0;
    for (qint32 r = 1; r <= count; ++r)
        keyBytes += table.utf8(r, Column::SearchKey).size();
    // The average is rounded up so the room suffices: 100 bytes in 3 rows give 34 each. With no
    // rows the division is skipped.
    if (count > 0)
        index.reserve(count, keyBytes / static_cast<std::size_t>(count) + 1);
    for (qint32 r = 1; r <= count; ++r)
        index.appendValidUtf8(table.utf8(r, Column::SearchKey).whole());
    return index;
}

void ProductCatalogue::assign(std::vector<ProductRow> rows)
{
    ProductRowTable table(static_cast<qint32>(rows.size()));
    for (const ProductRow& row : rows)
        table.append(row);
    // Read before the call, because the table is moved from in the same argument list and the
    // order of evaluation there is not fixed.
    const qint32 count = table.filledRows();
    replace(std::move(table), count);
}

void ProductCatalogue::replace(ProductRowTable table, qint32 count)
{
    m_table = std::move(table);
    // Measured on m_table, as the parameter has been moved from. A count above the filled rows is
    // cut to them, and a negative one becomes 0.
    m_count = std::clamp(count, 0, m_table.filledRows());
}

} // namespace catalogue
