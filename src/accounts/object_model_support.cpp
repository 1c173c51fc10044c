/*
 * Converts between Qt values and the texts that SQLite and messages need, and wraps a few raw
 * SQLite calls. The value helpers keep no state, and FiniteNumber reports unusable input as an
 * empty optional instead of throwing. PrepareStatement hands out a bare statement that its caller
 * must finalize, for which StatementFinalizer serves as the smart pointer's deleter.
 */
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
    // A text such as "12" also converts to a number, so the type check keeps it quoted as text.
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
    // Qt converts the texts "inf" and "nan" successfully, so ok alone does not prove a finite
    // number.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString IsoDateTimeText(const QDateTime& when, bool withMilliseconds)
{
    const Qt::DateFormat format = withMilliseconds ? Qt::ISODateWithMs : Qt::ISODate;
    const Qt::TimeSpec kind = when.timeSpec();
    // Times with another offset or zone need a suffix that the code below does not write, so Qt
    // formats them.
    if (!when.isValid() || (kind != Qt::LocalTime && kind != Qt::UTC))
        return when.toString(format);
    const QDate day = when.date();
    const QTime time = when.time();
    const int year = day.year();
    if (year < 0 || year > 9999)
        return when.toString(format);
    // The longest form, 2024-01-02T03:04:05.678Z, fills all 24 places; no terminator is needed
    // because the length is passed on.
    char16_t text[24];
    int length = 0;
    // Fills from the right, so 7 with width 2 becomes 07.
    const auto digits = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[length + i] = static_cast<char16_t>(u'0' + value % 10);
        length += width;
    };
    digits(year, 4);
    text[length++] = u'-';
    digits(day.month(), 2);
    text[length++] = u'-';
    digits(day.day(), 2);
    text[length++] = u'T';
    digits(time.hour(), 2);
    text[length++] = u':';
    digits(time.minute(), 2);
    text[length++] = u':';
    digits(time.second(), 2);
    if (withMilliseconds) {
        text[length++] = u'.';
        digits(time.msec(), 3);
    }
    if (kind == Qt::UTC)
        text[length++] = u'Z';
    return QString(reinterpret_cast<const QChar*>(text), length);
}

QString EscapedForLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 1);
    for (const QChar c : text) {
        // 50%_a becomes 50\%\_a; SQLite honours the backslash only where the LIKE names it in an
        // ESCAPE clause.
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
        // The statement is null after a failed prepare, and finalizing null does nothing.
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
    // Clamped before narrowing, so a huge count cannot wrap to a negative int.
    return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

} // namespace accounts
