// The read-only record of the stock postings, and the data version that indexes them by reference.

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QDateTime>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using accounts::AccountsError;
using accounts::CompanyStore;
using accounts::StockTran;
using testing_support::StockRow;

namespace {

StockRow Item(const QString& code, double qty)
{
    StockRow row;
    row.code = code;
    row.qtyInStock = qty;
    row.lastPurchasePrice = 2;
    return row;
}

class StockTranTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::CreateCompany(folder(), {Item(QStringLiteral("CASE"), 100), Item(QStringLiteral("EACH"), 0)});
        store = std::make_unique<CompanyStore>(folder());
        workSpace = store->createWorkSpace(QStringLiteral("Tester"));
    }

    QString folder() const { return env.path(QStringLiteral("company")); }

    void Post(const QString& code, int type, double quantity, const QString& reference, const QString& details)
    {
        auto post = workSpace->CreateStockPost();
        post->Header().SetValue(QStringLiteral("STOCK_CODE"), code);
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), code);
        item.SetValue(QStringLiteral("TYPE"), type);
        item.SetValue(QStringLiteral("QUANTITY"), quantity);
        item.SetValue(QStringLiteral("REFERENCE"), reference);
        item.SetValue(QStringLiteral("DETAILS"), details);
        ASSERT_TRUE(post->Update()) << post->LastError().toStdString();
    }

    // The transaction numbers the walk reads, in its order.
    std::vector<qint64> Walk(StockTran& tran)
    {
        std::vector<qint64> numbers;
        for (bool more = tran.MoveFirst(); more; more = tran.MoveNext())
            numbers.push_back(tran.Value(QStringLiteral("TRAN_NUMBER")).toLongLong());
        return numbers;
    }

    testing_support::TestEnvironment env;
    std::unique_ptr<CompanyStore> store;
    std::unique_ptr<accounts::WorkSpace> workSpace;
};

TEST_F(StockTranTest, TheWalkReadsEveryPostingWithItsFieldsInPostingOrder)
{
    auto tran = workSpace->CreateStockTran();
    EXPECT_EQ(tran->Count(), 0);
    EXPECT_FALSE(tran->MoveFirst());
    EXPECT_FALSE(tran->Value(QStringLiteral("REFERENCE")).isValid());

    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    Post(QStringLiteral("CASE"), 2, 2, QStringLiteral("SPLIT001"), QStringLiteral("Split to create 24 EACH"));
    Post(QStringLiteral("each"), 1, 24, QStringLiteral("SPLIT001"), QStringLiteral("Created by Splitting 2 CASE"));
    EXPECT_EQ(tran->Count(), 2);

    ASSERT_TRUE(tran->MoveFirst());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 1);
    EXPECT_EQ(tran->Value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("CASE"));
    EXPECT_EQ(tran->Value(QStringLiteral("TYPE")).toInt(), 2);
    EXPECT_EQ(tran->Value(QStringLiteral("QUANTITY")).toDouble(), 2.0);
    // An Adjustment Out goes out at the item's last purchase price, as the package values it.
    EXPECT_EQ(tran->Value(QStringLiteral("COST_PRICE")).toDouble(), 2.0);
    EXPECT_EQ(tran->Value(QStringLiteral("REFERENCE")).toString(), QStringLiteral("SPLIT001"));
    EXPECT_EQ(tran->Value(QStringLiteral("details")).toString(), QStringLiteral("Split to create 24 EACH"));
    EXPECT_EQ(tran->Value(QStringLiteral("USER_NAME")).toString(), QStringLiteral("Tester"));
    EXPECT_FALSE(tran->Value(QStringLiteral("DATE")).toString().isEmpty());
    const QDateTime postedAt =
        QDateTime::fromString(tran->Value(QStringLiteral("POSTED_AT")).toString(), Qt::ISODateWithMs);
    EXPECT_GE(postedAt, before);

    ASSERT_TRUE(tran->MoveNext());
    EXPECT_EQ(tran->Value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("EACH")); // as the record holds it
    EXPECT_EQ(tran->Value(QStringLiteral("COST_PRICE")).toDouble(), 2.0);
    // Past the end the last posting stays current; one posted later is found by the next move.
    EXPECT_FALSE(tran->MoveNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 2);
    Post(QStringLiteral("CASE"), 1, 1, QStringLiteral("OTHER"), QStringLiteral("x"));
    ASSERT_TRUE(tran->MoveNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 3);

    EXPECT_THROW(tran->Fields(QStringLiteral("QTY_IN_STOCK")), AccountsError);
}

