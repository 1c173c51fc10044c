#include "catalogue/product_cache.h"

#include "addonlib/company_context.h"
#include "addonlib/file_services.h"
#include "addonlib/progress_steps.h"
#include "catalogue/utf8_text.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalogue {

namespace {

constexpr qsizetype kWriteBufferBytes = 256 * 1024;
constexpr qint64 kReadChunkBytes = 1024 * 1024;

// The line of the four columns, CR LF included, appended to out.
void appendLine(std::string& out, const CacheColumns& columns)
{
    std::size_t length = 4 * 2 + 3 + 2; // the quotes, the commas, CR LF
    bool quoted = false;
    for (const std::string_view column : columns) {
        length += column.size();
        quoted = quoted || column.find('"') != std::string_view::npos;
    }
    if (!quoted) {
        // One copy per column into room made once: the cache of a large company is a hundred thousand lines.
        std::size_t at = out.size();
        out.resize(at + length);
        char* p = out.data() + at;
        for (std::size_t column = 0; column < columns.size(); ++column) {
            *p++ = '"';
            std::memcpy(p, columns[column].data(), columns[column].size());
            p += columns[column].size();
            *p++ = '"';
            *p++ = column + 1 < columns.size() ? ',' : '\r';
        }
        *p = '\n';
        return;
    }
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (column > 0)
            out.push_back(',');
        out.push_back('"');
        std::string_view rest = columns[column];
        for (std::size_t quote = rest.find('"'); quote != std::string_view::npos; quote = rest.find('"')) {
            out.append(rest.substr(0, quote + 1));
            out.push_back('"');
            rest.remove_prefix(quote + 1);
        }
        out.append(rest);
        out.push_back('"');
    }
    out.append("\r\n");
}

void appendLine(std::string& out, const ProductRow& row)
{
    const std::array<QByteArray, 4> utf8{row.FromText.toUtf8(), row.Factor.toUtf8(), row.ToText.toUtf8(),
                                         row.SearchKey.toUtf8()};
    CacheColumns columns;
    for (std::size_t column = 0; column < columns.size(); ++column)
        columns[column] = std::string_view(utf8[column].constData(), static_cast<std::size_t>(utf8[column].size()));
    appendLine(out, columns);
}

// The first double quote in [p, end), or end. Sets beyondAscii when a byte before it is not ASCII, so that the texts of
// a line of plain ASCII need no check of their UTF-8 afterwards. A field is a few dozen bytes, so the search runs
// in line rather than as a call per field.
const char* FindQuote(const char* p, const char* end, bool& beyondAscii)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, quote)));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
        if (quotes != 0) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(quotes));
            if ((high & ((1u << at) - 1)) != 0)
                beyondAscii = true;
            return p + at;
        }
        if (high != 0)
            beyondAscii = true;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '"')
            return p;
        if ((static_cast<unsigned char>(*p) & 0x80) != 0)
            beyondAscii = true;
    }
    return end;
}

enum class LineParse { Row, End, NeedMore, Malformed };

// The four fields of a line as they lie between their quotes, doubled quotes still doubled.
struct LineFields
{
    std::array<std::pair<const char*, const char*>, 4> fields;
    std::array<bool, 4> doubled{};
    bool ascii = true;          // no byte of the fields is beyond ASCII
    const char* next = nullptr; // where the next line begins
};

