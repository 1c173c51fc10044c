/*
 * Feeds a table with the split history, read from a reader page by page as the view asks for more.
 * Pairs are kept in the order read in m_read, while m_shown lists the positions of those that
 * match the filter; a table row is an index into m_shown. A new filter therefore re-tests what is
 * already in memory and reads on only to fill a page, whereas reload drops everything and opens a
 * new reader. An accounts error ends the reading, keeps the pairs read so far and is passed to the
 * fault sink.
 */
#include "split/dialogs/split_history_model.h"

#include "accounts/accounts_error.h"
#include "addonlib/number_text.h"

#include <QCoreApplication>

#include <limits>

using namespace Qt::StringLiterals;

namespace split {

namespace {

QString StateText(PairState state)
{
    // There is no default case, so a compiler can warn when a new state is left out. The return
    // after the switch covers a value outside the enumeration.
    switch (state) {
    case PairState::Done:
        return QCoreApplication::translate("split::SplitHistoryModel", "Done");
    case PairState::Reversed:
        return QCoreApplication::translate("split::SplitHistoryModel", "Reversed");
    case PairState::Interrupted:
        return QCoreApplication::translate("split::SplitHistoryModel", "Interrupted");
    case PairState::Undone:
        return QCoreApplication::translate("split::SplitHistoryModel", "Undone");
    }
    return {};
}

// A missing quantity gives an empty cell, which keeps it apart from a real zero.
QString Number(const std::optional<double>& value)
{
    return value ? addonlib::NumberText(*value) : QString();
}

// A price as the accounts package shows it and the import layout writes it: two decimals, "0.40".
QString Price(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 2) : QString();
}

// The order of the tests matters: a pair that was itself undone shows by what, even if it is an
// undo too. For an undo of R5, the inner text is "R5 of" and its date; a finished one reads "Undo
// of R5 of" that date, an interrupted one "Interrupted undo of R5 of" it.
QString StateCellText(const HistoryPair& pair)
{
    // By reference, as the user knows the undo; the tooltip names it by number as well.
    if (pair.undoneBy)
        return QCoreApplication::translate("split::SplitHistoryModel", "%1 by %2")
            .arg(StateText(pair.state), pair.undoneByReference);
    if (!pair.isUndo())
        return StateText(pair.state);
    const QString undid = QCoreApplication::translate("split::SplitHistoryModel", "%1 of %2")
                              .arg(pair.undoesReference, AccountsDateText(pair.undoesDate));
    return pair.state == PairState::Done
               ? QCoreApplication::translate("split::SplitHistoryModel", "Undo of %1").arg(undid)
               : QCoreApplication::translate("split::SplitHistoryModel", "%1 undo of %2")
                     .arg(StateText(pair.state), undid);
}

} // namespace

// The first page is read during construction, so the fault sink can be called before the caller
// holds the finished model.
SplitHistoryModel::SplitHistoryModel(Opener open, FaultSink onFault, QObject* parent)
    : QAbstractTableModel(parent)
    , m_open(std::move(open))
    , m_onFault(std::move(onFault))
{
    reload();
}

SplitHistoryModel::~SplitHistoryModel() = default;

int SplitHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int SplitHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SplitHistoryModel::CellText(const HistoryPair& pair, int column)
{
    switch (column) {
    case Pair:
        return QString::number(pair.pair);
    case Date:
        return AccountsDateText(pair.date);
    case Reference:
        return pair.reference;
    case FromProduct:
        return pair.parent;
    case FromQty:
        return addonlib::NumberText(pair.parentQty);
    case ToProduct:
        return pair.child;
    case ToQty:
        return Number(pair.childQty);
    // Without a child the cell stays blank whatever costPrice holds.
    case Cost:
        return pair.hasChild() ? Price(pair.costPrice) : QString();
    case State:
        return StateCellText(pair);
    default:
        return {};
    }
}

QVariant SplitHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const HistoryPair& pair = pairAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return CellText(pair, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == Pair || index.column() == FromQty || index.column() == ToQty || index.column() == Cost)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    // The tooltip is the same in each column, as it describes the pair and not the cell.
    case Qt::ToolTipRole:
        return pair.undoneBy ? QCoreApplication::translate("split::SplitHistoryModel", "%1, undone by pair %2")
                                   .arg(PairName(pair))
                                   .arg(*pair.undoneBy)
                             : PairName(pair);
    default:
        return {};
    }
}

