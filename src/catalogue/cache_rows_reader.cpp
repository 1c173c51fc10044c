#include "catalogue/product_cache.h"

#include "catalogue/cache_line_parse.h"
#include "catalogue/cache_read_threads.h"

#include "addonlib/progress_steps.h"
#include "catalogue/utf8_text.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalogue {

namespace {

using cache_threads::IndexFeed;
using cache_threads::kLoadReadBytes;
using cache_threads::ReadAhead;

// The lines are taken a window at a time: every double quote of the window is found in one pass, so that a common
// line (four fields without a doubled quote) is its next eight quotes and a look at the bytes between them. The
// positions fit 16 bits.
constexpr std::size_t kWindowBytes = 16 * 1024;
// Behind the positions of a window, room for the ones that a block's quotes are written with regardless of their
// count.
constexpr std::size_t kQuoteSlack = 64;

// Writes the positions of the set bits of a 64-byte block's quotes, count of them, offset by the block's place in its
// window, and gives their number. The first three are written whatever their number, so that a common block, with a
// few, takes few branches that depend on it. The top bit is set for the count of trailing zeros, so that it never waits
// on a test for none (what it gives beyond the number is never read).
[[gnu::always_inline]] inline std::size_t AppendQuotePositions(std::uint64_t quotes, std::size_t count, std::size_t at,
                                                               std::uint16_t* out)
{
    const auto next = [&quotes, at] {
        constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
        const auto position =
            static_cast<std::uint16_t>(at + static_cast<std::size_t>(std::countr_zero(quotes | kTop)));
        quotes &= quotes - 1;
        return position;
    };
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = next();
    for (std::size_t i = 3; i < count; ++i)
        out[i] = next();
    return count;
}

#if defined(__SSE2__)
// Writes the positions of the double quotes in the length bytes at p, relative to p, to out (room for length +
// kQuoteSlack) and gives their number; beyondAscii tells whether any of the bytes is not ASCII.
std::size_t FindQuotes(const char* p, std::size_t length, std::uint16_t* out, bool& beyondAscii)
{
    const __m128i quote = _mm_set1_epi8('"');
    __m128i gathered = _mm_setzero_si128();
    // The last bytes, fewer than a block, go in a block of their own whose rest holds neither quotes nor bytes beyond
    // ASCII.
    alignas(16) std::array<char, 64> last{};
    std::size_t found = 0;
    for (std::size_t at = 0; at < length; at += 64) {
        const char* block = p + at;
        if (length - at < 64)
            block = static_cast<const char*>(std::memcpy(last.data(), block, length - at));
        std::uint64_t bits = 0;
        // The quotes are also counted by bytes (the processors this is built for need not have an instruction that
        // counts the bits of a word, and a call per block to count them cost more than finding them).
        __m128i quotes = _mm_setzero_si128();
        for (std::size_t quarter = 0; quarter < 4; ++quarter) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * quarter));
            gathered = _mm_or_si128(gathered, bytes);
            const __m128i equal = _mm_cmpeq_epi8(bytes, quote);
            quotes = _mm_sub_epi8(quotes, equal);
            bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(equal))) << (16 * quarter);
        }
        const __m128i sums = _mm_sad_epu8(quotes, _mm_setzero_si128());
        const auto count = static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
        found += AppendQuotePositions(bits, count, at, out + found);
    }
    beyondAscii = _mm_movemask_epi8(gathered) != 0;
    return found;
}
#else
std::size_t FindQuotes(const char* p, std::size_t length, std::uint16_t* out, bool& beyondAscii)
{
    unsigned char gathered = 0;
    std::size_t found = 0;
    for (std::size_t at = 0; at < length; at += 64) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 64 && at + i < length; ++i) {
            gathered |= static_cast<unsigned char>(p[at + i]);
            bits |= static_cast<std::uint64_t>(p[at + i] == '"') << i;
        }
        found += AppendQuotePositions(bits, static_cast<std::size_t>(std::popcount(bits)), at, out + found);
    }
    beyondAscii = (gathered & 0x80) != 0;
    return found;
}
#endif

bool HasByteBeyondAscii(std::string_view bytes)
{
    unsigned char high = 0;
    for (const char c : bytes)
        high |= static_cast<unsigned char>(c);
    return (high & 0x80) != 0;
}

// Reads cache lines into a table and its index, from bytes that are there whole or from a file as it is read.
class CacheRowsReader
{
public:
    CacheRowsReader(ProductRowTable& table, addonlib::ProgressSteps& progress)
        : m_table(table)
        , m_feed(table.keysToFill())
        , m_progress(progress)
        , m_quotes(kWindowBytes + kQuoteSlack)
    {}

    // The table takes the bytes as its text at once.
    void readWhole(QByteArray bytes)
    {
        m_filled = static_cast<std::size_t>(bytes.size());
        m_table.adoptText(std::move(bytes));
        m_adopted = true;
        m_atEnd = true;
    }

