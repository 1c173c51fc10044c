/*
 * Posts stock adjustments to a small company database and checks the stock levels and transaction
 * rows they leave. A default adjustment takes 4 of the 10 PARENT in stock; cases edit it, a helper
 * turns it into a posting, and sending that either succeeds, returns false with a reason, or
 * throws. Broken business rules give false, while locked, missing or failing data gives an
 * exception. Results are read back by folder through separate helpers instead of the posting's own
 * objects. The later tests use several connections, triggers and a killed process to show that
 * stock level and transaction change together or not at all.
 */
#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <thread>

using accounts::AccountsError;
using accounts::CompanyStore;
using testing_support::StockRow;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Sets only what the tests vary; item type and inactive flag keep the defaults of StockRow, and
// SetUp overrides them where needed.
StockRow Item(const QString& code, double qty, double lastPurchasePrice)
{
    StockRow row;
    row.code = code;
    row.description = code + QStringLiteral(" description");
    row.qtyInStock = qty;
    row.lastPurchasePrice = lastPurchasePrice;
    return row;
}

// One adjustment as the split engine sends it.
struct Adjustment
{
    QString headerCode = QStringLiteral("PARENT");
    QString itemCode = QStringLiteral("PARENT");
    // A local time without a zone, so it is expected back as 2024-02-29T14:30:05 with no suffix.
    QVariant date = QDateTime(QDate(2024, 2, 29), QTime(14, 30, 5));
    // 2 takes stock out and 1 brings it in. The value is sent as an unsigned byte, and the cases
    // also try other types.
    QVariant type = QVariant::fromValue<quint8>(2);
    QVariant quantity = 4.0;
    // Left invalid, so no cost price is sent unless a case sets one.
    QVariant costPrice;
    QString reference = QStringLiteral("SPLIT001");
    QString details = QStringLiteral("Split to create 48 x EACH");
    bool withItem = true;
};

// Builds a posting without sending it. Date, type, quantity and cost price are left out altogether
// when their QVariant is invalid, which is how a case tests a missing field; header code,
// reference and details are set even when empty.
std::unique_ptr<accounts::StockPost> MakePost(accounts::WorkSpace& workSpace, const Adjustment& a)
{
    auto post = workSpace.CreateStockPost();
    post->Header().SetValue(QStringLiteral("STOCK_CODE"), a.headerCode);
    if (a.withItem) {
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), a.itemCode);
        // A QVariant holding a null QDate is itself valid, so the InvalidDate case does send its
        // bad date, while QVariant() leaves the field out.
        if (a.date.isValid())
            item.SetValue(QStringLiteral("DATE"), a.date);
        if (a.type.isValid())
            item.SetValue(QStringLiteral("TYPE"), a.type);
        if (a.quantity.isValid())
            item.SetValue(QStringLiteral("QUANTITY"), a.quantity);
        item.SetValue(QStringLiteral("REFERENCE"), a.reference);
        item.SetValue(QStringLiteral("DETAILS"), a.details);
        if (a.costPrice.isValid())
            item.SetValue(QStringLiteral("COST_PRICE"), a.costPrice);
    }
    return post;
}

class StockPostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The positions matter: rows 2, 3 and 4 are OLD, SERV and NSTK, which the lines below turn
        // into an inactive item, a service and a non-stock item.
        std::vector<StockRow> rows{Item(QStringLiteral("PARENT"), 10, 12.5), Item(QStringLiteral("EACH"), 0, 1.25),
                                   Item(QStringLiteral("OLD"), 5, 1), Item(QStringLiteral("SERV"), 5, 1),
                                   Item(QStringLiteral("NSTK"), 5, 1)};
        rows[2].inactive = QStringLiteral("Y");
        rows[3].itemType = QStringLiteral("SERVICE");
        rows[4].itemType = QStringLiteral("NON-STOCK");
        testing_support::CreateCompany(folder(), rows);
    }

    QString folder() const { return env.path(QStringLiteral("company")); }

    // Opens the store on first use, not in SetUp, so a test can still change the company's
    // settings, or fork a process, before this connection exists.
    accounts::WorkSpace& workSpace()
    {
        if (!m_workSpace) {
            m_store = std::make_unique<CompanyStore>(folder());
            m_workSpace = m_store->createWorkSpace(QStringLiteral("Manager"));
        }
        return *m_workSpace;
    }
    CompanyStore& store()
    {
        // Called for its effect: it makes sure m_store is set before it is used.
        workSpace();
        return *m_store;
    }

    // Sends one adjustment through the fixture's own connection. The reason is copied on success
    // too, so a test can check that it is empty; exceptions pass through to the test.
    bool Post(const Adjustment& adjustment, QString* reason = nullptr)
    {
        auto post = MakePost(workSpace(), adjustment);
        const bool accepted = post->Update();
        if (reason)
            *reason = post->LastError();
        return accepted;
    }

    double Qty(const char* code) { return testing_support::QtyInStock(folder(), QLatin1StringView(code)).value(); }

    // Relies on the levels from SetUp, 10 and 0, so it fits only tests in which no posting has
    // succeeded yet.
    void ExpectNothingPosted()
    {
        EXPECT_EQ(Qty("PARENT"), 10.0);
        EXPECT_EQ(Qty("EACH"), 0.0);
        EXPECT_TRUE(testing_support::Transactions(folder()).empty());
    }

    testing_support::TestEnvironment env;
    std::unique_ptr<CompanyStore> m_store;
    // Declared after m_store, so the workspace is destroyed before the store it came from.
    std::unique_ptr<accounts::WorkSpace> m_workSpace;
};

TEST_F(StockPostTest, AnAdjustmentOutTakesStockAndRecordsTheTransaction)
{
    QString reason;
    ASSERT_TRUE(Post(Adjustment{}, &reason)) << reason.toStdString();
    EXPECT_TRUE(reason.isEmpty());
    // 10 in stock less the default quantity of 4.
    EXPECT_EQ(Qty("PARENT"), 6.0);
    const auto trans = testing_support::Transactions(folder());
    ASSERT_EQ(trans.size(), 1u);
    EXPECT_EQ(trans[0].stockCode, QStringLiteral("PARENT"));
    EXPECT_EQ(trans[0].type, 2);
    EXPECT_EQ(trans[0].date, QStringLiteral("2024-02-29T14:30:05"));
    EXPECT_EQ(trans[0].quantity, 4.0);
    EXPECT_EQ(trans[0].costPrice, 12.5); // the item's last purchase price, as the package values stock taken out
    EXPECT_EQ(trans[0].reference, QStringLiteral("SPLIT001"));
    EXPECT_EQ(trans[0].details, QStringLiteral("Split to create 48 x EACH"));
    EXPECT_EQ(trans[0].userName, QStringLiteral("Manager"));

    // POSTED_AT is separate from the date sent with the item. That date lies in 2024, while this
    // one has to be the time of the posting.
    const std::string postedAt = store().db().execAndGet("SELECT POSTED_AT FROM stock_tran").getString();
    const QDateTime posted = QDateTime::fromString(QString::fromStdString(postedAt), Qt::ISODateWithMs);
    ASSERT_TRUE(posted.isValid()) << postedAt;
    // Five minutes either way leave room for a slow machine, yet would show a local time stored as
    // UTC.
    EXPECT_LE(std::abs(posted.secsTo(QDateTime::currentDateTimeUtc())), 300);
}

// What to change in the default adjustment and what must follow. The code names the item whose
// level is checked, and a null datePosted means the date is not compared.
struct AcceptedCase
{
    const char* name;
    std::function<void(Adjustment&)> edit;
    const char* code;
    double qtyAfter;
    std::optional<double> costPosted;
    const char* datePosted;
};