QVariant SplitHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The section number indexes this list, so its order has to follow the column values that
    // CellText switches on.
    const QStringList headers{QCoreApplication::translate("split::SplitHistoryModel", "Pair"),
                              QCoreApplication::translate("split::SplitHistoryModel", "Date"),
                              QCoreApplication::translate("split::SplitHistoryModel", "Reference"),
                              QCoreApplication::translate("split::SplitHistoryModel", "From Product"),
                              QCoreApplication::translate("split::SplitHistoryModel", "Qty"),
                              QCoreApplication::translate("split::SplitHistoryModel", "To Product"),
                              QCoreApplication::translate("split::SplitHistoryModel", "Qty"),
                              QCoreApplication::translate("split::SplitHistoryModel", "Cost"),
                              QCoreApplication::translate("split::SplitHistoryModel", "State")};
    return headers.value(section);
}

bool SplitHistoryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !allRead();
}

void SplitHistoryModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        readMore(kPage);
}

// Reads until the wanted number of matching pairs is found, not the wanted number of pairs: asked
// for 100 when one in ten matches, it reads about 1000. allRead() is the only guard before the
// reader is used, so it has to hold while there is none.
void SplitHistoryModel::readMore(int wanted)
{
    if (allRead() || wanted <= 0)
        return;
    std::vector<std::size_t> added;
    try {
        while (static_cast<int>(added.size()) < wanted) {
            std::optional<HistoryPair> pair = m_reader->Next();
            if (!pair)
                break;
            // The test and the position both come before the move: afterwards the pair is emptied,
            // and m_read.size() would point one past it.
            if (PairMatchesText(*pair, m_filter))
                added.push_back(m_read.size());
            m_read.push_back(std::move(*pair));
        }
    } catch (const accounts::AccountsError& error) {
        // Without a reader no further page is tried. Matches found before the fault are still
        // inserted below.
        m_reader.reset();
        if (m_onFault)
            m_onFault(error.text());
    }
    // An insert of no rows would announce a last row before the first, which Qt does not allow.
    if (added.empty())
        return;
    // With 40 rows shown and 3 added, rows 40 to 42 are announced. m_shown may grow only between
    // the begin and end calls, as rowCount is taken from it.
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    m_shown.insert(m_shown.end(), added.begin(), added.end());
    endInsertRows();
}

// Clears the table, then opens a new reader and inserts its first page as ordinary new rows. The
// filter is kept and applies to the new pairs. If opening fails, the table stays empty.
void SplitHistoryModel::reload()
{
    beginResetModel();
    m_reader.reset();
    m_read.clear();
    m_shown.clear();
    endResetModel();
    try {
        m_reader = m_open ? m_open() : nullptr;
    } catch (const accounts::AccountsError& error) {
        m_reader.reset();
        if (m_onFault)
            m_onFault(error.text());
    }
    readMore(kPage);
}

void SplitHistoryModel::setFilterText(const QString& text)
{
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    m_shown.clear();
    for (std::size_t i = 0; i < m_read.size(); ++i) {
        if (PairMatchesText(m_read[i], m_filter))
            m_shown.push_back(i);
    }
    // The reset must be over before readMore inserts rows, since the two notices may not nest.
    endResetModel();
    // A view that has room asks for more itself only once it has rows; a narrow filter must fill its first page.
    if (static_cast<int>(m_shown.size()) < kPage)
        readMore(kPage - static_cast<int>(m_shown.size()));
}

// The row must lie within rowCount(); it is not checked here. The reference holds only until
// m_read changes, as reading on can move its elements.
const HistoryPair& SplitHistoryModel::pairAt(int row) const
{
    return m_read[m_shown[static_cast<std::size_t>(row)]];
}

// Each pass asks for as many matches as an int can count, so one normally reaches the end. A fault
// also has to end the loop, which is why readMore drops the reader then.
void SplitHistoryModel::readAll()
{
    while (!allRead())
        readMore(std::numeric_limits<int>::max());
}

// Reads the rest of the history first, so the result covers all matches and not just the pages
// scrolled to; after a fault it holds those read before it. The pairs are copies and outlast a
// reload.
std::vector<HistoryPair> SplitHistoryModel::allShown()
{
    readAll();
    std::vector<HistoryPair> pairs;
    pairs.reserve(m_shown.size());
    for (const std::size_t index : m_shown)
        pairs.push_back(m_read[index]);
    return pairs;
}

} // namespace split
