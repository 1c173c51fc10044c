// The stock adjustment posting and the split-pair protocol built on it.

#include "split/fault_points.h"
#include "split/fault_text.h"
#include "split/pair_guard.h"
#include "split/split_engine.h"
#include "split/split_numbers.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "accounts/stock_schema.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>
#include <QVariant>

#include <memory>

using namespace Qt::StringLiterals;

namespace split {

namespace {

QString NotInTheData(const QString& stockCode)
{
    return QCoreApplication::translate("split", "The stock code %1 is not in the accounts data.").arg(stockCode);
}

} // namespace

PostingAnswer SplitEngine::PostStockAdjustment(quint8 type, const QString& stockCode, qint32 quantity,
                                               const QString& details, bool deriveCost, std::optional<double> costPrice)
{
    if (type != kAdjustmentIn && type != kAdjustmentOut)
        return {};
    if (costPrice)
        deriveCost = false;
    // A unit cost shared out over no units has no value; posting it would put an infinity into the child's cost.
    if (type == kAdjustmentIn && deriveCost && quantity == 0)
        return {};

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
    if (!record->Find(false))
        return {false, NotInTheData(stockCode)};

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
    if (post->Update())
        return {true, {}};
    return {false, post->LastError()};
}

SplitEngine::PairAnswer SplitEngine::postPairAtOnce(const PairToPost& pair, bool deriveCost, const QString& key)
{
    accounts::WorkSpace& workSpace = openWorkSpace();
    const bool checked = !pair.splitTextField.isEmpty() && m_connection->SdoChecksPairs();
    // A package that checks the parent works the child's cost out itself, from the parent's price at the moment it
    // posts: reading the price first would cost a call and give an older figure.
    const bool costByPackage = checked && deriveCost && !pair.parentPrice && !pair.inCostPrice;
    // The parent's price as the posting lock's check read it, else read now: the child's derived cost is its share.
    std::optional<double> parentPrice = pair.parentPrice;
    if (!parentPrice && deriveCost && !costByPackage) {
        const std::unique_ptr<accounts::StockRecord> record = workSpace.CreateStockRecord();
        accounts::Field& price = record->Fields(u"LAST_PURCHASE_PRICE"_s);
        record->SetValue(u"STOCK_CODE"_s, pair.parentCode);
        if (!record->Find(false))
            return {accounts::StockPairPost::Result::Refused, NotInTheData(pair.parentCode), {}};
        parentPrice = price.Value().toDouble();
    }
    m_splitValue = parentPrice.value_or(0) * pair.parentQty;

    const std::unique_ptr<accounts::StockPairPost> post = workSpace.CreateStockPairPost();
    fillPair(*post, pair, deriveCost && !costByPackage, key, costByPackage);
    const accounts::StockPairPost::Result result = post->Update();
    return {result, post->LastError(), post->Reference()};
}

void SplitEngine::fillPair(accounts::PairFields& post, const PairToPost& pair, bool deriveCost, const QString& key,
                           bool costByPackage)
{
    const QString reference =
        pair.referenceByPackage ? QString() : QString(u"SPLIT"_s + addonlib::FormatFixedWidth(m_splitNumber, 3));
    const QDateTime now = QDateTime::currentDateTime();
    const auto fill = [&](accounts::FieldSet& item, const QString& code, qint32 quantity, const QString& details) {
        item.SetValue(u"STOCK_CODE"_s, code);
        item.SetValue(u"DATE"_s, now);
        item.SetValue(u"QUANTITY"_s, static_cast<double>(quantity));
        item.SetValue(u"REFERENCE"_s, reference);
        item.SetValue(u"DETAILS"_s, addonlib::LeftCharacters(details, accounts::kDetailsLength));
    };
    fill(post.AdjustmentOut(), pair.parentCode, pair.parentQty, pair.outDetails);
    accounts::FieldSet& in = post.AdjustmentIn();
    fill(in, pair.childCode, pair.childQty, pair.inDetails);
    if (pair.inCostPrice)
        in.SetValue(u"COST_PRICE"_s, *pair.inCostPrice);
    else if (deriveCost && pair.childQty != 0)
        in.SetValue(u"COST_PRICE"_s,
                    addonlib::Val(m_connection->SdoPriceText(m_splitValue / static_cast<double>(pair.childQty))));
    post.SetReversalDetails(texts::ReverseDetails());
    if (!pair.splitTextField.isEmpty() && m_connection->SdoChecksPairs()) {
        accounts::PairChecks checks;
        checks.stock = true;
        checks.splitTextField = pair.splitTextField;
        checks.splitText = pair.splitText;
        checks.factorText = pair.splitFactorText;
        checks.deriveCost = costByPackage;
        checks.childFigures = pair.childFigures;
        post.SetParentChecks(checks);
    }
    if (pair.referenceByPackage)
        post.TakeReference(key);
}

PostingAnswer SplitEngine::postHalf(quint8 type, const QString& code, qint32 quantity, const QString& details,
                                    bool deriveCost, std::optional<double> costPrice)
{
    // A fault of the accounts objects counts as a failed posting; its reason is added to the message, so the user
    // learns both which half failed and why. A refusal carries the package's reason, which tells the user what to
    // put right.
    try {
        return PostStockAdjustment(type, code, quantity, details, deriveCost, costPrice);
    } catch (...) {
        noteFault();
        return {false, CurrentFaultText()};
    }
}

bool SplitEngine::recordPair(const PairToPost& pair, bool deriveCost, std::optional<qint64>& recordId, QString& key)
{
    // Without a record there is nothing to ask after by the key; it need only be the pair's alone.
    if (!m_journalEnabled) {
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return true;
    }
    try {
        accounts::JournalRecord record =
            PairRecord(pair.referenceByPackage ? 0 : m_splitNumber, pair.parentCode, pair.parentQty, pair.outDetails,
                       pair.childCode, pair.childQty, pair.inDetails, deriveCost, pair.parentPrice, m_company.UserName,
                       pair.inCostPrice);
        recordId = journal().Add(record);
        record.id = *recordId;
        key = PairKey(record);
        return true;
    } catch (...) {
        reportFailure(texts::WithReason(
            texts::StockSplitFailed(),
            QCoreApplication::translate(
                "split", "The split could not be recorded before its postings, so nothing was posted. %1")
                .arg(CurrentFaultText())));
        noteFault();
        return false;
    }
}

void SplitEngine::closeRecord(const std::optional<qint64>& recordId)
{
    // A record left open is found complete by the recovery; failing to close it must not fail a split that was made.
    if (!recordId)
        return;
    try {
        journal().Close(*recordId);
    } catch (...) {
    }
}

SplitOutcome SplitEngine::PostSplitPair(const PairToPost& pair, const std::function<void()>& onOutPosted)
{
    const bool deriveCost =
        !pair.inCostPrice && addonlib::IsSet(m_company.OptionValues[addonlib::Option::CalculateCost]);

    // The record goes to the disk before the Adjustment Out can: whatever stops the program from here on, the next
    // start finds the pair and finishes it.
    std::optional<qint64> recordId;
    QString key;
    if (!recordPair(pair, deriveCost, recordId, key))
        return SplitOutcome::Error;
    FaultPoint("after-journal");

    if (m_connection != nullptr && m_connection->SdoPostsPairs())
        return postWholePair(pair, deriveCost, recordId, key, onOutPosted);
    return postHalvesInTurn(pair, deriveCost, recordId, onOutPosted);
}

SplitOutcome SplitEngine::postWholePair(const PairToPost& pair, bool deriveCost, const std::optional<qint64>& recordId,
                                        const QString& key, const std::function<void()>& onOutPosted)
{
    // The package posts the pair whole, its reversal included, or not at all: no half pair can be left in it.
    std::optional<PairAnswer> answer;
    QString pairFault;
    try {
        answer = postPairAtOnce(pair, deriveCost, key);
    } catch (...) {
        pairFault = CurrentFaultText();
        noteFault();
    }
    if (!answer) {
        // Whether the package took the pair only the accounts data can tell: the record stays for the recovery.
        reportFailure(texts::WithReason(texts::AdjustmentOutFailed(), pairFault));
        return SplitOutcome::AdjustmentOutFailed;
    }
    const SplitOutcome outcome = endWholePair(pair, *answer, recordId, onOutPosted);
    if (pair.referenceByPackage && !answer->reference.isEmpty())
        NoteNumberTaken(m_company, m_splitNumber);
    return outcome;
}

SplitOutcome SplitEngine::endWholePair(const PairToPost& pair, const PairAnswer& answer,
                                       const std::optional<qint64>& recordId, const std::function<void()>& onOutPosted)
{
    if (pair.referenceByPackage && !answer.reference.isEmpty())
        m_splitNumber = QStringView(answer.reference).sliced(std::min<qsizetype>(5, answer.reference.size())).toInt();
    if (answer.result == accounts::StockPairPost::Result::NotEnoughStock) {
        // Another computer took the stock between this one's check and the pair; the package posted nothing.
        closeRecord(recordId);
        reportFailure(texts::WithReason(texts::NotEnoughStock(), answer.refusal));
        return SplitOutcome::NotEnoughStock;
    }
    if (answer.result == accounts::StockPairPost::Result::ProductChanged) {
        closeRecord(recordId);
        reportFailure(texts::WithReason(texts::StockSplitFailed(), answer.refusal + u' ' + afterListChanged()));
        return SplitOutcome::StaleProduct;
    }
    if (answer.result == accounts::StockPairPost::Result::Refused) {
        closeRecord(recordId);
        reportFailure(texts::WithReason(texts::AdjustmentOutFailed(), answer.refusal));
        return SplitOutcome::AdjustmentOutFailed;
    }
    if (onOutPosted)
        onOutPosted();
    if (answer.result == accounts::StockPairPost::Result::Reversed) {
        closeRecord(recordId);
        reportFailure(texts::WithReason(texts::AdjustmentInFailed(), answer.refusal));
        return SplitOutcome::AdjustmentInFailed;
    }
    FaultPoint("after-ai");
    closeRecord(recordId);
    return SplitOutcome::Done;
}

SplitOutcome SplitEngine::postHalvesInTurn(const PairToPost& pair, bool deriveCost,
                                           const std::optional<qint64>& recordId,
                                           const std::function<void()>& onOutPosted)
{
    PostingAnswer out;
    bool outThrew = false;
    try {
        out = PostStockAdjustment(kAdjustmentOut, pair.parentCode, pair.parentQty, pair.outDetails, false);
    } catch (...) {
        out.refusal = CurrentFaultText();
        outThrew = true;
        noteFault();
    }
    if (!out) {
        // A refusal posted nothing. A fault may have struck after the package took the posting, which only the
        // accounts data can tell: the record stays for the recovery to look.
        if (!outThrew)
            closeRecord(recordId);
        reportFailure(texts::WithReason(texts::AdjustmentOutFailed(), out.refusal));
        return SplitOutcome::AdjustmentOutFailed;
    }
    FaultPoint("after-ao");

    if (onOutPosted)
        onOutPosted();

    const PostingAnswer in =
        postHalf(kAdjustmentIn, pair.childCode, pair.childQty, pair.inDetails, deriveCost, pair.inCostPrice);
    if (in) {
        FaultPoint("after-ai");
        closeRecord(recordId);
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
    const PostingAnswer reversal =
        postHalf(kAdjustmentIn, pair.parentCode, pair.parentQty, texts::ReverseDetails(), false);
    if (reversal) {
        closeRecord(recordId);
        // The headline says only what failed; the user must also know that the stock taken out is back.
        const QString putBack =
            QCoreApplication::translate("split",
                                        "The Adjustment Out of %1 %2 was reversed, so the stock is as it was before.")
                .arg(addonlib::NumberText(pair.parentQty), pair.parentCode);
        reportFailure(texts::WithReason(
            texts::AdjustmentInFailed(),
            in.refusal.isEmpty() ? putBack : QString(in.refusal + texts::NewLine() + texts::NewLine() + putBack)));
        return SplitOutcome::AdjustmentInFailed;
    }
    // The record stays open: the recovery posts the reversal once the accounts data takes it. A reason both postings
    // met (a full disk) is said once.
    QString reasons = in.refusal;
    if (!reversal.refusal.isEmpty() && reversal.refusal != in.refusal)
        reasons = reasons.isEmpty() ? reversal.refusal : QString(reasons + texts::NewLine() + reversal.refusal);
    reportFailure(texts::WithReason(texts::ReversalFailed(), reasons));
    return SplitOutcome::ReversalFailed;
}

} // namespace split
