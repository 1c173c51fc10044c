#pragma once

// A real trytond for one test: started from a copy of the database the run prepared once, on a free loopback port,
// and stopped by its pid when the test ends.

#include "support/company_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace tryton {
class RpcClient;
}

namespace tryton_testing {

// One split move on the server, as the tests check them.
struct SplitMove
{
    qint64 id = 0;
    QString code;
    int type = 0; // 1 in from lost and found, 2 out to it
    double quantity = 0;
    QString reference;
    QString details;
    QString user;
};

class TrytonServer
{
public:
    // Copies the prepared database into the folder and starts the server on it.
    explicit TrytonServer(const QString& folder);
    ~TrytonServer();
    TrytonServer(const TrytonServer&) = delete;
    TrytonServer& operator=(const TrytonServer&) = delete;

    // False with the reason in problem() when it could not start.
    bool running() const { return m_running; }
    const QString& problem() const { return m_problem; }
    QString dataPath() const;
    // The generated password of admin, second (Stock group) or clerk (no Stock group).
    static QString Password(const QString& login);

    // Kills the server dead (SIGKILL) and waits until it is gone; start() brings it back on the same database
    // and port.
    void kill();
    bool start();

    // The products in this order, with their stock put in (moves without a split reference), split texts, levels,
    // inactive flags and types as the rows say.
    void addProducts(const std::vector<testing_support::StockRow>& rows);
    void setCustom1(const QString& code, const QString& text);
    std::map<QString, double> levels();
    std::vector<SplitMove> splitMoves();
    // As admin: a model's method.
    QJsonValue call(const QString& model, const QString& method, const QJsonArray& args);

private:
    void stop(int signal);
    tryton::RpcClient& admin();

    QString m_folder;
    int m_port = 0;
    bool m_running = false;
    QString m_problem;
    std::unique_ptr<tryton::RpcClient> m_admin;
};

// A free loopback port for a server, outside the range of the system's outgoing connections.
int FreePort();

// The folder of the database the test run prepared.
QString FixtureFolder();

} // namespace tryton_testing
