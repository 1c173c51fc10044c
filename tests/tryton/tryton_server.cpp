/*
 * Runs a real trytond for a test and talks to it over RPC. The constructor copies the prepared
 * database into the test's folder and starts a script that brings the server up; the pid file in
 * that folder is what later finds the process to stop it. Test data goes in and comes out through
 * one admin client, created at the first call and dropped whenever the server is started or
 * killed, so a new login follows a restart. A caller has to see running() true before using the
 * data methods, and addProducts() has to come before the methods that look products up by code.
 */
#include "tryton/tryton_server.h"

#include "tryton/tryton_rpc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <random>
#include <sys/types.h>
#include <unistd.h>

namespace tryton_testing {

namespace {

// Gives the first line without its line end or surrounding blanks, and an empty string when the
// file cannot be opened. stop() relies on that: an absent pid file turns into pid 0.
QString ReadLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

} // namespace

// A free port below the range the system hands out for outgoing connections: the command line opens a connection
// per call, and a server's port from that range, let go while the server is restarted, could be taken by one of them.
int FreePort()
{
    // Seeded with the process id, so test programs running side by side tend to try different
    // ports. Being static, it carries on its sequence, and a second call in one process does not
    // start again from the same candidates.
    static std::mt19937 random(static_cast<unsigned>(QCoreApplication::applicationPid()));
    std::uniform_int_distribution<int> port(20000, 31999);
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The probe lives for one pass only: its destructor closes the port again, so the server
        // can bind it. The number returned is therefore free at that moment, not reserved.
        QTcpServer probe;
        const int candidate = port(random);
        if (probe.listen(QHostAddress::LocalHost, static_cast<quint16>(candidate)))
            return candidate;
    }
    // After 200 busy candidates the answer is 0, which start() also reads as "no port chosen yet",
    // so a later start() looks again.
    return 0;
}

namespace {

// The macro is glued to the text after it by the preprocessor, so the build has to define it as a
// quoted string literal.
QString ScriptsFolder()
{
    return QStringLiteral(STOCKSPLIT_SOURCE_DIR "/tryton/tools");
}

} // namespace

QString FixtureFolder()
{
    return QStringLiteral(STOCKSPLIT_TRYTON_FIXTURE_DIR);
}

// The passwords lie in the fixture folder, one file per login with the login as its name, and not
// in the copy made for the test.
QString TrytonServer::Password(const QString& login)
{
    return ReadLine(FixtureFolder() + QStringLiteral("/passwords/") + login);
}

TrytonServer::TrytonServer(const QString& folder)
    : m_folder(folder)
{
    QDir().mkpath(m_folder);
    const QString prepared = FixtureFolder() + QStringLiteral("/db/stocksplit.sqlite");
    // QFile::copy never overwrites, so a folder that already holds a stocksplit.sqlite ends here
    // too, with running() false and the reason in problem(). Each server object needs a folder of
    // its own.
    if (!QFile::copy(prepared, m_folder + QStringLiteral("/stocksplit.sqlite"))) {
        m_problem = QStringLiteral("The prepared Tryton database %1 could not be copied.").arg(prepared);
        return;
    }
    start();
}

// The client goes first, while the server is still there; stop() then returns at once if kill()
// has already removed the pid file.
TrytonServer::~TrytonServer()
{
    m_admin.reset();
    stop(SIGTERM);
}

bool TrytonServer::start()
{
    // Started again, it keeps its port: the data path, and with it the company the add-on knows, stays the same.
    if (m_port == 0)
        m_port = FreePort();
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"),
                 {ScriptsFolder() + QStringLiteral("/start-server"), m_folder, QString::number(m_port)});
    // Waits without a time limit for the script, not for the server: the script has to return by
    // itself and leave trytond running behind it.
    script.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a script ended by a signal has to
    // be ruled out first.
    m_running = script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    // With the channels merged, the reason holds the script's error output as well as its normal
    // output.
    if (!m_running)
        m_problem = QString::fromUtf8(script.readAll());
    // A client made before this start belongs to the earlier server process; the next admin() call
    // logs in afresh.
    m_admin.reset();
    return m_running;
}

void TrytonServer::stop(int signal)
{
    const pid_t pid = ReadLine(m_folder + QStringLiteral("/trytond.pid")).toInt();
    // This guard must stay ahead of the signals. To kill(), pid 0 means the caller's own process
    // group, so a missing or unreadable pid file would otherwise end the test program itself.
    if (pid <= 0)
        return;
    // The server leads a process group of its own (its workers with it).
    ::kill(-pid, signal);
    ::kill(pid, signal);
    // Signal 0 delivers nothing and only asks whether the process exists. Returning before it is
    // gone would let a following start() meet the old process still on the same port and database.
    while (::kill(pid, 0) == 0)
        QThread::msleep(10);
    // Without the file a second stop(), such as the destructor's after kill(), does nothing,
    // rather than signalling a pid the system may have given to another process.
    QFile::remove(m_folder + QStringLiteral("/trytond.pid"));
    m_running = false;
}

void TrytonServer::kill()
{
    m_admin.reset();
    stop(SIGKILL);
}

