/*
 * Runs the products command in-process on a small company and checks its text rows, its JSON rows,
 * its search and the cache file it keeps. The tests create the company first, because the command
 * opens that data, then run it through on(), which puts --data and the path in front of the
 * arguments. Text output is compared whole with the shared row constants, while JSON output is
 * parsed and compared by key. The cache tests look at the disk after the run, through a company
 * context of their own. The parameterised suite at the end swaps the usual stock for rows with
 * awkward codes.
 */
#include "cli_testing.h"

#include "addonlib/company_context.h"
#include "addonlib/settings.h"
#include "addonlib/company_paths.h"
#include "catalogue/product_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

#include <sys/stat.h>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

// Columns are the row number, the parent text and the child text, parted by tabs. The number is
// the place in the full table, not in the printed list, so a search that finds BOX6 alone still
// prints 3.
const std::string kCase12Line = "1\tCASE12 - Case of 12 widgets (12 x EACH)\tEACH - Single widget\n";
// The stock record for this product holds "24XEACH", yet the row reads "24 x EACH": the text is
// put together from the factor and the child code, not copied from the field.
const std::string kCase24Line = "2\tCASE24 - Case of 24 widgets (24 x EACH)\tEACH - Single widget\n";
const std::string kBox6Line = "3\tBOX6 - Box of 6 gadgets (6 x GADGET)\tGADGET - Gadget\n";

// The five stock records give three rows, since EACH and GADGET carry no split information. The
// count goes to standard error, so standard output holds nothing but rows a script can read.
TEST_F(CliTest, ProductsListsEverySplittableProductInTableOrder)
{
    createCompany();
    const cli_testing::Run run = RunCommand(on({"products"}));

    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, kCase12Line + kCase24Line + kBox6Line);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("There are 3 Splittable Products"))) << run.err;
}

// The load is the program's: the cache file and option 5 are brought up to date, so the program's next start from
// the cache sees what the command line saw.
TEST_F(CliTest, ProductsKeepsTheCacheAndOptionFiveAsTheProgramDoes)
{
    createCompany();
    // This run has to come before the checks below: it is what stores the option values and writes
    // the cache that they read back.
    ASSERT_EQ(RunCommand(on({"products"})).code, 0);

    addonlib::CompanyContext company;
    company.DataPath = companyPath();
    // A new context with just the data path set is filled from storage, so the count compared
    // below is the stored one and not something left over from the command.
    ASSERT_TRUE(addonlib::LoadOptionValues(company));
    EXPECT_EQ(company.OptionValues[addonlib::Option::CachedProductCount], QStringLiteral("3"));
    QFile cache(catalogue::CacheFileName(company));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly)) << cache.fileName().toStdString();
    // One line for each product, ended by CR LF. The file is opened without the Text flag, so Qt
    // hands over the bytes without turning the line ends into plain LF.
    EXPECT_EQ(cache.readAll().count("\r\n"), 3);

    // Without --data the last data path is used.
    addonlib::WriteSetting(addonlib::LastDataPathSetting(), companyPath());
    // on() is left out on purpose: with no --data among the arguments, the path can come only from
    // the setting written just above.
    const cli_testing::Run again = RunCommand({"products", "BOX"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, kBox6Line);
}

// The file's identity on the disk: a cache put in place anew is another file, whatever it holds.
std::optional<ino_t> Inode(const QString& path)
{
    // The struct keyword is needed here because stat is also the name of the function called
    // below, which would otherwise hide the type.
    struct stat info
    {
    };
    // stat takes a byte string, so the name is first encoded the way Qt encodes file names for the
    // system. A file that cannot be looked up gives an empty result instead of a made-up number.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_ino;
}

