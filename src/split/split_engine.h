#pragma once

// The stock split engine: the stock adjustment posting with its split-pair and reversal protocol, the manual split
// and Auto Split. It never shows a window; everything the user sees goes through the addonlib::Reporter it is given.
// Every operation (ManualSplit, UndoSplit, AutoSplitRun, AutoSplitDryRun, RecoverInterruptedPairs) runs in an
// OperationFrame: it catches what the accounts objects throw, reports it, leaves the busy state balanced and the
// connection closed, and hands back how it ended in its result, keeping nothing of it for the next call. Only the
// lower-level PostStockAdjustment lets an accounts::AccountsError pass, as the operations rely on it to tell a fault
// from a refusal.

#include "accounts/object_model.h"
#include "accounts/split_journal.h"
#include "addonlib/company_context.h"
#include "addonlib/reporter.h"
#include "catalogue/product_catalogue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace accounts {
class Connection;
class WorkSpace;
} // namespace accounts

namespace split {

class ConnectionScope;
class OperationFrame;

// One row of the split log: the texts of its four columns ("Qty", "From Product", "Qty", "To Product").
struct LogRow
{
    QString qty;
    QString fromProduct;
    QString childQty;
    QString toProduct;

    friend bool operator==(const LogRow&, const LogRow&) = default;
};

// One split of Auto Split: what the run posted, or what a dry run says it would post.
struct PlanRow
{
    PlanRow() = default;
    PlanRow(QString parentCode, qint32 parentQuantity, QString childCode, qint32 childQuantity, qint64 levelBefore,
            qint64 levelAfter, std::optional<qint32> feeds = std::nullopt, qint32 level = 0)
        : parent(std::move(parentCode))
        , parentQty(parentQuantity)
        , child(std::move(childCode))
        , childQty(childQuantity)
        , childLevelBefore(levelBefore)
        , childLevelAfter(levelAfter)
        , via(feeds)
        , chainLevel(level)
    {}

    QString parent; // the parent code as the product table gives it
    qint32 parentQty = 0;
    QString child;
    qint32 childQty = 0;
    // The child's stock as the run judges it at this row's turn (in stock, less allocated when option 9 is "Y";
    // the re-order level is the mark it aims for, not part of it), and after the split's Adjustment In. For a step
    // of a chain the child is a parent further down, and its level is its quantity in stock.
    qint64 childLevelBefore = 0;
    qint64 childLevelAfter = 0;
    // A step that tops up a parent through a chain: the position (from 1) in the plan of the split it feeds, which
    // comes after it; empty for a row split for its own child.
    std::optional<qint32> via;
    // How far up its chain the step is: 0 for the row's own split, 1 for the split that fills its parent, and so on.
    qint32 chainLevel = 0;
    // The level the split tops the child up to: its re-order level when option 10 is "Y", else 0 (for a step of a
    // chain, the stock the split it feeds needs). Shown beside the plan; it follows from the child's figures, so two
    // plans are the same splits whatever it says.
    qint64 childAim = 0;

    friend bool operator==(const PlanRow& a, const PlanRow& b)
    {
        return a.parent == b.parent && a.parentQty == b.parentQty && a.child == b.child && a.childQty == b.childQty &&
               a.childLevelBefore == b.childLevelBefore && a.childLevelAfter == b.childLevelAfter && a.via == b.via &&
               a.chainLevel == b.chainLevel;
    }
};

// What the accounts package said to a posting: accepted, or refused and why.
struct PostingAnswer
{
    bool accepted = false;
    QString refusal; // the package's reason, or that the product was not found; may be empty

