// The product box, the match list and the result labels, typed into as a user would, over a real company.

#include "main_window_fixture.h"

#include "app/main_window_layout.h"
#include "app/product_match_model.h"
#include "catalogue/product_catalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QWindow>

using testing_support::StockRow;
using testing_support::TestOptions;
using testing_support::WindowUnderTest;

namespace {

addonlib::OptionArray optionsWith(const QString& searchDescriptions, const QString& minimumLength)
{
    addonlib::OptionArray options = TestOptions();
    options[addonlib::Option::SearchDescriptions] = searchDescriptions;
    options[addonlib::Option::MinimumSearchLength] = minimumLength;
    return options;
}

// n parents BULKnnnnn, each splitting into UNIT.
std::vector<catalogue::ProductRow> bulkRows(int n)
{
    std::vector<catalogue::ProductRow> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const QString code = QStringLiteral("BULK%1").arg(i, 6, 10, QLatin1Char('0'));
        rows.push_back({code + QStringLiteral(" - Bulk pack (10 x UNIT)"), QStringLiteral("10"),
                        QStringLiteral("UNIT - Unit"), code + QStringLiteral("^BULK PACK")});
    }
    return rows;
}

// The list's own way of drawing its lines, counting how often it is asked for a line's size.
class MeasuringDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int measured = 0;
};

QStringList listTexts(const QListView* list)
{
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        texts << list->model()->index(i, 0).data().toString();
    return texts;
}

} // namespace

class MainWindowSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void typedLettersArriveInUpperCase();
    void textShorterThanTheMinimumSearchesNothing();
    void searchByCode_data();
    void searchByCode();
    void descriptionSearchFindsCodesAndDescriptions();
    void searchTextIsTrimmed();
    void choosingFromTheListSelectsTheProduct();
    void showResult_data();
    void showResult();
    void focusSelectsTheWholeText();
    void listGrowsOneLinePerMatchUpToTheBottomMargin();
    void tabReachesTheListWhileItIsShown();
    void mouseMovesCloseTheList();
    void rowsOfAnEarlierLoadCannotBeSelected();
    void hundredThousandMatchesFillTheListAtOnce();
    void escapeClosesTheListBeforeItExits();
    void theListFromTheKeyboard_data();
    void theListFromTheKeyboard();
    void doubleClickChoosesTheEntry();
    void rightClickOpensTheMenu();
    void longLinesKeepTheirFactorAndChild_data();
    void longLinesKeepTheirFactorAndChild();
};

void MainWindowSearchTest::typedLettersArriveInUpperCase()
{
    WindowUnderTest t({}, optionsWith(QStringLiteral("Y"), QStringLiteral("9")));
    t.load();
    t.typeProduct(QStringLiteral("ab-c 1x"));
    QCOMPARE(t.txtProd()->text(), QStringLiteral("AB-C 1X"));
}

void MainWindowSearchTest::textShorterThanTheMinimumSearchesNothing()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    t.typeProduct(QStringLiteral("cas"));
    QCOMPARE(t.txtProd()->text(), QStringLiteral("CAS"));
    QVERIFY(!t.control("lstProd")->isVisible());
    QCOMPARE(t.window->selectedRow(), 0);
    QCOMPARE(t.lblProd()->text(), QString());
    QVERIFY(!t.cmdSplit()->isEnabled());
}

void MainWindowSearchTest::searchByCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("selected");

    const QString case12 = QStringLiteral("CASE12 - Case of 12 widgets (12 x EACH)");
    const QString case24 = QStringLiteral("CASE24 - Case of 24 widgets (24 x EACH)");
    QTest::newRow("several") << QStringLiteral("case") << QStringList{case12, case24} << 0;
    QTest::newRow("one") << QStringLiteral("case1") << QStringList{} << 1;
    QTest::newRow("none") << QStringLiteral("ase1") << QStringList{} << 0;
    QTest::newRow("box") << QStringLiteral("BOX6") << QStringList{} << 3;
}

