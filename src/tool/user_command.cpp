/*
 * Adds a user to a company's data, changes a password or removes a user, and turns the outcome
 * into a message and an exit code. The checks run from the name to the company to whether the user
 * exists, so a request that must be refused ends before ReadPassword is called. All work on the
 * store happens inside Guarded.
 */
#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "addonlib/secret_memory.h"
#include "tool/command_support.h"

namespace datatool {

using accounts::CompanyStore;

int UserCommand(UserAction action, const QString& folder, const QString& userName, ToolIo& io)
{
    if (const QString error = UserNameError(userName); !error.isEmpty()) {
        Fail(io, error);
        return kExitBadInput;
    }
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    const QString name = userName.trimmed();
    return Guarded(folder, io, [&] {
        CompanyStore store(folder);
        if (action == UserAction::Remove) {
            if (!store.removeUser(name)) {
                // The casts give every return of the lambda the type int, as its deduced return
                // type needs them to agree.
                Fail(io, QStringLiteral("There is no user \"%1\" in \"%2\".").arg(name, Shown(folder)));
                return int(kExitRefused);
            }
            Say(io.out, QStringLiteral("Removed user %1.").arg(name));
            return int(kExitDone);
        }
        const bool exists = UserExists(store, name);
        if (action == UserAction::Add && exists) {
            // Both values go in through one arg call, so a name that itself contains "%2" is not
            // filled in again.
            Fail(io, QStringLiteral("The user \"%1\" already exists; change the password with: stocksplit-data user "
                                    "passwd %2 %1 --password-stdin")
                         .arg(name, Shown(folder)));
            return int(kExitRefused);
        }
        if (action == UserAction::ChangePassword && !exists) {
            Fail(io, QStringLiteral("There is no user \"%1\" in \"%2\"; add one with: stocksplit-data user add %2 %1 "
                                    "--password-stdin")
                         .arg(name, Shown(folder)));
            return int(kExitRefused);
        }
        std::optional<QString> password = ReadPassword(io);
        if (!password)
            return int(kExitBadInput);
        store.setUser(name, *password);
        // The wipe comes after setUser, which still needs the text.
        addonlib::WipeSecret(*password);
        Say(io.out, action == UserAction::Add ? QStringLiteral("Added user %1.").arg(name)
                                              : QStringLiteral("Changed the password of user %1.").arg(name));
        return int(kExitDone);
    });
}

} // namespace datatool
