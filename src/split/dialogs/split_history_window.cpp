/*
 * Shows the split history in a table and lets the user filter it, undo a pair or export the pairs
 * shown. The model does the reading and filtering, and its signals bring control back here, where
 * the count and the Undo button are worked out afresh from the model and the selection. An undo
 * goes through a service handed in by the caller and is followed by a reload, so the table
 * reflects the postings rather than a guess. An export first has the model read the rest of the
 * history, then formats the pairs and writes them to the chosen file.
 */
#include "split/dialogs/split_history_window.h"

#include "addonlib/settings.h"
#include "split/split_export.h"
#include "ui_common/file_dialog.h"
#include "ui_common/message_box.h"
#include "ui_common/screen_fit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

using namespace Qt::StringLiterals;

namespace split {

namespace {

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter in the filter box must never press Undo.
    button->setAutoDefault(false);
    return button;
}

// A free function has no tr() of its own, so the window's translation context is spelled out.
QString ErrorTitle()
{
    return QCoreApplication::translate("split::SplitHistoryWindow", "Stock Split Error");
}

} // namespace

QString SplitHistoryWindow::CsvFilter()
{
    return tr("Split history for a spreadsheet (*.csv)");
}

// exportShown() compares the chosen filter with this text to pick the format, so a translation
// must keep it different from CsvFilter().
QString SplitHistoryWindow::ImportFilter()
{
    return tr("Stock transactions for the accounts package's import (*.csv)");
}

QString SplitHistoryWindow::CsvFileName()
{
    return u"split-history.csv"_s;
}

QString SplitHistoryWindow::ImportFileName()
{
    return u"split-history-import.csv"_s;
}

QString SplitHistoryWindow::ExportFolderSetting()
{
    return u"ExportFolder"_s;
}

namespace {

// The state column is as wide as its English texts need; a translation whose texts are longer gets the difference,
// so that its words are cut no sooner than the English ones while the English layout stays as it is.
int TranslatedStateExtra(const QFontMetrics& metrics)
{
    // Looked up in the model's translation context, not the window's, as the texts measured are
    // those of the state column.
    const auto text = [](const char* english) {
        return QCoreApplication::translate("split::SplitHistoryModel", english);
    };
    const QString reference = u"SPLIT000"_s;
    const QString date = u"00/00/0000"_s;
    // Each form pairs the translated text with its English wording, both filled with the same
    // sample reference and date. Without a translation both sides read "Undone by SPLIT000", so
    // the difference is 0.
    const std::array<std::pair<QString, QString>, 2> forms{{
        {text("%1 by %2").arg(text("Undone"), reference), u"Undone by "_s + reference},
        {text("Undo of %1").arg(text("%1 of %2").arg(reference, date)), u"Undo of "_s + reference + u" of "_s + date},
    }};
    // Starting at 0 keeps a translation shorter than the English from narrowing the column.
    int extra = 0;
    for (const auto& [translated, english] : forms)
        extra = std::max(extra, metrics.horizontalAdvance(translated) - metrics.horizontalAdvance(english));
    return extra;
}

} // namespace

