// The split journal around each pair and the recovery of interrupted pairs, on the real store.

#include "split_test_support.h"

#include "accounts/company_store.h"
#include "accounts/split_journal.h"
#include "addonlib/company_folder.h"
#include "split/split_engine.h"
#include "split/split_history.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace split_testing;
using accounts::JournalRecord;
using accounts::SplitJournal;
using split::RecoveredPair;
using split::RecoveryMode;
using split::SplitOutcome;

namespace {

// The quantities and codes in these texts belong to one pair, 2 of CASE12 into 24 of EACH.
// PairJournalTest compares the first two with the record the engine writes for a real split, so a
// change of wording or of either quantity has to be made here and in the engine's results alike.
const QString kOutDetails = u"Split to create 24 EACH"_s;
const QString kInDetails = u"Created by Splitting 2 CASE12"_s;
const QString kReverse = u"Reverse previous AO due to AI failing"_s;

class RecoveryTest : public SplitTestBase
{
protected:
    void SetUp() override
    {
        // The numbers hang together: 2 cases of 12 make the 24 of the records, and 2 x 6.00 over
        // 24 gives the unit cost of 0.5 expected later. That differs from the 0.75 EACH starts
        // with, so a cost that was not derived shows up.
        testing_support::StockRow parent = Stock(u"CASE12"_s, 10, 6.00);
        parent.custom1 = u"12 x EACH"_s;
        MakeCompany({parent, Stock(u"EACH"_s, 3, 0.75)});
        // PairJournalTest expects deriveCost in the record of a real split, which depends on this
        // option.
        company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    }

    // The record of SPLIT007, 2 of CASE12 into 24 of EACH, as the engine writes it before the Adjustment Out.
    qint64 Record(bool inRefused = false, const QString& file = {}, const QDateTime& openedAt = {})
    {
        JournalRecord record;
        record.splitNumber = 7;
        record.reference = u"SPLIT007"_s;
        record.parentCode = u"CASE12"_s;
        record.parentQty = 2;
        record.outDetails = kOutDetails;
        record.childCode = u"EACH"_s;
        record.childQty = 24;
        record.inDetails = kInDetails;
        record.deriveCost = true;
        record.parentPrice = 6.0;
        record.openedAt = openedAt.isValid() ? openedAt : QDateTime::currentDateTimeUtc();
        record.inRefused = inRefused;
        if (!file.isEmpty())
            return SplitJournal::OpenFile(file, SplitJournal::Mode::Create)->Add(record);
        return SplitJournal::Open(companyFolder(), SplitJournal::Mode::Create)->Add(record);
    }

    // A posting of the pair, as another program would have sent it.
    void Post(const QString& code, int type, double quantity, const QString& details,
              const QString& reference = u"SPLIT007"_s)
    {
        accounts::CompanyStore store(companyFolder());
        auto post = store.createWorkSpace(QString())->CreateStockPost();
        post->Header().SetValue(u"STOCK_CODE"_s, code);
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(u"STOCK_CODE"_s, code);
        item.SetValue(u"TYPE"_s, type);
        item.SetValue(u"QUANTITY"_s, quantity);
        item.SetValue(u"REFERENCE"_s, reference);
        item.SetValue(u"DETAILS"_s, details);
        // Type 1 brings stock in and type 2 takes it out; only the incoming kind is given a cost.
        // The 1.0 is deliberately unlike the derived 0.5, so a row made here cannot pass for one
        // the recovery posted.
        if (type == 1)
            item.SetValue(u"COST_PRICE"_s, 1.0);
        // A failed assertion leaves only this helper, not the calling test, which runs on and then
        // fails at its own checks as well.
        ASSERT_TRUE(post->Update()) << post->LastError().toStdString();
    }

    // Reads the journal afresh through a separate object, so the tests see what was stored and not
    // what the engine remembers. No journal and a journal without open records both come back as
    // an empty list.
    std::vector<JournalRecord> OpenRecords() const
    {
        std::unique_ptr<SplitJournal> journal = SplitJournal::Open(companyFolder(), SplitJournal::Mode::ReadOnly);
        return journal ? journal->OpenRecords() : std::vector<JournalRecord>{};
    }

    split::RecoveryResult Recover(RecoveryMode mode = RecoveryMode::Run)
    {
        return engine.RecoverInterruptedPairs(mode);
    }

