/*
 * Opens company data and hands it out as a Connection, which owns either a local CompanyStore or a
 * RemoteBackend together with the work space made from it. SdoConnect first offers the path to the
 * registered remote kinds and otherwise opens the folder as a store, checking the sign-in where
 * the store has users. The Connection methods then forward to whichever of the two is set, and the
 * pair, split number and auto-split features exist on a remote only. A decorator and the remote
 * kinds are shared by the whole process, so both must be registered before the connections that
 * should use them are opened.
 */
#include "accounts/sdo_link.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "addonlib/addon_state.h"
#include "addonlib/company_context.h"
#include "addonlib/process_state.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace accounts {

namespace {

// Used by the free SdoPriceText when there is no connection to ask for the company's own number of
// decimals.
constexpr int kDefaultCostPriceDecimals = 2;
// A double holds 15 significant decimal digits faithfully; the rounding looks at no more than these.
constexpr int kSignificantDigits = 15;

// The one decorator, given by reference so that SetWorkSpaceDecorator can assign it. It may be
// empty, and calling an empty std::function throws, so callers test it first.
WorkSpaceDecorator& Decorator()
{
    static addonlib::ProcessWide<WorkSpaceDecorator> decorator;
    return *decorator;
}

std::vector<RemoteBackendKind>& RemoteKinds()
{
    static addonlib::ProcessWide<std::vector<RemoteBackendKind>> kinds;
    return *kinds;
}

// The first registered kind that takes the path, or null when it is a local one. The pointer leads
// into the vector: registering another kind may move the elements, so use the result at once and
// don't keep it.
const RemoteBackendKind* RemoteKindFor(const QString& path)
{
    for (const RemoteBackendKind& kind : RemoteKinds()) {
        if (kind.handles && kind.handles(path))
            return &kind;
    }
    return nullptr;
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits)
{
    // Carries from the last digit leftwards: "199" turns its nines to zeros and stops at the 1,
    // giving "200". Only "999" runs through the whole loop and grows to "1000" below.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // All nines: one digit more.
    digits.assign(digits.size() + 1, '0');
    digits[0] = '1';
}

} // namespace

