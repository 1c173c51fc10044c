/*
 * Serves the stock objects of a Tryton company from its product records over RPC. A search passes
 * through readProducts, which asks the server, and rowsOf, which turns the JSON into rows and,
 * while the session may answer from memory, stores them by code. The stock record walks those rows
 * a page at a time or finds one, and reads again when a field is wanted that its rows lack. The
 * objects made by the work space share one session, so what one of them reads can answer another's
 * look-up.
 */
#include "tryton/tryton_work_space.h"

#include "tryton/tryton_fields.h"
#include "tryton/tryton_postings.h"
#include "tryton/tryton_stock_tran.h"

#include "accounts/object_model_support.h"
#include "accounts/sdo_link.h"
#include "accounts/stock_fields.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using accounts::AccountsError;
using Kind = accounts::AccountsError::Kind;

namespace tryton {

namespace {

// The positions must follow the order of accounts::kStockFields: an index found there by name is
// used unchanged as the slot in a row's values, as the bit in the field masks and as the case in
// clauseFor.
enum StockField : int {
    kCode = 0,
    kDescription,
    kCustom1,
    kCustom2,
    kCustom3,
    kInStock,
    kAllocated,
    kReorderLevel,
    kLastPurchasePrice,
    kItemType,
    kInactive
};

// These fields are requested in every product read, so rowsOf marks them as read whatever the
// caller's mask says.
constexpr std::uint32_t kBaseFields =
    Bit(kCode) | Bit(kDescription) | Bit(kCustom1) | Bit(kCustom2) | Bit(kCustom3) | Bit(kItemType) | Bit(kInactive);
// The two belong together because the allocated figure is worked out from the stock on hand and
// the forecast; asking for either requests both from the server.
constexpr std::uint32_t kQuantityFields = Bit(kInStock) | Bit(kAllocated);
// One bit for each field, lowest first: eleven fields would give 2047. The shift needs fewer than
// 32 fields.
constexpr std::uint32_t kAllFields = (1u << accounts::kStockFields.size()) - 1;

// Any type other than goods or service, an empty one included, reads as NON-STOCK.
QString ItemTypeOf(const QString& trytonType)
{
    if (trytonType == u"goods")
        return QStringLiteral("STOCK");
    if (trytonType == u"service")
        return QStringLiteral("SERVICE");
    return QStringLiteral("NON-STOCK");
}

// The way back from ItemTypeOf, for look-ups by item type. Spaces and case do not matter, so "
// stock " gives goods, and text that is neither STOCK nor SERVICE gives assets.
QString TrytonTypeOf(const QString& itemType)
{
    const QString type = itemType.trimmed().toUpper();
    if (type == u"STOCK")
        return QStringLiteral("goods");
    if (type == u"SERVICE")
        return QStringLiteral("service");
    return QStringLiteral("assets");
}

// The stock records are the products that have a code: one without is no stock record the add-on can post to.
QJsonArray WithCode()
{
    return QJsonArray{QStringLiteral("code"), QStringLiteral("!="), QJsonValue()};
}

// Paging depends on this order: the next page is asked for as the ids above the last one read,
// which skips nothing only while ids ascend.
QJsonArray Order()
{
    return QJsonArray{QJsonArray{QStringLiteral("id"), QStringLiteral("ASC")}};
}

// The id and the base fields are always listed; the quantities, cost price and reorder level are
// added only when the mask asks for them.
QStringList ProductFieldNames(std::uint32_t fields)
{
    QStringList names{QStringLiteral("id"),
                      QStringLiteral("code"),
                      QStringLiteral("name"),
                      QStringLiteral("stocksplit_custom_1"),
                      QStringLiteral("stocksplit_custom_2"),
                      QStringLiteral("stocksplit_custom_3"),
                      QStringLiteral("type"),
                      QStringLiteral("active")};
    if (fields & kQuantityFields)
        names << QStringLiteral("quantity") << QStringLiteral("forecast_quantity");
    if (fields & Bit(kLastPurchasePrice))
        names << QStringLiteral("cost_price");
    if (fields & Bit(kReorderLevel))
        names << QStringLiteral("stocksplit_reorder_level");
    return names;
}

// Quantities are computed for the session's warehouse with its child locations. Turning off
// active_test keeps inactive products in the results, which the inactive field needs in order to
// ever read as Y.
QJsonObject StockContext(const TrytonSession& session)
{
    return QJsonObject{{QStringLiteral("locations"), QJsonArray{session.warehouse}},
                       {QStringLiteral("with_childs"), true},
                       {QStringLiteral("active_test"), false}};
}

} // namespace

// Merges a row into the session's memory under its lower-case code. Only the fields marked in the
// row's mask are copied, so a later read without quantities leaves the quantities already known in
// place.
void TrytonSession::remember(const ProductRow& row)
{
    const QString key = row.values[kCode].toString().toLower();
    auto it = known.find(key);
    // Another product under the same code replaces the entry whole, so figures of two products are
    // never mixed in one row.
    if (it == known.end() || it->id != row.id) {
        known.insert(key, row);
        return;
    }
    for (int i = 0; i < static_cast<int>(row.values.size()); ++i) {
        if (row.have & Bit(i))
            it->values[static_cast<size_t>(i)] = row.values[static_cast<size_t>(i)];
    }
    // After forget has emptied the mask, only the fields read since then count as known again.
    it->have |= row.have;
}

// Turns the server's records into rows in the order received. The mask decides which optional
// values are filled in and marked as read.
std::vector<ProductRow> TrytonSession::rowsOf(const QJsonArray& records, std::uint32_t fields)
{
    // The mask of what each row will hold: the base fields and whichever optional ones were asked
    // for. A field outside it counts as unread, which is different from one read as empty.
    const std::uint32_t have =
        kBaseFields | (fields & (kQuantityFields | Bit(kLastPurchasePrice) | Bit(kReorderLevel)));
    std::vector<ProductRow> rows;
    rows.reserve(static_cast<size_t>(records.size()));
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        ProductRow row;
        row.id = record.value(u"id").toInteger();
        row.values[kCode] = TextOf(record.value(u"code"));
        row.values[kDescription] = TextOf(record.value(u"name"));
        row.values[kCustom1] = TextOf(record.value(u"stocksplit_custom_1"));
        row.values[kCustom2] = TextOf(record.value(u"stocksplit_custom_2"));
        row.values[kCustom3] = TextOf(record.value(u"stocksplit_custom_3"));
        row.values[kItemType] = ItemTypeOf(record.value(u"type").toString());
        // The flag is turned round: an active product gives N, an inactive one Y.
        row.values[kInactive] =
            record.value(u"active").toVariant().toBool() ? QStringLiteral("N") : QStringLiteral("Y");
        if (fields & kQuantityFields) {
            const double inStock = NumberOf(record.value(u"quantity"));
            const double forecast = NumberOf(record.value(u"forecast_quantity"));
            // With 10 in stock and a forecast of 7, 3 are allocated; with a forecast of 15,
            // incoming goods outweigh the outgoing and the figure stops at 0.
            row.values[kInStock] = inStock;
            // What is promised out and not yet gone: Tryton's forecast takes the planned moves off the stock.
            row.values[kAllocated] = std::max(0.0, inStock - forecast);
        }
        if (fields & Bit(kLastPurchasePrice))
            row.values[kLastPurchasePrice] = NumberOf(record.value(u"cost_price"));
        if (fields & Bit(kReorderLevel))
            row.values[kReorderLevel] = NumberOf(record.value(u"stocksplit_reorder_level"));
        row.have = have;
        rows.push_back(std::move(row));
    }
    // Outside a read-only session or a joint reading nothing is kept, so later look-ups go to the
    // server.
    if (mayAnswerFromKnown()) {
        for (const ProductRow& row : rows)
            remember(row);
    }
    return rows;
}

