// stocksplit-kill-test: kills real Auto Split runs of stocksplit-cli with SIGKILL at random moments, runs the recovery
// after each kill, and counts what the ledger kept: half pairs, references carried by two pairs, levels that differ
// from their postings. With --users 2 the runs are made by two users on two computers in turn (where the tool runs as
// root, with unshare and setpriv: separate operating-system users and host names), each kill recovered by the other
// user; with --delete-journal the split journal is deleted after each kill. Run by scripts/kill-test; everything
// happens in a temporary folder of its own.

#include "support/cli_process.h"
#include "support/ledger_check.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>

using testing_support::CheckLedger;
using testing_support::LedgerCheck;
using testing_support::ProcessRun;
using testing_support::RunCli;

namespace {

struct Totals
{
    int kills = 0;
    int killedMidRun = 0;        // the run was still going when it was killed
    int halfPairsBefore = 0;     // half pairs the kills left, before the recovery
    int halfPairsAfter = 0;      // half pairs left after the recovery
    int sharedReferences = 0;    // references carried by two pairs (each company stays within one round of 999)
    int levelMismatches = 0;     // levels that differ from their opening level plus their postings
    int strayPostings = 0;       // Adjustments In without their Adjustment Out
    int recoveriesFailed = 0;    // recover did not end with exit 0
    int unfinishedCompanies = 0; // a run to the end left a child short
    int pairs = 0;
};

void Add(Totals& totals, const LedgerCheck& check)
{
    totals.halfPairsAfter += check.halfPairs;
    totals.sharedReferences += check.sharedReferences;
    totals.levelMismatches += check.levelMismatches;
    totals.strayPostings += check.strayPostings;
}

void Print(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void Print(const QString& text)
{
    Print(text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevane"));
    QCoreApplication::setApplicationName(QStringLiteral("Stock Split"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Kills Auto Split runs of stocksplit-cli at random moments, recovers after each kill and checks the ledger."));
    parser.addHelpOption();
    const QCommandLineOption killsOption(QStringLiteral("kills"), QStringLiteral("Number of kills (500)."),
                                         QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption childrenOption(QStringLiteral("children"),
                                            QStringLiteral("Short children per company (300)."), QStringLiteral("N"),
                                            QStringLiteral("300"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the random moments."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption usersOption(QStringLiteral("users"),
                                         QStringLiteral("Users who take turns, each recovering the other's kill (1)."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption deleteJournalOption(QStringLiteral("delete-journal"),
                                                 QStringLiteral("Delete the split journal after each kill."));
    parser.addOptions({killsOption, childrenOption, seedOption, usersOption, deleteJournalOption});
    parser.process(app);
    const int kills = std::max(1, parser.value(killsOption).toInt());
    const int children = std::max(1, parser.value(childrenOption).toInt());
    const int userCount = std::max(1, parser.value(usersOption).toInt());
    const bool deleteJournal = parser.isSet(deleteJournalOption);

    QTemporaryDir root;
    if (!root.isValid()) {
        Print("stocksplit-kill-test: cannot create a temporary folder\n");
        return 2;
    }
    // Settings, cache, journal and locks of the runs stay in the temporary folder, never the user's own.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString folder = root.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        ::setenv(variable, folder.toLocal8Bit().constData(), 1);
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.filePath(QStringLiteral("XDG_CONFIG_HOME")));

    const std::vector<testing_support::CompanyUser> users =
        testing_support::CompanyUsers(root.filePath(QStringLiteral("users")), userCount);
    if (userCount > 1) {
        Print(testing_support::SeparateUsersAvailable()
                  ? QStringLiteral("%1 users, each an operating-system user of its own on a host of its own.\n")
                        .arg(userCount)
                  : QStringLiteral("%1 users with homes and settings of their own (not root: one operating-system "
                                   "user and host).\n")
                        .arg(userCount));
    }
    const QStringList autoSplit{QStringLiteral("auto-split"), QStringLiteral("--yes")};
    // How long a run takes here, start to end, so the moments fall inside runs.
    QElapsedTimer timer;
    const QString calibration = root.filePath(QStringLiteral("calibration"));
    testing_support::CreateShortCompany(calibration, children, true);
    testing_support::ShareCompanyWithUsers(calibration);
    timer.start();
    testing_support::RunCliAs(users[0], calibration, {QStringLiteral("recover")});
    const qint64 startUp = timer.restart();
    testing_support::RunCliAs(users[0], calibration, autoSplit);
    const qint64 wholeRun = std::max<qint64>(timer.elapsed(), startUp + 10);
    Print(
        QStringLiteral("A run of %1 pairs takes %2 ms here (%3 ms of it starting up); kills fall between %3 and %2 ms "
                       "after the start.\n")
            .arg(children + 1)
            .arg(wholeRun)
            .arg(startUp));

    std::mt19937 random(parser.value(seedOption).toUInt());
    std::uniform_int_distribution<qint64> moment(startUp, wholeRun);
    Totals totals;
    for (int kill = 1; kill <= kills; ++kill) {
        // A fresh company each time: every kill lands in a run with the whole list before it, and the company stays
        // within one round of 999 references, so any reference carried twice is a fault.
        const QString company = root.filePath(QStringLiteral("company%1").arg(kill));
        testing_support::CreateShortCompany(company, children, true);
        testing_support::ShareCompanyWithUsers(company);
        const std::map<QString, double> opening = testing_support::Levels(company);
        const testing_support::CompanyUser& runner = users[static_cast<size_t>(kill) % users.size()];
        const testing_support::CompanyUser& recoverer = users[static_cast<size_t>(kill + 1) % users.size()];

        const ProcessRun run =
            testing_support::RunCliAs(runner, company, autoSplit, {}, std::chrono::milliseconds(moment(random)));
        ++totals.kills;
        if (run.killed)
            ++totals.killedMidRun;
        totals.halfPairsBefore += CheckLedger(company, opening).halfPairs;
        if (deleteJournal) {
            const QString journal = company + QStringLiteral("/StockSplit/journal.db");
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(journal + suffix);
        }

        const ProcessRun recovered = testing_support::RunCliAs(recoverer, company, {QStringLiteral("recover")});
        if (recovered.killed || recovered.exitCode != 0) {
            ++totals.recoveriesFailed;
            Print(QStringLiteral("Kill %1: the recovery ended with %2: %3\n")
                      .arg(kill)
                      .arg(recovered.killed ? QStringLiteral("a signal") : QString::number(recovered.exitCode))
                      .arg(recovered.err.trimmed()));
        }
        const LedgerCheck afterRecovery = CheckLedger(company, opening);
        Add(totals, afterRecovery);

        // The work goes on to the end from what the recovery left.
        testing_support::RunCliAs(runner, company, autoSplit);
        const LedgerCheck atTheEnd = CheckLedger(company, opening);
        totals.pairs += atTheEnd.pairs;
        if (testing_support::ShortChildren(company, children) != 0)
            ++totals.unfinishedCompanies;
        if (!afterRecovery.sound() || !atTheEnd.sound()) {
            Print(QStringLiteral("Kill %1: %2\n")
                      .arg(kill)
                      .arg((afterRecovery.problems + atTheEnd.problems).join(QStringLiteral("; "))));
        }
        QDir(company).removeRecursively();
        if (kill % 50 == 0)
            Print(QStringLiteral("%1 kills done\n").arg(kill));
    }

    Print(QStringLiteral(
              "\nSIGKILLs at random moments of Auto Split runs: %1 (%2 of them while the run was still going)\n"
              "Half pairs the kills left, before the recovery: %3\n"
              "Half pairs left after the recovery: %4\n"
              "References used by two pairs within one round of 999: %5\n"
              "Levels that disagree with the postings: %6\n"
              "Adjustments In without their Adjustment Out: %7\n"
              "Recoveries that did not end with exit 0: %8\n"
              "Companies a run to the end left with a short child: %9\n"
              "Pairs posted in all: %10\n")
              .arg(totals.kills)
              .arg(totals.killedMidRun)
              .arg(totals.halfPairsBefore)
              .arg(totals.halfPairsAfter)
              .arg(totals.sharedReferences)
              .arg(totals.levelMismatches)
              .arg(totals.strayPostings)
              .arg(totals.recoveriesFailed)
              .arg(totals.unfinishedCompanies)
              .arg(totals.pairs));
    const bool sound = totals.halfPairsAfter == 0 && totals.sharedReferences == 0 && totals.levelMismatches == 0 &&
                       totals.strayPostings == 0 && totals.recoveriesFailed == 0 && totals.unfinishedCompanies == 0;
    return sound ? 0 : 1;
}