class AcceptedPostingTest : public StockPostTest, public ::testing::WithParamInterface<AcceptedCase>
{
};

TEST_P(AcceptedPostingTest, PostsAsSent)
{
    // Starts from the default each time, so a case states only its difference.
    Adjustment adjustment;
    GetParam().edit(adjustment);
    QString reason;
    ASSERT_TRUE(Post(adjustment, &reason)) << reason.toStdString();
    EXPECT_EQ(Qty(GetParam().code), GetParam().qtyAfter);
    const auto trans = testing_support::Transactions(folder());
    ASSERT_EQ(trans.size(), 1u);
    EXPECT_EQ(trans[0].stockCode, QLatin1StringView(GetParam().code));
    EXPECT_EQ(trans[0].costPrice, GetParam().costPosted);
    if (GetParam().datePosted) {
        EXPECT_EQ(trans[0].date, QLatin1StringView(GetParam().datePosted));
    }
}

// Turns the default into stock coming in for the given item. The quantity stays at 4 unless the
// case sets it.
void AdjustmentIn(Adjustment& a, const char* code)
{
    a.headerCode = a.itemCode = QLatin1StringView(code);
    a.type = QVariant::fromValue<quint8>(1);
}

// Levels follow from the start values: PARENT has 10, so taking 11 ends at -1, which this company
// allows, and EACH has 0, so bringing in 48 ends at 48. A date without time is stored as midnight,
// and a UTC date keeps its Z.
const AcceptedCase kAccepted[] = {
    {"AdjustmentInWithItsCostPrice",
     [](Adjustment& a) {
         AdjustmentIn(a, "EACH");
         a.quantity = 48.0;
         a.costPrice = 1.04;
     },
     "EACH", 48, 1.04, nullptr},
    {"AdjustmentInWithoutCostPriceComesInAtTheLastPurchasePrice",
     [](Adjustment& a) {
         // With no price sent, the expected 1.25 is the last purchase price SetUp gave EACH.
         AdjustmentIn(a, "EACH");
         a.quantity = 2.0;
     },
     "EACH", 2, 1.25, nullptr},
    {"AdjustmentInAtNoCost",
     [](Adjustment& a) {
         // A price of 0 is a real price and must not be taken for a missing one, which would post
         // 1.25. The quantity is the default, so the level ends at 4.
         AdjustmentIn(a, "EACH");
         a.costPrice = 0.0;
     },
     "EACH", 4, 0.0, nullptr},
    // The package values stock taken out itself, whatever the poster sent.
    {"AdjustmentOutGoesOutAtTheLastPurchasePrice", [](Adjustment& a) { a.costPrice = 9.99; }, "PARENT", 6, 12.5,
     nullptr},
    {"CodeInAnotherCasePostsTheStoredCode",
     [](Adjustment& a) {
         // Header and item are spelt in two different ways, so the comparison between them has to
         // ignore letter case as well as the lookup.
         a.headerCode = QStringLiteral("parent");
         a.itemCode = QStringLiteral("Parent");
     },
     "PARENT", 6, 12.5, nullptr},
    {"AllTheStockOut", [](Adjustment& a) { a.quantity = 10.0; }, "PARENT", 0, 12.5, nullptr},
    {"BelowZeroWhereNegativeStockIsAllowed", [](Adjustment& a) { a.quantity = 11.0; }, "PARENT", -1, 12.5, nullptr},
    {"QuantityAsAWholeNumber", [](Adjustment& a) { a.quantity = 3; }, "PARENT", 7, 12.5, nullptr},
    {"ReferenceAndDetailsAtTheirLimits",
     [](Adjustment& a) {
         // Exactly 30 and 60 characters still pass; the refusals below try 31 and 61.
         a.reference = QString(30, u'R');
         a.details = QString(60, u'd');
     },
     "PARENT", 6, 12.5, nullptr},
    {"DateWithoutTime", [](Adjustment& a) { a.date = QDate(2023, 12, 31); }, "PARENT", 6, 12.5, "2023-12-31T00:00:00"},
    {"DateInUtc", [](Adjustment& a) { a.date = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC); }, "PARENT", 6,
     12.5, "2024-01-02T03:04:05Z"},
    {"ItemWithoutHeaderCode", [](Adjustment& a) { a.headerCode.clear(); }, "PARENT", 6, 12.5, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedPostingTest, ::testing::ValuesIn(kAccepted),
                         [](const ::testing::TestParamInfo<AcceptedCase>& param) {
                             // Used as part of the test name, so the case names have to be unique
                             // and free of blanks.
                             return std::string(param.param.name);
                         });

