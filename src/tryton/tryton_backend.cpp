/*
 * Connects the accounts layer to a Tryton server. RegisterTrytonBackend hands over how a path is
 * recognised, opened and named; opening runs Open, and the TrytonSession it fills is then shared
 * by the backend and its work spaces. Open first takes up a session the process has kept for the
 * same path, user and password; otherwise it signs in, looks up the warehouse and its locations,
 * and keeps the result. The kept sessions sit in one process-wide table behind a mutex, which is
 * released before any call to the server. They are signed out when the application ends.
 */
#include "tryton/tryton_backend.h"

#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "tryton/tryton_rpc.h"
#include "tryton/tryton_work_space.h"

#include "addonlib/process_state.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>

#include <memory>
#include <mutex>

using accounts::AccountsError;
using Kind = accounts::AccountsError::Kind;

namespace tryton {

namespace {

// Tryton's cost and unit prices carry four decimals.
constexpr int kPriceDecimals = 4;
// A session confirmed 30 seconds ago is used as it is; at 31 seconds the server is asked first.
constexpr qint64 kSessionRecheckSeconds = 30;

// One open connection as the accounts layer sees it. It exists only after Open gave no reason
// against it, so its session already has a sign-in and the ids of the warehouse and its locations.
class TrytonBackend final : public accounts::RemoteBackend
{
public:
    explicit TrytonBackend(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

    // Each call gives a new work space, but over the same session: the client and the count of
    // readings are common to them.
    std::unique_ptr<accounts::WorkSpace> takeWorkSpace() override
    {
        return std::make_unique<TrytonWorkSpace>(m_session);
    }
    int costPriceDecimals() const override { return kPriceDecimals; }
    // Tryton takes a move below zero; the add-on's own stock check stays the guard.
    bool allowsNegativeStock() const override { return true; }
    // A wrong password never gets as far as a backend: either the server took the login, or the
    // password matched the hash of a kept session.
    bool signInChecked() const override { return true; }
    // Our module posts a pair in one transaction.
    bool postsPairs() const override { return true; }
    // The checks travel with the pair and are made by the module, whose answer names the one that
    // failed.
    bool checksPairs() const override { return true; }
    // Our module keeps the company's split numbers, so users on other computers never meet on a reference.
    bool takesSplitNumbers() const override { return true; }
    // And it holds the one Auto Split at a time for every computer.
    bool holdsAutoSplit() const override { return true; }
    // True when the server gives the hold to this holder, and heldBy is then left as it was.
    // Otherwise heldBy tells who has it.
    bool holdAutoSplit(const QString& holder, int seconds, QString& heldBy, const QString& replacing) override
    {
        // An empty replacing goes as null. The arguments carry no context here, while each use of
        // call() in this backend passes it last.
        const QJsonObject answer =
            m_session->rpc
                ->model(QStringLiteral("stocksplit.auto_split_hold"), QStringLiteral("acquire"),
                        QJsonArray{holder, seconds, replacing.isEmpty() ? QJsonValue() : QJsonValue(replacing)})
                .toObject();
        if (answer.value(u"held").toBool())
            return true;
        // An answer that is no object reads as an empty one, so it ends here as not held, with an
        // empty name.
        heldBy = answer.value(u"holder").toString();
        return false;
    }
    void releaseAutoSplit(const QString& holder) override
    {
        m_session->rpc->model(QStringLiteral("stocksplit.auto_split_hold"), QStringLiteral("release"),
                              QJsonArray{holder});
    }

    // Asks for count numbers in one call and returns the first of them; on a refusal the result is
    // empty and problem says why.
    std::optional<qint32> takeSplitNumbers(int count, QString& problem) override
    {
        std::optional<ServerFault> fault;
        const QJsonValue first = m_session->rpc->call(QStringLiteral("model.stock.move.stocksplit_take_references"),
                                                      QJsonArray{count, m_session->rpc->context()}, &fault);
        if (fault) {
            problem = fault->message;
            return std::nullopt;
        }
        // An answer that is not a whole number reads as 0, so null or text is refused by the range
        // check too.
        const qint64 number = first.toInteger();
        if (number < 1 || number > 999) {
            problem = QCoreApplication::translate(
                          "tryton", "The Tryton server gave the split number %1, which is not from 1 to 999.")
                          .arg(number);
            return std::nullopt;
        }
        return static_cast<qint32>(number);
    }
    // Any answer but a string, such as null, gives an empty reference.
    QString referenceOfPair(const QString& key) override
    {
        const QJsonValue reference = m_session->rpc->call(QStringLiteral("model.stock.move.stocksplit_pair_reference"),
                                                          QJsonArray{key, m_session->rpc->context()});
        return reference.isString() ? reference.toString() : QString();
    }
    // A count and not a flag, so that readings can nest: after two begins, one end still leaves a
    // reading open.
    void beginReading() override { ++m_session->reading; }
    void endReading() noexcept override
    {
        // An end without a begin leaves the count at 0 instead of taking it below, which would
        // swallow the next begin.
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

// A sign-in costs the server a password hash (some 170 ms), and the add-on opens a connection per operation: the
// process keeps each user's session and takes it up again for the same user and password. The password itself is
// not kept, only a salted hash of it to tell that it is the same; the server ends a session left idle by itself.
struct KeptSession
{
    // The trimmed data path, parsed again when the session is signed out without a connection at
    // hand.
    QString path;
    QString user;
    QByteArray salt;
    QByteArray passwordHash;
    QByteArray authorization;
    QJsonObject context;
    // When the server last showed that it holds the session.
    QDateTime checked;
    // The ids Open looked up. Keeping them saves a taken-up session the look-ups as well as the
    // sign-in.
    qint64 warehouse = 0;
    qint64 storage = 0;
    qint64 lostFound = 0;
};

struct KeptSessions
{
    // Guards byKey. Entries are copied out under it, so that a slow server does not hold up other
    // threads.
    std::mutex mutex;
    QHash<QString, KeptSession> byKey;
};

KeptSessions& Kept()
{
    // The first dereference gives the shared pointer, the second the table itself.
    static addonlib::ProcessWide<std::shared_ptr<KeptSessions>> kept([] { return std::make_shared<KeptSessions>(); });
    return **kept;
}

// The same salt and password give the same bytes, which is all the comparison in TakeUpKept needs.
// The salt must be filled before this is called.
QByteArray PasswordHash(const QByteArray& salt, const QString& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// The line break keeps the two parts apart: without it, path "ab" with user "c" and path "a" with
// user "bc" would share a key.
QString SessionKey(const QString& path, const QString& user)
{
    return path.trimmed() + u'\n' + user.trimmed();
}

// True when the session is ready for use, with sign-in and location ids. False sends Open on to a
// new login.
bool TakeUpKept(TrytonSession& session, const addonlib::CompanyContext& company)
{
    KeptSession kept;
    {
        KeptSessions& sessions = Kept();
        const std::lock_guard lock(sessions.mutex);
        const auto it = sessions.byKey.constFind(SessionKey(company.DataPath, company.UserName));
        // Another password counts as no kept session, so that the server decides whether it is
        // right.
        if (it == sessions.byKey.constEnd() || PasswordHash(it->salt, company.UserPassword) != it->passwordHash)
            return false;
        kept = *it;
    }
    // Comes before refreshContext, which has to ask with the adopted session.
    session.rpc->adoptSession(company.UserName, kept.authorization, kept.context);
    // A session the server held moments ago still holds (its idle timeout is minutes); one older is asked after, so
    // that an ended session means a new sign-in rather than a failed operation.
    if (kept.checked.secsTo(QDateTime::currentDateTimeUtc()) > kSessionRecheckSeconds) {
        if (!session.rpc->refreshContext())
            return false;
        KeptSessions& sessions = Kept();
        const std::lock_guard lock(sessions.mutex);
        // Looked up afresh, as another thread may have dropped the entry while the lock was not
        // held.
        const auto it = sessions.byKey.find(SessionKey(company.DataPath, company.UserName));
        if (it != sessions.byKey.end())
            it->checked = QDateTime::currentDateTimeUtc();
    }
    session.warehouse = kept.warehouse;
    session.storage = kept.storage;
    session.lostFound = kept.lostFound;
    return true;
}

// Signs the kept sessions out as the program ends: the server looks through a user's open sessions at every call.
void SignOutKept()
{
    QList<KeptSession> sessions;
    {
        KeptSessions& kept = Kept();
        const std::lock_guard lock(kept.mutex);
        // The table is copied and emptied under one lock, so no other thread can take up a session
        // that is about to be signed out.
        sessions = kept.byKey.values();
        kept.byKey.clear();
    }
    for (const KeptSession& kept : sessions) {
        const std::optional<Address> address = Address::Parse(kept.path);
        if (!address)
            continue;
        RpcClient client(*address);
        client.adoptSession(kept.user, kept.authorization, kept.context);
        client.logout();
    }
}

// Called at the very end of Open: a sign-in whose warehouse or module look-up failed is not kept.
void Keep(const TrytonSession& session, const addonlib::CompanyContext& company)
{
    static std::once_flag signOutAtEnd;
    // Qt runs a post routine once for each time it was added, hence the once_flag.
    std::call_once(signOutAtEnd, [] { qAddPostRoutine(&SignOutKept); });
    KeptSession kept;
    kept.path = company.DataPath.trimmed();
    kept.user = company.UserName.trimmed();
    // Sized first, because generate() fills just the bytes between begin and end.
    kept.salt.resize(16);
    QRandomGenerator::system()->generate(kept.salt.begin(), kept.salt.end());
    kept.passwordHash = PasswordHash(kept.salt, company.UserPassword);
    kept.authorization = session.rpc->authorization();
    kept.context = session.rpc->context();
    kept.checked = QDateTime::currentDateTimeUtc();
    kept.warehouse = session.warehouse;
    kept.storage = session.storage;
    kept.lostFound = session.lostFound;
    KeptSessions& sessions = Kept();
    const std::lock_guard lock(sessions.mutex);
    // Replaces an entry of the same path and user.
    sessions.byKey.insert(SessionKey(company.DataPath, company.UserName), kept);
}

// Open calls this before a new login, so that the later insert in Keep does not overwrite a
// session still open on the server.
void Forget(const addonlib::CompanyContext& company)
{
    std::optional<KeptSession> dropped;
    {
        KeptSessions& sessions = Kept();
        const std::lock_guard lock(sessions.mutex);
        const auto it = sessions.byKey.constFind(SessionKey(company.DataPath, company.UserName));
        if (it == sessions.byKey.constEnd())
            return;
        // Copied before the erase, which ends the iterator; the sign-out then runs without the
        // lock.
        dropped = *it;
        sessions.byKey.erase(it);
    }
    // A session given up for a new sign-in (another password) is signed out; one the server ended already is gone.
    if (const std::optional<Address> address = Address::Parse(dropped->path)) {
        RpcClient client(*address);
        client.adoptSession(dropped->user, dropped->authorization, dropped->context);
        client.logout();
    }
}

bool IsLoopback(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Returns an empty text on success and otherwise the reason for the user. The session may be set
// even when a reason is returned, so callers must go by the text.
QString Open(std::shared_ptr<TrytonSession>& session, addonlib::CompanyContext& company, bool readOnly)
{
    const std::optional<Address> address = Address::Parse(company.DataPath);
    if (!address) {
        return QCoreApplication::translate("tryton", "The data path \"%1\" is not a Tryton address. Write it as "
                                                     "tryton://HOST:PORT/DATABASE (or trytons:// for HTTPS).")
            .arg(company.DataPath.trimmed());
    }
    if (address->endpoint.scheme() == u"http" && !IsLoopback(address->endpoint.host())) {
        // The password would cross the network as plain text.
        return QCoreApplication::translate(
                   "tryton", "The Tryton server at %1 is not on this computer, and tryton:// would send the password "
                             "over the network unencrypted. Use trytons://%1 (HTTPS) instead.")
            .arg(address->shown);
    }
    if (company.UserName.trimmed().isEmpty()) {
        return QCoreApplication::translate(
                   "tryton", "The Tryton database %1 needs a sign-in, and no user name was given. Sign in with your "
                             "Tryton user name and password.")
            .arg(address->shown);
    }
    session = std::make_shared<TrytonSession>();
    session->rpc = std::make_unique<RpcClient>(*address);
    // Set for each opening and not kept, so a reading and a writing connection can use the same
    // kept sign-in.
    session->readOnly = readOnly;
    if (TakeUpKept(*session, company))
        return {};
    Forget(company);
    const QString refused = session->rpc->login(company.UserName, company.UserPassword);
    if (!refused.isEmpty())
        return refused;

    QJsonArray domain{QJsonArray{QStringLiteral("type"), QStringLiteral("="), QStringLiteral("warehouse")}};
    if (!address->warehouseCode.isEmpty())
        domain.append(QJsonArray{QStringLiteral("code"), QStringLiteral("="), address->warehouseCode});
    // Offset 0, limit 1, lowest id first: with several warehouses and no code in the path, the
    // oldest id is taken at every opening.
    const QJsonArray warehouses =
        session->rpc
            ->model(QStringLiteral("stock.location"), QStringLiteral("search"),
                    QJsonArray{domain, 0, 1, QJsonArray{QJsonArray{QStringLiteral("id"), QStringLiteral("ASC")}}})
            .toArray();
    if (warehouses.isEmpty()) {
        return address->warehouseCode.isEmpty()
                   ? QCoreApplication::translate("tryton",
                                                 "The Tryton database %1 has no warehouse to keep the stock in.")
                         .arg(address->shown)
                   : QCoreApplication::translate("tryton",
                                                 "The Tryton database %1 has no warehouse with the code \"%2\".")
                         .arg(address->shown, address->warehouseCode);
    }
    session->warehouse = warehouses.at(0).toInteger();
    std::optional<ServerFault> fault;
    QJsonArray args{session->warehouse, session->rpc->context()};
    const QJsonObject locations =
        session->rpc->call(QStringLiteral("model.stock.move.stocksplit_locations"), args, &fault).toObject();
    if (fault) {
        return QCoreApplication::translate(
                   "tryton", "The Tryton database %1 cannot be used by Stock Split: %2 Check that the stocksplit "
                             "module is activated in it.")
            .arg(address->shown, fault->message);
    }
    session->storage = locations.value(u"storage").toInteger();
    session->lostFound = locations.value(u"lost_found").toInteger();
    // Only now are all the ids known that TakeUpKept later copies without asking.
    Keep(*session, company);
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
        // A connection opened just to test the sign-in is read-only, so no posting can be made
        // through it.
        reason = Open(session, company, readOnly || testSignIn);
        if (!reason.isEmpty())
            return nullptr;
        return std::make_unique<TrytonBackend>(std::move(session));
    };
    // Taken from the path alone, without asking the server; a path that does not parse gives an
    // empty name.
    kind.companyName = [](const QString& path) {
        const std::optional<Address> address = Address::Parse(path);
        return address ? address->database : QString();
    };
    accounts::RegisterRemoteBackend(std::move(kind));
}

} // namespace tryton
