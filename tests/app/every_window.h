#pragma once

// Every window of the program, for the tests that hold each of them to the same rule (the screen, the language): a
// data column "make" with one row per window, each opened over a loaded main window.

#include "main_window_fixture.h"

#include "accounts/dialogs/login_dialog.h"
#include "accounts/dialogs/path_dialog.h"
#include "app/about_window.h"
#include "app/help_window.h"
#include "app/update_window.h"
#include "options/dialog/options_dialog.h"
#include "split/dialogs/auto_split_preview_window.h"
#include "split/dialogs/split_history_window.h"
#include "split/split_history.h"

#include <QTest>

#include <functional>
#include <memory>

namespace testing_support {

// Makes the window over the loaded main window; null for the main window itself.
using WindowMaker = std::function<std::unique_ptr<QWidget>(WindowUnderTest& t)>;

// The window the row makes over the loaded main window, or the main window itself, shown; what was made is kept in
// made for as long as the window is wanted.
inline QWidget* ShowWindowOfRow(const WindowMaker& make, WindowUnderTest& t, std::unique_ptr<QWidget>& made)
{
    made = make(t);
    QWidget* window = made ? made.get() : t.window.get();
    window->show();
    return window;
}

// The scale the run's windows are drawn at.
inline double ScaleFactorOfRun()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
}

// A plan of a hundred splits, longer than the window.
inline split::AutoSplitResult LongPlan()
{
    split::AutoSplitResult plan;
    for (int i = 0; i < 100; ++i) {
        plan.plan.push_back(
            {QStringLiteral("CASE-LEMONADE-%1").arg(i), 2, QStringLiteral("LEMONADE-330ML-%1").arg(i), 48, -30, 18});
    }
    plan.count = 100;
    return plan;
}

inline void AddEveryWindow()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("main window") << WindowMaker([](WindowUnderTest&) { return std::unique_ptr<QWidget>(); });
    QTest::newRow("Split History") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        split::SplitHistoryWindow::Services services;
        services.open = [] {
            addonlib::NullReporter quiet;
            return split::OpenSplitHistory(addonlib::Lib(), quiet);
        };
        services.undo = [](const split::HistoryPair&) { return false; };
        return std::make_unique<split::SplitHistoryWindow>(std::move(services), t.window.get());
    });
    QTest::newRow("Auto Split Preview") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        return std::make_unique<split::AutoSplitPreviewWindow>(LongPlan(), addonlib::Lib().OptionValues,
                                                               t.window.get());
    });
    QTest::newRow("Help") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        return std::make_unique<app::HelpWindow>(app::HelpWindow::Page::UserGuide, t.window.get());
    });
    QTest::newRow("About") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        return std::make_unique<app::AboutWindow>(t.window.get());
    });
    QTest::newRow("update check") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        return std::make_unique<app::UpdateWindow>(app::UpdateWindow::ExitCallback{}, t.window.get());
    });
    QTest::newRow("Options") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        return std::make_unique<options::OptionsDialog>(addonlib::Lib(), addonlib::Lib().ProgramTitle, t.window.get());
    });
    QTest::newRow("data path") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        return std::make_unique<accounts::PathDialog>(t.companyPath, t.window.get());
    });
    QTest::newRow("sign-in") << WindowMaker([](WindowUnderTest& t) -> std::unique_ptr<QWidget> {
        return std::make_unique<accounts::LoginDialog>(QStringLiteral("MANAGER"), t.window.get());
    });
}

} // namespace testing_support

Q_DECLARE_METATYPE(testing_support::WindowMaker)
