#pragma once

#include "accounts/accounts_error.h"
#include "accounts/stock_schema.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace accounts {

class WorkSpace;
struct StoreSession;

// Company data on disk: a folder holding company.db, a SQLite database in WAL mode with durable commits and a schema
// version. Other processes may use the same data at once; a busy database is waited for up to the timeout.
// A store, and everything made from it, is used by one thread at a time (its connection is opened without SQLite's
// per-call locking); another thread opens its own store.
//
// Tables (field names as the accounts package spells them):
//   company(KEY text primary key, VALUE text): NAME, CREATED, COST_PRICE_DP ("2"), ALLOW_NEGATIVE_STOCK ("Y")
//   stock(the fields of kStockFields, with their limits and choices); the rowid is the record number
//   stock_tran(TRAN_NUMBER integer primary key, STOCK_CODE, TYPE (1 AI, 2 AO), DATE (ISO 8601 date and time),
//              QUANTITY, COST_PRICE (for an AO the item's last purchase price; null in AOs of older versions),
//              REFERENCE <= 30, DETAILS <= 60, USER_NAME, POSTED_AT)
//   users(USER_NAME case-insensitive, PASSWORD_HASH: libsodium argon2id string)
// Version 2 adds the index of the postings by reference. Data of version 1 is brought up to date when it is opened
// for writing, and is read as it is when opened for reading only.
// The stock table's record number is an INTEGER PRIMARY KEY (RECORD_NUMBER, the rowid), so that a VACUUM can never
// renumber the records and change the order in which they are walked. Letter case is folded for ASCII letters only
// (SQLite's NOCASE), the same for the unique code, Find and the user name.
class CompanyStore
{
public:
    static constexpr int kSchemaVersion = 3;
    static constexpr int kBusyTimeoutMs = 5000;

    enum class Mode { ReadOnly, ReadWrite };

    static QString DatabasePath(const QString& folder);
    // True when the folder holds company data (company.db exists).
    static bool Exists(const QString& folder);
    // Creates new, empty company data in the folder (created when missing), then lets `fill` add to it (records, a
    // user) on the open store before anyone may use it. Whatever fails half-way, the company data files are taken
    // away again: half-made company data would later read as damaged, and a second attempt would refuse to
    // overwrite it. Throws AccountsError when company data is already there or the folder cannot be written, and
    // passes on what `fill` throws.
    static void Create(const QString& folder, const QString& companyName,
                       const std::function<void(CompanyStore& store)>& fill = {});
    // Removes the company data files of the folder: the database and the files SQLite keeps beside it. The folder
    // and anything else in it stay.
    static void RemoveFiles(const QString& folder);

    // Opens existing company data; throws AccountsError (Missing, Locked, Damaged). The busy timeout is how long a
    // statement waits for another connection's lock before it gives up with a Locked error.
    explicit CompanyStore(const QString& folder, Mode mode = Mode::ReadWrite, int busyTimeoutMs = kBusyTimeoutMs);
    ~CompanyStore();
    CompanyStore(const CompanyStore&) = delete;
    CompanyStore& operator=(const CompanyStore&) = delete;

    const QString& folder() const { return m_folder; }
    Mode mode() const { return m_mode; }
    SQLite::Database& db();

    QString companyValue(const QString& key, const QString& defaultValue = {});
    void setCompanyValue(const QString& key, const QString& value);
    int costPriceDecimals();
    bool allowsNegativeStock();

    bool hasUsers();
    // True when the user exists and the password matches (argon2id verify).
    bool checkUser(const QString& userName, const QString& password);
    // Adds a user or replaces the password of an existing one.
    void setUser(const QString& userName, const QString& password);
    // False when there was no such user.
    bool removeUser(const QString& userName);

    // The object model over this store. The user name is recorded with every posting. The work space and the
    // objects it creates share this store's connection and keep it open while any of them lives, so an object
    // released after the store is still safe to use.
    std::unique_ptr<WorkSpace> createWorkSpace(const QString& userName);

    // Look-ups made between the two share one read transaction instead of each starting and ending its own: the
    // snapshot they read is the one a row held by a record would keep anyway, and a scan of a hundred thousand
    // look-ups no longer pays a commit per statement. Nothing may be written in between (a posting refuses to start
    // inside it); a row a record still holds at the end keeps its snapshot as before. Throws AccountsError.
    void beginReading();
    void endReading() noexcept;
    // PRAGMA data_version: inside a reading, as it stood when the reading began; outside one, as it stands now. Two
    // values from this connection differ only when another connection committed a change in between.
    std::int64_t dataVersion();
    // For a connection that reads every stock record once, in order, as a load of the products does: it keeps few
    // of the pages it reads in memory, since it reads none of them twice. Throws AccountsError.
    void keepFewPages();

private:
    QString m_folder;
    Mode m_mode;
    bool m_reading = false;
    std::shared_ptr<SQLite::Database> m_db;
    std::shared_ptr<StoreSession> m_session;
};

// Runs a store operation, turning SQLite's exceptions into AccountsError with a clear text naming the file.
// Used at every place the store touches SQLite.
[[noreturn]] void ThrowStoreError(const QString& folder, const std::exception& error);

} // namespace accounts
