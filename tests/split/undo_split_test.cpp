// The undo of a split on the real store: the opposite pair and its price, each refusal, a refused Adjustment In, and
// the recovery of an undo cut short.

#include "history_test_support.h"
#include "split_test_support.h"

#include "accounts/split_journal.h"
#include "split/split_engine.h"
#include "split/split_history.h"

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;
using namespace split_testing;
using history_testing::Post;
using history_testing::ReadAll;
using split::HistoryPair;
using split::PairState;
using split::SplitOutcome;

namespace {

// Makes splits on a real company store, takes them back with UndoSplit and checks the
// transactions, stock levels, split number, journal and messages that remain. A pair goes by the
// number of its Adjustment Out: the first split writes transactions 1 and 2 and is pair 1, and its
// undo writes 3 and 4 and is pair 3. Split runs on an engine and reporter of its own, so the
// fixture's reporter hears only the undo. Both engines share one company object, which carries the
// split number from the split on to the undo.
QString Today()
{
    return QDate::currentDate().toString(u"dd/MM/yyyy"_s);
}

class UndoSplitTest : public SplitTestBase
{
protected:
    void SetUp() override
    {
        testing_support::StockRow parent = Stock(u"CASE12"_s, 10, 6.00);
        // Has to agree with kCaseRow, since a split checks the parent's split information again
        // before it posts.
        parent.custom1 = u"12 x EACH"_s;
        MakeCompany({parent, Stock(u"EACH"_s, 3, 0.75)});
        // With derived cost the 24 EACH come in at 12.00 / 24 = 0.50 and not at their own 0.75, so
        // the child's price cannot be mistaken for the parent's.
        company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    }

    // The result is dropped without a check because some tests make the split fail on purpose.
    // childQty must be 12 times qty, or the expectation in SplitOf fails.
    void Split(const QString& qty = u"2"_s, const QString& childQty = u"24"_s)
    {
        RecordingReporter quiet;
        split::SplitEngine splitter(company, quiet);
        SplitOf(splitter, kCaseRow, qty, childQty, 1);
    }

    void Sql(const char* statement)
    {
        // The store lives only for this one statement, so the test holds none of its own while the
        // engine works.
        accounts::CompanyStore store(companyFolder());
        store.db().exec(statement);
    }

    std::vector<accounts::JournalRecord> OpenRecords() const
    {
        std::unique_ptr<accounts::SplitJournal> journal =
            accounts::SplitJournal::Open(companyFolder(), accounts::SplitJournal::Mode::ReadOnly);
        // No journal to open counts as no open records.
        return journal ? journal->OpenRecords() : std::vector<accounts::JournalRecord>{};
    }

    std::optional<split::LogRow> Undo(qint64 pair)
    {
        // The whole result is kept in last, so that a test can look at the outcome after checking
        // the row.
        last = engine.UndoSplit(pair);
        return last.logRow;
    }

