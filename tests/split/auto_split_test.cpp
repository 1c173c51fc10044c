// Auto Split, its confirmation text and its dry run, on the real store.

#include "split_test_support.h"

#include "split/split_engine.h"

#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;
using namespace split_testing;
using split::PlanRow;
using split::SplitOutcome;

namespace {

// Shared fixture for the run and dry-run tests. Each test gets its own engine, a reporter that
// records what the engine shows, and a list of the log rows handed over during a run. The derived
// fixtures below add a parameter and nothing else.
class AutoSplitTest : public SplitTestBase
{
protected:
    // With this option on, the child's posted cost comes from the parent's cost divided by the
    // factor. The arithmetic test relies on that when it expects 0.5 instead of the child's own
    // 0.75.
    void SetUp() override { company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s; }

    // Stores the split texts for the table before the engine runs, then collects each log row
    // through the callback. The table holds one entry more than its product rows, so size minus
    // one is the row count the engine expects: three products make a table of four and a progress
    // maximum of 3. Direct calls to the engine below pass the row count by hand.
    split::AutoSplitResult Run(const std::vector<catalogue::ProductRow>& table)
    {
        StoreSplitTexts(table);
        return engine.AutoSplitRun(table, static_cast<qint32>(table.size()) - 1,
                                   [this](const split::LogRow& row) { delivered.push_back(row); });
    }

    // The state that must hold after a run or dry run however it ended: busy and wait cursor
    // released, progress back at 0, connection closed. Focus must have been requested exactly
    // once, so this fits a reporter that has seen a single operation. It also needs at least one
    // recorded progress value, because back() on an empty vector is undefined.
    void ExpectClosed()
    {
        EXPECT_TRUE(reporter.busyBalanced());
        EXPECT_FALSE(reporter.waitCursor);
        EXPECT_EQ(reporter.progress.back(), 0);
        EXPECT_FALSE(company.Connected());
        EXPECT_EQ(company.OpenConnections, 0);
        EXPECT_EQ(reporter.focusRequests, 1);
    }

    RecordingReporter reporter;
    // Built from the reporter, so it must stay declared after it: members are initialised in
    // declaration order.
    split::SplitEngine engine{company, reporter};
    // Log rows in the order the engine delivered them, oldest first, while the result's own log is
    // newest first.
    std::vector<split::LogRow> delivered;
};

// One parent and child pair with a split factor of 12. The first fields set up the stock and the
// two flags, and the last two give the quantities that should be posted.
struct ArithmeticCase
{
    // Becomes the suffix of the generated test name, so it must be unique within the suite and use
    // only letters, digits and underscores.
    const char* name;
    double childInStock;
    double allocated;
    double reorderLevel;
    const char* option9;
    const char* option10;
    double parentStock;
    // Also selects the branch of assertions in the test.
    qint32 parentQty; // 0: no split
    qint32 childQty;
};

// WithParamInterface is added to the fixture instead of using TestWithParam, because AutoSplitTest
// already brings in the googletest base class and a second copy would be ambiguous.
class AutoSplitArithmeticTest : public AutoSplitTest, public ::testing::WithParamInterface<ArithmeticCase>
{
};

TEST_P(AutoSplitArithmeticTest, SplitsEnoughParentStockToTopUpTheChild)
{
    const ArithmeticCase& c = GetParam();
    MakeCompany(
        {Stock(u"CASE12"_s, c.parentStock, 6.00), Stock(u"EACH"_s, c.childInStock, 0.75, c.allocated, c.reorderLevel)});
    company.OptionValues[addonlib::Option::UseFreeStock] = QString::fromLatin1(c.option9);
    company.OptionValues[addonlib::Option::UseReorderLevel] = QString::fromLatin1(c.option10);

    const split::AutoSplitResult result = Run(Table({TableRow(u"CASE12"_s, u"12"_s, u"EACH"_s)}));
    EXPECT_EQ(result.outcome, SplitOutcome::Done);
    EXPECT_TRUE(reporter.messages.empty());
    const std::vector<testing_support::TranRow> rows = Trans();
    if (c.parentQty == 0) {
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(reporter.lastStatus(2), u"0 Products were split"_s);
        EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], QString());
    } else {
        EXPECT_EQ(result.count, 1);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].stockCode, u"CASE12"_s);
        EXPECT_EQ(rows[0].type, 2);
        EXPECT_EQ(rows[0].quantity, c.parentQty);
        EXPECT_EQ(rows[0].details, u"Split to create %1 EACH"_s.arg(c.childQty));
        EXPECT_EQ(rows[1].stockCode, u"EACH"_s);
        EXPECT_EQ(rows[1].type, 1);
        EXPECT_EQ(rows[1].quantity, c.childQty);
        EXPECT_EQ(rows[1].details, u"Created by Splitting %1 CASE12"_s.arg(c.parentQty));
        EXPECT_EQ(rows[1].costPrice, 0.5);
        EXPECT_EQ(rows[0].reference, u"SPLIT001"_s);
        EXPECT_EQ(rows[1].reference, u"SPLIT001"_s);
        const split::LogRow logRow{QString::number(c.parentQty), u"CASE12"_s, QString::number(c.childQty), u"EACH"_s};
        EXPECT_EQ(result.log, std::vector<split::LogRow>{logRow});
        EXPECT_EQ(delivered, std::vector<split::LogRow>{logRow});
        EXPECT_EQ(reporter.lastStatus(2), u"1 Product was split"_s);
        EXPECT_EQ(Level(u"EACH"_s), c.childInStock + c.childQty);
        EXPECT_EQ(Level(u"CASE12"_s), c.parentStock - c.parentQty);
        // The mark the split aimed at: the re-order level when the rule uses it.
        ASSERT_EQ(result.plan.size(), 1u);
        EXPECT_EQ(result.plan[0].childAim, std::string_view(c.option10) == "Y" ? std::llround(c.reorderLevel) : 0);
    }
    ExpectClosed();
}

