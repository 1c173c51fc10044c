#include "catalogue/load_room.h"
#include "catalogue/product_cache.h"
#include "catalogue/product_catalogue.h"
#include "catalogue/product_search.h"
#include "support/recording_reporter.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/settings.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"
#include "support/work_space_doubles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <vector>

using namespace catalogue;
using testing_support::RecordingReporter;
using testing_support::StockRow;

namespace {

StockRow stock(const QString& code, const QString& description, const QString& custom1 = {},
               const QString& custom2 = {})
{
    StockRow row;
    row.code = code;
    row.description = description;
    row.custom1 = custom1;
    row.custom2 = custom2;
    return row;
}

// 1000 stock records: three splittable (records 10, 500 and 1000), the rest plain items or field texts that the
// rules refuse.
std::vector<StockRow> thousandRecords()
{
    std::vector<StockRow> rows;
    rows.push_back(stock(u"EACH"_qs, u"Single widget"_qs));
    for (int i = 2; i <= 1000; ++i) {
        const QString code = u"ITEM"_qs + QString::number(i);
        QString field;
        if (i % 7 == 0)
            field = u"012XEACH"_qs;
        else if (i % 11 == 0)
            field = u"EACH"_qs;
        else if (i % 13 == 0)
            field = u"X12"_qs;
        rows.push_back(stock(code, u"Item "_qs + QString::number(i), field));
    }
    rows[9] = stock(u"CASE12"_qs, u"  Case of 12 widgets "_qs, u" 12 x each "_qs);
    rows[499] = stock(u"PIPE2"_qs, u"Pipe 2\" wide"_qs, u"6XNOSUCH"_qs);
    rows[999] = stock(u"Box6"_qs, u"Box of 6"_qs, u"6X EACH"_qs);
    return rows;
}

std::vector<ProductRow> expectedRows(bool searchDescriptions)
{
    const auto row = [&](const char* code, const char* description, const char* field, std::optional<QString> child) {
        return BuildProductRow(QString::fromUtf8(code), QString::fromUtf8(description),
                               *ParseSplitInfo(QString::fromUtf8(field)), child, searchDescriptions);
    };
    return {row("CASE12", "Case of 12 widgets", "12XEACH", u"Single widget"_qs),
            row("PIPE2", "Pipe 2\" wide", "6XNOSUCH", std::nullopt),
            row("Box6", "Box of 6", "6XEACH", u"Single widget"_qs)};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::vector<ProductRow> rowsOf(const ProductCatalogue& catalogue)
{
    std::vector<ProductRow> rows;
    for (qint32 r = 1; r <= catalogue.ProductCount(); ++r)
        rows.push_back(catalogue.row(r));
    return rows;
}

class LoadProductsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = env.path(u"company"_qs);
        testing_support::CreateCompany(folder, thousandRecords());
        company.DataPath = folder;
        company.OptionValues[addonlib::Option::SplitInfoField] = u"CUSTOM_1"_qs;
        company.OptionValues[addonlib::Option::CacheProducts] = u"Y"_qs;
        company.OptionValues[addonlib::Option::SearchDescriptions] = u"Y"_qs;
        company.OptionValues[addonlib::Option::MinimumSearchLength] = u"3"_qs;
        company.OptionValues[addonlib::Option::CachedProductCount] = u"7"_qs;
    }

    // The move that fails (0: none), and records the count gives beyond those there are.
    void injectFaults(int failAtMove, int extraCount)
    {
        if (failAtMove > 0)
            injection->throwMoves.insert(failAtMove);
        injection->extraCount = extraCount;
    }

    // Option 5 as the next run would find it.
    QString storedOption5()
    {
        company.OptionValues.clear();
        return addonlib::LoadOptionValues(company) ? company.OptionValues[addonlib::Option::CachedProductCount]
                                                   : u"(none stored)"_qs;
    }

    static QByteArray cacheBytesOf(const std::vector<ProductRow>& rows)
    {
        QByteArray bytes;
        for (const ProductRow& row : rows)
            bytes += CacheLine(row);
        return bytes;
    }

