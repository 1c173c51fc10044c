// The engine's own cases, through the real command line, on both backends: the embedded store and a real Tryton
// server with our module. Each case must end the same way on both: the exit codes, the stock levels and the split
// history.

#include "tryton/tryton_server.h"

#include "support/cli_process.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using testing_support::StockRow;
using tryton_testing::TrytonServer;

namespace {

StockRow Row(const QString& code, double inStock, double price, const QString& custom1 = {}, double reorder = 0,
             const QString& inactive = u"N"_s)
{
    StockRow row;
    row.code = code;
    row.description = code + u" item"_s;
    row.custom1 = custom1;
    row.qtyInStock = inStock;
    row.lastPurchasePrice = price;
    row.qtyReorderLevel = reorder;
    row.inactive = inactive;
    return row;
}

// A company on one backend, and the command line run on it as one user.
class Company
{
public:
    virtual ~Company() = default;
    virtual bool ready(QString& problem) = 0;
    virtual void make(const std::vector<StockRow>& rows) = 0;
    virtual std::map<QString, double> levels() = 0;
    virtual QString dataPath() const = 0;
    // --user and the password given on standard input, where the backend signs in.
    virtual QStringList signIn(const QString& user) const = 0;
    virtual QString password(const QString& user) const = 0;

    testing_support::ProcessRun run(const QStringList& arguments, const QString& user = u"admin"_s,
                                    const QMap<QString, QString>& environment = {}) const
    {
        std::unique_ptr<QProcess> process =
            testing_support::StartCli(dataPath(), signIn(user) + arguments, environment);
        if (!signIn(user).isEmpty()) {
            process->waitForStarted();
            process->write((password(user) + u'\n').toUtf8());
        }
        process->closeWriteChannel();
        return testing_support::FinishCli(*process);
    }
};

class EmbeddedCompany final : public Company
{
public:
    explicit EmbeddedCompany(const testing_support::TestEnvironment& env)
        : m_folder(env.path(u"company"_s))
    {}
    bool ready(QString&) override { return true; }
    void make(const std::vector<StockRow>& rows) override { testing_support::CreateCompany(m_folder, rows); }
    std::map<QString, double> levels() override { return testing_support::Levels(m_folder); }
    QString dataPath() const override { return m_folder; }
    QStringList signIn(const QString&) const override { return {}; }
    QString password(const QString&) const override { return {}; }

private:
    QString m_folder;
};

class TrytonCompany final : public Company
{
public:
    explicit TrytonCompany(const testing_support::TestEnvironment& env)
        : m_server(env.path(u"trytond"_s))
    {}
    bool ready(QString& problem) override
    {
        problem = m_server.problem();
        return m_server.running();
    }
    void make(const std::vector<StockRow>& rows) override { m_server.addProducts(rows); }
    std::map<QString, double> levels() override { return m_server.levels(); }
    QString dataPath() const override { return m_server.dataPath(); }
    QStringList signIn(const QString& user) const override { return {u"--user"_s, user, u"--password-stdin"_s}; }
    QString password(const QString& user) const override { return TrytonServer::Password(user); }
    TrytonServer& server() { return m_server; }

private:
    TrytonServer m_server;
};

struct Step
{
    QStringList arguments;
    int exitCode;
};

struct EngineCase
{
    std::string name;
    std::vector<StockRow> rows;
    std::vector<Step> steps;
    std::map<QString, double> levels;
    // The pairs' states, newest first.
    QStringList history;
    // Lines of `history --format import` after the steps (0: not looked at).
    int importLines = 0;
};

const StockRow kCase = Row(u"CASE12"_s, 10, 6.00, u"12 x EACH"_s);

std::vector<EngineCase> Cases()
{
    return {
        {"ManualSplit",
         {kCase, Row(u"EACH"_s, 3, 0.75)},
         {{{u"split"_s, u"CASE12"_s, u"2"_s}, 0}},
         {{u"CASE12"_s, 8}, {u"EACH"_s, 27}},
         {u"done"_s}},
        {"NotEnoughStockIsRefused",
         {kCase, Row(u"EACH"_s, 3, 0.75)},
         {{{u"split"_s, u"CASE12"_s, u"20"_s}, 1}},
         {{u"CASE12"_s, 10}, {u"EACH"_s, 3}},
         {}},
        {"RefusedAdjustmentInIsReversed",
         {kCase, Row(u"EACH"_s, 3, 0.75, {}, 0, u"Y"_s)},
         {{{u"split"_s, u"CASE12"_s, u"1"_s}, 1}},
         {{u"CASE12"_s, 10}, {u"EACH"_s, 3}},
         {u"reversed"_s}},
        {"AutoSplitTopsUpChildrenBelowZero",
         {kCase, Row(u"EACH"_s, -5, 0.75), Row(u"BOX6"_s, 4, 3.00, u"6 x UNIT"_s), Row(u"UNIT"_s, 2, 0.5)},
         {{{u"auto-split"_s, u"--yes"_s}, 0}},
         {{u"CASE12"_s, 9}, {u"EACH"_s, 7}, {u"BOX6"_s, 4}, {u"UNIT"_s, 2}},
         {u"done"_s}},
        // The pairs of a run go to a server that checks them several at a time: the refused one in the middle ends
        // the run there, the one before it stays posted and the one after it is not posted.
        {"AutoSplitStopsAtARefusedPairInTheMiddle",
         {Row(u"CASE1"_s, 10, 6.00, u"12 x EACH1"_s), Row(u"CASE2"_s, 10, 6.00, u"12 x EACH2"_s),
          Row(u"CASE3"_s, 10, 6.00, u"12 x EACH3"_s), Row(u"EACH1"_s, -5, 0.5), Row(u"EACH2"_s, -5, 0.5, {}, 0, u"Y"_s),
          Row(u"EACH3"_s, -5, 0.5)},
         {{{u"auto-split"_s, u"--yes"_s}, 1}},
         {{u"CASE1"_s, 9}, {u"EACH1"_s, 7}, {u"CASE2"_s, 10}, {u"EACH2"_s, -5}, {u"CASE3"_s, 10}, {u"EACH3"_s, -5}},
         {u"reversed"_s, u"done"_s}},
        {"AutoSplitToTheReorderLevel",
         {kCase, Row(u"EACH"_s, 3, 0.75, {}, 30), Row(u"BOX6"_s, 4, 3.00, u"6 x UNIT"_s),
          Row(u"UNIT"_s, 2, 0.5, {}, 1)},
         {{{u"options"_s, u"reorder=Y"_s}, 0}, {{u"auto-split"_s, u"--yes"_s}, 0}},
         {{u"CASE12"_s, 7}, {u"EACH"_s, 39}, {u"BOX6"_s, 4}, {u"UNIT"_s, 2}},
         {u"done"_s}},
        {"UndoTakesThePairBack",
         {kCase, Row(u"EACH"_s, 3, 0.75)},
         {{{u"split"_s, u"CASE12"_s, u"2"_s}, 0}, {{u"undo"_s, u"SPLIT001"_s, u"--yes"_s}, 0}},
         {{u"CASE12"_s, 10}, {u"EACH"_s, 3}},
         {u"done"_s, u"undone"_s}},
        {"ExportInTheImportLayout",
         {kCase, Row(u"EACH"_s, 3, 0.75)},
         {{{u"split"_s, u"CASE12"_s, u"1"_s}, 0}},
         {{u"CASE12"_s, 9}, {u"EACH"_s, 15}},
         {u"done"_s},
         2},
    };
}

enum class Backend { Embedded, Tryton };

class EngineOnBothBackends : public ::testing::TestWithParam<std::tuple<Backend, EngineCase>>
{
protected:
    std::unique_ptr<Company> open()
    {
        if (std::get<0>(GetParam()) == Backend::Embedded)
            return std::make_unique<EmbeddedCompany>(env);
        return std::make_unique<TrytonCompany>(env);
    }
    testing_support::TestEnvironment env;
};

QStringList HistoryStates(const testing_support::ProcessRun& run)
{
    QStringList states;
    for (const QJsonValue& pair : QJsonDocument::fromJson(run.out.toUtf8()).array())
        states << pair[u"state"].toString();
    return states;
}

TEST_P(EngineOnBothBackends, EndsTheSameWay)
{
    const EngineCase& engineCase = std::get<1>(GetParam());
    std::unique_ptr<Company> company = open();
    QString problem;
    ASSERT_TRUE(company->ready(problem)) << problem.toStdString();
    company->make(engineCase.rows);

    for (const Step& step : engineCase.steps) {
        const testing_support::ProcessRun run = company->run(step.arguments);
        EXPECT_EQ(run.exitCode, step.exitCode) << step.arguments.join(u' ').toStdString() << "\n"
                                               << run.out.toStdString() << run.err.toStdString();
    }
    const std::map<QString, double> levels = company->levels();
    for (const auto& [code, level] : engineCase.levels)
        EXPECT_EQ(levels.at(code), level) << code.toStdString();

    const testing_support::ProcessRun history = company->run({u"--json"_s, u"history"_s});
    EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
    EXPECT_EQ(HistoryStates(history), engineCase.history) << history.out.toStdString();

    if (engineCase.importLines > 0) {
        const testing_support::ProcessRun exported = company->run({u"history"_s, u"--format"_s, u"import"_s});
        EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        EXPECT_EQ(exported.out.trimmed().split(u'\n').size(), engineCase.importLines) << exported.out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineOnBothBackends,
                         ::testing::Combine(::testing::Values(Backend::Embedded, Backend::Tryton),
                                            ::testing::ValuesIn(Cases())),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param) == Backend::Embedded ? "Embedded" : "Tryton") +
                                    "_" + std::get<1>(param.param).name;
                         });

} // namespace
