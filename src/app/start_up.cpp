/*
 * Brings the add-on state from nothing to a company that is chosen, signed in to and given its
 * options, asking through dialogs where the arguments, settings and company data do not settle a
 * step. SettleCompany runs the three steps, and their order matters: the sign-in looks at the data
 * path that the first step left in the state. A step that returns false ends the chain. The
 * company and the user name are each remembered only after their own step has succeeded, so a
 * cancelled dialog leaves the earlier value in the settings.
 */
#include "app/start_up.h"

#include "accounts/company_store.h"
#include "accounts/dialogs/login_dialog.h"
#include "accounts/dialogs/path_dialog.h"
#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/company_paths.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"
#include "options/dialog/options_dialog.h"
#include "ui_common/message_box.h"

#include <QApplication>
#include <QDir>

namespace app {

namespace {

// A path of blanks counts as no path and is refused before the store is asked.
bool HoldsCompanyData(const QString& path)
{
    return !path.trimmed().isEmpty() && accounts::HoldsCompanyData(path);
}

// The value given as "--name VALUE" or "--name=VALUE" in the arguments, or empty.
QString ArgumentValue(const QStringList& arguments, const QString& name)
{
    const QString prefix = name + u'=';
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // A name that stands last has no value after it; the search then runs off the end and
        // gives the empty string. The first match wins.
        if (arguments[i] == name && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(prefix))
            return arguments[i].mid(prefix.size());
    }
    return {};
}

// The note tells a first start, with no path at all, from a path that no longer holds data. Cancel
// leaves state.DataPath as it was.
bool AskForPath(addonlib::AddOnState& state)
{
    accounts::PathDialog dialog(state.DataPath);
    const QString path = state.DataPath.trimmed();
    if (path.isEmpty())
        dialog.setNote(QCoreApplication::translate(
            "app::StartUp", "Choose the company data to work on. To try the program first, press Demo, "
                            "then OK."));
    else
        dialog.setNote(
            QCoreApplication::translate("app::StartUp",
                                        "There is no company data in \"%1\" now. Choose the company data to work on.")
                .arg(QDir::toNativeSeparators(path)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    state.DataPath = dialog.chosenPath();
    return true;
}

// Loops until a test connection succeeds or the user cancels. The password that passed stays in
// the state, while a refused one is wiped before the next round.
bool AskForSignIn(addonlib::AddOnState& state)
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

} // namespace

bool ChooseCompany(addonlib::AddOnState& state)
{
    QString path = ArgumentValue(state.StartArguments, QStringLiteral("--data"));
    // The setting is read only without an argument, and the demo company is tried only when both
    // are empty. An argument naming a folder without data is therefore not replaced by the last
    // company: it reaches the loop below, and the dialog names it.
    if (path.isEmpty())
        path = addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString());
    if (path.isEmpty() && HoldsCompanyData(addonlib::DemoCompanyPath()))
        path = addonlib::DemoCompanyPath();
    state.DataPath = path;
    // The dialog's answer is tested like any other path, so OK on a folder without data asks
    // again.
    while (!HoldsCompanyData(state.DataPath)) {
        if (!AskForPath(state))
            return false;
    }
    addonlib::WriteSetting(addonlib::LastDataPathSetting(), state.DataPath);
    return true;
}

bool SignIn(addonlib::AddOnState& state, SettledCompany* settled)
{
    const QString user = ArgumentValue(state.StartArguments, QStringLiteral("--user"));
    state.UserName = user.isEmpty() ? addonlib::ReadSetting(addonlib::LastUserNameSetting(), QString()) : user;
    // A password left from an earlier sign-in must not be carried over to this company.
    addonlib::WipeSecret(state.UserPassword);
    state.LoginSkipped = false;
    // The look that tells whether to sign in reads the caption's name too: each look opens the company data.
    const accounts::CompanyGlance glance = accounts::GlanceAtCompany(state.DataPath);
    if (settled)
        settled->name = glance.name;
    if (glance.needsSignIn && !AskForSignIn(state))
        return false;
    // An empty name, possible when no sign-in was needed, does not overwrite the remembered one.
    if (!state.UserName.isEmpty())
        addonlib::WriteSetting(addonlib::LastUserNameSetting(), state.UserName);
    return true;
}

void SettleOptions(addonlib::AddOnState& state)
{
    // The dialog's result is not looked at: this step cannot end the start.
    if (!addonlib::LoadOptionValues(state, QString(), QString())) {
        options::OptionsDialog dialog(state, state.ProgramTitle);
        dialog.exec();
    }
    // The update window keeps this text when a check finds a newer release, and empties it when a
    // check finds none.
    state.NewVersionText = addonlib::ReadSetting(QStringLiteral("NewVersionText"), QString());
}

bool SettleCompany(addonlib::AddOnState& state, SettledCompany* settled)
{
    if (!ChooseCompany(state) || !SignIn(state, settled))
        return false;
    SettleOptions(state);
    return true;
}

} // namespace app