    // The table of an earlier load, and a cache file holding it.
    void haveAnEarlierLoad(ProductCatalogue& catalogue)
    {
        catalogue.assign(expectedRows(true));
        writeFile(CacheFileName(company), cacheBytesOf(expectedRows(true)));
    }

    testing_support::TestEnvironment env;
    addonlib::CompanyContext company;
    QString folder;
    RecordingReporter reporter;
    testing_support::ScopedInjection injection;
};

TEST_F(LoadProductsTest, KeepsTheSplittableRecordsAndWritesTheCache)
{
    testing_support::AddUser(folder, u"alice"_qs, u"secret"_qs);
    company.UserName = u"alice"_qs;
    company.UserPassword = u"secret"_qs;
    ProductCatalogue catalogue;

    EXPECT_TRUE(LoadProducts(catalogue, company, reporter));

    ASSERT_TRUE(reporter.messages.empty()) << reporter.messages[0].text.toStdString();
    EXPECT_EQ(catalogue.ProductCount(), 3);
    EXPECT_EQ(rowsOf(catalogue), expectedRows(true));
    // Allocated for every stock record; the rows above the count stay empty.
    EXPECT_EQ(catalogue.ProductTable().allocatedRows(), 1000);
    EXPECT_EQ(catalogue.row(4), ProductRow{});
    ASSERT_EQ(catalogue.searchIndex().size(), 4);
    EXPECT_EQ(catalogue.searchIndex().entry(2), u"2^PIPE2^PIPE 2'' WIDE");

    EXPECT_EQ(fileBytes(CacheFileName(company)), cacheBytesOf(expectedRows(true)));
    EXPECT_EQ(company.OptionValues[addonlib::Option::SignInChecked], u"Y"); // the sign-in was checked
    EXPECT_FALSE(company.Connected());

    EXPECT_EQ(reporter.statusTexts(2),
              (std::vector<QString>{u"Loading Products"_qs, u"There are 3 Splittable Products"_qs}));
    EXPECT_EQ(reporter.statusTexts(3), (std::vector<QString>{u"ALICE"_qs, QString()}));
    EXPECT_EQ(reporter.progressMaximum.back(), 1000);
    EXPECT_EQ(reporter.progressPeak(), 1000);
    EXPECT_EQ(reporter.progress.back(), 0);
    EXPECT_EQ(reporter.pumps, 1);
    EXPECT_EQ(reporter.events.first(4),
              (QStringList{u"busy:on"_qs, u"status2:Loading Products"_qs, u"progress:0"_qs, u"pump"_qs}));
    EXPECT_EQ(reporter.events.mid(4, 3), (QStringList{u"status3:ALICE"_qs, u"wait:on"_qs, u"max:1000"_qs}));
    EXPECT_EQ(reporter.events.last(6),
              (QStringList{u"status3:"_qs, u"progress:0"_qs, u"status2:There are 3 Splittable Products"_qs,
                           u"busy:off"_qs, u"wait:off"_qs, u"focus"_qs}));
    EXPECT_EQ(storedOption5(), u"3");
}

TEST_F(LoadProductsTest, CacheReadsBackIntoTheSameRows)
{
    ProductCatalogue loaded;
    LoadProducts(loaded, company, reporter);
    ASSERT_EQ(loaded.ProductCount(), 3);
    EXPECT_EQ(company.OptionValues[addonlib::Option::SignInChecked], u"N"); // company data without users

    ProductCatalogue fromCache;
    RecordingReporter cacheReporter;
    EXPECT_TRUE(LoadProductsFromCache(fromCache, company, cacheReporter));
    EXPECT_EQ(rowsOf(fromCache), rowsOf(loaded));
    EXPECT_EQ(fromCache.searchIndex().bytes(), loaded.searchIndex().bytes());
}

TEST_F(LoadProductsTest, WithoutDescriptionSearchTheKeysHoldOnlyTheCode)
{
    company.OptionValues[addonlib::Option::SearchDescriptions] = u"N"_qs;
    ProductCatalogue catalogue;
    LoadProducts(catalogue, company, reporter);
    EXPECT_EQ(rowsOf(catalogue), expectedRows(false));
    EXPECT_EQ(catalogue.row(3).SearchKey, u"Box6^");
    EXPECT_EQ(catalogue.searchIndex().entry(1), u"1^CASE12^");
}

