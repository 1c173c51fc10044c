#include "tryton/tryton_backend.h"

#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "tryton/tryton_rpc.h"
#include "tryton/tryton_work_space.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

using accounts::AccountsError;
using Kind = accounts::AccountsError::Kind;

namespace tryton {

namespace {

// Tryton's cost and unit prices carry four decimals.
constexpr int kPriceDecimals = 4;

class TrytonBackend final : public accounts::RemoteBackend
{
public:
    explicit TrytonBackend(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

    std::unique_ptr<accounts::WorkSpace> takeWorkSpace() override
    {
        return std::make_unique<TrytonWorkSpace>(m_session);
    }
    int costPriceDecimals() const override { return kPriceDecimals; }
    // Tryton takes a move below zero; the add-on's own stock check stays the guard.
    bool allowsNegativeStock() const override { return true; }
    bool signInChecked() const override { return true; }
    void beginReading() override { ++m_session->reading; }
    void endReading() noexcept override
    {
        if (m_session->reading > 0)
            --m_session->reading;
    }
    std::unique_ptr<accounts::RemoteBackend> openBeside() const override
    {
        // The load's look-ups answer from the products it has read already, in its own thread.
        throw AccountsError(Kind::Usage, QStringLiteral("A Tryton connection reads in one thread."));
    }
    std::int64_t dataVersion() override
    {
        throw AccountsError(Kind::Usage, QStringLiteral("A Tryton server does not give a data version."));
    }

private:
    std::shared_ptr<TrytonSession> m_session;
};

QString Open(std::shared_ptr<TrytonSession>& session, addonlib::CompanyContext& company, bool readOnly)
{
    const std::optional<Address> address = Address::Parse(company.DataPath);
    if (!address) {
        return QStringLiteral("The data path \"%1\" is not a Tryton address. Write it as "
                              "tryton://HOST:PORT/DATABASE (or trytons:// for HTTPS).")
            .arg(company.DataPath.trimmed());
    }
    if (company.UserName.trimmed().isEmpty()) {
        return QStringLiteral("The Tryton database %1 needs a sign-in, and no user name was given. Sign in with your "
                              "Tryton user name and password.")
            .arg(address->shown);
    }
    session = std::make_shared<TrytonSession>();
    session->rpc = std::make_unique<RpcClient>(*address);
    session->readOnly = readOnly;
    const QString refused = session->rpc->login(company.UserName, company.UserPassword);
    if (!refused.isEmpty())
        return refused;

    QJsonArray domain{QJsonArray{QStringLiteral("type"), QStringLiteral("="), QStringLiteral("warehouse")}};
    if (!address->warehouseCode.isEmpty())
        domain.append(QJsonArray{QStringLiteral("code"), QStringLiteral("="), address->warehouseCode});
    const QJsonArray warehouses =
        session->rpc
            ->model(QStringLiteral("stock.location"), QStringLiteral("search"),
                    QJsonArray{domain, 0, 1, QJsonArray{QJsonArray{QStringLiteral("id"), QStringLiteral("ASC")}}})
            .toArray();
    if (warehouses.isEmpty()) {
        return address->warehouseCode.isEmpty()
                   ? QStringLiteral("The Tryton database %1 has no warehouse to keep the stock in.").arg(address->shown)
                   : QStringLiteral("The Tryton database %1 has no warehouse with the code \"%2\".")
                         .arg(address->shown, address->warehouseCode);
    }
    session->warehouse = warehouses.at(0).toInteger();
    std::optional<ServerFault> fault;
    QJsonArray args{session->warehouse, session->rpc->context()};
    const QJsonObject locations =
        session->rpc->call(QStringLiteral("model.stock.move.stocksplit_locations"), args, &fault).toObject();
    if (fault) {
        return QStringLiteral("The Tryton database %1 cannot be used by Stock Split: %2 Check that the stocksplit "
                              "module is activated in it.")
            .arg(address->shown, fault->message);
    }
    session->storage = locations.value(u"storage").toInteger();
    session->lostFound = locations.value(u"lost_found").toInteger();
    return {};
}

} // namespace

void RegisterTrytonBackend()
{
    accounts::RemoteBackendKind kind;
    kind.handles = &IsTrytonPath;
    kind.open = [](addonlib::CompanyContext& company, bool testSignIn, bool readOnly,
                   QString& reason) -> std::unique_ptr<accounts::RemoteBackend> {
        std::shared_ptr<TrytonSession> session;
        reason = Open(session, company, readOnly || testSignIn);
        if (!reason.isEmpty())
            return nullptr;
        return std::make_unique<TrytonBackend>(std::move(session));
    };
    kind.companyName = [](const QString& path) {
        const std::optional<Address> address = Address::Parse(path);
        return address ? address->database : QString();
    };
    accounts::RegisterRemoteBackend(std::move(kind));
}

} // namespace tryton
