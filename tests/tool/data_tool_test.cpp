/*
 * Runs the data tool inside the test process, by handing RunDataTool an argument list and string
 * streams, and checks the exit code, the text written and what the company data holds afterwards.
 * A company must be made in the fixture's folder, by makeCompany or by a create or generate
 * command, before another command can find one. Several tests of a refusal take exported() before
 * and after and compare the bytes, while others read back JSON or open CompanyStore directly. The
 * parameterised suites run one test body over a table of commands, files, assignments or damages.
 */
#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "accounts/demo_company.h"
#include "accounts/object_model.h"
#include "accounts/stock_fields.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"
#include "tool/company_generator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <SQLiteCpp/SQLiteCpp.h>

#include <deque>
#include <sstream>

using accounts::CompanyStore;
using datatool::kExitBadInput;
using datatool::kExitDataFault;
using datatool::kExitDone;
using datatool::kExitRefused;
using testing_support::StockRow;

namespace {

// What one run of the tool left behind. run() fills it by position, so the order of the members
// must stay exit code, output, error output.
struct RunResult
{
    int code = -1;
    std::string out;
    std::string err;
};

// Fixture for the tests of the commands. gtest builds a new object for each test, so nothing kept
// in a member carries over from one test to the next.
class DataToolTest : public ::testing::Test
{
protected:
    // Gives only the path. No company is there until makeCompany or a command of the tool makes
    // one, and CreateWithoutAPasswordLeavesNothingBehind depends on that.
    QString folder() const { return m_env.path(QStringLiteral("company")); }
    std::string dir() const { return folder().toStdString(); }
    QString file(const char* name) const { return m_env.path(QString::fromLatin1(name)); }

    // Runs the tool as the command line would, with these lines waiting on standard input.
    RunResult run(std::vector<std::string> arguments, std::deque<std::string> input = {}, bool terminal = false)
    {
        std::ostringstream out;
        std::ostringstream err;
        // The tool gets its streams and its source of lines from here in place of the process's
        // own, which lets the tests see the text. The reader hands out one line a call and reports
        // the end with nullopt. It captures input by reference, which works because input is a
        // parameter of run() and outlives the call to RunDataTool.
        datatool::ToolIo io{out, err,
                            [&input]() -> std::optional<std::string> {
                                if (input.empty())
                                    return std::nullopt;
                                // Copied before pop_front(), which destroys the element that
                                // front() refers to.
                                std::string line = input.front();
                                input.pop_front();
                                return line;
                            },
                            terminal};
        const int code = datatool::RunDataTool(arguments, io);
        return {code, out.str(), err.str()};
    }

    // Replaces a file that is already there, as the first import test needs when it writes in.csv
    // twice. The file is not opened in text mode, so CRLF and LF reach the tool as the test wrote
    // them. The QFile closes on return, before a command reads the file.
    void writeFile(const QString& path, const QByteArray& content)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so the caller
    // must compare the result with something that is not empty.
    static QByteArray readFile(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    void makeCompany(const std::vector<StockRow>& rows) { testing_support::CreateCompany(folder(), rows); }

    // Every stock record as exported, so that a test sees any change to any field.
    QByteArray exported()
    {
        // Reads through the tool's own export command to standard output, so a test that compares
        // two results compares them byte for byte, the order of records included.
        const RunResult result = run({"export", dir()});
        EXPECT_EQ(result.code, kExitDone) << result.err;
        return QByteArray::fromStdString(result.out);
    }

    // Without codes the command lists all stock; with codes it lists those asked for, in the order
    // given. The output must be nothing but one JSON array: other text around it is a parse error
    // and fails the test.
    QJsonArray stockJson(std::vector<std::string> codes = {})
    {
        std::vector<std::string> arguments{"stock", dir(), "--json"};
        arguments.insert(arguments.end(), codes.begin(), codes.end());
        const RunResult result = run(arguments);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &parseError);
        EXPECT_EQ(parseError.error, QJsonParseError::NoError) << result.out;
        EXPECT_TRUE(document.isArray());
        return document.array();
    }

    QJsonObject record(const char* code)
    {
        const QJsonArray found = stockJson({code});
        // Anything but a single match gives an empty object, whose values read as 0 or empty text;
        // tests should therefore expect a value other than these.
        return found.size() == 1 ? found.first().toObject() : QJsonObject();
    }