TEST_F(LoadProductsTest, ReadsTheFieldThatOption1Names)
{
    testing_support::AddStock(folder, {stock(u"PACK"_qs, u"Pack"_qs, {}, u"1XEACH"_qs)});
    company.OptionValues[addonlib::Option::SplitInfoField] = u"CUSTOM_2"_qs;
    ProductCatalogue catalogue;
    LoadProducts(catalogue, company, reporter);
    ASSERT_EQ(catalogue.ProductCount(), 1);
    EXPECT_EQ(catalogue.row(1).FromText, u"PACK - Pack (1 x EACH)");
    EXPECT_EQ(reporter.lastStatus(2), u"There is 1 Splittable Product");
    EXPECT_EQ(storedOption5(), u"1");
}

TEST_F(LoadProductsTest, NoConnectionLeavesTheCacheAndOption5AsTheyWere)
{
    ProductCatalogue catalogue;
    haveAnEarlierLoad(catalogue);
    ASSERT_TRUE(QDir(folder).removeRecursively());

    EXPECT_FALSE(LoadProducts(catalogue, company, reporter));

    EXPECT_EQ(catalogue.ProductCount(), 0);
    // The cache of the last complete load is replaced whole or not at all.
    EXPECT_EQ(fileBytes(CacheFileName(company)), cacheBytesOf(expectedRows(true)));
    EXPECT_EQ(company.OptionValues[addonlib::Option::CachedProductCount], u"7");
    EXPECT_FALSE(addonlib::HasOptionValues(folder));
    EXPECT_TRUE(reporter.statusTexts(3).empty());
    EXPECT_EQ(reporter.lastStatus(2), u"There are 0 Splittable Products");
    EXPECT_FALSE(reporter.busy);
    for (const testing_support::ReportedMessage& message : reporter.messages)
        EXPECT_NE(message.title, u"Stock Split Error");

    // The earlier rows are still there and can be listed, but none can be selected.
    EXPECT_EQ(catalogue.ProductTable().filledRows(), 3);
    const SearchResult result = SearchProducts(catalogue, u"CASE"_qs, u"Y"_qs, u"3"_qs);
    EXPECT_EQ(result.rows, std::vector<qint32>{1});
    EXPECT_EQ(ShowResultTexts(catalogue, 1, u"1"_qs), ResultTexts{});

    // The next start-up finds the cache of the last complete load.
    company.OptionValues[addonlib::Option::CachedProductCount] = u"3"_qs;
    ProductCatalogue next;
    RecordingReporter nextReporter;
    EXPECT_TRUE(LoadProductsFromCache(next, company, nextReporter));
    EXPECT_EQ(rowsOf(next), expectedRows(true));
}

TEST_F(LoadProductsTest, AccountsErrorMidwayIsReportedAndKeepsTheRowsBuilt)
{
    ProductCatalogue catalogue;
    haveAnEarlierLoad(catalogue);
    injectFaults(600, 0);

    EXPECT_FALSE(LoadProducts(catalogue, company, reporter));

    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].title, u"Stock Split Error");
    EXPECT_EQ(reporter.messages[0].text, testing_support::InjectedFault());
    EXPECT_EQ(reporter.messages[0].icon, addonlib::MessageIcon::Critical);

    // Records 10 and 500 were read before the fault.
    EXPECT_EQ(catalogue.ProductCount(), 2);
    EXPECT_EQ(catalogue.searchIndex().size(), 3);
    EXPECT_EQ(catalogue.row(2).FromText, u"PIPE2 - Pipe 2'' wide (6 x NOSUCH)");
    EXPECT_EQ(reporter.lastStatus(2), u"There are 2 Splittable Products");

    // The part of a load is not kept for the next start-up: the cache and option 5 are the last complete load's.
    EXPECT_EQ(fileBytes(CacheFileName(company)), cacheBytesOf(expectedRows(true)));
    EXPECT_EQ(company.OptionValues[addonlib::Option::CachedProductCount], u"7");
    EXPECT_FALSE(addonlib::HasOptionValues(folder));

    EXPECT_FALSE(company.Connected());
    EXPECT_EQ(reporter.lastStatus(3), QString());
    EXPECT_FALSE(reporter.busy);
    EXPECT_FALSE(reporter.waitCursor);
    EXPECT_EQ(reporter.events.count(u"busy:on"_qs), 1);
    EXPECT_EQ(reporter.events.last(), u"focus");
}