TEST_F(StockPostTest, APostingWithoutDateIsDatedNow)
{
    Adjustment adjustment;
    adjustment.date = QVariant();
    // Dates are stored in whole seconds. A posting made at 10:00:00.900 reads back as 10:00:00,
    // which would lie before the start without this one second of slack.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(Post(adjustment));
    const auto trans = testing_support::Transactions(folder());
    ASSERT_EQ(trans.size(), 1u);
    const QDateTime posted = QDateTime::fromString(trans[0].date, Qt::ISODate);
    ASSERT_TRUE(posted.isValid()) << trans[0].date.toStdString();
    EXPECT_GE(posted, before);
}

// Only part of the reason is compared, so its wording can change around that part. The optional
// prepare step alters the company first; when it is left out the function is empty and is skipped.
struct RefusalCase
{
    const char* name;
    std::function<void(Adjustment&)> edit;
    const char* reasonPart;
    std::function<void(const QString& folder)> prepare = {};
};

class RefusedPostingTest : public StockPostTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusedPostingTest, IsRefusedWithItsReasonAndChangesNothing)
{
    // Has to run before Post, which opens the fixture's connection, so the posting meets a company
    // that already has the setting.
    if (GetParam().prepare)
        GetParam().prepare(folder());
    Adjustment adjustment;
    GetParam().edit(adjustment);
    QString reason;
    EXPECT_FALSE(Post(adjustment, &reason));
    EXPECT_TRUE(reason.contains(QLatin1StringView(GetParam().reasonPart))) << reason.toStdString();
    ExpectNothingPosted();
}

void ForbidNegativeStock(const QString& folder)
{
    testing_support::SetCompanyValue(folder, QStringLiteral("ALLOW_NEGATIVE_STOCK"), QStringLiteral("N"));
}

