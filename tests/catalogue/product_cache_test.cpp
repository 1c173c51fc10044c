/*
 * Checks the product cache from end to end: rows are turned into quoted CSV lines, read back by
 * the line reader, then loaded through the bulk reader into a catalogue. The helpers writeRows and
 * readRows give an in-memory round trip, and what readRows returns is the reference for the bulk
 * loads, windowed or by line. The later fixtures put a real file in a folder of the test's own,
 * set the cached product count and look at the catalogue, the search index and what the reporter
 * recorded. Table rows and index entries count from 1 throughout, so row r is compared with
 * element r - 1 of a vector.
 */
#include "catalogue/product_cache.h"
#include "catalogue/product_catalogue.h"
#include "support/recording_reporter.h"

#include "addonlib/company_context.h"
#include "addonlib/progress_steps.h"
#include "addonlib/settings.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

using namespace catalogue;
using testing_support::RecordingReporter;

namespace {

// Only the code and the description vary with i; the split is 12XEACH for all rows. sampleRow(7)
// has the code CASE7 and the description "Case of 7 widgets", but still a factor of 12.
ProductRow sampleRow(int i)
{
    const QString code = u"CASE"_qs + QString::number(i);
    // The parsed split is dereferenced without a check, so a literal put here must be one that
    // ParseSplitInfo accepts.
    return BuildProductRow(code, u"Case of "_qs + QString::number(i) + u" widgets"_qs, *ParseSplitInfo(u"12XEACH"_qs),
                           u"Single widget"_qs, true);
}

QByteArray writeRows(const std::vector<ProductRow>& rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CacheWriter writer(&buffer);
    for (const ProductRow& row : rows)
        writer.write(row);
    // finish() gives the verdict on the whole run of writes, so the single calls of write() are
    // not checked. It has to be EXPECT, since the ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(writer.finish());
    return bytes;
}

// rows and keys run in parallel: keys[i] is the undecoded fourth column of rows[i]. The raw bytes
// let a test check the search key itself as well as its decoded text.
struct ReadBack
{
    std::vector<ProductRow> rows;
    std::vector<std::string> keys;
    bool malformed = false;
};

// The bytes are taken by value because QBuffer needs a pointer to a QByteArray it may change.
// Reading stops at the first line that is not well formed, and the rows before it are kept.
ReadBack readRows(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CacheReader reader(&buffer);
    ReadBack result;
    CacheColumns columns;
    while (reader.next(columns)) {
        // QString::fromUtf8 puts U+FFFD in place of bytes that are not UTF-8, so bad input shows
        // up as text in the result and not as an error.
        const auto text = [](std::string_view utf8) {
            return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        };
        // Texts and key are copied here, before the loop asks for the next line, so the result
        // does not depend on how long the reader keeps its columns valid.
        result.rows.push_back({text(columns[0]), text(columns[1]), text(columns[2]), text(columns[3])});
        result.keys.emplace_back(columns[3]);
    }
    // next() returns false both at the end of the input and at a bad line; only malformed(), asked
    // after the loop, tells the two apart.
    result.malformed = reader.malformed();
    return result;
}

TEST(CacheLine, FourQuotedColumnsSeparatedByCommasEndedByCrLf)
{
    const ProductRow row = BuildProductRow(u"CASE12"_qs, u"Case of 12 widgets"_qs, *ParseSplitInfo(u"12XEACH"_qs),
                                           u"Single widget"_qs, true);
    // The factor and the unit are written into the first text as "12 x EACH" and stand again in
    // columns two and three. The search key is the code and the description in capitals, joined by
    // a caret.
    EXPECT_EQ(CacheLine(row), QByteArray("\"CASE12 - Case of 12 widgets (12 x EACH)\",\"12\",\"EACH - Single widget\","
                                         "\"CASE12^CASE OF 12 WIDGETS\"\r\n"));
}

TEST(CacheLine, DoubleQuoteInACodeIsWrittenDoubledAndReadBackAsOne)
{
    // A quote in a code survives and must be doubled in the file, while one in a description has
    // already become two apostrophes and needs no doubling. With std::nullopt as the fourth
    // argument the third column is the bare code, without " - " and a description.
    const ProductRow row =
        BuildProductRow(u"PIPE\"2"_qs, u"Pipe 2\" wide"_qs, *ParseSplitInfo(u"6XPIPE\"S"_qs), std::nullopt, true);
    const QByteArray line = CacheLine(row);
    EXPECT_EQ(line, QByteArray("\"PIPE\"\"2 - Pipe 2'' wide (6 x PIPE\"\"S)\",\"6\",\"PIPE\"\"S\","
                               "\"PIPE\"\"2^PIPE 2'' WIDE\"\r\n"));
    const ReadBack back = readRows(line);
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0], row);
    EXPECT_EQ(back.keys[0], "PIPE\"2^PIPE 2'' WIDE");
    EXPECT_FALSE(back.malformed);
}

