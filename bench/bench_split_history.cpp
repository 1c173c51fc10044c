// The split history of a company with 100,000 split pairs (200,000 postings, made in a few seconds by the data
// tool's generator): stocksplit-cli history as a whole process in each of its forms, and the Split History window
// opening. Each is shown beside a baseline measured in the same run: a plain SQLite scan of every posting newest
// first, the same program answering a command that reads no postings, and the window opening on a company without
// pairs.

#include "bench_support.h"

#include "accounts/company_store.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "split/dialogs/split_history_window.h"
#include "split/split_history.h"
#include "tool/company_generator.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPairs = 100000;
constexpr qint64 kRecords = 20000;

class Fixture
{
public:
    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    QString company;
    QString emptyCompany;

private:
    Fixture()
    {
        bench_support::KeepStateIn(m_dir);
        company = m_dir.filePath(u"pairs"_s);
        accounts::CompanyStore::Create(company, u"Bench Company"_s);
        {
            accounts::CompanyStore store(company);
            datatool::GenerateStock(store.db(), kRecords, 10);
            datatool::GeneratePairs(store.db(), kRecords, 10, kPairs);
        }
        emptyCompany = m_dir.filePath(u"empty"_s);
        accounts::CompanyStore::Create(emptyCompany, u"Empty Company"_s);
        {
            accounts::CompanyStore store(emptyCompany);
            datatool::GenerateStock(store.db(), kRecords, 10);
        }
        // The first command on a company stores its first-use options; that is not what is measured.
        for (const QString& folder : {company, emptyCompany})
            RunCli({u"--data"_s, folder, u"options"_s});
    }

public:
    static void RunCli(const QStringList& arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QCoreApplication::applicationDirPath() + u"/stocksplit-cli"_s, arguments);
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            std::abort();
    }

private:
    QTemporaryDir m_dir;
};

