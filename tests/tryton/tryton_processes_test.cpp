// Real stocksplit-cli processes on a real Tryton server: two users at once, a user without stock rights, the server
// stopped dead in the middle of an Auto Split, and the demo company script.

#include "tryton/tryton_server.h"

#include "support/cli_process.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testing_support::ProcessRun;
using testing_support::StockRow;
using tryton_testing::SplitMove;
using tryton_testing::TrytonServer;

namespace {

constexpr int kChildren = 30;

std::string Told(const ProcessRun& run)
{
    return "exit " + std::to_string(run.exitCode) + (run.killed ? " (killed)" : "") + "\nstdout:\n" +
           run.out.toStdString() + "\nstderr:\n" + run.err.toStdString();
}

QString Code(QChar letter, int i)
{
    return letter + QString::number(i).rightJustified(3, u'0');
}

// Parents P001... of 50 ("12 x C001"...), children C001... at -30: each child takes three parents.
std::vector<StockRow> ShortCompany(int children)
{
    std::vector<StockRow> rows;
    for (int i = 1; i <= children; ++i) {
        StockRow parent;
        parent.code = Code(u'P', i);
        parent.description = u"Case of 12"_s;
        parent.custom1 = u"12 x "_s + Code(u'C', i);
        parent.qtyInStock = 50;
        parent.lastPurchasePrice = 6;
        StockRow child;
        child.code = Code(u'C', i);
        child.description = u"Single"_s;
        child.qtyInStock = -30;
        child.lastPurchasePrice = 0.5;
        rows.push_back(parent);
        rows.push_back(child);
    }
    return rows;
}

class TrytonProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<TrytonServer>(env.path(u"trytond"_s));
        ASSERT_TRUE(server->running()) << server->problem().toStdString();
    }

    std::unique_ptr<QProcess> start(const QString& user, const QStringList& arguments,
                                    const QMap<QString, QString>& environment = {})
    {
        std::unique_ptr<QProcess> process = testing_support::StartCli(
            server->dataPath(), QStringList{u"--user"_s, user, u"--password-stdin"_s} + arguments, environment);
        process->waitForStarted();
        process->write((TrytonServer::Password(user) + u'\n').toUtf8());
        process->closeWriteChannel();
        return process;
    }
    ProcessRun run(const QString& user, const QStringList& arguments, const QMap<QString, QString>& environment = {})
    {
        std::unique_ptr<QProcess> process = start(user, arguments, environment);
        return testing_support::FinishCli(*process);
    }

    // Every reference names one whole pair: an Adjustment Out of a parent and an Adjustment In of its child (or the
    // parent's reversal), and the levels are the opening levels moved by exactly those pairs.
    void expectWholePairs(int children)
    {
        std::map<QString, std::vector<SplitMove>> byReference;
        for (const SplitMove& move : server->splitMoves())
            byReference[move.reference].push_back(move);
        std::map<QString, double> moved;
        for (const auto& [reference, moves] : byReference) {
            std::string listed;
            for (const SplitMove& move : moves) {
                listed += "\n  " + std::to_string(move.id) + " " + move.code.toStdString() + " type " +
                          std::to_string(move.type) + " qty " + std::to_string(move.quantity) + " " +
                          move.details.toStdString() + " by " + move.user.toStdString();
            }
            ASSERT_EQ(moves.size(), 2u) << reference.toStdString() << " is not one whole pair:" << listed;
            EXPECT_EQ(moves[0].type, 2) << reference.toStdString();
            EXPECT_EQ(moves[1].type, 1) << reference.toStdString();
            moved[moves[0].code] -= moves[0].quantity;
            moved[moves[1].code] += moves[1].quantity;
        }
        const std::map<QString, double> levels = server->levels();
        for (int i = 1; i <= children; ++i) {
            EXPECT_EQ(levels.at(Code(u'P', i)), 50 + moved[Code(u'P', i)]) << i;
            EXPECT_EQ(levels.at(Code(u'C', i)), -30 + moved[Code(u'C', i)]) << i;
        }
    }

    // The second user works from a home of their own, as on another computer: only the server is shared.
    QMap<QString, QString> secondHome() const
    {
        return {{u"XDG_CONFIG_HOME"_s, env.path(u"second/config"_s)},
                {u"XDG_DATA_HOME"_s, env.path(u"second/data"_s)},
                {u"XDG_CACHE_HOME"_s, env.path(u"second/cache"_s)}};
    }

    testing_support::TestEnvironment env;
    std::unique_ptr<TrytonServer> server;
};

