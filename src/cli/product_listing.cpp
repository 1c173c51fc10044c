#include "cli/product_listing.h"

#include "cli/json_output.h"

#include <QByteArray>

#include <ostream>
#include <string_view>

namespace cli {

namespace {

// What is gathered before it is written: large enough that writing costs little per row.
constexpr qsizetype kBufferBytes = 64 * 1024;

void WriteText(std::ostream& out, const catalogue::ProductRowTable& table, const std::vector<qint32>& rows)
{
    QByteArray lines;
    lines.reserve(kBufferBytes + 1024);
    const auto flush = [&] {
        out.write(lines.constData(), static_cast<std::streamsize>(lines.size()));
        lines.clear();
    };
    for (const qint32 r : rows) {
        lines += QByteArray::number(r);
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
