// The recovery of interrupted split pairs from the command line: the recover command, and the recovery every posting
// command runs first.

#include "cli_testing.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "accounts/split_journal.h"
#include "addonlib/company_context.h"
#include "addonlib/company_lock.h"
#include "addonlib/settings.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

// Sets up the state an interrupted split leaves and reads the postings back, so each test can
// compare them before and after a command. A failed ASSERT inside leaveHalfAPair ends only that
// method and not the test that called it.
class CliRecoverTest : public CliTest
{
protected:
    void SetUp() override { createCompany(); }

    // What a program killed right after the Adjustment Out of SPLIT001 (1 of CASE12 into 12 of EACH) leaves: the
    // number stored, the pair recorded, the Adjustment Out posted.
    void leaveHalfAPair()
    {
        // The options are stored before any split is made.
        ASSERT_EQ(RunCommand(on({"options"})).code, 0);
        addonlib::CompanyContext company;
        company.DataPath = companyPath();
        // Marks number 1 as used, so the next split becomes SPLIT002 and doesn't share a reference
        // with the interrupted one.
        ASSERT_TRUE(addonlib::StoreOptionValue(company, addonlib::Option::SplitNumber, QStringLiteral("1")));
        // Describes both halves of the pair although only the first is posted below. One CASE12
        // holds 12 of EACH, hence the quantities 1 and 12.
        accounts::JournalRecord record;
        record.splitNumber = 1;
        record.reference = QStringLiteral("SPLIT001");
        record.parentCode = QStringLiteral("CASE12");
        record.parentQty = 1;
        record.outDetails = QStringLiteral("Split to create 12 EACH");
        record.childCode = QStringLiteral("EACH");
        record.childQty = 12;
        record.inDetails = QStringLiteral("Created by Splitting 1 CASE12");
        record.deriveCost = true;
        record.parentPrice = 6;
        record.openedAt = QDateTime::currentDateTimeUtc();
        accounts::SplitJournal::Open(companyPath(), accounts::SplitJournal::Mode::Create)->Add(record);

        accounts::CompanyStore store(companyPath());
        auto post = store.createWorkSpace(QString())->CreateStockPost();
        post->Header().SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("CASE12"));
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("CASE12"));
        // Type 2 is the Adjustment Out. The Adjustment In would be type 1, and its absence is what
        // makes the pair half done.
        item.SetValue(QStringLiteral("TYPE"), 2);
        item.SetValue(QStringLiteral("QUANTITY"), 1.0);
        // Reference and details come from the record, so the posting and the journal speak of the
        // same pair.
        item.SetValue(QStringLiteral("REFERENCE"), record.reference);
        item.SetValue(QStringLiteral("DETAILS"), record.outDetails);
        ASSERT_TRUE(post->Update());
    }

    // "type code reference" of every posting.
    QStringList postings() const
    {
        // The tests compare the whole list, so the order of the postings counts as well as their
        // content. The Adjustment Out made above reads "2 CASE12 SPLIT001".
        QStringList described;
        for (const testing_support::TranRow& row : testing_support::Transactions(companyPath()))
            described << QString::number(row.type) + u' ' + row.stockCode + u' ' + row.reference;
        return described;
    }
};

TEST_F(CliRecoverTest, WithNothingInterruptedTheRecoverySaysSo)
{
    // The sentence goes to stderr and stdout stays empty, so a script that reads stdout gets only
    // recovered pairs.
    const cli_testing::Run text = RunCommand(on({"recover"}));
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_TRUE(text.errText().contains(QStringLiteral("No interrupted splits were found."))) << text.err;
    EXPECT_TRUE(text.out.empty());

    // With --json an empty result is still a full object, with its count, its empty list and the
    // dry run flag.
    const cli_testing::Run json = RunCommand(on({"--json", "recover", "--dry-run"}));
    EXPECT_EQ(json.code, 0);
    const QJsonObject object = json.json().object();
    EXPECT_EQ(object.value(QStringLiteral("open")).toInt(), 0);
    EXPECT_EQ(object.value(QStringLiteral("pairs")).toArray(), QJsonArray());
    EXPECT_TRUE(object.value(QStringLiteral("dry_run")).toBool());
}

