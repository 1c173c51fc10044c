// The quantity box, the Split button and Auto Split on the window, posting into a real company.

#include "main_window_fixture.h"
#include "support/work_space_doubles.h"

#include <QDir>
#include <QMenu>
#include <QProgressBar>

using addonlib::MessageAnswer;
using addonlib::MessageButtons;
using addonlib::MessageIcon;
using testing_support::QtyInStock;
using testing_support::ScopedInjection;
using testing_support::StockRow;
using testing_support::TestOptions;
using testing_support::Transactions;
using testing_support::WindowUnderTest;
using ui_common::MessageBox;

namespace {

// These are the labels a manual split writes to the log: code and description, plus factor and
// child code for the parent. Auto Split logs bare codes instead, so its tests spell their rows
// out.
const QString kCase12 = QStringLiteral("CASE12 - Case of 12 widgets (12 x EACH)");
const QString kEach = QStringLiteral("EACH - Single widget");

// Selects CASE12 (10 in stock, factor 12) and sets the quantity.
void selectCase12(WindowUnderTest& t, const QString& quantity)
{
    // A QCOMPARE that fails in a helper returns from the helper alone: the test is marked failed
    // but its body carries on. If the search lands on another row, the quantity below is never set
    // and later mismatches follow from this one.
    t.typeProduct(QStringLiteral("case1"));
    QCOMPARE(t.window->selectedRow(), 1);
    // The text goes in whole, with no key presses, so entries such as "2abc" reach the box
    // whatever its key handling would do. The preview still has to follow, as the label checks
    // after this call show.
    t.txtQty()->setText(quantity);
}

// The entry box, the product box and Split as every split attempt leaves them.
void verifyReadyForTheNextSplit(WindowUnderTest& t)
{
    // The same end state is expected after a posted split and after a refused one, so a failure
    // must not leave the old quantity or product behind for the user to post by accident.
    QCOMPARE(t.txtQty()->text(), QStringLiteral("1"));
    QCOMPARE(t.txtProd()->text(), QString());
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    QCOMPARE(t.window->selectedRow(), 0);
    QVERIFY(!t.cmdSplit()->isEnabled());
    QVERIFY(!t.window->isBusy());
    QVERIFY(t.txtProd()->isEnabled());
    QCOMPARE(t.control<QProgressBar>("ProgressBar")->value(), 0);
    // This count must also stand when the company folder was removed before the split, so it
    // cannot need the company's data at that point. It counts products, not stock, and a split
    // does not change it.
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are 3 Splittable Products"));
    QCOMPARE(t.window->statusText(3), QString());
}

// The flags are taken as text rather than bool so that a value such as "y" can be tried. Both are
// copied into QStrings, so the pointers need to live only for the call. Every other option keeps
// its TestOptions value.
addonlib::OptionArray autoSplitOptions(const char* freeStock, const char* reorderLevel)
{
    addonlib::OptionArray options = TestOptions();
    options[addonlib::Option::UseFreeStock] = QString::fromLatin1(freeStock);
    options[addonlib::Option::UseReorderLevel] = QString::fromLatin1(reorderLevel);
    return options;
}

} // namespace

// Drives the window with clicks, keys and menu triggers, then checks both what it shows and what
// reached the company. Each test builds and loads its own WindowUnderTest, so stock and split
// numbers start afresh, and reads postings and stock back through companyPath rather than trusting
// the log. Messages are recorded by MessageBox instead of being waited on, and a ScopedInjection
// lets a test refuse a posting or run code in the middle of one.
class MainWindowSplitTest : public QObject
{
    Q_OBJECT

private slots:
    void splitPostsThePairAndLogsItAtTheTop();
    void enterPressesSplit();
    // Qt Test pairs a test slot with its table by the _data suffix, so the two must be renamed
    // together. The table slot is not run as a test of its own.
    void refusedSplit_data();
    void refusedSplit();
    void arrowKeysStepTheQuantity_data();
    void arrowKeysStepTheQuantity();
    void spinnerStepsTheQuantityWithinItsRange();
    void backspaceOnSplitGoesBackToTheQuantity();
    void autoSplitConfirmation_data();
    void autoSplitConfirmation();
    void autoSplitAnsweredNoDoesNothing();
    void autoSplitLogsEachPairAsItIsPosted();
    void closingTheWindowStopsAutoSplitAfterThePairUnderWay();
};

