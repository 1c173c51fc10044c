/*
 * Reads and writes stock rows through SQLiteCpp, with kStockFields setting the order of columns,
 * parameters and values alike. The statements for finding, inserting and updating are prepared at
 * first use and kept, so each is reset before new values are bound. BindValue picks the SQL type
 * on the way in, and ReadRow reverses it on the way out. The database is held by reference and
 * must outlive the table.
 */
#include "accounts/stock_table.h"

#include "accounts/stock_fields.h"

#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace accounts {

namespace {

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

void BindValue(SQLite::Statement& statement, int index, const StockFieldInfo& field, const QVariant& given)
{
    // Only an invalid QVariant takes the default; an empty string is valid and is stored as it is.
    const QVariant value = given.isValid() ? given : DefaultFieldValue(field);
    if (field.isNumber())
        statement.bind(index, value.toDouble());
    else
        statement.bind(index, Utf8(value.toString()));
}

} // namespace

StockTable::StockTable(SQLite::Database& db)
    : m_db(db)
{}

// Defined here, where SQLite::Statement is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
StockTable::~StockTable() = default;

QString StockTable::SelectSql()
{
    return QStringLiteral("SELECT ") + StockFieldNames() + QStringLiteral(" FROM stock");
}

// Columns are taken by position, so the row must come from a SELECT that begins with the fields in
// SelectSql's order.
StockValues StockTable::ReadRow(SQLite::Statement& row)
{
    const auto& fields = kStockFields;
    StockValues values;
    values.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const SQLite::Column column = row.getColumn(static_cast<int>(i));
        if (fields[i].isNumber())
            values.emplace_back(column.isNull() ? 0.0 : column.getDouble());
        else
            values.emplace_back(QString::fromUtf8(column.getText()));
    }
    return values;
}

qint64 StockTable::findCode(const QString& code)
{
    if (!m_find)
        m_find = std::make_unique<SQLite::Statement>(
            m_db, "SELECT rowid FROM stock WHERE STOCK_CODE = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1");
    m_find->reset();
    m_find->bind(1, Utf8(code));
    const qint64 found = m_find->executeStep() ? m_find->getColumn(0).getInt64() : 0;
    // Ends the read at once; a statement left on its row would keep the read transaction open.
    m_find->reset();
    return found;
}

void StockTable::insert(const StockValues& values)
{
    const auto& fields = kStockFields;
    if (!m_insert) {
        QStringList places;
        for (size_t i = 0; i < fields.size(); ++i)
            places << QStringLiteral("?%1").arg(i + 1);
        const QString sql = QStringLiteral("INSERT INTO stock (") + StockFieldNames() + QStringLiteral(") VALUES (") +
                            places.join(QStringLiteral(", ")) + u')';
        m_insert = std::make_unique<SQLite::Statement>(m_db, Utf8(sql));
    }
    m_insert->reset();
    // A list shorter than the fields is allowed: the places it lacks are bound as invalid and get
    // their defaults.
    for (size_t i = 0; i < fields.size(); ++i)
        BindValue(*m_insert, static_cast<int>(i + 1), fields[i], i < values.size() ? values[i] : QVariant());
    m_insert->exec();
}

void StockTable::update(qint64 recordNumber, const std::vector<int>& fieldIndexes, const StockValues& values)
{
    if (fieldIndexes.empty())
        return;
    const auto& fields = kStockFields;
    // One statement is kept per list of fields, order included: {1, 5} and {5, 1} are two entries.
    std::unique_ptr<SQLite::Statement>& statement = m_updates[fieldIndexes];
    if (!statement) {
        QStringList assignments;
        for (size_t i = 0; i < fieldIndexes.size(); ++i)
            assignments << QLatin1StringView(fields[static_cast<size_t>(fieldIndexes[i])].name) +
                               QStringLiteral(" = ?%1").arg(i + 1);
        // For {1, 5} this gives "UPDATE stock SET DESCRIPTION = ?1, QTY_IN_STOCK = ?2 WHERE rowid
        // = ?3".
        const QString sql = QStringLiteral("UPDATE stock SET ") + assignments.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE rowid = ?%1").arg(fieldIndexes.size() + 1);
        statement = std::make_unique<SQLite::Statement>(m_db, Utf8(sql));
    }
    statement->reset();
    for (size_t i = 0; i < fieldIndexes.size(); ++i) {
        const auto index = static_cast<size_t>(fieldIndexes[i]);
        // Values are looked up by field index, not by place in the list: to change field 5 alone,
        // values must still reach up to values[5].
        BindValue(*statement, static_cast<int>(i + 1), fields[index], values[index]);
    }
    statement->bind(static_cast<int>(fieldIndexes.size() + 1), static_cast<int64_t>(recordNumber));
    statement->exec();
}

std::optional<StockValues> StockTable::read(qint64 recordNumber)
{
    SQLite::Statement row(m_db, Utf8(SelectSql() + QStringLiteral(" WHERE rowid = ?1")));
    row.bind(1, static_cast<int64_t>(recordNumber));
    if (!row.executeStep())
        return std::nullopt;
    return ReadRow(row);
}

} // namespace accounts
