// Company data that cannot be written or trusted while a command posts: the command line says what happened to
// which file, exits with 3, and leaves the stock as it was.

#include "cli_testing.h"

#include "accounts/company_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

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

} // namespace
