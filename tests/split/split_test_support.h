#pragma once

// What the split tests share: a work space decorator that watches the postings and injects a refused or failing one,
// company data and product tables.

#include "support/company_fixture.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/text_services.h"
#include "catalogue/product_catalogue.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace split_testing {

using Message = testing_support::ReportedMessage;
using testing_support::RecordingReporter;

// One field written on a posting: "Header.STOCK_CODE", "Item.QUANTITY" and so on, with the value written.
struct FieldWrite
{
    QString field;
    QVariant value;
};

// What the decorator sees and what it should break. Postings and finds are counted from 1 across the whole
// connection (a split's stock check is the first find, its Adjustment Out the first posting).
struct Injection
{
    std::set<int> refuseUpdates; // these postings are refused without reaching the store
    std::set<int> throwUpdates;  // these postings throw an AccountsError instead of reaching the store
    std::set<int> throwFinds;    // these look-ups throw an AccountsError
    // Run just before these look-ups, as another program's work would come in between.
    std::map<int, std::function<void()>> beforeFinds;

    int updates = 0;
    int finds = 0;
    int workSpaces = 0;
    std::vector<std::vector<FieldWrite>> postings; // the fields of every posting sent to Update, in writing order
};

inline QString InjectedFault()
{
    return QStringLiteral("The company data is locked by another program. Close it and try again.");
}

class WatchedField : public accounts::Field
{
public:
    WatchedField(accounts::Field& inner, QString label, std::vector<FieldWrite>& writes)
        : m_inner(inner)
        , m_label(std::move(label))
        , m_writes(writes)
    {}
    const QString& Name() const override { return m_inner.Name(); }
    QVariant Value() const override { return m_inner.Value(); }
    void SetValue(const QVariant& value) override
    {
        m_writes.push_back({m_label, value});
        m_inner.SetValue(value);
    }

private:
    accounts::Field& m_inner;
    QString m_label;
    std::vector<FieldWrite>& m_writes;
};

class WatchedFieldSet : public accounts::FieldSet
{
public:
    WatchedFieldSet(accounts::FieldSet& inner, QString scope, std::vector<FieldWrite>& writes)
        : m_inner(inner)
        , m_scope(std::move(scope))
        , m_writes(writes)
    {}
    accounts::Field& Fields(const QString& name) override
    {
        auto& slot = m_fields[name];
        if (!slot)
            slot = std::make_unique<WatchedField>(m_inner.Fields(name), m_scope + u'.' + name, m_writes);
        return *slot;
    }

private:
    accounts::FieldSet& m_inner;
    QString m_scope;
    std::vector<FieldWrite>& m_writes;
    std::map<QString, std::unique_ptr<WatchedField>> m_fields;
};

class WatchedItems : public accounts::PostItems
{
public:
    WatchedItems(accounts::PostItems& inner, std::vector<FieldWrite>& writes)
        : m_inner(inner)
        , m_writes(writes)
    {}
    accounts::FieldSet& Add() override
    {
        m_items.push_back(std::make_unique<WatchedFieldSet>(m_inner.Add(), QStringLiteral("Item"), m_writes));
        return *m_items.back();
    }
    int Count() const override { return m_inner.Count(); }

private:
    accounts::PostItems& m_inner;
    std::vector<FieldWrite>& m_writes;
    std::vector<std::unique_ptr<WatchedFieldSet>> m_items;
};

class WatchedPost : public accounts::StockPost
{
public:
    WatchedPost(std::unique_ptr<accounts::StockPost> inner, std::shared_ptr<Injection> injection)
        : m_inner(std::move(inner))
        , m_injection(std::move(injection))
        , m_header(m_inner->Header(), QStringLiteral("Header"), m_writes)
        , m_items(m_inner->Items(), m_writes)
    {}
    accounts::FieldSet& Header() override { return m_header; }
    accounts::PostItems& Items() override { return m_items; }
    bool Update() override
    {
        const int number = ++m_injection->updates;
        m_injection->postings.push_back(m_writes);
        if (m_injection->refuseUpdates.contains(number))
            return false;
        if (m_injection->throwUpdates.contains(number))
            throw accounts::AccountsError(accounts::AccountsError::Kind::Locked, InjectedFault());
        return m_inner->Update();
    }
    QString LastError() const override { return m_inner->LastError(); }

private:
    std::unique_ptr<accounts::StockPost> m_inner;
    std::shared_ptr<Injection> m_injection;
    std::vector<FieldWrite> m_writes;
    WatchedFieldSet m_header;
    WatchedItems m_items;
};

class WatchedRecord : public accounts::StockRecord
{
public:
    WatchedRecord(std::unique_ptr<accounts::StockRecord> inner, std::shared_ptr<Injection> injection)
        : m_inner(std::move(inner))
        , m_injection(std::move(injection))
    {}
    accounts::Field& Fields(const QString& name) override { return m_inner->Fields(name); }
    int Count() override { return m_inner->Count(); }
    bool MoveFirst() override { return m_inner->MoveFirst(); }
    bool MoveNext() override { return m_inner->MoveNext(); }
    bool Find(bool partial) override
    {
        const int number = ++m_injection->finds;
        if (const auto before = m_injection->beforeFinds.find(number); before != m_injection->beforeFinds.end())
            before->second();
        if (m_injection->throwFinds.contains(number))
            throw accounts::AccountsError(accounts::AccountsError::Kind::Locked, InjectedFault());
        return m_inner->Find(partial);
    }

private:
    std::unique_ptr<accounts::StockRecord> m_inner;
    std::shared_ptr<Injection> m_injection;
};

