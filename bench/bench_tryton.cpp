// The Tryton backend against a real trytond on loopback, each beside its floor on the same server in the same run:
// the product load of 10,000 products beside one search_read of the same fields, a manual split beside one call of
// the module's pair method, and an Auto Split of 1,000 short children beside 1,000 such calls. The benchmark makes
// its own database (about ten seconds) and starts and stops its own server.

#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"
#include "bench_support.h"
#include "catalogue/product_catalogue.h"
#include "options/option_defaults.h"
#include "split/split_engine.h"
#include "tryton/tryton_backend.h"
#include "tryton/tryton_rpc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Builds one temporary Tryton database and server on first use, then times product loading and
// splitting against raw calls to that same server. Each benchmark goes through UseServer, which
// starts Server if need be and fills the shared Company context, before it measures the backend
// and its floor. The splits and their floors change stock in one database, so they are kept on
// separate pairs: Auto Split works on 1 to 1000, its floor on 2001 to 3000, the manual split on
// 5000 and its floor on 4999. A refused call or a wrong count ends the benchmark with an error
// instead of a figure.
constexpr int kPairs = 5000;      // 5,000 parents and 5,000 children: 10,000 products
constexpr int kShortPairs = 1000; // the first 1,000 children are short for Auto Split
constexpr int kFloorFrom = 2001;  // the pair calls of the floor work on pairs 2001-3000

// Pads the number to six digits, so Code('P', 42) gives P000042. The same number under P and C
// names the two halves of one pair.
QString Code(char prefix, int number)
{
    return QString(QLatin1Char(prefix)) + QString::number(number).rightJustified(6, u'0');
}

QJsonArray Clause(const QString& field, const QString& op, const QJsonValue& value)
{
    return QJsonArray{field, op, value};
}

