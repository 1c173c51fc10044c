// The company's users and their passwords, kept as libsodium's password hashes.

#include "accounts/company_store.h"
#include "accounts/store_errors.h"

#include "accounts/object_model_support.h"
#include "accounts/store_session.h"
#include "addonlib/secret_memory.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sodium.h>

#include <mutex>

namespace accounts {

namespace {

// sodium_init gives 0 the first time, 1 when the library is already started and -1 on failure, so
// 0 and 1 both count as ready. call_once makes threads that arrive together wait for the one
// start; a failed start is remembered, and later calls throw without trying again.
void EnsureSodium()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready)
        throw AccountsError(
            AccountsError::Kind::Other,
            QCoreApplication::translate("accounts",
                                        "The password library could not be started, so no sign-in can be checked."));
}

} // namespace

// EXISTS stops at the first row it finds, so the answer takes no longer with many users than with
// one.
bool CompanyStore::hasUsers()
{
    try {
        return m_db->execAndGet("SELECT EXISTS(SELECT 1 FROM users)").getInt() != 0;
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

// The stored string carries its own salt and cost limits, from which libsodium repeats the
// hashing; that is why the table needs no salt column. An unknown name gives false, while a
// database failure throws instead.
bool CompanyStore::checkUser(const QString& userName, const QString& password)
{
    EnsureSodium();
    std::string hash;
    // The statement is finalised at the end of this block, before the deliberately slow password
    // check begins.
    try {
        SQLite::Statement query(*m_db, "SELECT PASSWORD_HASH FROM users WHERE USER_NAME = ?");
        query.bind(1, ToUtf8(userName.trimmed()));
        if (!query.executeStep())
            return false;
        hash = query.getColumn(0).getString();
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
    // The password is not trimmed, unlike the name, and must be encoded just as setUser encodes
    // it, or the hashes would differ.
    QByteArray secret = password.toUtf8();
    const bool matches =
        crypto_pwhash_str_verify(hash.c_str(), secret.constData(), static_cast<unsigned long long>(secret.size())) == 0;
    addonlib::WipeSecret(secret);
    return matches;
}

void CompanyStore::setUser(const QString& userName, const QString& password)
{
    // Trimmed before the length check, and in the same way as in checkUser and removeUser, so "
    // ann " and "ann" are one user.
    const QString name = userName.trimmed();
    if (name.isEmpty() || addonlib::CharacterCount(name) > kUserNameLength)
        throw AccountsError(AccountsError::Kind::Usage,
                            QCoreApplication::translate(
                                "accounts", "A user name must have 1 to %1 characters; the name was not stored.")
                                .arg(kUserNameLength));
    EnsureSodium();
    QByteArray secret = password.toUtf8();
    // The size includes the terminating zero, so the hash can be bound below as a C string.
    char hash[crypto_pwhash_STRBYTES];
    const int hashed = crypto_pwhash_str(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wiped before the result is looked at, so the failure path leaves no copy behind either.
    addonlib::WipeSecret(secret);
    if (hashed != 0)
        throw AccountsError(AccountsError::Kind::Other,
                            QCoreApplication::translate(
                                "accounts", "There was not enough memory to protect the password of user \"%1\"; the "
                                            "user was not stored. Close other programs and try again.")
                                .arg(name));
    try {
        m_session->parkCursors();
        // On a conflict only the hash is replaced: storing "ANN" over "Ann" keeps the spelling
        // "Ann".
        SQLite::Statement update(*m_db, "INSERT INTO users(USER_NAME, PASSWORD_HASH) VALUES (?, ?) "
                                        "ON CONFLICT(USER_NAME) DO UPDATE SET PASSWORD_HASH = excluded.PASSWORD_HASH");
        update.bind(1, ToUtf8(name));
        update.bind(2, static_cast<const char*>(hash));
        update.exec();
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

bool CompanyStore::removeUser(const QString& userName)
{
    try {
        m_session->parkCursors();
        SQLite::Statement remove(*m_db, "DELETE FROM users WHERE USER_NAME = ?");
        remove.bind(1, ToUtf8(userName.trimmed()));
        // exec gives the number of rows deleted, which is 0 when no name matched.
        return remove.exec() > 0;
    } catch (const std::exception& error) {
        ThrowStoreError(m_folder, error);
    }
}

} // namespace accounts
