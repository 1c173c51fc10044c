// The history's filtered look-ups: the postings of one reference or one product, found by the record object's own
// indexes rather than by reading the whole history.

#include "split/split_history.h"

#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "split/split_engine.h"
#include "split/split_texts.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace split {

namespace {

// Every posting the record object finds for what was written into it, oldest first.
// A partial look-up finds the texts that begin with what was written.
std::vector<PairPosting> FoundPostings(accounts::StockTran& tran, const std::function<void()>& write,
                                       bool partial = false)
{
    std::vector<PairPosting> found;
    write();
    const PostingFields fields(tran);
    for (bool more = tran.Find(partial); more; more = tran.FindNext())
        found.push_back(fields.Read());
    return found;
}

// The first posting of the list after the transaction number, if any.
const PairPosting* FirstAfter(const std::vector<PairPosting>& postings, qint64 tranNumber)
{
    for (const PairPosting& posting : postings) {
        if (posting.tranNumber > tranNumber)
            return &posting;
    }
    return nullptr;
}

} // namespace

namespace {

// Adds the undo's Adjustment Out and, when there are, its Adjustment In and its reversal: the first of each under the
// undo's reference after it.
void AddUndo(accounts::StockTran& tran, PairPosting undo, std::vector<PairPosting>& undos)
{
    const std::vector<PairPosting> ins = FoundPostings(tran, [&] {
        tran.SetValue(u"REFERENCE"_s, undo.reference);
        tran.SetValue(u"TYPE"_s, static_cast<int>(kAdjustmentIn));
        tran.SetValue(u"DETAILS"_s, undo.details);
    });
    const std::vector<PairPosting> reversals = FoundPostings(tran, [&] {
        tran.SetValue(u"REFERENCE"_s, undo.reference);
        tran.SetValue(u"STOCK_CODE"_s, undo.stockCode);
        tran.SetValue(u"TYPE"_s, static_cast<int>(kAdjustmentIn));
        tran.SetValue(u"DETAILS"_s, texts::ReverseDetails());
    });
    for (const PairPosting* in : {FirstAfter(ins, undo.tranNumber), FirstAfter(reversals, undo.tranNumber)}) {
        if (in != nullptr)
            undos.push_back(*in);
    }
    undos.push_back(std::move(undo));
}

// The undos of the reference's pairs: their details begin with the reference they take back, which the postings'
// details are looked up by, so they cost what they are rather than a look among every child's postings.
std::vector<PairPosting> UndosOfReference(accounts::StockTran& tran, const QString& reference)
{
    std::vector<PairPosting> undos;
    for (PairPosting& undo : FoundPostings(
             tran,
             [&] {
                 tran.SetValue(u"DETAILS"_s, QString(UndoPrefix() + reference + u' '));
                 tran.SetValue(u"TYPE"_s, static_cast<int>(kAdjustmentOut));
             },
             true)) {
        QString undoes;
        QDate date;
        if (!ParseUndoDetails(undo.details, undoes, date) || undoes != reference || !IsSplitReference(undo.reference))
            continue;
        AddUndo(tran, std::move(undo), undos);
    }
    return undos;
}

// The postings of the pairs that split from or into the product: its own postings, and the other half of each of its
// pairs under the pair's reference (the child's Adjustment In after a split of it, the Adjustment Out of the parent
// before an Adjustment In into it). The other product of a pair is read once for all of its pairs with this one.
std::vector<PairPosting> ProductPostings(accounts::StockTran& tran, const QString& product)
{
    std::vector<PairPosting> postings = FoundPostings(tran, [&] { tran.SetValue(u"STOCK_CODE"_s, product.trimmed()); });
    static const QRegularExpression splitTo(u"^Split to create \\S+ (\\S.*)$"_s);
    static const QRegularExpression createdBy(u"^Created by Splitting \\S+ (\\S.*)$"_s);
    QHash<QString, std::vector<PairPosting>> others; // by code in capitals
    const auto postingsOf = [&](const QString& code) -> const std::vector<PairPosting>& {
        const QString key = code.trimmed().toUpper();
        auto found = others.find(key);
        if (found == others.end())
            found = others.insert(key, FoundPostings(tran, [&] { tran.SetValue(u"STOCK_CODE"_s, code.trimmed()); }));
        return *found;
    };
    std::vector<PairPosting> partners;
    for (const PairPosting& posting : postings) {
        if (!IsSplitReference(posting.reference) || posting.details == texts::ReverseDetails())
            continue;
        const bool out = IsPairOut(posting);
        if (!out && !(posting.type == kAdjustmentIn && IsPairIn(posting)))
            continue;
        const QRegularExpressionMatch match = (out ? splitTo : createdBy).match(posting.details);
        const PairPosting* partner = nullptr;
        if (match.hasMatch()) {
            // The first Adjustment In of the child after the Adjustment Out, or the newest Adjustment Out of the
            // parent before the Adjustment In, under the same reference.
            for (const PairPosting& other : postingsOf(match.captured(1))) {
                if (other.reference.compare(posting.reference, Qt::CaseInsensitive) != 0)
                    continue;
                if (out && other.tranNumber > posting.tranNumber && other.type == kAdjustmentIn &&
                    other.details.startsWith(texts::CreatedBySplitting())) {
                    partner = &other;
                    break;
                }
                if (!out && other.tranNumber < posting.tranNumber && IsPairOut(other))
                    partner = &other;
            }
            if (partner != nullptr)
                partners.push_back(*partner);
            continue;
        }
        // An undo's two postings have the same details; the other product is not named in them.
        const std::vector<PairPosting> same = FoundPostings(tran, [&] {
            tran.SetValue(u"REFERENCE"_s, posting.reference);
            tran.SetValue(u"TYPE"_s, static_cast<int>(out ? kAdjustmentIn : kAdjustmentOut));
            tran.SetValue(u"DETAILS"_s, posting.details);
        });
        for (const PairPosting& other : same) {
            if (out && other.tranNumber > posting.tranNumber) {
                partner = &other;
                break;
            }
            if (!out && other.tranNumber < posting.tranNumber)
                partner = &other;
        }
        if (partner != nullptr)
            partners.push_back(*partner);
    }
    postings.insert(postings.end(), std::make_move_iterator(partners.begin()), std::make_move_iterator(partners.end()));
    return postings;
}

} // namespace

