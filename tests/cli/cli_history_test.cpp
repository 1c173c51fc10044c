// stocksplit-cli history and undo on the real store, and an undo killed between its postings in a real process.

#include "cli_testing.h"

#include "support/cli_process.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "split/fault_points.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;
using testing_support::TranRow;

// The day as history writes it in its JSON, text and CSV forms and as --since takes it, such as
// 2026-03-14.
QString Today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The same day as the import form, the undo's question and the undo's posting details write it,
// such as 14/03/2026.
QString TodayDayFirst()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Starts every test from three splits, which make six postings. A pair is known by the number of
// its first posting, so the pairs are 1, 3 and 5, and the next pair posted is 7 with the reference
// SPLIT004. The tests rely on these numbers, so a split added, dropped or moved in SetUp shifts
// what they expect.
class CliHistoryTest : public CliTest
{
protected:
    void SetUp() override
    {
        createCompany();
        // GADGET cannot take stock in: BOX6's split is reversed.
        testing_support::SetStockField(companyPath(), QStringLiteral("GADGET"), QStringLiteral("INACTIVE"),
                                       QStringLiteral("Y"));
        ASSERT_EQ(RunCommand(on({"split", "CASE12", "2"})).code, 0); // pair 1, SPLIT001
        // The exit code is 1, yet the split still takes a reference and two postings: BOX6 goes
        // out and, as GADGET refuses its stock, comes back in. That is why the next pair is 5 and
        // not 4.
        ASSERT_EQ(RunCommand(on({"split", "BOX6", "1"})).code, 1);   // pair 3, SPLIT002, reversed
        ASSERT_EQ(RunCommand(on({"split", "CASE24", "1"})).code, 0); // pair 5, SPLIT003
    }

    // A posting made as another program makes it.
    void post(const QString& code, int type, double quantity, const QString& reference, const QString& details)
    {
        // Writes to the store directly, not through the split command, so the caller can choose
        // any reference, even one already used. One call makes one posting; a pair takes two
        // calls, type 2 for the stock going out and then type 1 for the stock coming in.
        accounts::CompanyStore store(companyPath());
        auto posting = store.createWorkSpace(QString())->CreateStockPost();
        posting->Header().SetValue(QStringLiteral("STOCK_CODE"), code);
        accounts::FieldSet& item = posting->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), code);
        item.SetValue(QStringLiteral("TYPE"), type);
        item.SetValue(QStringLiteral("QUANTITY"), quantity);
        item.SetValue(QStringLiteral("REFERENCE"), reference);
        item.SetValue(QStringLiteral("DETAILS"), details);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(posting->Update()) << posting->LastError().toStdString();
    }

    // Gives the pair numbers in the order history prints them, so comparing the result checks the
    // order as well as the filter. The exit code must be 0 even when nothing matches. It is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<qint64> pairsListed(const std::vector<std::string>& filter)
    {
        std::vector<std::string> arguments{"--json", "history"};
        arguments.insert(arguments.end(), filter.begin(), filter.end());
        const cli_testing::Run run = RunCommand(on(arguments));
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<qint64> pairs;
        for (const QJsonValue& pair : run.json().array())
            pairs.push_back(pair.toObject().value(QStringLiteral("pair")).toInteger());
        return pairs;
    }
};

TEST_F(CliHistoryTest, JsonListsEveryPairNewestFirstWithNumbersAndNulls)
{
    // Undoing pair 1 gives the list all three states: done, reversed and undone.
    ASSERT_EQ(RunCommand(on({"undo", "1", "--yes"})).code, 0); // pair 7, SPLIT004
    const cli_testing::Run run = RunCommand(on({"history", "--json"}));
    ASSERT_EQ(run.code, 0) << run.err;
    // The count goes to standard error, which leaves standard output as pure JSON for a script to
    // parse.
    EXPECT_TRUE(run.errText().endsWith(QStringLiteral("4 split pairs\n"))) << run.err;
    const QJsonArray pairs = run.json().array();
    ASSERT_EQ(pairs.size(), 4) << run.out;

    // Builds the whole expected object, so a missing, extra or renamed key fails the comparison as
    // a wrong value does. The fields that can be null are taken as QJsonValue, since a plain
    // number or string could not hold null.
    const auto object = [](qint64 pair, const char* reference, const char* parent, double parentQty, QJsonValue child,
                           QJsonValue childQty, QJsonValue cost, const char* state, QJsonValue undoneBy) {
        return QJsonObject{{QStringLiteral("pair"), pair},
                           {QStringLiteral("reference"), QString::fromLatin1(reference)},
                           {QStringLiteral("date"), Today()},
                           {QStringLiteral("parent"), QString::fromLatin1(parent)},
                           {QStringLiteral("parent_qty"), parentQty},
                           {QStringLiteral("child"), child},
                           {QStringLiteral("child_qty"), childQty},
                           {QStringLiteral("cost_price"), cost},
                           {QStringLiteral("state"), QString::fromLatin1(state)},
                           {QStringLiteral("undone_by"), undoneBy}};
    };
    const QJsonValue null(QJsonValue::Null);
    // The undo is a pair of its own with the sides swapped: 24 EACH at 0.5 are worth 12, which
    // over 2 CASE12 makes a cost of 6 each.
    EXPECT_EQ(pairs[0].toObject(), object(7, "SPLIT004", "EACH", 24, QStringLiteral("CASE12"), 2, 6, "done", null));
    EXPECT_EQ(pairs[1].toObject(), object(5, "SPLIT003", "CASE24", 1, QStringLiteral("EACH"), 24, 0.46, "done", null));
    // GADGET never received its stock, so the child, its quantity and its cost are null, not empty
    // text or zero.
    EXPECT_EQ(pairs[2].toObject(), object(3, "SPLIT002", "BOX6", 1, null, null, null, "reversed", null));
    EXPECT_EQ(pairs[3].toObject(), object(1, "SPLIT001", "CASE12", 2, QStringLiteral("EACH"), 24, 0.5, "undone", 7));
    // The option before the command gives the same.
    EXPECT_EQ(RunCommand(on({"--json", "history"})).out, run.out);
}

