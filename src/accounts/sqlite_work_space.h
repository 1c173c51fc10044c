#pragma once

#include "accounts/object_model.h"
#include "accounts/object_model_support.h"
#include "accounts/stock_schema.h"
#include "accounts/store_session.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// The object model over the embedded store: a work space, stock records and stock postings on one SQLite
// connection.
namespace accounts {

class SqliteWorkSpace final : public WorkSpace
{
public:
    SqliteWorkSpace(std::shared_ptr<StoreSession> session, const QString& userName);

    using WorkSpace::CreateObject;
    std::unique_ptr<SdoObject> CreateObject(const QString& name) override;

    const QString& userName() const { return m_userName; }

private:
    std::shared_ptr<StoreSession> m_session;
    QString m_userName;
};

// Walks the stock table in record-number order. The cursor selects the record number and only the fields that have
// been asked for; a field asked for later re-prepares it at the current record. Field values are read from the
// cursor's current row when asked, never kept.
class SqliteStockRecord final : public StockRecord, private SnapshotHolder
{
public:
    explicit SqliteStockRecord(std::shared_ptr<StoreSession> session);
    ~SqliteStockRecord() override;

    Field& Fields(const QString& name) override;
    int Count() override;
    bool MoveFirst() override;
    bool MoveNext() override;
    bool Find(bool partial) override;

    // Gives up the cursor's read snapshot; the current record is kept and read afresh when next asked for.
    void park() override;

private:
    class RecordField;
    friend class RecordField;

    enum class CursorState {
        Idle,      // no live cursor row: nothing read yet, parked, or moved past the last record
        OnCurrent, // the cursor's row is the current record
        Ahead,     // the current record has vanished; the cursor's row is the record after it
        OnFoundRow // the current record is the row a look-up statement found; the cursor holds no row
    };

    // A look-up statement: it selects the record number and the fields asked for when it was prepared, so the
    // record it finds is read from its row without a second search.
    struct FindStatement
    {
        // The texts bound to the statement's parameters, kept here so that SQLite reads them where they lie rather
        // than copying each one into an allocation of its own. Two per parameter: the one bound stays as it is until
        // the other is bound in its place. Declared before the statement, so the statement goes first.
        std::array<std::array<std::string, 2>, kStockFields.size()> boundTexts;
        std::array<std::uint8_t, kStockFields.size()> boundSide{};
        StatementHandle statement;
        StoreSession::FindKind* kind = nullptr; // as taken from the session, to give it back
        // Which fields are looked for, which are selected and whether texts match partially; 0 before the first.
        std::uint32_t key = 0;
        // The column of each field in the statement's row, or -1 when it does not select it.
        std::array<int, kStockFields.size()> column{};
    };

    // "SELECT RECORD_NUMBER, ..." of the fields asked for so far; each field's column in the row goes into columns
    // (-1 for the fields not selected).
    std::string selectAskedFields(std::array<int, kStockFields.size()>& columns) const;
    QVariant read(int fieldIndex);
    // A text field's bytes where the live row holds them; empty when read would have to find the row first.
    std::optional<std::string_view> readUtf8(int fieldIndex) const;
    // A number field's value where the live row holds it; empty as for readUtf8.
    std::optional<double> readNumber(int fieldIndex) const;
    // The statement and column of the live row that hold the field, or none.
    std::pair<sqlite3_stmt*, int> liveColumn(int fieldIndex) const;
    QVariant readSlow(int fieldIndex);
    static QVariant columnValue(sqlite3_stmt* statement, int column, int fieldIndex);
    void prepareFind(FindStatement& find, std::uint32_t key, bool partial);
    // Lets the found row go (its statement's snapshot with it) and leaves no live row; nothing when there is none.
    void releaseFoundRow();
    // Runs the cursor from the first record whose number is at least the given one, with every field asked for so
    // far; true when it stands on a record.
    bool seek(std::int64_t fromRecordNumber);
    // Steps the cursor; true on a row, false at the end (the cursor is then reset). Throws on an error.
    bool step();
    bool takeCursorRow();
    void clearWritten();
    [[noreturn]] void fail(const std::exception& error);

    std::shared_ptr<StoreSession> m_session;
    std::array<std::unique_ptr<RecordField>, kStockFields.size()> m_fields;
    // The cursor column of each field, or -1 when the prepared cursor does not select it.
    std::array<int, kStockFields.size()> m_column;
    // The scan runs once per record of the company, so it talks to SQLite directly rather than through a wrapper
    // object per column read.
    StatementHandle m_cursor;
    std::string m_cursorSql;
    int m_preparedFieldCount = -1;
    int m_fieldCount = 0;
    CursorState m_state = CursorState::Idle;
    bool m_hasCurrent = false;
    std::int64_t m_current = 0;
    // The fields asked for and the fields written since the last move or find, one bit per field of kStockFields.
    std::uint32_t m_askedFields = 0;
    std::uint32_t m_writtenFields = 0;
    // Two look-up statements, kept while the same fields are looked for and read: a load or an Auto Split run makes
    // one look-up per product, and compiling the statement each time would cost more than running it. While one
    // holds the found row the next look-up runs on the other, so it reads the snapshot the current record came from
    // and a failed look-up leaves the found row as it was.
    std::array<FindStatement, 2> m_find;
    // The statement holding the found row while the state is OnFoundRow.
    std::size_t m_foundSlot = 0;
};

} // namespace accounts