// A look-up that fails ends the load as a failed move does: the rows before it are kept, the fault is told.
TEST_F(LoadProductsTest, LookUpFaultMidwayIsReportedAndKeepsTheRowsBefore)
{
    ProductCatalogue catalogue;
    haveAnEarlierLoad(catalogue);
    injection->throwFinds.insert(2);

    EXPECT_FALSE(LoadProducts(catalogue, company, reporter));

    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].title, u"Stock Split Error");
    EXPECT_EQ(reporter.messages[0].text, testing_support::InjectedFault());
    ASSERT_EQ(catalogue.ProductCount(), 1);
    EXPECT_EQ(catalogue.row(1), expectedRows(true)[0]);
    EXPECT_EQ(fileBytes(CacheFileName(company)), cacheBytesOf(expectedRows(true)));
    EXPECT_FALSE(company.Connected());
}

TEST_F(LoadProductsTest, UnknownSplitInfoFieldIsReportedBeforeAnyRecordIsRead)
{
    ProductCatalogue catalogue;
    haveAnEarlierLoad(catalogue);
    company.OptionValues[addonlib::Option::SplitInfoField] = u"CUSTOM_9"_qs;

    EXPECT_FALSE(LoadProducts(catalogue, company, reporter));

    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].title, u"Stock Split Error");
    EXPECT_TRUE(reporter.messages[0].text.contains(u"CUSTOM_9"_qs));
    EXPECT_EQ(catalogue.ProductCount(), 0);
    EXPECT_EQ(catalogue.ProductTable().filledRows(), 3); // the table was never replaced
    EXPECT_EQ(fileBytes(CacheFileName(company)), cacheBytesOf(expectedRows(true)));
    EXPECT_EQ(company.OptionValues[addonlib::Option::CachedProductCount], u"7");
    EXPECT_FALSE(company.Connected());
    EXPECT_FALSE(reporter.busy);
}

TEST_F(LoadProductsTest, RecordsGoneSinceTheCountAreNotReadTwice)
{
    injectFaults(0, 5);
    ProductCatalogue catalogue;

    LoadProducts(catalogue, company, reporter);

    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(rowsOf(catalogue), expectedRows(true));
    EXPECT_EQ(reporter.progressMaximum.back(), 1005);
    EXPECT_EQ(reporter.progressPeak(), 1000);
    EXPECT_EQ(storedOption5(), u"3");
}

TEST_F(LoadProductsTest, ACacheThatCannotBeWrittenDoesNotStopTheLoad)
{
    // A folder where the cache file belongs cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(CacheFileName(company)));
    ProductCatalogue catalogue;
    EXPECT_TRUE(LoadProducts(catalogue, company, reporter));
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(rowsOf(catalogue), expectedRows(true));
    EXPECT_EQ(storedOption5(), u"3");
}

TEST_F(LoadProductsTest, AnEarlierCacheIsReplaced)
{
    writeFile(CacheFileName(company), QByteArray(5000, 'x'));
    ProductCatalogue catalogue;
    LoadProducts(catalogue, company, reporter);
    EXPECT_EQ(fileBytes(CacheFileName(company)), cacheBytesOf(expectedRows(true)));
}

class LoadProductsCodesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = env.path(u"company"_qs);
        company.DataPath = folder;
        company.OptionValues[addonlib::Option::SplitInfoField] = u"CUSTOM_1"_qs;
        company.OptionValues[addonlib::Option::SearchDescriptions] = u"Y"_qs;
    }

    testing_support::TestEnvironment env;
    addonlib::CompanyContext company;
    QString folder;
    RecordingReporter reporter;
};