void MainWindowSearchTest::searchByCode()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QFETCH(int, selected);

    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    t.typeProduct(typed);
    auto* list = t.control<QListView>("lstProd");

    if (!listed.isEmpty()) {
        QVERIFY(list->isVisible());
        QCOMPARE(listTexts(list), listed);
        QCOMPARE(t.window->focusWidget(), t.txtProd());
        QCOMPARE(t.window->selectedRow(), 0);
        QVERIFY(!t.cmdSplit()->isEnabled());
        return;
    }
    QVERIFY(!list->isVisible());
    QCOMPARE(t.window->selectedRow(), selected);
    if (selected == 0) {
        QCOMPARE(t.lblProd()->text(), QString());
        QCOMPARE(t.lblQty()->text(), QString());
        QVERIFY(!t.cmdSplit()->isEnabled());
        QCOMPARE(t.window->focusWidget(), t.txtProd());
        return;
    }
    // One match is taken at once: the box shows its display text and the focus goes to Split.
    const catalogue::ProductRow& row = t.window->catalogue().row(selected);
    QCOMPARE(t.txtProd()->text(), row.FromText);
    QCOMPARE(t.lblProd()->text(), row.ToText);
    QCOMPARE(t.lblQty()->text(), row.Factor);
    QVERIFY(t.cmdSplit()->isEnabled());
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QVERIFY(!t.window->suppressSearch());
}

void MainWindowSearchTest::descriptionSearchFindsCodesAndDescriptions()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("Y"), QStringLiteral("3")));
    t.load();
    t.typeProduct(QStringLiteral("widget"));
    auto* list = t.control<QListView>("lstProd");
    QVERIFY(list->isVisible());
    QCOMPARE(listTexts(list), (QStringList{QStringLiteral("CASE12 - Case of 12 widgets (12 x EACH)"),
                                           QStringLiteral("CASE24 - Case of 24 widgets (24 x EACH)")}));

    // "GAD" is in BOX6's description only: one match.
    t.typeProduct(QStringLiteral("gad"));
    QVERIFY(!list->isVisible());
    QCOMPARE(t.lblProd()->text(), QStringLiteral("GADGET - Single gadget"));
}

void MainWindowSearchTest::searchTextIsTrimmed()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    // Pasted text bypasses the key handling: it is searched trimmed and in upper case all the same.
    t.txtProd()->setText(QStringLiteral("  box6  "));
    QCOMPARE(t.window->selectedRow(), 3);
    QCOMPARE(t.lblProd()->text(), QStringLiteral("GADGET - Single gadget"));
}

void MainWindowSearchTest::choosingFromTheListSelectsTheProduct()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    t.typeProduct(QStringLiteral("case"));
    auto* list = t.control<QListView>("lstProd");
    QVERIFY(list->isVisible());

    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());

    QVERIFY(!list->isVisible());
    QCOMPARE(t.window->selectedRow(), 2);
    QCOMPARE(t.txtProd()->text(), QStringLiteral("CASE24 - Case of 24 widgets (24 x EACH)"));
    QCOMPARE(t.lblProd()->text(), QStringLiteral("EACH - Single widget"));
    QCOMPARE(t.lblQty()->text(), QStringLiteral("24"));
    QVERIFY(t.cmdSplit()->isEnabled());
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QVERIFY(!t.window->suppressSearch());

    // The next key starts a new search in the box.
    t.typeProduct(QStringLiteral("box6"));
    QCOMPARE(t.window->selectedRow(), 3);
}

void MainWindowSearchTest::showResult_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("childQuantity");

    QTest::newRow("3") << QStringLiteral("3") << QStringLiteral("36");
    QTest::newRow("text") << QStringLiteral("abc") << QStringLiteral("0");
    QTest::newRow("empty") << QString() << QStringLiteral("0");
    QTest::newRow("fraction") << QStringLiteral("2.5") << QStringLiteral("30");
    QTest::newRow("leading number") << QStringLiteral("4 boxes") << QStringLiteral("48");
}

