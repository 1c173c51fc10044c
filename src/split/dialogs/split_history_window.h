#pragma once

#include "split/dialogs/split_history_model.h"
#include "split/split_history.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace split {

// The window "frmHistory", "Split History": the split pairs of the company, newest first, filtered as the user types
// a product code or a reference into txtFilter; Undo takes back the chosen done pair after a Yes/No question that
// names it, Export writes the pairs shown as CSV or in the accounts package's import layout, Close closes.
class SplitHistoryWindow : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        // The history from its newest pair; null when the company data could not be opened (the opener told why).
        SplitHistoryModel::Opener open;
        // Posts the undo of the pair through the split engine; true when it was posted. The engine tells the user
        // of anything that went wrong.
        std::function<bool(const HistoryPair& pair)> undo;
    };

    // The filters of the export's file dialog; the one chosen decides the format.
    static QString CsvFilter();
    static QString ImportFilter();
    // The file name the dialog offers with each of them.
    static QString CsvFileName();
    static QString ImportFileName();
    // The setting that keeps the folder of the last export.
    static QString ExportFolderSetting();

    explicit SplitHistoryWindow(Services services, QWidget* parent = nullptr);

    SplitHistoryModel& model() { return *m_model; }
    // What the last export or undo did, as the line under the table says it.
    QString statusText() const;

    void undoSelected(); // cmdUndo
    void exportShown();  // cmdExport

    // Why Undo cannot take back the pair chosen (none chosen: null), as its tool tip says; empty when it can.
    static QString UndoUnavailableText(const HistoryPair* pair);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    // The number of pairs the table shows, under it.
    void updateCount();
    void showFault(const QString& text);
    const HistoryPair* selectedPair() const;

    Services m_services;
    SplitHistoryModel* m_model = nullptr;
    QLabel* m_lblFilter = nullptr;
    QLineEdit* m_txtFilter = nullptr;
    QTableView* m_lviHistory = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblCount = nullptr;
    QPushButton* m_cmdUndo = nullptr;
    QPushButton* m_cmdExport = nullptr;
    QPushButton* m_cmdClose = nullptr;
};

} // namespace split