    explicit operator bool() const { return accepted; }
};

// One split pair as PostSplitPair posts it: the Adjustment Out of the parent and the Adjustment In of the child.
struct PairToPost
{
    QString parentCode;
    qint32 parentQty = 0;
    QString outDetails;
    QString childCode;
    qint32 childQty = 0;
    QString inDetails;
    // The Adjustment In posts this cost price (an undo); without it option 7 decides.
    std::optional<double> inCostPrice;
    // The parent's last purchase price as read inside the posting lock just before, kept in the pair's record for
    // the cost of a pair the recovery finishes; empty when it was not read.
    std::optional<double> parentPrice;
    // The parent's split text as read just before, in the field it was read from: a package that checks pairs itself
    // (Connection::SdoChecksPairs) refuses the pair when it reads otherwise by then, or when the parent's stock no
    // longer covers parentQty. Empty: no such checks (an undo, the recovery).
    QString splitTextField;
    QString splitText;
    // Instead of the text: the factor the product list read from it (with childCode), for such a package to check
    // that the text still gives them, where the text itself was not read again.
    QString splitFactorText;
    // The package takes the pair's reference inside its posting (Connection::SdoTakesSplitNumbers with
    // SdoChecksPairs) rather than the engine beforehand.
    bool referenceByPackage = false;
    // The child's figures the pair was worked out on, for such a package to check (Auto Split).
    std::optional<accounts::PairChecks::Figures> childFigures;
};

// The transaction type codes of a stock adjustment.
enum : quint8 { kAdjustmentIn = 1, kAdjustmentOut = 2 };

// How an operation ended, for callers that act on it (the command line's exit code).
enum class SplitOutcome {
    Done,                // the split (or every split of a run) was posted; also a run with nothing to split
    ConnectFailed,       // the accounts data could not be opened; nothing posted
    NotEnoughStock,      // the entered quantity is above the parent's stock level; nothing posted
    InvalidQuantity,     // the entered or the resulting child quantity cannot be posted; nothing posted
    AdjustmentOutFailed, // the Adjustment Out was refused (or failed); nothing posted
    AdjustmentInFailed,  // the Adjustment In failed and the Adjustment Out was reversed
    ReversalFailed,      // the Adjustment In failed and the Adjustment Out could not be reversed
    Overflow,            // Auto Split: a row's figures do not fit 32-bit quantities; the run stopped there
    Error,               // an accounts fault outside the postings (a look-up, the connection); nothing more posted
    StaleProduct,        // the parent's split information changed since the product list was read; nothing posted
    NumberNotStored,     // the next split number could not be taken or stored; nothing posted
    Locked,              // another program kept the company's postings locked too long; nothing (more) posted
    AlreadyRunning,      // Auto Split: another run on the same company is going on; nothing posted
    NotUndoable          // the undo's pair is not done, was undone already, or its products are gone; nothing posted
};

// A message the engine gave the user (through its reporter) during an operation.
struct EngineMessage
{
    QString title;
    QString text;
    addonlib::MessageIcon icon = addonlib::MessageIcon::Information;

