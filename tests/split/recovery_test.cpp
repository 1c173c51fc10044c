// The split journal around each pair and the recovery of interrupted pairs, on the real store.

#include "split_test_support.h"

#include "accounts/company_store.h"
#include "accounts/split_journal.h"
#include "split/split_engine.h"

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

const QString kOutDetails = u"Split to create 24 EACH"_s;
const QString kInDetails = u"Created by Splitting 2 CASE12"_s;
const QString kReverse = u"Reverse previous AO due to AI failing"_s;

class RecoveryTest : public SplitTestBase
{
protected:
    void SetUp() override
    {
        testing_support::StockRow parent = Stock(u"CASE12"_s, 10, 6.00);
        parent.custom1 = u"12 x EACH"_s;
        MakeCompany({parent, Stock(u"EACH"_s, 3, 0.75)});
        company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    }

    // The record of SPLIT007, 2 of CASE12 into 24 of EACH, as the engine writes it before the Adjustment Out.
    qint64 Record(bool inRefused = false)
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
        record.openedAt = QDateTime::currentDateTimeUtc();
        record.inRefused = inRefused;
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
        if (type == 1)
            item.SetValue(u"COST_PRICE"_s, 1.0);
        ASSERT_TRUE(post->Update()) << post->LastError().toStdString();
    }

    std::vector<JournalRecord> OpenRecords() const
    {
        std::unique_ptr<SplitJournal> journal = SplitJournal::Open(companyFolder(), SplitJournal::Mode::ReadOnly);
        return journal ? journal->OpenRecords() : std::vector<JournalRecord>{};
    }

    split::RecoveryResult Recover(RecoveryMode mode = RecoveryMode::Run)
    {
        return engine.RecoverInterruptedPairs(mode);
    }

    RecordingReporter reporter;
    split::SplitEngine engine{company, reporter};
};

enum class Posted { Nothing, Out, OutAndIn, OutAndReversal };

struct StateCase
{
    const char* name;
    Posted posted;
    bool inRefused;      // the record says the Adjustment In was refused
    bool childInactive;  // the accounts data refuses the Adjustment In now
    bool parentInactive; // ... and the reversal
    RecoveredPair::Found found;
    RecoveredPair::Action action;
    bool closed;
    std::vector<QString> postedAfter; // "type code details" of every posting after the recovery
    double caseLevel;
    double eachLevel;
};

class RecoveryStateTest : public RecoveryTest, public ::testing::WithParamInterface<StateCase>
{
};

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
    Record(c.inRefused);
    if (c.posted != Posted::Nothing)
        Post(u"CASE12"_s, 2, 2, kOutDetails);
    if (c.posted == Posted::OutAndIn)
        Post(u"EACH"_s, 1, 24, kInDetails);
    if (c.posted == Posted::OutAndReversal)
        Post(u"CASE12"_s, 1, 2, kReverse);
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
    if (!c.closed) {
        EXPECT_TRUE(open[0].inRefused); // the next recovery only tries the reversal
    }

    // Resolving again never posts twice.
    RecordingReporter again;
    split::SplitEngine second(company, again);
    second.RecoverInterruptedPairs(RecoveryMode::Run);
    EXPECT_EQ(Trans().size(), rows.size());
    if (c.closed) {
        EXPECT_TRUE(again.messages.empty());
    }
}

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
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Record();
    // This round's Adjustment Out went through; its Adjustment In is missing.
    Post(u"CASE12"_s, 2, 2, kOutDetails);

    const split::RecoveryResult result = Recover();
    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].found, RecoveredPair::Found::OutOnly);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedIn);
    EXPECT_EQ(Trans().size(), 4u);
    EXPECT_EQ(Level(u"EACH"_s), 3.0 + 48);
}

TEST_F(RecoveryTest, ADryRunSaysWhatItWouldDoAndChangesNothing)
{
    Record();
    Post(u"CASE12"_s, 2, 2, kOutDetails);
    ScopedInjection watch;

    const split::RecoveryResult result = Recover(RecoveryMode::DryRun);

    ASSERT_EQ(result.pairs.size(), 1u);
    EXPECT_EQ(result.pairs[0].action, RecoveredPair::Action::PostedIn);
    EXPECT_TRUE(result.pairs[0].text.contains(u"would be posted"_s)) << result.pairs[0].text.toStdString();
    EXPECT_EQ(result.leftOpen, 1);
    EXPECT_EQ(watch->updates, 0);
    EXPECT_EQ(Trans().size(), 1u);
    EXPECT_EQ(OpenRecords().size(), 1u);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_TRUE(reporter.messages[0].text.contains(u"Nothing has been posted"_s));
}

TEST_F(RecoveryTest, WithoutAJournalNothingIsOpenedOrMade)
{
    ScopedInjection watch;
    for (const RecoveryMode mode : {RecoveryMode::DryRun, RecoveryMode::Run}) {
        const split::RecoveryResult result = Recover(mode);
        EXPECT_TRUE(result.pairs.empty());
        EXPECT_FALSE(result.fault);
    }
    EXPECT_EQ(watch->workSpaces, 0);
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_TRUE(reporter.events.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SplitJournal::FilePath(companyFolder())));
}

// What the journal holds once a split has ended, however it ended: only a pair the recovery may still have to
// finish keeps its record.
struct JournalCase
{
    const char* name;
    std::set<int> refuse;   // postings refused: the Adjustment Out is the 1st, the Adjustment In the 2nd
    std::set<int> throwing; // postings that fail with a fault
    SplitOutcome outcome;
    size_t open;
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

INSTANTIATE_TEST_SUITE_P(
    Endings, PairJournalTest,
    ::testing::Values(JournalCase{"Done", {}, {}, SplitOutcome::Done, 0, false},
                      JournalCase{"AdjustmentOutRefused", {1}, {}, SplitOutcome::AdjustmentOutFailed, 0, false},
                      // A fault may have struck after the package took the posting: only the data can tell.
                      JournalCase{"AdjustmentOutFault", {}, {1}, SplitOutcome::AdjustmentOutFailed, 1, false},
                      JournalCase{"Reversed", {2}, {}, SplitOutcome::AdjustmentInFailed, 0, false},
                      JournalCase{"ReversalRefused", {2, 3}, {}, SplitOutcome::ReversalFailed, 1, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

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
