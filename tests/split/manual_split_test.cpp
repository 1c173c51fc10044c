// The manual split and the split-pair protocol it drives, on the real store.

#include "split_test_support.h"

#include "split/split_engine.h"

#include "addonlib/number_text.h"
#include "catalogue/product_search.h"

using namespace Qt::StringLiterals;
using namespace split_testing;
using split::SplitOutcome;

namespace {

// Takes the row by value, so the temporary that Stock() returns can be passed straight in, changed
// and handed back. The text has the form "12 x EACH": the factor first, then the code of the child
// product.
testing_support::StockRow WithSplitText(testing_support::StockRow row, const QString& splitText)
{
    row.custom1 = splitText;
    return row;
}

// Fixture for the tests of the manual split. The split helpers all end in SplitAs, which runs the
// engine and keeps the whole result in last. Tests then compare three views of one split: last,
// what the reporter recorded, and the postings and levels read back from the store. GoogleTest
// builds a new fixture object for each test, so neither messages nor the saved split number carry
// over from one test to the next.
class ManualSplitTest : public SplitTestBase
{
protected:
    void SetUp() override
    {
        // The numbers the tests calculate from: 10 CASE12 at 6.00, 3 EACH at 0.75 and 9 HALF at
        // 2.00. Changing one of them changes the expected levels and cost prices throughout, such
        // as 8 and 27 after a split of 2 CASE12.
        MakeCompany({WithSplitText(Stock(u"CASE12"_s, 10, 6.00), u"12 x EACH"_s), Stock(u"EACH"_s, 3, 0.75),
                     WithSplitText(Stock(u"HALF"_s, 9, 2.00), u"0.5 x EACH"_s)});
        // With "Y" the child is posted at a cost worked out from the parent's price. The expected
        // cost prices of 0.5 and 4.0 in later tests depend on this.
        company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    }

    // The split the window makes of the row chosen and the quantity typed; childQty is the child quantity it shows
    // for them.
    std::optional<split::LogRow> SplitRow(const catalogue::ProductRow& row, const QString& qty, const QString& childQty,
                                          qint32 productCount = 3)
    {
        // The preview is compared before the split runs, since it needs only the factor and the
        // typed text: "12" and "2" give "24". It is an EXPECT, so a wrong preview is reported and
        // the split is still carried out and checked.
        EXPECT_EQ(catalogue::ChildQuantityText(row.Factor, qty), childQty);
        return SplitAs(row, qty, productCount);
    }
    std::optional<split::LogRow> Split(const QString& qty, const QString& childQty, qint32 productCount = 3)
    {
        // The row is CASE12 with a factor of 12, so a qty of "2" has to be given with a childQty
        // of "24".
        return SplitRow(kCaseRow, qty, childQty, productCount);
    }
    // Leaves out the preview check, for tests that are about the posting alone. productText stands
    // for what the product box holds when that differs from the row; without a value the request
    // is made from the row and the quantity alone.
    std::optional<split::LogRow> SplitAs(const catalogue::ProductRow& row, const QString& qty, qint32 productCount = 3,
                                         const std::optional<QString>& productText = std::nullopt)
    {
        // Every split overwrites last, so a test has to check it before it splits again.
        // productCount ends up in the closing status text and does not affect what is posted.
        last = engine.ManualSplit(RequestFor(row, qty, productText), productCount);
        return last.logRow;
    }

    // Nothing was posted and no sequence number was used up.
    void ExpectUntouched()
    {
        // Valid only while CASE12 still has the level of 10 from SetUp. A test that sets another
        // level has to compare the level itself, as the invalid quantity test does with 5e9.
        EXPECT_TRUE(Trans().empty());
        // A null QString compares equal to an empty one, so this holds whether the option was
        // never saved or was saved as an empty text.
        EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], QString());
        EXPECT_EQ(engine.SplitNumber(), 0);
        EXPECT_EQ(Level(u"CASE12"_s), 10.0);
    }

    // Whatever happened, the closing steps ran.
    void ExpectClosed(const QString& countText = u"There are 3 Splittable Products"_s)
    {
        // The default countText fits the default productCount of 3; a test that passes another
        // count has to pass the matching text. This is not for a split that never connected:
        // status panel 3 is not written then, so that test checks its closing steps one by one.
        EXPECT_TRUE(reporter.busyBalanced());
        EXPECT_FALSE(reporter.waitCursor);
        // The last progress value must be 0, so the bar is left empty after a failure as well as
        // after a full run. back() needs at least one recorded value, which the opening
        // "progress:0" of a split supplies.
        EXPECT_EQ(reporter.progress.back(), 0);
        EXPECT_EQ(reporter.lastStatus(2), countText);
        EXPECT_EQ(reporter.lastStatus(3), QString());
        EXPECT_FALSE(company.Connected());
        EXPECT_EQ(company.OpenConnections, 0);
    }

    // Members are built in the order they are declared and destroyed in reverse. The reporter has
    // to stand before the engine, which is given it on construction.
    RecordingReporter reporter;
    split::SplitEngine engine{company, reporter};
    split::SplitResult last;
};

