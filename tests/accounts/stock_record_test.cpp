/*
 * Drives a stock record, a cursor over the stock table of a company database, through scans, field
 * reads, searches and postings. The fixture builds a fresh seven-item company for each test, then
 * opens a store on it, a work space from the store and a record from the work space. A Field
 * reference stays bound to its record, so tests take it once and check what it reads after each
 * move or find. Writing a field only sets a search value, which the next Find uses. A separate
 * SQLite connection stands in for another program changing rows while the record is in use.
 */
#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using accounts::AccountsError;
using accounts::CompanyStore;
using accounts::Field;
using accounts::StockRecord;
using testing_support::StockRow;

namespace {

// Anything not set here keeps the default of StockRow, so item type and inactive flag, which one
// test reads as STOCK and N, do not come from this helper.
StockRow Item(const QString& code, const QString& description = {}, double qty = 0, const QString& custom1 = {})
{
    StockRow row;
    row.code = code;
    row.description = description;
    row.qtyInStock = qty;
    row.custom1 = custom1;
    return row;
}

class StockRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of the rows matters, because scans and finds are checked against it. It is
        // deliberately not alphabetical: ZEBRA comes first and ABC last, so a sorted scan would
        // fail. The quantities all differ, which lets a quantity alone identify a record, and
        // Case12 is the only item with custom text.
        testing_support::CreateCompany(
            folder(), {Item(QStringLiteral("ZEBRA"), QStringLiteral("Zebra crossing"), 1),
                       Item(QStringLiteral("Case12"), QStringLiteral("Red Widget x12"), 5, QStringLiteral("12 x EACH")),
                       Item(QStringLiteral("EACH"), QStringLiteral("Red widget"), 7),
                       Item(QStringLiteral("AXB"), QStringLiteral("Blue widget"), 0),
                       Item(QStringLiteral("A%B"), QStringLiteral("Blue gadget"), 2),
                       Item(QStringLiteral("A_C"), QStringLiteral("Green gadget"), 3),
                       Item(QStringLiteral("ABC"), QStringLiteral("Plain"), 4)});
        store = std::make_unique<CompanyStore>(folder());
        workSpace = store->createWorkSpace(QStringLiteral("Tester"));
        record = workSpace->CreateStockRecord();
    }

    QString folder() const { return env.path(QStringLiteral("company")); }

    // Leaves the given record on its last row, so a caller loses its place. The field reference is
    // fetched once and follows each move; with no records MoveFirst returns false and the list
    // stays empty.
    QStringList Codes(StockRecord& r)
    {
        Field& code = r.Fields(QStringLiteral("STOCK_CODE"));
        QStringList codes;
        for (bool more = r.MoveFirst(); more; more = r.MoveNext())
            codes << code.Value().toString();
        return codes;
    }

    // Another program's connection to the same company data.
    void ExecElsewhere(const char* sql)
    {
        // The connection lives only for this call, so it holds no lock or snapshot once the
        // statement is done. It waits up to 5000 ms for a lock held by the store's own connection
        // before giving up.
        SQLite::Database other(CompanyStore::DatabasePath(folder()).toStdString(), SQLite::OPEN_READWRITE, 5000);
        other.exec(sql);
    }

    // Declared first so that it is destroyed last, after the record, work space and store that
    // work in the folder it names.
    testing_support::TestEnvironment env;
    std::unique_ptr<CompanyStore> store;
    std::unique_ptr<accounts::WorkSpace> workSpace;
    std::unique_ptr<StockRecord> record;
};

TEST_F(StockRecordTest, ScanWalksTheRecordsInTheOrderTheyWereAdded)
{
    EXPECT_EQ(record->Count(), 7);
    EXPECT_EQ(Codes(*record), (QStringList{QStringLiteral("ZEBRA"), QStringLiteral("Case12"), QStringLiteral("EACH"),
                                           QStringLiteral("AXB"), QStringLiteral("A%B"), QStringLiteral("A_C"),
                                           QStringLiteral("ABC")}));
}

