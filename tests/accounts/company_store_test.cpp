/*
 * Checks the company data store against real SQLite files in a folder of the test's own
 * environment. A typical test creates a company, directly or through a fixture helper, opens a
 * CompanyStore on the same folder and reads back settings, stock or users. Expected failures go
 * through ErrorKindOf, which turns a raised AccountsError into its kind and text for comparison.
 * Opening faults and sign-ins are tables of cases, where a row brings its input and the expected
 * result. Where a test opens the database directly with SQLite, that connection is closed again
 * before the store opens the file.
 */
#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using accounts::AccountsError;
using accounts::CompanyStore;
using testing_support::StockRow;

namespace {

// Apart from the code the row keeps the defaults of StockRow, and the tests count on these being
// accepted by the table and giving a quantity of 0.
StockRow Item(const QString& code)
{
    StockRow row;
    row.code = code;
    return row;
}

// gtest appends this to the name of a parameterised test, so a case's name must be unique in its
// table and made of letters, digits and underscores: NoFolder, not "No folder".
template <class Param> std::string CaseName(const ::testing::TestParamInfo<Param>& param)
{
    return param.param.name;
}

class CompanyStoreTest : public ::testing::Test
{
protected:
    QString folder() const { return env.path(QStringLiteral("company")); }

    // Runs the operation and gives the kind of the store error it raised (Other when none was raised is a failure).
    template <class Operation> AccountsError::Kind ErrorKindOf(Operation operation, QString* text = nullptr)
    {
        try {
            // An exception of another type is not caught here; it reaches gtest, which fails the
            // test.
            operation();
        } catch (const AccountsError& error) {
            if (text)
                *text = error.text();
            return error.kind();
        }
        // Without this failure an operation that wrongly succeeds would pass the tests that expect
        // Other, as Other is also what is returned here.
        ADD_FAILURE() << "no AccountsError was raised";
        return AccountsError::Kind::Other;
    }

    // gtest builds the fixture anew for each test, so each has an environment of its own, which
    // lasts until the test ends.
    testing_support::TestEnvironment env;
};

TEST_F(CompanyStoreTest, NewCompanyHasItsNameAndTheDefaultSettings)
{
    CompanyStore::Create(folder(), QStringLiteral("Brevane Trading"));
    ASSERT_TRUE(CompanyStore::Exists(folder()));
    CompanyStore store(folder());
    EXPECT_EQ(store.companyValue(QStringLiteral("NAME")), QStringLiteral("Brevane Trading"));
    EXPECT_FALSE(store.companyValue(QStringLiteral("CREATED")).isEmpty());
    EXPECT_EQ(store.costPriceDecimals(), 2);
    EXPECT_TRUE(store.allowsNegativeStock());
    EXPECT_FALSE(store.hasUsers());
    EXPECT_EQ(store.companyValue(QStringLiteral("NO_SUCH_KEY"), QStringLiteral("fallback")),
              QStringLiteral("fallback"));
}

TEST_F(CompanyStoreTest, DataIsKeptInWalModeWithDurableCommits)
{
    CompanyStore::Create(folder(), QStringLiteral("X"));
    CompanyStore store(folder());
    EXPECT_EQ(store.db().execAndGet("PRAGMA journal_mode").getString(), "wal");
    // Unlike WAL mode, this setting belongs to the connection and is not stored in the file, so it
    // has to be read through the store's own connection.
    EXPECT_EQ(store.db().execAndGet("PRAGMA synchronous").getInt(), 2); // FULL
    EXPECT_EQ(store.db().execAndGet("PRAGMA user_version").getInt(), CompanyStore::kSchemaVersion);
}

TEST_F(CompanyStoreTest, CreateRefusesToOverwriteCompanyData)
{
    testing_support::CreateCompany(folder(), {Item(QStringLiteral("KEEP"))});
    QString text;
    EXPECT_EQ(ErrorKindOf([&] { CompanyStore::Create(folder(), QStringLiteral("New")); }, &text),
              AccountsError::Kind::Other);
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder()))) << text.toStdString();
    // The quantity is an optional, and an empty one does not equal 0.0: the comparison therefore
    // also proves that the item is still there.
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("KEEP")), 0.0);
}

