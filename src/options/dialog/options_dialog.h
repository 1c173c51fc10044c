#pragma once

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace addonlib {
struct CompanyContext;
}

namespace ui_common {
class UpDownControl;
}

namespace options {

// The modal options dialog "frmOptions": edits the options a user sets (all but the cache count, the split number
// and the sign-in flag, which it only ever reads) of the company and applies the first-use defaults when it
// opens. The caption is the program's title followed by " - Options".
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    OptionsDialog(addonlib::CompanyContext& company, const QString& programTitle, QWidget* parent = nullptr);

    // The dialog's font: "MS Sans Serif" 8.25 pt, or the nearest the system has.
    static QFont DialogFont();
    // How much the layout table must grow for its labels to fit in the font (1 for the font it was drawn for).
    static double LayoutGrowth(const QFont& font, int dpiX);
    // The growth this dialog was laid out with.
    double layoutGrowth() const { return m_growth; }

private:
    struct LayoutKit;
    void buildLayout();
    void buildMainFrame(const LayoutKit& kit);
    void buildAutoSplitFrame(const LayoutKit& kit);
    void buildButtons(const LayoutKit& kit);
    void loadOptions();
    void saveAndClose();

    addonlib::CompanyContext& m_company;
    double m_growth = 1.0;
    QGroupBox* m_fraMain = nullptr;
    QGroupBox* m_fraAuto = nullptr;
    QComboBox* m_cobField = nullptr;
    QCheckBox* m_chkCache = nullptr;
    QLabel* m_lblCache = nullptr;
    QCheckBox* m_chkDesc = nullptr;
    QLineEdit* m_txtStk = nullptr;
    ui_common::UpDownControl* m_updStk = nullptr;
    QCheckBox* m_chkCalc = nullptr;
    QCheckBox* m_chkFree = nullptr;
    QCheckBox* m_chkReorder = nullptr;
    QCheckBox* m_chkChains = nullptr;
    QWidget* m_picButtons = nullptr;
    QPushButton* m_cmdOk = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

// "(n Record(s) Cached)" for the number of products option 5 holds.
QString CachedRecordsText(const QString& option5);

} // namespace options