// The arguments of search_read go by position: domain, offset, limit, order, field names. A limit
// of zero or less is sent as null, which means no limit.
std::vector<ProductRow> TrytonSession::readProducts(const QJsonArray& domain, int limit, std::uint32_t fields)
{
    const QJsonArray records = rpc->model(QStringLiteral("product.product"), QStringLiteral("search_read"),
                                          QJsonArray{domain, 0, limit > 0 ? QJsonValue(limit) : QJsonValue(), Order(),
                                                     QJsonArray::fromStringList(ProductFieldNames(fields))},
                                          StockContext(*this))
                                   .toArray();
    return rowsOf(records, fields);
}

// The rows come back in id order, not in the order of ids, and a product that no longer exists is
// left out, so callers match rows by id.
std::vector<ProductRow> TrytonSession::readProductIds(const std::vector<qint64>& ids, std::uint32_t fields)
{
    QJsonArray idList;
    for (const qint64 id : ids)
        idList.append(id);
    return readProducts(QJsonArray{Clause(QStringLiteral("id"), QStringLiteral("in"), idList)}, -1, fields);
}

namespace {

// A cursor over the products that have a code. Values written to it are criteria for the next Find
// and do not change the product; reading gives the current record, which lives in the page last
// fetched.
class TrytonStockRecord final : public accounts::StockRecord
{
public:
    explicit TrytonStockRecord(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

    // Creates the field object on first use and keeps it, so the reference returned stays valid as
    // long as this record does. An unknown name throws.
    accounts::Field& Fields(const QString& name) override
    {
        const std::optional<int> index = accounts::StockFieldIndex(name);
        if (!index) {
            throw AccountsError(Kind::UnknownField,
                                QStringLiteral("A stock record has no field called \"%1\".").arg(name));
        }
        auto& field = m_fields[static_cast<size_t>(*index)];
        if (!field) {
            field = std::make_unique<OwnedField<TrytonStockRecord>>(
                *this, *index, QString::fromLatin1(accounts::kStockFields[static_cast<size_t>(*index)].name));
            // From now on each page read includes this field, so fetching the fields before a walk
            // spares a second read of the page.
            m_asked |= Bit(*index);
        }
        return *field;
    }

    // Asks the server each time and leaves the walk where it is. Inactive products count too, as
    // they do in the walk.
    int Count() override
    {
        return m_session->rpc
            ->model(QStringLiteral("product.product"), QStringLiteral("search_count"),
                    QJsonArray{QJsonArray{WithCode()}}, StockContext(*m_session))
            .toInt();
    }

    bool MoveFirst() override
    {
        // Criteria written before a move are dropped, so they cannot slip into a later Find.
        clearWritten();
        m_walkedFromStart = true;
        return readPageAfter(0);
    }

    // Steps within the page, then fetches the one after it. Without a current record it starts at
    // the first, as MoveFirst does.
    bool MoveNext() override
    {
        clearWritten();
        if (!m_current) {
            m_walkedFromStart = true;
            return readPageAfter(0);
        }
        if (m_position + 1 < m_page.size()) {
            ++m_position;
            m_current = &m_page[m_position];
            return true;
        }
        // A page shorter than the limit was the last one, so the end is known without another
        // call.
        if (!m_pageFull)
            return false;
        // If the products exactly fill a page, this call brings back an empty one; the result is
        // false and the last record stays current.
        return readPageAfter(m_current->id);
    }

    // Looks for one product matching all the criteria written since the last move or Find, the
    // lowest id first. When nothing matches, the current record is left as it was.
    bool Find(bool partial) override
    {
        if (m_written == 0) {
            throw AccountsError(Kind::Usage, QStringLiteral("A stock record look-up needs a field to look for; write "
                                                            "one (STOCK_CODE) before Find."));
        }
        // The criteria are copied and cleared before the search, so neither a miss nor an
        // exception leaves them behind for the next one.
        const std::uint32_t written = m_written;
        const auto values = m_writtenValues;
        clearWritten();
        const std::uint32_t fields = m_asked | kBaseFields;
        // Memory is keyed by code alone, so only a whole code with no other criterion can be
        // answered from it.
        if (written == Bit(kCode) && !partial && m_session->mayAnswerFromKnown()) {
            // Many look-ups read together (an Auto Split's scan) read every product once, a page at a time, rather
            // than each its own: what the scan decides on them is decided again on figures read afresh before any
            // posting.
            if (!m_session->readOnly && !m_session->knowsAll)
                readAll(fields);
            // The text is trimmed and lower-cased to match the keys made by remember: " Ab1 "
            // finds ab1.
            const auto it = m_session->known.constFind(values[kCode].toString().trimmed().toLower());
            // A known row lacking a field already asked for is not enough, and the search goes on
            // to the server. The row is copied into the page, so later changes to the memory do
            // not touch the current record.
            if (it != m_session->known.constEnd() && (it->have & fields) == fields) {
                hold({*it});
                return true;
            }
            // A missing code proves there is no such product only once all of them have been read;
            // until then the server is asked.
            if (it == m_session->known.constEnd() && m_session->knowsAll)
                return false;
        }
        QJsonArray domain;
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            if (written & Bit(i))
                domain.append(clauseFor(i, values[static_cast<size_t>(i)], partial));
        }
        // One record costs the server little more with every field than with some, and a field asked for later
        // would cost a call of its own.
        std::vector<ProductRow> found = m_session->readProducts(domain, 1, kAllFields);
        if (found.empty())
            return false;
        hold(std::move(found));
        return true;
    }

