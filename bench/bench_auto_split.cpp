// Auto Split at scale: a scan of 100,000 rows none of which is short (one child look-up per row), and 1,000 short
// rows whose pairs are posted durably (2,000 committed postings), with and without the split journal that records
// each pair before its postings. Each is shown beside a baseline measured in the same run on the same company data:
// the same look-ups as plain prepared SQLite statements, the same number of durable single-posting transactions
// written straight to SQLite, and the journal's own record and close of 1,000 pairs.

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "accounts/split_journal.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "bench_support.h"
#include "catalogue/product_catalogue.h"
#include "split/split_engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kScanRows = 100000;
constexpr int kShortRows = 1000;

QString Code(char prefix, int number)
{
    return QString(QLatin1Char(prefix)) + QString::number(number).rightJustified(6, u'0');
}

// A company with `rows` parents P000001... of 12 children C000001... each; every child holds childStock.
QString MakeCompany(const QString& folder, int rows, double parentStock, double childStock)
{
    accounts::CompanyStore::Create(folder, u"Bench Company"_s);
    accounts::CompanyStore store(folder);
    SQLite::Database& db = store.db();
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO stock(STOCK_CODE, DESCRIPTION, CUSTOM_1, CUSTOM_2, CUSTOM_3, "
                                 "QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL, LAST_PURCHASE_PRICE, ITEM_TYPE, "
                                 "INACTIVE) VALUES (?, ?, ?, '', '', ?, 0, 0, ?, 'STOCK', 'N')");
    for (int i = 1; i <= rows; ++i) {
        for (const bool parent : {true, false}) {
            insert.bind(1, Code(parent ? 'P' : 'C', i).toStdString());
            insert.bind(2, parent ? "Case of 12" : "Single");
            insert.bind(3, parent ? ("12 x " + Code('C', i).toStdString()) : std::string());
            insert.bind(4, parent ? parentStock : childStock);
            insert.bind(5, parent ? 6.0 : 0.5);
            insert.exec();
            insert.reset();
        }
    }
    transaction.commit();
    return folder;
}

