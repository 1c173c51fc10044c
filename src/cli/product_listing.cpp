#include "cli/product_listing.h"

#include "cli/json_output.h"

#include <charconv>
#include <ostream>
#include <string>

namespace cli {

namespace {

// What is gathered before it is written: large enough that writing costs little per row.
constexpr std::size_t kBufferBytes = 64 * 1024;

void WriteText(std::ostream& out, const catalogue::ProductRowTable& table, const std::vector<qint32>& rows)
{
    // A std::string, whose small appends cost a fraction of a QByteArray's: a row is some eight pieces.
    std::string lines;
    lines.reserve(kBufferBytes + 1024);
    const auto flush = [&] {
        out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        lines.clear();
    };
    for (const qint32 r : rows) {
        char number[16];
        lines.append(number, std::to_chars(number, number + sizeof number, r).ptr);
        lines += '\t';
        table.utf8(r, catalogue::Column::FromText).appendTo(lines);
        lines += '\t';
        table.utf8(r, catalogue::Column::ToText).appendTo(lines);
        lines += '\n';
        if (lines.size() >= kBufferBytes)
            flush();
    }
    flush();
    out.flush();
}

} // namespace

void WriteProducts(std::ostream& out, const catalogue::ProductRowTable& table, const std::vector<qint32>& rows,
                   ListFormat format)
{
    if (format == ListFormat::Text) {
        WriteText(out, table, rows);
        return;
    }
    json::ArrayWriter writer(out);
    for (const qint32 r : rows)
        writer.add(json::ProductJson(table, r));
    writer.finish();
}

} // namespace cli
