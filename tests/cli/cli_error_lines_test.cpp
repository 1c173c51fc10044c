// Every error of both command-line tools begins with the program's name, as a script's log or a person reading a
// pipeline's errors needs to tell which program spoke: the commands' own errors, the engine's and the parser's.

#include "cli_testing.h"
#include "program_process.h"

#include <QProcess>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

struct ErrorCase
{
    const char* name;
    std::vector<std::string> arguments; // "DIR" stands for the company folder
    int code;
    const char* text; // what follows the program's name on the first line
};

class CliErrorLineTest : public CliTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(CliErrorLineTest, BeginsWithTheProgramsName)
{
    createCompany();
    // The first-use options are stored and told before anything else; that is no error.
    ASSERT_EQ(RunCommand(on({"options"})).code, 0);
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "DIR")
            argument = company();
    }
    const cli_testing::Run run = RunCommand(arguments);

    EXPECT_EQ(run.code, GetParam().code) << run.err;
    EXPECT_TRUE(run.err.starts_with(std::string("stocksplit-cli: ") + GetParam().text)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliErrorLineTest,
    ::testing::Values(
        ErrorCase{"NoCommand", {"--data", "DIR"}, 2, "a command is needed"},
        ErrorCase{"UnknownCommand", {"--data", "DIR", "frobnicate"}, 2, "The following argument was not expected"},
        ErrorCase{"MissingArgument", {"--data", "DIR", "split", "CASE12"}, 2, "QTY is required"},
        ErrorCase{"BadOptionValue", {"--data", "DIR", "options", "cache=maybe"}, 2, "The option cache takes Y or N"},
        ErrorCase{"BadDay", {"--data", "DIR", "history", "--since", "1/12/2026"}, 2, "--since wants a day"},
        ErrorCase{"BadPairName", {"--data", "DIR", "undo", "last"}, 2, "\"last\" names no split pair"},
        ErrorCase{"NoCompanyData", {"--data", "DIR/nothing here", "products"}, 3, "There is no company data"},
        ErrorCase{"SearchTooShort", {"--data", "DIR", "products", "CA"}, 2, "The search text \"CA\" is shorter"},
        ErrorCase{"NoMatch", {"--data", "DIR", "split", "NOTHING", "1"}, 2, "No splittable product matches"},
        ErrorCase{"SeveralMatch", {"--data", "DIR", "split", "CASE", "1"}, 2, "2 products match \"CASE\""},
        // The engine's messages, whose box title the line leaves out.
        ErrorCase{"NotEnoughStock", {"--data", "DIR", "split", "CASE12", "11"}, 1, "ERROR - Not Enough Stock."},
        ErrorCase{"InvalidQuantity", {"--data", "DIR", "split", "CASE12", "1.5"}, 2, "ERROR - Invalid Quantity"},
        ErrorCase{"NoConfirmation", {"--data", "DIR", "auto-split"}, 2, "Auto Split was not run"},
        ErrorCase{
            "JsonAndFormat", {"--data", "DIR", "history", "--json", "--format", "csv"}, 2, "--json and --format"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// The programs themselves, for what only they set up: the parser's errors and a file read from standard input.
TEST_F(CliTest, TheProgramsBeginTheirErrorsWithTheirNames)
{
    createCompany();
    for (const auto& [program, arguments, text] :
         {std::tuple{"stocksplit-cli", QStringList{QStringLiteral("--frobnicate")}, "stocksplit-cli: "},
          std::tuple{"stocksplit-data", QStringList{QStringLiteral("stock")}, "stocksplit-data: DIR is required"},
          std::tuple{"stocksplit-data", QStringList{QStringLiteral("import"), companyPath(), QStringLiteral("-")},
                     "stocksplit-data: standard input line 2, field QTY_IN_STOCK"}}) {
        QProcess process;
        process.start(cli_testing::ProgramPath(QString::fromLatin1(program)), arguments);
        ASSERT_TRUE(process.waitForStarted());
        process.write("STOCK_CODE,QTY_IN_STOCK\nCASE12,lots\n");
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 2) << program;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(err.startsWith(QString::fromLatin1(text))) << err.toStdString();
    }
}

// What the data tool reads from standard input is imported, through the program as a script pipes it.
TEST_F(CliTest, TheDataToolImportsWhatItsStandardInputHolds)
{
    createCompany();
    QProcess process;
    process.start(cli_testing::ProgramPath(QStringLiteral("stocksplit-data")),
                  {QStringLiteral("import"), companyPath(), QStringLiteral("-")});
    ASSERT_TRUE(process.waitForStarted());
    process.write("STOCK_CODE,QTY_IN_STOCK\nCASE12,4\nNEW,2\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("CASE12")), 4);
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("NEW")), 2);
}

} // namespace