// Makes two splits in one window: the first is followed from the click to the postings and stock
// levels, the second shows what carries over, namely the log order and the split number.
void MainWindowSplitTest::splitPostsThePairAndLogsItAtTheTop()
{
    WindowUnderTest t;
    t.load();
    selectCase12(t, QStringLiteral("2"));
    QCOMPARE(t.lblQty()->text(), QStringLiteral("24"));
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);

    // Success is silent. Nothing was cleared beforehand, so this also shows that loading and
    // searching raised no message.
    QVERIFY(MessageBox::shown().empty());
    QCOMPARE(t.lviMain()->topLevelItemCount(), 1);
    QCOMPARE(t.logRow(0), (QStringList{QStringLiteral("2"), kCase12, QStringLiteral("24"), kEach}));
    verifyReadyForTheNextSplit(t);

    const std::vector<testing_support::TranRow> postings = Transactions(t.companyPath);
    // A split is two postings in a fixed order: type 2 takes the parent out, then type 1 brings
    // the child in. The shared reference ties them together.
    QCOMPARE(postings.size(), std::size_t(2));
    QCOMPARE(postings[0].stockCode, QStringLiteral("CASE12"));
    QCOMPARE(postings[0].type, 2);
    QCOMPARE(postings[0].quantity, 2.0);
    QCOMPARE(postings[0].reference, QStringLiteral("SPLIT001"));
    QCOMPARE(postings[0].details, QStringLiteral("Split to create 24 EACH"));
    QCOMPARE(postings[1].stockCode, QStringLiteral("EACH"));
    QCOMPARE(postings[1].type, 1);
    QCOMPARE(postings[1].quantity, 24.0);
    QCOMPARE(postings[1].reference, QStringLiteral("SPLIT001"));
    QCOMPARE(postings[1].details, QStringLiteral("Created by Splitting 2 CASE12"));
    // 2 x 6.00 spread over 24 units.
    QCOMPARE(postings[1].costPrice.value_or(-1), 0.5);
    // 10 - 2 = 8 cases are left, and EACH goes from 0 to 2 x 12 = 24. The fallback of -1 makes an
    // absent stock record fail the comparison instead of passing for a real level.
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("CASE12")).value_or(-1), 8.0);
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("EACH")).value_or(-1), 24.0);
    // The option holds the number last used, without padding: "1" after SPLIT001, so the next
    // split below becomes SPLIT002.
    QCOMPARE(addonlib::Lib().OptionValues[addonlib::Option::SplitNumber], QStringLiteral("1"));

    // The next split goes on top.
    t.typeProduct(QStringLiteral("box"));
    // No quantity is set here: the box was reset to 1 by the first split, so one BOX6 gives 1 x 6
    // = 6 GADGET.
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);
    QCOMPARE(t.lviMain()->topLevelItemCount(), 2);
    QCOMPARE(t.logRow(0), (QStringList{QStringLiteral("1"), QStringLiteral("BOX6 - Box of 6 gadgets (6 x GADGET)"),
                                       QStringLiteral("6"), QStringLiteral("GADGET - Single gadget")}));
    QCOMPARE(t.logRow(1).value(1), kCase12);
    QCOMPARE(Transactions(t.companyPath).back().reference, QStringLiteral("SPLIT002"));
}

