#include "catalogue/search_index.h"

#include "addonlib/number_text.h"
#include "catalogue/utf8_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace catalogue {

namespace {

using Finder = const char* (*)(const char* from, const char* end, std::string_view pattern);

// Fallback for the short stretch at the end of the buffer and for machines without the vector matcher.
const char* findPlain(const char* from, const char* end, std::string_view pattern)
{
#if defined(__GLIBC__)
    return static_cast<const char*>(
        ::memmem(from, static_cast<std::size_t>(end - from), pattern.data(), pattern.size()));
#else
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    const char* hit = std::search(from, end, searcher);
    return hit == end ? nullptr : hit;
#endif
}

#if defined(__GNUC__) && defined(__x86_64__)
// Compares the pattern's first and last byte at 32 positions at once and checks the rest only where both agree. A
// product box pattern is short and its end bytes rarely meet at the right distance, so this runs at close to memory
// speed, and it has no set-up cost, which matters because the scan restarts after every matching entry.
__attribute__((target("avx2"))) const char* findAvx2(const char* from, const char* end, std::string_view pattern)
{
    const std::size_t length = pattern.size();
    const std::size_t size = static_cast<std::size_t>(end - from);
    if (length < 2 || size < length + 32)
        return findPlain(from, end, pattern);
    const __m256i first = _mm256_set1_epi8(pattern.front());
    const __m256i last = _mm256_set1_epi8(pattern.back());
    const char* const middle = pattern.data() + 1;
    const std::size_t middleLength = length - 2;
    std::size_t i = 0;
    for (; i + length - 1 + 32 <= size; i += 32) {
        const __m256i blockFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i blockLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + length - 1));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(first, blockFirst), _mm256_cmpeq_epi8(last, blockLast))));
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(from + i + bit + 1, middle, middleLength) == 0)
                return from + i + bit;
            mask &= mask - 1;
        }
    }
    return findPlain(from + i, end, pattern);
}

Finder chooseFinder()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &findAvx2 : &findPlain;
}
#else
Finder chooseFinder()
{
    return &findPlain;
}
#endif

// The first occurrence of the pattern in [from, end), or null.
const char* findPattern(const char* from, const char* end, std::string_view pattern, SearchIndex::Scan scan)
{
    static const Finder finder = chooseFinder();
    return scan == SearchIndex::Scan::Plain ? findPlain(from, end, pattern) : finder(from, end, pattern);
}

std::int64_t Power10(std::size_t exponent)
{
    std::int64_t power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

// Copies a few dozen bytes without a call, as two copies of whole words that overlap where the length falls between:
// a key is a few dozen bytes, and a load copies a hundred thousand of them.
inline void CopyShort(char* out, const char* from, std::size_t length)
{
    if (length <= 16) {
        if (length >= 8) {
            std::memcpy(out, from, 8);
            std::memcpy(out + length - 8, from + length - 8, 8);
        } else if (length >= 4) {
            std::memcpy(out, from, 4);
            std::memcpy(out + length - 4, from + length - 4, 4);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                out[i] = from[i];
        }
    } else if (length <= 32) {
        std::memcpy(out, from, 16);
        std::memcpy(out + length - 16, from + length - 16, 16);
    } else if (length <= 64) {
        std::memcpy(out, from, 32);
        std::memcpy(out + length - 32, from + length - 32, 32);
    } else {
        std::memcpy(out, from, length);
    }
}

} // namespace

SearchIndex::SearchIndex()
{
    // Entry 0: empty, then its separator.
    m_starts.push_back(0);
    m_bytes.push_back(kSeparator);
    m_starts.push_back(static_cast<std::uint32_t>(m_bytes.size()));
}

std::string_view SearchIndex::entryBytes(qint32 i) const
{
    if (i < 0 || i >= size())
        return {};
    const std::size_t begin = m_starts[static_cast<std::size_t>(i)];
    const std::size_t end = m_starts[static_cast<std::size_t>(i) + 1] - 1; // the separator is not part of it
    return bytes().substr(begin, end - begin);
}

QString SearchIndex::entry(qint32 i) const
{
    const std::string_view bytes = entryBytes(i);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

qint32 SearchIndex::rowOfEntry(qint32 i) const
{
    const std::string_view bytes = entryBytes(i);
    const std::string_view field = bytes.substr(0, bytes.find('^'));
    // Entries are built with plain decimal numbers; read those directly, anything else by the general number rule.
    if (!field.empty() && field.size() <= 9 &&
        std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qint32 row = 0;
        for (char c : field)
            row = row * 10 + (c - '0');
        return row;
    }
    return addonlib::TextToInt32(QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()))).value_or(0);
}

void SearchIndex::append(const QString& searchKey)
{
    std::string utf8;
    AppendUtf8(utf8, searchKey);
    appendValidUtf8(utf8);
}

void SearchIndex::appendUtf8(std::string_view searchKey)
{
    if (!IsValidUtf8(searchKey)) {
        append(QString::fromUtf8(searchKey.data(), static_cast<qsizetype>(searchKey.size())));
        return;
    }
    appendValidUtf8(searchKey);
}

void SearchIndex::appendValidUtf8(std::string_view searchKey)
{
    // The number and its "^" go in as one piece: a load appends a hundred thousand entries, and each append costs a
    // call and a check of the room left.
    char prefix[16];
    char* const end = std::to_chars(prefix, prefix + sizeof prefix - 1, size()).ptr;
    *end = '^';
    m_bytes.append(prefix, static_cast<std::size_t>(end + 1 - prefix));
    m_bytes.append(searchKey.data(), searchKey.size());
    m_bytes.push_back(kSeparator);
    pushStart();
}