    friend bool operator==(const EngineMessage&, const EngineMessage&) = default;
};

// What the user chose for a manual split: the values of the chosen row of the product table and the quantity, with
// the two texts the split log shows for the row. The codes and the quantity are what is posted; the texts are only
// shown.
struct SplitRequest
{
    // The chosen row's parent and child codes; empty when no row of the list is chosen, or the row names no records
    // for certain.
    std::optional<catalogue::RowCodes> codes;
    double factor = 0;              // the row's factor: units of the child per unit of the parent
    QString factorText;             // the same as the row shows it ("12")
    QString quantityText;           // the quantity exactly as typed
    std::optional<qint32> quantity; // the same as a number, when it is a whole number of 1 or more written in digits
    QString productText;            // the parent as the product box shows it
    QString childText;              // the child as the window shows it
};

// The request for row r of the table (0, or a row not filled: no row chosen), the product box's text and the
// quantity as typed.
SplitRequest RequestForRow(const catalogue::ProductRowTable& table, qint32 row, const QString& productText,
                           const QString& quantityText);

// How a manual split or an undo ended.
struct SplitResult
{
    SplitOutcome outcome = SplitOutcome::Error;
    // The operation met a fault of the company data (it could not be read or written: locked, read-only, damaged)
    // rather than only a refusal; whatever half of a pair it hit, the command line then tells its caller that the
    // company data is the problem.
    bool faulted = false;
    // The row the window inserts at the top of its split log, when the pair was posted.
    std::optional<LogRow> logRow;
    // What the user was told, in order.
    std::vector<EngineMessage> messages;
};

struct AutoSplitResult
{
    SplitOutcome outcome = SplitOutcome::Done;
    // Pairs posted whole (a refused or failing last one is not counted). For a dry run, the pairs the run would
    // post.
    qint32 count = 0;
    // The split-log rows of the run, newest first (empty for a dry run).
    std::vector<LogRow> log;
    // The splits that were posted (run) or would be posted (dry run), in the order of the table; with Split through
    // chains, the steps of a chain come just before the row they serve, from the top of the chain down.
    std::vector<PlanRow> plan;
    // The reporter asked to stop and the run ended before the row after its last pair; the pairs above are whole.
    bool stopped = false;
    // As for SplitResult: the run met a fault of the company data.
    bool faulted = false;
    // What the user was told, in order.
    std::vector<EngineMessage> messages;
    // The parents of rows passed over because no whole number of their units, within their stock, gives a whole
    // number of the child (a factor that is not whole), in the order met; the status text names them.
    std::vector<QString> passedOver;
};

// One interrupted split pair as the recovery found it in the accounts data, and what it did (or would do) about it.
struct RecoveredPair
{
    enum class Found {
        NothingPosted, // no Adjustment Out: nothing was lost
        OutOnly,       // the Adjustment Out without its Adjustment In (or the In refused, without the reversal)
        Complete,      // both postings
        Reversed       // the Adjustment Out and its reversal
    };
    enum class Action {
        None,            // nothing to post: the record is closed
        PostedIn,        // the missing Adjustment In was posted
        PostedReversal,  // the Adjustment In was (or had been) refused and the Adjustment Out was reversed
        ReversalRefused, // the Adjustment Out could not be reversed: the record stays for the next recovery
        Unfinished       // a fault stopped the recovery before this pair: the record stays
    };

    accounts::JournalRecord record;
    Found found = Found::NothingPosted;
    Action action = Action::None;
    bool closed = false; // the record was closed (a dry run: would be)
    QString reason;      // why a posting was refused or the recovery stopped
    QString text;        // the line the user is shown
};

struct RecoveryResult
{
    std::vector<RecoveredPair> pairs;
    qint32 leftOpen = 0;  // records still open afterwards (a dry run: all it found)
    bool refused = false; // a posting was refused
    bool fault = false;   // the accounts data could not be used, or a pair not finished; the text says why
    QString faultText;
    // What was wrong with the split journal (missing, empty, damaged): the postings were searched all the same.
    QString journalProblem;
};

enum class RecoveryMode { Run, DryRun };

// Texts of an Auto Split, shared by the main window and the command line.
QString AutoSplitConfirmationTitle(); // "Auto Split"
// The five lines of the confirmation for options 9 and 10 of the option values given, joined by CR LF, and a sixth
// when Split through chains is "Y".
QString AutoSplitConfirmationText(const addonlib::OptionArray& options);
// "0 Products were split", "1 Product was split".
QString AutoSplitCountText(qint64 count);
// The count text of a run (or of a dry run), followed by the parents it passed over for want of a whole quantity.
QString AutoSplitStatusText(qint64 count, const std::vector<QString>& passedOver, bool dryRun);
// What a dry run says: "0 Products would be split", "1 Product would be split".
QString AutoSplitDryRunCountText(qint64 count);

// The engine works on one company, given as its context: its data path, its sign-in and its option values (the split
// number is taken from them and stored back). Each operation opens its own connection to the company data.
class SplitEngine
{
public:
    SplitEngine(addonlib::CompanyContext& company, addonlib::Reporter& reporter);
    SplitEngine(const SplitEngine&) = delete;
    SplitEngine& operator=(const SplitEngine&) = delete;

