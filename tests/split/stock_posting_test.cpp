// The stock adjustment posting and the split sequence number, on the real store.

#include "split_test_support.h"

#include <QDir>
#include <QSettings>

#include "split/connection_scope.h"
#include "split/split_engine.h"

#include "addonlib/settings.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using namespace split_testing;

namespace {

// Posts single stock adjustments through the engine on a real company store and checks the
// recorded field writes, the transactions and the stock levels. A posting needs an open
// connection, so the posting tests call Connect first, except the one that expects the
// AccountsError. The engine carries state from call to call: an Adjustment Out sets the split
// value that a later Adjustment In with derived cost divides by its quantity, and
// TakeNextSplitNumber sets the number the reference shows. The sequence tests post nothing and
// need only a folder and option values.
class StockPostingTest : public SplitTestBase
{
protected:
    void SetUp() override
    {
        // The three prices differ, so a cost price found in a transaction tells which product it
        // came from.
        MakeCompany({Stock(u"CASE12"_s, 10, 6.00), Stock(u"EACH"_s, 0, 0.75), Stock(u"BOX"_s, 4, 3.20)});
    }
    // Ends the connection while the engine, the reporter and the folder are all still there.
    void TearDown() override { connection.reset(); }

    void Connect()
    {
        connection.emplace(engine);
        // The streamed text is built only when the assertion fails, so a good open does not call
        // back() on a message list that may be empty.
        ASSERT_TRUE(connection->open(false)) << reporter.messages.back().text.toStdString();
    }

    RecordingReporter reporter;
    // Members are built in the order declared, so the reporter has to stand above the engine. The
    // engine works on the fixture's company itself: an option set after this point, as the split
    // number is further down, still reaches it.
    split::SplitEngine engine{company, reporter};
    // Optional because one test posts without a connection; declared last so that it goes before
    // the engine it was given.
    std::optional<split::ConnectionScope> connection;
};

TEST_F(StockPostingTest, AdjustmentOutWritesItsFieldsInOrderAndSetsTheSplitValue)
{
    // No fault is set here; the injection only records, and has to be in place before the posting
    // to see its writes.
    ScopedInjection watch;
    Connect();
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentOut, u"case12"_s, 2, u"Split to create 24 EACH"_s, false));
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_EQ(watch->postings.size(), 1u);
    const std::vector<FieldWrite>& writes = watch->postings[0];
    QStringList order;
    for (const FieldWrite& write : writes)
        order << write.field;
    // The order counts as well as the names. An Adjustment Out writes no cost price.
    EXPECT_EQ(order, (QStringList{u"Header.STOCK_CODE"_s, u"Item.STOCK_CODE"_s, u"Item.DATE"_s, u"Item.TYPE"_s,
                                  u"Item.QUANTITY"_s, u"Item.REFERENCE"_s, u"Item.DETAILS"_s}));
    // The code as the record holds it, not as it was asked for.
    EXPECT_EQ(writes[0].value.toString(), u"CASE12"_s);
    EXPECT_EQ(writes[1].value.toString(), u"CASE12"_s);
    EXPECT_EQ(writes[2].value.typeId(), QMetaType::QDateTime);
    EXPECT_GE(writes[2].value.toDateTime(), before);
    EXPECT_LE(writes[2].value.toDateTime(), after);
    // The type is checked apart from the value because QVariant converts between number types, so
    // the value alone would also match an int.
    EXPECT_EQ(writes[3].value.typeId(), QMetaType::UChar);
    EXPECT_EQ(writes[3].value.value<quint8>(), 2);
    EXPECT_EQ(writes[4].value.typeId(), QMetaType::Double);
    EXPECT_EQ(writes[4].value.toDouble(), 2.0);
    // No split number has been taken yet, so the reference carries 0.
    EXPECT_EQ(writes[5].value.toString(), u"SPLIT000"_s);
    EXPECT_EQ(writes[6].value.toString(), u"Split to create 24 EACH"_s);
    // 2 units at the last purchase price of 6.00.
    EXPECT_DOUBLE_EQ(engine.SplitValue(), 12.0);

    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].stockCode, u"CASE12"_s);
    EXPECT_EQ(rows[0].type, 2);
    EXPECT_EQ(rows[0].quantity, 2.0);
    EXPECT_EQ(rows[0].costPrice, 6.00); // the package values stock taken out at its last purchase price
    EXPECT_EQ(rows[0].reference, u"SPLIT000"_s);
    EXPECT_EQ(rows[0].details, u"Split to create 24 EACH"_s);
    EXPECT_EQ(Level(u"CASE12"_s), 8.0);
}

