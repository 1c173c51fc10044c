/*
 * Lays out rows as aligned text or as a JSON array, and turns stock values into the cells and
 * objects that go into them. A table is used in a fixed order: measure every row, then print the
 * header, then print the rows, because the widths must be final before the first line goes out.
 * StockCells and StockColumns both follow kStockFields, so cell i belongs under title i.
 */
#include "tool/listing.h"

#include "accounts/stock_fields.h"
#include "tool/command_support.h"

#include <QJsonDocument>

#include <algorithm>

namespace datatool {

TextTable::TextTable(std::vector<Column> columns)
    : m_columns(std::move(columns))
{
    // The widths start at the titles' lengths, so a title fits even above short or missing cells.
    for (const Column& column : m_columns)
        m_widths.push_back(column.title.size());
}

void TextTable::measure(const QStringList& cells)
{
    for (size_t i = 0; i < m_widths.size() && i < static_cast<size_t>(cells.size()); ++i)
        m_widths[i] = std::max(m_widths[i], cells[static_cast<qsizetype>(i)].size());
}

void TextTable::printHeader(std::ostream& out) const
{
    QStringList titles;
    QStringList rules;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        titles << m_columns[i].title;
        // A DATE column whose widest cell is 2024-01-05 gets a rule of ten hyphens.
        rules << QString(m_widths[i], u'-');
    }
    printRow(out, titles);
    printRow(out, rules);
}

void TextTable::printRow(std::ostream& out, const QStringList& cells) const
{
    QString line;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const QString cell = i < static_cast<size_t>(cells.size()) ? cells[static_cast<qsizetype>(i)] : QString();
        if (i > 0)
            line += QStringLiteral("  ");
        // Justifying pads but does not cut, so a row that was not measured can push its later
        // cells out of line.
        line += m_columns[i].rightAligned ? cell.rightJustified(m_widths[i]) : cell.leftJustified(m_widths[i]);
    }
    while (line.endsWith(u' '))
        line.chop(1);
    Say(out, line);
}

void JsonArrayWriter::add(const QJsonObject& object)
{
    // The separator goes before each object, so the last one has no comma after it: two objects
    // give an opening bracket, the first object with a comma, the second, and then the closing
    // bracket from finish().
    m_out << (m_count++ == 0 ? "[\n" : ",\n");
    m_out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

void JsonArrayWriter::finish()
{
    m_out << (m_count == 0 ? "[]\n" : "\n]\n");
}

QStringList StockCells(const accounts::StockValues& values)
{
    QStringList cells;
    for (size_t i = 0; i < accounts::kStockFields.size(); ++i)
        cells << accounts::FieldText(accounts::kStockFields[i], values[i]);
    return cells;
}

QJsonObject StockObject(const accounts::StockValues& values)
{
    QJsonObject object;
    for (size_t i = 0; i < accounts::kStockFields.size(); ++i) {
        const accounts::StockFieldInfo& field = accounts::kStockFields[i];
        const QString name = QString::fromLatin1(field.name);
        // A value that is not set becomes 0 in a number field and an empty string in any other.
        if (field.isNumber())
            object.insert(name, values[i].toDouble());
        else
            object.insert(name, values[i].toString());
    }
    return object;
}

std::vector<Column> StockColumns()
{
    std::vector<Column> columns;
    for (const accounts::StockFieldInfo& field : accounts::kStockFields)
        columns.push_back({QString::fromLatin1(field.name), field.isNumber()});
    return columns;
}

} // namespace datatool
