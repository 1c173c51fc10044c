// The Split History window on a real company, driven as a user would: opening a long history, scrolling, typing a
// filter, undoing a pair and exporting.

#include "split/dialogs/split_history_window.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "addonlib/translation.h"
#include "split/split_engine.h"
#include "split/split_export.h"
#include "support/company_fixture.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"
#include "ui_common/file_dialog.h"
#include "ui_common/message_box.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>

using split::SplitHistoryWindow;
using ui_common::FileDialog;
using ui_common::MessageBox;

namespace {

// Keeps what the engine says; answers every question with its first button.
testing_support::StockRow Item(const QString& code, double inStock, double price)
{
    // The other fields of the row keep their defaults; the tests set only the code, the stock and
    // the price.
    testing_support::StockRow row;
    row.code = code;
    row.qtyInStock = inStock;
    row.lastPurchasePrice = price;
    return row;
}

} // namespace

// Runs the window against a company database made afresh for a test. writePairs puts postings
// straight into the store, openWindow connects the window to the real history reader and engine,
// and the helpers find widgets by object name and read cells as text. Message boxes and file
// dialogs are answered by static answerers that also record what was asked, so a test sets its
// answer before the action and reads the record after it. Those records and answerers outlive a
// test, which is why init and cleanup reset them.
class SplitHistoryWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnTheNewestPageAndReadsOnAsItIsScrolled();
    void filtersAsTheUserTypes();
    void theGermanStatesHaveTheirRoom();
    void endReachesTheOldestPair_data();
    void endReachesTheOldestPair();
    void undoAsksAboutThePairAndTakesItBack();
    void undoAnsweredNoPostsNothing();
    void undoIsOnlyForADonePair();
    void exportWritesThePairsShownInTheFormatOfTheFilter_data();
    void exportWritesThePairsShownInTheFormatOfTheFilter();
    void exportWritesThePairsNotYetScrolledTo();
    void exportStartsInTheDocumentsThenInTheLastFolder();
    void anExportThatCannotBeWrittenIsReported();

private:
    // Postings written straight into the store: pairs of CASE12 into EACH, one in every tenth of BOX6 into GADGET,
    // and with `reversed` the last pair's Adjustment In refused.
    void writePairs(int count, bool reversed = false);
    std::unique_ptr<SplitHistoryWindow> openWindow();
    // Counts single postings, not pairs. A pair has two, so 3 pairs give 6 and an undo brings that
    // to 8.
    std::size_t postings() const { return testing_support::Transactions(m_company).size(); }

    QTableView* table(SplitHistoryWindow& window)
    {
        return window.findChild<QTableView*>(QStringLiteral("lviHistory"));
    }
    QPushButton* button(SplitHistoryWindow& window, const char* name)
    {
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Goes through the table's own model, so the row is the one on screen under the current
    // filter, with row 0 the newest pair. An index outside the model gives an empty string.
    QString cell(SplitHistoryWindow& window, int row, int column)
    {
        return table(window)->model()->index(row, column).data().toString();
    }
    // Reads the selection back, so a row that is not there fails here and not later as a puzzling
    // button state. With nothing selected, value(0) is an invalid index whose row is -1.
    void select(SplitHistoryWindow& window, int row)
    {
        QTableView* view = table(window);
        view->selectRow(row);
        QCOMPARE(view->selectionModel()->selectedRows().value(0).row(), row);
    }

    // The company's folder is a path under this environment, so it is created first in init and
    // released last in cleanup.
    std::unique_ptr<testing_support::TestEnvironment> m_env;
    QString m_company;
    testing_support::RecordingReporter m_reporter;
    addonlib::CompanyContext m_context;
    // Declared after the context and the reporter it is built with, so it is also destroyed before
    // them.
    std::unique_ptr<split::SplitEngine> m_engine;
    // Counts the calls of the window's undo service, whether or not the engine then posts
    // anything. 0 proves that the window stopped before asking the engine.
    int m_undos = 0;
};

