#include "app/start_dialogs.h"

#include "accounts/company_store.h"
#include "accounts/dialogs/login_dialog.h"
#include "accounts/dialogs/path_dialog.h"
#include "accounts/sdo_link.h"
#include "addonlib/lib.h"
#include "addonlib/secret_memory.h"
#include "addonlib/start_addon.h"
#include "options/dialog/options_dialog.h"
#include "ui_common/message_box.h"

#include <QApplication>
#include <QDir>

namespace app {

namespace {

bool choosePath(addonlib::AddOnState& state)
{
    accounts::PathDialog dialog(state.DataPath);
    const QString path = state.DataPath.trimmed();
    if (path.isEmpty())
        dialog.setNote(QStringLiteral("Choose the company data to work on. To try the program first, press Demo, "
                                      "then OK."));
    else
        dialog.setNote(QStringLiteral("There is no company data in \"%1\" now. Choose the company data to work on.")
                           .arg(QDir::toNativeSeparators(path)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    state.DataPath = dialog.chosenPath();
    return true;
}

bool signIn(addonlib::AddOnState& state)
{
    for (;;) {
        accounts::LoginDialog dialog(state.UserName);
        if (dialog.exec() != QDialog::Accepted) {
            state.LoginSkipped = true;
            return false;
        }
        state.UserName = dialog.userName();
        state.UserPassword = dialog.takePassword();
        state.LoginSkipped = false;
        // A test connection: a wrong name or password is told, then the dialog asks again with the name kept.
        const accounts::ConnectResult test = accounts::SdoConnect(state, true, false);
        if (test)
            return true;
        // Before the main window exists, the connection's reasons (a wrong password, data locked) go to a message
        // box over whatever dialog is open.
        ui_common::MessageBox::show(QApplication::activeModalWidget(), QStringLiteral("Stock Split"), test.reason,
                                    addonlib::MessageIcon::Critical);
        addonlib::WipeSecret(state.UserPassword);
    }
}

void firstUseOptions(addonlib::AddOnState& state)
{
    options::OptionsDialog dialog(state, state.ProgramTitle);
    dialog.exec();
}

} // namespace

void InstallStartDialogs()
{
    addonlib::StartHooks hooks = addonlib::StartHooksInUse();
    // Without these the start could not tell a company folder from any other and would offer the path dialog for
    // ever; the connection layer normally sets them already.
    if (!hooks.holdsCompanyData)
        hooks.holdsCompanyData = [](const QString& path) { return accounts::HoldsCompanyData(path); };
    if (!hooks.needsSignIn)
        hooks.needsSignIn = [](const QString& path) { return accounts::NeedsSignIn(path); };
    if (!hooks.reportError) {
        hooks.reportError = [](const QString& text) {
            const QString title =
                addonlib::Lib().AddOnTitle.isEmpty() ? QStringLiteral("Stock Split") : addonlib::Lib().AddOnTitle;
            ui_common::MessageBox::show(nullptr, title, text, addonlib::MessageIcon::Critical);
        };
    }
    hooks.choosePath = choosePath;
    hooks.signIn = signIn;
    hooks.firstUseOptions = firstUseOptions;
    addonlib::SetStartHooks(std::move(hooks));
}

} // namespace app
