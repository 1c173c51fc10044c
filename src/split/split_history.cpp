/*
 * Rebuilds split pairs from stock postings read newest first, and works out which of them a later
 * undo took back. Next() walks either the record object or a given list, parks Adjustment Ins by
 * reference until their Adjustment Out turns up, and hands both to makePair(). That method settles
 * the pair's state against the undos parked by earlier calls, so pairs must be read in order from
 * the newest, and a history object serves one pass. The details text links an undo to its pair:
 * UndoDetails() writes it and ParseUndoDetails() reads it back. The filters, searches and
 * confirmation texts work on the finished pairs.
 */
#include "split/split_history.h"

#include "addonlib/company_context.h"
#include "split/split_engine.h"
#include "split/split_texts.h"

#include "accounts/sdo_link.h"
#include "addonlib/number_text.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace split {

const QString& UndoPrefix()
{
    static const QString prefix = u"Undo of "_s;
    return prefix;
}

namespace {

// Returns -1 at the first character that is not an ASCII digit, so callers can tell bad text from
// a number; "042" gives 42 and an empty text gives 0. Nothing guards against overflow, so it is
// meant for short slices such as a year or a reference's three digits.
int Digits(QStringView text)
{
    int number = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

// The date of a posting's DATE value: a date and time, a date, or their ISO 8601 text ("2026-12-18T14:03:22"), which
// a long history holds hundreds of thousands of: read by hand, it costs next to nothing.
QDate DateOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QDate:
        return value.toDate();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // The separators are checked before slicing, so the fixed positions 0, 5 and 8 hold year,
    // month and day: "2026-12-18T14:03:22" gives 2026, 12 and 18. A month or day out of range
    // yields an invalid QDate rather than a wrong one.
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-') {
        const int year = Digits(QStringView(text).first(4));
        const int month = Digits(QStringView(text).sliced(5, 2));
        const int day = Digits(QStringView(text).sliced(8, 2));
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// Keeps a missing value apart from a real zero: null, invalid or non-numeric values come back
// empty, while 0 comes back as 0.
std::optional<double> NumberOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Pairs are matched to their undos by reference and date: the reference's number and the day.
qint64 TwinKey(const QString& reference, const QDate& date)
{
    // Three digits stay below 1000, so day and number cannot run into each other: SPLIT042 on
    // 18/12/2026 gives 2461393 * 1000 + 42 = 2461393042. That is already beyond 32 bits, hence the
    // 64-bit key.
    return date.toJulianDay() * 1000 + Digits(QStringView(reference).sliced(5));
}

} // namespace

bool ParseUndoDetails(const QString& details, QString& reference, QDate& date, qint64* pairNumber)
{
    // Cleared before any early return, so a caller never sees a stale number, whether the details
    // are no undo's or name no pair number.
    if (pairNumber)
        *pairNumber = 0;
    if (!details.startsWith(UndoPrefix()))
        return false;
    // The pair number is optional, and its limit of 18 digits keeps it within a qint64. "Undo of
    // SPLIT042 18/12/2026 pair 1234" captures SPLIT042, the date and 1234; without the last part
    // the number stays 0. The pattern is not anchored at the end, so text after it is tolerated.
    static const QRegularExpression pattern(u"^Undo of (SPLIT\\d{3}) (\\d{2}/\\d{2}/\\d{4})(?: pair (\\d{1,18}))?"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(details);
    if (!match.hasMatch())
        return false;
    date = QDate::fromString(match.captured(2), u"dd/MM/yyyy"_s);
    if (!date.isValid())
        return false;
    // Set only once the date has proved valid. HistoryPair::isUndo() tests this reference, so
    // details that fail to parse leave the pair an ordinary one.
    reference = match.captured(1).toUpper();
    if (pairNumber && match.hasCaptured(3))
        *pairNumber = match.captured(3).toLongLong();
    return true;
}

bool IsPairOut(const PairPosting& posting)
{
    return posting.type == kAdjustmentOut && (posting.details.startsWith(texts::SplitToCreate()) ||
                                              posting.details.startsWith(UndoPrefix() + u"SPLIT"_s));
}

bool IsPairIn(const PairPosting& posting)
{
    return posting.type == kAdjustmentIn &&
           (posting.details == texts::ReverseDetails() || posting.details.startsWith(texts::CreatedBySplitting()) ||
            posting.details.startsWith(UndoPrefix()));
}

QString PairStateName(PairState state)
{
    switch (state) {
    case PairState::Done:
        return u"done"_s;
    case PairState::Reversed:
        return u"reversed"_s;
    case PairState::Interrupted:
        return u"interrupted"_s;
    case PairState::Undone:
        return u"undone"_s;
    }
    // Reached only for a value outside the enumerators, since each named state returns above.
    return {};
}

namespace {

// The date's digits written straight into the text: a listing writes one date per pair, and the locale-aware
// formatting of QDate costs several times the rest of a line.
QString DateText(const QDate& date, bool dayFirst)
{
    // A year outside 0 to 9999 does not fit the four places written below, so it gives an empty
    // text, as an invalid date does.
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return {};
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    QString text(10, u'0');
    QChar* at = text.data();
    const auto two = [](QChar* to, int value) {
        to[0] = QChar(u'0' + value / 10);
        to[1] = QChar(u'0' + value % 10);
    };
    // Fills the places from the right, taking the last digit each time: 2026 writes 6, 2, 0, 2
    // backwards, and a short year keeps its leading zeros.
    const auto four = [](QChar* to, int value) {
        for (int i = 3; i >= 0; --i, value /= 10)
            to[i] = QChar(u'0' + value % 10);
    };
    if (dayFirst) {
        two(at, day);
        at[2] = u'/';
        two(at + 3, month);
        at[5] = u'/';
        four(at + 6, year);
    } else {
        four(at, year);
        at[4] = u'-';
        two(at + 5, month);
        at[7] = u'-';
        two(at + 8, day);
    }
    return text;
}

} // namespace

QString AccountsDateText(const QDate& date)
{
    return DateText(date, true);
}

QString IsoDateText(const QDate& date)
{
    return DateText(date, false);
}

// Must stay in step with the pattern in ParseUndoDetails(): a change of wording, date layout or
// spacing here would leave new undos unrecognised when the history is read back.
QString UndoDetails(const QString& reference, const QDate& date, qint64 pairNumber)
{
    // The pair's number names it beyond doubt, also when its reference and date come again the same day.
    return UndoPrefix() + reference.toUpper() + u' ' + AccountsDateText(date) + u" pair "_s +
           QString::number(pairNumber);
}

QString PairName(const HistoryPair& pair)
{
    return QCoreApplication::translate("split", "%1 of %2 (pair %3)")
        .arg(pair.reference, AccountsDateText(pair.date), QString::number(pair.pair));
}

bool IsSplitReference(const QString& text)
{
    // The length is tested first, so stepping five characters in below stays within the text.
    // "split007" passes; "SPLIT7" and "SPLIT0071" do not.
    if (text.size() != 8 || !text.startsWith(u"SPLIT"_s, Qt::CaseInsensitive))
        return false;
    return std::all_of(text.cbegin() + 5, text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

SplitHistory::SplitHistory(std::unique_ptr<accounts::StockTran> tran)
    : m_tran(std::move(tran))
    , m_fields(*m_tran)
{}

SplitHistory::SplitHistory(std::unique_ptr<accounts::StockTran> tran, std::vector<PairPosting> postings)
    : SplitHistory(std::move(tran))
{
    m_fromGiven = true;
    m_given = std::move(postings);
}

SplitHistory::~SplitHistory() = default;

// Binds to the fields without reading them. Value() is asked anew for each posting after the
// record object has moved, so the record object must outlive this struct.
PostingFields::PostingFields(accounts::StockTran& tran)
    : tranNumber(tran.Fields(u"TRAN_NUMBER"_s))
    , stockCode(tran.Fields(u"STOCK_CODE"_s))
    , type(tran.Fields(u"TYPE"_s))
    , date(tran.Fields(u"DATE"_s))
    , quantity(tran.Fields(u"QUANTITY"_s))
    , costPrice(tran.Fields(u"COST_PRICE"_s))
    , reference(tran.Fields(u"REFERENCE"_s))
    , details(tran.Fields(u"DETAILS"_s))
{}

PairPosting PostingFields::Read(bool withReference) const
{
    PairPosting posting;
    posting.tranNumber = tranNumber.Value().toLongLong();
    posting.type = static_cast<quint8>(type.Value().toInt());
    posting.stockCode = stockCode.Value().toString();
    posting.date = DateOf(date.Value());
    posting.quantity = quantity.Value().toDouble();
    posting.costPrice = NumberOf(costPrice.Value());
    if (withReference)
        posting.reference = reference.Value().toString();
    posting.details = details.Value().toString();
    return posting;
}

std::optional<HistoryPair> SplitHistory::Next()
{
    // When the postings were given, this loop alone supplies the pairs: it ends by setting
    // m_atEnd, which also keeps the record object's loop below from starting.
    while (m_fromGiven && !m_atEnd) {
        if (m_nextGiven >= m_given.size()) {
            m_atEnd = true;
            break;
        }
        PairPosting posting = std::move(m_given[m_nextGiven++]);
        // Taken before the posting is moved from, and in capitals so that postings whose
        // references differ only in letter case still meet.
        const QString key = posting.reference.toUpper();
        if (IsPairIn(posting)) {
            m_pendingIns[key].push_back(std::move(posting));
            continue;
        }
        if (!IsPairOut(posting))
            continue;
        // Taking the list also empties it, so an older pair under the same reference starts
        // afresh. With Out 101, In 102, Out 201 and In 202 all under SPLIT042, 202 goes to 201 and
        // 102 to 101.
        std::vector<PairPosting> ins = m_pendingIns.take(key);
        return makePair(std::move(posting), std::move(ins));
    }
    while (!m_atEnd) {
        // The first call goes to the last posting and later calls step back from wherever the
        // previous one stopped. Moving the record object between calls from elsewhere would lose
        // that place.
        const bool moved = m_started ? m_tran->MovePrevious() : m_tran->MoveLast();
        m_started = true;
        if (!moved) {
            m_atEnd = true;
            break;
        }
        // Most postings of a company are not the add-on's: their reference alone tells, before anything else is read.
        QString reference = m_fields.reference.Value().toString();
        if (!IsSplitReference(reference))
            continue;
        PairPosting posting = m_fields.Read(false);
        posting.reference = std::move(reference);
        const QString key = posting.reference.toUpper();
        if (IsPairIn(posting)) {
            m_pendingIns[key].push_back(std::move(posting));
            continue;
        }
        if (!IsPairOut(posting))
            continue;
        // Only an Adjustment Out can end the walk, and only when both dates are valid; a posting
        // without a readable date is still returned, for the caller's filter to judge.
        if (m_before.isValid() && posting.date.isValid() && posting.date < m_before) {
            m_atEnd = true;
            break;
        }
        std::vector<PairPosting> ins = m_pendingIns.take(key);
        return makePair(std::move(posting), std::move(ins));
    }
    return std::nullopt;
}

HistoryPair SplitHistory::makePair(PairPosting out, std::vector<PairPosting> ins)
{
    HistoryPair pair;
    pair.pair = out.tranNumber;
    pair.reference = out.reference;
    pair.date = out.date;
    pair.parent = out.stockCode;
    pair.parentQty = out.quantity;
    pair.parentCost = out.costPrice;
    const bool undo = ParseUndoDetails(out.details, pair.undoesReference, pair.undoesDate, &pair.undoesPair);
    // Copied before the posting is moved into the list, because an undo's Adjustment In is
    // recognised by having exactly these details.
    const QString outDetails = out.details;
    pair.postings.push_back(std::move(out));

    // Read newest first; the pair's own postings are its first Adjustment In of each kind after the Adjustment Out.
    std::reverse(ins.begin(), ins.end());
    bool reversed = false;
    for (PairPosting& in : ins) {
        // A reversal counts only when it brings back the parent's own code. Each kind is accepted
        // once; a further Adjustment In under the reference is left out of the pair and its
        // postings.
        if (!reversed && in.details == texts::ReverseDetails() &&
            addonlib::IsSameStockCode(in.stockCode, pair.parent)) {
            reversed = true;
        } else if (!pair.hasChild() &&
                   (undo ? in.details == outDetails : in.details.startsWith(texts::CreatedBySplitting()))) {
            pair.child = in.stockCode;
            pair.childQty = in.quantity;
            pair.costPrice = in.costPrice;
        } else {
            continue;
        }
        pair.postings.push_back(std::move(in));
    }
    // Sorting starts after the first element, so the Adjustment Out stays in front whatever the
    // numbers are. With no Adjustment In the range is empty.
    std::sort(pair.postings.begin() + 1, pair.postings.end(),
              [](const PairPosting& a, const PairPosting& b) { return a.tranNumber < b.tranNumber; });

    // A reversal outweighs a child: a pair holding both counts as reversed.
    pair.state = reversed ? PairState::Reversed : pair.hasChild() ? PairState::Done : PairState::Interrupted;
    // Only a done pair is matched. A reversed or interrupted one leaves any waiting undo in place.
    if (pair.state == PairState::Done) {
        // Every undo read so far is later than this pair; one that names it by its number takes it back, else the
        // nearest of those that name its reference and date (undos of earlier versions named no number).
        const auto byNumber = m_pendingUndosByPair.constFind(pair.pair);
        const auto undos = m_pendingUndos.find(TwinKey(pair.reference, pair.date));
        if (byNumber != m_pendingUndosByPair.cend()) {
            pair.undoneBy = byNumber->first;
            pair.undoneByReference = byNumber->second;
            // Removed once used, so one undo takes back one pair.
            m_pendingUndosByPair.remove(pair.pair);
            pair.state = PairState::Undone;
        } else if (undos != m_pendingUndos.end() && !undos->empty()) {
            // Undos were appended as they were read, newest first, so the last is the nearest
            // after this pair. With undos 90 and 70 waiting, the first done pair met takes 70 and
            // the next takes 90.
            pair.undoneBy = undos->back().first;
            pair.undoneByReference = undos->back().second;
            undos->pop_back();
            pair.state = PairState::Undone;
        }
    }
    // An undo that was posted whole takes a pair back, whether or not it was itself undone later.
    if (pair.isUndo() && pair.hasChild() && !reversed) {
        if (pair.undoesPair > 0)
            m_pendingUndosByPair.insert(pair.undoesPair, {pair.pair, pair.reference});
        else
            m_pendingUndos[TwinKey(pair.undoesReference, pair.undoesDate)].emplace_back(pair.pair, pair.reference);
    }
    return pair;
}

std::unique_ptr<SplitHistory> OpenSplitHistory(addonlib::CompanyContext& company, addonlib::Reporter& reporter)
{
    // Read-only: the history never posts, and company data the user may only read still shows its history.
    accounts::ConnectResult opened = accounts::SdoConnect(company, false, true);
    if (!opened) {
        reporter.tell(QStringLiteral("Stock Split"), opened.reason, addonlib::MessageIcon::Critical);
        return nullptr;
    }
    // The name is shown only while the connection is open; the empty text after disconnecting
    // clears it.
    reporter.showSignedInUser(company.UserName.toUpper());
    auto history = std::make_unique<SplitHistory>(opened.connection->workSpace().CreateStockTran());
    accounts::SdoDisconnect(opened.connection);
    reporter.showSignedInUser(QString());
    return history;
}

// Criteria left empty are skipped. A pair without a valid date fails any "since", and a child's
// code is compared only when the pair has one.
bool HistoryFilter::Matches(const HistoryPair& pair) const
{
    if (!reference.isEmpty() && pair.reference.compare(reference.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (!product.isEmpty()) {
        const QString code = product.trimmed();
        if (!addonlib::IsSameStockCode(pair.parent, code) &&
            !(pair.hasChild() && addonlib::IsSameStockCode(pair.child, code)))
            return false;
    }
    if (since.isValid() && (!pair.date.isValid() || pair.date < since))
        return false;
    return true;
}

bool PairMatchesText(const HistoryPair& pair, const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return true;
    // A pair without a child has an empty code here, which cannot contain the non-empty text, so
    // it matches by reference or parent alone.
    return pair.reference.contains(wanted, Qt::CaseInsensitive) || pair.parent.contains(wanted, Qt::CaseInsensitive) ||
           pair.child.contains(wanted, Qt::CaseInsensitive);
}

// Needs a history not yet read past the pair: later twins are known only from the pairs this call
// reads.
FoundPair FindPair(SplitHistory& history, qint64 pairNumber)
{
    FoundPair found;
    // The nearest later done pair of each reference and date read so far.
    QHash<qint64, qint64> laterDone;
    while (std::optional<HistoryPair> pair = history.Next()) {
        // Relies on the numbers falling as the walk goes back: looking for 17, meeting 15 proves
        // that 17 is no pair, and the rest need not be read.
        if (pair->pair < pairNumber)
            break;
        const qint64 key = TwinKey(pair->reference, pair->date);
        if (pair->pair == pairNumber) {
            const auto twin = laterDone.constFind(key);
            if (twin != laterDone.cend())
                found.laterTwin = *twin;
            found.pair = std::move(pair);
            break;
        }
        if (pair->state == PairState::Done)
            laterDone.insert(key, pair->pair);
    }
    return found;
}

// Uses up the history it is given; pairs taken from it earlier are not in the result.
std::vector<HistoryPair> PairsWithReference(SplitHistory& history, const QString& reference)
{
    std::vector<HistoryPair> pairs;
    while (std::optional<HistoryPair> pair = history.Next()) {
        if (pair->reference.compare(reference.trimmed(), Qt::CaseInsensitive) == 0)
            pairs.push_back(std::move(*pair));
    }
    return pairs;
}

QString UndoConfirmationTitle()
{
    return QCoreApplication::translate("split", "Undo Split");
}

// An undo runs the split backwards, so the child's quantity goes out and the parent's comes in.
// The details quoted come from UndoDetails(), and all five values are filled in by one arg() call,
// so a percent sign in a stock code is not taken for a placeholder.
QString UndoConfirmationText(const HistoryPair& pair)
{
    return QCoreApplication::translate("split", "Are you sure that you want to undo %1 ?").arg(PairName(pair)) +
           texts::NewLine() + texts::NewLine() +
           QCoreApplication::translate(
               "split",
               "This posts an Adjustment Out of %1 %2 and an Adjustment In of %3 %4 under the next split reference, "
               "with the details \"%5\".")
               .arg(addonlib::NumberText(pair.childQty.value_or(0)), pair.child, addonlib::NumberText(pair.parentQty),
                    pair.parent, UndoDetails(pair.reference, pair.date, pair.pair));
}

} // namespace split