// The line that begins at p, in bytes that run to end; atEnd says no more bytes follow them.
LineParse ParseLine(const char* p, const char* const end, bool atEnd, LineFields& line)
{
    if (p == end)
        return atEnd ? LineParse::End : LineParse::NeedMore;
    const LineParse cut = atEnd ? LineParse::Malformed : LineParse::NeedMore;

    bool beyondAscii = false;
    for (std::size_t column = 0; column < 4; ++column) {
        if (p == end)
            return cut;
        if (*p != '"')
            return LineParse::Malformed;
        ++p;
        // The field runs to the first double quote that is not doubled; a doubled one stands for one quote.
        const char* const fieldStart = p;
        bool doubled = false;
        for (;;) {
            const char* quote = FindQuote(p, end, beyondAscii);
            if (quote == end)
                return cut;
            if (quote + 1 == end && !atEnd)
                return LineParse::NeedMore; // cannot tell a closing quote from the first of a doubled one yet
            if (quote + 1 < end && quote[1] == '"') {
                doubled = true;
                p = quote + 2;
                continue;
            }
            line.fields[column] = {fieldStart, quote};
            line.doubled[column] = doubled;
            p = quote + 1;
            break;
        }

        if (column < 3) {
            if (p == end)
                return cut;
            if (*p != ',')
                return LineParse::Malformed;
            ++p;
            continue;
        }
        // The line ends in CR LF; a bare LF, and the end of the file after the last line, are taken as well.
        if (p < end) {
            if (*p == '\n') {
                ++p;
            } else if (*p == '\r') {
                if (p + 1 == end) {
                    if (!atEnd)
                        return LineParse::NeedMore;
                    ++p;
                } else if (p[1] == '\n') {
                    p += 2;
                } else {
                    return LineParse::Malformed;
                }
            } else {
                return LineParse::Malformed;
            }
        } else if (!atEnd) {
            return LineParse::NeedMore;
        }
    }
    line.ascii = !beyondAscii;
    line.next = p;
    return LineParse::Row;
}

// The load reads the file a piece at a time into the buffer that becomes the table's text, and takes the lines of
// each piece as soon as it is there rather than after the whole file, which would fetch every byte from memory again.
constexpr qint64 kLoadReadBytes = 256 * 1024;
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

// Writes the field in [begin, end), its doubled quotes made single, to out, which may be begin itself: the field
// only gets shorter. Gives the length written.
std::size_t Unquote(const char* begin, const char* end, char* out)
{
    char* const start = out;
    while (begin < end) {
        const char c = *begin++;
        *out++ = c;
        if (c == '"')
            ++begin; // its double, which the line's parse found there
    }
    return static_cast<std::size_t>(out - start);
}

} // namespace

QString CacheFileName(const addonlib::CompanyContext& company)
{
    return addonlib::CacheFolder(company.DataPath) + QStringLiteral("TVK") + addonlib::DataCodeFor(company.DataPath) +
           QStringLiteral("Cac.dta");
}

QByteArray CacheLine(const ProductRow& row)
{
    std::string line;
    appendLine(line, row);
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

CacheWriter::CacheWriter(QIODevice* file)
    : m_file(file)
{
    m_buffer.reserve(static_cast<std::size_t>(kWriteBufferBytes) + 4096);
}

CacheWriter::~CacheWriter()
{
    flushBuffer();
}

void CacheWriter::write(const ProductRow& row)
{
    appendLine(m_buffer, row);
    if (m_buffer.size() >= static_cast<std::size_t>(kWriteBufferBytes))
        flushBuffer();
}

void CacheWriter::write(const CacheColumns& columns)
{
    appendLine(m_buffer, columns);
    if (m_buffer.size() >= static_cast<std::size_t>(kWriteBufferBytes))
        flushBuffer();
}

bool CacheWriter::finish()
{
    flushBuffer();
    return !m_failed;
}

void CacheWriter::flushBuffer()
{
    if (m_buffer.empty())
        return;
    const auto size = static_cast<qint64>(m_buffer.size());
    if (!m_failed && m_file->write(m_buffer.data(), size) != size)
        m_failed = true;
    m_buffer.clear();
}

CacheReader::CacheReader(QIODevice* file)
    : m_file(file)
{}

bool CacheReader::fill()
{
    if (m_atEnd)
        return false;
    // Keep the unread rest at the front and read behind it, in one buffer that grows only for a line longer than a
    // chunk: reallocating per chunk would cost more than the reading.
    const qsizetype rest = m_buffer.size() - m_pos;
    if (m_pos > 0 && rest > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, static_cast<std::size_t>(rest));
    m_pos = 0;
    if (m_buffer.capacity() < rest + kReadChunkBytes)
        m_buffer.reserve(rest + kReadChunkBytes);
    m_buffer.resize(rest + kReadChunkBytes);
    const qint64 read = m_file->read(m_buffer.data() + rest, kReadChunkBytes);
    m_buffer.resize(rest + (read > 0 ? read : 0));
    if (read <= 0)
        m_atEnd = true;
    return true;
}

CacheReader::Parse CacheReader::parse(CacheColumns& columns)
{
    const char* const data = m_buffer.constData();
    const char* const end = data + m_buffer.size();
    LineFields line;
    switch (ParseLine(data + m_pos, end, m_atEnd, line)) {
    case LineParse::Row:
        break;
    case LineParse::End:
        return Parse::End;
    case LineParse::NeedMore:
        return Parse::NeedMore;
    case LineParse::Malformed:
        return Parse::Malformed;
    }
    for (std::size_t column = 0; column < 4; ++column) {
        const auto [begin, stop] = line.fields[column];
        if (line.doubled[column]) {
            std::string& unquoted = m_unquoted[column];
            unquoted.resize(static_cast<std::size_t>(stop - begin));
            unquoted.resize(Unquote(begin, stop, unquoted.data()));
            columns[column] = unquoted;
        } else {
            columns[column] = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        }
    }
    m_pos = line.next - data;
    m_lineIsAscii = line.ascii;
    return Parse::Row;
}

bool CacheReader::next(CacheColumns& columns)
{
    if (m_malformed)
        return false;
    for (;;) {
        switch (parse(columns)) {
        case Parse::Row:
            return true;
        case Parse::End:
            return false;
        case Parse::Malformed:
            m_malformed = true;
            return false;
        case Parse::NeedMore:
            if (!fill())
                return false;
            break;
        }
    }
}

bool CacheReader::next(ProductRow& row)
{
    CacheColumns columns;
    if (!next(columns))
        return false;
    const auto text = [](std::string_view bytes) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };
    row = {text(columns[0]), text(columns[1]), text(columns[2]), text(columns[3])};
    return true;
}

} // namespace catalogue

