// The busy state, the update bulbs after the load, the popup menu and the simple commands of the main window.

#include "main_window_fixture.h"
#include "support/work_space_doubles.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>

using testing_support::ScopedInjection;
using testing_support::WindowUnderTest;

// Lets a data column hold std::optional<bool>, as QTest stores row values by their meta type. The
// macro specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// The controls that must come back whenever the busy state ends. cmdSplit is left out because its
// state then depends on the result label.
const char* const kBusyControls[] = {"cmdExit", "cmdMenu", "cmdHelp", "txtQty", "updQty", "txtProd"};

// Sends one move over the middle of the widget with the given buttons held. A move is caused by no
// button, so the button argument is NoButton and the held ones go in buttons. QTest::mouseMove has
// no argument for held buttons; sendEvent has delivered the event by the time it returns.
void dragOver(QWidget* widget, Qt::MouseButtons buttons)
{
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// Each test loads a main window of its own and drives it by clicks, menu actions or direct calls.
// The dialogs are recorded in dialogLog instead of being shown, so a test can count the openings
// without a modal window holding it up.
class MainWindowCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void busyStateDisablesTheCommands();
    void busyStateRefusesInput();
    void busyStateIsNotNested();
    void splitFollowsTheResultLabelWhenLeavingTheBusyState_data();
    void splitFollowsTheResultLabelWhenLeavingTheBusyState();

    void updateCheckReport_data();
    void updateCheckReport();
    void updateFoundDuringASplitOpensNoAbout();
    void yellowBulbRunsACheck_data();
    void yellowBulbRunsACheck();
    void yellowBulbIgnoresClicksWhileBusy();

    void rightButtonAloneOpensTheMenu_data();
    void rightButtonAloneOpensTheMenu();
    void menuButtonOpensTheMenuUnlessBusy();
    void rightButtonLetGoOverTheMenuItOpenedRunsNothing();
    void exitWithStopCaptionOnlyAsksToStop();
    void aboutAskingToCloseEndsTheProgram();
    void helpButtonAndMenuOpenTheHelp();
    void optionsReloadNothing();
    void refreshReadsTheAccountsData();
};

// A product is typed first so that cmdSplit is enabled beforehand; otherwise finding it disabled
// while busy would prove nothing.
void MainWindowCommandsTest::busyStateDisablesTheCommands()
{
    WindowUnderTest t;
    t.load();
    t.typeProduct(QStringLiteral("case1"));
    QVERIFY(t.cmdSplit()->isEnabled());

    t.window->SetBusy(true);
    QVERIFY(t.window->isBusy());
    QVERIFY(!t.cmdSplit()->isEnabled());
    for (const char* name : kBusyControls)
        QVERIFY2(!t.control(name)->isEnabled(), name);

    t.window->SetBusy(false);
    QVERIFY(!t.window->isBusy());
    QVERIFY(t.cmdSplit()->isEnabled());
    for (const char* name : kBusyControls)
        QVERIFY2(t.control(name)->isEnabled(), name);
}

void MainWindowCommandsTest::busyStateRefusesInput()
{
    WindowUnderTest t;
    t.load();
    t.typeProduct(QStringLiteral("cas"));
    t.window->SetBusy(true);

    // The product box takes no keys, Exit cannot be pressed, and neither drag nor button opens the menu.
    QTest::keyClicks(t.txtProd(), QStringLiteral("e1"));
    // The box shows typed text in capitals; "CAS" without the "E1" means the later keys did not
    // arrive.
    QCOMPARE(t.txtProd()->text(), QStringLiteral("CAS"));
    QTest::mouseClick(t.control("cmdExit"), Qt::LeftButton);
    QVERIFY(t.window->isVisible());
    QVERIFY(t.window->isLoaded());
    // Escape goes to the window itself, so the disabled Exit button is not what stops it.
    QTest::keyClick(t.window.get(), Qt::Key_Escape);
    QVERIFY(t.window->isVisible());
    // This call and menuButtonClicked go straight to the window, past the disabled controls, so
    // the window itself has to refuse them while it is busy.
    t.window->MouseMoveCommon(2);
    QVERIFY(!t.window->menu()->isVisible());
    t.window->menuButtonClicked();
    QVERIFY(!t.window->menu()->isVisible());
    t.window->SetBusy(false);
}

