// Every window on a screen of 1280x1024 pixels at the scale CTest sets (1, 1.5 and 2): its frame lies inside the
// screen's available area and every button it shows lies inside it, so nothing a user must press is off the screen.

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

#include <QAbstractButton>
#include <QScreen>

#include <functional>
#include <memory>

using testing_support::WindowUnderTest;

namespace {

using WindowMaker = std::function<std::unique_ptr<QWidget>(WindowUnderTest& t)>;

// A plan of a hundred splits, longer than the window.
split::AutoSplitResult LongPlan()
{
    split::AutoSplitResult plan;
    for (int i = 0; i < 100; ++i) {
        plan.plan.push_back(
            {QStringLiteral("CASE-LEMONADE-%1").arg(i), 2, QStringLiteral("LEMONADE-330ML-%1").arg(i), 48, -30, 18});
    }
    plan.count = 100;
    return plan;
}

} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class WindowsFitScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void frameAndButtonsLieInsideTheScreen_data();
    void frameAndButtonsLieInsideTheScreen();
};

void WindowsFitScreenTest::frameAndButtonsLieInsideTheScreen_data()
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

void WindowsFitScreenTest::frameAndButtonsLieInsideTheScreen()
{
    QFETCH(WindowMaker, make);
    WindowUnderTest t;
    t.load();
    std::unique_ptr<QWidget> made = make(t);
    QWidget* window = made ? made.get() : t.window.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QRect screen = window->screen()->availableGeometry();
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    QCOMPARE(window->devicePixelRatioF(), scale);
    QCOMPARE(screen.size(), QSize(qRound(1280 / scale), qRound(1024 / scale)));
    const QRect frame = window->frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(screen.width())
                                                    .arg(screen.height())));
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->window() != window)
            continue;
        const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
        QVERIFY2(window->rect().contains(inWindow), qPrintable(button->objectName() + u' ' + button->text()));
    }
}

int main(int argc, char* argv[])
{
    // A screen of the size the windows were found too large for, instead of the offscreen platform's 800x600.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" STOCKSPLIT_SCREEN_CONFIG);
    QApplication app(argc, argv);
    WindowsFitScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "windows_fit_screen_test.moc"