TEST_F(ManualSplitTest, SplitPostsThePairAndReturnsTheLogRow)
{
    // Traced through: 2 CASE12 go out and 2 x 12 = 24 EACH come in, so the levels move from 10 to
    // 8 and from 3 to 27.
    const std::optional<split::LogRow> row = Split(u"2"_s, u"24"_s);
    ASSERT_TRUE(row.has_value());
    // The log row holds the quantity as typed, the parent's display text, the child quantity and
    // the child's display text, in that order.
    EXPECT_EQ(*row, (split::LogRow{u"2"_s, kCase, u"24"_s, kEach}));
    EXPECT_EQ(last.outcome, SplitOutcome::Done);
    EXPECT_TRUE(reporter.messages.empty());

    // The rows come in posting order: the Adjustment Out (type 2) first, then the Adjustment In
    // (type 1). The order matters because a failed Adjustment In can then be undone by putting the
    // parent back.
    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stockCode, u"CASE12"_s);
    EXPECT_EQ(rows[0].type, 2);
    EXPECT_EQ(rows[0].quantity, 2.0);
    EXPECT_EQ(rows[0].costPrice, 6.00); // the package values stock taken out at its last purchase price
    EXPECT_EQ(rows[0].reference, u"SPLIT001"_s);
    EXPECT_EQ(rows[0].details, u"Split to create 24 EACH"_s);
    EXPECT_EQ(rows[1].stockCode, u"EACH"_s);
    EXPECT_EQ(rows[1].type, 1);
    EXPECT_EQ(rows[1].quantity, 24.0);
    EXPECT_EQ(rows[1].costPrice, 0.5); // 2 x 6.00 over 24 units
    EXPECT_EQ(rows[1].reference, u"SPLIT001"_s);
    EXPECT_EQ(rows[1].details, u"Created by Splitting 2 CASE12"_s);
    EXPECT_EQ(Level(u"CASE12"_s), 8.0);
    EXPECT_EQ(Level(u"EACH"_s), 27.0);
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"1"_s);

    // The whole list is compared, so a reporter call that is added, dropped or moved fails here.
    // Status panel 3 is written twice: on connecting with the user name, which is empty as nobody
    // is signed in, and on closing to clear it. The wait cursor goes on after the connection is
    // made and off after the busy state ends.
    EXPECT_EQ(reporter.events,
              (QStringList{u"busy:on"_s, u"status2:Splitting Products"_s, u"progress:0"_s, u"max:4"_s, u"progress:1"_s,
                           u"pump"_s, u"status3:"_s, u"wait:on"_s, u"progress:1"_s, u"progress:2"_s, u"progress:3"_s,
                           u"progress:4"_s, u"status3:"_s, u"progress:0"_s,
                           u"status2:There are 3 Splittable Products"_s, u"busy:off"_s, u"wait:off"_s, u"focus"_s}));
    ExpectClosed();
}

// The result says what the user was told, in order, so a caller without a window (the command line) needs nothing
// kept in the engine; a split that went through told nothing and has its log row.
TEST_F(ManualSplitTest, TheResultCarriesTheOutcomeAndWhatTheUserWasTold)
{
    {
        // The inner block ends the injection before the second split of this test, which has to go
        // through.
        ScopedInjection watch;
        // Refusing posting 2 fails the Adjustment In, and refusing posting 3 fails its reversal,
        // which gives the outcome with the most to tell.
        watch->refuseUpdates = {2, 3};
        EXPECT_FALSE(Split(u"2"_s, u"24"_s).has_value());
    }
    EXPECT_EQ(last.outcome, SplitOutcome::ReversalFailed);
    EXPECT_FALSE(last.faulted);
    // The sizes are asserted before the loop, since it indexes both lists with the same counter.
    ASSERT_EQ(last.messages.size(), reporter.messages.size());
    ASSERT_FALSE(last.messages.empty());
    for (std::size_t i = 0; i < last.messages.size(); ++i) {
        EXPECT_EQ(last.messages[i].title, reporter.messages[i].title);
        EXPECT_EQ(last.messages[i].text, reporter.messages[i].text);
        EXPECT_EQ(last.messages[i].icon, reporter.messages[i].icon);
    }

    // The next call starts from nothing: no outcome or message of the one before carries over.
    reporter = RecordingReporter();
    // The unreversed Adjustment Out above left CASE12 at 8, which is still enough for a split of
    // 1.
    const std::optional<split::LogRow> row = Split(u"1"_s, u"12"_s);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(last.outcome, SplitOutcome::Done);
    EXPECT_TRUE(last.messages.empty());
    EXPECT_EQ(last.logRow, row);
}

