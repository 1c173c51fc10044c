#pragma once

// The parse of one product cache line, shared by the line reader (CacheReader) and the load's reader of whole files.

#include <array>
#include <cstddef>
#include <utility>

namespace catalogue {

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
LineParse ParseLine(const char* p, const char* end, bool atEnd, LineFields& line);

// Writes the field in [begin, end), its doubled quotes made single, to out, which may be begin itself: the field
// only gets shorter. Gives the length written.
std::size_t Unquote(const char* begin, const char* end, char* out);

} // namespace catalogue
