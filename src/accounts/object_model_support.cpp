#include "accounts/object_model_support.h"

#include "addonlib/number_text.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace accounts {

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

QString ShownValue(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && value.typeId() != QMetaType::QString)
        return addonlib::NumberText(number);
    return Quoted(value.toString());
}

std::optional<double> FiniteNumber(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString EscapedForLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

sqlite3_stmt* PrepareStatement(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw SQLite::Exception(db, prepared);
    }
    return statement;
}

int CountRows(SQLite::Database& db, const char* table)
{
    SQLite::Statement query(db, std::string("SELECT count(*) FROM ") + table);
    query.executeStep();
    const std::int64_t count = query.getColumn(0).getInt64();
    return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

} // namespace accounts
