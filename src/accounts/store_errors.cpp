// What a fault of the company data file means for the user, in words that say what to do.

#include "accounts/store_errors.h"

#include "accounts/accounts_error.h"
#include "accounts/company_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace accounts {

// The error a read-only folder gives a reader of a WAL database: the shared-memory file cannot be made.
bool IsReadOnlyFault(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for an exception of another type instead of
    // throwing.
    const auto* sqliteError = dynamic_cast<const SQLite::Exception*>(&error);
    if (sqliteError == nullptr)
        return false;
    // An extended result code keeps its primary code in the low byte: SQLITE_READONLY_DIRECTORY is
    // 1544, and 1544 & 0xff is 8, SQLITE_READONLY.
    const int code = sqliteError->getErrorCode() & 0xff;
    // SQLITE_CANTOPEN is also what a missing file gives, so true alone does not prove write
    // protection; IsWriteProtected looks at the permissions themselves.
    return code == SQLITE_READONLY || code == SQLITE_CANTOPEN;
}

// The database, its folder, or a file beside it that SQLite must write may not be written by this user.
bool IsWriteProtected(const QString& file)
{
    const QFileInfo database(file);
    // A writable file in a read-only folder counts as protected, because SQLite creates and
    // removes its log files beside the database. A database that does not exist is not writable
    // either, so it gives true as well.
    if (!database.isWritable() || !QFileInfo(database.absolutePath()).isWritable())
        return true;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QFileInfo companion(file + suffix);
        // The existence test has to be there: a missing file reports itself as not writable, yet
        // it is no obstacle, as SQLite can create it in the folder found writable above.
        if (companion.exists() && !companion.isWritable())
            return true;
    }
    return false;
}

// Expects the path as Qt writes it, since the separators are converted here.
QString ReadOnlyText(const QString& file)
{
    return QCoreApplication::translate(
               "accounts", "The company data file \"%1\" can be read here but not changed: the file or its folder "
                           "is write-protected for you. Nothing was changed. To post or change stock, ask for write "
                           "access to the file and its folder, or work on a copy you may change.")
        .arg(QDir::toNativeSeparators(file));
}

namespace {
// Less room than this on the disk is a full disk for the messages: SQLite writes whole pages and its log.
constexpr qint64 kFullDiskBytes = 1024 * 1024;
} // namespace

// Turns a caught exception into an AccountsError whose Kind callers can tell apart. It never
// returns: each case either throws or breaks out to the general error at the end.
[[noreturn]] void ThrowStoreError(const QString& folder, const std::exception& error)
{
    // An error already worded for the user goes on with its own Kind and text. It is thrown as a
    // copy, not with a bare "throw;", so this also works when no exception is being handled.
    if (const auto* accountsError = dynamic_cast<const AccountsError*>(&error))
        throw *accountsError;
    const QString file = QDir::toNativeSeparators(CompanyStore::DatabasePath(folder));
    const auto* sqliteError = dynamic_cast<const SQLite::Exception*>(&error);
    const QString detail = QString::fromUtf8(error.what());
    // Without a SQLite error there is no code to sort by, so the exception's own text is passed
    // on. Giving arg both texts at once keeps a "%2" inside the path from being taken for a
    // placeholder.
    if (!sqliteError)
        throw AccountsError(
            AccountsError::Kind::Other,
            QCoreApplication::translate("accounts", "The company data file \"%1\" could not be used: %2.")
                .arg(file, detail));

    using Kind = AccountsError::Kind;
    // Masked so that extended codes reach the case of their primary code: SQLITE_BUSY_SNAPSHOT,
    // 517, becomes 5, SQLITE_BUSY.
    switch (sqliteError->getErrorCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw AccountsError(Kind::Locked,
                            QCoreApplication::translate(
                                "accounts", "The company data file \"%1\" is in use by another program and stayed "
                                            "locked for longer than %2 seconds. Try again when the other program has "
                                            "finished its work.")
                                .arg(file)
                                .arg(CompanyStore::kBusyTimeoutMs / 1000));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw AccountsError(Kind::Damaged, QCoreApplication::translate(
                                               "accounts", "The company data file \"%1\" is damaged or is not company "
                                                           "data. Restore the company data from a backup.")
                                               .arg(file));
    // IsReadOnlyFault counts this same code as a read-only fault, while here it becomes Missing. A
    // caller that wants to tell the two apart has to check for write protection before calling
    // this function.
    case SQLITE_CANTOPEN:
        throw AccountsError(Kind::Missing, QCoreApplication::translate(
                                               "accounts", "The company data file \"%1\" could not be opened. Check "
                                                           "that the data path is right and the folder is still there.")
                                               .arg(file));
    case SQLITE_READONLY:
        // Takes the path afresh rather than the variable file, whose separators are already
        // converted; ReadOnlyText does that itself.
        throw AccountsError(Kind::ReadOnly, ReadOnlyText(CompanyStore::DatabasePath(folder)));
    case SQLITE_FULL:
        throw AccountsError(Kind::Storage, QCoreApplication::translate(
                                               "accounts", "The disk that holds the company data file \"%1\" is full. "
                                                           "Free some space and try again.")
                                               .arg(file));
    case SQLITE_CONSTRAINT:
        // The primary code is the same for all constraints, so the extended one decides. A
        // 31-character stock code breaks its CHECK and gets the text below; a duplicate code
        // breaks UNIQUE and leaves the switch for the general message, which carries SQLite's own
        // words.
        if (sqliteError->getExtendedErrorCode() != SQLITE_CONSTRAINT_CHECK)
            break;
        throw AccountsError(Kind::Other,
                            QCoreApplication::translate("accounts",
                                                        "The company data file \"%1\" did not take a value (a text too "
                                                        "long or a figure outside what it allows). Nothing was "
                                                        "changed.")
                                .arg(file));
    // The free space is measured now, not when the write failed, and exactly 1048576 bytes still
    // counts as room. The isValid test matters because an invalid QStorageInfo reports -1 bytes,
    // which would pass for a full disk.
    case SQLITE_IOERR:
        // A write that found no room may come back as an error of the disk: the disk is named as full when it is.
        if (const QStorageInfo disk(folder); disk.isValid() && disk.bytesAvailable() < kFullDiskBytes)
            throw AccountsError(Kind::Storage, QCoreApplication::translate(
                                                   "accounts", "The disk that holds the company data file \"%1\" is "
                                                               "full. Free some space and try again.")
                                                   .arg(file));
        // Keeps SQLite's text, since the code alone does not tell the user whether reading,
        // writing or something else failed.
        throw AccountsError(Kind::Storage,
                            QCoreApplication::translate("accounts",
                                                        "Reading or writing the company data file \"%1\" failed (%2). "
                                                        "Check the disk or the network connection and try again.")
                                .arg(file, detail));
    default:
        break;
    }
    // Reached by codes without a case of their own and by constraint failures other than CHECK. It
    // also keeps the promise of [[noreturn]]: running off the end here would be undefined
    // behaviour.
    throw AccountsError(Kind::Other,
                        QCoreApplication::translate("accounts", "The company data file \"%1\" could not be used: %2.")
                            .arg(file, detail));
}

} // namespace accounts
