// The manual split: the Split button's work from the busy state to the closing status text.

#include "split/connection_scope.h"
#include "split/fault_text.h"
#include "split/operation_frame.h"
#include "split/pair_guard.h"
#include "split/split_engine.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_lock.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace split {

namespace {

// The parent's live stock level, rounded halves to even; a product the data no longer holds counts as 0. A failed
// read is not a level: it throws, and the split reports the fault instead of refusing as if nothing were in stock.
double ReadStockLevel(accounts::WorkSpace& workSpace, const QString& parentCode)
{
    double level = 0;
    const std::unique_ptr<accounts::StockRecord> record = workSpace.CreateStockRecord();
    record->SetValue(u"STOCK_CODE"_s, parentCode);
    if (record->Find(false))
        level = record->Value(u"QTY_IN_STOCK"_s).toDouble();
    // Kept as a double: a level beyond 32 bits still compares and shows correctly.
    return std::isfinite(level) ? std::nearbyint(level) : 0.0;
}

enum class Exactness { Exact, AllowBinaryError };

// A quantity that can be posted as it stands: a whole number from 1 to the largest 32-bit value. The child quantity
// is factor x entered quantity worked out in binary floating point, where 0.7 x 90 comes out a hair below 63, so
// there a value within a few units in the last place of a whole number counts as that number.
std::optional<qint32> PostableQuantity(double value, Exactness exactness)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::nearbyint(value);
    const double allowed = exactness == Exactness::Exact ? 0.0 : std::abs(whole) * 1e-12;
    if (std::abs(value - whole) > allowed)
        return std::nullopt;
    if (whole < 1 || whole > static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(whole);
}

constexpr double kLargestQuantity = std::numeric_limits<qint32>::max();

// What a quantity must be: the largest allowed is named only when the one given went past it, as that is the only
// time a user meets it.
QString WholeNumberRange(bool beyondTheLargest)
{
    if (!beyondTheLargest)
        return QCoreApplication::translate("split", "of at least 1");
    return QCoreApplication::translate("split", "of at least 1 and at most %1")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(std::numeric_limits<qint32>::max()));
}

// A quantity written with digits alone (blanks around it aside) that is larger than any quantity allowed.
bool DigitsBeyondTheLargest(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.isEmpty() ||
        !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    // More digits than the largest quantity has cannot fit; as many are compared as a number.
    return digits.size() > 10 || digits.toLongLong() > std::numeric_limits<qint32>::max();
}

} // namespace

SplitResult SplitEngine::ManualSplit(const SplitRequest& request, qint32 productCount)
{
    OperationFrame frame(*this, QCoreApplication::translate("split", "Splitting Products"));
    frame.showSteps(4);
    std::optional<LogRow> logRow;
    frame.run(texts::StockSplitFailed(), [&] { logRow = manualSplit(request, frame); });
    frame.finish(catalogue::CountText(productCount), OperationFrame::Then::NextProduct);
    return frame.result(std::move(logRow));
}

std::optional<LogRow> SplitEngine::manualSplit(const SplitRequest& request, OperationFrame& frame)
{
    ConnectionScope connection(*this);
    if (!connection.open(false, texts::StockSplitFailed())) {
        frame.end(SplitOutcome::ConnectFailed);
        return std::nullopt;
    }
    m_reporter.setWaiting(true);
    m_reporter.setProgressValue(1);

    if (!request.codes) {
        frame.fail(
            SplitOutcome::Error,
            texts::WithReason(
                texts::StockSplitFailed(),
                QCoreApplication::translate(
                    "split",
                    "The product list does not say which stock records \"%1\" stands for, so nothing was posted. "
                    "Refresh the product list (Menu, Refresh) and try again.")
                    .arg(request.productText)));
        return std::nullopt;
    }
    if (addonlib::IsSameStockCode(request.codes->parent, request.codes->child)) {
        frame.fail(SplitOutcome::Error,
                   texts::WithReason(
                       texts::StockSplitFailed(),
                       QCoreApplication::translate(
                           "split", "%1 is listed as splitting into itself, which would make stock out of nothing, "
                                    "so nothing was posted. Give it a split text that names another product, then "
                                    "refresh the product list.")
                           .arg(request.codes->parent)));
        return std::nullopt;
    }
    if (!request.quantity) {
        frame.refuse(
            SplitOutcome::InvalidQuantity,
            texts::WithReason(texts::InvalidQuantity(),
                              QCoreApplication::translate(
                                  "split", "The quantity to split must be a whole number %1, written with digits only.")
                                  .arg(WholeNumberRange(DigitsBeyondTheLargest(request.quantityText)))));
        return std::nullopt;
    }

    // From the stock check to the last posting no other program posts to this company: the level checked is the
    // level split, and the number taken is this pair's alone. What the user is told meanwhile is shown once the lock
    // is let go (the held messages outlive the lock).
    const HeldMessages held(*this);
    addonlib::CompanyLock posting(m_company, addonlib::CompanyLock::Kind::Posting);
    if (!posting.lock(kPostingLockWait)) {
        frame.refuse(SplitOutcome::Locked, texts::WithReason(texts::StockSplitFailed(), PostingLockedText(posting)));
        return std::nullopt;
    }
    return manualSplitLocked(request, *request.quantity, frame);
}