    RecordingReporter reporter;
    split::SplitEngine engine{company, reporter};
    split::SplitResult last;
};

TEST_F(UndoSplitTest, UndoPostsTheOppositePairAndBringsTheParentBackAtThePriceItWentOutAt)
{
    // Takes 2 CASE12 out at 6.00 and brings 24 EACH in, which leaves levels of 8 and 27.
    Split();
    // The parent's price has moved on since; the undo takes back what the split took out.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"LAST_PURCHASE_PRICE"_s, 9.0);

    const std::optional<split::LogRow> row = Undo(1);
    ASSERT_TRUE(row.has_value()) << reporter.messages.size();
    // The roles are swapped: 24 EACH are used up to give 2 CASE12.
    EXPECT_EQ(*row, (split::LogRow{u"24"_s, u"EACH"_s, u"2"_s, u"CASE12"_s}));
    EXPECT_EQ(last.outcome, SplitOutcome::Done);
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_TRUE(reporter.busyBalanced());
    EXPECT_EQ(reporter.lastStatus(2), u"SPLIT001 was undone by SPLIT002"_s);

    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 4u);
    // The pair is named by its number too, so an undo never leaves a doubt which pair it took back.
    const QString details = u"Undo of SPLIT001 "_s + Today() + u" pair 1"_s;
    // The child goes out first, so the parent comes back only once the units it was split into
    // have been taken.
    EXPECT_EQ(rows[2].stockCode, u"EACH"_s);
    EXPECT_EQ(rows[2].type, 2);
    EXPECT_EQ(rows[2].quantity, 24.0);
    EXPECT_EQ(rows[2].reference, u"SPLIT002"_s);
    EXPECT_EQ(rows[2].details, details);
    EXPECT_EQ(rows[3].stockCode, u"CASE12"_s);
    EXPECT_EQ(rows[3].type, 1);
    EXPECT_EQ(rows[3].quantity, 2.0);
    // The 6.00 the split recorded, not the 9.00 the product has now.
    EXPECT_EQ(rows[3].costPrice, 6.0);
    EXPECT_EQ(rows[3].reference, u"SPLIT002"_s);
    EXPECT_EQ(rows[3].details, details);
    // 8 + 2 and, for the child, 27 - 24: both levels are back where SetUp put them.
    EXPECT_EQ(Level(u"CASE12"_s), 10.0);
    EXPECT_EQ(Level(u"EACH"_s), 3.0);
    // An undo takes a split number of its own, so the split has 1 and the undo 2.
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"2"_s);
    EXPECT_TRUE(OpenRecords().empty());
    EXPECT_EQ(company.OpenConnections, 0);
}

TEST_F(UndoSplitTest, AnAdjustmentOutThatRecordedNoPriceBringsTheParentBackAtItsPriceNow)
{
    Split();
    // As an Adjustment Out posted before the accounts data recorded the price of stock taken out.
    Sql("UPDATE stock_tran SET COST_PRICE = NULL WHERE TYPE = 2");
    // A price other than the split's 6.00 shows that the undo falls back on the product's current
    // one.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"LAST_PURCHASE_PRICE"_s, 7.0);
    ASSERT_TRUE(Undo(1).has_value());
    EXPECT_EQ(Trans().back().costPrice, 7.0);
}

TEST_F(UndoSplitTest, AnOlderPairIsUndoneByItsNumberWhenItsReferenceAndDateComeAgain)
{
    // References come round again after 999 pairs, on a busy day within the same day.
    for (int round = 0; round < 2; ++round) {
        // Each round writes an Adjustment Out and an Adjustment In, which makes pairs 1 and 3.
        // Neither gives a date, so both get the same default and only the pair number tells them
        // apart.
        Post(companyFolder(), u"CASE12"_s, 2, 1, u"SPLIT005"_s, u"Split to create 12 EACH"_s);
        Post(companyFolder(), u"EACH"_s, 1, 12, u"SPLIT005"_s, u"Created by Splitting 1 CASE12"_s);
    }
    ASSERT_TRUE(Undo(1).has_value()) << (reporter.messages.empty() ? std::string()
                                                                   : reporter.messages[0].text.toStdString());
    EXPECT_EQ(Trans().back().details, u"Undo of SPLIT005 14/03/2026 pair 1"_s);

    // The history takes back pair 1, not the later pair 3 of the same reference and date.
    std::map<qint64, split::PairState> states;
    // Keyed by pair number, so the checks do not depend on the order of the history, which also
    // holds the undo by now.
    for (const split::HistoryPair& pair : history_testing::ReadAll(companyFolder()))
        states[pair.pair] = pair.state;
    EXPECT_EQ(states[1], split::PairState::Undone);
    EXPECT_EQ(states[3], split::PairState::Done);
    // And it is taken back once.
    EXPECT_FALSE(Undo(1).has_value());
    // Pair 3 can still be undone: the undo of its double was not counted against it.
    EXPECT_TRUE(Undo(3).has_value());
}

