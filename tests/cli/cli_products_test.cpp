#include "cli_testing.h"

#include "addonlib/company_context.h"
#include "addonlib/settings.h"
#include "addonlib/start_addon.h"
#include "catalogue/product_cache.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

const std::string kCase12Line = "1\tCASE12 - Case of 12 widgets (12 x EACH)\tEACH - Single widget\n";
const std::string kCase24Line = "2\tCASE24 - Case of 24 widgets (24 x EACH)\tEACH - Single widget\n";
const std::string kBox6Line = "3\tBOX6 - Box of 6 gadgets (6 x GADGET)\tGADGET - Gadget\n";

TEST_F(CliTest, ProductsListsEverySplittableProductInTableOrder)
{
    createCompany();
    const cli_testing::Run run = RunCommand(on({"products"}));

    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, kCase12Line + kCase24Line + kBox6Line);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("There are 3 Splittable Products"))) << run.err;
}

// The load is the program's: the cache file and option 5 are rewritten, so the program's next start from the
// cache sees what the command line saw; and the data path and user become the last ones used.
TEST_F(CliTest, ProductsKeepsTheCacheOptionFiveAndTheLastDataPathAsTheProgramDoes)
{
    createCompany();
    ASSERT_EQ(RunCommand(on({"--user", "clerk", "products"})).code, 0);

    EXPECT_EQ(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()), companyPath());
    EXPECT_EQ(addonlib::ReadSetting(addonlib::LastUserNameSetting(), QString()), QStringLiteral("clerk"));
    addonlib::CompanyContext company;
    company.DataPath = companyPath();
    ASSERT_TRUE(addonlib::LoadOptionValues(company));
    EXPECT_EQ(company.OptionValues[addonlib::Option::CachedProductCount], QStringLiteral("3"));
    QFile cache(catalogue::CacheFileName(company));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly)) << cache.fileName().toStdString();
    EXPECT_EQ(cache.readAll().count("\r\n"), 3);

    // Without --data the last data path is used.
    const cli_testing::Run again = RunCommand({"products", "BOX"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, kBox6Line);
}

TEST_F(CliTest, ProductsWithSearchListsWhatTheProductBoxWouldMatch)
{
    createCompany();
    EXPECT_EQ(RunCommand(on({"products", "case"})).out, kCase12Line + kCase24Line);
    // Descriptions are searched by default.
    EXPECT_EQ(RunCommand(on({"products", " gadgets "})).out, kBox6Line);

    const cli_testing::Run none = RunCommand(on({"products", "NOTHING"}));
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.out.empty());
    EXPECT_TRUE(none.errText().contains(QStringLiteral("No splittable product matches \"NOTHING\""))) << none.err;

    const cli_testing::Run tooShort = RunCommand(on({"products", "CA"}));
    EXPECT_EQ(tooShort.code, 2);
    EXPECT_TRUE(tooShort.out.empty());
    EXPECT_TRUE(tooShort.errText().contains(QStringLiteral("minimum search length of 3"))) << tooShort.err;
}

TEST_F(CliTest, ProductsJsonIsAnArrayOfRows)
{
    createCompany();
    const cli_testing::Run run = RunCommand(on({"--json", "products", "CASE24"}));
    ASSERT_EQ(run.code, 0) << run.err;

    const QJsonDocument document = run.json();
    ASSERT_TRUE(document.isArray()) << run.out;
    ASSERT_EQ(document.array().size(), 1);
    const QJsonObject row = document.array().at(0).toObject();
    EXPECT_EQ(row,
              (QJsonObject{{QStringLiteral("row"), 2},
                           {QStringLiteral("from_text"), QStringLiteral("CASE24 - Case of 24 widgets (24 x EACH)")},
                           {QStringLiteral("factor"), QStringLiteral("24")},
                           {QStringLiteral("to_text"), QStringLiteral("EACH - Single widget")},
                           {QStringLiteral("search_key"), QStringLiteral("CASE24^CASE OF 24 WIDGETS")}}));

    const cli_testing::Run all = RunCommand(on({"--json", "products"}));
    EXPECT_EQ(all.json().array().size(), 3);
}

} // namespace
