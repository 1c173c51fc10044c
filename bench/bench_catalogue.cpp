// The product catalogue's search at scale, beside a baseline taken in the same run: one keystroke's search over
// 100,000 and 1,000,000 entries vs one memmem scan of the same bytes, and the memory of the table and its index.
// The loads that fill the catalogue are measured in bench_load.

#include "bench_support.h"
#include "catalogue/product_catalogue.h"
#include "catalogue/product_search.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kSplittableEvery = 10; // the row numbers of a company where every tenth record splits

const char* const kColours[] = {"RED", "BLUE", "GREEN", "BLACK", "WHITE", "GREY", "YELLOW", "ORANGE"};
const char* const kThings[] = {"Widget", "Gadget", "Bracket", "Hinge", "Bolt", "Washer", "Flange", "Spindle"};

std::string code(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "P%07d", number);
    return text;
}

std::string description(int number)
{
    return std::string(kThings[number % 8]) + " " + kColours[(number / 8) % 8] + " size " +
           std::to_string(number % 97) + " pack";
}

// Every tenth record splits into the record before it, so each child look-up finds its record.
std::string splitText(int number)
{
    if (number % kSplittableEvery == 0)
        return std::to_string(2 + number % 23) + " x " + code(number - 1);
    return number % 3 == 0 ? "Bay " + std::to_string(number % 40) : std::string();
}

std::size_t heapInUse()
{
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

// A catalogue of n rows shaped like the generated company's, built without the store.
const catalogue::ProductCatalogue& searchCatalogue(int rows)
{
    static std::map<int, std::unique_ptr<catalogue::ProductCatalogue>> made;
    std::unique_ptr<catalogue::ProductCatalogue>& products = made[rows];
    if (!products) {
        std::vector<catalogue::ProductRow> table;
        table.reserve(static_cast<std::size_t>(rows));
        for (int i = 1; i <= rows; ++i) {
            const int number = i * kSplittableEvery;
            table.push_back(catalogue::BuildProductRow(
                QString::fromStdString(code(number)), QString::fromStdString(description(number)),
                *catalogue::ParseSplitInfo(QString::fromStdString(splitText(number))), std::nullopt, true));
        }
        products = std::make_unique<catalogue::ProductCatalogue>();
        products->assign(std::move(table));
    }
    return *products;
}

struct Keystroke
{
    const char* boxText;
    const char* option3;
};

// The codes that begin with P00012 (a hundredth of the codes at most), and every description with a colour
// (an eighth of them): a sparse and a dense result.
const Keystroke kKeystrokes[] = {{"P00012", "N"}, {"BLUE", "Y"}};

void BM_Search(benchmark::State& state)
{
    const catalogue::ProductCatalogue& products = searchCatalogue(static_cast<int>(state.range(0)));
    const Keystroke& keystroke = kKeystrokes[state.range(1)];
    const QString boxText = QString::fromLatin1(keystroke.boxText);
    const QString option3 = QString::fromLatin1(keystroke.option3);
    const QString option4 = QStringLiteral("3");
    std::size_t matches = 0;
    for (auto _ : state) {
        const catalogue::SearchResult result = catalogue::SearchProducts(products, boxText, option3, option4);
        matches = result.rows.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["index_MB"] = static_cast<double>(products.searchIndex().memoryBytes()) / (1024.0 * 1024.0);
    state.SetLabel(keystroke.option3[0] == 'Y' ? "description" : "code-prefix");
}
BENCHMARK(BM_Search)->ArgsProduct({{100'000, 1'000'000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The index's own scan by each of its two ways, the fastest the processor has and the plain memmem one: what the
// fast way pays (the pattern as the product box hands it on: "^" and the code, or the description's text).
void BM_FindEntries(benchmark::State& state)
{
    const catalogue::ProductCatalogue& products = searchCatalogue(static_cast<int>(state.range(0)));
    const std::string pattern = state.range(1) == 0 ? std::string("^P00012") : std::string("BLUE");
    const auto scan = state.range(2) == 0 ? catalogue::SearchIndex::Scan::Fastest : catalogue::SearchIndex::Scan::Plain;
    std::vector<qint32> found;
    for (auto _ : state) {
        found.clear();
        products.searchIndex().findEntries(pattern, found, scan);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["matches"] = static_cast<double>(found.size());
    state.SetLabel(scan == catalogue::SearchIndex::Scan::Fastest ? "fastest" : "plain");
}
BENCHMARK(BM_FindEntries)->ArgsProduct({{100'000, 1'000'000}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// One memmem pass over the same bytes for the same pattern, counting every occurrence.
void BM_Search_Baseline_Memmem(benchmark::State& state)
{
    const catalogue::ProductCatalogue& products = searchCatalogue(static_cast<int>(state.range(0)));
    const Keystroke& keystroke = kKeystrokes[state.range(1)];
    std::string pattern = keystroke.option3[0] == 'Y' ? std::string() : std::string(1, '^');
    pattern.append(keystroke.boxText);
    const std::string_view bytes = products.searchIndex().bytes();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        const char* from = bytes.data();
        const char* const end = bytes.data() + bytes.size();
        while (const void* hit = ::memmem(from, static_cast<std::size_t>(end - from), pattern.data(), pattern.size())) {
            ++hits;
            from = static_cast<const char*>(hit) + pattern.size();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["matches"] = static_cast<double>(hits);
    state.SetLabel(keystroke.option3[0] == 'Y' ? "description" : "code-prefix");
}
BENCHMARK(BM_Search_Baseline_Memmem)->ArgsProduct({{100'000, 1'000'000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The memory of the table of 100,000 products, counted once outside the timed loops.
void BM_TableMemory100k(benchmark::State& state)
{
    double tableBytes = 0;
    double indexBytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        {
            std::vector<catalogue::ProductRow> table;
            for (int i = 1; i <= 100'000; ++i) {
                const int number = i * kSplittableEvery;
                table.push_back(catalogue::BuildProductRow(
                    QString::fromStdString(code(number)), QString::fromStdString(description(number)),
                    *catalogue::ParseSplitInfo(QString::fromStdString(splitText(number))),
                    QString::fromStdString(description(number - 1)), true));
            }
            catalogue::ProductCatalogue products;
            products.assign(std::move(table));
            tableBytes = static_cast<double>(heapInUse() - before);
            indexBytes = static_cast<double>(products.searchIndex().memoryBytes());
        }
    }
    state.counters["table_and_index_MB"] = tableBytes / (1024.0 * 1024.0);
    state.counters["index_MB"] = indexBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_TableMemory100k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevane"));
    QCoreApplication::setApplicationName(QStringLiteral("Stock Split"));
    return bench_support::RunBenchmarks(argc, argv);
}