std::optional<LogRow> SplitEngine::manualSplitLocked(const SplitRequest& request, qint32 parentQty,
                                                     OperationFrame& frame)
{
    const QString& parentCode = request.codes->parent;
    const QString& childCode = request.codes->child;
    // A package that checks the parent's stock inside the pair's own posting, with the parent locked, is the one
    // check that also holds against other computers; reading the level here first would only cost a call.
    const bool packageChecksStock = m_connection != nullptr && m_connection->SdoChecksPairs();
    const double stockLevel = packageChecksStock ? parentQty : ReadStockLevel(openWorkSpace(), parentCode);
    m_reporter.setProgressValue(2);
    if (parentQty > stockLevel) {
        frame.refuse(SplitOutcome::NotEnoughStock,
                     QString(texts::NotEnoughStock() + texts::NewLine() + texts::NewLine() +
                             texts::CurrentStockLevel(parentCode, addonlib::NumberText(stockLevel))));
        return std::nullopt;
    }

    // The child quantity as the window shows it, and as it is posted.
    const double childValue = request.factor * parentQty;
    const QString childQtyText = addonlib::NumberText(childValue);
    const std::optional<qint32> childQty = PostableQuantity(childValue, Exactness::AllowBinaryError);
    if (!childQty) {
        frame.refuse(SplitOutcome::InvalidQuantity,
                     texts::WithReason(
                         texts::InvalidQuantity(),
                         QCoreApplication::translate(
                             "split", "Splitting %1 of %2 would create %3 of %4. The quantity created must be a whole "
                                      "number %5, so enter a quantity that gives one.")
                             .arg(request.quantityText.trimmed(), parentCode, childQtyText, childCode,
                                  WholeNumberRange(childValue > kLargestQuantity))));
        return std::nullopt;
    }

    // A package that checks the parent inside the pair's posting checks there that its split text still gives the
    // factor and child the product list read, and takes the reference there too: the split is then that one call.
    const bool checkedByPackage = packageChecksStock && !request.factorText.isEmpty();
    const bool referenceByPackage = checkedByPackage && m_connection->SdoTakesSplitNumbers();
    ParentNow parentNow;
    if (checkedByPackage) {
        parentNow.splitTextField = splitInfoField();
    } else {
        parentNow = checkParentNow(parentCode, childCode, [&](const catalogue::SplitInfo& now) {
            // The factor now must make the child quantity the window shows from the quantity entered, as the factor
            // it was worked out from did.
            return PostableQuantity(addonlib::Val(now.factorText) * parentQty, Exactness::AllowBinaryError) == childQty;
        });
    }
    if (parentNow.problem) {
        frame.refuse(SplitOutcome::StaleProduct, texts::WithReason(texts::StockSplitFailed(), *parentNow.problem));
        return std::nullopt;
    }
    if (QString problem; !referenceByPackage && TakeNextSplitNumber(&problem) == 0) {
        frame.refuse(SplitOutcome::NumberNotStored, texts::WithReason(texts::StockSplitFailed(), problem));
        return std::nullopt;
    }

    PairToPost pair;
    pair.parentCode = parentCode;
    pair.parentQty = parentQty;
    pair.outDetails = texts::SplitToCreate() + childQtyText + u' ' + childCode;
    pair.childCode = childCode;
    pair.childQty = *childQty;
    pair.inDetails = texts::CreatedBySplitting() + request.quantityText + u' ' + parentCode;
    pair.parentPrice = parentNow.lastPurchasePrice;
    pair.splitTextField = parentNow.splitTextField;
    pair.splitText = parentNow.splitText;
    if (checkedByPackage)
        pair.splitFactorText = request.factorText;
    pair.referenceByPackage = referenceByPackage;
    frame.end(PostSplitPair(pair, [this] { m_reporter.setProgressValue(3); }));
    // A package that posts pairs whole leaves no half pair for the recovery to look for, so the recovery's
    // checkpoint can wait for the recovery itself to move it on.
    if (m_connection == nullptr || !m_connection->SdoPostsPairs())
        moveCheckpointOn();
    if (frame.outcome() != SplitOutcome::Done)
        return std::nullopt;
    m_reporter.setProgressValue(4);
    return LogRow{request.quantityText, request.productText, childQtyText, request.childText};
}

} // namespace split