// Qt Test calls this before a test function, and again for a further data row, on the same object.
// Members left over from the last run are therefore replaced here.
void SplitHistoryWindowTest::init()
{
    m_env = std::make_unique<testing_support::TestEnvironment>();
    m_company = m_env->path(QStringLiteral("company"));
    // The prices match the splits: a CASE12 at 6 makes 12 EACH at 0.50, and a BOX6 at 3 makes 6
    // GADGET at 0.50.
    testing_support::CreateCompany(m_company,
                                   {Item(QStringLiteral("CASE12"), 1000, 6), Item(QStringLiteral("EACH"), 0, 0.5),
                                    Item(QStringLiteral("BOX6"), 100, 3), Item(QStringLiteral("GADGET"), 0, 0.5)});
    m_context = addonlib::CompanyContext{};
    m_context.DataPath = m_company;
    m_reporter = testing_support::RecordingReporter();
    // Built after DataPath is set and the company exists, since it works on the company that the
    // context names.
    m_engine = std::make_unique<split::SplitEngine>(m_context, m_reporter);
    m_undos = 0;
    // Without an answerer a question could wait for a user. The default answer lets an undo go
    // ahead; a test that needs No sets its own answerer afterwards.
    MessageBox::answerAllWithDefault();
    MessageBox::clearShown();
}

void SplitHistoryWindowTest::cleanup()
{
    // The engine goes before the environment, so it does not outlive the company folder it works
    // on.
    m_engine.reset();
    MessageBox::clearAnswerer();
    MessageBox::clearShown();
    FileDialog::clearAnswerer();
    FileDialog::clearAsked();
    m_env.reset();
}