    // The file is read from where it stands, into a buffer for the bytes it held when opened and one more, which
    // tells its end without a further read in the usual case.
    void readFrom(QIODevice& file, qint64 sizeHint)
    {
        m_file = &file;
        m_bytes = QByteArray(std::max<qint64>(sizeHint, 0) + 1, Qt::Uninitialized);
        try {
            m_ahead.emplace(file, m_bytes.data(), static_cast<std::size_t>(m_bytes.size()));
        } catch (const std::system_error&) {
            // No thread to be had: the lines wait for each piece instead.
        }
    }

    qint32 read(qint32 count, CacheLineTaking taking);

private:
    char* data() { return m_adopted ? m_table.textData() : m_bytes.data(); }
    void readMore();
    // The table takes the bytes read, after reading the rest of the file: a field that is not UTF-8 needs a copy
    // appended to the text, which must then hold the whole file.
    void adoptAll();
    void scanWindow();
    void takePlainLines(qint32 count);
    bool takeLine();

    ProductRowTable& m_table;
    // Takes the keys, views into m_bytes or the table's text.
    IndexFeed m_feed;
    addonlib::ProgressSteps& m_progress;
    QIODevice* m_file = nullptr;
    QByteArray m_bytes; // the bytes read so far, until the table takes them
    // Reads the file into m_bytes, which is neither moved nor resized while it does.
    std::optional<ReadAhead> m_ahead;
    bool m_adopted = false;
    bool m_atEnd = false;
    std::size_t m_filled = 0; // bytes read
    std::size_t m_at = 0;     // where the next line begins
    qint32 m_read = 0;
    // The window: where it begins, its quotes' positions and the next of them not yet taken.
    std::size_t m_window = 0;
    std::vector<std::uint16_t> m_quotes;
    std::size_t m_quoteCount = 0;
    std::size_t m_nextQuote = 0;
    bool m_windowBeyondAscii = false;
};

void CacheRowsReader::readMore()
{
    if (m_atEnd)
        return;
    if (m_ahead) {
        const ReadAhead::Read read = m_ahead->waitBeyond(m_filled);
        const bool more = read.bytes > m_filled;
        m_filled = read.bytes;
        if (!read.ended)
            return;
        m_ahead.reset();
        // A file that has grown since it was opened fills the buffer; the rest is read here.
        m_atEnd = read.atFileEnd;
        if (more || m_atEnd)
            return;
    }
    if (m_filled == static_cast<std::size_t>(m_bytes.size()))
        m_bytes.resize(m_bytes.size() * 2);
    const qint64 room = m_bytes.size() - static_cast<qint64>(m_filled);
    const qint64 got = m_file->read(m_bytes.data() + m_filled, std::min(room, kLoadReadBytes));
    if (got <= 0)
        m_atEnd = true;
    else
        m_filled += static_cast<std::size_t>(got);
}

void CacheRowsReader::adoptAll()
{
    if (m_adopted)
        return;
    while (!m_atEnd)
        readMore();
    m_bytes.truncate(static_cast<qsizetype>(m_filled));
    m_table.adoptText(std::move(m_bytes));
    m_adopted = true;
}

void CacheRowsReader::scanWindow()
{
    m_window = m_at;
    const std::size_t length = std::min(kWindowBytes, m_filled - m_window);
    const char* const bytes = data();
    m_quoteCount = FindQuotes(bytes + m_window, length, m_quotes.data(), m_windowBeyondAscii);
    m_nextQuote = 0;
}

void CacheRowsReader::takePlainLines(qint32 count)
{
    const char* const d = data();
    const std::size_t window = m_window;
    const std::uint16_t* const quotes = m_quotes.data();
    std::size_t at = m_at;
    std::size_t nextQuote = m_nextQuote;
    qint32 read = m_read;
    for (bool stopped = false; !stopped;) {
        const std::span<std::string_view> keys = m_feed.room();
        const std::size_t room = keys.size();
        std::size_t taken = 0;
        while (taken < room && read < count && nextQuote + 8 <= m_quoteCount) {
            const std::uint16_t* const q = quotes + nextQuote;
            // The line's first eight quotes open and close its four fields, with a comma between each field and the
            // next; no other quote lies before the last of them.
            const char* const line = d + window;
            if (window + q[0] != at || q[2] != q[1] + 2 || q[4] != q[3] + 2 || q[6] != q[5] + 2 ||
                line[q[1] + 1] != ',' || line[q[3] + 1] != ',' || line[q[5] + 1] != ',') {
                stopped = true;
                break;
            }
            // The line ends in CR LF, or a bare LF, or the file ends; anything else, and a line end not yet read, is
            // for the general parse.
            std::size_t end = window + q[7] + 1;
            if (end + 1 < m_filled && d[end] == '\r' && d[end + 1] == '\n') {
                end += 2;
            } else if (end < m_filled && d[end] == '\n') {
                end += 1;
            } else if (end != m_filled || !m_atEnd) {
                stopped = true;
                break;
            }
            // Where the four fields lie from the first's beginning: FromText, Factor and ToText go into the row, the
            // SearchKey to the index.
            const std::array<std::uint32_t, 8> bounds{0,
                                                      static_cast<std::uint32_t>(q[1] - q[0] - 1),
                                                      static_cast<std::uint32_t>(q[2] - q[0]),
                                                      static_cast<std::uint32_t>(q[3] - q[0] - 1),
                                                      static_cast<std::uint32_t>(q[4] - q[0]),
                                                      static_cast<std::uint32_t>(q[5] - q[0] - 1),
                                                      static_cast<std::uint32_t>(q[6] - q[0]),
                                                      static_cast<std::uint32_t>(q[7] - q[0] - 1)};
            const std::size_t base = window + q[0] + 1;
            // A line beyond the places a row can hold is for the general parse, which ends the reading there.
            if (base + bounds[5] > ProductRowTable::kLargestText) {
                stopped = true;
                break;
            }
            const char* const fields = d + base;
            // A field that is not UTF-8 needs the copy the general parse makes.
            if (m_windowBeyondAscii && HasByteBeyondAscii(std::string_view(fields, bounds[7])) &&
                !std::ranges::all_of(std::array<std::size_t, 4>{0, 1, 2, 3}, [&](std::size_t c) {
                    return IsValidUtf8(std::string_view(fields + bounds[2 * c], bounds[2 * c + 1] - bounds[2 * c]));
                })) {
                stopped = true;
                break;
            }
            m_table.appendLine(base, {bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]});
            keys[taken] = std::string_view(fields + bounds[6], bounds[7] - bounds[6]);
            ++taken;
            at = end;
            nextQuote += 8;
            m_progress.set(++read);
        }
        m_feed.filled(taken);
        if (taken < room)
            break;
    }
    m_at = at;
    m_nextQuote = nextQuote;
    m_read = read;
}

