#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace app {

// The windows the main window opens, each modal and owned by it. Tests put their own in place so that no modal loop
// ever runs; the program uses DefaultMainWindowDialogs(). Each leaves what the user chose of the company in the
// library's shared state, and answers what the main window itself must do next.
struct MainWindowDialogs
{
    std::function<void(QWidget* owner)> options; // frmOptions
    std::function<void(QWidget* owner)> path;    // frmPath: leaves the chosen path in Lib().DataPath
    std::function<void(QWidget* owner)> login;   // frmLogin: Lib().UserName, UserPassword or LoginSkipped
    std::function<bool(QWidget* owner)> about;   // frmAbout: true when the user asked the program to close
    std::function<void(QWidget* owner)> help;    // frmHelp
    // frmGetRss shown modally (the yellow bulb). Its check reports through the callback; true when the user went from
    // it to fetch the new version, so the About window need not follow.
    std::function<bool(QWidget* owner, std::function<void(bool found)> exit)> updateModal;
    // frmGetRss loaded without being shown (the check at load); the check reports through the callback, whenever it
    // ends. Null when no update window is to be loaded.
    std::function<void(QWidget* owner, std::function<void(bool found)> exit)> updateHidden;
};

MainWindowDialogs DefaultMainWindowDialogs();

} // namespace app