// A type of 1.5 must be refused, not cut down to 1, and NaN and infinity fail the same rule as a
// quantity of 0. Taking 10.5 from 10 would leave -0.5, which is refused only because
// ForbidNegativeStock ran first.
const RefusalCase kRefusals[] = {
    {"UnknownStockCode", [](Adjustment& a) { a.headerCode = a.itemCode = QStringLiteral("NOPE"); },
     "\"NOPE\" does not exist"},
    {"TypeZero", [](Adjustment& a) { a.type = QVariant::fromValue<quint8>(0); }, "neither 1"},
    {"TypeThree", [](Adjustment& a) { a.type = QVariant::fromValue<quint8>(3); }, "neither 1"},
    {"TypeMissing", [](Adjustment& a) { a.type = QVariant(); }, "neither 1"},
    {"TypeAsText", [](Adjustment& a) { a.type = QStringLiteral("AO"); }, "neither 1"},
    {"TypeFraction", [](Adjustment& a) { a.type = 1.5; }, "neither 1"},
    {"QuantityZero", [](Adjustment& a) { a.quantity = 0.0; }, "not a number above 0"},
    {"QuantityNegative", [](Adjustment& a) { a.quantity = -2.0; }, "not a number above 0"},
    {"QuantityNotANumber", [](Adjustment& a) { a.quantity = kNaN; }, "not a number above 0"},
    {"QuantityInfinite", [](Adjustment& a) { a.quantity = kInfinity; }, "not a number above 0"},
    {"QuantityMissing", [](Adjustment& a) { a.quantity = QVariant(); }, "not a number above 0"},
    {"QuantityAsWords", [](Adjustment& a) { a.quantity = QStringLiteral("four"); }, "not a number above 0"},
    {"InactiveItem", [](Adjustment& a) { a.headerCode = a.itemCode = QStringLiteral("OLD"); }, "inactive"},
    {"ServiceItem", [](Adjustment& a) { a.headerCode = a.itemCode = QStringLiteral("SERV"); }, "not a stock item"},
    {"NonStockItem", [](Adjustment& a) { a.headerCode = a.itemCode = QStringLiteral("NSTK"); }, "not a stock item"},
    {"ReferenceOver30", [](Adjustment& a) { a.reference = QString(31, u'R'); }, "longer than 30"},
    {"DetailsOver60", [](Adjustment& a) { a.details = QString(61, u'd'); }, "longer than 60"},
    {"NegativeCostPrice",
     [](Adjustment& a) {
         // The cost price cases bring stock in, because for stock going out the price sent is
         // replaced by the last purchase price, as the accepted cases show.
         AdjustmentIn(a, "EACH");
         a.costPrice = -0.01;
     },
     "cost price"},
    {"CostPriceNotANumber",
     [](Adjustment& a) {
         AdjustmentIn(a, "EACH");
         a.costPrice = kNaN;
     },
     "cost price"},
    {"CostPriceInfinite",
     [](Adjustment& a) {
         AdjustmentIn(a, "EACH");
         a.costPrice = kInfinity;
     },
     "cost price"},
    {"CostPriceAsWords",
     [](Adjustment& a) {
         AdjustmentIn(a, "EACH");
         a.costPrice = QStringLiteral("cheap");
     },
     "cost price"},
    {"AdjustmentOutBelowZero", [](Adjustment& a) { a.quantity = 10.5; }, "below zero", ForbidNegativeStock},
    {"AdjustmentOutFromNothing",
     [](Adjustment& a) {
         // EACH starts at 0, so even a single one would bring it to -1.
         a.headerCode = a.itemCode = QStringLiteral("EACH");
         a.quantity = 1.0;
     },
     "below zero", ForbidNegativeStock},
    {"DateNotADate", [](Adjustment& a) { a.date = QStringLiteral("yesterday"); }, "not a date"},
    {"InvalidDate", [](Adjustment& a) { a.date = QDate(); }, "not a date"},
    {"ItemForAnotherProductThanTheHeader", [](Adjustment& a) { a.headerCode = QStringLiteral("EACH"); },
     "not the header's stock code"},
    {"NoStockCode", [](Adjustment& a) { a.headerCode = a.itemCode = QString(); }, "no stock code"},
    {"NoItem", [](Adjustment& a) { a.withItem = false; }, "no item"},
};

INSTANTIATE_TEST_SUITE_P(Rules, RefusedPostingTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(StockPostTest, AReadOnlyConnectionRefusesPostings)
{
    CompanyStore reader(folder(), CompanyStore::Mode::ReadOnly);
    // The workspace is a temporary that is gone after this statement, while the posting is still
    // used below; a posting has to outlive the workspace that made it.
    auto post = MakePost(*reader.createWorkSpace(QStringLiteral("Viewer")), Adjustment{});
    // Refused by returning false with a reason, like a broken rule, and not by an exception.
    EXPECT_FALSE(post->Update());
    EXPECT_TRUE(post->LastError().contains(QStringLiteral("reading only"))) << post->LastError().toStdString();
    ExpectNothingPosted();
}

TEST_F(StockPostTest, APostingIsSentOnlyOnce)
{
    auto post = MakePost(workSpace(), Adjustment{});
    ASSERT_TRUE(post->Update());
    // The second call must not take another 4: the level stays at 6 with one transaction.
    EXPECT_FALSE(post->Update());
    EXPECT_TRUE(post->LastError().contains(QStringLiteral("already been sent")));
    EXPECT_EQ(Qty("PARENT"), 6.0);
    EXPECT_EQ(testing_support::Transactions(folder()).size(), 1u);
}

TEST_F(StockPostTest, TwoItemsOnOneProductAreJudgedTogether)
{
    // Comes before the first use of workSpace(), which opens the connection.
    ForbidNegativeStock(folder());
    auto post = MakePost(workSpace(), Adjustment{}); // 4 out of 10
    accounts::FieldSet& second = post->Items().Add();
    second.SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("PARENT"));
    second.SetValue(QStringLiteral("TYPE"), QVariant::fromValue<quint8>(2));
    // Either item alone would fit, leaving 6 or 3, but together they take 11 of 10. Checking each
    // against the stored level would let this through.
    second.SetValue(QStringLiteral("QUANTITY"), 7.0);
    EXPECT_FALSE(post->Update());
    EXPECT_TRUE(post->LastError().contains(QStringLiteral("below zero")));
    ExpectNothingPosted();
}