class Server
{
public:
    // The first call does all the slow preparation and later calls return the same object, so a
    // run whose filter selects no benchmark starts no server.
    static Server& Get()
    {
        static Server server;
        return server;
    }
    ~Server()
    {
        // A missing or unreadable pid file gives an empty text and so 0. The test for a positive
        // pid matters because kill with 0 would signal this program's own process group.
        const pid_t pid = QString::fromUtf8(readFile(u"db/trytond.pid"_s)).trimmed().toInt();
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            // Signal 0 only asks whether the process still exists. Waiting here keeps the database
            // folder in place until the server has ended, since m_dir is removed after this body
            // returns.
            while (::kill(pid, 0) == 0)
                QThread::msleep(10);
        }
    }

    // Stays false when the constructor returns early because a script or the login failed;
    // UseServer reads it before anything else is used.
    bool ok = false;
    QString dataPath;
    QString password;
    qint64 warehouse = 0;
    std::unique_ptr<tryton::RpcClient> rpc;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    Server()
    {
        // Must come before the scripts are started and options are saved, because child processes
        // take over the environment as it stands at their start.
        bench_support::KeepStateIn(m_dir);
        const QString tools = QStringLiteral(STOCKSPLIT_SOURCE_DIR "/tryton/tools");
        QFile passwordFile(path(u"admin-password"_s));
        passwordFile.open(QIODevice::WriteOnly);
        password = u"bench-"_s + QString::number(QCoreApplication::applicationPid()) + u"-admin-password"_s;
        // The newline belongs to the file only; the login below uses the password without it.
        passwordFile.write(password.toUtf8() + '\n');
        // Closing writes out the buffered text before the script, a separate process, reads the
        // file.
        passwordFile.close();
        QFile catalogue(path(u"empty.csv"_s));
        catalogue.open(QIODevice::WriteOnly);
        // Only the header row is written, so this catalogue brings in no products. The load
        // benchmark later expects exactly the 10,000 that makeProducts creates.
        catalogue.write("STOCK_CODE,DESCRIPTION,CUSTOM_1,CUSTOM_2,CUSTOM_3,QTY_IN_STOCK,QTY_ALLOCATED,"
                        "QTY_REORDER_LEVEL,LAST_PURCHASE_PRICE,ITEM_TYPE,INACTIVE\n");
        catalogue.close();
        if (QProcess::execute(u"bash"_s, {tools + u"/prepare-database"_s, path(u"db"_s), u"stocksplit"_s,
                                          path(u"empty.csv"_s), path(u"admin-password"_s)}) != 0)
            return;
        // Listening on port 0 lets the system pick a free port. The probe is closed again before
        // the server starts, as it would otherwise hold the port itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString port = QString::number(probe.serverPort());
        probe.close();
        if (QProcess::execute(u"bash"_s, {tools + u"/start-server"_s, path(u"db"_s), port}) != 0)
            return;
        dataPath = u"tryton://127.0.0.1:"_s + port + u"/stocksplit"_s;
        rpc = std::make_unique<tryton::RpcClient>(*tryton::Address::Parse(dataPath));
        // An empty answer from login means success.
        if (!rpc->login(u"admin"_s, password).isEmpty())
            return;
        ok = makeProducts();
    }

    // Gives an empty array when the file cannot be opened, which the destructor turns into "no
    // process to stop".
    QByteArray readFile(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool makeProducts()
    {
        const qint64 unit =
            rpc->model(u"product.uom"_s, u"search"_s, QJsonArray{QJsonArray{Clause(u"name"_s, u"="_s, u"Unit"_s)}})
                .toArray()
                .at(0)
                .toInteger();
        warehouse = rpc->model(u"stock.location"_s, u"search"_s,
                               QJsonArray{QJsonArray{Clause(u"type"_s, u"="_s, u"warehouse"_s)}})
                        .toArray()
                        .at(0)
                        .toInteger();
        // Creates the products in batches of 500 pairs, from 1, 501 and so on up to 4501, each
        // sending 1,000 templates in one call. The inner loop runs a full 500 every time, so
        // kPairs has to stay a multiple of 500 or the last batch would go past it.
        for (int from = 1; from <= kPairs; from += 500) {
            QJsonArray templates;
            QJsonArray stock;
            for (int i = from; i < from + 500; ++i) {
                for (const bool parent : {true, false}) {
                    const QString code = Code(parent ? 'P' : 'C', i);
                    // Only the parent carries split information: P000001 gets "12 x C000001" and
                    // C000001 an empty text. The costs agree with that, 12 singles at 0.5 making
                    // one case at 6.
                    templates.append(QJsonObject{
                        {u"name"_s, parent ? u"Case of 12"_s : u"Single"_s},
                        {u"code"_s, code},
                        {u"type"_s, u"goods"_s},
                        {u"default_uom"_s, unit},
                        {u"list_price"_s, tryton::DecimalValue(u"0"_s)},
                        {u"stocksplit_custom_1"_s, parent ? u"12 x "_s + Code('C', i) : QString()},
                        {u"products"_s, QJsonArray{QJsonArray{
                                            u"create"_s, QJsonArray{QJsonObject{
                                                             {u"cost_price"_s,
                                                              tryton::DecimalValue(parent ? u"6"_s : u"0.5"_s)}}}}}}});
                    // Children 1 to 1000 are posted with type 2 and the other rows with type 1.
                    // These are the children the Auto Split benchmark expects to be split, each
                    // exactly once.
                    const bool shortChild = !parent && i <= kShortPairs;
                    stock.append(QJsonObject{{u"code"_s, code},
                                             {u"type"_s, shortChild ? 2 : 1},
                                             {u"quantity"_s, parent ? 100000.0 : 5.0},
                                             {u"reference"_s, QString()}});
                }
            }
            // The templates go first because the stock rows of the next call refer to the products
            // by code.
            rpc->model(u"product.template"_s, u"create"_s, QJsonArray{templates});
            rpc->call(u"model.stock.move.stocksplit_post"_s, QJsonArray{warehouse, stock, rpc->context()});
        }
        return true;
    }

    QTemporaryDir m_dir;
};

