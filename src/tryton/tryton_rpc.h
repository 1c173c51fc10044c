#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// Tryton's JSON-RPC as the backend speaks it: a POST of {"id", "method", "params"} to /DATABASE/ per call, a session
// from common.db.login sent back as "Authorization: Session base64(login:uid:session)", and Tryton's typed values
// (Decimal, date, datetime) as the objects its own clients send, never as JSON numbers.
namespace tryton {

// A data path of the form tryton://HOST:PORT/DATABASE (HTTP) or trytons://HOST:PORT/DATABASE (HTTPS), optionally
// with ?warehouse=CODE to choose the warehouse (else the first one).
struct Address
{
    QUrl endpoint; // http(s)://HOST:PORT/DATABASE/
    QString database;
    QString warehouseCode;
    QString shown; // HOST:PORT/DATABASE, for messages

    static std::optional<Address> Parse(const QString& path);
};

// True for a path of either form's scheme, letter case aside (a malformed one included, so it is reported as such
// rather than taken for a folder).
bool IsTrytonPath(const QString& path);

// The typed values.
QJsonObject DecimalValue(const QString& text);
QJsonObject DateValue(QDate date);
// A number as Tryton sends it: a JSON number (float fields), a Decimal object, or null (0 then).
double NumberOf(const QJsonValue& value);
// A Decimal object's text as sent, or the number's shortest text.
QString DecimalText(const QJsonValue& value);
QDate DateOf(const QJsonValue& value);
// A datetime object (UTC, as Tryton keeps them).
QDateTime DateTimeOf(const QJsonValue& value);

// A fault the server reported for a call: its exception name (UserError, AccessError, ConcurrencyException, ...) and
// its message.
struct ServerFault
{
    QString name;
    QString message;
};

class RpcClient
{
public:
    explicit RpcClient(Address address);
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // A client with the same session, for another thread.
    std::unique_ptr<RpcClient> beside() const;

    // Signs in; empty on success, else what to tell the user (never with the password in it).
    QString login(const QString& user, const QString& password);
    void logout() noexcept;
    // The session of an earlier sign-in, taken up again; refreshContext() then shows whether the server still
    // holds it.
    void adoptSession(const QString& user, const QByteArray& authorization, const QJsonObject& context);
    const QByteArray& authorization() const { return m_authorization; }
    // Reads the user's preferences afresh (the company chosen among them); false when the session has ended.
    bool refreshContext();

    // Calls the method; the result, or the server's fault in fault (then the result is null). A failure to reach
    // the server or an answer that is not JSON-RPC throws accounts::AccountsError.
    QJsonValue call(const QString& method, const QJsonArray& params, std::optional<ServerFault>* fault = nullptr);
    // model.MODEL.METHOD with the arguments and the user's context last; a server fault throws AccountsError too.
    QJsonValue model(const QString& model, const QString& method, QJsonArray args,
                     const QJsonObject& extraContext = {});

    const Address& address() const { return m_address; }
    const QString& userLogin() const { return m_login; }
    const QJsonObject& context() const { return m_context; }
    void setContext(QJsonObject context) { m_context = std::move(context); }

private:
    QNetworkAccessManager& network();
    QJsonObject post(const QByteArray& body, int& httpStatus);

    Address m_address;
    QString m_login;
    QByteArray m_authorization;
    QJsonObject m_context;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QThread* m_networkThread = nullptr;
    qint64 m_nextId = 1;
};

} // namespace tryton
