/*
 * Turns list positions into catalogue text: data() gets a row number from rowAt() and reads that
 * row from the catalogue, which is held by reference and so must outlive the model.
 */
#include "app/product_match_model.h"

#include "catalogue/product_catalogue.h"

namespace app {

ProductMatchModel::ProductMatchModel(const catalogue::ProductCatalogue& catalogue, QObject* parent)
    : QAbstractListModel(parent)
    , m_catalogue(catalogue)
{}

void ProductMatchModel::setRows(std::vector<qint32> rows)
{
    // The reset makes attached views drop their current line and selection and read the new count.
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
    // With three rows held, positions -1 and 3 both give 0.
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

} // namespace app
