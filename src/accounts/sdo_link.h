#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace addonlib {
struct CompanyContext;
}

// The connection to a company's accounts data. It is opened for the length of one operation (a load, a split, an
// Auto Split run) and closed at its end, when the connection object goes.
namespace accounts {

class CompanyStore;
class WorkSpace;
class RemoteBackend;

// One open connection to company data. While it lives the company counts it as open and its work space creates
// the record and posting objects; it closes when it goes. Used by one thread at a time.
class Connection
{
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    WorkSpace& workSpace() { return *m_workSpace; }
    // The value rounded (halves away from zero) to the company's cost price decimals, as a text with a full stop:
    // "0.50".
    QString SdoPriceText(double value) const;
    // True when the connection was opened through a checked sign-in (the company data has users); false for company
    // data without passwords.
    bool SdoFlag() const { return m_signInChecked; }
    // True when the company lets an Adjustment Out take stock below zero: an undo of a split is refused up front
    // where the child's stock would not cover it.
    bool SdoAllowsNegativeStock() const { return m_allowsNegativeStock; }
    // True when the package posts a split pair as one posting (WorkSpace::CreateStockPairPost), so that no half pair
    // can be left in the accounts data.
    bool SdoPostsPairs() const;
    // True when such a package also checks, inside the pair's posting, that the parent's stock covers it and that
    // its split text is the one read (PairFields::SetParentChecks): two computers splitting one parent at the same
    // moment cannot take it below zero.
    bool SdoChecksPairs() const;
    // True when the package keeps the company's split numbers itself, for every user on every computer.
    bool SdoTakesSplitNumbers() const;
    // The first of count split numbers (1 to 999, coming round after 999) the package has taken for good, or empty
    // with the reason in problem. Throws AccountsError for a fault of the component.
    std::optional<qint32> SdoTakeSplitNumbers(int count, QString& problem);
    // The reference of the pair posted with the key (PairFields::TakeReference), or empty when no such pair was
    // posted. Throws AccountsError for a fault.
    QString SdoReferenceOfPair(const QString& key);
    // True when the package holds the company's Auto Split itself, one run at a time for every computer.
    bool SdoHoldsAutoSplit() const;
    // Holds it for the holder (a text naming the user, computer and process) for so many seconds, or renews the
    // hold; false with the other holder in heldBy when another run holds it. A hold of replacing (a holder known to
    // be gone) is taken over. Throws AccountsError for a fault.
    bool SdoHoldAutoSplit(const QString& holder, int seconds, QString& heldBy, const QString& replacing = {});
    void SdoReleaseAutoSplit(const QString& holder);
    // Many look-ups in a row read in one transaction between these two (see CompanyStore::beginReading); nothing is
    // posted in between. Begin throws AccountsError.
    void BeginReading();
    void EndReading() noexcept;

    // A second connection to the same data for reading only, signed in as this one, so that another thread can read
    // beside this connection's own work. Throws AccountsError.
    std::unique_ptr<Connection> OpenReaderBeside() const;
    // Where the data stood when the current reading began, or, outside a reading, where it stands now: a value taken
    // on a connection before another connection began reading, and the same value again once this one has begun
    // reading, prove that both see the data as it stood at the same moment. Throws AccountsError.
    std::int64_t DataVersion();
    // The connection is to read every stock record once, in order (a load of the products), and keeps few of the
    // pages it reads: a new process would otherwise take memory for pages it never reads again. Throws AccountsError.
    void ReadingThrough();

private:
    friend struct ConnectResult SdoConnect(addonlib::CompanyContext& company, bool testSignIn, bool readOnly);
    Connection(addonlib::CompanyContext& company, std::unique_ptr<CompanyStore> store,
               std::unique_ptr<WorkSpace> workSpace, int costPriceDecimals, bool allowsNegativeStock,
               bool signInChecked);
    Connection(addonlib::CompanyContext& company, std::unique_ptr<RemoteBackend> remote,
               std::unique_ptr<WorkSpace> workSpace);

    addonlib::CompanyContext& m_company;
    std::unique_ptr<CompanyStore> m_store;
    std::unique_ptr<RemoteBackend> m_remote; // in place of the store, for company data on a server
    std::unique_ptr<WorkSpace> m_workSpace;
    int m_costPriceDecimals;
    bool m_allowsNegativeStock;
    bool m_signInChecked;
};

// The connection SdoConnect opened, or the reason it could not: what is wrong and what to do (no company data, wrong
// user name or password, data locked or damaged), never with the password in the text. The caller tells the user.
struct ConnectResult
{
    std::unique_ptr<Connection> connection;
    QString reason;