// Return in the quantity box must do the same as a click on Split: 3 x 12 = 36 units, both logged
// and in stock.
void MainWindowSplitTest::enterPressesSplit()
{
    WindowUnderTest t;
    t.load();
    selectCase12(t, QStringLiteral("3"));
    // The search leaves the focus on Split, so the box takes it back first and Return is tried
    // where a user would press it.
    t.txtQty()->setFocus();
    QTest::keyClick(t.txtQty(), Qt::Key_Return);
    QCOMPARE(t.logRow(0).value(2), QStringLiteral("36"));
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("EACH")).value_or(-1), 36.0);
}

void MainWindowSplitTest::refusedSplit_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("refusedType");    // the posting type the accounts package refuses (0: none)
    QTest::addColumn<QList<int>>("refused"); // which postings of that type
    QTest::addColumn<bool>("companyGone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("posted"); // code and type of every posting made
    QTest::addColumn<double>("parentStock");

    const int critical = static_cast<int>(MessageIcon::Critical);
    const int exclamation = static_cast<int>(MessageIcon::Exclamation);
    // 11 is one more than the 10 in stock, the smallest whole quantity that must be refused.
    QTest::newRow("not enough stock") << QStringLiteral("11") << 0 << QList<int>{} << false
                                      << QStringLiteral(
                                             "ERROR - Not Enough Stock.\r\n\r\nCurrent Stock Level for CASE12 is 10")
                                      << exclamation << QStringList{} << 10.0;
    // Only digits make a quantity, whatever the stock: the leading number of these is not what was typed.
    const QString notAQuantity = QStringLiteral("ERROR - Invalid Quantity\r\n\r\nThe quantity to split must be a "
                                                "whole number of at least 1, written with digits only.");
    // Read leniently as 10, 2 or 1, these three entries would be covered by the stock of 10. The
    // expected message therefore proves that the digits rule refused them, not the stock check.
    QTest::newRow("fraction above the stock")
        << QStringLiteral("10.4") << 0 << QList<int>{} << false << notAQuantity << exclamation << QStringList{} << 10.0;
    QTest::newRow("trailing letters") << QStringLiteral("2abc") << 0 << QList<int>{} << false << notAQuantity
                                      << exclamation << QStringList{} << 10.0;
    QTest::newRow("exponent") << QStringLiteral("1e1") << 0 << QList<int>{} << false << notAQuantity << exclamation
                              << QStringList{} << 10.0;
    // The first posting of the pair fails, so there is nothing to undo: no postings, and stock
    // stays at 10.
    QTest::newRow("adjustment out refused")
        << QStringLiteral("2") << 2 << QList<int>{1} << false << QStringLiteral("ERROR - Adjustment Out Failed")
        << critical << QStringList{} << 10.0;
    // The Adjustment Out of CASE12 is made, then the Adjustment In of EACH is refused. The
    // reversal is itself a type 1 posting, on CASE12, so the stock goes 10 - 2 + 2 = 10 and both
    // CASE12 postings remain on record.
    QTest::newRow("adjustment in refused, reversed")
        << QStringLiteral("2") << 1 << QList<int>{1} << false << QStringLiteral("ERROR - Adjustment In Failed")
        << critical << QStringList{QStringLiteral("CASE12 2"), QStringLiteral("CASE12 1")} << 10.0;
    // Positions start at 1 and count refused attempts too: 1 is the Adjustment In of EACH, 2 the
    // reversal on CASE12. With both refused the two cases stay out, leaving 10 - 2 = 8.
    QTest::newRow("adjustment in and reversal refused")
        << QStringLiteral("2") << 1 << QList<int>{1, 2} << false
        << QStringLiteral("SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed") << critical
        << QStringList{QStringLiteral("CASE12 2")} << 8.0;
    // The empty list and -1.0 are fillers: refusedSplit returns before comparing them, as there is
    // no company left to read.
    QTest::newRow("no accounts data") << QStringLiteral("2") << 0 << QList<int>{} << true
                                      << QStringLiteral("ERROR - Stock Split Failed") << critical << QStringList{}
                                      << -1.0;
}

