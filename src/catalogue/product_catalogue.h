#pragma once

// The splittable products of the open company: the product table, its count and its search index, with the rules
// that decide which stock records are splittable and how their rows read, and the two routines that fill it.

#include "catalogue/growing_array.h"
#include "catalogue/search_index.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace addonlib {
struct CompanyContext;
class Reporter;
} // namespace addonlib

namespace catalogue {

// One row of the product table: the four column texts.
struct ProductRow
{
    QString FromText;  // "CASE12 - Case of 12 widgets (12 x EACH)"
    QString Factor;    // "12"
    QString ToText;    // "EACH - Single widget", or the bare child code
    QString SearchKey; // "CASE12^CASE OF 12 WIDGETS", or "CASE12^"

    friend bool operator==(const ProductRow&, const ProductRow&) = default;
};

// The accepted form of a split information field text.
struct SplitInfo
{
    QString factorText; // "12": reads back to exactly this text
    QString childCode;  // the letters a to z in upper case, as the company data folds codes; may be empty

    friend bool operator==(const SplitInfo&, const SplitInfo&) = default;
};

// The acceptance rules of a split information field text ("12 x EACH"); empty when the record is not splittable.
// These four functions are the rules of row_rules.h for texts held as QString.
std::optional<SplitInfo> ParseSplitInfo(const QString& fieldText);

// True when the child of the split information is the parent's own record: splitting it would take units out and
// put more of them back in, making stock from nothing, so such a record is not splittable.
bool SplitsIntoItself(const QString& parentCode, const SplitInfo& info);

// A description as the columns hold it: trimmed, every double quote replaced by two single quotes.
QString CleanDescription(const QString& description);

// The row of an accepted stock record. parentCode and parentDescription are the record's STOCK_CODE and DESCRIPTION
// as stored (they are trimmed and cleaned here); childDescription is the child record's DESCRIPTION when a record
// with the child code exists. searchDescriptions is option 3 as it stands when the row is built.
ProductRow BuildProductRow(const QString& parentCode, const QString& parentDescription, const SplitInfo& info,
                           const std::optional<QString>& childDescription, bool searchDescriptions);

// The stock codes of a row, for posting against.
struct RowCodes
{
    QString parent;
    QString child;

    friend bool operator==(const RowCodes&, const RowCodes&) = default;
};

// The four columns of the product table.
enum class Column { FromText = 0, Factor = 1, ToText = 2, SearchKey = 3 };

// The parent and child codes of a row, read from its columns as BuildProductRow wrote them: the parent code is the
// part of SearchKey before a "^" that FromText begins with, followed by " - "; the child code is the shortest of
// ToText and its parts before a " - " that FromText ends with, between " (factor x " and ")". Unlike CodeFromText of
// a display text, this keeps a code that itself holds " - " whole. It is exact for every row BuildProductRow makes:
// only the whole parent code is followed by " - " in FromText, and a shorter child code than the true one would need
// a lower-case " x " inside the child code, which upper-casing leaves none of. Empty when the row's columns do not
// fit together (the empty row, or a damaged cache line). For rows that carry no codes of their own (a ProductRow, a
// line of the cache file); a row of the table gives its codes with ProductRowTable::codes.
std::optional<RowCodes> CodesOfRow(const ProductRow& row);

class ProductRowTable;

// The codes of a row of the table in UTF-8, as views into the table's text (valid while it is).
struct RowCodeViews
{
    std::string_view parent;
    std::string_view child;
};
// The same as table.codes(r).
std::optional<RowCodeViews> CodesOfRow(const ProductRowTable& table, qint32 r);

// The values a row is built from, beside its texts: the lengths in bytes of the parent code at the start of FromText
// and of the child code at the start of ToText.
struct RowValues
{
    std::size_t parentCodeBytes;
    std::size_t childCodeBytes;
};

// "There is 1 Splittable Product" / "There are 3 Splittable Products".
QString CountText(qint64 count);

// A column's text in UTF-8, as views into the product table (valid while it is): one piece, or for a FromText the
// table makes from its row's values, the pieces it is made of.
class Utf8Text
{
public:
    Utf8Text() = default;
    explicit Utf8Text(std::string_view whole)
        : m_count(whole.empty() ? 0 : 1)
    {
        m_pieces[0] = whole;
    }
    void add(std::string_view piece)
    {
        if (!piece.empty())
            m_pieces[m_count++] = piece;
    }

