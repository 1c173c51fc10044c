/*
 * Brings the rows of a CSV file, or of standard input, into the stock table in four steps: read it
 * all, parse it, validate it, store it. The store is opened only once a complete plan exists, so a
 * faulty file is turned down before any record is looked up. A row whose code is already stored
 * updates that record and any other row is added, all in one transaction, and success is reported
 * only after the commit.
 */
#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "accounts/stock_table.h"
#include "tool/command_support.h"
#include "tool/csv_io.h"
#include "tool/import_validator.h"

#include <QFile>

#include <SQLiteCpp/Transaction.h>

namespace datatool {

using accounts::CompanyStore;
using accounts::StockTable;

int ImportCommand(const QString& folder, const QString& csvFile, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    const bool fromInput = csvFile == QLatin1String("-");
    const QString shownFile = fromInput ? QStringLiteral("standard input") : Shown(csvFile);
    std::optional<QByteArray> data;
    if (fromInput) {
        // readInput may be unset, and calling an empty std::function would throw.
        data = io.readInput ? io.readInput() : std::nullopt;
        if (!data) {
            Fail(io, QStringLiteral("Cannot read standard input; give the CSV file by its name instead of \"-\"."));
            return kExitBadInput;
        }
    } else {
        QFile file(csvFile);
        if (!file.open(QIODevice::ReadOnly)) {
            Fail(io, QStringLiteral("Cannot read \"%1\": %2. Check the file name.").arg(shownFile, file.errorString()));
            return kExitBadInput;
        }
        data = file.readAll();
    }
    CsvReadResult csv = ParseCsv(*data);
    if (!csv.ok()) {
        Fail(io, At(shownFile, csv.errorLine) + QStringLiteral(": ") + csv.error +
                     QStringLiteral(". Nothing was imported; correct the file and import it again."));
        return kExitBadInput;
    }
    // The records are moved into the check, so csv.records must not be used after this.
    const ImportPlan plan = ValidateImport(std::move(csv.records), shownFile);
    if (!plan.ok()) {
        for (const QString& error : plan.errors)
            Fail(io, error);
        if (!plan.conclusion.isEmpty())
            Fail(io, plan.conclusion);
        return kExitBadInput;
    }

    return Guarded(folder, io, [&] {
        CompanyStore store(folder);
        qint64 added = 0;
        qint64 updated = 0;
        {
            // All rows or none: a fault half-way rolls every row back.
            SQLite::Transaction transaction(store.db(), SQLite::TransactionBehavior::IMMEDIATE);
            // The IMMEDIATE transaction already holds the write lock here, so no other writer can
            // come between a row's findCode and its update or insert.
            StockTable table(store.db());
            for (const ImportRow& row : plan.rows) {
                try {
                    // An existing record keeps its code as stored; the file only matches it.
                    if (const qint64 recordNumber = table.findCode(row.values[accounts::kCodeField].toString())) {
                        // With the header STOCK_CODE,QTY_IN_STOCK an existing record gets the new
                        // quantity and keeps its other fields.
                        table.update(recordNumber, plan.givenFields, row.values);
                        ++updated;
                    } else {
                        table.insert(row.values);
                        ++added;
                    }
                } catch (const SQLite::Exception&) {
                    // The store's own message follows; this says which row it stopped at.
                    Fail(io, At(shownFile, row.line) +
                                 QStringLiteral(": the company data did not take this row, so nothing was imported."));
                    // Rethrowing destroys the transaction without a commit, which rolls it back,
                    // and passes the fault on to Guarded.
                    throw;
                }
            }
            transaction.commit();
        }
        // The plan holds each code once, so the sum counts no record twice. A file with only a
        // header row arrives here with 0.
        Say(io.out,
            QStringLiteral("Imported %1 stock records from %2: %3 added, %4 updated.")
                .arg(QString::number(added + updated), shownFile, QString::number(added), QString::number(updated)));
        return int(kExitDone);
    });
}

} // namespace datatool
