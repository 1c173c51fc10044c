#pragma once

#include "addonlib/option_values.h"
#include "split/split_engine.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace split {

// The window "frmPreview", "Auto Split Preview": the plan of an Auto Split dry run in table order (parent, qty,
// child, qty, the child's level before and after; the steps of a chain indented above the row they serve), the rule
// of the options it follows and the count.
// "Run Auto Split" closes it accepted, and the caller then runs the real Auto Split with its confirmation; Close
// closes it rejected.
class AutoSplitPreviewWindow : public QDialog
{
    Q_OBJECT

public:
    AutoSplitPreviewWindow(const AutoSplitResult& plan, const addonlib::OptionArray& options,
                           QWidget* parent = nullptr);

    // The rule as the window states it: lines 3 to 5 of the Auto Split confirmation, as one sentence.
    static QString RuleText(const addonlib::OptionArray& options);

private:
    QLabel* m_lblRule = nullptr;
    QTableView* m_lviPlan = nullptr;
    QLabel* m_lblCount = nullptr;
    QPushButton* m_cmdRun = nullptr;
    QPushButton* m_cmdClose = nullptr;
};

} // namespace split
