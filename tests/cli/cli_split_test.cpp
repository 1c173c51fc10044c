/*
 * Runs the split command and checks what it prints, what it posts and what is left in stock. A
 * split that works posts an Adjustment Out for the parent and then an Adjustment In for the child
 * under one shared reference, and moves the sequence number on. The refusal tests cover a product
 * text that does not pick one product, a bad quantity, too little stock and data that refuses a
 * posting. Exit code 1 stands for a refusal by stock or data, 2 for arguments that make no sense.
 * The tests read transactions and options back from the company data instead of trusting the
 * output.
 */
#include "cli_testing.h"

#include "addonlib/company_context.h"
#include "addonlib/settings.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;
using testing_support::TranRow;

// The values as they are stored in a transaction's type: 1 brings stock in, 2 takes it out.
constexpr int kAdjustmentIn = 1;
constexpr int kAdjustmentOut = 2;

// Reads the options from the data anew on every call, so it sees what the last command stored. The
// result of the load is not checked; an option that was never stored comes back as empty text,
// which the selection tests take to mean that no number was used.
QString StoredOption(const QString& dataPath, addonlib::Option option)
{
    addonlib::CompanyContext company;
    company.DataPath = dataPath;
    addonlib::LoadOptionValues(company);
    return company.OptionValues[option];
}

TEST_F(CliTest, SplitPostsThePairAndPrintsTheLogRow)
{
    createCompany();
    // Lower case as typed: the product box searches in upper case, and one match selects the product.
    const cli_testing::Run run = RunCommand(on({"split", "case12", "2"}));

    ASSERT_EQ(run.code, 0) << run.err;
    // The columns are the parent quantity, the parent text, the child quantity and the child text.
    // The child quantity is 2 x 12 = 24.
    EXPECT_EQ(run.out, "2\tCASE12 - Case of 12 widgets (12 x EACH)\t24\tEACH - Single widget\n");

    const std::vector<TranRow> posted = testing_support::Transactions(companyPath());
    // The order matters: the Adjustment Out comes first and the Adjustment In second, and the
    // checks below go by index.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].stockCode, QStringLiteral("CASE12"));
    EXPECT_EQ(posted[0].type, kAdjustmentOut);
    EXPECT_EQ(posted[0].quantity, 2);
    EXPECT_EQ(posted[0].costPrice, 6); // the package values stock taken out at its last purchase price
    EXPECT_EQ(posted[0].reference, QStringLiteral("SPLIT001"));
    EXPECT_EQ(posted[0].details, QStringLiteral("Split to create 24 EACH"));
    EXPECT_EQ(posted[1].stockCode, QStringLiteral("EACH"));
    EXPECT_EQ(posted[1].type, kAdjustmentIn);
    EXPECT_EQ(posted[1].quantity, 24);
    // Calculate new cost price is on by default: 2 x 6.00 spread over 24 units.
    EXPECT_EQ(posted[1].costPrice, 0.5);
    EXPECT_EQ(posted[1].reference, QStringLiteral("SPLIT001"));
    EXPECT_EQ(posted[1].details, QStringLiteral("Created by Splitting 2 CASE12"));
    // CASE12 starts with 10 and loses 2; EACH starts with 0 and gains 24.
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("CASE12")), 8);
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("EACH")), 24);

    // The sequence number is the program's option 6: the next split, of either, continues from it.
    ASSERT_EQ(RunCommand(on({"split", "BOX6", "1"})).code, 0);
    // The list keeps the earlier postings in front, so the pair of the second split stands at
    // indexes 2 and 3.
    const std::vector<TranRow> after = testing_support::Transactions(companyPath());
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].reference, QStringLiteral("SPLIT002"));
    // The option holds the last number used, not the next one: it is 2 once SPLIT002 has been
    // posted.
    EXPECT_EQ(StoredOption(companyPath(), addonlib::Option::SplitNumber), QStringLiteral("2"));
}

// A product text and a part of the message it must lead to. The part may be the full message, as
// in the first case, which pins the list of candidates and its order.
struct SelectionCase
{
    const char* name;
    const char* product;
    const char* errPart;
};

class SplitSelectionTest : public CliTest, public ::testing::WithParamInterface<SelectionCase>
{
};

// A product text that does not select exactly one product posts nothing and takes no sequence number.
TEST_P(SplitSelectionTest, PostsNothingAndExitsWithTwo)
{
    createCompany();
    // The quantity 1 is valid and in stock for the three products, so a refusal can come only from
    // the product text.
    const cli_testing::Run run = RunCommand(on({"split", GetParam().product, "1"}));

    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.errText().contains(QString::fromUtf8(GetParam().errPart))) << run.err;
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
    EXPECT_TRUE(StoredOption(companyPath(), addonlib::Option::SplitNumber).isEmpty());
}