void MainWindowSearchTest::showResult()
{
    QFETCH(QString, quantity);
    QFETCH(QString, childQuantity);

    WindowUnderTest t;
    t.load();
    t.typeProduct(QStringLiteral("case1"));
    QCOMPARE(t.window->selectedRow(), 1);

    // Every change of the quantity box follows through to the labels; Split stays enabled whatever the text.
    t.txtQty()->setText(quantity);
    QCOMPARE(t.lblQty()->text(), childQuantity);
    QCOMPARE(t.lblProd()->text(), QStringLiteral("EACH - Single widget"));
    QVERIFY(t.cmdSplit()->isEnabled());
}

void MainWindowSearchTest::focusSelectsTheWholeText()
{
    WindowUnderTest t;
    t.load();
    t.txtProd()->setText(QStringLiteral("CA"));
    t.txtQty()->setFocus();
    QTest::keyClick(t.txtQty(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    QCOMPARE(t.txtProd()->selectedText(), QStringLiteral("CA"));

    // Typing then replaces it.
    QTest::keyClicks(t.txtProd(), QStringLiteral("b"));
    QCOMPARE(t.txtProd()->text(), QStringLiteral("B"));
}

void MainWindowSearchTest::listGrowsOneLinePerMatchUpToTheBottomMargin()
{
    // 60 parents whose codes begin with BULK; the list shows as many lines as the window has room for.
    WindowUnderTest t(testing_support::BulkStock(60, 2), optionsWith(QStringLiteral("N"), QStringLiteral("3")));
    t.load();
    auto* list = t.control<QListView>("lstProd");
    const int top = app::TwipsToPixels(960, t.window->logicalDpiY());
    const int margin = app::TwipsToPixels(270, t.window->logicalDpiY());

    // Nine matches, with room for them: nine lines.
    t.typeProduct(QStringLiteral("bulk0"));
    const int line = list->sizeHintForRow(0);
    const int frame = 2 * list->frameWidth();
    QVERIFY(line > 0);
    QCOMPARE(list->model()->rowCount(), 9);
    QVERIFY(top + 9 * line + frame + margin < t.window->height());
    QCOMPARE(list->height(), 9 * line + frame);

    // Sixty matches in a window too short for them: the list stops once it comes within the margin of the bottom,
    // and is never taller than that plus one line.
    t.typeProduct(QStringLiteral("bulk"));
    QCOMPARE(list->model()->rowCount(), 60);
    const int lines = (list->height() - frame) / line;
    QVERIFY(lines < 60);
    const int clientHeight = t.window->height();
    QVERIFY(top + list->height() + margin >= clientHeight);
    QVERIFY(top + list->height() - line + margin < clientHeight);

    // A taller window has room for more.
    t.window->resize(t.window->width(), t.window->height() + 10 * line);
    t.typeProduct(QStringLiteral("bulk"));
    QCOMPARE((list->height() - frame) / line, lines + 10);
}

void MainWindowSearchTest::tabReachesTheListWhileItIsShown()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    t.typeProduct(QStringLiteral("case"));
    auto* list = t.control<QListView>("lstProd");
    t.control("cmdHelp")->setFocus();
    QTest::keyClick(t.control("cmdHelp"), Qt::Key_Tab);
    QCOMPARE(t.window->focusWidget(), list);

    // Tab lands on the first line; an arrow moves on from it, and Enter takes the line it is on.
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(t.window->selectedRow(), 0);
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(t.window->selectedRow(), 2);
    QVERIFY(!list->isVisible());
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
}

void MainWindowSearchTest::mouseMovesCloseTheList()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    auto* list = t.control<QListView>("lstProd");
    QWidget* window = t.window.get();
    auto centreOf = [window](QWidget* control) { return control->mapTo(window, control->rect().center()); };

    // Moves over the product box and the quantity box leave the list open: neither reports moves.
    t.typeProduct(QStringLiteral("case"));
    QTest::mouseMove(window, centreOf(t.txtProd()));
    QVERIFY(list->isVisible());
    QTest::mouseMove(window, centreOf(t.txtQty()));
    QVERIFY(list->isVisible());

    // Between Split and Menu lies the button panel's own background.
    QWidget* split = t.cmdSplit();
    const QPoint panelBackground = split->mapTo(window, QPoint(2, split->height() + 1));
    QCOMPARE(window->childAt(panelBackground), t.control("picButtons"));

    const std::vector<std::pair<const char*, QPoint>> places{
        {"picButtons", panelBackground},
        // lblProd lies under the open list; the caption beside it does not.
        {"lblLabel1", centreOf(t.control("lblLabel1"))},
        {"lblLabel0", centreOf(t.control("lblLabel0"))},
        {"lblLabel3", centreOf(t.control("lblLabel3"))},
        {"cmdExit", centreOf(t.control("cmdExit"))},
        {"lblQty", centreOf(t.lblQty())},
        {"lviMain", centreOf(t.lviMain())},
        {"StatusBar", centreOf(t.control("StatusPanel2"))},
        {"ProgressBar", centreOf(t.control("ProgressBar"))},
        {"window", QPoint(2, t.lviMain()->y() - 2)},
    };
    for (const auto& [name, point] : places) {
        t.typeProduct(QStringLiteral("case"));
        QVERIFY2(list->isVisible(), name);
        QTest::mouseMove(window, point);
        QVERIFY2(!list->isVisible(), name);
        // Hiding the list changes nothing else.
        QCOMPARE(t.txtProd()->text(), QStringLiteral("CASE"));
        QVERIFY(!t.window->menu()->isVisible());
    }

    // The Menu button hides it as well.
    t.typeProduct(QStringLiteral("case"));
    QTest::mouseClick(t.control("cmdMenu"), Qt::LeftButton);
    QVERIFY(!list->isVisible());
    t.window->menu()->hide();
}

