/*
 * Turns parsed CSV records into a plan of typed rows, or into a list of faults with no rows at
 * all. The header is resolved first into a list of field indexes, one per column, and each later
 * record is then read through that list. A fault in the header ends the check at once, since no
 * cell could be placed, but faults in the rows are gathered to the end so that the user can
 * correct them in one go. Rows are kept only when the whole file passes.
 */
#include "tool/import_validator.h"

#include "accounts/stock_fields.h"
#include "addonlib/text_services.h"
#include "tool/command_support.h"

#include <QHash>

#include <algorithm>

namespace datatool {

namespace {

using accounts::kCodeField;
using accounts::kStockFields;

// The field of every column of the header; empty with the faults in the plan when the header cannot be used.
std::optional<std::vector<int>> HeaderColumns(const CsvRecord& header, const QString& shownFile, ImportPlan& plan)
{
    // columns runs parallel to the header's titles: columns[c] is the index in kStockFields that
    // column c fills. seen is indexed the other way round, by field, to catch a field named twice.
    std::vector<int> columns;
    std::vector<bool> seen(kStockFields.size(), false);
    for (const QString& title : header.fields) {
        const std::optional<int> index = accounts::StockFieldNamed(title);
        if (!index) {
            plan.errors << At(shownFile, header.line) +
                               QStringLiteral(": \"%1\" is not a stock field. The fields are: %2.")
                                   .arg(title, accounts::StockFieldNames());
        } else if (seen[static_cast<size_t>(*index)]) {
            plan.errors << At(shownFile, header.line) +
                               QStringLiteral(": the field %1 is named twice; keep one column of it.")
                                   .arg(QLatin1StringView(kStockFields[static_cast<size_t>(*index)].name));
        } else {
            seen[static_cast<size_t>(*index)] = true;
        }
        // An unknown title still takes a place, as -1, to keep the positions in step. The -1 does
        // not reach the caller, because its fault makes the function return empty below.
        columns.push_back(index.value_or(-1));
    }
    // A missing STOCK_CODE is reported only when the titles are otherwise right; a misspelt code
    // column has already been reported as an unknown field, and a second message would add
    // nothing.
    if (plan.errors.isEmpty() && !seen[kCodeField])
        plan.errors << At(shownFile, header.line) +
                           QStringLiteral(": there is no STOCK_CODE column; every row needs its stock code.");
    if (!plan.errors.isEmpty()) {
        plan.conclusion = QStringLiteral("Nothing was imported; correct the header row and import again.");
        return std::nullopt;
    }
    return columns;
}

// The row's values, or empty with its faults in the plan.
std::optional<ImportRow> CheckedRow(const CsvRecord& record, const CsvRecord& header, const std::vector<int>& columns,
                                    const QString& shownFile, ImportPlan& plan)
{
    // With a different number of cells there is no telling which column each belongs to, so the
    // row is given up with this one fault instead of one for each misplaced cell.
    if (record.fields.size() != header.fields.size()) {
        plan.errors << At(shownFile, record.line) +
                           QStringLiteral(": %1 %2 where the header has %3; check for a missing or extra comma, or a "
                                          "comma inside an unquoted text.")
                               .arg(QString::number(record.fields.size()),
                                    record.fields.size() == 1 ? QStringLiteral("field") : QStringLiteral("fields"),
                                    QString::number(header.fields.size()));
        return std::nullopt;
    }
    ImportRow row{record.line, accounts::StockValues(kStockFields.size())};
    // Checking goes on after a bad cell, so a row with two bad values adds two faults, though the
    // caller counts it as one bad row.
    bool rowOk = true;
    for (qsizetype c = 0; c < record.fields.size(); ++c) {
        const auto index = static_cast<size_t>(columns[static_cast<size_t>(c)]);
        const accounts::FieldValue value = accounts::ParseFieldValue(kStockFields[index], record.fields[c]);
        if (!value.ok()) {
            plan.errors
                << At(shownFile, record.line) +
                       QStringLiteral(", field %1: %2.").arg(QLatin1StringView(kStockFields[index].name), value.error);
            rowOk = false;
            continue;
        }
        row.values[index] = value.value;
    }
    if (!rowOk)
        return std::nullopt;
    return row;
}

} // namespace

ImportPlan ValidateImport(std::vector<CsvRecord> records, const QString& shownFile)
{
    ImportPlan plan;
    if (records.empty()) {
        plan.errors << QStringLiteral(
                           "%1 is empty, so nothing was imported. Its first row must name the fields, for example: %2")
                           .arg(shownFile, accounts::StockFieldNames());
        return plan;
    }

    // The header decides which field every column fills; anything it cannot map stops the import before any row.
    const CsvRecord& header = records.front();
    // The reference to the header stays valid throughout: the loop below moves out only the
    // records from index 1 on and does not resize the vector.
    const std::optional<std::vector<int>> columns = HeaderColumns(header, shownFile, plan);
    if (!columns)
        return plan;

    QHash<QString, qint64> codeLines; // code folded as the store folds it -> the line it was first given on
    qint64 badRows = 0;
    for (size_t r = 1; r < records.size(); ++r) {
        // Each record's texts are let go once converted, so a large file is not held twice over.
        const CsvRecord record = std::move(records[r]);
        // This comes before the count of fields is checked, so a blank row passes even when it has
        // fewer or more cells than the header. A record with no cells is skipped too.
        if (std::all_of(record.fields.begin(), record.fields.end(),
                        [](const QString& cell) { return cell.trimmed().isEmpty(); }))
            continue; // a row of empty cells, as spreadsheets leave below the data
        std::optional<ImportRow> row = CheckedRow(record, header, *columns, shownFile, plan);
        if (!row) {
            ++badRows;
            continue;
        }
        const QString code = row->values[kCodeField].toString();
        const QString key = addonlib::UpperCaseAscii(code);
        if (const auto first = codeLines.constFind(key); first != codeLines.constEnd()) {
            plan.errors << At(shownFile, record.line) +
                               QStringLiteral(", field STOCK_CODE: \"%1\" was already given on line %2; give each "
                                              "stock code once.")
                                   .arg(code, QString::number(first.value()));
            ++badRows;
            continue;
        }
        // Only rows that passed every check are remembered, so a code on a rejected row does not
        // make a later row a duplicate. Repeats are not inserted, so a third use also points to
        // the first line.
        codeLines.insert(key, record.line);
        plan.rows.push_back(std::move(*row));
    }
    // Rows accepted before or after a bad one are dropped as well, so a plan with faults has
    // nothing to import. Every fault from the loop belongs to a counted row, so badRows is at
    // least 1 here.
    if (!plan.errors.isEmpty()) {
        plan.rows.clear();
        plan.conclusion = badRows == 1 ? QStringLiteral("Nothing was imported: 1 row of the file is wrong. Correct it "
                                                        "and import again.")
                                       : QStringLiteral("Nothing was imported: %1 rows of the file are wrong. Correct "
                                                        "them and import again.")
                                             .arg(badRows);
        return plan;
    }

    // The code is left out because it finds the record and is not changed by an update. Columns
    // for fields 5, kCodeField and 2 give 2, 5 after the sort, whatever their order in the file.
    for (const int index : *columns) {
        if (index != kCodeField)
            plan.givenFields.push_back(index);
    }
    std::sort(plan.givenFields.begin(), plan.givenFields.end());
    return plan;
}

} // namespace datatool