SplitHistoryWindow::SplitHistoryWindow(Services services, QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
{
    setObjectName(u"frmHistory"_s);
    setWindowTitle(tr("Split History"));

    m_lblFilter = new QLabel(tr("&Product or reference:"), this);
    m_lblFilter->setObjectName(u"lblFilter"_s);
    m_txtFilter = new QLineEdit(this);
    m_txtFilter->setObjectName(u"txtFilter"_s);
    m_txtFilter->setClearButtonEnabled(true);
    // The buddy is what makes the label's & a shortcut that moves the focus into the filter box.
    m_lblFilter->setBuddy(m_txtFilter);

    m_lviHistory = new QTableView(this);
    m_lviHistory->setObjectName(u"lviHistory"_s);
    // selectedPair() asks for selected rows, which count only when the whole row is selected.
    m_lviHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lviHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lviHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lviHistory->setWordWrap(false);
    m_lviHistory->setAlternatingRowColors(true);
    m_lviHistory->verticalHeader()->hide();
    // Rows of one height, never measured one by one: the table holds as many rows as have been scrolled to.
    m_lviHistory->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_lviHistory->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_lviHistory->horizontalHeader()->setStretchLastSection(true);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(u"lblStatus"_s);
    // Product codes and file paths are shown literally, even where they look like markup.
    m_lblStatus->setTextFormat(Qt::PlainText);

    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(u"lblCount"_s);
    m_lblCount->setAlignment(Qt::AlignCenter);

    m_cmdUndo = MakeButton(this, u"cmdUndo"_s, tr("&Undo"));
    m_cmdExport = MakeButton(this, u"cmdExport"_s, tr("&Export"));
    m_cmdClose = MakeButton(this, u"cmdClose"_s, tr("&Close"));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(m_lblFilter);
    filterRow->addWidget(m_txtFilter, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_cmdUndo);
    buttonRow->addWidget(m_cmdExport);
    buttonRow->addWidget(m_lblCount, 1);
    buttonRow->addWidget(m_cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(m_lviHistory, 1);
    layout->addWidget(m_lblStatus);
    layout->addLayout(buttonRow);

    m_model = new SplitHistoryModel(
        m_services.open, [this](const QString& text) { showFault(text); }, this);
    // Setting the model gives the view a new selection model, so this must come before the
    // connection to selectionModel() below.
    m_lviHistory->setModel(m_model);
    const QFontMetrics metrics = fontMetrics();
    // One sample width for each column, in the order of SplitHistoryModel::Column; a column added
    // there needs its entry here at the same place, or the widths after it shift.
    std::array<int, SplitHistoryModel::ColumnCount> widths{
        metrics.horizontalAdvance(u"0000000"_s),         metrics.horizontalAdvance(u"00/00/00000"_s),
        metrics.horizontalAdvance(u"SPLIT0000"_s),       metrics.horizontalAdvance(u"W"_s) * 14,
        metrics.horizontalAdvance(u"0000000"_s),         metrics.horizontalAdvance(u"W"_s) * 14,
        metrics.horizontalAdvance(u"0000000"_s),         metrics.horizontalAdvance(u"000000.00"_s),
        metrics.horizontalAdvance(u"Undone by 000000"_s)};
    // Added before the widths are used, so that both the column and the window grow by it.
    widths[SplitHistoryModel::State] += TranslatedStateExtra(metrics);
    for (int column = 0; column < SplitHistoryModel::ColumnCount; ++column)
        m_lviHistory->setColumnWidth(column, widths[static_cast<std::size_t>(column)] + 16);
    // The sum leaves out the 16 pixels added to each column: nine columns take 144 of the 200
    // here, and 56 remain for margins, frame and scroll bar.
    ui_common::ResizeToFit(*this, QSize(std::accumulate(widths.begin(), widths.end(), 0) + 200, 480));

    connect(m_txtFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setFilterText(text);
        updateButtons();
    });
    connect(m_lviHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    // A reset clears the selection without a selectionChanged signal, so Undo has to be worked out
    // again here. The selection model was connected to the reset first, in setModel(), and is
    // already empty by now.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    // Pages fetched while scrolling arrive as inserted rows and raise the count.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { updateCount(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateCount(); });
    m_lviHistory->installEventFilter(this);
    connect(m_cmdUndo, &QPushButton::clicked, this, &SplitHistoryWindow::undoSelected);
    connect(m_cmdExport, &QPushButton::clicked, this, &SplitHistoryWindow::exportShown);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    m_txtFilter->setFocus();
    // No signal has come from the connections above for the state the window opens in, so both are
    // set once by hand.
    updateButtons();
    updateCount();
}

bool SplitHistoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lviHistory && event->type() == QEvent::KeyPress) {
        // The table reads its pairs as it is scrolled: End goes to the oldest pair, read first if need be, and Home
        // to the newest, with or without Ctrl, as in a list.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Home and End on the numeric keypad carry KeypadModifier; with it masked out they match
        // like the others. Shift+End still fails the test below and is left to the table.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_End || key->key() == Qt::Key_Home) &&
            (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
            if (key->key() == Qt::Key_End) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                // Must run before rowCount() is asked for below, or End would stop at the last
                // pair read so far.
                m_model->readAll();
                QApplication::restoreOverrideCursor();
            }
            // End on an empty table gives -1, and nothing is moved.
            const int row = key->key() == Qt::Key_End ? m_model->rowCount() - 1 : 0;
            if (row >= 0) {
                const QModelIndex index = m_model->index(row, 0);
                m_lviHistory->setCurrentIndex(index);
                m_lviHistory->scrollTo(index);
            }
            // Handled here, so the table does not also move the current cell in its own way.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With 200 rows and more to read, the label says "200 split pairs so far, more as you scroll";
// once the history is read to its end, just "200 split pairs".
void SplitHistoryWindow::updateCount()
{
    const int rows = m_model->rowCount();
    const QString pairs = rows == 1 ? tr("1 split pair") : tr("%1 split pairs").arg(rows);
    m_lblCount->setText(m_model->allRead() ? pairs : tr("%1 so far, more as you scroll").arg(pairs));
}

QString SplitHistoryWindow::statusText() const
{
    return m_lblStatus->text();
}

// The pointer leads to a pair held by the model, so use it at once and copy the pair before
// anything that may read on or reload.
const HistoryPair* SplitHistoryWindow::selectedPair() const
{
    const QModelIndexList rows = m_lviHistory->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.constFirst().row() >= m_model->rowCount())
        return nullptr;
    return &m_model->pairAt(rows.constFirst().row());
}

void SplitHistoryWindow::updateButtons()
{
    const HistoryPair* pair = selectedPair();
    m_cmdUndo->setEnabled(pair != nullptr && pair->state == PairState::Done && m_services.undo != nullptr);
    m_cmdUndo->setToolTip(UndoUnavailableText(pair));
}

QString SplitHistoryWindow::UndoUnavailableText(const HistoryPair* pair)
{
    if (pair == nullptr)
        return tr("Choose the pair to undo in the list.");
    switch (pair->state) {
    case PairState::Done:
        return {};
    case PairState::Reversed:
        return tr("This pair cannot be undone: its Adjustment In was refused and its Adjustment Out reversed, so it "
                  "changed no stock.");
    case PairState::Interrupted:
        return tr("This pair cannot be undone yet: it was cut short, and the next start of the program finishes it.");
    case PairState::Undone:
        return tr("This pair cannot be undone again: %1 undid it.").arg(pair->undoneByReference);
    }
    // Reached only when the state matches none of the cases above.
    return {};
}

void SplitHistoryWindow::showFault(const QString& text)
{
    // Told once the model has finished what it was doing: a fault can come up while the view lays itself out.
    QPointer<SplitHistoryWindow> guard(this);
    // A zero timeout runs once control is back in the event loop. The text is captured by value
    // because the caller's string may be gone by then.
    QTimer::singleShot(0, this, [guard, text] {
        if (guard) {
            ui_common::MessageBox::show(guard, ErrorTitle(),
                                        tr("The split history could not be read further. %1").arg(text),
                                        addonlib::MessageIcon::Critical);
        }
    });
}

void SplitHistoryWindow::undoSelected()
{
    // Checked again although the button is disabled in these cases, as this method is public and
    // can be called without it.
    const HistoryPair* selected = selectedPair();
    if (selected == nullptr || selected->state != PairState::Done || !m_services.undo)
        return;
    // A copy, because the question, the undo and the status text all need the pair while the model
    // may change its own.
    const HistoryPair pair = *selected;
    const addonlib::MessageAnswer answer =
        ui_common::MessageBox::show(this, UndoConfirmationTitle(), UndoConfirmationText(pair),
                                    addonlib::MessageIcon::Question, addonlib::MessageButtons::YesNo);
    if (answer != addonlib::MessageAnswer::Yes)
        return;
    const bool undone = m_services.undo(pair);
    m_lblStatus->setText(undone ? tr("%1 was undone.").arg(PairName(pair))
                                : tr("%1 was not undone.").arg(PairName(pair)));
    // Whatever became of it, the table shows the postings as they are now.
    m_model->reload();
    updateButtons();
}

void SplitHistoryWindow::exportShown()
{
    // The folder of the last export, as long as it is there; the first time, the user's documents.
    QString folder = addonlib::ReadSetting(ExportFolderSetting(), QString());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Filters and file names are matched by position, so both lists must keep the same order.
    const ui_common::FileDialog::SaveAs where = ui_common::FileDialog::saveFile(
        this, tr("Export Split History"), folder, {CsvFilter(), ImportFilter()}, {CsvFileName(), ImportFileName()});
    if (where.path.isEmpty())
        return;
    // Any answer other than the import filter gives the plain CSV.
    const ExportFormat format = where.filter == ImportFilter() ? ExportFormat::Import : ExportFormat::Csv;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Reads the rest of the history first, so pairs not yet scrolled to are exported too; hence
    // the wait cursor.
    const std::vector<HistoryPair> pairs = m_model->allShown();
    const ExportFile file = ExportHistory(pairs, format);
    QString failure;
    if (!file.ok()) {
        failure = file.problem;
    } else {
        // Written whole or not at all: a file left half written would be imported as if it were complete.
        QSaveFile out(where.path);
        // The order matters: a write that stores fewer bytes than given counts as a failure, and
        // commit() is reached only after a full write. Without a commit, QSaveFile drops its
        // temporary file and an existing file at that path stays as it was.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.data) != file.data.size() || !out.commit()) {
            // Both values go into one arg() call, so a "%2" within the path is not taken for a
            // placeholder.
            failure = tr("The file \"%1\" could not be written (%2). Nothing was written; check the folder and the "
                         "free space, then export again.")
                          .arg(QDir::toNativeSeparators(where.path), out.errorString());
        }
    }
    // Success and failure both pass here, so the wait cursor is gone before a message box can
    // open.
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        m_lblStatus->setText(tr("Nothing was exported."));
        ui_common::MessageBox::show(this, ErrorTitle(), failure, addonlib::MessageIcon::Critical);
        return;
    }
    // Remembered only after a successful export, so a folder that could not be written to does not
    // become the next suggestion.
    addonlib::WriteSetting(ExportFolderSetting(), QFileInfo(where.path).absolutePath());
    const qsizetype count = static_cast<qsizetype>(pairs.size());
    m_lblStatus->setText(tr("%1 exported to %2.")
                             .arg(count == 1 ? tr("1 split pair") : tr("%1 split pairs").arg(count),
                                  QDir::toNativeSeparators(where.path)));
}

} // namespace split