    std::span<const std::string_view> pieces() const { return {m_pieces.data(), m_count}; }
    std::size_t size() const;
    bool empty() const { return m_count == 0; }
    // The text of a column held whole: Factor, ToText and SearchKey always are, and the FromText of a row filled
    // from its texts.
    std::string_view whole() const;
    void appendTo(std::string& out) const;
    void appendTo(QByteArray& out) const;
    std::string str() const;
    QString toString() const;

    friend bool operator==(const Utf8Text& text, std::string_view bytes);

private:
    std::array<std::string_view, 8> m_pieces{};
    std::size_t m_count = 0;
};

// The rows of the product table: rows 0 to allocatedRows(), of which 1 to filledRows() hold products and all the
// others are empty. The FromText, Factor and ToText of all rows live in one UTF-8 buffer and each row keeps where
// they begin and end in it: a table of a hundred thousand products is a few allocations rather than four hundred
// thousand, can take the product cache file's bytes as they were read (the quotes, commas and line ends between the
// columns simply stay unused) and empty rows take no memory, so a table allocated for a million stock records costs
// what its filled rows cost. A row built from its values keeps the lengths of its codes, and of its FromText only
// the description: the parent code begins its SearchKey, and " (12 x EACH)" is the Factor and the code at the start
// of ToText, so FromText is made from them when it is asked for. The SearchKeys live only in the search index of the
// rows, which the table holds (entry r is "r^" and row r's SearchKey), so no key is held twice. Rows are handed out as
// copies.
class ProductRowTable
{
public:
    // Only the empty row 0.
    ProductRowTable();
    // Rows 0 to allocatedRows, all empty.
    explicit ProductRowTable(qint32 allocatedRows);

    // Grows with the rows filled beyond it.
    qint32 allocatedRows() const { return std::max(m_allocated, filledRows()); }
    qint32 filledRows() const { return static_cast<qint32>(m_rows.size()); }
    // Row r; the empty row for row 0, for a row not filled, and for a number outside the table.
    ProductRow row(qint32 r) const
    {
        return {text(r, Column::FromText), text(r, Column::Factor), text(r, Column::ToText),
                text(r, Column::SearchKey)};
    }
    ProductRow operator[](qint32 r) const { return row(r); }
    // One column of row r (empty where row() gives the empty row).
    QString text(qint32 r, Column column) const { return utf8(r, column).toString(); }
    Utf8Text utf8(qint32 r, Column column) const;
    // The parent and child stock codes of row r, to post against: the values the row was built from where the load
    // kept them, else read from its columns (rows filled from texts alone: the cache file, a ProductRow). Empty for
    // the empty row and for a row whose columns do not fit together.
    std::optional<RowCodeViews> codes(qint32 r) const;
    std::optional<RowCodes> codesText(qint32 r) const;
    // The factor of row r as a number: the value its Factor text was accepted as (it reads back as exactly that
    // text). 0 for the empty row.
    double factor(qint32 r) const;
    // Fills the next row (filledRows() + 1), allocating it when the table was allocated smaller.
    void append(const ProductRow& row);
    // The same from the four column texts in UTF-8; texts that are not valid UTF-8 are stored as QString reads them.
    void appendUtf8(std::string_view fromText, std::string_view factor, std::string_view toText,
                    std::string_view searchKey);
    // The same for texts the caller knows to be valid UTF-8 (plain ASCII, or read from a table).
    void appendValidUtf8(std::string_view fromText, std::string_view factor, std::string_view toText,
                         std::string_view searchKey);
    // The same for a row built from its values, which the table keeps beside the texts.
    void appendBuilt(const std::array<std::string_view, 4>& columns, const RowValues& values);
    // Room for rows more rows of about bytesPerRow bytes of text each.
    void reserve(qint32 rows, std::size_t bytesPerRow);
    // The same with room for their search keys of about keyBytesPerRow bytes each too.
    void reserve(qint32 rows, std::size_t bytesPerRow, std::size_t keyBytesPerRow);
    // Allocates exactly rows 0 to allocatedRows; filled rows above it are dropped.
    void setAllocatedRows(qint32 allocatedRows);

