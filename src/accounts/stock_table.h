#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// Reads and writes the company's stock table for the tool and the demo company. Every value is a bound parameter; the
// only names in the statements are those of kStockFields.
namespace accounts {

// One value per field of kStockFields, in that order.
using StockValues = std::vector<QVariant>;

class StockTable
{
public:
    explicit StockTable(SQLite::Database& db);
    ~StockTable();
    StockTable(const StockTable&) = delete;
    StockTable& operator=(const StockTable&) = delete;

    // The record number of the record with this stock code, letter case ignored as the accounts package does; 0 when
    // there is none.
    qint64 findCode(const QString& code);
    // Adds a record; an empty value takes the field's default.
    void insert(const StockValues& values);
    // Changes the named fields (indexes into kStockFields) of one record.
    void update(qint64 recordNumber, const std::vector<int>& fields, const StockValues& values);
    // The record's values, or empty when there is no such record.
    std::optional<StockValues> read(qint64 recordNumber);

    // SELECT of every field, in kStockFields order, for the caller's own walk; "rowid" is the record number.
    static QString SelectSql();
    static StockValues ReadRow(SQLite::Statement& row);

private:
    SQLite::Database& m_db;
    std::unique_ptr<SQLite::Statement> m_find;
    std::unique_ptr<SQLite::Statement> m_insert;
    std::map<std::vector<int>, std::unique_ptr<SQLite::Statement>> m_updates;
};

} // namespace accounts
