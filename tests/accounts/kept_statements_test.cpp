// A connection keeps its statements prepared from one record or posting to the next. What that must never change:
// a statement handed on holds no row (so no old snapshot) and no value of the call before, and a record's look-up
// stays its own while the record lives.

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <functional>

using accounts::CompanyStore;
using testing_support::StockRow;

namespace {

StockRow Item(const QString& code, double qty)
{
    StockRow row;
    row.code = code;
    row.description = code + QStringLiteral(" description");
    row.qtyInStock = qty;
    row.lastPurchasePrice = 2;
    return row;
}

class KeptStatementsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        std::vector<StockRow> rows{Item(QStringLiteral("PARENT"), 10), Item(QStringLiteral("EACH"), 0),
                                   Item(QStringLiteral("OLD"), 5)};
        rows[2].inactive = QStringLiteral("Y");
        testing_support::CreateCompany(folder(), rows);
        store = std::make_unique<CompanyStore>(folder());
        workSpace = store->createWorkSpace(QStringLiteral("Tester"));
    }

    QString folder() const { return env.path(QStringLiteral("company")); }

    bool Post(const QString& code, int type, double quantity, const QString& reference = QStringLiteral("SPLIT001"))
    {
        auto post = workSpace->CreateStockPost();
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), code);
        item.SetValue(QStringLiteral("TYPE"), type);
        item.SetValue(QStringLiteral("QUANTITY"), quantity);
        item.SetValue(QStringLiteral("REFERENCE"), reference);
        return post->Update();
    }

    // The level of the code as a record made now on this connection finds it.
    double FoundQty(const QString& code)
    {
        auto record = workSpace->CreateStockRecord();
        accounts::Field& qty = record->Fields(QStringLiteral("QTY_IN_STOCK"));
        record->SetValue(QStringLiteral("STOCK_CODE"), code);
        EXPECT_TRUE(record->Find(false)) << code.toStdString();
        return qty.Value().toDouble();
    }

    // Another program's posting on the same company data.
    void PostElsewhere(const char* sql)
    {
        SQLite::Database other(CompanyStore::DatabasePath(folder()).toStdString(), SQLite::OPEN_READWRITE, 5000);
        other.exec(sql);
    }

    testing_support::TestEnvironment env;
    std::unique_ptr<CompanyStore> store;
    std::unique_ptr<accounts::WorkSpace> workSpace;
};

struct RefusalCase
{
    const char* name;
    std::function<bool(KeptStatementsTest&)> refused; // a posting that must be refused
};

class PostingAfterARefusalTest : public KeptStatementsTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// A refusal leaves the posting's look-up where it stopped; the next posting must start from nothing.
TEST_P(PostingAfterARefusalTest, PostsExactlyWhatItWasGiven)
{
    ASSERT_FALSE(GetParam().refused(*this));
    ASSERT_TRUE(Post(QStringLiteral("EACH"), 1, 12, QStringLiteral("SPLIT002")));
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("EACH")), 12.0);
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("PARENT")), 10.0);
    const auto postings = testing_support::Transactions(folder());
    ASSERT_EQ(postings.size(), 1u);
    EXPECT_EQ(postings[0].stockCode, QStringLiteral("EACH"));
    EXPECT_EQ(postings[0].reference, QStringLiteral("SPLIT002"));
    EXPECT_EQ(postings[0].costPrice, 2.0);
}