// The shortfall is divided by 12, rounded up, then capped at the parent's stock. With both flags
// on, 3 in stock less 4 allocated is -1, which is 21 below the reorder level of 20, so 2 parents
// give 24. With the reorder flag alone the shortfall is 17, still 2 parents. With free stock alone
// it is 1, so 1 parent. Halves round to even: a parent stock of 2.5 counts as 2 and caps a need of
// 3, and a child at -12.5 counts as -12, needing 1 parent where -13 would need 2.
INSTANTIATE_TEST_SUITE_P(
    WorkedTable, AutoSplitArithmeticTest,
    ::testing::Values(ArithmeticCase{"FiveShort", -5, 0, 0, "N", "N", 10, 1, 12},
                      ArithmeticCase{"ExactMultiple", -24, 0, 0, "N", "N", 10, 2, 24},
                      ArithmeticCase{"OneMoreThanAMultiple", -25, 0, 0, "N", "N", 10, 3, 36},
                      ArithmeticCase{"FreeStockBelowReorderLevel", 3, 4, 20, "Y", "Y", 10, 2, 24},
                      ArithmeticCase{"ParentShortOfWhatIsNeeded", 3, 4, 20, "Y", "Y", 1, 1, 12},
                      ArithmeticCase{"InStockWithoutTheOptions", 3, 4, 20, "N", "N", 10, 0, 0},
                      ArithmeticCase{"ParentWithoutStock", -5, 0, 0, "N", "N", 0, 0, 0},
                      // Beyond the worked table: the edges that decide a row.
                      ArithmeticCase{"ChildAtZero", 0, 0, 0, "N", "N", 10, 0, 0},
                      ArithmeticCase{"ChildAtItsReorderLevel", 20, 0, 20, "N", "Y", 10, 0, 0},
                      ArithmeticCase{"ReorderLevelWithoutFreeStock", 3, 4, 20, "N", "Y", 10, 2, 24},
                      ArithmeticCase{"FreeStockOnly", 3, 4, 20, "Y", "N", 10, 1, 12},
                      ArithmeticCase{"FlagsAreExactCapitals", -5, 0, 0, "y", "yes", 10, 1, 12},
                      ArithmeticCase{"ParentBelowOneUnit", -5, 0, 0, "N", "N", 0.4, 0, 0},
                      ArithmeticCase{"ParentHalfRoundsToEven", -30, 0, 0, "N", "N", 2.5, 2, 24},
                      ArithmeticCase{"ChildHalfRoundsToEven", -12.5, 0, 0, "N", "N", 10, 1, 12},
                      // An exact multiple of 128 or more parents: not one parent more than needed.
                      ArithmeticCase{"LargeExactMultiple", -1536, 0, 0, "N", "N", 1000, 128, 1536}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The free stock flag changes which level is named and the reorder flag changes the target, so the
// four combinations give four texts. The function takes just the options, so no company data is
// needed here.
TEST(AutoSplitConfirmationTest, TextFollowsOptionsNineAndTen)
{
    struct Case
    {
        const char* option9;
        const char* option10;
        QString lines345;
    };
    const QString head = u"Are you sure that you want to run the Auto Split routine ?\r\n\r\n"_s;
    const std::vector<Case> cases{
        {"N", "N",
         u"This routine will find all products that have a negative stock level\r\n"
         u"and attempt to split enough parent stock to\r\n"
         u"bring their stock levels back up to zero or a positive amount."_s},
        {"Y", "N",
         u"This routine will find all products that have a negative free stock level\r\n"
         u"and attempt to split enough parent stock to\r\n"
         u"bring their free stock levels back up to zero or a positive amount."_s},
        {"N", "Y",
         u"This routine will find all products that have a stock level\r\n"
         u"less than their reorder level and attempt to split enough parent stock to\r\n"
         u"bring their stock levels back up to their reorder level or higher."_s},
        {"Y", "Y",
         u"This routine will find all products that have a free stock level\r\n"
         u"less than their reorder level and attempt to split enough parent stock to\r\n"
         u"bring their free stock levels back up to their reorder level or higher."_s},
        // Only the exact "Y" sets a flag.
        {"y", "",
         u"This routine will find all products that have a negative stock level\r\n"
         u"and attempt to split enough parent stock to\r\n"
         u"bring their stock levels back up to zero or a positive amount."_s},
    };
    for (const Case& c : cases) {
        addonlib::OptionArray options;
        options[addonlib::Option::UseFreeStock] = QString::fromLatin1(c.option9);
        options[addonlib::Option::UseReorderLevel] = QString::fromLatin1(c.option10);
        // Streams both flags into the failure message, because the loop would otherwise not show
        // which case failed.
        EXPECT_EQ(split::AutoSplitConfirmationText(options), QString(head + c.lines345)) << c.option9 << c.option10;
    }
    EXPECT_EQ(split::AutoSplitConfirmationTitle(), u"Auto Split"_s);
}

// Zero takes the plural form, like any count other than one that is tested here.
TEST(AutoSplitCountTextTest, SaysWasForOneAndWereOtherwise)
{
    EXPECT_EQ(split::AutoSplitCountText(0), u"0 Products were split"_s);
    EXPECT_EQ(split::AutoSplitCountText(1), u"1 Product was split"_s);
    EXPECT_EQ(split::AutoSplitCountText(3), u"3 Products were split"_s);
}

// With no rows the engine goes straight from start to finish, yet still resets progress, reports a
// count and gives focus back.
TEST_F(AutoSplitTest, EmptyTableOpensNoConnection)
{
    ScopedInjection watch;
    // No company data at all: a connection attempt would be reported.
    company.DataPath = env.path(u"nowhere"_s);
    // Called without a callback, which shows that the argument is optional.
    const split::AutoSplitResult result = engine.AutoSplitRun(Table({}), 0);
    EXPECT_EQ(result.outcome, SplitOutcome::Done);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(watch->workSpaces, 0);
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(reporter.pumps, 0);
    // Compares the whole event sequence, so an extra or reordered event fails too. Progress is
    // zeroed twice, once when the scan starts and once when it closes, and there is no pump
    // between them.
    EXPECT_EQ(reporter.events,
              (QStringList{u"busy:on"_s, u"status2:Scanning Products"_s, u"progress:0"_s, u"progress:0"_s,
                           u"status2:0 Products were split"_s, u"busy:off"_s, u"wait:off"_s, u"focus"_s}));
}

// The failure shows in the outcome while the split error list stays empty. The count text still
// appears and the pause has already happened, since it comes before the connection is attempted.
TEST_F(AutoSplitTest, ConnectionFailureSplitsNothingWithoutAMessageOfItsOwn)
{
    company.DataPath = env.path(u"nowhere"_s);
    const split::AutoSplitResult result = Run(Table({TableRow(u"CASE12"_s, u"12"_s, u"EACH"_s)}));
    EXPECT_EQ(result.outcome, SplitOutcome::ConnectFailed);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(reporter.splitErrors().empty());
    EXPECT_EQ(reporter.lastStatus(2), u"0 Products were split"_s);
    EXPECT_EQ(reporter.pumps, 1);
    ExpectClosed();
}

TEST_F(AutoSplitTest, ScanWalksEveryRowInOrderWithProgressAndOnePause)
{
    // X sits at exactly 0, which is not below zero, so none of the three rows splits and the scan
    // can be watched without postings.
    MakeCompany({Stock(u"A"_s, 5), Stock(u"B"_s, 5), Stock(u"C"_s, 5), Stock(u"X"_s, 0)});
    const split::AutoSplitResult result = Run(
        Table({TableRow(u"A"_s, u"2"_s, u"X"_s), TableRow(u"B"_s, u"2"_s, u"X"_s), TableRow(u"C"_s, u"2"_s, u"X"_s)}));
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(reporter.progressMaximum, std::vector<int>{3});
    // A 0 at the start, one step per row, then the reset to 0 at the end.
    EXPECT_EQ(reporter.progress, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(reporter.pumps, 1);
    // The pause comes before the connection is opened, not during the scan.
    EXPECT_LT(reporter.events.indexOf(u"pump"_s), reporter.events.indexOf(u"status3:"_s));
    ExpectClosed();
}

// The first parent can cover 12 of the 30 missing, leaving the child at -18. The second row must
// work from -18 and take 2 parents; working from the starting -30 it would take 3.
TEST_F(AutoSplitTest, SecondParentOfOneChildSeesTheFirstOnesSplit)
{
    MakeCompany({Stock(u"SMALL"_s, 1), Stock(u"BIG"_s, 10), Stock(u"EACH"_s, -30)});
    const auto table = Table({TableRow(u"SMALL"_s, u"12"_s, u"EACH"_s), TableRow(u"BIG"_s, u"12"_s, u"EACH"_s)});

    // The dry run goes first on the same data. Had it changed any level, the plan of the real run
    // after it would differ.
    const split::AutoSplitResult plan = engine.AutoSplitDryRun(table, 2);
    const split::AutoSplitResult result = Run(table);

    // The child's level before and after each split, as the run meets it.
    const std::vector<PlanRow> expected{{u"SMALL"_s, 1, u"EACH"_s, 12, -30, -18}, {u"BIG"_s, 2, u"EACH"_s, 24, -18, 6}};
    EXPECT_EQ(result.plan, expected);
    EXPECT_EQ(plan.plan, expected);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(Level(u"EACH"_s), 6.0);
    // Newest first in the result; delivered one by one as they were posted.
    ASSERT_EQ(result.log.size(), 2u);
    EXPECT_EQ(result.log[0], (split::LogRow{u"2"_s, u"BIG"_s, u"24"_s, u"EACH"_s}));
    EXPECT_EQ(result.log[1], (split::LogRow{u"1"_s, u"SMALL"_s, u"12"_s, u"EACH"_s}));
    EXPECT_EQ(delivered, (std::vector<split::LogRow>{result.log[1], result.log[0]}));
    EXPECT_EQ(reporter.lastStatus(2), u"2 Products were split"_s);

    const std::vector<testing_support::TranRow> rows = Trans();
    // Two postings per split, so rows 0 and 2 are the parents' postings out, and each split takes
    // its own reference number.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].reference, u"SPLIT001"_s);
    EXPECT_EQ(rows[2].reference, u"SPLIT002"_s);
}

TEST_F(AutoSplitTest, ChainsSeeEarlierRowsPostings)
{
    // TOP -> MID -> LEAF in table order; ROOT -> UP -> DOWN in the opposite order.
    MakeCompany({Stock(u"TOP"_s, 3), Stock(u"MID"_s, -5), Stock(u"LEAF"_s, -6), Stock(u"UP"_s, -1),
                 Stock(u"DOWN"_s, -4), Stock(u"ROOT"_s, 2)});
    const auto table = Table({TableRow(u"TOP"_s, u"10"_s, u"MID"_s), TableRow(u"MID"_s, u"2"_s, u"LEAF"_s),
                              TableRow(u"UP"_s, u"2"_s, u"DOWN"_s), TableRow(u"ROOT"_s, u"1"_s, u"UP"_s)});

    // MID is stored at -5, yet the plan lets it supply 3 to LEAF. The dry run must therefore carry
    // forward the levels its earlier rows would have produced, without posting them.
    const split::AutoSplitResult plan = engine.AutoSplitDryRun(table, 4);
    EXPECT_TRUE(Trans().empty());
    const split::AutoSplitResult result = Run(table);

    // MID is filled by the first row in time for the second; UP has no stock when its row comes and is topped up
    // only afterwards, and a run passes each row once.
    const std::vector<PlanRow> expected{
        {u"TOP"_s, 1, u"MID"_s, 10, -5, 5}, {u"MID"_s, 3, u"LEAF"_s, 6, -6, 0}, {u"ROOT"_s, 1, u"UP"_s, 1, -1, 0}};
    EXPECT_EQ(plan.plan, expected);
    EXPECT_EQ(result.plan, expected);
    EXPECT_EQ(plan.count, 3);
    EXPECT_EQ(result.count, 3);
    // MID goes from -5 to 5 with the first split, then gives up 3 for LEAF.
    EXPECT_EQ(Level(u"MID"_s), 2.0);
    EXPECT_EQ(Level(u"LEAF"_s), 0.0);
    EXPECT_EQ(Level(u"UP"_s), 0.0);
    EXPECT_EQ(Level(u"DOWN"_s), -4.0);
}

// Checks that the dry run predicts the real run while writing nothing, using rows that test how
// records are matched and skipped.
TEST_F(AutoSplitTest, DryRunPlanMatchesTheRunAndTakesNothing)
{
    // One record reached through two spellings, a parent that is also its own child (free stock short, but never
    // split: it would make stock from nothing), a parent filled by an earlier row, and codes missing from the data.
    company.OptionValues[addonlib::Option::UseFreeStock] = u"Y"_s;
    MakeCompany({Stock(u"CASE"_s, 4), Stock(u"EACH"_s, -20), Stock(u"SELF"_s, 5, 1.0, 10), Stock(u"PACK"_s, -3)});
    company.OptionValues[addonlib::Option::SplitNumber] = u"41"_s;
    // The first split lifts EACH from -20 to 4. That leaves the PACK row nothing to do and lets
    // the fourth row take 3 from EACH. It works only if "each" and "EACH" share one running level;
    // kept apart, EACH would still stand at -20 and have nothing to give. SELF has free stock of 5
    // - 10 = -5 and would qualify but for being its own child.
    const auto table = Table({TableRow(u"CASE"_s, u"12"_s, u"each"_s), TableRow(u"PACK"_s, u"6"_s, u"EACH"_s),
                              TableRow(u"SELF"_s, u"3"_s, u"SELF"_s), TableRow(u"EACH"_s, u"1"_s, u"PACK"_s),
                              TableRow(u"GONE"_s, u"2"_s, u"EACH"_s), TableRow(u"CASE"_s, u"2"_s, u"GONE"_s)});
    // The plan keeps the table's spelling, "each", and not that of the stock record.
    const std::vector<PlanRow> expected{{u"CASE"_s, 2, u"each"_s, 24, -20, 4}, {u"EACH"_s, 3, u"PACK"_s, 3, -3, 0}};

    {
        // Scoped so that the injection ends before the real run below, which has to post.
        ScopedInjection watch;
        const split::AutoSplitResult plan = engine.AutoSplitDryRun(table, 6);
        EXPECT_EQ(plan.outcome, SplitOutcome::Done);
        EXPECT_EQ(plan.plan, expected);
        EXPECT_EQ(plan.count, 2);
        EXPECT_TRUE(plan.log.empty());
        EXPECT_EQ(watch->updates, 0);
        EXPECT_TRUE(Trans().empty());
        // The stored number stays at 41 and the engine's own stays at 0, so previewing uses up no
        // references.
        EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"41"_s);
        EXPECT_EQ(engine.SplitNumber(), 0);
        EXPECT_EQ(reporter.lastStatus(2), u"2 Products would be split"_s);
        EXPECT_TRUE(reporter.messages.empty());
        ExpectClosed();
    }

    // A new engine and reporter start the real run with nothing left over from the dry run. Run()
    // uses the fixture's engine, so the split texts are stored by hand here.
    RecordingReporter runReporter;
    split::SplitEngine runEngine(company, runReporter);
    StoreSplitTexts(table);
    const split::AutoSplitResult result = runEngine.AutoSplitRun(table, 6);
    EXPECT_EQ(result.outcome, SplitOutcome::Done);
    EXPECT_EQ(result.plan, expected);
    EXPECT_EQ(result.count, 2);
    // 4 left after the first split, less the 3 that went to PACK.
    EXPECT_EQ(Level(u"EACH"_s), 1.0);
    EXPECT_EQ(Level(u"SELF"_s), 5.0);
    EXPECT_EQ(Level(u"PACK"_s), 0.0);
    // Two splits advance the number from 41 to 43.
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"43"_s);
}

// Enough records moved for the dry run's record of them to grow several times, each child topped up by several
// parents and some of them reached in lower case: the plan is what the run posts.
TEST_F(AutoSplitTest, DryRunOfManyRowsPlansWhatTheRunPosts)
{
    std::vector<testing_support::StockRow> stock;
    std::vector<catalogue::ProductRow> rows;
    constexpr int kChildren = 90;
    for (int c = 0; c < kChildren; ++c)
        stock.push_back(Stock(u"C%1"_s.arg(c), -25 - c));
    for (int p = 0; p < 3 * kChildren; ++p) {
        stock.push_back(Stock(u"P%1"_s.arg(p), p % 4));
        const QString child = u"c%1"_s.arg(p % kChildren);
        rows.push_back(TableRow(u"P%1"_s.arg(p), u"%1"_s.arg(2 + p % 7), p % 2 == 0 ? child : child.toUpper()));
    }
    MakeCompany(stock);
    const auto table = Table(rows);
    const auto count = static_cast<qint32>(rows.size());

    const split::AutoSplitResult plan = engine.AutoSplitDryRun(table, count);
    EXPECT_TRUE(Trans().empty());
    StoreSplitTexts(table);
    RecordingReporter runReporter;
    split::SplitEngine runEngine(company, runReporter);
    const split::AutoSplitResult result = runEngine.AutoSplitRun(table, count);
    EXPECT_GT(result.count, kChildren);
    EXPECT_EQ(plan.count, result.count);
    EXPECT_EQ(plan.plan, result.plan);
}

// The parameter picks which half of the pair fails: true for the Adjustment In, false for the
// Adjustment Out.
class AutoSplitFailureTest : public AutoSplitTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(AutoSplitFailureTest, FailureOnTheThirdQualifyingRowKeepsTheFirstTwoAndStops)
{
    const bool adjustmentInFails = GetParam();
    MakeCompany({Stock(u"P1"_s, 5), Stock(u"P2"_s, 5), Stock(u"P3"_s, 5), Stock(u"P4"_s, 5), Stock(u"C1"_s, -1),
                 Stock(u"C2"_s, -1), Stock(u"C3"_s, -1), Stock(u"C4"_s, -1), Stock(u"OK"_s, 3)});
    ScopedInjection watch;
    // Pairs 1 and 2 take postings 1 to 4; the third pair's Adjustment Out is the 5th, its Adjustment In the 6th.
    watch->refuseUpdates = {adjustmentInFails ? 6 : 5};
    const auto table = Table({TableRow(u"P1"_s, u"2"_s, u"C1"_s), TableRow(u"P4"_s, u"2"_s, u"OK"_s),
                              TableRow(u"P2"_s, u"2"_s, u"C2"_s), TableRow(u"P3"_s, u"2"_s, u"C3"_s),
                              TableRow(u"P4"_s, u"2"_s, u"C4"_s)});
    const split::AutoSplitResult result = Run(table);

    EXPECT_EQ(result.outcome, adjustmentInFails ? SplitOutcome::AdjustmentInFailed : SplitOutcome::AdjustmentOutFailed);
    // The count is of the pairs posted: the third split nothing.
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.log.size(), 2u);
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(reporter.lastStatus(2), u"2 Products were split"_s);
    const std::vector<Message> errors = reporter.splitErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              adjustmentInFails
                  ? u"ERROR - Adjustment In Failed\r\n\r\nThe Adjustment Out of 1 P3 was reversed, so the "
                    u"stock is as it was before."_s
                  : u"ERROR - Adjustment Out Failed"_s);
    EXPECT_EQ(errors[0].icon, addonlib::MessageIcon::Critical);
    EXPECT_EQ(Level(u"C1"_s), 1.0);
    EXPECT_EQ(Level(u"C2"_s), 1.0);
    EXPECT_EQ(Level(u"C3"_s), -1.0);
    EXPECT_EQ(Level(u"P3"_s), 5.0);  // reversed, or never taken out
    EXPECT_EQ(Level(u"C4"_s), -1.0); // rows after the failure are not examined
    EXPECT_EQ(Trans().size(), adjustmentInFails ? 6u : 4u);
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"3"_s);
    ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(FailingHalf, AutoSplitFailureTest, ::testing::Bool(),
                         [](const auto& testCase) { return testCase.param ? "AdjustmentIn" : "AdjustmentOut"; });