TEST_F(UndoSplitTest, AChildShortOfStockIsTakenBelowZeroWhereTheCompanyAllowsIt)
{
    Split();
    testing_support::SetStockField(companyFolder(), u"EACH"_s, u"QTY_IN_STOCK"_s, 5.0);
    ASSERT_TRUE(Undo(1).has_value());
    // 5 - 24. The same shortage is refused once the company's ALLOW_NEGATIVE_STOCK is N, as a case
    // in the refusal table shows.
    EXPECT_EQ(Level(u"EACH"_s), -19.0);
}

// Declared ahead because RefusalCase names the class in prepare, while the class in turn takes
// RefusalCase as its parameter.
class UndoRefusalTest;

struct RefusalCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    // Makes the history and gives the pair to undo.
    std::function<qint64(UndoRefusalTest& test)> prepare;
    SplitOutcome outcome;
    const char* text; // a part of the message, once its line breaks are read as blanks
};

// The prepare functions are lambdas outside the class, so the protected helpers they call are made
// public here by using declarations.
class UndoRefusalTest : public UndoSplitTest, public ::testing::WithParamInterface<RefusalCase>
{
public:
    // Refuses the updates of the split with the given numbers: 1 is the Adjustment Out, 2 the
    // Adjustment In and 3 the reversal that follows a refused Adjustment In. The injection ends
    // with this method, so the undo under test meets no fault.
    void SplitRefusing(std::set<int> refused)
    {
        ScopedInjection injection;
        injection->refuseUpdates = std::move(refused);
        Split();
    }
    using UndoSplitTest::companyFolder;
    using UndoSplitTest::Split;
    using UndoSplitTest::Sql;
    using UndoSplitTest::Undo;
};