TEST_F(CliHistoryTest, TheFiltersKeepThePairsThatMeetThemAll)
{
    EXPECT_EQ(pairsListed({}), (std::vector<qint64>{5, 3, 1}));
    // The reference is matched whatever its case.
    EXPECT_EQ(pairsListed({"--reference", "split002"}), (std::vector<qint64>{3}));
    // A product matches as parent or as child: EACH is the child of pairs 5 and 1, and the next
    // line finds CASE12 as a parent.
    EXPECT_EQ(pairsListed({"--product", "each"}), (std::vector<qint64>{5, 1}));
    EXPECT_EQ(pairsListed({"--product", "CASE12"}), (std::vector<qint64>{1}));
    EXPECT_EQ(pairsListed({"--product", "GADGET"}), (std::vector<qint64>{})); // its Adjustment In never came
    // The day given is itself included; from tomorrow on there is nothing, which is an empty list
    // and not an error.
    EXPECT_EQ(pairsListed({"--since", Today().toStdString()}), (std::vector<qint64>{5, 3, 1}));
    EXPECT_EQ(pairsListed({"--since", QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString()}),
              (std::vector<qint64>{}));
    // The product alone would keep 5 and 1; the reference then leaves only 1.
    EXPECT_EQ(pairsListed({"--product", "EACH", "--reference", "SPLIT001", "--since", "2020-01-01"}),
              (std::vector<qint64>{1}));
}

TEST_F(CliHistoryTest, TheTextCsvAndImportFormsWriteTheSamePairs)
{
    const cli_testing::Run text = RunCommand(on({"history", "--reference", "SPLIT001"}));
    ASSERT_EQ(text.code, 0) << text.err;
    // The last column, undone_by, is empty for a pair not undone, but its tab is still written, so
    // each row keeps ten columns.
    EXPECT_EQ(text.outText(), QStringLiteral("1\tSPLIT001\t%1\tCASE12\t2\tEACH\t24\t0.5\tdone\t\n").arg(Today()));

    // What is null in JSON becomes an empty field here, hence the run of commas after BOX6's
    // quantity of 1.
    const cli_testing::Run csv = RunCommand(on({"history", "--format", "csv", "--product", "BOX6"}));
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(csv.outText(),
              QStringLiteral("pair,reference,date,parent,parent_qty,child,child_qty,cost_price,state,undone_by\r\n"
                             "3,SPLIT002,%1,BOX6,1,,,,reversed,\r\n")
                  .arg(Today()));

    // The import form writes a line for each posting, not for each pair, so the reversed split
    // shows both its AO and the AI that put BOX6 back. The format's name is taken in capitals too.
    const cli_testing::Run import = RunCommand(on({"history", "--format", "IMPORT", "--reference", "SPLIT002"}));
    ASSERT_EQ(import.code, 0) << import.err;
    EXPECT_EQ(import.outText(), QStringLiteral("AO,BOX6,%1,SPLIT002,Split to create 6 GADGET,1,,\r\n"
                                               "AI,BOX6,%1,SPLIT002,Reverse previous AO due to AI failing,1,3.00,\r\n")
                                    .arg(TodayDayFirst()));
}

// One refused command. In the cases below, code 2 means the command was wrongly given or names no
// single pair, and 1 means the pair was found but its state forbids the undo.
struct BadCase
{
    const char* name;
    std::vector<std::string> arguments;
    int code;
    const char* errPart;
};