// The busy state is a flag and not a count: two calls with true are undone by one with false. Code
// that ends it inside another busy stretch ends it for the outer one too.
void MainWindowCommandsTest::busyStateIsNotNested()
{
    WindowUnderTest t;
    t.load();
    t.window->SetBusy(true);
    t.window->SetBusy(true);
    t.window->SetBusy(false);
    QVERIFY(!t.window->isBusy());
    QVERIFY(t.txtProd()->isEnabled());
}

void MainWindowCommandsTest::splitFollowsTheResultLabelWhenLeavingTheBusyState_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks") << QStringLiteral("   ") << false;
    QTest::newRow("text") << QStringLiteral("EACH") << true;
    QTest::newRow("text in blanks") << QStringLiteral(" x ") << true;
}

// The label changes while the window is busy, so only SetBusy(false) can bring cmdSplit in line
// with it. Blanks count as empty: "   " leaves the button disabled, " x " enables it.
void MainWindowCommandsTest::splitFollowsTheResultLabelWhenLeavingTheBusyState()
{
    QFETCH(QString, label);
    QFETCH(bool, enabled);
    WindowUnderTest t;
    t.load();
    t.window->SetBusy(true);
    t.lblProd()->setText(label);
    t.window->SetBusy(false);
    QCOMPARE(t.cmdSplit()->isEnabled(), enabled);
}

// The columns are what the check reports, whether the yellow bulb then shows, and how often About
// opens by itself.
void MainWindowCommandsTest::updateCheckReport_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<int>("aboutShown");
    QTest::newRow("newer version") << true << true << 1;
    QTest::newRow("nothing new") << false << false << 0;
}

void MainWindowCommandsTest::updateCheckReport()
{
    QFETCH(bool, found);
    QFETCH(bool, yellow);
    QFETCH(int, aboutShown);

    WindowUnderTest t;
    // Set before load, after which the red bulb must already be lit for the pending check.
    addonlib::Lib().CheckUpdatesAtStart = true;
    t.load();
    QVERIFY(t.control("picBulbR")->isVisible());

    // The check reports whenever it ends, here after the load.
    addonlib::Lib().NewVersionText = QStringLiteral("1.9.3");
    // Called directly in place of a check that ends. The version text is set before it because the
    // yellow bulb's tooltip quotes it. The red bulb goes out whatever the result.
    t.window->GetRssExit(found);
    QVERIFY(!t.control("picBulbR")->isVisible());
    QCOMPARE(t.control("picBulbY")->isVisible(), yellow);
    QCOMPARE(t.dialogLog.about, aboutShown);
    if (yellow)
        QCOMPARE(t.control("picBulbY")->toolTip(),
                 QStringLiteral("A program update to 1.9.3 is available - Click the Bulb for details"));
}

// A check that ends in the middle of a split may light the yellow bulb but must not open About
// over the running split.
void MainWindowCommandsTest::updateFoundDuringASplitOpensNoAbout()
{
    WindowUnderTest t;
    t.load();
    t.typeProduct(QStringLiteral("case1"));
    ScopedInjection watch;
    // Runs inside the split started by the click below, so the report arrives while the split is
    // still under way. The hook refers to t, which is declared first and therefore outlives watch.
    watch->onUpdate = [&t](int type) {
        if (type == 2)
            t.window->GetRssExit(true);
    };

    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);
    // One row in the split log shows that the split was carried through in spite of the report.
    QCOMPARE(t.lviMain()->topLevelItemCount(), 1);
    QVERIFY(t.control("picBulbY")->isVisible());
    QCOMPARE(t.dialogLog.about, 0);
}

void MainWindowCommandsTest::yellowBulbRunsACheck_data()
{
    QTest::addColumn<bool>("aboutAfterCheck"); // AboutAfterUpdateCheck
    QTest::addColumn<bool>("windowClearsIt");  // the user went from the update window to fetch it
    // Three cases: true for a newer version, false for nothing new, and empty for an update window
    // closed before its check reported.
    QTest::addColumn<std::optional<bool>>("result");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<int>("aboutShown");

    QTest::newRow("found") << true << false << std::optional<bool>(true) << false << true << 1;
    QTest::newRow("nothing new") << true << false << std::optional<bool>(false) << false << false << 1;
    QTest::newRow("about not wanted") << false << false << std::optional<bool>(false) << false << false << 0;
    QTest::newRow("cleared by the window") << true << true << std::optional<bool>(true) << false << true << 0;
    // Closed without reporting: the red bulb stays until the next check ends.
    QTest::newRow("no report") << true << false << std::optional<bool>() << true << false << 1;
}