TEST_F(StockPostTest, UnknownPostingFieldsRaiseUnknownField)
{
    auto post = workSpace().CreateStockPost();
    EXPECT_EQ(post->Header().Fields(QStringLiteral("stock_code")).Name(), QStringLiteral("STOCK_CODE"));
    // Header and item are both field sets and have to treat an unknown name alike. It is raised
    // when the field is set, before anything is sent.
    for (accounts::FieldSet* fields : {&post->Header(), &post->Items().Add()}) {
        try {
            fields->SetValue(QStringLiteral("DISCOUNT"), 1.0);
            ADD_FAILURE() << "no error";
        } catch (const AccountsError& error) {
            EXPECT_EQ(error.kind(), AccountsError::Kind::UnknownField);
            EXPECT_TRUE(error.text().contains(QStringLiteral("\"DISCOUNT\"")));
        }
    }
}

TEST_F(StockPostTest, AnUnknownObjectNameIsAUsageError)
{
    // A wrong object name is a mistake in the calling program, so it is thrown at creation and
    // there is no object to ask for a reason.
    try {
        workSpace().CreateObject(QStringLiteral("SalesRecord"));
        ADD_FAILURE() << "no error";
    } catch (const AccountsError& error) {
        EXPECT_EQ(error.kind(), AccountsError::Kind::Usage);
        EXPECT_TRUE(error.text().contains(QStringLiteral("\"SalesRecord\"")));
    }
}

TEST_F(StockPostTest, APostingSurvivesReopening)
{
    ASSERT_TRUE(Post(Adjustment{}));
    // Workspace first, then store, the same order in which the fixture would destroy them. After
    // this nothing of the first connection is left.
    m_workSpace.reset();
    m_store.reset();
    CompanyStore reopened(folder());
    auto record = reopened.createWorkSpace(QString())->CreateStockRecord();
    record->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("PARENT"));
    ASSERT_TRUE(record->Find(false));
    // Read through a stock record on the new connection, so the changed level must have been
    // stored in the file.
    EXPECT_EQ(record->Value(QStringLiteral("QTY_IN_STOCK")).toDouble(), 6.0);
    EXPECT_EQ(testing_support::Transactions(folder()).size(), 1u);
}