TEST_F(StockTranTest, ALongHistoryIsWalkedWholeWhilePostingsGoOn)
{
    for (int i = 1; i <= 1200; ++i)
        Post(QStringLiteral("CASE"), 1, 1, QStringLiteral("R%1").arg(i), QString());
    auto tran = workSpace->CreateStockTran();
    std::vector<qint64> numbers;
    for (bool more = tran->MoveFirst(); more; more = tran->MoveNext()) {
        numbers.push_back(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong());
        // The walk holds no read snapshot: a posting on the same connection is not kept waiting by it.
        if (numbers.size() == 700)
            Post(QStringLiteral("CASE"), 1, 1, QStringLiteral("LATE"), QString());
    }
    ASSERT_EQ(numbers.size(), 1201u);
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], static_cast<qint64>(i) + 1);
}

TEST_F(StockTranTest, ALongLookUpFindsEveryMatchWhilePostingsGoOn)
{
    // More matches than a look-up reads ahead at once, among postings it must pass over.
    for (int i = 1; i <= 1200; ++i)
        Post(QStringLiteral("CASE"), 1, 1, i % 2 == 0 ? QStringLiteral("SPLIT001") : QStringLiteral("OTHER"),
             QString());
    auto tran = workSpace->CreateStockTran();
    std::vector<qint64> numbers;
    tran->SetValue(QStringLiteral("REFERENCE"), QStringLiteral("split001"));
    for (bool more = tran->Find(false); more; more = tran->FindNext()) {
        numbers.push_back(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong());
        // The look-up holds no read snapshot either, and what was posted since is found once it gets there.
        if (numbers.size() == 300)
            Post(QStringLiteral("CASE"), 1, 1, QStringLiteral("SPLIT001"), QStringLiteral("late"));
    }
    ASSERT_EQ(numbers.size(), 601u);
    for (size_t i = 0; i < 600; ++i)
        EXPECT_EQ(numbers[i], 2 * static_cast<qint64>(i) + 2);
    EXPECT_EQ(numbers.back(), 1201);
    EXPECT_EQ(tran->Value(QStringLiteral("DETAILS")).toString(), QStringLiteral("late"));

    // A walk from a found posting, and the look-up going on from where the walk stands.
    tran->SetValue(QStringLiteral("REFERENCE"), QStringLiteral("SPLIT001"));
    ASSERT_TRUE(tran->Find(false));
    ASSERT_TRUE(tran->FindNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 4);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(tran->MoveNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 9);
    ASSERT_TRUE(tran->FindNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 10);
    // And a partial look-up by the beginning of the details, letter case ignored.
    tran->SetValue(QStringLiteral("DETAILS"), QStringLiteral("LA"));
    ASSERT_TRUE(tran->Find(true));
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 1201);
    EXPECT_FALSE(tran->FindNext());
}

