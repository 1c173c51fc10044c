/*
 * Writes the company's stock records as CSV, a row of field names first and then one row per
 * record in rowid order, to a file or to the output stream. The company is opened read-only, and
 * each record passes straight from the query to the output instead of being collected first. The
 * header and the cells both follow the order of kStockFields, which keeps every value under its
 * own name.
 */
#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "accounts/stock_fields.h"
#include "accounts/stock_table.h"
#include "tool/command_support.h"
#include "tool/csv_io.h"
#include "tool/listing.h"

#include <QSaveFile>

#include <SQLiteCpp/Statement.h>

#include <memory>

namespace datatool {

using accounts::CompanyStore;
using accounts::StockTable;

int ExportCommand(const QString& folder, const QString& csvFile, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        QStringList names;
        for (const accounts::StockFieldInfo& field : accounts::kStockFields)
            names << QString::fromLatin1(field.name);

        // The file replaces an older one only once it is complete.
        std::unique_ptr<QSaveFile> file;
        if (!csvFile.isEmpty()) {
            file = std::make_unique<QSaveFile>(csvFile);
            if (!file->open(QIODevice::WriteOnly)) {
                Fail(io, QStringLiteral("Cannot write \"%1\": %2. Check the folder exists and can be written.")
                             .arg(Shown(csvFile), file->errorString()));
                return int(kExitBadInput);
            }
        }
        // The result of a file write is not looked at here: QSaveFile remembers a failed write,
        // and commit() then fails.
        const auto write = [&](const QByteArray& line) {
            if (file)
                file->write(line);
            else
                io.out.write(line.constData(), line.size());
        };

        write(CsvLine(names));
        // A single statement reads one consistent state of the table, so this walk needs no
        // transaction around it.
        SQLite::Statement rows(store.db(), Utf8(StockTable::SelectSql() + QStringLiteral(" ORDER BY rowid")));
        qint64 count = 0;
        while (rows.executeStep()) {
            write(CsvLine(StockCells(StockTable::ReadRow(rows))));
            ++count;
        }
        if (file) {
            if (!file->commit()) {
                Fail(io, QStringLiteral("Cannot write \"%1\": %2. Nothing was written; check the free space.")
                             .arg(Shown(csvFile), file->errorString()));
                return int(kExitBadInput);
            }
            Say(io.out, QStringLiteral("Exported %1 stock records to %2.").arg(QString::number(count), Shown(csvFile)));
        } else {
            // No count is reported on this path, because io.out carries the CSV itself and a
            // further line would become part of it.
            io.out.flush();
        }
        return int(kExitDone);
    });
}

} // namespace datatool