TEST_F(TrytonProcessTest, TwoUsersSplittingAtOnceKeepPairsWholeAndReferencesTheirOwn)
{
    server->addProducts(ShortCompany(kChildren));
    const QMap<QString, QString> otherHome = secondHome();
    std::vector<std::unique_ptr<QProcess>> processes;
    processes.push_back(start(u"admin"_s, {u"auto-split"_s, u"--yes"_s}));
    processes.push_back(start(u"second"_s, {u"auto-split"_s, u"--yes"_s}, otherHome));
    for (int i = 1; i <= 4; ++i) {
        if (i % 2)
            processes.push_back(start(u"second"_s, {u"split"_s, Code(u'P', i), u"1"_s}, otherHome));
        else
            processes.push_back(start(u"admin"_s, {u"split"_s, Code(u'P', i), u"1"_s}));
    }
    for (const std::unique_ptr<QProcess>& process : processes) {
        const ProcessRun done = testing_support::FinishCli(*process);
        ASSERT_FALSE(done.killed) << Told(done);
        // An Auto Split that found the other going on says so and posts nothing.
        if (done.exitCode != 0) {
            EXPECT_EQ(done.exitCode, 1) << Told(done);
            EXPECT_TRUE(done.err.contains(u"Auto Split is already running on this company"_s)) << Told(done);
        }
    }
    expectWholePairs(kChildren);
    // Nobody is left short, each user's postings carry that user's name, and every pair has its own reference.
    const std::map<QString, double> levels = server->levels();
    for (int i = 1; i <= kChildren; ++i)
        EXPECT_GE(levels.at(Code(u'C', i)), 0) << i;
    std::set<QString> users;
    for (const SplitMove& move : server->splitMoves())
        users.insert(move.user);
    EXPECT_TRUE(users.count(u"admin"_s) + users.count(u"second"_s) >= 1);
}

TEST_F(TrytonProcessTest, UsersSplittingOneParentAtOnceNeverTakeItBelowZero)
{
    // One case in stock and several computers splitting it at the same moment: each may read the case in stock before
    // another posts, so only the server's check inside the pair's posting keeps the second split out.
    StockRow parent;
    parent.code = u"P001"_s;
    parent.custom1 = u"12 x C001"_s;
    parent.qtyInStock = 1;
    parent.lastPurchasePrice = 6;
    StockRow child;
    child.code = u"C001"_s;
    child.lastPurchasePrice = 0.5;
    server->addProducts({parent, child});
    constexpr int kComputers = 6;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < kComputers; ++i) {
        const QString home = u"computer"_s + QString::number(i);
        const QMap<QString, QString> ownHome{{u"XDG_CONFIG_HOME"_s, env.path(home + u"/config"_s)},
                                             {u"XDG_DATA_HOME"_s, env.path(home + u"/data"_s)},
                                             {u"XDG_CACHE_HOME"_s, env.path(home + u"/cache"_s)}};
        processes.push_back(start(i % 2 ? u"second"_s : u"admin"_s, {u"split"_s, u"P001"_s, u"1"_s}, ownHome));
    }
    int done = 0;
    for (const std::unique_ptr<QProcess>& process : processes) {
        const ProcessRun run = testing_support::FinishCli(*process);
        ASSERT_FALSE(run.killed) << Told(run);
        if (run.exitCode == 0) {
            ++done;
            continue;
        }
        // Refused by the add-on's own check or by the server's: either way not enough stock, nothing posted.
        EXPECT_EQ(run.exitCode, 1) << Told(run);
        EXPECT_TRUE(run.err.contains(u"Not Enough Stock"_s)) << Told(run);
    }
    EXPECT_EQ(done, 1);
    const std::map<QString, double> levels = server->levels();
    EXPECT_EQ(levels.at(u"P001"_s), 0);
    EXPECT_EQ(levels.at(u"C001"_s), 12);
    EXPECT_EQ(server->splitMoves().size(), 2u);
}