void MainWindowSearchTest::rowsOfAnEarlierLoadCannotBeSelected()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    QCOMPARE(t.window->catalogue().ProductCount(), 3);
    t.typeProduct(QStringLiteral("case1"));
    QCOMPARE(t.window->selectedRow(), 1);

    // The company vanishes: the reload reaches no accounts data, so the count is 0 while the old rows remain.
    QVERIFY(QDir(t.companyPath).removeRecursively());
    t.window->refreshProducts();
    QCOMPARE(t.window->catalogue().ProductCount(), 0);
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are 0 Splittable Products"));
    // The product chosen before is gone with its list, and the disabled Split says why.
    QCOMPARE(t.window->selectedRow(), 0);
    QCOMPARE(t.txtProd()->text(), QString());
    QCOMPARE(t.lblProd()->text(), QString());
    QVERIFY(!t.cmdSplit()->isEnabled());
    QVERIFY(t.cmdSplit()->toolTip().contains(QStringLiteral("could not be read")));

    // The old rows are found no more.
    t.typeProduct(QStringLiteral("case"));
    QVERIFY(!t.control<QListView>("lstProd")->isVisible());
    t.typeProduct(QStringLiteral("case1"));
    QCOMPARE(t.window->selectedRow(), 0);
    QCOMPARE(t.txtProd()->text(), QStringLiteral("CASE1"));
    QVERIFY(!t.cmdSplit()->isEnabled());

    // Once the list can be read again, Split is the selection's as ever.
    testing_support::CreateCompany(t.companyPath, testing_support::StandardStock());
    t.window->refreshProducts();
    QCOMPARE(t.cmdSplit()->toolTip(), QString());
    t.typeProduct(QStringLiteral("case1"));
    QCOMPARE(t.window->selectedRow(), 1);
    QVERIFY(t.cmdSplit()->isEnabled());
}