    // Declared before the engine because members are built in this order and destroyed in reverse:
    // the reporter has to exist when the engine is given it and to outlive it.
    RecordingReporter reporter;
    // Built before SetUp runs, so the engine has to see what SetUp puts into the company
    // afterwards, the cost option included.
    split::SplitEngine engine{company, reporter};
};

// What the data holds when the recovery starts. The Adjustment Out is the first posting of a pair,
// so there is no state with an Adjustment In or a reversal alone.
enum class Posted { Nothing, Out, OutAndIn, OutAndReversal };

// The cases fill this by position, and three flags stand side by side, so a field added or moved
// here means going through every case below.
struct StateCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Posted posted;
    bool inRefused;      // the record says the Adjustment In was refused
    bool childInactive;  // the accounts data refuses the Adjustment In now
    bool parentInactive; // ... and the reversal
    // The state before the recovery acts, while action is what it then did: a missing Adjustment
    // In is found as OutOnly and ends as PostedIn.
    RecoveredPair::Found found;
    RecoveredPair::Action action;
    bool closed;
    std::vector<QString> postedAfter; // "type code details" of every posting after the recovery
    // CASE12 goes from 10 to 8 with the Adjustment Out and back to 10 with a reversal; EACH goes
    // from 3 to 27 with the Adjustment In.
    double caseLevel;
    double eachLevel;
};

class RecoveryStateTest : public RecoveryTest, public ::testing::WithParamInterface<StateCase>
{
};

// Leaves out quantity, reference and cost. The test checks the reference row by row, the
// quantities through the stock levels and the cost where the recovery posted the Adjustment In.
QString Describe(const testing_support::TranRow& row)
{
    return QString::number(row.type) + u' ' + row.stockCode + u' ' + row.details;
}

const QString kOutRow = u"2 CASE12 "_s + kOutDetails;
const QString kInRow = u"1 EACH "_s + kInDetails;
const QString kReversalRow = u"1 CASE12 "_s + kReverse;

TEST_P(RecoveryStateTest, ThePairIsFinishedAsItsPostingsSayAndOnlyOnce)
{
    const StateCase& c = GetParam();
    // The record comes first, as in a real split; postings older than it would be taken for
    // another pair's.
    Record(c.inRefused);
    if (c.posted != Posted::Nothing)
        Post(u"CASE12"_s, 2, 2, kOutDetails);
    if (c.posted == Posted::OutAndIn)
        Post(u"EACH"_s, 1, 24, kInDetails);
    if (c.posted == Posted::OutAndReversal)
        Post(u"CASE12"_s, 1, 2, kReverse);
    // The products are made inactive only after the set-up postings, since the data would
    // otherwise refuse those too.
    if (c.childInactive)
        testing_support::SetStockField(companyFolder(), u"EACH"_s, u"INACTIVE"_s, u"Y"_s);
    if (c.parentInactive)
        testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"INACTIVE"_s, u"Y"_s);

    const split::RecoveryResult result = Recover();

    ASSERT_EQ(result.pairs.size(), 1u);
    const RecoveredPair& pair = result.pairs[0];
    EXPECT_EQ(pair.record.reference, u"SPLIT007"_s);
    EXPECT_EQ(pair.found, c.found);
    EXPECT_EQ(pair.action, c.action);
    EXPECT_EQ(pair.closed, c.closed);
    // In these cases a refused reversal is the only thing that leaves a pair open, so leftOpen and
    // refused both follow from closed. A refusal is an answer from the data and does not count as
    // a fault.
    EXPECT_EQ(result.leftOpen, c.closed ? 0 : 1);
    EXPECT_EQ(result.refused, !c.closed);
    EXPECT_FALSE(result.fault);

    const std::vector<testing_support::TranRow> rows = Trans();
    std::vector<QString> described;
    for (const testing_support::TranRow& row : rows) {
        described.push_back(Describe(row));
        EXPECT_EQ(row.reference, u"SPLIT007"_s);
    }
    EXPECT_EQ(described, c.postedAfter);
    if (c.action == RecoveredPair::Action::PostedIn) {
        EXPECT_EQ(rows.back().costPrice, 0.5); // 2 x 6.00 over 24, as the pair would have posted it
    }
    EXPECT_EQ(Level(u"CASE12"_s), c.caseLevel);
    EXPECT_EQ(Level(u"EACH"_s), c.eachLevel);

    // The user is told what was found and done, in one message.
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_TRUE(reporter.messages[0].text.contains(pair.text)) << reporter.messages[0].text.toStdString();
    EXPECT_TRUE(pair.text.startsWith(u"SPLIT007 (2 of CASE12 into 24 of EACH): "_s)) << pair.text.toStdString();
    EXPECT_EQ(reporter.messages[0].icon,
              c.closed ? addonlib::MessageIcon::Information : addonlib::MessageIcon::Critical);
    EXPECT_TRUE(reporter.busyBalanced());
    EXPECT_FALSE(company.Connected());

    const std::vector<JournalRecord> open = OpenRecords();
    ASSERT_EQ(open.size(), c.closed ? 0u : 1u);
    // The case that stays open starts with inRefused false, so finding it true shows that the
    // recovery stored the refusal it met.
    if (!c.closed) {
        EXPECT_TRUE(open[0].inRefused); // the next recovery only tries the reversal
    }

    // Resolving again never posts twice.
    RecordingReporter again;
    // A new engine knows nothing of the first run, so only the journal and the postings can keep
    // it from posting again. In the open case the products are still inactive and the reversal is
    // refused once more.
    split::SplitEngine second(company, again);
    second.RecoverInterruptedPairs(RecoveryMode::Run);
    EXPECT_EQ(Trans().size(), rows.size());
    if (c.closed) {
        EXPECT_TRUE(again.messages.empty());
    }
}