void SplitHistoryWindowTest::writePairs(int count, bool reversed)
{
    accounts::CompanyStore store(m_company);
    // One transaction around the inserts keeps 900 of them quick, and if one throws, the
    // destructor rolls the lot back.
    SQLite::Transaction transaction(store.db());
    SQLite::Statement insert(store.db(), "INSERT INTO stock_tran(STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, "
                                         "REFERENCE, DETAILS, POSTED_AT) VALUES (?, ?, '2026-03-14T09:30:00', ?, ?, ?, "
                                         "?, '2026-03-14T09:30:00.000Z')");
    // Reuses one prepared statement. The reset after exec is required before values can be bound
    // for the next posting.
    const auto post = [&](const char* code, int type, double quantity, double cost, const std::string& reference,
                          const std::string& details) {
        insert.bind(1, code);
        insert.bind(2, type);
        insert.bind(3, quantity);
        insert.bind(4, cost);
        insert.bind(5, reference);
        insert.bind(6, details);
        insert.exec();
        insert.reset();
    };
    for (int i = 1; i <= count; ++i) {
        // Pads the number to three digits, so 7 becomes SPLIT007 and 450 stays SPLIT450. The
        // filter test depends on the leading zeros.
        const std::string reference = QStringLiteral("SPLIT%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
        // Pairs 10, 20, 30 and so on use BOX6. That gives 3 among 30 pairs and makes the newest of
        // 450 a BOX6 pair.
        const bool box = i % 10 == 0;
        // Type 2 is the Adjustment Out and type 1 the Adjustment In. The out is posted first, so
        // in a new company pair n has transaction numbers 2n - 1 and 2n, and the pair is known by
        // the first: pair 2 is 3, pair 450 is 899.
        post(box ? "BOX6" : "CASE12", 2, 1, box ? 3 : 6, reference,
             box ? "Split to create 6 GADGET" : "Split to create 12 EACH");
        // A reversed pair puts the parent back instead of bringing in the child. It still has two
        // postings, so the numbering holds, but no child is recorded.
        if (reversed && i == count)
            post(box ? "BOX6" : "CASE12", 1, 1, box ? 3 : 6, reference, "Reverse previous AO due to AI failing");
        else
            post(box ? "GADGET" : "EACH", 1, box ? 6 : 12, 0.5, reference,
                 box ? "Created by Splitting 1 BOX6" : "Created by Splitting 1 CASE12");
    }
    // Has to come before the window or the engine reads the store, as uncommitted rows are not
    // visible to another connection.
    transaction.commit();
    // As the program that posted them left the split number.
    QVERIFY(addonlib::StoreOptionValue(m_context, addonlib::Option::SplitNumber, QString::number(count)));
}

// The window knows the history and the engine only through these two functions. They capture the
// fixture, so the window must be gone before cleanup; the tests hold it in a local pointer.
std::unique_ptr<SplitHistoryWindow> SplitHistoryWindowTest::openWindow()
{
    SplitHistoryWindow::Services services;
    services.open = [this] { return split::OpenSplitHistory(m_context, m_reporter); };
    services.undo = [this](const split::HistoryPair& pair) {
        ++m_undos;
        // The service reports success as a bool: a log row in the engine's result means that the
        // undo was posted.
        return m_engine->UndoSplit(pair.pair).logRow.has_value();
    };
    auto window = std::make_unique<SplitHistoryWindow>(std::move(services));
    window->show();
    // Focus, layout and scroll ranges depend on the window being on screen. It only warns, since
    // QVERIFY returns without a value and cannot be used in a function that returns one.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the history window was not shown");
    return window;
}

void SplitHistoryWindowTest::opensOnTheNewestPageAndReadsOnAsItIsScrolled()
{
    // 450 pairs fill two pages of 200 and leave a part page of 50, so both a full and a short read
    // are met.
    writePairs(450);
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Split History"));
    QTableView* view = table(*window);
    QAbstractItemModel* model = view->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{QStringLiteral("Pair"), QStringLiteral("Date"), QStringLiteral("Reference"),
                                   QStringLiteral("From Product"), QStringLiteral("Qty"), QStringLiteral("To Product"),
                                   QStringLiteral("Qty"), QStringLiteral("Cost"), QStringLiteral("State")}));
    // One page, newest first.
    QCOMPARE(model->rowCount(), split::SplitHistoryModel::kPage);
    QCOMPARE(cell(*window, 0, 0), QStringLiteral("899")); // the Adjustment Out's transaction number
    QCOMPARE(cell(*window, 0, 1), QStringLiteral("14/03/2026"));
    QCOMPARE(cell(*window, 0, 2), QStringLiteral("SPLIT450"));
    QCOMPARE(cell(*window, 0, 3), QStringLiteral("BOX6"));
    QCOMPARE(cell(*window, 0, 4), QStringLiteral("1"));
    QCOMPARE(cell(*window, 0, 5), QStringLiteral("GADGET"));
    QCOMPARE(cell(*window, 0, 6), QStringLiteral("6"));
    QCOMPARE(cell(*window, 0, 7), QStringLiteral("0.50"));
    QCOMPARE(cell(*window, 0, 8), QStringLiteral("Done"));
    QVERIFY(!window->model().allRead());
    auto* count = window->findChild<QLabel*>(QStringLiteral("lblCount"));
    // The total is not known until the last page is read, so the label says "so far". Only once
    // allRead() is true does it give a plain count.
    QCOMPARE(count->text(), QStringLiteral("200 split pairs so far, more as you scroll"));

    // Scrolled to its end, the table reads the next page, and so on to the first pair.
    for (int page = 2; page <= 3; ++page) {
        // Page 2 brings the rows to 400. Page 3 would make 600 but is held to the 450 that exist.
        const int wanted = std::min(450, page * split::SplitHistoryModel::kPage);
        // The scroll bar learns of the rows the last page brought once the table has laid them out, which it
        // otherwise does in its own time.
        view->doItemsLayout();
        // Moving the bar to its maximum is what sets off the next read, so one pass of the loop
        // brings one page.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCOMPARE(model->rowCount(), wanted);
    }
    QVERIFY(window->model().allRead());
    QCOMPARE(cell(*window, 449, 2), QStringLiteral("SPLIT001"));
    QCOMPARE(count->text(), QStringLiteral("450 split pairs"));
}