    // For a reader that fills the table from bytes it has read whole: the table takes them as its text, which must
    // be empty so far, and rows are then added as positions in it. A column may also lie in text appended later.
    void adoptText(QByteArray bytes);
    // The text's bytes, to make a column shorter where it lies (a doubled quote made single).
    char* textData() { return m_text.data(); }
    // Appends bytes to the text and gives where they begin.
    std::size_t appendText(std::string_view bytes);
    // Fills the next row with FromText, Factor and ToText at [begin, end) of the text, which must hold valid UTF-8
    // there (its SearchKey goes to keysToFill()). False, with nothing added, where the row cannot be kept: its columns
    // lie beyond the first 4 GiB of the text.
    using ColumnSpans = std::array<std::pair<std::size_t, std::size_t>, 3>;
    bool appendSpans(const ColumnSpans& columns);
    // The same for a reader of lines far shorter than 4 GiB that knows where a line's FromText, Factor and ToText
    // lie: from base + bounds[2c] to base + bounds[2c + 1] for column c, base + bounds[5] at most kLargestText. A
    // cache of a hundred thousand lines would otherwise look for each row's extent.
    static constexpr std::size_t kLargestText = 0xFFFFFFFFu;
    void appendLine(std::size_t base, const std::array<std::uint32_t, 6>& bounds)
    {
        if (bounds[0] == 0 && bounds[5] <= kLargestPlace) {
            Place& place = m_rows.emplace_back();
            place.base = static_cast<std::uint32_t>(base);
            for (std::size_t i = 0; i < place.ends.size(); ++i)
                place.ends[i] = static_cast<std::uint16_t>(bounds[i + 1]);
            place.parentCode = kTextsOnly;
        } else {
            appendLong(base, bounds, kNoCode, kNoCode, false);
        }
    }

    // The search index of the filled rows, which holds their SearchKeys. A reader that fills the table with
    // appendLine or appendSpans appends each row's key here itself, in the order of the rows.
    const SearchIndex& keys() const { return m_keys; }
    SearchIndex& keysToFill() { return m_keys; }

    // Gives back the room beyond the rows held, once they are all there.
    void shrinkToFit();
    // The room beyond the rows held, in each of the table's blocks and its index's.
    std::array<std::span<std::byte>, 4> room();
    // Heap bytes held, the index's included.
    std::size_t memoryBytes() const;

private:
    // Where a row's texts lie, in 16 bytes: a million rows take 16 MB. Its FromText (the description, for a row
    // whose FromText is made), Factor and ToText lie from base + [0, ends[0]), [ends[1], ends[2]) and
    // [ends[3], ends[4]); parentCode and childCode are the lengths of its codes at the start of SearchKey and ToText. A
    // row whose places or codes do not fit (a line of more than 64 KiB, a code of more than 253 bytes) is kept in full
    // among the long rows, base giving which.
    static constexpr std::uint32_t kLargestPlace = 0xFFFF;
    static constexpr std::uint8_t kTextsOnly = 0xFF; // filled from texts: FromText whole, no codes kept
    static constexpr std::uint8_t kLong = 0xFE;
    static constexpr std::uint16_t kNoCode = 0xFFFF;
    struct Place
    {
        std::uint32_t base = 0;
        std::array<std::uint16_t, 5> ends{};
        std::uint8_t parentCode = kTextsOnly;
        std::uint8_t childCode = 0;
    };
    struct LongPlace
    {
        std::size_t base = 0;
        std::array<std::uint32_t, 6> bounds{};
        std::uint16_t parentCode = kNoCode; // kNoCode: filled from texts
        std::uint16_t childCode = kNoCode;
        bool made = false; // FromText is made from the values
    };
    // A row's places as one form.
    struct Spans
    {
        std::size_t base = 0;
        std::array<std::uint32_t, 6> bounds{};
        bool hasCodes = false;
        bool made = false;
        std::size_t parentCode = 0;
        std::size_t childCode = 0;
    };
    Spans spansOf(qint32 r) const;
    // The parent code of a row whose FromText is made: the start of its SearchKey.
    std::string_view keyCode(qint32 r, const Spans& spans) const;
    std::string_view piece(const Spans& spans, std::size_t c) const
    {
        return std::string_view(m_text.constData() + spans.base + spans.bounds[2 * c],
                                spans.bounds[2 * c + 1] - spans.bounds[2 * c]);
    }
    void appendLong(std::size_t base, const std::array<std::uint32_t, 6>& bounds, std::size_t parentCode,
                    std::size_t childCode, bool made);
    void appendContiguous(const std::array<std::size_t, 4>& ends, std::string_view searchKey,
                          const RowValues* values = nullptr, bool made = false);