void MainWindowSplitTest::refusedSplit()
{
    QFETCH(QString, quantity);
    QFETCH(int, refusedType);
    QFETCH(QList<int>, refused);
    QFETCH(bool, companyGone);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QStringList, posted);
    QFETCH(double, parentStock);

    WindowUnderTest t;
    t.load();
    selectCase12(t, quantity);
    // Set up only after loading and selecting, so that the refusals are aimed at the split's own
    // postings.
    ScopedInjection watch;
    watch->refuseType = refusedType;
    watch->refuseOfType.insert(refused.cbegin(), refused.cend());
    // Removing the folder after the load leaves the window with its product list and selection, so
    // it is the split itself that meets the missing data.
    if (companyGone)
        QVERIFY(QDir(t.companyPath).removeRecursively());
    // The list of shown messages is shared, so it is emptied here for the count below to cover the
    // split alone.
    MessageBox::clearShown();

    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);

    // One message for one failure; a connection's failure has its reason below the split's own message.
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    const MessageBox::Shown& shown = MessageBox::shown().back();
    QCOMPARE(shown.title, QStringLiteral("Stock Split Error"));
    // The engine may add the accounts package's reason below the headline.
    QCOMPARE(shown.text.section(QStringLiteral("\r\n\r\n"), 0, 0), message.section(QStringLiteral("\r\n\r\n"), 0, 0));
    // Only the quantity and stock refusals have a fixed full text. The others may carry a reason
    // below the headline, so just the part before the first blank line is compared for them.
    if (refusedType == 0 && !companyGone)
        QCOMPARE(shown.text, message);
    if (companyGone)
        QVERIFY2(shown.text.contains(QStringLiteral("No company data was found")), qPrintable(shown.text));
    QCOMPARE(static_cast<int>(shown.icon), icon);
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    // A refused split is never logged, even when it left an Adjustment Out and its reversal in the
    // company.
    QCOMPARE(t.lviMain()->topLevelItemCount(), 0);
    verifyReadyForTheNextSplit(t);

    if (companyGone)
        return;
    // Each posting becomes a string such as "CASE12 2", in posting order. The list comparison is
    // ordered, so a reversal recorded before its Adjustment Out would fail.
    QStringList made;
    for (const testing_support::TranRow& row : Transactions(t.companyPath))
        made << row.stockCode + u' ' + QString::number(row.type);
    QCOMPARE(made, posted);
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("CASE12")).value_or(-1), parentStock);
    // In every refused case the child must have gained nothing, whatever happened to the parent.
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("EACH")).value_or(-1), 0.0);
}

void MainWindowSplitTest::arrowKeysStepTheQuantity_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");

    QTest::newRow("up") << QStringLiteral("1") << int(Qt::Key_Up) << QStringLiteral("2");
    // An empty box counts as 0 for Up, giving 1, whereas Down leaves it empty.
    QTest::newRow("up from empty") << QString() << int(Qt::Key_Up) << QStringLiteral("1");
    // 2.5 rounds to the even 2, then steps to 3. Rounding halves upwards would give 3 and then 4.
    QTest::newRow("up rounds halves to even") << QStringLiteral("2.5") << int(Qt::Key_Up) << QStringLiteral("3");
    QTest::newRow("down") << QStringLiteral("5") << int(Qt::Key_Down) << QStringLiteral("4");
    QTest::newRow("down at 1") << QStringLiteral("1") << int(Qt::Key_Down) << QStringLiteral("1");
    // Down does not correct a value already below 1: 0 stays 0 rather than being raised to the
    // minimum.
    QTest::newRow("down at 0") << QStringLiteral("0") << int(Qt::Key_Down) << QStringLiteral("0");
    QTest::newRow("down from empty") << QString() << int(Qt::Key_Down) << QString();
    // This is the largest signed 32-bit integer, so one more step would overflow. The box must
    // stay as it is.
    QTest::newRow("up at the largest quantity")
        << QStringLiteral("2147483647") << int(Qt::Key_Up) << QStringLiteral("2147483647");
}

