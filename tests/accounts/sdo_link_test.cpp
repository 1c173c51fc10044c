/*
 * Tests how a connection to company data is opened, refused and closed, what it allows while open,
 * and how prices are turned into text. The fixture creates a company with ten of PARENT and points
 * a company context at it; connecting takes the folder, user name and password from that context,
 * which also keeps count of the connections open on it. Most checks then post an Adjustment Out of
 * one and read the level back from disk, so 9 means the posting was written and 10 that it was
 * not. Tables of cases cover sign-ins, faults, modes, rounding and two readers side by side.
 */
#include "accounts/sdo_link.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "addonlib/addon_state.h"
#include "addonlib/company_context.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using accounts::ConnectResult;
using accounts::SdoConnect;
using accounts::SdoDisconnect;
using testing_support::StockRow;

namespace {

// Mixed case on purpose, as one sign-in case differs from it in case alone. It must stay above
// kSignIns, which copies it while the file's constants are being initialised in order.
const QString kPassword = QStringLiteral("Zebra!Pass9");

StockRow Item(const QString& code, double qty)
{
    StockRow row;
    row.code = code;
    row.qtyInStock = qty;
    return row;
}

// Gives each test its own environment and company. env is declared before company, so it is made
// first and destroyed last.
class SdoLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::CreateCompany(folder(), {Item(QStringLiteral("PARENT"), 10)},
                                       QStringLiteral("Brevane Demo Ltd"));
        // Only the path is set. The user name and password stay empty until a test calls SignInAs.
        company.DataPath = folder();
    }

    QString folder() const { return env.path(QStringLiteral("company")); }

    void SignInAs(const QString& userName, const QString& password)
    {
        company.UserName = userName;
        company.UserPassword = password;
    }

    // With both defaults this is a full connection, one that may post.
    ConnectResult Connect(bool testSignIn = false, bool readOnly = false)
    {
        return SdoConnect(company, testSignIn, readOnly);
    }

    // An Adjustment Out of one PARENT through the connection.
    static bool PostOne(accounts::Connection& connection, QString* reason = nullptr)
    {
        auto post = connection.workSpace().CreateStockPost();
        post->Header().SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("PARENT"));
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("PARENT"));
        // Type 2 takes stock out, so a quantity of 1 brings PARENT from 10 to 9.
        item.SetValue(QStringLiteral("TYPE"), QVariant::fromValue<quint8>(2));
        item.SetValue(QStringLiteral("QUANTITY"), 1.0);
        const bool accepted = post->Update();
        // Read while the posting object still exists. It is filled after an accepted posting too,
        // so callers should go by the return value.
        if (reason)
            *reason = post->LastError();
        return accepted;
    }

    // A failure gives no connection, and a reason that says what is wrong without the password.
    void ExpectFailure(const ConnectResult& result)
    {
        EXPECT_FALSE(result);
        EXPECT_EQ(result.connection, nullptr);
        EXPECT_FALSE(result.reason.isEmpty());
        EXPECT_FALSE(result.reason.contains(kPassword));
        EXPECT_FALSE(company.Connected());
    }

    testing_support::TestEnvironment env;
    addonlib::CompanyContext company;
};

TEST_F(SdoLinkTest, ConnectOpensTheCompanyDataAndDisconnectClosesIt)
{
    ConnectResult opened = Connect();
    ASSERT_TRUE(opened) << opened.reason.toStdString();
    EXPECT_TRUE(company.Connected());
    EXPECT_TRUE(opened.reason.isEmpty());
    // SetUp created exactly one stock item.
    EXPECT_EQ(opened.connection->workSpace().CreateStockRecord()->Count(), 1);
    EXPECT_TRUE(PostOne(*opened.connection));

    SdoDisconnect(opened.connection);
    EXPECT_FALSE(company.Connected());
    // Disconnecting also empties the caller's pointer, which is why the second call below has
    // nothing left to close.
    EXPECT_EQ(opened.connection, nullptr);
    SdoDisconnect(opened.connection); // closing twice is harmless
}