TEST(CacheFile, RowsReadBackIntoTheSameFourTexts)
{
    std::vector<ProductRow> rows;
    rows.push_back(
        BuildProductRow(u"PIPE2"_qs, u"Pipe 2\" wide"_qs, *ParseSplitInfo(u"10XPIPE"_qs), u"Pipe \"1\""_qs, true));
    rows.push_back(BuildProductRow(u"CAFE6"_qs, u"Café crème €"_qs, *ParseSplitInfo(u"6X"_qs), std::nullopt, true));
    // The commas lie inside quoted fields, so a reader that split the line at every comma would
    // find more than four columns.
    rows.push_back(
        BuildProductRow(u"A,B"_qs, u"Comma, inside"_qs, *ParseSplitInfo(u"0.5XHALF"_qs), std::nullopt, false));
    // Enough rows to cross the reader's buffer boundaries many times.
    for (int i = 1; i <= 20000; ++i)
        rows.push_back(sampleRow(i));
    const ReadBack back = readRows(writeRows(rows));
    EXPECT_FALSE(back.malformed);
    ASSERT_EQ(back.rows.size(), rows.size());
    // ASSERT ends the test at the first row that differs; EXPECT could print a failure for each of
    // the 20003 rows.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(back.rows[i], rows[i]) << i;
        ASSERT_EQ(QString::fromStdString(back.keys[i]), rows[i].SearchKey) << i;
    }
}

TEST(CacheFile, TextThatIsNotUtf8ReadsAsReplacementCharactersInTableAndIndexAlike)
{
    // A file written in a single-byte code page: "Caf\xE9" is not UTF-8.
    QByteArray bytes("\"CAFE6 - Caf\xE9 (6 x CAFE)\",\"6\",\"CAFE\",\"CAFE6^CAF\xC9\"\r\n");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CacheReader reader(&buffer);
    CacheColumns columns;
    ASSERT_TRUE(reader.next(columns));
    ProductRowTable table;
    // The first row appended becomes row 1. The index is then fed from the bytes the table holds
    // and not from the reader's columns, so both must decode the same bytes in the same way.
    table.appendUtf8(columns[0], columns[1], columns[2], columns[3]);
    SearchIndex index;
    index.appendUtf8(table.utf8(1, Column::SearchKey).whole());
    // In UTF-8 0xE9 must be followed by two continuation bytes and 0xC9 by one. Here a blank and
    // the end of the text follow, so each of the two bytes turns into a single U+FFFD.
    EXPECT_EQ(table.row(1).FromText, u"CAFE6 - Caf\uFFFD (6 x CAFE)");
    EXPECT_EQ(index.entry(1), u"1^CAFE6^CAF\uFFFD");
    // An entry is the row number, a caret and the key; mid(2) drops the "1^", which is two
    // characters long only for rows 1 to 9.
    EXPECT_EQ(index.entry(1).mid(2), table.row(1).SearchKey);
}

