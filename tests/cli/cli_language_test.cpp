// The command line in the desktop's language: its messages German under a German desktop, and everything a script
// reads (exit codes, JSON keys, the options' stored values, the postings' references and details, the import
// layout) the same in every language.

#include "cli_testing.h"
#include "program_process.h"

#include "addonlib/translation.h"

#include <QLocale>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <optional>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

// Every key of the document, with the path to it; the elements of an array are read as one.
void CollectKeys(const QJsonValue& value, const QString& at, QStringList& keys)
{
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            CollectKeys(element, at + QStringLiteral("[]"), keys);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys << at + u'.' + it.key();
            CollectKeys(it.value(), at + u'.' + it.key(), keys);
        }
    }
    keys.removeDuplicates();
}

QStringList KeysOf(const QString& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    QStringList keys;
    CollectKeys(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), QString(), keys);
    keys.sort();
    return keys;
}

class CliLanguageTest : public CliTest
{
protected:
    // The real program with the desktop's language set as a German user's (or an English user's) session sets it.
    cli_testing::ProcessRun run(const QStringList& arguments, bool german) { return runAs(arguments, german, true); }

    // The same without the company's folder in front, as a user who asks for help or mistypes gives it.
    cli_testing::ProcessRun runAs(const QStringList& arguments, bool german, bool withData)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        if (german)
            environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE:de"));
        else
            environment.remove(QStringLiteral("LANGUAGE"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(cli_testing::ProgramPath(QStringLiteral("stocksplit-cli")),
                      (withData ? QStringList{QStringLiteral("--data"), companyPath()} : QStringList()) + arguments);
        cli_testing::ProcessRun result;
        if (!process.waitForStarted() || !process.waitForFinished(120000))
            return result;
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
};

struct LanguageCase
{
    const char* name;
    QStringList arguments;
    int code;
    const char* germanError; // what the German error line says after the program's name, or empty
};

TEST_F(CliLanguageTest, ExitCodesAndJsonKeysAreTheSameInGermanAndTheMessagesAreGerman)
{
    std::vector<testing_support::StockRow> rows = cli_testing::WidgetRows();
    rows[3].qtyInStock = -5; // EACH is short: the plan has a row
    createCompany(rows);
    ASSERT_EQ(run({QStringLiteral("options")}, false).code, 0);
    // A pair for the history to list.
    ASSERT_EQ(run({QStringLiteral("split"), QStringLiteral("BOX6"), QStringLiteral("1")}, false).code, 0);
    const QString json = QStringLiteral("--json");
    const std::vector<LanguageCase> cases{
        {"products", {json, QStringLiteral("products")}, 0, ""},
        {"no match",
         {json, QStringLiteral("split"), QStringLiteral("NOTHING"), QStringLiteral("1")},
         2,
         "Kein aufteilbarer Artikel passt zu „NOTHING“. Es wurde nichts gebucht."},
        {"several match",
         {json, QStringLiteral("split"), QStringLiteral("CASE"), QStringLiteral("1")},
         2,
         "2 Artikel passen zu „CASE“"},
        {"bad option",
         {json, QStringLiteral("options"), QStringLiteral("cache=maybe")},
         2,
         "Die Option cache erwartet Y oder N, nicht „maybe“."},
        // The engine's message, whose box title the line leaves out.
        {"not enough stock",
         {json, QStringLiteral("split"), QStringLiteral("CASE12"), QStringLiteral("11")},
         1,
         "FEHLER – Nicht genug Bestand."},
        {"no confirmation", {QStringLiteral("auto-split")}, 2, "Die automatische Aufteilung wurde nicht ausgeführt"},
        {"dry run", {json, QStringLiteral("auto-split"), QStringLiteral("--dry-run")}, 0, ""},
        {"options", {json, QStringLiteral("options")}, 0, ""},
        {"history", {json, QStringLiteral("history")}, 0, ""},
        {"recover", {json, QStringLiteral("recover"), QStringLiteral("--dry-run")}, 0, ""},
    };
    for (const LanguageCase& c : cases) {
        const cli_testing::ProcessRun english = run(c.arguments, false);
        const cli_testing::ProcessRun german = run(c.arguments, true);
        EXPECT_EQ(english.code, c.code) << c.name << ": " << english.err.toStdString();
        EXPECT_EQ(german.code, english.code) << c.name;
        if (c.arguments.contains(json)) {
            if (c.code == 0) {
                EXPECT_FALSE(KeysOf(english.out).isEmpty()) << c.name << ": " << english.out.toStdString();
            }
            EXPECT_EQ(KeysOf(german.out), KeysOf(english.out)) << c.name;
        }
        if (*c.germanError != '\0') {
            EXPECT_TRUE(german.err.startsWith(QStringLiteral("stocksplit-cli: ") + QString::fromUtf8(c.germanError)))
                << c.name << ": " << german.err.toStdString();
            EXPECT_TRUE(english.err.startsWith(QStringLiteral("stocksplit-cli: "))) << c.name;
            EXPECT_NE(german.err, english.err) << c.name;
        }
    }
    // The options are stored values, whatever language shows them.
    EXPECT_EQ(run({json, QStringLiteral("options")}, true).out, run({json, QStringLiteral("options")}, false).out);
}

// What a split writes into the accounts data is data: the same references and details, and the same import
// layout, whichever language the user who split works in.
TEST_F(CliLanguageTest, WhatASplitPostsIsTheSameInGerman)
{
    createCompany();
    ASSERT_EQ(run({QStringLiteral("options")}, false).code, 0);
    ASSERT_EQ(run({QStringLiteral("split"), QStringLiteral("CASE12"), QStringLiteral("1")}, true).code, 0);
    const QStringList history{QStringLiteral("history"), QStringLiteral("--format"), QStringLiteral("import")};
    const cli_testing::ProcessRun german = run(history, true);
    ASSERT_EQ(german.code, 0) << german.err.toStdString();
    EXPECT_EQ(german.out, run(history, false).out);
    EXPECT_TRUE(german.out.contains(QStringLiteral("SPLIT001"))) << german.out.toStdString();
    EXPECT_TRUE(german.out.contains(QStringLiteral("Split to create 12 EACH"))) << german.out.toStdString();
    EXPECT_TRUE(german.out.contains(QStringLiteral("Created by Splitting 1 CASE12"))) << german.out.toStdString();
}

// The help and the parser's errors a user reads are German under a German desktop; the English help, which the man
// page is made from, keeps the parser's own words; a mistake is the same exit code in both.
TEST_F(CliLanguageTest, HelpAndParserErrorsAreGermanAndTheEnglishStaysAsItWas)
{
    const cli_testing::ProcessRun englishHelp = runAs({QStringLiteral("--help")}, false, false);
    ASSERT_EQ(englishHelp.code, 0) << englishHelp.err.toStdString();
    for (const char* english :
         {"Usage: stocksplit-cli [OPTIONS] [SUBCOMMAND]\n", "\nOptions:\n",
          "  -h,--help                   Print this help message and exit\n",
          "  --data DIR                  Folder of the company data (default: the last one used)\n", "\nSubcommands:\n",
          "  undo                        Take back a split pair by posting its opposite\n"})
        EXPECT_TRUE(englishHelp.out.contains(QString::fromUtf8(english))) << english << englishHelp.out.toStdString();

    const cli_testing::ProcessRun germanHelp = runAs({QStringLiteral("--help")}, true, false);
    ASSERT_EQ(germanHelp.code, 0) << germanHelp.err.toStdString();
    for (const char* german :
         {"Aufruf: stocksplit-cli [OPTIONEN] [BEFEHL]\n", "\nOptionen:\n", "\nBefehle:\n", "--data ORDNER",
          "Diese Hilfe zeigen und beenden", "Ein Aufteilungspaar zurücknehmen, indem das Gegenteil gebucht wird"})
        EXPECT_TRUE(germanHelp.out.contains(QString::fromUtf8(german))) << german << germanHelp.out.toStdString();
    EXPECT_FALSE(germanHelp.out.contains(QStringLiteral("Options:"))) << germanHelp.out.toStdString();

    // A command's own help, its help flag included.
    const cli_testing::ProcessRun commandHelp =
        runAs({QStringLiteral("history"), QStringLiteral("--help")}, true, false);
    ASSERT_EQ(commandHelp.code, 0);
    for (const char* german : {"Aufruf: stocksplit-cli history [OPTIONEN]", "\nOptionen:\n",
                               "  -h,--help                   Diese Hilfe zeigen und beenden\n", "--since JJJJ-MM-TT",
                               "Nur die Paare dieses Tages oder später"})
        EXPECT_TRUE(commandHelp.out.contains(QString::fromUtf8(german))) << german << commandHelp.out.toStdString();

    struct ParserCase
    {
        QStringList arguments;
        const char* english;
        const char* german;
    };
    const std::vector<ParserCase> cases{
        {{QStringLiteral("frobnicate")},
         "The following argument was not expected: frobnicate",
         "Dieses Argument wurde nicht erwartet: frobnicate"},
        {{QStringLiteral("split"), QStringLiteral("CASE12")},
         "QTY is required",
         "QTY fehlt, muss aber angegeben werden"},
        {{QStringLiteral("--data")}, "--data: 1 required DIR missing", "--data: Der Wert ORDNER fehlt"},
        {{QStringLiteral("history"), QStringLiteral("--format"), QStringLiteral("xml")},
         "--format takes csv or import, not \"xml\".",
         "--format nimmt csv oder import, nicht „xml“."},
        {{},
         "a command is needed: products, split, auto-split, history, undo, options or recover.",
         "ein Befehl fehlt: products, split, auto-split, history, undo, options oder recover."},
    };
    for (const ParserCase& c : cases) {
        const cli_testing::ProcessRun english = runAs(c.arguments, false, false);
        const cli_testing::ProcessRun german = runAs(c.arguments, true, false);
        const std::string name = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(english.code, 2) << name;
        EXPECT_EQ(german.code, 2) << name;
        EXPECT_EQ(english.err, QStringLiteral("stocksplit-cli: ") + QString::fromUtf8(c.english) +
                                   QStringLiteral("\nRun with --help for more information.\n"))
            << name << ": " << english.err.toStdString();
        EXPECT_EQ(german.err, QStringLiteral("stocksplit-cli: ") + QString::fromUtf8(c.german) +
                                  QStringLiteral("\nMit --help erfahren Sie mehr.\n"))
            << name << ": " << german.err.toStdString();
    }
}

// At a terminal, the German question shows [j/N] and takes j and ja as well as y; under English, j is no yes. A
// script's --yes is the same in both.
TEST_F(CliLanguageTest, TheGermanQuestionTakesGermanAnswers)
{
    createCompany(
        {cli_testing::Stock(QStringLiteral("CASE12"), QStringLiteral("Case of 12"), QStringLiteral("12 x EACH"), 10, 1),
         cli_testing::Stock(QStringLiteral("EACH"), QStringLiteral("Each"), QString(), -30, 1)});
    const cli_testing::Terminal terminal{true, {}};
    const auto postings = [&] { return testing_support::Transactions(companyPath()).size(); };
    {
        const cli_testing::Run english = RunCommand(on({"auto-split"}), "j\n", terminal);
        EXPECT_EQ(english.code, 0) << english.err;
        EXPECT_TRUE(english.errText().contains(QStringLiteral("Run Auto Split now? [y/N] Auto Split was not run.")))
            << english.err;
        EXPECT_EQ(postings(), 0u);
    }
    const addonlib::InstalledTranslation german(QLocale(QStringLiteral("de_DE")));
    ASSERT_TRUE(german.installed());
    const cli_testing::Run declined = RunCommand(on({"auto-split"}), "n\n", terminal);
    EXPECT_EQ(declined.code, 0) << declined.err;
    EXPECT_TRUE(declined.errText().contains(QStringLiteral(
        "Automatische Aufteilung jetzt ausführen? [j/N] Die automatische Aufteilung wurde nicht ausgeführt.")))
        << declined.err;
    EXPECT_EQ(postings(), 0u);

    // Each yes posts a pair: the Auto Split, its undo (which makes EACH short again), the Auto Split again.
    const cli_testing::Run split = RunCommand(on({"auto-split"}), "j\n", terminal);
    EXPECT_EQ(split.code, 0) << split.err;
    EXPECT_EQ(postings(), 2u) << split.err;
    const cli_testing::Run undone = RunCommand(on({"undo", "1"}), "JA\n", terminal);
    EXPECT_EQ(undone.code, 0) << undone.err;
    EXPECT_TRUE(undone.errText().contains(QStringLiteral("Jetzt rückgängig machen? [j/N] "))) << undone.err;
    EXPECT_EQ(postings(), 4u) << undone.err;
    const cli_testing::Run again = RunCommand(on({"auto-split"}), "y\n", terminal);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(postings(), 6u) << again.err;
    // A script's --yes asks nothing, in any language.
    const cli_testing::Run script = RunCommand(on({"undo", "3", "--yes"}));
    EXPECT_EQ(script.code, 0) << script.err;
    EXPECT_EQ(postings(), 8u) << script.err;
}

} // namespace