TEST_F(ManualSplitTest, WithoutCalculatedCostTheChildKeepsItsOwnPrice)
{
    // The flag counts only as a capital "Y": "N", a small "y" and an empty value all leave the
    // child at its own 0.75. With the cost calculated it would be 6.00 / 12 = 0.5. Three splits of
    // 1 fit within the 10 in stock.
    for (const QString& flag : {u"N"_s, u"y"_s, QString()}) {
        company.OptionValues[addonlib::Option::CalculateCost] = flag;
        ASSERT_TRUE(Split(u"1"_s, u"12"_s).has_value());
        // The last row is the Adjustment In of the split just made, since rows of the earlier
        // rounds stay in the data.
        EXPECT_EQ(Trans().back().costPrice, 0.75) << flag.toStdString();
    }
}

TEST_F(ManualSplitTest, SignedInUserShowsInCapitalsWhileConnected)
{
    // The user has to exist in the company data before the split, because the engine connects with
    // this name and password.
    testing_support::AddUser(companyFolder(), u"manager"_s, u"secret"_s);
    company.UserName = u"manager"_s;
    company.UserPassword = u"secret"_s;
    ASSERT_TRUE(Split(u"1"_s, u"12"_s).has_value());
    // The panel gets the name on connecting and is emptied on closing. The capitals are for
    // display alone: the posting below carries the name as it was given.
    EXPECT_EQ(reporter.status[3], (std::vector<QString>{u"MANAGER"_s, QString()}));
    EXPECT_EQ(Trans().at(0).userName, u"manager"_s);
    ExpectClosed();
}

TEST_F(ManualSplitTest, ConnectionFailureIsReportedAndNothingIsTaken)
{
    // A folder that does not exist makes the connection fail before a level is read or a split
    // number is taken.
    company.DataPath = env.path(u"nowhere"_s);
    EXPECT_FALSE(Split(u"1"_s, u"12"_s).has_value());
    EXPECT_EQ(last.outcome, SplitOutcome::ConnectFailed);
    // One message: the split's own, with the connection's reason below it.
    ASSERT_EQ(reporter.messages.size(), 1u);
    // Both lists hold exactly one entry, so a separate message from the connection itself would
    // fail the check above.
    const std::vector<Message> errors = reporter.splitErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.startsWith(u"ERROR - Stock Split Failed\r\n\r\nNo company data was found"_s))
        << errors[0].text.toStdString();
    EXPECT_EQ(errors[0].icon, addonlib::MessageIcon::Critical);
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], QString());
    EXPECT_FALSE(reporter.status.contains(3)); // never connected, so never emptied either
    EXPECT_TRUE(reporter.busyBalanced());
    EXPECT_EQ(reporter.lastStatus(2), u"There are 3 Splittable Products"_s);
}

TEST_F(ManualSplitTest, CountTextFollowsTheProductCount)
{
    // The singular is used for 1 alone; 0 takes the plural. The two splits take 1 CASE12 each, so
    // the stock of 10 does not get in the way.
    Split(u"1"_s, u"12"_s, 1);
    EXPECT_EQ(reporter.lastStatus(2), u"There is 1 Splittable Product"_s);
    Split(u"1"_s, u"12"_s, 0);
    EXPECT_EQ(reporter.lastStatus(2), u"There are 0 Splittable Products"_s);
}

struct StockCheckCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char* name;
    double level; // QTY_IN_STOCK of the parent; NaN: the parent is not in the data
    const char* qty;
    const char* childQty;
    bool passes;
    // The level as the message writes it. It is left empty where the split passes, because no
    // message is compared then.
    const char* shownLevel;
};

// Inherits the fixture and adds the parameter, so the cases run with the same company data and
// helpers as the plain tests.
class StockCheckTest : public ManualSplitTest, public ::testing::WithParamInterface<StockCheckCase>
{
};