// A load that finds the products the cache holds leaves the file as it was; one that finds a change replaces it.
// A command that only reads then writes nothing at all: neither the cache nor the settings.
TEST_F(CliTest, ProductsLeavesAnUnchangedCacheFileAlone)
{
    createCompany();
    ASSERT_EQ(RunCommand(on({"products"})).code, 0);
    addonlib::CompanyContext company;
    company.DataPath = companyPath();
    const QString cacheName = catalogue::CacheFileName(company);
    const std::optional<ino_t> first = Inode(cacheName);
    // Without this check a missing cache would pass the loop below, because two empty optionals
    // compare equal.
    ASSERT_TRUE(first);
    const QFileInfo before(cacheName);
    const QString settingsName = addonlib::SettingsFilePath();
    const QDateTime settingsWritten = QFileInfo(settingsName).lastModified();
    // lastModified gives an invalid time for a missing file, and two invalid times would compare
    // equal in the loop, so the settings file has to exist by now.
    ASSERT_TRUE(settingsWritten.isValid()) << settingsName.toStdString();

    // The first entry spells out its type because a bare braced list gives the compiler nothing to
    // deduce from; the entries after it take the same type. The auto-split and recover commands
    // are run with --dry-run, as without it they are not mere readers.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"products"},
                                                    {"products", "BOX"},
                                                    {"auto-split", "--dry-run"},
                                                    {"options"},
                                                    {"history"},
                                                    {"recover", "--dry-run"}}) {
        // The exit code is checked first, since a command that stopped early would also leave both
        // files alone and prove nothing.
        ASSERT_EQ(RunCommand(on(command)).code, 0) << command.front();
        EXPECT_EQ(Inode(cacheName), first) << command.front();
        EXPECT_EQ(QFileInfo(cacheName).lastModified(), before.lastModified()) << command.front();
        EXPECT_EQ(QFileInfo(settingsName).lastModified(), settingsWritten) << command.front();
    }

    // GADGET is the child of BOX6, so its new description changes the text of row 3 while the
    // number of products stays 3. A cache compared by its count alone would miss this change.
    testing_support::SetStockField(companyPath(), QStringLiteral("GADGET"), QStringLiteral("DESCRIPTION"),
                                   QStringLiteral("Blue gadget"));
    ASSERT_EQ(RunCommand(on({"products"})).code, 0);
    // A missing file would differ from the first one too, as an empty optional never equals a
    // filled one. Opening the cache below rules that out.
    EXPECT_NE(Inode(cacheName), first);
    QFile cache(cacheName);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cache.readAll().contains("GADGET - Blue gadget"));
}

// A search with no match is a valid answer and exits with 0, whereas a search text that is too
// short is bad usage and exits with 2. In both cases standard output stays empty and the reason
// goes to standard error.
TEST_F(CliTest, ProductsWithSearchListsWhatTheProductBoxWouldMatch)
{
    createCompany();
    // The codes are stored in upper case, so this lower-case text shows that the search ignores
    // case. The next search has blanks around it, which must be dropped before "Box of 6 gadgets"
    // can match.
    EXPECT_EQ(RunCommand(on({"products", "case"})).out, kCase12Line + kCase24Line);
    // Descriptions are searched by default.
    EXPECT_EQ(RunCommand(on({"products", " gadgets "})).out, kBox6Line);

    const cli_testing::Run none = RunCommand(on({"products", "NOTHING"}));
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.out.empty());
    EXPECT_TRUE(none.errText().contains(QStringLiteral("No splittable product matches \"NOTHING\""))) << none.err;

    // Two characters against a minimum of three. "CA" does occur in CASE12 and CASE24, so it is
    // the length that stops the command and not a lack of matches.
    const cli_testing::Run tooShort = RunCommand(on({"products", "CA"}));
    EXPECT_EQ(tooShort.code, 2);
    EXPECT_TRUE(tooShort.out.empty());
    EXPECT_TRUE(tooShort.errText().contains(QStringLiteral("minimum search length of 3"))) << tooShort.err;
}

TEST_F(CliTest, ProductsJsonIsAnArrayOfRows)
{
    createCompany();
    // --json has to stand before the command name; after it, the argument is refused as bad usage.
    const cli_testing::Run run = RunCommand(on({"--json", "products", "CASE24"}));
    ASSERT_EQ(run.code, 0) << run.err;

    const QJsonDocument document = run.json();
    ASSERT_TRUE(document.isArray()) << run.out;
    ASSERT_EQ(document.array().size(), 1);
    const QJsonObject row = document.array().at(0).toObject();
    // The whole object is compared, so a missing, renamed or extra key fails the test. The row
    // number is 2 even though this is the sole match, and the factor appears twice: as the text
    // "24" and as the number 24.
    EXPECT_EQ(row,
              (QJsonObject{{QStringLiteral("row"), 2},
                           {QStringLiteral("from_text"), QStringLiteral("CASE24 - Case of 24 widgets (24 x EACH)")},
                           {QStringLiteral("factor"), QStringLiteral("24")},
                           {QStringLiteral("to_text"), QStringLiteral("EACH - Single widget")},
                           {QStringLiteral("search_key"), QStringLiteral("CASE24^CASE OF 24 WIDGETS")},
                           {QStringLiteral("parent"), QStringLiteral("CASE24")},
                           {QStringLiteral("child"), QStringLiteral("EACH")},
                           {QStringLiteral("factor_value"), 24}}));

    const cli_testing::Run all = RunCommand(on({"--json", "products"}));
    EXPECT_EQ(all.json().array().size(), 3);
    const cli_testing::Run none = RunCommand(on({"--json", "products", "NOTHING"}));
    EXPECT_EQ(none.code, 0);
    // Compared as raw text: with no match a script still gets an array it can parse, not empty
    // output.
    EXPECT_EQ(none.out, "[]\n");
}

