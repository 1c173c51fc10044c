// stocksplit-cli products as a whole process on a generated company of 1,000,000 stock records (100,000 splittable;
// STOCKSPLIT_BENCH_RECORDS gives another size), each figure beside its baseline measured in the same run:
//   --json products                  vs  the same command's text output, in time and in peak memory;
//   products SEARCH (one row out)    vs  the floor of the load: a C loop on the same SQLite, the scan plus one prepared
//                                        point look-up per splittable row, building the same rows; also on the same
//                                        company with letters beyond ASCII in every code and description;
// and, to tell the process's own share from the load's, LoadProducts in this process by turns with the command, and
// the writing of the rows in each form.
// Every process is started with its output thrown away; its peak resident memory is what wait4 reports.

#include "bench_support.h"
#include "load_floor.h"

#include "accounts/company_store.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "catalogue/product_catalogue.h"
#include "cli/product_listing.h"
#include "tool/company_generator.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

using bench_support::Median;

constexpr qint64 kSplittableEvery = 10;

qint64 Records()
{
    const char* given = std::getenv("STOCKSPLIT_BENCH_RECORDS");
    return given != nullptr && std::atoll(given) > 0 ? std::atoll(given) : 1'000'000;
}

enum class Letters { Ascii, BeyondAscii };

// What the company's codes and descriptions are given in front, for letters beyond ASCII: every record's code, its
// description and the child code of its split text.
constexpr const char* kCodeBeyondAscii = "ÉTÉ-";
constexpr const char* kDescriptionBeyondAscii = "Crème brûlée à la façon ";

class Fixture
{
public:
    static Fixture& Get(Letters letters = Letters::Ascii)
    {
        if (letters == Letters::BeyondAscii) {
            static Fixture beyond(letters);
            return beyond;
        }
        static Fixture fixture(letters);
        return fixture;
    }