// A line of plain ASCII goes into the table without a check of its UTF-8; any other byte anywhere in its texts, short
// or long, quoted or not, must send it through the check.
TEST(CacheReader, TellsALineOfPlainAsciiFromAnyOther)
{
    const std::string longText(40, 'a');
    // The bytes beyond ASCII stand in turn in a short first field, at the very end of the last
    // field, in the middle of a long field and straight after a doubled quote. Some of them are
    // valid UTF-8 and some are not: the flag is about ASCII alone, not about validity.
    const struct
    {
        std::string line;
        bool ascii;
    } lines[] = {
        {"\"A - a (2 x B)\",\"2\",\"B\",\"A^\"\r\n", true},
        {"\"" + longText + "\",\"2\",\"" + longText + "\",\"" + longText + "\"\r\n", true},
        {"\"A\"\"B\",\"2\",\"B\",\"A\"\"B^\"\n", true},
        {"\"Caf\xC3\xA9\",\"2\",\"B\",\"A^\"\r\n", false},
        {"\"Caf\xE9\",\"2\",\"B\",\"A^\"\r\n", false},
        {"\"" + longText + "\",\"2\",\"B\",\"" + longText + "\xFF\"\r\n", false},
        {"\"" + longText + "\xC3\xA9" + longText + "\",\"2\",\"B\",\"A^\"\r\n", false},
        {"\"A\"\"\xC3\xA9\",\"2\",\"B\",\"A^\"\r\n", false},
    };
    // All lines in one file, then each ASCII line again after a line that is not: the flag is the line's own.
    QByteArray bytes;
    for (const auto& line : lines)
        bytes.append(line.line.data(), static_cast<qsizetype>(line.line.size()));
    // The eighth line is not ASCII, so the plain first line placed after it shows that the flag is
    // set anew and does not stick.
    bytes.append(lines[0].line.data(), static_cast<qsizetype>(lines[0].line.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CacheReader reader(&buffer);
    CacheColumns columns;
    // There are nine rounds for eight cases. At i = 8 the left side of the || is already true, so
    // lines[8], which does not exist, is not read.
    for (std::size_t i = 0; i <= std::size(lines); ++i) {
        ASSERT_TRUE(reader.next(columns)) << i;
        EXPECT_EQ(reader.lineIsAscii(), i == std::size(lines) || lines[i].ascii) << i;
    }
    EXPECT_FALSE(reader.next(columns));
    EXPECT_FALSE(reader.malformed());
}

TEST(CacheFile, AFailedWriteIsReported)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A device opened for reading only refuses every write, which stands in for a disk that fails.
    // The error has to last from write() to finish() and still be there for failed().
    buffer.open(QIODevice::ReadOnly);
    CacheWriter writer(&buffer);
    writer.write(sampleRow(1));
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.failed());
}

// rows counts the well-formed lines before the reader stops, so a case can expect rows and still
// be malformed.
struct ReadCase
{
    const char* name;
    QByteArray content;
    std::size_t rows;
    bool malformed;
};

// GoogleTest finds this overload through the namespace of ReadCase, so the two must stay together.
// Without it a failing case would be printed as raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class CacheReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(CacheReading, StopsAtTheEndOrAtTheFirstLineNotWellFormed)
{
    const ReadBack back = readRows(GetParam().content);
    EXPECT_EQ(back.rows.size(), GetParam().rows);
    EXPECT_EQ(back.malformed, GetParam().malformed);
    // Each case that yields a row has "1" as the factor of its first line; a case added later must
    // keep to that.
    if (!back.rows.empty()) {
        EXPECT_EQ(back.rows[0].Factor, u"1");
    }
}

// The load reads a whole file into a table that keeps the file's bytes, by its own parse of the common line: it
// must read every file exactly as the line reader does, rows, search keys and where it stops; and so must its plain
// way, every line by the general parse, the reference the windowed way is held to.
TEST_P(CacheReading, TheLoadReadsTheSameRowsAsTheLineReader)
{
    const ReadBack back = readRows(GetParam().content);
    for (const CacheLineTaking taking : {CacheLineTaking::Windowed, CacheLineTaking::ByLine}) {
        RecordingReporter reporter;
        addonlib::ProgressSteps progress(reporter, 0);
        ProductRowTable table;
        // The largest case holds three rows, far fewer than the 1000 passed here, so the number
        // returned is decided by the content.
        const qint32 read = ReadCacheRows(GetParam().content, 1000, table, progress, taking);
        const SearchIndex& index = table.keys();

        // This has to be an ASSERT: the loop below indexes back.rows by the count just read. The
        // index holds one entry more than the rows, since entry 0 belongs to no product.
        ASSERT_EQ(read, static_cast<qint32>(back.rows.size()));
        ASSERT_EQ(index.size(), read + 1);
        for (qint32 r = 1; r <= read; ++r) {
            const std::size_t i = static_cast<std::size_t>(r - 1);
            EXPECT_EQ(table.row(r), back.rows[i]) << r;
            EXPECT_EQ(index.entry(r), QString::number(r) + u"^"_qs + back.rows[i].SearchKey) << r;
        }
    }
}

