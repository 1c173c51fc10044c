#pragma once

// A work space decorator for the tests of everything that posts or reads through the object model: it watches every
// field written and every posting sent, and injects what a test asks for (a refused or failing posting, a failing
// look-up or move, another program's work between two look-ups).

#include "accounts/accounts_error.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace testing_support {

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
    // The postings of one transaction type (1 Adjustment In, 2 Adjustment Out) refused, counted from the first
    // posting of that type; the refusal gives "Refused by the test." as its reason.
    int refuseType = 0;
    std::set<int> refuseOfType;
    // Runs with the type of every posting as it is sent.
    std::function<void(int type)> onUpdate;
    // These moves of a record (MoveFirst and MoveNext, counted from 1) throw an AccountsError.
    std::set<int> throwMoves;
    // Runs with the number of every move of a record, before it reaches the store.
    std::function<void(int move)> onMove;
    // Records that a record's Count gives beyond those there are, as records gone since the count would.
    int extraCount = 0;

    int updates = 0;
    int updatesOfType = 0; // postings of refuseType sent so far
    int finds = 0;
    int moves = 0;
    int workSpaces = 0;
    std::vector<std::vector<FieldWrite>> postings; // the fields of every posting sent to Update, in writing order
};

inline QString TestRefusal()
{
    return QStringLiteral("Refused by the test.");
}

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
        const int type = writtenType();
        if (m_injection->onUpdate)
            m_injection->onUpdate(type);
        if (m_injection->refuseUpdates.contains(number))
            return false;
        if (m_injection->throwUpdates.contains(number))
            throw accounts::AccountsError(accounts::AccountsError::Kind::Locked, InjectedFault());
        if (type == m_injection->refuseType && m_injection->refuseOfType.contains(++m_injection->updatesOfType)) {
            m_refusedByType = true;
            return false;
        }
        return m_inner->Update();
    }
    QString LastError() const override { return m_refusedByType ? TestRefusal() : m_inner->LastError(); }

private:
    // The type of the item written last (0 for none).
    int writtenType() const
    {
        for (auto it = m_writes.rbegin(); it != m_writes.rend(); ++it) {
            if (it->field == QStringLiteral("Item.TYPE"))
                return it->value.toInt();
        }
        return 0;
    }

    std::unique_ptr<accounts::StockPost> m_inner;
    std::shared_ptr<Injection> m_injection;
    std::vector<FieldWrite> m_writes;
    WatchedFieldSet m_header;
    WatchedItems m_items;
    bool m_refusedByType = false;
};

class WatchedRecord : public accounts::StockRecord
{
public:
    WatchedRecord(std::unique_ptr<accounts::StockRecord> inner, std::shared_ptr<Injection> injection)
        : m_inner(std::move(inner))
        , m_injection(std::move(injection))
    {}
    accounts::Field& Fields(const QString& name) override { return m_inner->Fields(name); }
    int Count() override { return m_inner->Count() + m_injection->extraCount; }
    bool MoveFirst() override
    {
        moved();
        return m_inner->MoveFirst();
    }
    bool MoveNext() override
    {
        moved();
        return m_inner->MoveNext();
    }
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
    void moved()
    {
        if (m_injection->onMove)
            m_injection->onMove(m_injection->moves + 1);
        if (m_injection->throwMoves.contains(++m_injection->moves))
            throw accounts::AccountsError(accounts::AccountsError::Kind::Locked, InjectedFault());
    }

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

} // namespace testing_support