    QString company;
    std::string database;
    std::string search; // a parent code that selects one row

private:
    explicit Fixture(Letters letters)
    {
        bench_support::KeepStateIn(m_dir);
        company = m_dir.filePath(u"company"_s);
        accounts::CompanyStore::Create(company, u"Bench Company"_s);
        {
            accounts::CompanyStore store(company);
            datatool::GenerateStock(store.db(), Records(), kSplittableEvery);
            if (letters == Letters::BeyondAscii) {
                SQLite::Statement give(store.db(),
                                       "UPDATE stock SET STOCK_CODE = ?1 || STOCK_CODE, DESCRIPTION = ?2 || "
                                       "DESCRIPTION, CUSTOM_1 = replace(CUSTOM_1, 'x GEN', 'x ' || ?1 || 'GEN')");
                give.bind(1, kCodeBeyondAscii);
                give.bind(2, kDescriptionBeyondAscii);
                give.exec();
            }
        }
        database = accounts::CompanyStore::DatabasePath(company).toStdString();
        const qint64 middle = Records() / 2 / kSplittableEvery * kSplittableEvery;
        search = (letters == Letters::BeyondAscii ? std::string(kCodeBeyondAscii) : std::string()) +
                 datatool::GeneratedCode(middle, Records()).toStdString();
        // The first command stores the first-use options and the first the cache; neither is what is measured.
        RunCli({"options"});
        RunCli({"products"});
    }

public:
    // Runs stocksplit-cli --data COMPANY ARGUMENTS to its end, its output thrown away; its peak resident memory in
    // bytes.
    long RunCli(const std::vector<std::string>& arguments) const
    {
        const std::string program =
            QString(QCoreApplication::applicationDirPath() + u"/stocksplit-cli"_s).toStdString();
        std::vector<std::string> words{program, "--data", company.toStdString()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        if (spawned != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        return usage.ru_maxrss * 1024;
    }

private:
    QTemporaryDir m_dir;
};

double Milliseconds(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Two commands run by turns, each of its runs right after the other's, so that a machine whose load drifts slows
// both alike; the medians of each and their ratio.
struct Paired
{
    std::vector<double> baseMs, oursMs, basePeak, oursPeak;

    void report(benchmark::State& state, const char* base, const char* ours) const
    {
        state.counters[std::string(base) + "_ms"] = Median(baseMs);
        state.counters[std::string(ours) + "_ms"] = Median(oursMs);
        state.counters["time_ratio"] = Median(oursMs) / Median(baseMs);
        if (!basePeak.empty()) {
            state.counters[std::string(base) + "_peak_MB"] = Median(basePeak);
            state.counters[std::string(ours) + "_peak_MB"] = Median(oursPeak);
            state.counters["memory_ratio"] = Median(oursPeak) / Median(basePeak);
        }
        state.counters["records"] = static_cast<double>(Records());
    }
};

// products --json against the same command's text output, in time and in peak memory.
void BM_CliProductsJson_AgainstText(benchmark::State& state)
{
    const Fixture& fixture = Fixture::Get();
    Paired paired;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        paired.basePeak.push_back(static_cast<double>(fixture.RunCli({"products"})) / 1e6);
        paired.baseMs.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        paired.oursPeak.push_back(static_cast<double>(fixture.RunCli({"--json", "products"})) / 1e6);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        paired.oursMs.push_back(Milliseconds(elapsed));
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    paired.report(state, "text", "json");
}
BENCHMARK(BM_CliProductsJson_AgainstText)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// products SEARCH with one row out, the whole process, against the floor of the load it has to do; and against
// LoadProducts in this process, run by turns with it, which tells what the process adds to the load.
void CliProductsSearch(benchmark::State& state, Letters letters)
{
    const Fixture& fixture = Fixture::Get(letters);
    addonlib::CompanyContext company;
    company.DataPath = fixture.company;
    addonlib::LoadOptionValues(company);
    addonlib::NullReporter reporter;
    Paired paired;
    std::vector<double> loadMs;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            bench_support::FloorRows rows;
            if (!bench_support::FloorLoad(fixture.database, rows) ||
                static_cast<qint64>(rows.ends.size() / 4) != Records() / kSplittableEvery)
                std::abort();
        }
        paired.baseMs.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        {
            catalogue::ProductCatalogue products;
            if (!catalogue::LoadProducts(products, company, reporter))
                std::abort();
        }
        loadMs.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        fixture.RunCli({"products", fixture.search});
        const auto elapsed = std::chrono::steady_clock::now() - start;
        paired.oursMs.push_back(Milliseconds(elapsed));
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    paired.report(state, "floor", "search");
    state.counters["load_ms"] = Median(loadMs);
    state.counters["search_over_load"] = Median(paired.oursMs) / Median(loadMs);
}

void BM_CliProductsSearch_AgainstLoadFloor(benchmark::State& state)
{
    CliProductsSearch(state, Letters::Ascii);
}
BENCHMARK(BM_CliProductsSearch_AgainstLoadFloor)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// The same with letters beyond ASCII in every code and description.
void BM_CliProductsSearchBeyondAscii_AgainstLoadFloor(benchmark::State& state)
{
    CliProductsSearch(state, Letters::BeyondAscii);
}
BENCHMARK(BM_CliProductsSearchBeyondAscii_AgainstLoadFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

// The rows written in this process, to a stream that keeps nothing: what the output itself costs in each form.
void WriteRows(benchmark::State& state, cli::ListFormat format)
{
    const Fixture& fixture = Fixture::Get();
    addonlib::CompanyContext company;
    company.DataPath = fixture.company;
    addonlib::LoadOptionValues(company);
    addonlib::NullReporter reporter;
    catalogue::ProductCatalogue products;
    if (!catalogue::LoadProducts(products, company, reporter))
        std::abort();
    std::vector<qint32> rows(static_cast<std::size_t>(products.ProductCount()));
    std::iota(rows.begin(), rows.end(), 1);
    std::ostream nowhere(nullptr);
    for (auto _ : state)
        cli::WriteProducts(nowhere, products.ProductTable(), rows, format);
    state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_WriteProducts_Text(benchmark::State& state)
{
    WriteRows(state, cli::ListFormat::Text);
}
BENCHMARK(BM_WriteProducts_Text)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_WriteProducts_Json(benchmark::State& state)
{
    WriteRows(state, cli::ListFormat::Json);
}
BENCHMARK(BM_WriteProducts_Json)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Brevane"_s);
    QCoreApplication::setApplicationName(u"Stock Split"_s);
    accounts::RegisterWithLibrary();
    return bench_support::RunBenchmarks(argc, argv);
}
