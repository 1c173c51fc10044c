#include "accounts/company_store.h"
#include "accounts/store_errors.h"

#include "accounts/object_model_support.h"
#include "accounts/sqlite_work_space.h"
#include "addonlib/company_folder.h"
#include "addonlib/secret_memory.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QUrl>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace accounts {

namespace {

constexpr int kMaxCostPriceDecimals = 10;

QString ToQString(const SQLite::Column& column)
{
    return QString::fromUtf8(column.getText(), column.getBytes());
}

void ApplyConnectionSettings(SQLite::Database& db)
{
    // Every commit reaches the disk before it is reported, so an accepted posting survives a power cut.
    db.exec("PRAGMA synchronous = FULL");
    // A damaged or planted file must not run functions through its schema (triggers, views).
    db.exec("PRAGMA trusted_schema = OFF");
}

int ReadSchemaVersion(SQLite::Database& db)
{
    return db.execAndGet("PRAGMA user_version").getInt();
}

bool HasCompanyTables(SQLite::Database& db)
{
    SQLite::Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                "('company', 'stock', 'stock_tran', 'users')");
    query.executeStep();
    return query.getColumn(0).getInt() == 4;
}

// The columns every statement of the store relies on. A table that lacks one (made by another tool, or cut down by
// hand) would fail only at the statement that reads it, half-way through someone's work.
struct TableColumns
{
    const char* table;
    std::vector<const char*> columns;
};

std::vector<const char*> StockColumns()
{
    std::vector<const char*> columns{"RECORD_NUMBER"};
    for (const StockFieldInfo& field : kStockFields)
        columns.push_back(field.name);
    return columns;
}

const std::vector<TableColumns>& RequiredColumns()
{
    static const std::vector<TableColumns> required{
        {"company", {"KEY", "VALUE"}},
        {"stock", StockColumns()},
        {"stock_tran",
         {"TRAN_NUMBER", "STOCK_CODE", "TYPE", "DATE", "QUANTITY", "COST_PRICE", "REFERENCE", "DETAILS", "USER_NAME",
          "POSTED_AT"}},
        {"users", {"USER_NAME", "PASSWORD_HASH"}},
    };
    return required;
}