// The companies start at different levels, 10 and 3, so the final 9 and 2 show that each posting
// reached its own data. The first connection posts after the second has closed, which shows that
// closing one does not disturb the other.
TEST_F(SdoLinkTest, TwoCompaniesAreOpenSideBySide)
{
    addonlib::CompanyContext other;
    other.DataPath = env.path(QStringLiteral("other"));
    testing_support::CreateCompany(other.DataPath, {Item(QStringLiteral("PARENT"), 3)}, QStringLiteral("Other Ltd"));
    ConnectResult first = Connect();
    ConnectResult second = SdoConnect(other, false, false);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(company.Connected() && other.Connected());
    EXPECT_TRUE(PostOne(*second.connection));
    SdoDisconnect(second.connection);
    EXPECT_FALSE(other.Connected());
    EXPECT_TRUE(company.Connected());
    EXPECT_TRUE(PostOne(*first.connection));
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("PARENT")), 9.0);
    EXPECT_EQ(testing_support::QtyInStock(other.DataPath, QStringLiteral("PARENT")), 2.0);
}

// As long as the company has no users, any name and password will do and the flag stays false. The
// name given is still written on the postings.
TEST_F(SdoLinkTest, CompanyDataWithoutUsersHasNoSignIn)
{
    SignInAs(QStringLiteral("Anyone"), QStringLiteral("whatever"));
    ConnectResult opened = Connect();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened.connection->SdoFlag());
    ASSERT_TRUE(PostOne(*opened.connection));
    SdoDisconnect(opened.connection);
    EXPECT_EQ(testing_support::Transactions(folder()).at(0).userName, QStringLiteral("Anyone"));

    SignInAs(QString(), QString());
    // The result is a temporary, so this connection closes at the end of the statement.
    EXPECT_TRUE(Connect());
}

// One sign-in attempt. reasonPart is looked at only when the attempt is refused, so it is empty
// for the accepted ones.
struct SignInCase
{
    const char* name;
    const char* userName;
    QString password;
    bool accepted;
    const char* reasonPart;
};

class ConnectSignInTest : public SdoLinkTest, public ::testing::WithParamInterface<SignInCase>
{
};

// The user is added before connecting, because company data without users would accept every case.
TEST_P(ConnectSignInTest, ChecksTheUserAgainstTheCompanyData)
{
    testing_support::AddUser(folder(), QStringLiteral("Manager"), kPassword);
    SignInAs(QString::fromUtf8(GetParam().userName), GetParam().password);
    const ConnectResult result = Connect();
    EXPECT_EQ(static_cast<bool>(result), GetParam().accepted);
    if (result) {
        EXPECT_TRUE(result.reason.isEmpty());
        EXPECT_TRUE(result.connection->SdoFlag());
        EXPECT_TRUE(company.Connected());
    } else {
        ExpectFailure(result);
        EXPECT_TRUE(result.reason.contains(QLatin1StringView(GetParam().reasonPart))) << result.reason.toStdString();
        // The reason also has to name the folder, written with the platform's separators.
        EXPECT_TRUE(result.reason.contains(QDir::toNativeSeparators(folder())));
    }
}

