#include "addonlib/start_addon.h"

#include "addonlib/addon_state.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"

#include <QDir>
#include <QStandardPaths>

namespace addonlib {

namespace {

StartHooks& hooks()
{
    static StartHooks h;
    return h;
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
        if (arguments[i] == name && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(prefix))
            return arguments[i].mid(prefix.size());
    }
    return {};
}

bool StartAddOn()
{
    AddOnState& lib = Lib();

    // The data path: given on the command line, else the last one used, else the demo company.
    QString path = ArgumentValue(lib.StartArguments, QStringLiteral("--data"));
    if (path.isEmpty())
        path = ReadSetting(LastDataPathSetting(), QString());
    if (path.isEmpty() && holdsCompanyData(DemoCompanyPath()))
        path = DemoCompanyPath();
    lib.DataPath = path;
    if (!holdsCompanyData(lib.DataPath)) {
        if (!hooks().choosePath) {
            reportError(lib.DataPath.isEmpty()
                            ? QStringLiteral("No company data has been chosen. Start the program with --data and "
                                             "the folder of the company data.")
                            : QStringLiteral("There is no company data in \"%1\". Check the folder, or choose "
                                             "another one.")
                                  .arg(QDir::toNativeSeparators(lib.DataPath)));
            return false;
        }
        do {
            if (!hooks().choosePath())
                return false;
        } while (!holdsCompanyData(lib.DataPath));
    }
    WriteSetting(LastDataPathSetting(), lib.DataPath);

    // The user name: given, else the last one used. The password is asked for only where the company needs one.
    const QString user = ArgumentValue(lib.StartArguments, QStringLiteral("--user"));
    lib.UserName = user.isEmpty() ? ReadSetting(LastUserNameSetting(), QString()) : user;
    WipeSecret(lib.UserPassword);
    lib.LoginSkipped = false;
    if (hooks().needsSignIn && hooks().needsSignIn(lib.DataPath) && hooks().signIn) {
        if (!hooks().signIn())
            return false;
    }
    if (!lib.UserName.isEmpty())
        WriteSetting(LastUserNameSetting(), lib.UserName);

    if (!LoadOptionValues(QString(), QString())) {
        if (hooks().firstUseOptions)
            hooks().firstUseOptions();
    }

    lib.NewVersionText = ReadSetting(QStringLiteral("NewVersionText"), QString());

    if (hooks().openMainWindow)
        hooks().openMainWindow();
    return true;
}

} // namespace addonlib
