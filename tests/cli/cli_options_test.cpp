/*
 * These tests run the options command inside the test process and compare three things: the text
 * or JSON it prints, its exit code and notes, and the values stored for the company. Each test
 * creates its own company, runs one or more commands on it, then reads the values back through
 * StoredOptions. The first command on a new company stores defaults and says so, so a test that
 * needs a settled starting point runs a plain options command first.
 */
#include "cli_testing.h"

#include "addonlib/company_context.h"
#include "addonlib/settings.h"

#include <QJsonObject>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

// Compared as a whole string, so the order of the lines matters as much as the values. The chains
// line ends at the equals sign because first use leaves that option without a value, unlike
// free-stock and reorder, which get N.
const std::string kDefaults = "field=CUSTOM_1\ncache=Y\ndescriptions=Y\nmin-length=3\ncalculate-cost=Y\n"
                              "free-stock=N\nreorder=N\nchains=\n";

// Loads into a fresh context that has only the path, so the values come from storage and not from
// anything the command held. A failed load marks the test as failed but still returns the array,
// since the ASSERT macros can't be used in a function that returns a value.
addonlib::OptionArray StoredOptions(const QString& dataPath)
{
    addonlib::CompanyContext company;
    company.DataPath = dataPath;
    EXPECT_TRUE(addonlib::LoadOptionValues(company));
    return company.OptionValues;
}

TEST_F(CliTest, OptionsShowsTheFirstUseDefaultsAndSaysSoOnce)
{
    createCompany();
    const cli_testing::Run first = RunCommand(on({"options"}));
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, kDefaults);
    EXPECT_TRUE(first.errText().contains(QStringLiteral("first-use defaults"))) << first.err;

    const cli_testing::Run second = RunCommand(on({"options"}));
    EXPECT_EQ(second.out, kDefaults);
    // Looks for the shorter word, so any note about defaults fails here, not only the first-use
    // one.
    EXPECT_FALSE(second.errText().contains(QStringLiteral("default"))) << second.err;
}

// Every command, not only options, stores the defaults on first use, before the products are loaded with them.
TEST_F(CliTest, FirstCommandOnACompanyStoresTheDefaults)
{
    createCompany();
    const cli_testing::Run run = RunCommand(on({"products"}));
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("first-use defaults"))) << run.err;
    const addonlib::OptionArray stored = StoredOptions(companyPath());
    EXPECT_EQ(stored[addonlib::Option::SplitInfoField], QStringLiteral("CUSTOM_1"));
    EXPECT_EQ(stored[addonlib::Option::UseFreeStock], QStringLiteral("N"));
}

TEST_F(CliTest, OptionsSetsValuesByName)
{
    createCompany();
    // No options command runs before this one, so the same call stores the defaults and then
    // changes four of them. The mixed spellings are deliberate: custom_2 is stored as CUSTOM_2,
    // yes as Y, n as N, and the name Calculate-Cost matches in any case.
    const cli_testing::Run run =
        RunCommand(on({"options", "field=custom_2", "min-length=4", "reorder=yes", "Calculate-Cost=n"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "field=CUSTOM_2\ncache=Y\ndescriptions=Y\nmin-length=4\ncalculate-cost=N\n"
                       "free-stock=N\nreorder=Y\nchains=\n");

    const addonlib::OptionArray stored = StoredOptions(companyPath());
    EXPECT_EQ(stored[addonlib::Option::SplitInfoField], QStringLiteral("CUSTOM_2"));
    EXPECT_EQ(stored[addonlib::Option::MinimumSearchLength], QStringLiteral("4"));
    EXPECT_EQ(stored[addonlib::Option::CalculateCost], QStringLiteral("N"));
    EXPECT_EQ(stored[addonlib::Option::UseReorderLevel], QStringLiteral("Y"));
    // The products were loaded on the way, so the cache count is the program's too.
    EXPECT_EQ(stored[addonlib::Option::CachedProductCount], QStringLiteral("3"));
}

TEST_F(CliTest, OptionsWithABadValueChangeNothing)
{
    createCompany();
    ASSERT_EQ(RunCommand(on({"options"})).code, 0);
    // The good value comes before the bad one: if values were stored as they were read, cache
    // would already be N when free-stock is refused.
    const cli_testing::Run run = RunCommand(on({"options", "cache=N", "free-stock=perhaps"}));
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("The option free-stock takes Y or N, not \"perhaps\"")))
        << run.err;
    EXPECT_EQ(StoredOptions(companyPath())[addonlib::Option::CacheProducts], QStringLiteral("Y"));
}

