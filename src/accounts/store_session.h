#pragma once

#include "accounts/object_model_support.h"
#include "accounts/stock_schema.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// The connection of the embedded store that all its objects share, with the statements they keep prepared on it.
namespace accounts {

// What holds a read snapshot of the session's connection (a stock record's scan cursor) and can give it up.
class SnapshotHolder
{
public:
    // Gives up the read snapshot; what was read is read afresh when next asked for.
    virtual void park() = 0;

protected:
    ~SnapshotHolder() = default;
};

// One open connection to company data, shared by the store, its work spaces and every object they create, so the
// connection outlives the last of them whatever order they are released in.
struct StoreSession
{
    StoreSession(std::shared_ptr<SQLite::Database> database, const QString& dataFolder, bool isReadOnly);
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    std::shared_ptr<SQLite::Database> db;
    QString folder;
    QString file;
    bool readOnly;
    // Records whose scan cursor may hold a read snapshot of this connection.
    std::vector<SnapshotHolder*> records;

    // Makes every record give up its read snapshot. A write on this connection then starts from the newest data
    // (an old snapshot cannot be turned into a write), and the records read their row afresh afterwards.
    void parkCursors();
    // Throws AccountsError(Missing) when the company data file is no longer there: a posting written into a
    // deleted file would be reported as done and then be lost.
    void checkFilePresent() const;

    // Statements stay prepared for as long as the connection is open: an Auto Split run posts thousands of pairs,
    // each through fresh records and postings, and compiling the same few statements for every one of them would
    // cost more than running them.
    //
    // A statement taken is the taker's alone (a record's look-up keeps its found row between calls) until it is
    // given back; given back, it holds no row, so no read snapshot, and no bindings. Throws SQLite::Exception when
    // the statement cannot be prepared.
    StatementHandle takeStatement(const std::string& sql);
    void giveBackStatement(const std::string& sql, StatementHandle statement) noexcept;
    // A statement used within one call and left without a row when the call ends (ResetAfterUse), shared by every
    // object of the connection.
    SQLite::Statement& sharedStatement(const char* sql);

    // A stock record's look-up of one kind (which fields it selects and looks for): its text, the column of each
    // field in its row and its statements not in use, kept together as every record of a run looks up the same way,
    // so a new record takes one without making the text or looking it up by it. It stays where it is for as long as
    // the session.
    struct FindKind
    {
        std::string sql;
        std::array<int, kStockFields.size()> column{};
        std::vector<StatementHandle> idle;
    };
    FindKind& findKind(std::uint32_t key) { return m_findKinds[key]; }
    // The kind's statement not in use, or one prepared now; given back as takeStatement's are.
    StatementHandle takeFind(FindKind& kind);
    void giveBackFind(FindKind& kind, StatementHandle statement) noexcept;

private:
    // The file's name as the system takes it, made once: the check runs several times per posting.
    QByteArray m_encodedFile;
    // Declared after db, so they are finalized before the connection can close.
    std::unordered_multimap<std::string, StatementHandle> m_idleStatements;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_sharedStatements;
    // Where the texts of shared statements were seen, with the text each is kept under (the map's keys stay put).
    struct SharedAt
    {
        const char* sql;
        const std::string* text;
        SQLite::Statement* statement;
    };
    std::vector<SharedAt> m_sharedAt;
    std::unordered_map<std::uint32_t, FindKind> m_findKinds;
};

// Resets a shared statement and clears its bindings when the scope ends, however it ends, so it never keeps a row
// (and with it a read snapshot) or a value beyond the call that used it.
class ResetAfterUse
{
public:
    explicit ResetAfterUse(SQLite::Statement& statement);
    ~ResetAfterUse();
    ResetAfterUse(const ResetAfterUse&) = delete;
    ResetAfterUse& operator=(const ResetAfterUse&) = delete;

private:
    SQLite::Statement& m_statement;
};

} // namespace accounts