const RefusalCase kRefusals[] = {
    {"UnknownCode", [](KeptStatementsTest& t) { return t.Post(QStringLiteral("NOPE"), 2, 1); }},
    {"InactiveItem", [](KeptStatementsTest& t) { return t.Post(QStringLiteral("OLD"), 2, 1); }},
    {"BelowZero",
     [](KeptStatementsTest& t) {
         testing_support::SetCompanyValue(t.folder(), QStringLiteral("ALLOW_NEGATIVE_STOCK"), QStringLiteral("N"));
         const bool accepted = t.Post(QStringLiteral("PARENT"), 2, 11);
         testing_support::SetCompanyValue(t.folder(), QStringLiteral("ALLOW_NEGATIVE_STOCK"), QStringLiteral("Y"));
         return accepted;
     }},
    {"TwoItemsTheSecondRefused",
     [](KeptStatementsTest& t) {
         auto post = t.workSpace->CreateStockPost();
         for (const char* code : {"PARENT", "NOPE"}) {
             accounts::FieldSet& item = post->Items().Add();
             item.SetValue(QStringLiteral("STOCK_CODE"), QLatin1StringView(code));
             item.SetValue(QStringLiteral("TYPE"), 2);
             item.SetValue(QStringLiteral("QUANTITY"), 1.0);
         }
         return post->Update();
     }},
};

INSTANTIATE_TEST_SUITE_P(Refusals, PostingAfterARefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(KeptStatementsTest, ARecordMadeLaterSeesWhatOthersPostedMeanwhile)
{
    for (double expected : {10.0, 6.0, 2.0}) {
        EXPECT_EQ(FoundQty(QStringLiteral("PARENT")), expected);
        // Another program posts between this program's look-ups, as it may between two pairs of a run.
        PostElsewhere("UPDATE stock SET QTY_IN_STOCK = QTY_IN_STOCK - 4 WHERE STOCK_CODE = 'PARENT'");
    }
    // And a posting on this connection writes from the newest level, not from a look-up's old snapshot.
    ASSERT_TRUE(Post(QStringLiteral("PARENT"), 2, 1));
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("PARENT")), -3.0);
}

TEST_F(KeptStatementsTest, LookUpsReadTogetherShareOneSnapshotAndPostingFollowsFromTheNewest)
{
    store->beginReading();
    EXPECT_EQ(FoundQty(QStringLiteral("PARENT")), 10.0);
    PostElsewhere("UPDATE stock SET QTY_IN_STOCK = QTY_IN_STOCK - 4 WHERE STOCK_CODE = 'PARENT'");
    // No record holds a row in between; the transaction alone keeps what the first look-up read.
    EXPECT_EQ(FoundQty(QStringLiteral("PARENT")), 10.0);
    store->endReading();
    EXPECT_EQ(FoundQty(QStringLiteral("PARENT")), 6.0);
    ASSERT_TRUE(Post(QStringLiteral("PARENT"), 2, 1));
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("PARENT")), 5.0);
    // Taken again after the posting, it reads the level the posting left.
    store->beginReading();
    EXPECT_EQ(FoundQty(QStringLiteral("PARENT")), 5.0);
    store->endReading();
}

TEST_F(KeptStatementsTest, TwoLiveRecordsLookingUpAlikeKeepTheirOwnRecords)
{
    auto first = workSpace->CreateStockRecord();
    auto second = workSpace->CreateStockRecord();
    accounts::Field& firstCode = first->Fields(QStringLiteral("STOCK_CODE"));
    accounts::Field& secondCode = second->Fields(QStringLiteral("STOCK_CODE"));
    firstCode.SetValue(QStringLiteral("PARENT"));
    ASSERT_TRUE(first->Find(false));
    // A record that goes hands its statements on; the record made after it must not take the first one's.
    {
        auto gone = workSpace->CreateStockRecord();
        gone->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("OLD"));
        ASSERT_TRUE(gone->Find(false));
    }
    secondCode.SetValue(QStringLiteral("EACH"));
    ASSERT_TRUE(second->Find(false));
    EXPECT_EQ(firstCode.Value().toString(), QStringLiteral("PARENT"));
    EXPECT_EQ(secondCode.Value().toString(), QStringLiteral("EACH"));
    // Both scans go on from their own records.
    ASSERT_TRUE(first->MoveNext());
    EXPECT_EQ(firstCode.Value().toString(), QStringLiteral("EACH"));
    ASSERT_TRUE(second->MoveNext());
    EXPECT_EQ(secondCode.Value().toString(), QStringLiteral("OLD"));
}

} // namespace
