// Filling the product list and the Auto Split scan on a large company, each beside its floor measured in the same run
// on the same company data:
//   LoadProducts (1,000,000 records, 100,000 splittable)  vs  the sqlite3 C API: the scan, one prepared look-up per
//                                                             splittable row, and the same rows built;
//   LoadProductsFromCache (100,000 rows)                   vs  read() of the file and a memchr count of its lines;
//   the Auto Split scan of those rows, none short          vs  the same look-ups in one read transaction, straight to
//                                                             SQLite;
// each of the three also against its floor in pairs (the *_AgainstFloor benchmarks), the median of the pairs' ratios.
// The company is made by the data tool's generator (`stocksplit-data generate`) in a temporary folder, or copied
// there from BENCH_COMPANY (a folder that generator made); STOCKSPLIT_BENCH_RECORDS sets the size of a
// generated one (every tenth record splits). The copy has every level raised, so that no child is short.

#include "bench_support.h"
#include "load_floor.h"

#include "accounts/company_store.h"
#include "addonlib/company_context.h"
#include "addonlib/progress_steps.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "catalogue/product_cache.h"
#include "catalogue/product_catalogue.h"
#include "split/split_engine.h"
#include "tool/company_generator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using bench_support::FloorLoad;
using bench_support::FloorRows;

constexpr qint64 kDefaultRecords = 1'000'000;
constexpr qint64 kSplittableEvery = 10;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_load: %s\n", what);
    std::exit(1);
}

struct Company
{
    QTemporaryDir dir;
    QString folder;
    std::string databaseFile;
    addonlib::CompanyContext context;
    qint32 splittable = 0;
};

Company& TheCompany()
{
    // Destroyed at exit, which removes the temporary folder with the copy in it.
    static const std::unique_ptr<Company> made = [] {
        auto c = std::make_unique<Company>();
        const QString root = c->dir.path();
        bench_support::KeepStateIn(c->dir);
        c->folder = root + u"/company";
        const QString file = accounts::CompanyStore::DatabasePath(c->folder);
        if (const char* given = std::getenv("BENCH_COMPANY")) {
            if (!QDir().mkpath(c->folder) ||
                !QFile::copy(accounts::CompanyStore::DatabasePath(QString::fromLocal8Bit(given)), file))
                Fail("cannot copy the company named by BENCH_COMPANY");
        } else {
            const char* size = std::getenv("STOCKSPLIT_BENCH_RECORDS");
            const qint64 records = size != nullptr ? std::atoll(size) : kDefaultRecords;
            accounts::CompanyStore::Create(c->folder, u"Bench Company"_s, [&](accounts::CompanyStore& store) {
                datatool::GenerateStock(store.db(), records, kSplittableEvery);
            });
        }
        {
            accounts::CompanyStore store(c->folder);
            store.db().exec("UPDATE stock SET QTY_IN_STOCK = 1000");
            c->splittable = store.db().execAndGet("SELECT count(*) FROM stock WHERE CUSTOM_1 LIKE '% x %'").getInt();
        }
        c->databaseFile = file.toStdString();

        addonlib::CompanyContext& lib = c->context;
        lib.DataPath = c->folder;
        lib.OptionValues[addonlib::Option::SplitInfoField] = u"CUSTOM_1"_s;
        lib.OptionValues[addonlib::Option::CacheProducts] = u"Y"_s;
        lib.OptionValues[addonlib::Option::SearchDescriptions] = u"Y"_s;
        lib.OptionValues[addonlib::Option::MinimumSearchLength] = u"3"_s;
        lib.OptionValues[addonlib::Option::UseFreeStock] = u"Y"_s;
        lib.OptionValues[addonlib::Option::UseReorderLevel] = u"Y"_s;
        addonlib::SaveOptionValues(lib);
        return c;
    }();
    return *made;
}

// Counts what a window would have to show.
class CountingReporter : public addonlib::NullReporter
{
public:
    void setProgressValue(int) override { ++progressCalls; }
    int progressCalls = 0;
};

