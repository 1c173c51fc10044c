// The undo of a split: the opposite pair, posted with the protocol, journal and messages of any split.

#include "split/connection_scope.h"
#include "split/fault_text.h"
#include "split/operation_frame.h"
#include "split/pair_guard.h"
#include "split/split_engine.h"
#include "split/split_history.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_lock.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace split {

namespace {

// A quantity of the pair as it can be posted again: a whole number from 1 to the largest 32-bit value.
std::optional<qint32> WholeQuantity(double value)
{
    // The range test has to come before the cast, because converting a double that does not fit a
    // qint32 is undefined in C++. So 12.0 gives 12, while 2.5 fails the floor test and 0 or a
    // negative value fails the lower bound.
    if (!std::isfinite(value) || value != std::floor(value) || value < 1 ||
        value > static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(value);
}

// Stock level and price as the accounts data holds them when the undo is planned, not as they were
// at the split. UndoSplit has the posting lock by then.
struct ProductNow
{
    double inStock = 0;
    double lastPurchasePrice = 0;
};

// Searches with a fresh record, so no position carries over between the parent's look-up and the
// child's. Empty means the code was not found; an exception passes through to the catch in
// UndoSplit.
std::optional<ProductNow> ReadProduct(accounts::WorkSpace& workSpace, const QString& code)
{
    const std::unique_ptr<accounts::StockRecord> record = workSpace.CreateStockRecord();
    record->SetValue(u"STOCK_CODE"_s, code);
    if (!record->Find(false))
        return std::nullopt;
    return ProductNow{record->Value(u"QTY_IN_STOCK"_s).toDouble(), record->Value(u"LAST_PURCHASE_PRICE"_s).toDouble()};
}

// Why the pair cannot be undone as it stands, or empty when it can.
std::optional<QString> WhyNotUndoable(const FoundPair& found, qint64 pairNumber)
{
    if (!found.pair)
        return QCoreApplication::translate("split", "The accounts data holds no split pair %1, so nothing was posted.")
            .arg(pairNumber);
    const HistoryPair& pair = *found.pair;
    const QString name = PairName(pair);
    switch (pair.state) {
    case PairState::Reversed:
        return QCoreApplication::translate(
                   "split",
                   "%1 was reversed when it was posted: its Adjustment In was refused and the Adjustment Out put back, "
                   "so there is nothing to undo. Nothing was posted.")
            .arg(name);
    case PairState::Interrupted:
        return QCoreApplication::translate(
                   "split",
                   "%1 was cut short before its Adjustment In was posted. It is finished at the next start of the "
                   "program (or by stocksplit-cli recover); undo it once it is done. Nothing was posted.")
            .arg(name);
    case PairState::Undone:
        return QCoreApplication::translate("split", "%1 has already been undone by pair %2. Nothing was posted.")
            .arg(name)
            .arg(pair.undoneBy.value_or(0));
    case PairState::Done:
        break;
    }
    // A later pair of the same reference and date is no obstacle: the undo's details name the pair by its number.
    return std::nullopt;
}

// What the undo posts, or why it posts nothing.
struct UndoPlan
{
    // Read by the caller only when refusal has a text; a plan that can go ahead leaves it at Done
    // before anything is posted.
    SplitOutcome outcome = SplitOutcome::Done;
    QString refusal; // the message; empty when the undo can go ahead
    // Quantities are named from the undo's side: a split of 1 case into 12 bottles gives outQty 12
    // for the child and inQty 1 for the parent.
    qint32 outQty = 0;
    qint32 inQty = 0;
    double parentCost = 0;
};

UndoPlan Refusal(SplitOutcome outcome, const QString& text)
{
    UndoPlan plan;
    plan.outcome = outcome;
    plan.refusal = text;
    return plan;
}

UndoPlan PlanUndo(accounts::WorkSpace& workSpace, bool allowsNegativeStock, const FoundPair& found, qint64 pairNumber)
{
    if (const std::optional<QString> why = WhyNotUndoable(found, pairNumber))
        return Refusal(SplitOutcome::NotUndoable, texts::WithReason(texts::UndoRefused(), *why));
    const HistoryPair& pair = *found.pair;
    const std::optional<ProductNow> parent = ReadProduct(workSpace, pair.parent);
    const std::optional<ProductNow> child = ReadProduct(workSpace, pair.child);
    if (!parent || !child) {
        return Refusal(SplitOutcome::NotUndoable,
                       texts::WithReason(
                           texts::UndoRefused(),
                           QCoreApplication::translate(
                               "split", "The product %1 of %2 is no longer in the accounts data, so the split cannot "
                                        "be taken back. Nothing was posted.")
                               .arg(parent ? pair.child : pair.parent, PairName(pair))));
    }
    const std::optional<qint32> outQty = WholeQuantity(pair.childQty.value_or(0));
    const std::optional<qint32> inQty = WholeQuantity(pair.parentQty);
    if (!outQty || !inQty) {
        return Refusal(
            SplitOutcome::NotUndoable,
            texts::WithReason(texts::UndoRefused(),
                              QCoreApplication::translate(
                                  "split", "The quantities of %1 are not whole numbers that can be posted again, so it "
                                           "cannot be undone. Nothing was posted.")
                                  .arg(PairName(pair))));
    }
    if (!allowsNegativeStock && child->inStock < *outQty) {
        // The message of a split that lacks the stock, about the product that would go short.
        return Refusal(SplitOutcome::NotEnoughStock,
                       QString(texts::NotEnoughStock() + texts::NewLine() + texts::NewLine() +
                               texts::CurrentStockLevel(pair.child, addonlib::NumberText(child->inStock))));
    }
    UndoPlan plan;
    plan.outQty = *outQty;
    plan.inQty = *inQty;
    // The parent comes back at the price it went out at; an Adjustment Out of an older version recorded none, and
    // then the parent's own price now is the nearest to it.
    plan.parentCost = pair.parentCost.value_or(parent->lastPurchasePrice);
    return plan;
}

} // namespace

SplitResult SplitEngine::UndoSplit(qint64 pairNumber)
{
    OperationFrame frame(*this, QCoreApplication::translate("split", "Undoing Split"));
    frame.showSteps(4);
    std::optional<LogRow> logRow;
    QString undone;
    frame.run(texts::StockSplitFailed(), [&] { logRow = undoSplit(pairNumber, frame, undone); });
    frame.finish(undone, OperationFrame::Then::Stay);
    return frame.result(std::move(logRow));
}

std::optional<LogRow> SplitEngine::undoSplit(qint64 pairNumber, OperationFrame& frame, QString& undone)
{
    ConnectionScope connection(*this);
    if (!connection.open(false, texts::StockSplitFailed())) {
        frame.end(SplitOutcome::ConnectFailed);
        return std::nullopt;
    }
    m_reporter.setWaiting(true);
    accounts::WorkSpace& workSpace = openWorkSpace();
    // From reading the pair to its last posting no other program posts to this company: the pair judged is the pair
    // taken back, and no second undo of it can slip in between.
    const HeldMessages held(*this);
    addonlib::CompanyLock posting(m_company, addonlib::CompanyLock::Kind::Posting);
    if (!posting.lock(kPostingLockWait)) {
        frame.refuse(SplitOutcome::Locked, texts::WithReason(texts::StockSplitFailed(), PostingLockedText(posting)));
        return std::nullopt;
    }

    FoundPair found;
    {
        SplitHistory history(workSpace.CreateStockTran());
        found = FindPair(history, pairNumber);
    }
    m_reporter.setProgressValue(2);
    const UndoPlan plan = PlanUndo(workSpace, m_connection->SdoAllowsNegativeStock(), found, pairNumber);
    if (!plan.refusal.isEmpty()) {
        frame.refuse(plan.outcome, plan.refusal);
        return std::nullopt;
    }
    if (QString problem; TakeNextSplitNumber(&problem) == 0) {
        frame.refuse(SplitOutcome::NumberNotStored, texts::WithReason(texts::StockSplitFailed(), problem));
        return std::nullopt;
    }

    const HistoryPair& pair = *found.pair;
    const QString details = UndoDetails(pair.reference, pair.date, pair.pair);
    PairToPost undo;
    undo.parentCode = pair.child;
    undo.parentQty = plan.outQty;
    undo.outDetails = details;
    undo.childCode = pair.parent;
    undo.childQty = plan.inQty;
    undo.inDetails = details;
    undo.inCostPrice = plan.parentCost;
    frame.end(PostSplitPair(undo, [this] { m_reporter.setProgressValue(3); }));
    moveCheckpointOn();
    if (frame.outcome() != SplitOutcome::Done)
        return std::nullopt;
    m_reporter.setProgressValue(4);
    undone = QCoreApplication::translate("split", "%1 was undone by SPLIT%2")
                 .arg(pair.reference, addonlib::FormatFixedWidth(m_splitNumber, 3));
    return LogRow{addonlib::NumberText(plan.outQty), pair.child, addonlib::NumberText(plan.inQty), pair.parent};
}

} // namespace split