// The cases below cut this line with chopped(), so it must end in CR LF: chopped(1) leaves a bare
// CR and chopped(2) leaves no line end at all.
const QByteArray kLine = "\"A - a (1 x B)\",\"1\",\"B\",\"A^\"\r\n";

// A line may end in CR LF, in LF, or at the end of the file with or without a CR. A CR followed by
// more text is an error, which is why the same bare CR passes on the last line and fails between
// two lines. Blank lines are not skipped, and blanks between fields are not allowed. In
// DoubledQuotes the field """" is one quote character; in DoubledQuoteCutShort the last two quotes
// are such a pair, so the field is still open when the file ends.
INSTANTIATE_TEST_SUITE_P(
    Contents, CacheReading,
    ::testing::Values(
        ReadCase{"EmptyFile", QByteArray(), 0, false}, ReadCase{"TwoLines", kLine + kLine, 2, false},
        ReadCase{"LastLineWithoutLineEnd", kLine + kLine.chopped(2), 2, false},
        ReadCase{"LastLineEndingInCarriageReturnOnly", kLine + kLine.chopped(1), 2, false},
        ReadCase{"LineFeedOnly", kLine + kLine.chopped(2) + '\n', 2, false},
        ReadCase{"EmptyFields", QByteArray("\"\",\"1\",\"\",\"\"\r\n"), 1, false},
        ReadCase{"ThreeFields", kLine + "\"A\",\"1\",\"B\"\r\n" + kLine, 1, true},
        ReadCase{"FiveFields", kLine + "\"A\",\"1\",\"B\",\"A^\",\"X\"\r\n", 1, true},
        ReadCase{"UnquotedField", kLine + "A,\"1\",\"B\",\"A^\"\r\n", 1, true},
        ReadCase{"CutInsideAField", kLine + "\"A - a\",\"1", 1, true},
        ReadCase{"CutAfterAComma", kLine + "\"A - a\",", 1, true},
        ReadCase{"BlankLine", kLine + "\r\n" + kLine, 1, true},
        ReadCase{"TextAfterTheClosingQuote", QByteArray("\"A\"x,\"1\",\"B\",\"A^\"\r\n"), 0, true},
        ReadCase{"CarriageReturnWithoutLineFeed", kLine.chopped(1) + kLine, 0, true},
        ReadCase{"BlanksBetweenFields", QByteArray("\"A\", \"1\",\"B\",\"A^\"\r\n"), 0, true},
        ReadCase{"DoubledQuotes", QByteArray("\"A\"\" - a\",\"1\",\"\"\"\",\"A\"\"^\"\r\n") + kLine, 2, false},
        ReadCase{"DoubledQuoteCutShort", kLine + "\"A\"\"", 1, true},
        ReadCase{"BytesThatAreNotUtf8", QByteArray("\"A\xff - a\",\"1\",\"B\",\"A\xfe^\"\r\n") + kLine + kLine, 3,
                 false},
        ReadCase{"LongFields",
                 "\"" + QByteArray(100, 'A') + " - a\",\"1\",\"" + QByteArray(70, 'B') + "\",\"A^\"\n" + kLine, 2,
                 false}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

// LoadProductsFromCache against a real cache file in a test's own folder; the company data folder is never created,
// so anything that tried to open the accounts data would fail.
class LoadFromCache : public ::testing::Test
{
protected:
    // writeFile and the load both derive the file name from company, so the path must be set
    // before either is used.
    void SetUp() override { company.DataPath = env.path(u"company"_qs); }

    static std::vector<ProductRow> rows(int count)
    {
        std::vector<ProductRow> result;
        for (int i = 1; i <= count; ++i)
            result.push_back(sampleRow(i));
        return result;
    }

    void writeFile(const QByteArray& bytes)
    {
        // The file is opened without creating a folder first, and a test below checks that
        // DataPath still does not exist after a load, so the cache file lies outside the data
        // folder. It is closed, and with that flushed, when this function returns, before the load
        // opens it.
        QFile file(CacheFileName(company));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A catalogue holding two rows of an earlier load.
    static ProductCatalogue earlierCatalogue()
    {
        ProductCatalogue catalogue;
        // The numbers 101 and 102 lie outside the rows 1 to 25 that most tests write, so a row
        // left over from the earlier load cannot pass for a new one.
        catalogue.assign({sampleRow(101), sampleRow(102)});
        return catalogue;
    }

    // GoogleTest builds a new fixture for each test, so the reporter's history starts empty and
    // the checks on first and last events see one load only.
    testing_support::TestEnvironment env;
    addonlib::CompanyContext company;
    RecordingReporter reporter;
};

TEST_F(LoadFromCache, ReadsOption5LinesWithoutOpeningTheAccountsData)
{
    const std::vector<ProductRow> expected = rows(25);
    writeFile(writeRows(expected));
    // The count must agree with the file: with more than the 25 lines written here, the load would
    // give no rows at all.
    company.OptionValues[addonlib::Option::CachedProductCount] = u"25"_qs;
    ProductCatalogue catalogue = earlierCatalogue();

    EXPECT_TRUE(LoadProductsFromCache(catalogue, company, reporter));

    EXPECT_EQ(catalogue.ProductCount(), 25);
    EXPECT_EQ(catalogue.ProductTable().allocatedRows(), 25);
    for (qint32 r = 1; r <= 25; ++r)
        EXPECT_EQ(catalogue.row(r), expected[static_cast<std::size_t>(r - 1)]) << r;
    EXPECT_EQ(catalogue.row(0), ProductRow{});
    ASSERT_EQ(catalogue.searchIndex().size(), 26);
    EXPECT_EQ(catalogue.searchIndex().entry(25), u"25^CASE25^CASE OF 25 WIDGETS");

    EXPECT_EQ(reporter.statusTexts(2),
              (std::vector<QString>{u"Loading Products from Cache"_qs, u"There are 25 Splittable Products"_qs}));
    EXPECT_TRUE(reporter.statusTexts(3).empty());
    EXPECT_EQ(reporter.progressMaximum.back(), 25);
    // The bar is set back to 0 at the end, so the last value says nothing about how far it got;
    // the peak does.
    EXPECT_EQ(reporter.progressPeak(), 25);
    EXPECT_EQ(reporter.progress.back(), 0);
    EXPECT_EQ(reporter.pumps, 1);
    EXPECT_TRUE(reporter.messages.empty());
    // The wait cursor and the busy state come on before the status text, and the one pump comes
    // after both the text and the 0 of the bar. At the end they are undone in reverse order, and
    // the focus is set last.
    EXPECT_EQ(reporter.events.first(5),
              (QStringList{u"wait:on"_qs, u"busy:on"_qs, u"status2:Loading Products from Cache"_qs, u"progress:0"_qs,
                           u"pump"_qs}));
    EXPECT_EQ(reporter.events.last(4), (QStringList{u"status2:There are 25 Splittable Products"_qs, u"busy:off"_qs,
                                                    u"wait:off"_qs, u"focus"_qs}));

    // Nothing of the accounts data or the options was touched.
    EXPECT_FALSE(company.Connected());
    EXPECT_FALSE(QFileInfo::exists(company.DataPath));
    EXPECT_EQ(company.OptionValues[addonlib::Option::CachedProductCount], u"25");
    EXPECT_TRUE(company.OptionValues[addonlib::Option::SignInChecked].isEmpty());
    EXPECT_FALSE(addonlib::HasOptionValues(company.DataPath));
}

// Lines beyond ASCII among plain ones, one of them not UTF-8 at all: the rows are what the checked way makes of them.
TEST_F(LoadFromCache, LinesBeyondAsciiReadAsTheCheckedTextsOfTheirRows)
{
    QByteArray bytes = writeRows({sampleRow(1)});
    bytes += CacheLine(BuildProductRow(u"CAFE6"_qs, u"Café crème, a long description of it"_qs,
                                       *ParseSplitInfo(u"6 x été"_qs), u"Été ☃"_qs, true));
    // This line is written by hand because BuildProductRow takes QString texts, from which a lone
    // 0xE9 byte could not come.
    bytes += "\"CAFE7 - a long description of the coffee Caf\xE9 (7 x CAFE)\",\"7\",\"CAFE\",\"CAFE7^CAF\xC9\"\r\n";
    bytes += writeRows({sampleRow(2)});
    writeFile(bytes);
    company.OptionValues[addonlib::Option::CachedProductCount] = u"4"_qs;
    ProductCatalogue catalogue;
    ASSERT_TRUE(LoadProductsFromCache(catalogue, company, reporter));
    ASSERT_EQ(catalogue.ProductCount(), 4);
    EXPECT_EQ(catalogue.row(1), sampleRow(1));
    // Only the ASCII letter of the code été is raised, giving éTé; the description after the dash
    // keeps its case.
    EXPECT_EQ(catalogue.row(2).ToText, u"éTé - Été ☃"_qs);
    EXPECT_EQ(catalogue.row(3).FromText, u"CAFE7 - a long description of the coffee Caf\uFFFD (7 x CAFE)"_qs);
    EXPECT_EQ(catalogue.searchIndex().entry(3), u"3^CAFE7^CAF\uFFFD"_qs);
    EXPECT_EQ(catalogue.row(4), sampleRow(2));
}

// A large file is read a piece at a time and its lines taken a window at a time: lines of every kind, spread over
// many pieces and windows and cut by their edges, read as the line reader reads them, rows and index entries alike.
QByteArray MixedLines(int count, bool withBytesThatAreNotUtf8)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        // The order of the branches decides for numbers that fit several: 8633 is 89 times 97 and
        // gets the PIPE line. Each kind of line has its own length, so the edges of pieces and
        // windows fall at ever different places in a line.
        if (i % 97 == 0) {
            bytes += CacheLine(BuildProductRow(u"PIPE\"%1"_qs.arg(i), u"Pipe 2\" wide, number %1"_qs.arg(i),
                                               *ParseSplitInfo(u"6XPIPE\"S"_qs), std::nullopt, true));
        } else if (i % 89 == 0) {
            bytes += CacheLine(BuildProductRow(u"CAFE%1"_qs.arg(i), u"Café crème n° %1"_qs.arg(i),
                                               *ParseSplitInfo(u"6 x été"_qs), u"Été ☃"_qs, true));
        } else if (i % 71 == 0) {
            // This is the shortest line of the mix, with three empty texts and a bare LF, among
            // lines that end in CR LF.
            bytes += "\"\",\"1\",\"\",\"\"\n";
        } else if (withBytesThatAreNotUtf8 && i == count - 3) {
            // This branch is reached only if count - 3 is no multiple of 97, 89 or 71. For 12000
            // that is 11997, which leaves 66, 71 and 69. Another count has to be checked the same
            // way, or the line that is not UTF-8 may silently be missing.
            bytes += "\"CAFE7 - Caf\xE9 (7 x CAFE)\",\"7\",\"CAFE\",\"CAFE7^CAF\xC9\"\r\n";
        } else {
            bytes += CacheLine(sampleRow(i));
        }
    }
    return bytes;
}

class LoadFromLargeCache : public LoadFromCache, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LoadFromLargeCache, ReadsEveryKindOfLineAsTheLineReaderDoes)
{
    const QByteArray bytes = MixedLines(12000, GetParam());
    const ReadBack back = readRows(bytes);
    // Every line of the mix is well formed, so the reference itself must have all 12000 rows
    // before it is used to judge the load.
    ASSERT_EQ(back.rows.size(), 12000u);
    writeFile(bytes);
    company.OptionValues[addonlib::Option::CachedProductCount] = u"12000"_qs;
    ProductCatalogue catalogue;
    ASSERT_TRUE(LoadProductsFromCache(catalogue, company, reporter));
    ASSERT_EQ(catalogue.ProductCount(), 12000);
    ASSERT_EQ(catalogue.searchIndex().size(), 12001);
    for (qint32 r = 1; r <= 12000; ++r) {
        const ProductRow& expected = back.rows[static_cast<std::size_t>(r - 1)];
        ASSERT_EQ(catalogue.row(r), expected) << r;
        ASSERT_EQ(catalogue.searchIndex().entry(r), QString::number(r) + u"^"_qs + expected.SearchKey) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFromLargeCache, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& param) {
    return std::string(param.param ? "WithBytesThatAreNotUtf8" : "AllUtf8");
});

