#include "catalogue/product_cache.h"

#include "addonlib/company_context.h"
#include "addonlib/file_services.h"
#include "addonlib/progress_steps.h"
#include "catalogue/utf8_text.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>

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

#if defined(__SSE2__)
// The common line, read from bytes that are all there: four fields without a doubled quote, so its eight quotes are
// the first eight in it, found 32 bytes at a time instead of one field at a time. Anything else (a doubled quote, a
// line that is not well formed, too few bytes left to look at in whole blocks) gives false and is left to ParseLine,
// which reads such a line the same way whenever this reads it at all.
bool ParsePlainLine(const char* const p, const char* const end, LineFields& line)
{
    std::array<const char*, 8> quotes;
    std::size_t found = 0;
    unsigned high = 0;
    const __m128i quote = _mm_set1_epi8('"');
    for (const char* block = p; found < quotes.size(); block += 32) {
        if (end - block < 32)
            return false;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, quote))) |
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(upper, quote))) << 16;
        unsigned blockHigh =
            static_cast<unsigned>(_mm_movemask_epi8(low)) | static_cast<unsigned>(_mm_movemask_epi8(upper)) << 16;
        while (mask != 0 && found < quotes.size()) {
            quotes[found++] = block + __builtin_ctz(mask);
            mask &= mask - 1;
        }
        if (found == quotes.size()) {
            // Only the bytes before the last closing quote belong to the fields.
            const auto last = static_cast<unsigned>(quotes[7] - block);
            blockHigh &= last == 0 ? 0u : (~0u >> (32 - last));
        }
        high |= blockHigh;
    }
    if (quotes[0] != p)
        return false;
    for (std::size_t column = 0; column < 3; ++column) {
        const char* const closing = quotes[2 * column + 1];
        if (quotes[2 * column + 2] != closing + 2 || closing[1] != ',')
            return false;
    }
    const char* after = quotes[7] + 1;
    if (after < end) {
        if (*after == '\n')
            ++after;
        else if (*after == '\r' && after + 1 < end && after[1] == '\n')
            after += 2;
        else
            return false;
    }
    for (std::size_t column = 0; column < 4; ++column) {
        line.fields[column] = {quotes[2 * column] + 1, quotes[2 * column + 1]};
        line.doubled[column] = false;
    }
    line.ascii = high == 0;
    line.next = after;
    return true;
}
#else
bool ParsePlainLine(const char*, const char*, LineFields&)
{
    return false;
}
#endif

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

qint32 ReadCacheRows(QByteArray bytes, qint32 count, ProductRowTable& table, SearchIndex& index,
                     addonlib::ProgressSteps& progress)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    table.adoptText(std::move(bytes));
    char* data = table.textData();
    std::size_t at = 0;
    LineFields line;
    qint32 read = 0;
    while (read < count && (ParsePlainLine(data + at, data + size, line) ||
                            ParseLine(data + at, data + size, true, line) == LineParse::Row)) {
        ProductRowTable::ColumnSpans spans;
        for (std::size_t column = 0; column < 4; ++column) {
            const auto begin = static_cast<std::size_t>(line.fields[column].first - data);
            std::size_t end = static_cast<std::size_t>(line.fields[column].second - data);
            // The line has been read whole, so its own bytes can take the field's single quotes.
            if (line.doubled[column])
                end = begin + Unquote(data + begin, data + end, data + begin);
            spans[column] = {begin, end};
        }
        at = static_cast<std::size_t>(line.next - data);
        if (!line.ascii) {
            for (auto& [begin, end] : spans) {
                const std::string_view field(data + begin, end - begin);
                if (IsValidUtf8(field))
                    continue;
                std::string valid;
                AppendUtf8(valid, QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())));
                begin = table.appendText(valid);
                end = begin + valid.size();
                data = table.textData(); // the text may have moved
            }
        }
        if (!table.appendSpans(spans))
            break;
        ++read;
        index.appendValidUtf8(table.utf8(read, Column::SearchKey));
        progress.set(read);
    }
    return read;
}

} // namespace catalogue