// "stock.DESCRIPTION" for the first column the data lacks; empty when it has them all. The columns of the four tables
// are read in one statement: every open checks them, and a statement per column cost more than the rest of an open.
QString MissingColumn(SQLite::Database& db)
{
    SQLite::Statement query(db, "SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                                "WHERE m.type = 'table' AND m.name IN ('company', 'stock', 'stock_tran', 'users')");
    // Column names compare as SQLite compares them, with ASCII letter case folded only.
    QSet<QByteArray> present;
    while (query.executeStep())
        present.insert(QByteArray(query.getColumn(0).getText()) + '.' +
                       QByteArray(query.getColumn(1).getText()).toUpper());
    for (const TableColumns& table : RequiredColumns()) {
        for (const char* column : table.columns) {
            if (!present.contains(QByteArray(table.table) + '.' + QByteArray(column).toUpper()))
                return QString::fromLatin1(table.table) + u'.' + QString::fromLatin1(column);
        }
    }
    return {};
}

// A database in WAL mode is read through a shared-memory file beside it, which a folder that may not be written
// cannot hold. Without a write-ahead log beside it, or with an empty one, the database file is complete on its own
// and can be read as it stands; a log that holds anything holds changes that only the shared-memory index finds.
bool CanReadAsItStands(const QString& file)
{
    const QFileInfo log(file + QStringLiteral("-wal"));
    return !log.exists() || log.size() == 0;
}

std::shared_ptr<SQLite::Database> OpenDatabase(const QString& file, CompanyStore::Mode mode, int busyTimeoutMs,
                                               bool asItStands)
{
    // A connection is only ever used by one thread at a time, so SQLite's per-call locking would buy nothing and
    // costs a good part of a scan.
    if (asItStands) {
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() +
                               QByteArrayLiteral("?mode=ro&immutable=1");
        return std::make_shared<SQLite::Database>(
            uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX, busyTimeoutMs);
    }
    const int flags =
        (mode == CompanyStore::Mode::ReadOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE) | SQLite::OPEN_NOMUTEX;
    return std::make_shared<SQLite::Database>(ToUtf8(file), flags, busyTimeoutMs);
}

// One step per data version: what brings data of the version before up to this one. A new version adds its step
// here and raises CompanyStore::kSchemaVersion; CreateSchemaSql() makes the result of every step.
struct MigrationStep
{
    int toVersion;
    const char* sql;
};
constexpr MigrationStep kMigrations[] = {
    // Postings are looked for by reference: an interrupted split pair is finished from them, and the split history
    // groups them by it.
    {2, "CREATE INDEX IF NOT EXISTS stock_tran_reference ON stock_tran(REFERENCE COLLATE NOCASE)"},
    // Postings are looked for by the beginning of their details: an undo names the pair it takes back there, and
    // the history of one reference finds its undos so rather than among every child's postings.
    {3, "CREATE INDEX IF NOT EXISTS stock_tran_details ON stock_tran(DETAILS COLLATE NOCASE)"},
};

// Brings older company data up to the current layout, one version at a time, inside the caller's transaction.
void Migrate(SQLite::Database& db, const QString& file, int fromVersion)
{
    for (int version = fromVersion + 1; version <= CompanyStore::kSchemaVersion; ++version) {
        const auto step = std::find_if(std::begin(kMigrations), std::end(kMigrations),
                                       [version](const MigrationStep& s) { return s.toVersion == version; });
        if (step == std::end(kMigrations))
            throw AccountsError(AccountsError::Kind::Damaged,
                                QCoreApplication::translate(
                                    "accounts", "The company data file \"%1\" has the unknown data version %2. Restore "
                                                "the company data from a backup.")
                                    .arg(QDir::toNativeSeparators(file))
                                    .arg(fromVersion));
        db.exec(step->sql);
    }
    db.exec(("PRAGMA user_version = " + std::to_string(CompanyStore::kSchemaVersion)).c_str());
}

} // namespace

QString CompanyStore::DatabasePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("company.db"));
}

bool CompanyStore::Exists(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    return QFileInfo(DatabasePath(folder)).isFile();
}

