// The split history written out: CSV and the accounts package's stock-transaction import layout, byte for byte, from
// postings in the real store.

#include "history_test_support.h"
#include "split_test_support.h"

#include "split/split_export.h"
#include "split/split_history.h"

using namespace Qt::StringLiterals;
using namespace split_testing;
using history_testing::Post;
using history_testing::ReadAll;
using split::ExportFormat;
using split::ExportHistory;

namespace {

// The store numbers postings in the order they are made, and a pair carries the number of its
// Adjustment Out. The seven postings below give pairs 1, 3, 5 and 6, so adding or moving a Post
// call changes the pair and undone_by columns expected by the CSV test.
class SplitExportTest : public SplitTestBase
{
protected:
    void SetUp() override
    {
        MakeCompany({Stock(u"CASE12"_s, 10, 6.00), Stock(u"EACH"_s, 3, 0.75), Stock(u"PACK,6"_s, 4, 3.00)});
        const QString folder = companyFolder();
        const QDate first(2026, 3, 14);
        const QDate second(2026, 3, 15);
        // Done, then undone by the last pair.
        Post(folder, u"CASE12"_s, 2, 2, u"SPLIT001"_s, u"Split to create 24 EACH"_s, first);
        // The cost is that of one child: a CASE12 at 6.00 holds 12 EACH, and 6.00 / 12 = 0.5.
        Post(folder, u"EACH"_s, 1, 24, u"SPLIT001"_s, u"Created by Splitting 2 CASE12"_s, first, 0.5);
        // Reversed; a code with a comma in it.
        Post(folder, u"PACK,6"_s, 2, 1, u"SPLIT002"_s, u"Split to create 6 EACH"_s, first);
        // An Adjustment In on the parent's own code counts as a reversal, not as a child, so this
        // pair's row has empty child columns in the CSV.
        Post(folder, u"PACK,6"_s, 1, 1, u"SPLIT002"_s, u"Reverse previous AO due to AI failing"_s, first, 3.0);
        // Interrupted.
        Post(folder, u"CASE12"_s, 2, 1, u"SPLIT003"_s, u"Split to create 12 EACH"_s, second);
        // The undo of the first pair.
        Post(folder, u"EACH"_s, 2, 24, u"SPLIT004"_s, u"Undo of SPLIT001 14/03/2026"_s, second);
        Post(folder, u"CASE12"_s, 1, 2, u"SPLIT004"_s, u"Undo of SPLIT001 14/03/2026"_s, second, 6.0);
    }
};

TEST_F(SplitExportTest, CsvHasAHeaderRowAndOnePairARowNewestFirst)
{
    const split::ExportFile file = ExportHistory(ReadAll(companyFolder()), ExportFormat::Csv);
    ASSERT_TRUE(file.ok()) << file.problem.toStdString();
    // Dates are ISO and numbers carry no padding here, unlike in the import layout. undone_by
    // holds the pair number of the undo, 6, and not its reference, because references come round
    // again while pair numbers do not. The undo itself has EACH as its parent, since EACH is what
    // it takes out.
    EXPECT_EQ(file.data.toStdString(),
              "pair,reference,date,parent,parent_qty,child,child_qty,cost_price,state,undone_by\r\n"
              "6,SPLIT004,2026-03-15,EACH,24,CASE12,2,6,done,\r\n"
              "5,SPLIT003,2026-03-15,CASE12,1,,,,interrupted,\r\n"
              "3,SPLIT002,2026-03-14,\"PACK,6\",1,,,,reversed,\r\n"
              "1,SPLIT001,2026-03-14,CASE12,2,EACH,24,0.5,undone,6\r\n");
}

TEST_F(SplitExportTest, TheImportLayoutHoldsEveryPostingOfThePairsOldestFirst)
{
    const split::ExportFile file = ExportHistory(ReadAll(companyFolder()), ExportFormat::Import);
    ASSERT_TRUE(file.ok()) << file.problem.toStdString();
    // ReadAll gives the newest pair first, so the export has to turn the order round. Both halves
    // of a reversed pair are written, and an interrupted pair gives its single AO line. An AO
    // leaves the cost field empty, while an AI writes its cost with two decimals, 0.5 as 0.50.
    EXPECT_EQ(file.data.toStdString(),
              "AO,CASE12,14/03/2026,SPLIT001,Split to create 24 EACH,2,,\r\n"
              "AI,EACH,14/03/2026,SPLIT001,Created by Splitting 2 CASE12,24,0.50,\r\n"
              "AO,\"PACK,6\",14/03/2026,SPLIT002,Split to create 6 EACH,1,,\r\n"
              "AI,\"PACK,6\",14/03/2026,SPLIT002,Reverse previous AO due to AI failing,1,3.00,\r\n"
              "AO,CASE12,15/03/2026,SPLIT003,Split to create 12 EACH,1,,\r\n"
              "AO,EACH,15/03/2026,SPLIT004,Undo of SPLIT001 14/03/2026,24,,\r\n"
              "AI,CASE12,15/03/2026,SPLIT004,Undo of SPLIT001 14/03/2026,2,6.00,\r\n");
}

// The cost decides the direction: with one the posting is type 1 and is written as AI, without one
// it is type 2 and is written as AO. The quotes in the details are there to exercise the doubling
// of quotes inside a quoted field.
split::HistoryPair OnePosting(const QString& code, double quantity, std::optional<double> cost)
{
    split::HistoryPair pair;
    pair.pair = 7;
    pair.reference = u"SPLIT007"_s;
    pair.date = QDate(2026, 3, 14);
    pair.parent = code;
    pair.parentQty = quantity;
    pair.state = split::PairState::Interrupted;
    pair.postings.push_back({7, cost ? quint8(1) : quint8(2), code, pair.date, quantity, cost, pair.reference,
                             u"Split to create 1 \"EACH\""_s});
    return pair;
}

struct LayoutCase
{
    const char* name;
    double quantity;
    std::optional<double> cost;
    const char* line; // empty: refused
};

class ImportLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(ImportLayoutTest, NumbersHaveAtMostEightDigitsAndTwoDecimals)
{
    QString problem;
    const std::optional<QByteArray> lines =
        split::ImportLines(OnePosting(u"A\"B"_s, GetParam().quantity, GetParam().cost), problem);
    if (*GetParam().line == '\0') {
        EXPECT_FALSE(lines.has_value());
        EXPECT_TRUE(problem.contains(u"does not fit 8 digits and 2 decimals"_s)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(u"SPLIT007 of 14/03/2026 (pair 7)"_s)) << problem.toStdString();
        return;
    }
    ASSERT_TRUE(lines.has_value()) << problem.toStdString();
    EXPECT_EQ(lines->toStdString(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ImportLayoutTest,
    ::testing::Values(
        LayoutCase{"WholeQuantityOut", 24, std::nullopt,
                   "AO,\"A\"\"B\",14/03/2026,SPLIT007,\"Split to create 1 \"\"EACH\"\"\",24,,\r\n"},
        LayoutCase{"FractionsRoundedToTwoDecimals", 2.505, 0.125,
                   "AI,\"A\"\"B\",14/03/2026,SPLIT007,\"Split to create 1 \"\"EACH\"\"\",2.51,0.13,\r\n"},
        LayoutCase{"EightDigits", 99999999, 99999999.994,
                   "AI,\"A\"\"B\",14/03/2026,SPLIT007,\"Split to create 1 \"\"EACH\"\"\",99999999,99999999.99,\r\n"},
        LayoutCase{"NineDigitsOfQuantity", 100000000, std::nullopt, ""},
        LayoutCase{"NineDigitsOnceRounded", 99999999.996, std::nullopt, ""},
        LayoutCase{"NineDigitsOfCost", 1, 123456789, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SplitExport, APairThatDoesNotFitTheLayoutLeavesTheWholeFileUnwritten)
{
    // The first pair would fit by itself. It is there to show that one refused quantity, 1e9 with
    // its ten digits, also holds back the lines of the pairs that do fit.
    std::vector<split::HistoryPair> pairs{OnePosting(u"GOOD"_s, 1, std::nullopt),
                                          OnePosting(u"BIG"_s, 1e9, std::nullopt)};
    const split::ExportFile file = ExportHistory(pairs, ExportFormat::Import);
    EXPECT_FALSE(file.ok());
    EXPECT_TRUE(file.data.isEmpty());
}

} // namespace
