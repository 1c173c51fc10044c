/*
 * Turns a data path into a server address and carries JSON-RPC calls to it over HTTP, each call
 * waiting for its answer. Requests go out through post(), which adds the session header when there
 * is one and hands back the answer as a JSON object along with the HTTP status. call() sits on top
 * of it and turns refusals into a ServerFault or an exception, and model() adds the user's context
 * as the last argument. That context and the header are shared state, set by login() or by
 * adoptSession(), so one of these comes before model calls. The free functions translate between
 * Qt values and Tryton's typed JSON objects.
 */
#include "tryton/tryton_rpc.h"

#include "accounts/accounts_error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <cmath>
#include <cstdio>

using Kind = accounts::AccountsError::Kind;

namespace tryton {

namespace {

// Two minutes. Qt aborts a request when no bytes have moved for this long, so a long server job
// that sends nothing meanwhile has to finish within it.
constexpr int kTransferTimeoutMs = 120'000;

// Gives the text before "://" in lower case, or an empty string when there is none, so an ordinary
// folder path never looks like a server path. Working on the raw text lets a malformed address
// still be recognised by its scheme.
QString SchemeOf(const QString& path)
{
    const qsizetype colon = path.indexOf(u"://");
    return colon < 0 ? QString() : path.left(colon).trimmed().toLower();
}

} // namespace

bool IsTrytonPath(const QString& path)
{
    const QString scheme = SchemeOf(path);
    return scheme == u"tryton" || scheme == u"trytons";
}

std::optional<Address> Address::Parse(const QString& path)
{
    if (!IsTrytonPath(path))
        return std::nullopt;
    const QUrl url(path.trimmed(), QUrl::StrictMode);
    // QUrl gives -1 for a port that was not written, so this test makes the port compulsory
    // instead of assuming a default. A user name or password inside the path is refused too; they
    // come in through login().
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0 || !url.userInfo().isEmpty())
        return std::nullopt;
    // Outer slashes are dropped and one segment must remain: "/stock/" gives "stock", while "/"
    // and "/a/b" are refused.
    QString database = url.path();
    while (database.startsWith(u'/'))
        database.remove(0, 1);
    while (database.endsWith(u'/'))
        database.chop(1);
    if (database.isEmpty() || database.contains(u'/'))
        return std::nullopt;
    Address address;
    address.database = database;
    QUrl endpoint;
    endpoint.setScheme(SchemeOf(path) == u"trytons" ? QStringLiteral("https") : QStringLiteral("http"));
    endpoint.setHost(url.host());
    endpoint.setPort(url.port());
    // The closing slash is put back here whether or not the data path had one, so both spellings
    // post to the same endpoint.
    endpoint.setPath(u'/' + database + u'/');
    address.endpoint = endpoint;
    // Stays empty when the path has no warehouse item.
    address.warehouseCode = QUrlQuery(url).queryItemValue(QStringLiteral("warehouse"), QUrl::FullyDecoded);
    address.shown = url.host() + u':' + QString::number(url.port()) + u'/' + database;
    return address;
}

// Takes text and not a double so that the digits reach the server exactly as the caller rounded
// them.
QJsonObject DecimalValue(const QString& text)
{
    return QJsonObject{{QStringLiteral("__class__"), QStringLiteral("Decimal")}, {QStringLiteral("decimal"), text}};
}

QJsonObject DateValue(QDate date)
{
    return QJsonObject{{QStringLiteral("__class__"), QStringLiteral("date")},
                       {QStringLiteral("year"), date.year()},
                       {QStringLiteral("month"), date.month()},
                       {QStringLiteral("day"), date.day()}};
}

// Decimal text passes through untouched. A plain number gets 17 significant digits, enough to read
// back the same double, so 0.1 becomes 0.10000000000000001. Null and other kinds give an empty
// string.
QString DecimalText(const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject().value(u"decimal").toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return {};
}

double NumberOf(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isObject()) {
        bool ok = false;
        const double number = value.toObject().value(u"decimal").toString().toDouble(&ok);
        return ok && std::isfinite(number) ? number : 0.0;
    }
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    return 0.0;
}

// A null value turns into an empty object and so into year, month and day 0, which QDate treats as
// an invalid date. Callers can test isValid() to tell that no date was sent.
QDate DateOf(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    return QDate(object.value(u"year").toInt(), object.value(u"month").toInt(), object.value(u"day").toInt());
}

QDateTime DateTimeOf(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QDate day(object.value(u"year").toInt(), object.value(u"month").toInt(), object.value(u"day").toInt());
    // QTime holds milliseconds, so the server's microseconds are cut down: 123456 becomes 123.
    const QTime time(object.value(u"hour").toInt(), object.value(u"minute").toInt(), object.value(u"second").toInt(),
                     object.value(u"microsecond").toInt() / 1000);
    return QDateTime(day, time, Qt::UTC);
}

