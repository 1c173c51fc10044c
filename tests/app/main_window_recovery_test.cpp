// The window among other programs and after a crash: an interrupted split finished at start, a product list that
// went stale, and split numbers that another program took while the window was open.

#include "main_window_fixture.h"

#include "accounts/company_store.h"
#include "accounts/split_journal.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

using testing_support::Transactions;
using testing_support::WindowUnderTest;
using ui_common::MessageBox;

namespace {

// Another program on the same company, writing straight into the settings store.
void StoreElsewhere(const QString& dataPath, int index, const QString& value)
{
    // A separate QSettings object changes the store without touching addonlib::Lib(), so the
    // values the open window holds in memory stay as they were.
    QSettings other(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brevane"),
                    QStringLiteral("Stock Split"));
    // The data path goes into the key as the hex of its UTF-8 bytes, so its slashes cannot be
    // taken for QSettings group separators. Index 6 gives a key ending in "/Option6".
    other.setValue(QStringLiteral("OptionValues/") + QString::fromLatin1(dataPath.toUtf8().toHex()) +
                       QStringLiteral("/Option") + QString::number(index),
                   value);
    // Writes the value out before the function returns, so the window's next read can find it.
    other.sync();
}

// Keeps duplicates: a complete split shows its reference twice, once for the Adjustment Out and
// once for the Adjustment In.
QStringList References(const QString& folder)
{
    QStringList references;
    for (const testing_support::TranRow& row : Transactions(folder))
        references << row.reference;
    return references;
}

} // namespace

class MainWindowRecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void anInterruptedSplitIsFinishedAtStartAndTheUserTold();
    void aSplitOnAStaleProductListPostsNothingAndReadsTheListAgain();
    void numbersTakenByAnotherProgramAreNeverWrittenBack();
};

void MainWindowRecoveryTest::anInterruptedSplitIsFinishedAtStartAndTheUserTold()
{
    WindowUnderTest t;
    // An earlier run was stopped right after the Adjustment Out of SPLIT004.
    accounts::JournalRecord record;
    record.splitNumber = 4;
    record.reference = QStringLiteral("SPLIT004");
    record.parentCode = QStringLiteral("CASE12");
    record.parentQty = 1;
    record.outDetails = QStringLiteral("Split to create 12 EACH");
    record.childCode = QStringLiteral("EACH");
    record.childQty = 12;
    record.inDetails = QStringLiteral("Created by Splitting 1 CASE12");
    record.deriveCost = true;
    record.parentPrice = 6;
    record.openedAt = QDateTime::currentDateTimeUtc();
    accounts::SplitJournal::Open(t.companyPath, accounts::SplitJournal::Mode::Create)->Add(record);
    {
        accounts::CompanyStore store(t.companyPath);
        auto post = store.createWorkSpace(QString())->CreateStockPost();
        post->Header().SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("CASE12"));
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("CASE12"));
        item.SetValue(QStringLiteral("TYPE"), 2);
        item.SetValue(QStringLiteral("QUANTITY"), 1.0);
        item.SetValue(QStringLiteral("REFERENCE"), record.reference);
        item.SetValue(QStringLiteral("DETAILS"), record.outDetails);
        QVERIFY(post->Update());
    }

    t.load();

    QCOMPARE(MessageBox::shown().size(), size_t(1));
    const MessageBox::Shown& told = MessageBox::shown().front();
    QCOMPARE(told.title, QStringLiteral("Stock Split"));
    QCOMPARE(told.icon, addonlib::MessageIcon::Information);
    QVERIFY2(told.text.contains(QStringLiteral("SPLIT004 (1 of CASE12 into 12 of EACH): the Adjustment Out had been "
                                               "posted without the Adjustment In, which has now been posted.")),
             qPrintable(told.text));
    QCOMPARE(References(t.companyPath), (QStringList{QStringLiteral("SPLIT004"), QStringLiteral("SPLIT004")}));
    QCOMPARE(testing_support::QtyInStock(t.companyPath, QStringLiteral("EACH")), 12.0);
    QVERIFY(accounts::SplitJournal::Open(t.companyPath, accounts::SplitJournal::Mode::ReadOnly)->OpenRecords().empty());
    // The start went on as usual.
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are 3 Splittable Products"));
    QVERIFY(!t.window->isBusy());
}

void MainWindowRecoveryTest::aSplitOnAStaleProductListPostsNothingAndReadsTheListAgain()
{
    WindowUnderTest t;
    t.load();
    // Someone changes the case in the accounts package while the list is shown.
    testing_support::SetStockField(t.companyPath, QStringLiteral("CASE12"), QStringLiteral("CUSTOM_1"),
                                   QStringLiteral("24 x EACH"));
    t.typeProduct(QStringLiteral("case1"));
    QCOMPARE(t.lblQty()->text(), QStringLiteral("12"));
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);

    QVERIFY(Transactions(t.companyPath).empty());
    QCOMPARE(MessageBox::shown().size(), size_t(1));
    // The window reads the list again itself, so the message says that rather than ask for it.
    const QString told = MessageBox::shown()[0].text;
    QVERIFY2(told.contains(QStringLiteral("it now reads \"24 x EACH\". Nothing was posted. The product list is read "
                                          "again now; split again once it shows the product as it is.")),
             qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("Refresh")), qPrintable(told));
    QCOMPARE(t.window->catalogue().row(1).FromText, QStringLiteral("CASE12 - Case of 12 widgets (24 x EACH)"));

    // The list as it is now splits as it says.
    t.typeProduct(QStringLiteral("case1"));
    QCOMPARE(t.lblQty()->text(), QStringLiteral("24"));
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);
    QCOMPARE(testing_support::QtyInStock(t.companyPath, QStringLiteral("EACH")), 24.0);
}

void MainWindowRecoveryTest::numbersTakenByAnotherProgramAreNeverWrittenBack()
{
    WindowUnderTest t;
    // The load must come before the other program's write, so that the split number in memory is
    // older than the stored one.
    t.load();
    // While the window is open, the command line splits twice on the same company.
    StoreElsewhere(t.companyPath, 6, QStringLiteral("2"));

    // Refresh, Options -> OK and the first-use defaults all store the options.
    t.window->menu()->findChild<QAction*>(QStringLiteral("mnuRefresh"))->trigger();
    // Plays the user pressing OK in Options: it changes one option and saves from the Lib() that
    // still holds the older split number.
    t.dialogLog.onOptions = [] {
        addonlib::Lib().OptionValues[addonlib::Option::SearchDescriptions] = QStringLiteral("N");
        addonlib::SaveOptionValues(addonlib::Lib());
    };
    t.window->menu()->findChild<QAction*>(QStringLiteral("mnuOptions"))->trigger();
    // Reads the store, not Lib(): the 2 must have survived each of the saves above.
    QCOMPARE(addonlib::ReadStoredOptionValue(addonlib::Lib(), addonlib::Option::SplitNumber, QString()),
             QStringLiteral("2"));

    t.typeProduct(QStringLiteral("case1"));
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);
    // The next number follows the stored one, 2 + 1 = 3, giving SPLIT003 for both halves; the 3 is
    // then stored as the last number used.
    QCOMPARE(References(t.companyPath), (QStringList{QStringLiteral("SPLIT003"), QStringLiteral("SPLIT003")}));
    QCOMPARE(addonlib::ReadStoredOptionValue(addonlib::Lib(), addonlib::Option::SplitNumber, QString()),
             QStringLiteral("3"));
}

QTEST_MAIN(MainWindowRecoveryTest)
#include "main_window_recovery_test.moc"