TEST_P(StockCheckTest, QuantityIsComparedWithTheRoundedLiveLevel)
{
    const StockCheckCase& c = GetParam();
    // NaN does not compare equal even to itself, so it has to be found with isnan. Renaming the
    // record to GONE12 leaves no CASE12 to find, while the row being split still names it; the
    // level then reads as 0 and a split of 1 is refused.
    if (std::isnan(c.level))
        testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"STOCK_CODE"_s, u"GONE12"_s);
    else
        testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"QTY_IN_STOCK"_s, c.level);

    // The typed quantity is compared with the level rounded half to even. A level of 10.5 rounds
    // to 10, so 10 passes and 11 is refused; 11.5 rounds to 12, so 12 passes.
    const std::optional<split::LogRow> row = Split(QString::fromLatin1(c.qty), QString::fromLatin1(c.childQty));
    EXPECT_EQ(row.has_value(), c.passes);
    if (c.passes) {
        EXPECT_EQ(Trans().size(), 2u);
        EXPECT_TRUE(reporter.messages.empty());
    } else {
        EXPECT_EQ(last.outcome, SplitOutcome::NotEnoughStock);
        ASSERT_EQ(reporter.messages.size(), 1u);
        const Message& m = reporter.messages[0];
        EXPECT_EQ(m.title, u"Stock Split Error"_s);
        EXPECT_EQ(m.text, u"ERROR - Not Enough Stock.\r\n\r\nCurrent Stock Level for CASE12 is "_s +
                              QString::fromLatin1(c.shownLevel));
        EXPECT_EQ(m.icon, addonlib::MessageIcon::Exclamation);
        EXPECT_EQ(m.buttons, addonlib::MessageButtons::Ok);
        EXPECT_TRUE(Trans().empty());
        // The stock check comes before the number is taken, so a refused split leaves no gap in
        // the sequence.
        EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], QString());
        // The hourglass is gone before the message shows.
        EXPECT_TRUE(reporter.events.contains(u"message:Stock Split Error:waitCursor=off"_s));
    }
    ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, StockCheckTest,
    ::testing::Values(StockCheckCase{"EqualToTheLevelPasses", 10, "10", "120", true, ""},
                      StockCheckCase{"OneAboveIsRefused", 10, "11", "132", false, "10"},
                      StockCheckCase{"HalfRoundsDownToEven", 10.5, "11", "132", false, "10"},
                      StockCheckCase{"HalfRoundsDownToEvenAndTheLevelPasses", 10.5, "10", "120", true, ""},
                      StockCheckCase{"HalfRoundsUpToEven", 11.5, "12", "144", true, ""},
                      StockCheckCase{"NegativeLevelShowsItsSign", -4, "1", "12", false, "-4"},
                      StockCheckCase{"LargeLevelInPlainDigits", 100000, "100001", "1200012", false, "100000"},
                      StockCheckCase{"ProductNoLongerInTheDataReadsZero", std::nan(""), "1", "12", false, "0"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A level that could not be read is not a level of 0: the fault itself is told, and nothing is posted.
TEST_F(ManualSplitTest, FailedStockReadIsReportedAsTheFault)
{
    ScopedInjection watch;
    // The first look-up of a split is the stock check, so the error strikes while the level is
    // being read.
    watch->throwFinds = {1};
    EXPECT_FALSE(Split(u"1"_s, u"12"_s).has_value());
    EXPECT_EQ(last.outcome, SplitOutcome::Error);
    // Sets a thrown error apart from a plain refusal. The failed reversal tested earlier, where
    // the store merely refused the postings, leaves this false.
    EXPECT_TRUE(last.faulted);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].title, u"Stock Split Error"_s);
    EXPECT_EQ(reporter.messages[0].text, u"ERROR - Stock Split Failed\r\n\r\n"_s + InjectedFault());
    EXPECT_EQ(reporter.messages[0].icon, addonlib::MessageIcon::Critical);
    ExpectUntouched();
    ExpectClosed();
}

// One quantity that must be refused. The preview can look quite normal: "12abc" reads as 12 and
// shows 144, "1 2" also reads as 12, "1,5" reads as 1 and shows 12, and "1e2" reads as 100 and
// shows 1200.
struct QuantityCase
{
    const char* name;
    const char* qty;
    const char* childQty;
    const char* reason;
    // Most cases leave this out and use the factor of CASE12. The ones about the child quantity
    // need their own: 3 x 0.5 = 1.5 is not whole, and 3 x 1000000000 = 3000000000 is above
    // 2,147,483,647.
    const char* factor = "12";
};

class InvalidQuantityTest : public ManualSplitTest, public ::testing::WithParamInterface<QuantityCase>
{
};

TEST_P(InvalidQuantityTest, IsRefusedBeforeAnythingIsTaken)
{
    // Enough stock for any quantity, so only the quantity itself can stop the split.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"QTY_IN_STOCK"_s, 5e9);
    const QuantityCase& c = GetParam();
    // The row takes the factor of the case while the record keeps "12 x EACH". A case with another
    // factor must still end as an invalid quantity, not as a row that disagrees with the data.
    EXPECT_FALSE(SplitRow(TableRow(u"CASE12"_s, QString::fromLatin1(c.factor), u"EACH"_s), QString::fromLatin1(c.qty),
                          QString::fromLatin1(c.childQty))
                     .has_value());
    EXPECT_EQ(last.outcome, SplitOutcome::InvalidQuantity);
    ASSERT_EQ(reporter.messages.size(), 1u);
    const Message& m = reporter.messages[0];
    EXPECT_EQ(m.title, u"Stock Split Error"_s);
    EXPECT_EQ(m.text, u"ERROR - Invalid Quantity\r\n\r\n"_s + QString::fromLatin1(c.reason));
    EXPECT_EQ(m.icon, addonlib::MessageIcon::Exclamation);
    EXPECT_TRUE(Trans().empty());
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], QString());
    // 5e9 is a whole number that a double holds exactly, so comparing for equality is sound.
    EXPECT_EQ(Level(u"CASE12"_s), 5e9);
    ExpectClosed();
}

// The reason for anything that is not written as a plain whole number of at least 1. It leaves the
// upper limit out, as that would not help someone who typed "2.5" or "many".
const char* const kWholeNumber =
    "The quantity to split must be a whole number of at least 1, written with digits only.";