TEST_F(StockRecordTest, MovingPastTheLastRecordKeepsTheLastOne)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    ASSERT_TRUE(record->MoveFirst());
    // The loop stops at the first false, so the call after it is a second attempt to pass the end.
    // Neither attempt may clear the current record.
    while (record->MoveNext()) {
    }
    EXPECT_FALSE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("ABC"));
}

TEST_F(StockRecordTest, AnEmptyCompanyHasNoRecordToMoveTo)
{
    testing_support::TestEnvironment other;
    const QString empty = other.path(QStringLiteral("empty"));
    testing_support::CreateCompany(empty, {});
    CompanyStore emptyStore(empty);
    // The work space is a temporary that is gone at the end of this statement, so the record is
    // used below without it.
    auto emptyRecord = emptyStore.createWorkSpace(QString())->CreateStockRecord();
    EXPECT_EQ(emptyRecord->Count(), 0);
    EXPECT_FALSE(emptyRecord->MoveFirst());
    EXPECT_FALSE(emptyRecord->MoveNext());
    EXPECT_FALSE(emptyRecord->Value(QStringLiteral("STOCK_CODE")).isValid());
}

TEST_F(StockRecordTest, ReadingBeforeAnyMoveGivesAnEmptyValue)
{
    // An invalid variant means there is no current row. That differs from a blank field on a real
    // row, which gives a valid but empty text.
    EXPECT_FALSE(record->Value(QStringLiteral("STOCK_CODE")).isValid());
    EXPECT_FALSE(record->Value(QStringLiteral("QTY_IN_STOCK")).isValid());
}

TEST_F(StockRecordTest, FieldsAreTextsAndRealNumbersByTheirKind)
{
    // Two moves reach Case12, the row with both custom text and a non-zero quantity.
    ASSERT_TRUE(record->MoveFirst());
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(record->Value(QStringLiteral("STOCK_CODE")).typeId(), QMetaType::QString);
    EXPECT_EQ(record->Value(QStringLiteral("CUSTOM_1")), QVariant(QStringLiteral("12 x EACH")));
    // The comparison needs a valid variant holding empty text; an invalid one would not be equal
    // to it.
    EXPECT_EQ(record->Value(QStringLiteral("CUSTOM_2")), QVariant(QString()));
    const QVariant qty = record->Value(QStringLiteral("QTY_IN_STOCK"));
    EXPECT_EQ(qty.typeId(), QMetaType::Double);
    EXPECT_EQ(qty.toDouble(), 5.0);
    EXPECT_EQ(record->Value(QStringLiteral("ITEM_TYPE")), QVariant(QStringLiteral("STOCK")));
    EXPECT_EQ(record->Value(QStringLiteral("INACTIVE")), QVariant(QStringLiteral("N")));
}

TEST_F(StockRecordTest, AFieldIsOneObjectThatFollowsTheCurrentRecord)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    // Comparing addresses proves more than equal values: a name in another case must give the very
    // same object, which keeps the spelling STOCK_CODE.
    EXPECT_EQ(&record->Fields(QStringLiteral("stock_code")), &code);
    EXPECT_EQ(code.Name(), QStringLiteral("STOCK_CODE"));
    ASSERT_TRUE(record->MoveFirst());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("ZEBRA"));
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("Case12"));
    EXPECT_EQ(code.Value().toString(), QStringLiteral("Case12"));
}

