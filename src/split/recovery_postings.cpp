/*
 * Turns stock postings back into split pairs, for a recovery that must know which pairs were left
 * half posted. ScanPostings walks from the newest posting down to the checkpoint and groups what
 * it keeps; SameOut and FindPosting tie a journal record to real postings; RecordFromPostings
 * rebuilds a record when only the Adjustment Out is left. Nothing here posts, but searching moves
 * the StockTran cursor the caller passes in. Which posting came first is judged by transaction
 * number, not by date.
 */
#include "split/recovery_postings.h"

#include "split/split_engine.h"
#include "split/split_texts.h"

#include "accounts/stock_schema.h"
#include "addonlib/number_text.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace split::recovery {

namespace {

std::optional<qint32> WholeQuantity(double value)
{
    // The range is checked ahead of the cast because converting a double that does not fit a
    // qint32 is undefined. 24.0 gives 24; 2.5, 0, NaN and 3000000000 give nothing.
    if (!std::isfinite(value) || value != std::floor(value) || value < 1 ||
        value > static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(value);
}

// The Adjustment Out of the pair an undo takes back: named by its number in the undo's details, or (undos of earlier
// versions) the newest pair before the undo with the reference and date they name.
std::optional<PairPosting> UndonePairOut(accounts::StockTran& tran, const PairPosting& undo)
{
    QString reference;
    QDate date;
    qint64 pairNumber = 0;
    // pairNumber stays 0 when the details carry no number, and that picks the search by reference
    // below.
    if (!ParseUndoDetails(undo.details, reference, date, &pairNumber))
        return std::nullopt;
    const auto read = [&tran] {
        PairPosting posting;
        posting.tranNumber = tran.Value(u"TRAN_NUMBER"_s).toLongLong();
        posting.type = static_cast<quint8>(tran.Value(u"TYPE"_s).toInt());
        posting.stockCode = tran.Value(u"STOCK_CODE"_s).toString();
        posting.date = QDate::fromString(tran.Value(u"DATE"_s).toString().left(10), Qt::ISODate);
        posting.quantity = tran.Value(u"QUANTITY"_s).toDouble();
        const QVariant price = tran.Value(u"COST_PRICE"_s);
        if (price.isValid() && !price.isNull() && !price.toString().isEmpty())
            posting.costPrice = price.toDouble();
        posting.reference = tran.Value(u"REFERENCE"_s).toString();
        posting.details = tran.Value(u"DETAILS"_s).toString();
        return posting;
    };
    std::optional<PairPosting> found;
    if (pairNumber > 0) {
        tran.SetValue(u"TRAN_NUMBER"_s, pairNumber);
        if (tran.Find(false))
            found = read();
    } else {
        tran.SetValue(u"REFERENCE"_s, reference);
        tran.SetValue(u"TYPE"_s, static_cast<int>(kAdjustmentOut));
        // Each later match replaces the one before, so this relies on matches coming in rising
        // number order. With pairs at 10 and 14 and the undo at 20, 14 is kept; a match at 25 ends
        // the loop.
        for (bool more = tran.Find(false); more; more = tran.FindNext()) {
            PairPosting posting = read();
            if (posting.tranNumber >= undo.tranNumber)
                break;
            if (posting.date == date && posting.details.startsWith(texts::SplitToCreate()))
                found = std::move(posting);
        }
    }
    // Checked for both ways of searching: a number read from the details may lead to a posting of
    // another type, or to one that does not precede the undo.
    if (!found || found->type != kAdjustmentOut || !IsPairOut(*found) || found->tranNumber >= undo.tranNumber)
        return std::nullopt;
    return found;
}

} // namespace

std::optional<qint64> FindPosting(accounts::StockTran& tran, const accounts::JournalRecord& record, const QString& code,
                                  quint8 type, qint32 quantity, const QString& details, qint64 afterTran, bool newest)
{
    tran.SetValue(u"REFERENCE"_s, record.reference);
    tran.SetValue(u"STOCK_CODE"_s, code);
    tran.SetValue(u"TYPE"_s, static_cast<int>(type));
    tran.SetValue(u"QUANTITY"_s, static_cast<double>(quantity));
    tran.SetValue(u"DETAILS"_s, details);
    std::optional<qint64> found;
    // Also relies on rising transaction numbers. With afterTran 100 and matches at 90, 105 and
    // 130, newest gives 130, and without it the loop stops at 105.
    for (bool more = tran.Find(false); more; more = tran.FindNext()) {
        const qint64 number = tran.Value(u"TRAN_NUMBER"_s).toLongLong();
        if (number <= afterTran)
            continue;
        found = number;
        if (!newest)
            break;
    }
    return found;
}

PostingsScan ScanPostings(accounts::StockTran& tran, const std::optional<addonlib::PostingsCheckpoint>& from)
{
    PostingsScan scan;
    const PostingFields fields(tran);
    accounts::Field& postedAt = tran.Fields(u"POSTED_AT"_s);
    for (bool moved = tran.MoveLast(); moved; moved = tran.MovePrevious()) {
        const qint64 tranNumber = fields.tranNumber.Value().toLongLong();
        // Taken from the very first posting read, whether or not it belongs to a split, so a
        // checkpoint made from it covers everything scanned. Without postings it stays unset.
        if (!scan.newest)
            scan.newest = addonlib::PostingsCheckpoint{tranNumber, postedAt.Value().toString()};
        // The number alone is not enough: the same number with another time is a different
        // posting, and the walk then goes on to the oldest one.
        if (from && tranNumber == from->tranNumber && postedAt.Value().toString() == from->postedAt) {
            scan.fromCheckpoint = true;
            break;
        }
        QString ref = fields.reference.Value().toString();
        if (!IsSplitReference(ref))
            continue;
        ScannedPosting scanned;
        scanned.posting = fields.Read(false);
        scanned.posting.reference = std::move(ref);
        scanned.postedAt = postedAt.Value().toString();
        scan.postings.push_back(std::move(scanned));
    }
    // They were collected newest first, but the pairing below must meet an Adjustment Out before
    // its Adjustment Ins.
    std::reverse(scan.postings.begin(), scan.postings.end());

    // As the history reads them: a pair's Adjustment Ins are those of its kinds under its reference that follow it, up
    // to the next pair of the same reference.
    QHash<QString, size_t> current;
    // current holds the index of the latest pair for each upper-cased reference. An index stays
    // good when scan.pairs grows and moves its elements, where a pointer would not.
    for (const ScannedPosting& scanned : scan.postings) {
        const PairPosting& posting = scanned.posting;
        const QString key = posting.reference.toUpper();
        if (IsPairOut(posting)) {
            current.insert(key, scan.pairs.size());
            scan.pairs.push_back(ScannedPair{scanned});
            continue;
        }
        if (!IsPairIn(posting))
            continue;
        const auto at = current.constFind(key);
        // An Adjustment In whose Out was not met in this scan has no pair here to mark.
        if (at == current.cend())
            continue;
        ScannedPair& pair = scan.pairs[*at];
        const bool undo = pair.out.posting.details.startsWith(u"Undo of "_s);
        // The reversal is tested first, as it brings the parent's own stock code back. Otherwise
        // the posting can only be the child: for an undo it repeats the Out's details exactly, for
        // a split it starts with the created-by text.
        if (!pair.reversed && posting.details == texts::ReverseDetails() &&
            addonlib::IsSameStockCode(posting.stockCode, pair.out.posting.stockCode)) {
            pair.reversed = true;
        } else if (!pair.child && (undo ? posting.details == pair.out.posting.details
                                        : posting.details.startsWith(texts::CreatedBySplitting()))) {
            pair.child = true;
        }
    }
    return scan;
}

bool SameOut(const accounts::JournalRecord& record, const PairPosting& out)
{
    // A qint32 converts to double exactly, so comparing quantities with == is sound here: 24
    // equals 24.0 but not 24.5. Details must match to the letter, unlike the reference.
    return record.reference.compare(out.reference, Qt::CaseInsensitive) == 0 &&
           addonlib::IsSameStockCode(record.parentCode, out.stockCode) &&
           static_cast<double>(record.parentQty) == out.quantity && record.outDetails == out.details;
}

accounts::JournalRecord RecordFromPostings(accounts::WorkSpace& workSpace, const PairPosting& out,
                                           const addonlib::CompanyContext& company, QString& unknownChild)
{
    accounts::JournalRecord record;
    record.reference = out.reference.toUpper();
    // Drops the first five characters, so the reference must have at least that many; a remainder
    // of 00042 gives 42, and one that is no number gives 0.
    record.splitNumber = QStringView(record.reference).sliced(5).toInt();
    record.parentCode = out.stockCode;
    record.parentQty = WholeQuantity(out.quantity).value_or(0);
    record.outDetails = out.details;
    if (out.details.startsWith(texts::SplitToCreate())) {
        static const QRegularExpression pattern(u"^Split to create (\\d{1,10}) (\\S.*)$"_s);
        const QRegularExpressionMatch match = pattern.match(out.details);
        // Ten digits can exceed a qint32, so the pattern alone is no proof: "9999999999 EACH"
        // matches but WholeQuantity turns it down, as it does "0 EACH".
        const std::optional<qint32> childQty =
            match.hasMatch() ? WholeQuantity(match.captured(1).toDouble()) : std::nullopt;
        if (childQty) {
            record.childCode = match.captured(2).trimmed();
            record.childQty = *childQty;
            record.inDetails = addonlib::LeftCharacters(
                texts::CreatedBySplitting() + addonlib::NumberText(record.parentQty) + u' ' + record.parentCode,
                accounts::kDetailsLength);
            record.deriveCost = addonlib::IsSet(company.OptionValues[addonlib::Option::CalculateCost]);
            record.parentPrice = out.costPrice;
            return record;
        }
    } else {
        const std::unique_ptr<accounts::StockTran> tran = workSpace.CreateStockTran();
        if (const std::optional<PairPosting> undone = UndonePairOut(*tran, out)) {
            if (const std::optional<qint32> qty = WholeQuantity(undone->quantity)) {
                // An undo runs the pair backwards. If 1 BOX went out to make 24 EACH, the undo
                // puts 24 EACH out, and its child is the 1 BOX of the first Out, at that Out's
                // price.
                record.childCode = undone->stockCode;
                record.childQty = *qty;
                record.inDetails = out.details;
                record.inCostPrice = undone->costPrice;
                return record;
            }
        }
    }
    // Reached when the details cannot be parsed, a quantity is not whole, or the undone pair is
    // not found. The child fields stay unfilled, and unknownChild tells the caller why.
    record.inRefused = true;
    unknownChild =
        QCoreApplication::translate("split", "its Adjustment Out's details do not say what it was split into");
    return record;
}

} // namespace split::recovery
