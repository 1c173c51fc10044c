#pragma once

// What the data tool's commands share: how they speak, name files, turn faults of the store into messages and exit
// codes, and read a user name and a password.

#include "tool/data_tool.h"

#include "accounts/accounts_error.h"
#include "accounts/company_store.h"

#include <QString>

#include <SQLiteCpp/Exception.h>

#include <optional>
#include <ostream>
#include <string>

namespace accounts {
class CompanyStore;
}

namespace datatool {

std::string Utf8(const QString& text);
void Say(std::ostream& stream, const QString& text);
// What begins every error line of the tool.
inline constexpr char kErrorPrefix[] = "stocksplit-data: ";
// An error line on the error stream, kErrorPrefix first.
void Fail(ToolIo& io, const QString& text);
// A path as the user's system writes it.
QString Shown(const QString& path);
// "FILE line N", joined rather than formatted, so that a "%1" in a file name is never taken for a place holder.
QString At(const QString& shownFile, qint64 line);

int ExitCodeFor(accounts::AccountsError::Kind kind);

// Runs one command's work against the store; a fault of the store (or of SQLite beneath it) becomes its message and
// exit code, so no command ends with an uncaught exception.
template <class Work> int Guarded(const QString& folder, ToolIo& io, Work&& work)
{
    try {
        try {
            return work();
        } catch (const SQLite::Exception& error) {
            accounts::ThrowStoreError(folder, error);
        }
    } catch (const accounts::AccountsError& error) {
        Fail(io, error.text());
        return ExitCodeFor(error.kind());
    } catch (const std::exception& error) {
        Fail(io, QStringLiteral("The company data in \"%1\" could not be used: %2")
                     .arg(Shown(folder), QString::fromLocal8Bit(error.what())));
        return kExitDataFault;
    }
}

// Missing company data is told with the command that makes it, rather than as a bare "file not found". True when
// company data is there.
bool RequireCompany(const QString& folder, ToolIo& io);
// True (and told) when company data is already there.
bool RefuseExisting(const QString& folder, ToolIo& io);

// A user name as the sign-in dialog takes it; the text says what is wrong, empty when it is fine.
QString UserNameError(const QString& userName);
// Reads the password without ever putting it into a message: the texts only say what is missing.
std::optional<QString> ReadPassword(ToolIo& io);
bool UserExists(accounts::CompanyStore& store, const QString& userName);

} // namespace datatool