    // The sequence number of the split pair being posted; every posting of the pair carries it in its reference.
    qint32 SplitNumber() const { return m_splitNumber; }
    // The stock value taken out by the most recent Adjustment Out (found product's last purchase price x quantity).
    double SplitValue() const { return m_splitValue; }

    // Posts one stock adjustment on the engine's open connection (a ConnectionScope's): type kAdjustmentIn or
    // kAdjustmentOut. Accepted when the accounts package accepted it; refused when the product was not found or the
    // posting was refused, with the reason (and, without one, for a type other than 1 or 2, or a derived cost that
    // has no value because the quantity is 0). Throws accounts::AccountsError for a fault of the accounts objects, or
    // when no connection is open. An Adjustment In given a cost price posts that one, whatever deriveCost says.
    PostingAnswer PostStockAdjustment(quint8 type, const QString& stockCode, qint32 quantity, const QString& details,
                                      bool deriveCost, std::optional<double> costPrice = std::nullopt);

    // Takes the next split sequence number of the company (Option::SplitNumber, wrapping from 999 to 1) as it is
    // stored now, and stores it alone at once, inside the company's number lock. Returns the new SplitNumber, or 0 when
    // no number could be taken or stored; problem (when given) then says why, and nothing may be posted.
    qint32 TakeNextSplitNumber(QString* problem = nullptr);

    // The split pair, after TakeNextSplitNumber: the Adjustment Out of the parent, the Adjustment In of the child, and
    // the reversal of the Adjustment Out when the Adjustment In fails (refused or thrown). Before the Adjustment Out
    // the pair is recorded in the company's split journal, and the record is closed when the pair has ended, so a
    // pair cut short by a crash is finished by RecoverInterruptedPairs. Shows the protocol's messages itself.
    // onOutPosted runs between an accepted Adjustment Out and the Adjustment In. Callers hold the company's posting
    // lock around the number and the pair. Never throws.
    SplitOutcome PostSplitPair(const PairToPost& pair, const std::function<void()>& onOutPosted = {});

    // The Split button: busy state, connection, quantity checks, stock check, sequence number, posting pair,
    // messages and closing status text (productCount feeds "There are N Splittable Products"). The postings go to
    // the request's codes; its texts and the quantity as typed go into the details and the log row. The window resets
    // its quantity and product boxes afterwards. Never throws.
    SplitResult ManualSplit(const SplitRequest& request, qint32 productCount);

    // Takes back the done split pair whose Adjustment Out has the transaction number pairNumber, on the engine's
    // company: an Adjustment Out of the child's quantity, then an Adjustment In of the parent's quantity at the
    // price the parent went out at, under the next split number, both with the details "Undo of SPLITnnn" and the
    // pair's date; a refused Adjustment In reverses the Adjustment Out as in any pair. The pair is read and judged
    // again inside the posting lock. Busy state, connection, journal and messages as for ManualSplit. The result's
    // log row is the undo's when it was posted (codes, as Auto Split logs them). Never throws.
    SplitResult UndoSplit(qint64 pairNumber);

    // Called with every split-log row of an Auto Split run as soon as its pair is posted, so the window can insert it
    // at the top of its log at once.
    using LogRowSink = std::function<void(const LogRow&)>;
    // Auto Split over rows 1 to productCount of the product table: tops up every short child from its parent, stops
    // at the first failure. Never throws.
    AutoSplitResult AutoSplitRun(const std::vector<catalogue::ProductRow>& table, qint32 productCount,
                                 const LogRowSink& onLogRow = {});

    // What AutoSplitRun would split now, earlier rows' postings included (a child of two parents, chains), assuming
    // every posting is accepted; reads the stock levels once per code on a read-only connection and posts nothing,
    // takes no sequence number. Reports what the run would report (an overflow, an accounts error). Never throws.
    AutoSplitResult AutoSplitDryRun(const std::vector<catalogue::ProductRow>& table, qint32 productCount);