// The search looks at the parent's code and description, not at the child. That is why "EACH"
// finds nothing although it stands in the printed text "(12 x EACH)". "BO" would match BOX6 alone,
// but with 2 characters against a minimum of 3 it is refused before it can select anything.
INSTANTIATE_TEST_SUITE_P(
    Cli, SplitSelectionTest,
    ::testing::Values(
        // Every candidate is listed, in table order.
        SelectionCase{"Ambiguous", "CASE",
                      "2 products match \"CASE\"; give a text that matches only one of them. Nothing was posted.\n"
                      "  CASE12 - Case of 12 widgets (12 x EACH)\n"
                      "  CASE24 - Case of 24 widgets (24 x EACH)\n"},
        SelectionCase{"AmbiguousByDescription", "WIDGETS", "2 products match \"WIDGETS\""},
        SelectionCase{"Unmatched", "PALLET", "No splittable product matches \"PALLET\""},
        // A child is not a splittable product.
        SelectionCase{"ChildCode", "EACH", "No splittable product matches \"EACH\""},
        SelectionCase{"ShorterThanTheMinimumLength", "BO", "shorter than the minimum search length of 3"}),
    [](const ::testing::TestParamInfo<SelectionCase>& param) { return std::string(param.param.name); });

// The exit code is part of the case because the reasons differ: 1 when a proper quantity is more
// than the stock, 2 when the text is not a quantity at all.
struct RefusedCase
{
    const char* name;
    const char* quantity;
    int exitCode;
    const char* errPart;
};

class SplitRefusedTest : public CliTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(SplitRefusedTest, PostsNothing)
{
    createCompany();
    const cli_testing::Run run = RunCommand(on({"split", "CASE12", GetParam().quantity}));

    EXPECT_EQ(run.code, GetParam().exitCode) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.errText().contains(QString::fromUtf8(GetParam().errPart))) << run.err;
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
    // CASE12 starts with 10, so the stock must still be 10 after the refusal.
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("CASE12")), 10);
}

// 11 is one more than the stock of 10, the smallest whole number that must fail. 10.4 is above the
// stock as well but must be reported as an invalid quantity, so the form of the text is checked
// before the stock level. "1e1" would be 10 if it were read as a number, which the stock could
// cover, and it is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cli, SplitRefusedTest,
    ::testing::Values(
        RefusedCase{"NotEnoughStock", "11", 1,
                    "stocksplit-cli: ERROR - Not Enough Stock.\n\nCurrent Stock Level for CASE12 is 10\n"},
        // Only digits make a quantity, in the window and here alike: what the leading-number rule reads out of these
        // is not what was typed, whatever the stock.
        RefusedCase{"FractionAboveTheStock", "10.4", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"Zero", "0", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"NotANumber", "abc", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"Fraction", "2.5", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"Negative", "-3", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"TrailingLetters", "2abc", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"InnerBlank", "1 2", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"DecimalComma", "1,5", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"Exponent", "1e1", 2, "ERROR - Invalid Quantity"},
        RefusedCase{"PlusSign", "+2", 2, "ERROR - Invalid Quantity"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

// A posting the accounts data's rules refuse is a refusal (exit 1) with a reason a person can act on, and a user name
// that could forge a line of what other users are shown is refused before anything is opened.
TEST_F(CliTest, RefusalsOfTheDataAndBadUserNamesSayWhyPlainly)
{
    createCompany();
    // Ten are in stock and one is asked for, so the negative price is the one thing that can make
    // the Adjustment Out fail.
    testing_support::SetStockField(companyPath(), QStringLiteral("CASE12"), QStringLiteral("LAST_PURCHASE_PRICE"),
                                   -1.5);
    const cli_testing::Run negative = RunCommand(on({"split", "CASE12", "1"}));
    EXPECT_EQ(negative.code, 1) << negative.err;
    EXPECT_TRUE(negative.errText().contains(QStringLiteral("stocksplit-cli: ERROR - Adjustment Out Failed")))
        << negative.err;
    EXPECT_TRUE(negative.errText().contains(QStringLiteral("below zero"))) << negative.err;
    // The word would come from the database's own error text, which must be put into plain words
    // before the user sees it.
    EXPECT_FALSE(negative.errText().contains(QStringLiteral("constraint"), Qt::CaseInsensitive)) << negative.err;
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());

    // Line feed, carriage return and tab could break or shift a printed row; the last name carries
    // the escape sequence that clears a terminal's screen. The exit code is 2, as for bad usage,
    // and not the 3 of a failed sign-in.
    for (const char* name : {"A\nB", "A\rB", "A\tB", "A\x1b[2JB"}) {
        const cli_testing::Run forged = RunCommand(on({"--user", name, "split", "CASE12", "1"}));
        EXPECT_EQ(forged.code, 2) << forged.err;
        EXPECT_TRUE(forged.errText().contains(QStringLiteral("control character"))) << forged.err;
    }
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
}

// A child the company data does not hold refuses the Adjustment In; the Adjustment Out is put back.
TEST_F(CliTest, SplitWhoseAdjustmentInIsRefusedIsReversedAndExitsWithOne)
{
    std::vector<testing_support::StockRow> rows = cli_testing::WidgetRows();
    // The split information names GHOST, and no such record is added, so the Adjustment Out can be
    // posted but the Adjustment In cannot.
    const testing_support::StockRow ghost = cli_testing::Stock(
        QStringLiteral("BOX-GHOST"), QStringLiteral("Box of ghosts"), QStringLiteral("6 x GHOST"), 4, 2);
    rows.push_back(ghost);
    createCompany(rows);

    const cli_testing::Run run = RunCommand(on({"split", "BOX-GHOST", "1"}));

    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("stocksplit-cli: ERROR - Adjustment In Failed"))) << run.err;
    const std::vector<TranRow> posted = testing_support::Transactions(companyPath());
    // The reversal is a posting of its own, not a deletion: the Adjustment Out stays and an
    // Adjustment In for the same parent follows it under the same reference. The stock goes from 4
    // to 3 and back to 4.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, kAdjustmentOut);
    EXPECT_EQ(posted[1].stockCode, QStringLiteral("BOX-GHOST"));
    EXPECT_EQ(posted[1].type, kAdjustmentIn);
    EXPECT_EQ(posted[1].reference, posted[0].reference);
    EXPECT_EQ(posted[1].details, QStringLiteral("Reverse previous AO due to AI failing"));
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("BOX-GHOST")), 4);
}

