#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace accounts {

// The data path dialog "frmPath": the user picks the folder of the company data to work on, from the Quick Access
// List, the standard data folder, the practice or demo company (created on first use), the last path used or a
// folder dialog. OK accepts only a folder that holds company data, which chosenPath() then gives.
class PathDialog : public QDialog
{
    Q_OBJECT

public:
    // Tells the user why a step was refused (title, text).
    using Messenger = std::function<void(const QString& title, const QString& text)>;
    // Asks the user for a folder, starting at the given one; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

    // Opens on the data path given (the last one used when it is empty).
    explicit PathDialog(const QString& dataPath, QWidget* parent = nullptr);

    // The folder OK accepted; empty before.
    const QString& chosenPath() const { return m_chosenPath; }

    // Tests answer without a modal message box or folder dialog.
    void setMessenger(Messenger messenger) { m_messenger = std::move(messenger); }
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    // A line above the path box saying why the dialog opened; empty hides it.
    void setNote(const QString& text);

    // The folders of the Quick Access List, in the order shown, as stored in the settings.
    static QStringList StoredQuickAccessList();

protected:
    // The Delete key on the Quick Access List removes the chosen entry.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of the layout, top down.
    QPushButton* commandButton(const QString& name, const QString& text, const QString& tip);
    void addPathRows(QVBoxLayout& layout);
    void addCommandButtons(QVBoxLayout& layout);
    void addQuickAccessList(QVBoxLayout& layout);
    void addOkCancel(QVBoxLayout& layout);
    void showCompanyOf(const QString& path);
    void setQuickAccessList(const QStringList& paths);
    QStringList quickAccessPaths() const;
    void saveQuickAccessList() const;
    void removeSelectedEntry();
    void tell(const QString& text) const;

    void getAll();
    void addCurrent();
    void usePractice();
    void useDemo();
    void useLast();
    void browse();
    void confirm();

    // Creates the company in the folder unless it is already there; false when it could not be created (told).
    bool ensureCompany(const QString& folder, const QString& name, bool demo);

    QLabel* m_lblNote = nullptr;
    QLineEdit* m_txtPath = nullptr;
    QLineEdit* m_txtCompany = nullptr;
    QLineEdit* m_txtVer = nullptr;
    QTreeWidget* m_lviQuick = nullptr;
    QPushButton* m_cmdOk = nullptr;
    Messenger m_messenger;
    FolderChooser m_folderChooser;
    QString m_chosenPath;
};

} // namespace accounts
