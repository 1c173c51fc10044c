// The data tool on creating company data, the exit codes, damaged data, users, generated data and the demo catalogue.

#include "data_tool_testing.h"

using namespace data_tool_testing;

namespace {

// ---- create -------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, CreateDemoMakesTheDemoCatalogueWithoutUsers)
{
    const RunResult result = run({"create", dir(), "--demo", "--no-password"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    CompanyStore store(folder());
    EXPECT_EQ(store.companyValue(QStringLiteral("NAME")), QStringLiteral("Demo Company Ltd"));
    EXPECT_FALSE(store.hasUsers());
    const QJsonArray records = stockJson();
    ASSERT_EQ(static_cast<size_t>(records.size()), accounts::DemoCatalogue().size());
    EXPECT_EQ(records.first().toObject().value(QStringLiteral("STOCK_CODE")).toString(),
              QString::fromUtf8(accounts::DemoCatalogue().front().code));

    const RunResult table = run({"stock", dir()});
    EXPECT_EQ(table.code, kExitDone);
    EXPECT_NE(table.out.find("PALLET-COLA"), std::string::npos);
    // The table prints the double quote in the description once, as stored, not doubled as CSV
    // would write it.
    EXPECT_NE(table.out.find("Packing tape 2\" wide"), std::string::npos);
}

TEST_F(DataToolTest, CreateRefusesToOverwriteCompanyData)
{
    ASSERT_EQ(run({"create", dir(), "--demo"}).code, kExitDone);
    // Makes the data differ from a fresh demo catalogue. Without this, a create --demo that wrote
    // everything anew could leave the same export, and the comparison at the end would not notice.
    ASSERT_EQ(run({"set", dir(), "CASE-COLA", "QTY_IN_STOCK=77"}).code, kExitDone);
    const QByteArray before = exported();

    // Only the first entry names its type; the list's element type is deduced from it, as bare
    // braces have none. The three commands are tried on one folder in turn, so each must leave the
    // data as it was.
    for (const std::vector<std::string>& again : {std::vector<std::string>{"create", dir()},
                                                  {"create", dir(), "--demo", "--name", "Other"},
                                                  {"generate", dir(), "--records", "5"}}) {
        const RunResult result = run(again);
        EXPECT_EQ(result.code, kExitRefused);
        EXPECT_NE(result.err.find("already exists"), std::string::npos) << result.err;
    }
    EXPECT_EQ(exported(), before);
    EXPECT_EQ(CompanyStore(folder()).companyValue(QStringLiteral("NAME")), QStringLiteral("Demo Company Ltd"));
}

TEST_F(DataToolTest, CreateWithAUserTakesThePasswordFromStandardInputOnly)
{
    const RunResult result =
        run({"create", dir(), "--name", "Acme Ltd", "--user", "MANAGER", "--password-stdin"}, {"s3cret pass"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_EQ(result.out.find("s3cret"), std::string::npos);
    CompanyStore store(folder());
    EXPECT_EQ(store.companyValue(QStringLiteral("NAME")), QStringLiteral("Acme Ltd"));
    // User names match in any case, passwords only in full: the part before the blank alone must
    // fail.
    EXPECT_TRUE(store.checkUser(QStringLiteral("manager"), QStringLiteral("s3cret pass")));
    EXPECT_FALSE(store.checkUser(QStringLiteral("MANAGER"), QStringLiteral("s3cret")));
}

TEST_F(DataToolTest, CreateWithoutAPasswordLeavesNothingBehind)
{
    // An empty deque stands for input that ends at once, one empty string for an empty password.
    // Both rounds use the same folder: had the first left company data behind, the second would be
    // refused for that and not end in kExitBadInput.
    for (const std::deque<std::string>& input : {std::deque<std::string>{}, std::deque<std::string>{""}}) {
        const RunResult result = run({"create", dir(), "--user", "MANAGER", "--password-stdin"}, input);
        EXPECT_EQ(result.code, kExitBadInput);
        EXPECT_FALSE(CompanyStore::Exists(folder()));
    }
}

TEST_F(DataToolTest, CreateNamesTheCompanyAfterItsFolderByDefault)
{
    ASSERT_EQ(run({"create", dir()}).code, kExitDone);
    EXPECT_EQ(CompanyStore(folder()).companyValue(QStringLiteral("NAME")), QStringLiteral("company"));
}

// ---- usage and exit codes -----------------------------------------------------------------------------------------

struct UsageCase
{
    const char* name;
    // "NOWHERE" stands for a path under m_env at which the test makes no company beforehand.
    std::vector<std::string> arguments; // "DIR" stands for the company folder
    int code;
};

// DataToolTest already is a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class DataToolUsageTest : public DataToolTest, public ::testing::WithParamInterface<UsageCase>
{
};

TEST_P(DataToolUsageTest, ExitsWithTheCodeForTheFault)
{
    makeCompany(TwoRecords());
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "DIR")
            argument = dir();
        else if (argument == "NOWHERE")
            argument = m_env.path(QStringLiteral("nowhere")).toStdString();
    }
    // Every case gets a password waiting, so that PasswdUnknownUser fails for the user it cannot
    // find and not for want of a password.
    const RunResult result = run(arguments, {"pw"});
    EXPECT_EQ(result.code, GetParam().code) << result.err;
    // Every error, the parser's as well as the commands', begins with the tool's name.
    if (GetParam().code != kExitDone) {
        EXPECT_TRUE(result.err.starts_with("stocksplit-data: ")) << result.err;
    }
}

// Three kinds of failure are told apart. Bad input is a command line or an input file that cannot
// be used, such as pairs asked for with no splittable record to post them from; a data fault is
// company data that is not there; a refusal is a well-formed command naming a code or user the
// company lacks. ImportIntoMissingCompany has neither company nor file and must report the
// company, while ImportOfMissingFile has the company and reports the file. UnknownStockCode names
// a known code as well, and is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Commands, DataToolUsageTest,
    ::testing::Values(
        UsageCase{"Help", {"--help"}, kExitDone}, UsageCase{"NoCommand", {}, kExitBadInput},
        UsageCase{"UnknownCommand", {"destroy", "DIR"}, kExitBadInput},
        UsageCase{"MissingDir", {"stock"}, kExitBadInput},
        UsageCase{"UserWithoutPasswordStdin", {"create", "NOWHERE", "--user", "A"}, kExitBadInput},
        UsageCase{"UserAndNoPassword",
                  {"create", "NOWHERE", "--user", "A", "--password-stdin", "--no-password"},
                  kExitBadInput},
        UsageCase{"UserAddWithoutPasswordStdin", {"user", "add", "DIR", "A"}, kExitBadInput},
        UsageCase{"GenerateWithoutRecords", {"generate", "NOWHERE"}, kExitBadInput},
        UsageCase{"GenerateNegativeRecords", {"generate", "NOWHERE", "--records", "-1"}, kExitBadInput},
        UsageCase{"GenerateTooManyRecords", {"generate", "NOWHERE", "--records", "3000000000"}, kExitBadInput},
        UsageCase{"GeneratePairsWithoutSplittableRecords",
                  {"generate", "NOWHERE", "--records", "10", "--splittable-every", "0", "--pairs", "5"},
                  kExitBadInput},
        UsageCase{"StockOfMissingCompany", {"stock", "NOWHERE"}, kExitDataFault},
        UsageCase{"HistoryOfMissingCompany", {"history", "NOWHERE"}, kExitDataFault},
        UsageCase{"ExportOfMissingCompany", {"export", "NOWHERE"}, kExitDataFault},
        UsageCase{"ImportIntoMissingCompany", {"import", "NOWHERE", "NOWHERE"}, kExitDataFault},
        UsageCase{"SetInMissingCompany", {"set", "NOWHERE", "CASE12", "QTY_IN_STOCK=1"}, kExitDataFault},
        UsageCase{"UserInMissingCompany", {"user", "remove", "NOWHERE", "A"}, kExitDataFault},
        UsageCase{"ImportOfMissingFile", {"import", "DIR", "NOWHERE"}, kExitBadInput},
        UsageCase{"UnknownStockCode", {"stock", "DIR", "CASE12", "NOPE"}, kExitRefused},
        UsageCase{"KnownStockCodesAnyCase", {"stock", "DIR", "case12", "Each"}, kExitDone},
        UsageCase{"SetUnknownStockCode", {"set", "DIR", "NOPE", "QTY_IN_STOCK=1"}, kExitRefused},
        UsageCase{"RemoveUnknownUser", {"user", "remove", "DIR", "NOBODY"}, kExitRefused},
        // Removing a user reads no password, so it takes no option for one.
        UsageCase{"RemoveWithPasswordStdin", {"user", "remove", "DIR", "A", "--password-stdin"}, kExitBadInput},
        UsageCase{"ImportOfUnreadableStandardInput", {"import", "DIR", "-"}, kExitBadInput},
        UsageCase{"PasswdUnknownUser", {"user", "passwd", "DIR", "NOBODY", "--password-stdin"}, kExitRefused}),
    [](const ::testing::TestParamInfo<UsageCase>& tested) { return std::string(tested.param.name); });

TEST_F(DataToolTest, DamagedCompanyDataExitsWithThree)
{
    QDir().mkpath(folder());
    writeFile(CompanyStore::DatabasePath(folder()), QByteArray("this is not a database, only text").repeated(200));
    const RunResult result = run({"stock", dir()});
    EXPECT_EQ(result.code, kExitDataFault);
    EXPECT_FALSE(result.err.empty());
}

// ---- company data that cannot be trusted --------------------------------------------------------------------------

TEST_F(DataToolTest, CheckFindsSoundDataSound)
{
    // The counterpart of the damage cases below: a check that reported damage on all data would
    // satisfy them, and fails here.
    makeCompany(TwoRecords());
    const RunResult result = run({"check", dir()});
    EXPECT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.out.find("is sound"), std::string::npos) << result.out;
    EXPECT_TRUE(result.err.empty()) << result.err;
}

struct DamageCase
{
    const char* name;
    // Called with the folder of a complete company, after it is made and before the command runs.
    // It is a plain function pointer, so the damage cannot capture anything from the test.
    void (*damage)(const QString& folder);
    std::vector<std::string> command; // "DIR" stands for the company folder
    int code;
    const char* reported; // appears on stderr; empty when nothing is to be told
};

class DataToolDamageTest : public DataToolTest, public ::testing::WithParamInterface<DamageCase>
{
};

// Every command on damaged data says so with the file's name, and exits with 3; a command that needs none of the
// damaged part still does its work.
TEST_P(DataToolDamageTest, TellsWhatIsDamaged)
{
    makeCompany(TwoRecords());
    GetParam().damage(folder());
    std::vector<std::string> arguments = GetParam().command;
    for (std::string& argument : arguments) {
        if (argument == "DIR")
            argument = dir();
    }
    // A well-formed import file is written for every case, so the fault MissingColumnImport meets
    // is the company data's and not the file's. "CSV" is replaced in the last position only.
    writeFile(file("in.csv"), "STOCK_CODE,QTY_IN_STOCK\nCASE12,1\n");
    if (!arguments.empty() && arguments.back() == "CSV")
        arguments.back() = file("in.csv").toStdString();

    const RunResult result = run(arguments);
    EXPECT_EQ(result.code, GetParam().code) << result.err;
    // An empty text ends the case at the exit code: DamagedPostingsPageStockStillReads looks for
    // nothing on stderr.
    if (*GetParam().reported) {
        EXPECT_NE(result.err.find(GetParam().reported), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("company.db"), std::string::npos) << result.err;
    }
}

void DropReorderLevel(const QString& folder)
{
    // No command in the table names this field: set and import write QTY_IN_STOCK, and the missing
    // field is to be reported all the same.
    testing_support::DropColumn(folder, QStringLiteral("stock"), QStringLiteral("QTY_REORDER_LEVEL"));
}
void DamageStock(const QString& folder)
{
    testing_support::DamageFirstPage(folder, QStringLiteral("stock"));
}
void DamagePostings(const QString& folder)
{
    // The postings are in stock_tran, so history and check must fail on it, while stock does not
    // need them and still ends in kExitDone.
    testing_support::DamageFirstPage(folder, QStringLiteral("stock_tran"));
}

// The same fault is put to several commands: for the dropped field, stock, set, import and check
// must all give the same text, so the wording may not depend on which command meets it.
INSTANTIATE_TEST_SUITE_P(
    Damages, DataToolDamageTest,
    ::testing::Values(
        DamageCase{"MissingColumnStock",
                   DropReorderLevel,
                   {"stock", "DIR"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"MissingColumnSet",
                   DropReorderLevel,
                   {"set", "DIR", "CASE12", "QTY_IN_STOCK=1"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"MissingColumnImport",
                   DropReorderLevel,
                   {"import", "DIR", "CSV"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"MissingColumnCheck",
                   DropReorderLevel,
                   {"check", "DIR"},
                   kExitDataFault,
                   "the field stock.QTY_REORDER_LEVEL is missing"},
        DamageCase{"DamagedStockPageStock", DamageStock, {"stock", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedStockPageSet",
                   DamageStock,
                   {"set", "DIR", "CASE12", "QTY_IN_STOCK=1"},
                   kExitDataFault,
                   "is damaged"},
        DamageCase{"DamagedStockPageCheck", DamageStock, {"check", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedPostingsPageHistory", DamagePostings, {"history", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedPostingsPageCheck", DamagePostings, {"check", "DIR"}, kExitDataFault, "is damaged"},
        DamageCase{"DamagedPostingsPageStockStillReads", DamagePostings, {"stock", "DIR"}, kExitDone, ""}),
    [](const ::testing::TestParamInfo<DamageCase>& tested) { return std::string(tested.param.name); });

// ---- users ----------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, UserAddPasswdAndRemoveChangeWhoCanSignIn)
{
    makeCompany(TwoRecords());
    const std::string password = "first-Password";
    // Opens the store anew for each question, so the answer comes from what the tool saved and not
    // from a store held open across its runs.
    const auto checkUser = [this](const char* name, const char* secret) {
        return CompanyStore(folder()).checkUser(QString::fromUtf8(name), QString::fromUtf8(secret));
    };

    // The name's case changes between the steps (Manager, MANAGER, manager), so adding, changing
    // and removing must all find the same user.
    RunResult result = run({"user", "add", dir(), "Manager", "--password-stdin"}, {password});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_TRUE(checkUser("MANAGER", "first-Password"));

    // A name that differs only in case is the same user: adding it is refused, and the first
    // password stays in force.
    result = run({"user", "add", dir(), "MANAGER", "--password-stdin"}, {"other"});
    EXPECT_EQ(result.code, kExitRefused);
    EXPECT_TRUE(checkUser("MANAGER", "first-Password"));

    result = run({"user", "passwd", dir(), "manager", "--password-stdin"}, {"second"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_FALSE(checkUser("MANAGER", "first-Password"));
    EXPECT_TRUE(checkUser("MANAGER", "second"));

    // An empty password must be turned down without a trace: the password set before it still
    // signs in.
    result = run({"user", "passwd", dir(), "manager", "--password-stdin"}, {""});
    EXPECT_EQ(result.code, kExitBadInput);
    EXPECT_TRUE(checkUser("MANAGER", "second"));

    result = run({"user", "remove", dir(), "MANAGER"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_FALSE(checkUser("MANAGER", "second"));
    EXPECT_FALSE(CompanyStore(folder()).hasUsers());
}

TEST_F(DataToolTest, PasswordsNeverAppearInOutputOrErrors)
{
    makeCompany(TwoRecords());
    // Unusual enough not to turn up in ordinary messages, since any occurrence of it in the output
    // fails the test.
    const std::string secret = "Zebra-Quartz-9";
    // The braces run the commands from left to right, and the later ones depend on it: the second
    // adds a user who exists by then, and the last creates over the company already there.
    // Together they pass the secret through commands that succeed and commands that are refused.
    std::vector<RunResult> results{
        run({"user", "add", dir(), "A", "--password-stdin"}, {secret}),
        run({"user", "add", dir(), "A", "--password-stdin"}, {secret}),
        run({"user", "passwd", dir(), "A", "--password-stdin"}, {secret}),
        run({"user", "passwd", dir(), "NOBODY", "--password-stdin"}, {secret}),
        run({"create", m_env.path(QStringLiteral("second")).toStdString(), "--user", "B", "--password-stdin"},
            {secret}),
        run({"create", dir(), "--user", "B", "--password-stdin"}, {secret}),
    };
    for (const RunResult& result : results) {
        EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
    }
}

TEST_F(DataToolTest, UserNamesAreChecked)
{
    makeCompany(TwoRecords());
    // Blanks only, 31 letters, and a tab inside. The round brackets in std::string(31, 'U')
    // matter: with braces it would be a string of two characters, the one with code 31 and a U.
    for (const std::string& name : {std::string("  "), std::string(31, 'U'), std::string("a\tb")}) {
        const RunResult result = run({"user", "add", dir(), name, "--password-stdin"}, {"pw"});
        EXPECT_EQ(result.code, kExitBadInput) << name;
    }
    EXPECT_FALSE(CompanyStore(folder()).hasUsers());
}

// ---- generate -------------------------------------------------------------------------------------------------------

TEST_F(DataToolTest, GenerateMakesTheRequestedShape)
{
    // 25 records with every 4th splittable give 25 / 4 = 6 of them: numbers 4, 8, 12, 16, 20 and
    // 24.
    const RunResult result = run({"generate", dir(), "--records", "25", "--splittable-every", "4"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_TRUE(result.err.empty()); // no progress bar when not on a terminal
    EXPECT_NE(result.out.find("25 stock records (6 splittable)"), std::string::npos) << result.out;

    const QJsonArray records = stockJson();
    ASSERT_EQ(records.size(), 25);
    QSet<QString> codes;
    for (const QJsonValue& value : records)
        codes.insert(value.toObject().value(QStringLiteral("STOCK_CODE")).toString().toUpper());
    EXPECT_EQ(codes.size(), 25);
    // Records are expected in the order of their numbers: index 0 is number 1, so index 3 is the
    // first splittable one.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonObject object = records[i].toObject();
        const qint64 number = i + 1;
        EXPECT_EQ(object.value(QStringLiteral("STOCK_CODE")).toString(), datatool::GeneratedCode(number, 25));
        const QString split = object.value(QStringLiteral("CUSTOM_1")).toString();
        if (number % 4 != 0) {
            EXPECT_TRUE(split.isEmpty()) << number;
            continue;
        }
        // "factor x child", the factor a whole number above 1 and the child an existing record.
        const QStringList parts = split.split(QStringLiteral(" x "));
        ASSERT_EQ(parts.size(), 2) << split.toStdString();
        // toInt gives 0 for text that is no number, so this also rejects a factor that is not a
        // whole number.
        EXPECT_GT(parts[0].toInt(), 1);
        EXPECT_TRUE(codes.contains(parts[1])) << split.toStdString();
        // With 25 records there is always another to name, so a record may not be its own child.
        EXPECT_NE(parts[1], object.value(QStringLiteral("STOCK_CODE")).toString());
    }
    // The one code written out in full: the loop compares with GeneratedCode itself and would
    // follow any change in its format.
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("STOCK_CODE")).toString(), QStringLiteral("GEN000001"));
}

TEST_F(DataToolTest, GenerateEveryRecordSplittableStillNamesExistingChildren)
{
    // The smallest counts, with every record splittable. For a single record the only code there
    // is to name is its own, so being its own child is allowed here.
    for (const qint64 records : {1, 2, 3}) {
        for (qint64 number = 1; number <= records; ++number) {
            const QString split = datatool::GeneratedSplitText(number, records, 1);
            const QString child = split.section(QStringLiteral(" x "), 1);
            bool exists = false;
            for (qint64 other = 1; other <= records; ++other)
                exists = exists || datatool::GeneratedCode(other, records) == child;
            EXPECT_TRUE(exists) << split.toStdString();
        }
    }
    // An interval of 0 means that no record is splittable, and the text is then empty.
    EXPECT_TRUE(datatool::GeneratedSplitText(5, 10, 0).isEmpty());
}

TEST_F(DataToolTest, GeneratePostsSplitPairsWhoseReferencesComeRoundAgain)
{
    // 1000 pairs are one more than the 999 references, so the last pair shows the numbering start
    // again.
    const RunResult result = run({"generate", dir(), "--records", "40", "--splittable-every", "4", "--pairs", "1000"});
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.out.find("40 stock records (10 splittable) and 1000 split pairs"), std::string::npos)
        << result.out;

    const RunResult history = run({"history", dir(), "--json"});
    ASSERT_EQ(history.code, kExitDone) << history.err;
    const QJsonArray postings = QJsonDocument::fromJson(QByteArray::fromStdString(history.out)).array();
    ASSERT_EQ(postings.size(), 2000);
    QSet<QString> codes;
    for (const QJsonValue& value : stockJson())
        codes.insert(value.toObject().value(QStringLiteral("STOCK_CODE")).toString());
    // Postings come in pairs, the Adjustment Out at 2 * i and its Adjustment In at 2 * i + 1: pair
    // 5 is at 10 and 11. The checks are asserts, so one slip in the order stops the loop instead
    // of failing for every later pair.
    for (int i = 0; i < 1000; ++i) {
        const QJsonObject out = postings[2 * i].toObject();
        const QJsonObject in = postings[2 * i + 1].toObject();
        // Numbers run from 001 to 999: pair 0 gives SPLIT001, pair 998 SPLIT999, and pair 999
        // SPLIT001 again.
        const QString reference = QStringLiteral("SPLIT%1").arg(i % 999 + 1, 3, 10, QLatin1Char('0'));
        ASSERT_EQ(out.value(QStringLiteral("TYPE")).toInt(), 2) << i;
        ASSERT_EQ(in.value(QStringLiteral("TYPE")).toInt(), 1) << i;
        ASSERT_EQ(out.value(QStringLiteral("REFERENCE")).toString(), reference) << i;
        ASSERT_EQ(in.value(QStringLiteral("REFERENCE")).toString(), reference) << i;
        // Holds for the refused pairs as well, whose Adjustment Out was posted before the
        // Adjustment In failed.
        ASSERT_TRUE(out.value(QStringLiteral("DETAILS")).toString().startsWith(QStringLiteral("Split to create ")));
        ASSERT_TRUE(codes.contains(out.value(QStringLiteral("STOCK_CODE")).toString())) << i;
        ASSERT_TRUE(codes.contains(in.value(QStringLiteral("STOCK_CODE")).toString())) << i;
        // Every 97th pair's Adjustment In was refused: the parent came back in under the same reference.
        const bool reversed = i % 97 == 96;
        // Comparing two truth values checks both directions: the reversal text must be there for
        // pairs 96, 193 and so on to 969, and for no other.
        ASSERT_EQ(in.value(QStringLiteral("DETAILS")).toString() ==
                      QStringLiteral("Reverse previous AO due to AI failing"),
                  reversed)
            << i;
        // An ordinary pair moves stock from the parent to another record, so equal codes may occur
        // only in a reversal.
        ASSERT_EQ(in.value(QStringLiteral("STOCK_CODE")) == out.value(QStringLiteral("STOCK_CODE")), reversed) << i;
    }
}

TEST_F(DataToolTest, GenerateShowsProgressOnlyOnATerminal)
{
    // The third argument makes run act as on a terminal. The bar is looked for on stderr and the
    // summary on stdout; the silent case, without a terminal, is checked in
    // GenerateMakesTheRequestedShape.
    const RunResult result = run({"generate", dir(), "--records", "20000", "--splittable-every", "0"}, {}, true);
    ASSERT_EQ(result.code, kExitDone) << result.err;
    EXPECT_NE(result.err.find("100%"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("(0 splittable)"), std::string::npos);
}

// ---- the demo catalogue ---------------------------------------------------------------------------------------------

TEST(DemoCatalogueTest, HoldsOnlyValuesTheStoreAccepts)
{
    QSet<QString> codes;
    for (const accounts::DemoStockRecord& record : accounts::DemoCatalogue()) {
        // These must be in the order of accounts::kStockFields, and as many, because the loop
        // below pairs them by index. Numbers are turned into text since ParseFieldValue is given
        // text.
        const QStringList texts{QString::fromUtf8(record.code),
                                QString::fromUtf8(record.description),
                                QString::fromUtf8(record.custom1),
                                QString::fromUtf8(record.custom2),
                                QString::fromUtf8(record.custom3),
                                QString::number(record.qtyInStock),
                                QString::number(record.qtyAllocated),
                                QString::number(record.qtyReorderLevel),
                                QString::number(record.lastPurchasePrice),
                                QString::fromUtf8(record.itemType),
                                QString::fromUtf8(record.inactive)};
        for (size_t i = 0; i < accounts::kStockFields.size(); ++i) {
            const accounts::FieldValue value =
                accounts::ParseFieldValue(accounts::kStockFields[i], texts[static_cast<qsizetype>(i)]);
            EXPECT_TRUE(value.ok()) << record.code << " " << value.error.toStdString();
        }
        // Looked up before it is inserted, and in upper case, so codes that differ only in case
        // count as duplicates.
        EXPECT_FALSE(codes.contains(texts[0].toUpper())) << record.code;
        codes.insert(texts[0].toUpper());
    }
    EXPECT_GE(codes.size(), 30);
    EXPECT_LE(codes.size(), 40);
}

} // namespace