void MainWindowSearchTest::hundredThousandMatchesFillTheListAtOnce()
{
    WindowUnderTest t({}, optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    constexpr int kProducts = 100000;
    t.window->catalogue().assign(bulkRows(kProducts));
    auto* list = t.control<QListView>("lstProd");
    auto* delegate = new MeasuringDelegate(list);
    list->setItemDelegate(delegate);

    t.typeProduct(QStringLiteral("BUL"));
    QVERIFY(!list->isVisible());

    // The keystroke that makes every product match, until the list has been painted.
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(t.txtProd(), Qt::Key_K);
    list->repaint();
    const qint64 elapsedUs = timer.nsecsElapsed() / 1000;
    qInfo("keystroke to painted match list, %d matches: %lld us", kProducts, elapsedUs);

    QVERIFY(list->isVisible());
    QCOMPARE(list->model()->rowCount(), kProducts);
    QCOMPARE(t.window->matchModel().rowAt(kProducts - 1), kProducts);
    QVERIFY(list->height() < t.window->height());
    // The lines are laid out without measuring each one, also once the list has laid out the rest (which it would
    // otherwise do in its own time).
    list->doItemsLayout();
    QVERIFY2(delegate->measured < 100, qPrintable(QString::number(delegate->measured)));
    list->scrollToBottom();
    QCOMPARE(list->model()->index(kProducts - 1, 0).data().toString(),
             QStringLiteral("BULK100000 - Bulk pack (10 x UNIT)"));
}

void MainWindowSearchTest::escapeClosesTheListBeforeItExits()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    auto* list = t.control<QListView>("lstProd");
    t.typeProduct(QStringLiteral("case"));
    QVERIFY(list->isVisible());

    QTest::keyClick(t.txtProd(), Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(t.window->isVisible());
    QCOMPARE(t.txtProd()->text(), QStringLiteral("CASE"));
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    // Typing goes on from the end of the text.
    QTest::keyClicks(t.txtProd(), QStringLiteral("2"));
    QCOMPARE(t.window->selectedRow(), 2);

    // With no list open, Esc is the Exit button.
    t.txtProd()->setFocus();
    QTest::keyClick(t.txtProd(), Qt::Key_Escape);
    QVERIFY(!t.window->isVisible());
    QVERIFY(!t.window->isLoaded());
}

void MainWindowSearchTest::theListFromTheKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys"); // pressed in the list after Down has moved into it
    QTest::addColumn<int>("current");     // the entry current afterwards; -1: the last

    QTest::newRow("on the first") << QList<int>{} << 0;
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << 1;
    QTest::newRow("down down up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1;
    QTest::newRow("up stays on the first") << QList<int>{Qt::Key_Up} << 0;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << -1;
    QTest::newRow("end home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("page down page up") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << 0;
}

void MainWindowSearchTest::theListFromTheKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, current);

    WindowUnderTest t(testing_support::BulkStock(60, 2), optionsWith(QStringLiteral("N"), QStringLiteral("3")));
    t.load();
    auto* list = t.control<QListView>("lstProd");
    t.typeProduct(QStringLiteral("bulk"));
    QVERIFY(list->isVisible());

    // Down in the box moves into the list on its first entry; no key but Enter chooses.
    QTest::keyClick(t.txtProd(), Qt::Key_Down);
    QCOMPARE(t.window->focusWidget(), list);
    for (const int key : keys)
        QTest::keyClick(list, Qt::Key(key));
    const int expected = current < 0 ? 59 : current;
    QCOMPARE(list->currentIndex().row(), expected);
    QVERIFY(list->isVisible());
    QCOMPARE(t.window->selectedRow(), 0);

    // A page down moves by the lines in sight, not to the end.
    if (keys.contains(Qt::Key_PageDown)) {
        QTest::keyClick(list, Qt::Key_PageDown);
        QVERIFY(list->currentIndex().row() > 1);
        QVERIFY(list->currentIndex().row() < 59);
        QTest::keyClick(list, Qt::Key_PageUp);
    }

    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(t.window->selectedRow(), t.window->matchModel().rowAt(expected));
    QCOMPARE(t.txtProd()->text(), t.window->catalogue().row(t.window->selectedRow()).FromText);
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());

    // Esc in the list goes back to the box, the text as typed.
    t.typeProduct(QStringLiteral("bulk"));
    QTest::keyClick(t.txtProd(), Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    QCOMPARE(t.txtProd()->text(), QStringLiteral("BULK"));
    QCOMPARE(t.window->selectedRow(), 0);
    QVERIFY(t.window->isVisible());
}