// In AdjustmentInMissingAndRefused the recovery finds only the Adjustment Out, tries the
// Adjustment In, is refused because EACH is inactive, and puts the 2 cases back, so CASE12 ends at
// 10 and EACH stays at 3. With CASE12 inactive too, the reversal fails as well and CASE12 stays at
// 8.
INSTANTIATE_TEST_SUITE_P(
    States, RecoveryStateTest,
    ::testing::Values(StateCase{"NothingPosted",
                                Posted::Nothing,
                                false,
                                false,
                                false,
                                RecoveredPair::Found::NothingPosted,
                                RecoveredPair::Action::None,
                                true,
                                {},
                                10,
                                3},
                      StateCase{"AdjustmentInMissing",
                                Posted::Out,
                                false,
                                false,
                                false,
                                RecoveredPair::Found::OutOnly,
                                RecoveredPair::Action::PostedIn,
                                true,
                                {kOutRow, kInRow},
                                8,
                                27},
                      StateCase{"AdjustmentInMissingAndRefused",
                                Posted::Out,
                                false,
                                true,
                                false,
                                RecoveredPair::Found::OutOnly,
                                RecoveredPair::Action::PostedReversal,
                                true,
                                {kOutRow, kReversalRow},
                                10,
                                3},
                      // Once refused, the Adjustment In is not tried again, even where it would now be taken.
                      StateCase{"ReversalMissingAfterARefusal",
                                Posted::Out,
                                true,
                                false,
                                false,
                                RecoveredPair::Found::OutOnly,
                                RecoveredPair::Action::PostedReversal,
                                true,
                                {kOutRow, kReversalRow},
                                10,
                                3},
                      StateCase{"BothPosted",
                                Posted::OutAndIn,
                                false,
                                false,
                                false,
                                RecoveredPair::Found::Complete,
                                RecoveredPair::Action::None,
                                true,
                                {kOutRow, kInRow},
                                8,
                                27},
                      StateCase{"AlreadyReversed",
                                Posted::OutAndReversal,
                                true,
                                false,
                                false,
                                RecoveredPair::Found::Reversed,
                                RecoveredPair::Action::None,
                                true,
                                {kOutRow, kReversalRow},
                                10,
                                3},
                      StateCase{"ReversalRefusedStaysOpen",
                                Posted::Out,
                                false,
                                true,
                                true,
                                RecoveredPair::Found::OutOnly,
                                RecoveredPair::Action::ReversalRefused,
                                false,
                                {kOutRow},
                                8,
                                3}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(RecoveryTest, AnOlderPairUnderTheSameReferenceIsNotTakenForThisOne)
{
    // SPLIT007 of the last round of references, with the very same products and texts.
    Post(u"CASE12"_s, 2, 2, kOutDetails);
    Post(u"EACH"_s, 1, 24, kInDetails);
    // Puts a clear gap between the older postings and the record's opening time. With equal times
    // the older Adjustment In could count for this pair, which would then look complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Record();
    // This round's Adjustment Out went through; its Adjustment In is missing.
    Post(u"CASE12"_s, 2, 2, kOutDetails);

    const split::RecoveryResult result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].found, RecoveredPair::Found::OutOnly);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedIn);
    EXPECT_EQ(Trans().size(), 4u);
    // Two Adjustments In of 24, the older one and the recovered one, on top of the 3 in stock: 51.
    EXPECT_EQ(Level(u"EACH"_s), 3.0 + 48);
}

