/*
 * Checks the items of a stock adjustment against the company's stock records and posts them
 * together: the new levels go to the stock table and a row per item to stock_tran. The poster
 * fills in the fields of the header and items, which take values unchecked; Update then runs
 * validate and project on each item in turn, gathering levels and rows, and hands both to write.
 * From its first query to the commit it works inside one IMMEDIATE transaction, which a refusal or
 * an exception rolls back. A refusal returns false with its reason in LastError.
 */
#include "accounts/sqlite_stock_post.h"

#include "accounts/company_store.h"
#include "accounts/object_model_support.h"
#include "accounts/stock_schema.h"
#include "addonlib/number_text.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace accounts {

namespace {

// An Adjustment Out that leaves less than this below zero leaves zero: sums of fractional quantities must not be
// refused over a rounding remainder.
constexpr double kStockEpsilon = 1e-9;

// Made once: every posting makes its header and items afresh, and names shared this way cost no copy.
const std::vector<QString> kHeaderFieldNames{QStringLiteral("STOCK_CODE")};
// Besides being the names a poster may use, these are the spellings validate reads back; a name
// changed here and not there would read as a field left unwritten.
const std::vector<QString> kItemFieldNames{
    QStringLiteral("STOCK_CODE"), QStringLiteral("DATE"),      QStringLiteral("TYPE"),   QStringLiteral("QUANTITY"),
    QStringLiteral("COST_PRICE"), QStringLiteral("REFERENCE"), QStringLiteral("DETAILS")};

// The item's DATE as an ISO 8601 date and time; empty when the value is not a date.
QString IsoDate(const QVariant& value)
{
    // A posting without a date is dated by the local clock, whereas write takes POSTED_AT from the
    // UTC clock.
    if (!value.isValid())
        return IsoDateTimeText(QDateTime::currentDateTime(), false);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return when.isValid() ? IsoDateTimeText(when, false) : QString();
    }
    if (value.typeId() == QMetaType::QDate) {
        const QDate day = value.toDate();
        return day.isValid() ? IsoDateTimeText(day.startOfDay(), false) : QString();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        if (when.isValid())
            return IsoDateTimeText(when, false);
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            return IsoDateTimeText(day.startOfDay(), false);
    }
    // The empty text makes validate refuse the item; a value of another type, a number for
    // instance, ends here too.
    return {};
}

// An IMMEDIATE transaction begun and ended through statements the connection keeps prepared (a run posts thousands),
// rolled back unless committed.
class PostingTransaction
{
public:
    explicit PostingTransaction(StoreSession& session)
        : m_session(session)
    {
        run("BEGIN IMMEDIATE");
        m_open = true;
    }
    ~PostingTransaction()
    {
        if (!m_open)
            return;
        try {
            run("ROLLBACK");
        } catch (...) {
            // The connection ends a transaction it cannot roll back when it closes; the posting has failed already.
        }
    }
    PostingTransaction(const PostingTransaction&) = delete;
    PostingTransaction& operator=(const PostingTransaction&) = delete;

    void commit()
    {
        // A COMMIT that fails throws before the flag is cleared, so the destructor still rolls
        // back.
        run("COMMIT");
        m_open = false;
    }

private:
    void run(const char* sql)
    {
        // Later postings share the statement, and SQLiteCpp does not run a finished one again
        // until it is reset, hence the guard, which also covers an exec that throws.
        SQLite::Statement& statement = m_session.sharedStatement(sql);
        const ResetAfterUse reset(statement);
        statement.exec();
    }

    StoreSession& m_session;
    bool m_open = false;
};

} // namespace

// One named value of a posting. It takes whatever is written, since the checks wait for Update,
// and holds an invalid QVariant until something is, which validate takes as not written.
class PostFieldSet::PostField final : public Field
{
public:
    explicit PostField(const QString& name)
        : m_name(name)
    {}
    const QString& Name() const override { return m_name; }
    QVariant Value() const override { return m_value; }
    void SetValue(const QVariant& value) override { m_value = value; }

private:
    QString m_name;
    QVariant m_value;
};

PostFieldSet::PostFieldSet(const char* owner, const std::vector<QString>& names)
    : m_owner(owner)
{
    m_fields.reserve(names.size());
    for (const QString& name : names)
        m_fields.push_back(std::make_unique<PostField>(name));
}

PostFieldSet::~PostFieldSet() = default;

Field& PostFieldSet::Fields(const QString& name)
{
    for (const std::unique_ptr<PostField>& field : m_fields) {
        if (field->Name() == name)
            return *field;
    }
    for (const std::unique_ptr<PostField>& field : m_fields) {
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *field;
    }
    throw AccountsError(AccountsError::Kind::UnknownField,
                        QStringLiteral("A %1 has no field called \"%2\".").arg(QLatin1StringView(m_owner), name));
}

