/*
 * Fills the main window's dialog callbacks with the real windows. The modal ones are built on the
 * callback's stack and read after exec() returns: path and login store their result in the shared
 * state of Lib(), while about and updateModal return theirs. Only updateHidden outlives its call,
 * answering later through exit.
 */
#include "app/main_window_dialogs.h"

#include "accounts/dialogs/login_dialog.h"
#include "accounts/dialogs/path_dialog.h"
#include "addonlib/lib.h"
#include "app/about_window.h"
#include "app/help_window.h"
#include "app/update_window.h"
#include "options/dialog/options_dialog.h"

#include <QPointer>

namespace app {

MainWindowDialogs DefaultMainWindowDialogs()
{
    MainWindowDialogs dialogs;
    dialogs.options = [](QWidget* owner) {
        addonlib::AddOnState& lib = addonlib::Lib();
        options::OptionsDialog dialog(lib, lib.ProgramTitle, owner);
        dialog.exec();
    };
    dialogs.path = [](QWidget* owner) {
        addonlib::AddOnState& lib = addonlib::Lib();
        accounts::PathDialog dialog(lib.DataPath, owner);
        // Cancelling keeps the previous DataPath.
        if (dialog.exec() == QDialog::Accepted)
            lib.DataPath = dialog.chosenPath();
    };
    dialogs.login = [](QWidget* owner) {
        addonlib::AddOnState& lib = addonlib::Lib();
        accounts::LoginDialog dialog(lib.UserName, owner);
        dialog.exec();
        // Skipping leaves the earlier name and password untouched and only raises the flag, which
        // a later login lowers again.
        if (dialog.skipped()) {
            lib.LoginSkipped = true;
        } else {
            lib.UserName = dialog.userName();
            lib.UserPassword = dialog.takePassword();
            lib.LoginSkipped = false;
        }
    };
    dialogs.about = [](QWidget* owner) {
        AboutWindow dialog(owner);
        dialog.exec();
        return dialog.closeRequested();
    };
    dialogs.help = [](QWidget* owner) {
        HelpWindow dialog(HelpWindow::Page::UserGuide, owner);
        dialog.exec();
    };
    dialogs.updateModal = [](QWidget* owner, std::function<void(bool)> exit) {
        UpdateWindow dialog(std::move(exit), owner);
        dialog.exec();
        return dialog.wentToDownload();
    };
    dialogs.updateHidden = [](QWidget* owner, std::function<void(bool)> exit) {
        // Owned by the main window; it goes once its check has reported.
        auto* window = new UpdateWindow({}, owner);
        QPointer<UpdateWindow> guard(window);
        // With owner as context, the connection ends when owner is destroyed, so exit is not
        // called after that. The handler runs inside the window's own signal, hence deleteLater()
        // rather than delete.
        QObject::connect(window, &UpdateWindow::checkFinished, owner, [guard, exit](bool found) {
            if (guard)
                guard->deleteLater();
            exit(found);
        });
        // Started after connecting, so even a check that finishes at once is heard.
        window->start();
    };
    return dialogs;
}

} // namespace app
