// The Split History and Auto Split Preview windows opened from the main window's menu, on a real company: an undo
// made in the history window reaches the split log, and the preview's plan is what its Run Auto Split posts.

#include "main_window_fixture.h"
#include "modal_driver.h"

#include "accounts/company_store.h"

#include <QFile>
#include <QMenu>
#include <QTableView>

using testing_support::ModalDriver;
using testing_support::QtyInStock;
using testing_support::StockRow;
using testing_support::TestOptions;
using testing_support::Transactions;
using testing_support::WindowUnderTest;
using ui_common::MessageBox;

namespace {

// Looks the button up by object name and checks that it is enabled, because Qt drops clicks on a
// disabled widget and the test would fail later with a less clear reason. The name is the failure
// text.
void click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button != nullptr, name);
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// One string for each row, its cells joined by blanks, as in "BOX6 2 GADGET 12 -7 5". The texts
// come from the view's model, so rows scrolled out of sight and hidden columns are included.
QStringList rows(QWidget* window, const char* table)
{
    QStringList texts;
    const QAbstractItemModel* model = window->findChild<QTableView*>(QString::fromLatin1(table))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        texts << cells.join(u' ');
    }
    return texts;
}

// Runs a menu entry by its object name without opening the menu. What a modal window should do
// must be handed to the ModalDriver before this call, since the window is worked and closed while
// the call is still running.
void trigger(WindowUnderTest& t, const char* entry)
{
    QAction* action = t.window->menu()->findChild<QAction*>(QString::fromLatin1(entry));
    QVERIFY2(action != nullptr, entry);
    action->trigger();
}

// Children short of stock, so a run has something to top up; EACH has two parents.
std::vector<StockRow> ShortStock()
{
    // The indexes rely on the row order of StandardStock(). EACH needs 30, which takes 3 of CASE12
    // (36, leaving 6); GADGET needs 7, which takes 2 of BOX6 (12, leaving 5). Both parents have
    // enough in stock.
    std::vector<StockRow> rows = testing_support::StandardStock();
    rows[3].qtyInStock = -30; // EACH
    rows[4].qtyInStock = -7;  // GADGET
    return rows;
}

} // namespace

// The fixture's recorder has no entry for the history and preview windows, so they really open
// here, and a ModalDriver callback works each from the inside.
class MainWindowHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void anUndoInTheHistoryWindowIsPostedAndLogged();
    void theHistoryWindowOpensOnCompanyDataThatCannotBeOpened();
    void thePreviewShowsThePlanThatItsRunPosts();
    void closingThePreviewRunsNothing();
};

void MainWindowHistoryTest::anUndoInTheHistoryWindowIsPostedAndLogged()
{
    WindowUnderTest t;
    t.load();
    t.typeProduct(QStringLiteral("case1"));
    t.txtQty()->setText(QStringLiteral("2"));
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);
    // A split makes two postings, one for the parent going out and one for the child coming in.
    QCOMPARE(Transactions(t.companyPath).size(), std::size_t(2));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    ModalDriver driver;
    driver.expect(QStringLiteral("frmHistory"), [&](QWidget* history) {
        // Two cases at 12 each give 24, and the case's cost of 6 shared by 12 gives 0.50.
        QCOMPARE(rows(history, "lviHistory"),
                 (QStringList{QStringLiteral("1 ") + today + QStringLiteral(" SPLIT001 CASE12 2 EACH 24 0.50 Done")}));
        // The row is selected first, so the undo has SPLIT001 to act on.
        history->findChild<QTableView*>(QStringLiteral("lviHistory"))->selectRow(0);
        // Its question is answered Yes by the test's message box service.
        click(history, "cmdUndo");
        // The newest row comes first. The undo swaps parent and child and turns 0.50 back into
        // 6.00 a case. It is numbered 3 because the split's two postings came before it, and both
        // rows now name each other.
        QCOMPARE(rows(history, "lviHistory"),
                 (QStringList{QStringLiteral("3 ") + today +
                                  QStringLiteral(" SPLIT002 EACH 24 CASE12 2 6.00 Undo of SPLIT001 of ") + today,
                              QStringLiteral("1 ") + today +
                                  QStringLiteral(" SPLIT001 CASE12 2 EACH 24 0.50 Undone by SPLIT002")}));
        click(history, "cmdClose");
    });
    trigger(t, "mnuHistory");
    // Without this check a window that never opened would leave the callback's comparisons unrun
    // and the test would pass.
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected(), QStringList());

    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    QCOMPARE(MessageBox::shown().front().title, QStringLiteral("Undo Split"));
    // The undo is logged at the top like any split, with the codes.
    QCOMPARE(t.lviMain()->topLevelItemCount(), 2);
    QCOMPARE(t.logRow(0), (QStringList{QStringLiteral("24"), QStringLiteral("EACH"), QStringLiteral("2"),
                                       QStringLiteral("CASE12")}));
    // Stock is back where it began: 10 - 2 + 2 cases and 0 + 24 - 24 singles. The -1 makes a
    // product that is not found fail the comparison.
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("CASE12")).value_or(-1), 10.0);
    QCOMPARE(QtyInStock(t.companyPath, QStringLiteral("EACH")).value_or(-1), 0.0);
    QVERIFY(!t.window->isBusy());
}