// The catalogue LoadProducts fills, which also writes the cache.
const catalogue::ProductCatalogue& LoadedCatalogue()
{
    static const std::unique_ptr<catalogue::ProductCatalogue> loaded = [] {
        auto products = std::make_unique<catalogue::ProductCatalogue>();
        addonlib::NullReporter reporter;
        if (!catalogue::LoadProducts(*products, TheCompany().context, reporter) ||
            products->ProductCount() != TheCompany().splittable)
            Fail("the load did not find every splittable record");
        return products;
    }();
    return *loaded;
}

void BM_LoadProducts(benchmark::State& state)
{
    Company& company = TheCompany();
    CountingReporter reporter;
    qint32 count = 0;
    for (auto _ : state) {
        catalogue::ProductCatalogue products;
        reporter.progressCalls = 0;
        catalogue::LoadProducts(products, company.context, reporter);
        count = products.ProductCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["products"] = count;
    state.counters["progress_calls"] = reporter.progressCalls;
    if (count != company.splittable)
        state.SkipWithError("the load did not find every splittable record");
}
BENCHMARK(BM_LoadProducts)->Unit(benchmark::kMillisecond);

// The rows of the floor, kept as the product table keeps them: the texts back to back and where each ends.
void BM_LoadProducts_Floor_SqliteC(benchmark::State& state)
{
    Company& company = TheCompany();
    // The floor must build what the load builds, or the comparison says nothing.
    {
        FloorRows rows;
        if (!FloorLoad(company.databaseFile, rows))
            Fail("the floor cannot open the company");
        const catalogue::ProductRowTable& table = LoadedCatalogue().ProductTable();
        std::string loaded;
        for (qint32 r = 1; r <= table.filledRows(); ++r) {
            for (int column = 0; column < 4; ++column)
                table.utf8(r, static_cast<catalogue::Column>(column)).appendTo(loaded);
        }
        if (loaded != rows.text || rows.ends.size() != static_cast<std::size_t>(table.filledRows()) * 4)
            Fail("the floor does not build the rows the load builds");
    }
    for (auto _ : state) {
        FloorRows rows;
        if (!FloorLoad(company.databaseFile, rows))
            Fail("the floor cannot open the company");
        benchmark::DoNotOptimize(rows.text.data());
    }
}
BENCHMARK(BM_LoadProducts_Floor_SqliteC)->Unit(benchmark::kMillisecond);

void BM_LoadProductsFromCache(benchmark::State& state)
{
    Company& company = TheCompany();
    const qint32 expected = LoadedCatalogue().ProductCount();
    CountingReporter reporter;
    qint32 count = 0;
    for (auto _ : state) {
        // Start-up reads into an empty catalogue; freeing the one read before is not part of it.
        auto products = std::make_unique<catalogue::ProductCatalogue>();
        reporter.progressCalls = 0;
        catalogue::LoadProductsFromCache(*products, company.context, reporter);
        count = products->ProductCount();
        benchmark::DoNotOptimize(count);
        state.PauseTiming();
        products.reset();
        state.ResumeTiming();
    }
    state.counters["products"] = count;
    state.counters["progress_calls"] = reporter.progressCalls;
    state.counters["file_MB"] =
        static_cast<double>(QFile(catalogue::CacheFileName(company.context)).size()) / (1024.0 * 1024.0);
    if (count != expected)
        state.SkipWithError("the cache did not give every row");
}
BENCHMARK(BM_LoadProductsFromCache)->Unit(benchmark::kMillisecond);

// The cache file's rows read by each way of taking its lines, the windowed one and the plain one it is held to, by
// turns: what the windowed way pays.
void BM_ReadCacheRows_WindowedAgainstByLine(benchmark::State& state)
{
    const qint32 expected = LoadedCatalogue().ProductCount();
    const QString name = catalogue::CacheFileName(TheCompany().context);
    const auto readBy = [&](catalogue::CacheLineTaking taking) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return -1.0;
        CountingReporter reporter;
        addonlib::ProgressSteps progress(reporter, expected);
        const auto start = std::chrono::steady_clock::now();
        catalogue::ProductRowTable table(expected);
        const qint32 read = catalogue::ReadCacheRows(file, file.size(), expected, table, progress, taking);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return read == expected ? seconds : -1.0;
    };
    bench_support::RunPaired(
        state, [&] { return readBy(catalogue::CacheLineTaking::Windowed); },
        [&] { return readBy(catalogue::CacheLineTaking::ByLine); });
}
BENCHMARK(BM_ReadCacheRows_WindowedAgainstByLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(101);

// The lines of the cache file, counted in a buffer of 1 MiB that the file is read into a piece at a time.
std::size_t ReadMemchrLines(const std::string& name, std::vector<char>& buffer)
{
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0)
        Fail("cannot open the cache file");
    std::size_t lines = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        const char* p = buffer.data();
        const char* const end = p + got;
        while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(found) + 1;
        }
    }
    ::close(fd);
    return lines;
}