// Says what went wrong, where a benchmark would otherwise only see a failed run.
class TellingReporter : public addonlib::NullReporter
{
public:
    // Written to stderr, so the messages stay apart from the benchmark results on stdout.
    void tell(const QString& title, const QString& text, addonlib::MessageIcon) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// One context shared by all benchmarks. It is empty until UseServer has filled it.
addonlib::CompanyContext& Company()
{
    static addonlib::CompanyContext company;
    return company;
}

bool UseServer(benchmark::State& state)
{
    Server& server = Server::Get();
    if (!server.ok) {
        state.SkipWithError("the Tryton server could not be made ready");
        return false;
    }
    // The path differs only on the first call, so the options are set and saved once and later
    // benchmarks reuse them.
    if (Company().DataPath != server.dataPath) {
        Company() = {};
        Company().DataPath = server.dataPath;
        Company().UserName = u"admin"_s;
        Company().UserPassword = server.password;
        options::ApplyFirstUseDefaults(Company());
        // Set after the first-use defaults so that they cannot replace it, and before the save so
        // that it is stored with them.
        Company().OptionValues[addonlib::Option::CalculateCost] = u"Y"_s;
        addonlib::SaveOptionValues(Company());
    }
    return true;
}

double Seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void BM_LoadTenThousandProducts_AgainstOneSearchRead(benchmark::State& state)
{
    if (!UseServer(state))
        return;
    Server& server = Server::Get();
    TellingReporter reporter;
    bench_support::RunPaired(
        state,
        [&] {
            // A new catalogue for each run, so no run starts with the products of the one before.
            catalogue::ProductCatalogue products;
            QElapsedTimer timer;
            timer.start();
            const bool loaded = catalogue::LoadProducts(products, Company(), reporter);
            // The time is taken before the result is checked, so the check and its message are not
            // measured.
            const double seconds = Seconds(timer);
            // One product is expected for each parent, 5,000 in all, although 10,000 records are
            // on the server. The negative return makes RunPaired stop with an error.
            if (!loaded || products.ProductCount() != kPairs) {
                std::fprintf(stderr, "the load gave %d products (loaded: %d)\n", products.ProductCount(),
                             loaded ? 1 : 0);
                return -1.0;
            }
            return seconds;
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            // Asks for eight fields with an empty domain and no limit, and active_test false
            // brings in inactive records too, so the answer must hold both halves of every pair.
            const QJsonArray all = server.rpc
                                       ->model(u"product.product"_s, u"search_read"_s,
                                               QJsonArray{QJsonArray{}, 0, QJsonValue(), QJsonValue(),
                                                          QJsonArray{u"id"_s, u"code"_s, u"name"_s,
                                                                     u"stocksplit_custom_1"_s, u"stocksplit_custom_2"_s,
                                                                     u"stocksplit_custom_3"_s, u"type"_s, u"active"_s}},
                                               QJsonObject{{u"active_test"_s, false}})
                                       .toArray();
            if (all.size() != 2 * kPairs) {
                std::fprintf(stderr, "the search_read gave %lld products\n", static_cast<long long>(all.size()));
                return -1.0;
            }
            return Seconds(timer);
        });
}
BENCHMARK(BM_LoadTenThousandProducts_AgainstOneSearchRead)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Builds the row as the product table shows it: Row(1) gives "P000001 - Case of 12 (12 x
// C000001)", "12", "C000001 - Single" and "P000001^". The texts must match the names and split
// information given in makeProducts.
catalogue::ProductRow Row(int i)
{
    const QString parent = Code('P', i);
    const QString child = Code('C', i);
    return {parent + u" - Case of 12 (12 x "_s + child + u')', u"12"_s, child + u" - Single"_s, parent + u'^'};
}

QJsonObject PairItem(const QString& code, double quantity, const QString& details)
{
    return QJsonObject{{u"code"_s, code},
                       {u"quantity"_s, quantity},
                       {u"reference"_s, u"SPLIT999"_s},
                       {u"details"_s, details},
                       {u"date"_s, tryton::DateValue(QDate::currentDate())}};
}

// Posts one split straight to the module, 1 case out of P and 12 singles into C at 0.5000 each,
// and gives the seconds taken, or -1 when the answer's state is not "done". For pair 2001 the
// details read "Split to create 12 C002001" and "Created by Splitting 1 P002001".
double PairCall(int i)
{
    Server& server = Server::Get();
    QJsonObject in = PairItem(Code('C', i), 12, u"Created by Splitting 1 "_s + Code('P', i));
    in.insert(u"cost_price"_s, tryton::DecimalValue(u"0.5000"_s));
    QElapsedTimer timer;
    timer.start();
    const QJsonObject answer =
        server.rpc
            ->call(u"model.stock.move.stocksplit_post_pair"_s,
                   QJsonArray{server.warehouse, PairItem(Code('P', i), 1, u"Split to create 12 "_s + Code('C', i)), in,
                              u"Reversal"_s, false, server.rpc->context()})
            .toObject();
    return answer.value(u"state"_s).toString() == u"done" ? Seconds(timer) : -1.0;
}

void BM_ManualSplit_AgainstOnePairCall(benchmark::State& state)
{
    if (!UseServer(state))
        return;
    TellingReporter reporter;
    split::SplitEngine engine(Company(), reporter);
    // The request the window makes once the row is chosen and 1 typed.
    catalogue::ProductRowTable table;
    // The appended row is row 1 of the table, the number the request below asks for.
    table.append(Row(kPairs));
    const split::SplitRequest request =
        split::RequestForRow(table, 1, table.text(1, catalogue::Column::FromText), u"1"_s);
    // The request is built once, outside the timing; each run posts a further split of the same
    // pair.
    bench_support::RunPaired(
        state,
        [&] {
            QElapsedTimer timer;
            timer.start();
            const split::SplitResult done = engine.ManualSplit(request, kPairs);
            return done.logRow ? Seconds(timer) : -1.0;
        },
        [&] { return PairCall(kPairs - 1); });
}
BENCHMARK(BM_ManualSplit_AgainstOnePairCall)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AutoSplitThousandShort_AgainstThousandPairCalls(benchmark::State& state)
{
    if (!UseServer(state))
        return;
    TellingReporter reporter;
    split::SplitEngine engine(Company(), reporter);
    // Starts with one blank entry so that pair i stands at index i and the rows run from 1 to
    // kShortPairs.
    std::vector<catalogue::ProductRow> table(1);
    for (int i = 1; i <= kShortPairs; ++i)
        table.push_back(Row(i));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const split::AutoSplitResult result = engine.AutoSplitRun(table, kShortPairs);
        const double ours = Seconds(timer);
        // A run that split fewer children would look faster than it is, so anything but all 1,000
        // fails the benchmark.
        if (result.count != kShortPairs || result.outcome != split::SplitOutcome::Done) {
            state.SkipWithError("not every short child was split");
            return;
        }
        double floor = 0;
        for (int i = kFloorFrom; i < kFloorFrom + kShortPairs; ++i) {
            const double call = PairCall(i);
            if (call < 0) {
                state.SkipWithError("a pair call was refused");
                return;
            }
            // Adds up only the time measured inside each call, which leaves the loop itself out of
            // the floor.
            floor += call;
        }
        state.SetIterationTime(ours);
        state.counters["ours_ms"] = ours * 1000;
        state.counters["floor_ms"] = floor * 1000;
        state.counters["ratio"] = ours / floor;
    }
}
// One iteration only, because the run changes the stock of the very children that were made short
// for it.
BENCHMARK(BM_AutoSplitThousandShort_AgainstThousandPairCalls)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tryton::RegisterTrytonBackend();
    return bench_support::RunBenchmarks(argc, argv);
}