// A record that names itself as its child would make stock from nothing; like a refused split text, it is not
// splittable. Letter case is folded as the look-up folds it, so "self" is the record SELF.
TEST_F(LoadProductsCodesTest, RecordsThatSplitIntoThemselvesAreLeftOut)
{
    testing_support::CreateCompany(
        folder, {stock(u"SELF"_qs, u"Itself"_qs, u"2 x self"_qs), stock(u"PAIR"_qs, u"Pair"_qs, u"2 x SELF"_qs)});
    ProductCatalogue catalogue;
    ASSERT_TRUE(LoadProducts(catalogue, company, reporter));
    ASSERT_EQ(catalogue.ProductCount(), 1);
    EXPECT_EQ(catalogue.row(1).FromText, u"PAIR - Pair (2 x SELF)"_qs);
}

// Codes fold only the letters a to z, in the table as in the look-up: the child "café" is found as the record
// "café", where an upper case "CAFÉ" names no record.
TEST_F(LoadProductsCodesTest, AnAccentedChildCodeFindsItsRecord)
{
    testing_support::CreateCompany(
        folder, {stock(u"CAFE6"_qs, u"Six coffees"_qs, u"6 x café"_qs), stock(u"café"_qs, u"One coffee"_qs)});
    ProductCatalogue catalogue;
    ASSERT_TRUE(LoadProducts(catalogue, company, reporter));
    ASSERT_EQ(catalogue.ProductCount(), 1);
    EXPECT_EQ(catalogue.row(1).ToText, u"CAFé - One coffee"_qs);
    EXPECT_EQ(CodesOfRow(catalogue.row(1)), (RowCodes{u"CAFE6"_qs, u"CAFé"_qs}));
}

// The table gives each row's codes and factor as the values it was built from, codes whose own texts hold the
// separators of the columns included; a load from the cache gives the same values.
TEST_F(LoadProductsCodesTest, EachRowGivesTheCodesAndFactorItWasBuiltFrom)
{
    company.OptionValues[addonlib::Option::CacheProducts] = u"Y"_qs;
    testing_support::CreateCompany(folder, {stock(u"EACH"_qs, u"Single"_qs), stock(u"BOX - 6"_qs, u"Six"_qs),
                                            stock(u" CASE12 "_qs, u"Case - of (12 x EACH)"_qs, u"12 x each"_qs),
                                            stock(u"BIG"_qs, u"Big"_qs, u"6 x box - 6"_qs),
                                            stock(u"A^B"_qs, u"Caret ^ here"_qs, u"0.5 x a - b (6 x a"_qs),
                                            stock(u"ÉTÉ"_qs, u"Été"_qs, u"\u00a02\u00a0x été\u00a0"_qs)});
    struct Values
    {
        QString parent;
        QString child;
        double factor;
    };
    const std::vector<Values> expected{{u"CASE12"_qs, u"EACH"_qs, 12},
                                       {u"BIG"_qs, u"BOX - 6"_qs, 6},
                                       {u"A^B"_qs, u"A - B (6 X A"_qs, 0.5},
                                       {u"ÉTÉ"_qs, u"éTé"_qs, 2}};
    ProductCatalogue loaded;
    ASSERT_TRUE(LoadProducts(loaded, company, reporter));
    ProductCatalogue fromCache;
    RecordingReporter cacheReporter;
    ASSERT_TRUE(LoadProductsFromCache(fromCache, company, cacheReporter));
    for (const ProductCatalogue* catalogue : {&loaded, &fromCache}) {
        const ProductRowTable& table = catalogue->ProductTable();
        ASSERT_EQ(catalogue->ProductCount(), static_cast<qint32>(expected.size()));
        for (qint32 r = 1; r <= catalogue->ProductCount(); ++r) {
            const Values& values = expected[static_cast<std::size_t>(r - 1)];
            EXPECT_EQ(table.codesText(r), (RowCodes{values.parent, values.child})) << r;
            EXPECT_EQ(table.factor(r), values.factor) << r;
        }
        EXPECT_FALSE(table.codes(0));
        EXPECT_FALSE(table.codes(catalogue->ProductCount() + 1));
        EXPECT_EQ(table.factor(0), 0);
    }
}