TEST_F(StockPostingTest, AdjustmentInEndsWithTheCostPrice)
{
    ScopedInjection watch;
    Connect();
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentIn, u"EACH"_s, 5, u"Created by Splitting 1 BOX"_s, false));
    ASSERT_EQ(watch->postings.size(), 1u);
    const std::vector<FieldWrite>& writes = watch->postings[0];
    // The seven fields of an Adjustment Out and the cost price after them, here the product's own
    // 0.75 because no derived cost is asked for.
    ASSERT_EQ(writes.size(), 8u);
    EXPECT_EQ(writes[3].value.value<quint8>(), 1);
    EXPECT_EQ(writes[7].field, u"Item.COST_PRICE"_s);
    EXPECT_EQ(writes[7].value.toDouble(), 0.75);
    EXPECT_EQ(Level(u"EACH"_s), 5.0);
}

TEST_F(StockPostingTest, ProductNotFoundPostsNothingAndKeepsTheSplitValue)
{
    ScopedInjection watch;
    Connect();
    // Leaves a split value of 1 x 3.20, which the two failing calls below must not change.
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentOut, u"BOX"_s, 1, u"x"_s, false));
    EXPECT_DOUBLE_EQ(engine.SplitValue(), 3.20);
    EXPECT_FALSE(engine.PostStockAdjustment(split::kAdjustmentOut, u"NOSUCH"_s, 3, u"x"_s, false));
    EXPECT_FALSE(engine.PostStockAdjustment(split::kAdjustmentIn, u"NOSUCH"_s, 3, u"x"_s, true));
    EXPECT_DOUBLE_EQ(engine.SplitValue(), 3.20);
    // Only the BOX posting reached an update; the unknown product was turned away before that.
    EXPECT_EQ(watch->updates, 1);
    EXPECT_EQ(Trans().size(), 1u);
}

TEST_F(StockPostingTest, RefusedAdjustmentOutStillSetsTheSplitValue)
{
    ScopedInjection watch;
    // Updates are counted from 1, so this refuses the first.
    watch->refuseUpdates = {1};
    Connect();
    EXPECT_FALSE(engine.PostStockAdjustment(split::kAdjustmentOut, u"CASE12"_s, 3, u"x"_s, false));
    // 3 x 6.00, set although the update was refused: a split value does not prove that stock went
    // out.
    EXPECT_DOUBLE_EQ(engine.SplitValue(), 18.0);
    EXPECT_TRUE(Trans().empty());
}

TEST_F(StockPostingTest, AdjustmentInWithoutDerivedCostPostsItsOwnPriceAfterAnotherProductsAdjustmentOut)
{
    Connect();
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentOut, u"CASE12"_s, 2, u"out"_s, false));
    // The split value is 12.00 by now, which over 7 units would give 1.71; with the last argument
    // false it must play no part.
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentIn, u"BOX"_s, 7, u"in"_s, false));
    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].costPrice, 3.20);
}

TEST_F(StockPostingTest, DerivedCostGoesThroughThePriceText)
{
    Connect();
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentOut, u"CASE12"_s, 2, u"out"_s, false));
    // 12.00 over 24 units is 0.50. The split value is not used up, so the next Adjustment In
    // divides the same 12.00.
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentIn, u"EACH"_s, 24, u"in"_s, true));
    // 12.00 over 7 units is 1.714285...; the company's two price decimals make it 1.71.
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentIn, u"EACH"_s, 7, u"in"_s, true));
    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].costPrice, 0.5);
    EXPECT_EQ(rows[2].costPrice, 1.71);
}

TEST_F(StockPostingTest, DerivedCostOverNoUnitsIsRefusedWithoutPosting)
{
    ScopedInjection watch;
    Connect();
    // A derived cost would divide by this zero quantity, so the call has to fail before any
    // update.
    EXPECT_FALSE(engine.PostStockAdjustment(split::kAdjustmentIn, u"EACH"_s, 0, u"in"_s, true));
    EXPECT_EQ(watch->updates, 0);
    EXPECT_TRUE(Trans().empty());
}

TEST_F(StockPostingTest, OnlyTypesOneAndTwoArePosted)
{
    ScopedInjection watch;
    Connect();
    // 3 and 0 lie just outside the two valid types, 1 for in and 2 for out. EACH exists, so only
    // the type can be the reason for the refusal.
    EXPECT_FALSE(engine.PostStockAdjustment(3, u"EACH"_s, 1, u"x"_s, false));
    EXPECT_FALSE(engine.PostStockAdjustment(0, u"EACH"_s, 1, u"x"_s, false));
    EXPECT_EQ(watch->updates, 0);
}