QString TrytonServer::dataPath() const
{
    return QStringLiteral("tryton://127.0.0.1:%1/stocksplit").arg(m_port);
}

// Connects and logs in at first use. The reference stays good only until the next start() or
// kill(), so callers fetch it anew for each call.
tryton::RpcClient& TrytonServer::admin()
{
    if (!m_admin) {
        m_admin = std::make_unique<tryton::RpcClient>(*tryton::Address::Parse(dataPath()));
        m_admin->login(QStringLiteral("admin"), Password(QStringLiteral("admin")));
    }
    return *m_admin;
}

QJsonValue TrytonServer::call(const QString& model, const QString& method, const QJsonArray& args)
{
    // Tryton leaves inactive records out of searches unless active_test is false; with it,
    // products that addProducts() has switched off can still be found.
    return admin().model(model, method, args, QJsonObject{{QStringLiteral("active_test"), false}});
}

// Works in four steps whose order matters: templates with their products, then stock, then order
// points, and inactive flags last, so stock and order points are entered while the products are
// still active. The later steps need the ids that the first one creates.
void TrytonServer::addProducts(const std::vector<testing_support::StockRow>& rows)
{
    // The nesting has three levels: the argument list, the domain inside it, and one clause inside
    // the domain. The first match supplies the id used below.
    const QJsonArray units =
        call(QStringLiteral("product.uom"), QStringLiteral("search"),
             QJsonArray{QJsonArray{QJsonArray{QStringLiteral("name"), QStringLiteral("="), QStringLiteral("Unit")}}})
            .toArray();
    const qint64 unit = units.at(0).toInteger();
    const QJsonArray warehouses = call(QStringLiteral("stock.location"), QStringLiteral("search"),
                                       QJsonArray{QJsonArray{QJsonArray{QStringLiteral("type"), QStringLiteral("="),
                                                                        QStringLiteral("warehouse")}}})
                                      .toArray();
    const qint64 warehouse = warehouses.at(0).toInteger();

    QJsonArray templates;
    for (const testing_support::StockRow& row : rows) {
        // Anything other than STOCK or SERVICE becomes an asset.
        const QString type = row.itemType == u"STOCK"     ? QStringLiteral("goods")
                             : row.itemType == u"SERVICE" ? QStringLiteral("service")
                                                          : QStringLiteral("assets");
        // The cost belongs to the product, the other values to its template. The price travels as
        // decimal text with four places, so 2.5 is sent as 2.5000.
        QJsonObject product{
            {QStringLiteral("cost_price"), tryton::DecimalValue(QString::number(row.lastPurchasePrice, 'f', 4))}};
        // The nested "create" makes one product along with its template, so a single call covers
        // both records.
        templates.append(QJsonObject{
            {QStringLiteral("name"), row.description.isEmpty() ? row.code : row.description},
            {QStringLiteral("code"), row.code},
            {QStringLiteral("type"), type},
            {QStringLiteral("default_uom"), unit},
            {QStringLiteral("purchase_uom"), unit},
            {QStringLiteral("purchasable"), type != u"service"},
            {QStringLiteral("list_price"), tryton::DecimalValue(QStringLiteral("0"))},
            {QStringLiteral("stocksplit_custom_1"), row.custom1},
            {QStringLiteral("stocksplit_custom_2"), row.custom2},
            {QStringLiteral("stocksplit_custom_3"), row.custom3},
            {QStringLiteral("products"), QJsonArray{QJsonArray{QStringLiteral("create"), QJsonArray{product}}}}});
    }
    call(QStringLiteral("product.template"), QStringLiteral("create"), QJsonArray{templates});

    QJsonArray stock;
    QJsonArray points;
    QJsonArray inactive;
    for (const testing_support::StockRow& row : rows) {
        // Rows with zero stock, and rows that are not STOCK, get no move.
        if (row.qtyInStock != 0 && row.itemType == u"STOCK") {
            // The quantity is sent without its sign and the type carries the direction: 5 becomes
            // type 1 with 5, and -3 becomes type 2 with 3.
            stock.append(QJsonObject{{QStringLiteral("code"), row.code},
                                     {QStringLiteral("type"), row.qtyInStock > 0 ? 1 : 2},
                                     {QStringLiteral("quantity"), std::abs(row.qtyInStock)},
                                     {QStringLiteral("reference"), QString()}});
        }
    }
    if (!stock.isEmpty())
        call(QStringLiteral("stock.move"), QStringLiteral("stocksplit_post"), QJsonArray{warehouse, stock});
    // The arguments are domain, offset, limit, order and field names. The empty domain reads the
    // products already in the database as well as the new ones.
    const QJsonArray products = call(QStringLiteral("product.product"), QStringLiteral("search_read"),
                                     QJsonArray{QJsonArray{}, 0, QJsonValue(), QJsonValue(),
                                                QJsonArray{QStringLiteral("id"), QStringLiteral("code")}})
                                    .toArray();
    // Keyed by the code exactly as written, case included; if two products share a code, the one
    // read last stays.
    std::map<QString, qint64> ids;
    for (const QJsonValue& product : products)
        ids[product[u"code"].toString()] = product[u"id"].toInteger();
    for (const testing_support::StockRow& row : rows) {
        if (row.qtyReorderLevel > 0) {
            // Minimum and target are the same number: a reorder level of 5 gives an order point
            // that fills up to 5 once stock falls below 5.
            points.append(QJsonObject{{QStringLiteral("product"), ids[row.code]},
                                      {QStringLiteral("type"), QStringLiteral("purchase")},
                                      {QStringLiteral("warehouse_location"), warehouse},
                                      {QStringLiteral("min_quantity"), row.qtyReorderLevel},
                                      {QStringLiteral("target_quantity"), row.qtyReorderLevel}});
        }
        if (row.inactive == u"Y")
            inactive.append(ids[row.code]);
    }
    if (!points.isEmpty())
        call(QStringLiteral("stock.order_point"), QStringLiteral("create"), QJsonArray{points});
    if (!inactive.isEmpty()) {
        call(QStringLiteral("product.product"), QStringLiteral("write"),
             QJsonArray{inactive, QJsonObject{{QStringLiteral("active"), false}}});
    }
}