TEST_F(CompanyStoreTest, SettingsCanBeChanged)
{
    CompanyStore::Create(folder(), QStringLiteral("X"));
    // These two values are written before the store is opened, the later ones through the open
    // store, so both ways of changing a setting are covered.
    testing_support::SetCompanyValue(folder(), QStringLiteral("COST_PRICE_DP"), QStringLiteral("4"));
    testing_support::SetCompanyValue(folder(), QStringLiteral("ALLOW_NEGATIVE_STOCK"), QStringLiteral("N"));
    CompanyStore store(folder());
    EXPECT_EQ(store.costPriceDecimals(), 4);
    EXPECT_FALSE(store.allowsNegativeStock());
    // Only the exact "Y" allows it, as with every flag of the add-on.
    store.setCompanyValue(QStringLiteral("ALLOW_NEGATIVE_STOCK"), QStringLiteral("y"));
    EXPECT_FALSE(store.allowsNegativeStock());
    store.setCompanyValue(QStringLiteral("COST_PRICE_DP"), QStringLiteral("lots"));
    // Text that is no number gives the default of 2, not the 4 read before; the open store also
    // has to notice the change without being reopened.
    EXPECT_EQ(store.costPriceDecimals(), 2);
}

// Opening faults, each with the kind the caller tells apart and a text naming the place.
struct OpenFaultCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the folder
    // has to come in as the argument.
    void (*prepare)(const QString& folder);
    AccountsError::Kind kind;
    const char* textPart;
};

// Deriving from the fixture as well as the parameter interface lets the test use folder() and
// ErrorKindOf next to GetParam().
class StoreOpenFaultTest : public CompanyStoreTest, public ::testing::WithParamInterface<OpenFaultCase>
{
};

void WriteBytes(const QString& path, const QByteArray& content)
{
    // Opening a file for writing does not create its folder, so that is done first. The file is
    // flushed and closed when it goes out of scope, before the store reads it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the test file");
    file.write(content);
}

