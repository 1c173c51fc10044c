/*
 * Runs ParseCsv and CsvLine over three tables of named cases: texts that must be read, texts that
 * must be refused, and single fields that are written and then read back. The reading cases
 * compare each record's fields and the line it begins on; the refused ones compare the error, its
 * line and the absence of records. The writing cases pass the output of CsvLine back to ParseCsv,
 * so a quoting rule kept by one side alone shows up as a difference.
 */
#include "tool/csv_io.h"

#include <gtest/gtest.h>

using datatool::CsvLine;
using datatool::ParseCsv;

namespace {

// The fields of one record as the table below writes them: UTF-8 literals, or texts made otherwise.
struct Fields
{
    // Taken when the elements are QStrings already, as with kEmpty; plain literals match the const
    // char* overload better, as they need no conversion to a class.
    Fields(std::initializer_list<QString> texts)
        : list(texts)
    {}
    Fields(std::initializer_list<const char*> utf8)
    {
        for (const char* text : utf8)
            list << QString::fromUtf8(text);
    }
    QStringList list;
};

struct ReadCase
{
    const char* name;
    QByteArray text;
    // One number for each entry of records, counted from 1. The test compares only the size of
    // records before it indexes both lists, so the two must be equally long.
    std::vector<qint64> lines;
    std::vector<Fields> records;
};

class CsvReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(CsvReadTest, ReadsRecordsWithTheLineTheyBeginOn)
{
    const datatool::CsvReadResult result = ParseCsv(GetParam().text);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.records.size(), GetParam().records.size());
    for (size_t i = 0; i < result.records.size(); ++i) {
        EXPECT_EQ(result.records[i].line, GetParam().lines[i]) << "record " << i;
        EXPECT_EQ(result.records[i].fields, GetParam().records[i].list) << "record " << i;
    }
}

const QString kEmpty;

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvReadTest,
    ::testing::Values(
        ReadCase{"Plain", "A,B\r\n1,2\r\n", {1, 2}, {{"A", "B"}, {"1", "2"}}},
        ReadCase{"NoFinalLineEnd", "A,B\n1,2", {1, 2}, {{"A", "B"}, {"1", "2"}}},
        ReadCase{"QuotedComma", "A,B\n\"x, y\",2\n", {1, 2}, {{"A", "B"}, {"x, y", "2"}}},
        ReadCase{"DoubledQuote", "A\n\"Tape 2\"\" wide\"\n", {1, 2}, {{"A"}, {"Tape 2\" wide"}}},
        ReadCase{"LineBreakInQuotes",
                 "A,B\n\"one\r\ntwo\",2\n3,4\n",
                 {1, 2, 4},
                 {{"A", "B"}, {"one\r\ntwo", "2"}, {"3", "4"}}},
        ReadCase{"BlankLinesSkipped", "A\n\n   \n1\n\n2\n", {1, 4, 6}, {{"A"}, {"1"}, {"2"}}},
        ReadCase{"ByteOrderMark",
                 "\xEF\xBB\xBF"
                 "A\n1\n",
                 {1, 2},
                 {{"A"}, {"1"}}},
        ReadCase{"BlanksAroundUnquotedDropped", "A,B\n  x  ,\" y \"\n", {1, 2}, {{"A", "B"}, {"x", " y "}}},
        ReadCase{"EmptyFields", "A,B,C\n,,\n", {1, 2}, {{"A", "B", "C"}, {kEmpty, kEmpty, kEmpty}}},
        ReadCase{"Utf8", "A\nCaf\xC3\xA9\n", {1, 2}, {{"A"}, {QString::fromUtf8("Caf\xC3\xA9")}}},
        // Only the mark at the very start of the text is skipped; any other stays in its field.
        ReadCase{"ByteOrderMarkInAField",
                 "A,B\n\xEF\xBB\xBF"
                 "EXISTING,\"\xEF\xBB\xBFx\"\n",
                 {1, 2},
                 {{"A", "B"}, {QChar(0xFEFF) + QStringLiteral("EXISTING"), QChar(0xFEFF) + QStringLiteral("x")}}},
        ReadCase{"ByteOrderMarkTwiceAtTheStart",
                 "\xEF\xBB\xBF\xEF\xBB\xBF"
                 "A\n",
                 {1},
                 {{QChar(0xFEFF) + QStringLiteral("A")}}},
        ReadCase{"Empty", "", {}, {}}),
    [](const ::testing::TestParamInfo<ReadCase>& tested) { return std::string(tested.param.name); });

struct BadCase
{
    const char* name;
    QByteArray text;
    qint64 line;
    const char* fragment;
};

class CsvBadTextTest : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(CsvBadTextTest, StopsAtTheLineOfTheFault)
{
    const datatool::CsvReadResult result = ParseCsv(GetParam().text);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.records.empty());
    EXPECT_EQ(result.errorLine, GetParam().line);
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(GetParam().fragment))) << result.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvBadTextTest,
    ::testing::Values(BadCase{"QuoteInsideUnquotedField", "A,B\n1,2\nab\"c,3\n", 3, "double quote"},
                      BadCase{"TextAfterClosingQuote", "A\n\"ab\"c\n", 2, "double quote"},
                      BadCase{"QuoteNeverClosed", "A,B\n1,2\n\"open,3\nmore\n", 3, "never closed"},
                      BadCase{"NotUtf8", "A\n1\n\xFF\xFE\n", 3, "UTF-8"}),
    [](const ::testing::TestParamInfo<BadCase>& tested) { return std::string(tested.param.name); });

struct WriteCase
{
    const char* name;
    QString field;
    QByteArray written;
};

class CsvWriteTest : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(CsvWriteTest, QuotesOnlyWhatNeedsItAndReadsBackTheSame)
{
    // The tested field goes first, so that a leading byte order mark stands at the very start of
    // the text, where ParseCsv would skip it if it were not quoted.
    const QByteArray line = CsvLine({GetParam().field, QStringLiteral("next")});
    EXPECT_EQ(line, GetParam().written + ",next\r\n");
    const datatool::CsvReadResult back = ParseCsv(line);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].fields, QStringList({GetParam().field, QStringLiteral("next")}));
}

// Blanks at either end need quotes because ParseCsv drops those around an unquoted field: the
// blank before 5 x A would be lost on reading back.
INSTANTIATE_TEST_SUITE_P(Fields, CsvWriteTest,
                         ::testing::Values(WriteCase{"Plain", QStringLiteral("CASE12"), "CASE12"},
                                           WriteCase{"Number", QStringLiteral("-2.5"), "-2.5"},
                                           WriteCase{"Comma", QStringLiteral("a, b"), "\"a, b\""},
                                           WriteCase{"Quote", QStringLiteral("2\" wide"), "\"2\"\" wide\""},
                                           WriteCase{"LineBreak", QStringLiteral("a\nb"), "\"a\nb\""},
                                           WriteCase{"LeadingBlank", QStringLiteral(" 5 x A"), "\" 5 x A\""},
                                           WriteCase{"TrailingBlank", QStringLiteral("5 x A "), "\"5 x A \""},
                                           WriteCase{"NonAscii", QString::fromUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9"},
                                           // At the start of a file a reader takes it for the file's own mark.
                                           WriteCase{"LeadingByteOrderMark", QChar(0xFEFF) + QStringLiteral("A"),
                                                     "\"\xEF\xBB\xBF"
                                                     "A\""}),
                         [](const ::testing::TestParamInfo<WriteCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