void BM_LoadProductsFromCache_Floor_ReadMemchr(benchmark::State& state)
{
    LoadedCatalogue();
    const std::string name = catalogue::CacheFileName(TheCompany().context).toStdString();
    std::vector<char> buffer(1 << 20);
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = ReadMemchrLines(name, buffer);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LoadProductsFromCache_Floor_ReadMemchr)->Unit(benchmark::kMillisecond);

void BM_AutoSplitScanNoneShort(benchmark::State& state)
{
    Company& company = TheCompany();
    const catalogue::ProductCatalogue& products = LoadedCatalogue();
    CountingReporter reporter;
    split::SplitEngine engine(company.context, reporter);
    for (auto _ : state) {
        reporter.progressCalls = 0;
        const split::AutoSplitResult result = engine.AutoSplitRun(products);
        if (result.count != 0 || result.outcome != split::SplitOutcome::Done)
            state.SkipWithError("the scan split something or failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = products.ProductCount();
    state.counters["progress_calls"] = reporter.progressCalls;
}
BENCHMARK(BM_AutoSplitScanNoneShort)->Unit(benchmark::kMillisecond);

// The scan's look-ups of the children, as the scan makes them (the same statement, the levels read), inside one read
// transaction on one connection, with the codes taken from the rows beforehand.
class ScanFloor
{
public:
    ScanFloor()
    {
        const catalogue::ProductCatalogue& products = LoadedCatalogue();
        for (qint32 r = 1; r <= products.ProductCount(); ++r)
            m_children.push_back(catalogue::CodesOfRow(products.row(r))->child.toStdString());
        if (sqlite3_open_v2(TheCompany().databaseFile.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            Fail("the floor cannot open the company");
        sqlite3_prepare_v2(
            m_db,
            "SELECT RECORD_NUMBER, STOCK_CODE, QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL FROM stock "
            "WHERE STOCK_CODE = ? COLLATE NOCASE ORDER BY RECORD_NUMBER LIMIT 1",
            -1, &m_find, nullptr);
    }
    ~ScanFloor()
    {
        sqlite3_finalize(m_find);
        sqlite3_close(m_db);
    }
    ScanFloor(const ScanFloor&) = delete;
    ScanFloor& operator=(const ScanFloor&) = delete;

    // The number of children found short.
    qint64 run()
    {
        qint64 short_ = 0;
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string& child : m_children) {
            sqlite3_bind_text(m_find, 1, child.data(), static_cast<int>(child.size()), SQLITE_STATIC);
            if (sqlite3_step(m_find) == SQLITE_ROW) {
                const double level = sqlite3_column_double(m_find, 2) - sqlite3_column_double(m_find, 3) -
                                     sqlite3_column_double(m_find, 4);
                short_ += level < 0;
            }
            sqlite3_reset(m_find);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        return short_;
    }
    std::size_t rows() const { return m_children.size(); }

private:
    std::vector<std::string> m_children;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_find = nullptr;
};

void BM_AutoSplitScan_Floor_OneReadTransaction(benchmark::State& state)
{
    ScanFloor floor;
    for (auto _ : state) {
        if (floor.run() != 0)
            state.SkipWithError("a child is short");
    }
    state.counters["rows"] = static_cast<double>(floor.rows());
}
BENCHMARK(BM_AutoSplitScan_Floor_OneReadTransaction)->Unit(benchmark::kMillisecond);

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The three rows again, each against its floor in pairs (bench_support::RunPaired): the medians above are taken in
// turns too, but a few seconds apart, and the machine's load changes within seconds. For the cache the pairs favour
// ours a little, and the medians above the floor: a floor's read leaves the file in the processor's last-level cache
// for the load after it, and the floor run after itself finds there all it touches (the file and its buffer), which
// the load run after itself (the file, and the table and index it writes) does not.
void BM_LoadProducts_AgainstFloor(benchmark::State& state)
{
    Company& company = TheCompany();
    addonlib::NullReporter reporter;
    bench_support::RunPaired(
        state,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            qint32 count = 0;
            {
                catalogue::ProductCatalogue products;
                catalogue::LoadProducts(products, company.context, reporter);
                count = products.ProductCount();
            }
            const double seconds = SecondsSince(start);
            return count == company.splittable ? seconds : -1;
        },
        [&] {
            const auto start = std::chrono::steady_clock::now();
            bool loaded = false;
            {
                FloorRows rows;
                loaded = FloorLoad(company.databaseFile, rows);
            }
            const double seconds = SecondsSince(start);
            return loaded ? seconds : -1;
        });
}
BENCHMARK(BM_LoadProducts_AgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

void BM_LoadProductsFromCache_AgainstFloor(benchmark::State& state)
{
    Company& company = TheCompany();
    const qint32 expected = LoadedCatalogue().ProductCount();
    const std::string name = catalogue::CacheFileName(company.context).toStdString();
    std::vector<char> buffer(1 << 20);
    addonlib::NullReporter reporter;
    bench_support::RunPaired(
        state,
        [&] {
            // Start-up reads into an empty catalogue; freeing the one read before is not part of it.
            auto products = std::make_unique<catalogue::ProductCatalogue>();
            const auto start = std::chrono::steady_clock::now();
            catalogue::LoadProductsFromCache(*products, company.context, reporter);
            const double seconds = SecondsSince(start);
            return products->ProductCount() == expected ? seconds : -1;
        },
        [&] {
            const auto start = std::chrono::steady_clock::now();
            const std::size_t lines = ReadMemchrLines(name, buffer);
            const double seconds = SecondsSince(start);
            return lines == static_cast<std::size_t>(expected) ? seconds : -1;
        });
}
BENCHMARK(BM_LoadProductsFromCache_AgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(301);

void BM_AutoSplitScan_AgainstFloor(benchmark::State& state)
{
    Company& company = TheCompany();
    const catalogue::ProductCatalogue& products = LoadedCatalogue();
    addonlib::NullReporter reporter;
    split::SplitEngine engine(company.context, reporter);
    ScanFloor floor;
    bench_support::RunPaired(
        state,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            const split::AutoSplitResult result = engine.AutoSplitRun(products);
            const double seconds = SecondsSince(start);
            return result.count == 0 && result.outcome == split::SplitOutcome::Done ? seconds : -1;
        },
        [&] {
            const auto start = std::chrono::steady_clock::now();
            const qint64 short_ = floor.run();
            const double seconds = SecondsSince(start);
            return short_ == 0 ? seconds : -1;
        });
}
BENCHMARK(BM_AutoSplitScan_AgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Brevane"_s);
    QCoreApplication::setApplicationName(u"Stock Split"_s);
    return bench_support::RunBenchmarks(argc, argv);
}