// Records whose texts go beyond ASCII anywhere (the parent's description, the child's, the split text) give the rows
// of the text rules, beside records of plain ASCII, in the table and in the cache alike.
TEST_F(LoadProductsCodesTest, RecordsBeyondAsciiGiveTheRowsOfTheTextRules)
{
    company.OptionValues[addonlib::Option::CacheProducts] = u"Y"_qs;
    testing_support::CreateCompany(folder, {stock(u"EACH"_qs, u"Single \"one\""_qs), stock(u"ÉTÉ"_qs, u"Summer ☀"_qs),
                                            stock(u"CASE"_qs, u" Crème brûlée, 6 "_qs, u"6 x each"_qs),
                                            stock(u"BOX"_qs, u"Box"_qs, u"2 x \u00e9t\u00e9"_qs),
                                            stock(u"PACK"_qs, u"Pack of ÉTÉ"_qs, u"3 x ÉTÉ"_qs),
                                            stock(u"TRAY"_qs, u"Plain tray"_qs, u"\u00a04 x EACH\u00a0"_qs)});
    ProductCatalogue catalogue;
    ASSERT_TRUE(LoadProducts(catalogue, company, reporter));
    const auto row = [](const char* code, const char* description, const char* field, std::optional<QString> child) {
        return BuildProductRow(QString::fromUtf8(code), QString::fromUtf8(description),
                               *ParseSplitInfo(QString::fromUtf8(field)), child, true);
    };
    const std::vector<ProductRow> expected{
        row("CASE", " Crème brûlée, 6 ", "6 x each", u"Single \"one\""_qs),
        row("BOX", "Box", "2 x \u00e9t\u00e9", std::nullopt), // "éTé" is not the record "ÉTÉ"
        row("PACK", "Pack of ÉTÉ", "3 x ÉTÉ", u"Summer ☀"_qs),
        row("TRAY", "Plain tray", "\u00a04 x EACH\u00a0", u"Single \"one\""_qs)};
    EXPECT_EQ(rowsOf(catalogue), expected);
    QByteArray cache;
    for (const ProductRow& r : expected)
        cache += CacheLine(r);
    EXPECT_EQ(fileBytes(CacheFileName(company)), cache);
}

// Many more rows than the load has handed to its look-ups at any time, of every kind in turn (a child found, none,
// one beyond ASCII, a parent beyond ASCII), come out in the order of the records with the rows the text rules give
// each.
TEST_F(LoadProductsCodesTest, ManyRowsKeepTheirOrderAndTheirChildren)
{
    std::vector<StockRow> records{stock(u"EACH"_qs, u"Single"_qs), stock(u"ÉTÉ"_qs, u"Summer ☀"_qs)};
    std::vector<ProductRow> expected;
    for (int i = 1; i <= 12000; ++i) {
        const QString code = u"P"_qs + QString::number(i);
        if (i % 2 == 0) {
            records.push_back(stock(code, u"Plain "_qs + QString::number(i)));
            continue;
        }
        const int kind = (i / 2) % 4;
        const QString description =
            kind == 3 ? u"Caf\u00e9 "_qs + QString::number(i) : u"Case "_qs + QString::number(i);
        const QString field = kind == 0 ? u"2 x each"_qs : kind == 1 ? u"3 x NONE"_qs : u"4 x ÉTÉ"_qs;
        records.push_back(stock(code, description, field));
        const std::optional<QString> child = kind == 0   ? std::optional<QString>(u"Single"_qs)
                                             : kind == 1 ? std::nullopt
                                                         : std::optional<QString>(u"Summer ☀"_qs);
        expected.push_back(BuildProductRow(code, description, *ParseSplitInfo(field), child, true));
    }
    testing_support::CreateCompany(folder, records);
    ProductCatalogue catalogue;
    ASSERT_TRUE(LoadProducts(catalogue, company, reporter));
    EXPECT_EQ(rowsOf(catalogue), expected);
}

