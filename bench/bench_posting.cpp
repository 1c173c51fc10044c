// What an Auto Split run costs per split pair it posts, beside the least the accounts package's model allows,
// measured in turns within one run on the same company data: two durable SQLite commits per pair (a look-up by code,
// one stock level changed and one posting appended in each), written with the plain sqlite3 C API on a connection
// opened as the store opens its own (WAL, synchronous FULL). Our figure includes everything a run does for a pair:
// the row's levels read again under the posting lock, the split text read again, the split number, the journal
// record written before the postings and closed after them, and the two postings.
//
// The company comes from the data tool's generator; before each measurement every child is put below zero and every
// parent given ample stock, so each splittable row makes exactly one pair.

#include "bench_support.h"

#include "accounts/company_store.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "catalogue/product_catalogue.h"
#include "options/option_defaults.h"
#include "split/split_engine.h"
#include "tool/company_generator.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// 20,000 records, one in ten splittable: 2,000 pairs a run. BENCH_RECORDS and BENCH_SPLITTABLE_EVERY measure a
// larger company (BENCH_RECORDS=1000000 BENCH_SPLITTABLE_EVERY=100: 10,000 pairs a run, each run reading 1,000,000
// rows), where the look-ups by code and the postings' indexes are deeper.
qint64 EnvNumber(const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}
const qint64 kRecords = EnvNumber("BENCH_RECORDS", 20000);
const qint64 kSplittableEvery = EnvNumber("BENCH_SPLITTABLE_EVERY", 10);

class Fixture
{
public:
    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    QString folder;
    addonlib::CompanyContext company;
    catalogue::ProductCatalogue products;
    // The (parent, child) codes of every splittable row, for the floor.
    std::vector<std::pair<std::string, std::string>> pairs;

    // Every child short by five units, every parent well stocked, no stock allocated.
    void makeEveryChildShort()
    {
        accounts::CompanyStore store(folder);
        store.db().exec("UPDATE stock SET QTY_ALLOCATED = 0, "
                        "QTY_IN_STOCK = CASE WHEN CUSTOM_1 <> '' THEN 1000000000 ELSE -5 END");
    }

private:
    Fixture()
    {
        // Settings (options and split numbers), the product cache and the journal go to the temporary folder.
        bench_support::KeepStateIn(m_dir);
        folder = m_dir.filePath(u"company"_s);
        accounts::CompanyStore::Create(folder, u"Bench Company"_s);
        {
            accounts::CompanyStore store(folder);
            datatool::GenerateStock(store.db(), kRecords, kSplittableEvery);
            SQLite::Statement query(store.db(), "SELECT STOCK_CODE, CUSTOM_1 FROM stock WHERE CUSTOM_1 <> '' "
                                                "ORDER BY RECORD_NUMBER");
            while (query.executeStep()) {
                const std::string splitText = query.getColumn(1).getString();
                pairs.emplace_back(query.getColumn(0).getString(), splitText.substr(splitText.find(" x ") + 3));
            }
        }
        // The options a user gets on first use, with the child's cost derived from the parent's.
        company.DataPath = folder;
        options::ApplyFirstUseDefaults(company);
        company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
        addonlib::SaveOptionValues(company);
        addonlib::NullReporter reporter;
        if (!catalogue::LoadProducts(products, company, reporter) ||
            products.ProductCount() != static_cast<qint32>(pairs.size())) {
            std::fprintf(stderr, "The product list holds %d rows, not %zu.\n", products.ProductCount(), pairs.size());
            std::abort();
        }
    }

    QTemporaryDir m_dir;
};

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The processor time this thread has used so far: the wall time less it is mostly the disk's flushes.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One Auto Split run over every row; the seconds it took, or a negative figure when it did not split every row.
double TimeAutoSplit(Fixture& fixture)
{
    addonlib::NullReporter reporter;
    split::SplitEngine engine(fixture.company, reporter);
    const auto start = std::chrono::steady_clock::now();
    const split::AutoSplitResult result = engine.AutoSplitRun(fixture.products);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (result.outcome != split::SplitOutcome::Done || result.count != fixture.products.ProductCount())
        return -1;
    return seconds;
}

