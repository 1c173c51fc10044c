/*
 * Feeds a list view from stored row numbers and shortens its lines to the width at hand. A view
 * asks the model for a line's text, which is looked up in the catalogue on each request; the
 * delegate then fits that text just before it is painted, so the tooltip still gets the full line.
 */
#include "app/product_match_model.h"

#include "catalogue/product_catalogue.h"

#include <QApplication>
#include <QStyle>

namespace app {

// Only a reference to the catalogue is kept, so it must outlive the model.
ProductMatchModel::ProductMatchModel(const catalogue::ProductCatalogue& catalogue, QObject* parent)
    : QAbstractListModel(parent)
    , m_catalogue(catalogue)
{}

void ProductMatchModel::setRows(std::vector<qint32> rows)
{
    // The swap happens between the two reset calls, so views drop their selection and any index
    // into the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ProductMatchModel::clear()
{
    setRows({});
}

qint32 ProductMatchModel::rowAt(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_rows.size())
        return 0;
    return m_rows[static_cast<std::size_t>(position)];
}

int ProductMatchModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_rows.size());
}

QVariant ProductMatchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_catalogue.row(rowAt(index.row())).FromText;
    return {};
}

QString FitMatchLine(const QString& line, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    // The line is "CODE - description (factor x CHILD)"; the last " (" begins the part that must stay.
    const qsizetype tailStart = line.endsWith(u')') ? line.lastIndexOf(QStringLiteral(" (")) : -1;
    if (tailStart <= 0)
        return metrics.elidedText(line, Qt::ElideMiddle, width);
    const QString tail = line.mid(tailStart);
    const int room = width - metrics.horizontalAdvance(tail);
    // With width 200 and a tail of 150, room is 50; if "WWW…" needs 60, the whole line is cut in
    // the middle instead.
    if (room < metrics.horizontalAdvance(QStringLiteral("WWW\u2026")))
        return metrics.elidedText(line, Qt::ElideMiddle, width);
    return metrics.elidedText(line.left(tailStart), Qt::ElideRight, room) + tail;
}

void MatchLineDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call must come first: it fills in the text and font metrics used below.
    QStyledItemDelegate::initStyleOption(option, index);
    const QStyle* style = option->widget != nullptr ? option->widget->style() : QApplication::style();
    // The room the style leaves for the text inside the line: its margin on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
    option->text = FitMatchLine(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
    // The text already fits, so the style must not shorten it a second time.
    option->textElideMode = Qt::ElideNone;
}

} // namespace app
