// The data tool on the stock records: import, export, listing, history and changes.

#include "data_tool_testing.h"

using namespace data_tool_testing;

namespace {

// ---- import -------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, ImportAddsNewRecordsAndUpdatesExistingOnesByCodeInAnyCase)
{
    makeCompany(TwoRecords());
    writeFile(file("in.csv"), "stock_code,DESCRIPTION,QTY_IN_STOCK,CUSTOM_1\r\n"
                              "case12,\"Case of 12, \"\"large\"\"\",9,12XEACH\r\n"
                              "NEW1,\"Two\nlines? no: one\",1.5,\r\n");
    // The second row holds a line break inside quotes, which a stock field cannot hold: nothing is imported.
    RunResult result = run({"import", dir(), file("in.csv").toStdString()});
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_NE(result.err.find("line 3, field DESCRIPTION"), std::string::npos) << result.err;
    EXPECT_EQ(stockJson().size(), 2);

    writeFile(file("in.csv"), "stock_code,DESCRIPTION,QTY_IN_STOCK,CUSTOM_1\r\n"
                              "case12,\"Case of 12, \"\"large\"\"\",9,12XEACH\r\n"
                              "NEW1,New item,1.5,\r\n");
    result = run({"import", dir(), file("in.csv").toStdString()});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.out.find("1 added, 1 updated"), std::string::npos) << result.out;

    const QJsonArray records = stockJson();
    // An ASSERT, as the indexes below depend on it: records[2] exists only when NEW1 was added.
    // CASE12, EACH, NEW1 is the order both of the codes and of their creation.
    ASSERT_EQ(records.size(), 3);
    const QJsonObject updated = records[0].toObject();
    EXPECT_EQ(updated.value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("CASE12")); // the stored spelling
    EXPECT_EQ(updated.value(QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Case of 12, \"large\""));
    EXPECT_EQ(updated.value(QStringLiteral("QTY_IN_STOCK")).toDouble(), 9);
    EXPECT_EQ(updated.value(QStringLiteral("CUSTOM_1")).toString(), QStringLiteral("12XEACH"));
    EXPECT_EQ(updated.value(QStringLiteral("ITEM_TYPE")).toString(), QStringLiteral("STOCK")); // not in the file: kept
    const QJsonObject added = records[2].toObject();
    EXPECT_EQ(added.value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("NEW1"));
    EXPECT_EQ(added.value(QStringLiteral("QTY_IN_STOCK")).toDouble(), 1.5);
    // The file has no column for QTY_ALLOCATED or INACTIVE, so a new record gets the defaults 0
    // and N, where an update leaves the stored values alone.
    EXPECT_EQ(added.value(QStringLiteral("QTY_ALLOCATED")).toDouble(), 0);
    EXPECT_EQ(added.value(QStringLiteral("INACTIVE")).toString(), QStringLiteral("N"));
}

// One CSV file that must be refused, with the fragments its error text must hold. A case can list
// several faults, since the tool goes on checking after the first bad value and reports them
// together.
struct BadImportCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    QByteArray csv;
    std::vector<const char*> reported; // every one of these appears in the error output
};

class DataToolBadImportTest : public DataToolTest, public ::testing::WithParamInterface<BadImportCase>
{
};