// The case of a user name does not matter, but that of a password does. A wrong password and an
// unknown user give the same words, so the message does not tell which of the two was wrong; a
// missing user name has its own.
const SignInCase kSignIns[] = {
    {"Right", "Manager", kPassword, true, ""},
    {"UserNameInAnotherCase", "mAnAgEr", kPassword, true, ""},
    {"WrongPassword", "Manager", QStringLiteral("zebra!pass9"), false, "user name or the password is not right"},
    {"UnknownUser", "Clerk", kPassword, false, "user name or the password is not right"},
    {"NoUserName", "", kPassword, false, "no user name was given"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConnectSignInTest, ::testing::ValuesIn(kSignIns),
                         [](const ::testing::TestParamInfo<SignInCase>& param) {
                             // GoogleTest builds the test's name from this, so each name in the
                             // table must be unique and made only of letters and digits.
                             return std::string(param.param.name);
                         });

// prepare spoils the context after the sign-in is set and just before connecting.
struct ConnectFaultCase
{
    const char* name;
    std::function<void(addonlib::CompanyContext& company)> prepare;
    const char* reasonPart;
};

class ConnectFaultTest : public SdoLinkTest, public ::testing::WithParamInterface<ConnectFaultCase>
{
};

TEST_P(ConnectFaultTest, TellsTheUserWhatIsWrongAndWhatToDo)
{
    // The company has no users, but a password is given all the same, so that ExpectFailure has
    // one to look for in the reason.
    SignInAs(QStringLiteral("Manager"), kPassword);
    GetParam().prepare(company);
    const ConnectResult result = Connect();
    ExpectFailure(result);
    EXPECT_TRUE(result.reason.contains(QLatin1StringView(GetParam().reasonPart))) << result.reason.toStdString();
}

// Turns the company's database into a file SQLite cannot read. Callers use it while no connection
// is open.
void Overwrite(const QString& folder)
{
    // The write-ahead files go first: SQLite could otherwise take good pages from a leftover log
    // in place of the overwritten ones. They may not exist, so the result of removing them is
    // ignored.
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(accounts::CompanyStore::DatabasePath(folder) + QLatin1StringView(suffix));
    QFile file(accounts::CompanyStore::DatabasePath(folder));
    // Stops the test here, as it would otherwise go on with undamaged data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot overwrite the company data");
    file.write(QByteArray(8192, 'x'));
}

// The second case points to a subfolder that was never made, and the third damages the file the
// fixture created.
const ConnectFaultCase kConnectFaults[] = {
    {"NoDataPath", [](addonlib::CompanyContext& company) { company.DataPath.clear(); },
     "No company data has been chosen"},
    {"NothingAtThePath",
     [](addonlib::CompanyContext& company) { company.DataPath = company.DataPath + QStringLiteral("/elsewhere"); },
     "No company data was found at"},
    {"DamagedData", [](addonlib::CompanyContext& company) { Overwrite(company.DataPath); }, "damaged"},
};

INSTANTIATE_TEST_SUITE_P(Faults, ConnectFaultTest, ::testing::ValuesIn(kConnectFaults),
                         [](const ::testing::TestParamInfo<ConnectFaultCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(SdoLinkTest, AFailedConnectInPlaceOfAnEarlierOneLeavesNothingOpen)
{
    std::unique_ptr<accounts::Connection> connection = Connect().connection;
    ASSERT_NE(connection, nullptr);
    company.DataPath = env.path(QStringLiteral("missing"));
    // The right side runs first, so the earlier connection is still open during the failed attempt
    // and is closed only when null is assigned over it. The count must then fall to none, even
    // though the context's path has changed in the meantime.
    connection = Connect().connection;
    EXPECT_EQ(connection, nullptr);
    EXPECT_FALSE(company.Connected());
}

TEST_F(SdoLinkTest, TheFlagRecordsWhetherTheSignInWasChecked)
{
    ConnectResult opened = Connect();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened.connection->SdoFlag());
    SdoDisconnect(opened.connection);

    // Adding a user is all that changes between the two connections, and it turns the flag from
    // false to true.
    testing_support::AddUser(folder(), QStringLiteral("Manager"), kPassword);
    SignInAs(QStringLiteral("Manager"), kPassword);
    opened = Connect();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened.connection->SdoFlag());
    SdoDisconnect(opened.connection);

    SignInAs(QStringLiteral("Manager"), QStringLiteral("wrong"));
    EXPECT_FALSE(Connect());
}

// The two arguments given to Connect and whether a posting may then go through.
struct ModeCase
{
    const char* name;
    bool testSignIn;
    bool readOnly;
    bool postsAccepted;
};

class ConnectModeTest : public SdoLinkTest, public ::testing::WithParamInterface<ModeCase>
{
};

// Either flag alone is enough to stop postings. Connecting still succeeds, and the refusal comes
// from the posting's Update with the same reason in all three cases.
TEST_P(ConnectModeTest, OnlyAFullConnectionPosts)
{
    ConnectResult opened = Connect(GetParam().testSignIn, GetParam().readOnly);
    ASSERT_TRUE(opened);
    QString reason;
    EXPECT_EQ(PostOne(*opened.connection, &reason), GetParam().postsAccepted);
    if (!GetParam().postsAccepted) {
        EXPECT_TRUE(reason.contains(QStringLiteral("reading only"))) << reason.toStdString();
    }
    SdoDisconnect(opened.connection);
    // Read from the data after closing: 9 if the posting was accepted, and still 10 if it was
    // refused.
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("PARENT")), GetParam().postsAccepted ? 9.0 : 10.0);
}