// Unlike Fields this takes the exact spelling only and does not throw: an unknown name gives the
// same invalid QVariant as a field never written.
QVariant PostFieldSet::written(const char* name) const
{
    for (const std::unique_ptr<PostField>& field : m_fields) {
        if (field->Name() == QLatin1StringView(name))
            return field->Value();
    }
    return {};
}

// The items in the order they were added, which is also the order they are checked and posted in.
// Each is held by pointer so that the reference Add returns stays good when the list grows.
class SqliteStockPost::ItemList final : public PostItems
{
public:
    FieldSet& Add() override
    {
        m_items.push_back(std::make_unique<PostFieldSet>("stock posting item", kItemFieldNames));
        return *m_items.back();
    }
    int Count() const override { return static_cast<int>(m_items.size()); }
    const PostFieldSet& at(int i) const { return *m_items[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<PostFieldSet>> m_items;
};

SqliteStockPost::SqliteStockPost(std::shared_ptr<StoreSession> session, const QString& userName)
    : m_session(std::move(session))
    , m_userName(userName)
    , m_header("stock posting header", kHeaderFieldNames)
    , m_items(std::make_unique<ItemList>())
{}

SqliteStockPost::~SqliteStockPost() = default;

PostItems& SqliteStockPost::Items()
{
    return *m_items;
}

// Returns false so that a check can give its reason and leave Update in one statement. Inside the
// transaction that return also rolls back, through the transaction's destructor.
bool SqliteStockPost::refuse(const QString& reason)
{
    m_lastError = reason;
    return false;
}

bool SqliteStockPost::Update()
{
    m_lastError.clear();
    if (m_session->readOnly)
        return refuse(QCoreApplication::translate(
            "accounts", "The company data was opened for reading only, so no posting can be made."));
    if (m_sent)
        return refuse(QCoreApplication::translate(
            "accounts", "This posting has already been sent; a new adjustment needs a new posting."));
    if (m_items->Count() == 0)
        return refuse(
            QCoreApplication::translate("accounts", "The posting has no item; add an item before sending it."));

    try {
        m_session->checkFilePresent();
        m_session->parkCursors();
        // IMMEDIATE takes the write lock before anything is read, so the checks see exactly the stock the update
        // changes, and a second writer waits for the busy timeout instead of failing half-way.
        PostingTransaction transaction(*m_session);

        // The setting is read inside the transaction, like the stock. Negative stock is allowed
        // when the row is missing or its value is NULL; otherwise only "Y" allows it, so a small
        // "y" forbids it.
        SQLite::Statement& setting =
            m_session->sharedStatement("SELECT VALUE FROM company WHERE KEY = 'ALLOW_NEGATIVE_STOCK'");
        bool allowNegative = true;
        {
            const ResetAfterUse reset(setting);
            allowNegative =
                !setting.executeStep() || setting.isColumnNull(0) || setting.getColumn(0).getString() == "Y";
        }

        SQLite::Statement& lookup = m_session->sharedStatement(
            "SELECT RECORD_NUMBER, STOCK_CODE, QTY_IN_STOCK, LAST_PURCHASE_PRICE, ITEM_TYPE, INACTIVE FROM stock "
            "WHERE STOCK_CODE = ?");
        // Declared after the transaction and so destroyed before it: the look-up is reset before a
        // refusal's ROLLBACK runs.
        const ResetAfterUse resetLookup(lookup);
        const QString headerCode = m_header.written("STOCK_CODE").toString().trimmed();
        // Both grow with the loop and reach the tables only in write, so a refusal at the third
        // item leaves nothing of the first two behind.
        Projection levels;
        std::vector<PostingRow> rows;
        // Item by item, each checked and then put on its record, so the first item at fault is the one named.
        for (int i = 0; i < m_items->Count(); ++i) {
            QString reason;
            const std::optional<CheckedItem> item = validate(i, headerCode, reason);
            if (!item)
                return refuse(reason);
            std::optional<PostingRow> row = project(lookup, *item, allowNegative, levels, reason);
            if (!row)
                return refuse(reason);
            rows.push_back(std::move(*row));
        }
        lookup.reset();

        write(levels, rows);
        m_session->checkFilePresent();
        transaction.commit();
        // Set after the commit and nowhere else, so a posting that was refused can be corrected
        // and sent again, while one that went through cannot be posted twice.
        m_sent = true;
        return true;
    } catch (const SQLite::Exception& error) {
        // A value the data's own rules do not take is a refusal of this posting, not a fault of the data; the rule's
        // text is the store's, not the user's.
        if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_CHECK)
            return refuse(QCoreApplication::translate(
                "accounts", "The accounts data did not take a value of this posting (a text too long or "
                            "a figure outside what it allows), so nothing was posted. Check the item's "
                            "code, price and quantity."));
        ThrowStoreError(m_session->folder, error);
    } catch (const std::exception& error) {
        ThrowStoreError(m_session->folder, error);
    }
}

std::optional<SqliteStockPost::CheckedItem> SqliteStockPost::validate(int i, const QString& headerCode,
                                                                      QString& reason) const
{
    const auto refused = [&reason](const QString& text) {
        reason = text;
        return std::nullopt;
    };
    const PostFieldSet& written = m_items->at(i);
    CheckedItem item;
    item.stockCode = written.written("STOCK_CODE").toString().trimmed();
    // An item without a code takes the header's; one with a code must match the header's apart
    // from case. When the header is empty, the items of one posting may name different products.
    if (item.stockCode.isEmpty())
        item.stockCode = headerCode;
    const QString& code = item.stockCode;
    if (code.isEmpty())
        return refused(QCoreApplication::translate("accounts", "The posting has no stock code."));
    if (!headerCode.isEmpty() && code.compare(headerCode, Qt::CaseInsensitive) != 0)
        return refused(
            QCoreApplication::translate("accounts", "The item's stock code %1 is not the header's stock code %2.")
                .arg(Quoted(code), Quoted(headerCode)));

    const QVariant typeValue = written.written("TYPE");
    const std::optional<double> type = FiniteNumber(typeValue);
    if (!type || (*type != 1.0 && *type != 2.0))
        return refused(QCoreApplication::translate(
                           "accounts", "The transaction type %1 for stock code %2 is neither 1 (Adjustment In) nor 2 "
                                       "(Adjustment Out).")
                           .arg(typeValue.isValid() ? ShownValue(typeValue) : QStringLiteral("(none)"), Quoted(code)));
    // The quantity is above 0 for both types; this flag alone decides whether project adds or
    // subtracts it.
    item.adjustmentOut = *type == 2.0;

    const QVariant quantityValue = written.written("QUANTITY");
    const std::optional<double> quantity = FiniteNumber(quantityValue);
    if (!quantity || *quantity <= 0)
        return refused(
            QCoreApplication::translate("accounts", "The quantity %1 for stock code %2 is not a number above 0.")
                .arg(quantityValue.isValid() ? ShownValue(quantityValue) : QStringLiteral("(none)"), Quoted(code)));
    item.quantity = *quantity;

    item.reference = written.written("REFERENCE").toString();
    if (addonlib::CharacterCount(item.reference) > kReferenceLength)
        return refused(QCoreApplication::translate("accounts", "The reference %1 is longer than %2 characters.")
                           .arg(Quoted(item.reference))
                           .arg(kReferenceLength));
    item.details = written.written("DETAILS").toString();
    if (addonlib::CharacterCount(item.details) > kDetailsLength)
        return refused(QCoreApplication::translate("accounts", "The details %1 are longer than %2 characters.")
                           .arg(Quoted(item.details))
                           .arg(kDetailsLength));

    const QVariant costValue = written.written("COST_PRICE");
    // A price not written stays empty and project then uses the record's own; one that is written
    // must be a number even on an Adjustment Out, where project does not use it.
    if (costValue.isValid()) {
        item.costPrice = FiniteNumber(costValue);
        if (!item.costPrice || *item.costPrice < 0)
            return refused(QCoreApplication::translate(
                               "accounts", "The cost price %1 for stock code %2 is not a number of 0 or more.")
                               .arg(ShownValue(costValue), Quoted(code)));
    }

    item.date = IsoDate(written.written("DATE"));
    if (item.date.isEmpty())
        return refused(QCoreApplication::translate("accounts", "The date %1 for stock code %2 is not a date.")
                           .arg(ShownValue(written.written("DATE")), Quoted(code)));
    return item;
}

// Takes the item from what was written to what will be posted. The levels carry the stock from one
// item to the next: with 5 in stock and negative stock not allowed, an In of 3 and then an Out of
// 7 pass, leaving 8 and then 1, while the same two in the other order are refused, since the Out
// would leave -2.
std::optional<SqliteStockPost::PostingRow> SqliteStockPost::project(SQLite::Statement& lookup, const CheckedItem& item,
                                                                    bool allowNegative, Projection& levels,
                                                                    QString& reason) const
{
    const auto refused = [&reason](const QString& text) {
        reason = text;
        return std::nullopt;
    };
    lookup.reset();
    lookup.bind(1, ToUtf8(item.stockCode));
    if (!lookup.executeStep())
        return refused(
            QCoreApplication::translate("accounts", "The stock code %1 does not exist.").arg(Quoted(item.stockCode)));
    const std::int64_t recordNumber = lookup.getColumn(0).getInt64();
    // The record's own spelling goes into the posting and the messages from here on, not the one
    // the poster typed.
    const QString storedCode = QString::fromStdString(lookup.getColumn(1).getString());
    // SQLite reads a NULL as 0 here, so an item with no level or no last purchase price counts as
    // 0 in stock or priced at 0.
    const double inStock = lookup.getColumn(2).getDouble();
    const double lastPurchasePrice = lookup.getColumn(3).getDouble();
    const std::string itemType = lookup.getColumn(4).getString();
    const std::string inactive = lookup.getColumn(5).getString();
    if (inactive == "Y")
        return refused(
            QCoreApplication::translate("accounts", "The stock item %1 is inactive.").arg(Quoted(storedCode)));
    if (itemType != "STOCK")
        return refused(QCoreApplication::translate(
                           "accounts", "The item %1 is not a stock item (its type is %2), so its stock cannot be "
                                       "adjusted.")
                           .arg(Quoted(storedCode), Quoted(QString::fromStdString(itemType))));

    // The first item on a record starts from the stock just read; later ones start from the level
    // the earlier ones left, as the table itself is not yet changed.
    auto level =
        std::find_if(levels.begin(), levels.end(), [&](const auto& entry) { return entry.first == recordNumber; });
    if (level == levels.end())
        level = levels.insert(levels.end(), {recordNumber, inStock});
    const double before = level->second;
    double after = item.adjustmentOut ? before - item.quantity : before + item.quantity;
    // For example 0.3 less 0.1 three times gives about -2.8e-17 in doubles, which becomes 0 here
    // instead of failing the test below. A remainder just above zero is dropped as well.
    if (std::abs(after) < kStockEpsilon)
        after = 0;
    // Only an Adjustment Out can be refused for the level: an In of 4 on an item at -10 is
    // accepted, though it leaves -6.
    if (item.adjustmentOut && after < 0 && !allowNegative)
        return refused(QCoreApplication::translate(
                           "accounts", "An Adjustment Out of %1 would take the stock of %2 below zero (%3 in stock), "
                                       "and this company does not allow negative stock.")
                           .arg(addonlib::NumberText(item.quantity), Quoted(storedCode), addonlib::NumberText(before)));
    level->second = after;

    // An Adjustment In without a cost price comes in at the item's own last purchase price. An Adjustment Out goes
    // out at that price whatever the poster sent, as the package values stock taken out itself; an undo of a split
    // brings the parent back in at the price it went out at.
    const std::optional<double> postedCost =
        !item.adjustmentOut && item.costPrice ? *item.costPrice : lastPurchasePrice;
    // A negative posted price was already turned away by validate, so what fails here is the
    // record's last purchase price, and the message can name it.
    if (*postedCost < 0 || !std::isfinite(*postedCost))
        return refused(QCoreApplication::translate(
                           "accounts",
                           "The last purchase price of %1 is %2, below zero, and the accounts data values no "
                           "stock at a negative price. Correct the item's last purchase price and try "
                           "again.")
                           .arg(Quoted(storedCode), addonlib::NumberText(lastPurchasePrice)));
    return PostingRow{recordNumber,   storedCode,  item.adjustmentOut ? 2 : 1, item.date, item.quantity, postedCost,
                      item.reference, item.details};
}

// Runs inside Update's transaction. The levels are written as absolute figures, not as changes,
// which is right only because the write lock has been held since they were read.
void SqliteStockPost::write(const Projection& levels, const std::vector<PostingRow>& rows) const
{
    // One time for the whole posting, so its rows share the same POSTED_AT.
    const QString postedAt = IsoDateTimeText(QDateTime::currentDateTimeUtc(), true);
    SQLite::Statement& changeStock =
        m_session->sharedStatement("UPDATE stock SET QTY_IN_STOCK = ? WHERE RECORD_NUMBER = ?");
    const ResetAfterUse resetChange(changeStock);
    for (const auto& [recordNumber, level] : levels) {
        changeStock.bind(1, level);
        changeStock.bind(2, static_cast<int64_t>(recordNumber));
        changeStock.exec();
        changeStock.reset();
    }
    SQLite::Statement& append =
        m_session->sharedStatement("INSERT INTO stock_tran(STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, REFERENCE, "
                                   "DETAILS, USER_NAME, POSTED_AT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const ResetAfterUse resetAppend(append);
    // A row that breaks a rule of the table throws out of the loop, and the rollback then takes
    // back the levels updated above and the rows before it.
    for (const PostingRow& row : rows) {
        append.bind(1, ToUtf8(row.stockCode));
        append.bind(2, row.type);
        append.bind(3, ToUtf8(row.date));
        append.bind(4, row.quantity);
        if (row.costPrice)
            append.bind(5, *row.costPrice);
        else
            append.bind(5);
        append.bind(6, ToUtf8(row.reference));
        append.bind(7, ToUtf8(row.details));
        append.bind(8, ToUtf8(m_userName));
        append.bind(9, ToUtf8(postedAt));
        append.exec();
        append.reset();
    }
}

} // namespace accounts