void SetUserVersion(const QString& folder, int version)
{
    // Opened without OPEN_CREATE, this throws if the database is not there yet, so
    // CompanyStore::Create must have run before.
    SQLite::Database db(CompanyStore::DatabasePath(folder).toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

const OpenFaultCase kOpenFaults[] = {
    {"NoFolder", [](const QString&) {}, AccountsError::Kind::Missing, "company.db"},
    {"EmptyFolder", [](const QString& folder) { QDir().mkpath(folder); }, AccountsError::Kind::Missing, "company.db"},
    {"NotADatabase",
     [](const QString& folder) {
         // The 47 characters repeated 200 times make 9400 bytes without a SQLite header. An empty
         // file would not do, since SQLite takes that for a new, empty database.
         WriteBytes(CompanyStore::DatabasePath(folder),
                    QByteArray("These are not the records you are looking for. ").repeated(200));
     },
     AccountsError::Kind::Damaged, "damaged"},
    {"EmptyDatabaseFromAnotherProgram",
     [](const QString& folder) {
         QDir().mkpath(folder);
         SQLite::Database db(CompanyStore::DatabasePath(folder).toStdString(),
                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         // Creating a table makes SQLite write a real file. Its user_version stays 0 and it has
         // none of the store's tables.
         db.exec("CREATE TABLE notes(x)");
     },
     AccountsError::Kind::Damaged, "not company data"},
    {"NewerDataVersion",
     [](const QString& folder) {
         CompanyStore::Create(folder, QStringLiteral("X"));
         SetUserVersion(folder, CompanyStore::kSchemaVersion + 1);
     },
     AccountsError::Kind::Damaged, "newer version of Stock Split"},
    {"UnknownOldDataVersion",
     [](const QString& folder) {
         CompanyStore::Create(folder, QStringLiteral("X"));
         // The tables are all in place here, so the version number alone must be enough for the
         // store to refuse the data.
         SetUserVersion(folder, 0);
     },
     AccountsError::Kind::Damaged, "not company data"},
    {"FieldMissing",
     [](const QString& folder) {
         CompanyStore::Create(folder, QStringLiteral("X"));
         SQLite::Database db(CompanyStore::DatabasePath(folder).toStdString(), SQLite::OPEN_READWRITE);
         // A rename keeps the number of columns as it was, so a mere count would miss the fault;
         // the text has to name the column that is gone.
         db.exec("ALTER TABLE users RENAME COLUMN PASSWORD_HASH TO PASSWORD");
     },
     AccountsError::Kind::Damaged, "users.PASSWORD_HASH"},
};

TEST_P(StoreOpenFaultTest, OpeningReportsTheFaultAndNamesTheData)
{
    GetParam().prepare(folder());
    // The data is prepared once and opened twice. The read-write attempt comes first and must
    // neither create nor repair anything, or the read-only one would no longer meet the same
    // fault.
    for (CompanyStore::Mode mode : {CompanyStore::Mode::ReadWrite, CompanyStore::Mode::ReadOnly}) {
        QString text;
        EXPECT_EQ(ErrorKindOf([&] { CompanyStore store(folder(), mode); }, &text), GetParam().kind);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1StringView(GetParam().textPart))) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreOpenFaultTest, ::testing::ValuesIn(kOpenFaults), CaseName<OpenFaultCase>);

// Field names are matched as SQLite matches them: ASCII letter case does not count, other letters do.
TEST_F(CompanyStoreTest, FieldNamesMatchWithAsciiCaseFoldedOnly)
{
    CompanyStore::Create(folder(), QStringLiteral("X"));
    {
        SQLite::Database db(CompanyStore::DatabasePath(folder()).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("ALTER TABLE stock RENAME COLUMN DESCRIPTION TO description");
    }
    // Only the letter case of the name has changed so far, so opening must still succeed.
    EXPECT_NO_THROW(CompanyStore store(folder(), CompanyStore::Mode::ReadOnly));
    {
        SQLite::Database db(CompanyStore::DatabasePath(folder()).toStdString(), SQLite::OPEN_READWRITE);
        // A dotless i upper-cases to I outside ASCII only.
        db.exec("ALTER TABLE stock RENAME COLUMN description TO \"DESCR\u0131PTION\"");
    }
    QString text;
    EXPECT_EQ(ErrorKindOf([&] { CompanyStore store(folder(), CompanyStore::Mode::ReadOnly); }, &text),
              AccountsError::Kind::Damaged);
    EXPECT_TRUE(text.contains(QStringLiteral("stock.DESCRIPTION"))) << text.toStdString();
}

TEST_F(CompanyStoreTest, DataDamagedAfterOpeningRaisesDamagedOnTheNextRead)
{
    std::vector<StockRow> rows;
    // Enough rows with 50-character descriptions to spread the table over many pages past the
    // first.
    for (int i = 0; i < 2000; ++i) {
        rows.push_back(Item(QStringLiteral("CODE%1").arg(i)));
        rows.back().description = QString(50, u'd');
    }
    testing_support::CreateCompany(folder(), rows);
    {
        // Scribble over every page but the first, as a failing disk would.
        QFile file(CompanyStore::DatabasePath(folder()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        ASSERT_GT(size, 8192);
        // The first 4096 bytes, with the SQLite header, stay whole, so the file is still
        // recognised as a database. The size check above guarantees that more than 4096 bytes are
        // overwritten.
        file.seek(4096);
        file.write(QByteArray(static_cast<int>(size - 4096), '\x5a'));
    }
    // Opening belongs to the checked operation as well, so the error may come from whichever step
    // first reads a broken page.
    EXPECT_EQ(ErrorKindOf([&] {
                  CompanyStore store(folder());
                  auto ws = store.createWorkSpace(QString());
                  auto record = ws->CreateStockRecord();
                  record->Count();
                  record->MoveFirst();
              }),
              AccountsError::Kind::Damaged);
}

TEST_F(CompanyStoreTest, LengthLimitsAreKeptByTheTableItself)
{
    CompanyStore::Create(folder(), QStringLiteral("X"));
    // Each entry breaks a single rule of the table: text one character too long, an empty code, or
    // a value outside the permitted ones.
    const std::vector<void (*)(StockRow&)> breaches = {
        [](StockRow& row) { row.code = QString(31, u'C'); },
        [](StockRow& row) { row.code.clear(); },
        [](StockRow& row) { row.description = QString(61, u'd'); },
        [](StockRow& row) { row.custom1 = QString(61, u'x'); },
        [](StockRow& row) { row.custom3 = QString(61, u'x'); },
        [](StockRow& row) { row.itemType = QStringLiteral("WIDGET"); },
        [](StockRow& row) { row.inactive = QStringLiteral("maybe"); },
    };
    for (size_t i = 0; i < breaches.size(); ++i) {
        // Starting from an acceptable row each time leaves the one breach as the only reason for a
        // refusal.
        StockRow row = Item(QStringLiteral("OK"));
        breaches[i](row);
        EXPECT_EQ(ErrorKindOf([&] { testing_support::AddStock(folder(), {row}); }), AccountsError::Kind::Other)
            << "breach " << i;
    }
    // Five of the seven breaches keep the code OK, so a row let in by mistake would be found here.
    EXPECT_FALSE(testing_support::QtyInStock(folder(), QStringLiteral("OK")).has_value());
    // Sixty characters of any script are within the limit.
    StockRow wide = Item(QStringLiteral("ÄÖÜ"));
    // This letter takes two bytes in UTF-8: 60 characters are 120 bytes, which a limit counted in
    // bytes would refuse.
    wide.description = QString(60, u'ß');
    testing_support::AddStock(folder(), {wide});
    EXPECT_TRUE(testing_support::QtyInStock(folder(), QStringLiteral("ÄÖÜ")).has_value());
}

TEST_F(CompanyStoreTest, StockCodesAreUniqueWithoutRegardToLetterCase)
{
    testing_support::CreateCompany(folder(), {Item(QStringLiteral("Case12"))});
    EXPECT_EQ(ErrorKindOf([&] { testing_support::AddStock(folder(), {Item(QStringLiteral("CASE12"))}); }),
              AccountsError::Kind::Other);
    // A third spelling still finds the first row, which the refused insert has left as it was.
    EXPECT_EQ(testing_support::QtyInStock(folder(), QStringLiteral("case12")), 0.0);
}

TEST_F(CompanyStoreTest, RecordNumbersSurviveCompaction)
{
    testing_support::CreateCompany(folder(), {Item(QStringLiteral("A")), Item(QStringLiteral("B")),
                                              Item(QStringLiteral("C")), Item(QStringLiteral("D"))});
    {
        CompanyStore store(folder());
        store.db().exec("DELETE FROM stock WHERE STOCK_CODE IN ('A', 'C')");
        // VACUUM may renumber the rows of a table that has no INTEGER PRIMARY KEY, which would
        // close the gaps left by A and C.
        store.db().exec("VACUUM");
    }
    testing_support::AddStock(folder(), {Item(QStringLiteral("E"))});
    CompanyStore store(folder());
    auto record = store.createWorkSpace(QString())->CreateStockRecord();
    // The field is fetched once and follows the record: Value() gives the code of whichever row
    // the last move reached.
    accounts::Field& code = record->Fields(QStringLiteral("STOCK_CODE"));
    QStringList order;
    for (bool more = record->MoveFirst(); more; more = record->MoveNext())
        order << code.Value().toString();
    // The survivors keep their order, and E, added after the compaction, comes behind them instead
    // of filling a gap.
    EXPECT_EQ(order, (QStringList{QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("E")}));
}

TEST_F(CompanyStoreTest, PasswordsAreKeptAsArgon2idHashes)
{
    CompanyStore::Create(folder(), QStringLiteral("X"));
    CompanyStore store(folder());
    store.setUser(QStringLiteral("Manager"), QStringLiteral("s3cret pass"));
    ASSERT_TRUE(store.hasUsers());
    const std::string hash = store.db().execAndGet("SELECT PASSWORD_HASH FROM users").getString();
    // Searching backwards from position 0 can match at the start only, so this tests the prefix of
    // the hash.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("s3cret"), std::string::npos);
}

struct SignInCase
{
    const char* name;
    const char* userName;
    const char* password;
    bool accepted;
};

class StoreSignInTest : public CompanyStoreTest, public ::testing::WithParamInterface<SignInCase>
{
};

TEST_P(StoreSignInTest, ChecksUserNameAndPassword)
{
    CompanyStore::Create(folder(), QStringLiteral("X"));
    // The user is added before the store is opened read-only, so checking a password must work
    // without writing to the data.
    testing_support::AddUser(folder(), QStringLiteral("Manager"), QStringLiteral("Pa55word"));
    CompanyStore store(folder(), CompanyStore::Mode::ReadOnly);
    EXPECT_EQ(store.checkUser(QString::fromUtf8(GetParam().userName), QString::fromUtf8(GetParam().password)),
              GetParam().accepted);
}

// User names match regardless of letter case and outer blanks, so " manager " is Manager, while
// passwords must match exactly. An unknown or empty name is a plain refusal, not an error.
const SignInCase kSignIns[] = {
    {"Right", "Manager", "Pa55word", true},
    {"UserNameInAnotherCase", "MANAGER", "Pa55word", true},
    {"UserNameWithBlanks", " manager ", "Pa55word", true},
    {"WrongPassword", "Manager", "password", false},
    {"PasswordInAnotherCase", "Manager", "PA55WORD", false},
    {"EmptyPassword", "Manager", "", false},
    {"UnknownUser", "Clerk", "Pa55word", false},
    {"NoUserName", "", "Pa55word", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoreSignInTest, ::testing::ValuesIn(kSignIns), CaseName<SignInCase>);

TEST_F(CompanyStoreTest, UsersCanBeReplacedAndRemoved)
{
    CompanyStore::Create(folder(), QStringLiteral("X"));
    CompanyStore store(folder());
    store.setUser(QStringLiteral("Clerk"), QStringLiteral("first"));
    // The same user in another letter case: the entry is replaced, so the count stays 1 and the
    // first password stops working.
    store.setUser(QStringLiteral("CLERK"), QStringLiteral("second"));
    EXPECT_EQ(store.db().execAndGet("SELECT count(*) FROM users").getInt(), 1);
    EXPECT_FALSE(store.checkUser(QStringLiteral("Clerk"), QStringLiteral("first")));
    EXPECT_TRUE(store.checkUser(QStringLiteral("Clerk"), QStringLiteral("second")));
    EXPECT_TRUE(store.removeUser(QStringLiteral("clerk")));
    // The result tells whether there was a user to remove, so repeating the call gives false and
    // raises nothing.
    EXPECT_FALSE(store.removeUser(QStringLiteral("clerk")));
    EXPECT_FALSE(store.hasUsers());
    // A name made of blanks counts as no name and is reported as wrong usage, not as a fault of
    // the data.
    EXPECT_EQ(ErrorKindOf([&] { store.setUser(QStringLiteral("  "), QStringLiteral("x")); }),
              AccountsError::Kind::Usage);
}

TEST_F(CompanyStoreTest, StockFieldNamesAreLookedUpWithoutRegardToLetterCase)
{
    // The numbers pin the position of each field, so reordering the stock fields shows up here.
    EXPECT_EQ(accounts::StockFieldIndex(u"STOCK_CODE"), 0);
    EXPECT_EQ(accounts::StockFieldIndex(u"custom_1"), 2);
    EXPECT_EQ(accounts::StockFieldIndex(u"INACTIVE"), 10);
    EXPECT_FALSE(accounts::StockFieldIndex(u"RECORD_NUMBER").has_value());
    // The whole text has to be a field name; one that merely begins with a field name gets no
    // index.
    EXPECT_FALSE(accounts::StockFieldIndex(u"STOCK_CODE; DROP TABLE stock").has_value());
}

} // namespace
