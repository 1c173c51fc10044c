#pragma once

#include "accounts/accounts_error.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace accounts {

class WorkSpace;
struct StoreSession;

// The fields of a stock record, in table order. They are the only names that ever reach the text of an SQL
// statement: a name from outside is looked up here first, so a value can never become part of a statement.
enum class StockFieldKind { Text, Real };
struct StockFieldInfo
{
    const char* name;
    StockFieldKind kind;
    int maxLength; // characters, text fields only; 0 = no limit
};
inline constexpr std::array<StockFieldInfo, 11> kStockFields{{
    {"STOCK_CODE", StockFieldKind::Text, 30},
    {"DESCRIPTION", StockFieldKind::Text, 60},
    {"CUSTOM_1", StockFieldKind::Text, 60},
    {"CUSTOM_2", StockFieldKind::Text, 60},
    {"CUSTOM_3", StockFieldKind::Text, 60},
    {"QTY_IN_STOCK", StockFieldKind::Real, 0},
    {"QTY_ALLOCATED", StockFieldKind::Real, 0},
    {"QTY_REORDER_LEVEL", StockFieldKind::Real, 0},
    {"LAST_PURCHASE_PRICE", StockFieldKind::Real, 0},
    {"ITEM_TYPE", StockFieldKind::Text, 9},
    {"INACTIVE", StockFieldKind::Text, 1},
}};
// The index in kStockFields of the name (letter case ignored), or empty for a name the stock record does not have.
std::optional<int> StockFieldIndex(QStringView name);

// Company data on disk: a folder holding company.db, a SQLite database in WAL mode with durable commits and a schema
// version. Other processes may use the same data at once; a busy database is waited for up to the timeout.
// A store, and everything made from it, is used by one thread at a time (its connection is opened without SQLite's
// per-call locking); another thread opens its own store.
//
// Tables (field names as the accounts package spells them):
//   company(KEY text primary key, VALUE text): NAME, CREATED, COST_PRICE_DP ("2"), ALLOW_NEGATIVE_STOCK ("Y")
//   stock(STOCK_CODE unique case-insensitive <= 30, DESCRIPTION <= 60, CUSTOM_1..3 <= 60, QTY_IN_STOCK,
//         QTY_ALLOCATED, QTY_REORDER_LEVEL, LAST_PURCHASE_PRICE (reals), ITEM_TYPE ("STOCK", "NON-STOCK",
//         "SERVICE"), INACTIVE ("Y"/"N")); the rowid is the record number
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
    static constexpr int kSchemaVersion = 2;
    static constexpr int kBusyTimeoutMs = 5000;

    enum class Mode { ReadOnly, ReadWrite };

    static QString DatabasePath(const QString& folder);
    // True when the folder holds company data (company.db exists).
    static bool Exists(const QString& folder);
    // Creates new, empty company data in the folder (created when missing). Throws AccountsError when company data
    // is already there or the folder cannot be written.
    static void Create(const QString& folder, const QString& companyName);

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

private:
    QString m_folder;
    Mode m_mode;
    std::shared_ptr<SQLite::Database> m_db;
    std::shared_ptr<StoreSession> m_session;
};

// Runs a store operation, turning SQLite's exceptions into AccountsError with a clear text naming the file.
// Used at every place the store touches SQLite.
[[noreturn]] void ThrowStoreError(const QString& folder, const std::exception& error);

} // namespace accounts