std::unique_ptr<SplitHistory> OpenFilteredSplitHistory(addonlib::CompanyContext& company, addonlib::Reporter& reporter,
                                                       const HistoryFilter& filter)
{
    const QString reference = filter.reference.trimmed().toUpper();
    const bool byReference = IsSplitReference(reference);
    const bool byProduct = !byReference && !filter.product.trimmed().isEmpty();
    // Only split references name pairs, and no pair is of a blank code: such a filter finds nothing, at once.
    const bool none = (!filter.reference.isEmpty() && !byReference) ||
                      (!filter.product.isEmpty() && filter.product.trimmed().isEmpty());
    if (!none && !byReference && !byProduct && !filter.since.isValid())
        return nullptr;
    accounts::ConnectResult opened = accounts::SdoConnect(company, false, true);
    if (!opened) {
        reporter.tell(QStringLiteral("Stock Split"), opened.reason, addonlib::MessageIcon::Critical);
        return nullptr;
    }
    reporter.showSignedInUser(company.UserName.toUpper());
    std::unique_ptr<accounts::StockTran> tran = opened.connection->workSpace().CreateStockTran();
    accounts::SdoDisconnect(opened.connection);
    reporter.showSignedInUser(QString());
    if (none)
        return std::make_unique<SplitHistory>(std::move(tran), std::vector<PairPosting>());
    if (!byReference && !byProduct) {
        // Pairs are posted in the order of their days: read from the newest back to the first pair of an earlier day.
        auto history = std::make_unique<SplitHistory>(std::move(tran));
        history->m_before = filter.since;
        return history;
    }

    // A pair's postings all carry its reference: the reference's own postings make its pairs whole.
    std::vector<PairPosting> postings = byReference
                                            ? FoundPostings(*tran, [&] { tran->SetValue(u"REFERENCE"_s, reference); })
                                            : ProductPostings(*tran, filter.product);
    // An undo of a pair is a pair between the same two products the other way round: the product's own postings hold
    // one half of each undo that took one of its pairs back, and ProductPostings adds the other. A reference's undos
    // carry references of their own.
    if (byReference) {
        std::vector<PairPosting> undos = UndosOfReference(*tran, reference);
        postings.insert(postings.end(), std::make_move_iterator(undos.begin()), std::make_move_iterator(undos.end()));
    }
    std::sort(postings.begin(), postings.end(),
              [](const PairPosting& a, const PairPosting& b) { return a.tranNumber > b.tranNumber; });
    postings.erase(std::unique(postings.begin(), postings.end(),
                               [](const PairPosting& a, const PairPosting& b) { return a.tranNumber == b.tranNumber; }),
                   postings.end());
    return std::make_unique<SplitHistory>(std::move(tran), std::move(postings));
}

} // namespace split
