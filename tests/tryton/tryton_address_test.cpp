// The Tryton data paths: the forms taken, the forms refused, and a plain-HTTP address of another computer refused
// before any password is sent.

#include "support/test_environment.h"

#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "tryton/tryton_backend.h"
#include "tryton/tryton_rpc.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct AddressCase
{
    const char* path;
    const char* endpoint; // empty: refused
    const char* database;
    const char* warehouse;
};

class TrytonAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(TrytonAddressTest, IsReadAsTheServerAndDatabase)
{
    const AddressCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    EXPECT_TRUE(tryton::IsTrytonPath(path));
    const std::optional<tryton::Address> address = tryton::Address::Parse(path);
    if (*c.endpoint == '\0') {
        EXPECT_FALSE(address) << c.path;
        return;
    }
    ASSERT_TRUE(address) << c.path;
    EXPECT_EQ(address->endpoint.toString(), QString::fromUtf8(c.endpoint));
    EXPECT_EQ(address->database, QString::fromUtf8(c.database));
    EXPECT_EQ(address->warehouseCode, QString::fromUtf8(c.warehouse));
}

INSTANTIATE_TEST_SUITE_P(Forms, TrytonAddressTest,
                         ::testing::Values(AddressCase{"tryton://127.0.0.1:8000/stocksplit",
                                                       "http://127.0.0.1:8000/stocksplit/", "stocksplit", ""},
                                           AddressCase{" TRYTON://localhost:8000/demo/ ", "http://localhost:8000/demo/",
                                                       "demo", ""},
                                           AddressCase{"trytons://erp.example.com:443/acme?warehouse=WH2",
                                                       "https://erp.example.com:443/acme/", "acme", "WH2"},
                                           AddressCase{"tryton://127.0.0.1/stocksplit", "", "", ""},
                                           AddressCase{"tryton://127.0.0.1:8000/", "", "", ""},
                                           AddressCase{"tryton://127.0.0.1:8000/a/b", "", "", ""},
                                           AddressCase{"tryton://admin:secret@127.0.0.1:8000/db", "", "", ""}));

TEST(TrytonPathTest, FoldersAndOtherSchemesAreNotTrytonPaths)
{
    for (const QString& path : {u"/home/me/company"_s, u"company"_s, u"https://127.0.0.1:8000/db"_s, u""_s})
        EXPECT_FALSE(tryton::IsTrytonPath(path)) << path.toStdString();
}

TEST(TrytonPathTest, PlainHttpToAnotherComputerIsRefusedBeforeTheSignIn)
{
    testing_support::TestEnvironment env;
    tryton::RegisterTrytonBackend();
    addonlib::CompanyContext company;
    company.DataPath = u"tryton://192.0.2.10:8000/acme"_s;
    company.UserName = u"admin"_s;
    company.UserPassword = u"secret-password"_s;
    const accounts::ConnectResult opened = accounts::SdoConnect(company, true, true);
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.reason.contains(u"Use trytons://192.0.2.10:8000/acme"_s)) << opened.reason.toStdString();
    EXPECT_FALSE(opened.reason.contains(u"secret-password"_s));

    company.DataPath = u"tryton://127.0.0.1:8000"_s;
    const accounts::ConnectResult malformed = accounts::SdoConnect(company, true, true);
    ASSERT_FALSE(malformed);
    EXPECT_TRUE(malformed.reason.contains(u"tryton://HOST:PORT/DATABASE"_s)) << malformed.reason.toStdString();
}

} // namespace