// Used where the text is all digits but too large: 2147483648 is one above the limit. Blanks
// around the number and leading zeros do not change the reason, so " 02147483648 " gets this text
// too.
const char* const kWholeNumberBelowTheLargest = "The quantity to split must be a whole number of at least 1 and at "
                                                "most 2,147,483,647, written with digits only.";

// Each of these reads as some number by the leading-number rule, which is not the number the user wrote.
INSTANTIATE_TEST_SUITE_P(
    Quantities, InvalidQuantityTest,
    ::testing::Values(
        QuantityCase{"Fraction", "2.5", "30", kWholeNumber}, QuantityCase{"Zero", "0", "0", kWholeNumber},
        QuantityCase{"Negative", "-3", "-36", kWholeNumber}, QuantityCase{"NoNumber", "many", "0", kWholeNumber},
        QuantityCase{"BeyondThirtyTwoBits", "2147483648", "25769803776", kWholeNumberBelowTheLargest},
        QuantityCase{"ZeroLedBeyondThirtyTwoBits", " 02147483648 ", "25769803776", kWholeNumberBelowTheLargest},
        QuantityCase{"TrailingLetters", "12abc", "144", kWholeNumber},
        QuantityCase{"InnerBlank", "1 2", "144", kWholeNumber}, QuantityCase{"DecimalComma", "1,5", "12", kWholeNumber},
        QuantityCase{"Exponent", "1e2", "1200", kWholeNumber}, QuantityCase{"PlusSign", "+3", "36", kWholeNumber},
        QuantityCase{"FractionAboveTheLevel", "10.4", "124.8", kWholeNumber},
        QuantityCase{"HalfAChild", "3", "1.5",
                     "Splitting 3 of CASE12 would create 1.5 of EACH. The quantity created must be a "
                     "whole number of at least 1, so enter a quantity that gives one.",
                     "0.5"},
        QuantityCase{"ChildBeyondThirtyTwoBits", "3", "3000000000",
                     "Splitting 3 of CASE12 would create 3000000000 of EACH. The quantity created must "
                     "be a whole number of at least 1 and at most 2,147,483,647, so enter a quantity that gives "
                     "one.",
                     "1000000000"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A factor and a quantity whose product is awkward to write. For example, 250 x 40000 must read
// 10000000 and not take an exponent, and 0.7 x 90 must read 63.
struct DetailsCase
{
    const char* name;
    const char* factor;
    const char* qty;
    const char* childQty;
};

class PostedDetailsTest : public ManualSplitTest, public ::testing::WithParamInterface<DetailsCase>
{
};

// The preview the window shows is what goes into the details and what is posted: plain digits, and the number
// meant rather than its binary approximation.
TEST_P(PostedDetailsTest, CarryTheChildQuantityAsShown)
{
    const DetailsCase& c = GetParam();
    // One million covers the largest quantity in the cases, 40000, so the stock check does not
    // interfere.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"QTY_IN_STOCK"_s, 1e6);
    const QString factor = QString::fromLatin1(c.factor);
    // The record has to agree with the row being split, so its split text is rewritten with the
    // factor of the case.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"CUSTOM_1"_s, QString(factor + u" x EACH"_s));
    const catalogue::ProductRow row = TableRow(u"CASE12"_s, factor, u"EACH"_s);
    const QString shown = catalogue::ChildQuantityText(factor, QString::fromLatin1(c.qty));
    EXPECT_EQ(shown, QString::fromLatin1(c.childQty));
    ASSERT_TRUE(SplitRow(row, QString::fromLatin1(c.qty), shown).has_value());
    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].details, u"Split to create "_s + QString::fromLatin1(c.childQty) + u" EACH"_s);
    // The expected text is turned back into a number, which ties the posted quantity to the one
    // shown: "63" must be posted as 63 exactly.
    EXPECT_EQ(rows[1].quantity, addonlib::Val(QString::fromLatin1(c.childQty)));
}

INSTANTIATE_TEST_SUITE_P(Quantities, PostedDetailsTest,
                         ::testing::Values(DetailsCase{"HundredThousand", "100", "1000", "100000"},
                                           DetailsCase{"TenMillion", "250", "40000", "10000000"},
                                           DetailsCase{"BinaryNoise", "0.7", "90", "63"},
                                           DetailsCase{"HalfUnits", "0.5", "8", "4"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Calls SplitAs, so no preview is compared and the posted quantity alone is under test. Without
// the rounding, the whole-number rule would refuse this split.
TEST_F(ManualSplitTest, ChildQuantityOffByBinaryNoiseCountsAsTheWholeNumber)
{
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"QTY_IN_STOCK"_s, 100.0);
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"CUSTOM_1"_s, u"0.7 x EACH"_s);
    // 0.7 x 90 as a double is 62.99999999999999.
    ASSERT_TRUE(SplitAs(TableRow(u"CASE12"_s, u"0.7"_s, u"EACH"_s), u"90"_s).has_value());
    EXPECT_EQ(Trans().at(1).quantity, 63.0);
}

// A failure injected into the Nth posting of the pair: the Adjustment Out is the 1st, the Adjustment In the 2nd, the
// reversal the 3rd; the stock check is the 1st look-up and the parent's split information the 2nd, each posting's
// own look-up follows.
struct ProtocolCase
{
    const char* name;
    // Numbers of the postings the store turns down, counted from 1. A refusal gives no reason, so
    // the message has no fault text.
    std::set<int> refuse;
    // Numbers of the postings that throw. Here the message does carry the fault text, which is how
    // the cases tell the two kinds of failure apart.
    std::set<int> throwing;
    // Numbers of the look-ups that throw. Look-up 3 belongs to the Adjustment Out and 4 to the
    // Adjustment In, so {4} fails after the parent has been taken out but before the child is
    // posted.
    std::set<int> throwFinds;
    SplitOutcome outcome;
    std::vector<int> postedTypes; // stock_tran rows, in order
    const char* message;          // empty: none
    // CASE12 afterwards: 8 when the Adjustment Out stands, 10 when it was never posted or was
    // reversed.
    double caseLevel;
    // EACH afterwards: 27 when the Adjustment In went through, otherwise the 3 it began with. A
    // failed reversal therefore shows as 8 and 3: two cases gone and nothing made from them.
    double eachLevel;
};

class ProtocolTest : public ManualSplitTest, public ::testing::WithParamInterface<ProtocolCase>
{
};

TEST_P(ProtocolTest, PostsAndReversesAsTheProtocolSays)
{
    const ProtocolCase& c = GetParam();
    // Has to exist before the split, as postings and look-ups are counted from here.
    ScopedInjection watch;
    watch->refuseUpdates = c.refuse;
    watch->throwUpdates = c.throwing;
    watch->throwFinds = c.throwFinds;

    const std::optional<split::LogRow> row = Split(u"2"_s, u"24"_s);
    EXPECT_EQ(row.has_value(), c.outcome == SplitOutcome::Done);
    EXPECT_EQ(last.outcome, c.outcome);

    const std::vector<testing_support::TranRow> rows = Trans();
    std::vector<int> types;
    for (const auto& r : rows) {
        types.push_back(r.type);
        EXPECT_EQ(r.reference, u"SPLIT001"_s); // one reference for the whole pair, reversal included
    }
    EXPECT_EQ(types, c.postedTypes);
    // A finished split and a reversed one both leave the types 2 and 1. The stock code of the
    // second row tells them apart: EACH for the Adjustment In, CASE12 for the reversal.
    if (rows.size() == 2 && rows[1].stockCode == u"CASE12"_s) {
        EXPECT_EQ(rows[1].details, u"Reverse previous AO due to AI failing"_s);
        EXPECT_EQ(rows[1].quantity, 2.0);
        EXPECT_EQ(rows[1].costPrice, 6.00); // the parent's own price, not the derived one
    }

    const std::vector<Message> errors = reporter.splitErrors();
    // An empty message means that no split error may be shown at all, not that an empty one is
    // expected.
    if (QString::fromLatin1(c.message).isEmpty()) {
        EXPECT_TRUE(errors.empty());
    } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(errors[0].icon, addonlib::MessageIcon::Critical);
        EXPECT_EQ(errors[0].buttons, addonlib::MessageButtons::Ok);
        EXPECT_TRUE(reporter.events.contains(u"message:Stock Split Error:waitCursor=off"_s));
    }
    EXPECT_EQ(Level(u"CASE12"_s), c.caseLevel);
    EXPECT_EQ(Level(u"EACH"_s), c.eachLevel);
    // The number is used up by every attempted pair.
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"1"_s);
    ExpectClosed();
}