// A look-up that fails ends the load there, even where the look-ups of the rows read after it, handed over before
// the fault was known, found their children: no row read after the fault is built.
TEST_F(LoadProductsCodesTest, NoRowReadAfterAFailedLookUpIsKept)
{
    std::vector<StockRow> records{stock(u"EACH"_qs, u"Single"_qs)};
    for (int i = 1; i <= 6000; ++i)
        records.push_back(stock(u"P"_qs + QString::number(i), u"Case"_qs, u"2 x EACH"_qs));
    testing_support::CreateCompany(folder, records);
    testing_support::ScopedInjection injection;
    injection->throwFinds.insert(100);
    ProductCatalogue catalogue;

    EXPECT_FALSE(LoadProducts(catalogue, company, reporter));

    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, testing_support::InjectedFault());
    ASSERT_EQ(catalogue.ProductCount(), 99);
    EXPECT_EQ(CodesOfRow(catalogue.row(99))->parent, u"P99");
}

// The room a LoadRoom takes beforehand, its pages written on a second core, holds the same rows, keys and cache file
// as a load that takes its own: whether it is taken whole, outgrown or left to another company's load.
TEST_F(LoadProductsCodesTest, ALoadInTheRoomTakenBeforehandReadsWhatOneWithoutItReads)
{
    std::vector<StockRow> records{stock(u"EACH"_qs, u"Single"_qs)};
    for (int i = 1; i <= 6000; ++i)
        records.push_back(stock(u"P"_qs + QString::number(i), u"Case ☀ "_qs + QString::number(i), u"2 x EACH"_qs));
    testing_support::CreateCompany(folder, records);
    ProductCatalogue plain;
    ASSERT_TRUE(LoadProducts(plain, company, reporter));
    const QByteArray cache = fileBytes(CacheFileName(company));

    struct Case
    {
        const char* name;
        QString roomFor;     // the company data the room is taken for
        QByteArray judgedBy; // the cache file it is judged from
        QString judgedCount;
        bool taken;
    };
    const std::vector<Case> cases{
        {"the room of the last load", folder, cache, u"6000"_qs, true},
        {"a room too small, outgrown", folder, "\"A\",\"2\",\"B\",\"A^\"\r\n", u"1"_qs, true},
        {"the room of another company's data", env.path(u"other"_qs), cache, u"6000"_qs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(CacheFileName(company), c.judgedBy);
        addonlib::CompanyContext judged = company;
        judged.DataPath = c.roomFor;
        judged.OptionValues[addonlib::Option::CachedProductCount] = c.judgedCount;
        if (c.roomFor != folder) {
            QDir().mkpath(c.roomFor);
            writeFile(CacheFileName(judged), c.judgedBy);
        }
        const LoadRoom room(judged);
        ASSERT_TRUE(room.waiting());

        ProductCatalogue catalogue;
        ASSERT_TRUE(LoadProducts(catalogue, company, reporter));

        EXPECT_EQ(room.waiting(), !c.taken);
        EXPECT_EQ(rowsOf(catalogue), rowsOf(plain));
        EXPECT_EQ(catalogue.searchIndex().bytes(), plain.searchIndex().bytes());
        EXPECT_EQ(catalogue.ProductTable().codesText(6000), plain.ProductTable().codesText(6000));
        EXPECT_EQ(fileBytes(CacheFileName(company)), cache);
    }
}

// A start that reads the cache gives the room back; without a cache to judge by, no room is taken.
TEST_F(LoadProductsTest, TheRoomIsGivenBackByACacheLoadAndNotTakenWithoutACache)
{
    ProductCatalogue loaded;
    ASSERT_TRUE(LoadProducts(loaded, company, reporter));
    {
        const LoadRoom room(company);
        ASSERT_TRUE(room.waiting());
        ProductCatalogue fromCache;
        EXPECT_TRUE(LoadProductsFromCache(fromCache, company, reporter));
        EXPECT_FALSE(room.waiting());
        EXPECT_EQ(rowsOf(fromCache), rowsOf(loaded));
    }
    QFile::remove(CacheFileName(company));
    const LoadRoom none(company);
    EXPECT_FALSE(none.waiting());
    ProductCatalogue catalogue;
    EXPECT_TRUE(LoadProducts(catalogue, company, reporter));
    EXPECT_EQ(rowsOf(catalogue), rowsOf(loaded));
}

} // namespace
