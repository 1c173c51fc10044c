// Auto Split through chains, against the same run without them, on one company of 1,000,000 stock records whose
// product table has 100,000 rows, every tenth a pallet of 40 cases over the row of a case of 12 units before it:
//
// - the scan: every chain's units short and nothing in stock above them, so nothing is posted; without chains each
//   such row reads its child and its parent, with them it also reads the chain (the row that makes the case, and
//   its pallet). The goal is at most 1.2x. Beside it the same scan with nothing short.
// - the posting per pair: 1,000 chains with their units short; with chains each posts two pairs (the pallet into
//   cases, a case into units) with no case in stock, without them the same rows post one pair each from cases in
//   stock. The goal is the same time per pair.
//
// Both runs of a pair are taken by turns on the same company (bench_support::RunPaired); the counters give the
// medians and the median of the pairs' ratios.

#include "accounts/company_store.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "bench_support.h"
#include "catalogue/product_catalogue.h"
#include "split/split_engine.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRecords = 1000000;
constexpr int kRows = 100000;   // the product table; every tenth row is a pallet's
constexpr int kPosting = 1000;  // chains whose units are short in the posting runs
constexpr double kPlenty = 1e9; // stock that never runs out

QString Code(char prefix, int number)
{
    return QString(QLatin1Char(prefix)) + QString::number(number).rightJustified(7, u'0');
}

// Row r is a pallet's when r is a multiple of 10: P(r), 40 x C(r - 1). Every other row is a case's: C(r), 12 x E(r).
bool PalletRow(int r)
{
    return r % 10 == 0;
}

catalogue::ProductRow TableRow(const QString& parent, const QString& factor, const QString& child)
{
    return {parent + u" - Pack ("_s + factor + u" x "_s + child + u')', factor, child + u" - Item"_s, parent + u'^'};
}

// CUSTOM_2 marks the records of a chain ("CHAIN") and, among them, those of the posting runs ("POST").
void MakeCompany(const QString& folder)
{
    accounts::CompanyStore::Create(folder, u"Bench Company"_s);
    accounts::CompanyStore store(folder);
    SQLite::Database& db = store.db();
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO stock(STOCK_CODE, DESCRIPTION, CUSTOM_1, CUSTOM_2, CUSTOM_3, "
                                 "QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL, LAST_PURCHASE_PRICE, ITEM_TYPE, "
                                 "INACTIVE) VALUES (?, 'Item', ?, ?, '', ?, 0, 0, 1, 'STOCK', 'N')");
    int records = 0;
    const auto add = [&](const QString& code, const QString& splitText, const char* mark, double inStock) {
        insert.bind(1, code.toStdString());
        insert.bind(2, splitText.toStdString());
        insert.bind(3, mark);
        insert.bind(4, inStock);
        insert.exec();
        insert.reset();
        ++records;
    };
    for (int r = 1; r <= kRows; ++r) {
        const bool chain = PalletRow(r + 1) || PalletRow(r);
        const bool posting = chain && (PalletRow(r) ? r : r + 1) <= 10 * kPosting;
        const char* mark = posting ? "POST" : (chain ? "CHAIN" : "");
        if (PalletRow(r)) {
            add(Code('P', r), u"40 x "_s + Code('C', r - 1), mark, 0);
        } else {
            add(Code('C', r), u"12 x "_s + Code('E', r), mark, 0);
            add(Code('E', r), QString(), mark, 5);
        }
    }
    for (int f = 1; records < kRecords; ++f)
        add(Code('F', f), QString(), "", 1);
    transaction.commit();
}

std::vector<catalogue::ProductRow> MakeTable(int firstRows)
{
    std::vector<catalogue::ProductRow> table(1);
    for (int r = 1; r <= firstRows; ++r) {
        table.push_back(PalletRow(r) ? TableRow(Code('P', r), u"40"_s, Code('C', r - 1))
                                     : TableRow(Code('C', r), u"12"_s, Code('E', r)));
    }
    return table;
}

