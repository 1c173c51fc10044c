#include "accounts/sdo_link.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "addonlib/addon_state.h"
#include "addonlib/reporter.h"
#include "addonlib/start_addon.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using accounts::SdoConnect;
using accounts::SdoDisconnect;
using addonlib::Lib;
using testing_support::StockRow;

namespace {

const QString kPassword = QStringLiteral("Zebra!Pass9");

struct Message
{
    QString title;
    QString text;
    addonlib::MessageIcon icon;
};

// Keeps what the connection tells the user.
class RecordingReporter : public addonlib::NullReporter
{
public:
    addonlib::MessageAnswer message(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                    addonlib::MessageButtons buttons) override
    {
        messages.push_back({title, text, icon});
        return NullReporter::message(title, text, icon, buttons);
    }
    std::vector<Message> messages;
};

StockRow Item(const QString& code, double qty)
{
    StockRow row;
    row.code = code;
    row.qtyInStock = qty;
    return row;
}

class SdoLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::CreateCompany(folder(), {Item(QStringLiteral("PARENT"), 10)},
                                       QStringLiteral("Brevane Demo Ltd"));
        Lib().DataPath = folder();
    }
    void TearDown() override
    {
        SdoDisconnect();
        accounts::SetWorkSpaceDecorator({});
        addonlib::SetStartHooks({});
        addonlib::SetCompanyNameReader({});
    }

    QString folder() const { return env.path(QStringLiteral("company")); }

    void SignInAs(const QString& userName, const QString& password)
    {
        Lib().UserName = userName;
        Lib().UserPassword = password;
    }

    // An Adjustment Out of one PARENT through the open connection.
    bool PostOne(QString* reason = nullptr)
    {
        auto post = accounts::CurrentWorkSpace()->CreateStockPost();
        post->Header().SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("PARENT"));
        accounts::FieldSet& item = post->Items().Add();
        item.SetValue(QStringLiteral("STOCK_CODE"), QStringLiteral("PARENT"));
        item.SetValue(QStringLiteral("TYPE"), QVariant::fromValue<quint8>(2));
        item.SetValue(QStringLiteral("QUANTITY"), 1.0);
        const bool accepted = post->Update();
        if (reason)
            *reason = post->LastError();
        return accepted;
    }

    void ExpectOneFailureMessage(const RecordingReporter& reporter)
    {
        ASSERT_EQ(reporter.messages.size(), 1u);
        const Message& message = reporter.messages.front();
        EXPECT_EQ(message.title, QStringLiteral("Stock Split"));
        EXPECT_EQ(message.icon, addonlib::MessageIcon::Critical);
        EXPECT_EQ(message.text, accounts::LastConnectError());
        EXPECT_FALSE(message.text.contains(kPassword));
        EXPECT_FALSE(Lib().Connected);
        EXPECT_EQ(accounts::CurrentWorkSpace(), nullptr);
    }

    testing_support::TestEnvironment env;
};

TEST_F(SdoLinkTest, ConnectOpensTheCompanyDataAndDisconnectClosesIt)
{
    RecordingReporter reporter;
    ASSERT_TRUE(SdoConnect(false, false, &reporter)) << accounts::LastConnectError().toStdString();
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_TRUE(Lib().Connected);
    EXPECT_TRUE(accounts::LastConnectError().isEmpty());
    ASSERT_NE(accounts::CurrentWorkSpace(), nullptr);
    EXPECT_EQ(accounts::CurrentWorkSpace()->CreateStockRecord()->Count(), 1);
    EXPECT_TRUE(PostOne());

    SdoDisconnect();
    EXPECT_FALSE(Lib().Connected);
    EXPECT_EQ(accounts::CurrentWorkSpace(), nullptr);
    SdoDisconnect(); // closing twice is harmless
}

TEST_F(SdoLinkTest, CompanyDataWithoutUsersHasNoSignIn)
{
    SignInAs(QStringLiteral("Anyone"), QStringLiteral("whatever"));
    ASSERT_TRUE(SdoConnect(false, false));
    EXPECT_FALSE(accounts::SdoFlag());
    ASSERT_TRUE(PostOne());
    SdoDisconnect();
    EXPECT_EQ(testing_support::Transactions(folder()).at(0).userName, QStringLiteral("Anyone"));

    SignInAs(QString(), QString());
    EXPECT_TRUE(SdoConnect(false, false));
}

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

