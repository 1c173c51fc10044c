// The stock adjustment posting and the split-pair protocol built on it.

#include "split/fault_points.h"
#include "split/fault_text.h"
#include "split/pair_guard.h"
#include "split/split_engine.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "accounts/stock_schema.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVariant>

#include <memory>

using namespace Qt::StringLiterals;

namespace split {

bool SplitEngine::PostStockAdjustment(quint8 type, const QString& stockCode, qint32 quantity, const QString& details,
                                      bool deriveCost, std::optional<double> costPrice)
{
    m_lastRefusal.clear();
    if (type != kAdjustmentIn && type != kAdjustmentOut)
        return false;
    if (costPrice)
        deriveCost = false;
    // A unit cost shared out over no units has no value; posting it would put an infinity into the child's cost.
    if (type == kAdjustmentIn && deriveCost && quantity == 0)
        return false;

    if (m_connection == nullptr) {
        throw accounts::AccountsError(
            accounts::AccountsError::Kind::Usage,
            QCoreApplication::translate("split", "The accounts data is not open, so no stock adjustment of %1 could be "
                                                 "posted. Open the company data and try again.")
                .arg(stockCode));
    }

    // Fresh objects per posting: the record's current position and the posting's items never carry over.
    accounts::WorkSpace& workSpace = m_connection->workSpace();
    const std::unique_ptr<accounts::StockRecord> record = workSpace.CreateStockRecord();
    const std::unique_ptr<accounts::StockPost> post = workSpace.CreateStockPost();

    // Both fields asked for before the look-up, so the row it finds carries them and reading them searches no more.
    accounts::Field& code = record->Fields(u"STOCK_CODE"_s);
    accounts::Field& price = record->Fields(u"LAST_PURCHASE_PRICE"_s);
    code.SetValue(stockCode);
    if (!record->Find(false)) {
        m_lastRefusal =
            QCoreApplication::translate("split", "The stock code %1 is not in the accounts data.").arg(stockCode);
        return false;
    }

    const double lastPurchasePrice = price.Value().toDouble();
    // Set before the posting is sent, so it holds even when the package refuses it: the Adjustment In that follows
    // reads it only after an accepted Adjustment Out.
    if (type == kAdjustmentOut)
        m_splitValue = lastPurchasePrice * quantity;

    // The code as the record holds it, which may differ in letter case from the text it was found with.
    const QString storedCode = code.Value().toString();
    post->Header().SetValue(u"STOCK_CODE"_s, storedCode);

    accounts::FieldSet& item = post->Items().Add();
    item.SetValue(u"STOCK_CODE"_s, storedCode);
    item.SetValue(u"DATE"_s, QDateTime::currentDateTime());
    item.SetValue(u"TYPE"_s, QVariant::fromValue<quint8>(type));
    item.SetValue(u"QUANTITY"_s, static_cast<double>(quantity));
    item.SetValue(u"REFERENCE"_s, QString(u"SPLIT"_s + addonlib::FormatFixedWidth(m_splitNumber, 3)));
    // The package keeps 60 characters of details; a longer text (long codes and quantities) must not turn a sound
    // split into a refused one, so it keeps what fits.
    item.SetValue(u"DETAILS"_s, addonlib::LeftCharacters(details, accounts::kDetailsLength));
    if (type == kAdjustmentIn) {
        // The derived cost goes through the package's own price text so it carries the company's price decimals.
        const double posted =
            costPrice    ? *costPrice
            : deriveCost ? addonlib::Val(m_connection->SdoPriceText(m_splitValue / static_cast<double>(quantity)))
                         : lastPurchasePrice;
        item.SetValue(u"COST_PRICE"_s, posted);
    }
    const bool accepted = post->Update();
    if (!accepted)
        m_lastRefusal = post->LastError();
    return accepted;
}

accounts::StockPairPost::Result SplitEngine::PostPairAtOnce(const QString& parentCode, qint32 parentQty,
                                                            const QString& outDetails, const QString& childCode,
                                                            qint32 childQty, const QString& inDetails, bool deriveCost,
                                                            std::optional<double> inCostPrice)
{
    m_lastRefusal.clear();
    accounts::WorkSpace& workSpace = openWorkSpace();
    // The parent's price as the posting lock's check read it, else read now: the child's derived cost is its share.
    std::optional<double> parentPrice;
    if (m_checkedParent.compare(parentCode, Qt::CaseInsensitive) == 0)
        parentPrice = m_checkedParentPrice;
    if (!parentPrice) {
        const std::unique_ptr<accounts::StockRecord> record = workSpace.CreateStockRecord();
        accounts::Field& price = record->Fields(u"LAST_PURCHASE_PRICE"_s);
        record->SetValue(u"STOCK_CODE"_s, parentCode);
        if (!record->Find(false)) {
            m_lastRefusal =
                QCoreApplication::translate("split", "The stock code %1 is not in the accounts data.").arg(parentCode);
            return accounts::StockPairPost::Result::Refused;
        }
        parentPrice = price.Value().toDouble();
    }
    m_splitValue = *parentPrice * parentQty;

    const std::unique_ptr<accounts::StockPairPost> pair = workSpace.CreateStockPairPost();
    const QString reference = u"SPLIT"_s + addonlib::FormatFixedWidth(m_splitNumber, 3);
    const QDateTime now = QDateTime::currentDateTime();
    const auto fill = [&](accounts::FieldSet& item, const QString& code, qint32 quantity, const QString& details) {
        item.SetValue(u"STOCK_CODE"_s, code);
        item.SetValue(u"DATE"_s, now);
        item.SetValue(u"QUANTITY"_s, static_cast<double>(quantity));
        item.SetValue(u"REFERENCE"_s, reference);
        item.SetValue(u"DETAILS"_s, addonlib::LeftCharacters(details, accounts::kDetailsLength));
    };
    fill(pair->AdjustmentOut(), parentCode, parentQty, outDetails);
    accounts::FieldSet& in = pair->AdjustmentIn();
    fill(in, childCode, childQty, inDetails);
    if (inCostPrice)
        in.SetValue(u"COST_PRICE"_s, *inCostPrice);
    else if (deriveCost && childQty != 0)
        in.SetValue(u"COST_PRICE"_s,
                    addonlib::Val(m_connection->SdoPriceText(m_splitValue / static_cast<double>(childQty))));
    pair->SetReversalDetails(texts::ReverseDetails());
    const accounts::StockPairPost::Result result = pair->Update();
    m_lastRefusal = pair->LastError();
    return result;
}

SplitOutcome SplitEngine::PostSplitPair(const QString& parentCode, qint32 parentQty, const QString& outDetails,
                                        const QString& childCode, qint32 childQty, const QString& inDetails,
                                        const std::function<void()>& onOutPosted, std::optional<double> inCostPrice)
{
    // A fault of the accounts objects counts as a failed posting; its reason is added to the message, so the user
    // learns both which half failed and why.
    const auto post = [this](quint8 type, const QString& code, qint32 quantity, const QString& details, bool deriveCost,
                             QString& fault, std::optional<double> costPrice = std::nullopt) {
        try {
            const bool accepted = PostStockAdjustment(type, code, quantity, details, deriveCost, costPrice);
            // A refusal carries the package's reason, which tells the user what to put right.
            if (!accepted)
                fault = m_lastRefusal;
            return accepted;
        } catch (...) {
            fault = CurrentFaultText();
            m_lastFaulted = true;
            return false;
        }
    };

    const bool deriveCost = !inCostPrice && addonlib::IsSet(m_company.OptionValues[addonlib::Option::CalculateCost]);

    // The record goes to the disk before the Adjustment Out can: whatever stops the program from here on, the next
    // start finds the pair and finishes it.
    std::optional<qint64> recordId;
    if (m_journalEnabled) {
        try {
            const std::optional<double> parentPrice =
                m_checkedParent.compare(parentCode, Qt::CaseInsensitive) == 0 ? m_checkedParentPrice : std::nullopt;
            recordId = journal().Add(PairRecord(m_splitNumber, parentCode, parentQty, outDetails, childCode, childQty,
                                                inDetails, deriveCost, parentPrice, m_company.UserName, inCostPrice));
        } catch (...) {
            reportFailure(texts::WithReason(
                texts::StockSplitFailed(),
                QCoreApplication::translate(
                    "split", "The split could not be recorded before its postings, so nothing was posted. %1")
                    .arg(CurrentFaultText())));
            m_lastFaulted = true;
            return SplitOutcome::Error;
        }
    }
    // A record left open is found complete by the recovery; failing to close it must not fail a split that was made.
    const auto closeRecord = [this, &recordId] {
        if (!recordId)
            return;
        try {
            journal().Close(*recordId);
        } catch (...) {
        }
    };
    FaultPoint("after-journal");

    if (m_connection != nullptr && m_connection->SdoPostsPairs()) {
        // The package posts the pair whole, its reversal included, or not at all: no half pair can be left in it.
        std::optional<accounts::StockPairPost::Result> result;
        QString pairFault;
        try {
            result = PostPairAtOnce(parentCode, parentQty, outDetails, childCode, childQty, inDetails, deriveCost,
                                    inCostPrice);
        } catch (...) {
            pairFault = CurrentFaultText();
            m_lastFaulted = true;
        }
        if (!result) {
            // Whether the package took the pair only the accounts data can tell: the record stays for the recovery.
            reportFailure(texts::WithReason(texts::AdjustmentOutFailed(), pairFault));
            return SplitOutcome::AdjustmentOutFailed;
        }
        if (*result == accounts::StockPairPost::Result::Refused) {
            closeRecord();
            reportFailure(texts::WithReason(texts::AdjustmentOutFailed(), m_lastRefusal));
            return SplitOutcome::AdjustmentOutFailed;
        }
        if (onOutPosted)
            onOutPosted();
        if (*result == accounts::StockPairPost::Result::Reversed) {
            closeRecord();
            reportFailure(texts::WithReason(texts::AdjustmentInFailed(), m_lastRefusal));
            return SplitOutcome::AdjustmentInFailed;
        }
        FaultPoint("after-ai");
        closeRecord();
        return SplitOutcome::Done;
    }

    QString outFault;
    bool outThrew = false;
    bool outPosted = false;
    try {
        outPosted = PostStockAdjustment(kAdjustmentOut, parentCode, parentQty, outDetails, false);
        if (!outPosted)
            outFault = m_lastRefusal;
    } catch (...) {
        outFault = CurrentFaultText();
        outThrew = true;
        m_lastFaulted = true;
    }
    if (!outPosted) {
        // A refusal posted nothing. A fault may have struck after the package took the posting, which only the
        // accounts data can tell: the record stays for the recovery to look.
        if (!outThrew)
            closeRecord();
        reportFailure(texts::WithReason(texts::AdjustmentOutFailed(), outFault));
        return SplitOutcome::AdjustmentOutFailed;
    }
    FaultPoint("after-ao");

    if (onOutPosted)
        onOutPosted();

    QString inFault;
    if (post(kAdjustmentIn, childCode, childQty, inDetails, deriveCost, inFault, inCostPrice)) {
        FaultPoint("after-ai");
        closeRecord();
        return SplitOutcome::Done;
    }
    FaultPoint("after-refused-ai");
    // From here on the pair can only end in the reversal, also when a crash leaves it to the recovery.
    if (recordId) {
        try {
            journal().MarkInRefused(*recordId);
        } catch (...) {
        }
    }

    // The parent stock is out; put it back under the same reference so the pair reads as one event.
    QString reverseFault;
    if (post(kAdjustmentIn, parentCode, parentQty, texts::ReverseDetails(), false, reverseFault)) {
        closeRecord();
        // The headline says only what failed; the user must also know that the stock taken out is back.
        const QString putBack =
            QCoreApplication::translate("split", "The Adjustment Out of %1 %2 was reversed, so the stock is as it was "
                                                 "before.")
                .arg(addonlib::NumberText(parentQty), parentCode);
        reportFailure(texts::WithReason(
            texts::AdjustmentInFailed(),
            inFault.isEmpty() ? putBack : QString(inFault + texts::NewLine() + texts::NewLine() + putBack)));
        return SplitOutcome::AdjustmentInFailed;
    }
    // The record stays open: the recovery posts the reversal once the accounts data takes it. A reason both postings
    // met (a full disk) is said once.
    QString reasons = inFault;
    if (!reverseFault.isEmpty() && reverseFault != inFault)
        reasons = reasons.isEmpty() ? reverseFault : QString(reasons + texts::NewLine() + reverseFault);
    reportFailure(texts::WithReason(texts::ReversalFailed(), reasons));
    return SplitOutcome::ReversalFailed;
}

} // namespace split