class Fixture
{
public:
    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    QString company;
    std::vector<catalogue::ProductRow> scanTable;
    std::vector<catalogue::ProductRow> postingTable;

    // Units of every chain short; cases and pallets as given (the posting runs' only for "POST").
    void setLevels(const char* mark, double cases, double pallets)
    {
        accounts::CompanyStore store(company);
        SQLite::Database& db = store.db();
        const std::string where = std::string(" WHERE CUSTOM_2 ") + mark;
        db.exec("UPDATE stock SET QTY_IN_STOCK = 5 WHERE STOCK_CODE LIKE 'E%'");
        db.exec("UPDATE stock SET QTY_IN_STOCK = -5" + where + " AND STOCK_CODE LIKE 'E%'");
        db.exec("UPDATE stock SET QTY_IN_STOCK = " + std::to_string(cases) + where + " AND STOCK_CODE LIKE 'C%'");
        db.exec("UPDATE stock SET QTY_IN_STOCK = " + std::to_string(pallets) + where + " AND STOCK_CODE LIKE 'P%'");
    }

private:
    Fixture()
    {
        bench_support::KeepStateIn(m_dir);
        company = m_dir.filePath(u"company"_s);
        MakeCompany(company);
        scanTable = MakeTable(kRows);
        postingTable = MakeTable(10 * kPosting);
    }

    QTemporaryDir m_dir;
};

// One Auto Split run over the table, in seconds; negative when it did not post the pairs it must.
double Run(const std::vector<catalogue::ProductRow>& table, bool chains, qint32 pairs)
{
    addonlib::CompanyContext company;
    company.DataPath = Fixture::Get().company;
    addonlib::LoadOptionValues(company);
    company.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    company.OptionValues[addonlib::Option::SplitThroughChains] = chains ? u"Y"_s : u"N"_s;
    addonlib::SaveOptionValues(company);
    addonlib::NullReporter reporter;
    split::SplitEngine engine(company, reporter);
    const auto start = std::chrono::steady_clock::now();
    const split::AutoSplitResult result = engine.AutoSplitRun(table, static_cast<qint32>(table.size()) - 1);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (result.outcome != split::SplitOutcome::Done || result.count != pairs)
        return -1;
    return took.count();
}

// Every chain's units short, nothing above them: no pair is posted either way.
void BM_ChainScanOnAgainstOff(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    fixture.setLevels("IN ('CHAIN', 'POST')", 0, 0);
    bench_support::RunPaired(
        state, [&] { return Run(fixture.scanTable, true, 0); }, [&] { return Run(fixture.scanTable, false, 0); });
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ChainScanOnAgainstOff)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Nothing short at all: the option alone costs nothing.
void BM_ChainScanNoneShortOnAgainstOff(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    fixture.setLevels("IS NULL", 0, 0);
    bench_support::RunPaired(
        state, [&] { return Run(fixture.scanTable, true, 0); }, [&] { return Run(fixture.scanTable, false, 0); });
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ChainScanNoneShortOnAgainstOff)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Seconds per pair: through chains two pairs a chain from the pallets, without them one a chain from cases in stock.
void BM_ChainPostingPerPairOnAgainstOff(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    const auto on = [&] {
        fixture.setLevels("= 'POST'", 0, kPlenty);
        const double seconds = Run(fixture.postingTable, true, 2 * kPosting);
        return seconds < 0 ? seconds : seconds / (2 * kPosting);
    };
    const auto off = [&] {
        fixture.setLevels("= 'POST'", kPlenty, 0);
        const double seconds = Run(fixture.postingTable, false, kPosting);
        return seconds < 0 ? seconds : seconds / kPosting;
    };
    bench_support::RunPaired(state, on, off);
}
BENCHMARK(BM_ChainPostingPerPairOnAgainstOff)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench_support::RunBenchmarks(argc, argv);
}
