// The manual split: the Split button's work from the busy state to the closing status text.

#include "split/connection_scope.h"
#include "split/fault_text.h"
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

std::optional<LogRow> SplitEngine::ManualSplit(const SplitTexts& shown, const catalogue::ProductRow& row,
                                               qint32 productCount)
{
    std::optional<LogRow> logRow;
    m_lastOutcome = SplitOutcome::Error;
    m_lastFaulted = false;

    m_reporter.SetBusy(true);
    m_reporter.showStatus(QCoreApplication::translate("split", "Splitting Products"));
    m_reporter.setProgressValue(0);
    m_reporter.setProgressMaximum(4);
    m_reporter.setProgressValue(1);
    m_reporter.refreshDisplay();

    const auto refuse = [this](SplitOutcome outcome, const QString& text) {
        m_lastOutcome = outcome;
        m_reporter.setProgressValue(0);
        m_reporter.setWaiting(false);
        tell(texts::ErrorTitle(), text, addonlib::MessageIcon::Exclamation);
    };

    try {
        ConnectionScope connection(*this);
        if (!connection.open(false, texts::StockSplitFailed())) {
            m_lastOutcome = SplitOutcome::ConnectFailed;
        } else {
            m_reporter.setWaiting(true);
            m_reporter.setProgressValue(1);

            // The codes of the row chosen, never ones cut back out of the texts shown: a code holding " - " would
            // be cut short there and could name another record.
            const std::optional<catalogue::RowCodes> codes = catalogue::CodesOfRow(row);
            const QString parentCode = codes ? codes->parent : QString();
            const QString childCode = codes ? codes->child : QString();
            // Only digits make a quantity: "12abc" or "1e2" read by the leading-number rule would split a number
            // the user never wrote.
            const std::optional<qint32> parentQty = addonlib::QuantityToSplit(shown.txtQty);
            if (!codes) {
                m_lastOutcome = SplitOutcome::Error;
                reportFailure(texts::WithReason(
                    texts::StockSplitFailed(),
                    QCoreApplication::translate(
                        "split",
                        "The product list does not say which stock records \"%1\" stands for, so nothing was posted. "
                        "Refresh the product list (Menu, Refresh) and try again.")
                        .arg(shown.txtProd)));
            } else if (addonlib::IsSameStockCode(parentCode, childCode)) {
                m_lastOutcome = SplitOutcome::Error;
                reportFailure(texts::WithReason(
                    texts::StockSplitFailed(),
                    QCoreApplication::translate(
                        "split",
                        "%1 is listed as splitting into itself, which would make stock out of nothing, so nothing was "
                        "posted. Give it a split text that names another product, then refresh the product list.")
                        .arg(parentCode)));
            } else if (!parentQty) {
                refuse(SplitOutcome::InvalidQuantity,
                       texts::WithReason(texts::InvalidQuantity(),
                                         QCoreApplication::translate(
                                             "split",
                                             "The quantity to split must be a whole number %1, written with digits "
                                             "only.")
                                             .arg(WholeNumberRange(DigitsBeyondTheLargest(shown.txtQty)))));
            } else {
                // From the stock check to the last posting no other program posts to this company: the level
                // checked is the level split, and the number taken is this pair's alone. What the user is told
                // meanwhile is shown once the lock is let go (the held messages outlive the lock).
                const HeldMessages held(*this);
                addonlib::CompanyLock posting(m_company, addonlib::CompanyLock::Kind::Posting);
                if (!posting.lock(kPostingLockWait)) {
                    refuse(SplitOutcome::Locked,
                           texts::WithReason(texts::StockSplitFailed(), PostingLockedText(posting)));
                } else {
                    const double stockLevel = ReadStockLevel(openWorkSpace(), parentCode);
                    m_reporter.setProgressValue(2);
                    const std::optional<qint32> childQty =
                        PostableQuantity(addonlib::Val(shown.lblQty), Exactness::AllowBinaryError);
                    if (*parentQty > stockLevel) {
                        refuse(SplitOutcome::NotEnoughStock,
                               QString(texts::NotEnoughStock() + texts::NewLine() + texts::NewLine() +
                                       texts::CurrentStockLevel(parentCode, addonlib::NumberText(stockLevel))));
                    } else if (!childQty) {
                        refuse(SplitOutcome::InvalidQuantity,
                               texts::WithReason(
                                   texts::InvalidQuantity(),
                                   QCoreApplication::translate(
                                       "split",
                                       "Splitting %1 of %2 would create %3 of %4. The quantity created must be a whole "
                                       "number %5, so enter a quantity that gives one.")
                                       .arg(shown.txtQty.trimmed(), parentCode, shown.lblQty, childCode,
                                            WholeNumberRange(addonlib::Val(shown.lblQty) > kLargestQuantity))));
                    } else if (const std::optional<QString> stale =
                                   checkParentNow(parentCode, childCode, [&](const catalogue::SplitInfo& now) {
                                       // The factor now must make the child quantity the window shows from the
                                       // quantity entered, as the factor it was worked out from did.
                                       return PostableQuantity(addonlib::Val(now.factorText) * *parentQty,
                                                               Exactness::AllowBinaryError) == childQty;
                                   })) {
                        refuse(SplitOutcome::StaleProduct, texts::WithReason(texts::StockSplitFailed(), *stale));
                    } else if (TakeNextSplitNumber() == 0) {
                        refuse(SplitOutcome::NumberNotStored,
                               texts::WithReason(texts::StockSplitFailed(), m_numberProblem));
                    } else {
                        m_lastOutcome = PostSplitPair(
                            parentCode, *parentQty, QString(texts::SplitToCreate() + shown.lblQty + u' ' + childCode),
                            childCode, *childQty,
                            QString(texts::CreatedBySplitting() + shown.txtQty + u' ' + parentCode),
                            [this] { m_reporter.setProgressValue(3); });
                        if (m_lastOutcome == SplitOutcome::Done) {
                            m_reporter.setProgressValue(4);
                            logRow = LogRow{shown.txtQty, shown.txtProd, shown.lblQty, shown.lblProd};
                        }
                    }
                }
            }
            connection.close();
        }
    } catch (...) {
        m_lastOutcome = SplitOutcome::Error;
        m_lastFaulted = true;
        logRow.reset();
        reportFailure(texts::WithReason(texts::StockSplitFailed(), CurrentFaultText()));
    }

    releaseJournal();
    m_reporter.setProgressValue(0);
    m_reporter.showStatus(catalogue::CountText(productCount));
    m_reporter.SetBusy(false);
    m_reporter.setWaiting(false);
    m_reporter.readyForNextProduct();
    return logRow;
}

} // namespace split