void SplitHistoryWindowTest::endReachesTheOldestPair_data()
{
    // Stored as int to keep to a type Qt Test already knows, and turned back into modifiers for
    // the key click.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("End") << int(Qt::NoModifier);
    QTest::newRow("Ctrl+End") << int(Qt::ControlModifier);
}

// Only 200 rows are loaded when the key is pressed, so End has to read the rest before it moves.
// In a plain QTableView, End without Ctrl moves along the row; here both forms must reach the last
// row.
void SplitHistoryWindowTest::endReachesTheOldestPair()
{
    QFETCH(int, modifiers);
    writePairs(450);
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    QTableView* view = table(*window);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::KeyboardModifiers(modifiers));
    QVERIFY(window->model().allRead());
    // Rows count from 0, so the last of 450 is 449.
    QCOMPARE(view->currentIndex().row(), 449);
    QCOMPARE(cell(*window, view->currentIndex().row(), 2), QStringLiteral("SPLIT001"));
    // The current row could change without the table scrolling. This checks that some of the cell
    // lies inside the visible area.
    QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
    QTest::keyClick(view, Qt::Key_Home, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(view->currentIndex().row(), 0);
}

// The state column has the room of "Undone by SPLIT004" in English; German words, longer, get more of it, while the
// English column stays as wide as it was.
void SplitHistoryWindowTest::theGermanStatesHaveTheirRoom()
{
    writePairs(3);
    // 3 is the pair number, the transaction number of SPLIT002's Adjustment Out. The undo becomes
    // SPLIT004 in row 0, which moves SPLIT002 to row 2, where its state is read.
    QVERIFY(m_engine->UndoSplit(3).logRow.has_value());
    int englishWidth = 0;
    {
        const std::unique_ptr<SplitHistoryWindow> window = openWindow();
        QCOMPARE(cell(*window, 2, 8), QStringLiteral("Undone by SPLIT004"));
        englishWidth = table(*window)->columnWidth(8);
        QVERIFY(englishWidth >= window->fontMetrics().horizontalAdvance(cell(*window, 2, 8)));
    }
    // Installed after the English window is gone and before the German one is built, so each
    // window is made in one language. It is declared ahead of the second window and therefore
    // outlasts it.
    const addonlib::InstalledTranslation german(QLocale(QStringLiteral("de_DE")));
    QVERIFY(german.installed());
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    const QString undone = cell(*window, 2, 8);
    QCOMPARE(undone, QStringLiteral("Rückgängig gemacht durch SPLIT004"));
    QVERIFY2(table(*window)->columnWidth(8) >= window->fontMetrics().horizontalAdvance(undone),
             qPrintable(QStringLiteral("%1 for %2").arg(table(*window)->columnWidth(8)).arg(undone)));
    // Fitting the text alone could be met by a column that is always wide. This shows that the
    // width follows the language.
    QVERIFY(table(*window)->columnWidth(8) > englishWidth);
}

void SplitHistoryWindowTest::filtersAsTheUserTypes()
{
    writePairs(30);
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    auto* filter = window->findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    // The box has the focus on opening, so a user can type at once without clicking.
    QVERIFY(filter->hasFocus());
    QAbstractItemModel* model = table(*window)->model();
    QCOMPARE(model->rowCount(), 30);

    // Lower case "gad" has to find GADGET, so the match ignores case. Of 30 pairs, 10, 20 and 30
    // fit.
    QTest::keyClicks(filter, QStringLiteral("gad"));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(cell(*window, 0, 2), QStringLiteral("SPLIT030"));
    QCOMPARE(cell(*window, 2, 2), QStringLiteral("SPLIT010"));
    filter->clear();
    // "split01" fits SPLIT010 to SPLIT019, ten pairs. The next keys narrow the same text: a 5
    // leaves SPLIT015, and an X leaves nothing.
    QTest::keyClicks(filter, QStringLiteral("split01"));
    QCOMPARE(model->rowCount(), 10);
    QTest::keyClick(filter, Qt::Key_5);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(cell(*window, 0, 2), QStringLiteral("SPLIT015"));
    QTest::keyClick(filter, Qt::Key_X);
    QCOMPARE(model->rowCount(), 0);
    // Enter in the filter box presses nothing.
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(m_undos, 0);
    QVERIFY(window->isVisible());
}