// Follows a click on the yellow bulb through the check. In the row "found" the window turns busy
// and red, exit(true) brings the yellow bulb back, and About opens once after the update window
// has returned false. In "cleared by the window" it returns true, and About stays shut although
// the option asks for it.
void MainWindowCommandsTest::yellowBulbRunsACheck()
{
    QFETCH(bool, aboutAfterCheck);
    QFETCH(bool, windowClearsIt);
    QFETCH(std::optional<bool>, result);
    QFETCH(bool, red);
    QFETCH(bool, yellow);
    QFETCH(int, aboutShown);

    WindowUnderTest t;
    addonlib::AddOnState& lib = addonlib::Lib();
    // A version text present at load is what makes the yellow bulb show at the start, so that
    // there is a bulb to click.
    lib.NewVersionText = QStringLiteral("2.0.0");
    lib.AboutAfterUpdateCheck = aboutAfterCheck;
    t.load();
    QWidget* yellowBulb = t.control("picBulbY");
    QVERIFY(yellowBulb->isVisible());

    bool busyDuringCheck = false;
    bool redDuringCheck = false;
    // Only updateModal is replaced; About still goes to the recording version and is counted. The
    // bulbs and the busy state are noted inside the call, as they have changed again by the time
    // the click returns.
    app::MainWindowDialogs dialogs = t.recordingDialogs();
    dialogs.updateModal = [&](QWidget*, std::function<void(bool)> exit) {
        busyDuringCheck = t.window->isBusy();
        redDuringCheck = t.control("picBulbR")->isVisible() && !t.control("picBulbY")->isVisible();
        if (result)
            exit(*result);
        return windowClearsIt;
    };
    t.window->setDialogs(dialogs);

    QTest::mouseClick(yellowBulb, Qt::LeftButton);
    QVERIFY(busyDuringCheck);
    QVERIFY(redDuringCheck);
    QVERIFY(!t.window->isBusy());
    QCOMPARE(t.control("picBulbR")->isVisible(), red);
    QCOMPARE(t.control("picBulbY")->isVisible(), yellow);
    // A report during the check never opens the About window itself: at most once, after it.
    QCOMPARE(t.dialogLog.about, aboutShown);
}

// The bulb must ignore the click itself while the window is busy: no update window opens, and the
// bulb stays yellow because no check has started.
void MainWindowCommandsTest::yellowBulbIgnoresClicksWhileBusy()
{
    WindowUnderTest t;
    addonlib::Lib().NewVersionText = QStringLiteral("2.0.0");
    t.load();
    t.window->SetBusy(true);
    QTest::mouseClick(t.control("picBulbY"), Qt::LeftButton);
    QCOMPARE(t.dialogLog.updateModal, 0);
    QVERIFY(t.control("picBulbY")->isVisible());
    t.window->SetBusy(false);
}

// The left and right buttons have the values 1 and 2, so both together give 3. That row must open
// no menu, which rules out a test for the right button's bit alone.
void MainWindowCommandsTest::rightButtonAloneOpensTheMenu_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("menu");
    QTest::newRow("right") << int(Qt::RightButton) << true;
    QTest::newRow("left") << int(Qt::LeftButton) << false;
    QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << false;
    QTest::newRow("middle") << int(Qt::MiddleButton) << false;
}

void MainWindowCommandsTest::rightButtonAloneOpensTheMenu()
{
    QFETCH(int, buttons);
    QFETCH(bool, menu);

    WindowUnderTest t;
    t.load();
    // Part of a code opens the product list, so that there is an open list for the move to close.
    t.typeProduct(QStringLiteral("cas"));
    auto* list = t.control<QListView>("lstProd");
    QVERIFY(list->isVisible());

    // A drag over the split log: every move closes the list, only the right button alone opens the menu.
    dragOver(t.lviMain()->viewport(), Qt::MouseButtons(buttons));
    // Holds for every row, also for those where no menu opens.
    QVERIFY(!list->isVisible());
    QCOMPARE(t.window->menu()->isVisible(), menu);
    t.window->menu()->hide();
}