// The text sits on the template, not on the product, so the search goes there; the write reaches
// whatever templates carry exactly this code.
void TrytonServer::setCustom1(const QString& code, const QString& text)
{
    const QJsonArray found = call(QStringLiteral("product.template"), QStringLiteral("search"),
                                  QJsonArray{QJsonArray{QJsonArray{QStringLiteral("code"), QStringLiteral("="), code}}})
                                 .toArray();
    call(QStringLiteral("product.template"), QStringLiteral("write"),
         QJsonArray{found, QJsonObject{{QStringLiteral("stocksplit_custom_1"), text}}});
}

// Gives the stock per product in the first warehouse found. Keys are in upper case, so a test has
// to look up "AB-1" for a product coded "ab-1".
std::map<QString, double> TrytonServer::levels()
{
    const QJsonArray warehouses = call(QStringLiteral("stock.location"), QStringLiteral("search"),
                                       QJsonArray{QJsonArray{QJsonArray{QStringLiteral("type"), QStringLiteral("="),
                                                                        QStringLiteral("warehouse")}}})
                                      .toArray();
    // Goes past call(), whose context is fixed: Tryton works out "quantity" for the locations
    // named in the context, so the warehouse has to be passed there.
    const QJsonArray products = admin()
                                    .model(QStringLiteral("product.product"), QStringLiteral("search_read"),
                                           QJsonArray{QJsonArray{}, 0, QJsonValue(), QJsonValue(),
                                                      QJsonArray{QStringLiteral("code"), QStringLiteral("quantity")}},
                                           QJsonObject{{QStringLiteral("active_test"), false},
                                                       {QStringLiteral("locations"), QJsonArray{warehouses.at(0)}}})
                                    .toArray();
    std::map<QString, double> levels;
    for (const QJsonValue& product : products)
        levels[product[u"code"].toString().toUpper()] = tryton::NumberOf(product[u"quantity"]);
    return levels;
}

// Both clauses on the reference have to hold, which leaves out moves where it is empty text and
// moves where it is null. Sorting by id puts the moves in the order they were created.
std::vector<SplitMove> TrytonServer::splitMoves()
{
    const QJsonArray moves =
        call(QStringLiteral("stock.move"), QStringLiteral("search_read"),
             QJsonArray{
                 QJsonArray{QJsonArray{QStringLiteral("stocksplit_reference"), QStringLiteral("!="), QString()},
                            QJsonArray{QStringLiteral("stocksplit_reference"), QStringLiteral("!="), QJsonValue()}},
                 0, QJsonValue(), QJsonArray{QJsonArray{QStringLiteral("id"), QStringLiteral("ASC")}},
                 QJsonArray{QStringLiteral("product.code"), QStringLiteral("to_location.type"),
                            QStringLiteral("quantity"), QStringLiteral("stocksplit_reference"),
                            QStringLiteral("stocksplit_details"), QStringLiteral("create_uid.login"),
                            QStringLiteral("state")}})
            .toArray();
    std::vector<SplitMove> found;
    for (const QJsonValue& value : moves) {
        const QJsonObject move = value.toObject();
        SplitMove split;
        split.id = move[u"id"].toInteger();
        // A field asked for through a relation comes back nested under the relation's name with a
        // dot at its end: "product.code" is found as "code" inside "product.".
        split.code = move[u"product."].toObject()[u"code"].toString();
        // The direction is read from the destination: a move into a lost_found location is 2, and
        // one to any other type of location is 1.
        split.type = move[u"to_location."].toObject()[u"type"].toString() == u"lost_found" ? 2 : 1;
        split.quantity = tryton::NumberOf(move[u"quantity"]);
        split.reference = move[u"stocksplit_reference"].toString();
        split.details = move[u"stocksplit_details"].toString();
        split.user = move[u"create_uid."].toObject()[u"login"].toString();
        found.push_back(split);
    }
    return found;
}

} // namespace tryton_testing