void MainWindowSplitTest::arrowKeysStepTheQuantity()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(QString, after);

    WindowUnderTest t;
    t.load();
    selectCase12(t, before);
    t.txtQty()->setFocus();
    // keyClick sends both the press and the release. A bare press would leave out the release that
    // the selection check below relies on.
    QTest::keyClick(t.txtQty(), Qt::Key(key));
    QCOMPARE(t.txtQty()->text(), after);
    // The key's release selects the whole text again, and the preview follows the box.
    QCOMPARE(t.txtQty()->selectedText(), after);
    // Only the 2.5 row ends at 3, so this checks that the preview uses the stepped value: 3 x 12 =
    // 36.
    if (after == QLatin1String("3"))
        QCOMPARE(t.lblQty()->text(), QStringLiteral("36"));
}

// The spinner keeps to 1 to 999999, a narrower range than the arrow keys, which step up to
// 2147483647.
void MainWindowSplitTest::spinnerStepsTheQuantityWithinItsRange()
{
    WindowUnderTest t;
    t.load();
    selectCase12(t, QStringLiteral("1"));
    QWidget* spinner = t.control("updQty");
    auto* up = spinner->findChild<QWidget*>(QStringLiteral("upButton"));
    auto* down = spinner->findChild<QWidget*>(QStringLiteral("downButton"));
    // The buttons are looked up by object name, and findChild gives null if one is renamed. This
    // check turns that into a plain failure before the clicks.
    QVERIFY(up && down);

    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(t.txtQty()->text(), QStringLiteral("2"));
    QCOMPARE(t.lblQty()->text(), QStringLiteral("24"));
    QTest::mouseClick(down, Qt::LeftButton);
    // The first click goes from 2 to 1, and this second one must leave it at the lower limit.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(t.txtQty()->text(), QStringLiteral("1"));
    t.txtQty()->setText(QStringLiteral("999999"));
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(t.txtQty()->text(), QStringLiteral("999999"));
}

void MainWindowSplitTest::backspaceOnSplitGoesBackToTheQuantity()
{
    WindowUnderTest t;
    t.load();
    selectCase12(t, QStringLiteral("4"));
    // Split reached by the user (the search moved the focus there too, but then the keys belong to the search).
    t.txtQty()->setFocus();
    QTest::keyClick(t.txtQty(), Qt::Key_Tab);
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    // Backspace on the button only moves the focus. The 4 must come back whole and selected, ready
    // to be typed over, with no character deleted.
    QTest::keyClick(t.cmdSplit(), Qt::Key_Backspace);
    QCOMPARE(t.window->focusWidget(), t.txtQty());
    QCOMPARE(t.txtQty()->selectedText(), QStringLiteral("4"));
    QVERIFY(Transactions(t.companyPath).empty());
}

