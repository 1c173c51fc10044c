// Typing into the product box at speed, through the real window and the demo company: the keys that follow a
// search that found one product.

#include "main_window_fixture.h"

#include "accounts/demo_company.h"

#include <QListView>

using testing_support::StockRow;
using testing_support::Transactions;
using testing_support::WindowUnderTest;

namespace {

std::vector<StockRow> DemoStock()
{
    std::vector<StockRow> rows;
    for (const accounts::DemoStockRecord& record : accounts::DemoCatalogue()) {
        StockRow row;
        row.code = QString::fromUtf8(record.code);
        row.description = QString::fromUtf8(record.description);
        row.custom1 = QString::fromUtf8(record.custom1);
        row.custom2 = QString::fromUtf8(record.custom2);
        row.custom3 = QString::fromUtf8(record.custom3);
        row.qtyInStock = record.qtyInStock;
        row.qtyAllocated = record.qtyAllocated;
        row.qtyReorderLevel = record.qtyReorderLevel;
        row.lastPurchasePrice = record.lastPurchasePrice;
        row.itemType = QString::fromUtf8(record.itemType);
        row.inactive = QString::fromUtf8(record.inactive);
        rows.push_back(row);
    }
    return rows;
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Keys as a user types them: each goes to whatever has the focus at that moment.
void typeAtTheFocus(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClicks(focused(), QString(c));
}

void startTyping(WindowUnderTest& t)
{
    t.txtProd()->setFocus();
    QCOMPARE(t.window->focusWidget(), t.txtProd());
}

} // namespace

class MainWindowTypingTest : public QObject
{
    Q_OBJECT

private slots:
    void typingOnAfterOneMatchGoesIntoTheBox_data();
    void typingOnAfterOneMatchGoesIntoTheBox();
    void backspaceAfterOneMatchEditsTheSearch();
    void editingKeysAfterOneMatchEditTheSearch_data();
    void editingKeysAfterOneMatchEditTheSearch();
    void typingOnAfterAListChoiceGoesIntoTheBox();
    void enterAndAClickStillSplit();
    void splitReachedByTheUserTakesItsKeys();
};

void MainWindowTypingTest::typingOnAfterOneMatchGoesIntoTheBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");

    // "TAP" and "PEN" each find one product at once, and the focus moves to Split before the rest is typed.
    QTest::newRow("tape roll") << QStringLiteral("tape roll") << QStringLiteral("TAPE ROLL");
    QTest::newRow("pen blue") << QStringLiteral("pen blue") << QStringLiteral("PEN BLUE");
    QTest::newRow("digits and a space") << QStringLiteral("tap 50") << QStringLiteral("TAP 50");
}

void MainWindowTypingTest::typingOnAfterOneMatchGoesIntoTheBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);

    WindowUnderTest t(DemoStock());
    t.load();
    startTyping(t);
    typeAtTheFocus(typed);

    QVERIFY(Transactions(t.companyPath).empty());
    QCOMPARE(t.lviMain()->topLevelItemCount(), 0);
    QCOMPARE(t.txtProd()->text(), box);
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    QCOMPARE(t.window->selectedRow(), 0);
    QVERIFY(!t.cmdSplit()->isEnabled());
}

void MainWindowTypingTest::backspaceAfterOneMatchEditsTheSearch()
{
    WindowUnderTest t(DemoStock());
    t.load();
    startTyping(t);
    typeAtTheFocus(QStringLiteral("tape"));
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QVERIFY(t.window->selectedRow() > 0);

    // Backspace takes the last letter typed, as it would in the box; "TAP" still finds the one roll of tape.
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QVERIFY(t.window->selectedRow() > 0);
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QCOMPARE(t.txtProd()->text(), QStringLiteral("TA"));
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    QCOMPARE(t.window->selectedRow(), 0);
    QVERIFY(Transactions(t.companyPath).empty());
}

void MainWindowTypingTest::editingKeysAfterOneMatchEditTheSearch_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("box"); // after "tape", the keys and "xy"

    QTest::newRow("select all") << QKeySequence(QKeySequence::SelectAll) << QStringLiteral("XY");
    QTest::newRow("word delete") << QKeySequence(Qt::CTRL | Qt::Key_Backspace) << QStringLiteral("XY");
    QTest::newRow("Home") << QKeySequence(Qt::Key_Home) << QStringLiteral("XYTAPE");
    QTest::newRow("End") << QKeySequence(Qt::Key_End) << QStringLiteral("TAPEXY");
    QTest::newRow("Shift+Left") << QKeySequence(Qt::SHIFT | Qt::Key_Left) << QStringLiteral("TAPXY");
    QTest::newRow("Shift+Home") << QKeySequence(Qt::SHIFT | Qt::Key_Home) << QStringLiteral("XY");
}

void MainWindowTypingTest::editingKeysAfterOneMatchEditTheSearch()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, box);

    WindowUnderTest t(DemoStock());
    t.load();
    startTyping(t);
    typeAtTheFocus(QStringLiteral("tape"));
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QTest::keySequence(focused(), keys);
    typeAtTheFocus(QStringLiteral("xy"));

    QCOMPARE(t.txtProd()->text(), box);
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    QVERIFY(Transactions(t.companyPath).empty());
}

void MainWindowTypingTest::typingOnAfterAListChoiceGoesIntoTheBox()
{
    WindowUnderTest t(DemoStock());
    t.load();
    startTyping(t);
    // Several cases match "case"; Down moves into the list on the first, and Enter takes it into the box and moves
    // the focus to Split.
    typeAtTheFocus(QStringLiteral("case"));
    auto* list = t.control<QListView>("lstProd");
    QVERIFY(list->isVisible());
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(t.window->focusWidget(), list);
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());

    typeAtTheFocus(QStringLiteral(" x"));
    QCOMPARE(t.txtProd()->text(), QStringLiteral("CASE X"));
    QVERIFY(Transactions(t.companyPath).empty());
}

void MainWindowTypingTest::enterAndAClickStillSplit()
{
    WindowUnderTest t(DemoStock());
    t.load();
    startTyping(t);
    typeAtTheFocus(QStringLiteral("tap"));
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QTest::keyClick(focused(), Qt::Key_Return);
    std::vector<testing_support::TranRow> posted = Transactions(t.companyPath);
    QCOMPARE(posted.size(), std::size_t(2));
    QCOMPARE(posted[0].stockCode, QStringLiteral("ROLL-TAPE-50"));

    typeAtTheFocus(QStringLiteral("pen"));
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);
    posted = Transactions(t.companyPath);
    QCOMPARE(posted.size(), std::size_t(4));
    QCOMPARE(posted[2].stockCode, QStringLiteral("BOX-PEN-BLUE"));
    QCOMPARE(t.lviMain()->topLevelItemCount(), 2);
}

void MainWindowTypingTest::splitReachedByTheUserTakesItsKeys()
{
    WindowUnderTest t(DemoStock());
    t.load();
    startTyping(t);
    typeAtTheFocus(QStringLiteral("pen"));
    // The user goes to the quantity box and tabs back to Split: now a space presses it, as on any button.
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(t.window->focusWidget(), t.txtQty());
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(t.window->focusWidget(), t.cmdSplit());
    QTest::keyClick(focused(), Qt::Key_Space);
    const std::vector<testing_support::TranRow> posted = Transactions(t.companyPath);
    QCOMPARE(posted.size(), std::size_t(2));
    QCOMPARE(posted[0].stockCode, QStringLiteral("BOX-PEN-BLUE"));
}

QTEST_MAIN(MainWindowTypingTest)
#include "main_window_typing_test.moc"