void SearchIndex::pushStart()
{
    if (m_bytes.size() > kLargestBytes) {
        m_bytes.resizeForOverwrite(m_starts[m_starts.size() - 1]);
        throw std::length_error("the search index exceeds 4 GiB");
    }
    m_starts.push_back(static_cast<std::uint32_t>(m_bytes.size()));
}

void SearchIndex::appendValidUtf8(std::span<const std::string_view> searchKeys)
{
    if (searchKeys.empty())
        return;
    // The number of the next entry, counted up in place from one entry to the next; room for eight digits written at
    // once stays behind it.
    std::array<char, 24> number{};
    std::size_t width =
        static_cast<std::size_t>(std::to_chars(number.data(), number.data() + 16, size()).ptr - number.data());

    std::size_t bytes = 0;
    std::size_t digits = width;
    for (std::int64_t entry = size(), nextWidthAt = Power10(width); const std::string_view key : searchKeys) {
        bytes += digits + 1 + key.size() + 1;
        if (++entry == nextWidthAt) {
            ++digits;
            nextWidthAt *= 10;
        }
    }
    // Room made once for the batch, and eight bytes more, so that each number is one copy of eight bytes whatever its
    // width.
    const std::size_t at = m_bytes.size();
    if (at + bytes > kLargestBytes)
        throw std::length_error("the search index exceeds 4 GiB");
    m_bytes.resizeForOverwrite(at + bytes + 8);
    const std::size_t firstStart = m_starts.size();
    m_starts.resizeForOverwrite(firstStart + searchKeys.size());
    char* const base = m_bytes.data();
    char* out = base + at;
    std::uint32_t* start = m_starts.data() + firstStart;
    for (const std::string_view key : searchKeys) {
        if (width <= 8)
            std::memcpy(out, number.data(), 8);
        else
            std::memcpy(out, number.data(), width);
        out += width;
        *out++ = '^';
        CopyShort(out, key.data(), key.size());
        out += key.size();
        *out++ = kSeparator;
        *start++ = static_cast<std::uint32_t>(out - base);

        std::size_t digit = width;
        while (digit > 0 && number[digit - 1] == '9')
            number[--digit] = '0';
        if (digit > 0) {
            ++number[digit - 1];
        } else {
            // All nines became all zeros: one digit more, led by a one.
            number[0] = '1';
            number[width++] = '0';
        }
    }
    m_bytes.resizeForOverwrite(at + bytes);
}

void SearchIndex::reserve(qint32 entries, std::size_t bytesPerEntry)
{
    if (entries <= 0)
        return;
    const std::size_t more = static_cast<std::size_t>(entries);
    m_starts.reserve(m_starts.size() + more);
    // Each entry also holds its number, "^" and the separator.
    m_bytes.reserve(m_bytes.size() + more * (bytesPerEntry + 12));
}

qint32 SearchIndex::entryAt(std::size_t position) const
{
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return static_cast<qint32>(next - m_starts.begin()) - 1;
}

void SearchIndex::findEntries(std::string_view pattern, std::vector<qint32>& out, Scan scan) const
{
    const qint32 entries = size();
    if (pattern.empty()) {
        for (qint32 i = 1; i < entries; ++i)
            out.push_back(i);
        return;
    }
    // A pattern holding the separator would match across entries; no entry can contain it.
    if (pattern.find(kSeparator) != std::string_view::npos)
        return;

    const char* const data = m_bytes.data();
    const char* const end = data + m_bytes.size();
    const char* from = data + m_starts[1]; // entry 0 is skipped; the scan always starts at an entry's beginning
    while (from < end) {
        const char* const hit = findPattern(from, end, pattern, scan);
        if (hit == nullptr)
            break;
        // Everything needed is next to the hit: the entry begins after the separator before it and names its own
        // number (entry i is "i^..."), and the next entry begins after the separator that follows. Nothing is
        // looked up in the offsets, whose size would otherwise cost a cache miss per match.
        const char* entryStart = hit;
        while (entryStart > from && entryStart[-1] != kSeparator)
            --entryStart;
        qint64 number = 0;
        const char* digit = entryStart;
        // Every entry ends in a separator, so the digits end inside the buffer.
        while (*digit >= '0' && *digit <= '9' && number < entries)
            number = number * 10 + (*digit++ - '0');
        if (*digit != '^' || number < 1 || number >= entries)
            number = entryAt(static_cast<std::size_t>(hit - data)); // cannot happen for entries built here
        out.push_back(static_cast<qint32>(number));
        const void* separator =
            std::memchr(hit + pattern.size(), kSeparator, static_cast<std::size_t>(end - hit) - pattern.size());
        if (separator == nullptr)
            break;
        from = static_cast<const char*>(separator) + 1;
    }
}

void SearchIndex::truncate(qint32 entries)
{
    if (entries < 1 || entries >= size())
        return;
    m_starts.resizeForOverwrite(static_cast<std::size_t>(entries) + 1);
    m_bytes.resizeForOverwrite(m_starts[static_cast<std::size_t>(entries)]);
}

void SearchIndex::shrinkToFit()
{
    m_bytes.shrinkToFit();
    m_starts.shrinkToFit();
}

std::size_t SearchIndex::memoryBytes() const
{
    return m_bytes.capacity() + m_starts.capacity() * sizeof(std::uint32_t);
}

} // namespace catalogue