// One company and the single row expected from it: the stock records that go in, then the codes
// and the factor that must come out.
struct CodesCase
{
    const char* name;
    testing_support::StockRow parent;
    // Further stock records, as a rule the child's. When this is empty, the child named in the
    // split information has no record of its own.
    std::vector<testing_support::StockRow> others;
    const char* parentCode;
    const char* childCode;
    double factorValue;
};

// CliTest already derives from the gtest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring that base in a second time.
class ProductsJsonCodesTest : public CliTest, public ::testing::WithParamInterface<CodesCase>
{
};

// The plain codes and the factor a script posts with, however the texts around them read.
TEST_P(ProductsJsonCodesTest, GivesThePlainCodesAndTheFactorAsANumber)
{
    const CodesCase& c = GetParam();
    std::vector<testing_support::StockRow> rows{c.parent};
    rows.insert(rows.end(), c.others.begin(), c.others.end());
    createCompany(rows);

    const cli_testing::Run run = RunCommand(on({"--json", "products"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const QJsonArray array = run.json().array();
    // The other records carry no split information, so the parent must be the one row whatever
    // else is in stock.
    ASSERT_EQ(array.size(), 1) << run.out;
    const QJsonObject row = array.at(0).toObject();
    EXPECT_EQ(row.value(QStringLiteral("parent")).toString(), QString::fromUtf8(c.parentCode)) << run.out;
    EXPECT_EQ(row.value(QStringLiteral("child")).toString(), QString::fromUtf8(c.childCode)) << run.out;
    EXPECT_TRUE(row.value(QStringLiteral("factor_value")).isDouble()) << run.out;
    EXPECT_EQ(row.value(QStringLiteral("factor_value")).toDouble(), c.factorValue) << run.out;
    // The texts stay as the window shows them.
    EXPECT_TRUE(row.value(QStringLiteral("from_text")).toString().startsWith(QString::fromUtf8(c.parentCode)));
}

// An empty split information keeps this record out of the product list; it serves just to give a
// child code a description.
testing_support::StockRow Plain(const char* code, const char* description)
{
    return cli_testing::Stock(QString::fromUtf8(code), QString::fromUtf8(description), QString(), 0, 1);
}

testing_support::StockRow Parent(const char* code, const char* description, const char* splitInfo)
{
    return cli_testing::Stock(QString::fromUtf8(code), QString::fromUtf8(description), QString::fromUtf8(splitInfo), 1,
                              1);
}

// In the first case the field says "each" and the child comes out as EACH. "stück" becomes
// "STüCK": the ASCII letters are raised and the ü stays. For "BOX - 6" a script that cut from_text
// at the first " - " would get "BOX", which is why the plain codes are given as keys of their own.
// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cli, ProductsJsonCodesTest,
    ::testing::Values(
        CodesCase{
            "ChildWithARecord", Parent("CASE12", "Case", "12 x each"), {Plain("EACH", "Single")}, "CASE12", "EACH", 12},
        // Without a child record the row's last column is the bare code.
        CodesCase{"ChildWithoutARecord", Parent("CASE12", "Case", "12 x EACH"), {}, "CASE12", "EACH", 12},
        CodesCase{"FractionalFactor",
                  Parent("HALF", "Half pack", "0.5 x PACK"),
                  {Plain("PACK", "Pack")},
                  "HALF",
                  "PACK",
                  0.5},
        // Codes holding what separates the texts: " - ", " x ", brackets, a quote the JSON must escape.
        CodesCase{"CodesWithSeparators",
                  Parent("BOX - 6", "Box - of \"six\" (x)", "6 x PART - A"),
                  {Plain("PART - A", "Part - a")},
                  "BOX - 6",
                  "PART - A",
                  6},
        CodesCase{"QuoteInTheCode",
                  Parent("12\"PIPE", "Pipe", "4 x 3\"PIPE"),
                  {Plain("3\"PIPE", "Pipe")},
                  "12\"PIPE",
                  "3\"PIPE",
                  4},
        CodesCase{"NonAsciiCodes",
                  Parent("KISTE-Ä", "Kiste", "10 x stück"),
                  {Plain("STüCK", "Stück")},
                  "KISTE-Ä",
                  "STüCK",
                  10}),
    [](const ::testing::TestParamInfo<CodesCase>& param) { return std::string(param.param.name); });

} // namespace
