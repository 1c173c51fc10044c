#pragma once

#include "accounts/stock_table.h"
#include "tool/csv_io.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace datatool {

// One row of a file to import, checked: the line it begins on and a value for every field the file gives (the
// others are left invalid: an added record takes their defaults, an updated one keeps them).
struct ImportRow
{
    qint64 line = 0;
    accounts::StockValues values;
};

// What a CSV file asks of an import, checked as a whole before anything is stored.
struct ImportPlan
{
    std::vector<ImportRow> rows; // the rows to add or update, in the order of the file
    // The fields the file gives besides STOCK_CODE, in table order: what an update of an existing record changes.
    std::vector<int> givenFields;
    // Every fault found, each naming the file and its line (and field); empty when the file can be imported.
    QStringList errors;
    // What the user is told after the faults ("Nothing was imported: ..."); empty when the faults say it all.
    QString conclusion;

    bool ok() const { return errors.isEmpty(); }
};

// Checks the records of a CSV file against the stock fields without touching any company data: the first record
// must name known fields, each once, STOCK_CODE among them; every other record must hold as many fields as the
// header, values each field accepts, and a stock code not given before in the file (letter case folded as the
// company data folds it). Records of empty cells are skipped. The texts name the file as shownFile.
ImportPlan ValidateImport(std::vector<CsvRecord> records, const QString& shownFile);

} // namespace datatool
