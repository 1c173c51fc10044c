#include "cli_testing.h"

#include "addonlib/addon_state.h"
#include "addonlib/settings.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;
using testing_support::StockRow;
using testing_support::TranRow;

// A negative inStock is what makes a product short. The texts are read as Latin-1, one byte to a
// character.
StockRow Row(const char* code, const char* splitInfo, double inStock)
{
    return cli_testing::Stock(QString::fromLatin1(code), QStringLiteral("Item ") + QString::fromLatin1(code),
                              QString::fromLatin1(splitInfo), inStock, 1);
}

// A row of the plan, with the child's level before and after its split, and for a step of a chain the plan row
// (from 1) of the split it feeds.
QJsonObject Planned(const char* parent, int parentQty, const char* child, int childQty, int before, int after,
                    std::optional<int> via = std::nullopt)
{
    return QJsonObject{{QStringLiteral("parent"), QString::fromLatin1(parent)},
                       {QStringLiteral("parent_qty"), parentQty},
                       {QStringLiteral("child"), QString::fromLatin1(child)},
                       {QStringLiteral("child_qty"), childQty},
                       {QStringLiteral("child_level_before"), before},
                       {QStringLiteral("child_level_after"), after},
                       {QStringLiteral("via"), via ? QJsonValue(*via) : QJsonValue(QJsonValue::Null)}};
}

// The plan as postings can show it: without the levels and the chains.
QJsonArray WithoutLevels(const QJsonArray& plan)
{
    QJsonArray rows;
    for (const QJsonValue& row : plan) {
        QJsonObject object = row.toObject();
        object.remove(QStringLiteral("child_level_before"));
        object.remove(QStringLiteral("child_level_after"));
        object.remove(QStringLiteral("via"));
        rows.append(object);
    }
    return rows;
}

// What the postings of a run did, pair by pair, in the plan's shape.
QJsonArray PostedPairs(const std::vector<TranRow>& posted)
{
    QJsonArray pairs;
    // Testing i + 1 against the size also works for an empty list, where size() - 1 would wrap
    // around. A run with nothing to split gives an empty array.
    for (std::size_t i = 0; i + 1 < posted.size(); i += 2) {
        // Type 2 is the parent's posting and type 1 the child's; the reference they share ties
        // them together.
        EXPECT_EQ(posted[i].type, 2);
        EXPECT_EQ(posted[i + 1].type, 1);
        EXPECT_EQ(posted[i].reference, posted[i + 1].reference);
        pairs.append(QJsonObject{{QStringLiteral("parent"), posted[i].stockCode},
                                 {QStringLiteral("parent_qty"), static_cast<int>(posted[i].quantity)},
                                 {QStringLiteral("child"), posted[i + 1].stockCode},
                                 {QStringLiteral("child_qty"), static_cast<int>(posted[i + 1].quantity)}});
    }
    return pairs;
}

struct PlanCase
{
    const char* name;
    std::vector<StockRow> rows;
    QJsonArray plan;
    bool chains = false; // Split through chains set
};

// WithParamInterface only adds the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one CliTest already has.
class AutoSplitPlanTest : public CliTest, public ::testing::WithParamInterface<PlanCase>
{
};