TEST_P(DataToolBadImportTest, ReportsEveryBadRowAndImportsNothing)
{
    makeCompany(TwoRecords());
    // Taken after the company is made and before the import, so the comparison at the end shows
    // any field that a partly applied file would have changed.
    const QByteArray before = exported();
    writeFile(file("bad.csv"), GetParam().csv);
    const RunResult result = run({"import", dir(), file("bad.csv").toStdString()});
    EXPECT_EQ(result.code, kExitBadInput);
    for (const char* fragment : GetParam().reported)
        EXPECT_NE(result.err.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in:\n" << result.err;
    EXPECT_NE(result.err.find("bad.csv"), std::string::npos);
    // Without its first letter the text matches whether or not the sentence starts with a capital.
    EXPECT_NE(result.err.find("othing was imported"), std::string::npos);
    EXPECT_EQ(exported(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataToolBadImportTest,
    ::testing::Values(
        BadImportCase{"BadValuesOnSeveralRows",
                      "STOCK_CODE,QTY_IN_STOCK,ITEM_TYPE,INACTIVE\n"
                      "GOOD1,1,STOCK,N\n"
                      "GOOD2,abc,STOCK,N\n"
                      "\n"
                      "GOOD3,1,GOODS,maybe\n"
                      ",1,STOCK,N\n"
                      "CASE12,1,STOCK,N\n",
                      {"line 3, field QTY_IN_STOCK", "line 5, field ITEM_TYPE", "line 5, field INACTIVE",
                       "line 6, field STOCK_CODE"}},
        BadImportCase{"TooLong",
                      "STOCK_CODE,DESCRIPTION\n"
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345,ok\n"
                      "OK,\"0123456789012345678901234567890123456789012345678901234567890\"\n",
                      {"line 2, field STOCK_CODE", "line 3, field DESCRIPTION", "at most 60"}},
        BadImportCase{"LineNumbersCountLinesInsideQuotes",
                      "STOCK_CODE,CUSTOM_2,QTY_IN_STOCK\n"
                      "A1,\"bin,\n\"\"top\"\" shelf\",1\n"
                      "A2,x,not a number\n",
                      {"line 2, field CUSTOM_2", "line 4, field QTY_IN_STOCK"}},
        BadImportCase{"WrongFieldCount",
                      "STOCK_CODE,DESCRIPTION\nA1,one,two\nA2\n",
                      {"line 2: 3 fields where the header has 2", "line 3: 1 field where"}},
        BadImportCase{"DuplicateCodesInOneFile",
                      "STOCK_CODE,QTY_IN_STOCK\nNEW,1\nOTHER,2\nnew,3\n",
                      {"line 4, field STOCK_CODE", "already given on line 2"}},
        BadImportCase{"UnknownHeaderName",
                      "STOCK_CODE,QTY,CUSTOM_4\nA1,1,x\n",
                      {"\"QTY\" is not a stock field", "\"CUSTOM_4\" is not a stock field", "QTY_IN_STOCK"}},
        BadImportCase{"HeaderNamesAFieldTwice", "STOCK_CODE,CUSTOM_1,custom_1\nA1,x,y\n", {"named twice"}},
        BadImportCase{"NoStockCodeColumn", "DESCRIPTION\nThing\n", {"no STOCK_CODE column"}},
        BadImportCase{"MisplacedQuote", "STOCK_CODE,DESCRIPTION\nA1,fine\nA2,2\" wide\n", {"line 3", "double quote"}},
        BadImportCase{"EmptyFile", "", {"empty"}}, BadImportCase{"OnlyBlankLines", "\r\n  \r\n", {"empty"}},
        // An invisible mark would otherwise update CASE12; a blank would make a code that reads as another.
        BadImportCase{"ByteOrderMarkInACode",
                      "STOCK_CODE,QTY_IN_STOCK\n\xEF\xBB\xBF"
                      "CASE12,1\n",
                      {"line 2, field STOCK_CODE", "byte order mark"}},
        BadImportCase{"ByteOrderMarkInADescription",
                      "STOCK_CODE,DESCRIPTION\nNEW,\"\xEF\xBB\xBFNew\"\n",
                      {"line 2, field DESCRIPTION", "byte order mark"}},
        BadImportCase{"BlankInACode",
                      "STOCK_CODE,DESCRIPTION\nBOX,Box\n\"BOX - 6\",Six\n",
                      {"line 3, field STOCK_CODE", "\"BOX - 6\" contains a blank"}}),
    [](const ::testing::TestParamInfo<BadImportCase>& tested) { return std::string(tested.param.name); });

TEST_F(DataToolTest, ImportRefusedByTheStoreHalfWayImportsNothing)
{
    makeCompany(TwoRecords());
    {
        // A trigger stands in for any refusal of the store that the tool's own checks cannot foresee.
        CompanyStore store(folder());
        // The trigger is stored in the database itself, so it still acts when the tool opens the
        // company on a connection of its own. The enclosing block ends this store before the tool
        // runs.
        store.db().exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON stock WHEN NEW.STOCK_CODE = 'BAD' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    }
    const QByteArray before = exported();
    writeFile(file("in.csv"), "STOCK_CODE,QTY_IN_STOCK\nNEW1,1\nCASE12,99\nBAD,1\nNEW2,2\n");
    const RunResult result = run({"import", dir(), file("in.csv").toStdString()});
    EXPECT_EQ(result.code, kExitRefused);
    EXPECT_NE(result.err.find("in.csv line 4"), std::string::npos) << result.err;
    EXPECT_EQ(exported(), before);
}

TEST_F(DataToolTest, ImportErrorsShowTheFileNameAsItIs)
{
    makeCompany(TwoRecords());
    // %1 and %2 are the place markers of QString::arg. Were the name put into a message before the
    // remaining arguments, a later arg() would fill in these markers and the name would come out
    // changed.
    const QString name = file("stock %1 %2.csv");
    writeFile(name, "STOCK_CODE,QTY_IN_STOCK\nA1,x\n");
    const RunResult result = run({"import", dir(), name.toStdString()});
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_NE(result.err.find("stock %1 %2.csv line 2, field QTY_IN_STOCK"), std::string::npos) << result.err;
}

// "-" reads the file from standard input, all or none as a named file, its errors named by their line there.
TEST_F(DataToolTest, ImportOfDashReadsStandardInput)
{
    makeCompany(TwoRecords());
    const QByteArray before = exported();
    RunResult result = run({"import", dir(), "-"}, {}, false, QByteArray("STOCK_CODE,QTY_IN_STOCK\nNEW1,1\nEACH,x\n"));
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_TRUE(result.err.starts_with("stocksplit-data: standard input line 3, field QTY_IN_STOCK")) << result.err;
    EXPECT_EQ(exported(), before);

    // A byte order mark at the very start is skipped; joined to STOCK_CODE it would make an
    // unknown header name. CRLF ends a line as LF does, and the last row needs no line end.
    result =
        run({"import", dir(), "-"}, {}, false, QByteArray("\xEF\xBB\xBFSTOCK_CODE,QTY_IN_STOCK\r\nNEW1,1\r\neach,7"));
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_EQ(result.out, "Imported 2 stock records from standard input: 1 added, 1 updated.\n");
    EXPECT_EQ(record("NEW1").value(QStringLiteral("QTY_IN_STOCK")).toDouble(), 1);
    EXPECT_EQ(record("EACH").value(QStringLiteral("QTY_IN_STOCK")).toDouble(), 7);
}

TEST_F(DataToolTest, ExportThenImportGivesTheSameRecords)
{
    ASSERT_EQ(run({"create", dir(), "--demo"}).code, kExitDone);
    // Seventeen significant digits as well: the file holds every value exactly, not as a label shows it.
    ASSERT_EQ(run({"set", dir(), "EGG", "DESCRIPTION= blanks, \"quotes\" and commas ", "QTY_IN_STOCK=-0.125",
                   "LAST_PURCHASE_PRICE=1E+20", "QTY_ALLOCATED=0.30000000000000004"})
                  .code,
              kExitDone);
    const RunResult toFile = run({"export", dir(), file("all.csv").toStdString()});
    ASSERT_EQ(toFile.code, kExitDone) << toFile.err;
    // This first export is the reference for the rest of the test: standard output, the copy's
    // export and the export after importing into the same company must all equal it byte for byte.
    const QByteArray first = readFile(file("all.csv"));
    EXPECT_EQ(first, exported()); // the file and standard output get the same text
    EXPECT_TRUE(first.startsWith("STOCK_CODE,DESCRIPTION,CUSTOM_1,CUSTOM_2,CUSTOM_3,QTY_IN_STOCK,QTY_ALLOCATED,"
                                 "QTY_REORDER_LEVEL,LAST_PURCHASE_PRICE,ITEM_TYPE,INACTIVE\r\n"));

    const std::string copy = m_env.path(QStringLiteral("copy")).toStdString();
    // Without --demo the new company holds no stock, so the records in its export must have come
    // from the file.
    ASSERT_EQ(run({"create", copy}).code, kExitDone);
    const RunResult imported = run({"import", copy, file("all.csv").toStdString()});
    ASSERT_EQ(imported.code, kExitDone) << imported.err;
    const RunResult again = run({"export", copy});
    EXPECT_EQ(QByteArray::fromStdString(again.out), first);
    // 0.30000000000000004 needs all 17 digits: cut to 15 it would read 0.3, which is a different
    // double. 1E+20 is written out as a 1 with twenty zeros, not in exponent form.
    EXPECT_TRUE(first.contains(",0.30000000000000004,")) << first.toStdString();
    EXPECT_TRUE(first.contains(",100000000000000000000,")) << first.toStdString();

    // Importing the export into the company it came from changes nothing.
    ASSERT_EQ(run({"import", dir(), file("all.csv").toStdString()}).code, kExitDone);
    EXPECT_EQ(exported(), first);
}

// ---- stock and history ---------------------------------------------------------------------------------------------

TEST_F(DataToolTest, StockJsonIsAnArrayOfObjectsKeyedByFieldName)
{
    makeCompany(TwoRecords());
    // The codes are given in the reverse of the listing's order and in mixed case. The result
    // follows the order asked for, EACH then CASE12, with the codes as stored.
    const QJsonArray records = stockJson({"each", "CASE12"});
    ASSERT_EQ(records.size(), 2);
    const QJsonObject each = records[0].toObject();
    QStringList keys;
    for (const accounts::StockFieldInfo& field : accounts::kStockFields)
        keys << QString::fromLatin1(field.name);
    // QJsonObject returns its keys sorted, so the field names must be sorted as well before the
    // two lists can be compared. The check then finds both a missing and an extra key.
    keys.sort();
    EXPECT_EQ(each.keys(), keys);
    EXPECT_EQ(each.value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("EACH"));
    EXPECT_TRUE(each.value(QStringLiteral("QTY_IN_STOCK")).isDouble());
    EXPECT_EQ(each.value(QStringLiteral("QTY_IN_STOCK")).toDouble(), -3);
    EXPECT_TRUE(each.value(QStringLiteral("CUSTOM_1")).isString());
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("CUSTOM_1")).toString(), QStringLiteral("12 x EACH"));

    const std::string empty = m_env.path(QStringLiteral("empty")).toStdString();
    ASSERT_EQ(run({"create", empty}).code, kExitDone);
    EXPECT_EQ(run({"stock", empty, "--json"}).out, "[]\n");
}

TEST_F(DataToolTest, StockTableShowsEveryFieldInColumns)
{
    makeCompany(TwoRecords());
    const RunResult result = run({"stock", dir()});
    ASSERT_EQ(result.code, kExitDone);
    std::istringstream lines(result.out);
    std::string header;
    std::string rule;
    std::string first;
    std::getline(lines, header);
    std::getline(lines, rule);
    std::getline(lines, first);
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    // STOCK_CODE takes 10 characters and two blanks, so CASE12 with its 6 is followed by six
    // blanks in the row below.
    EXPECT_EQ(header.rfind("STOCK_CODE  DESCRIPTION", 0), 0u) << header;
    EXPECT_NE(header.find("INACTIVE"), std::string::npos);
    EXPECT_EQ(rule.find_first_not_of("- "), std::string::npos);
    EXPECT_EQ(first.rfind("CASE12      Case of 12   12 x EACH", 0), 0u) << first;
    EXPECT_NE(result.out.find("2 stock records."), std::string::npos);
}

class DataToolHistoryTest : public DataToolTest
{
protected:
    // Leaves three postings in the order the tests index them: CASE12 down by 1 and EACH up by 12
    // under SPLIT001, then EACH up by 4 under OTHER_1. workSpace is declared after store and so is
    // destroyed before it, and both are gone when a test runs the tool.
    void SetUp() override
    {
        makeCompany(TwoRecords());
        CompanyStore store(folder());
        std::unique_ptr<accounts::WorkSpace> workSpace = store.createWorkSpace(QStringLiteral("MANAGER"));
        post(*workSpace, QStringLiteral("CASE12"), 2, 1, QStringLiteral("SPLIT001"), QStringLiteral("Split to create"));
        post(*workSpace, QStringLiteral("EACH"), 1, 12, QStringLiteral("SPLIT001"),
             QStringLiteral("Created by Splitting"));
        post(*workSpace, QStringLiteral("EACH"), 1, 4, QStringLiteral("OTHER_1"), QStringLiteral("Count"));
    }

    // Makes one posting of one item and commits it with Update(). TYPE 2 is an Adjustment Out and
    // 1 an Adjustment In. It returns void because ASSERT_TRUE needs that; a failure there ends
    // only this call, and SetUp goes on with the next.
    static void post(accounts::WorkSpace& workSpace, const QString& code, int type, double quantity,
                     const QString& reference, const QString& details)
    {
        std::unique_ptr<accounts::StockPost> posting = workSpace.CreateStockPost();
        posting->Header().SetValue(QStringLiteral("STOCK_CODE"), code);
        accounts::FieldSet& item = posting->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), code);
        item.SetValue(QStringLiteral("DATE"), QStringLiteral("2024-03-01T10:00:00"));
        item.SetValue(QStringLiteral("TYPE"), type);
        item.SetValue(QStringLiteral("QUANTITY"), quantity);
        if (type == 1)
            item.SetValue(QStringLiteral("COST_PRICE"), 0.5);
        item.SetValue(QStringLiteral("REFERENCE"), reference);
        item.SetValue(QStringLiteral("DETAILS"), details);
        ASSERT_TRUE(posting->Update()) << posting->LastError().toStdString();
    }

    QJsonArray historyJson(std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments{"history", dir(), "--json"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const RunResult result = run(arguments);
        EXPECT_EQ(result.code, kExitDone) << result.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
    }
};