TEST_F(StockPostingTest, WithoutAConnectionThePostingThrowsAnAccountsError)
{
    // Connect is left out on purpose. A missing connection throws, whereas a refused posting
    // returns false.
    EXPECT_THROW(engine.PostStockAdjustment(split::kAdjustmentOut, u"EACH"_s, 1, u"x"_s, false),
                 accounts::AccountsError);
}

TEST_F(StockPostingTest, TheReferenceCarriesTheSequenceNumberInThreeDigits)
{
    company.OptionValues[addonlib::Option::SplitNumber] = u"6"_s;
    Connect();
    // The stored 6 becomes 7, padded to 007 in the reference.
    EXPECT_EQ(engine.TakeNextSplitNumber(), 7);
    ASSERT_TRUE(engine.PostStockAdjustment(split::kAdjustmentIn, u"EACH"_s, 1, u"x"_s, false));
    EXPECT_EQ(Trans().at(0).reference, u"SPLIT007"_s);
}

struct SequenceCase
{
    const char* stored;
    qint32 next;
};

class SplitSequenceTest : public SplitTestBase, public ::testing::WithParamInterface<SequenceCase>
{
};

TEST_P(SplitSequenceTest, NextNumberIsStoredAndSavedAtOnce)
{
    company.DataPath = env.path(u"company"_s);
    ASSERT_TRUE(QDir().mkpath(company.DataPath));
    company.OptionValues[addonlib::Option::SplitNumber] = QString::fromLatin1(GetParam().stored);
    RecordingReporter reporter;
    split::SplitEngine engine(company, reporter);

    EXPECT_EQ(engine.TakeNextSplitNumber(), GetParam().next);
    EXPECT_EQ(engine.SplitNumber(), GetParam().next);
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], QString::number(GetParam().next));

    // What was saved comes back for the same data path.
    company.OptionValues = {};
    // The values in memory were just emptied, so the number can only come from what was saved.
    ASSERT_TRUE(addonlib::LoadOptionValues(company));
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], QString::number(GetParam().next));
}

// Text without a leading number counts as 0 and "12abc" as 12. After 999 the sequence starts again
// at 1. 41.5 and 42.5 both round to 42 and give 43, while 999.5 rounds to 1000 and so gives 1.
INSTANTIATE_TEST_SUITE_P(StoredTexts, SplitSequenceTest,
                         ::testing::Values(SequenceCase{"", 1}, SequenceCase{"0", 1}, SequenceCase{"1", 2},
                                           SequenceCase{"41", 42}, SequenceCase{"998", 999}, SequenceCase{"999", 1},
                                           SequenceCase{"abc", 1}, SequenceCase{" 12 ", 13}, SequenceCase{"12abc", 13},
                                           // Halves go to the even neighbour before the increment.
                                           SequenceCase{"41.5", 43}, SequenceCase{"42.5", 43},
                                           SequenceCase{"998.5", 999}, SequenceCase{"999.5", 1},
                                           // Outside what the program writes: still a three-digit number.
                                           SequenceCase{"-7", 1}, SequenceCase{"1E+20", 1}));

TEST_F(SplitTestBase, NumberTakenByAnotherProgramOnTheSameCompanyIsNotReused)
{
    company.DataPath = env.path(u"company"_s);
    ASSERT_TRUE(QDir().mkpath(company.DataPath));
    company.OptionValues[addonlib::Option::SplitNumber] = u"5"_s;
    ASSERT_TRUE(addonlib::SaveOptionValues(company));
    // The command-line tool splits on the same company while this program still holds 5 in memory.
    QSettings other(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_s, u"Stock Split"_s);
    // The path goes in as hex, which holds no slash; QSettings would read a slash as a group
    // separator.
    const QString group = u"OptionValues/"_s + QString::fromLatin1(company.DataPath.toUtf8().toHex());
    // Group and key must match those the engine reads, or it would go on from its own 5 and return
    // 6.
    other.setValue(group + u"/Option6"_s, u"9"_s);
    other.sync();

    RecordingReporter reporter;
    split::SplitEngine engine(company, reporter);
    // 9 + 1: the saved number is read again before the next one is taken.
    EXPECT_EQ(engine.TakeNextSplitNumber(), 10);
}

} // namespace
