#pragma once

// What the store's object model classes (stock records, postings, posting history) share: texts as SQLite takes
// them, values as their messages show them, and the plain SQLite calls they make per record.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {
class Database;
}

namespace accounts {

std::string ToUtf8(const QString& text);
// "text", quoted for a message.
QString Quoted(const QString& text);
// The value as a message shows it: numbers in the program's own number form, anything else as quoted text.
QString ShownValue(const QVariant& value);
// The value as a finite number; empty for anything else (no value, a text that is not a number, an infinity).
std::optional<double> FiniteNumber(const QVariant& value);
// The text with the LIKE wildcards (% and _) and the escape character itself escaped by a backslash.
QString EscapedForLike(const QString& text);
// when.toString(Qt::ISODate), or Qt::ISODateWithMs with milliseconds: the same text, written out digit by digit for
// the local time and UTC of years 0 to 9999, which is what the store stamps its postings with several times per
// posting.
QString IsoDateTimeText(const QDateTime& when, bool withMilliseconds);

// A statement the object model steps itself (a scan reads a column per record, cheaper without a wrapper per read),
// finalized when it goes.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The statement prepared on the connection; throws SQLite::Exception when it cannot be. The caller finalizes it.
sqlite3_stmt* PrepareStatement(sqlite3* db, const std::string& sql);
// The number of rows of the table now, at most the largest int.
int CountRows(SQLite::Database& db, const char* table);

} // namespace accounts
