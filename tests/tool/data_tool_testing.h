/*
 * Runs the data tool inside the test process, with string streams in place of the console, so that
 * a test can check the exit code, output and error text of one command. The fixture's environment
 * supplies the paths, and makeCompany has to fill the company folder before the helpers can read
 * stock back. Those helpers go through the tool's own export and stock commands, so a test that
 * uses them leans on these commands too.
 */
#pragma once

// What the data tool's tests share: the tool run as the command line runs it, on company data in a test's own
// folder.

#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "accounts/demo_company.h"
#include "accounts/object_model.h"
#include "accounts/stock_fields.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"
#include "tool/company_generator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <SQLiteCpp/SQLiteCpp.h>

#include <deque>
#include <sstream>

namespace data_tool_testing {

using accounts::CompanyStore;
using datatool::kExitBadInput;
using datatool::kExitDataFault;
using datatool::kExitDone;
using datatool::kExitRefused;
using testing_support::StockRow;

struct RunResult
{
    // Starts at -1 so that a result no run has filled does not read as exit code 0.
    int code = -1;
    std::string out;
    std::string err;
};

class DataToolTest : public ::testing::Test
{
protected:
    QString folder() const { return m_env.path(QStringLiteral("company")); }
    std::string dir() const { return folder().toStdString(); }
    QString file(const char* name) const { return m_env.path(QString::fromLatin1(name)); }

    // Runs the tool as the command line would, with these lines waiting on standard input (or, for a file named
    // "-", this content).
    RunResult run(std::vector<std::string> arguments, std::deque<std::string> input = {}, bool terminal = false,
                  std::optional<QByteArray> standardInput = std::nullopt)
    {
        std::ostringstream out;
        std::ostringstream err;
        // The callbacks hold references to this call's own parameters and streams, so the io
        // object must not outlive the call.
        datatool::ToolIo io{out, err,
                            [&input]() -> std::optional<std::string> {
                                // The end of the input is nullopt, not an empty string, so a blank
                                // line waiting in the queue still counts as a line.
                                if (input.empty())
                                    return std::nullopt;
                                std::string line = input.front();
                                input.pop_front();
                                return line;
                            },
                            terminal, [&standardInput] { return standardInput; }};
        const int code = datatool::RunDataTool(arguments, io);
        return {code, out.str(), err.str()};
    }

    void writeFile(const QString& path, const QByteArray& content)
    {
        QFile out(path);
        // A failed assertion leaves this helper alone; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // A file that cannot be opened gives the same empty array as an empty file.
    static QByteArray readFile(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    void makeCompany(const std::vector<StockRow>& rows) { testing_support::CreateCompany(folder(), rows); }

    // Every stock record as exported, so that a test sees any change to any field.
    QByteArray exported()
    {
        const RunResult result = run({"export", dir()});
        EXPECT_EQ(result.code, kExitDone) << result.err;
        return QByteArray::fromStdString(result.out);
    }

    // With {"EACH"} the arguments become stock, the folder, --json, EACH. The exit code is not
    // checked here, just that the output parses as a JSON array.
    QJsonArray stockJson(std::vector<std::string> codes = {})
    {
        std::vector<std::string> arguments{"stock", dir(), "--json"};
        arguments.insert(arguments.end(), codes.begin(), codes.end());
        const RunResult result = run(arguments);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &parseError);
        EXPECT_EQ(parseError.error, QJsonParseError::NoError) << result.out;
        EXPECT_TRUE(document.isArray());
        return document.array();
    }

    // Gives an empty object unless exactly one record comes back.
    QJsonObject record(const char* code)
    {
        const QJsonArray found = stockJson({code});
        return found.size() == 1 ? found.first().toObject() : QJsonObject();
    }

    testing_support::TestEnvironment m_env;
};

// The first record's custom1 names the second one's code, and the second starts with a negative
// quantity.
inline std::vector<StockRow> TwoRecords()
{
    StockRow cases;
    cases.code = QStringLiteral("CASE12");
    cases.description = QStringLiteral("Case of 12");
    cases.custom1 = QStringLiteral("12 x EACH");
    cases.qtyInStock = 5;
    StockRow each;
    each.code = QStringLiteral("EACH");
    each.description = QStringLiteral("Single");
    each.qtyInStock = -3;
    return {cases, each};
}

} // namespace data_tool_testing