void SplitHistoryWindowTest::undoAsksAboutThePairAndTakesItBack()
{
    writePairs(3);
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    select(*window, 1); // SPLIT002: 1 of CASE12 into 12 of EACH
    QVERIFY(button(*window, "cmdUndo")->isEnabled());
    QTest::mouseClick(button(*window, "cmdUndo"), Qt::LeftButton);

    // One box in the record means that the question was asked once and that no error followed it.
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    const MessageBox::Shown& question = MessageBox::shown().front();
    QCOMPARE(question.title, QStringLiteral("Undo Split"));
    QCOMPARE(question.icon, addonlib::MessageIcon::Question);
    QCOMPARE(question.buttons, addonlib::MessageButtons::YesNo);
    QVERIFY2(question.text.startsWith(QStringLiteral("Are you sure that you want to undo SPLIT002 of 14/03/2026 "
                                                     "(pair 3) ?")),
             qPrintable(question.text));
    QCOMPARE(m_undos, 1);
    // The failure text reads the first message only if there is one, as front() may not be called
    // on an empty container.
    QVERIFY2(m_reporter.messages.empty(),
             qPrintable(m_reporter.messages.empty() ? QString() : m_reporter.messages.front().text));
    // Three pairs made 6 postings, and the undo adds two of its own. The old ones are kept, not
    // deleted.
    QCOMPARE(postings(), std::size_t(8));

    // The table shows the postings as they are now: the undo on top, the pair it took back undone by it.
    QCOMPARE(table(*window)->model()->rowCount(), 4);
    // An undo is a split the other way round: 12 EACH go out and 1 CASE12 comes in. The cost shown
    // is that of the product coming in, 12 x 0.50 = 6.00.
    QCOMPARE(cell(*window, 0, 2), QStringLiteral("SPLIT004"));
    QCOMPARE(cell(*window, 0, 3), QStringLiteral("EACH"));
    QCOMPARE(cell(*window, 0, 5), QStringLiteral("CASE12"));
    QCOMPARE(cell(*window, 0, 7), QStringLiteral("6.00"));
    // SPLIT002 was in row 1 before the undo came in on top of it, so it is now in row 2.
    QCOMPARE(cell(*window, 2, 8), QStringLiteral("Undone by SPLIT004"));
    // The undo's own row names the pair it undid.
    QCOMPARE(cell(*window, 0, 8), QStringLiteral("Undo of SPLIT002 of 14/03/2026"));
    QCOMPARE(window->statusText(), QStringLiteral("SPLIT002 of 14/03/2026 (pair 3) was undone."));
    // The table now has different rows, so the pair is selected anew to see what the button says
    // about it.
    select(*window, 2);
    QVERIFY(!button(*window, "cmdUndo")->isEnabled());
    QCOMPARE(button(*window, "cmdUndo")->toolTip(),
             QStringLiteral("This pair cannot be undone again: SPLIT004 undid it."));
}

void SplitHistoryWindowTest::undoAnsweredNoPostsNothing()
{
    writePairs(2);
    // Replaces the default answer set in init; cleanup removes it again.
    MessageBox::setAnswerer([](const MessageBox::Shown&) { return addonlib::MessageAnswer::No; });
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    select(*window, 0);
    QTest::mouseClick(button(*window, "cmdUndo"), Qt::LeftButton);
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    QCOMPARE(m_undos, 0);
    // Two pairs are four postings, the same number as before the click.
    QCOMPARE(postings(), std::size_t(4));
}

