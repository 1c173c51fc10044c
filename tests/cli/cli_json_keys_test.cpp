// One key style in every JSON document the command line prints, so that a script reads them all alike.

#include "cli_testing.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

// Every key of the value and of the values inside it, with where it was found.
void CollectKeys(const QJsonValue& value, const QString& at, QStringList& keys)
{
    // Strings, numbers, booleans and nulls match neither branch and end the recursion. The path
    // grows on the way down, so a key in the first history row is collected as history[0].pair.
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            CollectKeys(array.at(i), at + u'[' + QString::number(i) + u']', keys);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys << at + u'.' + it.key();
            CollectKeys(it.value(), at + u'.' + it.key(), keys);
        }
    }
}

TEST_F(CliTest, EveryJsonKeyIsInSnakeCase)
{
    std::vector<testing_support::StockRow> rows = cli_testing::WidgetRows();
    rows[3].qtyInStock = -5; // EACH is short: the plan and the run have a row
    createCompany(rows);
    // The order matters, as all commands work on one company. The split of BOX6 posts SPLIT001,
    // which the undo needs later, and the dry run comes before the real run so that EACH is still
    // short when the plan is made.
    const std::vector<std::vector<std::string>> commands{{"products"},
                                                         {"split", "BOX6", "1"},
                                                         {"auto-split", "--dry-run"},
                                                         {"auto-split", "--yes"},
                                                         {"history"},
                                                         {"undo", "SPLIT001", "--yes"},
                                                         {"options"},
                                                         {"recover", "--dry-run"}};
    // Words of lower-case letters and digits joined by single underscores: parent_qty passes,
    // while parentQty, parent__qty and a leading underscore or digit do not.
    const QRegularExpression snakeCase(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> arguments{"--json"};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const cli_testing::Run run = RunCommand(on(arguments));
        ASSERT_EQ(run.code, 0) << command.front() << ": " << run.err;
        const QJsonDocument document = run.json();
        // Output that does not parse gives a null document, which would otherwise look like one
        // without keys.
        ASSERT_FALSE(document.isNull()) << run.out;
        QStringList keys;
        CollectKeys(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()),
                    QString::fromStdString(command.front()), keys);
        // An empty list or object would pass the loop below unchecked, so each command must print
        // at least one key.
        EXPECT_FALSE(keys.isEmpty()) << command.front();
        for (const QString& key : keys)
            EXPECT_TRUE(snakeCase.match(key.section(u'.', -1)).hasMatch()) << key.toStdString();
    }
}

} // namespace