// The dry run's plan is what the run then posts, the effects of earlier rows on later ones included.
TEST_P(AutoSplitPlanTest, DryRunPlanIsWhatTheRunPosts)
{
    createCompany(GetParam().rows);
    if (GetParam().chains) {
        ASSERT_EQ(RunCommand(on({"options", "chains=Y"})).code, 0);
    }

    const cli_testing::Run dry = RunCommand(on({"--json", "auto-split", "--dry-run"}));
    ASSERT_EQ(dry.code, 0) << dry.err;
    const QJsonObject planned = dry.json().object();
    EXPECT_EQ(planned.value(QStringLiteral("plan")).toArray(), GetParam().plan) << dry.out;
    EXPECT_EQ(planned.value(QStringLiteral("count")).toInt(), GetParam().plan.size());
    EXPECT_EQ(planned.value(QStringLiteral("log")).toArray(), QJsonArray());
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());

    const cli_testing::Run run = RunCommand(on({"--json", "auto-split", "--yes"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const QJsonObject done = run.json().object();
    EXPECT_FALSE(done.contains(QStringLiteral("plan")));
    EXPECT_EQ(done.value(QStringLiteral("count")).toInt(), GetParam().plan.size());
    EXPECT_EQ(PostedPairs(testing_support::Transactions(companyPath())), WithoutLevels(GetParam().plan));

    // The log, in posting order, names the same pairs by code.
    const QJsonArray log = done.value(QStringLiteral("log")).toArray();
    ASSERT_EQ(log.size(), GetParam().plan.size());
    for (qsizetype i = 0; i < log.size(); ++i) {
        const QJsonObject row = log.at(i).toObject();
        const QJsonObject plan = GetParam().plan.at(i).toObject();
        EXPECT_EQ(row.value(QStringLiteral("from_product")), plan.value(QStringLiteral("parent")));
        EXPECT_EQ(row.value(QStringLiteral("to_product")), plan.value(QStringLiteral("child")));
        EXPECT_EQ(row.value(QStringLiteral("qty")).toString().toInt(),
                  plan.value(QStringLiteral("parent_qty")).toInt());
        EXPECT_EQ(row.value(QStringLiteral("child_qty")).toString().toInt(),
                  plan.value(QStringLiteral("child_qty")).toInt());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, AutoSplitPlanTest,
    ::testing::Values(
        // 200 short: the first parent gives all it has (10 x 12), the second tops up the 80 still short.
        PlanCase{"TwoParentsOfOneChild",
                 {Row("CASE12", "12 x EACH", 10), Row("CASE24", "24 x EACH", 5), Row("EACH", "", -200)},
                 {Planned("CASE12", 10, "EACH", 120, -200, -80), Planned("CASE24", 4, "EACH", 96, -80, 16)}},
        // The pallet's split first brings the case into stock; only then can the case be split.
        PlanCase{"Chain",
                 {Row("PALLET", "4 x CASE", 1), Row("CASE", "12 x EACH", -2), Row("EACH", "", -30)},
                 {Planned("PALLET", 1, "CASE", 4, -2, 2), Planned("CASE", 2, "EACH", 24, -30, -6)}},
        PlanCase{"NothingShort", {Row("CASE12", "12 x EACH", 10), Row("EACH", "", 0)}, {}},
        // Through chains: with no case in stock a pallet is split first, then the case; a box with too few is
        // filled from a crate first. Each step feeds the split after it.
        PlanCase{"ThroughChains",
                 {Row("CASE", "12 x EACH", 0), Row("EACH", "", -5), Row("PALLET", "40 x CASE", 2),
                  Row("BOX", "6 x UNIT", 1), Row("CRATE", "10 x BOX", 1), Row("UNIT", "", -20)},
                 {Planned("PALLET", 1, "CASE", 40, 0, 40, 2), Planned("CASE", 1, "EACH", 12, -5, 7),
                  Planned("CRATE", 1, "BOX", 10, 1, 11, 4), Planned("BOX", 4, "UNIT", 24, -20, 4)},
                 true},
        // The same company without the option: only what the rows' own parents hold.
        PlanCase{"SameCompanyWithoutChains",
                 {Row("CASE", "12 x EACH", 0), Row("EACH", "", -5), Row("PALLET", "40 x CASE", 2),
                  Row("BOX", "6 x UNIT", 1), Row("CRATE", "10 x BOX", 1), Row("UNIT", "", -20)},
                 {Planned("BOX", 1, "UNIT", 6, -20, -14)}}),
    [](const ::testing::TestParamInfo<PlanCase>& param) { return std::string(param.param.name); });

// --yes has answered the question and a dry run asks none: neither prints it, nor keeps it among the messages.
TEST_F(CliTest, AutoSplitPrintsTheLogRowsAndTheCountWithoutTheQuestion)
{
    // EACH is short by 13, which takes 2 cases of 12; GADGET is short by 1, which takes a whole
    // box of 6.
    createCompany(
        {Row("CASE12", "12 x EACH", 10), Row("BOX6", "6 x GADGET", 3), Row("EACH", "", -13), Row("GADGET", "", -1)});
    const cli_testing::Run dry = RunCommand(on({"--json", "auto-split", "--dry-run"}));
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_FALSE(dry.errText().contains(QStringLiteral("Are you sure"))) << dry.err;
    for (const QJsonValue& message : dry.json().object().value(QStringLiteral("messages")).toArray())
        EXPECT_NE(message.toObject().value(QStringLiteral("icon")), QStringLiteral("question")) << dry.out;

    // Without --json the pairs go to standard output as tab-separated lines, in the order parent
    // quantity, parent, child quantity, child, and the count goes to standard error.
    const cli_testing::Run run = RunCommand(on({"auto-split", "--yes"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "2\tCASE12\t24\tEACH\n1\tBOX6\t6\tGADGET\n");
    EXPECT_FALSE(run.errText().contains(QStringLiteral("Are you sure"))) << run.err;
    EXPECT_EQ(run.errText(), QStringLiteral("2 Products were split\n"));
}

// The refusal exits with 2 and writes nothing to standard output, unlike a No at a terminal, which
// exits with 0 in the next test.
TEST_F(CliTest, AutoSplitWithoutYesIsRefusedWhenNoOneIsAtATerminal)
{
    createCompany({Row("CASE12", "12 x EACH", 10), Row("EACH", "", -5)});
    // Even an answer waiting on standard input is not taken as a confirmation.
    const cli_testing::Run run = RunCommand(on({"auto-split"}), "y\n");

    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("Give --yes"))) << run.err;
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
}

// Both runs use one company, and the declined one comes first: it must leave EACH at -5 for the
// confirmed run to have something to split.
TEST_F(CliTest, AutoSplitAsksOnATerminal)
{
    createCompany({Row("CASE12", "12 x EACH", 10), Row("EACH", "", -5)});
    const cli_testing::Terminal terminal{true, {}};

    // An empty line takes the default of [y/N], which is no.
    const cli_testing::Run declined = RunCommand(on({"auto-split"}), "\n", terminal);
    EXPECT_EQ(declined.code, 0);
    EXPECT_TRUE(declined.errText().contains(
        QStringLiteral("Auto Split: Are you sure that you want to run the Auto Split routine ?\n\n"
                       "This routine will find all products that have a negative stock level\n"
                       "and attempt to split enough parent stock to\n"
                       "bring their stock levels back up to zero or a positive amount.\n")))
        << declined.err;
    EXPECT_TRUE(declined.errText().contains(QStringLiteral("[y/N]"))) << declined.err;
    EXPECT_TRUE(declined.errText().contains(QStringLiteral("Auto Split was not run."))) << declined.err;
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());

    const cli_testing::Run confirmed = RunCommand(on({"auto-split"}), "y\n", terminal);
    EXPECT_EQ(confirmed.code, 0) << confirmed.err;
    // Five short still takes a whole case of 12, posted as one out and one in.
    EXPECT_EQ(confirmed.out, "1\tCASE12\t12\tEACH\n");
    EXPECT_EQ(testing_support::Transactions(companyPath()).size(), 2u);
}

// Through chains the text plan indents each step two blanks a level above the row it serves, the question has its
// one more line, and a cheese of 1.5 kg a wheel is split only in whole kilograms and named when it cannot be.
TEST_F(CliTest, AutoSplitThroughChainsIndentsTheStepsAndSaysSoInTheQuestion)
{
    createCompany({Row("CASE", "12 x EACH", 0), Row("EACH", "", -5), Row("PALLET", "40 x CASE", 2),
                   Row("WHEEL", "1.5 x KG", 1), Row("KG", "", -1)});
    ASSERT_EQ(RunCommand(on({"options", "chains=Y"})).code, 0);

    const cli_testing::Run dry = RunCommand(on({"auto-split", "--dry-run"}));
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out, "  PALLET\t1\tCASE\t40\nCASE\t1\tEACH\t12\n");
    EXPECT_TRUE(dry.errText().contains(QStringLiteral(
        "2 Products would be split; passed over (no whole quantity in stock splits into whole units): WHEEL")))
        << dry.err;

    const cli_testing::Run declined = RunCommand(on({"auto-split"}), "\n", cli_testing::Terminal{true, {}});
    EXPECT_TRUE(
        declined.errText().contains(QStringLiteral("bring their stock levels back up to zero or a positive amount.\n"
                                                   "Parents that are short are first split from their own parents.\n")))
        << declined.err;
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
}

// A refused posting stops the run and exits with 1; the splits before it stay posted.
TEST_F(CliTest, AutoSplitStopsAtARefusedPostingAndExitsWithOne)
{
    StockRow inactive = Row("OLD", "", -5);
    inactive.inactive = QStringLiteral("Y");
    createCompany({Row("CASE12", "12 x EACH", 10), Row("CASE-OLD", "5 x OLD", 2), Row("BOX6", "6 x GADGET", 3),
                   Row("EACH", "", -1), inactive, Row("GADGET", "", -1)});

    const cli_testing::Run run = RunCommand(on({"--json", "auto-split", "--yes"}));

    EXPECT_EQ(run.code, 1) << run.err;
    const QJsonObject object = run.json().object();
    // The count is of the pairs posted: the refused one split nothing.
    EXPECT_EQ(object.value(QStringLiteral("count")).toInt(), 1);
    EXPECT_EQ(object.value(QStringLiteral("status")).toString(), QStringLiteral("1 Product was split"));
    EXPECT_EQ(object.value(QStringLiteral("log")).toArray().size(), 1);
    const QJsonArray messages = object.value(QStringLiteral("messages")).toArray();
    ASSERT_FALSE(messages.isEmpty());
    const QJsonObject last = messages.last().toObject();
    EXPECT_EQ(last.value(QStringLiteral("title")).toString(), QStringLiteral("Stock Split Error"));
    EXPECT_TRUE(
        last.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("ERROR - Adjustment In Failed")));
    EXPECT_EQ(last.value(QStringLiteral("icon")).toString(), QStringLiteral("critical"));
    // CASE12's pair, then CASE-OLD's Adjustment Out and its reversal; BOX6 is never reached.
    const std::vector<TranRow> posted = testing_support::Transactions(companyPath());
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[3].details, QStringLiteral("Reverse previous AO due to AI failing"));
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("GADGET")), -1);
}

} // namespace