TEST_F(StockTranTest, TheWalkBackReadsNewestFirstAndTurnsAnywhere)
{
    auto tran = workSpace->CreateStockTran();
    EXPECT_FALSE(tran->MoveLast());
    EXPECT_FALSE(tran->MovePrevious());
    // More postings than one step of the walk reads, so the walk back crosses its batches.
    for (int i = 1; i <= 1100; ++i)
        Post(QStringLiteral("CASE"), 1, 1, QStringLiteral("R%1").arg(i), QString());
    const auto current = [&] { return tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(); };

    std::vector<qint64> numbers;
    for (bool more = tran->MoveLast(); more; more = tran->MovePrevious())
        numbers.push_back(current());
    ASSERT_EQ(numbers.size(), 1100u);
    for (size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], 1100 - static_cast<qint64>(i));
    // Before the first the first stays the current one; from there the walk turns forward.
    EXPECT_EQ(current(), 1);
    ASSERT_TRUE(tran->MoveNext());
    EXPECT_EQ(current(), 2);

    // Turning at the edge of a batch, either way, and back from a found posting.
    ASSERT_TRUE(tran->MoveLast());
    for (int i = 0; i < 511; ++i)
        ASSERT_TRUE(tran->MovePrevious());
    EXPECT_EQ(current(), 589);
    ASSERT_TRUE(tran->MovePrevious());
    EXPECT_EQ(current(), 588);
    ASSERT_TRUE(tran->MoveNext());
    EXPECT_EQ(current(), 589);
    ASSERT_TRUE(tran->MoveNext());
    EXPECT_EQ(current(), 590);
    tran->SetValue(QStringLiteral("REFERENCE"), QStringLiteral("R300"));
    ASSERT_TRUE(tran->Find(false));
    ASSERT_TRUE(tran->MovePrevious());
    EXPECT_EQ(current(), 299);
    EXPECT_EQ(tran->Value(QStringLiteral("REFERENCE")).toString(), QStringLiteral("R299"));
    // A posting made while walking back is met by the next walk from the end.
    Post(QStringLiteral("CASE"), 1, 1, QStringLiteral("LATE"), QString());
    ASSERT_TRUE(tran->MoveLast());
    EXPECT_EQ(current(), 1101);
}

TEST_F(StockTranTest, FindAndFindNextGoThroughTheMatchesInPostingOrder)
{
    Post(QStringLiteral("CASE"), 2, 2, QStringLiteral("SPLIT001"), QStringLiteral("Split to create 24 EACH"));
    Post(QStringLiteral("EACH"), 1, 24, QStringLiteral("SPLIT001"), QStringLiteral("Created by Splitting 2 CASE"));
    Post(QStringLiteral("CASE"), 2, 1, QStringLiteral("SPLIT002"), QStringLiteral("Split to create 12 EACH"));
    Post(QStringLiteral("CASE"), 2, 2, QStringLiteral("SPLIT001"), QStringLiteral("Split to create 24 EACH"));

    auto tran = workSpace->CreateStockTran();
    EXPECT_THROW(tran->FindNext(), AccountsError);  // before any Find
    EXPECT_THROW(tran->Find(false), AccountsError); // nothing to look for

    // Letter case does not matter in texts; numbers match exactly.
    tran->SetValue(QStringLiteral("REFERENCE"), QStringLiteral("split001"));
    tran->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("case"));
    tran->SetValue(QStringLiteral("TYPE"), 2);
    tran->SetValue(QStringLiteral("QUANTITY"), 2.0);
    ASSERT_TRUE(tran->Find(false));
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 1);
    ASSERT_TRUE(tran->FindNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 4);
    EXPECT_FALSE(tran->FindNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 4); // a failed look-up keeps the current one

    // Writing a field only gives a value to look for: nothing is changed, and the values are gone after a Find.
    tran->SetValue(QStringLiteral("REFERENCE"), QStringLiteral("SPLIT00"));
    ASSERT_TRUE(tran->Find(true));
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 1);
    EXPECT_EQ(tran->Value(QStringLiteral("REFERENCE")).toString(), QStringLiteral("SPLIT001"));
    EXPECT_THROW(tran->Find(false), AccountsError);
    tran->SetValue(QStringLiteral("QUANTITY"), 99.0);
    EXPECT_FALSE(tran->Find(false));

    // A walk goes on from a found posting.
    tran->SetValue(QStringLiteral("REFERENCE"), QStringLiteral("SPLIT002"));
    ASSERT_TRUE(tran->Find(false));
    ASSERT_TRUE(tran->MoveNext());
    EXPECT_EQ(tran->Value(QStringLiteral("TRAN_NUMBER")).toLongLong(), 4);
    EXPECT_EQ(tran->Count(), 4);
}