std::vector<catalogue::ProductRow> MakeTable(int rows)
{
    std::vector<catalogue::ProductRow> table(1);
    table.reserve(static_cast<size_t>(rows) + 1);
    for (int i = 1; i <= rows; ++i) {
        const QString parent = Code('P', i);
        const QString child = Code('C', i);
        table.push_back(
            {parent + u" - Case of 12 (12 x "_s + child + u')', u"12"_s, child + u" - Single"_s, parent + u'^'});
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

    QString scanCompany;
    QString shortCompany;
    std::vector<catalogue::ProductRow> scanTable;
    std::vector<catalogue::ProductRow> shortTable;

private:
    Fixture()
    {
        // Settings (the sequence number), the product cache and the split journal go to the temporary folder, never
        // to the user's own.
        const QString config = m_dir.filePath(u"config"_s);
        ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
        ::setenv("XDG_CACHE_HOME", m_dir.filePath(u"cache"_s).toLocal8Bit().constData(), 1);
        ::setenv("XDG_DATA_HOME", m_dir.filePath(u"data"_s).toLocal8Bit().constData(), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        scanCompany = MakeCompany(m_dir.filePath(u"scan"_s), kScanRows, 10, 5);
        shortCompany = MakeCompany(m_dir.filePath(u"short"_s), kShortRows, 1e9, -5);
        scanTable = MakeTable(kScanRows);
        shortTable = MakeTable(kShortRows);
    }

    QTemporaryDir m_dir;
};

// The company the benchmarks work on.
addonlib::CompanyContext& Company()
{
    static addonlib::CompanyContext company;
    return company;
}

void UseCompany(const QString& folder)
{
    Company() = {};
    Company().DataPath = folder;
    Company().OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
    addonlib::SaveOptionValues(Company());
}

void BM_AutoSplitScanNoneShort(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    UseCompany(fixture.scanCompany);
    addonlib::NullReporter reporter;
    split::SplitEngine engine(Company(), reporter);
    for (auto _ : state) {
        const split::AutoSplitResult result = engine.AutoSplitRun(fixture.scanTable, kScanRows);
        if (result.count != 0 || result.outcome != split::SplitOutcome::Done)
            state.SkipWithError("the scan split something or failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kScanRows);
}
BENCHMARK(BM_AutoSplitScanNoneShort)->Unit(benchmark::kMillisecond);

// The scan's child look-ups as prepared statements on one connection, nothing else.
void BM_BaselineSqliteLookups(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    SQLite::Database db(accounts::CompanyStore::DatabasePath(fixture.scanCompany).toStdString(), SQLite::OPEN_READONLY);
    std::vector<std::string> codes;
    for (int i = 1; i <= kScanRows; ++i)
        codes.push_back(Code('C', i).toStdString());
    SQLite::Statement lookup(db,
                             "SELECT QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL FROM stock WHERE STOCK_CODE = ?");
    for (auto _ : state) {
        double total = 0;
        for (const std::string& code : codes) {
            lookup.bind(1, code);
            if (lookup.executeStep())
                total += lookup.getColumn(0).getDouble() - lookup.getColumn(1).getDouble();
            lookup.reset();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kScanRows);
}
BENCHMARK(BM_BaselineSqliteLookups)->Unit(benchmark::kMillisecond);

// The scan's child look-ups through the object model alone (one record, fields held), without the engine's row
// arithmetic: the difference to the scan above is what the engine itself costs.
void BM_ObjectModelLookups(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    UseCompany(fixture.scanCompany);
    std::vector<QString> codes;
    for (int i = 1; i <= kScanRows; ++i)
        codes.push_back(Code('C', i));
    for (auto _ : state) {
        accounts::ConnectResult opened = accounts::SdoConnect(Company(), false, true);
        if (!opened) {
            state.SkipWithError("cannot open the company data");
            break;
        }
        {
            std::unique_ptr<accounts::StockRecord> record = opened.connection->workSpace().CreateStockRecord();
            accounts::Field& code = record->Fields(u"STOCK_CODE"_s);
            accounts::Field& inStock = record->Fields(u"QTY_IN_STOCK"_s);
            accounts::Field& allocated = record->Fields(u"QTY_ALLOCATED"_s);
            accounts::Field& reorderLevel = record->Fields(u"QTY_REORDER_LEVEL"_s);
            double total = 0;
            for (const QString& c : codes) {
                code.SetValue(c);
                if (record->Find(false))
                    total +=
                        inStock.Value().toDouble() - allocated.Value().toDouble() - reorderLevel.Value().toDouble();
            }
            benchmark::DoNotOptimize(total);
        }
        accounts::SdoDisconnect(opened.connection);
    }
    state.SetItemsProcessed(state.iterations() * kScanRows);
}
BENCHMARK(BM_ObjectModelLookups)->Unit(benchmark::kMillisecond);

void ResetShortChildren(const QString& folder)
{
    accounts::CompanyStore store(folder);
    store.db().exec("UPDATE stock SET QTY_IN_STOCK = -5 WHERE STOCK_CODE LIKE 'C%'");
}

void PostShortRows(benchmark::State& state, bool journal)
{
    Fixture& fixture = Fixture::Get();
    UseCompany(fixture.shortCompany);
    addonlib::NullReporter reporter;
    split::SplitEngine engine(Company(), reporter);
    engine.SetJournalEnabled(journal);
    for (auto _ : state) {
        state.PauseTiming();
        ResetShortChildren(fixture.shortCompany);
        state.ResumeTiming();
        const split::AutoSplitResult result = engine.AutoSplitRun(fixture.shortTable, kShortRows);
        if (result.count != kShortRows || result.outcome != split::SplitOutcome::Done)
            state.SkipWithError("not every short row was split");
    }
    state.SetItemsProcessed(state.iterations() * kShortRows);
    state.counters["postings"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kShortRows, benchmark::Counter::kIsRate);
}

void BM_AutoSplitPostShortRows(benchmark::State& state)
{
    PostShortRows(state, true);
}
BENCHMARK(BM_AutoSplitPostShortRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same run without the split journal, only to measure what the journal costs: a run like this cannot be
// finished after a crash.
void BM_AutoSplitPostShortRowsWithoutJournal(benchmark::State& state)
{
    PostShortRows(state, false);
}
BENCHMARK(BM_AutoSplitPostShortRowsWithoutJournal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The journal alone: each pair recorded durably and closed, as a run does around its postings.
void BM_JournalRecordAndClose(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    std::unique_ptr<accounts::SplitJournal> journal =
        accounts::SplitJournal::Open(fixture.shortCompany, accounts::SplitJournal::Mode::Create);
    accounts::JournalRecord record;
    record.reference = u"SPLIT001"_s;
    record.parentCode = u"P000001"_s;
    record.parentQty = 1;
    record.outDetails = u"Split to create 12 C000001"_s;
    record.childCode = u"C000001"_s;
    record.childQty = 12;
    record.inDetails = u"Created by Splitting 1 P000001"_s;
    record.openedAt = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        for (int i = 0; i < kShortRows; ++i)
            journal->Close(journal->Add(record));
    }
    state.SetItemsProcessed(state.iterations() * kShortRows);
}
BENCHMARK(BM_JournalRecordAndClose)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same number of durable commits, each changing one stock level and appending one transaction row.
void BM_BaselineDurableCommits(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    accounts::CompanyStore store(fixture.shortCompany);
    SQLite::Database& db = store.db();
    SQLite::Statement change(db, "UPDATE stock SET QTY_IN_STOCK = QTY_IN_STOCK + ? WHERE STOCK_CODE = ?");
    SQLite::Statement append(db,
                             "INSERT INTO stock_tran(STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, REFERENCE, "
                             "DETAILS, USER_NAME, POSTED_AT) VALUES (?, 1, ?, 12, 0.5, 'BENCH', 'Baseline', '', ?)");
    const std::string now = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    for (auto _ : state) {
        for (int i = 1; i <= 2 * kShortRows; ++i) {
            const std::string code = Code(i % 2 ? 'P' : 'C', (i + 1) / 2).toStdString();
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            change.bind(1, i % 2 ? -1.0 : 12.0);
            change.bind(2, code);
            change.exec();
            change.reset();
            append.bind(1, code);
            append.bind(2, now);
            append.bind(3, now);
            append.exec();
            append.reset();
            transaction.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * kShortRows);
    state.counters["postings"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kShortRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BaselineDurableCommits)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench_support::RunBenchmarks(argc, argv);
}