// A macro rather than a constant, because adjacent string literals are joined at compile time and
// the cases below build their messages that way. The wording has to match the fault that the
// injection throws.
#define FAULT "\r\n\r\nThe company data is locked by another program. Close it and try again."
// The end of every message of a refused Adjustment In whose Adjustment Out was reversed.
#define PUT_BACK "\r\n\r\nThe Adjustment Out of 2 CASE12 was reversed, so the stock is as it was before."

// Where the reversal succeeds, the message ends by saying that the stock is back. Where it fails,
// that ending is missing and the text begins with "SERIOUS ERROR". The last case makes the third
// posting both refuse and throw, so a split that posted more than twice would not pass unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Failures, ProtocolTest,
    ::testing::Values(
        ProtocolCase{"NoFailure", {}, {}, {}, SplitOutcome::Done, {2, 1}, "", 8, 27},
        ProtocolCase{"AdjustmentOutRefused",
                     {1},
                     {},
                     {},
                     SplitOutcome::AdjustmentOutFailed,
                     {},
                     "ERROR - Adjustment Out Failed",
                     10,
                     3},
        ProtocolCase{"AdjustmentOutThrows",
                     {},
                     {1},
                     {},
                     SplitOutcome::AdjustmentOutFailed,
                     {},
                     "ERROR - Adjustment Out Failed" FAULT,
                     10,
                     3},
        ProtocolCase{"AdjustmentInRefused",
                     {2},
                     {},
                     {},
                     SplitOutcome::AdjustmentInFailed,
                     {2, 1},
                     "ERROR - Adjustment In Failed" PUT_BACK,
                     10,
                     3},
        ProtocolCase{"AdjustmentInThrows",
                     {},
                     {2},
                     {},
                     SplitOutcome::AdjustmentInFailed,
                     {2, 1},
                     "ERROR - Adjustment In Failed" FAULT PUT_BACK,
                     10,
                     3},
        ProtocolCase{"ErrorBetweenThePostings",
                     {},
                     {},
                     {4},
                     SplitOutcome::AdjustmentInFailed,
                     {2, 1},
                     "ERROR - Adjustment In Failed" FAULT PUT_BACK,
                     10,
                     3},
        ProtocolCase{"ReversalRefused",
                     {2, 3},
                     {},
                     {},
                     SplitOutcome::ReversalFailed,
                     {2},
                     "SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed",
                     8,
                     3},
        ProtocolCase{"ReversalThrows",
                     {2},
                     {3},
                     {},
                     SplitOutcome::ReversalFailed,
                     {2},
                     "SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed" FAULT,
                     8,
                     3},
        // Both postings met the same fault: it is said once.
        ProtocolCase{"AdjustmentInAndReversalThrow",
                     {},
                     {2, 3},
                     {},
                     SplitOutcome::ReversalFailed,
                     {2},
                     "SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed" FAULT,
                     8,
                     3},
        // Only the stock check and the Adjustment Out find their records; the pair's third posting is
        // never reached when the second one goes through.
        ProtocolCase{"ThirdPostingNeverNeeded", {3}, {3}, {}, SplitOutcome::Done, {2, 1}, "", 8, 27}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

#undef FAULT
#undef PUT_BACK

TEST_F(ManualSplitTest, ChildNotInTheDataReversesTheAdjustmentOut)
{
    // The record and the row agree on GONE as the child, so nothing objects before the postings.
    // The Adjustment Out goes through, and the missing record is met only when the Adjustment In
    // looks for it.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"CUSTOM_1"_s, u"12 x GONE"_s);
    const QString fromText = u"CASE12 - Case of 12 widgets (12 x GONE)"_s;
    EXPECT_FALSE(SplitRow({fromText, u"12"_s, u"GONE"_s, u"CASE12^"_s}, u"1"_s, u"12"_s).has_value());
    EXPECT_EQ(last.outcome, SplitOutcome::AdjustmentInFailed);
    // The two rows are the Adjustment Out and its reversal, which bring CASE12 from 10 to 9 and
    // back to 10.
    ASSERT_EQ(Trans().size(), 2u);
    EXPECT_EQ(Level(u"CASE12"_s), 10.0);
    ASSERT_EQ(reporter.splitErrors().size(), 1u);
    // The message says which half failed, then why.
    EXPECT_EQ(reporter.splitErrors()[0].text,
              u"ERROR - Adjustment In Failed\r\n\r\nThe stock code GONE is not in the accounts data.\r\n\r\nThe "
              u"Adjustment Out of 1 CASE12 was reversed, so the stock is as it was before."_s);
}

TEST_F(ManualSplitTest, LongCodesKeepTheDetailsWithinTheFieldAndTheSplitGoesThrough)
{
    const QString parent = u"P2345678901234567890123456789X"_s;
    const QString child = u"C2345678901234567890123456789X"_s;
    // The level equals the quantity to be split, which is just enough. The child quantity of
    // 2000000000 is also still below the limit of 2,147,483,647.
    testing_support::AddStock(
        companyFolder(),
        {{.code = parent, .description = u"Long parent"_s, .custom1 = u"2 x "_s + child, .qtyInStock = 1e9},
         {.code = child, .description = u"Long child"_s}});
    // "Created by Splitting " + ten digits + " " + thirty characters is 62 characters.
    const catalogue::ProductRow row = TableRow(parent, u"2"_s, child);
    ASSERT_TRUE(SplitRow(row, u"1000000000"_s, u"2000000000"_s).has_value());
    const auto trans = Trans();
    ASSERT_EQ(trans.size(), 2u);
    // Two characters are cut to fit 60. The details of the Adjustment Out need no cut: "Split to
    // create " with ten digits, a blank and the code comes to 57.
    EXPECT_EQ(trans[1].details.size(), 60);
    // The cut has to come off the end, so that the quantity stays whole and only the code is
    // shortened.
    EXPECT_TRUE(trans[1].details.startsWith(u"Created by Splitting 1000000000 "_s));
}

TEST_F(ManualSplitTest, FactorBelowOneSplitsTheSelectedRow)
{
    // A factor of 0.5: two HALF make one EACH. The box may hold what was typed; the postings go to the row's codes and
    // the quantity goes into the details as typed.
    const catalogue::ProductRow row{u"HALF - Half widget (0.5 x EACH)"_s, u"0.5"_s, kEach, u"HALF^"_s};
    // "04" is read as 4, and 4 x 0.5 = 2. The leading zero is lost in the calculation but kept
    // wherever the typed text is repeated.
    EXPECT_EQ(catalogue::ChildQuantityText(row.Factor, u"04"_s), u"2"_s);
    const std::optional<split::LogRow> logRow = SplitAs(row, u"04"_s, 3, u"half"_s);
    ASSERT_TRUE(logRow.has_value());
    // The log row repeats the box text "half" and the typed "04", while the postings below use the
    // code HALF and the number 4.
    EXPECT_EQ(*logRow, (split::LogRow{u"04"_s, u"half"_s, u"2"_s, kEach}));
    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stockCode, u"HALF"_s);
    EXPECT_EQ(rows[0].quantity, 4.0);
    EXPECT_EQ(rows[0].details, u"Split to create 2 EACH"_s);
    EXPECT_EQ(rows[1].details, u"Created by Splitting 04 HALF"_s);
    EXPECT_EQ(rows[1].costPrice, 4.0); // 4 x 2.00 over 2 units
}