void CompanyStore::RemoveFiles(const QString& folder)
{
    const QString file = DatabasePath(folder);
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

void CompanyStore::Create(const QString& folder, const QString& companyName,
                          const std::function<void(CompanyStore& store)>& fill)
{
    const QString file = DatabasePath(folder);
    if (QFileInfo::exists(file))
        throw AccountsError(
            AccountsError::Kind::Other,
            QCoreApplication::translate("accounts",
                                        "The folder \"%1\" already holds company data; it was left as it is. Choose "
                                        "an empty folder for new company data.")
                .arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkpath(folder))
        throw AccountsError(AccountsError::Kind::Other,
                            QCoreApplication::translate(
                                "accounts", "The folder \"%1\" could not be created. Check the path and that you may "
                                            "write there.")
                                .arg(QDir::toNativeSeparators(folder)));
    bool created = false;
    try {
        SQLite::Database db(ToUtf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
        created = true;
        db.exec("PRAGMA journal_mode = WAL");
        ApplyConnectionSettings(db);
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        db.exec(CreateSchemaSql());
        SQLite::Statement insert(db, "INSERT INTO company(KEY, VALUE) VALUES (?, ?)");
        const std::pair<const char*, QString> values[] = {
            {"NAME", companyName.trimmed()},
            {"CREATED", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {"COST_PRICE_DP", QStringLiteral("2")},
            {"ALLOW_NEGATIVE_STOCK", QStringLiteral("Y")},
        };
        for (const auto& [key, value] : values) {
            insert.bind(1, key);
            insert.bind(2, ToUtf8(value));
            insert.exec();
            insert.reset();
        }
        db.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        transaction.commit();
    } catch (const std::exception& error) {
        // Half-made company data would later read as damaged; leave the folder as it was instead.
        if (created)
            RemoveFiles(folder);
        ThrowStoreError(folder, error);
    }
    if (!fill)
        return;
    try {
        CompanyStore store(folder);
        fill(store);
    } catch (...) {
        RemoveFiles(folder);
        throw;
    }
}

CompanyStore::CompanyStore(const QString& folder, Mode mode, int busyTimeoutMs)
    : m_folder(folder)
    , m_mode(mode)
{
    const QString file = DatabasePath(folder);
    if (!Exists(folder))
        throw AccountsError(AccountsError::Kind::Missing,
                            QCoreApplication::translate(
                                "accounts", "No company data was found in \"%1\" (the file company.db is missing). "
                                            "Choose the folder that holds the company data.")
                                .arg(QDir::toNativeSeparators(folder)));
    addonlib::ShareNewFilesWithCompanyGroup(folder);
    try {
        int version = 0;
        try {
            m_db = OpenDatabase(file, mode, busyTimeoutMs, false);
            ApplyConnectionSettings(*m_db);
            version = ReadSchemaVersion(*m_db);
        } catch (const std::exception& error) {
            // Readers of a folder they may not write: read the file as it stands, which needs no file beside it.
            if (mode != Mode::ReadOnly || !IsReadOnlyFault(error))
                throw;
            if (!CanReadAsItStands(file))
                throw AccountsError(AccountsError::Kind::ReadOnly,
                                    QCoreApplication::translate(
                                        "accounts", "The company data file \"%1\" cannot be read here: its folder is "
                                                    "write-protected for you, and changes another program made are "
                                                    "still in \"%1-wal\" beside it. Ask for write access to the "
                                                    "folder, or try again once the other program has closed the data.")
                                        .arg(QDir::toNativeSeparators(file)));
            m_db = OpenDatabase(file, mode, busyTimeoutMs, true);
            ApplyConnectionSettings(*m_db);
            version = ReadSchemaVersion(*m_db);
        }
        if (version > kSchemaVersion)
            throw AccountsError(AccountsError::Kind::Damaged,
                                QCoreApplication::translate(
                                    "accounts", "The company data file \"%1\" was written by a newer version of Stock "
                                                "Split (data version %2; this version reads up to %3). Use a newer "
                                                "version of Stock Split with this company data.")
                                    .arg(QDir::toNativeSeparators(file))
                                    .arg(version)
                                    .arg(kSchemaVersion));
        if (version < 1 || !HasCompanyTables(*m_db))
            throw AccountsError(AccountsError::Kind::Damaged,
                                QCoreApplication::translate(
                                    "accounts", "The file \"%1\" is not company data, or it is damaged. Restore the "
                                                "company data from a backup or choose another data path.")
                                    .arg(QDir::toNativeSeparators(file)));
        if (const QString missing = MissingColumn(*m_db); !missing.isEmpty())
            throw AccountsError(AccountsError::Kind::Damaged,
                                QCoreApplication::translate(
                                    "accounts", "The company data file \"%1\" is damaged: the field %2 is missing. "
                                                "Restore the company data from a backup.")
                                    .arg(QDir::toNativeSeparators(file), missing));
        // Data of an older version opened for reading only is read as it is: every version's tables hold the same
        // fields, and the later steps only make look-ups faster.
        if (version < kSchemaVersion && mode == Mode::ReadWrite) {
            SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
            Migrate(*m_db, file, ReadSchemaVersion(*m_db));
            transaction.commit();
        }
        if (mode == Mode::ReadWrite) {
            // Told now, before any work: a write-protected file opens for reading all the same, and every posting
            // would then fail one by one.
            if (sqlite3_db_readonly(m_db->getHandle(), "main") == 1)
                throw AccountsError(AccountsError::Kind::ReadOnly, ReadOnlyText(file));
            // Data made by another tool may still be in rollback mode, where a reader blocks every posting.
            const std::string journal = m_db->execAndGet("PRAGMA journal_mode").getString();
            if (journal != "wal")
                m_db->exec("PRAGMA journal_mode = WAL");
        }
    } catch (const std::exception& error) {
        m_db.reset();
        // SQLite cannot tell "not there" from "not yours to write" when a file beside the database cannot be opened.
        if (mode == Mode::ReadWrite && IsReadOnlyFault(error) && IsWriteProtected(file))
            throw AccountsError(AccountsError::Kind::ReadOnly, ReadOnlyText(file));
        ThrowStoreError(folder, error);
    }
    m_session = std::make_shared<StoreSession>(m_db, folder, mode == Mode::ReadOnly);
}

CompanyStore::~CompanyStore()
{
    endReading();
}

void CompanyStore::beginReading()
{
    if (m_reading)
        return;
    try {
        // Kept prepared, as an Auto Split run takes it again after every pair it posts.
        SQLite::Statement& begin = m_session->sharedStatement("BEGIN DEFERRED");
        const ResetAfterUse use(begin);
        begin.exec();
        m_reading = true;
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

void CompanyStore::endReading() noexcept
{
    if (!m_reading)
        return;
    m_reading = false;
    try {
        SQLite::Statement& commit = m_session->sharedStatement("COMMIT");
        const ResetAfterUse use(commit);
        commit.exec();
        return;
    } catch (...) {
        // Only read, so the commit has nothing to write; should it fail all the same, the rollback ends the
        // transaction, so the next posting does not find itself inside it.
    }
    sqlite3_exec(m_db->getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

SQLite::Database& CompanyStore::db()
{
    return *m_db;
}

QString CompanyStore::companyValue(const QString& key, const QString& defaultValue)
{
    try {
        SQLite::Statement query(*m_db, "SELECT VALUE FROM company WHERE KEY = ?");
        query.bind(1, ToUtf8(key));
        if (query.executeStep() && !query.isColumnNull(0))
            return ToQString(query.getColumn(0));
        return defaultValue;
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

void CompanyStore::setCompanyValue(const QString& key, const QString& value)
{
    try {
        m_session->parkCursors();
        SQLite::Statement update(*m_db, "INSERT INTO company(KEY, VALUE) VALUES (?, ?) "
                                        "ON CONFLICT(KEY) DO UPDATE SET VALUE = excluded.VALUE");
        update.bind(1, ToUtf8(key));
        update.bind(2, ToUtf8(value));
        update.exec();
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

int CompanyStore::costPriceDecimals()
{
    const QString text = companyValue(QStringLiteral("COST_PRICE_DP"), QStringLiteral("2"));
    // Anything but a plain whole number is a setting nobody meant; prices then keep the usual two decimals.
    bool ok = false;
    const int decimals = text.trimmed().toInt(&ok);
    if (!ok)
        return 2;
    return std::clamp(decimals, 0, kMaxCostPriceDecimals);
}

bool CompanyStore::allowsNegativeStock()
{
    return companyValue(QStringLiteral("ALLOW_NEGATIVE_STOCK"), QStringLiteral("Y")) == QLatin1String("Y");
}

std::int64_t CompanyStore::dataVersion()
{
    try {
        SQLite::Statement& version = m_session->sharedStatement("PRAGMA data_version");
        const ResetAfterUse use(version);
        if (!version.executeStep())
            return -1;
        return version.getColumn(0).getInt64();
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

void CompanyStore::keepFewPages()
{
    try {
        // Enough for the path from the root of a tree to its leaves, and the few pages a look-up beside the walk reads.
        m_db->exec("PRAGMA cache_size = -256");
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

std::unique_ptr<WorkSpace> CompanyStore::createWorkSpace(const QString& userName)
{
    return std::make_unique<SqliteWorkSpace>(m_session, userName);
}

} // namespace accounts