class WatchedWorkSpace : public accounts::WorkSpace
{
public:
    WatchedWorkSpace(std::unique_ptr<accounts::WorkSpace> inner, std::shared_ptr<Injection> injection)
        : m_inner(std::move(inner))
        , m_injection(std::move(injection))
    {}
    std::unique_ptr<accounts::SdoObject> CreateObject(const QString& name) override
    {
        std::unique_ptr<accounts::SdoObject> object = m_inner->CreateObject(name);
        if (auto* post = dynamic_cast<accounts::StockPost*>(object.get())) {
            object.release();
            return std::make_unique<WatchedPost>(std::unique_ptr<accounts::StockPost>(post), m_injection);
        }
        if (auto* record = dynamic_cast<accounts::StockRecord*>(object.get())) {
            object.release();
            return std::make_unique<WatchedRecord>(std::unique_ptr<accounts::StockRecord>(record), m_injection);
        }
        return object;
    }

private:
    std::unique_ptr<accounts::WorkSpace> m_inner;
    std::shared_ptr<Injection> m_injection;
};

// Wraps every work space opened while it lives; the injection collects what happened.
class ScopedInjection
{
public:
    ScopedInjection()
        : injection(std::make_shared<Injection>())
    {
        accounts::SetWorkSpaceDecorator([shared = injection](std::unique_ptr<accounts::WorkSpace> inner) {
            ++shared->workSpaces;
            return std::unique_ptr<accounts::WorkSpace>(std::make_unique<WatchedWorkSpace>(std::move(inner), shared));
        });
    }
    ~ScopedInjection() { accounts::SetWorkSpaceDecorator({}); }
    ScopedInjection(const ScopedInjection&) = delete;
    ScopedInjection& operator=(const ScopedInjection&) = delete;

    Injection* operator->() const { return injection.get(); }

    std::shared_ptr<Injection> injection;
};

// A product table row as the catalogue builds it.
inline catalogue::ProductRow TableRow(const QString& parent, const QString& factor, const QString& child)
{
    return {parent + QStringLiteral(" - ") + parent + QStringLiteral(" pack (") + factor + QStringLiteral(" x ") +
                child + u')',
            factor, child + QStringLiteral(" - ") + child + QStringLiteral(" unit"), parent + u'^'};
}

// Row 0 stays empty, as in the program's table.
inline std::vector<catalogue::ProductRow> Table(std::vector<catalogue::ProductRow> rows)
{
    rows.insert(rows.begin(), catalogue::ProductRow{});
    return rows;
}

inline testing_support::StockRow Stock(const QString& code, double inStock, double lastPurchasePrice = 1.0,
                                       double allocated = 0, double reorderLevel = 0)
{
    testing_support::StockRow row;
    row.code = code;
    row.description = code + QStringLiteral(" item");
    row.qtyInStock = inStock;
    row.qtyAllocated = allocated;
    row.qtyReorderLevel = reorderLevel;
    row.lastPurchasePrice = lastPurchasePrice;
    return row;
}

// A test with its own folder, company data at company.DataPath and option values stored for it.
class SplitTestBase : public ::testing::Test
{
protected:
    void MakeCompany(const std::vector<testing_support::StockRow>& rows)
    {
        testing_support::CreateCompany(companyFolder(), rows);
        company.DataPath = companyFolder();
    }
    QString companyFolder() const { return env.path(QStringLiteral("company")); }

    double Level(const QString& code) const
    {
        return testing_support::QtyInStock(companyFolder(), code).value_or(-1e300);
    }
    std::vector<testing_support::TranRow> Trans() const { return testing_support::Transactions(companyFolder()); }

    // Gives the parents of the table the split information their rows show, as a product list read from the
    // accounts data would have it (the first row of a parent counts); a split checks it again before posting.
    void StoreSplitTexts(const std::vector<catalogue::ProductRow>& table) const
    {
        if (!accounts::CompanyStore::Exists(companyFolder()))
            return;
        QStringList done;
        for (size_t r = 1; r < table.size(); ++r) {
            const QString parent = addonlib::CodeFromText(table[r].FromText);
            if (done.contains(parent, Qt::CaseInsensitive) || !testing_support::QtyInStock(companyFolder(), parent))
                continue;
            done << parent;
            const QString splitText = table[r].Factor + QStringLiteral(" x ") + addonlib::CodeFromText(table[r].ToText);
            testing_support::SetStockField(companyFolder(), parent, QStringLiteral("CUSTOM_1"), splitText);
        }
    }

    testing_support::TestEnvironment env;
    addonlib::CompanyContext company;
};

} // namespace split_testing