    explicit operator bool() const { return connection != nullptr; }
};

// Opens the company data at the company's DataPath as its UserName with its UserPassword.
//   testSignIn: the caller only tests the sign-in (the user change). The data is opened for reading only, as a test
//               never writes.
//   readOnly:   the connection will only read; postings through it are refused.
// A company without users has no sign-in: any user name (also none) opens it, and that name goes on its postings.
ConnectResult SdoConnect(addonlib::CompanyContext& company, bool testSignIn, bool readOnly);
// Closes the connection (if any).
void SdoDisconnect(std::unique_ptr<Connection>& connection);
// The price text of the connection, or with two decimals without one.
QString SdoPriceText(const Connection* connection, double value);
// The rounding of SdoPriceText for the given decimals. The half is judged on the value's first 15 significant digits,
// so 1.005 gives "1.01" although its binary form lies just below the half. A value that is not a finite number gives
// "1E+999" ("-1E+999" below zero), which reads back as an infinity that no posting accepts as a cost price.
QString RoundedDecimalText(double value, int decimals);

// Company data kept by an accounts server rather than in a folder: the data path is then the server's address in a
// form of its own (tryton://HOST:PORT/DATABASE). The front ends register the backends they carry; SdoConnect, the
// company names and the sign-in needs then reach them by the path's form, and the engine sees only the connection.
class RemoteBackend
{
public:
    virtual ~RemoteBackend() = default;
    // The work space the connection hands out; it lives as long as the backend.
    virtual std::unique_ptr<WorkSpace> takeWorkSpace() = 0;
    virtual int costPriceDecimals() const = 0;
    virtual bool allowsNegativeStock() const = 0;
    virtual bool signInChecked() const = 0;
    virtual bool postsPairs() const = 0;
    virtual bool checksPairs() const { return false; }
    // The split numbers kept by the server: false where it keeps none.
    virtual bool takesSplitNumbers() const = 0;
    virtual std::optional<qint32> takeSplitNumbers(int count, QString& problem) = 0;
    virtual QString referenceOfPair(const QString& key)
    {
        (void)key;
        return {};
    }
    // The one Auto Split at a time, held by the server: false where it holds none.
    virtual bool holdsAutoSplit() const = 0;
    virtual bool holdAutoSplit(const QString& holder, int seconds, QString& heldBy, const QString& replacing) = 0;
    virtual void releaseAutoSplit(const QString& holder) = 0;
    virtual void beginReading() = 0;
    virtual void endReading() noexcept = 0;
    // A second backend signed in as this one, for another thread; throws AccountsError where there is none.
    virtual std::unique_ptr<RemoteBackend> openBeside() const = 0;
    // As Connection::DataVersion; throws AccountsError where the server cannot say.
    virtual std::int64_t dataVersion() = 0;
};

struct RemoteBackendKind
{
    // True for a data path of this backend's form.
    std::function<bool(const QString& path)> handles;
    // The backend signed in as the company's user, or the reason it could not be (for the user, without the
    // password).
    std::function<std::unique_ptr<RemoteBackend>(addonlib::CompanyContext& company, bool testSignIn, bool readOnly,
                                                 QString& reason)>
        open;
    // The company's name for captions (empty where it cannot be had without a sign-in).
    std::function<QString(const QString& path)> companyName;
};
// Registers a backend for the whole process (until addonlib::ResetProcessState()).
void RegisterRemoteBackend(RemoteBackendKind kind);
// True when a registered backend takes the data path.
bool IsRemoteDataPath(const QString& path);
// True when the path names company data: a folder with the store, or a path a registered backend takes.
bool HoldsCompanyData(const QString& path);

// Tests wrap the opened work space to inject refused or failing postings. It holds for every connection opened
// while it is set, in the whole process.
using WorkSpaceDecorator = std::function<std::unique_ptr<WorkSpace>(std::unique_ptr<WorkSpace>)>;
void SetWorkSpaceDecorator(WorkSpaceDecorator decorator);

// Lets the library show company names (DataPathTitle).
void RegisterWithLibrary();
QString CompanyNameAt(const QString& folder);
bool NeedsSignIn(const QString& folder);
// Both at once, from one look at company data in a folder: the program's start asks whether to sign in and then
// shows the name in its caption. For a server's data the name is not read (nullopt), as a server tells it only once
// the caption asks.
struct CompanyGlance
{
    std::optional<QString> name;
    bool needsSignIn = false;
};
CompanyGlance GlanceAtCompany(const QString& path);

} // namespace accounts