void MainWindowHistoryTest::theHistoryWindowOpensOnCompanyDataThatCannotBeOpened()
{
    WindowUnderTest t;
    t.load();
    // Removed after load(), so the main window is already filled and the history window is the
    // first to miss the data.
    QVERIFY(QFile::remove(accounts::CompanyStore::DatabasePath(t.companyPath)));
    MessageBox::clearShown();
    ModalDriver driver;
    driver.expect(QStringLiteral("frmHistory"), [](QWidget* history) {
        // The window still opens, with an empty table, and can be closed as usual.
        QCOMPARE(rows(history, "lviHistory"), QStringList());
        click(history, "cmdClose");
    });
    trigger(t, "mnuHistory");
    QVERIFY(driver.allAnswered());
    // The connection has said why.
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    QVERIFY2(MessageBox::shown().front().text.startsWith(QStringLiteral("No company data was found")),
             qPrintable(MessageBox::shown().front().text));
}

void MainWindowHistoryTest::thePreviewShowsThePlanThatItsRunPosts()
{
    WindowUnderTest t(ShortStock());
    t.load();
    // Filled inside the callback while the preview is open, and compared after the preview has
    // gone.
    QStringList planned;
    ModalDriver driver;
    driver.expect(QStringLiteral("frmPreview"), [&](QWidget* preview) {
        planned = rows(preview, "lviPlan");
        QCOMPARE(preview->findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
                 QStringLiteral("2 Products would be split"));
        click(preview, "cmdRun");
    });
    trigger(t, "mnuPreview");
    QVERIFY(driver.allAnswered());
    QCOMPARE(driver.unexpected(), QStringList());

    // Table order: CASE12 tops EACH up, so CASE24 finds it in stock; BOX6 tops GADGET up.
    QCOMPARE(planned, (QStringList{QStringLiteral("CASE12 3 EACH 36 -30 6"), QStringLiteral("BOX6 2 GADGET 12 -7 5")}));
    // The run asked its own question first, then posted exactly the plan.
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    QCOMPARE(MessageBox::shown().front().title, QStringLiteral("Auto Split"));
    QStringList posted;
    const std::vector<testing_support::TranRow> postings = Transactions(t.companyPath);
    // Postings come in pairs, parent then child. Testing i + 1 against the size copes with an
    // empty list, where size() - 1 would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < postings.size(); i += 2) {
        // The first four columns of the plan. The two left out are the child's stock before and
        // after, such as -30 and 6.
        posted << QStringLiteral("%1 %2 %3 %4")
                      .arg(postings[i].stockCode)
                      .arg(postings[i].quantity)
                      .arg(postings[i + 1].stockCode)
                      .arg(postings[i + 1].quantity);
    }
    QCOMPARE(posted, (QStringList{QStringLiteral("CASE12 3 EACH 36"), QStringLiteral("BOX6 2 GADGET 12")}));
    QCOMPARE(t.window->statusText(2), QStringLiteral("2 Products were split"));
}

void MainWindowHistoryTest::closingThePreviewRunsNothing()
{
    WindowUnderTest t(ShortStock());
    t.load();
    ModalDriver driver;
    driver.expect(QStringLiteral("frmPreview"), [](QWidget* preview) { click(preview, "cmdClose"); });
    trigger(t, "mnuPreview");
    QVERIFY(driver.allAnswered());
    // The run's own question was not asked either, so closing stops before the run starts, not at
    // its question.
    QVERIFY(MessageBox::shown().empty());
    QVERIFY(Transactions(t.companyPath).empty());
}

QTEST_MAIN(MainWindowHistoryTest)
#include "main_window_history_test.moc"
