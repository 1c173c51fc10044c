// Real stocksplit-cli processes killed in the middle of Auto Split, and several working on one company at once, as
// one user and as several users on several computers: the ledger keeps every pair whole, every reference to one pair
// and every level equal to its postings.

#include "support/cli_process.h"
#include "support/ledger_check.h"
#include "support/test_environment.h"

#include "split/fault_points.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>
#include <set>

using namespace std::chrono_literals;
using testing_support::CheckLedger;
using testing_support::CompanyUser;
using testing_support::LedgerCheck;
using testing_support::ProcessRun;
using testing_support::RunCli;

namespace {

constexpr int kChildren = 40;
// Enough short children that a run lasts a few hundred milliseconds, so a kill at a random moment lands inside it.
constexpr int kManyChildren = 150;

std::string Told(const ProcessRun& run)
{
    return "exit " + std::to_string(run.exitCode) + (run.killed ? " (killed)" : "") + "\nstdout:\n" +
           run.out.toStdString() + "\nstderr:\n" + run.err.toStdString();
}

std::string Problems(const LedgerCheck& check)
{
    return check.problems.join(QStringLiteral("\n")).toStdString();
}

class KillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!split::FaultInjectionBuilt())
            GTEST_SKIP() << "this build has no fault-injection points (STOCKSPLIT_FAULT_INJECTION)";
    }

    void makeCompany(bool refusingLast, int children = kChildren)
    {
        testing_support::CreateShortCompany(company, children, refusingLast);
        opening = testing_support::Levels(company);
        m_children = children;
    }

    // Recovers what the killed run left, as the next command would, and checks the ledger.
    void recoverAndCheck()
    {
        const ProcessRun recovered = RunCli(company, {QStringLiteral("recover")});
        EXPECT_EQ(recovered.exitCode, 0) << Told(recovered);
        const LedgerCheck check = CheckLedger(company, opening);
        EXPECT_TRUE(check.sound()) << Problems(check);
    }

    // A run to the end tops up every child that can be.
    void finishAndCheck()
    {
        const ProcessRun finished = RunCli(company, {QStringLiteral("auto-split"), QStringLiteral("--yes")});
        EXPECT_FALSE(finished.killed) << Told(finished);
        EXPECT_EQ(testing_support::ShortChildren(company, m_children), 0) << Told(finished);
        const LedgerCheck check = CheckLedger(company, opening);
        EXPECT_TRUE(check.sound()) << Problems(check);
    }

    testing_support::TestEnvironment env;
    QString company = env.path(QStringLiteral("company"));
    std::map<QString, double> opening;

private:
    int m_children = kChildren;
};

struct KillPointCase
{
    const char* name;
    const char* killAt;
    bool refusingFirst; // the refused Adjustment In comes first, so its point is reached
};

class KillAtPointTest : public KillTest, public ::testing::WithParamInterface<KillPointCase>
{
};