    QByteArray m_text;
    GrowingArray<Place> m_rows; // rows 1, 2, ...
    GrowingArray<LongPlace> m_long;
    SearchIndex m_keys;
    qint32 m_allocated = 0; // as set; the filled rows may go beyond it
};

// The search index of rows 1 to count of the table.
SearchIndex BuildSearchIndex(const ProductRowTable& table, qint32 count);

// The product table, its count and its search index, held for the main window and read by the search, the manual
// split and Auto Split. The table and the index are replaced only as a whole, by LoadProducts and
// LoadProductsFromCache.
class ProductCatalogue
{
public:
    ProductCatalogue() = default;

    const ProductRowTable& ProductTable() const { return m_table; }
    // The number of rows in use. After a load that did not reach the accounts data it is 0 while the table and the
    // index may still hold the rows of an earlier load; those rows cannot be selected.
    qint32 ProductCount() const { return m_count; }
    // The table's index of all its rows.
    const SearchIndex& searchIndex() const { return m_table.keys(); }

    // Row r of the table (the empty row outside it).
    ProductRow row(qint32 r) const { return m_table.row(r); }
    // A row counts as selected only when 1 <= row <= ProductCount.
    bool IsSelectable(qint32 row) const { return row >= 1 && row <= m_count; }

    // Replaces the table and the index with these rows (the first is row 1); ProductCount becomes their number. For
    // tools and tests that hold rows of their own; the program fills the catalogue through the two loads.
    void assign(std::vector<ProductRow> rows);

private:
    friend bool LoadProducts(ProductCatalogue& catalogue, addonlib::CompanyContext& company,
                             addonlib::Reporter& reporter);
    friend bool LoadProductsFromCache(ProductCatalogue& catalogue, const addonlib::CompanyContext& company,
                                      addonlib::Reporter& reporter);

    // Installs a table whose rows 1 to count are filled.
    void replace(ProductRowTable table, qint32 count);
    void setProductCount(qint32 count) { m_count = count; }

    ProductRowTable m_table;
    qint32 m_count = 0;
};

// Reads every stock record of the company, keeps the splittable ones and writes them to the product cache file; the
// cache's count (Option::CachedProductCount) and Option::SignInChecked are stored after a load that reached the
// accounts data. Drives status
// panels 2 and 3, the progress bar, the busy state and the wait cursor through the reporter, and ends with the focus
// in the product box. An error of the accounts data is reported as "Stock Split Error" and ends the load with the rows
// read so far. True when the accounts data was reached and every record was read.
bool LoadProducts(ProductCatalogue& catalogue, addonlib::CompanyContext& company, addonlib::Reporter& reporter);

// Fills the catalogue from the company's product cache file without opening the accounts data; the cache's count is
// the number of lines to read. True when at least one row was read.
bool LoadProductsFromCache(ProductCatalogue& catalogue, const addonlib::CompanyContext& company,
                           addonlib::Reporter& reporter);

} // namespace catalogue