    // Gives the current record's value for one field, or a null value when there is no record.
    QVariant read(int index)
    {
        if (!m_current)
            return {};
        // The whole page is read again, not just this record, so that stepping on through it does
        // not cost a call for each product.
        if (!(m_current->have & Bit(index))) {
            // A field asked for after the page was read: the page is read again with it.
            std::vector<qint64> ids;
            ids.reserve(m_page.size());
            for (const ProductRow& row : m_page)
                ids.push_back(row.id);
            // The id is copied first because m_current points into the page about to be replaced.
            const qint64 current = m_current->id;
            std::vector<ProductRow> again = m_session->readProductIds(ids, m_asked | kBaseFields | Bit(index));
            const bool full = m_pageFull;
            m_page = std::move(again);
            m_pageFull = full;
            m_current = nullptr;
            // Rows may have shifted if products disappeared between the two reads, so the current
            // one is found again by its id.
            for (size_t i = 0; i < m_page.size(); ++i) {
                if (m_page[i].id == current) {
                    m_position = i;
                    m_current = &m_page[i];
                }
            }
            if (!m_current)
                return {};
        }
        return m_current->values[static_cast<size_t>(index)];
    }

    void write(int index, const QVariant& value)
    {
        m_writtenValues[static_cast<size_t>(index)] = value;
        m_written |= Bit(index);
    }

private:
    // Builds one criterion of a search. Texts are compared without regard to case, and partial
    // affects only them; item type and the inactive flag are always matched exactly, and
    // quantities and prices are refused.
    QJsonArray clauseFor(int index, const QVariant& value, bool partial) const
    {
        const auto text = [&](const char* field) {
            return Clause(QString::fromLatin1(field), QStringLiteral("ilike"),
                          LikePattern(value.toString().trimmed(), partial));
        };
        switch (index) {
        case kCode:
            return text("code");
        case kDescription:
            return text("name");
        case kCustom1:
            return text("stocksplit_custom_1");
        case kCustom2:
            return text("stocksplit_custom_2");
        case kCustom3:
            return text("stocksplit_custom_3");
        case kItemType:
            return Clause(QStringLiteral("type"), QStringLiteral("="), TrytonTypeOf(value.toString()));
        case kInactive:
            // The flag is turned round again: Y asks for active = false, any other text for active
            // = true.
            return Clause(QStringLiteral("active"), QStringLiteral("="),
                          value.toString().trimmed().compare(u"Y", Qt::CaseInsensitive) != 0);
        default:
            throw AccountsError(Kind::Usage,
                                QStringLiteral("A Tryton stock record cannot be looked up by %1; look "
                                               "it up by its code or its texts.")
                                    .arg(QString::fromLatin1(accounts::kStockFields[static_cast<size_t>(index)].name)));
        }
    }