TEST_F(StockRecordTest, AFieldAskedForDuringAScanReadsTheCurrentRecord)
{
    Field& custom = record->Fields(QStringLiteral("CUSTOM_1"));
    ASSERT_TRUE(record->MoveFirst());
    // ZEBRA has no custom text, so the scan passes over it just as a load looking for such text
    // would.
    EXPECT_EQ(custom.Value().toString(), QString());
    ASSERT_TRUE(record->MoveNext());
    ASSERT_EQ(custom.Value().toString(), QStringLiteral("12 x EACH"));
    // Only an accepted record has its code and description read, as the product load does.
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    Field& description = record->Fields(QStringLiteral("DESCRIPTION"));
    EXPECT_EQ(code.Value().toString(), QStringLiteral("Case12"));
    EXPECT_EQ(description.Value().toString(), QStringLiteral("Red Widget x12"));
    // Asking for two more fields in the middle of the scan must not disturb the one already in
    // use.
    EXPECT_EQ(custom.Value().toString(), QStringLiteral("12 x EACH"));
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("EACH"));
    EXPECT_EQ(description.Value().toString(), QStringLiteral("Red widget"));
    EXPECT_EQ(custom.Value().toString(), QString());
}

TEST_F(StockRecordTest, AnUnknownFieldNameRaisesUnknownFieldNamingIt)
{
    // A name must match a known field before it is used at all, so a piece of SQL is refused like
    // any misspelling. The empty name is refused too, and its message must contain a pair of
    // quotes with nothing between them.
    for (const QString& name : {QStringLiteral("CUSTOM_4"), QStringLiteral("RECORD_NUMBER"),
                                QStringLiteral("STOCK_CODE FROM stock; --"), QString()}) {
        try {
            record->Fields(name);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // test, so the remaining names are still tried.
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const AccountsError& error) {
            EXPECT_EQ(error.kind(), AccountsError::Kind::UnknownField);
            EXPECT_TRUE(error.text().contains(u'"' + name + u'"')) << error.text().toStdString();
        }
    }
}

TEST_F(StockRecordTest, AWrittenValueIsWhatFindLooksForNotWhatTheRecordHolds)
{
    ASSERT_TRUE(record->MoveFirst());
    // The written code goes into the search values and not into the row, so the read that follows
    // still gives ZEBRA. Only the successful Find changes what is read, by moving to EACH.
    record->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("EACH"));
    EXPECT_EQ(record->Value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("ZEBRA"));
    ASSERT_TRUE(record->Find(false));
    EXPECT_EQ(record->Value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("EACH"));
}

struct FindCase
{
    // Becomes part of the test's name, so it must be unique within the table and use only letters,
    // digits and underscores.
    const char* name;
    // The fields written before the search; a record has to match all of them.
    std::vector<std::pair<const char*, QVariant>> written;
    // True matches the start of a text, false the whole of it. Letter case is ignored either way.
    bool partial;
    const char* found; // nullptr: not found
};

class FindTest : public StockRecordTest, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(FindTest, FindsTheFirstMatchingRecord)
{
    // Written as a value, then each text written as UTF-8 as a load writes it: both find the same.
    for (const bool asUtf8 : {false, true}) {
        // The second pass starts on whatever record the first one left current. It needs no
        // clean-up, because Find has already used up the values written before it.
        for (const auto& [field, value] : GetParam().written) {
            Field& written = record->Fields(QLatin1StringView(field));
            // Only texts have a UTF-8 form to write, so a case with a real number goes through
            // SetValue in both passes.
            if (asUtf8 && value.typeId() == QMetaType::QString)
                written.SetUtf8(value.toString().toStdString());
            else
                written.SetValue(value);
        }
        const bool found = record->Find(GetParam().partial);
        ASSERT_EQ(found, GetParam().found != nullptr) << (asUtf8 ? "UTF-8" : "value");
        if (found) {
            EXPECT_EQ(record->Value(QStringLiteral("STOCK_CODE")).toString(), QLatin1StringView(GetParam().found));
        }
    }
}