// The file is read for the size it had when opened; one that has grown or shrunk since reads to its actual end.
TEST(CacheReading, AFileOfAnotherSizeThanWhenOpenedReadsToItsEnd)
{
    QByteArray bytes = MixedLines(3000, false);
    const ReadBack back = readRows(bytes);
    // The hints run from nothing, through a third and one byte short, to twice the real size. A
    // hint that is too small must not cut off rows, and one that is too large must not add any or
    // fail the read.
    for (const auto& [sizeHint, taking] :
         std::initializer_list<std::pair<qint64, CacheLineTaking>>{{0, CacheLineTaking::Windowed},
                                                                   {100, CacheLineTaking::Windowed},
                                                                   {bytes.size() / 3, CacheLineTaking::Windowed},
                                                                   {bytes.size() - 1, CacheLineTaking::Windowed},
                                                                   {bytes.size(), CacheLineTaking::Windowed},
                                                                   {bytes.size() * 2, CacheLineTaking::Windowed},
                                                                   {bytes.size() / 3, CacheLineTaking::ByLine},
                                                                   {bytes.size(), CacheLineTaking::ByLine}}) {
        // Each round opens a new buffer, so reading starts at the first byte again.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        RecordingReporter reporter;
        addonlib::ProgressSteps progress(reporter, 0);
        ProductRowTable table;
        // The 5000 is more than the 3000 lines present, so it is the end of the data that stops
        // the read.
        ASSERT_EQ(ReadCacheRows(buffer, sizeHint, 5000, table, progress, taking), 3000) << sizeHint;
        const SearchIndex& index = table.keys();
        ASSERT_EQ(index.size(), 3001) << sizeHint;
        for (qint32 r = 1; r <= 3000; ++r) {
            const ProductRow& expected = back.rows[static_cast<std::size_t>(r - 1)];
            ASSERT_EQ(table.row(r), expected) << sizeHint << " " << r;
            ASSERT_EQ(index.entry(r), QString::number(r) + u"^"_qs + expected.SearchKey) << sizeHint << " " << r;
        }
    }
}

