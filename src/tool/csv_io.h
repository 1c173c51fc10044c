#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Comma-separated files as RFC 4180 describes them (what spreadsheets save as "CSV UTF-8"), read and written with
// libcsv. Reading keeps the line on which each record begins, so a bad row can be reported where the user sees it.
namespace datatool {

struct CsvRecord
{
    qint64 line = 0; // the line the record begins on, counted from 1
    QStringList fields;
};

struct CsvReadResult
{
    std::vector<CsvRecord> records; // the first one is the header row when the file has one
    QString error;                  // empty when the whole text was read
    qint64 errorLine = 0;
    bool ok() const { return error.isEmpty(); }
};

// Parses UTF-8 CSV text (a byte order mark at the very start of the text is skipped; one anywhere else stays in its
// field as U+FEFF). Blank lines between records are skipped.
// Unquoted fields lose the blanks around them; quoted fields keep everything, including commas, doubled quotes
// (read as one) and line breaks. A misplaced quote, a quoted field never closed, or text that is not UTF-8 stops the
// reading with the line where it was found.
CsvReadResult ParseCsv(const QByteArray& data);

// One record as a CSV line ending in CR LF. A field is enclosed in double quotes when it holds a comma, a quote, a
// line break, blanks at its ends (which a reader would otherwise drop) or a byte order mark at its start (which a
// reader would take for the file's own), and only then.
QByteArray CsvLine(const QStringList& fields);

} // namespace datatool
