#include "addonlib/company_folder.h"
#include "addonlib/company_lock.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

using addonlib::CompanyLock;
using namespace std::chrono_literals;

namespace {

class CompanyLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(company));
        ASSERT_TRUE(QDir().mkpath(env.path(QStringLiteral("other"))));
    }

    testing_support::TestEnvironment env;
    const QString company = env.path(QStringLiteral("company"));
};

TEST_F(CompanyLockTest, ALockIsHeldByOneHolderAtATimeWhoIsNamed)
{
    CompanyLock first(company, CompanyLock::Kind::Posting, QStringLiteral("MANAGER"));
    ASSERT_TRUE(first.lock(0ms)) << first.errorText().toStdString();

    // A second holder, in this process or any other, waits in vain and can say who is in the way.
    CompanyLock second(company, CompanyLock::Kind::Posting);
    EXPECT_FALSE(second.lock(50ms));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(second.errorText().contains(program)) << second.errorText().toStdString();
    EXPECT_TRUE(second.errorText().contains(QStringLiteral("user MANAGER"))) << second.errorText().toStdString();
    EXPECT_TRUE(second.errorText().contains(QStringLiteral("process ") + pid)) << second.errorText().toStdString();
    EXPECT_TRUE(second.errorText().contains(QSysInfo::machineHostName())) << second.errorText().toStdString();
    const std::optional<CompanyLock::Holder> holder = second.holder();
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(holder->since.isValid());

    // Other kinds of work and other companies are not held up.
    CompanyLock number(company, CompanyLock::Kind::SplitNumber);
    EXPECT_TRUE(number.lock(0ms));
    CompanyLock elsewhere(env.path(QStringLiteral("other")), CompanyLock::Kind::Posting);
    EXPECT_TRUE(elsewhere.lock(0ms));

    // The company's folder passes the company data folder's group on to everything made in it.
    struct stat folder
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(addonlib::CompanyFolderPath(company)).constData(), &folder), 0);
    EXPECT_NE(folder.st_mode & S_ISGID, 0u);

    first.unlock();
    EXPECT_FALSE(second.holder().has_value()); // what the file still says counts for nothing now
    EXPECT_TRUE(second.lock(0ms));
}

TEST_F(CompanyLockTest, AHolderThatIsKilledLeavesNoLockBehind)
{
    CompanyLock lock(company, CompanyLock::Kind::AutoSplit);
    const QString file = lock.filePath();
    ASSERT_TRUE(addonlib::EnsureCompanyFolder(company));
    // Another program holding the same lock file, as the operating system's lock (one process: no child of it
    // keeps the lock after it has gone).
    QProcess holder;
    // It says so once it holds the lock.
    holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), file, QStringLiteral("sh"),
                                           QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 60")});
    if (!holder.waitForStarted(10000))
        GTEST_SKIP() << "the flock tool is not available";
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << "the other program did not take the lock";
    ASSERT_FALSE(lock.lock(0ms));

    holder.kill();
    holder.waitForFinished(10000);
    EXPECT_TRUE(lock.lock(10s)) << lock.errorText().toStdString();
}

TEST_F(CompanyLockTest, AHolderSeesThatAnotherWaitsForThePostingLock)
{
    CompanyLock holder(company, CompanyLock::Kind::Posting);
    ASSERT_TRUE(holder.lock(0ms));
    EXPECT_FALSE(holder.othersWaiting());

    bool gotIt = false;
    std::thread waiter([&] {
        CompanyLock lock(company, CompanyLock::Kind::Posting);
        gotIt = lock.lock(20s);
    });
    bool seen = false;
    for (int i = 0; i < 2000 && !seen; ++i) {
        seen = holder.othersWaiting();
        std::this_thread::sleep_for(5ms);
    }
    holder.unlock();
    waiter.join();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(gotIt);
    EXPECT_FALSE(holder.othersWaiting());
}

TEST_F(CompanyLockTest, AHolderTakingTheLockAgainAndAgainExcludesOthersEveryTime)
{
    // Auto Split takes the posting lock for every pair with one object; each hold must exclude as the first did and
    // each letting go must let go.
    CompanyLock run(company, CompanyLock::Kind::Posting,
                    QStringLiteral("A-USER-NAME-LONGER-THAN-THE-TIME-LINE-OF-A-LOCK"));
    CompanyLock other(company, CompanyLock::Kind::Posting, QStringLiteral("CLERK"));
    for (int i = 0; i < 3; ++i) {
        // Taken twice in a row, as between two pairs that nobody else comes between: named each time.
        for (int again = 0; again < 2; ++again) {
            ASSERT_TRUE(run.lock(0ms)) << run.errorText().toStdString();
            EXPECT_FALSE(other.lock(0ms));
            const std::optional<CompanyLock::Holder> holding = other.holder();
            ASSERT_TRUE(holding.has_value());
            EXPECT_EQ(holding->user, QStringLiteral("A-USER-NAME-LONGER-THAN-THE-TIME-LINE-OF-A-LOCK"));
            run.unlock();
        }
        ASSERT_TRUE(other.lock(0ms)) << other.errorText().toStdString();
        EXPECT_FALSE(run.lock(0ms));
        // Who holds it is the holder as it wrote itself, with nothing left of a longer holder before it.
        const std::optional<CompanyLock::Holder> holder = run.holder();
        ASSERT_TRUE(holder.has_value());
        EXPECT_EQ(holder->user, QStringLiteral("CLERK"));
        QFile file(run.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().count('\n'), 5);
        other.unlock();
    }

    // The lock file removed while the object kept it open: its next hold is on the file others now open.
    ASSERT_TRUE(QFile::remove(run.filePath()));
    ASSERT_TRUE(run.lock(0ms)) << run.errorText().toStdString();
    CompanyLock newcomer(company, CompanyLock::Kind::Posting);
    EXPECT_FALSE(newcomer.lock(0ms));
    run.unlock();
    EXPECT_TRUE(newcomer.lock(0ms));
}

TEST_F(CompanyLockTest, ACompanyOnAServerIsLockedInTheUsersOwnFolderForIt)
{
    const QString server = QStringLiteral("tryton://localhost:8000/shop");
    CompanyLock first(server, CompanyLock::Kind::Posting);
    ASSERT_TRUE(first.lock(0ms)) << first.errorText().toStdString();
    EXPECT_TRUE(first.filePath().startsWith(addonlib::CompanyFolderPath(server))) << first.filePath().toStdString();
    EXPECT_TRUE(QFileInfo::exists(first.filePath()));
    CompanyLock second(server, CompanyLock::Kind::Posting);
    EXPECT_FALSE(second.lock(20ms));
    EXPECT_TRUE(second.heldElsewhere());
}

TEST_F(CompanyLockTest, ALockFileThatCannotBeMadeIsReported)
{
    CompanyLock lock(company, CompanyLock::Kind::Cache);
    // A folder where the lock file belongs.
    ASSERT_TRUE(QDir().mkpath(lock.filePath()));
    EXPECT_FALSE(lock.lock(0ms));
    EXPECT_TRUE(lock.errorText().contains(QDir::toNativeSeparators(lock.filePath()))) << lock.errorText().toStdString();
}

} // namespace
