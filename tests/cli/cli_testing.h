#pragma once

// Runs the command line in-process on company data made through the real store in the test's own folder.

#include "cli/cli_commands.h"
#include "cli/console.h"

#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace cli_testing {

struct Run
{
    int code = -1;
    std::string out;
    std::string err;

    QString errText() const { return QString::fromStdString(err); }
    QString outText() const { return QString::fromStdString(out); }
    // Standard output read as one JSON document; a null document when it is not JSON.
    QJsonDocument json() const
    {
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
        return error.error == QJsonParseError::NoError ? document : QJsonDocument();
    }
};

// Who is at the other end of standard input.
struct Terminal
{
    bool interactive = false;
    std::function<std::optional<std::string>(const std::string& prompt)> readSecret;
};

inline Run RunCommand(const std::vector<std::string>& arguments, const std::string& input = {},
                      const Terminal& terminal = {})
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    cli::Console console(in, out, err);
    console.interactive = terminal.interactive;
    console.readSecret = terminal.readSecret;
    Run run;
    run.code = cli::RunCli(arguments, console);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A stock record: split information in CUSTOM_1 (empty: not splittable).
inline testing_support::StockRow Stock(const QString& code, const QString& description, const QString& splitInfo,
                                       double inStock, double lastPurchasePrice)
{
    testing_support::StockRow row;
    row.code = code;
    row.description = description;
    row.custom1 = splitInfo;
    row.qtyInStock = inStock;
    row.lastPurchasePrice = lastPurchasePrice;
    return row;
}

// Parents CASE12 and CASE24 of EACH, BOX6 of GADGET: the three splittable products of most tests.
inline std::vector<testing_support::StockRow> WidgetRows()
{
    return {Stock(QStringLiteral("CASE12"), QStringLiteral("Case of 12 widgets"), QStringLiteral("12 x EACH"), 10, 6),
            Stock(QStringLiteral("CASE24"), QStringLiteral("Case of 24 widgets"), QStringLiteral("24XEACH"), 5, 11),
            Stock(QStringLiteral("BOX6"), QStringLiteral("Box of 6 gadgets"), QStringLiteral("6 x GADGET"), 3, 3),
            Stock(QStringLiteral("EACH"), QStringLiteral("Single widget"), QString(), 0, 0.4),
            Stock(QStringLiteral("GADGET"), QStringLiteral("Gadget"), QString(), 0, 0.75)};
}

class CliTest : public ::testing::Test
{
protected:
    void createCompany(const std::vector<testing_support::StockRow>& rows = WidgetRows())
    {
        testing_support::CreateCompany(m_company, rows);
    }

    std::string company() const { return m_company.toStdString(); }
    const QString& companyPath() const { return m_company; }

    // The arguments after "--data COMPANY".
    std::vector<std::string> on(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--data", company()});
        return arguments;
    }

    testing_support::TestEnvironment m_env;
    QString m_company = m_env.path(QStringLiteral("company"));
};

} // namespace cli_testing
