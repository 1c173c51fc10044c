// The main window at scale, each measurement beside its floor taken in the same run:
//   a keystroke that lists 100,000 matches, until the list is painted  vs  the search alone;
//   the program's start to the painted product count, a whole process, from the accounts data and from the cache
//   at 1,000,000 records (100,000 splittable)  vs  LoadProducts and LoadProductsFromCache alone in this process;
//   and the start from the accounts data against LoadProducts in pairs, the median of the pairs' ratios.
// The company is made once per run with the data tool's generator (or given: BENCH_COMPANY=DIR names one made by
// stocksplit-data generate). Settings, cache and journal go to a temporary folder, for this process and the programs it
// starts. The program is started as this executable with --start-child, which runs the real program and reports
// the moment the count is painted; QT_QPA_PLATFORM=xcb with a DISPLAY measures it on a real X server.

#include "accounts/company_store.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "app/main_window.h"
#include "app/program.h"
#include "bench_support.h"
#include "catalogue/product_catalogue.h"
#include "catalogue/product_search.h"
#include "tool/company_generator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kRecords = 1'000'000;
constexpr qint64 kSplittableEvery = 10;
constexpr int kMatches = 100'000;

// ----- the match list

std::vector<catalogue::ProductRow> bulkRows(int n)
{
    std::vector<catalogue::ProductRow> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const QString code = u"BULK%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        rows.push_back({code + u" - Bulk pack (10 x UNIT)"_s, u"10"_s, u"UNIT - Unit"_s, code + u"^BULK PACK"_s});
    }
    return rows;
}

// The window as a first start leaves it, with no options stored: every text is searched, by code.
struct WindowWithMatches
{
    WindowWithMatches()
    {
        window.catalogue().assign(bulkRows(kMatches));
        window.show();
        box = window.findChild<QLineEdit*>(u"txtProd"_s);
        list = window.findChild<QListView*>(u"lstProd"_s);
        box->setFocus();
        QTest::keyClicks(box, u"BULKZ"_s);
    }
    app::MainWindow window;
    QLineEdit* box = nullptr;
    QListView* list = nullptr;
};

