#include "tryton/tryton_work_space.h"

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

// Products and moves are read this many at a time: a walk never holds more of the server's records than a page.
constexpr int kPageSize = 1000;
// The price decimals of Tryton's cost and unit prices.
constexpr int kPriceDecimals = 4;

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

constexpr std::uint32_t Bit(int field)
{
    return 1u << static_cast<unsigned>(field);
}

constexpr std::uint32_t kBaseFields =
    Bit(kCode) | Bit(kDescription) | Bit(kCustom1) | Bit(kCustom2) | Bit(kCustom3) | Bit(kItemType) | Bit(kInactive);
constexpr std::uint32_t kQuantityFields = Bit(kInStock) | Bit(kAllocated);
constexpr std::uint32_t kAllFields = (1u << accounts::kStockFields.size()) - 1;

QString ItemTypeOf(const QString& trytonType)
{
    if (trytonType == u"goods")
        return QStringLiteral("STOCK");
    if (trytonType == u"service")
        return QStringLiteral("SERVICE");
    return QStringLiteral("NON-STOCK");
}

QString TrytonTypeOf(const QString& itemType)
{
    const QString type = itemType.trimmed().toUpper();
    if (type == u"STOCK")
        return QStringLiteral("goods");
    if (type == u"SERVICE")
        return QStringLiteral("service");
    return QStringLiteral("assets");
}

QJsonArray Clause(const QString& field, const QString& op, const QJsonValue& value)
{
    return QJsonArray{field, op, value};
}

// Tryton's like patterns take % and _ as wildcards and a backslash before them as the character itself.
QString LikePattern(const QString& text, bool partial)
{
    return accounts::EscapedForLike(text) + (partial ? QStringLiteral("%") : QString());
}

// The stock records are the products that have a code: one without is no stock record the add-on can post to.
QJsonArray WithCode()
{
    return QJsonArray{QStringLiteral("code"), QStringLiteral("!="), QJsonValue()};
}

QJsonArray Order()
{
    return QJsonArray{QJsonArray{QStringLiteral("id"), QStringLiteral("ASC")}};
}

QString TextOf(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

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

QJsonObject StockContext(const TrytonSession& session)
{
    return QJsonObject{{QStringLiteral("locations"), QJsonArray{session.warehouse}},
                       {QStringLiteral("with_childs"), true},
                       {QStringLiteral("active_test"), false}};
}

} // namespace

void TrytonSession::remember(const ProductRow& row)
{
    const QString key = row.values[kCode].toString().toLower();
    auto it = known.find(key);
    if (it == known.end() || it->id != row.id) {
        known.insert(key, row);
        return;
    }
    for (int i = 0; i < static_cast<int>(row.values.size()); ++i) {
        if (row.have & Bit(i))
            it->values[static_cast<size_t>(i)] = row.values[static_cast<size_t>(i)];
    }
    it->have |= row.have;
}