// The expected codes depend on the seeded order. Partial "a" passes over ZEBRA and Case12, which
// contain the letter but do not begin with it, and stops at AXB. If the wildcards of SQL were
// live, "A%" and "a_" would also stop at AXB, and "_BC" would find ABC. With "A" and "green", AXB
// and A%B fit the code but have blue descriptions, so A_C is the first to match both. An exact
// "RED WIDGET" skips "Red Widget x12" and finds EACH.
const FindCase kFinds[] = {
    {"ExactCode", {{"STOCK_CODE", QStringLiteral("EACH")}}, false, "EACH"},
    {"CodeInAnotherCase", {{"STOCK_CODE", QStringLiteral("CASE12")}}, false, "Case12"},
    {"PrefixIsNotAnExactMatch", {{"STOCK_CODE", QStringLiteral("CASE")}}, false, nullptr},
    {"UnknownCode", {{"STOCK_CODE", QStringLiteral("NOPE")}}, false, nullptr},
    {"PartialCodeFindsTheFirstInRecordOrder", {{"STOCK_CODE", QStringLiteral("a")}}, true, "AXB"},
    {"PartialCodeInAnotherCase", {{"STOCK_CODE", QStringLiteral("cas")}}, true, "Case12"},
    {"PercentIsAPlainCharacter", {{"STOCK_CODE", QStringLiteral("A%")}}, true, "A%B"},
    {"UnderscoreIsAPlainCharacter", {{"STOCK_CODE", QStringLiteral("a_")}}, true, "A_C"},
    {"ExactCodeWithUnderscore", {{"STOCK_CODE", QStringLiteral("a_c")}}, false, "A_C"},
    {"WildcardsNeverMatchOtherCodes", {{"STOCK_CODE", QStringLiteral("_BC")}}, true, nullptr},
    {"PartialDescription", {{"DESCRIPTION", QStringLiteral("red w")}}, true, "Case12"},
    {"ExactDescriptionInAnotherCase", {{"DESCRIPTION", QStringLiteral("RED WIDGET")}}, false, "EACH"},
    {"TwoFieldsMustBothMatch",
     {{"STOCK_CODE", QStringLiteral("A")}, {"DESCRIPTION", QStringLiteral("green")}},
     true,
     "A_C"},
    {"RealNumberField", {{"QTY_IN_STOCK", 4.0}}, false, "ABC"},
    {"RealNumberFieldFromText", {{"QTY_IN_STOCK", QStringLiteral("3")}}, true, "A_C"},
    {"ApostropheInTheValue", {{"STOCK_CODE", QStringLiteral("E' OR '1'='1")}}, false, nullptr},
    {"TextWrittenForANumberField", {{"QTY_IN_STOCK", QStringLiteral("7")}}, false, "EACH"},
};

// Names each test after its case, so a failure shows the case name and not just an index.
INSTANTIATE_TEST_SUITE_P(Cases, FindTest, ::testing::ValuesIn(kFinds),
                         [](const ::testing::TestParamInfo<FindCase>& param) { return std::string(param.param.name); });