// Codes that hold " - ": the display texts would be cut at their first " - " and name another record.
TEST_F(ManualSplitTest, PostsAgainstTheRowsCodesNotOnesCutFromTheTexts)
{
    // BOX and PIECE are decoys: they are what remains of "BOX - 6" and "PIECE - A" when cut at the
    // first " - ". Both exist in the data, so a posting to the wrong code would succeed quietly
    // instead of failing.
    testing_support::AddStock(
        companyFolder(),
        {{.code = u"BOX"_s, .description = u"Box"_s, .qtyInStock = 10},
         {.code = u"BOX - 6"_s, .description = u"Six"_s, .custom1 = u"6 x PIECE - A"_s, .qtyInStock = 4},
         {.code = u"PIECE - A"_s, .description = u"Piece"_s},
         {.code = u"PIECE"_s, .description = u"Other"_s}});
    const std::optional<catalogue::SplitInfo> info = catalogue::ParseSplitInfo(u"6 x PIECE - A"_s);
    ASSERT_TRUE(info.has_value());
    const catalogue::ProductRow row = catalogue::BuildProductRow(u"BOX - 6"_s, u"Six"_s, *info, u"Piece"_s, true);
    ASSERT_TRUE(SplitRow(row, u"1"_s, u"6"_s).has_value());
    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stockCode, u"BOX - 6"_s);
    EXPECT_EQ(rows[1].stockCode, u"PIECE - A"_s);
    // The decoys keep their levels of 10 and 0. The real codes move from 4 to 3 and from 0 to 6.
    EXPECT_EQ(Level(u"BOX"_s), 10.0);
    EXPECT_EQ(Level(u"BOX - 6"_s), 3.0);
    EXPECT_EQ(Level(u"PIECE"_s), 0.0);
    EXPECT_EQ(Level(u"PIECE - A"_s), 6.0);
}