// A bar shows at most a thousand steps; a long cache passes on no more than that, and still its last line.
TEST_F(LoadFromCache, ProgressGoesOutOnlyWhenTheBarChanges)
{
    writeFile(writeRows(rows(2500)));
    company.OptionValues[addonlib::Option::CachedProductCount] = u"2500"_qs;
    ProductCatalogue catalogue;
    ASSERT_TRUE(LoadProductsFromCache(catalogue, company, reporter));
    ASSERT_EQ(reporter.progress.size(), 1000u + 2u); // the steps, and the 0 before and after
    // 2500 rows over 1000 steps make 2.5 rows a step. Rows 1 and 2 do not fill the first step, so
    // the first value passed on is 3.
    EXPECT_EQ(reporter.progress[1], 3);
    EXPECT_EQ(reporter.progress[reporter.progress.size() - 2], 2500);
    // The range leaves out the 0 at either end; the closing 0 would break the order.
    EXPECT_TRUE(std::is_sorted(reporter.progress.begin() + 1, reporter.progress.end() - 1));
}

TEST_F(LoadFromCache, OneRowReadsInTheSingular)
{
    writeFile(writeRows(rows(1)));
    company.OptionValues[addonlib::Option::CachedProductCount] = u"1"_qs;
    ProductCatalogue catalogue;
    EXPECT_TRUE(LoadProductsFromCache(catalogue, company, reporter));
    EXPECT_EQ(reporter.lastStatus(2), u"There is 1 Splittable Product");
}

