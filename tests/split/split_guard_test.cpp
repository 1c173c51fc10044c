// What keeps a split from posting on figures that are no longer true: the split numbers taken under their lock, the
// parent's split information read again, one Auto Split run per company, and the levels read again inside the
// posting lock.

#include "split_test_support.h"

#include "accounts/company_store.h"
#include "addonlib/company_folder.h"
#include "addonlib/company_lock.h"
#include "addonlib/settings.h"
#include "split/split_engine.h"
#include "split/split_numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;
using namespace split_testing;
using split::SplitOutcome;

namespace {

const QString kCase = u"CASE12 - Case of 12 widgets (12 x EACH)"_s;
const QString kEach = u"EACH - Single widget"_s;
// The product table's row behind those texts: the split posts against its codes.
const catalogue::ProductRow kCaseRow{kCase, u"12"_s, kEach, u"CASE12^CASE OF 12 WIDGETS"_s};

// Reads the option as stored instead of trusting the company object in memory, so a test sees what
// any SplitNumbers object wrote. The fallback text is no number, so a missing value can't pass for
// one.
QString StoredNumber(const addonlib::CompanyContext& company)
{
    return addonlib::ReadStoredOptionValue(company, addonlib::Option::SplitNumber, u"(none)"_s);
}

class SplitNumbersTest : public SplitTestBase
{
protected:
    // The stored number is the last one taken, not the next one free: with 41 stored here, the
    // first number handed out in these tests is 42.
    void SetUp() override
    {
        // Stored options are grouped under the company's data path, so the path has to be set
        // before the option below is stored.
        company.DataPath = companyFolder();
        ASSERT_TRUE(QDir().mkpath(companyFolder()));
        ASSERT_TRUE(addonlib::StoreOptionValue(company, addonlib::Option::SplitNumber, u"41"_s));
    }
};

TEST_F(SplitNumbersTest, ABlockIsStoredOnceAndWhatWasNotUsedIsGivenBack)
{
    split::SplitNumbers numbers(company);
    EXPECT_EQ(numbers.Next(), 42);
    // The whole block is stored before its first number is used, so a crash can only skip numbers.
    EXPECT_EQ(StoredNumber(company), u"49");
    // Served from the block already stored (42 to 49), so the stored number stays at 49 while 43
    // and 44 are used.
    EXPECT_EQ(numbers.Next(), 43);
    EXPECT_EQ(numbers.Next(), 44);
    // Puts the stored number back to the last one used, 44, which frees 45 to 49 for whoever asks
    // next.
    numbers.GiveBack();
    EXPECT_EQ(StoredNumber(company), u"44");
    // The company object in memory has to follow the store, or it would go on showing the end of
    // the block.
    EXPECT_EQ(company.OptionValues[addonlib::Option::SplitNumber], u"44");

    // The next block follows on, and a block given back unused leaves the number as it was.
    split::SplitNumbers later(company);
    // Eight numbers from 45 end exactly at 52, so the loop uses the block up without asking for
    // another.
    for (int expected = 45; expected <= 52; ++expected)
        EXPECT_EQ(later.Next(), expected);
    EXPECT_EQ(StoredNumber(company), u"52"); // the first block used up
    // Number 53 no longer fits the first block, so a block of sixteen, 53 to 68, is stored before
    // it is handed out.
    EXPECT_EQ(later.Next(), 53);
    EXPECT_EQ(StoredNumber(company), u"68"); // a second block, twice as large
    later.GiveBack();
    EXPECT_EQ(StoredNumber(company), u"53");
}

// The run's block is stored up to 49, so the manual split gets 50. The run may still use 43, which
// is its own, but giving back must see that the stored number is no longer 49 and leave it alone.
// Putting it back to 43 would hand out 50 a second time; the price is that 44 to 49 are skipped.
TEST_F(SplitNumbersTest, NumbersTakenMeanwhileByAnotherProgramKeepTheRestOfTheBlockUnused)
{
    split::SplitNumbers run(company);
    EXPECT_EQ(run.Next(), 42);
    split::SplitNumbers manual(company);
    EXPECT_EQ(manual.TakeOne(), 50);
    EXPECT_EQ(run.Next(), 43);
    run.GiveBack();
    EXPECT_EQ(StoredNumber(company), u"50");
}

TEST_F(SplitNumbersTest, ABlockWrapsFrom999To1)
{
    ASSERT_TRUE(addonlib::StoreOptionValue(company, addonlib::Option::SplitNumber, u"997"_s));
    split::SplitNumbers numbers(company);
    std::vector<qint32> taken;
    // A refused number is recorded as -1, which makes the comparison below fail with the whole
    // list shown.
    for (int i = 0; i < 4; ++i)
        taken.push_back(numbers.Next().value_or(-1));
    EXPECT_EQ(taken, (std::vector<qint32>{998, 999, 1, 2}));
    numbers.GiveBack();
    // After the wrap the last number used is lower than the one the test began with (2 against
    // 997), so giving back can't rely on numbers growing.
    EXPECT_EQ(StoredNumber(company), u"2");
}

TEST_F(SplitNumbersTest, ANumberThatCannotBeStoredIsNotHandedOut)
{
    // A folder where the settings file belongs: nobody can write it, the administrator neither.
    ASSERT_TRUE(QFile::remove(addonlib::SettingsFilePath()));
    ASSERT_TRUE(QDir().mkpath(addonlib::SettingsFilePath()));
    split::SplitNumbers numbers(company);
    EXPECT_FALSE(numbers.TakeOne().has_value());
    // The message has to name the file that could not be written, in the form the platform shows
    // paths, so the user knows where to look.
    EXPECT_TRUE(numbers.problem().contains(QDir::toNativeSeparators(addonlib::SettingsFilePath())))
        << numbers.problem().toStdString();
    // Taking a block follows the same rule as taking a single number: what can't be stored isn't
    // handed out.
    EXPECT_FALSE(numbers.Next().has_value());
}

// The number is the company's, kept beside its data, so another user's settings (or this user's, older) never bring
// back a number someone took; option 6 set by hand moves it on, never back.
TEST_F(SplitNumbersTest, TheNumberIsTheCompanysWhateverAUsersOption6Says)
{
    // Each call uses a fresh object, so nothing is carried over in memory and every number comes
    // from what was stored.
    EXPECT_EQ(split::SplitNumbers(company).TakeOne(), 42);
    // The path is written as hex because QSettings treats a slash in a key as the start of a
    // subgroup.
    const QString group = u"OptionValues/"_s + QString::fromLatin1(company.DataPath.toUtf8().toHex());
    // Writes the user's own settings behind the add-on's back. With an empty second argument the
    // number last taken stays as it was, so option 6 differs from it, and that difference is what
    // marks a change made by hand.
    const auto setOwn = [&](const QString& option6, const QString& taken) {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_s, u"Stock Split"_s);
        settings.setValue(group + u"/Option6"_s, option6);
        if (!taken.isEmpty())
            settings.setValue(group + u"/SplitNumberTaken"_s, taken);
        // Writes the values out now, so the next SplitNumbers object reads them and not the older
        // ones.
        settings.sync();
    };
    // As another user whose settings last took 10 sees it.
    setOwn(u"10"_s, u"10"_s);
    EXPECT_EQ(split::SplitNumbers(company).TakeOne(), 43);
    // The user's option 6, just set to 10, has been brought up to the company's number again.
    EXPECT_EQ(StoredNumber(company), u"43");
    // Set by hand further on: taken from there.
    setOwn(u"100"_s, {});
    EXPECT_EQ(split::SplitNumbers(company).TakeOne(), 101);
    // Set by hand back: the company's number goes on.
    setOwn(u"5"_s, {});
    // The company stands at 101 here, so a 5 set by hand is behind it and is passed over;
    // following it would hand out 6 to 101 again.
    EXPECT_EQ(split::SplitNumbers(company).TakeOne(), 102);
    // The company's number lives in this file as plain text and holds the last number taken,
    // whichever user took it.
    QFile file(addonlib::CompanyFolderPath(company.DataPath) + u"/split-number"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(), QByteArray("102"));
}