TEST_F(RecoveryTest, ADryRunSaysWhatItWouldDoAndChangesNothing)
{
    Record();
    Post(u"CASE12"_s, 2, 2, kOutDetails);
    // Created after the set-up posting, so the count covers only what the recovery tries.
    ScopedInjection watch;

    const split::RecoveryResult result = Recover(RecoveryMode::DryRun);

    ASSERT_EQ(result.pairs.size(), 1u);
    // A dry run reports the action a real run would take, so action alone does not prove a
    // posting; the wording, the update count and the open record tell the two apart.
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedIn);
    EXPECT_TRUE(result.pairs[0].text.contains(u"would be posted"_s)) << result.pairs[0].text.toStdString();
    EXPECT_EQ(result.leftOpen, 1);
    EXPECT_EQ(watch->updates, 0);
    EXPECT_EQ(Trans().size(), 1u);
    EXPECT_EQ(OpenRecords().size(), 1u);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_TRUE(reporter.messages[0].text.contains(u"Nothing has been posted"_s));
}

TEST_F(RecoveryTest, WithoutAJournalOrHalfPairNothingIsPostedOrTold)
{
    ScopedInjection watch;
    for (const RecoveryMode mode : {RecoveryMode::DryRun, RecoveryMode::Run, RecoveryMode::Run}) {
        const split::RecoveryResult result = Recover(mode);
        EXPECT_TRUE(result.pairs.empty());
        EXPECT_FALSE(result.fault);
        EXPECT_TRUE(result.journalProblem.isEmpty()) << result.journalProblem.toStdString();
    }
    EXPECT_EQ(watch->updates, 0);
    EXPECT_TRUE(reporter.messages.empty());
    // Made by the first recovery that may write, so that one missing later is known to have been removed.
    EXPECT_TRUE(QFileInfo::exists(SplitJournal::FilePath(companyFolder())));
}

// A recovery asked to leave its connection open hands it on only when it found nothing; the connection then reads
// the data as it stands, not as it stood inside the recovery.
TEST_F(RecoveryTest, OnlyARecoveryThatFindsNothingHandsItsConnectionOn)
{
    std::unique_ptr<accounts::Connection> leftOpen;
    const split::RecoveryResult nothing = engine.RecoverInterruptedPairs(RecoveryMode::Run, &leftOpen);
    EXPECT_TRUE(nothing.pairs.empty());
    ASSERT_NE(leftOpen, nullptr);
    EXPECT_TRUE(company.Connected());
    EXPECT_EQ(reporter.lastStatus(3), QString()); // the panel shows no user between the recovery and the load
    Post(u"CASE12"_s, 2, 1, u"Sold"_s, u"INV1"_s);
    const std::unique_ptr<accounts::StockRecord> record = leftOpen->workSpace().CreateStockRecord();
    record->SetValue(u"STOCK_CODE"_s, u"CASE12"_s);
    ASSERT_TRUE(record->Find(false));
    EXPECT_EQ(record->Value(u"QTY_IN_STOCK"_s).toDouble(), 9.0);
    leftOpen.reset();
    EXPECT_FALSE(company.Connected());

    Record();
    Post(u"CASE12"_s, 2, 2, kOutDetails);
    const split::RecoveryResult finished = engine.RecoverInterruptedPairs(RecoveryMode::Run, &leftOpen);
    ASSERT_EQ(finished.pairs.size(), 1u);
    EXPECT_EQ(leftOpen, nullptr);
    EXPECT_FALSE(company.Connected());
}

// Half pairs that no journal tells of (lost with a computer, or kept by another user's): their Adjustment Out says
// what the pair was, and the cost rule and the price it went out at say what its Adjustment In costs.
struct PostingsCase
{
    const char* name;
    std::vector<std::pair<QString, int>> before; // "code details" and type of the postings before the half pair
    QString code;                                // the half pair's Adjustment Out
    double quantity;
    QString details;
    QString reference;
    RecoveredPair::Action action;
    QString posted; // "type code details" of what the recovery posted
    double costPrice;
};