TEST_P(UndoRefusalTest, PostsNothingAndSaysWhy)
{
    // The history has to be made before the counts below are taken, as they are what the refused
    // undo must leave unchanged.
    const qint64 pair = GetParam().prepare(*this);
    const std::size_t postings = Trans().size();
    const QString number = company.OptionValues[addonlib::Option::SplitNumber];
    const std::size_t records = OpenRecords().size();
    // Clears what prepare may have reported through an undo of its own. Assigning to the same
    // object keeps the engine's reporter in place.
    reporter = RecordingReporter();

    EXPECT_FALSE(Undo(pair).has_value());
    EXPECT_EQ(last.outcome, GetParam().outcome);
    EXPECT_EQ(Trans().size(), postings);
    // A refused undo must not use up a split number.
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], number);
    EXPECT_EQ(OpenRecords().size(), records);
    ASSERT_EQ(reporter.messages.size(), 1u);
    const Message& message = reporter.messages[0];
    EXPECT_EQ(message.title, u"Stock Split Error"_s);
    EXPECT_EQ(message.icon, addonlib::MessageIcon::Exclamation);
    QString text = message.text;
    // Each line break becomes one blank, so the blank line after a heading shows as two blanks in
    // the table's texts.
    text.replace(u"\r\n"_s, u" "_s);
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().text))) << text.toStdString();
    EXPECT_TRUE(reporter.busyBalanced());
    EXPECT_EQ(company.OpenConnections, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, UndoRefusalTest,
    ::testing::Values(
        RefusalCase{"ReversedPair",
                    [](UndoRefusalTest& test) {
                        // The Adjustment In is refused and the reversal goes through, so the pair
                        // is closed as reversed.
                        test.SplitRefusing({2});
                        return qint64(1);
                    },
                    SplitOutcome::NotUndoable,
                    "(pair 1) was reversed when it was posted: its Adjustment In was refused and the Adjustment Out "
                    "put back, so there is nothing to undo. Nothing was posted."},
        RefusalCase{"InterruptedPair",
                    [](UndoRefusalTest& test) {
                        // The reversal is refused as well, so the pair stays open for the
                        // recovery.
                        test.SplitRefusing({2, 3});
                        return qint64(1);
                    },
                    SplitOutcome::NotUndoable,
                    "(pair 1) was cut short before its Adjustment In was posted. It is finished at the next start of "
                    "the program (or by stocksplit-cli recover); undo it once it is done. Nothing was posted."},
        RefusalCase{"AlreadyUndone",
                    [](UndoRefusalTest& test) {
                        test.Split();
                        EXPECT_TRUE(test.Undo(1).has_value());
                        return qint64(1);
                    },
                    SplitOutcome::NotUndoable, "(pair 1) has already been undone by pair 3. Nothing was posted."},
        RefusalCase{"ChildShortWhereTheCompanyAllowsNoNegativeStock",
                    [](UndoRefusalTest& test) {
                        // EACH stands at 27 after the split. It is cut to 10, less than the 24 the
                        // undo has to take out.
                        test.Split();
                        testing_support::SetStockField(test.companyFolder(), u"EACH"_s, u"QTY_IN_STOCK"_s, 10.0);
                        testing_support::SetCompanyValue(test.companyFolder(), u"ALLOW_NEGATIVE_STOCK"_s, u"N"_s);
                        return qint64(1);
                    },
                    SplitOutcome::NotEnoughStock, "ERROR - Not Enough Stock.  Current Stock Level for EACH is 10"},
        RefusalCase{"ChildNoLongerThere",
                    [](UndoRefusalTest& test) {
                        // The expected text stops before the date, which changes from day to day.
                        test.Split();
                        test.Sql("DELETE FROM stock WHERE STOCK_CODE = 'EACH'");
                        return qint64(1);
                    },
                    SplitOutcome::NotUndoable, "ERROR - Undo Refused  The product EACH of SPLIT001 of "},
        RefusalCase{"NoSuchPair",
                    [](UndoRefusalTest& test) {
                        test.Split();
                        return qint64(42);
                    },
                    SplitOutcome::NotUndoable,
                    "ERROR - Undo Refused  The accounts data holds no split pair 42, so nothing was posted."},
        RefusalCase{"TheNumberOfAnAdjustmentIn",
                    [](UndoRefusalTest& test) {
                        // Transaction 2 exists, but it is the Adjustment In of pair 1, and a pair
                        // goes by its Adjustment Out alone.
                        test.Split();
                        return qint64(2);
                    },
                    SplitOutcome::NotUndoable,
                    "ERROR - Undo Refused  The accounts data holds no split pair 2, so nothing was posted."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The texts that name today's date, checked here rather than in the table.
TEST_F(UndoSplitTest, TheRefusalsNameThePairAndWhatStandsInTheWay)
{
    // Clears the messages first, so the text returned belongs to this undo. With no message it
    // returns an empty text, which fails the comparison instead of reading from an empty list.
    const auto refusal = [&](qint64 pair) {
        reporter.messages.clear();
        EXPECT_FALSE(Undo(pair).has_value());
        return reporter.messages.empty() ? QString() : reporter.messages.back().text;
    };
    const QString name = u"SPLIT001 of %1 (pair 1)"_s.arg(Today());
    Split();
    ASSERT_TRUE(Undo(1).has_value());
    EXPECT_EQ(refusal(1),
              u"ERROR - Undo Refused\r\n\r\n%1 has already been undone by pair 3. Nothing was posted."_s.arg(name));
    // Pair 3 is the undo itself and is checked like a split: taking it back would need CASE12, the
    // product it brought in.
    Sql("DELETE FROM stock WHERE STOCK_CODE = 'CASE12'");
    EXPECT_EQ(refusal(3), u"ERROR - Undo Refused\r\n\r\nThe product CASE12 of SPLIT002 of %1 (pair 3) is no longer in "
                          u"the accounts data, so the split cannot be taken back. Nothing was posted."_s.arg(Today()));
}

TEST_F(UndoSplitTest, ARefusedAdjustmentInOfTheUndoReversesItsAdjustmentOut)
{
    Split();
    {
        // Set after the split, so the count starts with the undo: update 1 takes EACH out, update
        // 2 is the refused Adjustment In and update 3 the reversal. The block ends the injection
        // before the last undo below.
        ScopedInjection injection;
        injection->refuseUpdates = {2};
        EXPECT_FALSE(Undo(1).has_value());
    }
    EXPECT_EQ(last.outcome, SplitOutcome::AdjustmentInFailed);
    ASSERT_EQ(reporter.splitErrors().size(), 1u);
    EXPECT_TRUE(reporter.splitErrors()[0].text.startsWith(u"ERROR - Adjustment In Failed"_s));

    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].stockCode, u"EACH"_s);
    EXPECT_EQ(rows[2].type, 2);
    EXPECT_EQ(rows[3].stockCode, u"EACH"_s);
    EXPECT_EQ(rows[3].type, 1);
    EXPECT_EQ(rows[3].quantity, 24.0);
    EXPECT_EQ(rows[3].details, u"Reverse previous AO due to AI failing"_s);
    EXPECT_EQ(rows[3].reference, u"SPLIT002"_s);
    // 27 - 24 + 24: the reversal puts back what the undo took out.
    EXPECT_EQ(Level(u"EACH"_s), 27.0);
    EXPECT_TRUE(OpenRecords().empty());

    // The undo is a reversed pair of its own, and the split it meant to take back can still be undone.
    const std::vector<HistoryPair> pairs = ReadAll(companyFolder());
    // The newest pair comes first, so pairs[0] is the undo and pairs[1] the split.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].state, PairState::Reversed);
    EXPECT_EQ(pairs[1].state, PairState::Done);
    // A reversed undo does not count as having taken the split back.
    EXPECT_TRUE(Undo(1).has_value());
}

TEST_F(UndoSplitTest, TheRecoveryFinishesAnUndoCutShortAfterItsAdjustmentOutAtTheUndosPrice)
{
    Split();
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"LAST_PURCHASE_PRICE"_s, 9.0);
    // The undo as its program recorded it before dying right after the Adjustment Out.
    const QString details = u"Undo of SPLIT001 "_s + Today();
    accounts::JournalRecord record;
    record.splitNumber = 2;
    record.reference = u"SPLIT002"_s;
    // In an undo the child of the split is the product that goes out, so EACH stands in the parent
    // fields and CASE12 in the child fields.
    record.parentCode = u"EACH"_s;
    record.parentQty = 24;
    record.outDetails = details;
    record.childCode = u"CASE12"_s;
    record.childQty = 2;
    record.inDetails = details;
    // The price the split took the parent out at. The product itself has stood at 9.00 since the
    // change above, so the recovery's posting shows which of the two it used.
    record.inCostPrice = 6.0;
    // One second back, so that the record was opened before the Adjustment Out posted below.
    record.openedAt = QDateTime::currentDateTimeUtc().addSecs(-1);
    accounts::SplitJournal::Open(companyFolder(), accounts::SplitJournal::Mode::Create)->Add(record);
    // Repeats the record's product, quantity, reference and details, as the undo's own posting
    // would. No Adjustment In follows, which is the state the recovery has to finish.
    Post(companyFolder(), u"EACH"_s, 2, 24, u"SPLIT002"_s, details, QDate::currentDate());

    const split::RecoveryResult result = engine.RecoverInterruptedPairs(split::RecoveryMode::Run);
    ASSERT_EQ(result.pairs.size(), 1u);
    // The missing Adjustment In is posted; the Adjustment Out is not reversed.
    EXPECT_EQ(result.pairs[0].action, split::RecoveredPair::Action::PostedIn);
    const testing_support::TranRow in = Trans().back();
    EXPECT_EQ(in.stockCode, u"CASE12"_s);
    EXPECT_EQ(in.quantity, 2.0);
    EXPECT_EQ(in.costPrice, 6.0);
    EXPECT_EQ(in.details, details);
    const std::vector<HistoryPair> pairs = ReadAll(companyFolder());
    ASSERT_EQ(pairs.size(), 2u);
    // These details carry no pair number, so the history has only the reference and date in them
    // to link the undo to its split.
    EXPECT_EQ(pairs[1].state, PairState::Undone);
    EXPECT_EQ(pairs[1].undoneBy, pairs[0].pair);
}

} // namespace
