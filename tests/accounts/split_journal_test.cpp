/*
 * Checks that split records written to a company's journal last until they are closed, by opening
 * the journal anew and comparing what it reads back. The fixture supplies a fresh environment, a
 * company folder and a fully filled sample record. Tests reach the journal through Open with one
 * of three modes, keep the id that Add returns, and pass that id to MarkInRefused or Close. Two
 * tests go around the class with SQLite directly, to build an older table layout or to take the
 * table away while a journal is open.
 */
#include "accounts/accounts_error.h"
#include "accounts/split_journal.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using accounts::JournalRecord;
using accounts::SplitJournal;

namespace {

class SplitJournalTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(company)); }

    // The values are fixed, including an opening time with milliseconds, so a record read back can
    // be compared whole with a freshly built one. The number is padded to three digits: 7 gives
    // SPLIT007. The id is left alone, as it is known only after Add.
    JournalRecord Record(qint32 number) const
    {
        JournalRecord record;
        record.splitNumber = number;
        record.reference = QStringLiteral("SPLIT%1").arg(number, 3, 10, QLatin1Char('0'));
        record.parentCode = QStringLiteral("CASE12");
        record.parentQty = 2;
        record.outDetails = QStringLiteral("Split to create 24 EACH");
        record.childCode = QStringLiteral("EACH");
        record.childQty = 24;
        record.inDetails = QStringLiteral("Created by Splitting 2 CASE12");
        record.deriveCost = true;
        record.parentPrice = 6.25;
        record.openedAt = QDateTime::fromString(QStringLiteral("2024-02-29T14:30:05.123Z"), Qt::ISODateWithMs);
        record.program = QStringLiteral("stocksplit-cli");
        record.userName = QStringLiteral("MANAGER");
        record.pid = 4711;
        record.host = QStringLiteral("office-pc");
        return record;
    }

    testing_support::TestEnvironment env;
    // Must stay declared after env, because members are initialised in declaration order and this
    // one calls env.path.
    const QString company = env.path(QStringLiteral("company"));
};

TEST_F(SplitJournalTest, ARecordStaysUntilItsPairIsClosedAcrossRestarts)
{
    // No journal is made just to look.
    EXPECT_EQ(SplitJournal::Open(company, SplitJournal::Mode::ExistingOnly), nullptr);
    EXPECT_EQ(SplitJournal::Open(company, SplitJournal::Mode::ReadOnly), nullptr);
    EXPECT_FALSE(QFileInfo::exists(SplitJournal::FilePath(company)));

    qint64 first = 0;
    qint64 second = 0;
    {
        // The inner block destroys this journal before the next Open, which stands in for a
        // program restart.
        std::unique_ptr<SplitJournal> journal = SplitJournal::Open(company, SplitJournal::Mode::Create);
        first = journal->Add(Record(7));
        JournalRecord withoutPrice = Record(8);
        withoutPrice.parentPrice.reset();
        second = journal->Add(withoutPrice);
        EXPECT_NE(first, second);
        journal->MarkInRefused(second);
    }

    std::unique_ptr<SplitJournal> reopened = SplitJournal::Open(company, SplitJournal::Mode::ExistingOnly);
    ASSERT_NE(reopened, nullptr);
    std::vector<JournalRecord> open = reopened->OpenRecords();
    ASSERT_EQ(open.size(), 2u);
    JournalRecord expected = Record(7);
    // Add hands the id back as its result, so the expected record needs it filled in before the
    // whole-record comparison.
    expected.id = first;
    EXPECT_EQ(open[0], expected);
    EXPECT_EQ(open[1].reference, QStringLiteral("SPLIT008"));
    EXPECT_FALSE(open[1].parentPrice.has_value());
    EXPECT_TRUE(open[1].inRefused);

    reopened->Close(first);
    open = reopened->OpenRecords();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, second);

    // A journal opened for reading shows the records and cannot change them.
    std::unique_ptr<SplitJournal> reader = SplitJournal::Open(company, SplitJournal::Mode::ReadOnly);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->OpenRecords().size(), 1u);
    // The refusal has to arrive as an AccountsError, so a different exception type would fail here
    // too.
    EXPECT_THROW(reader->Add(Record(9)), accounts::AccountsError);
    // Each company has its own.
    EXPECT_EQ(SplitJournal::Open(env.path(QStringLiteral("other")), SplitJournal::Mode::ExistingOnly), nullptr);
}