TEST_F(CliTest, SplitJsonHoldsTheMessagesTheLogAndTheStatus)
{
    createCompany();
    ASSERT_EQ(RunCommand(on({"options"})).code, 0); // stores the first-use defaults beforehand

    const cli_testing::Run done = RunCommand(on({"--json", "split", "CASE24", "1"}));
    ASSERT_EQ(done.code, 0) << done.err;
    // Compared as a whole, so a stray message or an extra key fails too. The quantities are
    // strings here, as in the printed row.
    EXPECT_EQ(
        done.json().object(),
        (QJsonObject{{QStringLiteral("messages"), QJsonArray()},
                     {QStringLiteral("log"),
                      QJsonArray{QJsonObject{
                          {QStringLiteral("qty"), QStringLiteral("1")},
                          {QStringLiteral("from_product"), QStringLiteral("CASE24 - Case of 24 widgets (24 x EACH)")},
                          {QStringLiteral("child_qty"), QStringLiteral("24")},
                          {QStringLiteral("to_product"), QStringLiteral("EACH - Single widget")}}}},
                     {QStringLiteral("status"), QStringLiteral("There are 3 Splittable Products")}}))
        << done.out;

    // The split above took 1 of the 5 in stock, so 4 are left. Asking for 6 is refused, and the
    // message must give the present level of 4.
    const cli_testing::Run refused = RunCommand(on({"--json", "split", "CASE24", "6"}));
    EXPECT_EQ(refused.code, 1);
    // A refused split still prints its JSON object, so a script can read the reason from standard
    // output and need not parse the error text.
    const QJsonObject object = refused.json().object();
    EXPECT_EQ(object.value(QStringLiteral("log")).toArray(), QJsonArray());
    // The message keeps its CR LF line ends in JSON, while the plain error output of the same
    // message uses LF alone.
    EXPECT_EQ(object.value(QStringLiteral("messages")).toArray(),
              (QJsonArray{
                  QJsonObject{{QStringLiteral("title"), QStringLiteral("Stock Split Error")},
                              {QStringLiteral("text"),
                               QStringLiteral("ERROR - Not Enough Stock.\r\n\r\nCurrent Stock Level for CASE24 is 4")},
                              {QStringLiteral("icon"), QStringLiteral("exclamation")}}}))
        << refused.out;
}

} // namespace
