#include "catalogue/product_cache.h"

#include "catalogue/cache_line_parse.h"

#include "addonlib/company_context.h"
#include "addonlib/file_services.h"
#include "catalogue/utf8_text.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstdint>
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

} // namespace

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
