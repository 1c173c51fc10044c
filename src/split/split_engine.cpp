/*
 * Keeps what the steps of a split share: the company, the accounts connection, the open journal
 * and the messages for the user. The journal is opened on first use and again when the company's
 * data path changes. Messages go to the running operation, then to the reporter, at once or when
 * the last HeldMessages ends. checkParentNow compares the parent's stored split information with
 * what the caller expects, and RequestForRow builds a request from a product row and the typed
 * quantity.
 */
#include "split/split_engine.h"

#include "split/operation_frame.h"
#include "split/split_numbers.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace split {

SplitEngine::SplitEngine(addonlib::CompanyContext& company, addonlib::Reporter& reporter)
    : m_company(company)
    , m_reporter(reporter)
{}

// Returns 0 when no number could be taken, and m_splitNumber then keeps its earlier value. problem
// is overwritten on success too.
qint32 SplitEngine::TakeNextSplitNumber(QString* problem)
{
    // The stock split CLI, or another copy of the program, may have taken numbers on this company since the options
    // were loaded; the number is read, moved on and stored as one step inside their common lock.
    SplitNumbers numbers(m_company);
    numbers.TakeFrom(m_connection);
    const std::optional<qint32> number = numbers.TakeOne();
    if (problem != nullptr)
        *problem = numbers.problem();
    if (!number)
        return 0;
    m_splitNumber = *number;
    return m_splitNumber;
}

void SplitEngine::reportFailure(const QString& text)
{
    // Waiting ends even while messages are held, so the text itself may appear later than this.
    m_reporter.setWaiting(false);
    tell(texts::ErrorTitle(), text, addonlib::MessageIcon::Critical);
}

void SplitEngine::noteFault()
{
    if (m_operation != nullptr)
        m_operation->noteFault();
}

void SplitEngine::tell(const QString& title, const QString& text, addonlib::MessageIcon icon)
{
    // Recorded before the hold is looked at, so the operation has the message even if the user has
    // not seen it yet.
    if (m_operation != nullptr)
        m_operation->record({title, text, icon});
    if (m_holdingMessages > 0) {
        m_heldMessages.push_back({title, text, icon});
        return;
    }
    m_reporter.tell(title, text, icon);
}

SplitEngine::HeldMessages::HeldMessages(SplitEngine& engine)
    : m_engine(engine)
{
    // A count, not a flag, so holds can nest: with two alive, the first to end takes it from 2 to
    // 1 and shows nothing, and the second delivers everything in the order it was told.
    ++m_engine.m_holdingMessages;
}

SplitEngine::HeldMessages::~HeldMessages()
{
    if (--m_engine.m_holdingMessages > 0)
        return;
    // The messages are moved out first, so that one told during delivery, when the count is
    // already 0, cannot change the list being walked.
    std::vector<HeldMessage> held = std::move(m_engine.m_heldMessages);
    m_engine.m_heldMessages.clear();
    for (const HeldMessage& message : held)
        m_engine.m_reporter.tell(message.title, message.text, message.icon);
}

accounts::SplitJournal& SplitEngine::journal()
{
    const QString& dataPath = m_company.DataPath;
    if (!m_journal || m_journalPath != dataPath) {
        // The old journal is closed before the next is opened. If Open throws, m_journal stays
        // empty and the next call tries again. The reference returned lasts only until the path
        // changes or releaseJournal runs.
        m_journal.reset();
        m_journal = accounts::SplitJournal::Open(dataPath, accounts::SplitJournal::Mode::Create);
        m_journalPath = dataPath;
    }
    return *m_journal;
}

accounts::WorkSpace& SplitEngine::openWorkSpace() const
{
    if (m_connection == nullptr) {
        throw accounts::AccountsError(
            accounts::AccountsError::Kind::Usage,
            QCoreApplication::translate("split",
                                        "The accounts data is not open. Open the company data and try again."));
    }
    return m_connection->workSpace();
}

void SplitEngine::releaseJournal()
{
    // The next call of journal() opens it afresh.
    m_journal.reset();
    m_journalPath.clear();
}

QString SplitEngine::splitInfoField() const
{
    // Options never set have the options dialog's default field.
    const QString fieldName = m_company.OptionValues[addonlib::Option::SplitInfoField].trimmed();
    return fieldName.isEmpty() ? u"CUSTOM_1"_s : fieldName;
}

// An unset problem in the result means the parent still splits into the same child by the caller's
// measure. Call it before anything is posted, as its messages say that nothing was.
SplitEngine::ParentNow
SplitEngine::checkParentNow(const QString& parentCode, const QString& childCode,
                            const std::function<bool(const catalogue::SplitInfo& now)>& sameFactor)
{
    accounts::WorkSpace& workSpace = openWorkSpace();
    const QString fieldName = splitInfoField();
    const std::unique_ptr<accounts::StockRecord> record = workSpace.CreateStockRecord();
    // Asked for before the look-up, so the record found carries them.
    accounts::Field& splitInfo = record->Fields(fieldName);
    accounts::Field& price = record->Fields(u"LAST_PURCHASE_PRICE"_s);
    record->SetValue(u"STOCK_CODE"_s, parentCode);
    if (!record->Find(false)) {
        return {QCoreApplication::translate("split",
                                            "The product %1 is no longer in the accounts data. Nothing was posted. %2")
                    .arg(parentCode, afterListChanged()),
                std::nullopt,
                {},
                {}};
    }
    const QString splitText = splitInfo.Value().toString();
    // Its last purchase price goes into the pair's record for the cost.
    ParentNow parent{std::nullopt, price.Value().toDouble(), fieldName, splitText};

    // Text that does not parse counts as changed, and sameFactor is asked only once the child code
    // agrees.
    const std::optional<catalogue::SplitInfo> now = catalogue::ParseSplitInfo(splitText);
    // Codes are the same record whatever their letter case, as the accounts package looks them up.
    if (now && now->childCode.compare(childCode, Qt::CaseInsensitive) == 0 && sameFactor(*now))
        return parent;
    const QString reads = splitText.trimmed().isEmpty()
                              ? QCoreApplication::translate("split", "it is now empty")
                              : QCoreApplication::translate("split", "it now reads \"%1\"").arg(splitText.trimmed());
    // Price and split text stay filled in beside the problem, unlike for a product not found,
    // where they are empty.
    parent.problem =
        QCoreApplication::translate(
            "split", "The split information of %1 has changed in the accounts data since the product list was read: "
                     "%2. Nothing was posted. %3")
            .arg(parentCode, reads, afterListChanged());
    return parent;
}

SplitRequest RequestForRow(const catalogue::ProductRowTable& table, qint32 row, const QString& productText,
                           const QString& quantityText)
{
    SplitRequest request;
    request.codes = table.codesText(row);
    request.factor = table.factor(row);
    request.factorText = table.text(row, catalogue::Column::Factor);
    request.quantityText = quantityText;
    // Only digits make a quantity: "12abc" or "1e2" read by the leading-number rule would split a number the user
    // never wrote.
    request.quantity = addonlib::QuantityToSplit(quantityText);
    request.productText = productText;
    request.childText = table.text(row, catalogue::Column::ToText);
    return request;
}

QString SplitEngine::afterListChanged() const
{
    // Promises a new reading only when m_listReadAgainOnChange is set; otherwise the user is told
    // to refresh.
    if (m_listReadAgainOnChange)
        return QCoreApplication::translate(
            "split", "The product list is read again now; split again once it shows the product as it is.");
    return QCoreApplication::translate("split", "Refresh the product list, then split again.");
}

} // namespace split