bool CacheRowsReader::takeLine()
{
    char* data = this->data();
    LineFields line;
    switch (ParseLine(data + m_at, data + m_filled, m_atEnd, line)) {
    case LineParse::Row:
        break;
    case LineParse::NeedMore:
        readMore();
        return true;
    case LineParse::End:
    case LineParse::Malformed:
        return false;
    }
    std::array<std::pair<std::size_t, std::size_t>, 4> spans;
    for (std::size_t column = 0; column < 4; ++column) {
        const auto begin = static_cast<std::size_t>(line.fields[column].first - data);
        std::size_t end = static_cast<std::size_t>(line.fields[column].second - data);
        // The line has been read whole, so its own bytes can take the field's single quotes.
        if (line.doubled[column])
            end = begin + Unquote(data + begin, data + end, data + begin);
        spans[column] = {begin, end};
    }
    m_at = static_cast<std::size_t>(line.next - data);
    if (!line.ascii) {
        for (auto& [begin, end] : spans) {
            const std::string_view field(data + begin, end - begin);
            if (IsValidUtf8(field))
                continue;
            std::string valid;
            AppendUtf8(valid, QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())));
            adoptAll();
            begin = m_table.appendText(valid);
            end = begin + valid.size();
            data = this->data(); // the text may have moved
        }
    }
    if (!m_table.appendSpans({spans[0], spans[1], spans[2]}))
        return false;
    ++m_read;
    // Read from the bytes where they are: until the table takes them, its text does not hold them.
    m_feed.room()[0] = std::string_view(data + spans[3].first, spans[3].second - spans[3].first);
    m_feed.filled(1);
    m_progress.set(m_read);
    // The window's quotes of this line are behind.
    while (m_nextQuote < m_quoteCount && m_window + m_quotes[m_nextQuote] < m_at)
        ++m_nextQuote;
    return true;
}

qint32 CacheRowsReader::read(qint32 count, CacheLineTaking taking)
{
    while (taking == CacheLineTaking::ByLine && m_read < count && takeLine()) {
    }
    while (taking == CacheLineTaking::Windowed && m_read < count) {
        if (m_nextQuote + 8 > m_quoteCount) {
            // A new window at the next line, with a window's bytes behind it where the file has them.
            if (!m_atEnd && m_filled - m_at < kWindowBytes) {
                readMore();
                continue;
            }
            scanWindow();
        }
        takePlainLines(count);
        if (m_read == count)
            break;
        // A line that may go on beyond its window is looked at again in a window that begins with it.
        if (m_nextQuote + 8 > m_quoteCount && m_window != m_at)
            continue;
        if (!takeLine())
            break;
    }
    if (!m_adopted) {
        m_ahead.reset();
        m_bytes.truncate(static_cast<qsizetype>(m_filled));
        m_table.adoptText(std::move(m_bytes));
        m_adopted = true;
    }
    return m_read;
}

} // namespace

qint32 ReadCacheRows(QByteArray bytes, qint32 count, ProductRowTable& table, addonlib::ProgressSteps& progress,
                     CacheLineTaking taking)
{
    CacheRowsReader reader(table, progress);
    reader.readWhole(std::move(bytes));
    return reader.read(count, taking);
}

qint32 ReadCacheRows(QIODevice& file, qint64 sizeHint, qint32 count, ProductRowTable& table,
                     addonlib::ProgressSteps& progress, CacheLineTaking taking)
{
    CacheRowsReader reader(table, progress);
    reader.readFrom(file, sizeHint);
    return reader.read(count, taking);
}

} // namespace catalogue
