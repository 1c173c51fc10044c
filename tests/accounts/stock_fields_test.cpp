/*
 * Checks the rules for stock field values from two sides. A table of texts goes through the field
 * lookup and the parser, and each must yield either the expected value or a refusal. A second
 * suite runs once for each field of the description table and sends the same limit values to the
 * parser and to a real company database, expecting the same answer from both. A change to a limit
 * or a choice therefore has to reach both sides, or these tests fail.
 */
#include "accounts/stock_fields.h"

#include "accounts/company_store.h"
#include "accounts/stock_table.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

using accounts::kStockFields;
using accounts::ParseFieldValue;
using accounts::StockFieldNamed;

namespace {

// One text for one field. The field is given by name, so the cases do not depend on the order of
// the description table.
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
    // The lookup gives a position in kStockFields; a misspelt field name in a case stops the test
    // here rather than indexing with nothing.
    const std::optional<int> index = StockFieldNamed(QString::fromLatin1(GetParam().field));
    ASSERT_TRUE(index.has_value());
    const accounts::FieldValue value = ParseFieldValue(kStockFields[static_cast<size_t>(*index)], GetParam().text);
    // A refused text has no value to compare, so the test ends inside this branch.
    if (!GetParam().expected.isValid()) {
        EXPECT_FALSE(value.ok()) << "accepted " << value.value.toString().toStdString();
        return;
    }
    ASSERT_TRUE(value.ok()) << value.error.toStdString();
    EXPECT_EQ(value.value, GetParam().expected);
}

// A default QVariant is invalid, which is the mark for a refusal. It differs from a QVariant
// holding an empty QString, which is valid: that is how the CUSTOM_1 case with no text expects to
// be accepted as empty.
const QVariant kRefused;

// Blanks around a value are dropped before it is judged, so " CASE12 " gives CASE12 and " -2.5 "
// gives -2.5, while a code of blanks alone is refused. Numbers must be finite and plain decimal:
// 1E+20 passes, but 1e400 is beyond the range of a double, and a decimal comma, hexadecimal or
// trailing letters are refused. Choices are matched in any letter case and come back in capitals.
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
    // The number is the field's position in kStockFields, so inserting a field before QTY_IN_STOCK
    // changes this expectation.
    EXPECT_EQ(StockFieldNamed(u" qty_in_stock "), 5);
    EXPECT_EQ(StockFieldNamed(u"STOCK_CODE"), accounts::kCodeField);
    EXPECT_FALSE(StockFieldNamed(u"CUSTOM_4").has_value());
    EXPECT_FALSE(StockFieldNamed(u"").has_value());
}

// The checks of the tool and the store's own CHECKs come from one description: at every limit and for every choice,
// what the one accepts the other stores, and what the one refuses the other refuses.
class StoreAgreesWithTheChecksTest : public ::testing::TestWithParam<size_t>
{
protected:
    // True when the store takes a record with the value in the field.
    bool storeTakes(const QString& text)
    {
        // Starts a record with one slot for each field; only the code and the field under test are
        // filled in.
        accounts::StockValues values(kStockFields.size());
        // Each call gets a new code, CODE1, CODE2 and so on, so a refusal cannot come from a code
        // already used. It is set before the tested value, which replaces it when the code itself
        // is the field under test.
        values[accounts::kCodeField] = QStringLiteral("CODE%1").arg(++m_records);
        const accounts::StockFieldInfo& field = kStockFields[GetParam()];
        // A number field gets a double, not the text, so the store sees the type it is meant to
        // hold.
        values[GetParam()] = field.isNumber() ? QVariant(text.toDouble()) : QVariant(text);
        try {
            accounts::StockTable(m_store->db()).insert(values);
            // Only an SQLite error counts as a refusal; another kind of exception passes through
            // and fails the test.
            return true;
        } catch (const SQLite::Exception&) {
            return false;
        }
    }
    bool checksTake(const QString& text) { return ParseFieldValue(kStockFields[GetParam()], text).ok(); }

    void SetUp() override
    {
        // Create only makes the company; the store used by the tests is opened separately on the
        // next line. Each test has its own fixture, so records never carry over between fields.
        accounts::CompanyStore::Create(env.path(QStringLiteral("company")), QStringLiteral("Limits Ltd"));
        m_store = std::make_unique<accounts::CompanyStore>(env.path(QStringLiteral("company")));
    }

    testing_support::TestEnvironment env;
    // Declared after env so that it is destroyed first and the database is closed while env still
    // exists.
    std::unique_ptr<accounts::CompanyStore> m_store;
    int m_records = 0;
};

TEST_P(StoreAgreesWithTheChecksTest, AtTheLimitsAndForTheChoices)
{
    const accounts::StockFieldInfo& field = kStockFields[GetParam()];
    // A character outside the Basic Multilingual Plane: one character, two UTF-16 units.
    const QString wide = QString::fromUtf8("\xF0\x9F\x93\xA6");
    switch (field.kind) {
    case accounts::StockFieldKind::Code:
    case accounts::StockFieldKind::Text: {
        // With a limit of 60 this is 60 characters but 120 UTF-16 units, so a side that counted
        // units would refuse it. One more letter makes 61 characters, which both must refuse.
        const QString longest = wide.repeated(field.maxLength);
        const QString tooLong = longest + u'x';
        EXPECT_TRUE(checksTake(longest));
        EXPECT_TRUE(storeTakes(longest));
        EXPECT_FALSE(checksTake(tooLong));
        EXPECT_FALSE(storeTakes(tooLong));
        break;
    }
    case accounts::StockFieldKind::Choice:
        for (const char* choice : field.choices) {
            // The list of choices can contain null slots. QString::fromLatin1 would turn one into
            // an empty text, which is not a choice to be tested.
            if (choice == nullptr)
                continue;
            EXPECT_TRUE(checksTake(QString::fromLatin1(choice))) << choice;
            EXPECT_TRUE(storeTakes(QString::fromLatin1(choice))) << choice;
        }
        // OTHER works as the refused text only as long as no field offers it as a choice.
        EXPECT_FALSE(checksTake(QStringLiteral("OTHER")));
        EXPECT_FALSE(storeTakes(QStringLiteral("OTHER")));
        break;
    case accounts::StockFieldKind::Number:
        // A negative fraction must pass on both sides; storeTakes hands it to the store as the
        // double -12.5.
        EXPECT_TRUE(checksTake(QStringLiteral("-12.5")));
        EXPECT_TRUE(storeTakes(QStringLiteral("-12.5")));
        break;
    }
}

// The end of the range is exclusive, so the positions run from 0 to the last field, and a field
// added to the table is covered without a change here.
INSTANTIATE_TEST_SUITE_P(EveryField, StoreAgreesWithTheChecksTest, ::testing::Range<size_t>(0, kStockFields.size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             // The field name becomes part of the test name, so it has to be
                             // unique and made of letters, digits and underscores.
                             return std::string(kStockFields[param.param].name);
                         });

} // namespace
