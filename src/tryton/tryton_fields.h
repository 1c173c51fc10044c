#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include "accounts/object_model.h"
#include "accounts/object_model_support.h"

#include <cstdint>

// What the objects over a Tryton company share: their fields, and how they ask the server for records.
namespace tryton {

// Products and moves are read this many at a time: a walk never holds more of the server's records than a page.
constexpr int kPageSize = 1000;
// The price decimals of Tryton's cost and unit prices.
constexpr int kPriceDecimals = 4;

inline constexpr std::uint32_t Bit(int field)
{
    return 1u << static_cast<unsigned>(field);
}

inline QJsonArray Clause(const QString& field, const QString& op, const QJsonValue& value)
{
    return QJsonArray{field, op, value};
}

// Tryton's like patterns take % and _ as wildcards and a backslash before them as the character itself.
inline QString LikePattern(const QString& text, bool partial)
{
    return accounts::EscapedForLike(text) + (partial ? QStringLiteral("%") : QString());
}

inline QString TextOf(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

// The day a posting item's DATE gives; today where it gives none.
inline QDate DateOfItem(const QVariant& value)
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

} // namespace tryton
