#pragma once

#include "addonlib/option_values.h"
#include "catalogue/product_catalogue.h"
#include "cli/cli_reporter.h"
#include "split/split_engine.h"
#include "split/split_history.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The shapes --json prints, one document per command on standard output (README.md, "JSON for scripts").
namespace cli::json {

// A JSON array written to a stream one element a line as the elements come: a list of a hundred thousand products
// or pairs costs no more memory than a buffer of them.
class ArrayWriter
{
public:
    explicit ArrayWriter(std::ostream& out);
    // Writes what is buffered, without closing the array, when a fault ends the list early: what was read before it
    // still reaches the reader.
    ~ArrayWriter();
    ArrayWriter(const ArrayWriter&) = delete;
    ArrayWriter& operator=(const ArrayWriter&) = delete;

    // One element, a complete JSON value without a line end.
    void add(std::string_view element);
    // Closes the array and writes what is buffered; nothing may be added after it.
    void finish();

private:
    void flushBuffer();

    std::ostream& m_out;
    std::string m_buffer;
    qint64 m_count = 0;
};

// {"row", "from_text", "factor", "to_text", "search_key", "parent", "child", "factor_value"}: row r of the product
// table. The four texts are the table's as the window shows them (the factor "12", "0.5"); parent and child are the
// plain stock codes (null for a row whose texts do not give them), factor_value the factor as a JSON number.
std::string ProductJson(const catalogue::ProductRowTable& table, qint32 r);
// {"title", "text", "icon"}; the text exactly as the message box would show it (CR LF line breaks).
QJsonObject MessageObject(const ReportedMessage& message);
QJsonArray MessagesArray(const std::vector<ReportedMessage>& messages);
// {"qty", "from_product", "child_qty", "to_product"}: the split log's texts.
QJsonObject LogObject(const split::LogRow& row);
QJsonArray LogArray(const std::vector<split::LogRow>& rows);
// {"parent", "parent_qty", "child", "child_qty", "child_level_before", "child_level_after", "via"}: the shape
// PrintWithPlan writes each planned split in.
QJsonObject PlanObject(const split::PlanRow& row);
// {"reference", "parent", "parent_qty", "child", "child_qty", "found", "action", "closed", "reason", "text"}: an
// interrupted split pair, what the recovery found of it and what it did.
QJsonObject RecoveredObject(const split::RecoveredPair& pair);
QJsonArray RecoveredArray(const std::vector<split::RecoveredPair>& pairs);
// {"pair", "reference", "date", "parent", "parent_qty", "child", "child_qty", "cost_price", "state", "undone_by"}:
// a pair of the split history on one line, without its line end; child, child_qty and cost_price are null without
// the child's Adjustment In, undone_by is null for a pair not undone. Written directly rather than through
// QJsonDocument: a history of a hundred thousand pairs goes out in a fraction of the time.
std::string HistoryJson(const split::HistoryPair& pair);
// {"messages", "log", "status"}: the result of split and auto-split.
QJsonObject SplitResult(const std::vector<ReportedMessage>& messages, const std::vector<split::LogRow>& log,
                        const QString& status);
// The options a user sets, by their command-line names written in snake case ("min_length"), each the text stored.
QJsonObject OptionsObject(const addonlib::OptionArray& options);

void Print(std::ostream& out, const QJsonDocument& document);
// What Print writes for object with a "plan" member added, an array of PlanObject of each row, byte for byte; but
// the plan goes out a buffer at a time as it is written, so a plan of a million splits is never held as a document
// as well.
void PrintWithPlan(std::ostream& out, const QJsonObject& object, const std::vector<split::PlanRow>& plan);
inline void Print(std::ostream& out, const QJsonObject& object)
{
    Print(out, QJsonDocument(object));
}
inline void Print(std::ostream& out, const QJsonArray& array)
{
    Print(out, QJsonDocument(array));
}

} // namespace cli::json
