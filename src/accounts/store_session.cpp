#include "accounts/store_session.h"

#include "accounts/accounts_error.h"
#include "accounts/company_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <cstring>

#include <sys/stat.h>

namespace accounts {

StoreSession::StoreSession(std::shared_ptr<SQLite::Database> database, const QString& dataFolder, bool isReadOnly)
    : db(std::move(database))
    , folder(dataFolder)
    , file(CompanyStore::DatabasePath(dataFolder))
    , readOnly(isReadOnly)
    , m_encodedFile(QFile::encodeName(file))
{}

StoreSession::~StoreSession() = default;

namespace {

// Idle statements kept per text: a few records of one operation look up the same way at once; more are let go.
constexpr std::size_t kIdlePerStatement = 4;
// Shared statements found by where their text lies: more than a posting and a read ask for.
constexpr std::size_t kSharedAt = 16;

} // namespace

StatementHandle StoreSession::takeStatement(const std::string& sql)
{
    const auto idle = m_idleStatements.find(sql);
    if (idle != m_idleStatements.end()) {
        StatementHandle statement = std::move(idle->second);
        m_idleStatements.erase(idle);
        return statement;
    }
    return StatementHandle(PrepareStatement(db->getHandle(), sql));
}

void StoreSession::giveBackStatement(const std::string& sql, StatementHandle statement) noexcept
{
    if (!statement)
        return;
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    try {
        if (m_idleStatements.count(sql) < kIdlePerStatement)
            m_idleStatements.emplace(sql, std::move(statement));
    } catch (...) {
        // Out of memory: the statement is finalized instead, and prepared again when next wanted.
    }
}

StatementHandle StoreSession::takeFind(FindKind& kind)
{
    if (kind.idle.empty())
        return StatementHandle(PrepareStatement(db->getHandle(), kind.sql));
    StatementHandle statement = std::move(kind.idle.back());
    kind.idle.pop_back();
    return statement;
}

void StoreSession::giveBackFind(FindKind& kind, StatementHandle statement) noexcept
{
    if (!statement)
        return;
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    try {
        if (kind.idle.size() < kIdlePerStatement)
            kind.idle.push_back(std::move(statement));
    } catch (...) {
        // Out of memory: the statement is finalized instead, and prepared again when next wanted.
    }
}

SQLite::Statement& StoreSession::sharedStatement(const char* sql)
{
    // Each posting asks for the same few texts, mostly from the same places: a text seen before is found where it
    // lies, checked against the text it is kept under, without being copied and hashed again.
    for (const SharedAt& known : m_sharedAt) {
        if (known.sql == sql && std::strcmp(sql, known.text->c_str()) == 0)
            return *known.statement;
    }
    const auto kept = m_sharedStatements.try_emplace(sql).first;
    if (!kept->second)
        kept->second = std::make_unique<SQLite::Statement>(*db, sql);
    if (m_sharedAt.size() < kSharedAt)
        m_sharedAt.push_back({sql, &kept->first, kept->second.get()});
    return *kept->second;
}

ResetAfterUse::ResetAfterUse(SQLite::Statement& statement)
    : m_statement(statement)
{
    // A statement left stepped by a call that failed before its end starts from nothing.
    m_statement.tryReset();
    m_statement.clearBindings();
}

ResetAfterUse::~ResetAfterUse()
{
    m_statement.tryReset();
    try {
        m_statement.clearBindings();
    } catch (...) {
    }
}

void StoreSession::parkCursors()
{
    for (SnapshotHolder* record : records)
        record->park();
}

void StoreSession::checkFilePresent() const
{
    struct stat status
    {
    };
    if (::stat(m_encodedFile.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        throw AccountsError(AccountsError::Kind::Missing,
                            QCoreApplication::translate(
                                "accounts", "The company data file \"%1\" is no longer there: it was moved or deleted "
                                            "while Stock Split was using it. Check the data path, then try again.")
                                .arg(QDir::toNativeSeparators(file)));
}

} // namespace accounts
