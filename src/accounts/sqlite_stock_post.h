#pragma once

#include "accounts/object_model.h"
#include "accounts/store_session.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// A stock posting on the embedded store: its items are checked one by one, the stock levels they leave are worked
// out together, and only then is anything written, all in one transaction.
namespace accounts {

// The fields of a posting's header or of one of its items: a fixed set of names, each holding what was written.
class PostFieldSet final : public FieldSet
{
public:
    // The owner names the set in messages ("stock posting item").
    PostFieldSet(const char* owner, const std::vector<QString>& names);
    ~PostFieldSet() override;

    Field& Fields(const QString& name) override;
    // The value written, or an invalid QVariant when none was.
    QVariant written(const char* name) const;

private:
    class PostField;
    const char* m_owner;
    std::vector<std::unique_ptr<PostField>> m_fields;
};

class SqliteStockPost final : public StockPost
{
public:
    SqliteStockPost(std::shared_ptr<StoreSession> session, const QString& userName);
    ~SqliteStockPost() override;

    FieldSet& Header() override { return m_header; }
    PostItems& Items() override;
    bool Update() override;
    QString LastError() const override { return m_lastError; }

private:
    class ItemList;

    // An item as written, checked: a known type, a quantity above 0, texts that fit, a date.
    struct CheckedItem
    {
        QString stockCode; // as written (or the header's)
        bool adjustmentOut = false;
        double quantity = 0;
        std::optional<double> costPrice;
        QString date;
        QString reference;
        QString details;
    };
    // An item as it will be posted: on the record it names, with the cost it comes in at.
    struct PostingRow
    {
        std::int64_t recordNumber = 0;
        QString stockCode; // as the record holds it
        int type = 0;
        QString date;
        double quantity = 0;
        std::optional<double> costPrice;
        QString reference;
        QString details;
    };
    // The stock levels the rows so far leave, per record, so two items on one product are judged together.
    using Projection = std::vector<std::pair<std::int64_t, double>>;

    bool refuse(const QString& reason);
    // The written fields of item i; the reason it cannot be posted when it cannot.
    std::optional<CheckedItem> validate(int i, const QString& headerCode, QString& reason) const;
    // The item on its record and the stock it leaves; the reason when the record refuses it (none, inactive, not a
    // stock item, or below zero where the company does not allow it).
    std::optional<PostingRow> project(SQLite::Statement& lookup, const CheckedItem& item, bool allowNegative,
                                      Projection& levels, QString& reason) const;
    // The new levels and the postings, in the transaction under way.
    void write(const Projection& levels, const std::vector<PostingRow>& rows) const;

    std::shared_ptr<StoreSession> m_session;
    QString m_userName;
    PostFieldSet m_header;
    std::unique_ptr<ItemList> m_items;
    QString m_lastError;
    bool m_sent = false;
};

} // namespace accounts