// Whichever way the record came to its row, a text field's UTF-8 and a number field's number are what their values
// give.
TEST_F(StockRecordTest, FieldsReadAsUtf8AndNumbersAsTheirValues)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    Field& quantity = record->Fields(QStringLiteral("QTY_IN_STOCK"));
    std::string scratch;
    // With no current row the value is invalid and converts to an empty text, so Utf8 must give an
    // empty text there too.
    const auto same = [&](Field& field, const char* when) {
        EXPECT_EQ(QString::fromStdString(std::string(field.Utf8(scratch))), field.Value().toString()) << when;
    };
    // An invalid value converts to 0, so NumberValue must be 0 when there is no row to read.
    const auto sameNumber = [&](const char* when) {
        EXPECT_EQ(quantity.NumberValue(), quantity.Value().toDouble()) << when;
    };
    same(code, "before any move");
    sameNumber("before any move");
    ASSERT_TRUE(record->MoveFirst());
    same(code, "on the first record");
    // The number's UTF-8 text must be the same as the text QVariant makes from the double.
    same(quantity, "a number field");
    sameNumber("on the first record");
    // A field not asked for before the move makes the record read its row afresh.
    Field& description = record->Fields(QStringLiteral("DESCRIPTION"));
    same(description, "a field asked for during the scan");
    code.SetUtf8("each");
    ASSERT_TRUE(record->Find(false));
    same(code, "on the record found");
    same(description, "on the record found");
    sameNumber("on the record found");
    EXPECT_EQ(quantity.NumberValue(), 7.0);
    EXPECT_EQ(code.Utf8(scratch), "EACH");
    // EACH is deleted while it is current. The next two moves go back to the start and on to
    // Case12, which is then deleted under the record in the same way.
    ExecElsewhere("DELETE FROM stock WHERE STOCK_CODE = 'EACH'");
    ASSERT_TRUE(record->MoveFirst());
    ASSERT_TRUE(record->MoveNext());
    ExecElsewhere("DELETE FROM stock WHERE STOCK_CODE = 'Case12'");
    // CUSTOM_1 has not been asked for until now, so the record has to read its row again and finds
    // it gone. Both forms of reading must then agree on empty text and zero.
    record->Fields(QStringLiteral("CUSTOM_1"));
    same(record->Fields(QStringLiteral("CUSTOM_1")), "a record deleted elsewhere");
    sameNumber("a record deleted elsewhere");
}

TEST_F(StockRecordTest, AFailedFindKeepsTheCurrentRecord)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    ASSERT_TRUE(record->MoveFirst());
    ASSERT_TRUE(record->MoveNext());
    code.SetValue(QStringLiteral("NOPE"));
    EXPECT_FALSE(record->Find(false));
    EXPECT_EQ(code.Value().toString(), QStringLiteral("Case12"));
    // The scan position survives the failed search as well as the field values: the next record
    // after Case12 is still EACH.
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("EACH"));
}

TEST_F(StockRecordTest, AScanContinuesFromTheRecordFound)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    code.SetValue(QStringLiteral("axb"));
    ASSERT_TRUE(record->Find(false));
    // Find sets the scan position too, so the next record is the one added after AXB, not the
    // second of the table.
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("A%B"));
}

TEST_F(StockRecordTest, ALookUpRecordDoesNotMoveTheScanRecord)
{
    // Two records from one work space each keep their own position and search values, which lets a
    // scan look up other items as it goes.
    auto lookUp = workSpace->CreateStockRecord();
    Field& scanCode = record->Fields(QStringLiteral("STOCK_CODE"));
    ASSERT_TRUE(record->MoveFirst());
    ASSERT_TRUE(record->MoveNext());
    lookUp->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("each"));
    ASSERT_TRUE(lookUp->Find(false));
    EXPECT_EQ(lookUp->Value(QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Red widget"));
    EXPECT_EQ(scanCode.Value().toString(), QStringLiteral("Case12"));
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(scanCode.Value().toString(), QStringLiteral("EACH"));
}

TEST_F(StockRecordTest, TheRecordFoundStaysCurrentThroughLaterReadsAndLookUps)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    code.SetValue(QStringLiteral("each"));
    ASSERT_TRUE(record->Find(false));
    // A field first asked for after the look-up still reads the record found.
    Field& qty = record->Fields(QStringLiteral("QTY_IN_STOCK"));
    EXPECT_EQ(qty.Value().toDouble(), 7.0);
    EXPECT_EQ(code.Value().toString(), QStringLiteral("EACH"));

    // The quantity reference was taken while EACH was current, and has to follow this second find
    // to ZEBRA without being asked for again.
    code.SetValue(QStringLiteral("zebra"));
    ASSERT_TRUE(record->Find(false));
    EXPECT_EQ(qty.Value().toDouble(), 1.0);
    code.SetValue(QStringLiteral("NOPE"));
    EXPECT_FALSE(record->Find(false));
    EXPECT_EQ(code.Value().toString(), QStringLiteral("ZEBRA"));
    EXPECT_EQ(qty.Value().toDouble(), 1.0);

    // A failed find must not spoil a later one: this search succeeds, and the scan then continues
    // from A_C to ABC.
    code.SetValue(QStringLiteral("a_c"));
    ASSERT_TRUE(record->Find(false));
    EXPECT_EQ(qty.Value().toDouble(), 3.0);
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("ABC"));
}

