#include "app/start_dialogs.h"

#include "accounts/company_store.h"
#include "accounts/dialogs/login_dialog.h"
#include "accounts/dialogs/path_dialog.h"
#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/reporter.h"
#include "addonlib/secret_memory.h"
#include "addonlib/start_addon.h"
#include "options/dialog/options_dialog.h"
#include "ui_common/message_box.h"

#include <QApplication>
#include <QDir>

namespace app {

namespace {

// Before the main window exists, the connection's messages (a wrong password, data locked) go to message boxes.
class StartReporter : public addonlib::Reporter
{
public:
    ~StartReporter() override
    {
        while (m_waitCursors > 0) {
            QApplication::restoreOverrideCursor();
            --m_waitCursors;
        }
    }

    addonlib::MessageAnswer message(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                    addonlib::MessageButtons buttons) override
    {
        return MessageBox::show(QApplication::activeModalWidget(), title, text, icon, buttons);
    }
    void setStatusText(int, const QString&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void pumpEvents() override {}
    void SetBusy(bool) override {}
    void setWaitCursor(bool wait) override
    {
        if (wait) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++m_waitCursors;
        } else if (m_waitCursors > 0) {
            QApplication::restoreOverrideCursor();
            --m_waitCursors;
        }
    }

private:
    int m_waitCursors = 0;
};

bool choosePath()
{
    accounts::PathDialog dialog;
    const QString path = addonlib::Lib().DataPath.trimmed();
    if (path.isEmpty())
        dialog.setNote(QStringLiteral("Choose the company data to work on. To try the program first, press Demo, "
                                      "then OK."));
    else
        dialog.setNote(QStringLiteral("There is no company data in \"%1\" now. Choose the company data to work on.")
                           .arg(QDir::toNativeSeparators(path)));
    return dialog.exec() == QDialog::Accepted;
}

bool signIn()
{
    addonlib::AddOnState& lib = addonlib::Lib();
    StartReporter reporter;
    for (;;) {
        accounts::LoginDialog dialog;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // A test connection: a wrong name or password is told by the connection, then the dialog asks again with
        // the name kept.
        if (accounts::SdoConnect(true, false, &reporter)) {
            accounts::SdoDisconnect();
            return true;
        }
        addonlib::WipeSecret(lib.UserPassword);
    }
}

void firstUseOptions()
{
    options::OptionsDialog dialog;
    dialog.exec();
}

} // namespace

void InstallStartDialogs()
{
    addonlib::StartHooks hooks = addonlib::StartHooksInUse();
    // Without these the start could not tell a company folder from any other and would offer the path dialog for
    // ever; the connection layer normally sets them already.
    if (!hooks.holdsCompanyData)
        hooks.holdsCompanyData = [](const QString& path) { return accounts::CompanyStore::Exists(path); };
    if (!hooks.needsSignIn)
        hooks.needsSignIn = [](const QString& path) { return accounts::NeedsSignIn(path); };
    if (!hooks.reportError) {
        hooks.reportError = [](const QString& text) {
            const QString title =
                addonlib::Lib().AddOnTitle.isEmpty() ? QStringLiteral("Stock Split") : addonlib::Lib().AddOnTitle;
            MessageBox::show(nullptr, title, text, addonlib::MessageIcon::Critical);
        };
    }
    hooks.choosePath = choosePath;
    hooks.signIn = signIn;
    hooks.firstUseOptions = firstUseOptions;
    addonlib::SetStartHooks(std::move(hooks));
}

} // namespace app
