#pragma once

// How the data tool lists what it shows: plain-text tables whose columns fit their cells, JSON arrays written as the
// objects come, and the texts of a stock record.

#include "accounts/stock_table.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace datatool {

struct Column
{
    QString title;
    bool rightAligned = false;
};

// A plain-text table whose columns are as wide as their widest cell. The rows are walked twice (once to measure,
// once to print), so even a million records are never all held in memory.
class TextTable
{
public:
    explicit TextTable(std::vector<Column> columns);

    void measure(const QStringList& cells);
    void printHeader(std::ostream& out) const;
    void printRow(std::ostream& out, const QStringList& cells) const;

private:
    std::vector<Column> m_columns;
    std::vector<qsizetype> m_widths;
};

// Writes a JSON array one object per line as the objects come, instead of building one document of them all.
class JsonArrayWriter
{
public:
    explicit JsonArrayWriter(std::ostream& out)
        : m_out(out)
    {}
    void add(const QJsonObject& object);
    void finish();

private:
    std::ostream& m_out;
    qint64 m_count = 0;
};

// A stock record's values as texts that read back as they are, one per field.
QStringList StockCells(const accounts::StockValues& values);
// A stock record as a JSON object keyed by field name, numbers as numbers.
QJsonObject StockObject(const accounts::StockValues& values);
// The columns of a table of stock records: every field, numbers aligned right.
std::vector<Column> StockColumns();

} // namespace datatool
