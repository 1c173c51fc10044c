// The checks of a file to import, on the records alone: no company data is opened or needed.

#include "tool/import_validator.h"

#include "accounts/stock_schema.h"
#include "tool/csv_io.h"

#include <gtest/gtest.h>

using datatool::ImportPlan;
using datatool::ValidateImport;

namespace {

// A parse failure is recorded but does not stop the validation that follows. The file name passed
// here is the one the expected messages begin with.
ImportPlan Validate(const QByteArray& csv)
{
    datatool::CsvReadResult read = datatool::ParseCsv(csv);
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    return ValidateImport(std::move(read.records), QStringLiteral("stock.csv"));
}

// Unwraps the lookup with no fallback, so the name must be one of the stock fields.
int Field(const char* name)
{
    return accounts::StockFieldIndex(QString::fromLatin1(name)).value();
}

TEST(ImportValidatorTest, AGoodFileGivesItsRowsAndTheFieldsAnUpdateChanges)
{
    // The header mixes upper and lower case and puts the quantity before the code, so columns have
    // to be matched by name, without regard to case or position.
    const ImportPlan plan = Validate("qty_in_stock,STOCK_CODE,Description\n"
                                     "5,CASE12,Case of 12\n"
                                     ",,\n"
                                     "-3,each,Single\n");
    ASSERT_TRUE(plan.ok()) << plan.errors.join(u'\n').toStdString();
    EXPECT_TRUE(plan.conclusion.isEmpty());
    ASSERT_EQ(plan.rows.size(), 2u); // the row of empty cells is skipped
    EXPECT_EQ(plan.rows[0].line, 2);
    EXPECT_EQ(plan.rows[1].line, 4);
    EXPECT_EQ(plan.rows[1].values[accounts::kCodeField], QStringLiteral("each"));
    // Values are indexed by stock field, not by column of the file, and the text "-3" has become a
    // number by now.
    EXPECT_EQ(plan.rows[1].values[static_cast<size_t>(Field("QTY_IN_STOCK"))], -3.0);
    // A field the file does not give has no value: an added record takes the default, an updated one keeps its own.
    EXPECT_FALSE(plan.rows[0].values[static_cast<size_t>(Field("CUSTOM_1"))].isValid());
    // STOCK_CODE is left out although the file gives it. The two others stand in the order of the
    // field list, not in that of the header, where the quantity comes first.
    EXPECT_EQ(plan.givenFields, (std::vector<int>{Field("DESCRIPTION"), Field("QTY_IN_STOCK")}));
}

// One faulty file and what must be said of it. The name becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct FaultCase
{
    const char* name;
    QByteArray csv;
    QStringList errors; // exactly these, in this order
    QString conclusion;
};

class ImportValidatorFaultTest : public ::testing::TestWithParam<FaultCase>
{
};

// Validation is all or nothing: in OneBadRow the row of A2 has no fault, yet it is not kept
// either.
TEST_P(ImportValidatorFaultTest, NamesEveryFaultAndKeepsNoRow)
{
    const ImportPlan plan = Validate(GetParam().csv);
    EXPECT_FALSE(plan.ok());
    EXPECT_TRUE(plan.rows.empty());
    EXPECT_TRUE(plan.givenFields.empty());
    EXPECT_EQ(plan.errors, GetParam().errors);
    EXPECT_EQ(plan.conclusion, GetParam().conclusion);
}

// The names as the messages print them; the unknown field message adds a full stop, the one for an
// empty file does not.
const QString kFields = QStringLiteral("STOCK_CODE, DESCRIPTION, CUSTOM_1, CUSTOM_2, CUSTOM_3, QTY_IN_STOCK, "
                                       "QTY_ALLOCATED, QTY_REORDER_LEVEL, LAST_PURCHASE_PRICE, ITEM_TYPE, INACTIVE");
const QString kHeaderConclusion = QStringLiteral("Nothing was imported; correct the header row and import again.");

INSTANTIATE_TEST_SUITE_P(
    Files, ImportValidatorFaultTest,
    ::testing::Values(
        FaultCase{
            "Empty",
            "",
            {QStringLiteral("stock.csv is empty, so nothing was imported. Its first row must name the fields, for "
                            "example: ") +
             kFields},
            QString()},
        FaultCase{"UnknownAndDoubledHeaderNames",
                  "STOCK_CODE,QTY,custom_1,CUSTOM_1\nA1,1,x,y\n",
                  {QStringLiteral("stock.csv line 1: \"QTY\" is not a stock field. The fields are: ") + kFields + u'.',
                   QStringLiteral("stock.csv line 1: the field CUSTOM_1 is named twice; keep one column of it.")},
                  kHeaderConclusion},
        FaultCase{"NoStockCode",
                  "DESCRIPTION\nThing\n",
                  {QStringLiteral("stock.csv line 1: there is no STOCK_CODE column; every row needs its stock code.")},
                  kHeaderConclusion},
        FaultCase{"OneBadRow",
                  "STOCK_CODE,ITEM_TYPE\nA1,GOODS\nA2,STOCK\n",
                  {QStringLiteral("stock.csv line 2, field ITEM_TYPE: \"GOODS\" is not an item type; use STOCK, "
                                  "NON-STOCK or SERVICE.")},
                  QStringLiteral("Nothing was imported: 1 row of the file is wrong. Correct it and import again.")},
        FaultCase{"CountsRowsNotFaults",
                  "STOCK_CODE,QTY_IN_STOCK,INACTIVE\nA1,x,maybe\nA2,1\na1,2,N\nA1,3,N\n",
                  {QStringLiteral("stock.csv line 2, field QTY_IN_STOCK: \"x\" is not a finite number (write it with a "
                                  "full stop, e.g. 12.5)."),
                   QStringLiteral("stock.csv line 2, field INACTIVE: \"maybe\" is not a flag; use Y or N."),
                   QStringLiteral("stock.csv line 3: 2 fields where the header has 3; check for a missing or extra "
                                  "comma, or a comma inside an unquoted text."),
                   QStringLiteral("stock.csv line 5, field STOCK_CODE: \"A1\" was already given on line 4; give each "
                                  "stock code once.")},
                  QStringLiteral("Nothing was imported: 3 rows of the file are wrong. Correct them and import "
                                 "again.")}),
    [](const ::testing::TestParamInfo<FaultCase>& tested) { return std::string(tested.param.name); });

TEST(ImportValidatorTest, LengthsCountCharactersAsTheCompanyDataDoes)
{
    // Thirty characters outside the Basic Multilingual Plane fit a stock code; thirty-one do not.
    const QByteArray wide("\xF0\x9F\x93\xA6");
    // Each of these characters is four bytes in UTF-8 and two units in a QString, so thirty of
    // them make 120 bytes or 60 units. A limit of 30 counted in either of those would refuse this
    // file.
    const ImportPlan fits = Validate("STOCK_CODE\n" + wide.repeated(30) + '\n');
    EXPECT_TRUE(fits.ok()) << fits.errors.join(u'\n').toStdString();
    const ImportPlan tooLong = Validate("STOCK_CODE\n" + wide.repeated(31) + '\n');
    ASSERT_EQ(tooLong.errors.size(), 1);
    EXPECT_TRUE(tooLong.errors[0].contains(QStringLiteral("is 31 characters long; at most 30")))
        << tooLong.errors[0].toStdString();
}

} // namespace
