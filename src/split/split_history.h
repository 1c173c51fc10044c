#pragma once

// The split history: the split pairs the add-on posted, read back from the stock postings of the accounts data
// through their record object (StockTran), newest first. Nothing of it is kept anywhere else: the postings are the
// record of what was split, whichever program posted them.
//
// A pair is an Adjustment Out with the details "Split to create ..." (or "Undo of SPLITnnn ...") and a "SPLITnnn"
// reference, and the Adjustment Ins under the same reference that follow it up to the next such Adjustment Out: the
// child's ("Created by Splitting ...", or the undo's own details) and the reversal ("Reverse previous AO due to AI
// failing"). Other programs' postings may come between. References come round again after 999 pairs, so a pair is
// named by the transaction number of its Adjustment Out.

#include "accounts/object_model.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace addonlib {
struct CompanyContext;
class Reporter;
} // namespace addonlib

namespace split {

enum class PairState {
    Done,        // the Adjustment Out and the child's Adjustment In
    Reversed,    // the Adjustment In failed and the Adjustment Out was reversed
    Interrupted, // the Adjustment Out alone: a pair cut short, which the split journal's recovery finishes
    Undone       // done, and taken back since by an undo pair
};

// "done", "reversed", "interrupted", "undone".
QString PairStateName(PairState state);

// One posting as the accounts data holds it.
struct PairPosting
{
    qint64 tranNumber = 0;
    quint8 type = 0; // 1 Adjustment In, 2 Adjustment Out
    QString stockCode;
    QDate date;
    double quantity = 0;
    std::optional<double> costPrice;
    QString reference;
    QString details;
};

struct HistoryPair
{
    qint64 pair = 0; // the transaction number of the Adjustment Out
    QString reference;
    QDate date; // the Adjustment Out's
    QString parent;
    double parentQty = 0;
    // The price the parent went out at, as the accounts data recorded it with the Adjustment Out; empty in postings
    // made before it did.
    std::optional<double> parentCost;
    // The child's Adjustment In: its code, quantity and cost price; all empty when there is none.
    QString child;
    std::optional<double> childQty;
    std::optional<double> costPrice;
    PairState state = PairState::Interrupted;
    std::optional<qint64> undoneBy; // the pair number of the undo that took it back
    QString undoneByReference;      // and its reference
    // An undo pair names the pair it takes back by its reference and date, as its details say.
    QString undoesReference;
    QDate undoesDate;
    qint64 undoesPair = 0; // and by its number (0 in undos of earlier versions, which named none)
    // The pair's own postings in posting order: the Adjustment Out, then its Adjustment Ins.
    std::vector<PairPosting> postings;

    bool hasChild() const { return childQty.has_value(); }
    bool isUndo() const { return !undoesReference.isEmpty(); }
};

// The date as the accounts package writes it: "18/12/2026".
QString AccountsDateText(const QDate& date);
// The date as the listings write it: "2026-12-18".
QString IsoDateText(const QDate& date);
// The beginning of an undo's details.
const QString& UndoPrefix();
// The details of both postings of an undo: "Undo of SPLIT042 18/12/2026 pair 1234".
QString UndoDetails(const QString& reference, const QDate& date, qint64 pairNumber);
// The reference, date and (when it names one) pair number that the details of an undo name; false for other details.
bool ParseUndoDetails(const QString& details, QString& reference, QDate& date, qint64* pairNumber = nullptr);
// The Adjustment Out that begins a pair, and an Adjustment In of the kinds a pair holds; any other posting under a
// split reference is not the add-on's.
bool IsPairOut(const PairPosting& posting);
bool IsPairIn(const PairPosting& posting);
// "SPLIT042 of 18/12/2026 (pair 17)": a pair as messages name it.
QString PairName(const HistoryPair& pair);

// The fields of a record object that a posting is read from, looked up once for a walk over many postings.
struct PostingFields
{
    explicit PostingFields(accounts::StockTran& tran);
    // The posting the record object is on. A walk that skips most postings by their reference reads it first
    // itself, and leaves it out here.
    PairPosting Read(bool withReference = true) const;

    accounts::Field& tranNumber;
    accounts::Field& stockCode;
    accounts::Field& type;
    accounts::Field& date;
    accounts::Field& quantity;
    accounts::Field& costPrice;
    accounts::Field& reference;
    accounts::Field& details;
};

// Reads the pairs from the newest back to the oldest, a few postings at a time, so a window shows the first page of
// a long history at once and reads on as it is scrolled. The record object is its own and holds no read snapshot
// between calls. Which pair an undo took back is decided as the postings were made: an undo takes back the newest
// pair before it with the reference and date its details name that was done and not yet taken back.
class SplitHistory
{
public:
    explicit SplitHistory(std::unique_ptr<accounts::StockTran> tran);
    // The pairs among the postings given, newest first (as FilteredPostings gathers them).
    SplitHistory(std::unique_ptr<accounts::StockTran> tran, std::vector<PairPosting> postings);
    ~SplitHistory();
    SplitHistory(const SplitHistory&) = delete;
    SplitHistory& operator=(const SplitHistory&) = delete;