namespace catalogue {

namespace {

// The threads of a load hand each other work every few microseconds, far less than a sleeping thread takes to wake
// (on a virtual machine, its processor may have to be scheduled again first), so a wait spins before it sleeps: for
// up to two milliseconds, most of a load's time.
constexpr std::chrono::microseconds kSpinBeforeSleeping{2000};

inline void Spin()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits until done holds for the value of the atomic, and gives that value.
template <class Done> std::uint64_t Await(const std::atomic<std::uint64_t>& atomic, Done done)
{
    std::uint64_t value = atomic.load(std::memory_order_acquire);
    if (done(value))
        return value;
    const auto sleepAt = std::chrono::steady_clock::now() + kSpinBeforeSleeping;
    for (unsigned spins = 1; !done(value); ++spins, value = atomic.load(std::memory_order_acquire)) {
        // The clock is read now and then: reading it costs more than a spin.
        if (spins % 64 != 0 || std::chrono::steady_clock::now() < sleepAt)
            Spin();
        else
            atomic.wait(value, std::memory_order_acquire);
    }
    return value;
}

// Reads a file into a buffer on a thread of its own, a piece at a time, while the caller takes the lines of what is
// read: copying the file out of the system's cache then overlaps taking the lines apart instead of adding to it. The
// buffer is the caller's and must stay where it is until the reading has ended.
class ReadAhead
{
public:
    struct Read
    {
        std::size_t bytes; // read so far
        bool ended;        // nothing more comes from this reading
        bool atFileEnd;    // the file's end was seen (rather than the buffer's)
    };