class HalfPairFromPostingsTest : public RecoveryTest, public ::testing::WithParamInterface<PostingsCase>
{
};

QString TodayText()
{
    return split::AccountsDateText(QDate::currentDate());
}

TEST_P(HalfPairFromPostingsTest, IsFinishedOnceAsItsAdjustmentOutSays)
{
    const PostingsCase& c = GetParam();
    for (const auto& [codeAndDetails, type] : c.before) {
        const QString code = codeAndDetails.section(u' ', 0, 0);
        const QString details = codeAndDetails.section(u' ', 1);
        const double quantity = code == u"CASE12"_s ? 2 : 24;
        Post(code, type, quantity, details, u"SPLIT001"_s);
    }
    Post(c.code, 2, c.quantity, c.details, c.reference);
    const size_t before = Trans().size();

    split::RecoveryResult result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u) << result.faultText.toStdString();
    EXPECT_EQ(result.pairs[0].found, RecoveredPair::Found::OutOnly);
    EXPECT_EQ(result.pairs[0].action, c.action) << result.pairs[0].text.toStdString();
    EXPECT_FALSE(result.fault) << result.faultText.toStdString();
    EXPECT_EQ(result.leftOpen, 0);
    const std::vector<testing_support::TranRow> rows = Trans();
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_EQ(Describe(rows.back()), c.posted);
    EXPECT_EQ(rows.back().reference, c.reference);
    EXPECT_DOUBLE_EQ(rows.back().costPrice.value_or(-1), c.costPrice);

    // Once: the pair has ended, whoever looks next.
    result = Recover();
    EXPECT_TRUE(result.pairs.empty());
    EXPECT_EQ(Trans().size(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, HalfPairFromPostingsTest,
    ::testing::Values(
        // The cost derived (option 7) from the 6.00 the two cases went out at, over 24 units.
        PostingsCase{"ASplit",
                     {},
                     u"CASE12"_s,
                     2,
                     kOutDetails,
                     u"SPLIT007"_s,
                     RecoveredPair::Action::PostedIn,
                     u"1 EACH Created by Splitting 2 CASE12"_s,
                     0.5},
        // An undo brings back the pair its details name, at the price that pair's parent went out at.
        PostingsCase{"AnUndo",
                     {{u"CASE12 "_s + kOutDetails, 2}, {u"EACH "_s + kInDetails, 1}},
                     u"EACH"_s,
                     24,
                     u"Undo of SPLIT001 "_s + TodayText() + u" pair 1"_s,
                     u"SPLIT002"_s,
                     RecoveredPair::Action::PostedIn,
                     u"1 CASE12 Undo of SPLIT001 "_s + TodayText() + u" pair 1"_s,
                     6.0},
        // Undos of earlier versions name their pair by its reference and date.
        PostingsCase{"AnUndoOfAnEarlierVersion",
                     {{u"CASE12 "_s + kOutDetails, 2}, {u"EACH "_s + kInDetails, 1}},
                     u"EACH"_s,
                     24,
                     u"Undo of SPLIT001 "_s + TodayText(),
                     u"SPLIT002"_s,
                     RecoveredPair::Action::PostedIn,
                     u"1 CASE12 Undo of SPLIT001 "_s + TodayText(),
                     6.0},
        // Details that do not name the child leave the reversal, which loses nothing.
        PostingsCase{"DetailsThatDoNotNameTheChild",
                     {},
                     u"CASE12"_s,
                     2,
                     u"Split to create "_s,
                     u"SPLIT007"_s,
                     RecoveredPair::Action::PostedReversal,
                     u"1 CASE12 "_s + kReverse,
                     6.0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(RecoveryTest, AClockSetBackNeitherHidesNorClosesAPair)
{
    // The record says a day later than its Adjustment Out, as a clock set back between the two leaves it.
    Record(false, {}, QDateTime::currentDateTimeUtc().addDays(1));
    Post(u"CASE12"_s, 2, 2, kOutDetails);
    const split::RecoveryResult result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedIn);
    EXPECT_EQ(Level(u"EACH"_s), 3.0 + 24);
    EXPECT_TRUE(OpenRecords().empty());
}

TEST_F(RecoveryTest, ARecordOfTheJournalEarlierVersionsKeptPerUserIsStillUsed)
{
    // The record's cost rule (derived) is the one of the user who split, whatever this user's option says.
    company.OptionValues[addonlib::Option::CalculateCost] = u"N"_s;
    const QString legacy = SplitJournal::LegacyFilePath(companyFolder());
    Record(false, legacy);
    Post(u"CASE12"_s, 2, 2, kOutDetails);
    const split::RecoveryResult result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedIn);
    EXPECT_DOUBLE_EQ(Trans().back().costPrice.value_or(-1), 0.5);
    EXPECT_TRUE(SplitJournal::OpenFile(legacy, SplitJournal::Mode::ReadOnly)->OpenRecords().empty());
}

TEST_F(RecoveryTest, TheSearchStartsAfterTheCheckpointOnlyWhenItIsThisDatas)
{
    Post(u"CASE12"_s, 2, 2, kOutDetails);
    // A checkpoint past the half pair that names a posting this data does not hold (another company's, or this one's
    // before a backup was restored) counts for nothing.
    addonlib::StorePostingsCheckpoint(companyFolder(), {1, u"2001-01-01T00:00:00.000Z"_s});
    split::RecoveryResult result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedIn);

    // A pair that cannot be finished now keeps the checkpoint before it, and is finished once it can be.
    Post(u"EACH"_s, 1, 1, u"Someone else's posting"_s, QString());
    Post(u"CASE12"_s, 2, 2, kOutDetails, u"SPLIT008"_s);
    testing_support::SetStockField(companyFolder(), u"EACH"_s, u"INACTIVE"_s, u"Y"_s);
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"INACTIVE"_s, u"Y"_s);
    addonlib::StorePostingsCheckpoint(companyFolder(), {1, u"2001-01-01T00:00:00.000Z"_s});
    result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::ReversalRefused);
    EXPECT_EQ(result.leftOpen, 1);
    // Kept before the open pair, and never the checkpoint of other data it met.
    const std::optional<addonlib::PostingsCheckpoint> kept = addonlib::ReadPostingsCheckpoint(companyFolder());
    ASSERT_TRUE(kept.has_value());
    EXPECT_NE(kept->postedAt, u"2001-01-01T00:00:00.000Z"_s);
    EXPECT_LT(kept->tranNumber, Trans().back().tranNumber);
    EXPECT_EQ(Recover().pairs.size(), 1u);
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"INACTIVE"_s, u"N"_s);
    result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedReversal);
    EXPECT_TRUE(Recover().pairs.empty());
}