    // The same over the catalogue's rows 1 to ProductCount, without copying the table.
    AutoSplitResult AutoSplitRun(const catalogue::ProductCatalogue& products, const LogRowSink& onLogRow = {});
    AutoSplitResult AutoSplitDryRun(const catalogue::ProductCatalogue& products);

    // Finishes the split pairs that a program stopped between their postings: each Adjustment Out since the
    // company's checkpoint that stands without its Adjustment In or reversal is completed as the pair would have been,
    // from its journal record when there is one and from its postings and the cost rule otherwise, in the order of
    // the transaction numbers, under the posting lock; records of pairs that ended are closed. A dry run posts and
    // closes nothing and says what a run would do. When anything was found, the user is told in one message what and
    // what was done. Never throws.
    RecoveryResult RecoverInterruptedPairs(RecoveryMode mode);

    // The caller reads the product list again whenever a split finds a product changed since the list was read (the
    // main window does): the message then says so rather than ask the user to refresh it.
    void SetProductListReadAgainOnChange(bool readAgain) { m_listReadAgainOnChange = readAgain; }

    // Only for measuring what the journal costs: without it a pair cut short by a crash cannot be finished.
    void SetJournalEnabled(bool enabled) { m_journalEnabled = enabled; }

private:
    friend class ConnectionScope;
    friend class OperationFrame;

    enum class AutoMode { Run, DryRun };
    AutoSplitResult autoSplit(const catalogue::ProductRowTable& rows, qint64 rowsHeld, qint32 productCount,
                              AutoMode mode, const LogRowSink& onLogRow);
    // The steps of autoSplit inside its frame: the run lock and the connection, then the pass over the rows.
    void autoSplitRows(const catalogue::ProductRowTable& rows, qint32 lastRow, bool dryRun, const LogRowSink& onLogRow,
                       OperationFrame& frame, AutoSplitResult& result);
    class AutoRun;
    class PairBatch;
    class Recovery;
    void reportFailure(const QString& text);
    // The steps of ManualSplit inside its frame: the checks of the request before the lock, and the rest within it.
    std::optional<LogRow> manualSplit(const SplitRequest& request, OperationFrame& frame);
    std::optional<LogRow> manualSplitLocked(const SplitRequest& request, qint32 parentQty, OperationFrame& frame);
    // The steps of UndoSplit inside its frame; undone is the closing status text of an undo that was posted.
    std::optional<LogRow> undoSplit(qint64 pairNumber, OperationFrame& frame, QString& undone);
    // Once an operation's pairs have ended: the checkpoint of the postings moved on past every pair that has ended
    // since it, so a long session leaves the next recovery no more to read than what came after. Reads the postings
    // since the checkpoint and writes one small file, without waiting for the disk; an older checkpoint after a crash
    // only makes the next recovery read more. Nothing here can fail the operation.
    void moveCheckpointOn() noexcept;
    // The operation under way met a fault of the company data.
    void noteFault();
    // What a message about a product changed since the list was read tells the user to do.
    QString afterListChanged() const;
    // A message to the user; while messages are held, it waits until they are let go.
    void tell(const QString& title, const QString& text, addonlib::MessageIcon icon);

    // Holds the engine's messages while it lives (scopes nest): a message box left open while this program holds a
    // lock of the company would hold up every other program's postings, so the messages of a locked step go out
    // once the lock is let go. The protocol's messages only inform (OK), so nothing waits for their answer.
    class HeldMessages
    {
    public:
        explicit HeldMessages(SplitEngine& engine);
        ~HeldMessages();
        HeldMessages(const HeldMessages&) = delete;
        HeldMessages& operator=(const HeldMessages&) = delete;

    private:
        SplitEngine& m_engine;
    };
    struct HeldMessage
    {
        QString title;
        QString text;
        addonlib::MessageIcon icon;
    };