// Options stored before the Auto Split settings existed get those two, as the options dialog gives them.
TEST_F(CliTest, OptionsFillsInTheAutoSplitSettingsOfOlderOptions)
{
    createCompany();
    addonlib::CompanyContext company;
    company.DataPath = companyPath();
    // Saved directly, so the command finds options already present and doesn't apply the first-use
    // defaults. The values left unset here print as empty, except free-stock and reorder, which
    // become N.
    company.OptionValues[addonlib::Option::SplitInfoField] = QStringLiteral("CUSTOM_3");
    company.OptionValues[addonlib::Option::MinimumSearchLength] = QStringLiteral("5");
    ASSERT_TRUE(addonlib::SaveOptionValues(company));

    const cli_testing::Run run = RunCommand(on({"options"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "field=CUSTOM_3\ncache=\ndescriptions=\nmin-length=5\ncalculate-cost=\nfree-stock=N\nreorder=N\n"
                       "chains=\n");
    EXPECT_TRUE(run.errText().contains(QStringLiteral("given the options dialog's defaults"))) << run.err;
}

// The keys are the command line's names in the snake case of every JSON key.
TEST_F(CliTest, OptionsJsonIsAnObjectOfTheOptionNames)
{
    createCompany();
    const cli_testing::Run run = RunCommand(on({"--json", "options", "free-stock=Y"}));
    ASSERT_EQ(run.code, 0) << run.err;
    // Values are strings throughout, min_length included, and an unset chains is an empty string,
    // not a missing key. The outer parentheses keep the macro from splitting the braces at their
    // commas.
    EXPECT_EQ(run.json().object(), (QJsonObject{{QStringLiteral("field"), QStringLiteral("CUSTOM_1")},
                                                {QStringLiteral("cache"), QStringLiteral("Y")},
                                                {QStringLiteral("descriptions"), QStringLiteral("Y")},
                                                {QStringLiteral("min_length"), QStringLiteral("3")},
                                                {QStringLiteral("calculate_cost"), QStringLiteral("Y")},
                                                {QStringLiteral("free_stock"), QStringLiteral("Y")},
                                                {QStringLiteral("reorder"), QStringLiteral("N")},
                                                {QStringLiteral("chains"), QString()}}))
        << run.out;
}

// Split through chains is a flag of the company's options like the other two of Auto Split, never set unless asked.
TEST_F(CliTest, OptionsSetsSplitThroughChains)
{
    createCompany();
    ASSERT_EQ(RunCommand(on({"options"})).code, 0);
    // Tests for not Y, because the value is empty at this point and not N.
    EXPECT_NE(StoredOptions(companyPath())[addonlib::Option::SplitThroughChains], QStringLiteral("Y"));

    const cli_testing::Run set = RunCommand(on({"--json", "options", "chains=Y"}));
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.json().object().value(QStringLiteral("chains")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(StoredOptions(companyPath())[addonlib::Option::SplitThroughChains], QStringLiteral("Y"));

    // Turning the option off stores an explicit N, so the line now reads chains=N where the
    // defaults print it empty.
    const cli_testing::Run off = RunCommand(on({"options", "chains=no"}));
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_TRUE(QString::fromStdString(off.out).endsWith(QStringLiteral("reorder=N\nchains=N\n"))) << off.out;
    EXPECT_EQ(StoredOptions(companyPath())[addonlib::Option::SplitThroughChains], QStringLiteral("N"));
}

} // namespace
