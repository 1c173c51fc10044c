/*
 * Lists the rows of stock_tran in TRAN_NUMBER order, either all of them or those whose REFERENCE
 * begins with a given prefix, as a table or as JSON. One list of fields drives the SELECT, the
 * JSON keys, the table's titles and the column numbers by which a row is read. The query sits in a
 * walk that can be run again, because the table needs one pass for the widths and one for
 * printing, while JSON needs a single pass.
 */
#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "addonlib/number_text.h"
#include "tool/command_support.h"
#include "tool/listing.h"

#include <QJsonValue>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <functional>

namespace datatool {

using accounts::CompanyStore;

namespace {

// The order matters: positions 0, 2, 4 and 5 are used by number below, for right alignment and for
// the type names, so a field inserted among them means changing those numbers too.
const char* const kHistoryFields[] = {"TRAN_NUMBER", "STOCK_CODE", "TYPE",    "DATE",      "QUANTITY",
                                      "COST_PRICE",  "REFERENCE",  "DETAILS", "USER_NAME", "POSTED_AT"};
constexpr int kHistoryFieldCount = static_cast<int>(std::size(kHistoryFields));

// Keeps the kind of value SQLite holds. Null is tested first, since reading it as text would turn
// it into an empty string. A TYPE of 1 stays the number 1 here, where the table shows AI.
QJsonValue JsonValueOf(const SQLite::Column& column)
{
    if (column.isNull())
        return QJsonValue::Null;
    if (column.isInteger())
        return QJsonValue(static_cast<qint64>(column.getInt64()));
    if (column.isFloat())
        return column.getDouble();
    return QString::fromUtf8(column.getText());
}

// A null becomes an empty cell. A type other than 1 or 2 falls through to the tests below, so 7 is
// shown as 7.
QString CellOf(const SQLite::Column& column, bool typeColumn)
{
    if (column.isNull())
        return {};
    if (typeColumn) {
        // The posting types by the names the accounts package gives them.
        switch (column.getInt64()) {
        case 1:
            return QStringLiteral("AI");
        case 2:
            return QStringLiteral("AO");
        default:
            break;
        }
    }
    if (column.isInteger())
        return QString::number(column.getInt64());
    if (column.isFloat())
        return addonlib::ExactNumberText(column.getDouble());
    return QString::fromUtf8(column.getText());
}

} // namespace

int HistoryCommand(const QString& folder, const QString& referencePrefix, bool json, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        // Both passes read the same snapshot; a posting added between them could otherwise be
        // wider than the measured columns. Nothing is written, so there is no commit.
        SQLite::Transaction snapshot(store.db());
        QStringList names;
        for (const char* name : kHistoryFields)
            names << QString::fromLatin1(name);
        std::string sql =
            Utf8(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM stock_tran"));
        // A prefix match that no character of the prefix can widen (LIKE would treat % and _ as wildcards).
        if (!referencePrefix.isEmpty())
            sql += " WHERE substr(REFERENCE, 1, ?1) = ?2 COLLATE NOCASE";
        sql += " ORDER BY TRAN_NUMBER";
        const auto walk = [&](const std::function<void(SQLite::Statement&)>& visit) {
            SQLite::Statement rows(store.db(), sql);
            if (!referencePrefix.isEmpty()) {
                // The prefix INV binds 3 and INV, so the first three characters of each reference
                // are compared, and inv-07 matches as well. The values are bound only when the
                // WHERE clause was added, because binding a parameter the statement lacks is an
                // error.
                rows.bind(1, static_cast<int64_t>(referencePrefix.size()));
                rows.bind(2, Utf8(referencePrefix));
            }
            while (rows.executeStep())
                visit(rows);
        };
        const auto cells = [](SQLite::Statement& row) {
            QStringList texts;
            for (int i = 0; i < kHistoryFieldCount; ++i)
                texts << CellOf(row.getColumn(i), i == 2);
            return texts;
        };

        if (json) {
            JsonArrayWriter writer(io.out);
            walk([&](SQLite::Statement& row) {
                QJsonObject object;
                for (int i = 0; i < kHistoryFieldCount; ++i)
                    object.insert(names[i], JsonValueOf(row.getColumn(i)));
                writer.add(object);
            });
            writer.finish();
            return int(kExitDone);
        }
        std::vector<Column> columns;
        for (int i = 0; i < kHistoryFieldCount; ++i)
            columns.push_back({names[i], i == 0 || i == 4 || i == 5});
        TextTable table(columns);
        qint64 count = 0;
        walk([&](SQLite::Statement& row) { table.measure(cells(row)); });
        table.printHeader(io.out);
        walk([&](SQLite::Statement& row) {
            table.printRow(io.out, cells(row));
            ++count;
        });
        Say(io.out, QStringLiteral("%1 posting%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
        return int(kExitDone);
    });
}

} // namespace datatool
