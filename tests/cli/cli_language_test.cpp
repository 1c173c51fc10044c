// The command line in the desktop's language: its messages German under a German desktop, and everything a script
// reads (exit codes, JSON keys, the options' stored values, the postings' references and details, the import
// layout) the same in every language.

#include "cli_testing.h"
#include "program_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

using cli_testing::CliTest;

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
    cli_testing::ProcessRun run(const QStringList& arguments, bool german)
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
                      QStringList{QStringLiteral("--data"), companyPath()} + arguments);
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

} // namespace
