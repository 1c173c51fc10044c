/*
 * Fills the caller's state step by step: the data path, then the user name and sign-in, then the
 * stored options; last, it opens the main window. The order matters, as the sign-in check and the
 * options depend on the settled DataPath. Company checks and dialogs go through one process-wide
 * set of hooks, so SetStartHooks has to run before StartAddOn; without holdsCompanyData no path is
 * accepted.
 */
#include "addonlib/start_addon.h"

#include "addonlib/process_state.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"

#include <QDir>
#include <QStandardPaths>

namespace addonlib {

namespace {

StartHooks& hooks()
{
    // A reset assigns empty hooks to the same object, so a reference from StartHooksInUse stays
    // valid but then sees no hooks.
    static addonlib::ProcessWide<StartHooks> h;
    return *h;
}

void reportError(const QString& text)
{
    if (hooks().reportError)
        hooks().reportError(text);
}

bool holdsCompanyData(const QString& path)
{
    return !path.trimmed().isEmpty() && hooks().holdsCompanyData && hooks().holdsCompanyData(path);
}

} // namespace

void SetStartHooks(StartHooks h)
{
    hooks() = std::move(h);
}

const StartHooks& StartHooksInUse()
{
    return hooks();
}

QString StandardDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Brevane/Stock Split/Companies");
}

QString DemoCompanyPath()
{
    return StandardDataFolder() + QStringLiteral("/Demo");
}

QString PracticeCompanyPath()
{
    return StandardDataFolder() + QStringLiteral("/Practice");
}

QString ArgumentValue(const QStringList& arguments, const QString& name)
{
    const QString prefix = name + u'=';
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The first match with a value wins: a name that ends the list is passed over, and
        // "--data=/x" drops the 7 characters of the prefix, giving "/x".
        if (arguments[i] == name && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(prefix))
            return arguments[i].mid(prefix.size());
    }
    return {};
}

bool StartAddOn(AddOnState& state)
{

    // The data path: given on the command line, else the last one used, else the demo company.
    QString path = ArgumentValue(state.StartArguments, QStringLiteral("--data"));
    if (path.isEmpty())
        path = ReadSetting(LastDataPathSetting(), QString());
    // Only an empty path falls back to the demo; a path given or remembered that holds no data
    // goes to choosePath or the error.
    if (path.isEmpty() && holdsCompanyData(DemoCompanyPath()))
        path = DemoCompanyPath();
    state.DataPath = path;
    if (!holdsCompanyData(state.DataPath)) {
        if (!hooks().choosePath) {
            reportError(state.DataPath.isEmpty()
                            ? QStringLiteral("No company data has been chosen. Start the program with --data and "
                                             "the folder of the company data.")
                            : QStringLiteral("There is no company data in \"%1\". Check the folder, or choose "
                                             "another one.")
                                  .arg(QDir::toNativeSeparators(state.DataPath)));
            return false;
        }
        do {
            if (!hooks().choosePath(state))
                return false;
        } while (!holdsCompanyData(state.DataPath));
    }
    // Stored only once the path has passed the check, so a mistyped folder never replaces the last
    // good one.
    WriteSetting(LastDataPathSetting(), state.DataPath);

    // The user name: given, else the last one used. The password is asked for only where the company needs one.
    const QString user = ArgumentValue(state.StartArguments, QStringLiteral("--user"));
    state.UserName = user.isEmpty() ? ReadSetting(LastUserNameSetting(), QString()) : user;
    WipeSecret(state.UserPassword);
    state.LoginSkipped = false;
    if (hooks().needsSignIn && hooks().needsSignIn(state.DataPath) && hooks().signIn) {
        if (!hooks().signIn(state))
            return false;
    }
    // Written after signIn, which may change the name; a cancelled sign-in leaves the remembered
    // one alone.
    if (!state.UserName.isEmpty())
        WriteSetting(LastUserNameSetting(), state.UserName);

    if (!LoadOptionValues(state, QString(), QString())) {
        if (hooks().firstUseOptions)
            hooks().firstUseOptions(state);
    }

    state.NewVersionText = ReadSetting(QStringLiteral("NewVersionText"), QString());

    if (hooks().openMainWindow)
        hooks().openMainWindow();
    return true;
}

} // namespace addonlib
