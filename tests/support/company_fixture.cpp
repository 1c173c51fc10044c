/*
 * Makes, alters and reads back company data for tests. Nearly every function opens its own
 * connection to the folder and closes it on return, so nothing stays open between calls; the
 * company must exist before any function but CreateCompany is used. Ordinary changes go through
 * CompanyStore, while the two functions that spoil data work on the database file directly.
 */
#include "support/company_fixture.h"

#include "accounts/company_store.h"

#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

#include <stdexcept>
#include <string>

namespace testing_support {

namespace {

using accounts::CompanyStore;

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// Passing the byte count keeps text whole even with a zero character inside. A NULL column gives
// an empty string.
QString Text(const SQLite::Column& column)
{
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// Runs a store operation and turns SQLite's exceptions into the store's own error, so a failing fixture says which
// file and why.
template <class Operation> auto Guarded(const QString& folder, Operation operation)
{
    // The return type follows the operation, so inserts that return nothing and queries that
    // return values share this helper. When an operation throws, its statements and transaction
    // are destroyed before the handler runs, so uncommitted work is already rolled back.
    try {
        return operation();
    } catch (const std::exception& error) {
        accounts::ThrowStoreError(folder, error);
    }
}

} // namespace

void CreateCompany(const QString& folder, const std::vector<StockRow>& rows, const QString& name)
{
    // The rows go in after creation, in a transaction of their own: if one is refused, the company
    // remains but holds none of them.
    CompanyStore::Create(folder, name);
    AddStock(folder, rows);
}

void AddStock(const QString& folder, const std::vector<StockRow>& rows)
{
    CompanyStore store(folder);
    Guarded(folder, [&] {
        // IMMEDIATE takes the write lock here and not at the first insert. An exception before
        // commit leaves the transaction to its destructor, which rolls back, so either all rows
        // are added or none.
        SQLite::Transaction transaction(store.db(), SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement insert(store.db(),
                                 "INSERT INTO stock(STOCK_CODE, DESCRIPTION, CUSTOM_1, CUSTOM_2, CUSTOM_3, "
                                 "QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL, LAST_PURCHASE_PRICE, ITEM_TYPE, "
                                 "INACTIVE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const StockRow& row : rows) {
            insert.bind(1, Utf8(row.code));
            insert.bind(2, Utf8(row.description));
            insert.bind(3, Utf8(row.custom1));
            insert.bind(4, Utf8(row.custom2));
            insert.bind(5, Utf8(row.custom3));
            insert.bind(6, row.qtyInStock);
            insert.bind(7, row.qtyAllocated);
            insert.bind(8, row.qtyReorderLevel);
            insert.bind(9, row.lastPurchasePrice);
            insert.bind(10, Utf8(row.itemType));
            insert.bind(11, Utf8(row.inactive));
            insert.exec();
            // SQLite refuses new bindings on a statement that has been run and not reset. The old
            // values survive the reset, but the next row overwrites all eleven.
            insert.reset();
        }
        transaction.commit();
    });
}

void SetStockField(const QString& folder, const QString& code, const QString& field, const QVariant& value)
{
    const std::optional<int> index = accounts::StockFieldIndex(field);
    if (!index)
        throw accounts::AccountsError(accounts::AccountsError::Kind::UnknownField,
                                      QStringLiteral("A stock record has no field called \"%1\".").arg(field));
    const accounts::StockFieldInfo& info = accounts::kStockFields[static_cast<size_t>(*index)];
    CompanyStore store(folder);
    const int changed = Guarded(folder, [&] {
        // The column name comes from the fixed field table, never from the caller's text.
        SQLite::Statement update(store.db(),
                                 std::string("UPDATE stock SET ") + info.name + " = ? WHERE STOCK_CODE = ?");
        // The column's kind decides the binding, not the type of the value passed in. For a number
        // field, text that is not a number becomes 0.
        if (info.isNumber())
            update.bind(1, value.toDouble());
        else
            update.bind(1, Utf8(value.toString()));
        update.bind(2, Utf8(code));
        return update.exec();
    });
    // Thrown outside Guarded, so the test sees this exception itself and not a store error. An
    // update that matches no row is no error to SQLite, so a mistyped code would otherwise go
    // unnoticed.
    if (changed == 0)
        throw std::invalid_argument("no stock record " + Utf8(code));
}

void SetCompanyValue(const QString& folder, const QString& key, const QString& value)
{
    CompanyStore store(folder);
    store.setCompanyValue(key, value);
}

void AddUser(const QString& folder, const QString& userName, const QString& password)
{
    CompanyStore store(folder);
    store.setUser(userName, password);
}

void DamageFirstPage(const QString& folder, const QString& tableOrIndex)
{
    const QString file = CompanyStore::DatabasePath(folder);
    qint64 pageSize = 0;
    qint64 rootPage = 0;
    {
        // Closing the last connection writes the log back into the file, so the page is found where it lies.
        SQLite::Database db(Utf8(file), SQLite::OPEN_READWRITE);
        // Moves the pages in the log into the main file and empties the log. A copy of the page
        // left there would be read in place of the damaged one.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        pageSize = db.execAndGet("PRAGMA page_size").getInt64();
        SQLite::Statement query(db, "SELECT rootpage FROM sqlite_master WHERE name = ?");
        query.bind(1, Utf8(tableOrIndex));
        if (!query.executeStep())
            throw std::invalid_argument("no table or index " + Utf8(tableOrIndex));
        // SQLite numbers pages from 1, hence the minus one in the seek below: with pages of 4096
        // bytes, root page 5 starts at byte 16384. The block ends here so that the connection is
        // closed before the file is written to.
        rootPage = query.getColumn(0).getInt64();
    }
    QFile database(file);
    if (!database.open(QIODevice::ReadWrite) || !database.seek((rootPage - 1) * pageSize) ||
        database.write(QByteArray(static_cast<qsizetype>(pageSize), '\xAB')) != pageSize)
        throw std::runtime_error("cannot damage " + Utf8(file));
}

void DropColumn(const QString& folder, const QString& table, const QString& column)
{
    // SQL cannot bind table or column names as parameters, so they are joined into the statement.
    // SQLite refuses to drop some columns, such as a primary key or an indexed one; its own
    // exception then reaches the test, as Guarded is not used.
    SQLite::Database db(Utf8(CompanyStore::DatabasePath(folder)), SQLite::OPEN_READWRITE);
    // Test names only, never outside text.
    db.exec("ALTER TABLE " + Utf8(table) + " DROP COLUMN " + Utf8(column));
}

std::optional<double> QtyInStock(const QString& folder, const QString& code)
{
    CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
    // The return type is spelled out because the two returns, nullopt and a double, would not
    // deduce to one type. A record whose level is NULL gives 0, not empty.
    return Guarded(folder, [&]() -> std::optional<double> {
        SQLite::Statement query(store.db(), "SELECT QTY_IN_STOCK FROM stock WHERE STOCK_CODE = ?");
        query.bind(1, Utf8(code));
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getDouble();
    });
}

std::vector<TranRow> Transactions(const QString& folder)
{
    CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
    return Guarded(folder, [&] {
        std::vector<TranRow> rows;
        SQLite::Statement query(store.db(), "SELECT TRAN_NUMBER, STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, "
                                            "REFERENCE, DETAILS, USER_NAME FROM stock_tran ORDER BY TRAN_NUMBER");
        while (query.executeStep()) {
            TranRow row;
            row.tranNumber = query.getColumn(0).getInt64();
            row.stockCode = Text(query.getColumn(1));
            row.type = query.getColumn(2).getInt();
            row.date = Text(query.getColumn(3));
            row.quantity = query.getColumn(4).getDouble();
            // A NULL cost stays empty, so a test can tell a posting without a cost from one at
            // cost 0. The other columns read NULL as 0 or as empty text.
            if (!query.isColumnNull(5))
                row.costPrice = query.getColumn(5).getDouble();
            row.reference = Text(query.getColumn(6));
            row.details = Text(query.getColumn(7));
            row.userName = Text(query.getColumn(8));
            rows.push_back(row);
        }
        return rows;
    });
}

std::map<QString, double> Levels(const QString& folder)
{
    CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
    return Guarded(folder, [&] {
        // Codes that differ only in case share one entry, and the one read last sets its level.
        std::map<QString, double> levels;
        SQLite::Statement query(store.db(), "SELECT STOCK_CODE, QTY_IN_STOCK FROM stock");
        while (query.executeStep())
            levels[Text(query.getColumn(0)).toUpper()] = query.getColumn(1).getDouble();
        return levels;
    });
}

} // namespace testing_support