TEST_P(KillAtPointTest, AKilledRunLeavesNothingTheRecoveryCannotFinish)
{
    const KillPointCase& c = GetParam();
    if (c.refusingFirst) {
        // The withdrawn child's parent first in the list: the run's first pair has its Adjustment In refused.
        testing_support::CreateCompany(company, {});
        testing_support::StockRow parent;
        parent.code = QStringLiteral("PX");
        parent.custom1 = QStringLiteral("12 x CX");
        parent.qtyInStock = 50;
        testing_support::StockRow child;
        child.code = QStringLiteral("CX");
        child.qtyInStock = -5;
        child.inactive = QStringLiteral("Y");
        testing_support::AddStock(company, {parent, child});
        opening = testing_support::Levels(company);
    } else {
        makeCompany(true);
    }

    const ProcessRun killed = RunCli(company, {QStringLiteral("auto-split"), QStringLiteral("--yes")},
                                     {{QStringLiteral("STOCKSPLIT_KILL_AT"), QString::fromLatin1(c.killAt)}});
    ASSERT_TRUE(killed.killed) << "the run never reached " << c.killAt << "\n" << Told(killed);
    recoverAndCheck();
    if (!c.refusingFirst)
        finishAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Points, KillAtPointTest,
                         ::testing::Values(KillPointCase{"AfterTheRecord", "after-journal", false},
                                           KillPointCase{"AfterTheFirstAdjustmentOut", "after-ao", false},
                                           KillPointCase{"AfterALaterAdjustmentOut", "after-ao:7", false},
                                           KillPointCase{"AfterARefusedAdjustmentIn", "after-refused-ai", true},
                                           KillPointCase{"AfterAnAdjustmentIn", "after-ai:3", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A run through a chain killed between the postings of one of its steps: the recovery finishes that pair, and the
// next run goes on from the levels as they are, splitting no pallet twice.
class KillInAChainTest : public KillTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(KillInAChainTest, TheRecoveryFinishesTheStepAndTheNextRunGoesOn)
{
    testing_support::CreateCompany(company, {});
    const auto stock = [](const char* code, const char* splitText, double inStock) {
        testing_support::StockRow row;
        row.code = QString::fromLatin1(code);
        row.custom1 = QString::fromLatin1(splitText);
        row.qtyInStock = inStock;
        return row;
    };
    testing_support::AddStock(company,
                              {stock("CASE", "12 x EACH", 0), stock("EACH", "", -5), stock("PALLET", "40 x CASE", 2)});
    opening = testing_support::Levels(company);
    ASSERT_EQ(RunCli(company, {QStringLiteral("options"), QStringLiteral("chains=Y")}).exitCode, 0);

    const ProcessRun killed = RunCli(company, {QStringLiteral("auto-split"), QStringLiteral("--yes")},
                                     {{QStringLiteral("STOCKSPLIT_KILL_AT"), QString::fromLatin1(GetParam())}});
    ASSERT_TRUE(killed.killed) << Told(killed);
    EXPECT_EQ(CheckLedger(company, opening).halfPairs, 1);
    recoverAndCheck();

    const ProcessRun next = RunCli(company, {QStringLiteral("auto-split"), QStringLiteral("--yes")});
    EXPECT_EQ(next.exitCode, 0) << Told(next);
    const std::map<QString, double> levels = testing_support::Levels(company);
    EXPECT_EQ(levels.at(QStringLiteral("PALLET")), 1);
    EXPECT_EQ(levels.at(QStringLiteral("CASE")), 39);
    EXPECT_EQ(levels.at(QStringLiteral("EACH")), 7);
    const LedgerCheck check = CheckLedger(company, opening);
    EXPECT_TRUE(check.sound()) << Problems(check);
    EXPECT_EQ(check.pairs, 2);
}

INSTANTIATE_TEST_SUITE_P(Steps, KillInAChainTest, ::testing::Values("after-ao:1", "after-ao:2"),
                         [](const auto& testCase) {
                             return std::string(testCase.param == std::string("after-ao:1") ? "TopStep"
                                                                                            : "RowsOwnPair");
                         });

TEST_F(KillTest, RunsKilledAtRandomMomentsAreFinishedByTheRecovery)
{
    // A fixed seed: the same moments on every run of the test, though what they hit depends on the machine's speed,
    // and the ledger must be sound whatever they hit.
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> moment(40, 350);
    for (int kill = 0; kill < 6; ++kill) {
        // A company of its own each time, so every run has the whole list to work through when it is killed.
        company = env.path(QStringLiteral("company%1").arg(kill));
        makeCompany(true, kManyChildren);
        const ProcessRun run = RunCli(company, {QStringLiteral("auto-split"), QStringLiteral("--yes")}, {},
                                      std::chrono::milliseconds(moment(random)));
        recoverAndCheck();
        finishAndCheck();
        if (HasFailure())
            FAIL() << "after kill " << kill << ": " << Told(run);
    }
}

TEST_F(KillTest, ARecoveryKilledAndRunAgainPostsTheAdjustmentInOnce)
{
    makeCompany(false);
    const ProcessRun killed = RunCli(company, {QStringLiteral("auto-split"), QStringLiteral("--yes")},
                                     {{QStringLiteral("STOCKSPLIT_KILL_AT"), QStringLiteral("after-ao:2")}});
    ASSERT_TRUE(killed.killed) << Told(killed);
    EXPECT_EQ(CheckLedger(company, opening).halfPairs, 1);

    // The recovery dies right after posting the missing Adjustment In, before it can close the record.
    const ProcessRun recoveryKilled = RunCli(company, {QStringLiteral("recover")},
                                             {{QStringLiteral("STOCKSPLIT_KILL_AT"), QStringLiteral("after-ai")}});
    ASSERT_TRUE(recoveryKilled.killed) << Told(recoveryKilled);
    recoverAndCheck();
    const LedgerCheck check = CheckLedger(company, opening);
    EXPECT_EQ(check.pairs, 2);
    EXPECT_EQ(testing_support::Transactions(company).size(), 4u);
}

// Child quantities each Auto Split run reports, by child.
std::map<QString, int> AutoSplitPairsByChild(const QString& jsonText)
{
    std::map<QString, int> pairs;
    const QJsonArray log = QJsonDocument::fromJson(jsonText.toUtf8()).object().value(QStringLiteral("log")).toArray();
    for (const QJsonValue& row : log)
        ++pairs[row.toObject().value(QStringLiteral("to_product")).toString()];
    return pairs;
}

TEST_F(KillTest, ProgramsSplittingAtOnceKeepReferencesAndLevelsRightAndTopUpNoChildTwice)
{
    makeCompany(false);
    // Three Auto Split runs and eight splits of the parents of short children, all started together.
    std::vector<std::unique_ptr<QProcess>> runs;
    std::vector<std::unique_ptr<QProcess>> splits;
    for (int i = 0; i < 3; ++i)
        runs.push_back(testing_support::StartCli(
            company, {QStringLiteral("--json"), QStringLiteral("auto-split"), QStringLiteral("--yes")}));
    for (int i = 1; i <= 8; ++i) {
        splits.push_back(testing_support::StartCli(
            company, {QStringLiteral("split"), QStringLiteral("P00%1").arg(i), QStringLiteral("1")}));
    }

    std::map<QString, int> autoPairs;
    int runsDone = 0;
    for (const std::unique_ptr<QProcess>& process : runs) {
        const ProcessRun run = testing_support::FinishCli(*process);
        ASSERT_FALSE(run.killed) << Told(run);
        if (run.exitCode == 0) {
            ++runsDone;
        } else {
            // A run that found another going on says who, and posts nothing.
            EXPECT_EQ(run.exitCode, 1) << Told(run);
            EXPECT_TRUE(run.err.contains(QStringLiteral("Auto Split is already running on this company: ")))
                << Told(run);
            EXPECT_TRUE(run.err.contains(QStringLiteral("process "))) << Told(run);
        }
        for (const auto& [child, count] : AutoSplitPairsByChild(run.out))
            autoPairs[child] += count;
    }
    EXPECT_GE(runsDone, 1);
    for (const std::unique_ptr<QProcess>& process : splits) {
        const ProcessRun run = testing_support::FinishCli(*process);
        EXPECT_EQ(run.exitCode, 0) << Told(run);
    }

    const LedgerCheck check = CheckLedger(company, opening);
    EXPECT_TRUE(check.sound()) << Problems(check);
    EXPECT_EQ(check.pairs,
              8 + static_cast<int>(std::accumulate(autoPairs.begin(), autoPairs.end(), 0,
                                                   [](int sum, const auto& entry) { return sum + entry.second; })));
    // No child is topped up twice: at most one Auto Split pair each, whoever else posted.
    for (const auto& [child, count] : autoPairs)
        EXPECT_LE(count, 1) << child.toStdString();
    EXPECT_EQ(testing_support::ShortChildren(company, kChildren), 0);

    // Every pair carries a number of its own.
    std::set<QString> references;
    for (const testing_support::TranRow& row : testing_support::Transactions(company))
        references.insert(row.reference);
    EXPECT_EQ(static_cast<int>(references.size()), check.pairs);
}

// What becomes of the split journal after a kill, on the computer of the user who was killed.
enum class JournalLoss { Deleted, Emptied, FolderInItsPlace, Garbage };

struct JournalLossCase
{
    const char* name;
    JournalLoss loss;
    const char* reported; // what the recovery says of the journal
};

class JournalLossTest : public KillTest, public ::testing::WithParamInterface<JournalLossCase>
{
};

TEST_P(JournalLossTest, TheHalfPairIsFinishedOnceFromThePostingsByAnotherUser)
{
    const JournalLossCase& c = GetParam();
    makeCompany(false);
    testing_support::ShareCompanyWithUsers(company);
    const std::vector<CompanyUser> users = testing_support::CompanyUsers(env.path(QStringLiteral("users")), 2);
    // The first user's command searches the postings once, so the company's folder and journal are there.
    ASSERT_EQ(testing_support::RunCliAs(users[0], company, {QStringLiteral("recover")}).exitCode, 0);
    const ProcessRun killed =
        testing_support::RunCliAs(users[0], company, {QStringLiteral("auto-split"), QStringLiteral("--yes")},
                                  {{QStringLiteral("STOCKSPLIT_KILL_AT"), QStringLiteral("after-ao:3")}});
    ASSERT_TRUE(killed.killed) << Told(killed);
    ASSERT_EQ(CheckLedger(company, opening).halfPairs, 1);

    const QString journal = company + QStringLiteral("/StockSplit/journal.db");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(journal + suffix);
    switch (c.loss) {
    case JournalLoss::Deleted:
        break;
    case JournalLoss::Emptied: {
        QFile empty(journal);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        break;
    }
    case JournalLoss::FolderInItsPlace:
        ASSERT_TRUE(QDir().mkpath(journal));
        break;
    case JournalLoss::Garbage: {
        QFile garbage(journal);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
        break;
    }
    }
    testing_support::ShareCompanyWithUsers(company);

    // Another user, on another computer, finishes the pair from its postings, and says what was wrong.
    const ProcessRun recovered = testing_support::RunCliAs(users[1], company, {QStringLiteral("recover")});
    EXPECT_EQ(recovered.exitCode, 0) << Told(recovered);
    EXPECT_TRUE(recovered.err.contains(QString::fromLatin1(c.reported))) << Told(recovered);
    EXPECT_TRUE(recovered.out.contains(QStringLiteral("which has now been posted"))) << Told(recovered);
    LedgerCheck check = CheckLedger(company, opening);
    EXPECT_TRUE(check.sound()) << Problems(check);
    const size_t postings = testing_support::Transactions(company).size();

    // Once: neither user finds anything more to do.
    for (const CompanyUser& user : users) {
        const ProcessRun again = testing_support::RunCliAs(user, company, {QStringLiteral("recover")});
        EXPECT_EQ(again.exitCode, 0) << Told(again);
        EXPECT_TRUE(again.err.contains(QStringLiteral("No interrupted splits were found."))) << Told(again);
    }
    EXPECT_EQ(testing_support::Transactions(company).size(), postings);
    const ProcessRun finished =
        testing_support::RunCliAs(users[0], company, {QStringLiteral("auto-split"), QStringLiteral("--yes")});
    EXPECT_EQ(finished.exitCode, 0) << Told(finished);
    EXPECT_EQ(testing_support::ShortChildren(company, kChildren), 0) << Told(finished);
    check = CheckLedger(company, opening);
    EXPECT_TRUE(check.sound()) << Problems(check);
}

INSTANTIATE_TEST_SUITE_P(Losses, JournalLossTest,
                         ::testing::Values(JournalLossCase{"Deleted", JournalLoss::Deleted, "is missing"},
                                           JournalLossCase{"Emptied", JournalLoss::Emptied, "is empty"},
                                           JournalLossCase{"FolderInItsPlace", JournalLoss::FolderInItsPlace,
                                                           "is a folder"},
                                           JournalLossCase{"Garbage", JournalLoss::Garbage, "could not be read"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Parents M001... of children D001... that are never short: what the users split by hand and undo, beside the
// short children that Auto Split tops up.
constexpr int kManual = 4;

QString Manual(QChar prefix, int i)
{
    return prefix + QString::number(i).rightJustified(3, u'0');
}

TEST_F(KillTest, UsersOnSeveralComputersWorkOnOneCompanyAtOnce)
{
    makeCompany(false);
    std::vector<testing_support::StockRow> manual;
    for (int i = 1; i <= kManual; ++i) {
        testing_support::StockRow parent;
        parent.code = Manual(u'M', i);
        parent.custom1 = QStringLiteral("12 x ") + Manual(u'D', i);
        parent.qtyInStock = 1000;
        parent.lastPurchasePrice = 6;
        testing_support::StockRow child;
        child.code = Manual(u'D', i);
        child.qtyInStock = 100;
        child.lastPurchasePrice = 0.5;
        manual.push_back(parent);
        manual.push_back(child);
    }
    testing_support::AddStock(company, manual);
    opening = testing_support::Levels(company);
    testing_support::ShareCompanyWithUsers(company);
    const std::vector<CompanyUser> users = testing_support::CompanyUsers(env.path(QStringLiteral("users")), 3);

    qint64 roundStart = 0;
    std::vector<qint64> manualPairs; // the hand splits of the rounds before, for the next round's undos
    for (int round = 0; round < 2; ++round) {
        if (round > 0) {
            // Every short child short again, outside the add-on (as a sale would make it): the opening levels move
            // by as much, so the levels still equal their postings.
            for (int i = 1; i <= kChildren; ++i) {
                const QString child = Manual(u'C', i);
                const double now = testing_support::Levels(company).at(child);
                testing_support::SetStockField(company, child, QStringLiteral("QTY_IN_STOCK"), now - 30);
                opening[child] -= 30;
            }
        }
        // Each user at once: an Auto Split, four splits, a recovery, an option change, and (after the first round)
        // the undo of a pair split by hand before.
        std::vector<std::pair<std::string, std::unique_ptr<QProcess>>> started;
        for (size_t u = 0; u < users.size(); ++u) {
            const CompanyUser& user = users[u];
            started.emplace_back(
                "auto-split",
                testing_support::StartCliAs(
                    user, company, {QStringLiteral("--json"), QStringLiteral("auto-split"), QStringLiteral("--yes")}));
            for (int i = 1; i <= kManual; ++i) {
                started.emplace_back(
                    "split", testing_support::StartCliAs(
                                 user, company, {QStringLiteral("split"), Manual(u'M', i), QStringLiteral("1")}));
            }
            started.emplace_back("recover", testing_support::StartCliAs(user, company, {QStringLiteral("recover")}));
            started.emplace_back(
                "options",
                testing_support::StartCliAs(
                    user, company,
                    {QStringLiteral("options"),
                     QStringLiteral("calculate-cost=%1").arg(u % 2 == 0 ? QStringLiteral("Y") : QStringLiteral("N"))}));
            if (round > 0) {
                started.emplace_back(
                    "undo", testing_support::StartCliAs(
                                user, company,
                                {QStringLiteral("undo"), QString::number(manualPairs[u]), QStringLiteral("--yes")}));
            }
        }
        int autoRuns = 0;
        for (auto& [what, process] : started) {
            const ProcessRun run = testing_support::FinishCli(*process);
            ASSERT_FALSE(run.killed) << what << ": " << Told(run);
            if (what == "auto-split" && run.exitCode != 0) {
                // A run that found another going on, on whichever computer, says so and posts nothing.
                EXPECT_EQ(run.exitCode, 1) << Told(run);
                EXPECT_TRUE(run.err.contains(QStringLiteral("Auto Split is already running on this company: ")))
                    << Told(run);
                continue;
            }
            EXPECT_EQ(run.exitCode, 0) << what << ": " << Told(run);
            if (what == "auto-split")
                ++autoRuns;
        }
        EXPECT_GE(autoRuns, 1);

        // The ledger is whole, every pair has a reference of its own, and the levels are their postings.
        const LedgerCheck check = CheckLedger(company, opening);
        EXPECT_TRUE(check.sound()) << "round " << round << ": " << Problems(check);
        EXPECT_EQ(testing_support::ShortChildren(company, kChildren), 0);

        // This round's pairs: each short child topped up by exactly one pair, each split by hand posted once.
        std::map<QString, int> intoChild;
        std::map<QString, int> handSplits;
        std::set<QString> undone;
        manualPairs.clear();
        for (const testing_support::TranRow& row : testing_support::Transactions(company)) {
            if (row.tranNumber <= roundStart || row.type != 2)
                continue;
            if (row.details.startsWith(QStringLiteral("Undo of "))) {
                undone.insert(row.details);
            } else if (row.stockCode.startsWith(u'M')) {
                ++handSplits[row.stockCode];
                manualPairs.push_back(row.tranNumber);
            } else {
                ++intoChild[row.details.section(u' ', 4)];
            }
        }
        for (int i = 1; i <= kChildren; ++i)
            EXPECT_EQ(intoChild[Manual(u'C', i)], 1) << Manual(u'C', i).toStdString() << " in round " << round;
        for (int i = 1; i <= kManual; ++i)
            EXPECT_EQ(handSplits[Manual(u'M', i)], static_cast<int>(users.size())) << "round " << round;
        EXPECT_EQ(undone.size(), round > 0 ? users.size() : 0u);
        roundStart = testing_support::Transactions(company).back().tranNumber;
    }
}

} // namespace