TEST_F(DataToolHistoryTest, ShowsEveryPostingWithItsFields)
{
    const QJsonArray postings = historyJson();
    ASSERT_EQ(postings.size(), 3);
    const QJsonObject out = postings[0].toObject();
    EXPECT_EQ(out.keys().size(), 10);
    EXPECT_EQ(out.value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("CASE12"));
    EXPECT_EQ(out.value(QStringLiteral("TYPE")).toInt(), 2);
    // An Adjustment Out goes out at the item's last purchase price (none given here).
    EXPECT_TRUE(out.value(QStringLiteral("COST_PRICE")).isDouble());
    EXPECT_EQ(out.value(QStringLiteral("COST_PRICE")).toDouble(), 0.0);
    EXPECT_EQ(out.value(QStringLiteral("USER_NAME")).toString(), QStringLiteral("MANAGER"));
    const QJsonObject in = postings[1].toObject();
    EXPECT_EQ(in.value(QStringLiteral("QUANTITY")).toDouble(), 12);
    EXPECT_EQ(in.value(QStringLiteral("COST_PRICE")).toDouble(), 0.5);
    EXPECT_GT(in.value(QStringLiteral("TRAN_NUMBER")).toInteger(),
              out.value(QStringLiteral("TRAN_NUMBER")).toInteger());

    const RunResult table = run({"history", dir()});
    EXPECT_NE(table.out.find("AO"), std::string::npos);
    EXPECT_NE(table.out.find("Created by Splitting"), std::string::npos);
    EXPECT_NE(table.out.find("3 postings."), std::string::npos);
}