// What the journal holds once a split has ended, however it ended: only a pair the recovery may still have to
// finish keeps its record.
struct JournalCase
{
    const char* name;
    // The reversal is the 3rd, so {2} lets it through and {2, 3} refuses it as well.
    std::set<int> refuse;   // postings refused: the Adjustment Out is the 1st, the Adjustment In the 2nd
    std::set<int> throwing; // postings that fail with a fault
    SplitOutcome outcome;
    size_t open;
    // Compared only when a record is left open; with open at 0 the value has no effect.
    bool inRefused;
};

class PairJournalTest : public RecoveryTest, public ::testing::WithParamInterface<JournalCase>
{
};

TEST_P(PairJournalTest, ARecordStaysOnlyWhileThePairMayBeHalfPosted)
{
    const JournalCase& c = GetParam();
    ScopedInjection watch;
    watch->refuseUpdates = c.refuse;
    watch->throwUpdates = c.throwing;
    EXPECT_EQ(SplitOf(engine, kCaseRow, u"2"_s, u"24"_s, 1).outcome, c.outcome);
    const std::vector<JournalRecord> open = OpenRecords();
    ASSERT_EQ(open.size(), c.open);
    if (!open.empty()) {
        const JournalRecord& record = open[0];
        EXPECT_EQ(record.reference, u"SPLIT001"_s);
        EXPECT_EQ(record.parentCode, u"CASE12"_s);
        EXPECT_EQ(record.parentQty, 2);
        EXPECT_EQ(record.outDetails, kOutDetails);
        EXPECT_EQ(record.childCode, u"EACH"_s);
        EXPECT_EQ(record.childQty, 24);
        EXPECT_EQ(record.inDetails, kInDetails);
        EXPECT_TRUE(record.deriveCost);
        EXPECT_EQ(record.parentPrice, 6.0);
        EXPECT_EQ(record.pid, QCoreApplication::applicationPid());
        EXPECT_FALSE(record.program.isEmpty());
        EXPECT_EQ(record.inRefused, c.inRefused);
    }
}