TEST_F(SplitJournalTest, RecordsLeftOpenStayWhileManyPairsComeAndGoAfterThem)
{
    // A long run records and closes a pair at a time, far more than the journal's log holds before it is copied into
    // the file and starts again; the few left open, and the last one still being posted, are never lost on the way,
    // also while another program reads the journal.
    std::unique_ptr<SplitJournal> journal = SplitJournal::Open(company, SplitJournal::Mode::Create);
    std::vector<qint64> leftOpen;
    std::unique_ptr<SplitJournal> reader;
    for (qint32 pair = 1; pair <= 600; ++pair) {
        // With pair no higher than 600 the remainder is the pair itself, so the last record
        // carries split number 600.
        const qint64 id = journal->Add(Record(pair % 999));
        // Multiples of 97 stay open and marked: 97, 194, 291, 388, 485 and 582. With pair 600,
        // left open but unmarked, seven records remain at the end.
        if (pair % 97 == 0) {
            journal->MarkInRefused(id);
            leftOpen.push_back(id);
        } else if (pair != 600) {
            journal->Close(id);
        } else {
            leftOpen.push_back(id);
        }
        if (pair == 300)
            reader = SplitJournal::Open(company, SplitJournal::Mode::ReadOnly);
        // The reader is opened once, at pair 300, and checked in that same pass and then every 50
        // pairs. It must see the writer's later changes without being reopened: 3 open records at
        // 300, 4 at 400, 7 at 600.
        if (reader && pair % 50 == 0) {
            EXPECT_EQ(reader->OpenRecords().size(), leftOpen.size());
        }
    }
    const auto ids = [](const std::vector<JournalRecord>& records) {
        std::vector<qint64> found;
        for (const JournalRecord& record : records)
            found.push_back(record.id);
        return found;
    };
    // Comparing the id lists also fixes the order: open records come back in the order they were
    // added.
    EXPECT_EQ(ids(journal->OpenRecords()), leftOpen);
    // Both connections are let go first, so the check below depends on what was stored and not on
    // a journal object still in memory.
    reader.reset();
    journal.reset();

    std::unique_ptr<SplitJournal> reopened = SplitJournal::Open(company, SplitJournal::Mode::ReadOnly);
    ASSERT_NE(reopened, nullptr);
    const std::vector<JournalRecord> open = reopened->OpenRecords();
    EXPECT_EQ(ids(open), leftOpen);
    ASSERT_FALSE(open.empty());
    // The first one left open is pair 97, which was marked as refused, so the mark has outlived
    // hundreds of later writes.
    EXPECT_TRUE(open.front().inRefused);
    EXPECT_EQ(open.back().splitNumber, 600);
}

TEST_F(SplitJournalTest, TheAdjustmentInsOwnCostPriceIsKept)
{
    JournalRecord undo = Record(9);
    undo.deriveCost = false;
    undo.parentPrice.reset();
    undo.inCostPrice = 6.25;
    // The temporary journal lives until the end of this statement, so the read below goes through
    // a new one.
    const qint64 id = SplitJournal::Open(company, SplitJournal::Mode::Create)->Add(undo);
    undo.id = id;
    const std::vector<JournalRecord> open = SplitJournal::Open(company, SplitJournal::Mode::ReadOnly)->OpenRecords();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], undo);
}

// A journal of the first version: records of an older program may still be open in it.
void MakeVersionOne(const QString& file)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA journal_mode = WAL");
    // This layout has no column for the adjustment in's own cost price, which is why such a record
    // must read back without one.
    db.exec(R"sql(CREATE TABLE open_pair(ID INTEGER PRIMARY KEY, SPLIT_NUMBER INTEGER NOT NULL, REFERENCE TEXT NOT NULL,
        PARENT_CODE TEXT NOT NULL, PARENT_QTY INTEGER NOT NULL, OUT_DETAILS TEXT NOT NULL, CHILD_CODE TEXT NOT NULL,
        CHILD_QTY INTEGER NOT NULL, IN_DETAILS TEXT NOT NULL, DERIVE_COST INTEGER NOT NULL, PARENT_PRICE REAL,
        OPENED_AT TEXT NOT NULL, PROGRAM TEXT NOT NULL DEFAULT '', USER_NAME TEXT NOT NULL DEFAULT '',
        PID INTEGER NOT NULL DEFAULT 0, HOST TEXT NOT NULL DEFAULT '', IN_REFUSED INTEGER NOT NULL DEFAULT 0))sql");
    // Columns not named here take their defaults, so the row has an empty program and user name,
    // pid 0 and no refused mark.
    db.exec("INSERT INTO open_pair(SPLIT_NUMBER, REFERENCE, PARENT_CODE, PARENT_QTY, OUT_DETAILS, CHILD_CODE, "
            "CHILD_QTY, IN_DETAILS, DERIVE_COST, PARENT_PRICE, OPENED_AT) VALUES (7, 'SPLIT007', 'CASE12', 2, "
            "'Split to create 24 EACH', 'EACH', 24, 'Created by Splitting 2 CASE12', 1, 6.25, "
            "'2024-02-29T14:30:05.123Z')");
    db.exec("PRAGMA user_version = 1");
}