void SplitHistoryWindowTest::undoIsOnlyForADonePair()
{
    // The reversed pair is the last one written and so the newest: row 0 is SPLIT002, reversed,
    // and row 1 is SPLIT001, done.
    writePairs(2, true);
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    QVERIFY(!button(*window, "cmdUndo")->isEnabled()); // nothing chosen
    QCOMPARE(button(*window, "cmdUndo")->toolTip(), QStringLiteral("Choose the pair to undo in the list."));
    select(*window, 0);
    QCOMPARE(cell(*window, 0, 8), QStringLiteral("Reversed"));
    QCOMPARE(cell(*window, 0, 5), QString());
    QVERIFY(!button(*window, "cmdUndo")->isEnabled());
    QVERIFY(button(*window, "cmdUndo")
                ->toolTip()
                .startsWith(QStringLiteral("This pair cannot be undone: its Adjustment In was refused")));
    // Calls the slot directly, past the disabled button. It has to make the same check itself and
    // return before asking anything.
    window->undoSelected();
    QVERIFY(MessageBox::shown().empty());
    select(*window, 1);
    QVERIFY(button(*window, "cmdUndo")->isEnabled());
    // The tip only explains why the button is disabled, so it has to be cleared once a pair that
    // can be undone is chosen.
    QCOMPARE(button(*window, "cmdUndo")->toolTip(), QString());
}

void SplitHistoryWindowTest::exportWritesThePairsShownInTheFormatOfTheFilter_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("csv") << false;
    QTest::newRow("import") << true;
}

void SplitHistoryWindowTest::exportWritesThePairsShownInTheFormatOfTheFilter()
{
    QFETCH(bool, import);
    writePairs(20);
    const QString file = m_env->path(QStringLiteral("out.csv"));
    // Both cases write to the same file name, so the layout can follow only from the filter chosen
    // in the dialog, not from the extension.
    FileDialog::setSaveAnswerer([&](const FileDialog::Asked&) {
        return FileDialog::SaveAs{file, import ? SplitHistoryWindow::ImportFilter() : SplitHistoryWindow::CsvFilter()};
    });
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    // Leaves SPLIT010 and SPLIT020 of the 20 pairs. The export has to follow the filter, not the
    // whole history.
    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("txtFilter")), QStringLiteral("GADGET"));
    QTest::mouseClick(button(*window, "cmdExport"), Qt::LeftButton);

    QCOMPARE(FileDialog::asked().size(), std::size_t(1));
    QCOMPARE(FileDialog::asked().front().title, QStringLiteral("Export Split History"));
    QCOMPARE(FileDialog::asked().front().filters,
             (QStringList{SplitHistoryWindow::CsvFilter(), SplitHistoryWindow::ImportFilter()}));
    QFile written(file);
    // Opened without text mode, so the bytes are compared as written, including the CRLF line
    // ends.
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray data = written.readAll();
    if (import) {
        // The import layout has two lines for a pair, out before in, and runs oldest first so that
        // it can be posted in that order. The CSV layout has one line for a pair under a heading,
        // newest first as in the table.
        QCOMPARE(data, QByteArray("AO,BOX6,14/03/2026,SPLIT010,Split to create 6 GADGET,1,,\r\n"
                                  "AI,GADGET,14/03/2026,SPLIT010,Created by Splitting 1 BOX6,6,0.50,\r\n"
                                  "AO,BOX6,14/03/2026,SPLIT020,Split to create 6 GADGET,1,,\r\n"
                                  "AI,GADGET,14/03/2026,SPLIT020,Created by Splitting 1 BOX6,6,0.50,\r\n"));
    } else {
        QCOMPARE(data, QByteArray("pair,reference,date,parent,parent_qty,child,child_qty,cost_price,state,undone_by\r\n"
                                  "39,SPLIT020,2026-03-14,BOX6,1,GADGET,6,0.5,done,\r\n"
                                  "19,SPLIT010,2026-03-14,BOX6,1,GADGET,6,0.5,done,\r\n"));
    }
    // Counts pairs in both layouts, so it says 2 even where the import file has four lines.
    QCOMPARE(window->statusText(), QStringLiteral("2 split pairs exported to %1.").arg(QDir::toNativeSeparators(file)));
}