// Two independent flags make four wordings: free stock changes which level is named, and reorder
// level changes the target from zero to the reorder level.
void MainWindowSplitTest::autoSplitConfirmation_data()
{
    QTest::addColumn<QString>("freeStock");
    QTest::addColumn<QString>("reorderLevel");
    QTest::addColumn<QString>("text");

    const QString head = QStringLiteral("Are you sure that you want to run the Auto Split routine ?\r\n\r\n");
    QTest::newRow("in stock, zero")
        << QStringLiteral("N") << QStringLiteral("N")
        << QString(head + QStringLiteral("This routine will find all products that have a negative stock level\r\n"
                                         "and attempt to split enough parent stock to\r\n"
                                         "bring their stock levels back up to zero or a positive amount."));
    QTest::newRow("free stock, zero")
        << QStringLiteral("Y") << QStringLiteral("N")
        << QString(head + QStringLiteral("This routine will find all products that have a negative free stock level\r\n"
                                         "and attempt to split enough parent stock to\r\n"
                                         "bring their free stock levels back up to zero or a positive amount."));
    QTest::newRow("in stock, reorder level")
        << QStringLiteral("N") << QStringLiteral("Y")
        << QString(head + QStringLiteral("This routine will find all products that have a stock level\r\n"
                                         "less than their reorder level and attempt to split enough parent stock to\r\n"
                                         "bring their stock levels back up to their reorder level or higher."));
    QTest::newRow("free stock, reorder level")
        << QStringLiteral("Y") << QStringLiteral("Y")
        << QString(head + QStringLiteral("This routine will find all products that have a free stock level\r\n"
                                         "less than their reorder level and attempt to split enough parent stock to\r\n"
                                         "bring their free stock levels back up to their reorder level or higher."));
    // Only "Y" sets a flag.
    QTest::newRow("lower-case y is not set")
        << QStringLiteral("y") << QStringLiteral("y")
        << QString(head + QStringLiteral("This routine will find all products that have a negative stock level\r\n"
                                         "and attempt to split enough parent stock to\r\n"
                                         "bring their stock levels back up to zero or a positive amount."));
}

void MainWindowSplitTest::autoSplitConfirmation()
{
    QFETCH(QString, freeStock);
    QFETCH(QString, reorderLevel);
    QFETCH(QString, text);

    // The temporary byte arrays behind these pointers last until the end of this declaration, long
    // enough because autoSplitOptions copies them.
    WindowUnderTest t(testing_support::StandardStock(),
                      autoSplitOptions(freeStock.toLatin1().constData(), reorderLevel.toLatin1().constData()));
    t.load();
    // Answering No ends the routine at the question, since only its wording is under test. The
    // answerer has to be in place before the menu entry is triggered.
    MessageBox::setAnswerer([](const MessageBox::Shown&) { return MessageAnswer::No; });
    MessageBox::clearShown();

    // Through the menu entry, as the user reaches it.
    t.window->menu()->findChild<QAction*>(QStringLiteral("mnuAutoSplit"))->trigger();
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    const MessageBox::Shown& shown = MessageBox::shown().front();
    QCOMPARE(shown.title, QStringLiteral("Auto Split"));
    QCOMPARE(shown.icon, MessageIcon::Question);
    QCOMPARE(shown.buttons, MessageButtons::YesNo);
    QCOMPARE(shown.text, text);
}

void MainWindowSplitTest::autoSplitAnsweredNoDoesNothing()
{
    std::vector<StockRow> stock = testing_support::StandardStock();
    // The shortage matters: with nothing to top up, the test would pass even if the answer were
    // ignored.
    stock[3].qtyInStock = -30; // EACH
    WindowUnderTest t(stock);
    t.load();
    // Taken before the run, so that the comparison at the end shows the status text was left
    // alone, not merely that it looks plausible.
    const QString status = t.window->statusText(2);
    MessageBox::setAnswerer([](const MessageBox::Shown&) { return MessageAnswer::No; });
    t.window->runAutoSplit();
    QVERIFY(Transactions(t.companyPath).empty());
    QCOMPARE(t.lviMain()->topLevelItemCount(), 0);
    QCOMPARE(t.window->statusText(2), status);
}

