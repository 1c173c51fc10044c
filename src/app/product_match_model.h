#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace catalogue {
class ProductCatalogue;
}

namespace app {

// The lines of the match list lstProd: one per match of the last search, in the order of the search index, each
// showing FromText of its row. Only the row numbers are held; the texts are read from the catalogue as the list
// paints the lines it shows, so a search with a hundred thousand matches fills the list at once.
class ProductMatchModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ProductMatchModel(const catalogue::ProductCatalogue& catalogue, QObject* parent = nullptr);

    // Replaces the lines with the rows of a search, in order.
    void setRows(std::vector<qint32> rows);
    void clear();

    // The product table row of line k; 0 for a line outside the list.
    qint32 rowAt(int position) const;
    const std::vector<qint32>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const catalogue::ProductCatalogue& m_catalogue;
    std::vector<qint32> m_rows;
};

// A match line as it fits `width` pixels: whole when it fits; otherwise the description is cut short and the factor
// and child at its end, "(24 x LEMONADE-330ML)", stay whole, as they are what tells one case from another.
QString FitMatchLine(const QString& line, const QFontMetrics& metrics, int width);

// Draws the match list's lines through FitMatchLine.
class MatchLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace app
