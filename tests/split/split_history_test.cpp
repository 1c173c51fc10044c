// The split history read back from the postings of the real store: the pairs and their states, references that come
// round again, which pair an undo takes back, and the filters.

#include "history_test_support.h"
#include "split_test_support.h"

#include "split/split_engine.h"
#include "split/split_history.h"

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;
using namespace split_testing;
using history_testing::Post;
using history_testing::ReadAll;
using split::HistoryPair;
using split::PairState;

namespace {

// Has to agree with the 14/03/2026 written in the undo details below, because an undo finds its
// pair by reference and date.
const QDate kDay(2026, 3, 14);

class SplitHistoryTest : public SplitTestBase
{
protected:
    // The parent costs 6.00 and holds twelve, so a calculated child cost is 0.50, which can't be
    // confused with the 0.75 EACH carries here. OTHER takes no part in the engine's splits and
    // serves for postings that must not be mistaken for them.
    void SetUp() override
    {
        testing_support::StockRow parent = Stock(u"CASE12"_s, 10, 6.00);
        parent.custom1 = u"12 x EACH"_s;
        MakeCompany({parent, Stock(u"EACH"_s, 3, 0.75), Stock(u"OTHER"_s, 50, 1.00)});
        company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    }

    // Splits CASE12 through the real engine, so the history is tested on postings as the engine
    // writes them. The two quantities must agree with the factor of 12. The result is empty when
    // the split was refused.
    std::optional<split::LogRow> Split(const QString& qty = u"2"_s, const QString& childQty = u"24"_s)
    {
        return SplitOf(engine, kCaseRow, qty, childQty, 1).logRow;
    }