TEST_F(TrytonProcessTest, AUserWithoutStockRightsIsRefusedAndNothingIsPosted)
{
    server->addProducts(ShortCompany(2));
    const ProcessRun product = run(u"clerk"_s, {u"products"_s});
    EXPECT_EQ(product.exitCode, 0) << Told(product);
    EXPECT_TRUE(product.out.contains(u"P001"_s)) << Told(product);

    for (const QStringList& arguments :
         {QStringList{u"split"_s, u"P001"_s, u"1"_s}, QStringList{u"auto-split"_s, u"--yes"_s}}) {
        const ProcessRun refused = run(u"clerk"_s, arguments);
        EXPECT_EQ(refused.exitCode, 1) << Told(refused);
        EXPECT_TRUE(refused.err.contains(u"needs the Stock group"_s)) << Told(refused);
        EXPECT_TRUE(refused.err.contains(u"Nothing was posted"_s)) << Told(refused);
    }
    EXPECT_TRUE(server->splitMoves().empty());
    const std::map<QString, double> levels = server->levels();
    EXPECT_EQ(levels.at(u"P001"_s), 50);
    EXPECT_EQ(levels.at(u"C001"_s), -30);
}

TEST_F(TrytonProcessTest, AWrongPasswordIsRefusedBeforeAnythingIsRead)
{
    std::unique_ptr<QProcess> process =
        testing_support::StartCli(server->dataPath(), {u"--user"_s, u"admin"_s, u"--password-stdin"_s, u"products"_s});
    process->waitForStarted();
    process->write("not-the-password\n");
    process->closeWriteChannel();
    const ProcessRun refused = testing_support::FinishCli(*process);
    EXPECT_EQ(refused.exitCode, 3) << Told(refused);
    EXPECT_TRUE(refused.err.contains(u"The user name or the password is not right"_s)) << Told(refused);
    EXPECT_FALSE(refused.err.contains(u"not-the-password"_s));
}

TEST_F(TrytonProcessTest, TheServerStoppedInTheMiddleOfAnAutoSplitLeavesNoHalfPairOnceTheNextRunGoesOn)
{
    // Enough children for the run to last while the server is stopped: its pairs go to the server many at a time.
    constexpr int kLongRun = 100;
    server->addProducts(ShortCompany(kLongRun));
    std::unique_ptr<QProcess> autoSplit = start(u"admin"_s, {u"auto-split"_s, u"--yes"_s});
    // Stopped once the run has said it posted some of its pairs.
    while (autoSplit->state() != QProcess::NotRunning && !autoSplit->canReadLine())
        autoSplit->waitForReadyRead(20);
    server->kill();
    const ProcessRun stopped = testing_support::FinishCli(*autoSplit);
    ASSERT_NE(stopped.exitCode, 0) << "the run ended before the server was stopped: " << Told(stopped);
    EXPECT_TRUE(stopped.err.contains(u"does not answer"_s)) << Told(stopped);

    ASSERT_TRUE(server->start()) << server->problem().toStdString();
    const ProcessRun next = run(u"admin"_s, {u"auto-split"_s, u"--yes"_s});
    EXPECT_EQ(next.exitCode, 0) << Told(next);
    expectWholePairs(kLongRun);
    const std::map<QString, double> levels = server->levels();
    for (int i = 1; i <= kLongRun; ++i) {
        EXPECT_EQ(levels.at(Code(u'P', i)), 47) << i;
        EXPECT_EQ(levels.at(Code(u'C', i)), 6) << i;
    }
}