// stocksplit-cli --data DIR history [form], started, run to its end and its output thrown away.
void BM_CliHistory(benchmark::State& state, QStringList form)
{
    Fixture& fixture = Fixture::Get();
    QStringList arguments{u"--data"_s, fixture.company, u"history"_s};
    arguments << form;
    for (auto _ : state)
        Fixture::RunCli(arguments);
    state.counters["pairs"] = benchmark::Counter(static_cast<double>(kPairs));
}
BENCHMARK_CAPTURE(BM_CliHistory, text, QStringList{})->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_CliHistory, json, QStringList{u"--json"_s})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CliHistory, csv, QStringList({u"--format"_s, u"csv"_s}))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CliHistory, import, QStringList({u"--format"_s, u"import"_s}))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The same program, signing in and loading the options, with nothing to read: what any command costs.
void BM_CliBaseline_OptionsCommand(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    for (auto _ : state)
        Fixture::RunCli({u"--data"_s, fixture.company, u"options"_s});
}
BENCHMARK(BM_CliBaseline_OptionsCommand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Every posting's fields read with a plain prepared statement, newest first: the floor of any reader.
void BM_HistoryBaseline_SqliteScan(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    accounts::CompanyStore store(fixture.company, accounts::CompanyStore::Mode::ReadOnly);
    for (auto _ : state) {
        SQLite::Statement scan(store.db(), "SELECT TRAN_NUMBER, STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, "
                                           "REFERENCE, DETAILS FROM stock_tran ORDER BY TRAN_NUMBER DESC");
        qint64 bytes = 0;
        while (scan.executeStep()) {
            bytes += scan.getColumn(1).getBytes() + scan.getColumn(3).getBytes() + scan.getColumn(6).getBytes() +
                     scan.getColumn(7).getBytes();
            benchmark::DoNotOptimize(scan.getColumn(0).getInt64() + scan.getColumn(2).getInt());
            benchmark::DoNotOptimize(scan.getColumn(4).getDouble() + scan.getColumn(5).getDouble());
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_HistoryBaseline_SqliteScan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The history filtered by reference, by product and by day, read in this process as the command line reads it
// (through the postings' indexes), beside the same look-ups as plain prepared statements: the reference's postings
// and the undos whose details name it; the product's postings and those of the product it splits into; the newest
// postings back to the first pair of an earlier day.
struct FilterCase
{
    const char* reference;
    const char* product;
    const char* since;
};

const FilterCase kFilters[] = {{"SPLIT042", "", ""}, {"", "GEN000010", ""}, {"", "", "last-day"}};

QDate LastDay(SQLite::Database& db)
{
    return QDate::fromString(
        QString::fromStdString(db.execAndGet("SELECT max(DATE) FROM stock_tran").getString()).left(10), Qt::ISODate);
}

void BM_HistoryFiltered(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    const FilterCase& c = kFilters[state.range(0)];
    addonlib::CompanyContext company;
    company.DataPath = fixture.company;
    addonlib::NullReporter reporter;
    split::HistoryFilter filter;
    filter.reference = QString::fromLatin1(c.reference);
    filter.product = QString::fromLatin1(c.product);
    if (*c.since != 0) {
        accounts::CompanyStore store(fixture.company, accounts::CompanyStore::Mode::ReadOnly);
        filter.since = LastDay(store.db());
    }
    qint64 pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        const std::unique_ptr<split::SplitHistory> history = split::OpenFilteredSplitHistory(company, reporter, filter);
        while (const std::optional<split::HistoryPair> pair = history->Next())
            pairs += filter.Matches(*pair) ? 1 : 0;
    }
    state.counters["pairs"] = benchmark::Counter(static_cast<double>(pairs));
}
BENCHMARK(BM_HistoryFiltered)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_HistoryFilteredBaseline_Sqlite(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    const FilterCase& c = kFilters[state.range(0)];
    QDate since;
    {
        accounts::CompanyStore store(fixture.company, accounts::CompanyStore::Mode::ReadOnly);
        since = LastDay(store.db());
    }
    const std::string columns = "SELECT TRAN_NUMBER, STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, REFERENCE, DETAILS "
                                "FROM stock_tran ";
    qint64 rows = 0;
    // Every field a reader of the history needs is taken from each row, as the history takes it.
    const auto take = [](SQLite::Statement& statement) {
        std::size_t bytes = 0;
        for (const int text : {1, 3, 6, 7})
            bytes += statement.getColumn(text).getString().size();
        benchmark::DoNotOptimize(bytes + static_cast<std::size_t>(statement.getColumn(0).getInt64()) +
                                 static_cast<std::size_t>(statement.getColumn(2).getInt()));
        benchmark::DoNotOptimize(statement.getColumn(4).getDouble() + statement.getColumn(5).getDouble());
    };
    const auto read = [&rows, &take](SQLite::Statement& statement, const std::string& value,
                                     std::vector<std::string>* codes, bool children) {
        statement.reset();
        statement.bind(1, value);
        while (statement.executeStep()) {
            ++rows;
            take(statement);
            const std::string details = statement.getColumn(7).getString();
            if (codes != nullptr && (children ? statement.getColumn(2).getInt() == 1 : true))
                codes->push_back(children ? statement.getColumn(1).getString() : details);
        }
    };
    for (auto _ : state) {
        // Opened for each reading, as the command opens the company data.
        accounts::CompanyStore store(fixture.company, accounts::CompanyStore::Mode::ReadOnly);
        SQLite::Database& db = store.db();
        SQLite::Statement byReference(db, columns + "WHERE REFERENCE = ? COLLATE NOCASE ORDER BY TRAN_NUMBER");
        SQLite::Statement byCode(db, columns + "WHERE STOCK_CODE = ? COLLATE NOCASE ORDER BY TRAN_NUMBER");
        SQLite::Statement undosNaming(db, columns + "WHERE TYPE = 2 AND DETAILS LIKE ? ESCAPE '\\' ORDER BY "
                                                    "TRAN_NUMBER");
        SQLite::Statement newest(db, columns + "ORDER BY TRAN_NUMBER DESC");
        rows = 0;
        std::vector<std::string> codes;
        if (*c.reference != 0) {
            // The reference's postings, and the undos whose details name it.
            read(byReference, c.reference, nullptr, false);
            read(undosNaming, std::string("Undo of ") + c.reference + " %", nullptr, false);
        } else if (*c.product != 0) {
            std::vector<std::string> details;
            read(byCode, c.product, &details, false);
            // The product it splits into, once: the other half of its pairs and of their undos.
            for (const std::string& text : details) {
                if (text.rfind("Split to create ", 0) == 0) {
                    codes.push_back(text.substr(text.rfind(' ') + 1));
                    break;
                }
            }
            if (!codes.empty())
                read(byCode, codes.front(), nullptr, false);
        } else {
            newest.reset();
            while (newest.executeStep()) {
                ++rows;
                take(newest);
                if (newest.getColumn(2).getInt() == 2 &&
                    QDate::fromString(QString::fromStdString(newest.getColumn(3).getString()).left(10), Qt::ISODate) <
                        since)
                    break;
            }
        }
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows));
}
BENCHMARK(BM_HistoryFilteredBaseline_Sqlite)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

// The whole history read in this process through the postings' record object.
void BM_HistoryReadAll(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    accounts::CompanyStore store(fixture.company, accounts::CompanyStore::Mode::ReadOnly);
    for (auto _ : state) {
        split::SplitHistory history(store.createWorkSpace(QString())->CreateStockTran());
        qint64 pairs = 0;
        while (history.Next())
            ++pairs;
        if (pairs != kPairs)
            std::abort();
    }
}
BENCHMARK(BM_HistoryReadAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The window made, shown and painted with its first page, as the menu entry opens it.
void OpenWindow(benchmark::State& state, const QString& folder)
{
    addonlib::CompanyContext company;
    company.DataPath = folder;
    addonlib::NullReporter reporter;
    for (auto _ : state) {
        split::SplitHistoryWindow::Services services;
        services.open = [&company, &reporter] { return split::OpenSplitHistory(company, reporter); };
        split::SplitHistoryWindow window(std::move(services));
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
        state.counters["rows"] = window.findChild<QTableView*>(u"lviHistory"_s)->model()->rowCount();
    }
}

void BM_HistoryWindowOpens(benchmark::State& state)
{
    OpenWindow(state, Fixture::Get().company);
}
BENCHMARK(BM_HistoryWindowOpens)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_HistoryWindowBaseline_NoPairs(benchmark::State& state)
{
    OpenWindow(state, Fixture::Get().emptyCompany);
}
BENCHMARK(BM_HistoryWindowBaseline_NoPairs)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

QtMessageHandler g_standardHandler = nullptr;

// The offscreen platform says on every window shown that it cannot pass size hints on; that is no news here.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(u"propagateSizeHints"_s))
        return;
    if (g_standardHandler)
        g_standardHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    g_standardHandler = qInstallMessageHandler(QuietOffscreen);
    // The window is measured without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Brevane"_s);
    QCoreApplication::setApplicationName(u"Stock Split"_s);
    accounts::RegisterWithLibrary();
    return bench_support::RunBenchmarks(argc, argv);
}
