/*
 * Shows stock records and changes the fields of one. Showing opens the company read-only and feeds
 * a table or a JSON array from a common walk, which goes either over the records picked by code or
 * over the whole table. Changing works in two stages: all the assignments are checked first, with
 * every fault collected, and only a faultless set leads to the company being opened and the record
 * updated in a transaction. In both, findCode gives the record number, and 0 means there is no
 * such record.
 */
#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "accounts/stock_fields.h"
#include "accounts/stock_table.h"
#include "tool/command_support.h"
#include "tool/listing.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <functional>

namespace datatool {

using accounts::CompanyStore;
using accounts::StockTable;
using accounts::StockValues;

int StockCommand(const QString& folder, const QStringList& codes, bool json, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        // One read transaction, so both walks of the table see the same records.
        SQLite::Transaction snapshot(store.db());
        // One unknown code makes the exit code kExitRefused, but the records that were found are
        // still listed.
        int result = kExitDone;
        std::vector<StockValues> chosen;
        if (!codes.isEmpty()) {
            StockTable table(store.db());
            for (const QString& code : codes) {
                const qint64 recordNumber = table.findCode(code.trimmed());
                std::optional<StockValues> values = recordNumber ? table.read(recordNumber) : std::nullopt;
                if (!values) {
                    Fail(io, QStringLiteral("There is no stock record \"%1\" in \"%2\".").arg(code, Shown(folder)));
                    result = kExitRefused;
                    continue;
                }
                // Chosen records are held in memory in the order the codes were given, and a code
                // given twice is listed twice.
                chosen.push_back(std::move(*values));
            }
        }
        // The test is on codes and not on chosen: when none of the given codes exists, the listing
        // must be empty and not show the whole table.
        const auto walk = [&](const std::function<void(const StockValues&)>& visit) {
            if (!codes.isEmpty()) {
                for (const StockValues& values : chosen)
                    visit(values);
                return;
            }
            // The statement is prepared afresh on each call, so the second pass starts again at
            // the first record without the records being stored.
            SQLite::Statement rows(store.db(), Utf8(StockTable::SelectSql() + QStringLiteral(" ORDER BY rowid")));
            while (rows.executeStep())
                visit(StockTable::ReadRow(rows));
        };

        if (json) {
            JsonArrayWriter writer(io.out);
            walk([&](const StockValues& values) { writer.add(StockObject(values)); });
            writer.finish();
            return result;
        }
        TextTable table(StockColumns());
        qint64 count = 0;
        // This pass only widens the columns. The count is taken in the printing pass, so it is the
        // number of rows shown.
        walk([&](const StockValues& values) { table.measure(StockCells(values)); });
        table.printHeader(io.out);
        walk([&](const StockValues& values) {
            table.printRow(io.out, StockCells(values));
            ++count;
        });
        Say(io.out, QStringLiteral("%1 stock record%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
        return result;
    });
}

int SetCommand(const QString& folder, const QString& code, const QStringList& assignments, ToolIo& io)
{
    const auto& fields = accounts::kStockFields;
    // values has a place for every field, but only the places listed in given are filled and later
    // written.
    StockValues values(fields.size());
    std::vector<int> given;
    QStringList errors;
    for (const QString& assignment : assignments) {
        // The split is at the first equals sign, so a value may hold others: A=b=c names A and
        // gives it b=c. Spaces around the name are dropped, while the value goes to
        // ParseFieldValue as typed.
        const qsizetype equals = assignment.indexOf(u'=');
        if (equals < 0) {
            errors << QStringLiteral("\"%1\" is not FIELD=VALUE (for example QTY_IN_STOCK=12).").arg(assignment);
            continue;
        }
        const QString name = assignment.left(equals).trimmed();
        const std::optional<int> named = accounts::StockFieldNamed(name);
        if (!named) {
            errors << QStringLiteral("\"%1\" is not a stock field. The fields are: %2.")
                          .arg(name, accounts::StockFieldNames());
            continue;
        }
        const int index = *named;
        const accounts::StockFieldInfo& field = fields[static_cast<size_t>(index)];
        const QLatin1StringView fieldName(field.name);
        // The code is the key by which the record is found, so it is turned down before its value
        // is parsed.
        if (index == accounts::kCodeField) {
            errors << QStringLiteral("STOCK_CODE is the record's key and is not changed here; import the record "
                                     "under its new code instead.");
            continue;
        }
        // given holds only the fields accepted so far. If the first value for a field was faulty,
        // a second assignment to it is not called a repeat, but the command still fails on the
        // first fault.
        if (std::find(given.begin(), given.end(), index) != given.end()) {
            errors << QStringLiteral("The field %1 is given twice; give it once.").arg(fieldName);
            continue;
        }
        const accounts::FieldValue value = accounts::ParseFieldValue(field, assignment.mid(equals + 1));
        if (!value.ok()) {
            errors << QStringLiteral("Field %1: %2.").arg(fieldName, value.error);
            continue;
        }
        given.push_back(index);
        values[static_cast<size_t>(index)] = value.value;
    }
    if (assignments.isEmpty())
        errors << QStringLiteral("Give at least one FIELD=VALUE to change.");
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            Fail(io, error);
        Fail(io, QStringLiteral("Nothing was changed."));
        return kExitBadInput;
    }
    // The company is looked for only after the arguments pass, so a bad assignment gives
    // kExitBadInput even when the folder holds no company.
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    // Table order is the order ImportPlan uses for its givenFields too, and it is also the order
    // of the names in the closing message, whatever order the user typed.
    std::sort(given.begin(), given.end());
    return Guarded(folder, io, [&] {
        CompanyStore store(folder);
        // The write lock is taken before the lookup, so the record cannot be removed or changed by
        // another writer between findCode and update.
        SQLite::Transaction transaction(store.db(), SQLite::TransactionBehavior::IMMEDIATE);
        StockTable table(store.db());
        const qint64 recordNumber = table.findCode(code.trimmed());
        if (!recordNumber) {
            Fail(io, QStringLiteral("There is no stock record \"%1\" in \"%2\"; nothing was changed. Add it by "
                                    "importing a CSV file with that STOCK_CODE.")
                         .arg(code, Shown(folder)));
            // Leaving here destroys the transaction without a commit, which ends it and releases
            // the lock.
            return int(kExitRefused);
        }
        table.update(recordNumber, given, values);
        transaction.commit();
        QStringList names;
        for (const int index : given)
            names << QString::fromLatin1(fields[static_cast<size_t>(index)].name);
        // Reported only after the commit, so a failed commit leaves no message of success behind.
        Say(io.out, QStringLiteral("Changed %1 of %2.").arg(names.join(QStringLiteral(", ")), code.trimmed()));
        return int(kExitDone);
    });
}

} // namespace datatool