void SplitHistoryWindowTest::exportStartsInTheDocumentsThenInTheLastFolder()
{
    writePairs(2);
    const QString folder = m_env->path(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    // Takes the second name offered, the one for the import layout, and puts it in the test's own
    // folder. That folder is what the window should remember.
    FileDialog::setSaveAnswerer([&](const FileDialog::Asked& asked) {
        return FileDialog::SaveAs{QDir(folder).filePath(asked.names.value(1)), SplitHistoryWindow::ImportFilter()};
    });
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    window->exportShown();
    window->exportShown();

    // The same window exports twice, since the folder is learned from the first export and used
    // for the second.
    QCOMPARE(FileDialog::asked().size(), std::size_t(2));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(FileDialog::asked()[0].start, QDir(documents).filePath(QStringLiteral("split-history.csv")));
    QCOMPARE(FileDialog::asked()[1].start, QDir(folder).filePath(QStringLiteral("split-history.csv")));
    // Each layout is offered under a name of its own.
    QCOMPARE(FileDialog::asked()[1].names,
             (QStringList{QStringLiteral("split-history.csv"), QStringLiteral("split-history-import.csv")}));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("split-history-import.csv"))));

    // A folder since taken away is not offered again.
    QVERIFY(QDir(folder).removeRecursively());
    // The answerer still names the removed folder. Only where the dialog started is of interest
    // here, not what became of the export.
    window->exportShown();
    QCOMPARE(FileDialog::asked()[2].start, QDir(documents).filePath(QStringLiteral("split-history.csv")));
}

void SplitHistoryWindowTest::exportWritesThePairsNotYetScrolledTo()
{
    writePairs(450);
    const QString file = m_env->path(QStringLiteral("all.csv"));
    FileDialog::setSaveAnswerer([&](const FileDialog::Asked&) {
        return FileDialog::SaveAs{file, SplitHistoryWindow::CsvFilter()};
    });
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    // Confirms that only the first page of 200 is loaded, as the check below would prove nothing
    // if the rows were already there.
    QCOMPARE(table(*window)->model()->rowCount(), split::SplitHistoryModel::kPage);
    window->exportShown();
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // One heading line and 450 pairs make 451 line ends, so the last line is ended as well.
    QCOMPARE(written.readAll().count('\n'), 451);
}

void SplitHistoryWindowTest::anExportThatCannotBeWrittenIsReported()
{
    writePairs(2);
    // The folder does not exist and the export is not expected to create it, which makes the write
    // fail on any platform.
    const QString file = m_env->path(QStringLiteral("no such folder/out.csv"));
    FileDialog::setSaveAnswerer([&](const FileDialog::Asked&) {
        return FileDialog::SaveAs{file, SplitHistoryWindow::CsvFilter()};
    });
    const std::unique_ptr<SplitHistoryWindow> window = openWindow();
    window->exportShown();
    // One box is expected, and it has to name the path, written with the platform's own
    // separators, so the user can see which file failed.
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
    QCOMPARE(MessageBox::shown().front().icon, addonlib::MessageIcon::Critical);
    QVERIFY(MessageBox::shown().front().text.contains(QDir::toNativeSeparators(file)));
    QCOMPARE(window->statusText(), QStringLiteral("Nothing was exported."));
    QVERIFY(!QFile::exists(file));
    // A cancelled dialog writes nothing and says nothing.
    FileDialog::setSaveAnswerer([](const FileDialog::Asked&) { return FileDialog::SaveAs{}; });
    window->exportShown();
    // Still the one box from the failed export above; the record was not cleared in between.
    QCOMPARE(MessageBox::shown().size(), std::size_t(1));
}

QTEST_MAIN(SplitHistoryWindowTest)
#include "split_history_window_test.moc"