    RecordingReporter reporter;
    split::SplitEngine engine{company, reporter};
};

// Which store updates fail during one split, and what the history must make of the postings left
// behind.
struct StateCase
{
    const char* name;
    std::set<int> refused; // postings the store refuses, counted from the Adjustment Out
    PairState state;
    bool child;
    std::vector<QString> postings; // "type code details" of the pair's postings
};

class PairStateTest : public SplitHistoryTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(PairStateTest, TheHistoryReadsThePairAsTheEngineLeftIt)
{
    {
        // Lives only for the split, so that the refusals are over before the history is read.
        ScopedInjection injection;
        injection->refuseUpdates = GetParam().refused;
        // The result is left unchecked because two of the cases make the split fail on purpose;
        // what counts is what it left in the store.
        Split();
    }
    const std::vector<HistoryPair> pairs = ReadAll(companyFolder());
    ASSERT_EQ(pairs.size(), 1u);
    const HistoryPair& pair = pairs[0];
    // A pair is known by the transaction number of its Adjustment Out, here the first posting in
    // the store.
    EXPECT_EQ(pair.pair, 1);
    EXPECT_EQ(pair.reference, u"SPLIT001"_s);
    EXPECT_EQ(pair.date, QDate::currentDate());
    EXPECT_EQ(pair.parent, u"CASE12"_s);
    EXPECT_EQ(pair.parentQty, 2.0);
    EXPECT_EQ(pair.parentCost, 6.0);
    EXPECT_EQ(pair.state, GetParam().state);
    EXPECT_EQ(pair.hasChild(), GetParam().child);
    if (GetParam().child) {
        EXPECT_EQ(pair.child, u"EACH"_s);
        EXPECT_EQ(pair.childQty, 24.0);
        // The parent's cost spread over its contents: 6.00 / 12 = 0.50.
        EXPECT_EQ(pair.costPrice, 0.5);
    } else {
        EXPECT_TRUE(pair.child.isEmpty());
        // Without the Adjustment In there is no posting to take a cost from, so it is absent and
        // not zero.
        EXPECT_FALSE(pair.costPrice.has_value());
    }
    EXPECT_FALSE(pair.undoneBy.has_value());
    EXPECT_FALSE(pair.isUndo());
    std::vector<QString> postings;
    // Puts each posting into one line of text, so a mismatch shows the whole list. Type 2 is an
    // Adjustment Out and type 1 an Adjustment In.
    for (const split::PairPosting& posting : pair.postings)
        postings.push_back(QString::number(posting.type) + u' ' + posting.stockCode + u' ' + posting.details);
    EXPECT_EQ(postings, GetParam().postings);
}

// The updates run in the order out, in, reversal. Refusing the second makes the engine put the
// parent back, which reads as Reversed. Refusing the third as well leaves the Adjustment Out alone
// in the store, and that is all that marks a pair as Interrupted.
INSTANTIATE_TEST_SUITE_P(States, PairStateTest,
                         ::testing::Values(StateCase{"Done",
                                                     {},
                                                     PairState::Done,
                                                     true,
                                                     {u"2 CASE12 Split to create 24 EACH"_s,
                                                      u"1 EACH Created by Splitting 2 CASE12"_s}},
                                           StateCase{"ReversedWhenTheAdjustmentInIsRefused",
                                                     {2},
                                                     PairState::Reversed,
                                                     false,
                                                     {u"2 CASE12 Split to create 24 EACH"_s,
                                                      u"1 CASE12 Reverse previous AO due to AI failing"_s}},
                                           StateCase{"InterruptedWhenNeitherTheInNorTheReversalIsTaken",
                                                     {2, 3},
                                                     PairState::Interrupted,
                                                     false,
                                                     {u"2 CASE12 Split to create 24 EACH"_s}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The first split is undone while a later one stands, so the undo must be tied to its own pair and
// not to the newest.
TEST_F(SplitHistoryTest, AnUndoneSplitNamesTheUndoThatTookItBack)
{
    ASSERT_TRUE(Split().has_value());
    ASSERT_TRUE(Split(u"1"_s, u"12"_s).has_value());
    ASSERT_TRUE(engine.UndoSplit(1).logRow.has_value());

    const std::vector<HistoryPair> pairs = ReadAll(companyFolder());
    ASSERT_EQ(pairs.size(), 3u);
    // Newest first: the undo, the second split, the first split.
    const HistoryPair& undo = pairs[0];
    EXPECT_EQ(undo.reference, u"SPLIT003"_s);
    // An undo is a pair like any other, only in the opposite direction: EACH goes out and CASE12
    // comes in. It has a reference of its own and keeps the one it takes back separately.
    EXPECT_TRUE(undo.isUndo());
    EXPECT_EQ(undo.undoesReference, u"SPLIT001"_s);
    EXPECT_EQ(undo.undoesDate, QDate::currentDate());
    EXPECT_EQ(undo.parent, u"EACH"_s);
    EXPECT_EQ(undo.child, u"CASE12"_s);
    EXPECT_EQ(undo.state, PairState::Done);
    EXPECT_EQ(pairs[1].reference, u"SPLIT002"_s);
    EXPECT_EQ(pairs[1].state, PairState::Done);
    EXPECT_EQ(pairs[2].reference, u"SPLIT001"_s);
    EXPECT_EQ(pairs[2].state, PairState::Undone);
    // The link holds the undo's pair number, not its reference, because references come round
    // again and pair numbers don't.
    EXPECT_EQ(pairs[2].undoneBy, undo.pair);
    EXPECT_EQ(pairs[2].undoneByReference, u"SPLIT003"_s);
}

TEST_F(SplitHistoryTest, AReferenceComingRoundAgainStartsAPairOfItsOwn)
{
    const QString folder = companyFolder();
    // Postings are numbered from 1 in the order they are made, and the checks below rely on that:
    // this pair is number 1 and its second half number 4.
    Post(folder, u"CASE12"_s, 2, 1, u"SPLIT005"_s, u"Split to create 12 EACH"_s);
    // Another program's postings may come between the halves, under other references or under this one.
    Post(folder, u"OTHER"_s, 2, 3, u"INV1001"_s, u"Sold"_s);
    // Same reference, same product and same type as the half that is still to come. Only the
    // details text shows that it isn't the add-on's.
    Post(folder, u"EACH"_s, 1, 2, u"SPLIT005"_s, u"Stock take"_s);
    Post(folder, u"EACH"_s, 1, 12, u"SPLIT005"_s, u"Created by Splitting 1 CASE12"_s);
    // 999 pairs later the reference is handed out again; this pair was cut short and finished afterwards.
    Post(folder, u"CASE12"_s, 2, 2, u"split005"_s, u"Split to create 24 EACH"_s);
    Post(folder, u"OTHER"_s, 2, 1, u"SPLIT005"_s, u"Stock take"_s);
    Post(folder, u"EACH"_s, 1, 24, u"SPLIT005"_s, u"Created by Splitting 2 CASE12"_s);

    const std::vector<HistoryPair> pairs = ReadAll(folder);
    // Seven postings give two pairs; the three made by another program belong to neither.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].pair, 5);
    EXPECT_EQ(pairs[0].parentQty, 2.0);
    EXPECT_EQ(pairs[0].childQty, 24.0);
    EXPECT_EQ(pairs[0].state, PairState::Done);
    ASSERT_EQ(pairs[0].postings.size(), 2u);
    // Posting 7, not posting 4: a half joins the latest pair opened under its reference, so the
    // older pair isn't given a second child.
    EXPECT_EQ(pairs[0].postings[1].tranNumber, 7);
    EXPECT_EQ(pairs[1].pair, 1);
    EXPECT_EQ(pairs[1].childQty, 12.0);
    ASSERT_EQ(pairs[1].postings.size(), 2u);
    EXPECT_EQ(pairs[1].postings[1].tranNumber, 4);
}

// The details here name only a reference and a date, which three pairs share, so the history has
// to choose: the newest pair made before the undo that is done and not taken back yet.
TEST_F(SplitHistoryTest, AnUndoTakesBackTheNewestDonePairOfItsReferenceAndDate)
{
    const QString folder = companyFolder();
    // Writes both halves of a split. A reversed one gets the parent back in place of the child, so
    // every pair uses two transaction numbers and the pair numbers run 1, 3, 5 and so on.
    const auto pair = [&](const QString& reference, double qty, bool reversed = false) {
        Post(folder, u"CASE12"_s, 2, qty, reference, u"Split to create %1 EACH"_s.arg(qty * 12), kDay);
        if (reversed)
            Post(folder, u"CASE12"_s, 1, qty, reference, u"Reverse previous AO due to AI failing"_s, kDay);
        else
            Post(folder, u"EACH"_s, 1, qty * 12, reference, u"Created by Splitting %1 CASE12"_s.arg(qty), kDay);
    };
    // Both postings of an undo carry the same details; the child goes out first and the parent
    // comes in.
    const auto undo = [&](const QString& reference, double childQty, double parentQty) {
        const QString details = u"Undo of SPLIT005 14/03/2026"_s;
        Post(folder, u"EACH"_s, 2, childQty, reference, details, kDay);
        Post(folder, u"CASE12"_s, 1, parentQty, reference, details, kDay);
    };
    pair(u"SPLIT005"_s, 1);       // pair 1
    pair(u"SPLIT005"_s, 2);       // pair 3: the same reference on the same day, a round of 999 later
    pair(u"SPLIT005"_s, 3, true); // pair 5: reversed, so there is nothing to take back
    undo(u"SPLIT006"_s, 24, 2);   // pair 7: takes back pair 3, the newest done one
    undo(u"SPLIT007"_s, 12, 1);   // pair 9: pair 3 is undone already, so this one takes back pair 1
    pair(u"SPLIT005"_s, 4);       // pair 11: later than every undo, so none of them takes it back

    const std::vector<HistoryPair> pairs = ReadAll(folder);
    ASSERT_EQ(pairs.size(), 6u);
    // Looked up by pair number, so the checks don't depend on the order of reading. The pointers
    // stay valid because the vector isn't changed after this.
    std::map<qint64, const HistoryPair*> byNumber;
    for (const HistoryPair& p : pairs)
        byNumber[p.pair] = &p;
    EXPECT_EQ(byNumber[11]->state, PairState::Done);
    EXPECT_EQ(byNumber[9]->state, PairState::Done);
    EXPECT_EQ(byNumber[7]->state, PairState::Done);
    EXPECT_EQ(byNumber[5]->state, PairState::Reversed);
    EXPECT_EQ(byNumber[3]->state, PairState::Undone);
    EXPECT_EQ(byNumber[3]->undoneBy, 7);
    EXPECT_EQ(byNumber[1]->state, PairState::Undone);
    EXPECT_EQ(byNumber[1]->undoneBy, 9);
}

// A filter by reference, product or day reads the postings it needs through the indexes (and the undos of their
// pairs), and finds the very pairs, states and undos that reading every posting finds.
TEST_F(SplitHistoryTest, AFilterServedThroughTheIndexesReadsAsTheWholeHistory)
{
    const QString folder = companyFolder();
    // The last argument says how the pair ends: 1 is done, 2 is reversed, and any other value
    // leaves the Adjustment Out alone. An interrupted pair uses one transaction number instead of
    // two, which is why 15 follows 14 below.
    const auto pair = [&](const QString& reference, double qty, int end = 1) {
        Post(folder, u"CASE12"_s, 2, qty, reference, u"Split to create %1 EACH"_s.arg(qty * 12), kDay);
        if (end == 1)
            Post(folder, u"EACH"_s, 1, qty * 12, reference, u"Created by Splitting %1 CASE12"_s.arg(qty), kDay);
        else if (end == 2)
            Post(folder, u"CASE12"_s, 1, qty, reference, u"Reverse previous AO due to AI failing"_s, kDay);
    };
    // A reversed undo puts the child back under the reversal text. The parent never came in, so
    // the pair it names must stay open for a later undo.
    const auto undo = [&](const QString& reference, const QString& details, double childQty, double parentQty,
                          bool reversed = false) {
        Post(folder, u"EACH"_s, 2, childQty, reference, details, kDay);
        if (reversed)
            Post(folder, u"EACH"_s, 1, childQty, reference, u"Reverse previous AO due to AI failing"_s, kDay);
        else
            Post(folder, u"CASE12"_s, 1, parentQty, reference, details, kDay);
    };
    pair(u"SPLIT005"_s, 1);                                                    // 1
    pair(u"SPLIT005"_s, 2);                                                    // 3
    pair(u"SPLIT005"_s, 3, 2);                                                 // 5: reversed
    undo(u"SPLIT006"_s, u"Undo of SPLIT005 14/03/2026"_s, 24, 2);              // 7: takes back 3
    Post(folder, u"OTHER"_s, 2, 1, u"SPLIT005"_s, u"Not a split"_s, kDay);     // 9: not the add-on's
    // Names its pair by number, which settles the choice among the pairs that share the reference
    // and the day.
    undo(u"SPLIT007"_s, u"Undo of SPLIT005 14/03/2026 pair 1"_s, 12, 1, true); // 10: reversed, takes back nothing
    undo(u"SPLIT008"_s, u"Undo of SPLIT005 14/03/2026 pair 1"_s, 12, 1);       // 12: takes back 1
    pair(u"SPLIT005"_s, 4, 0);                                                 // 14: interrupted
    pair(u"SPLIT009"_s, 1);                                                    // 15
    pair(u"SPLIT005"_s, 5);                                                    // 17
    // The next day: a pair of other products, and an undo of a pair of the day before.
    Post(folder, u"OTHER"_s, 2, 1, u"SPLIT010"_s, u"Split to create 12 EACH"_s, kDay.addDays(1));
    Post(folder, u"EACH"_s, 1, 12, u"SPLIT010"_s, u"Created by Splitting 1 OTHER"_s, kDay.addDays(1));
    // Lies outside what a search for SPLIT009 finds by reference. Pair 15 can only be shown as
    // undone if the filtered reading also fetches the undos of the pairs it finds.
    Post(folder, u"EACH"_s, 2, 12, u"SPLIT011"_s, u"Undo of SPLIT009 14/03/2026 pair 15"_s, kDay.addDays(1));
    Post(folder, u"CASE12"_s, 1, 1, u"SPLIT011"_s, u"Undo of SPLIT009 14/03/2026 pair 15"_s, kDay.addDays(1));

    // The yardstick: every filter below must give what picking from this full reading gives.
    const std::vector<HistoryPair> all = ReadAll(folder);
    std::vector<split::HistoryFilter> filters;
    // Small letters and surrounding blanks must still find the reference, while SPLIT5 must not
    // find SPLIT005.
    for (const QString& reference :
         {u"SPLIT005"_s, u"split006"_s, u" SPLIT007 "_s, u"SPLIT008"_s, u"SPLIT009"_s, u"SPLIT011"_s, u"SPLIT5"_s})
        filters.push_back({reference, {}, {}});
    // A product of one blank is no absent criterion: it finds nothing, just as the unknown code
    // does.
    for (const QString& product : {u"CASE12"_s, u"each"_s, u"OTHER"_s, u"NONE"_s, u" "_s})
        filters.push_back({{}, product, {}});
    // The day is a lower bound, so the day before finds every pair and two days later finds none.
    for (const QDate& day : {kDay.addDays(-1), kDay, kDay.addDays(1), kDay.addDays(2)})
        filters.push_back({{}, {}, day});
    filters.push_back({{}, u"EACH"_s, kDay.addDays(1)});
    for (const split::HistoryFilter& filter : filters) {
        const std::string name =
            QString(filter.reference + u'/' + filter.product + u'/' + filter.since.toString(Qt::ISODate)).toStdString();
        // The state and the undo are compared along with the number, since a filtered reading that
        // missed a posting could find the right pair and still show it wrongly.
        std::vector<std::tuple<qint64, PairState, std::optional<qint64>>> expected;
        for (const HistoryPair& p : all) {
            if (filter.Matches(p))
                expected.emplace_back(p.pair, p.state, p.undoneBy);
        }
        std::unique_ptr<split::SplitHistory> history = split::OpenFilteredSplitHistory(company, reporter, filter);
        ASSERT_NE(history, nullptr);
        std::vector<std::tuple<qint64, PairState, std::optional<qint64>>> found;
        // The filtered history may hand over pairs that don't match, read along for the sake of
        // others, so the caller applies the filter once more.
        while (const std::optional<HistoryPair> p = history->Next()) {
            if (filter.Matches(*p))
                found.emplace_back(p->pair, p->state, p->undoneBy);
        }
        EXPECT_EQ(found, expected) << name;
        // Keeps the comparison above from passing on two empty lists: only these four filters may
        // find nothing.
        EXPECT_EQ(expected.empty(), filter.product == u"NONE"_s || filter.product == u" "_s ||
                                        filter.reference == u"SPLIT5"_s || filter.since == kDay.addDays(2))
            << name;
    }
}

TEST_F(SplitHistoryTest, ALongHistoryIsReadNewestFirstAcrossTheBatchesOfTheWalk)
{
    // More postings than one step of the walk reads, written straight into the store.
    constexpr int kPairs = 700;
    {
        accounts::CompanyStore store(companyFolder());
        // One transaction for all 1400 rows, since a commit for each row would make the test slow.
        SQLite::Transaction transaction(store.db());
        SQLite::Statement insert(store.db(), "INSERT INTO stock_tran(STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, "
                                             "REFERENCE, DETAILS, POSTED_AT) VALUES (?, ?, '2026-03-14T09:30:00', ?, "
                                             "1, ?, ?, '2026-03-14T09:30:00.000Z')");
        for (int i = 1; i <= kPairs; ++i) {
            // Three digits with leading zeros, as the engine writes them. With 700 pairs no
            // reference repeats, so this test is about the walk alone.
            const std::string reference = u"SPLIT%1"_s.arg(i % 999, 3, 10, QChar(u'0')).toStdString();
            // The Adjustment Out goes in first, so pair i gets the transaction numbers 2i - 1 and
            // 2i.
            for (const bool out : {true, false}) {
                insert.bind(1, out ? "CASE12" : "EACH");
                insert.bind(2, out ? 2 : 1);
                // The quantity differs from pair to pair while the details text stays the same, so
                // the checks below also show that quantities come from the postings and not from
                // the text.
                insert.bind(3, out ? i : 12.0 * i);
                insert.bind(4, reference);
                insert.bind(5, out ? "Split to create 12 EACH" : "Created by Splitting 1 CASE12");
                insert.exec();
                // A statement that has run must be reset before it can be bound and run again.
                insert.reset();
            }
        }
        // Without the commit the transaction would be rolled back when it goes out of scope, and
        // the history would be empty.
        transaction.commit();
    }
    const std::vector<HistoryPair> pairs = ReadAll(companyFolder());
    ASSERT_EQ(pairs.size(), std::size_t(kPairs));
    for (int i = 0; i < kPairs; ++i) {
        const HistoryPair& pair = pairs[static_cast<std::size_t>(i)];
        // Newest first turns the order round: index 0 is the 700th pair made, with pair number
        // 1399, and the last index is pair 1.
        const int made = kPairs - i;
        ASSERT_EQ(pair.pair, 2 * made - 1) << i;
        ASSERT_EQ(pair.parentQty, made) << i;
        ASSERT_EQ(pair.childQty, 12.0 * made) << i;
        ASSERT_EQ(pair.state, PairState::Done) << i;
    }
}

// Builds a pair without a store. An empty child leaves both the code and the quantity unset, as
// for a pair whose Adjustment In is missing.
HistoryPair MakePair(const QString& reference, const QString& parent, const QString& child, const QDate& date)
{
    HistoryPair pair;
    pair.reference = reference;
    pair.parent = parent;
    pair.date = date;
    if (!child.isEmpty()) {
        pair.child = child;
        pair.childQty = 12;
    }
    return pair;
}

struct FilterCase
{
    const char* name;
    split::HistoryFilter filter;
    bool matches;
};

class HistoryFilterTest : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(HistoryFilterTest, KeepsThePairsEveryCriterionGivenHolds)
{
    const HistoryPair pair = MakePair(u"SPLIT042"_s, u"CASE12"_s, u"EACH"_s, QDate(2026, 3, 14));
    EXPECT_EQ(GetParam().filter.Matches(pair), GetParam().matches);
}

// References and product codes must match as a whole, whatever their case; a product may be the
// parent or the child; the day itself counts as since that day. An empty criterion is no
// condition, and one that fails is enough to drop the pair.
INSTANTIATE_TEST_SUITE_P(
    Filters, HistoryFilterTest,
    ::testing::Values(FilterCase{"Nothing", {}, true}, FilterCase{"Reference", {u"split042"_s, {}, {}}, true},
                      FilterCase{"AnotherReference", {u"SPLIT043"_s, {}, {}}, false},
                      FilterCase{"PartOfTheReference", {u"SPLIT04"_s, {}, {}}, false},
                      FilterCase{"Parent", {{}, u"case12"_s, {}}, true}, FilterCase{"Child", {{}, u"EACH"_s, {}}, true},
                      FilterCase{"PartOfACode", {{}, u"CASE"_s, {}}, false},
                      FilterCase{"SinceThatDay", {{}, {}, QDate(2026, 3, 14)}, true},
                      FilterCase{"SinceTheDayAfter", {{}, {}, QDate(2026, 3, 15)}, false},
                      FilterCase{"AllThree", {u"SPLIT042"_s, u"EACH"_s, QDate(2026, 1, 1)}, true},
                      FilterCase{"OneOfThreeFails", {u"SPLIT042"_s, u"OTHER"_s, QDate(2026, 1, 1)}, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Unlike the filter, this finds part of a reference or code. The text is trimmed first, so " case
// " finds CASE12, and an empty or blank text keeps every pair.
TEST(PairMatchesText, FindsTheTextInTheReferenceOrEitherCodeWhateverItsCase)
{
    const HistoryPair pair = MakePair(u"SPLIT042"_s, u"CASE12"_s, u"EACH"_s, QDate(2026, 3, 14));
    EXPECT_TRUE(split::PairMatchesText(pair, QString()));
    EXPECT_TRUE(split::PairMatchesText(pair, u"  "_s));
    EXPECT_TRUE(split::PairMatchesText(pair, u"042"_s));
    EXPECT_TRUE(split::PairMatchesText(pair, u" case "_s));
    EXPECT_TRUE(split::PairMatchesText(pair, u"ach"_s));
    EXPECT_FALSE(split::PairMatchesText(pair, u"BOX"_s));
    // A pair without its child's Adjustment In has no child code to match.
    EXPECT_FALSE(split::PairMatchesText(MakePair(u"SPLIT042"_s, u"CASE12"_s, QString(), {}), u"EACH"_s));
}

} // namespace