// Auto Split takes the fewest whole parents that bring the child to zero or more: 30 short at 12 a
// case needs 3 cases (2 would give 24), and 1 short at 6 a box needs 1. No answerer is set, and
// the expected pairs show that the run then goes ahead.
void MainWindowSplitTest::autoSplitLogsEachPairAsItIsPosted()
{
    std::vector<StockRow> stock = testing_support::StandardStock();
    // The indexes rely on the order of StandardStock, so reordering its rows would put these
    // shortages on other products.
    stock[3].qtyInStock = -30; // EACH: 3 of CASE12's 10 cases make it 6
    stock[4].qtyInStock = -1;  // GADGET: 1 of BOX6's 3 boxes makes it 5
    WindowUnderTest t(stock);
    t.load();

    // The rows arrive one by one, each at the top at once: the first pair is in the log while the second posts.
    std::vector<int> rowsAtEachAdjustmentOut;
    ScopedInjection watch;
    // The lambda holds references to the window and the vector. Both are declared before watch, so
    // they outlive it.
    watch->onUpdate = [&](int type) {
        if (type == 2)
            rowsAtEachAdjustmentOut.push_back(t.lviMain()->topLevelItemCount());
    };

    t.window->runAutoSplit();
    QCOMPARE(t.lviMain()->topLevelItemCount(), 2);
    // Type 2 opens each pair, so the log is sampled once per pair: 0 rows before the first and 1
    // before the second. Logging everything at the end would give 0 and 0.
    QCOMPARE(rowsAtEachAdjustmentOut, (std::vector<int>{0, 1}));
    QCOMPARE(t.logRow(0),
             (QStringList{QStringLiteral("1"), QStringLiteral("BOX6"), QStringLiteral("6"), QStringLiteral("GADGET")}));
    QCOMPARE(t.logRow(1), (QStringList{QStringLiteral("3"), QStringLiteral("CASE12"), QStringLiteral("36"),
                                       QStringLiteral("EACH")}));
    // The status counts pairs, not parent units: 2 products, although 3 + 1 = 4 parents were used.
    QCOMPARE(t.window->statusText(2), QStringLiteral("2 Products were split"));
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("EACH")).value_or(0), 6.0);
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("GADGET")).value_or(0), 5.0);
    QVERIFY(!t.window->isBusy());
    QCOMPARE(t.window->focusWidget(), t.txtProd());
}

// Closing must not cut a pair in half, as the parent would be taken out with no child brought in.
// The run finishes the pair it is in and stops before the next.
void MainWindowSplitTest::closingTheWindowStopsAutoSplitAfterThePairUnderWay()
{
    std::vector<StockRow> stock = testing_support::StandardStock();
    stock[3].qtyInStock = -30; // EACH, topped up from CASE12 first
    stock[4].qtyInStock = -1;  // GADGET, from BOX6 after it
    WindowUnderTest t(stock);
    t.load();

    // The window closes between the first pair's Adjustment Out and its Adjustment In.
    ScopedInjection watch;
    watch->onUpdate = [&](int type) {
        // Type 1 is the second half of a pair, so the Adjustment Out is already posted by now. The
        // visibility check keeps the close to a single call.
        if (type == 1 && t.window->isVisible())
            t.window->close();
    };
    t.window->runAutoSplit();

    // That pair is whole; the next one was never begun.
    const std::vector<testing_support::TranRow> postings = Transactions(t.companyPath);
    // Exactly two postings under one reference: the Adjustment In went through after the close,
    // and BOX6 was not touched.
    QCOMPARE(postings.size(), std::size_t(2));
    QCOMPARE(postings[0].stockCode, QStringLiteral("CASE12"));
    QCOMPARE(postings[1].stockCode, QStringLiteral("EACH"));
    QCOMPARE(postings[1].reference, postings[0].reference);
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("GADGET")).value_or(0), -1.0);
    // The finished pair is logged even though the window is already closed, so the window object
    // must outlive the close for these reads.
    QCOMPARE(t.lviMain()->topLevelItemCount(), 1);
    QCOMPARE(t.logRow(0), (QStringList{QStringLiteral("3"), QStringLiteral("CASE12"), QStringLiteral("36"),
                                       QStringLiteral("EACH")}));
    // This wording differs from that of a full run, and a count of one takes the singular.
    QCOMPARE(t.window->statusText(2),
             QStringLiteral("Auto Split stopped when the window was closed: 1 Product was split"));
    QVERIFY(!t.window->isBusy());
    QCOMPARE(MessageBox::shown().size(), std::size_t(1)); // the confirmation, nothing after it
}

// Supplies main and the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(MainWindowSplitTest)
#include "main_window_split_test.moc"