    testing_support::TestEnvironment m_env;
};

// The usual starting data: a case whose CUSTOM_1 says it splits into twelve of EACH, and the
// single item, whose stock is below zero so that a sign lost on the way shows up. Fields left
// unset, such as the last purchase price, keep the defaults of StockRow.
std::vector<StockRow> TwoRecords()
{
    StockRow cases;
    cases.code = QStringLiteral("CASE12");
    cases.description = QStringLiteral("Case of 12");
    cases.custom1 = QStringLiteral("12 x EACH");
    cases.qtyInStock = 5;
    StockRow each;
    each.code = QStringLiteral("EACH");
    each.description = QStringLiteral("Single");
    each.qtyInStock = -3;
    return {cases, each};
}

// ---- create -------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, CreateDemoMakesTheDemoCatalogueWithoutUsers)
{
    const RunResult result = run({"create", dir(), "--demo", "--no-password"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    CompanyStore store(folder());
    EXPECT_EQ(store.companyValue(QStringLiteral("NAME")), QStringLiteral("Demo Company Ltd"));
    EXPECT_FALSE(store.hasUsers());
    const QJsonArray records = stockJson();
    ASSERT_EQ(static_cast<size_t>(records.size()), datatool::DemoCatalogue().size());
    EXPECT_EQ(records.first().toObject().value(QStringLiteral("STOCK_CODE")).toString(),
              QString::fromUtf8(datatool::DemoCatalogue().front().code));

    const RunResult table = run({"stock", dir()});
    EXPECT_EQ(table.code, kExitDone);
    EXPECT_NE(table.out.find("PALLET-COLA"), std::string::npos);
    EXPECT_NE(table.out.find("Packing tape 2\" wide"), std::string::npos);
}

TEST_F(DataToolTest, CreateRefusesToOverwriteCompanyData)
{
    ASSERT_EQ(run({"create", dir(), "--demo"}).code, kExitDone);
    // Sets the company apart from a fresh demo company. Without this change a second create --demo
    // could overwrite the data with the same records and the comparison at the end would not
    // notice.
    ASSERT_EQ(run({"set", dir(), "CASE-COLA", "QTY_IN_STOCK=77"}).code, kExitDone);
    const QByteArray before = exported();

    // The first element is written with its full type because the list's element type is deduced
    // from it; the plain braces after it are then converted.
    for (const std::vector<std::string>& again : {std::vector<std::string>{"create", dir()},
                                                  {"create", dir(), "--demo", "--name", "Other"},
                                                  {"generate", dir(), "--records", "5"}}) {
        const RunResult result = run(again);
        EXPECT_EQ(result.code, kExitRefused);
        EXPECT_NE(result.err.find("already exists"), std::string::npos) << result.err;
    }
    EXPECT_EQ(exported(), before);
    EXPECT_EQ(CompanyStore(folder()).companyValue(QStringLiteral("NAME")), QStringLiteral("Demo Company Ltd"));
}

TEST_F(DataToolTest, CreateWithAUserTakesThePasswordFromStandardInputOnly)
{
    // The password is the whole line, blank included, so s3cret alone must fail below. --user only
    // names the user, and the argument list does not hold the password.
    const RunResult result =
        run({"create", dir(), "--name", "Acme Ltd", "--user", "MANAGER", "--password-stdin"}, {"s3cret pass"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_EQ(result.out.find("s3cret"), std::string::npos);
    CompanyStore store(folder());
    EXPECT_EQ(store.companyValue(QStringLiteral("NAME")), QStringLiteral("Acme Ltd"));
    // The user was added as MANAGER and is found as manager: user names are matched without regard
    // to case.
    EXPECT_TRUE(store.checkUser(QStringLiteral("manager"), QStringLiteral("s3cret pass")));
    EXPECT_FALSE(store.checkUser(QStringLiteral("MANAGER"), QStringLiteral("s3cret")));
}

TEST_F(DataToolTest, CreateWithoutAPasswordLeavesNothingBehind)
{
    // First standard input ends at once, then it holds one empty line; neither is a password. The
    // second round also needs the first to have left no company, or it would be refused with
    // another exit code.
    for (const std::deque<std::string>& input : {std::deque<std::string>{}, std::deque<std::string>{""}}) {
        const RunResult result = run({"create", dir(), "--user", "MANAGER", "--password-stdin"}, input);
        EXPECT_EQ(result.code, kExitBadInput);
        EXPECT_FALSE(CompanyStore::Exists(folder()));
    }
}

TEST_F(DataToolTest, CreateNamesTheCompanyAfterItsFolderByDefault)
{
    ASSERT_EQ(run({"create", dir()}).code, kExitDone);
    // No --name was given, so the name is the last part of the path that folder() returns.
    EXPECT_EQ(CompanyStore(folder()).companyValue(QStringLiteral("NAME")), QStringLiteral("company"));
}

// ---- usage and exit codes -----------------------------------------------------------------------------------------

struct UsageCase
{
    // Ends up in the test's name through the function at the end of the table, so two cases must
    // not share one.
    const char* name;
    // NOWHERE stands for a path at which no company exists.
    std::vector<std::string> arguments; // "DIR" stands for the company folder
    int code;
};

class DataToolUsageTest : public DataToolTest, public ::testing::WithParamInterface<UsageCase>
{
};

TEST_P(DataToolUsageTest, ExitsWithTheCodeForTheFault)
{
    makeCompany(TwoRecords());
    // A copy, since GetParam() returns a const reference and the words DIR and NOWHERE have to be
    // replaced by paths known only while the test runs.
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "DIR")
            argument = dir();
        else if (argument == "NOWHERE")
            argument = m_env.path(QStringLiteral("nowhere")).toStdString();
    }
    // One line waits on standard input for the commands that read a password. PasswdUnknownUser
    // therefore has a password to give and is refused for the user, not for a missing password.
    const RunResult result = run(arguments, {"pw"});
    EXPECT_EQ(result.code, GetParam().code) << result.err;
    if (GetParam().code != kExitDone) {
        EXPECT_FALSE(result.err.empty());
    }
}

// Bad input covers wrong arguments and an import file that is not there, a data fault a company
// that is not there, and a refusal a code or user the company does not hold.
// ImportIntoMissingCompany lacks both company and file and must report the company, so that fault
// takes precedence. GenerateTooManyRecords asks for 3000000000, above the largest signed 32-bit
// number, 2147483647. With --splittable-every 0 no record can be split, so pairs of split postings
// would have no parent to use.
INSTANTIATE_TEST_SUITE_P(
    Commands, DataToolUsageTest,
    ::testing::Values(
        UsageCase{"Help", {"--help"}, kExitDone}, UsageCase{"NoCommand", {}, kExitBadInput},
        UsageCase{"UnknownCommand", {"destroy", "DIR"}, kExitBadInput},
        UsageCase{"MissingDir", {"stock"}, kExitBadInput},
        UsageCase{"UserWithoutPasswordStdin", {"create", "NOWHERE", "--user", "A"}, kExitBadInput},
        UsageCase{"UserAndNoPassword",
                  {"create", "NOWHERE", "--user", "A", "--password-stdin", "--no-password"},
                  kExitBadInput},
        UsageCase{"UserAddWithoutPasswordStdin", {"user", "add", "DIR", "A"}, kExitBadInput},
        UsageCase{"GenerateWithoutRecords", {"generate", "NOWHERE"}, kExitBadInput},
        UsageCase{"GenerateNegativeRecords", {"generate", "NOWHERE", "--records", "-1"}, kExitBadInput},
        UsageCase{"GenerateTooManyRecords", {"generate", "NOWHERE", "--records", "3000000000"}, kExitBadInput},
        UsageCase{"GeneratePairsWithoutSplittableRecords",
                  {"generate", "NOWHERE", "--records", "10", "--splittable-every", "0", "--pairs", "5"},
                  kExitBadInput},
        UsageCase{"StockOfMissingCompany", {"stock", "NOWHERE"}, kExitDataFault},
        UsageCase{"HistoryOfMissingCompany", {"history", "NOWHERE"}, kExitDataFault},
        UsageCase{"ExportOfMissingCompany", {"export", "NOWHERE"}, kExitDataFault},
        UsageCase{"ImportIntoMissingCompany", {"import", "NOWHERE", "NOWHERE"}, kExitDataFault},
        UsageCase{"SetInMissingCompany", {"set", "NOWHERE", "CASE12", "QTY_IN_STOCK=1"}, kExitDataFault},
        UsageCase{"UserInMissingCompany", {"user", "remove", "NOWHERE", "A"}, kExitDataFault},
        UsageCase{"ImportOfMissingFile", {"import", "DIR", "NOWHERE"}, kExitBadInput},
        UsageCase{"UnknownStockCode", {"stock", "DIR", "CASE12", "NOPE"}, kExitRefused},
        UsageCase{"KnownStockCodesAnyCase", {"stock", "DIR", "case12", "Each"}, kExitDone},
        UsageCase{"SetUnknownStockCode", {"set", "DIR", "NOPE", "QTY_IN_STOCK=1"}, kExitRefused},
        UsageCase{"RemoveUnknownUser", {"user", "remove", "DIR", "NOBODY"}, kExitRefused},
        UsageCase{"PasswdUnknownUser", {"user", "passwd", "DIR", "NOBODY", "--password-stdin"}, kExitRefused}),
    [](const ::testing::TestParamInfo<UsageCase>& tested) { return std::string(tested.param.name); });

TEST_F(DataToolTest, DamagedCompanyDataExitsWithThree)
{
    // makeCompany is not used here, so the folder has to be made before a file can be written into
    // it.
    QDir().mkpath(folder());
    // The file lies where the database belongs, so the fault is in its content and not in a
    // missing company. The text is 33 characters repeated 200 times, 6600 bytes, and lacks
    // SQLite's header. An empty file would not do, as SQLite takes that for an empty database.
    writeFile(CompanyStore::DatabasePath(folder()), QByteArray("this is not a database, only text").repeated(200));
    const RunResult result = run({"stock", dir()});
    EXPECT_EQ(result.code, kExitDataFault);
    EXPECT_FALSE(result.err.empty());
}

// ---- company data that cannot be trusted --------------------------------------------------------------------------

TEST_F(DataToolTest, CheckFindsSoundDataSound)
{
    makeCompany(TwoRecords());
    const RunResult result = run({"check", dir()});
    EXPECT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.out.find("is sound"), std::string::npos) << result.out;
    EXPECT_TRUE(result.err.empty()) << result.err;
}

struct DamageCase
{
    const char* name;
    // Called after the company is made and before the command runs. It is a plain function
    // pointer, so a damage cannot carry data of its own; each kind is a function below.
    void (*damage)(const QString& folder);
    std::vector<std::string> command; // "DIR" stands for the company folder
    int code;
    // Must not be null: the test reads its first character to see whether it is empty.
    const char* reported; // appears on stderr; empty when nothing is to be told
};

class DataToolDamageTest : public DataToolTest, public ::testing::WithParamInterface<DamageCase>
{
};

// Every command on damaged data says so with the file's name, and exits with 3; a command that needs none of the
// damaged part still does its work.
TEST_P(DataToolDamageTest, TellsWhatIsDamaged)
{
    makeCompany(TwoRecords());
    GetParam().damage(folder());
    std::vector<std::string> arguments = GetParam().command;
    for (std::string& argument : arguments) {
        if (argument == "DIR")
            argument = dir();
    }
    writeFile(file("in.csv"), "STOCK_CODE,QTY_IN_STOCK\nCASE12,1\n");
    // CSV is replaced only as the last argument, which is where import takes its file.
    if (!arguments.empty() && arguments.back() == "CSV")
        arguments.back() = file("in.csv").toStdString();

    const RunResult result = run(arguments);
    EXPECT_EQ(result.code, GetParam().code) << result.err;
    if (*GetParam().reported) {
        EXPECT_NE(result.err.find(GetParam().reported), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("company.db"), std::string::npos) << result.err;
    }
}

// Leaves a readable table that lacks a field the tool expects: a fault of structure, unlike the
// page damage below.
void DropReorderLevel(const QString& folder)
{
    testing_support::DropColumn(folder, QStringLiteral("stock"), QStringLiteral("QTY_REORDER_LEVEL"));
}
void DamageStock(const QString& folder)
{
    testing_support::DamageFirstPage(folder, QStringLiteral("stock"));
}
// Hits only the table of postings, which is what lets the stock command go on working in
// DamagedPostingsPageStockStillReads.
void DamagePostings(const QString& folder)
{
    testing_support::DamageFirstPage(folder, QStringLiteral("stock_tran"));
}

// set and import name only QTY_IN_STOCK besides the code, yet the missing QTY_REORDER_LEVEL stops
// them, so it is not enough that the fields a command uses are there. TwoRecords brings no
// postings, but an empty SQLite table still has a page of its own, so history meets the damage all
// the same. The last case is the opposite: stock succeeds on damaged postings with nothing to
// report.
INSTANTIATE_TEST_SUITE_P(
    Damages, DataToolDamageTest,
    ::testing::Values(
        DamageCase{"MissingColumnStock",
                   DropReorderLevel,
                   {"stock", "DIR"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"MissingColumnSet",
                   DropReorderLevel,
                   {"set", "DIR", "CASE12", "QTY_IN_STOCK=1"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"MissingColumnImport",
                   DropReorderLevel,
                   {"import", "DIR", "CSV"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"MissingColumnCheck",
                   DropReorderLevel,
                   {"check", "DIR"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"DamagedStockPageStock", DamageStock, {"stock", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedStockPageSet",
                   DamageStock,
                   {"set", "DIR", "CASE12", "QTY_IN_STOCK=1"},
                   kExitDataFault,
                   "is damaged"},
        DamageCase{"DamagedStockPageCheck", DamageStock, {"check", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedPostingsPageHistory", DamagePostings, {"history", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedPostingsPageCheck", DamagePostings, {"check", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedPostingsPageStockStillReads", DamagePostings, {"stock", "DIR"}, kExitDone, ""}),
    [](const ::testing::TestParamInfo<DamageCase>& tested) { return std::string(tested.param.name); });

// ---- import -------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, ImportAddsNewRecordsAndUpdatesExistingOnesByCodeInAnyCase)
{
    makeCompany(TwoRecords());
    // A lower-case header name and a lower-case code: both are matched without regard to case.
    // NEW1 leaves CUSTOM_1 empty with its final comma, which keeps the row at the header's four
    // fields.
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
    // in.csv now holds the corrected row, and the same command goes through. case12 counts as the
    // one update and NEW1 as the one addition.
    result = run({"import", dir(), file("in.csv").toStdString()});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.out.find("1 added, 1 updated"), std::string::npos) << result.out;

    const QJsonArray records = stockJson();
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
    EXPECT_EQ(added.value(QStringLiteral("QTY_ALLOCATED")).toDouble(), 0);
    EXPECT_EQ(added.value(QStringLiteral("INACTIVE")).toString(), QStringLiteral("N"));
}

struct BadImportCase
{
    const char* name;
    QByteArray csv;
    std::vector<const char*> reported; // every one of these appears in the error output
};

// Joins the fixture with the case as parameter. Each case gets a fixture and a company of its own,
// so a file that did get imported could not disturb the next case.
class DataToolBadImportTest : public DataToolTest, public ::testing::WithParamInterface<BadImportCase>
{
};

TEST_P(DataToolBadImportTest, ReportsEveryBadRowAndImportsNothing)
{
    makeCompany(TwoRecords());
    const QByteArray before = exported();
    writeFile(file("bad.csv"), GetParam().csv);
    const RunResult result = run({"import", dir(), file("bad.csv").toStdString()});
    EXPECT_EQ(result.code, kExitBadInput);
    for (const char* fragment : GetParam().reported)
        EXPECT_NE(result.err.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in:\n" << result.err;
    EXPECT_NE(result.err.find("bad.csv"), std::string::npos);
    EXPECT_NE(result.err.find("othing was imported"), std::string::npos);
    EXPECT_EQ(exported(), before);
}

// In TooLong the code has 31 characters and the description 61, one above the 60 named in the
// error. UnknownHeaderName also expects QTY_IN_STOCK, which is not in the file, so the error must
// name an accepted field. In ByteOrderMarkInACode the literal is broken off after the mark because
// a hex escape takes in all hex digits that follow, and the C and A of CASE12 are such digits; the
// N of New in the next case is not.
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
        // RAISE(ABORT) makes the INSERT fail with an error. The trigger is for inserts only, so it
        // does not stop the update of CASE12 in the file below.
        store.db().exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON stock WHEN NEW.STOCK_CODE = 'BAD' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    }
    const QByteArray before = exported();
    writeFile(file("in.csv"), "STOCK_CODE,QTY_IN_STOCK\nNEW1,1\nCASE12,99\nBAD,1\nNEW2,2\n");
    const RunResult result = run({"import", dir(), file("in.csv").toStdString()});
    EXPECT_EQ(result.code, kExitRefused);
    EXPECT_NE(result.err.find("in.csv line 4"), std::string::npos) << result.err;
    // Neither the rows before BAD nor NEW2 after it may be stored.
    EXPECT_EQ(exported(), before);
}

TEST_F(DataToolTest, ImportErrorsShowTheFileNameAsItIs)
{
    makeCompany(TwoRecords());
    const QString name = file("stock %1 %2.csv");
    writeFile(name, "STOCK_CODE,QTY_IN_STOCK\nA1,x\n");
    const RunResult result = run({"import", dir(), name.toStdString()});
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_NE(result.err.find("stock %1 %2.csv line 2, field QTY_IN_STOCK"), std::string::npos) << result.err;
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
    const QByteArray first = readFile(file("all.csv"));
    EXPECT_EQ(first, exported()); // the file and standard output get the same text
    EXPECT_TRUE(first.startsWith("STOCK_CODE,DESCRIPTION,CUSTOM_1,CUSTOM_2,CUSTOM_3,QTY_IN_STOCK,QTY_ALLOCATED,"
                                 "QTY_REORDER_LEVEL,LAST_PURCHASE_PRICE,ITEM_TYPE,INACTIVE\r\n"));

    const std::string copy = m_env.path(QStringLiteral("copy")).toStdString();
    ASSERT_EQ(run({"create", copy}).code, kExitDone);
    const RunResult imported = run({"import", copy, file("all.csv").toStdString()});
    ASSERT_EQ(imported.code, kExitDone) << imported.err;
    const RunResult again = run({"export", copy});
    // Equal text means equal records: blanks at the ends, quotes, the sign of -0.125 and the long
    // numbers have all survived a write and a read.
    EXPECT_EQ(QByteArray::fromStdString(again.out), first);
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
    const QJsonArray records = stockJson({"each", "CASE12"});
    ASSERT_EQ(records.size(), 2);
    const QJsonObject each = records[0].toObject();
    QStringList keys;
    // The expected keys come from the tool's own list of fields, so a field added there is
    // expected here too.
    for (const datatool::StockField& field : datatool::StockFields())
        keys << field.name;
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
    EXPECT_EQ(header.rfind("STOCK_CODE  DESCRIPTION", 0), 0u) << header;
    EXPECT_NE(header.find("INACTIVE"), std::string::npos);
    EXPECT_EQ(rule.find_first_not_of("- "), std::string::npos);
    // DESCRIPTION is 11 characters wide and two blanks part the columns, so Case of 12 with its 10
    // gets three blanks before CUSTOM_1.
    EXPECT_EQ(first.rfind("CASE12      Case of 12   12 x EACH", 0), 0u) << first;
    EXPECT_NE(result.out.find("2 stock records."), std::string::npos);
}

class DataToolHistoryTest : public DataToolTest
{
protected:
    // Runs before each history test. The company is made first because the store opens it, and
    // CASE12 and EACH are there before anything is posted to them.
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

    static void post(accounts::WorkSpace& workSpace, const QString& code, int type, double quantity,
                     const QString& reference, const QString& details)
    {
        std::unique_ptr<accounts::StockPost> posting = workSpace.CreateStockPost();
        posting->Header().SetValue(QStringLiteral("STOCK_CODE"), code);
        // Add() returns a reference, so the fields are set on the posting's own item and not on a
        // copy; Update() then commits header and item together.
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
    // Needed before the indexing: postings come in the order SetUp made them, 0 being CASE12 out
    // and 1 EACH in.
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
    // OTHER_ is a prefix of OTHER_1 itself, so it finds one. OTHER% finds none, although as a LIKE
    // pattern it would find the same posting.
    EXPECT_EQ(historyJson({"--reference", "OTHER_"}).size(), 1);
    // "_" and "%" are plain characters here, not the wildcards of LIKE.
    EXPECT_EQ(historyJson({"--reference", "OTHER%"}).size(), 0);
    EXPECT_EQ(historyJson({"--reference", "S_LIT"}).size(), 0);
}

// ---- set ------------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, SetChangesOnlyTheNamedFields)
{
    makeCompany(TwoRecords());
    const RunResult result =
        run({"set", dir(), "case12", "qty_in_stock=-4.5", "DESCRIPTION=Case, 12 \"big\"", "INACTIVE=y"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    const QJsonObject changed = record("CASE12");
    EXPECT_EQ(changed.value(QStringLiteral("QTY_IN_STOCK")).toDouble(), -4.5);
    EXPECT_EQ(changed.value(QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Case, 12 \"big\""));
    EXPECT_EQ(changed.value(QStringLiteral("INACTIVE")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(changed.value(QStringLiteral("CUSTOM_1")).toString(), QStringLiteral("12 x EACH"));
    // The other record is looked at too, since an update without a condition on the code would
    // change both.
    EXPECT_EQ(record("EACH").value(QStringLiteral("QTY_IN_STOCK")).toDouble(), -3);
}

class DataToolSetRefusalTest : public DataToolTest, public ::testing::WithParamInterface<std::vector<std::string>>
{
};

TEST_P(DataToolSetRefusalTest, RefusesBadAssignmentsAndChangesNothing)
{
    makeCompany(TwoRecords());
    const QByteArray before = exported();
    std::vector<std::string> arguments{"set", dir(), "CASE12", "QTY_ALLOCATED=2"};
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const RunResult result = run(arguments);
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_NE(result.err.find("Nothing was changed"), std::string::npos) << result.err;
    EXPECT_EQ(exported(), before);
}

// 12abc begins with a number but is not one; nan is accepted by common number parsers yet is no
// quantity, and an empty text is not read as 0. WIDGET and X are outside the values that ITEM_TYPE
// and INACTIVE allow.
INSTANTIATE_TEST_SUITE_P(
    Assignments, DataToolSetRefusalTest,
    ::testing::Values(std::vector<std::string>{"QTY_IN_STOCK"}, std::vector<std::string>{"QTY=1"},
                      std::vector<std::string>{"STOCK_CODE=OTHER"}, std::vector<std::string>{"QTY_IN_STOCK=12abc"},
                      std::vector<std::string>{"QTY_IN_STOCK=nan"}, std::vector<std::string>{"QTY_IN_STOCK="},
                      std::vector<std::string>{"ITEM_TYPE=WIDGET"}, std::vector<std::string>{"INACTIVE=X"},
                      std::vector<std::string>{"CUSTOM_1=" + std::string(61, 'x')},
                      std::vector<std::string>{"QTY_ALLOCATED=3"}));

// ---- users ----------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, UserAddPasswdAndRemoveChangeWhoCanSignIn)
{
    makeCompany(TwoRecords());
    const std::string password = "first-Password";
    // Opens the company anew each time, so the answer comes from what the tool stored. The store
    // is a temporary and is gone again before the next command runs.
    const auto checkUser = [this](const char* name, const char* secret) {
        return CompanyStore(folder()).checkUser(QString::fromUtf8(name), QString::fromUtf8(secret));
    };

    RunResult result = run({"user", "add", dir(), "Manager", "--password-stdin"}, {password});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_TRUE(checkUser("MANAGER", "first-Password"));

    // The same name in another spelling. The refusal must also leave the first password in force,
    // which the check after it shows.
    result = run({"user", "add", dir(), "MANAGER", "--password-stdin"}, {"other"});
    EXPECT_EQ(result.code, kExitRefused);
    EXPECT_TRUE(checkUser("MANAGER", "first-Password"));

    result = run({"user", "passwd", dir(), "manager", "--password-stdin"}, {"second"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_FALSE(checkUser("MANAGER", "first-Password"));
    EXPECT_TRUE(checkUser("MANAGER", "second"));

    // An empty line is bad input and not a way to clear the password; second still works.
    result = run({"user", "passwd", dir(), "manager", "--password-stdin"}, {""});
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_TRUE(checkUser("MANAGER", "second"));

    result = run({"user", "remove", dir(), "MANAGER"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_FALSE(checkUser("MANAGER", "second"));
    EXPECT_FALSE(CompanyStore(folder()).hasUsers());
}

TEST_F(DataToolTest, PasswordsNeverAppearInOutputOrErrors)
{
    makeCompany(TwoRecords());
    const std::string secret = "Zebra-Quartz-9";
    // Braces evaluate their elements from left to right, and the runs depend on it: A is added,
    // refused as already there, then given a password; after that come an unknown user, a new
    // company and a company that already exists. Successes and failures are both wanted, as either
    // kind of message could quote the input.
    std::vector<RunResult> results{
        run({"user", "add", dir(), "A", "--password-stdin"}, {secret}),
        run({"user", "add", dir(), "A", "--password-stdin"}, {secret}),
        run({"user", "passwd", dir(), "A", "--password-stdin"}, {secret}),
        run({"user", "passwd", dir(), "NOBODY", "--password-stdin"}, {secret}),
        run({"create", m_env.path(QStringLiteral("second")).toStdString(), "--user", "B", "--password-stdin"},
            {secret}),
        run({"create", dir(), "--user", "B", "--password-stdin"}, {secret}),
    };
    for (const RunResult& result : results) {
        EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
    }
}

TEST_F(DataToolTest, UserNamesAreChecked)
{
    makeCompany(TwoRecords());
    // Blanks only, 31 characters, and a tab inside. Each run has a password waiting, so the name
    // is the only ground for the exit code.
    for (const std::string& name : {std::string("  "), std::string(31, 'U'), std::string("a\tb")}) {
        const RunResult result = run({"user", "add", dir(), name, "--password-stdin"}, {"pw"});
        EXPECT_EQ(result.code, kExitBadInput) << name;
    }
    EXPECT_FALSE(CompanyStore(folder()).hasUsers());
}

// ---- generate -------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, GenerateMakesTheRequestedShape)
{
    // Every fourth of 25 records is splittable: 4, 8, 12, 16, 20 and 24, which makes the six in
    // the message.
    const RunResult result = run({"generate", dir(), "--records", "25", "--splittable-every", "4"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_TRUE(result.err.empty()); // no progress bar when not on a terminal
    EXPECT_NE(result.out.find("25 stock records (6 splittable)"), std::string::npos) << result.out;

    const QJsonArray records = stockJson();
    ASSERT_EQ(records.size(), 25);
    // A set drops duplicates, so 25 entries mean 25 different codes, case ignored. It also serves
    // below to look up the children.
    QSet<QString> codes;
    for (const QJsonValue& value : records)
        codes.insert(value.toObject().value(QStringLiteral("STOCK_CODE")).toString().toUpper());
    EXPECT_EQ(codes.size(), 25);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonObject object = records[i].toObject();
        // Records are numbered from 1 and listed in that order, so the position gives the number:
        // index 3 is record 4, the first splittable one.
        const qint64 number = i + 1;
        EXPECT_EQ(object.value(QStringLiteral("STOCK_CODE")).toString(), datatool::GeneratedCode(number, 25));
        const QString split = object.value(QStringLiteral("CUSTOM_1")).toString();
        if (number % 4 != 0) {
            EXPECT_TRUE(split.isEmpty()) << number;
            continue;
        }
        // "factor x child", the factor a whole number above 1 and the child an existing record.
        const QStringList parts = split.split(QStringLiteral(" x "));
        ASSERT_EQ(parts.size(), 2) << split.toStdString();
        EXPECT_GT(parts[0].toInt(), 1);
        EXPECT_TRUE(codes.contains(parts[1])) << split.toStdString();
        EXPECT_NE(parts[1], object.value(QStringLiteral("STOCK_CODE")).toString());
    }
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("GEN000001"));
}

TEST_F(DataToolTest, GenerateEveryRecordSplittableStillNamesExistingChildren)
{
    // The smallest companies with each record splittable. A company of one record has no other to
    // name, so there the child is the record itself; the test asks only that the child exists.
    for (const qint64 records : {1, 2, 3}) {
        for (qint64 number = 1; number <= records; ++number) {
            const QString split = datatool::GeneratedSplitText(number, records, 1);
            const QString child = split.section(QStringLiteral(" x "), 1);
            bool exists = false;
            for (qint64 other = 1; other <= records; ++other)
                exists = exists || datatool::GeneratedCode(other, records) == child;
            EXPECT_TRUE(exists) << split.toStdString();
        }
    }
    EXPECT_TRUE(datatool::GeneratedSplitText(5, 10, 0).isEmpty());
}

TEST_F(DataToolTest, GeneratePostsSplitPairsWhoseReferencesComeRoundAgain)
{
    // 1000 pairs is one more than the 999 references there are, so the last pair uses SPLIT001
    // again.
    const RunResult result = run({"generate", dir(), "--records", "40", "--splittable-every", "4", "--pairs", "1000"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.out.find("40 stock records (10 splittable) and 1000 split pairs"), std::string::npos)
        << result.out;

    const RunResult history = run({"history", dir(), "--json"});
    ASSERT_EQ(history.code, kExitDone) << history.err;
    const QJsonArray postings = QJsonDocument::fromJson(QByteArray::fromStdString(history.out)).array();
    ASSERT_EQ(postings.size(), 2000);
    QSet<QString> codes;
    for (const QJsonValue& value : stockJson())
        codes.insert(value.toObject().value(QStringLiteral("STOCK_CODE")).toString());
    for (int i = 0; i < 1000; ++i) {
        // The two halves of a pair lie next to each other: pair i is at 2i and 2i + 1, the
        // outgoing one first.
        const QJsonObject out = postings[2 * i].toObject();
        const QJsonObject in = postings[2 * i + 1].toObject();
        // Three digits with leading zeros: i = 0 gives SPLIT001, i = 998 gives SPLIT999 and i =
        // 999 comes round to SPLIT001.
        const QString reference = QStringLiteral("SPLIT%1").arg(i % 999 + 1, 3, 10, QLatin1Char('0'));
        ASSERT_EQ(out.value(QStringLiteral("TYPE")).toInt(), 2) << i;
        ASSERT_EQ(in.value(QStringLiteral("TYPE")).toInt(), 1) << i;
        ASSERT_EQ(out.value(QStringLiteral("REFERENCE")).toString(), reference) << i;
        ASSERT_EQ(in.value(QStringLiteral("REFERENCE")).toString(), reference) << i;
        ASSERT_TRUE(out.value(QStringLiteral("DETAILS")).toString().startsWith(QStringLiteral("Split to create ")));
        ASSERT_TRUE(codes.contains(out.value(QStringLiteral("STOCK_CODE")).toString())) << i;
        ASSERT_TRUE(codes.contains(in.value(QStringLiteral("STOCK_CODE")).toString())) << i;
        // Every 97th pair's Adjustment In was refused: the parent came back in under the same reference.
        const bool reversed = i % 97 == 96;
        ASSERT_EQ(in.value(QStringLiteral("DETAILS")).toString() ==
                      QStringLiteral("Reverse previous AO due to AI failing"),
                  reversed)
            << i;
        // A split moves stock from one record to another, so the codes differ; a reversal puts it
        // back on the same record.
        ASSERT_EQ(in.value(QStringLiteral("STOCK_CODE")) == out.value(QStringLiteral("STOCK_CODE")), reversed) << i;
    }
}

TEST_F(DataToolTest, GenerateShowsProgressOnlyOnATerminal)
{
    // The last argument tells the tool it is on a terminal. Progress is looked for on the error
    // stream and the summary on standard output, so the two do not mix.
    const RunResult result = run({"generate", dir(), "--records", "20000", "--splittable-every", "0"}, {}, true);
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.err.find("100%"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("(0 splittable)"), std::string::npos);
}

// ---- the demo catalogue ---------------------------------------------------------------------------------------------

TEST(DemoCatalogueTest, HoldsOnlyValuesTheStoreAccepts)
{
    QSet<QString> codes;
    for (const datatool::DemoStockRecord& record : datatool::DemoCatalogue()) {
        // In the order of StockFields(), because the loop below pairs text i with field i. A field
        // added there needs its text here at the same place, or the index runs past the end or a
        // text is checked against the wrong field.
        const QStringList texts{QString::fromUtf8(record.code),
                                QString::fromUtf8(record.description),
                                QString::fromUtf8(record.custom1),
                                QString::fromUtf8(record.custom2),
                                QString::fromUtf8(record.custom3),
                                QString::number(record.qtyInStock),
                                QString::number(record.qtyAllocated),
                                QString::number(record.qtyReorderLevel),
                                QString::number(record.lastPurchasePrice),
                                QString::fromUtf8(record.itemType),
                                QString::fromUtf8(record.inactive)};
        for (size_t i = 0; i < datatool::StockFields().size(); ++i) {
            // Even the numbers go in as text, so ParseFieldValue judges each value by the rules of
            // its own field.
            const datatool::FieldValue value =
                datatool::ParseFieldValue(datatool::StockFields()[i], texts[static_cast<qsizetype>(i)]);
            EXPECT_TRUE(value.ok()) << record.code << " " << value.error.toStdString();
        }
        // Codes are compared in upper case, as two that differ only in case would mean the same
        // record to the tool.
        EXPECT_FALSE(codes.contains(texts[0].toUpper())) << record.code;
        codes.insert(texts[0].toUpper());
    }
    EXPECT_GE(codes.size(), 30);
    EXPECT_LE(codes.size(), 40);
}

} // namespace