// Company data as version 1 left it: no index of the postings by reference or by details.
void MakeVersionOne(const QString& folder)
{
    SQLite::Database db(CompanyStore::DatabasePath(folder).toStdString(), SQLite::OPEN_READWRITE);
    db.exec("DROP INDEX stock_tran_reference");
    db.exec("DROP INDEX stock_tran_details");
    db.exec("PRAGMA user_version = 1");
}

bool HasIndex(SQLite::Database& db, const char* name)
{
    SQLite::Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
    query.bind(1, name);
    return query.executeStep() && query.getColumn(0).getInt() == 1;
}

std::string QueryPlan(SQLite::Database& db, const std::string& sql)
{
    SQLite::Statement explain(db, "EXPLAIN QUERY PLAN " + sql);
    std::string plan;
    while (explain.executeStep())
        plan += explain.getColumn(3).getString() + "\n";
    return plan;
}

TEST_F(StockTranTest, OlderDataIsMigratedWhenOpenedForWritingAndReadAsItIsOtherwise)
{
    Post(QStringLiteral("CASE"), 2, 2, QStringLiteral("SPLIT001"), QStringLiteral("Split to create 24 EACH"));
    workSpace.reset();
    store.reset();
    MakeVersionOne(folder());

    {
        CompanyStore readOnly(folder(), CompanyStore::Mode::ReadOnly);
        EXPECT_EQ(readOnly.db().execAndGet("PRAGMA user_version").getInt(), 1);
        auto tran = readOnly.createWorkSpace(QString())->CreateStockTran();
        tran->SetValue(QStringLiteral("REFERENCE"), QStringLiteral("SPLIT001"));
        EXPECT_TRUE(tran->Find(false));
        tran->SetValue(QStringLiteral("DETAILS"), QStringLiteral("split TO"));
        EXPECT_TRUE(tran->Find(true));
        EXPECT_FALSE(HasIndex(readOnly.db(), "stock_tran_reference"));
        EXPECT_FALSE(HasIndex(readOnly.db(), "stock_tran_details"));
    }
    {
        CompanyStore writable(folder());
        EXPECT_EQ(writable.db().execAndGet("PRAGMA user_version").getInt(), CompanyStore::kSchemaVersion);
        EXPECT_TRUE(HasIndex(writable.db(), "stock_tran_reference"));
        EXPECT_TRUE(HasIndex(writable.db(), "stock_tran_details"));
        // The look-ups by reference and by the beginning of the details use the indexes, as the record object
        // writes them.
        const std::string byReference = QueryPlan(writable.db(), "SELECT TRAN_NUMBER FROM stock_tran WHERE "
                                                                 "REFERENCE = 'X' COLLATE NOCASE AND TRAN_NUMBER > 0 "
                                                                 "ORDER BY TRAN_NUMBER LIMIT 1");
        EXPECT_NE(byReference.find("stock_tran_reference"), std::string::npos) << byReference;
        const std::string byDetails = QueryPlan(writable.db(), "SELECT TRAN_NUMBER FROM stock_tran WHERE TYPE = 2 AND "
                                                               "DETAILS LIKE 'Undo of SPLIT001 %' ESCAPE '\\' AND "
                                                               "TRAN_NUMBER > 0 ORDER BY TRAN_NUMBER LIMIT 1");
        EXPECT_NE(byDetails.find("stock_tran_details"), std::string::npos) << byDetails;
    }
    EXPECT_EQ(testing_support::Transactions(folder()).size(), 1u);
}

} // namespace
