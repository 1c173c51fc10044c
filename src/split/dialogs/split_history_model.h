#pragma once

#include "split/split_history.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace split {

// The split history as a table, newest first, read as it is shown: the first page when the window opens, the next
// whenever the view scrolls to the end, so a history of a hundred thousand pairs opens as fast as one of ten. The
// pairs read are kept, and the filter runs over them; a filter that keeps few pairs reads on until it has a page or
// the history is read to its start.
class SplitHistoryModel : public QAbstractTableModel
{
public:
    // A reader of the history from its newest pair; null when the company data could not be opened (already told).
    using Opener = std::function<std::unique_ptr<SplitHistory>()>;
    // Told when the postings could not be read; the model stops reading.
    using FaultSink = std::function<void(const QString& text)>;

    enum Column { Pair, Date, Reference, FromProduct, FromQty, ToProduct, ToQty, Cost, State, ColumnCount };
    static constexpr int kPage = 200;

    SplitHistoryModel(Opener open, FaultSink onFault, QObject* parent = nullptr);
    ~SplitHistoryModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Reads the history afresh from its newest pair (after an undo), keeping the filter.
    void reload();
    void setFilterText(const QString& text);
    const QString& filterText() const { return m_filter; }

    const HistoryPair& pairAt(int row) const;
    // True once the history has been read to its oldest pair (or could not be read further).
    bool allRead() const { return !m_reader || m_reader->AtEnd(); }
    // Every pair the filter keeps, the rest of the history read first: what Export writes.
    std::vector<HistoryPair> allShown();
    // Reads the history to its oldest pair, so that the table holds every pair the filter keeps.
    void readAll();

    // The text of a cell as the table shows it.
    static QString CellText(const HistoryPair& pair, int column);

private:
    // Reads on until `wanted` more pairs pass the filter or the history ends; announces the rows it adds.
    void readMore(int wanted);

    Opener m_open;
    FaultSink m_onFault;
    std::unique_ptr<SplitHistory> m_reader;
    std::vector<HistoryPair> m_read;  // every pair read so far, newest first
    std::vector<std::size_t> m_shown; // the pairs the filter keeps, as indices into m_read
    QString m_filter;
};

} // namespace split
