// Company data that cannot be written or trusted while a command posts: the command line says what happened to
// which file, exits with 3, and leaves the stock as it was.

#include "cli_testing.h"

#include "accounts/company_store.h"
#include "support/cli_process.h"
#include "support/ledger_check.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

// Another program holding the company data's write lock for as long as it lives.
class HeldLock
{
public:
    explicit HeldLock(const QString& folder)
        : m_db(accounts::CompanyStore::DatabasePath(folder).toStdString(), SQLite::OPEN_READWRITE)
    {
        m_db.exec("BEGIN IMMEDIATE");
    }
    ~HeldLock() { m_db.exec("ROLLBACK"); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    SQLite::Database m_db;
};

// The lock is held past the store's busy timeout of five seconds, so the posting gives up with the lock's message.
TEST_F(CliTest, LockedCompanyDataStopsTheSplitWithThree)
{
    createCompany();
    cli_testing::Run run;
    {
        const HeldLock lock(companyPath());
        run = RunCommand(on({"split", "CASE12", "1"}));
    }
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("is in use by another program"))) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("company.db"))) << run.err;
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("CASE12")), 10);
}

class DamagedPostingsTest : public CliTest, public ::testing::WithParamInterface<std::vector<std::string>>
{
};

// The stock records read well, so the products load; the page the postings go to is damaged.
TEST_P(DamagedPostingsTest, StopsWithThreeAndPostsNothing)
{
    std::vector<testing_support::StockRow> rows = cli_testing::WidgetRows();
    rows[3].qtyInStock = -5; // EACH is short, so Auto Split has a pair to post
    createCompany(rows);
    testing_support::DamageFirstPage(companyPath(), QStringLiteral("stock_tran"));

    const cli_testing::Run run = RunCommand(on(GetParam()));
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("is damaged"))) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("company.db"))) << run.err;
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("CASE12")), 10);
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("EACH")), -5);
}

INSTANTIATE_TEST_SUITE_P(Commands, DamagedPostingsTest,
                         ::testing::Values(std::vector<std::string>{"split", "CASE12", "1"},
                                           std::vector<std::string>{"auto-split", "--yes"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& tested) {
                             return tested.param.front() == "split" ? std::string("Split") : std::string("AutoSplit");
                         });

// A column the store reads is missing: the data cannot be trusted, whatever the command.
TEST_F(CliTest, MissingColumnIsDamagedDataWithThree)
{
    createCompany();
    testing_support::DropColumn(companyPath(), QStringLiteral("stock"), QStringLiteral("QTY_ALLOCATED"));
    for (const char* command : {"products", "split"}) {
        std::vector<std::string> arguments{command};
        if (arguments.front() == "split")
            arguments.insert(arguments.end(), {"CASE12", "1"});
        const cli_testing::Run run = RunCommand(on(arguments));
        EXPECT_EQ(run.code, 3) << run.err;
        EXPECT_TRUE(run.errText().contains(QStringLiteral("the field stock.QTY_ALLOCATED is missing"))) << run.err;
    }
}

// A small disk of its own for the company data, where the tests may mount one (as root): the company's files fill
// it part way through an Auto Split.
class FullDiskTest : public CliTest
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small disk needs root";
        ASSERT_TRUE(QDir().mkpath(m_disk));
        if (::mount("tmpfs", QFile::encodeName(m_disk).constData(), "tmpfs", 0, "size=640k") != 0)
            GTEST_SKIP() << "no small disk can be mounted here: " << std::strerror(errno);
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_disk).constData(), MNT_DETACH);
    }

    // Fills the disk but for the room given.
    void fill(qint64 room) const
    {
        QFile filler(m_disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - room)));
    }

    QString m_disk = m_env.path(QStringLiteral("disk"));
    bool m_mounted = false;
};

TEST_F(FullDiskTest, AFullDiskIsSaidOnceByNameAndTheCountIsOfThePairsPosted)
{
    for (const qint64 room : {8 * 1024, 36 * 1024, 64 * 1024, 100 * 1024, 140 * 1024, 200 * 1024, 300 * 1024}) {
        const QString company = m_disk + QStringLiteral("/company");
        QFile::remove(m_disk + QStringLiteral("/filler"));
        QDir(company).removeRecursively();
        testing_support::CreateShortCompany(company, 20, false);
        const std::map<QString, double> opening = testing_support::Levels(company);
        ASSERT_EQ(RunCommand({"--data", company.toStdString(), "recover"}).code, 0);
        fill(room);

        const cli_testing::Run run = RunCommand({"--data", company.toStdString(), "--json", "auto-split", "--yes"});
        const std::string what = "with " + std::to_string(room / 1024) + " KiB free: " + run.err;
        if (run.code != 0) {
            EXPECT_EQ(run.code, 3) << what;
            // Once, naming the file whose disk it is.
            EXPECT_EQ(run.errText().count(QStringLiteral("is full")), 1) << what;
            EXPECT_TRUE(run.errText().contains(QStringLiteral("disk that holds the company data file \"") +
                                               QDir::toNativeSeparators(company)) ||
                        run.errText().contains(QStringLiteral("disk that holds the split journal \"") +
                                               QDir::toNativeSeparators(company)))
                << what;
            EXPECT_FALSE(run.errText().contains(QStringLiteral("disk I/O error"))) << what;
        }

        // With room again (to read the postings, too), whatever the full disk cut short is finished.
        QFile::remove(m_disk + QStringLiteral("/filler"));
        int whole = 0;
        for (const testing_support::TranRow& row : testing_support::Transactions(company))
            whole += row.type == 1 && row.details.startsWith(QStringLiteral("Created by Splitting ")) ? 1 : 0;
        EXPECT_EQ(run.json().object().value(QStringLiteral("count")).toInt(), whole) << what;

        const cli_testing::Run recovered = RunCommand({"--data", company.toStdString(), "recover"});
        EXPECT_EQ(recovered.code, 0) << recovered.err;
        const testing_support::LedgerCheck check = testing_support::CheckLedger(company, opening);
        EXPECT_TRUE(check.sound()) << check.problems.join(QStringLiteral("; ")).toStdString() << " " << what;
    }
}

} // namespace