class FloorConnection
{
public:
    explicit FloorConnection(const QString& folder)
    {
        const std::string file = accounts::CompanyStore::DatabasePath(folder).toStdString();
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(file.c_str());
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        prepare(m_lookup, "SELECT RECORD_NUMBER, QTY_IN_STOCK, LAST_PURCHASE_PRICE FROM stock WHERE STOCK_CODE = ?");
        prepare(m_change, "UPDATE stock SET QTY_IN_STOCK = QTY_IN_STOCK + ? WHERE RECORD_NUMBER = ?");
        prepare(m_append, "INSERT INTO stock_tran(STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, REFERENCE, DETAILS, "
                          "USER_NAME, POSTED_AT) VALUES (?, ?, datetime('now'), ?, ?, 'FLOOR001', 'Floor', '', "
                          "datetime('now'))");
    }
    ~FloorConnection()
    {
        for (sqlite3_stmt* statement : {m_lookup, m_change, m_append})
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // One durable commit: the record found by its code, its level moved, a posting appended.
    void post(const std::string& code, int type, double quantity)
    {
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_text(m_lookup, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_STATIC);
        if (sqlite3_step(m_lookup) != SQLITE_ROW)
            fail(code.c_str());
        const sqlite3_int64 record = sqlite3_column_int64(m_lookup, 0);
        const double price = sqlite3_column_double(m_lookup, 2);
        sqlite3_reset(m_lookup);
        sqlite3_bind_double(m_change, 1, type == 1 ? quantity : -quantity);
        sqlite3_bind_int64(m_change, 2, record);
        if (sqlite3_step(m_change) != SQLITE_DONE)
            fail("stock level");
        sqlite3_reset(m_change);
        sqlite3_bind_text(m_append, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_STATIC);
        sqlite3_bind_int(m_append, 2, type);
        sqlite3_bind_double(m_append, 3, quantity);
        sqlite3_bind_double(m_append, 4, price);
        if (sqlite3_step(m_append) != SQLITE_DONE)
            fail("posting");
        sqlite3_reset(m_append);
        exec("COMMIT");
    }

private:
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    [[noreturn]] void fail(const char* what)
    {
        std::fprintf(stderr, "floor: %s: %s\n", what, sqlite3_errmsg(m_db));
        std::abort();
    }
    void prepare(sqlite3_stmt*& statement, const char* sql)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sql);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_lookup = nullptr;
    sqlite3_stmt* m_change = nullptr;
    sqlite3_stmt* m_append = nullptr;
};

// The same pairs as two durable commits each, nothing else.
double TimeFloor(Fixture& fixture)
{
    FloorConnection floor(fixture.folder);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [parent, child] : fixture.pairs) {
        floor.post(parent, 2, 1);
        floor.post(child, 1, 12);
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Each iteration measures our run and the floor in turn on the same data, so a machine busy with other work slows
// both alike; the time shown is ours. The counters give both per pair, over all iterations, and the ratio: the median
// of the iterations' ratios, which a burst of other work in one iteration does not move.
void BM_AutoSplitPostingPerPair(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    const double pairs = static_cast<double>(fixture.pairs.size());
    double ours = 0;
    double floor = 0;
    double oursProcessor = 0;
    double floorProcessor = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        fixture.makeEveryChildShort();
        double processor = ThreadSeconds();
        const double run = TimeAutoSplit(fixture);
        oursProcessor += ThreadSeconds() - processor;
        if (run < 0) {
            state.SkipWithError("Auto Split did not split every row");
            break;
        }
        fixture.makeEveryChildShort();
        processor = ThreadSeconds();
        const double floorRun = TimeFloor(fixture);
        floorProcessor += ThreadSeconds() - processor;
        state.SetIterationTime(run);
        ours += run;
        floor += floorRun;
        ratios.push_back(run / floorRun);
    }
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    const double iterations = static_cast<double>(ratios.size());
    state.counters["pairs"] = pairs;
    state.counters["ours_ms_per_pair"] = ours * 1e3 / (pairs * iterations);
    state.counters["floor_ms_per_pair"] = floor * 1e3 / (pairs * iterations);
    state.counters["ratio"] = ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    state.counters["ours_cpu_ms_per_pair"] = oursProcessor * 1e3 / (pairs * iterations);
    state.counters["floor_cpu_ms_per_pair"] = floorProcessor * 1e3 / (pairs * iterations);
}
BENCHMARK(BM_AutoSplitPostingPerPair)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench_support::RunBenchmarks(argc, argv);
}