class CliHistoryUsageTest : public CliHistoryTest, public ::testing::WithParamInterface<BadCase>
{
};

// SetUp runs again for each case, so each starts from the same ledger: six postings, four more
// from the loop as pairs 7 and 9, and two from the undo of pair 5, twelve in all.
TEST_P(CliHistoryUsageTest, IsRefusedWithoutPostingAnything)
{
    // References come round again after 999 pairs: two done pairs of SPLIT050.
    for (int round = 0; round < 2; ++round) {
        post(QStringLiteral("CASE12"), 2, 1, QStringLiteral("SPLIT050"), QStringLiteral("Split to create 12 EACH"));
        post(QStringLiteral("EACH"), 1, 12, QStringLiteral("SPLIT050"),
             QStringLiteral("Created by Splitting 1 CASE12"));
    }
    ASSERT_EQ(RunCommand(on({"undo", "5", "--yes"})).code, 0);
    // Counted after the preparations, so that any further posting can only come from the refused
    // command.
    const std::size_t postings = testing_support::Transactions(companyPath()).size();

    const cli_testing::Run run = RunCommand(on(GetParam().arguments));
    EXPECT_EQ(run.code, GetParam().code) << run.err;
    EXPECT_TRUE(run.errText().contains(QString::fromUtf8(GetParam().errPart))) << run.err;
    EXPECT_EQ(testing_support::Transactions(companyPath()).size(), postings);
}