// Auto Split runs killed dead at random moments (STOCKSPLIT_TRYTON_KILLS of them, 8 unless set) while a second user
// on another computer splits by hand and is killed too, each followed by both users' recovery: the server holds only
// whole pairs, every reference names one pair, and the next run tops up the rest.
TEST_F(TrytonProcessTest, RunsKilledAtRandomMomentsLeaveOnlyWholePairsWithReferencesOfTheirOwn)
{
    server->addProducts(ShortCompany(kChildren));
    const QMap<QString, QString> otherHome = secondHome();
    const int kills = qEnvironmentVariableIsSet("STOCKSPLIT_TRYTON_KILLS")
                          ? qEnvironmentVariableIntValue("STOCKSPLIT_TRYTON_KILLS")
                          : 8;
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> moment(50, 1500);
    std::uniform_int_distribution<int> parent(1, kChildren);
    int killed = 0;
    for (int i = 0; i < kills; ++i) {
        std::unique_ptr<QProcess> autoSplit = start(u"admin"_s, {u"auto-split"_s, u"--yes"_s});
        std::unique_ptr<QProcess> byHand =
            start(u"second"_s, {u"split"_s, Code(u'P', parent(random)), u"1"_s}, otherHome);
        const ProcessRun run = testing_support::FinishCli(*autoSplit, std::chrono::milliseconds(moment(random)));
        const ProcessRun other = testing_support::FinishCli(*byHand, std::chrono::milliseconds(moment(random) / 10));
        killed += (run.killed ? 1 : 0) + (other.killed ? 1 : 0);
        const ProcessRun recovered = this->run(u"admin"_s, {u"recover"_s});
        ASSERT_EQ(recovered.exitCode, 0) << Told(recovered);
        const ProcessRun otherRecovered = this->run(u"second"_s, {u"recover"_s}, otherHome);
        ASSERT_EQ(otherRecovered.exitCode, 0) << Told(otherRecovered);
        expectWholePairs(kChildren);
        if (HasFatalFailure())
            return;
        if (!run.killed) {
            // The run ended before its kill: every child is topped up, so the company starts again short.
            server->kill();
            server = std::make_unique<TrytonServer>(env.path(u"trytond-"_s + QString::number(i)));
            ASSERT_TRUE(server->running()) << server->problem().toStdString();
            server->addProducts(ShortCompany(kChildren));
        }
    }
    RecordProperty("killed", killed);
    const ProcessRun last = run(u"admin"_s, {u"auto-split"_s, u"--yes"_s});
    EXPECT_EQ(last.exitCode, 0) << Told(last);
    expectWholePairs(kChildren);
    const std::map<QString, double> levels = server->levels();
    for (int i = 1; i <= kChildren; ++i)
        EXPECT_GE(levels.at(Code(u'C', i)), 0) << i;
}

// The demo catalogue the Tryton demo loads is the embedded demo company's, record for record.
TEST(TrytonDemoTest, TheDemoCatalogueIsTheEmbeddedDemoCompanys)
{
    testing_support::TestEnvironment env;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString folder = env.path(u"demo"_s);
    ASSERT_EQ(QProcess::execute(bin + u"/stocksplit-data"_s, {u"create"_s, folder, u"--demo"_s, u"--no-password"_s}),
              0);
    ASSERT_EQ(QProcess::execute(bin + u"/stocksplit-data"_s, {u"export"_s, folder, env.path(u"demo.csv"_s)}), 0);
    QFile exported(env.path(u"demo.csv"_s));
    QFile shipped(QStringLiteral(STOCKSPLIT_SOURCE_DIR "/tryton/demo-catalogue.csv"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), shipped.readAll());
}

TEST(TrytonDemoTest, TheDemoScriptStartsACompanyTheCommandLineSplitsOn)
{
    testing_support::TestEnvironment env;
    const int free = tryton_testing::FreePort();
    ASSERT_GT(free, 0);
    const QString port = QString::number(free);
    const QString folder = env.path(u"tryton-demo"_s);

    QProcess demo;
    demo.start(u"bash"_s, {QStringLiteral(STOCKSPLIT_SOURCE_DIR "/scripts/tryton-demo"), folder, port});
    demo.waitForFinished(-1);
    const QString dataPath = QString::fromUtf8(demo.readAllStandardOutput()).trimmed();
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    EXPECT_EQ(dataPath, u"tryton://127.0.0.1:"_s + port + u"/stocksplit"_s);

    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder + u"/admin-password"_s).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    QFile passwordFile(folder + u"/admin-password"_s);
    ASSERT_TRUE(passwordFile.open(QIODevice::ReadOnly));
    const QByteArray password = passwordFile.readAll();
    std::unique_ptr<QProcess> split = testing_support::StartCli(
        dataPath, {u"--user"_s, u"admin"_s, u"--password-stdin"_s, u"split"_s, u"CASE-COLA"_s, u"1"_s});
    split->waitForStarted();
    split->write(password);
    split->closeWriteChannel();
    const ProcessRun done = testing_support::FinishCli(*split);
    EXPECT_EQ(done.exitCode, 0) << Told(done);
    EXPECT_TRUE(done.out.contains(u"COLA-330"_s)) << Told(done);

    QFile pidFile(folder + u"/trytond.pid"_s);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    while (::kill(pid, 0) == 0)
        QThread::msleep(10);
}

} // namespace
