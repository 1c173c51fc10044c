// Two companies open in one process: each engine keeps to the company it is given.

#include "split_test_support.h"

#include "split/split_engine.h"

#include "addonlib/settings.h"

using namespace Qt::StringLiterals;
using namespace split_testing;

namespace {

testing_support::StockRow Case(double inStock)
{
    testing_support::StockRow row = Stock(u"CASE12"_s, inStock, 6.00);
    row.custom1 = u"12 x EACH"_s;
    return row;
}

// Postings, split numbers, the cost option and the stock levels of one company are untouched by the other's splits.
TEST_F(SplitTestBase, TwoCompaniesSplitSideBySide)
{
    MakeCompany({Case(10), Stock(u"EACH"_s, 3, 0.75)});
    company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    RecordingReporter reporter;
    split::SplitEngine engine(company, reporter);

    addonlib::CompanyContext other;
    other.DataPath = env.path(u"other"_s);
    testing_support::CreateCompany(other.DataPath, {Case(4), Stock(u"EACH"_s, 0, 0.75)});
    other.OptionValues[addonlib::Option::CalculateCost] = u"N"_s;
    ASSERT_TRUE(addonlib::StoreOptionValue(other, addonlib::Option::SplitNumber, u"41"_s));
    RecordingReporter otherReporter;
    split::SplitEngine otherEngine(other, otherReporter);

    ASSERT_TRUE(SplitOf(engine, kCaseRow, u"2"_s, u"24"_s, 1).logRow.has_value());
    ASSERT_TRUE(SplitOf(otherEngine, kCaseRow, u"1"_s, u"12"_s, 1).logRow.has_value());
    ASSERT_TRUE(SplitOf(engine, kCaseRow, u"1"_s, u"12"_s, 1).logRow.has_value());

    const std::vector<testing_support::TranRow> mine = Trans();
    const std::vector<testing_support::TranRow> theirs = testing_support::Transactions(other.DataPath);
    ASSERT_EQ(mine.size(), 4u);
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_EQ(mine[0].reference, u"SPLIT001"_s);
    EXPECT_EQ(mine[2].reference, u"SPLIT002"_s);
    EXPECT_EQ(theirs[0].reference, u"SPLIT042"_s);
    EXPECT_EQ(mine[1].costPrice, 0.5);    // derived: this company's option
    EXPECT_EQ(theirs[1].costPrice, 0.75); // the child's own price: the other's
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"2"_s);
    EXPECT_EQ(other.OptionValues[addonlib::Option::SplitNumber], u"42"_s);
    EXPECT_EQ(Level(u"CASE12"_s), 7.0);
    EXPECT_EQ(testing_support::QtyInStock(other.DataPath, u"CASE12"_s), 3.0);
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_TRUE(otherReporter.messages.empty());
}

} // namespace
