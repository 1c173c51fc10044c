// Company data that may be read but not written, as an ordinary user meets it: both programs read it, and refuse
// to change it with a message that names the file, exiting with 3.

#include "cli_testing.h"
#include "program_process.h"

#include "accounts/company_store.h"

#include <QDir>
#include <QFile>

namespace {

using cli_testing::OrdinaryUser;
using cli_testing::ProcessRun;

// Everyone gets the read bit, because the programs run as a user who need not own the files.
constexpr QFileDevice::Permissions kReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// A folder also needs the execute bits, or the files in it couldn't be opened by name at all.
// Without the write bits no file can be created, replaced or removed in it.
constexpr QFileDevice::Permissions kReadOnlyFolder =
    kReadOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// The folder left with an empty write-ahead log, as a program that only read leaves it.
enum class Protected { File, Folder, Both, FolderWithEmptyLog };

// Used both ways: a refused command must print it, and a command that succeeds must not.
const char* const kNotChanged = "can be read here but not changed";

// One command under one kind of protection, with the exit code and message it must give. The test
// turns the placeholders among the arguments into real paths, which aren't known when the cases
// are built.
struct ReadOnlyCase
{
    // A std::string and not a pointer like the other texts, because it is put together from the
    // variant's prefix and the command's name.
    std::string name;
    Protected what;
    const char* program;
    std::vector<const char*> arguments; // "DIR" stands for the company folder, "CSV" for a file to import
    int code;
    const char* reported; // on stderr; empty for a command that succeeds
};

class ReadOnlyCompanyTest : public cli_testing::CliTest, public ::testing::WithParamInterface<ReadOnlyCase>
{
protected:
    // The test also calls this itself before its last checks, so it has to work when it runs
    // twice.
    void TearDown() override
    {
        // Writable again, so the test folder can be removed and looked at.
        QFile::setPermissions(companyPath(), OrdinaryUser::kEveryone);
        QFile::setPermissions(accounts::CompanyStore::DatabasePath(companyPath()), OrdinaryUser::kEveryone);
    }
};

TEST_P(ReadOnlyCompanyTest, ReadsButDoesNotChange)
{
    const OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << "Not tested here: " << user.unavailable().toStdString();
    const ReadOnlyCase& c = GetParam();
    createCompany();
    const QString csv = m_env.path(QStringLiteral("in.csv"));
    {
        // The block closes the file, so its text has been written out before another process reads
        // it.
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("STOCK_CODE,QTY_IN_STOCK\nCASE12,1\n");
    }
    // The ordinary user reaches the test folder and the file to import; the company folder and file are as the case
    // says.
    QFile::setPermissions(m_env.path(QString()), kReadOnlyFolder);
    QFile::setPermissions(csv, kReadOnly);
    const QString database = accounts::CompanyStore::DatabasePath(companyPath());
    // SQLite looks for the log under the database's name with "-wal" added. Opening the file for
    // writing is enough to create it empty, and it must happen before the folder loses its write
    // permission.
    if (c.what == Protected::FolderWithEmptyLog) {
        QFile log(database + QStringLiteral("-wal"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(companyPath(), c.what == Protected::File ? OrdinaryUser::kEveryone : kReadOnlyFolder);
    // In both Folder variants the database itself stays writable. A change must still be refused
    // there, because SQLite has to create its journal files beside the database.
    QFile::setPermissions(database, c.what == Protected::Both ? kReadOnly : OrdinaryUser::kEveryone);
    // The line above has just opened the file to everyone in this case, so this must come after
    // it.
    if (c.what == Protected::File)
        QFile::setPermissions(database, kReadOnly);

    QStringList arguments;
    for (const char* argument : c.arguments) {
        const QString text = QString::fromLatin1(argument);
        // Only an argument that is exactly DIR or CSV is replaced; everything else is passed on as
        // it stands.
        arguments << (text == u"DIR" ? companyPath() : text == u"CSV" ? csv : text);
    }
    const QString home = m_env.path(QStringLiteral("home"));
    QDir().mkpath(home);
    QFile::setPermissions(home, OrdinaryUser::kEveryone);
    const ProcessRun run = user.run(QString::fromLatin1(c.program), arguments, home, "pw\n");

    EXPECT_EQ(run.code, c.code) << run.err.toStdString();
    // The message must name the database file whether the file or only its folder is protected,
    // and with the separators of the platform.
    if (*c.reported) {
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.reported))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(database))) << run.err.toStdString();
    } else {
        EXPECT_FALSE(run.err.contains(QString::fromLatin1(kNotChanged))) << run.err.toStdString();
    }
    // Gives the permissions back before the helpers below open the company.
    TearDown();
    // The stock starts at 10. A set or an import that got through would leave 1, and a split would
    // leave 9.
    EXPECT_EQ(testing_support::QtyInStock(companyPath(), QStringLiteral("CASE12")), 10);
    EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
}

// Pairs each of the four kinds of protection with the same twelve commands, which makes 48 cases.
// The prefix keeps the names apart, as in FileDataSet and FolderDataSet. The expected result
// depends on the command alone: reading gives 0 and changing gives 3, whichever part is protected.
std::vector<ReadOnlyCase> Cases()
{
    std::vector<ReadOnlyCase> cases;
    const std::pair<const char*, Protected> variants[] = {{"File", Protected::File},
                                                          {"Folder", Protected::Folder},
                                                          {"Both", Protected::Both},
                                                          {"FolderWithEmptyLog", Protected::FolderWithEmptyLog}};
    for (const auto& [prefix, what] : variants) {
        const auto add = [&](const char* name, const char* program, std::vector<const char*> arguments, int code,
                             const char* reported) {
            cases.push_back({std::string(prefix) + name, what, program, std::move(arguments), code, reported});
        };
        add("DataStock", "stocksplit-data", {"stock", "DIR"}, 0, "");
        add("DataHistory", "stocksplit-data", {"history", "DIR"}, 0, "");
        add("DataExport", "stocksplit-data", {"export", "DIR"}, 0, "");
        add("DataCheck", "stocksplit-data", {"check", "DIR"}, 0, "");
        add("DataSet", "stocksplit-data", {"set", "DIR", "CASE12", "QTY_IN_STOCK=1"}, 3, kNotChanged);
        add("DataImport", "stocksplit-data", {"import", "DIR", "CSV"}, 3, kNotChanged);
        add("DataUserAdd", "stocksplit-data", {"user", "add", "DIR", "bob", "--password-stdin"}, 3, kNotChanged);
        add("CliProducts", "stocksplit-cli", {"--data", "DIR", "products"}, 0, "");
        add("CliDryRun", "stocksplit-cli", {"--data", "DIR", "auto-split", "--dry-run"}, 0, "");
        add("CliHistory", "stocksplit-cli", {"--data", "DIR", "history"}, 0, "");
        add("CliSplit", "stocksplit-cli", {"--data", "DIR", "split", "CASE12", "1"}, 3, kNotChanged);
        add("CliAutoSplit", "stocksplit-cli", {"--data", "DIR", "auto-split", "--yes"}, 3, kNotChanged);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, ReadOnlyCompanyTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& tested) { return tested.param.name; });

} // namespace
