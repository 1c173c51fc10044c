// The command line on the demo company that `stocksplit-data create --demo` and the Demo button make: what a new user
// first splits must post exactly the adjustment pairs described in the user guide.

#include "cli_testing.h"

#include "accounts/company_store.h"
#include "accounts/demo_company.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstring>

using namespace cli_testing;
using testing_support::TranRow;

namespace {

// Runs real commands on a newly made demo company and reads the posted rows back from its store,
// so the command's own report is never taken as proof. SetUp makes the company afresh for each
// test, which is why references start at SPLIT001. One test splits a single product and checks
// both rows of the pair and both stock levels. The other takes the plan of a dry run as the
// expected result of the real run that follows.
class DemoCompanyTest : public CliTest
{
protected:
    void SetUp() override { accounts::CreateDemoCompany(companyPath()); }

    static const accounts::DemoStockRecord& Demo(const char* code)
    {
        // DemoStockRecord codes are C strings, so they are compared by content. A code that the
        // catalogue lacks throws, which fails the test with the code in the message.
        for (const accounts::DemoStockRecord& record : accounts::DemoCatalogue()) {
            if (std::strcmp(record.code, code) == 0)
                return record;
        }
        throw std::runtime_error(std::string("no demo record ") + code);
    }
};

TEST_F(DemoCompanyTest, SplitPostsTheAdjustmentOutAndInUnderOneReference)
{
    const cli_testing::Run run = RunCommand(on({"split", "CASE-COLA", "2"}));
    ASSERT_EQ(run.code, 0) << run.err;

    // The rows are read by position, Adjustment Out first, so the size must be settled before
    // indexing. Exactly two also shows that the demo company starts without transactions.
    const std::vector<TranRow> posted = testing_support::Transactions(companyPath());
    ASSERT_EQ(posted.size(), 2u);
    const TranRow& out = posted[0];
    EXPECT_EQ(out.stockCode, QStringLiteral("CASE-COLA"));
    EXPECT_EQ(out.type, 2);
    EXPECT_EQ(out.quantity, 2.0);
    EXPECT_EQ(out.costPrice, 9.60); // the package values stock taken out at its last purchase price
    EXPECT_EQ(out.reference, QStringLiteral("SPLIT001"));
    EXPECT_EQ(out.details, QStringLiteral("Split to create 48 COLA-330"));

    const TranRow& in = posted[1];
    EXPECT_EQ(in.stockCode, QStringLiteral("COLA-330"));
    EXPECT_EQ(in.type, 1);
    EXPECT_EQ(in.quantity, 48.0);
    // The child's cost is the parent's value taken out, shared over the units made, at the company's two decimals.
    const double unitCost = std::round(Demo("CASE-COLA").lastPurchasePrice * 2 / 48 * 100) / 100;
    // At 9.60 a case the sum is 9.60 * 2 / 48 = 0.40. The price is optional, so its presence is
    // asserted before it is dereferenced.
    ASSERT_TRUE(in.costPrice.has_value());
    EXPECT_DOUBLE_EQ(*in.costPrice, unitCost);
    EXPECT_EQ(in.reference, QStringLiteral("SPLIT001"));
    EXPECT_EQ(in.details, QStringLiteral("Created by Splitting 2 CASE-COLA"));

    EXPECT_EQ(*testing_support::QtyInStock(companyPath(), QStringLiteral("CASE-COLA")),
              Demo("CASE-COLA").qtyInStock - 2);
    EXPECT_EQ(*testing_support::QtyInStock(companyPath(), QStringLiteral("COLA-330")),
              Demo("COLA-330").qtyInStock + 48);
}

TEST_F(DemoCompanyTest, AutoSplitPostsExactlyWhatItsDryRunPlanned)
{
    const cli_testing::Run dry = RunCommand(on({"--json", "auto-split", "--dry-run"}));
    ASSERT_EQ(dry.code, 0) << dry.err;
    const QJsonArray plan = dry.json().object().value(QStringLiteral("plan")).toArray();
    ASSERT_FALSE(plan.isEmpty()) << dry.out;
    // This must be read before the real run below, which does post.
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());

    const cli_testing::Run run = RunCommand(on({"auto-split", "--yes"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<TranRow> posted = testing_support::Transactions(companyPath());
    ASSERT_EQ(posted.size(), 2 * static_cast<std::size_t>(plan.size()));
    // Entry k of the plan owns rows 2k and 2k + 1, so entry 1 is checked against rows 2 and 3.
    // Posting in another order than planned fails here.
    for (qsizetype k = 0; k < plan.size(); ++k) {
        const QJsonObject planned = plan.at(k).toObject();
        const TranRow& out = posted[static_cast<std::size_t>(2 * k)];
        const TranRow& in = posted[static_cast<std::size_t>(2 * k + 1)];
        EXPECT_EQ(out.type, 2);
        EXPECT_EQ(in.type, 1);
        EXPECT_EQ(out.stockCode, planned.value(QStringLiteral("parent")).toString());
        EXPECT_EQ(out.quantity, planned.value(QStringLiteral("parent_qty")).toDouble());
        EXPECT_EQ(in.stockCode, planned.value(QStringLiteral("child")).toString());
        EXPECT_EQ(in.quantity, planned.value(QStringLiteral("child_qty")).toDouble());
        // Each pair has its own number, in order.
        const QString reference = QStringLiteral("SPLIT%1").arg(k + 1, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(out.reference, reference);
        EXPECT_EQ(in.reference, reference);
        // Each row's details name the other side of the pair. arg() writes a whole double without
        // decimals, so 48.0 appears as 48.
        EXPECT_EQ(out.details, QStringLiteral("Split to create %1 %2").arg(in.quantity).arg(in.stockCode));
        EXPECT_EQ(in.details, QStringLiteral("Created by Splitting %1 %2").arg(out.quantity).arg(out.stockCode));
    }
}

} // namespace