    // Fills the session's memory. The pages themselves are dropped because rowsOf remembers their
    // rows, which it does only while mayAnswerFromKnown holds; Find checks that before calling.
    void readAll(std::uint32_t fields)
    {
        qint64 after = 0;
        for (;;) {
            const std::vector<ProductRow> page = m_session->readProducts(
                QJsonArray{Clause(QStringLiteral("id"), QStringLiteral(">"), after), WithCode()}, kPageSize, fields);
            if (!page.empty())
                after = page.back().id;
            // Two full pages and a short one take three calls; exactly two full pages also take
            // three, the last one empty.
            if (static_cast<int>(page.size()) < kPageSize)
                break;
        }
        // Set only after the last page, so an exception on the way leaves the session still asking
        // the server for codes it does not know.
        m_session->knowsAll = true;
    }

    // Reads the next page above the given id and makes its first row current. Page and position
    // change only if something came back.
    bool readPageAfter(qint64 id)
    {
        std::vector<ProductRow> page =
            m_session->readProducts(QJsonArray{Clause(QStringLiteral("id"), QStringLiteral(">"), id), WithCode()},
                                    kPageSize, m_asked | kBaseFields);
        const bool full = static_cast<int>(page.size()) == kPageSize;
        // This comes before the test for an empty page because a walk may end on one. It is
        // limited to read-only sessions, which remember every page; another session may have
        // walked some pages while keeping nothing.
        if (!full && m_walkedFromStart && m_session->readOnly)
            m_session->knowsAll = true;
        if (page.empty()) {
            // Past the last record: the current one stays as it was read.
            return false;
        }
        m_page = std::move(page);
        m_pageFull = full;
        m_position = 0;
        m_current = &m_page[0];
        return true;
    }