void MainWindowSearchTest::doubleClickChoosesTheEntry()
{
    WindowUnderTest t(testing_support::StandardStock(), optionsWith(QStringLiteral("N"), QStringLiteral("4")));
    t.load();
    t.typeProduct(QStringLiteral("case"));
    auto* list = t.control<QListView>("lstProd");
    const QPoint second =
        list->viewport()->mapTo(t.window.get(), list->visualRect(list->model()->index(1, 0)).center());
    // Through the window system, which makes the second press of a quick pair a double-click.
    QTest::mouseDClick(t.window->windowHandle(), Qt::LeftButton, Qt::NoModifier, second);
    QVERIFY(!list->isVisible());
    QCOMPARE(t.window->selectedRow(), 2);
    QCOMPARE(t.lblProd()->text(), QStringLiteral("EACH - Single widget"));
}

void MainWindowSearchTest::rightClickOpensTheMenu()
{
    WindowUnderTest t;
    t.load();
    QMenu* menu = t.window->menu();
    QWindow* handle = t.window->windowHandle();
    QVERIFY(handle != nullptr);
    auto centreOf = [&t](const char* name) {
        QWidget* control = t.control(name);
        return control->mapTo(t.window.get(), control->rect().center());
    };
    // Anywhere but the text boxes, which keep their own edit menus; through the window system, as a click comes.
    for (const char* name : {"lblLabel0", "lblQty", "lviMain", "StatusPanel2", "picButtons", "cmdHelp"}) {
        QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier, centreOf(name));
        QTRY_VERIFY2(menu->isVisible(), name);
        menu->hide();
    }

    // Not while the window is busy: after a click then, the next click (once no longer busy) opens the menu, and
    // only that one.
    int opened = 0;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&opened] { ++opened; });
    t.window->SetBusy(true);
    QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier, centreOf("lblQty"));
    QVERIFY(!menu->isVisible());
    t.window->SetBusy(false);
    QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier, centreOf("lblQty"));
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    QCOMPARE(opened, 1);
}

void MainWindowSearchTest::longLinesKeepTheirFactorAndChild_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("kept"); // what the line as drawn ends with
    QTest::newRow("fits") << QStringLiteral("BOX6 - Box (6 x GADGET)") << QStringLiteral("BOX6 - Box (6 x GADGET)");
    QTest::newRow("long description")
        << QStringLiteral("CASE-LEMONADE - Case of traditional cloudy lemonade in glass bottles, 24 to a case "
                          "(24 x LEMONADE-330ML)")
        << QStringLiteral("(24 x LEMONADE-330ML)");
    QTest::newRow("no factor at the end") << QStringLiteral("CASE-LEMONADE - Case of traditional cloudy lemonade in "
                                                            "glass bottles, twenty-four to a case, for the trade")
                                          << QStringLiteral("for the trade");
}

void MainWindowSearchTest::longLinesKeepTheirFactorAndChild()
{
    QFETCH(QString, line);
    QFETCH(QString, kept);
    WindowUnderTest t;
    t.load();
    t.typeProduct(QStringLiteral("case"));
    auto* list = t.control<QListView>("lstProd");
    QVERIFY(list->isVisible());
    QVERIFY(qobject_cast<app::MatchLineDelegate*>(list->itemDelegate()) != nullptr);
    const QFontMetrics metrics = list->fontMetrics();
    const int width = list->viewport()->width();
    const QString drawn = app::FitMatchLine(line, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(drawn) <= width, qPrintable(drawn));
    QVERIFY2(drawn.endsWith(kept), qPrintable(drawn));
    QVERIFY2(drawn.startsWith(line.left(line.indexOf(u' '))), qPrintable(drawn));
    if (metrics.horizontalAdvance(line) <= width)
        QCOMPARE(drawn, line);
}

QTEST_MAIN(MainWindowSearchTest)
#include "main_window_search_test.moc"
