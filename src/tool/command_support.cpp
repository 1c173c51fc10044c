/*
 * Shared helpers for the data tool's commands: they write UTF-8 messages, check the company folder
 * and the user name, read a password and turn accounts faults into exit codes. RequireCompany,
 * RefuseExisting and ReadPassword report their own failure through Fail, so a caller only has to
 * return its exit code. UserNameError instead hands its text back and prints nothing.
 */
#include "tool/command_support.h"

#include "accounts/company_store.h"
#include "accounts/stock_fields.h"
#include "addonlib/secret_memory.h"
#include "addonlib/text_services.h"

#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/Statement.h>

namespace datatool {

using accounts::AccountsError;
using accounts::CompanyStore;

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

void Say(std::ostream& stream, const QString& text)
{
    stream << Utf8(text) << '\n';
}

void Fail(ToolIo& io, const QString& text)
{
    io.err << kErrorPrefix << Utf8(text) << '\n';
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString At(const QString& shownFile, qint64 line)
{
    return shownFile + QStringLiteral(" line ") + QString::number(line);
}

// Sorts faults into trouble with the data, bad input, and the rest, which count as refused. With
// no default label, a compiler can warn when a new kind is not handled.
int ExitCodeFor(AccountsError::Kind kind)
{
    switch (kind) {
    case AccountsError::Kind::Missing:
    case AccountsError::Kind::Locked:
    case AccountsError::Kind::Damaged:
    case AccountsError::Kind::ReadOnly:
    case AccountsError::Kind::Storage:
        return kExitDataFault;
    case AccountsError::Kind::UnknownField:
    case AccountsError::Kind::Usage:
        return kExitBadInput;
    case AccountsError::Kind::Other:
        break;
    }
    return kExitRefused;
}

bool RequireCompany(const QString& folder, ToolIo& io)
{
    if (CompanyStore::Exists(folder))
        return true;
    Fail(io, QStringLiteral("There is no company data in \"%1\" (no %2). Check the folder, or create company data "
                            "there with: stocksplit-data create %1")
                 .arg(Shown(folder), QFileInfo(CompanyStore::DatabasePath(folder)).fileName()));
    return false;
}

// True means refused, the opposite sense to RequireCompany, where true means go on.
bool RefuseExisting(const QString& folder, ToolIo& io)
{
    if (!CompanyStore::Exists(folder))
        return false;
    Fail(io, QStringLiteral("Company data already exists in \"%1\"; it has been left as it was. Choose another "
                            "folder, or remove %2 yourself to start again.")
                 .arg(Shown(folder), Shown(CompanyStore::DatabasePath(folder))));
    return true;
}

QString UserNameError(const QString& userName)
{
    if (userName.trimmed().isEmpty())
        return QStringLiteral("The user name is empty; give the name the user signs in with.");
    // Tests the untrimmed name, whereas the length below is counted without surrounding spaces.
    if (accounts::HasControlCharacter(userName))
        return QStringLiteral("The user name contains a control character; use letters, digits and punctuation.");
    if (addonlib::CharacterCount(userName.trimmed()) > accounts::kUserNameLength)
        return QStringLiteral("The user name is longer than %1 characters.").arg(accounts::kUserNameLength);
    return {};
}

std::optional<QString> ReadPassword(ToolIo& io)
{
    // A reader that was not set and one that returns nothing end in the same message.
    std::optional<std::string> line = io.readPassword ? io.readPassword() : std::nullopt;
    if (!line) {
        Fail(io, QStringLiteral("No password was given on standard input; pass it on one line to standard input."));
        return std::nullopt;
    }
    QString password = QString::fromUtf8(*line);
    // Wiped before the empty check so that both returns below are covered; password holds its own
    // converted copy.
    addonlib::WipeSecret(*line);
    if (password.isEmpty()) {
        Fail(io, QStringLiteral("The password is empty. Give a password on standard input, or create the company "
                                "with --no-password for data without sign-in."));
        return std::nullopt;
    }
    return password;
}

bool UserExists(CompanyStore& store, const QString& userName)
{
    // NOCASE folds only the ASCII letters: "Ann" finds "ANN", but "é" does not find "É". The name
    // is compared as given, without trimming.
    SQLite::Statement query(store.db(), "SELECT 1 FROM users WHERE USER_NAME = ?1 COLLATE NOCASE");
    query.bind(1, Utf8(userName));
    return query.executeStep();
}

} // namespace datatool