    // The work space of the open connection; throws accounts::AccountsError when none is open.
    accounts::WorkSpace& openWorkSpace() const;
    // The journal of the current company, opened on first use within an operation.
    accounts::SplitJournal& journal();
    void releaseJournal();
    // The parent as checkParentNow read it: a problem text when its split information no longer gives the child
    // (and, as sameFactor judges, the factor) the product list showed, and its last purchase price.
    struct ParentNow
    {
        std::optional<QString> problem;
        std::optional<double> lastPurchasePrice;
        // The split text as read and the field it was read from.
        QString splitTextField;
        QString splitText;
    };
    // The stock record field the split information is read from (option 2).
    QString splitInfoField() const;
    // Reads the parent's split information again. Throws accounts::AccountsError on a fault.
    ParentNow checkParentNow(const QString& parentCode, const QString& childCode,
                             const std::function<bool(const catalogue::SplitInfo& now)>& sameFactor);
    // The steps of PostSplitPair: the record in the journal before anything is posted (empty when the journal is
    // off; false when it could not be written), the pair as one posting on a connection that posts pairs, and the
    // two postings one after the other with the reversal.
    // key: the pair's name for a package that takes its reference (PairKey of the record).
    bool recordPair(const PairToPost& pair, bool deriveCost, std::optional<qint64>& recordId, QString& key);
    void closeRecord(const std::optional<qint64>& recordId);
    SplitOutcome postWholePair(const PairToPost& pair, bool deriveCost, const std::optional<qint64>& recordId,
                               const QString& key, const std::function<void()>& onOutPosted);
    SplitOutcome postHalvesInTurn(const PairToPost& pair, bool deriveCost, const std::optional<qint64>& recordId,
                                  const std::function<void()>& onOutPosted);
    // The pair as one posting (see postWholePair), with the package's reason for a refusal. Throws for a fault of the
    // accounts objects.
    struct PairAnswer
    {
        accounts::StockPairPost::Result result;
        QString refusal;
        QString reference; // the one the package took, where it took it
    };
    PairAnswer postPairAtOnce(const PairToPost& pair, bool deriveCost, const QString& key);
    // What the package's answer to a whole pair means: the record closed, the failure told, the outcome.
    SplitOutcome endWholePair(const PairToPost& pair, const PairAnswer& answer, const std::optional<qint64>& recordId,
                              const std::function<void()>& onOutPosted);
    // The pair's items, checks and reference as a package that posts pairs takes them. deriveCost: the engine works
    // the child's cost out from m_splitValue; costByPackage: the package does.
    void fillPair(accounts::PairFields& post, const PairToPost& pair, bool deriveCost, const QString& key,
                  bool costByPackage);
    // A posting of one half: a fault of the accounts objects counts as a refusal, with its reason, and is noted as a
    // fault of the operation.
    PostingAnswer postHalf(quint8 type, const QString& code, qint32 quantity, const QString& details, bool deriveCost,
                           std::optional<double> costPrice = std::nullopt);
    // Finishes the half pair the record describes (its record closed in the journal given, when it has one).
    RecoveredPair finishPair(const accounts::JournalRecord& record, accounts::SplitJournal* journal, RecoveryMode mode,
                             const QString& unknownChild);

    addonlib::CompanyContext& m_company;
    addonlib::Reporter& m_reporter;
    // The connection of the operation under way, while its ConnectionScope holds it open.
    accounts::Connection* m_connection = nullptr;
    qint32 m_splitNumber = 0;
    double m_splitValue = 0;
    int m_holdingMessages = 0;
    std::vector<HeldMessage> m_heldMessages;

    bool m_journalEnabled = true;
    bool m_listReadAgainOnChange = false;
    std::unique_ptr<accounts::SplitJournal> m_journal;
    QString m_journalPath;
    // The frame of the operation under way; none between operations.
    OperationFrame* m_operation = nullptr;
};

} // namespace split
