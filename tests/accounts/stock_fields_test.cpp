#include "accounts/stock_fields.h"

#include <gtest/gtest.h>

using datatool::ParseFieldValue;
using datatool::StockFieldIndex;
using datatool::StockFields;

namespace {

struct ValueCase
{
    const char* field;
    QString text;
    QVariant expected; // invalid: the text is refused
};

class FieldValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(FieldValueTest, AcceptsWhatTheStoreHoldsAndRefusesTheRest)
{
    const int index = StockFieldIndex(QString::fromLatin1(GetParam().field));
    ASSERT_GE(index, 0);
    const datatool::FieldValue value = ParseFieldValue(StockFields()[static_cast<size_t>(index)], GetParam().text);
    if (!GetParam().expected.isValid()) {
        EXPECT_FALSE(value.ok()) << "accepted " << value.value.toString().toStdString();
        return;
    }
    ASSERT_TRUE(value.ok()) << value.error.toStdString();
    EXPECT_EQ(value.value, GetParam().expected);
}

const QVariant kRefused;

INSTANTIATE_TEST_SUITE_P(
    Values, FieldValueTest,
    ::testing::Values(
        ValueCase{"STOCK_CODE", QStringLiteral(" CASE12 "), QStringLiteral("CASE12")},
        ValueCase{"STOCK_CODE", QString(30, u'A'), QString(30, u'A')},
        ValueCase{"STOCK_CODE", QString(31, u'A'), kRefused}, ValueCase{"STOCK_CODE", QStringLiteral("   "), kRefused},
        ValueCase{"STOCK_CODE", QStringLiteral("A\nB"), kRefused},
        // The accounts package takes no blanks in a stock code: "BOX - 6" would read as BOX in a product text.
        ValueCase{"STOCK_CODE", QStringLiteral("BOX - 6"), kRefused},
        ValueCase{"STOCK_CODE", QStringLiteral("BOX 6"), kRefused},
        ValueCase{"STOCK_CODE", QStringLiteral("BOX") + QChar(0x00A0) + QStringLiteral("6"), kRefused},
        ValueCase{"STOCK_CODE", QStringLiteral("BOX-6_A.B/C"), QStringLiteral("BOX-6_A.B/C")},
        // A byte order mark is invisible wherever it stands.
        ValueCase{"STOCK_CODE", QChar(0xFEFF) + QStringLiteral("EXISTING"), kRefused},
        ValueCase{"DESCRIPTION", QStringLiteral("Box") + QChar(0xFEFF) + QStringLiteral(" of 6"), kRefused},
        ValueCase{"CUSTOM_1", QChar(0xFEFF) + QStringLiteral("12 x EACH"), kRefused},
        ValueCase{"DESCRIPTION", QStringLiteral("Box - of 6"), QStringLiteral("Box - of 6")},
        ValueCase{"DESCRIPTION", QString(60, u'd'), QString(60, u'd')},
        ValueCase{"DESCRIPTION", QString(61, u'd'), kRefused},
        // Sixty characters outside the BMP are sixty characters, not a hundred and twenty.
        ValueCase{"DESCRIPTION", QString::fromUtf8("\xF0\x9F\x93\xA6").repeated(60),
                  QString::fromUtf8("\xF0\x9F\x93\xA6").repeated(60)},
        ValueCase{"CUSTOM_1", QString(), QString()}, ValueCase{"CUSTOM_3", QString(61, u'c'), kRefused},
        ValueCase{"CUSTOM_2", QStringLiteral("a\tb"), kRefused}, ValueCase{"QTY_IN_STOCK", QStringLiteral("12"), 12.0},
        ValueCase{"QTY_IN_STOCK", QStringLiteral(" -2.5 "), -2.5}, ValueCase{"QTY_IN_STOCK", QStringLiteral("+3"), 3.0},
        ValueCase{"QTY_IN_STOCK", QStringLiteral("1E+20"), 1e20},
        ValueCase{"QTY_ALLOCATED", QStringLiteral(""), kRefused},
        ValueCase{"QTY_ALLOCATED", QStringLiteral("1,5"), kRefused},
        ValueCase{"QTY_REORDER_LEVEL", QStringLiteral("12abc"), kRefused},
        ValueCase{"QTY_REORDER_LEVEL", QStringLiteral("inf"), kRefused},
        ValueCase{"LAST_PURCHASE_PRICE", QStringLiteral("nan"), kRefused},
        ValueCase{"LAST_PURCHASE_PRICE", QStringLiteral("1e400"), kRefused},
        ValueCase{"LAST_PURCHASE_PRICE", QStringLiteral("0x10"), kRefused},
        ValueCase{"ITEM_TYPE", QStringLiteral("non-stock"), QStringLiteral("NON-STOCK")},
        ValueCase{"ITEM_TYPE", QStringLiteral("SERVICE"), QStringLiteral("SERVICE")},
        ValueCase{"ITEM_TYPE", QStringLiteral("STOCKED"), kRefused}, ValueCase{"ITEM_TYPE", QString(), kRefused},
        ValueCase{"INACTIVE", QStringLiteral("y"), QStringLiteral("Y")},
        ValueCase{"INACTIVE", QStringLiteral("N"), QStringLiteral("N")},
        ValueCase{"INACTIVE", QStringLiteral("YES"), kRefused}));

TEST(StockFieldIndexTest, IgnoresLetterCaseAndBlanksAndKnowsNoOtherNames)
{
    EXPECT_EQ(StockFieldIndex(u" qty_in_stock "), 5);
    EXPECT_EQ(StockFieldIndex(u"STOCK_CODE"), datatool::kCodeField);
    EXPECT_EQ(StockFieldIndex(u"CUSTOM_4"), -1);
    EXPECT_EQ(StockFieldIndex(u""), -1);
}

} // namespace
