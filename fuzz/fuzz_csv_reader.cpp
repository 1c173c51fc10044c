// The data tool's CSV reader and writer, and the field checks every imported cell goes through: whatever the file
// holds, the reader stops with a line or gives records, what the writer writes reads back as it was, and a value a
// field accepts is one the company data may hold.

#include "fuzz_check.h"

#include "accounts/stock_fields.h"
#include "tool/csv_io.h"

using fuzzing::Require;

namespace {

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const datatool::CsvReadResult result = datatool::ParseCsv(fuzzing::Bytes(data, size));
    if (!result.ok()) {
        Require(result.records.empty(), "a file that stops gives no records");
        Require(result.errorLine >= 1, "a file that stops names its line", result.error);
        return 0;
    }

    qint64 previousLine = 0;
    for (const datatool::CsvRecord& record : result.records) {
        Require(record.line > previousLine, "records begin on later and later lines");
        previousLine = record.line;

        // A line of one empty field is a blank line, which the reader passes over as spreadsheets leave them.
        if (record.fields.size() == 1 && record.fields.front().isEmpty())
            continue;
        const QByteArray line = datatool::CsvLine(record.fields);
        const datatool::CsvReadResult again = datatool::ParseCsv(line);
        Require(again.ok() && again.records.size() == 1 && again.records.front().fields == record.fields,
                "a record written reads back as it was", QString::fromUtf8(line));

        for (const QString& cell : record.fields) {
            for (const accounts::StockFieldInfo& field : accounts::kStockFields) {
                const accounts::FieldValue value = accounts::ParseFieldValue(field, cell);
                if (!value.ok())
                    continue;
                const QString detail = QString::fromLatin1(field.name) + QStringLiteral(": \"") + cell + u'"';
                if (field.kind == accounts::StockFieldKind::Code || field.kind == accounts::StockFieldKind::Text) {
                    const QString stored = value.value.toString();
                    Require(!HasControlCharacter(stored), "an accepted text holds no control character", detail);
                    Require(!stored.contains(QChar(0xFEFF)), "an accepted text holds no byte order mark", detail);
                    Require(stored.toUcs4().size() <= field.maxLength, "an accepted text fits its field", detail);
                }
                if (field.kind == accounts::StockFieldKind::Code) {
                    const QString stored = value.value.toString();
                    Require(!stored.isEmpty(), "an accepted code is not empty", detail);
                    for (const QChar c : stored)
                        Require(!c.isSpace(), "an accepted code holds no blank", detail);
                }
                if (field.isNumber())
                    Require(std::isfinite(value.value.toDouble()), "an accepted number is finite", detail);
                // What the tool writes back reads as the same value.
                const accounts::FieldValue back =
                    accounts::ParseFieldValue(field, accounts::FieldText(field, value.value));
                Require(back.ok() && back.value == value.value, "an accepted value reads back from its text", detail);
            }
        }
    }
    return 0;
}