    ReadAhead(QIODevice& file, char* buffer, std::size_t size)
        : m_file(file)
        , m_buffer(buffer)
        , m_size(size)
        , m_thread([this] { run(); })
    {}
    ~ReadAhead()
    {
        m_stop.store(true, std::memory_order_relaxed);
        m_thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits until more than `have` bytes are read or the reading has ended.
    Read waitBeyond(std::size_t have)
    {
        const std::uint64_t state =
            Await(m_state, [have](std::uint64_t v) { return (v & kBytes) > have || (v & kEnded) != 0; });
        return {static_cast<std::size_t>(state & kBytes), (state & kEnded) != 0, (state & kAtFileEnd) != 0};
    }

private:
    static constexpr std::uint64_t kEnded = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kAtFileEnd = std::uint64_t{1} << 62;
    static constexpr std::uint64_t kBytes = kAtFileEnd - 1;

    void run()
    {
        std::size_t filled = 0;
        std::uint64_t end = 0;
        while (!m_stop.load(std::memory_order_relaxed)) {
            if (filled == m_size)
                break;
            const qint64 got =
                m_file.read(m_buffer + filled, std::min<qint64>(static_cast<qint64>(m_size - filled), kLoadReadBytes));
            if (got <= 0) {
                end = kAtFileEnd;
                break;
            }
            filled += static_cast<std::size_t>(got);
            m_state.store(filled, std::memory_order_release);
            m_state.notify_one();
        }
        m_state.store(filled | kEnded | end, std::memory_order_release);
        m_state.notify_one();
    }

    QIODevice& m_file;
    char* const m_buffer;
    const std::size_t m_size;
    std::atomic<std::uint64_t> m_state{0}; // the bytes read, and whether and where the reading ended
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: it runs on the members above from its start
};

// Hands the search keys of the rows read to the index, which a load from a file builds on a thread of its own while
// the lines are taken: writing a hundred thousand entries into new memory costs about as much as taking the lines.
// The keys are views into the bytes read, which must stay where they are until the keys are in the index (settle()).
class IndexFeed
{
public:
    IndexFeed(SearchIndex& index, bool onItsOwnThread)
        : m_index(index)
        , m_batches(std::make_unique<Batch[]>(onItsOwnThread ? kBatches : 1))
    {
        if (!onItsOwnThread)
            return;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the keys go into the index as they come.
        }
    }
    ~IndexFeed() { stop(); }
    IndexFeed(const IndexFeed&) = delete;
    IndexFeed& operator=(const IndexFeed&) = delete;

    // Room for the next keys, at least one; filled() tells how many were written there.
    std::span<std::string_view> room()
    {
        Batch& batch = m_thread.joinable() ? openBatch() : m_batches[0];
        return std::span(batch.keys).subspan(batch.count);
    }
    void filled(std::size_t count)
    {
        if (!m_thread.joinable()) {
            m_index.appendValidUtf8(std::span(m_batches[0].keys.data(), count));
            return;
        }
        Batch& batch = m_batches[m_handed % kBatches];
        batch.count += count;
        if (batch.count == batch.keys.size())
            handOver();
    }

    // Every key handed over is in the index: the bytes they lie in may move.
    void settle()
    {
        if (!m_thread.joinable())
            return;
        if (m_open)
            handOver();
        Await(m_taken, [this](std::uint64_t v) { return v == m_handed; });
    }

    // The index is complete; throws what building it threw.
    void finish()
    {
        settle();
        stop();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    struct Batch
    {
        std::array<std::string_view, 256> keys;
        std::size_t count = 0;
    };
    // Batches in hand at once: enough that the lines rarely wait for the index, which the other programs on the
    // machine may slow down for a while.
    static constexpr std::uint64_t kBatches = 64;
    static constexpr std::uint64_t kStopped = std::uint64_t{1} << 63;

    Batch& openBatch()
    {
        if (!m_open) {
            // The batch handed over kBatches before must have been taken.
            Await(m_taken, [this](std::uint64_t v) { return m_handed - v < kBatches; });
            m_batches[m_handed % kBatches].count = 0;
            m_open = true;
        }
        return m_batches[m_handed % kBatches];
    }

    void handOver()
    {
        m_open = false;
        m_state.store(++m_handed, std::memory_order_release);
        m_state.notify_one();
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_state.store(m_handed | kStopped, std::memory_order_release);
        m_state.notify_one();
        m_thread.join();
    }

    void run()
    {
        for (std::uint64_t next = 0;;) {
            const std::uint64_t state =
                Await(m_state, [next](std::uint64_t v) { return (v & ~kStopped) != next || (v & kStopped) != 0; });
            if ((state & ~kStopped) == next)
                return;
            const Batch& batch = m_batches[next % kBatches];
            // After a failure the rest is only taken, so that the reading does not wait for it.
            if (!m_error) {
                try {
                    m_index.appendValidUtf8(std::span(batch.keys.data(), batch.count));
                } catch (...) {
                    m_error = std::current_exception();
                }
            }
            m_taken.store(++next, std::memory_order_release);
            m_taken.notify_one();
        }
    }

    SearchIndex& m_index;
    std::unique_ptr<Batch[]> m_batches;
    bool m_open = false;                   // the batch at m_handed is being filled
    std::uint64_t m_handed = 0;            // batches handed over, read by the reading's side only
    std::atomic<std::uint64_t> m_state{0}; // batches handed over, and whether the thread is to stop
    std::atomic<std::uint64_t> m_taken{0}; // batches in the index
    std::exception_ptr m_error;            // read once the thread has ended
    std::thread m_thread;
};

// Reads cache lines into a table and its index, from bytes that are there whole or from a file as it is read.
class CacheRowsReader
{
public:
    CacheRowsReader(ProductRowTable& table, addonlib::ProgressSteps& progress)
        : m_table(table)
        , m_index(table.keysToFill())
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
        m_feed.emplace(m_index, false);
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
        m_feed.emplace(m_index, true);
    }

