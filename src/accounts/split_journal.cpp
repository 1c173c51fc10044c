#include "accounts/split_journal.h"

#include "accounts/accounts_error.h"
#include "accounts/object_model_support.h"
#include "addonlib/addon_state.h"
#include "addonlib/company_folder.h"
#include "addonlib/company_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace accounts {

namespace {

// Version 2 adds the Adjustment In's own cost price.
constexpr int kJournalVersion = 2;
constexpr int kBusyTimeoutMs = 5000;
// The journal's write-ahead log is copied into the file once it holds this many pages, and then starts again from its
// beginning. A log that stays short is written over in place: a log that grows makes every flush of the disk write the
// file's size and its newly taken blocks as well, which costs as much again as the record itself.
constexpr int kCheckpointPages = 128;

constexpr const char* kCreateJournal = R"sql(
CREATE TABLE IF NOT EXISTS open_pair(
    ID INTEGER PRIMARY KEY,
    SPLIT_NUMBER INTEGER NOT NULL,
    REFERENCE TEXT NOT NULL,
    PARENT_CODE TEXT NOT NULL,
    PARENT_QTY INTEGER NOT NULL,
    OUT_DETAILS TEXT NOT NULL,
    CHILD_CODE TEXT NOT NULL,
    CHILD_QTY INTEGER NOT NULL,
    IN_DETAILS TEXT NOT NULL,
    DERIVE_COST INTEGER NOT NULL,
    PARENT_PRICE REAL,
    OPENED_AT TEXT NOT NULL,
    PROGRAM TEXT NOT NULL DEFAULT '',
    USER_NAME TEXT NOT NULL DEFAULT '',
    PID INTEGER NOT NULL DEFAULT 0,
    HOST TEXT NOT NULL DEFAULT '',
    IN_REFUSED INTEGER NOT NULL DEFAULT 0,
    IN_COST_PRICE REAL);
)sql";

// Less room than this on the journal's disk is a full disk for the messages: a write that found no room may come back
// from SQLite as an error of the disk.
constexpr qint64 kFullDiskBytes = 1024 * 1024;

