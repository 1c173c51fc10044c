#pragma once

#include "catalogue/growing_array.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalogue {

// The search keys of the product table, one entry per row: entry i is the decimal text of i, "^" and the row's
// SearchKey ("7^CASE12^CASE OF 12 WIDGETS"); entry 0 is empty and holds no product.
//
// The product box searches every entry on each keystroke, so the entries live in one contiguous UTF-8 buffer with a
// separator byte between them, and the search is one substring scan over that buffer. The separator is 0xFF, a byte
// that never occurs in UTF-8, so no match can run from one entry into the next.
class SearchIndex
{
public:
    static constexpr char kSeparator = '\xFF';

    // Only the empty entry 0.
    SearchIndex();

    // The number of entries, entry 0 included (ProductCount + 1 after a load).
    qint32 size() const { return static_cast<qint32>(m_starts.size()) - 1; }
    // Entry i as text; empty for an index outside 0 to size() - 1.
    QString entry(qint32 i) const;
    // Entry i as the UTF-8 bytes the search sees.
    std::string_view entryBytes(qint32 i) const;
    // The row number an entry names: the text before its first "^", read as a whole number (0 when there is none).
    qint32 rowOfEntry(qint32 i) const;

    // Appends the next entry (number size()) for a row whose SearchKey is given.
    void append(const QString& searchKey);
    // The same for a key already held as UTF-8; bytes that are not valid UTF-8 go through QString first, so the
    // separator can never appear inside an entry.
    void appendUtf8(std::string_view searchKey);
    // The same for a key known to be valid UTF-8 (a table's text always is).
    void appendValidUtf8(std::string_view searchKey);
    // The same for many keys, numbered on from size(): a load appends a hundred thousand entries, and this makes the
    // room for a batch of them once and counts their numbers up instead of writing each anew.
    void appendValidUtf8(std::span<const std::string_view> searchKeys);
    // Room for `entries` more entries whose keys take about bytesPerEntry bytes each.
    void reserve(qint32 entries, std::size_t bytesPerEntry);
    // Keeps entries 0 to entries - 1.
    void truncate(qint32 entries);
    // Gives back the room beyond the entries held.
    void shrinkToFit();
    // The room beyond the entries held, in each of the index's blocks.
    std::array<std::span<std::byte>, 2> room() { return {m_bytes.room(), m_starts.room()}; }

    // The numbers of the entries, in order, that contain the UTF-8 pattern as an exact (case-sensitive) substring,
    // appended to out.
    // Entry 0 never matches: it holds no product.
    // Scan::Fastest compares the pattern's first and last byte at 32 positions at once where the processor can
    // (AVX2), Scan::Plain uses the C library's memmem everywhere: the reference the fast one is held to.
    enum class Scan { Fastest, Plain };
    void findEntries(std::string_view pattern, std::vector<qint32>& out, Scan scan = Scan::Fastest) const;

    // All entries with their separators, for measurements against a plain scan of the same bytes.
    std::string_view bytes() const { return {m_bytes.data(), m_bytes.size()}; }
    // Heap bytes held.
    std::size_t memoryBytes() const;

private:
    // Closes the entry just appended; throws std::length_error, with nothing added, past 4 GiB.
    void pushStart();
    // The entry that holds the byte at the position.
    qint32 entryAt(std::size_t position) const;

    // entry 0, separator, entry 1, separator, ..., entry n, separator
    GrowingArray<char> m_bytes;
    // m_starts[i] is where entry i begins; one more element, the buffer size, closes the last entry. Four bytes each:
    // an index of 4 GiB would take eighty million products.
    static constexpr std::size_t kLargestBytes = 0xFFFFFFFFu;
    GrowingArray<std::uint32_t> m_starts;
};

} // namespace catalogue
