// Stock codes as the company data holds them: a split posts against the codes of the product it selected, whatever
// those codes look like.

#include "cli_testing.h"

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;
using cli_testing::Stock;

// Records BOX and "BOX - 6" (company data from before the data tool refused blanks in codes): the display text of
// "BOX - 6" begins "BOX - ", which names the other record.
TEST_F(CliTest, SplitOfACodeHoldingASeparatorPostsAgainstThatCode)
{
    createCompany({Stock(QStringLiteral("BOX"), QStringLiteral("Loose box"), QString(), 10, 1),
                   Stock(QStringLiteral("BOX - 6"), QStringLiteral("Six"), QStringLiteral("6 x PIECE - A"), 4, 6),
                   Stock(QStringLiteral("PIECE"), QStringLiteral("Other piece"), QString(), 0, 1),
                   Stock(QStringLiteral("PIECE - A"), QStringLiteral("Piece"), QString(), 0, 1)});
    const cli_testing::Run run = RunCommand(on({"split", "BOX - 6", "1"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<testing_support::TranRow> posted = testing_support::Transactions(companyPath());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].stockCode, QStringLiteral("BOX - 6"));
    EXPECT_EQ(posted[0].details, QStringLiteral("Split to create 6 PIECE - A"));
    EXPECT_EQ(posted[1].stockCode, QStringLiteral("PIECE - A"));
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("BOX")), 10);
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("BOX - 6")), 3);
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("PIECE")), 0);
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("PIECE - A")), 6);
}

// Splitting a record into itself took one unit out and put two back in.
TEST_F(CliTest, ARecordThatSplitsIntoItselfIsNotSplittable)
{
    createCompany({Stock(QStringLiteral("SELF"), QStringLiteral("Itself"), QStringLiteral("2 x SELF"), 5, 1)});
    const cli_testing::Run run = RunCommand(on({"split", "SELF", "1"}));
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("No splittable product matches"))) << run.err;
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("SELF")), 5);
    EXPECT_TRUE(RunCommand(on({"auto-split", "--yes"})).errText().contains(QStringLiteral("0 Products were split")));
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
}

// The child code of "6 x café" is the record café: letter case is folded as the company data folds it.
TEST_F(CliTest, AnAccentedChildCodeSplitsIntoItsRecord)
{
    createCompany({Stock(QStringLiteral("CAFE6"), QStringLiteral("Six coffees"), QStringLiteral("6 x café"), 2, 6),
                   Stock(QStringLiteral("café"), QStringLiteral("One coffee"), QString(), 0, 1)});
    const cli_testing::Run run = RunCommand(on({"split", "CAFE6", "1"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("café")), 6);
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("CAFE6")), 1);
}

} // namespace