std::vector<ProductRow> TrytonSession::rowsOf(const QJsonArray& records, std::uint32_t fields)
{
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
        row.values[kInactive] =
            record.value(u"active").toVariant().toBool() ? QStringLiteral("N") : QStringLiteral("Y");
        if (fields & kQuantityFields) {
            const double inStock = NumberOf(record.value(u"quantity"));
            const double forecast = NumberOf(record.value(u"forecast_quantity"));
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
    if (mayAnswerFromKnown()) {
        for (const ProductRow& row : rows)
            remember(row);
    }
    return rows;
}

std::vector<ProductRow> TrytonSession::readProducts(const QJsonArray& domain, int limit, std::uint32_t fields)
{
    const QJsonArray records = rpc->model(QStringLiteral("product.product"), QStringLiteral("search_read"),
                                          QJsonArray{domain, 0, limit > 0 ? QJsonValue(limit) : QJsonValue(), Order(),
                                                     QJsonArray::fromStringList(ProductFieldNames(fields))},
                                          StockContext(*this))
                                   .toArray();
    return rowsOf(records, fields);
}

std::vector<ProductRow> TrytonSession::readProductIds(const std::vector<qint64>& ids, std::uint32_t fields)
{
    QJsonArray idList;
    for (const qint64 id : ids)
        idList.append(id);
    return readProducts(QJsonArray{Clause(QStringLiteral("id"), QStringLiteral("in"), idList)}, -1, fields);
}

namespace {

// Why a posting cannot be sent at all, whatever its items: empty when it can.
QString WhyItCannotBeSent(const TrytonSession& session, bool sent)
{
    if (session.readOnly)
        return QCoreApplication::translate("tryton",
                                           "The company data was opened for reading only, so no posting can be made.");
    if (sent)
        return QCoreApplication::translate("tryton",
                                           "This posting has already been sent; a new adjustment needs a new posting.");
    return {};
}

// A field of one of the objects: reading gives the object's current value, writing keeps a value to look for.
template <class Owner> class OwnedField final : public accounts::Field
{
public:
    OwnedField(Owner& owner, int index, QString name)
        : m_owner(owner)
        , m_index(index)
        , m_name(std::move(name))
    {}
    const QString& Name() const override { return m_name; }
    QVariant Value() const override { return m_owner.read(m_index); }
    void SetValue(const QVariant& value) override { m_owner.write(m_index, value); }

private:
    Owner& m_owner;
    int m_index;
    QString m_name;
};

class TrytonStockRecord final : public accounts::StockRecord
{
public:
    explicit TrytonStockRecord(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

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
            m_asked |= Bit(*index);
        }
        return *field;
    }

    int Count() override
    {
        return m_session->rpc
            ->model(QStringLiteral("product.product"), QStringLiteral("search_count"),
                    QJsonArray{QJsonArray{WithCode()}}, StockContext(*m_session))
            .toInt();
    }

    bool MoveFirst() override
    {
        clearWritten();
        m_walkedFromStart = true;
        return readPageAfter(0);
    }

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
        if (!m_pageFull)
            return false;
        return readPageAfter(m_current->id);
    }

    bool Find(bool partial) override
    {
        if (m_written == 0) {
            throw AccountsError(Kind::Usage, QStringLiteral("A stock record look-up needs a field to look for; write "
                                                            "one (STOCK_CODE) before Find."));
        }
        const std::uint32_t written = m_written;
        const auto values = m_writtenValues;
        clearWritten();
        const std::uint32_t fields = m_asked | kBaseFields;
        if (written == Bit(kCode) && !partial && m_session->mayAnswerFromKnown()) {
            // Many look-ups read together (an Auto Split's scan) read every product once, a page at a time, rather
            // than each its own: what the scan decides on them is decided again on figures read afresh before any
            // posting.
            if (!m_session->readOnly && !m_session->knowsAll)
                readAll(fields);
            const auto it = m_session->known.constFind(values[kCode].toString().trimmed().toLower());
            if (it != m_session->known.constEnd() && (it->have & fields) == fields) {
                hold({*it});
                return true;
            }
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

    QVariant read(int index)
    {
        if (!m_current)
            return {};
        if (!(m_current->have & Bit(index))) {
            // A field asked for after the page was read: the page is read again with it.
            std::vector<qint64> ids;
            ids.reserve(m_page.size());
            for (const ProductRow& row : m_page)
                ids.push_back(row.id);
            const qint64 current = m_current->id;
            std::vector<ProductRow> again = m_session->readProductIds(ids, m_asked | kBaseFields | Bit(index));
            const bool full = m_pageFull;
            m_page = std::move(again);
            m_pageFull = full;
            m_current = nullptr;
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
            return Clause(QStringLiteral("active"), QStringLiteral("="),
                          value.toString().trimmed().compare(u"Y", Qt::CaseInsensitive) != 0);
        default:
            throw AccountsError(Kind::Usage,
                                QStringLiteral("A Tryton stock record cannot be looked up by %1; look "
                                               "it up by its code or its texts.")
                                    .arg(QString::fromLatin1(accounts::kStockFields[static_cast<size_t>(index)].name)));
        }
    }

    void readAll(std::uint32_t fields)
    {
        qint64 after = 0;
        for (;;) {
            const std::vector<ProductRow> page = m_session->readProducts(
                QJsonArray{Clause(QStringLiteral("id"), QStringLiteral(">"), after), WithCode()}, kPageSize, fields);
            if (!page.empty())
                after = page.back().id;
            if (static_cast<int>(page.size()) < kPageSize)
                break;
        }
        m_session->knowsAll = true;
    }

    bool readPageAfter(qint64 id)
    {
        std::vector<ProductRow> page =
            m_session->readProducts(QJsonArray{Clause(QStringLiteral("id"), QStringLiteral(">"), id), WithCode()},
                                    kPageSize, m_asked | kBaseFields);
        const bool full = static_cast<int>(page.size()) == kPageSize;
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
        m_walkedFromStart = false;
        m_page = std::move(rows);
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
    std::uint32_t m_asked = 0;
    std::uint32_t m_written = 0;
    std::array<QVariant, accounts::kStockFields.size()> m_writtenValues;
    std::vector<ProductRow> m_page;
    bool m_pageFull = false;
    size_t m_position = 0;
    const ProductRow* m_current = nullptr;
    // The pages read since the walk began at the first record, none skipped.
    bool m_walkedFromStart = false;
};

// A posting's header or item: the fields it knows, written and read back as given.
class PostFields final : public accounts::FieldSet
{
public:
    explicit PostFields(QStringList names)
        : m_names(std::move(names))
    {}

    accounts::Field& Fields(const QString& name) override
    {
        for (int i = 0; i < m_names.size(); ++i) {
            if (m_names[i].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            auto& field = m_fields[i];
            if (!field)
                field = std::make_unique<OwnedField<PostFields>>(*this, i, m_names[i]);
            return *field;
        }
        throw AccountsError(Kind::UnknownField,
                            QStringLiteral("A stock posting has no field called \"%1\".").arg(name));
    }

    QVariant read(int index) const { return m_values.value(index); }
    void write(int index, const QVariant& value) { m_values.insert(index, value); }
    QVariant value(const QString& name) const
    {
        const qsizetype index = m_names.indexOf(name);
        return index < 0 ? QVariant() : m_values.value(static_cast<int>(index));
    }

private:
    QStringList m_names;
    QHash<int, std::shared_ptr<accounts::Field>> m_fields;
    QHash<int, QVariant> m_values;
};

const QStringList kItemFields{QStringLiteral("STOCK_CODE"), QStringLiteral("DATE"),       QStringLiteral("TYPE"),
                              QStringLiteral("QUANTITY"),   QStringLiteral("COST_PRICE"), QStringLiteral("REFERENCE"),
                              QStringLiteral("DETAILS")};

class TrytonPostItems final : public accounts::PostItems
{
public:
    accounts::FieldSet& Add() override
    {
        m_items.push_back(std::make_unique<PostFields>(kItemFields));
        return *m_items.back();
    }
    int Count() const override { return static_cast<int>(m_items.size()); }
    const PostFields& at(int i) const { return *m_items[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<PostFields>> m_items;
};

QDate DateOfItem(const QVariant& value)
{
    if (!value.isValid())
        return QDate::currentDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString().trimmed();
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (when.isValid())
        return when.date();
    return QDate::fromString(text, Qt::ISODate);
}

// One item of a posting as our module's method takes it, checked as the store checks it; empty with the reason when
// it cannot be posted.
std::optional<QJsonObject> PostedItem(const PostFields& item, const QString& code, std::optional<int> impliedType,
                                      QString& reason)
{
    const auto refused = [&reason](const QString& text) {
        reason = text;
        return std::optional<QJsonObject>();
    };
    bool typeOk = impliedType.has_value();
    const int type = impliedType ? *impliedType : item.value(QStringLiteral("TYPE")).toInt(&typeOk);
    if (!typeOk || (type != 1 && type != 2)) {
        return refused(QCoreApplication::translate(
                           "tryton", "The transaction type %1 for stock code %2 is neither 1 (Adjustment In) "
                                     "nor 2 (Adjustment Out).")
                           .arg(accounts::ShownValue(item.value(QStringLiteral("TYPE"))), accounts::Quoted(code)));
    }
    const std::optional<double> quantity = accounts::FiniteNumber(item.value(QStringLiteral("QUANTITY")));
    if (!quantity || *quantity <= 0) {
        return refused(
            QCoreApplication::translate("tryton", "The quantity %1 for stock code %2 is not a number above 0.")
                .arg(accounts::ShownValue(item.value(QStringLiteral("QUANTITY"))), accounts::Quoted(code)));
    }
    const QString reference = item.value(QStringLiteral("REFERENCE")).toString();
    const QString details = item.value(QStringLiteral("DETAILS")).toString();
    if (reference.size() > accounts::kReferenceLength) {
        return refused(QCoreApplication::translate("tryton", "The reference %1 is longer than %2 characters.")
                           .arg(accounts::Quoted(reference))
                           .arg(accounts::kReferenceLength));
    }
    if (details.size() > accounts::kDetailsLength) {
        return refused(QCoreApplication::translate("tryton", "The details %1 are longer than %2 characters.")
                           .arg(accounts::Quoted(details))
                           .arg(accounts::kDetailsLength));
    }
    const QDate date = DateOfItem(item.value(QStringLiteral("DATE")));
    if (!date.isValid()) {
        return refused(QCoreApplication::translate("tryton", "The date %1 for stock code %2 is not a date.")
                           .arg(accounts::ShownValue(item.value(QStringLiteral("DATE"))), accounts::Quoted(code)));
    }
    QJsonObject posted{{QStringLiteral("code"), code},
                       {QStringLiteral("type"), type},
                       // A stock move's quantity is a float field in Tryton, sent as its clients send it.
                       {QStringLiteral("quantity"), *quantity},
                       {QStringLiteral("reference"), reference},
                       {QStringLiteral("details"), details},
                       {QStringLiteral("date"), DateValue(date)}};
    const QVariant cost = item.value(QStringLiteral("COST_PRICE"));
    if (cost.isValid() && !(cost.typeId() == QMetaType::QString && cost.toString().trimmed().isEmpty())) {
        const std::optional<double> price = accounts::FiniteNumber(cost);
        if (!price || *price < 0) {
            return refused(QCoreApplication::translate(
                               "tryton", "The cost price %1 for stock code %2 is not a number of 0 or more.")
                               .arg(accounts::ShownValue(cost), accounts::Quoted(code)));
        }
        posted.insert(QStringLiteral("cost_price"), DecimalValue(accounts::RoundedDecimalText(*price, kPriceDecimals)));
    }
    return posted;
}

class TrytonStockPost final : public accounts::StockPost
{
public:
    explicit TrytonStockPost(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
        , m_header(QStringList{QStringLiteral("STOCK_CODE")})
    {}

    accounts::FieldSet& Header() override { return m_header; }
    accounts::PostItems& Items() override { return m_items; }
    QString LastError() const override { return m_lastError; }

    bool Update() override
    {
        m_lastError.clear();
        if (const QString why = WhyItCannotBeSent(*m_session, m_sent); !why.isEmpty())
            return refuse(why);
        if (m_items.Count() == 0)
            return refuse(
                QCoreApplication::translate("tryton", "The posting has no item; add an item before sending it."));

        const QString headerCode = m_header.value(QStringLiteral("STOCK_CODE")).toString().trimmed();
        QJsonArray items;
        QStringList codes;
        for (int i = 0; i < m_items.Count(); ++i) {
            const PostFields& item = m_items.at(i);
            const QString code = item.value(QStringLiteral("STOCK_CODE")).toString().trimmed();
            if (code.isEmpty())
                return refuse(QCoreApplication::translate("tryton", "The posting has no stock code."));
            if (code.compare(headerCode, Qt::CaseInsensitive) != 0) {
                return refuse(
                    QCoreApplication::translate("tryton", "The item's stock code %1 is not the header's stock code %2.")
                        .arg(accounts::Quoted(code), accounts::Quoted(headerCode)));
            }
            QString reason;
            const std::optional<QJsonObject> posted = PostedItem(item, code, std::nullopt, reason);
            if (!posted)
                return refuse(reason);
            items.append(*posted);
            codes << code;
        }

        // The posting changes these products' figures whatever its answer says: nothing read before it is used
        // after it.
        for (const QString& code : codes)
            m_session->forget(code);
        // The server's refusal of the user (no Stock group, a rule of its own) is a posting refused, with its words;
        // only a server that cannot be reached or answers nonsense is a fault.
        std::optional<ServerFault> fault;
        const QJsonObject answer =
            m_session->rpc
                ->call(QStringLiteral("model.stock.move.stocksplit_post"),
                       QJsonArray{m_session->warehouse, items, m_session->rpc->context()}, &fault)
                .toObject();
        if (fault)
            return refuse(fault->message);
        if (answer.contains(u"refused"))
            return refuse(answer.value(u"refused").toString());
        m_sent = true;
        return true;
    }

private:
    bool refuse(const QString& reason)
    {
        m_lastError = reason;
        return false;
    }

    std::shared_ptr<TrytonSession> m_session;
    PostFields m_header;
    TrytonPostItems m_items;
    QString m_lastError;
    bool m_sent = false;
};

// The pair through the module's pair method: one call, one transaction on the server.
class TrytonStockPairPost final : public accounts::StockPairPost
{
public:
    explicit TrytonStockPairPost(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
        , m_out(kItemFields)
        , m_in(kItemFields)
    {}

    accounts::FieldSet& AdjustmentOut() override { return m_out; }
    accounts::FieldSet& AdjustmentIn() override { return m_in; }
    void SetReversalDetails(const QString& details) override { m_reversalDetails = details; }
    void SetParentChecks(bool stock, const QString& splitTextField, const QString& splitText) override
    {
        m_checks = QJsonObject{{QStringLiteral("stock"), stock}};
        if (!splitTextField.isEmpty()) {
            m_checks.insert(QStringLiteral("field"), splitTextField);
            m_checks.insert(QStringLiteral("text"), splitText);
        }
    }
    QString LastError() const override { return m_lastError; }

    Result Update() override
    {
        m_lastError.clear();
        if (const QString why = WhyItCannotBeSent(*m_session, m_sent); !why.isEmpty())
            return refuse(why);
        const QString outCode = m_out.value(QStringLiteral("STOCK_CODE")).toString().trimmed();
        const QString inCode = m_in.value(QStringLiteral("STOCK_CODE")).toString().trimmed();
        if (outCode.isEmpty() || inCode.isEmpty())
            return refuse(QCoreApplication::translate("tryton", "The posting has no stock code."));
        QString reason;
        const std::optional<QJsonObject> out = PostedItem(m_out, outCode, 2, reason);
        if (!out)
            return refuse(reason);
        const std::optional<QJsonObject> in = PostedItem(m_in, inCode, 1, reason);
        if (!in)
            return refuse(reason);

        m_session->forget(outCode);
        m_session->forget(inCode);
        std::optional<ServerFault> fault;
        const QJsonObject answer =
            m_session->rpc
                ->call(QStringLiteral("model.stock.move.stocksplit_post_pair"),
                       QJsonArray{m_session->warehouse, *out, *in, ReversalDetailsValue(m_reversalDetails), false,
                                  m_checks.isEmpty() ? QJsonValue() : QJsonValue(m_checks), m_session->rpc->context()},
                       &fault)
                .toObject();
        if (fault)
            return refuse(fault->message);
        const QString state = answer.value(u"state").toString();
        m_lastError = answer.value(u"refusal").toString();
        if (state == u"done") {
            m_sent = true;
            return Result::Done;
        }
        if (state == u"reversed") {
            m_sent = true;
            return Result::Reversed;
        }
        if (state != u"refused") {
            throw AccountsError(Kind::Other, QCoreApplication::translate(
                                                 "tryton", "The Tryton server answered the pair with \"%1\", which "
                                                           "the add-on does not know.")
                                                 .arg(state));
        }
        const QString check = answer.value(u"check").toString();
        if (check == u"stock")
            return Result::NotEnoughStock;
        if (check == u"split_text")
            return Result::ProductChanged;
        return Result::Refused;
    }

private:
    static QJsonValue ReversalDetailsValue(const QString& details) { return details.left(accounts::kDetailsLength); }
    Result refuse(const QString& reason)
    {
        m_lastError = reason;
        return Result::Refused;
    }

    std::shared_ptr<TrytonSession> m_session;
    PostFields m_out;
    PostFields m_in;
    QString m_reversalDetails;
    QJsonObject m_checks;
    QString m_lastError;
    bool m_sent = false;
};

enum TranField : int {
    kTranNumber = 0,
    kTranCode,
    kTranType,
    kTranDate,
    kTranQuantity,
    kTranCostPrice,
    kTranReference,
    kTranDetails,
    kTranUser,
    kTranPostedAt
};
const QStringList kTranFields{QStringLiteral("TRAN_NUMBER"), QStringLiteral("STOCK_CODE"), QStringLiteral("TYPE"),
                              QStringLiteral("DATE"),        QStringLiteral("QUANTITY"),   QStringLiteral("COST_PRICE"),
                              QStringLiteral("REFERENCE"),   QStringLiteral("DETAILS"),    QStringLiteral("USER_NAME"),
                              QStringLiteral("POSTED_AT")};

struct TranRow
{
    qint64 id = 0;
    std::array<QVariant, 10> values;
};

class TrytonStockTran final : public accounts::StockTran
{
public:
    explicit TrytonStockTran(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

    accounts::Field& Fields(const QString& name) override
    {
        for (int i = 0; i < kTranFields.size(); ++i) {
            if (kTranFields[i].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            auto& field = m_fields[static_cast<size_t>(i)];
            if (!field)
                field = std::make_unique<OwnedField<TrytonStockTran>>(*this, i, kTranFields[i]);
            return *field;
        }
        throw AccountsError(Kind::UnknownField,
                            QStringLiteral("A stock posting has no field called \"%1\".").arg(name));
    }

    int Count() override
    {
        return m_session->rpc
            ->model(QStringLiteral("stock.move"), QStringLiteral("search_count"), QJsonArray{baseDomain()})
            .toInt();
    }

    bool MoveFirst() override { return page(baseDomain(), true, 0); }
    bool MoveLast() override { return page(baseDomain(), false, 0); }

    bool MoveNext() override
    {
        clearWritten();
        if (!m_current)
            return MoveFirst();
        if (m_walking && m_ascending && m_position + 1 < m_rows.size())
            return at(m_position + 1);
        if (m_walking && !m_ascending && m_position > 0)
            return at(m_position - 1);
        QJsonArray domain = baseDomain();
        domain.append(Clause(QStringLiteral("id"), QStringLiteral(">"), m_current->id));
        return page(domain, true, 0, true);
    }

    bool MovePrevious() override
    {
        clearWritten();
        if (!m_current)
            return MoveLast();
        if (m_walking && !m_ascending && m_position + 1 < m_rows.size())
            return at(m_position + 1);
        if (m_walking && m_ascending && m_position > 0)
            return at(m_position - 1);
        QJsonArray domain = baseDomain();
        domain.append(Clause(QStringLiteral("id"), QStringLiteral("<"), m_current->id));
        return page(domain, false, 0, true);
    }

    bool Find(bool partial) override
    {
        if (m_written == 0) {
            throw AccountsError(Kind::Usage, QStringLiteral("A stock posting look-up needs a field to look for; "
                                                            "write one before Find."));
        }
        QJsonArray domain = baseDomain();
        for (int i = 0; i < static_cast<int>(m_writtenValues.size()); ++i) {
            if (m_written & Bit(i))
                domain.append(clauseFor(i, m_writtenValues[static_cast<size_t>(i)], partial));
        }
        clearWritten();
        m_findDomain = domain;
        m_hasFind = true;
        return page(domain, true, 1, false, false);
    }

    bool FindNext() override
    {
        if (!m_hasFind)
            throw AccountsError(Kind::Usage, QStringLiteral("FindNext needs a Find before it."));
        if (!m_current)
            return false;
        QJsonArray domain = m_findDomain;
        domain.append(Clause(QStringLiteral("id"), QStringLiteral(">"), m_current->id));
        return page(domain, true, 1, true, false);
    }

    QVariant read(int index) const { return m_current ? m_current->values[static_cast<size_t>(index)] : QVariant(); }
    void write(int index, const QVariant& value)
    {
        m_writtenValues[static_cast<size_t>(index)] = value;
        m_written |= Bit(index);
    }

private:
    QJsonArray baseDomain() const
    {
        return QJsonArray{Clause(QStringLiteral("stocksplit_reference"), QStringLiteral("!="), QJsonValue()),
                          Clause(QStringLiteral("stocksplit_reference"), QStringLiteral("!="), QString()),
                          Clause(QStringLiteral("state"), QStringLiteral("="), QStringLiteral("done"))};
    }

    QJsonArray clauseFor(int index, const QVariant& value, bool partial) const
    {
        const auto text = [&](const char* field) {
            return Clause(QString::fromLatin1(field), QStringLiteral("ilike"),
                          LikePattern(value.toString().trimmed(), partial));
        };
        switch (index) {
        case kTranNumber:
            return Clause(QStringLiteral("id"), QStringLiteral("="), value.toLongLong());
        case kTranCode:
            return text("product.code");
        case kTranType:
            return value.toInt() == 1
                       ? Clause(QStringLiteral("from_location"), QStringLiteral("="), m_session->lostFound)
                       : Clause(QStringLiteral("to_location"), QStringLiteral("="), m_session->lostFound);
        case kTranDate:
            return Clause(QStringLiteral("effective_date"), QStringLiteral("="), DateValue(DateOfItem(value)));
        case kTranQuantity:
            return Clause(QStringLiteral("quantity"), QStringLiteral("="), value.toDouble());
        case kTranCostPrice:
            return Clause(QStringLiteral("unit_price"), QStringLiteral("="),
                          DecimalValue(accounts::RoundedDecimalText(value.toDouble(), kPriceDecimals)));
        case kTranReference:
            return text("stocksplit_reference");
        case kTranDetails:
            return text("stocksplit_details");
        case kTranUser:
            return text("create_uid.login");
        default:
            throw AccountsError(Kind::Usage,
                                QStringLiteral("A Tryton stock posting cannot be looked up by when it was posted."));
        }
    }

    // Reads a page of the domain, oldest first or newest first, and stands on its first row. With keepCurrent a
    // page with nothing in it leaves the current posting as it was.
    bool page(const QJsonArray& domain, bool ascending, int limit, bool keepCurrent = false, bool walking = true)
    {
        clearWritten();
        const QJsonArray order{
            QJsonArray{QStringLiteral("id"), ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")}};
        const QJsonArray fields{QStringLiteral("id"),
                                QStringLiteral("product.code"),
                                QStringLiteral("from_location"),
                                QStringLiteral("to_location"),
                                QStringLiteral("effective_date"),
                                QStringLiteral("quantity"),
                                QStringLiteral("unit_price"),
                                QStringLiteral("stocksplit_reference"),
                                QStringLiteral("stocksplit_details"),
                                QStringLiteral("create_uid.login"),
                                QStringLiteral("create_date")};
        const QJsonArray records = m_session->rpc
                                       ->model(QStringLiteral("stock.move"), QStringLiteral("search_read"),
                                               QJsonArray{domain, 0, limit > 0 ? limit : kPageSize, order, fields},
                                               QJsonObject{{QStringLiteral("active_test"), false}})
                                       .toArray();
        if (records.isEmpty()) {
            if (!keepCurrent) {
                m_rows.clear();
                m_current = nullptr;
            }
            return false;
        }
        std::vector<TranRow> rows;
        rows.reserve(static_cast<size_t>(records.size()));
        for (const QJsonValue& value : records)
            rows.push_back(rowOf(value.toObject()));
        m_rows = std::move(rows);
        m_ascending = ascending;
        m_walking = walking;
        return at(0);
    }

    bool at(size_t position)
    {
        m_position = position;
        m_current = &m_rows[position];
        return true;
    }

    TranRow rowOf(const QJsonObject& record) const
    {
        TranRow row;
        row.id = record.value(u"id").toInteger();
        const bool in = record.value(u"to_location").toInteger() != m_session->lostFound;
        const QDateTime posted = DateTimeOf(record.value(u"create_date"));
        const QDate day = DateOf(record.value(u"effective_date"));
        row.values[kTranNumber] = QVariant::fromValue<qlonglong>(row.id);
        row.values[kTranCode] = record.value(u"product.").toObject().value(u"code").toString();
        row.values[kTranType] = in ? 1 : 2;
        // Tryton keeps the day of a move; the time of day is when the server recorded it.
        row.values[kTranDate] = accounts::IsoDateTimeText(QDateTime(day, posted.toLocalTime().time()), false);
        row.values[kTranQuantity] = NumberOf(record.value(u"quantity"));
        const QJsonValue price = record.value(u"unit_price");
        if (!price.isNull() && !price.isUndefined())
            row.values[kTranCostPrice] = NumberOf(price);
        row.values[kTranReference] = TextOf(record.value(u"stocksplit_reference"));
        row.values[kTranDetails] = TextOf(record.value(u"stocksplit_details"));
        row.values[kTranUser] = record.value(u"create_uid.").toObject().value(u"login").toString();
        row.values[kTranPostedAt] = accounts::IsoDateTimeText(posted, true);
        return row;
    }

    void clearWritten()
    {
        m_written = 0;
        for (QVariant& value : m_writtenValues)
            value.clear();
    }

    std::shared_ptr<TrytonSession> m_session;
    std::array<std::unique_ptr<accounts::Field>, 10> m_fields;
    std::uint32_t m_written = 0;
    std::array<QVariant, 10> m_writtenValues;
    std::vector<TranRow> m_rows;
    bool m_ascending = true;
    bool m_walking = false;
    size_t m_position = 0;
    const TranRow* m_current = nullptr;
    QJsonArray m_findDomain;
    bool m_hasFind = false;
};

} // namespace

TrytonWorkSpace::TrytonWorkSpace(std::shared_ptr<TrytonSession> session)
    : m_session(std::move(session))
{}

std::unique_ptr<accounts::SdoObject> TrytonWorkSpace::CreateObject(const QString& name)
{
    if (name.compare(u"StockRecord", Qt::CaseInsensitive) == 0)
        return std::make_unique<TrytonStockRecord>(m_session);
    if (name.compare(u"StockPost", Qt::CaseInsensitive) == 0)
        return std::make_unique<TrytonStockPost>(m_session);
    if (name.compare(u"StockTran", Qt::CaseInsensitive) == 0)
        return std::make_unique<TrytonStockTran>(m_session);
    if (name.compare(u"StockPairPost", Qt::CaseInsensitive) == 0)
        return std::make_unique<TrytonStockPairPost>(m_session);
    throw AccountsError(Kind::Usage, QStringLiteral("The work space cannot create an object called \"%1\".").arg(name));
}

} // namespace tryton