TEST_F(AutoSplitTest, AccountsErrorDuringTheScanIsReportedAndStopsTheRun)
{
    MakeCompany({Stock(u"P1"_s, 5), Stock(u"C1"_s, -1), Stock(u"P2"_s, 5), Stock(u"C2"_s, -1)});
    ScopedInjection watch;
    // Look-ups: row 1's child and parent in the scan, both again inside the posting lock, the parent's split
    // information, then the pair's own two; row 2's child is the 8th.
    watch->throwFinds = {8};
    const split::AutoSplitResult result =
        Run(Table({TableRow(u"P1"_s, u"2"_s, u"C1"_s), TableRow(u"P2"_s, u"2"_s, u"C2"_s)}));
    EXPECT_EQ(result.outcome, SplitOutcome::Error);
    // Row 2 fails while being examined, before any split is attempted, so unlike a failed posting
    // it does not add to the count.
    EXPECT_EQ(result.count, 1);
    ASSERT_EQ(reporter.splitErrors().size(), 1u);
    EXPECT_EQ(reporter.splitErrors()[0].text,
              u"ERROR - Auto Split Stopped\r\n\r\nThe company data is locked by another program. Close it and try "
              u"again."_s);
    EXPECT_EQ(reporter.splitErrors()[0].icon, addonlib::MessageIcon::Critical);
    EXPECT_EQ(Level(u"C1"_s), 1.0);
    EXPECT_EQ(Level(u"C2"_s), -1.0);
    EXPECT_EQ(reporter.lastStatus(2), u"1 Product was split"_s);
    // The third status text is cleared even when the scan ends in an error.
    EXPECT_EQ(reporter.lastStatus(3), QString());
    ExpectClosed();
}