// The keystroke that makes all 100,000 products match, until the list is on the screen: the search, the list's
// model and layout, and the paint of the lines in sight. "BULKZ" matches nothing; Backspace leaves "BULK".
void BM_KeystrokeToPaintedMatchList(benchmark::State& state)
{
    WindowWithMatches w;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(w.box, Qt::Key_Backspace);
        w.list->repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!w.list->isVisible() || w.list->model()->rowCount() != kMatches) {
            state.SkipWithError("the list does not show every match");
            break;
        }
        // "BULKZ" again: no match, the list closed.
        QTest::keyClick(w.box, Qt::Key_Z);
    }
    state.counters["matches"] = kMatches;
}
BENCHMARK(BM_KeystrokeToPaintedMatchList)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// The floor: the search of the same text over the same products, nothing shown.
void BM_KeystrokeToPaintedMatchList_Baseline_SearchAlone(benchmark::State& state)
{
    WindowWithMatches w;
    for (auto _ : state) {
        catalogue::SearchResult result =
            catalogue::SearchProducts(w.window.catalogue(), u"BULK"_s, QString(), QString());
        benchmark::DoNotOptimize(result.rows.data());
    }
}
BENCHMARK(BM_KeystrokeToPaintedMatchList_Baseline_SearchAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

// ----- the program's start

// The run's own folder for settings, cache, journal and the generated company, set before anything reads them.
QTemporaryDir& runFolder()
{
    static QTemporaryDir dir;
    return dir;
}

void useRunFolder()
{
    const QTemporaryDir& dir = runFolder();
    const QString config = dir.filePath(u"config"_s);
    ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    ::setenv("XDG_CACHE_HOME", dir.filePath(u"cache"_s).toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", dir.filePath(u"data"_s).toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit().constData(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
}

struct Company
{
    Company()
    {
        folder = qEnvironmentVariable("BENCH_COMPANY");
        if (folder.isEmpty()) {
            folder = runFolder().filePath(u"company"_s);
            accounts::CompanyStore::Create(folder, u"Bench Company"_s);
            accounts::CompanyStore store(folder);
            datatool::GenerateStock(store.db(), kRecords, kSplittableEvery);
        }
        addonlib::CompanyContext& lib = context;
        lib.DataPath = folder;
        lib.OptionValues[addonlib::Option::SplitInfoField] = u"CUSTOM_1"_s;
        lib.OptionValues[addonlib::Option::CacheProducts] = u"Y"_s;
        lib.OptionValues[addonlib::Option::SearchDescriptions] = u"Y"_s;
        lib.OptionValues[addonlib::Option::MinimumSearchLength] = u"3"_s;
        lib.OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
        lib.OptionValues[addonlib::Option::UseFreeStock] = u"N"_s;
        lib.OptionValues[addonlib::Option::UseReorderLevel] = u"N"_s;
        addonlib::SaveOptionValues(lib);
        // One load writes the cache and its count, as a first run would.
        catalogue::ProductCatalogue products;
        addonlib::NullReporter reporter;
        catalogue::LoadProducts(products, lib, reporter);
        splittable = products.ProductCount();
    }

    QString folder;
    addonlib::CompanyContext context;
    qint32 splittable = 0;
};

Company& company()
{
    static Company c;
    return c;
}

// The program from its process's start to the product count painted in the status bar.
double startToPaintedCount(bool fromCache)
{
    // The "Crashed" marker makes the start pass the cache by and read the accounts data.
    addonlib::WriteSetting(u"Crashed"_s, fromCache ? u"N"_s : u"Y"_s);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    program.start(QCoreApplication::applicationFilePath(), {u"--start-child"_s, u"--data"_s, company().folder});
    QByteArray said;
    while (!said.contains("painted") && program.waitForReadyRead(60000))
        said += program.readAllStandardOutput();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    program.kill();
    program.waitForFinished();
    const QByteArray expected = QByteArray("painted ") + QByteArray::number(company().splittable);
    return said.contains(expected) ? seconds : -1;
}

void BM_ProgramStartToPaintedCount(benchmark::State& state)
{
    company();
    const bool fromCache = state.range(0) != 0;
    for (auto _ : state) {
        const double seconds = startToPaintedCount(fromCache);
        if (seconds < 0) {
            state.SkipWithError("the program did not paint the product count");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel(fromCache ? "from the cache" : "from the accounts data");
}
BENCHMARK(BM_ProgramStartToPaintedCount)
    ->ArgName("cache")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ProgramStartToPaintedCount_Baseline_LoadAlone(benchmark::State& state)
{
    company();
    const bool fromCache = state.range(0) != 0;
    addonlib::NullReporter reporter;
    for (auto _ : state) {
        catalogue::ProductCatalogue products;
        if (fromCache)
            catalogue::LoadProductsFromCache(products, company().context, reporter);
        else
            catalogue::LoadProducts(products, company().context, reporter);
        if (products.ProductCount() != company().splittable) {
            state.SkipWithError("the load did not find every splittable record");
            break;
        }
    }
    state.SetLabel(fromCache ? "LoadProductsFromCache" : "LoadProducts");
}
BENCHMARK(BM_ProgramStartToPaintedCount_Baseline_LoadAlone)
    ->ArgName("cache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The start against its load in pairs: one start and one load alone by turns, so that the machine's load, which on a
// shared machine changes from one second to the next, weighs on both alike.
void BM_ProgramStartToPaintedCount_AgainstLoadAlone(benchmark::State& state)
{
    company();
    addonlib::NullReporter reporter;
    bench_support::RunPaired(
        state, [] { return startToPaintedCount(false); },
        [&] {
            QElapsedTimer timer;
            timer.start();
            catalogue::ProductCatalogue products;
            catalogue::LoadProducts(products, company().context, reporter);
            const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            return products.ProductCount() == company().splittable ? seconds : -1;
        });
    state.SetLabel("from the accounts data, against LoadProducts");
}
BENCHMARK(BM_ProgramStartToPaintedCount_AgainstLoadAlone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// The child: the real program, which says when the count is painted and ends there.
int runStartChild(int argc, char* argv[])
{
    app::ProgramRun run;
    run.desktopFileName = u"com.brevane.StockSplit"_s;
    run.windowMade = [](app::MainWindow& window) {
        auto* panel = window.findChild<QLabel*>(u"StatusPanel2"_s);
        struct CountPainted : QObject
        {
            explicit CountPainted(QLabel* watched)
                : QObject(watched)
                , label(watched)
            {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && label->text().startsWith(u"There are "_s)) {
                    std::printf("painted %s\n", qPrintable(label->text().section(u' ', 2, 2)));
                    std::fflush(stdout);
                    std::_Exit(0);
                }
                return false;
            }
            QLabel* label;
        };
        panel->installEventFilter(new CountPainted(panel));
    };
    return app::RunProgram(argc, argv, run);
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::string(argv[1]) == "--start-child") {
        argv[1] = argv[0];
        return runStartChild(argc - 1, argv + 1);
    }
    useRunFolder();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(u"Brevane"_s);
    QCoreApplication::setApplicationName(u"Stock Split"_s);
    accounts::RegisterWithLibrary();
    return bench_support::RunBenchmarks(argc, argv);
}