// The fault of a journal that SQLite could not use, as the user is told it: a full disk named as full, a file that is
// not a journal as damaged, anything else with what to check.
AccountsError JournalError(const QString& file, const std::exception& error, const char* what)
{
    const auto* sqliteError = dynamic_cast<const SQLite::Exception*>(&error);
    const int code = sqliteError != nullptr ? (sqliteError->getErrorCode() & 0xff) : 0;
    const QString native = QDir::toNativeSeparators(file);
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    if (code == SQLITE_FULL || (code == SQLITE_IOERR && disk.isValid() && disk.bytesAvailable() < kFullDiskBytes))
        return AccountsError(
            AccountsError::Kind::Storage,
            QCoreApplication::translate("accounts",
                                        "The disk that holds the split journal \"%1\" is full. Free some space and "
                                        "try again.")
                .arg(native));
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return AccountsError(
            AccountsError::Kind::Damaged,
            QCoreApplication::translate("accounts", "The split journal \"%1\" is damaged or is not a split journal.")
                .arg(native));
    return AccountsError(
        AccountsError::Kind::Other,
        QCoreApplication::translate("accounts",
                                    "The split journal \"%1\" could not be %2 (%3). Check that you may write to the "
                                    "folder \"%4\" and that the disk is not full.")
            .arg(native, QCoreApplication::translate("accounts", what), QString::fromLocal8Bit(error.what()),
                 QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QString Text(const SQLite::Column& column)
{
    return QString::fromUtf8(column.getText(), column.getBytes());
}

} // namespace

QString SplitJournal::FilePath(const QString& dataPath)
{
    return addonlib::CompanyFolderPath(dataPath) + QStringLiteral("/journal.db");
}

QString SplitJournal::LegacyFilePath(const QString& dataPath)
{
    return addonlib::CompanyFilesFolder() + u'/' + addonlib::DataCodeFor(dataPath) + QStringLiteral(".db");
}

SplitJournal::SplitJournal(QString file, std::unique_ptr<SQLite::Database> db, bool readOnly, int version)
    : m_file(std::move(file))
    , m_db(std::move(db))
    , m_readOnly(readOnly)
    , m_version(version)
{
    // The log is copied into the file only where this journal says, never on its own after a write that is not
    // waited for: a copy that is not on the disk while the log starts again would lose what the log held.
    if (!m_readOnly)
        sqlite3_wal_hook(m_db->getHandle(), &SplitJournal::noteLogPages, this);
}

int SplitJournal::noteLogPages(void* journal, sqlite3*, const char*, int pages)
{
    static_cast<SplitJournal*>(journal)->m_logPages = pages;
    return SQLITE_OK;
}

SplitJournal::~SplitJournal()
{
    // Closing copies the log into the file and removes the log: that copy must be on the disk first.
    if (!m_readOnly) {
        try {
            setDurable(true);
        } catch (...) {
            // The connection then closes with the setting it has.
        }
    }
    // Statements before their connection.
    m_insert.reset();
    m_delete.reset();
    m_markRefused.reset();
    m_durableOn.reset();
    m_durableOff.reset();
}

void SplitJournal::fail(const std::exception& error) const
{
    if (const auto* accountsError = dynamic_cast<const AccountsError*>(&error))
        throw *accountsError;
    throw JournalError(m_file, error, QT_TRANSLATE_NOOP("accounts", "used"));
}

std::unique_ptr<SplitJournal> SplitJournal::Open(const QString& dataPath, Mode mode)
{
    if (mode == Mode::Create) {
        QString problem;
        if (!addonlib::EnsureCompanyFolder(dataPath, &problem))
            throw AccountsError(AccountsError::Kind::Other, problem);
    }
    return OpenFile(FilePath(dataPath), mode);
}

std::unique_ptr<SplitJournal> SplitJournal::OpenFile(const QString& file, Mode mode)
{
    if (mode != Mode::Create && !QFileInfo::exists(file))
        return nullptr;
    const bool readOnly = mode == Mode::ReadOnly;
    if (mode == Mode::Create && !QFileInfo::exists(file)) {
        // Made here with the company folder's group and permissions; SQLite gives its log files the same permissions.
        // Never opened here once SQLite has it open: closing any descriptor of a file lets go of every lock this
        // process holds on it, SQLite's own included.
        const int fd = addonlib::OpenCompanyFile(file, O_RDWR | O_CREAT);
        if (fd >= 0)
            ::close(fd);
    }
    try {
        const int flags = readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
        auto db = std::make_unique<SQLite::Database>(Utf8(file), flags, kBusyTimeoutMs);
        db->exec("PRAGMA trusted_schema = OFF");
        int version = db->execAndGet("PRAGMA user_version").getInt();
        if (!readOnly) {
            if (db->execAndGet("PRAGMA journal_mode").getString() != "wal")
                db->exec("PRAGMA journal_mode = WAL");
            // Made once; opening a journal that is there writes nothing, so a split pays for no extra commit.
            if (version != kJournalVersion) {
                SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::IMMEDIATE);
                version = db->execAndGet("PRAGMA user_version").getInt();
                if (version > kJournalVersion)
                    throw AccountsError(AccountsError::Kind::Damaged,
                                        QCoreApplication::translate(
                                            "accounts", "The split journal \"%1\" was written by a newer version of "
                                                        "Stock Split. Use that version with this company.")
                                            .arg(QDir::toNativeSeparators(file)));
                // A journal of version 1 may hold open records of an older program: they keep their rows.
                if (version == 1)
                    db->exec("ALTER TABLE open_pair ADD COLUMN IN_COST_PRICE REAL");
                db->exec(kCreateJournal);
                db->exec(("PRAGMA user_version = " + std::to_string(kJournalVersion)).c_str());
                transaction.commit();
                version = kJournalVersion;
            }
        }
        return std::unique_ptr<SplitJournal>(new SplitJournal(file, std::move(db), readOnly, version));
    } catch (const AccountsError&) {
        throw;
    } catch (const std::exception& error) {
        throw JournalError(file, error, QT_TRANSLATE_NOOP("accounts", "opened"));
    }
}

void SplitJournal::setDurable(bool durable)
{
    const int wanted = durable ? 1 : 0;
    if (m_durable == wanted)
        return;
    // Switched twice for every pair: kept prepared rather than compiled each time.
    std::unique_ptr<SQLite::Statement>& pragma = durable ? m_durableOn : m_durableOff;
    if (!pragma)
        pragma = std::make_unique<SQLite::Statement>(*m_db, durable ? "PRAGMA synchronous = FULL"
                                                                    : "PRAGMA synchronous = OFF");
    m_durable = -1;
    pragma->tryReset();
    pragma->exec();
    pragma->tryReset();
    m_durable = wanted;
}

qint64 SplitJournal::Add(const JournalRecord& record)
{
    try {
        if (m_readOnly)
            throw AccountsError(AccountsError::Kind::Usage, QStringLiteral("The split journal is open for reading."));
        if (m_logPages >= kCheckpointPages) {
            // Copied while every write waits for the disk, so the copy is there before the log starts again. A
            // reader of an older state may hold some of the log back; the next record then tries again.
            setDurable(true);
            sqlite3_wal_checkpoint_v2(m_db->getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        // The postings tell of a half pair whatever becomes of its record: the record is not waited for.
        setDurable(false);
        if (!m_insert) {
            m_insert = std::make_unique<SQLite::Statement>(
                *m_db, "INSERT INTO open_pair(SPLIT_NUMBER, REFERENCE, PARENT_CODE, PARENT_QTY, OUT_DETAILS, "
                       "CHILD_CODE, CHILD_QTY, IN_DETAILS, DERIVE_COST, PARENT_PRICE, OPENED_AT, PROGRAM, USER_NAME, "
                       "PID, HOST, IN_REFUSED, IN_COST_PRICE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?)");
        }
        SQLite::Statement& insert = *m_insert;
        // tryReset: after a failed write, reset gives that failure again, which is not this write's.
        insert.tryReset();
        insert.bind(1, record.splitNumber);
        insert.bind(2, Utf8(record.reference));
        insert.bind(3, Utf8(record.parentCode));
        insert.bind(4, record.parentQty);
        insert.bind(5, Utf8(record.outDetails));
        insert.bind(6, Utf8(record.childCode));
        insert.bind(7, record.childQty);
        insert.bind(8, Utf8(record.inDetails));
        insert.bind(9, record.deriveCost ? 1 : 0);
        if (record.parentPrice)
            insert.bind(10, *record.parentPrice);
        else
            insert.bind(10);
        insert.bind(11, Utf8(IsoDateTimeText(record.openedAt.toUTC(), true)));
        insert.bind(12, Utf8(record.program));
        insert.bind(13, Utf8(record.userName));
        insert.bind(14, static_cast<int64_t>(record.pid));
        insert.bind(15, Utf8(record.host));
        insert.bind(16, record.inRefused ? 1 : 0);
        if (record.inCostPrice)
            insert.bind(17, *record.inCostPrice);
        else
            insert.bind(17);
        insert.exec();
        insert.tryReset();
        return m_db->getLastInsertRowid();
    } catch (const std::exception& error) {
        // The statement is made ready for the next write; the reason of this one is what the user is told.
        if (m_insert)
            m_insert->tryReset();
        fail(error);
    }
}

void SplitJournal::MarkInRefused(qint64 id)
{
    try {
        setDurable(true);
        if (!m_markRefused)
            m_markRefused =
                std::make_unique<SQLite::Statement>(*m_db, "UPDATE open_pair SET IN_REFUSED = 1 WHERE ID = ?");
        SQLite::Statement& update = *m_markRefused;
        update.tryReset();
        update.bind(1, static_cast<int64_t>(id));
        update.exec();
        update.tryReset();
    } catch (const std::exception& error) {
        if (m_markRefused)
            m_markRefused->tryReset();
        fail(error);
    }
}

void SplitJournal::Close(qint64 id)
{
    try {
        setDurable(false);
        if (!m_delete)
            m_delete = std::make_unique<SQLite::Statement>(*m_db, "DELETE FROM open_pair WHERE ID = ?");
        SQLite::Statement& remove = *m_delete;
        remove.tryReset();
        remove.bind(1, static_cast<int64_t>(id));
        remove.exec();
        remove.tryReset();
    } catch (const std::exception& error) {
        if (m_delete)
            m_delete->tryReset();
        fail(error);
    }
}

std::vector<JournalRecord> SplitJournal::OpenRecords()
{
    std::vector<JournalRecord> records;
    try {
        // A journal of version 1 opened for reading has no column for the Adjustment In's own cost price.
        const bool hasInCost = m_version >= 2;
        SQLite::Statement query(*m_db, std::string("SELECT ID, SPLIT_NUMBER, REFERENCE, PARENT_CODE, PARENT_QTY, "
                                                   "OUT_DETAILS, CHILD_CODE, CHILD_QTY, IN_DETAILS, DERIVE_COST, "
                                                   "PARENT_PRICE, OPENED_AT, PROGRAM, USER_NAME, PID, HOST, "
                                                   "IN_REFUSED, ") +
                                           (hasInCost ? "IN_COST_PRICE" : "NULL") + " FROM open_pair ORDER BY ID");
        while (query.executeStep()) {
            JournalRecord record;
            record.id = query.getColumn(0).getInt64();
            record.splitNumber = query.getColumn(1).getInt();
            record.reference = Text(query.getColumn(2));
            record.parentCode = Text(query.getColumn(3));
            record.parentQty = query.getColumn(4).getInt();
            record.outDetails = Text(query.getColumn(5));
            record.childCode = Text(query.getColumn(6));
            record.childQty = query.getColumn(7).getInt();
            record.inDetails = Text(query.getColumn(8));
            record.deriveCost = query.getColumn(9).getInt() != 0;
            if (!query.isColumnNull(10))
                record.parentPrice = query.getColumn(10).getDouble();
            record.openedAt = QDateTime::fromString(Text(query.getColumn(11)), Qt::ISODateWithMs);
            record.program = Text(query.getColumn(12));
            record.userName = Text(query.getColumn(13));
            record.pid = query.getColumn(14).getInt64();
            record.host = Text(query.getColumn(15));
            record.inRefused = query.getColumn(16).getInt() != 0;
            if (!query.isColumnNull(17))
                record.inCostPrice = query.getColumn(17).getDouble();
            records.push_back(record);
        }
    } catch (const std::exception& error) {
        fail(error);
    }
    return records;
}

} // namespace accounts