TEST_F(SplitNumbersTest, ACompanyNumberThatCannotBeKeptRefusesTheNumberNamingWhy)
{
    const QString folder = addonlib::CompanyFolderPath(company.DataPath);
    struct Case
    {
        const char* name;
        // Returns nothing because the ASSERT macros used in these functions only compile in a
        // function returning void.
        std::function<void()> spoil;
        QString named;
    };
    const std::vector<Case> cases{
        {"a file where the folder belongs",
         [&] {
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         folder},
        {"a number file that holds no number",
         [&] {
             QDir().mkpath(folder);
             QFile file(folder + u"/split-number"_s);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("forty-two\n");
         },
         folder + u"/split-number"_s},
    };
    for (const Case& c : cases) {
        // The case before may have left either a plain file or a folder at this path. The first
        // call removes a file, the second a folder with its contents, so each case starts with
        // neither.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        c.spoil();
        split::SplitNumbers numbers(company);
        EXPECT_FALSE(numbers.TakeOne().has_value()) << c.name;
        EXPECT_TRUE(numbers.problem().contains(QDir::toNativeSeparators(c.named)))
            << c.name << ": " << numbers.problem().toStdString();
        // A refusal must leave the user's option where it was; moving it to 42 would record a
        // number that nobody got.
        EXPECT_EQ(StoredNumber(company), u"41") << c.name;
    }
}

TEST(SplitNumberTest, TheNumberAfter999Is1)
{
    EXPECT_EQ(split::NextSplitNumber(998), 999);
    EXPECT_EQ(split::NextSplitNumber(999), 1);
    // A number below the range also leads to 1, so a nonsensical stored value can't produce a
    // negative reference.
    EXPECT_EQ(split::NextSplitNumber(-8), 1);
}

class SplitGuardTest : public SplitTestBase
{
protected:
    // Two parents with ten in stock each, and two children at -5 for Auto Split to top up. One
    // CASE12 brings EACH to -5 + 12 = 7, and one CASE24 brings PAIR to -5 + 24 = 19; the tests
    // tell from these levels which rows were split.
    void SetUp() override
    {
        testing_support::StockRow parent = Stock(u"CASE12"_s, 10, 6.00);
        parent.custom1 = u"12 x EACH"_s;
        testing_support::StockRow second = Stock(u"CASE24"_s, 10, 6.00);
        second.custom1 = u"24 x PAIR"_s;
        MakeCompany({parent, second, Stock(u"EACH"_s, -5, 0.75), Stock(u"PAIR"_s, -5, 0.75)});
        company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    }

    // The product list as it was read earlier. Its factors and child codes agree with the split
    // texts of SetUp, so a row only becomes stale when a test changes the stock record afterwards.
    std::vector<catalogue::ProductRow> table() const
    {
        return Table({TableRow(u"CASE12"_s, u"12"_s, u"EACH"_s), TableRow(u"CASE24"_s, u"24"_s, u"PAIR"_s)});
    }

    // Declared before the engine because members are constructed in this order and the engine is
    // given the reporter.
    RecordingReporter reporter;
    split::SplitEngine engine{company, reporter};
};

// A split text that replaces "12 x EACH" in the accounts data, with the words the message must use
// for it.
struct StaleCase
{
    const char* name;
    const char* splitTextNow;
    const char* reads;
};

// SplitGuardTest is a fixture already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second test base class.
class StaleSplitTest : public SplitGuardTest, public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(StaleSplitTest, AChangedSplitTextPostsNothingAndSaysToRefresh)
{
    // Changed in the stock record only: the row passed to the engine still says 12 x EACH, as a
    // product list read earlier would.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"CUSTOM_1"_s,
                                   QString::fromLatin1(GetParam().splitTextNow));
    const QString expected =
        u"The split information of CASE12 has changed in the accounts data since the product list was read: %1. "
        u"Nothing was posted. Refresh the product list, then split again."_s.arg(QString::fromLatin1(GetParam().reads));

    const split::SplitResult manual = SplitOf(engine, kCaseRow, u"2"_s, u"24"_s, 2);
    EXPECT_FALSE(manual.logRow.has_value());
    EXPECT_EQ(manual.outcome, SplitOutcome::StaleProduct);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, u"ERROR - Stock Split Failed\r\n\r\n"_s + expected);
    EXPECT_TRUE(Trans().empty());
    EXPECT_EQ(engine.SplitNumber(), 0); // no number is used up either

    // Auto Split posts the rows before it and stops there.
    RecordingReporter runReporter;
    split::SplitEngine run(company, runReporter);
    // The sound row comes first, so the run has one split posted when it meets the stale one. That
    // split stays: the count is 1 and PAIR stands at 19, while EACH and CASE12 keep their levels.
    const auto rows = Table({TableRow(u"CASE24"_s, u"24"_s, u"PAIR"_s), TableRow(u"CASE12"_s, u"12"_s, u"EACH"_s)});
    const split::AutoSplitResult result = run.AutoSplitRun(rows, 2);
    EXPECT_EQ(result.outcome, SplitOutcome::StaleProduct);
    EXPECT_EQ(result.count, 1);
    ASSERT_EQ(runReporter.splitErrors().size(), 1u);
    EXPECT_EQ(runReporter.splitErrors()[0].text, u"ERROR - Auto Split Stopped\r\n\r\n"_s + expected);
    EXPECT_EQ(Level(u"PAIR"_s), 19.0);
    EXPECT_EQ(Level(u"EACH"_s), -5.0);
    EXPECT_EQ(Level(u"CASE12"_s), 10.0);
}