    // The record found becomes the current one; a walk goes on after it.
    void hold(std::vector<ProductRow> rows)
    {
        // A Find jumps to any place in the id order, so a walk going on from there cannot claim to
        // have seen every product.
        m_walkedFromStart = false;
        m_page = std::move(rows);
        // Makes MoveNext ask for the ids after the found record instead of taking this single row
        // for the last page.
        m_pageFull = true;
        m_position = 0;
        m_current = &m_page[0];
    }

    void clearWritten()
    {
        m_written = 0;
        for (QVariant& value : m_writtenValues)
            value.clear();
    }

    std::shared_ptr<TrytonSession> m_session;
    std::array<std::unique_ptr<accounts::Field>, accounts::kStockFields.size()> m_fields;
    // The fields handed out so far; the mask only grows, and page reads use it together with the
    // base fields.
    std::uint32_t m_asked = 0;
    std::uint32_t m_written = 0;
    std::array<QVariant, accounts::kStockFields.size()> m_writtenValues;
    std::vector<ProductRow> m_page;
    bool m_pageFull = false;
    size_t m_position = 0;
    // Points into m_page, so it must be set again whenever that vector is replaced.
    const ProductRow* m_current = nullptr;
    // The pages read since the walk began at the first record, none skipped.
    bool m_walkedFromStart = false;
};

} // namespace

TrytonWorkSpace::TrytonWorkSpace(std::shared_ptr<TrytonSession> session)
    : m_session(std::move(session))
{}

// Names are matched without regard to case. The caller owns the object, which shares the session
// and so keeps it alive after the work space is gone; an unknown name throws.
std::unique_ptr<accounts::SdoObject> TrytonWorkSpace::CreateObject(const QString& name)
{
    if (name.compare(u"StockRecord", Qt::CaseInsensitive) == 0)
        return std::make_unique<TrytonStockRecord>(m_session);
    if (name.compare(u"StockPost", Qt::CaseInsensitive) == 0)
        return MakeStockPost(m_session);
    if (name.compare(u"StockTran", Qt::CaseInsensitive) == 0)
        return MakeStockTran(m_session);
    if (name.compare(u"StockPairPost", Qt::CaseInsensitive) == 0)
        return MakeStockPairPost(m_session);
    if (name.compare(u"StockPairBatch", Qt::CaseInsensitive) == 0)
        return MakeStockPairBatch(m_session);
    throw AccountsError(Kind::Usage, QStringLiteral("The work space cannot create an object called \"%1\".").arg(name));
}

} // namespace tryton