    qint32 read(qint32 count);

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
    SearchIndex& m_index;
    addonlib::ProgressSteps& m_progress;
    QIODevice* m_file = nullptr;
    QByteArray m_bytes; // the bytes read so far, until the table takes them
    // Reads the file into m_bytes, which is neither moved nor resized while it does.
    std::optional<ReadAhead> m_ahead;
    // Takes the keys, views into m_bytes or the table's text; ends before either goes.
    std::optional<IndexFeed> m_feed;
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
    if (m_filled == static_cast<std::size_t>(m_bytes.size())) {
        m_feed->settle();
        m_bytes.resize(m_bytes.size() * 2);
    }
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
    m_feed->settle();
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
        const std::span<std::string_view> keys = m_feed->room();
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
            const char* const fields = d + base;
            // A field that is not UTF-8 needs the copy the general parse makes.
            if (m_windowBeyondAscii && HasByteBeyondAscii(std::string_view(fields, bounds[7])) &&
                !std::ranges::all_of(std::array<std::size_t, 4>{0, 1, 2, 3}, [&](std::size_t c) {
                    return IsValidUtf8(std::string_view(fields + bounds[2 * c], bounds[2 * c + 1] - bounds[2 * c]));
                })) {
                stopped = true;
                break;
            }
            ProductRowTable::RowSpans& row = m_table.appendRowSpans();
            row.setBase(base);
            std::copy_n(bounds.begin(), row.bounds.size(), row.bounds.begin());
            keys[taken] = std::string_view(fields + bounds[6], bounds[7] - bounds[6]);
            ++taken;
            at = end;
            nextQuote += 8;
            m_progress.set(++read);
        }
        m_feed->filled(taken);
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
            m_feed->settle(); // the keys handed over may lie in the text
            begin = m_table.appendText(valid);
            end = begin + valid.size();
            data = this->data(); // the text may have moved
        }
    }
    if (!m_table.appendSpans({spans[0], spans[1], spans[2]}))
        return false;
    ++m_read;
    // Read from the bytes where they are: until the table takes them, its text does not hold them.
    m_feed->room()[0] = std::string_view(data + spans[3].first, spans[3].second - spans[3].first);
    m_feed->filled(1);
    m_progress.set(m_read);
    // The window's quotes of this line are behind.
    while (m_nextQuote < m_quoteCount && m_window + m_quotes[m_nextQuote] < m_at)
        ++m_nextQuote;
    return true;
}

qint32 CacheRowsReader::read(qint32 count)
{
    while (m_read < count) {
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
    m_feed->finish();
    if (!m_adopted) {
        m_ahead.reset();
        m_bytes.truncate(static_cast<qsizetype>(m_filled));
        m_table.adoptText(std::move(m_bytes));
        m_adopted = true;
    }
    return m_read;
}

} // namespace

qint32 ReadCacheRows(QByteArray bytes, qint32 count, ProductRowTable& table, addonlib::ProgressSteps& progress)
{
    CacheRowsReader reader(table, progress);
    reader.readWhole(std::move(bytes));
    return reader.read(count);
}

qint32 ReadCacheRows(QIODevice& file, qint64 sizeHint, qint32 count, ProductRowTable& table,
                     addonlib::ProgressSteps& progress)
{
    CacheRowsReader reader(table, progress);
    reader.readFrom(file, sizeHint);
    return reader.read(count);
}

} // namespace catalogue