// Covers another factor, another child, no text at all and a text that can't be read as a split.
// An empty text has wording of its own, since quoting it would show only a pair of quotes.
INSTANTIATE_TEST_SUITE_P(Texts, StaleSplitTest,
                         ::testing::Values(StaleCase{"OtherFactor", "24 x EACH", "it now reads \"24 x EACH\""},
                                           StaleCase{"OtherChild", "12 x SINGLE", "it now reads \"12 x SINGLE\""},
                                           StaleCase{"NoLongerSplittable", "", "it is now empty"},
                                           StaleCase{"NotASplitText", "twelve of them",
                                                     "it now reads \"twelve of them\""}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SplitGuardTest, TheSameSplitTextInOtherLettersIsStillTheSame)
{
    // The factor and the child code are compared, not the raw text, so blanks and letter case
    // don't make a row stale. The two parents split below add 24 to -5, which gives 19.
    testing_support::SetStockField(companyFolder(), u"CASE12"_s, u"CUSTOM_1"_s, u" 12X each "_s);
    EXPECT_TRUE(SplitOf(engine, kCaseRow, u"2"_s, u"24"_s, 2).logRow.has_value());
    EXPECT_EQ(Level(u"EACH"_s), 19.0);
}

TEST_F(SplitGuardTest, ASplitNumberThatCannotBeStoredRefusesTheSplitBeforeAnyPosting)
{
    // A folder at the path of the settings file makes every attempt to store the number fail.
    ASSERT_TRUE(QDir().mkpath(addonlib::SettingsFilePath()));
    const QString file = QDir::toNativeSeparators(addonlib::SettingsFilePath());

    const split::SplitResult manual = SplitOf(engine, kCaseRow, u"2"_s, u"24"_s, 2);
    EXPECT_FALSE(manual.logRow.has_value());
    EXPECT_EQ(manual.outcome, SplitOutcome::NumberNotStored);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_TRUE(reporter.messages[0].text.startsWith(
        u"ERROR - Stock Split Failed\r\n\r\nThe next split number could not be stored, so nothing was posted"_s));
    EXPECT_TRUE(reporter.messages[0].text.contains(file)) << reporter.messages[0].text.toStdString();

    RecordingReporter runReporter;
    split::SplitEngine run(company, runReporter);
    StoreSplitTexts(table());
    const split::AutoSplitResult result = run.AutoSplitRun(table(), 2);
    EXPECT_EQ(result.outcome, SplitOutcome::NumberNotStored);
    ASSERT_EQ(runReporter.splitErrors().size(), 1u);
    EXPECT_TRUE(runReporter.splitErrors()[0].text.contains(file));
    // Holds for the manual split and the run together: the number is secured before the Adjustment
    // Out, so there is nothing to reverse.
    EXPECT_TRUE(Trans().empty());
}

TEST_F(SplitGuardTest, ASecondAutoSplitRunSaysWhoIsRunningAndPostsNothing)
{
    addonlib::CompanyLock running(companyFolder(), addonlib::CompanyLock::Kind::AutoSplit, u"MANAGER"_s);
    ASSERT_TRUE(running.lock(std::chrono::milliseconds(0)));
    ScopedInjection watch;

    const split::AutoSplitResult result = engine.AutoSplitRun(table(), 2);

    EXPECT_EQ(result.outcome, SplitOutcome::AlreadyRunning);
    EXPECT_EQ(result.count, 0);
    ASSERT_EQ(reporter.splitErrors().size(), 1u);
    const QString text = reporter.splitErrors()[0].text;
    EXPECT_TRUE(text.startsWith(u"ERROR - Auto Split Stopped\r\n\r\nAuto Split is already running on this company: "_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_TRUE(text.contains(u"user MANAGER"_s));
    EXPECT_TRUE(text.contains(u"process %1"_s.arg(QCoreApplication::applicationPid())));
    // The run is refused before it opens a work space, so a second start does no work on the
    // company's data.
    EXPECT_EQ(watch->workSpaces, 0);
    EXPECT_TRUE(Trans().empty());
    EXPECT_EQ(reporter.lastStatus(2), u"0 Products were split"_s);
    // Leaving early must still end the busy state, or the window would stay busy after the
    // refusal.
    EXPECT_TRUE(reporter.busyBalanced());
}

TEST_F(SplitGuardTest, AChildToppedUpByAnotherProgramAfterTheScanIsNotToppedUpAgain)
{
    StoreSplitTexts(table());
    ScopedInjection watch;
    // Row 1's child and parent are read in the scan; just before the child is read again inside the posting lock,
    // another program tops it up.
    watch->beforeFinds[3] = [this] {
        testing_support::SetStockField(companyFolder(), u"EACH"_s, u"QTY_IN_STOCK"_s, 7.0);
    };
    const split::AutoSplitResult result = engine.AutoSplitRun(table(), 2);
    EXPECT_EQ(result.outcome, SplitOutcome::Done);
    EXPECT_EQ(result.count, 1);
    // The 7 is the other program's figure. Acting on the -5 seen in the scan would have added 12
    // more and made it 19.
    EXPECT_EQ(Level(u"EACH"_s), 7.0);
    EXPECT_EQ(Level(u"CASE12"_s), 10.0);
    EXPECT_EQ(Level(u"PAIR"_s), 19.0);
    // One split makes two postings, the parent's out and the child's in, so both belong to CASE24
    // and none to the row that was skipped.
    ASSERT_EQ(Trans().size(), 2u);
    EXPECT_EQ(Trans()[0].stockCode, u"CASE24"_s);
}

// Notes, for every message, whether another program could post to the company while it is shown.
class LockWatchingReporter : public RecordingReporter
{
public:
    explicit LockWatchingReporter(QString company)
        : m_company(std::move(company))
    {}

    // Tries the posting lock without waiting, before the message is recorded. If the engine still
    // held it, the attempt would fail and false would be noted. The lock object is local, so it
    // doesn't outlive the call.
    void tell(const QString& title, const QString& text, addonlib::MessageIcon icon) override
    {
        addonlib::CompanyLock other(m_company, addonlib::CompanyLock::Kind::Posting);
        postingFreeWhileShown.push_back(other.lock(std::chrono::milliseconds(0)));
        RecordingReporter::tell(title, text, icon);
    }

    std::vector<bool> postingFreeWhileShown;

private:
    QString m_company;
};

TEST_F(SplitGuardTest, AMessageLeftOpenHoldsUpNoOtherProgram)
{
    LockWatchingReporter watching(companyFolder());
    split::SplitEngine manual(company, watching);
    // Refused before the postings, and after a refused Adjustment In.
    const split::SplitResult tooMany = SplitOf(manual, kCaseRow, u"11"_s, u"132"_s, 2);
    EXPECT_FALSE(tooMany.logRow.has_value());
    EXPECT_EQ(tooMany.outcome, SplitOutcome::NotEnoughStock);
    {
        ScopedInjection watch;
        // Update 1 is the parent's Adjustment Out and update 2 the child's Adjustment In, so the
        // failure comes when half of the split is already posted.
        watch->refuseUpdates = {2};
        const split::SplitResult refused = SplitOf(manual, kCaseRow, u"1"_s, u"12"_s, 2);
        EXPECT_FALSE(refused.logRow.has_value());
        EXPECT_EQ(refused.outcome, SplitOutcome::AdjustmentInFailed);

        // Auto Split stops at its failure and says so once the lock is let go.
        StoreSplitTexts(table());
        split::SplitEngine run(company, watching);
        // The counter ran on during the manual split. Starting it again makes the refused second
        // update the run's own first Adjustment In.
        watch->updates = 0;
        EXPECT_EQ(run.AutoSplitRun(table(), 2).outcome, SplitOutcome::AdjustmentInFailed);
    }
    // One entry for each of the three failures, so this also checks that each was told exactly
    // once.
    EXPECT_EQ(watching.postingFreeWhileShown, (std::vector<bool>{true, true, true}));
}

} // namespace