// SinceNoSuchDay has the right form but names a day that February lacks, so the form alone is not
// enough. UndoWithoutConfirmation names a pair that could be undone; only the missing --yes stops
// it.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliHistoryUsageTest,
    ::testing::Values(
        BadCase{"SinceNotADay", {"history", "--since", "14/03/2026"}, 2, "--since wants a day as YYYY-MM-DD"},
        BadCase{"SinceNoSuchDay", {"history", "--since", "2026-02-30"}, 2, "--since wants a day as YYYY-MM-DD"},
        BadCase{"JsonAndFormat", {"history", "--json", "--format", "csv"}, 2, "give one of them"},
        BadCase{"UnknownFormat", {"history", "--format", "xml"}, 2, "--format"},
        BadCase{"UndoWithoutPair", {"undo"}, 2, "PAIR"},
        BadCase{"UndoOfAWord", {"undo", "CASE12", "--yes"}, 2, "\"CASE12\" names no split pair"},
        BadCase{"UndoOfNoSuchPair", {"undo", "99", "--yes"}, 2, "There is no split pair 99"},
        BadCase{
            "UndoOfAReferenceNoPairHas", {"undo", "SPLIT999", "--yes"}, 2, "No split pair has the reference SPLIT999"},
        BadCase{"UndoOfAReferenceTwoDonePairsHave",
                {"undo", "split050", "--yes"},
                2,
                "SPLIT050 names 2 split pairs that could be undone"},
        BadCase{"UndoOfAReversedPair", {"undo", "SPLIT002", "--yes"}, 1, "was reversed when it was posted"},
        BadCase{"UndoOfAnUndonePair", {"undo", "5", "--yes"}, 1, "has already been undone by pair"},
        BadCase{"UndoWithoutConfirmation", {"undo", "1"}, 2, "Give --yes to undo it without asking"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CliHistoryTest, UndoByReferencePostsTheOppositePairAndPrintsItsLogRow)
{
    const cli_testing::Run run = RunCommand(on({"undo", "split001", "--yes"}));
    ASSERT_EQ(run.code, 0) << run.err;
    // The row reads from quantity, from product, to quantity, to product: the 24 EACH go back into
    // 2 CASE12.
    EXPECT_EQ(run.out, "24\tEACH\t2\tCASE12\n");
    // --yes has answered the question, so it is not printed.
    EXPECT_FALSE(run.errText().contains(QStringLiteral("Are you sure"))) << run.err;
    EXPECT_TRUE(run.errText().endsWith(QStringLiteral("SPLIT001 was undone by SPLIT004\n"))) << run.err;
    const std::vector<TranRow> posted = testing_support::Transactions(companyPath());
    // Six postings from SetUp and two from the undo, so indexes 6 and 7 are the undo's stock out
    // and stock in.
    ASSERT_EQ(posted.size(), 8u);
    EXPECT_EQ(posted[6].stockCode, QStringLiteral("EACH"));
    EXPECT_EQ(posted[6].reference, QStringLiteral("SPLIT004"));
    EXPECT_EQ(posted[7].stockCode, QStringLiteral("CASE12"));
    EXPECT_EQ(posted[7].costPrice, 6.0);
    // The details name the undone pair by reference, day and pair number, as a reference alone can
    // belong to more than one pair.
    EXPECT_TRUE(
        posted[7].details.startsWith(QStringLiteral("Undo of SPLIT001 ") + TodayDayFirst() + QStringLiteral(" pair ")))
        << posted[7].details.toStdString();

    // With --json the log row and the closing status line come together in one object. This second
    // undo takes the next reference, SPLIT005.
    const cli_testing::Run json = RunCommand(on({"--json", "undo", "5", "--yes"}));
    ASSERT_EQ(json.code, 0) << json.err;
    const QJsonObject result = json.json().object();
    EXPECT_EQ(result.value(QStringLiteral("log")).toArray().at(0).toObject().value(QStringLiteral("from_product")),
              QStringLiteral("EACH"));
    EXPECT_EQ(result.value(QStringLiteral("status")).toString(), QStringLiteral("SPLIT003 was undone by SPLIT005"));
}

TEST_F(CliHistoryTest, AtATerminalTheUndoAsksAndOnlyYesUndoes)
{
    const cli_testing::Terminal terminal{true, {}};
    // Declining is a normal end, so the code is 0 and the ledger keeps its six postings.
    const cli_testing::Run declined = RunCommand(on({"undo", "1"}), "n\n", terminal);
    EXPECT_EQ(declined.code, 0) << declined.err;
    EXPECT_TRUE(declined.errText().contains(
        QStringLiteral("Undo Split: Are you sure that you want to undo SPLIT001 of %1 (pair 1) ?")
            .arg(TodayDayFirst())))
        << declined.err;
    // The typed answer is not part of the captured output, so the reply follows the prompt on the
    // same line.
    EXPECT_TRUE(declined.errText().contains(QStringLiteral("Undo it now? [y/N] The split was not undone.")))
        << declined.err;
    EXPECT_EQ(testing_support::Transactions(companyPath()).size(), 6u);

    // The earlier refusal left pair 1 as it was, so the same command can still undo it.
    const cli_testing::Run accepted = RunCommand(on({"undo", "1"}), "yes\n", terminal);
    EXPECT_EQ(accepted.code, 0) << accepted.err;
    EXPECT_EQ(testing_support::Transactions(companyPath()).size(), 8u);
}

// A real process, stopped dead between the postings of its undo; the next command finishes the undo at its price.
TEST_F(CliHistoryTest, AnUndoKilledAfterItsAdjustmentOutIsFinishedByTheRecovery)
{
    if (!split::FaultInjectionBuilt())
        GTEST_SKIP() << "this build has no fault-injection points (STOCKSPLIT_FAULT_INJECTION)";
    // The product's price is changed to 9 before the undo, so the 6.0 expected at the end can't
    // have come from the product's current price.
    testing_support::SetStockField(companyPath(), QStringLiteral("CASE12"), QStringLiteral("LAST_PURCHASE_PRICE"), 9.0);
    const testing_support::ProcessRun killed =
        testing_support::RunCli(companyPath(), {QStringLiteral("undo"), QStringLiteral("1"), QStringLiteral("--yes")},
                                {{QStringLiteral("STOCKSPLIT_KILL_AT"), QStringLiteral("after-ao")}});
    ASSERT_TRUE(killed.killed) << killed.err.toStdString();
    // Only the 24 EACH have gone out; the 2 CASE12 have not yet come back.
    ASSERT_EQ(testing_support::Transactions(companyPath()).size(), 7u);
    // History already lists the half-posted pair, and listing it does not finish it: the eighth
    // posting comes only from the recovery.
    EXPECT_EQ(pairsListed({"--reference", "SPLIT004"}).size(), 1u);

    const testing_support::ProcessRun recovered = testing_support::RunCli(companyPath(), {QStringLiteral("recover")});
    EXPECT_EQ(recovered.exitCode, 0) << recovered.err.toStdString();
    const std::vector<TranRow> posted = testing_support::Transactions(companyPath());
    // Exactly one posting is added, the missing stock in, under the reference the killed undo had
    // already taken, so both halves form one pair.
    ASSERT_EQ(posted.size(), 8u);
    EXPECT_EQ(posted[7].stockCode, QStringLiteral("CASE12"));
    EXPECT_EQ(posted[7].quantity, 2.0);
    EXPECT_EQ(posted[7].costPrice, 6.0);
    EXPECT_EQ(posted[7].reference, QStringLiteral("SPLIT004"));
    const cli_testing::Run listed = RunCommand(on({"history", "--reference", "SPLIT001"}));
    // Pair 1 is linked to 7, the number of the posting made before the kill.
    EXPECT_TRUE(listed.outText().contains(QStringLiteral("\tundone\t7\n"))) << listed.out;
}

} // namespace