struct UnsplittableRowCase
{
    const char* name;
    catalogue::ProductRow row;
    // A part of the message that must appear somewhere after the fixed opening, not the whole
    // text.
    const char* reason;
};

class UnsplittableRowTest : public ManualSplitTest, public ::testing::WithParamInterface<UnsplittableRowCase>
{
};

// A row that splits into itself (from a product cache written before such rows were left out of the table) would
// make stock from nothing; one whose columns do not fit together names no record for certain.
TEST_P(UnsplittableRowTest, PostsNothing)
{
    const UnsplittableRowCase& c = GetParam();
    // No preview is compared, as a row without a factor has no meaningful one.
    EXPECT_FALSE(SplitAs(c.row, u"1"_s).has_value());
    EXPECT_EQ(last.outcome, SplitOutcome::Error);
    const std::vector<Message> errors = reporter.splitErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.startsWith(u"ERROR - Stock Split Failed\r\n\r\n"_s)) << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(QString::fromLatin1(c.reason))) << errors[0].text.toStdString();
    // The level is still the 10 from SetUp, so the common check applies. It also shows that such a
    // row is turned away before a split number is taken.
    ExpectUntouched();
    ExpectClosed();
}

// "case12" against CASE12 shows that the codes are compared without regard to case; with a factor
// of 2, splitting 1 would take out one and put in two. In the second case the text names CASE12
// but the last column names OTHER. The third is a row with every column empty.
INSTANTIATE_TEST_SUITE_P(Rows, UnsplittableRowTest,
                         ::testing::Values(UnsplittableRowCase{"IntoItself", TableRow(u"CASE12"_s, u"2"_s, u"case12"_s),
                                                               "CASE12 is listed as splitting into itself"},
                                           UnsplittableRowCase{
                                               "ColumnsDoNotFit",
                                               {u"CASE12 - Case (12 x EACH)"_s, u"12"_s, u"EACH"_s, u"OTHER^"_s},
                                               "Refresh the product list"},
                                           UnsplittableRowCase{"NoRow", {}, "Refresh the product list"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