// The value rounded to the decimals, halves away from zero. The half is judged on the value's first 15 significant
// digits, not on its binary form: 1.005 is held as 1.00499999999999989..., and rounding that exactly would give
// 1.00 where anyone working with money expects 1.01. Digits beyond the 15th are noise of the binary fraction.
QString RoundedDecimalText(double value, int decimals)
{
    if (!std::isfinite(value)) {
        // No price can be formed. A text that reads back as an infinity makes the posting refuse the cost price,
        // where an empty text would read back as 0 and post the stock in at no cost.
        return value < 0 ? QStringLiteral("-1E+999") : QStringLiteral("1E+999");
    }
    // A negative count would make no sense as a number of places and is taken as 0; the upper
    // bound limits the length of the text.
    decimals = std::clamp(decimals, 0, 30);

    // "d.dddddddddddddde+XX": the first 15 significant digits and the power of ten of the first.
    char buffer[64];
    // The sign is left out here and put back at the end, so the digits can be rounded by size
    // alone, which gives halves away from zero for negative values too. The precision counts
    // digits after the point, hence one less than the significant digits. 1.005 becomes
    // "1.00500000000000e+00".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                      kSignificantDigits - 1);
    const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t ePos = scientific.find('e');
    std::string digits;
    digits.reserve(kSignificantDigits);
    for (size_t i = 0; i < ePos; ++i) {
        if (scientific[i] != '.')
            digits.push_back(scientific[i]);
    }
    std::string_view exponentText = scientific.substr(ePos + 1);
    // std::from_chars accepts a minus sign but no plus sign; with the plus left in, it would fail
    // and the exponent would stay 0.
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Digit k has the weight 10^(exponent - k); keep those of weight 10^-decimals and above.
    const int keep = exponent + decimals + 1;
    // Collects the rounded value times 10^decimals as a whole number. For 1.005 with 2 decimals
    // the exponent is 0 and keep is 3: the digits "100" are taken, the next one is 5, and the
    // result is "101".
    std::string scaled;
    if (keep <= 0) {
        // All digits lie below the last place kept. With 2 decimals, 0.005 has exponent -3 and
        // keep 0, so its first digit decides and gives 1 (0.01); 0.0005 has keep -1 and is less
        // than half a unit whatever its digits.
        scaled.push_back(keep == 0 && digits[0] >= '5' ? '1' : '0');
    } else {
        // A large value has more places than known digits; those past the 15th are filled with
        // zeros, and there is then nothing left to round on.
        for (int k = 0; k < keep; ++k)
            scaled.push_back(k < kSignificantDigits ? digits[static_cast<size_t>(k)] : '0');
        // A carry may add a digit: 9.995 gives "999", then "1000". The exponent needs no
        // correction, because the point is set by counting from the right.
        if (keep < kSignificantDigits && digits[static_cast<size_t>(keep)] >= '5')
            Increment(scaled);
    }
    const size_t firstNonZero = scaled.find_first_not_of('0');
    const bool zero = firstNonZero == std::string::npos;
    const std::string significant = zero ? std::string("0") : scaled.substr(firstNonZero);
    const size_t places = static_cast<size_t>(decimals);

    std::string text;
    // A negative value that rounds to zero gets no minus sign: -0.001 with 2 decimals gives
    // "0.00".
    if (value < 0 && !zero)
        text += '-';
    if (places == 0) {
        text += significant;
    } else {
        // Sets the point by counting places from the right: "101" with 2 places gives "1.01". With
        // too few digits a zero goes before the point and zeros pad after it, so "5" gives "0.05".
        const size_t wholeDigits = significant.size() > places ? significant.size() - places : 0;
        if (wholeDigits == 0)
            text += '0';
        else
            text.append(significant, 0, wholeDigits);
        text += '.';
        if (significant.size() < places)
            text.append(places - significant.size(), '0');
        text.append(significant, wholeDigits, std::string::npos);
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The caller has already opened the store and checked the sign-in; the connection takes over both
// objects. The count of open connections rises here and falls in the destructor, so it stays right
// however the connection ends.
Connection::Connection(addonlib::CompanyContext& company, std::unique_ptr<CompanyStore> store,
                       std::unique_ptr<WorkSpace> workSpace, int costPriceDecimals, bool allowsNegativeStock,
                       bool signInChecked)
    : m_company(company)
    , m_store(std::move(store))
    , m_workSpace(std::move(workSpace))
    , m_costPriceDecimals(costPriceDecimals)
    , m_allowsNegativeStock(allowsNegativeStock)
    , m_signInChecked(signInChecked)
{
    ++m_company.OpenConnections;
}

// The remote must not be null. The last three members are read from m_remote, not from the
// parameter, which is empty once moved from; this relies on m_remote being declared before them in
// the class.
Connection::Connection(addonlib::CompanyContext& company, std::unique_ptr<RemoteBackend> remote,
                       std::unique_ptr<WorkSpace> workSpace)
    : m_company(company)
    , m_remote(std::move(remote))
    , m_workSpace(std::move(workSpace))
    , m_costPriceDecimals(m_remote->costPriceDecimals())
    , m_allowsNegativeStock(m_remote->allowsNegativeStock())
    , m_signInChecked(m_remote->signInChecked())
{
    ++m_company.OpenConnections;
}

Connection::~Connection()
{
    // The work space first: it and its objects lean on the store's connection.
    m_workSpace.reset();
    // One of these two is null, and resetting it does nothing. The count goes down last, when the
    // data has been closed.
    m_store.reset();
    m_remote.reset();
    --m_company.OpenConnections;
}

bool Connection::SdoPostsPairs() const
{
    return m_remote && m_remote->postsPairs();
}

bool Connection::SdoChecksPairs() const
{
    return m_remote && m_remote->checksPairs();
}

bool Connection::SdoTakesSplitNumbers() const
{
    return m_remote && m_remote->takesSplitNumbers();
}

bool Connection::SdoHoldsAutoSplit() const
{
    return m_remote && m_remote->holdsAutoSplit();
}

bool Connection::SdoHoldAutoSplit(const QString& holder, int seconds, QString& heldBy, const QString& replacing)
{
    // Where the company data has no such hold there is nothing to wait for, so the answer is true
    // and heldBy is left as it was.
    return !SdoHoldsAutoSplit() || m_remote->holdAutoSplit(holder, seconds, heldBy, replacing);
}

void Connection::SdoReleaseAutoSplit(const QString& holder)
{
    if (SdoHoldsAutoSplit())
        m_remote->releaseAutoSplit(holder);
}

std::optional<qint32> Connection::SdoTakeSplitNumbers(int count, QString& problem)
{
    // The store keeps no split numbers, so the caller gets no value and a text to show instead.
    if (!SdoTakesSplitNumbers()) {
        problem = QCoreApplication::translate("accounts", "The company data keeps no split numbers of its own.");
        return std::nullopt;
    }
    return m_remote->takeSplitNumbers(count, problem);
}

QString Connection::SdoReferenceOfPair(const QString& key)
{
    return SdoTakesSplitNumbers() ? m_remote->referenceOfPair(key) : QString();
}

void Connection::BeginReading()
{
    if (m_remote)
        m_remote->beginReading();
    else
        m_store->beginReading();
}

// Being noexcept, it can be called while another exception is unwinding; an exception leaving it
// would end the program.
void Connection::EndReading() noexcept
{
    if (m_remote)
        m_remote->endReading();
    else
        m_store->endReading();
}

// A second connection to the same company, counted in the same context, with its own backend or
// store and its own decorated work space. Unlike SdoConnect it returns no failure text: an error
// in opening is thrown to the caller.
std::unique_ptr<Connection> Connection::OpenReaderBeside() const
{
    if (m_remote) {
        std::unique_ptr<RemoteBackend> beside = m_remote->openBeside();
        std::unique_ptr<WorkSpace> workSpace = beside->takeWorkSpace();
        if (Decorator())
            workSpace = Decorator()(std::move(workSpace));
        return std::unique_ptr<Connection>(new Connection(m_company, std::move(beside), std::move(workSpace)));
    }
    // The sign-in was checked when this connection opened; the user's name stays the same on the second one.
    auto store = std::make_unique<CompanyStore>(m_store->folder(), CompanyStore::Mode::ReadOnly);
    std::unique_ptr<WorkSpace> workSpace = store->createWorkSpace(m_company.UserName.trimmed());
    if (Decorator())
        workSpace = Decorator()(std::move(workSpace));
    return std::unique_ptr<Connection>(new Connection(m_company, std::move(store), std::move(workSpace),
                                                      m_costPriceDecimals, m_allowsNegativeStock, m_signInChecked));
}

std::int64_t Connection::DataVersion()
{
    if (m_remote)
        return m_remote->dataVersion();
    return m_store->dataVersion();
}

void Connection::ReadingThrough()
{
    // Applies to a local store only; on a remote the call does nothing.
    if (m_store)
        m_store->keepFewPages();
}

QString Connection::SdoPriceText(double value) const
{
    return RoundedDecimalText(value, m_costPriceDecimals);
}

// Gives either a connection or a text for the user. An AccountsError raised while opening is
// turned into such a text; other exceptions pass through to the caller.
ConnectResult SdoConnect(addonlib::CompanyContext& company, bool testSignIn, bool readOnly)
{
    auto fail = [](const QString& text) { return ConnectResult{nullptr, text}; };

    const QString path = company.DataPath;
    if (path.trimmed().isEmpty())
        return fail(QCoreApplication::translate(
            "accounts", "No company data has been chosen. Choose the company data path first."));
    // Asked before the test for a local folder, since a path that a remote kind takes need not
    // exist as a folder here.
    if (const RemoteBackendKind* kind = RemoteKindFor(path)) {
        try {
            QString reason;
            // A null result means the backend refused, for which it has put the text into reason;
            // a thrown AccountsError is reported by the handler below.
            std::unique_ptr<RemoteBackend> remote = kind->open(company, testSignIn, readOnly, reason);
            if (!remote)
                return fail(reason);
            std::unique_ptr<WorkSpace> workSpace = remote->takeWorkSpace();
            if (Decorator())
                workSpace = Decorator()(std::move(workSpace));
            return ConnectResult{
                std::unique_ptr<Connection>(new Connection(company, std::move(remote), std::move(workSpace))), {}};
        } catch (const AccountsError& error) {
            return fail(
                QCoreApplication::translate("accounts", "The company data could not be opened. %1").arg(error.text()));
        }
    }
    if (!CompanyStore::Exists(path))
        return fail(QCoreApplication::translate(
                        "accounts", "No company data was found at \"%1\". Check the data path, or choose the folder "
                                    "that holds the company data.")
                        .arg(Native(path)));
    try {
        // A test of the sign-in never writes, so it opens the data for reading only and cannot disturb anyone.
        const bool readOnlyOpen = readOnly || testSignIn;
        auto store = std::make_unique<CompanyStore>(path, readOnlyOpen ? CompanyStore::Mode::ReadOnly
                                                                       : CompanyStore::Mode::ReadWrite);
        // Data without users opens under any name, even an empty one; the connection remembers
        // whether a check took place.
        const bool checked = store->hasUsers();
        if (checked) {
            if (company.UserName.trimmed().isEmpty())
                return fail(QCoreApplication::translate(
                                "accounts", "The company data at \"%1\" needs a sign-in, and no user name was given. "
                                            "Sign in with your user name and password.")
                                .arg(Native(path)));
            if (!store->checkUser(company.UserName, company.UserPassword))
                return fail(QCoreApplication::translate(
                                "accounts", "The user name or the password is not right for the company data at "
                                            "\"%1\". Check both (letter case counts in the password) and sign in "
                                            "again.")
                                .arg(Native(path)));
        }
        // Read into locals before the store is moved into the connection: arguments are evaluated
        // in no fixed order, so reading them inside that call could go through a pointer already
        // emptied.
        const int decimals = store->costPriceDecimals();
        const bool negativeStock = store->allowsNegativeStock();
        std::unique_ptr<WorkSpace> workSpace = store->createWorkSpace(company.UserName.trimmed());
        if (Decorator())
            workSpace = Decorator()(std::move(workSpace));
        return ConnectResult{std::unique_ptr<Connection>(new Connection(company, std::move(store), std::move(workSpace),
                                                                        decimals, negativeStock, checked)),
                             {}};
    } catch (const AccountsError& error) {
        return fail(
            QCoreApplication::translate("accounts", "The company data could not be opened. %1").arg(error.text()));
    }
}

// Takes the caller's own pointer by reference and leaves it null, so calling it again does
// nothing.
void SdoDisconnect(std::unique_ptr<Connection>& connection)
{
    connection.reset();
}

QString SdoPriceText(const Connection* connection, double value)
{
    return connection ? connection->SdoPriceText(value) : RoundedDecimalText(value, kDefaultCostPriceDecimals);
}

void SetWorkSpaceDecorator(WorkSpaceDecorator decorator)
{
    // Replaces the decorator set before; an empty one switches decorating off. Connections already
    // open keep the work space they have.
    Decorator() = std::move(decorator);
}

void RegisterRemoteBackend(RemoteBackendKind kind)
{
    // Kinds are tried in the order they were registered, so of two that take the same path the
    // earlier one is used.
    RemoteKinds().push_back(std::move(kind));
}

bool IsRemoteDataPath(const QString& path)
{
    return RemoteKindFor(path) != nullptr;
}

bool HoldsCompanyData(const QString& path)
{
    return IsRemoteDataPath(path) || CompanyStore::Exists(path);
}

QString CompanyNameAt(const QString& folder)
{
    // A remote kind may come without a way to read the name; the result is then empty, as it is
    // for a folder without company data.
    if (const RemoteBackendKind* kind = RemoteKindFor(folder))
        return kind->companyName ? kind->companyName(folder) : QString();
    if (!CompanyStore::Exists(folder))
        return {};
    try {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        return store.companyValue(QStringLiteral("NAME")).trimmed();
    } catch (const std::exception&) {
        // The caption falls back to the folder name; opening the data reports the fault itself.
        return {};
    }
}

bool NeedsSignIn(const QString& folder)
{
    // A server always asks who is signing in.
    if (IsRemoteDataPath(folder))
        return true;
    if (!CompanyStore::Exists(folder))
        return false;
    try {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        return store.hasUsers();
    } catch (const std::exception&) {
        // Asking for a sign-in cannot help here; the connection itself reports why the data cannot be used.
        return false;
    }
}

// Answers what CompanyNameAt and NeedsSignIn answer for a local folder, but opens the store once
// for both. For a remote path the name is left as nullopt, meaning not asked, which differs from
// an empty name.
CompanyGlance GlanceAtCompany(const QString& path)
{
    if (IsRemoteDataPath(path))
        return {std::nullopt, true};
    if (!CompanyStore::Exists(path))
        return {QString(), false};
    // Held in an optional so that the store can be opened inside one try block and still be used
    // by the two after it.
    std::optional<CompanyStore> store;
    try {
        store.emplace(path, CompanyStore::Mode::ReadOnly);
    } catch (const std::exception&) {
        // As NeedsSignIn and CompanyNameAt: no sign-in, and the caption falls back to the folder name.
        return {QString(), false};
    }
    CompanyGlance glance{QString(), false};
    // The two reads are caught separately, so a fault in one keeps the answer of the other; what
    // fails stays at the default set above.
    try {
        glance.needsSignIn = store->hasUsers();
    } catch (const std::exception&) {
    }
    try {
        glance.name = store->companyValue(QStringLiteral("NAME")).trimmed();
    } catch (const std::exception&) {
    }
    return glance;
}

void RegisterWithLibrary()
{
    // Passes the function by pointer, so the library can show company names without depending on
    // this code.
    addonlib::SetCompanyNameReader(&CompanyNameAt);
}

} // namespace accounts