TEST_P(ConnectSignInTest, ChecksTheUserAgainstTheCompanyData)
{
    testing_support::AddUser(folder(), QStringLiteral("Manager"), kPassword);
    SignInAs(QString::fromUtf8(GetParam().userName), GetParam().password);
    RecordingReporter reporter;
    const bool connected = SdoConnect(false, false, &reporter);
    EXPECT_EQ(connected, GetParam().accepted);
    if (connected) {
        EXPECT_TRUE(reporter.messages.empty());
        EXPECT_TRUE(accounts::SdoFlag());
        EXPECT_TRUE(Lib().Connected);
    } else {
        ExpectOneFailureMessage(reporter);
        EXPECT_FALSE(accounts::SdoFlag());
        EXPECT_TRUE(accounts::LastConnectError().contains(QLatin1StringView(GetParam().reasonPart)))
            << accounts::LastConnectError().toStdString();
        EXPECT_TRUE(accounts::LastConnectError().contains(QDir::toNativeSeparators(folder())));
    }
}

const SignInCase kSignIns[] = {
    {"Right", "Manager", kPassword, true, ""},
    {"UserNameInAnotherCase", "mAnAgEr", kPassword, true, ""},
    {"WrongPassword", "Manager", QStringLiteral("zebra!pass9"), false, "user name or the password is not right"},
    {"UnknownUser", "Clerk", kPassword, false, "user name or the password is not right"},
    {"NoUserName", "", kPassword, false, "no user name was given"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConnectSignInTest, ::testing::ValuesIn(kSignIns),
                         [](const ::testing::TestParamInfo<SignInCase>& param) {
                             return std::string(param.param.name);
                         });

struct ConnectFaultCase
{
    const char* name;
    std::function<void(const QString& folder)> prepare;
    const char* reasonPart;
};

class ConnectFaultTest : public SdoLinkTest, public ::testing::WithParamInterface<ConnectFaultCase>
{
};

TEST_P(ConnectFaultTest, TellsTheUserWhatIsWrongAndWhatToDo)
{
    SignInAs(QStringLiteral("Manager"), kPassword);
    GetParam().prepare(folder());
    RecordingReporter reporter;
    EXPECT_FALSE(SdoConnect(false, false, &reporter));
    ExpectOneFailureMessage(reporter);
    EXPECT_TRUE(accounts::LastConnectError().contains(QLatin1StringView(GetParam().reasonPart)))
        << accounts::LastConnectError().toStdString();

    // Without a reporter the failure is only returned.
    EXPECT_FALSE(SdoConnect(false, false));
    EXPECT_TRUE(accounts::LastConnectError().contains(QLatin1StringView(GetParam().reasonPart)));
}

void Overwrite(const QString& folder)
{
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(accounts::CompanyStore::DatabasePath(folder) + QLatin1StringView(suffix));
    QFile file(accounts::CompanyStore::DatabasePath(folder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot overwrite the company data");
    file.write(QByteArray(8192, 'x'));
}

const ConnectFaultCase kConnectFaults[] = {
    {"NoDataPath", [](const QString&) { Lib().DataPath.clear(); }, "No company data has been chosen"},
    {"NothingAtThePath", [](const QString& folder) { Lib().DataPath = folder + QStringLiteral("/elsewhere"); },
     "No company data was found at"},
    {"DamagedData", Overwrite, "damaged"},
};

INSTANTIATE_TEST_SUITE_P(Faults, ConnectFaultTest, ::testing::ValuesIn(kConnectFaults),
                         [](const ::testing::TestParamInfo<ConnectFaultCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(SdoLinkTest, AFailedConnectLeavesNoEarlierConnectionOpen)
{
    ASSERT_TRUE(SdoConnect(false, false));
    Lib().DataPath = env.path(QStringLiteral("missing"));
    EXPECT_FALSE(SdoConnect(false, false));
    EXPECT_FALSE(Lib().Connected);
    EXPECT_EQ(accounts::CurrentWorkSpace(), nullptr);
}

TEST_F(SdoLinkTest, TheFlagRecordsWhetherTheLastSignInWasChecked)
{
    EXPECT_FALSE(accounts::SdoFlag());
    ASSERT_TRUE(SdoConnect(false, false));
    EXPECT_FALSE(accounts::SdoFlag());
    SdoDisconnect();

    testing_support::AddUser(folder(), QStringLiteral("Manager"), kPassword);
    SignInAs(QStringLiteral("Manager"), kPassword);
    ASSERT_TRUE(SdoConnect(false, false));
    EXPECT_TRUE(accounts::SdoFlag());
    SdoDisconnect();
    EXPECT_TRUE(accounts::SdoFlag()); // it describes the last connection, also after it closed

    SignInAs(QStringLiteral("Manager"), QStringLiteral("wrong"));
    EXPECT_FALSE(SdoConnect(false, false));
    EXPECT_FALSE(accounts::SdoFlag());
}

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

TEST_P(ConnectModeTest, OnlyAFullConnectionPosts)
{
    ASSERT_TRUE(SdoConnect(GetParam().testSignIn, GetParam().readOnly));
    QString reason;
    EXPECT_EQ(PostOne(&reason), GetParam().postsAccepted);
    if (!GetParam().postsAccepted) {
        EXPECT_TRUE(reason.contains(QStringLiteral("reading only"))) << reason.toStdString();
    }
    SdoDisconnect();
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
    std::unique_ptr<accounts::SdoObject> CreateObject(const QString& name) override
    {
        ++created;
        return m_inner->CreateObject(name);
    }
    int created = 0;

private:
    std::unique_ptr<accounts::WorkSpace> m_inner;
};

TEST_F(SdoLinkTest, TheDecoratorWrapsEveryOpenedWorkSpace)
{
    RefusingWorkSpace* wrapper = nullptr;
    accounts::SetWorkSpaceDecorator([&](std::unique_ptr<accounts::WorkSpace> inner) {
        auto wrapped = std::make_unique<RefusingWorkSpace>(std::move(inner));
        wrapper = wrapped.get();
        return std::unique_ptr<accounts::WorkSpace>(std::move(wrapped));
    });
    ASSERT_TRUE(SdoConnect(false, false));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(accounts::CurrentWorkSpace(), wrapper);
    accounts::CurrentWorkSpace()->CreateStockRecord();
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

INSTANTIATE_TEST_SUITE_P(Cases, PriceTextTest, ::testing::ValuesIn(kRoundings));

TEST(PriceTextNotANumberTest, GivesATextThatNoPostingAccepts)
{
    EXPECT_EQ(accounts::RoundedDecimalText(std::numeric_limits<double>::infinity(), 2), QStringLiteral("1E+999"));
    EXPECT_EQ(accounts::RoundedDecimalText(-std::numeric_limits<double>::infinity(), 2), QStringLiteral("-1E+999"));
    EXPECT_EQ(accounts::RoundedDecimalText(std::nan(""), 2), QStringLiteral("1E+999"));
}

TEST_F(SdoLinkTest, PriceTextUsesTheCompanysCostPriceDecimals)
{
    EXPECT_EQ(accounts::SdoPriceText(1.2345), QStringLiteral("1.23")); // not connected: two
    testing_support::SetCompanyValue(folder(), QStringLiteral("COST_PRICE_DP"), QStringLiteral("3"));
    ASSERT_TRUE(SdoConnect(false, false));
    EXPECT_EQ(accounts::SdoPriceText(1.2345), QStringLiteral("1.235"));
    SdoDisconnect();
    EXPECT_EQ(accounts::SdoPriceText(1.2345), QStringLiteral("1.23"));
}

TEST_F(SdoLinkTest, RegisteringTellsTheLibraryAboutCompanyData)
{
    bool chooserCalled = false;
    addonlib::StartHooks hooks;
    hooks.choosePath = [&] { return chooserCalled = true; };
    addonlib::SetStartHooks(hooks);

    accounts::RegisterWithLibrary();
    EXPECT_EQ(addonlib::DataPathTitle(folder()), QStringLiteral("Brevane Demo Ltd"));
    EXPECT_EQ(addonlib::DataPathTitle(env.path(QStringLiteral("Other Co"))), QStringLiteral("Other Co"));

    const addonlib::StartHooks& inUse = addonlib::StartHooksInUse();
    ASSERT_TRUE(inUse.holdsCompanyData && inUse.needsSignIn && inUse.choosePath);
    EXPECT_TRUE(inUse.holdsCompanyData(folder()));
    EXPECT_FALSE(inUse.holdsCompanyData(env.path(QStringLiteral("Other Co"))));
    EXPECT_FALSE(inUse.needsSignIn(folder()));
    testing_support::AddUser(folder(), QStringLiteral("Manager"), kPassword);
    EXPECT_TRUE(inUse.needsSignIn(folder()));
    inUse.choosePath();
    EXPECT_TRUE(chooserCalled);
}

TEST_F(SdoLinkTest, DamagedDataHasNoCompanyNameAndNeedsNoSignIn)
{
    Overwrite(folder());
    EXPECT_EQ(accounts::CompanyNameAt(folder()), QString());
    EXPECT_FALSE(accounts::NeedsSignIn(folder()));
    EXPECT_EQ(accounts::CompanyNameAt(env.path(QStringLiteral("nowhere"))), QString());
}

} // namespace