TEST_F(AutoSplitTest, AdjustmentInThrowingIsReversed)
{
    MakeCompany({Stock(u"P1"_s, 5), Stock(u"C1"_s, -1)});
    ScopedInjection watch;
    watch->throwUpdates = {2};
    const split::AutoSplitResult result = Run(Table({TableRow(u"P1"_s, u"2"_s, u"C1"_s)}));
    EXPECT_EQ(result.outcome, SplitOutcome::AdjustmentInFailed);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(Level(u"P1"_s), 5.0);
    ASSERT_EQ(Trans().size(), 2u);
    EXPECT_EQ(Trans()[1].details, u"Reverse previous AO due to AI failing"_s);
    ExpectClosed();
}

// A child record and factor that push one calculation past 32 bits, with the explanation the user
// should see.
struct OverflowCase
{
    const char* name;
    double childInStock;
    double childAllocated;
    // Kept as text because the table holds factors as text and the message repeats it as written,
    // such as 1E+20.
    const char* factor;
    const char* reason;
};

class AutoSplitOverflowTest : public AutoSplitTest, public ::testing::WithParamInterface<OverflowCase>
{
};

// The bad row sits between two ordinary ones. The first shows that finished work is kept, the last
// that the scan does not go on past the overflow.
TEST_P(AutoSplitOverflowTest, RowIsReportedAndTheRunStops)
{
    const OverflowCase& c = GetParam();
    company.OptionValues[addonlib::Option::UseFreeStock] = u"Y"_s;
    MakeCompany({Stock(u"P0"_s, 5), Stock(u"C0"_s, -1), Stock(u"BIG"_s, 1000),
                 Stock(u"HUGE"_s, c.childInStock, 1, c.childAllocated), Stock(u"P2"_s, 5), Stock(u"C2"_s, -1)});
    const split::AutoSplitResult result =
        Run(Table({TableRow(u"P0"_s, u"2"_s, u"C0"_s), TableRow(u"BIG"_s, QString::fromLatin1(c.factor), u"HUGE"_s),
                   TableRow(u"P2"_s, u"2"_s, u"C2"_s)}));
    EXPECT_EQ(result.outcome, SplitOutcome::Overflow);
    EXPECT_EQ(result.count, 1); // the row that overflows is not attempted
    ASSERT_EQ(reporter.splitErrors().size(), 1u);
    EXPECT_EQ(reporter.splitErrors()[0].text, u"ERROR - Auto Split Stopped\r\n\r\n"_s + QString::fromLatin1(c.reason));
    EXPECT_EQ(reporter.splitErrors()[0].icon, addonlib::MessageIcon::Critical);
    EXPECT_EQ(Level(u"C0"_s), 1.0);
    EXPECT_EQ(Level(u"BIG"_s), 1000.0);
    EXPECT_EQ(Level(u"C2"_s), -1.0);
    // Both rows belong to the first split.
    EXPECT_EQ(Trans().size(), 2u);
    EXPECT_EQ(reporter.lastStatus(2), u"1 Product was split"_s);
    ExpectClosed();

    // The dry run stops at the same row with the same report.
    RecordingReporter dryReporter;
    split::SplitEngine dryEngine(company, dryReporter);
    const split::AutoSplitResult plan = dryEngine.AutoSplitDryRun(
        Table({TableRow(u"BIG"_s, QString::fromLatin1(c.factor), u"HUGE"_s), TableRow(u"P2"_s, u"2"_s, u"C2"_s)}), 2);
    EXPECT_EQ(plan.outcome, SplitOutcome::Overflow);
    EXPECT_TRUE(plan.plan.empty());
    ASSERT_EQ(dryReporter.splitErrors().size(), 1u);
    EXPECT_EQ(dryReporter.splitErrors()[0].text, reporter.splitErrors()[0].text);
}