TEST_F(DataToolHistoryTest, ReferencePrefixSelectsPostingsWithoutWildcards)
{
    EXPECT_EQ(historyJson({"--reference", "split"}).size(), 2);
    EXPECT_EQ(historyJson({"--reference", "SPLIT001"}).size(), 2);
    EXPECT_EQ(historyJson({"--reference", "OTHER_"}).size(), 1);
    // "_" and "%" are plain characters here, not the wildcards of LIKE.
    EXPECT_EQ(historyJson({"--reference", "OTHER%"}).size(), 0);
    // As a LIKE pattern S_LIT would match both SPLIT001 postings; as plain text no reference
    // starts with it.
    EXPECT_EQ(historyJson({"--reference", "S_LIT"}).size(), 0);
}

// ---- set ------------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, SetChangesOnlyTheNamedFields)
{
    makeCompany(TwoRecords());
    // The code and one field name are given in lower case, and a comma, quotes and blanks need no
    // escaping in a value. INACTIVE=y is stored as Y.
    const RunResult result =
        run({"set", dir(), "case12", "qty_in_stock=-4.5", "DESCRIPTION=Case, 12 \"big\"", "INACTIVE=y"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    const QJsonObject changed = record("CASE12");
    EXPECT_EQ(changed.value(QStringLiteral("QTY_IN_STOCK")).toDouble(), -4.5);
    EXPECT_EQ(changed.value(QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Case, 12 \"big\""));
    EXPECT_EQ(changed.value(QStringLiteral("INACTIVE")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(changed.value(QStringLiteral("CUSTOM_1")).toString(), QStringLiteral("12 x EACH"));
    EXPECT_EQ(record("EACH").value(QStringLiteral("QTY_IN_STOCK")).toDouble(), -3);
}

class DataToolSetRefusalTest : public DataToolTest, public ::testing::WithParamInterface<std::vector<std::string>>
{
};

TEST_P(DataToolSetRefusalTest, RefusesBadAssignmentsAndChangesNothing)
{
    makeCompany(TwoRecords());
    const QByteArray before = exported();
    // A good assignment goes first, so a tool that applied them one by one would already have
    // changed QTY_ALLOCATED before it met the bad one.
    std::vector<std::string> arguments{"set", dir(), "CASE12", "QTY_ALLOCATED=2"};
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const RunResult result = run(arguments);
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_NE(result.err.find("Nothing was changed"), std::string::npos) << result.err;
    EXPECT_EQ(exported(), before);
}

// QTY_ALLOCATED=3 is a good value by itself; it is refused because the test body already assigns 2
// to that field, which is then named twice. STOCK_CODE=OTHER shows that set cannot rename a
// record, and CUSTOM_1 gets 61 characters, which is too long.
INSTANTIATE_TEST_SUITE_P(
    Assignments, DataToolSetRefusalTest,
    ::testing::Values(std::vector<std::string>{"QTY_IN_STOCK"}, std::vector<std::string>{"QTY=1"},
                      std::vector<std::string>{"STOCK_CODE=OTHER"}, std::vector<std::string>{"QTY_IN_STOCK=12abc"},
                      std::vector<std::string>{"QTY_IN_STOCK=nan"}, std::vector<std::string>{"QTY_IN_STOCK="},
                      std::vector<std::string>{"ITEM_TYPE=WIDGET"}, std::vector<std::string>{"INACTIVE=X"},
                      std::vector<std::string>{"CUSTOM_1=" + std::string(61, 'x')},
                      std::vector<std::string>{"QTY_ALLOCATED=3"}));

} // namespace