RpcClient::RpcClient(Address address)
    : m_address(std::move(address))
{}

RpcClient::~RpcClient() = default;

// Copies the login, the authorization and the context as they are now; later changes in either
// client do not reach the other. The network manager is not shared, because it is tied to a
// thread, and the copy makes its own at its first call. Request ids start again at 1.
std::unique_ptr<RpcClient> RpcClient::beside() const
{
    auto client = std::make_unique<RpcClient>(m_address);
    client->m_login = m_login;
    client->m_authorization = m_authorization;
    client->m_context = m_context;
    return client;
}

// Made at the first request and not in the constructor, so that the manager belongs to the thread
// that makes the calls.
QNetworkAccessManager& RpcClient::network()
{
    // A network manager answers only in the thread that made it.
    if (!m_network || m_networkThread != QThread::currentThread()) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_networkThread = QThread::currentThread();
    }
    return *m_network;
}

// Sends one request and waits for it. For 401 and 403 it returns an empty object without reading
// the body, so callers must look at httpStatus before they take an empty answer for a result. No
// HTTP answer, or a body that is not a JSON object, throws.
QJsonObject RpcClient::post(const QByteArray& body, int& httpStatus)
{
    QNetworkRequest request(m_address.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kTransferTimeoutMs);
    if (!m_authorization.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), m_authorization);
    std::unique_ptr<QNetworkReply> reply(network().post(request, body));
    if (!reply->isFinished()) {
        // A local event loop makes the asynchronous reply look like a plain function call. User
        // input is held back meanwhile, but timers and other queued events still run, so code
        // elsewhere in this thread can execute in the middle of a call. The isFinished() test
        // matters because a signal sent before the connection would never end the loop.
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    // The status attribute is unset when no HTTP response came at all, such as a refused
    // connection or an unknown host, and toInt() makes that 0.
    if (httpStatus == 0) {
        throw accounts::AccountsError(
            Kind::Missing,
            QCoreApplication::translate("tryton", "The Tryton server at %1 does not answer (%2). Check that it is "
                                                  "running and that the data path names it, then try again.")
                .arg(m_address.shown, reply->errorString()));
    }
    if (httpStatus == 401 || httpStatus == 403)
        return {};
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw accounts::AccountsError(
            Kind::Other,
            QCoreApplication::translate("tryton", "The Tryton server at %1 gave an answer that is not JSON-RPC "
                                                  "(HTTP status %2). Check that the data path names a Tryton "
                                                  "server and its database.")
                .arg(m_address.shown)
                .arg(httpStatus));
    }
    return document.object();
}

QString RpcClient::login(const QString& user, const QString& password)
{
    // post() sends whatever authorization is stored, so an old session has to go before the
    // sign-in request.
    m_authorization.clear();
    m_login = user.trimmed();
    const QJsonObject parameters{{QStringLiteral("password"), password}};
    const QJsonObject request{{QStringLiteral("id"), m_nextId++},
                              {QStringLiteral("method"), QStringLiteral("common.db.login")},
                              {QStringLiteral("params"), QJsonArray{m_login, parameters, QStringLiteral("en")}}};
    int status = 0;
    const QJsonObject answer = post(QJsonDocument(request).toJson(QJsonDocument::Compact), status);
    const QJsonArray result = answer.value(u"result").toArray();
    // A sign-in that worked answers with [user id, session key]. Anything shorter, including a
    // null result, which reads as an empty array, counts as a failure.
    if (status == 401 || status == 403 || result.size() < 2) {
        if (status == 404 || answer.value(u"error").toArray().at(0).toString().contains(u"Database")) {
            return QCoreApplication::translate("tryton",
                                               "The Tryton server at %1 has no database \"%2\". Check the data path.")
                .arg(m_address.shown, m_address.database);
        }
        return QCoreApplication::translate(
                   "tryton", "The user name or the password is not right for the Tryton database %1. Check both "
                             "(letter case counts in the password) and sign in again.")
            .arg(m_address.shown);
    }
    // The header's plain text is login:uid:session, so user "ann" with id 7 and key "k1" gives
    // "ann:7:k1" before the base64 step. The login must be the trimmed one that was sent above.
    const QByteArray token =
        (m_login + u':' + QString::number(result.at(0).toInteger()) + u':' + result.at(1).toString()).toUtf8();
    m_authorization = QByteArrayLiteral("Session ") + token.toBase64();
    // Proves that the server accepts the new header and fills the context model() needs. On a
    // refusal the authorization is cleared again, so that the client does not look signed in.
    if (!refreshContext()) {
        m_authorization.clear();
        return QCoreApplication::translate(
                   "tryton", "The Tryton server at %1 took the sign-in of %2 and then refused it. Sign in again.")
            .arg(m_address.shown, m_login);
    }
    return {};
}

