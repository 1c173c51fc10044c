/*
 * Checks what the program does when it cannot even start on its work: wrong arguments, a request
 * for help, and company data that is missing or damaged. Bad usage exits with 2 and data that
 * cannot be opened with 3, and both must leave settings and company data as they were. The usage
 * cases run on a company that does exist, so the two kinds of failure cannot be mixed up.
 */
#include "cli_testing.h"

#include "accounts/company_store.h"
#include "addonlib/settings.h"
#include "addonlib/company_paths.h"

#include <QDir>
#include <QFile>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

struct UsageCase
{
    const char* name;
    std::vector<std::string> arguments; // after --data COMPANY
    const char* errPart;                // a part of what the user is told
};

class UsageErrorTest : public CliTest, public ::testing::WithParamInterface<UsageCase>
{
};

// Bad usage stops before the company data is opened: nothing is stored for it, nothing is posted.
TEST_P(UsageErrorTest, ExitsWithTwoAndTouchesNothing)
{
    // The company is made although no command should open it: without it, a run that got past the
    // arguments would fail for lack of data, and the checks on stored options would prove nothing.
    createCompany();
    const cli_testing::Run run = RunCommand(on(GetParam().arguments));

    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.errText().contains(QString::fromUtf8(GetParam().errPart), Qt::CaseInsensitive)) << run.err;
    // Loading a company stores option values for it, as the products tests show, so their absence
    // means the run stopped before that.
    EXPECT_FALSE(addonlib::HasOptionValues(companyPath()));
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
}

// NoCommand leaves just --data and its path. The two length cases, 1 and 10, lie one step outside
// either end of the range 2 to 9. In OptionGivenTwice both values are valid by themselves, so it
// is the repeated key that is refused, rather than letting the last one win.
INSTANTIATE_TEST_SUITE_P(
    Cli, UsageErrorTest,
    ::testing::Values(UsageCase{"NoCommand", {}, "a command is needed"},
                      UsageCase{"UnknownCommand", {"frobnicate"}, "not expected: frobnicate"},
                      UsageCase{"SplitWithoutQuantity", {"split", "CASE12"}, "QTY"},
                      UsageCase{"SplitWithAnExtraArgument", {"split", "CASE12", "1", "2"}, "2"},
                      UsageCase{"JsonAfterTheCommand", {"products", "--json"}, "--json"},
                      UsageCase{"UnknownAutoSplitFlag", {"auto-split", "--force"}, "--force"},
                      UsageCase{"OptionWithoutValue", {"options", "cache"}, "KEY=VALUE"},
                      UsageCase{"UnknownOption", {"options", "colour=red"}, "no option \"colour\""},
                      UsageCase{"FlagNotYesOrNo", {"options", "cache=maybe"}, "Y or N"},
                      UsageCase{
                          "FieldNotACustomField", {"options", "field=DESCRIPTION"}, "CUSTOM_1, CUSTOM_2 or CUSTOM_3"},
                      UsageCase{"MinLengthBelowTwo", {"options", "min-length=1"}, "from 2 to 9"},
                      UsageCase{"MinLengthAboveNine", {"options", "min-length=10"}, "from 2 to 9"},
                      UsageCase{"OptionGivenTwice", {"options", "cache=Y", "cache=N"}, "more than once"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return std::string(param.param.name); });

TEST_F(CliTest, HelpIsPrintedOnStandardOutputWithExitZero)
{
    // Run without on() and without a company, so help must not depend on any data being there.
    const cli_testing::Run run = RunCommand({"--help"});
    EXPECT_EQ(run.code, 0);
    for (const char* part :
         {"--data", "--user", "--password-stdin", "--json", "products", "split", "auto-split", "options"})
        EXPECT_TRUE(run.outText().contains(QLatin1String(part))) << part;
}

TEST_F(CliTest, MissingCompanyDataExitsWithThree)
{
    // No --data and no last data path, then a folder that holds no company data.
    cli_testing::Run run = RunCommand({"products"});
    // The test environment starts with no last data path, so the program has nowhere to look and
    // must name the option that tells it.
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("--data"))) << run.err;

    // createCompany is not called in this test, so --data points to a place that holds nothing.
    // The path must not be remembered after the failure, or a later run without --data would go
    // there.
    run = RunCommand(on({"products"}));
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("There is no company data"))) << run.err;
    EXPECT_TRUE(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()).isEmpty());

    // A file in the company data's place that is not company data.
    ASSERT_TRUE(QDir().mkpath(companyPath()));
    // QFile does not create folders, hence the mkpath before it. The file gets the name the store
    // itself uses, so the program finds it and tries to open it.
    QFile damaged(accounts::CompanyStore::DatabasePath(companyPath()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArrayLiteral("not a database, only text that fills a page of the file ..."));
    // Closing writes out what Qt still holds in its buffer, so the command finds the full text on
    // the disk.
    damaged.close();
    run = RunCommand(on({"products"}));
    EXPECT_EQ(run.code, 3);
    // The message differs from the one for missing data, so the user can tell a damaged file from
    // a wrong path.
    EXPECT_TRUE(run.errText().contains(QStringLiteral("could not be opened"))) << run.err;
    EXPECT_TRUE(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()).isEmpty());
    EXPECT_FALSE(addonlib::HasOptionValues(companyPath()));
}

} // namespace
