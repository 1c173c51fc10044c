#pragma once

#include "accounts/object_model.h"
#include "accounts/stock_schema.h"
#include "tryton/tryton_rpc.h"

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>

// The object model over a Tryton company: stock records are the products with their stock in the chosen warehouse,
// stock postings are done stock moves between the warehouse's storage and its lost-and-found location posted by our
// module's method, and stock transactions are the moves that carry a split reference.
namespace tryton {

// What a product reads as, field by field of accounts::kStockFields, and which of them were read.
struct ProductRow
{
    qint64 id = 0;
    std::array<QVariant, accounts::kStockFields.size()> values;
    std::uint32_t have = 0;
};

// One signed-in connection to the server, shared by the work space and every object it makes.
struct TrytonSession
{
    TrytonSession() = default;
    TrytonSession(const TrytonSession&) = delete;
    TrytonSession& operator=(const TrytonSession&) = delete;

    std::unique_ptr<RpcClient> rpc;
    qint64 warehouse = 0;
    qint64 storage = 0;
    qint64 lostFound = 0;
    bool readOnly = false;
    int reading = 0;
    // Products read during this connection, by code in lower case. A connection that only reads (a load) answers
    // look-ups of a code it has read from here, as a load sees the data as it stood when it read it; one that posts
    // does so only while reading together (BeginReading), and forgets what it posts, so a posting always works on
    // the server's figures read afresh.
    QHash<QString, ProductRow> known;
    // True once every product has been read (a load's walk, or the first look-up of an Auto Split's scan): a code not
    // known then is none.
    bool knowsAll = false;

    bool mayAnswerFromKnown() const { return readOnly || reading > 0; }
    void remember(const ProductRow& row);
    // A product posted to: its figures are read afresh when next asked for.
    void forget(const QString& code)
    {
        const auto it = known.find(code.toLower());
        if (it != known.end())
            it->have = 0;
    }

    // Products matching the domain, in id order, with at least the fields of the mask.
    std::vector<ProductRow> readProducts(const QJsonArray& domain, int limit, std::uint32_t fields);
    // The ids' rows read again with the fields of the mask.
    std::vector<ProductRow> readProductIds(const std::vector<qint64>& ids, std::uint32_t fields);

private:
    std::vector<ProductRow> rowsOf(const QJsonArray& records, std::uint32_t fields);
};

class TrytonWorkSpace final : public accounts::WorkSpace
{
public:
    explicit TrytonWorkSpace(std::shared_ptr<TrytonSession> session);

    using WorkSpace::CreateObject;
    std::unique_ptr<accounts::SdoObject> CreateObject(const QString& name) override;

private:
    std::shared_ptr<TrytonSession> m_session;
};

} // namespace tryton