// Makes no request, so a session that has ended shows up only at the next call.
void RpcClient::adoptSession(const QString& user, const QByteArray& authorization, const QJsonObject& context)
{
    m_login = user.trimmed();
    m_authorization = authorization;
    m_context = context;
}

// Replaces the context only after a good answer; on false the former one stays. A server that
// cannot be reached throws from post() instead, so false means that it answered and refused.
bool RpcClient::refreshContext()
{
    const QJsonObject request{{QStringLiteral("id"), m_nextId++},
                              {QStringLiteral("method"), QStringLiteral("model.res.user.get_preferences")},
                              {QStringLiteral("params"), QJsonArray{true, QJsonObject{}}}};
    int status = 0;
    const QJsonObject answer = post(QJsonDocument(request).toJson(QJsonDocument::Compact), status);
    if (status == 401 || status == 403 || !answer.value(u"result").isObject())
        return false;
    m_context = answer.value(u"result").toObject();
    // The groups are the user's own business; the stock records' quantities come from the warehouse set per call.
    m_context.remove(QStringLiteral("groups"));
    return true;
}

void RpcClient::logout() noexcept
{
    if (m_authorization.isEmpty())
        return;
    try {
        // With somewhere to put a fault, call() does not throw when the server refuses the logout.
        // The local authorization is dropped whatever the answer was.
        std::optional<ServerFault> ignored;
        call(QStringLiteral("common.db.logout"), QJsonArray{}, &ignored);
    } catch (const std::exception&) {
        // The session lapses on the server by itself.
    }
    m_authorization.clear();
}

// An ended session throws even when fault is given, since only a fault in the answer body goes
// there. On success fault is left untouched, so the caller should pass an empty optional and test
// it afterwards.
QJsonValue RpcClient::call(const QString& method, const QJsonArray& params, std::optional<ServerFault>* fault)
{
    const QJsonObject request{
        {QStringLiteral("id"), m_nextId++}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    int status = 0;
    // STOCKSPLIT_TRYTON_TRACE=1 writes each call's method and time to standard error (never its arguments, which
    // may hold a password), for finding where the time goes.
    static const bool trace = qEnvironmentVariableIsSet("STOCKSPLIT_TRYTON_TRACE");
    QElapsedTimer timer;
    timer.start();
    const QJsonObject answer = post(QJsonDocument(request).toJson(QJsonDocument::Compact), status);
    if (trace)
        std::fprintf(stderr, "tryton: %s %.1f ms\n", qPrintable(method),
                     static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (status == 401 || status == 403) {
        throw accounts::AccountsError(
            Kind::Other,
            QCoreApplication::translate("tryton", "The Tryton server at %1 no longer accepts the sign-in of %2 "
                                                  "(the session ended). Sign in again.")
                .arg(m_address.shown, m_login));
    }
    if (answer.contains(u"error") && !answer.value(u"error").isNull()) {
        // [name, [message, description, ...]] for a user's error, [name, text] for others.
        const QJsonArray error = answer.value(u"error").toArray();
        ServerFault serverFault;
        serverFault.name = error.at(0).toString();
        const QJsonValue detail = error.at(1);
        // ["UserError", ["No stock", "details"]] gives "No stock". Where the detail is plain text,
        // only its first line is kept, which leaves out a traceback below it. An empty message
        // falls back to the exception name.
        serverFault.message =
            detail.isArray() ? detail.toArray().at(0).toString() : detail.toVariant().toString().section(u'\n', 0, 0);
        if (serverFault.message.isEmpty())
            serverFault.message = serverFault.name;
        if (fault) {
            *fault = serverFault;
            return {};
        }
        throw accounts::AccountsError(
            Kind::Other, QCoreApplication::translate("tryton", "The Tryton server at %1 refused the request: %2")
                             .arg(m_address.shown, serverFault.message));
    }
    return answer.value(u"result");
}

QJsonValue RpcClient::model(const QString& model, const QString& method, QJsonArray args,
                            const QJsonObject& extraContext)
{
    // Works on a copy, so the extra entries last for this call alone. They win over entries of the
    // same key in the user's context.
    QJsonObject context = m_context;
    for (auto it = extraContext.begin(); it != extraContext.end(); ++it)
        context.insert(it.key(), it.value());
    args.append(context);
    return call(QStringLiteral("model.") + model + u'.' + method, args);
}

} // namespace tryton