TEST_F(StockRecordTest, ARecordFoundSeesAPostingMadeThroughTheSameConnection)
{
    Field& qty = record->Fields(QStringLiteral("QTY_IN_STOCK"));
    record->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("case12"));
    ASSERT_TRUE(record->Find(false));
    ASSERT_EQ(qty.Value().toDouble(), 5.0);
    // Another program's change leaves the look-up reading an older snapshot, which a posting cannot write from.
    ExecElsewhere("UPDATE stock SET DESCRIPTION = 'Changed' WHERE STOCK_CODE = 'ZEBRA'");

    auto post = workSpace->CreateStockPost();
    accounts::FieldSet& item = post->Items().Add();
    item.SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("Case12"));
    item.SetValue(QStringLiteral("TYPE"), 2);
    item.SetValue(QStringLiteral("QUANTITY"), 3.0);
    ASSERT_TRUE(post->Update()) << post->LastError().toStdString();

    // No move or find comes between the posting and this read. The same reference must show 5 - 3
    // = 2, so the quantity read before the posting may not be served again.
    EXPECT_EQ(qty.Value().toDouble(), 2.0);
    EXPECT_EQ(record->Value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("Case12"));
}

TEST_F(StockRecordTest, WrittenValuesLastUntilTheNextMoveOrFind)
{
    // Other stands for no error, so a check for Usage fails when Find goes through as well as when
    // it raises a different kind.
    auto findWithoutWriting = [&] {
        try {
            record->Find(false);
        } catch (const AccountsError& error) {
            return error.kind();
        }
        return AccountsError::Kind::Other;
    };
    EXPECT_EQ(findWithoutWriting(), AccountsError::Kind::Usage);

    record->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("EACH"));
    ASSERT_TRUE(record->Find(false));
    // The successful search used up its value, so a second Find has nothing to look for. The steps
    // below show that a failed search and a plain move clear written values in the same way.
    EXPECT_EQ(findWithoutWriting(), AccountsError::Kind::Usage);

    record->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("NOPE"));
    EXPECT_FALSE(record->Find(false));
    EXPECT_EQ(findWithoutWriting(), AccountsError::Kind::Usage);

    record->SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("EACH"));
    ASSERT_TRUE(record->MoveFirst());
    EXPECT_EQ(findWithoutWriting(), AccountsError::Kind::Usage);
}

TEST_F(StockRecordTest, ARecordDeletedElsewhereReadsEmptyAndTheScanGoesOn)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    ASSERT_TRUE(record->MoveFirst());
    ASSERT_TRUE(record->MoveNext());
    ASSERT_EQ(code.Value().toString(), QStringLiteral("Case12"));
    // Deletes both the current record and the one after it, so the scan has to step over a gap to
    // reach AXB.
    ExecElsewhere("DELETE FROM stock WHERE STOCK_CODE IN ('Case12', 'EACH')");
    // A field not read before makes the record read its row afresh, and the row is gone.
    EXPECT_FALSE(record->Value(QStringLiteral("DESCRIPTION")).isValid());
    // The code was read successfully before the deletion, but once the row is known to be gone the
    // old text must not be returned.
    EXPECT_FALSE(code.Value().isValid());
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("AXB"));
}

TEST_F(StockRecordTest, EveryRecordDeletedElsewhereEndsTheScanQuietly)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    ASSERT_TRUE(record->MoveFirst());
    ExecElsewhere("DELETE FROM stock");
    EXPECT_FALSE(record->Value(QStringLiteral("CUSTOM_1")).isValid());
    // Unlike the normal end of a scan, where the last record stays readable, there is no row left
    // here to keep, so the fields read empty.
    EXPECT_FALSE(record->MoveNext());
    EXPECT_FALSE(code.Value().isValid());
    EXPECT_FALSE(record->MoveFirst());
    EXPECT_EQ(record->Count(), 0);
}

