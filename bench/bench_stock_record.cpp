// Reading the split information field of every stock record: through StockRecord (MoveFirst/MoveNext and a field
// read, as the product load does it) beside a plain SQLite scan of the same column, on a generated company of
// 1,000,000 records of which every 10th is splittable.

#include "accounts/company_store.h"
#include "accounts/object_model.h"

#include <QString>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kSplittableEvery = 10;
constexpr int kSplittable = kRecords / kSplittableEvery;

double g_bestStockRecordSeconds = std::numeric_limits<double>::infinity();
double g_bestPlainSeconds = std::numeric_limits<double>::infinity();
double g_bestPlainNoMutexSeconds = std::numeric_limits<double>::infinity();

// Writes the records in one transaction through one prepared insert; durability is not needed for a scratch copy.
void Generate(const QString& folder)
{
    accounts::CompanyStore::Create(folder, QStringLiteral("Benchmark Company"));
    SQLite::Database db(accounts::CompanyStore::DatabasePath(folder).toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous = OFF");
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO stock(STOCK_CODE, DESCRIPTION, CUSTOM_1, QTY_IN_STOCK, "
                                 "LAST_PURCHASE_PRICE) VALUES (?, ?, ?, ?, ?)");
    char code[16];
    for (int i = 1; i <= kRecords; ++i) {
        std::snprintf(code, sizeof code, "S%07d", i);
        insert.bind(1, static_cast<const char*>(code));
        insert.bind(2, "Stock item " + std::to_string(i));
        if (i % kSplittableEvery == 0)
            insert.bind(3, "12 x CHILD" + std::to_string(i));
        else
            insert.bind(3, "");
        insert.bind(4, static_cast<double>(i % 50));
        insert.bind(5, 1.25);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

// The generated company, made once per run in a temporary folder and shared by every benchmark and repetition.
// STOCKSPLIT_BENCH_DIR names a folder that keeps it between runs instead.
const QString& CompanyFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString keep = qEnvironmentVariable("STOCKSPLIT_BENCH_DIR");
        if (!keep.isEmpty()) {
            const QString path = keep + QStringLiteral("/company-%1").arg(kRecords);
            if (!accounts::CompanyStore::Exists(path))
                Generate(path);
            return path;
        }
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder for the benchmark company");
        const QString path = dir.filePath(QStringLiteral("company"));
        Generate(path);
        return path;
    }();
    return folder;
}

void RecordBest(double& best, std::chrono::steady_clock::duration elapsed)
{
    best = std::min(best, std::chrono::duration<double>(elapsed).count());
}

void BM_StockRecordScan(benchmark::State& state)
{
    accounts::CompanyStore store(CompanyFolder(), accounts::CompanyStore::Mode::ReadOnly);
    auto workSpace = store.createWorkSpace(QString());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto record = workSpace->CreateStockRecord();
        accounts::Field& splitField = record->Fields(QStringLiteral("CUSTOM_1"));
        const int count = record->Count();
        int splittable = 0;
        for (int i = 1; i <= count; ++i) {
            if (i == 1)
                record->MoveFirst();
            else
                record->MoveNext();
            const QString text = splitField.Value().toString();
            if (!text.isEmpty())
                ++splittable;
        }
        RecordBest(g_bestStockRecordSeconds, std::chrono::steady_clock::now() - start);
        if (count != kRecords || splittable != kSplittable)
            state.SkipWithError("the scan did not read every record");
        benchmark::DoNotOptimize(splittable);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The plain scan, with SQLite's default (serialized) connection, and with a connection opened without per-call
// locking as the store opens its own.
void PlainSqliteScan(benchmark::State& state, int openFlags, double& best)
{
    const std::string file = accounts::CompanyStore::DatabasePath(CompanyFolder()).toStdString();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, openFlags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("cannot open the benchmark company");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db, "SELECT CUSTOM_1 FROM stock ORDER BY rowid", -1, &scan, nullptr);
        int records = 0;
        int splittable = 0;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(scan, 0);
            const int bytes = sqlite3_column_bytes(scan, 0);
            benchmark::DoNotOptimize(text);
            ++records;
            if (bytes > 0)
                ++splittable;
        }
        sqlite3_finalize(scan);
        RecordBest(best, std::chrono::steady_clock::now() - start);
        if (records != kRecords || splittable != kSplittable)
            state.SkipWithError("the scan did not read every record");
        benchmark::DoNotOptimize(splittable);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PlainSqliteScan(benchmark::State& state)
{
    PlainSqliteScan(state, SQLITE_OPEN_READONLY, g_bestPlainSeconds);
}

void BM_PlainSqliteScanNoMutex(benchmark::State& state)
{
    PlainSqliteScan(state, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, g_bestPlainNoMutexSeconds);
}

// The record count alone, which the StockRecord loop includes because the product load relies on it.
void BM_StockRecordCount(benchmark::State& state)
{
    accounts::CompanyStore store(CompanyFolder(), accounts::CompanyStore::Mode::ReadOnly);
    auto workSpace = store.createWorkSpace(QString());
    for (auto _ : state)
        benchmark::DoNotOptimize(workSpace->CreateStockRecord()->Count());
}

BENCHMARK(BM_StockRecordCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockRecordScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainSqliteScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainSqliteScanNoMutex)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Generate before timing starts, so neither benchmark carries the cost.
    CompanyFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ran = [](double seconds) { return seconds < std::numeric_limits<double>::infinity(); };
    if (ran(g_bestStockRecordSeconds) && ran(g_bestPlainSeconds))
        std::printf("best of each: StockRecord %.1f ms, plain SQLite %.1f ms, ratio %.2f\n",
                    g_bestStockRecordSeconds * 1000, g_bestPlainSeconds * 1000,
                    g_bestStockRecordSeconds / g_bestPlainSeconds);
    if (ran(g_bestStockRecordSeconds) && ran(g_bestPlainNoMutexSeconds))
        std::printf("best of each: StockRecord %.1f ms, plain SQLite without locking %.1f ms, ratio %.2f\n",
                    g_bestStockRecordSeconds * 1000, g_bestPlainNoMutexSeconds * 1000,
                    g_bestStockRecordSeconds / g_bestPlainNoMutexSeconds);
    return 0;
}
