#pragma once

#include "addonlib/addon_state.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace addonlib {

// What the library's start-up needs from the layers above it: it knows nothing of company data or windows.
// Every hook is optional; a missing one means that step cannot be offered.
struct StartHooks
{
    // True when the folder holds company data.
    std::function<bool(const QString& dataPath)> holdsCompanyData;
    // True when the company data asks for a sign-in.
    std::function<bool(const QString& dataPath)> needsSignIn;
    // Lets the user choose the data path (sets the state's DataPath); false when cancelled.
    std::function<bool(AddOnState& state)> choosePath;
    // Takes the user name and password (sets the state's UserName, UserPassword, LoginSkipped); false when
    // cancelled.
    std::function<bool(AddOnState& state)> signIn;
    // Called when no options are stored for the data path; the options dialog applies its first-use defaults.
    std::function<void(AddOnState& state)> firstUseOptions;
    // Loads and shows the main window.
    std::function<void()> openMainWindow;
    // Tells the user why the program cannot start.
    std::function<void(const QString& text)> reportError;
};

void SetStartHooks(StartHooks hooks);
const StartHooks& StartHooksInUse();

// Names of the stored settings the start-up keeps.
inline QString LastDataPathSetting()
{
    return QStringLiteral("LastDataPath");
}
inline QString LastUserNameSetting()
{
    return QStringLiteral("LastUserName");
}

// The standard folder under which company data is kept (demo and practice companies, "Get All").
QString StandardDataFolder();
QString DemoCompanyPath();
QString PracticeCompanyPath();

// The value given as "--name VALUE" or "--name=VALUE" in the arguments, or empty.
QString ArgumentValue(const QStringList& arguments, const QString& name);

// Settles the state's data path, sign-in, option values and newer-version text, then opens the main window.
// False when the program cannot start (no company data, the sign-in cancelled); the reason has been reported.
bool StartAddOn(AddOnState& state);

} // namespace addonlib