// The load takes all or nothing: expectedCount is either the full count asked for in option5 or 0.
// brokenLine counts from 1, as the rows do.
struct CacheCountCase
{
    const char* name;
    QString option5;
    int lines;      // well-formed lines written
    int brokenLine; // 0, or the line replaced by one that is not well formed
    qint32 expectedCount;
};

void PrintTo(const CacheCountCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoadFromCacheCounts : public LoadFromCache, public ::testing::WithParamInterface<CacheCountCase>
{
};

TEST_P(LoadFromCacheCounts, ProductCountIsTheRowsActuallyRead)
{
    const CacheCountCase& c = GetParam();
    const std::vector<ProductRow> expected = rows(c.lines);
    QByteArray bytes;
    // The opening quote of the broken line is not closed before the line ends, so the line cannot
    // give four quoted fields.
    for (int i = 1; i <= c.lines; ++i)
        bytes += i == c.brokenLine ? QByteArray("\"broken\r\n") : CacheLine(expected[static_cast<std::size_t>(i - 1)]);
    writeFile(bytes);
    company.OptionValues[addonlib::Option::CachedProductCount] = c.option5;
    // Starting with two rows already loaded makes the cases with an expected count of 0 prove that
    // the old rows are cleared, not merely that nothing was added.
    ProductCatalogue catalogue = earlierCatalogue();

    EXPECT_EQ(LoadProductsFromCache(catalogue, company, reporter), c.expectedCount > 0);

    EXPECT_EQ(catalogue.ProductCount(), c.expectedCount);
    // The table and the index hold exactly the rows read: an earlier load's rows are gone.
    EXPECT_EQ(catalogue.ProductTable().allocatedRows(), c.expectedCount);
    EXPECT_EQ(catalogue.ProductTable().filledRows(), c.expectedCount);
    EXPECT_EQ(catalogue.searchIndex().size(), c.expectedCount + 1);
    for (qint32 r = 1; r <= c.expectedCount; ++r)
        EXPECT_EQ(catalogue.row(r), expected[static_cast<std::size_t>(r - 1)]) << r;
    EXPECT_EQ(reporter.lastStatus(2), CountText(c.expectedCount));
    // The busy state and the wait cursor must be off after a refused cache too, not just after a
    // full load.
    EXPECT_FALSE(reporter.busy);
    EXPECT_FALSE(reporter.waitCursor);
    EXPECT_EQ(reporter.progress.back(), 0);
}

// With a count of 10 and 25 lines the first 10 rows are taken and the rest is ignored.
// MalformedLine has seven good rows before the broken eighth, and they are still given up. 1E12 is
// beyond 2147483647, the largest value of the qint32 that holds the count.
INSTANTIATE_TEST_SUITE_P(Files, LoadFromCacheCounts,
                         ::testing::Values(CacheCountCase{"MoreLinesThanOption5", u"10"_qs, 25, 0, 10},
                                           // A cache that holds fewer rows than its count is not the list it
                                           // stands for, and is not used at all.
                                           CacheCountCase{"FileEndsBeforeOption5Lines", u"30"_qs, 25, 0, 0},
                                           CacheCountCase{"MalformedLine", u"25"_qs, 25, 8, 0},
                                           CacheCountCase{"MalformedFirstLine", u"25"_qs, 25, 1, 0},
                                           CacheCountCase{"Option5Zero", u"0"_qs, 25, 0, 0},
                                           CacheCountCase{"Option5NotANumber", u"abc"_qs, 25, 0, 0},
                                           CacheCountCase{"Option5Empty", QString(), 25, 0, 0},
                                           CacheCountCase{"Option5Negative", u"-3"_qs, 25, 0, 0},
                                           CacheCountCase{"Option5TooLargeForACount", u"1E12"_qs, 25, 0, 0},
                                           CacheCountCase{"EmptyFile", u"25"_qs, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<CacheCountCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(LoadFromCache, MissingFileKeepsTheEarlierRowsButSelectsNone)
{
    company.OptionValues[addonlib::Option::CachedProductCount] = u"25"_qs;
    ProductCatalogue catalogue = earlierCatalogue();

    EXPECT_FALSE(LoadProductsFromCache(catalogue, company, reporter));

    // A missing file differs from an empty one, which clears the table: here both old rows stay,
    // and the index keeps its 2 + 1 entries. Only the product count drops to 0, and that alone
    // must make row 1 unselectable although it is still in the table.
    EXPECT_EQ(catalogue.ProductCount(), 0);
    EXPECT_EQ(catalogue.ProductTable().filledRows(), 2);
    EXPECT_EQ(catalogue.searchIndex().size(), 3);
    EXPECT_FALSE(catalogue.IsSelectable(1));
    EXPECT_EQ(reporter.lastStatus(2), u"There are 0 Splittable Products");
    EXPECT_FALSE(reporter.busy);
}

} // namespace