    // The next pair, older than every pair read before; empty once the oldest has been read. Throws
    // accounts::AccountsError when the postings cannot be read.
    std::optional<HistoryPair> Next();
    bool AtEnd() const { return m_atEnd; }

private:
    HistoryPair makePair(PairPosting out, std::vector<PairPosting> ins);

    std::unique_ptr<accounts::StockTran> m_tran;
    const PostingFields m_fields;
    bool m_started = false;
    bool m_atEnd = false;
    bool m_fromGiven = false;
    // Reading ends at the first pair of a day before this one (a history filtered by day).
    QDate m_before;
    friend std::unique_ptr<SplitHistory> OpenFilteredSplitHistory(addonlib::CompanyContext& company,
                                                                  addonlib::Reporter& reporter,
                                                                  const struct HistoryFilter& filter);
    std::vector<PairPosting> m_given;
    size_t m_nextGiven = 0;
    // Adjustment Ins of the pairs' kind read since (newer than) the last Adjustment Out of their reference, newest
    // first, by reference in capitals.
    QHash<QString, std::vector<PairPosting>> m_pendingIns;
    // The undo pairs read that have not yet met the pair they take back, newest last, by that pair's reference and
    // date: the next done pair of that reference and date takes the last of them.
    QHash<qint64, std::vector<std::pair<qint64, QString>>> m_pendingUndos;
    // The undo pairs that name the pair they take back by its number, by that number.
    QHash<qint64, std::pair<qint64, QString>> m_pendingUndosByPair;
};

// Opens the company's accounts data for reading, as long as it takes to create the postings' record object, and
// returns the history over it; the record object keeps its own hold on the company data, so the reader reads on
// afterwards. Empty when the data could not be opened (the reporter has said why). Throws accounts::AccountsError for a
// fault of the accounts objects.
std::unique_ptr<SplitHistory> OpenSplitHistory(addonlib::CompanyContext& company, addonlib::Reporter& reporter);

// What `stocksplit-cli history` lists: each criterion given must hold.
struct HistoryFilter
{
    QString reference; // the pair's reference, letter case ignored
    QString product;   // the parent's or the child's code, letter case ignored
    QDate since;       // pairs of that day or later

    bool Matches(const HistoryPair& pair) const;
};

// The history window's filter: the text (blanks around it and letter case ignored) is part of the pair's reference,
// of its parent's code or of its child's code; an empty text matches every pair.
bool PairMatchesText(const HistoryPair& pair, const QString& text);

// A pair looked for by its number, with what an undo of it must know of the pairs after it.
struct FoundPair
{
    std::optional<HistoryPair> pair;
    // The nearest later pair of the same reference and date that is done (references come round again after 999
    // pairs): the details of an undo could not tell the two apart, so only that one can be undone.
    std::optional<qint64> laterTwin;
};
// The history of the pairs a filter asks for, read through the postings' indexes rather than from every posting: by
// reference, the reference's postings and the undos whose details name it; by product, the product's postings and
// the other half of each of its pairs (undos among them). By day alone, the newest postings back to the first pair of
// an earlier day (pairs are posted in the order of their days). A reference that is no split reference, or a blank
// code, finds no pairs. Empty when the data could not be opened (the reporter has said why), or when the filter asks
// for nothing (then every pair is read). The caller still applies the filter.
// Throws accounts::AccountsError for a fault of the accounts objects.
std::unique_ptr<SplitHistory> OpenFilteredSplitHistory(addonlib::CompanyContext& company, addonlib::Reporter& reporter,
                                                       const HistoryFilter& filter);

// Reads back to the pair; empty pair when the history holds none of that number.
FoundPair FindPair(SplitHistory& history, qint64 pairNumber);

// The pairs that carry the reference (letter case ignored), newest first; reads the whole history.
std::vector<HistoryPair> PairsWithReference(SplitHistory& history, const QString& reference);

// True for a text that is a split reference: "SPLIT" and three digits, letter case ignored.
bool IsSplitReference(const QString& text);

// The confirmation an undo asks for: "Undo Split", and a question that names the pair and what will be posted.
QString UndoConfirmationTitle();
QString UndoConfirmationText(const HistoryPair& pair);

} // namespace split