// Each case breaks a different limit. Free stock of -2000000000 - 2000000000 is below the 32-bit
// minimum. Stock of 3e9 is rejected although a positive level needs no split, so the range is
// checked before the row is judged. A shortfall of 2000000001 with a factor of 2000000000 needs 2
// parents, creating 4000000000. In the last case the factor alone is too large.
INSTANTIATE_TEST_SUITE_P(
    Figures, AutoSplitOverflowTest,
    ::testing::Values(
        OverflowCase{"FreeStockBelowThirtyTwoBits", -2000000000, 2000000000, "2",
                     "The stock figures of HUGE do not fit a whole number from -2147483648 to 2147483647, so Auto "
                     "Split cannot work out its split. Nothing was posted for it and the products after it were not "
                     "examined."},
        OverflowCase{"StockBeyondThirtyTwoBits", 3e9, 0, "2",
                     "The stock figures of HUGE do not fit a whole number from -2147483648 to 2147483647, so Auto "
                     "Split cannot work out its split. Nothing was posted for it and the products after it were not "
                     "examined."},
        OverflowCase{"ChildQuantityBeyondThirtyTwoBits", -2000000001, 0, "2000000000",
                     "Splitting 2 of BIG would create 4000000000 of HUGE, more than the largest quantity that can be "
                     "posted (2147483647). Nothing was posted for it and the products after it were not examined."},
        OverflowCase{"FactorBeyondThirtyTwoBits", -1, 0, "1E+20",
                     "The split factor 1E+20 of BIG is larger than the largest quantity that can be posted "
                     "(2147483647), so HUGE cannot be topped up from it. Nothing was posted for it and the products "
                     "after it were not examined."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A factor that is not whole is worked as the fraction it is: the child quantity posted is always exactly factor x
// parent quantity and whole, with the fewest parent units that cover the shortfall, within the parent's stock.
struct FractionCase
{
    const char* name;
    const char* factor;
    double parentStock;
    double childInStock;
    qint32 parentQty; // 0: nothing posted
    qint32 childQty;
    bool named; // passed over and named in the status text
};

class AutoSplitFractionTest : public AutoSplitTest, public ::testing::WithParamInterface<FractionCase>
{
};

TEST_P(AutoSplitFractionTest, PostsExactlyFactorTimesParentAndNeverRounds)
{
    const FractionCase& c = GetParam();
    MakeCompany({Stock(u"WHEEL"_s, c.parentStock, 12.60), Stock(u"KG"_s, c.childInStock, 8.40)});
    const auto table = Table({TableRow(u"WHEEL"_s, QString::fromLatin1(c.factor), u"KG"_s)});
    RecordingReporter dryReporter;
    split::SplitEngine dryEngine(company, dryReporter);
    const split::AutoSplitResult plan = dryEngine.AutoSplitDryRun(table, 1);
    const split::AutoSplitResult result = Run(table);

    EXPECT_EQ(result.outcome, SplitOutcome::Done);
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(plan.plan, result.plan);
    const std::vector<testing_support::TranRow> rows = Trans();
    if (c.parentQty == 0) {
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(result.count, 0);
    } else {
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].quantity, c.parentQty);
        EXPECT_EQ(rows[1].quantity, c.childQty);
        EXPECT_EQ(rows[0].details, u"Split to create %1 KG"_s.arg(c.childQty));
        EXPECT_EQ(rows[1].details, u"Created by Splitting %1 WHEEL"_s.arg(c.parentQty));
        EXPECT_DOUBLE_EQ(Level(u"KG"_s), c.childInStock + c.childQty);
        EXPECT_DOUBLE_EQ(Level(u"WHEEL"_s), c.parentStock - c.parentQty);
    }
    const QString count = c.parentQty == 0 ? u"0 Products were split"_s : u"1 Product was split"_s;
    const QString named = u"; passed over (no whole quantity in stock splits into whole units): WHEEL"_s;
    EXPECT_EQ(reporter.lastStatus(2), c.named ? QString(count + named) : count);
    EXPECT_EQ(result.passedOver, c.named ? std::vector<QString>{u"WHEEL"_s} : std::vector<QString>{});
    EXPECT_EQ(dryReporter.lastStatus(2),
              QString((c.parentQty == 0 ? u"0 Products would be split"_s : u"1 Product would be split"_s) +
                      (c.named ? named : QString())));
    ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(
    Factors, AutoSplitFractionTest,
    ::testing::Values(
        // Rounded to 2, the cheese wheel of 1.5 kg made 4 kg of 3; now two wheels make exactly 3 kg.
        FractionCase{"CheeseWheels", "1.5", 4, -3, 2, 3, false},
        FractionCase{"CheeseWheelsOneKgShort", "1.5", 4, -1, 2, 3, false},
        FractionCase{"CheeseWheelsPartlyCovered", "1.5", 3, -10, 2, 3, false},
        // Rounded to 2, each case of 2.5 lost half a unit.
        FractionCase{"TwoAndAHalf", "2.5", 10, -5, 2, 5, false},
        FractionCase{"TwoAndAHalfMoreShort", "2.5", 10, -6, 4, 10, false},
        // Rounded to 0, a factor below 1 never split; it now takes as many parents as one child needs.
        FractionCase{"Half", "0.5", 10, -5, 10, 5, false},
        FractionCase{"HalfWithAnOddStock", "0.5", 5, -5, 4, 2, false},
        FractionCase{"ThreeQuartersInLowestTerms", "0.75", 25, -4, 8, 6, false},
        // No whole number of parents within the stock gives whole children: passed over and named.
        FractionCase{"OneWheelOfOneAndAHalf", "1.5", 1, -1, 0, 0, true},
        FractionCase{"ThreeTenthsFromFive", "0.3", 5, -1, 0, 0, true},
        // A parent without stock is passed over without a word, as for any factor; a child in stock needs nothing.
        FractionCase{"NoWheels", "1.5", 0, -3, 0, 0, false}, FractionCase{"EnoughCheese", "1.5", 1, 0, 0, 0, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AutoSplitTest, StatusNamesAFewOfThePassedOverAndCountsTheRest)
{
    EXPECT_EQ(split::AutoSplitStatusText(2, {}, false), u"2 Products were split"_s);
    EXPECT_EQ(split::AutoSplitStatusText(1, {u"A"_s, u"B"_s}, true),
              u"1 Product would be split; passed over (no whole quantity in stock splits into whole units): A, B"_s);
    EXPECT_EQ(split::AutoSplitStatusText(0, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}, false),
              u"0 Products were split; passed over (no whole quantity in stock splits into whole units): A, B, C "
              u"and 2 more"_s);
}

// Split through chains: a parent with too little stock is first topped up from its own parent, up the chain, each
// step an ordinary pair posted from the top down; with the option off the same companies post what they always did.
struct ChainCase
{
    std::string name;
    std::vector<testing_support::StockRow> stock;
    std::vector<catalogue::ProductRow> rows;
    std::vector<PlanRow> withChains;
    std::vector<PlanRow> withoutChains;
    std::map<QString, double> levelsWithChains;
    QString message; // the one message of a run with chains, when it has one
};

// A chain of `levels` products L0 <- L1 <- ... <- Llevels, each one unit of the next; only the top and L0 have stock.
ChainCase LongChain(std::string name, int levels, double topStock)
{
    ChainCase c{std::move(name), {}, {}, {}, {}, {}, {}};
    for (int k = 0; k <= levels; ++k)
        c.stock.push_back(Stock(u"L%1"_s.arg(k), k == 0 ? -1 : (k == levels ? topStock : 0)));
    std::vector<catalogue::ProductRow> rows;
    for (int k = 0; k < levels; ++k)
        rows.push_back(TableRow(u"L%1"_s.arg(k + 1), u"1"_s, u"L%1"_s.arg(k)));
    c.rows = Table(rows);
    return c;
}

std::vector<ChainCase> ChainCases()
{
    std::vector<ChainCase> cases;
    // No case in stock: a pallet is split into cases, then one case into the units.
    cases.push_back({"PalletCaseEachWithNoCaseInStock",
                     {Stock(u"PALLET"_s, 2, 480.0), Stock(u"CASE"_s, 0, 12.0), Stock(u"EACH"_s, -5)},
                     Table({TableRow(u"CASE"_s, u"12"_s, u"EACH"_s), TableRow(u"PALLET"_s, u"40"_s, u"CASE"_s)}),
                     {{u"PALLET"_s, 1, u"CASE"_s, 40, 0, 40, 2, 1}, {u"CASE"_s, 1, u"EACH"_s, 12, -5, 7}},
                     {},
                     {{u"PALLET"_s, 1}, {u"CASE"_s, 39}, {u"EACH"_s, 7}},
                     {}});
    // The case has some stock, not enough: the chain brings what is missing, and the row then splits it all.
    cases.push_back({"CaseWithTooFew",
                     {Stock(u"PALLET"_s, 5), Stock(u"CASE"_s, 1), Stock(u"EACH"_s, -30)},
                     Table({TableRow(u"CASE"_s, u"12"_s, u"EACH"_s), TableRow(u"PALLET"_s, u"40"_s, u"CASE"_s)}),
                     {{u"PALLET"_s, 1, u"CASE"_s, 40, 1, 41, 2, 1}, {u"CASE"_s, 3, u"EACH"_s, 36, -30, 6}},
                     {{u"CASE"_s, 1, u"EACH"_s, 12, -30, -18}},
                     {{u"PALLET"_s, 4}, {u"CASE"_s, 38}, {u"EACH"_s, 6}},
                     {}});
    // The top has too little: what it has comes down, and the row splits as far as that goes.
    cases.push_back({"TopWithTooLittleStock",
                     {Stock(u"PALLET"_s, 1), Stock(u"CASE"_s, 0), Stock(u"EACH"_s, -100)},
                     Table({TableRow(u"CASE"_s, u"12"_s, u"EACH"_s), TableRow(u"PALLET"_s, u"4"_s, u"CASE"_s)}),
                     {{u"PALLET"_s, 1, u"CASE"_s, 4, 0, 4, 2, 1}, {u"CASE"_s, 4, u"EACH"_s, 48, -100, -52}},
                     {},
                     {{u"PALLET"_s, 0}, {u"CASE"_s, 0}, {u"EACH"_s, 48 - 100}},
                     {}});
    // The case and its units both short: the chain fills the case for the units, and the case's own row, read
    // afresh at its turn, finds it in stock; without chains only the case is topped up.
    cases.push_back({"CaseAndItsUnitsBothShort",
                     {Stock(u"PALLET"_s, 1), Stock(u"CASE"_s, -3), Stock(u"EACH"_s, -5)},
                     Table({TableRow(u"CASE"_s, u"12"_s, u"EACH"_s), TableRow(u"PALLET"_s, u"40"_s, u"CASE"_s)}),
                     {{u"PALLET"_s, 1, u"CASE"_s, 40, -3, 37, 2, 1}, {u"CASE"_s, 1, u"EACH"_s, 12, -5, 7}},
                     {{u"PALLET"_s, 1, u"CASE"_s, 40, -3, 37}},
                     {{u"PALLET"_s, 0}, {u"CASE"_s, 36}, {u"EACH"_s, 7}},
                     {}});
    // Of the rows that make the case, the first in table order tops it up, even when it has nothing to give.
    cases.push_back({"FirstRowThatMakesTheParent",
                     {Stock(u"EMPTY"_s, 0), Stock(u"PALLET"_s, 3), Stock(u"CASE"_s, 0), Stock(u"EACH"_s, -5)},
                     Table({TableRow(u"CASE"_s, u"12"_s, u"EACH"_s), TableRow(u"EMPTY"_s, u"40"_s, u"CASE"_s),
                            TableRow(u"PALLET"_s, u"40"_s, u"CASE"_s)}),
                     {},
                     {},
                     {{u"PALLET"_s, 3}, {u"CASE"_s, 0}, {u"EACH"_s, -5}},
                     {}});
    // A row into itself makes nothing, so the pallet after it is the case's maker.
    cases.push_back({"RowIntoItselfIsNoMaker",
                     {Stock(u"PALLET"_s, 1), Stock(u"CASE"_s, 0), Stock(u"EACH"_s, -5)},
                     Table({TableRow(u"CASE"_s, u"12"_s, u"EACH"_s), TableRow(u"CASE"_s, u"1"_s, u"CASE"_s),
                            TableRow(u"PALLET"_s, u"40"_s, u"CASE"_s)}),
                     {{u"PALLET"_s, 1, u"CASE"_s, 40, 0, 40, 2, 1}, {u"CASE"_s, 1, u"EACH"_s, 12, -5, 7}},
                     {},
                     {{u"PALLET"_s, 0}, {u"CASE"_s, 39}, {u"EACH"_s, 7}},
                     {}});
    // Two products that split into each other: the chain is cut where it comes back, said once for the run.
    cases.push_back({"Loop",
                     {Stock(u"A"_s, -1), Stock(u"B"_s, -3)},
                     Table({TableRow(u"A"_s, u"2"_s, u"B"_s), TableRow(u"B"_s, u"2"_s, u"A"_s)}),
                     {},
                     {},
                     {{u"A"_s, -1}, {u"B"_s, -3}},
                     u"The split texts of A, B go round in a loop (B \u2192 A \u2192 B), so Split through chains "
                     u"went no further up that chain than A. Change one of those split texts so that the chain has a "
                     u"top."_s});
    // Eight levels above the row are walked; a ninth is not, and the bound is said.
    ChainCase eight = LongChain("EightLevelsAboveTheRow", 9, 1);
    for (int k = 9; k >= 1; --k) {
        eight.withChains.emplace_back(u"L%1"_s.arg(k), 1, u"L%1"_s.arg(k - 1), 1, k == 1 ? -1 : 0, k == 1 ? 0 : 1,
                                      k == 1 ? std::nullopt : std::optional<qint32>(11 - k), k - 1);
    }
    for (int k = 0; k <= 9; ++k)
        eight.levelsWithChains[u"L%1"_s.arg(k)] = 0;
    cases.push_back(eight);
    ChainCase deeper = LongChain("DeeperThanTheBound", 10, 5);
    deeper.levelsWithChains = {{u"L0"_s, -1}, {u"L10"_s, 5}};
    deeper.message = u"Split through chains goes up at most 8 levels, and the chain above L0 is longer: L9 was not "
                     u"split from L10 or anything above it."_s;
    cases.push_back(deeper);
    return cases;
}

class AutoSplitChainTest : public AutoSplitTest, public ::testing::WithParamInterface<std::tuple<ChainCase, bool>>
{
};

TEST_P(AutoSplitChainTest, PlansAndPostsEachStepAsAPairOfItsOwn)
{
    const ChainCase& c = std::get<0>(GetParam());
    const bool chains = std::get<1>(GetParam());
    MakeCompany(c.stock);
    // Off is anything but "Y", as for every flag.
    company.OptionValues[addonlib::Option::SplitThroughChains] = chains ? u"Y"_s : u"y"_s;
    const std::vector<PlanRow>& expected = chains ? c.withChains : c.withoutChains;
    const qint32 rowCount = static_cast<qint32>(c.rows.size()) - 1;

    RecordingReporter dryReporter;
    split::SplitEngine dryEngine(company, dryReporter);
    const split::AutoSplitResult plan = dryEngine.AutoSplitDryRun(c.rows, rowCount);
    EXPECT_EQ(plan.plan, expected);
    EXPECT_TRUE(Trans().empty());
    const split::AutoSplitResult result = Run(c.rows);
    EXPECT_EQ(result.outcome, SplitOutcome::Done);
    EXPECT_EQ(result.plan, expected);
    EXPECT_EQ(result.count, static_cast<qint32>(expected.size()));
    EXPECT_EQ(reporter.lastStatus(2), split::AutoSplitCountText(static_cast<qint64>(expected.size())));

    // Every step is a pair of its own, with its own reference, in the plan's order, and in the log.
    const std::vector<testing_support::TranRow> posted = Trans();
    ASSERT_EQ(posted.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QString reference = u"SPLIT%1"_s.arg(i + 1, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(posted[2 * i].stockCode, expected[i].parent);
        EXPECT_EQ(posted[2 * i].quantity, expected[i].parentQty);
        EXPECT_EQ(posted[2 * i].reference, reference);
        EXPECT_EQ(posted[2 * i + 1].stockCode, expected[i].child);
        EXPECT_EQ(posted[2 * i + 1].quantity, expected[i].childQty);
        EXPECT_EQ(posted[2 * i + 1].reference, reference);
    }
    EXPECT_EQ(delivered.size(), expected.size());
    if (chains) {
        for (const auto& [code, level] : c.levelsWithChains)
            EXPECT_EQ(Level(code), level) << code.toStdString();
    }

    // The chains' notes come once for the run (and for its dry run), and only with the option on.
    const auto notes = [](const RecordingReporter& r) {
        QStringList texts;
        for (const Message& m : r.messages)
            texts << m.text;
        return texts;
    };
    const QStringList said = chains && !c.message.isEmpty() ? QStringList{c.message} : QStringList{};
    EXPECT_EQ(notes(reporter), said);
    EXPECT_EQ(notes(dryReporter), said);
    if (!said.isEmpty()) {
        EXPECT_EQ(reporter.messages[0].title, u"Auto Split"_s);
        EXPECT_EQ(reporter.messages[0].icon, addonlib::MessageIcon::Information);
    }
    ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(Chains, AutoSplitChainTest,
                         ::testing::Combine(::testing::ValuesIn(ChainCases()), ::testing::Bool()),
                         [](const auto& testCase) {
                             return std::get<0>(testCase.param).name +
                                    (std::get<1>(testCase.param) ? "_WithChains" : "_WithoutChains");
                         });

TEST(AutoSplitConfirmationTest, ChainsAddOneLineOnlyWhenSet)
{
    addonlib::OptionArray options;
    const QString without = split::AutoSplitConfirmationText(options);
    for (const char* notSet : {"", "N", "y"}) {
        options[addonlib::Option::SplitThroughChains] = QString::fromLatin1(notSet);
        EXPECT_EQ(split::AutoSplitConfirmationText(options), without) << notSet;
    }
    options[addonlib::Option::SplitThroughChains] = u"Y"_s;
    EXPECT_EQ(split::AutoSplitConfirmationText(options),
              QString(without + u"\r\nParents that are short are first split from their own parents."_s));
}

} // namespace