TEST_F(StockRecordTest, AScanSeesAPostingMadeThroughTheSameConnection)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    Field& qty = record->Fields(QStringLiteral("QTY_IN_STOCK"));
    ASSERT_TRUE(record->MoveFirst());
    ASSERT_TRUE(record->MoveNext());
    ASSERT_EQ(qty.Value().toDouble(), 5.0);

    // The posting is made in the middle of a scan, with the current record's own code as its
    // input, and the scan must be able to go on afterwards.
    auto post = workSpace->CreateStockPost();
    post->Header().SetValue(QStringLiteral("STOCK_CODE"), code.Value());
    accounts::FieldSet& item = post->Items().Add();
    item.SetValue(QStringLiteral("STOCK_CODE"), code.Value());
    // The type is given as an unsigned byte here and as a plain int in the other posting test;
    // both must be accepted.
    item.SetValue(QStringLiteral("TYPE"), QVariant::fromValue<quint8>(2));
    item.SetValue(QStringLiteral("QUANTITY"), 3.0);
    ASSERT_TRUE(post->Update()) << post->LastError().toStdString();

    EXPECT_EQ(qty.Value().toDouble(), 2.0);
    EXPECT_EQ(code.Value().toString(), QStringLiteral("Case12"));
    // The posting changed the row under the scan, yet the position holds and EACH comes next.
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("EACH"));
}

TEST_F(StockRecordTest, CountFollowsRecordsAddedElsewhere)
{
    EXPECT_EQ(record->Count(), 7);
    // The rows are added through the folder and not through the open store, so a count remembered
    // from the first call would still say 7. New rows come last in scan order.
    testing_support::AddStock(folder(), {Item(QStringLiteral("NEW1")), Item(QStringLiteral("NEW2"))});
    EXPECT_EQ(record->Count(), 9);
    EXPECT_EQ(Codes(*record).last(), QStringLiteral("NEW2"));
}

TEST_F(StockRecordTest, ARecordOutlivingItsStoreStaysUsable)
{
    Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    ASSERT_TRUE(record->MoveFirst());
    // The record is positioned first and then loses both its work space and its store. It must
    // itself keep alive whatever it needs to read the database, and the field reference must stay
    // valid with it.
    workSpace.reset();
    store.reset();
    ASSERT_TRUE(record->MoveNext());
    EXPECT_EQ(code.Value().toString(), QStringLiteral("Case12"));
}

TEST_F(StockRecordTest, ALongScanReadsEveryRecordOnce)
{
    std::vector<StockRow> rows;
    // Every tenth row gets custom text: 500 of the 5000. With Case12 from the fixture that makes
    // the 501 expected below, and the seven seeded items bring the count to 5007.
    for (int i = 0; i < 5000; ++i)
        rows.push_back(Item(QStringLiteral("BULK%1").arg(i), {}, 0,
                            i % 10 == 0 ? QStringLiteral("12 x CHILD%1").arg(i) : QString()));
    testing_support::AddStock(folder(), rows);
    Field& custom = record->Fields(QStringLiteral("CUSTOM_1"));
    const int count = record->Count();
    int splittable = 0;
    // Moves exactly as many times as Count promised. A scan that skips a record fails the
    // assertion inside the loop, and one that repeats a record still has somewhere to go at the
    // final MoveNext.
    for (int i = 1; i <= count; ++i) {
        ASSERT_TRUE(i == 1 ? record->MoveFirst() : record->MoveNext());
        if (!custom.Value().toString().isEmpty())
            ++splittable;
    }
    EXPECT_EQ(count, 5007);
    EXPECT_EQ(splittable, 501);
    EXPECT_FALSE(record->MoveNext());
}

} // namespace
