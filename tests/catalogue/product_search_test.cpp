/*
 * Checks how the text of the search box finds rows and what is shown for a chosen row and
 * quantity. SearchProducts works on the catalogue's SearchIndex, where an entry is the row number,
 * a caret and the row's key, so an entry number is also a row number. The box text tests run it on
 * small catalogues under different options, while the scan tests call the index directly and
 * compare it with simple searches or with an index filled in another way. The last tests cover the
 * multiplication of factor and quantity and the texts made from it.
 */
#include "catalogue/product_search.h"
#include "support/recording_reporter.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace catalogue;

namespace {

// The parse result is dereferenced without a check, so the field text given here must be an
// acceptable one. The child gets no description, which leaves the search key unaffected.
ProductRow product(const QString& code, const QString& description, const QString& field, bool searchDescriptions)
{
    return BuildProductRow(code, description, *ParseSplitInfo(field), std::nullopt, searchDescriptions);
}

// CASE12, CASE24, BOX6 and a pipe measured in inches, built with description keys or without.
ProductCatalogue sampleCatalogue(bool searchDescriptions)
{
    ProductCatalogue catalogue;
    // The order matters: the rows get the numbers 1 to 4 as listed, and the search cases name them
    // by these numbers.
    catalogue.assign({
        product(u"CASE12"_qs, u"Case of 12 widgets"_qs, u"12XEACH"_qs, searchDescriptions),
        product(u"CASE24"_qs, u"Case of 24 widgets"_qs, u"24XEACH"_qs, searchDescriptions),
        product(u"BOX6"_qs, u"Case box of 6 gadgets"_qs, u"6XGADGET"_qs, searchDescriptions),
        product(u"PIPE2"_qs, u"Pipe 2\" wide"_qs, u"10XPIPE"_qs, searchDescriptions),
    });
    return catalogue;
}

struct SearchCase
{
    const char* name;
    bool descriptionKeys; // option 3 when the rows were built
    QString boxText;
    QString option3; // option 3 when searching
    // The least number of characters the box text must have, given as text.
    QString option4;
    SearchResult::Outcome outcome;
    // The row numbers expected, in table order; empty when the outcome is not Matches.
    std::vector<qint32> rows;
};

void PrintTo(const SearchCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProductSearch : public ::testing::TestWithParam<SearchCase>
{
};

// Builds the catalogue anew for each case, because the option at build time decides what the keys
// hold and the options at search time decide how they are searched.
TEST_P(ProductSearch, FindsTheRowsThatTheBoxTextNames)
{
    const SearchCase& c = GetParam();
    const ProductCatalogue catalogue = sampleCatalogue(c.descriptionKeys);
    const SearchResult result = SearchProducts(catalogue, c.boxText, c.option3, c.option4);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.rows, c.rows);
    // Each listed entry must belong to the row at the same position in the result. The caret is
    // part of the comparison, so row 1 is not satisfied by an entry that starts with 12.
    for (qsizetype k = 0; k < result.size(); ++k)
        EXPECT_TRUE(
            result.matchListEntry(catalogue.searchIndex(), k).startsWith(QString::number(result.rows[k]) + u'^'));
}

using Outcome = SearchResult::Outcome;

// The box text is trimmed before its length is tested, so cas between blanks has three characters
// and misses a minimum of four. With option 3 at N, CASE also finds row 3: its key is BOX6^CASE
// BOX OF 6 GADGETS, where the description follows a caret just as a code does. Descriptions are
// searched for a capital Y and not for y. A minimum that is not a number counts as zero, which
// lets the three letters of BOX through.
INSTANTIATE_TEST_SUITE_P(
    BoxTexts, ProductSearch,
    ::testing::Values(
        SearchCase{"ShorterThanTheMinimum", true, u"cas"_qs, u"Y"_qs, u"4"_qs, Outcome::TooShort, {}},
        SearchCase{"BlanksDoNotCountTowardsTheMinimum", true, u"  cas  "_qs, u"Y"_qs, u"4"_qs, Outcome::TooShort, {}},
        SearchCase{"CodePrefixListsInTableOrder", false, u"CASE"_qs, u"N"_qs, u"4"_qs, Outcome::Matches, {1, 2}},
        SearchCase{"CodePrefixSelectsOne", false, u"CASE1"_qs, u"N"_qs, u"4"_qs, Outcome::Matches, {1}},
        SearchCase{"CodeMiddleIsNotAPrefix", false, u"ASE1"_qs, u"N"_qs, u"4"_qs, Outcome::NoMatch, {}},
        SearchCase{"BlanksAndLowerCase", false, u"  case1 "_qs, u"N"_qs, u"4"_qs, Outcome::Matches, {1}},
        SearchCase{"DescriptionsSearched", true, u"WIDGET"_qs, u"Y"_qs, u"3"_qs, Outcome::Matches, {1, 2}},
        SearchCase{"DescriptionsOnlyForY", true, u"WIDGET"_qs, u"y"_qs, u"3"_qs, Outcome::NoMatch, {}},
        SearchCase{"DescriptionKeysMissing", false, u"WIDGET"_qs, u"Y"_qs, u"3"_qs, Outcome::NoMatch, {}},
        SearchCase{"OffAfterDescriptionKeysFindsDescriptionStarts",
                   true,
                   u"CASE"_qs,
                   u"N"_qs,
                   u"4"_qs,
                   Outcome::Matches,
                   {1, 2, 3}},
        SearchCase{"DoubleQuoteNeverMatchesADescription", true, u"2\""_qs, u"Y"_qs, u"2"_qs, Outcome::NoMatch, {}},
        SearchCase{"TwoSingleQuotesDo", true, u"2''"_qs, u"Y"_qs, u"2"_qs, Outcome::Matches, {4}},
        SearchCase{"MinimumNotANumberReadsAsZero", true, u"BOX"_qs, u"Y"_qs, u"x"_qs, Outcome::Matches, {3}},
        SearchCase{
            "EmptyTextAtMinimumZeroListsEveryRow", true, QString(), u"Y"_qs, u"0"_qs, Outcome::Matches, {1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<SearchCase>& param) { return std::string(param.param.name); });

TEST(ProductSearchRowNumbers, DigitsAlsoMatchTheRowNumberAtTheFrontOfAnEntry)
{
    std::vector<ProductRow> rows;
    // Row 5 is the one row with 123 in its code. The others share a key without digits, so row 123
    // can be found by its number alone.
    for (int i = 1; i <= 150; ++i)
        rows.push_back(product(i == 5 ? u"X123Y"_qs : u"ITEM"_qs, u"Thing"_qs, u"2XEACH"_qs, true));
    ProductCatalogue catalogue;
    catalogue.assign(std::move(rows));
    const SearchResult result = SearchProducts(catalogue, u"123"_qs, u"Y"_qs, u"3"_qs);
    EXPECT_EQ(result.rows, (std::vector<qint32>{5, 123}));
    // The position counts from 0 in the result, so 1 means the second match, row 123.
    EXPECT_EQ(result.matchListEntry(catalogue.searchIndex(), 1), u"123^ITEM^THING");
}

TEST(ProductSearchRowNumbers, NoProductsLoadedNeverMatches)
{
    const ProductCatalogue catalogue;
    EXPECT_EQ(SearchProducts(catalogue, u"CASE"_qs, u"Y"_qs, u"3"_qs).outcome, SearchResult::Outcome::NoMatch);
    EXPECT_EQ(SearchProducts(catalogue, u"CASE"_qs, u"N"_qs, u"3"_qs).outcome, SearchResult::Outcome::NoMatch);
    // The empty entry 0 holds no product, so not even an empty text finds it.
    EXPECT_EQ(SearchProducts(catalogue, QString(), u"Y"_qs, u"0"_qs).outcome, SearchResult::Outcome::NoMatch);
}

// The scan over the one buffer must find exactly the entries a plain per-entry test finds, however the hits fall:
// dense runs, gaps, the first and the last entry, patterns at an entry's start and end, short and long patterns.
TEST(SearchIndexScan, AgreesWithAPlainTestOfEveryEntry)
{
    // The fixed seed gives the same keys and patterns on every run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    SearchIndex index;
    // A plain copy of what the index should hold, starting with the empty entry 0 so that
    // positions agree.
    std::vector<QString> entries{QString()};
    // The caret and the digit 1 are in the alphabet so that keys can imitate the row number and
    // separator at the front of an entry.
    const QString alphabet = u"AB^1"_qs;
    for (qint32 i = 1; i <= 3000; ++i) {
        QString key;
        // The upper bound is exclusive, so most keys have 0 to 11 characters, and every tenth may
        // have up to 69. Empty keys are included on purpose.
        const int length = random.bounded(0, i % 10 == 0 ? 70 : 12);
        for (int j = 0; j < length; ++j)
            key += alphabet[random.bounded(0, alphabet.size())];
        index.append(key);
        entries.push_back(QString::number(i) + u'^' + key);
    }
    ASSERT_EQ(index.size(), 3001);

    // Z occurs in no entry and must find nothing. No key holds a 3, so 3000^ fits the last entry
    // alone. The last two patterns are that whole entry and its end.
    QStringList patterns{u"A"_qs,    u"AB"_qs,    u"BBB"_qs, u"^A"_qs, u"1^"_qs,       u"A^1"_qs,
                         u"ABAB"_qs, u"3000^"_qs, u"^"_qs,   u"Z"_qs,  entries.back(), entries.back().right(3)};
    // Pieces of real entries, up to longer than the matcher's 32-byte stride.
    for (int n = 0; n < 60; ++n) {
        const QString& entry = entries[static_cast<std::size_t>(random.bounded(1, 3001))];
        // An entry holds at least its number and a caret, so the bound is above zero and the start
        // lies within the entry.
        const qsizetype from = random.bounded(0, static_cast<int>(entry.size()));
        // Asks for 1 to 49 characters and gets fewer where the entry ends sooner, but at least
        // one, so no pattern is empty.
        patterns << entry.mid(from, random.bounded(1, 50));
    }
    for (const QString& pattern : patterns) {
        std::vector<qint32> expected;
        // Starts at 1 because entry 0 stands for no row and must not be found.
        for (qint32 i = 1; i < static_cast<qint32>(entries.size()); ++i) {
            if (entries[static_cast<std::size_t>(i)].contains(pattern))
                expected.push_back(i);
        }
        // Both scans, the fastest the processor has and the plain one it is held to.
        const QByteArray utf8 = pattern.toUtf8();
        for (const SearchIndex::Scan scan : {SearchIndex::Scan::Fastest, SearchIndex::Scan::Plain}) {
            // A fresh vector for each scan, so that one scan's hits cannot hide what the other one
            // misses.
            std::vector<qint32> found;
            index.findEntries(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), found, scan);
            ASSERT_EQ(found, expected) << pattern.toStdString();
        }
    }
    for (qint32 i : {0, 1, 1500, 3000})
        EXPECT_EQ(index.entry(i), entries[static_cast<std::size_t>(i)]);
}

TEST(SearchIndexScan, KeysThatAreNotValidUtf8CannotBreakTheEntries)
{
    SearchIndex index;
    // FF and FE do not occur in UTF-8. The entry after this one must still begin at its own number
    // and be found as row 2.
    index.appendUtf8("A\xFF\xFE^X");
    index.appendUtf8("B^");
    ASSERT_EQ(index.size(), 3);
    EXPECT_EQ(index.rowOfEntry(2), 2);
    std::vector<qint32> found;
    index.findEntries("B^", found);
    EXPECT_EQ(found, std::vector<qint32>{2});
}

// A load hands the keys over in batches, whose numbers are counted up rather than written anew: the entries are the
// ones a key at a time makes, for keys of every length and across the numbers that take one digit more.
TEST(SearchIndexScan, KeysInBatchesMakeTheEntriesOfKeysOneAtATime)
{
    // The lengths run from 0 to 100 letters plus the caret, and 1200 keys carry the row numbers
    // past 9, 99 and 999, where a counted-up number grows by one digit.
    std::vector<std::string> keys;
    for (int i = 0; i < 1200; ++i)
        keys.push_back(std::string(static_cast<std::size_t>(i % 101), static_cast<char>('A' + i % 26)) + '^');
    SearchIndex oneAtATime;
    for (const std::string& key : keys)
        oneAtATime.appendValidUtf8(key);
    // Goes from single keys to everything in one call. The sizes 7 and 256 do not divide 1200, so
    // their last batches are short ones of 3 and 176 keys.
    for (const std::size_t batch : {std::size_t{1}, std::size_t{7}, std::size_t{256}, keys.size()}) {
        SearchIndex batched;
        // The views point into keys, which must stay unchanged while they are in use.
        std::vector<std::string_view> views(keys.begin(), keys.end());
        for (std::size_t at = 0; at < views.size(); at += batch)
            batched.appendValidUtf8(std::span(views).subspan(at, std::min(batch, views.size() - at)));
        // An empty batch must add no entry and leave the bytes as they are.
        batched.appendValidUtf8(std::span<const std::string_view>());
        ASSERT_EQ(batched.size(), oneAtATime.size()) << batch;
        // Comparing the whole buffer covers each entry at once; the loop below also checks that
        // entries are found at the right places around each new digit.
        EXPECT_EQ(batched.bytes(), oneAtATime.bytes()) << batch;
        for (const qint32 i : {1, 9, 10, 99, 100, 999, 1000, 1200})
            EXPECT_EQ(batched.entryBytes(i), oneAtATime.entryBytes(i)) << batch << " " << i;
    }
}

struct QuantityCase
{
    const char* name;
    QString factor;
    QString quantity;
    QString expected;
};

void PrintTo(const QuantityCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChildQuantity : public ::testing::TestWithParam<QuantityCase>
{
};

TEST_P(ChildQuantity, IsFactorTimesQuantity)
{
    EXPECT_EQ(ChildQuantityText(GetParam().factor, GetParam().quantity), GetParam().expected);
}

// In binary floating point 0.7 times 90 comes to 62.99999999999999 and 0.1 times 3 to
// 0.30000000000000004, so the result has to be rounded to give 63 and 0.3. A quantity is read as
// far as it is a number, so 2 boxes counts as 2 and gives 24, and text without a leading number
// counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChildQuantity,
    ::testing::Values(QuantityCase{"Whole", u"12"_qs, u"3"_qs, u"36"_qs},
                      QuantityCase{"Fractional", u"0.5"_qs, u"3"_qs, u"1.5"_qs},
                      QuantityCase{"QuantityNotANumber", u"12"_qs, u"abc"_qs, u"0"_qs},
                      QuantityCase{"LeadingNumberOfTheQuantity", u"12"_qs, u"2 boxes"_qs, u"24"_qs},
                      QuantityCase{"EmptyQuantity", u"12"_qs, QString(), u"0"_qs},
                      // Plain digits however large, and the number meant rather than its binary approximation.
                      QuantityCase{"HundredThousand", u"100"_qs, u"1000"_qs, u"100000"_qs},
                      QuantityCase{"BeyondAMillion", u"24"_qs, u"123456"_qs, u"2962944"_qs},
                      QuantityCase{"BinaryNoise", u"0.7"_qs, u"90"_qs, u"63"_qs},
                      QuantityCase{"BinaryNoiseInAFraction", u"0.1"_qs, u"3"_qs, u"0.3"_qs}),
    [](const ::testing::TestParamInfo<QuantityCase>& param) { return std::string(param.param.name); });

TEST(ShowResult, OnlyRowsOneToProductCountAreShown)
{
    ProductCatalogue catalogue;
    catalogue.assign({BuildProductRow(u"CASE12"_qs, u"Case"_qs, *ParseSplitInfo(u"12XEACH"_qs), u"Single"_qs, true)});
    EXPECT_EQ(ShowResultTexts(catalogue, 1, u"3"_qs), (ResultTexts{u"36"_qs, u"EACH - Single"_qs, true}));
    // A quantity that is not a number does not hide the row: the child text still shows, with 0 as
    // its quantity.
    EXPECT_EQ(ShowResultTexts(catalogue, 1, u"abc"_qs), (ResultTexts{u"0"_qs, u"EACH - Single"_qs, true}));
    // Rows before the first and after the last give the default texts, even though the quantity is
    // a good number.
    for (qint32 row : {0, 2, -1})
        EXPECT_EQ(ShowResultTexts(catalogue, row, u"3"_qs), ResultTexts{}) << row;
}

} // namespace