TEST_F(SplitJournalTest, AJournalOfTheFirstVersionIsReadAsItIsAndKeepsItsRecordsWhenBroughtUpToDate)
{
    // SQLite creates a missing database file but not the folders above it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SplitJournal::FilePath(company)).absolutePath()));
    MakeVersionOne(SplitJournal::FilePath(company));

    // The read-only look comes before the open for writing, while the table still has its old
    // layout.
    const std::vector<JournalRecord> read = SplitJournal::Open(company, SplitJournal::Mode::ReadOnly)->OpenRecords();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].reference, QStringLiteral("SPLIT007"));
    EXPECT_FALSE(read[0].inCostPrice.has_value());

    std::unique_ptr<SplitJournal> journal = SplitJournal::Open(company, SplitJournal::Mode::ExistingOnly);
    JournalRecord undo = Record(8);
    // This price can be read back only if the table has gained a place for it; the old row must
    // come through the same change with its 6.25 intact.
    undo.inCostPrice = 1.5;
    journal->Add(undo);
    const std::vector<JournalRecord> open = journal->OpenRecords();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].reference, QStringLiteral("SPLIT007"));
    EXPECT_EQ(open[0].parentPrice, 6.25);
    EXPECT_EQ(open[1].inCostPrice, 1.5);
}

TEST_F(SplitJournalTest, AJournalThatCannotBeWrittenIsReportedByName)
{
    const QString file = SplitJournal::FilePath(company);
    // A folder where the journal belongs.
    ASSERT_TRUE(QDir().mkpath(file));
    // The failure line is reached only if Open returns; the message is then checked for the path
    // in the platform's own notation, as a user would see it.
    try {
        SplitJournal::Open(company, SplitJournal::Mode::Create);
        ADD_FAILURE() << "the journal opened";
    } catch (const accounts::AccountsError& error) {
        EXPECT_TRUE(error.text().contains(QDir::toNativeSeparators(file))) << error.text().toStdString();
    }
}

TEST_F(SplitJournalTest, AWriteThatFailsIsReportedByNameAndTheNextWriteWorks)
{
    std::unique_ptr<SplitJournal> journal = SplitJournal::Open(company, SplitJournal::Mode::Create);
    // Running Add and Close once before the table goes means that their later failures happen on
    // statements already used. Record 2 stays open as the target for the failing mark and close.
    journal->Close(journal->Add(Record(1)));
    const qint64 refused = journal->Add(Record(2));

    // The journal's table taken away under its kept statements (as a damaged or foreign file would be).
    SQLite::Database other(SplitJournal::FilePath(company).toStdString(), SQLite::OPEN_READWRITE);
    // Renaming keeps the rows, so record 2 is there again once the old name is restored.
    other.exec("ALTER TABLE open_pair RENAME TO put_aside");
    const std::vector<std::function<void()>> writes{
        [&] { journal->Add(Record(3)); }, [&] { journal->MarkInRefused(refused); }, [&] { journal->Close(refused); }};
    // Each write has its own try block, so one that goes wrong does not hide the result of the
    // others.
    for (const std::function<void()>& write : writes) {
        try {
            write();
            ADD_FAILURE() << "the write went through";
        } catch (const accounts::AccountsError& error) {
            EXPECT_TRUE(error.text().contains(QDir::toNativeSeparators(SplitJournal::FilePath(company))))
                << error.text().toStdString();
        } catch (const std::exception& error) {
            // A bare SQLite exception would land here, since SQLiteCpp derives its own from
            // std::runtime_error.
            ADD_FAILURE() << "not reported as the journal's fault: " << error.what();
        }
    }

    // Put back, the same journal object writes again.
    other.exec("ALTER TABLE put_aside RENAME TO open_pair");
    journal->MarkInRefused(refused);
    journal->Close(journal->Add(Record(4)));
    const std::vector<JournalRecord> open = journal->OpenRecords();
    // Only record 2 may remain: the failed Add of 3 left nothing behind, the failed Close did not
    // remove 2, and 4 was added and closed normally.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].splitNumber, 2);
    EXPECT_TRUE(open[0].inRefused);
}

} // namespace