// The trigger is a temporary one and exists only on the connection that created it, so it has to
// be made through store(), the same connection Post uses.
TEST_F(StockPostTest, AFailureAfterTheStockUpdateUndoesTheUpdate)
{
    // The transaction row is refused after the stock level has already been changed.
    store().db().exec("CREATE TEMP TRIGGER refuse_tran BEFORE INSERT ON main.stock_tran "
                      "BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
    try {
        Post(Adjustment{});
        ADD_FAILURE() << "no error";
    } catch (const AccountsError& error) {
        // A database failure in the middle of a posting is thrown, not returned as false, and the
        // message names the database file.
        EXPECT_EQ(error.kind(), AccountsError::Kind::Other);
        EXPECT_TRUE(error.text().contains(QDir::toNativeSeparators(CompanyStore::DatabasePath(folder()))));
    }
    ExpectNothingPosted();

    // The connection is not left inside a transaction.
    store().db().exec("DROP TRIGGER temp.refuse_tran");
    // A transaction still open would block or swallow this posting, and Qty would then not read 6
    // from its side.
    ASSERT_TRUE(Post(Adjustment{}));
    EXPECT_EQ(Qty("PARENT"), 6.0);
}

// Has the signature SQLite asks of an SQL function, so a trigger can call it. SIGKILL cannot be
// caught, so no destructor and no rollback gets to run.
void KillThisProcess(sqlite3_context*, int, sqlite3_value**)
{
    std::raise(SIGKILL);
}

TEST_F(StockPostTest, AProcessKilledWhilePostingLeavesNeitherHalf)
{
    // The fast style forks and goes straight on in the child. The fixture's store has not been
    // opened yet, so no SQLite connection is carried across the fork, which SQLite does not allow.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child opens its own store and dies inside the trigger, after the stock row was updated
    // but before the posting could commit. If the kill never came, exit(0) would end the child
    // normally and the expectation would fail.
    EXPECT_EXIT(
        {
            CompanyStore dying(folder());
            sqlite3_create_function(dying.db().getHandle(), "kill_this_process", 0, SQLITE_UTF8, nullptr,
                                    &KillThisProcess, nullptr, nullptr);
            dying.db().exec("CREATE TEMP TRIGGER die_after_update AFTER UPDATE ON main.stock "
                            "BEGIN SELECT kill_this_process(); END");
            MakePost(*dying.createWorkSpace(QString()), Adjustment{})->Update();
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ExpectNothingPosted();
    // Shows that the dead process left no lock behind either.
    ASSERT_TRUE(Post(Adjustment{}));
    EXPECT_EQ(Qty("PARENT"), 6.0);
}

TEST_F(StockPostTest, AReaderOnAnotherConnectionDoesNotHoldUpAPosting)
{
    // The reader holds its snapshot open in the middle of a scan.
    CompanyStore reader(folder(), CompanyStore::Mode::ReadOnly);
    auto record = reader.createWorkSpace(QString())->CreateStockRecord();
    // The reference is taken once and follows the record: its value is that of the row the record
    // stands on, so it needs no new lookup after a move.
    accounts::Field& qty = record->Fields(QStringLiteral("QTY_IN_STOCK"));
    ASSERT_TRUE(record->MoveFirst());
    // Only PARENT has 10 in stock, so this also shows that the scan starts there, which the last
    // check relies on.
    ASSERT_EQ(qty.Value().toDouble(), 10.0);

    // A writer that waited for the reader would fail here instead of posting.
    CompanyStore writer(folder(), CompanyStore::Mode::ReadWrite, 100);
    ASSERT_TRUE(MakePost(*writer.createWorkSpace(QString()), Adjustment{})->Update());

    // The reader's scan goes on in its own consistent view; a fresh scan sees the posting.
    ASSERT_TRUE(record->MoveNext());
    // Moving to the first row starts a new scan, which is what lets the reader see the level of 6.
    ASSERT_TRUE(record->MoveFirst());
    EXPECT_EQ(qty.Value().toDouble(), 6.0);
}

TEST_F(StockPostTest, PostingsFromTwoConnectionsAddUp)
{
    // A second connection beside the fixture's, both open throughout, so each posting has to start
    // from the level the other has just stored.
    CompanyStore other(folder());
    auto otherSpace = other.createWorkSpace(QStringLiteral("Clerk"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Post(Adjustment{}));
        ASSERT_TRUE(MakePost(*otherSpace, Adjustment{})->Update());
    }
    // Six postings of 4 take 24, which ends at -14; negative stock is allowed here. An update lost
    // between the connections would leave more.
    EXPECT_EQ(Qty("PARENT"), 10.0 - 6 * 4.0);
    const auto trans = testing_support::Transactions(folder());
    ASSERT_EQ(trans.size(), 6u);
    // The two take turns, the fixture's Manager first, so the second transaction is the Clerk's.
    EXPECT_EQ(trans[1].userName, QStringLiteral("Clerk"));
}

TEST_F(StockPostTest, AWriterGivesUpWithLockedWhenTheLockIsHeldPastTheTimeout)
{
    CompanyStore holder(folder());
    // IMMEDIATE takes the write lock at once, without waiting for a first write. It is held by
    // pointer so that it can be let go in the middle of the test.
    auto hold = std::make_unique<SQLite::Transaction>(holder.db(), SQLite::TransactionBehavior::IMMEDIATE);

    CompanyStore writer(folder(), CompanyStore::Mode::ReadWrite, 200);
    auto post = MakePost(*writer.createWorkSpace(QString()), Adjustment{});
    try {
        // A lock is reported by an exception, and this must not count as sending: the same posting
        // object is sent again below and has to be accepted.
        post->Update();
        ADD_FAILURE() << "no error";
    } catch (const AccountsError& error) {
        EXPECT_EQ(error.kind(), AccountsError::Kind::Locked);
        EXPECT_TRUE(error.text().contains(QDir::toNativeSeparators(CompanyStore::DatabasePath(folder()))));
        EXPECT_TRUE(error.text().contains(QStringLiteral("Try again")));
    }
    hold.reset(); // rolled back
    ExpectNothingPosted();
    // The same posting goes through once the data is free.
    ASSERT_TRUE(post->Update()) << post->LastError().toStdString();
    EXPECT_EQ(Qty("PARENT"), 6.0);
}

TEST_F(StockPostTest, AWriterWaitsForALockThatIsReleasedInTime)
{
    CompanyStore holder(folder());
    auto hold = std::make_unique<SQLite::Transaction>(holder.db(), SQLite::TransactionBehavior::IMMEDIATE);
    // Changes the level inside the transaction that is still open, so the 20 is not visible to
    // others until the commit.
    holder.db().exec("UPDATE stock SET QTY_IN_STOCK = 20 WHERE STOCK_CODE = 'PARENT'");
    // Commits from a second thread while this one is waiting in Update. Only that thread touches
    // the holder's connection until it is joined.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hold->commit();
    });
    CompanyStore writer(folder()); // the full busy timeout
    // The result is kept and checked after the join. A failing ASSERT here would leave the test
    // with the thread still joinable, and destroying it then ends the whole program.
    const bool accepted = MakePost(*writer.createWorkSpace(QString()), Adjustment{})->Update();
    release.join();
    ASSERT_TRUE(accepted);
    // The posting read the stock level after the other writer's change, not before it.
    EXPECT_EQ(Qty("PARENT"), 16.0);
}

TEST_F(StockPostTest, CompanyDataRemovedWhileOpenRaisesMissing)
{
    // Opens the connection and builds the posting while the files are still there.
    auto post = MakePost(workSpace(), Adjustment{});
    // The database goes together with its write-ahead log and shared memory files. On POSIX
    // systems a deleted file stays usable through an open handle, so writing could go on unnoticed
    // into a file nobody can find again.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(CompanyStore::DatabasePath(folder()) + QLatin1StringView(suffix));
    // Both the sending of an existing posting and the making of a new record have to notice the
    // loss.
    for (const std::function<void()>& use :
         std::vector<std::function<void()>>{[&] { post->Update(); }, [&] { workSpace().CreateStockRecord(); }}) {
        try {
            use();
            ADD_FAILURE() << "no error";
        } catch (const AccountsError& error) {
            EXPECT_EQ(error.kind(), AccountsError::Kind::Missing);
            EXPECT_TRUE(error.text().contains(QStringLiteral("no longer there")));
        }
    }
}

} // namespace
