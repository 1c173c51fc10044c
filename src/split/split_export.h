#pragma once

// The split history handed on: as CSV for a spreadsheet, or as the postings of the pairs in the accounts package's
// stock-transaction import layout, to carry them into another set of company data.

#include "split/split_history.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace split {

enum class ExportFormat {
    Csv,   // RFC 4180, a header row, one row per pair: the fields of `stocksplit-cli history --json`
    Import // one line per posting, no header: type (AI/AO), stock code, date (DD/MM/YYYY), reference, details,
           // quantity, cost price (empty for an Adjustment Out), sales price (empty)
};

// "pair,reference,date,parent,parent_qty,child,child_qty,cost_price,state,undone_by" and CR LF.
QByteArray HistoryCsvHeader();
// One pair as a CSV row ending in CR LF: numbers as plain decimals, the date as YYYY-MM-DD, an empty field where the
// JSON has null.
QByteArray HistoryCsvRow(const HistoryPair& pair);

// The pair's postings in the import layout, in posting order, each line ending in CR LF. Empty, with the problem
// set, when a value does not fit the layout (a quantity or cost price of more than 8 digits before the decimal
// point, a code, reference or details too long): a line cut to fit would carry a posting nobody made.
std::optional<QByteArray> ImportLines(const HistoryPair& pair, QString& problem);

struct ExportFile
{
    QByteArray data;
    QString problem; // why nothing can be written; empty when data holds the file
    bool ok() const { return problem.isEmpty(); }
};

// The file of the pairs, which come newest first as the history lists them: the CSV rows in that order, the
// postings of the import layout oldest first, as they were posted, so a package importing them posts each pair's
// Adjustment Out before its Adjustment In and an undo after the pair it takes back.
ExportFile ExportHistory(const std::vector<HistoryPair>& pairs, ExportFormat format);

} // namespace split
