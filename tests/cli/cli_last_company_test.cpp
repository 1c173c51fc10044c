// Which commands make their company the one the program, and a command without --data, opens next: those that
// change it, as the program's own start does; a command that only reads leaves the user's choice alone.

#include "cli_testing.h"

#include "addonlib/settings.h"
#include "addonlib/company_paths.h"

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

struct LastCompanyCase
{
    const char* name;
    std::vector<std::string> arguments; // after --data COMPANY --user CLERK
    bool remembered;                    // the company and the user become the last ones
};

class LastCompanyTest : public CliTest, public ::testing::WithParamInterface<LastCompanyCase>
{
};

TEST_P(LastCompanyTest, OnlyACommandThatChangesTheCompanyMakesItTheLastOne)
{
    // EACH is short, so Auto Split and the dry run have something to do; one pair is there to list and undo.
    std::vector<testing_support::StockRow> rows = cli_testing::WidgetRows();
    rows[3].qtyInStock = -5;
    createCompany(rows);
    ASSERT_EQ(RunCommand(on({"split", "BOX6", "1"})).code, 0);
    const QString elsewhere = m_env.path(QStringLiteral("other company"));
    addonlib::WriteSetting(addonlib::LastDataPathSetting(), elsewhere);
    addonlib::WriteSetting(addonlib::LastUserNameSetting(), QStringLiteral("OWNER"));

    std::vector<std::string> arguments{"--user", "CLERK"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const cli_testing::Run run = RunCommand(on(arguments));
    ASSERT_EQ(run.code, 0) << run.err;

    EXPECT_EQ(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()),
              GetParam().remembered ? companyPath() : elsewhere);
    EXPECT_EQ(addonlib::ReadSetting(addonlib::LastUserNameSetting(), QString()),
              GetParam().remembered ? QStringLiteral("CLERK") : QStringLiteral("OWNER"));
}

INSTANTIATE_TEST_SUITE_P(Cli, LastCompanyTest,
                         ::testing::Values(LastCompanyCase{"Products", {"products"}, false},
                                           LastCompanyCase{"ProductsSearch", {"products", "CASE"}, false},
                                           LastCompanyCase{"ProductsJson", {"--json", "products"}, false},
                                           LastCompanyCase{"AutoSplitDryRun", {"auto-split", "--dry-run"}, false},
                                           LastCompanyCase{"History", {"history"}, false},
                                           LastCompanyCase{"HistoryCsv", {"history", "--format", "csv"}, false},
                                           LastCompanyCase{"OptionsShown", {"options"}, false},
                                           LastCompanyCase{"RecoverDryRun", {"recover", "--dry-run"}, false},
                                           LastCompanyCase{"Split", {"split", "CASE12", "1"}, true},
                                           LastCompanyCase{"AutoSplit", {"auto-split", "--yes"}, true},
                                           LastCompanyCase{"Undo", {"undo", "SPLIT001", "--yes"}, true},
                                           LastCompanyCase{"OptionsSet", {"options", "reorder=Y"}, true},
                                           LastCompanyCase{"Recover", {"recover"}, true}),
                         [](const ::testing::TestParamInfo<LastCompanyCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