void MainWindowCommandsTest::rightButtonLetGoOverTheMenuItOpenedRunsNothing()
{
    WindowUnderTest t;
    t.load();
    dragOver(t.lviMain()->viewport(), Qt::RightButton);
    QMenu* menu = t.window->menu();
    QVERIFY(menu->isVisible());
    QAction* help = t.window->findChild<QAction*>(QStringLiteral("mnuHelp"));
    QVERIFY(help != nullptr);
    // In the menu's own coordinates, which is why the mouse events below are sent to the menu and
    // not to the window.
    const QPoint onHelp = menu->actionGeometry(help).center();

    // The menu opened under the pointer, the entry under it: letting the button go there is no choice.
    QTest::mouseMove(menu, onHelp);
    // A release without a press on the menu, as when the button went down over the split log. The
    // entry must not run, and the menu has to stay open for a real choice.
    QTest::mouseRelease(menu, Qt::RightButton, {}, onHelp);
    QCOMPARE(t.dialogLog.help, 0);
    QVERIFY(menu->isVisible());
    // A click chooses it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, onHelp);
    QCOMPARE(t.dialogLog.help, 1);
    QVERIFY(!menu->isVisible());
}

// Covers the idle window; busyStateRefusesInput covers the refusal while busy.
void MainWindowCommandsTest::menuButtonOpensTheMenuUnlessBusy()
{
    WindowUnderTest t;
    t.load();
    QTest::mouseClick(t.control("cmdMenu"), Qt::LeftButton);
    QVERIFY(t.window->menu()->isVisible());
    t.window->menu()->hide();
}

// The Exit button also serves to stop a running job, and its caption decides which of the two a
// click does. With "Stop." it only records the request, and the window stays open and loaded.
void MainWindowCommandsTest::exitWithStopCaptionOnlyAsksToStop()
{
    WindowUnderTest t;
    t.load();
    auto* exit = t.control<QPushButton>("cmdExit");
    exit->setText(QStringLiteral("Stop."));
    QTest::mouseClick(exit, Qt::LeftButton);
    QVERIFY(t.window->stopRequested());
    QVERIFY(t.window->isVisible());
    QVERIFY(t.window->isLoaded());
}

void MainWindowCommandsTest::aboutAskingToCloseEndsTheProgram()
{
    WindowUnderTest t;
    t.load();
    // The recorded About does not ask to close by default, so the window survives this first
    // opening.
    t.window->showAbout();
    QVERIFY(t.window->isVisible());

    // Now About answers true, which must close and unload the window. The count of 2 takes in the
    // opening above.
    t.dialogLog.onAbout = [] { return true; };
    t.window->menu()->findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
    QCOMPARE(t.dialogLog.about, 2);
    QVERIFY(!t.window->isVisible());
    QVERIFY(!t.window->isLoaded());
}

void MainWindowCommandsTest::helpButtonAndMenuOpenTheHelp()
{
    WindowUnderTest t;
    t.load();
    QTest::mouseClick(t.control("cmdHelp"), Qt::LeftButton);
    t.window->menu()->findChild<QAction*>(QStringLiteral("mnuHelp"))->trigger();
    // One opening from the button and one from the menu entry.
    QCOMPARE(t.dialogLog.help, 2);
}

void MainWindowCommandsTest::optionsReloadNothing()
{
    WindowUnderTest t;
    t.load();
    // Added to the company's data after the load, so the window can learn of it only by reading
    // again. The count of 3 below is the standard stock without CRATE8.
    testing_support::AddStock(t.companyPath,
                              {{QStringLiteral("CRATE8"), QStringLiteral("Crate"), QStringLiteral("8 x GADGET")}});
    t.window->menu()->findChild<QAction*>(QStringLiteral("mnuOptions"))->trigger();
    QCOMPARE(t.dialogLog.options, 1);
    QCOMPARE(t.window->catalogue().ProductCount(), 3);
}

// The counterpart of optionsReloadNothing: the same added product takes the catalogue from 3 to 4.
// With caching switched on, the refresh must also bring the status text and the stored
// CachedProductCount to 4.
void MainWindowCommandsTest::refreshReadsTheAccountsData()
{
    addonlib::OptionArray options = testing_support::TestOptions();
    options[addonlib::Option::CacheProducts] = QStringLiteral("Y");
    // The options are handed over with the stock at construction, so caching is already on when
    // the window loads.
    WindowUnderTest t(testing_support::StandardStock(), options);
    t.load();
    testing_support::AddStock(t.companyPath,
                              {{QStringLiteral("CRATE8"), QStringLiteral("Crate"), QStringLiteral("8 x GADGET")}});
    t.window->menu()->findChild<QAction*>(QStringLiteral("mnuRefresh"))->trigger();
    QCOMPARE(t.window->catalogue().ProductCount(), 4);
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are 4 Splittable Products"));
    QCOMPARE(addonlib::Lib().OptionValues[addonlib::Option::CachedProductCount], QStringLiteral("4"));
}

QTEST_MAIN(MainWindowCommandsTest)
#include "main_window_commands_test.moc"