// When the Adjustment Out is refused, or the Adjustment In is refused and reversed, stock is as it
// was and the record goes. The outcome is still AdjustmentInFailed after a successful reversal, so
// the outcome alone does not say whether a record remains.
INSTANTIATE_TEST_SUITE_P(
    Endings, PairJournalTest,
    ::testing::Values(JournalCase{"Done", {}, {}, SplitOutcome::Done, 0, false},
                      JournalCase{"AdjustmentOutRefused", {1}, {}, SplitOutcome::AdjustmentOutFailed, 0, false},
                      // A fault may have struck after the package took the posting: only the data can tell.
                      JournalCase{"AdjustmentOutFault", {}, {1}, SplitOutcome::AdjustmentOutFailed, 1, false},
                      JournalCase{"Reversed", {2}, {}, SplitOutcome::AdjustmentInFailed, 0, false},
                      JournalCase{"ReversalRefused", {2, 3}, {}, SplitOutcome::ReversalFailed, 1, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A split, an undo and an Auto Split run move the checkpoint on past their own pairs and every other pair that has
// ended, so a long session leaves the next recovery little to read; never past a pair that has not ended.
TEST_F(RecoveryTest, ThePairsOfASessionMoveTheCheckpointOnUpToAPairThatHasNotEnded)
{
    const auto checkpoint = [&] { return addonlib::ReadPostingsCheckpoint(companyFolder()).value().tranNumber; };
    ASSERT_TRUE(Recover().pairs.empty());
    ASSERT_EQ(engine.ManualSplit(RequestFor(kCaseRow, u"1"_s), 2).outcome, SplitOutcome::Done);
    EXPECT_EQ(checkpoint(), Trans().back().tranNumber);
    ASSERT_EQ(engine.UndoSplit(Trans().back().tranNumber - 1).outcome, SplitOutcome::Done);
    EXPECT_EQ(checkpoint(), Trans().back().tranNumber);

    // Another program's pair between its two postings, or cut short: the checkpoint stays before it.
    const qint64 before = checkpoint();
    Post(u"CASE12"_s, 2, 2, kOutDetails, u"SPLIT050"_s);
    const qint64 halfPair = Trans().back().tranNumber;
    ASSERT_EQ(engine.ManualSplit(RequestFor(kCaseRow, u"1"_s), 2).outcome, SplitOutcome::Done);
    EXPECT_EQ(checkpoint(), before);
    testing_support::SetStockField(companyFolder(), u"EACH"_s, u"QTY_IN_STOCK"_s, -5.0);
    const std::vector<catalogue::ProductRow> table = Table({TableRow(u"CASE12"_s, u"12"_s, u"EACH"_s)});
    StoreSplitTexts(table);
    ASSERT_EQ(engine.AutoSplitRun(table, 1).count, 1);
    EXPECT_EQ(checkpoint(), before);

    // The recovery still finds it, finishes it, and the next pair's end moves the checkpoint past everything.
    const split::RecoveryResult result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].record.reference, u"SPLIT050"_s);
    EXPECT_GT(checkpoint(), halfPair);
    testing_support::SetStockField(companyFolder(), u"EACH"_s, u"QTY_IN_STOCK"_s, -5.0);
    ASSERT_EQ(engine.AutoSplitRun(table, 1).count, 1);
    EXPECT_EQ(checkpoint(), Trans().back().tranNumber);
}

TEST_F(RecoveryTest, APairThatCannotBeRecordedIsNotPosted)
{
    ASSERT_TRUE(QDir().mkpath(SplitJournal::FilePath(companyFolder())));
    const split::SplitResult result = SplitOf(engine, kCaseRow, u"2"_s, u"24"_s, 1);
    EXPECT_FALSE(result.logRow.has_value());
    EXPECT_EQ(result.outcome, SplitOutcome::Error);
    EXPECT_TRUE(Trans().empty());
    ASSERT_EQ(reporter.splitErrors().size(), 1u);
    EXPECT_TRUE(reporter.splitErrors()[0].text.startsWith(
        u"ERROR - Stock Split Failed\r\n\r\nThe split could not be recorded before its postings, so nothing was "
        u"posted. The split journal"_s))
        << reporter.splitErrors()[0].text.toStdString();
}

} // namespace