TEST_F(CliRecoverTest, RecoverListsWhatItWouldDoThenDoesIt)
{
    leaveHalfAPair();

    // The dry run names what it found and what it would do, but the pair stays open and the
    // Adjustment Out is still the only posting.
    const cli_testing::Run dry = RunCommand(on({"--json", "recover", "--dry-run"}));
    EXPECT_EQ(dry.code, 0) << dry.err;
    const QJsonArray planned = dry.json().object().value(QStringLiteral("pairs")).toArray();
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned[0].toObject().value(QStringLiteral("reference")).toString(), QStringLiteral("SPLIT001"));
    EXPECT_EQ(planned[0].toObject().value(QStringLiteral("found")).toString(), QStringLiteral("adjustment-out-only"));
    EXPECT_EQ(planned[0].toObject().value(QStringLiteral("action")).toString(), QStringLiteral("post-adjustment-in"));
    EXPECT_EQ(dry.json().object().value(QStringLiteral("open")).toInt(), 1);
    EXPECT_EQ(postings(), QStringList{QStringLiteral("2 CASE12 SPLIT001")});

    const cli_testing::Run done = RunCommand(on({"recover"}));
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(done.outText(),
              QStringLiteral("SPLIT001 (1 of CASE12 into 12 of EACH): the Adjustment Out had been posted without the "
                             "Adjustment In, which has now been posted.\n"));
    // The missing half is added under the old reference, and the Adjustment Out is neither
    // repeated nor reversed. The next check shows the 12 of EACH arriving once.
    EXPECT_EQ(postings(), (QStringList{QStringLiteral("2 CASE12 SPLIT001"), QStringLiteral("1 EACH SPLIT001")}));
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("EACH")), 12.0);

    // Recovery must also close the pair. If it stayed open, this run would find it again, so the
    // test checks both the message and that there are still two postings.
    const cli_testing::Run again = RunCommand(on({"recover"}));
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.errText().contains(QStringLiteral("No interrupted splits were found.")));
    EXPECT_EQ(postings().size(), 2);
}

TEST_F(CliRecoverTest, APostingCommandFinishesTheInterruptedPairFirstAndSaysSo)
{
    leaveHalfAPair();

    // The recovery is reported in two places: as text on stderr, and as an information message
    // inside the JSON. Stdout must hold nothing but that JSON, or it couldn't be parsed.
    const cli_testing::Run run = RunCommand(on({"--json", "split", "CASE12", "1"}));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("SPLIT001 (1 of CASE12 into 12 of EACH)"))) << run.err;
    const QJsonArray messages = run.json().object().value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("icon")).toString(), QStringLiteral("information"));
    EXPECT_TRUE(messages[0].toObject().value(QStringLiteral("text")).toString().contains(QStringLiteral("SPLIT001")));
    // The split itself takes the next number.
    EXPECT_EQ(postings(), (QStringList{QStringLiteral("2 CASE12 SPLIT001"), QStringLiteral("1 EACH SPLIT001"),
                                       QStringLiteral("2 CASE12 SPLIT002"), QStringLiteral("1 EACH SPLIT002")}));
}

TEST_F(CliRecoverTest, ARecoveryWhosePostingsAreRefusedExitsWithOne)
{
    leaveHalfAPair();
    // Both products are made inactive to close both ways out: EACH can't take the Adjustment In,
    // and CASE12 can't take the posting that would reverse the Adjustment Out.
    testing_support::SetStockField(companyPath(), QStringLiteral("EACH"), QStringLiteral("INACTIVE"),
                                   QStringLiteral("Y"));
    testing_support::SetStockField(companyPath(), QStringLiteral("CASE12"), QStringLiteral("INACTIVE"),
                                   QStringLiteral("Y"));

    const cli_testing::Run run = RunCommand(on({"recover"}));
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("could not be reversed"))) << run.err;
    // A pair that could be neither finished nor reversed stays open for a later recovery, and the
    // postings are as they were before the command.
    EXPECT_TRUE(run.errText().contains(QStringLiteral("1 left open"))) << run.err;
    EXPECT_EQ(postings(), QStringList{QStringLiteral("2 CASE12 SPLIT001")});
}

TEST_F(CliRecoverTest, AutoSplitSaysWhoElseIsRunningIt)
{
    // The lock belongs to this object, so it has to live until the command has run. The name given
    // here is the one the refusal must show.
    addonlib::CompanyLock running(companyPath(), addonlib::CompanyLock::Kind::AutoSplit, QStringLiteral("CLERK"));
    // No waiting is needed, since nothing else holds the lock on this new company.
    ASSERT_TRUE(running.lock(std::chrono::milliseconds(0)));
    // Gives Auto Split a shortage to fill. The empty list of postings at the end then shows that
    // the lock stopped it, and not that there was nothing to do.
    testing_support::SetStockField(companyPath(), QStringLiteral("EACH"), QStringLiteral("QTY_IN_STOCK"), -5.0);

    const cli_testing::Run run = RunCommand(on({"auto-split", "--yes"}));
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("Auto Split is already running on this company: "))) << run.err;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("user CLERK"))) << run.err;
    EXPECT_TRUE(postings().isEmpty());
}

} // namespace