const ModeCase kModes[] = {
    {"Work", false, false, true},
    {"TestOfTheSignIn", true, false, false},
    {"ReadOnly", false, true, false},
    {"ReadOnlyTestOfTheSignIn", true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, ConnectModeTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

// A work space whose postings the accounts package refuses, as a test would inject it.
class RefusingWorkSpace : public accounts::WorkSpace
{
public:
    explicit RefusingWorkSpace(std::unique_ptr<accounts::WorkSpace> inner)
        : m_inner(std::move(inner))
    {}
    using WorkSpace::CreateObject;
    // Counts the call and passes it on to the inner work space. The using line above keeps the
    // base class's other overloads visible, which this override would otherwise hide.
    std::unique_ptr<accounts::SdoObject> CreateObject(const QString& name) override
    {
        ++created;
        return m_inner->CreateObject(name);
    }
    int created = 0;

private:
    // The wrapper owns the work space it was given, so both go together when the connection drops
    // the wrapper.
    std::unique_ptr<accounts::WorkSpace> m_inner;
};

TEST_F(SdoLinkTest, TheDecoratorWrapsEveryOpenedWorkSpace)
{
    RefusingWorkSpace* wrapper = nullptr;
    accounts::SetWorkSpaceDecorator([&](std::unique_ptr<accounts::WorkSpace> inner) {
        auto wrapped = std::make_unique<RefusingWorkSpace>(std::move(inner));
        // The address is noted before ownership moves on. It stays valid only while the opened
        // connection holds the work space.
        wrapper = wrapped.get();
        return std::unique_ptr<accounts::WorkSpace>(std::move(wrapped));
    });
    ConnectResult opened = Connect();
    ASSERT_TRUE(opened);
    ASSERT_NE(wrapper, nullptr);
    // Compares addresses: callers get the wrapper itself and not the work space inside it.
    EXPECT_EQ(&opened.connection->workSpace(), wrapper);
    opened.connection->workSpace().CreateStockRecord();
    // CreateStockRecord went through CreateObject, which is the one call the wrapper counts.
    EXPECT_EQ(wrapper->created, 1);
}

struct RoundingCase
{
    double value;
    int decimals;
    const char* text;
};

class PriceTextTest : public ::testing::TestWithParam<RoundingCase>
{
};

// A half is judged by the decimal as it is written, not by the binary value held. 1.005 is held
// slightly below the half, and rounding that value would give 1.00, but 1.01 is expected.
TEST_P(PriceTextTest, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(accounts::RoundedDecimalText(GetParam().value, GetParam().decimals), QLatin1StringView(GetParam().text))
        << GetParam().value << " to " << GetParam().decimals;
}

const RoundingCase kRoundings[] = {
    {0.5, 2, "0.50"},
    {12, 2, "12.00"},
    {0, 2, "0.00"},
    {-0.0, 2, "0.00"},
    {1.234, 2, "1.23"},
    {1.235, 2, "1.24"},
    {1.005, 2, "1.01"}, // held as 1.00499999999999989...
    {2.675, 2, "2.68"}, // held as 2.67499999999999982...
    {0.125, 2, "0.13"}, // an exact binary half
    {0.375, 2, "0.38"},
    {-0.125, 2, "-0.13"}, // away from zero below zero too
    {-1.005, 2, "-1.01"},
    {-0.004, 2, "0.00"}, // no minus sign on a zero
    {0.005, 2, "0.01"},
    {0.0049, 2, "0.00"},
    {1e-20, 2, "0.00"},
    {0.1 + 0.2, 2, "0.30"},
    {12.5 * 3 / 36, 2, "1.04"}, // a derived unit cost: 1.041666...
    {999.995, 2, "1000.00"},
    {2.5, 0, "3"},
    {-2.5, 0, "-3"},
    {0.4999, 0, "0"},
    {1.2345, 3, "1.235"},
    {1.00005, 4, "1.0001"},
    {123456789.125, 2, "123456789.13"},
    {1e20, 2, "100000000000000000000.00"},
};

// No name function is given, so these tests are numbered by row, and a row put in the middle
// shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Cases, PriceTextTest, ::testing::ValuesIn(kRoundings));

// Infinity and NaN have no decimal digits to give. The text used instead has an exponent far
// beyond the range of a double, about 1.8e308. Negative infinity keeps its sign, and NaN gives the
// positive text.
TEST(PriceTextNotANumberTest, GivesATextThatNoPostingAccepts)
{
    EXPECT_EQ(accounts::RoundedDecimalText(std::numeric_limits<double>::infinity(), 2), QStringLiteral("1E+999"));
    EXPECT_EQ(accounts::RoundedDecimalText(-std::numeric_limits<double>::infinity(), 2), QStringLiteral("-1E+999"));
    EXPECT_EQ(accounts::RoundedDecimalText(std::nan(""), 2), QStringLiteral("1E+999"));
}

TEST_F(SdoLinkTest, PriceTextUsesTheCompanysCostPriceDecimals)
{
    EXPECT_EQ(accounts::SdoPriceText(nullptr, 1.2345), QStringLiteral("1.23")); // not connected: two
    // With three decimals 1.2345 is a half at the last place and becomes 1.235; with the two used
    // when not connected it is 1.23.
    testing_support::SetCompanyValue(folder(), QStringLiteral("COST_PRICE_DP"), QStringLiteral("3"));
    ConnectResult opened = Connect();
    ASSERT_TRUE(opened);
    EXPECT_EQ(accounts::SdoPriceText(opened.connection.get(), 1.2345), QStringLiteral("1.235"));
    EXPECT_EQ(opened.connection->SdoPriceText(1.2345), QStringLiteral("1.235"));
    SdoDisconnect(opened.connection);
    // Disconnecting has emptied the pointer, so this is the null case again and the company's
    // setting no longer applies.
    EXPECT_EQ(accounts::SdoPriceText(opened.connection.get(), 1.2345), QStringLiteral("1.23"));
}

TEST_F(SdoLinkTest, RegisteringTellsTheLibraryTheCompanyNames)
{
    accounts::RegisterWithLibrary();
    EXPECT_EQ(addonlib::DataPathTitle(folder()), QStringLiteral("Brevane Demo Ltd"));
    // This folder was never made, so there is no company name to read and the title is the last
    // part of the path.
    EXPECT_EQ(addonlib::DataPathTitle(env.path(QStringLiteral("Other Co"))), QStringLiteral("Other Co"));
}

// No connection is open here: both calls look at the company data themselves, and they notice the
// new user the next time they are asked.
TEST_F(SdoLinkTest, ACompanyNeedsASignInOnceItHasAUser)
{
    EXPECT_FALSE(accounts::NeedsSignIn(folder()));
    EXPECT_FALSE(accounts::GlanceAtCompany(folder()).needsSignIn);
    testing_support::AddUser(folder(), QStringLiteral("Manager"), kPassword);
    EXPECT_TRUE(accounts::NeedsSignIn(folder()));
    const accounts::CompanyGlance glance = accounts::GlanceAtCompany(folder());
    EXPECT_TRUE(glance.needsSignIn);
    EXPECT_EQ(glance.name, std::optional<QString>(QStringLiteral("Brevane Demo Ltd")));
}

// Neither damaged nor missing data is an error for these calls. The fault is reported later, when
// connecting.
TEST_F(SdoLinkTest, DamagedDataHasNoCompanyNameAndNeedsNoSignIn)
{
    Overwrite(folder());
    EXPECT_EQ(accounts::CompanyNameAt(folder()), QString());
    EXPECT_FALSE(accounts::NeedsSignIn(folder()));
    EXPECT_EQ(accounts::CompanyNameAt(env.path(QStringLiteral("nowhere"))), QString());
    for (const QString& path : {folder(), env.path(QStringLiteral("nowhere"))}) {
        const accounts::CompanyGlance glance = accounts::GlanceAtCompany(path);
        // The optional must hold a value, an empty name. An optional holding nothing would not
        // compare equal.
        EXPECT_EQ(glance.name, std::optional<QString>(QString()));
        EXPECT_FALSE(glance.needsSignIn);
    }
}

} // namespace

namespace {

// What a second reading connection shows of PARENT's stock, and whether its version still matches the one taken
// before the first connection began reading, when another connection posts (or not) between the two readings' start.
struct ReadingBesideCase
{
    const char* name;
    bool postBetween;
    // The level the second connection finds: 10 if nothing was posted, 9 after a posting of one.
    double seenBeside;
    bool sameVersion;
};

class ReadingBesideTest : public SdoLinkTest, public ::testing::WithParamInterface<ReadingBesideCase>
{
};

TEST_P(ReadingBesideTest, TheVersionTellsWhetherBothReadTheSameData)
{
    const ReadingBesideCase& c = GetParam();
    ConnectResult reading = Connect(false, true);
    ASSERT_TRUE(reading) << reading.reason.toStdString();
    std::unique_ptr<accounts::Connection> beside = reading.connection->OpenReaderBeside();
    // The second reader is counted on the same context as the connection it was opened from.
    EXPECT_EQ(company.OpenConnections, 2);
    // Taken before either connection begins reading, so that a posting made after this point shows
    // up as a different version.
    const std::int64_t version = beside->DataVersion();

    // Makes a new record for each call, so the level comes from a look-up now and not from a row
    // that an earlier record still holds.
    const auto level = [](accounts::Connection& connection) {
        auto record = connection.workSpace().CreateStockRecord();
        record->Fields(QStringLiteral("STOCK_CODE")).SetValue(QStringLiteral("PARENT"));
        EXPECT_TRUE(record->Find(false));
        return record->Fields(QStringLiteral("QTY_IN_STOCK")).Value().toDouble();
    };
    reading.connection->BeginReading();
    // Besides checking the level, this look-up makes sure the first connection has read its
    // snapshot before anything is posted.
    EXPECT_EQ(level(*reading.connection), 10.0);
    if (c.postBetween) {
        // The writer has its own context, so it does not count among this company's open
        // connections. It closes at the end of the block, before the second reading begins.
        addonlib::CompanyContext other;
        other.DataPath = company.DataPath;
        ConnectResult writer = SdoConnect(other, false, false);
        ASSERT_TRUE(writer) << writer.reason.toStdString();
        ASSERT_TRUE(PostOne(*writer.connection));
    }
    beside->BeginReading();
    EXPECT_EQ(level(*beside), c.seenBeside);
    // An equal version means both readers see the same data, 10 and 10. After the posting they see
    // 10 and 9, and the version must differ.
    EXPECT_EQ(beside->DataVersion() == version, c.sameVersion);
    // Each keeps what it saw for as long as it reads.
    EXPECT_EQ(level(*reading.connection), 10.0);
    // Both readings are ended before the second connection is closed; the count then drops from 2
    // to 1 while the first stays open.
    beside->EndReading();
    reading.connection->EndReading();
    beside.reset();
    EXPECT_EQ(company.OpenConnections, 1);
}

constexpr ReadingBesideCase kReadingsBeside[] = {
    {"NothingPostedBetween", false, 10.0, true},
    {"APostingBetween", true, 9.0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadingBesideTest, ::testing::ValuesIn(kReadingsBeside),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
