/*
 * Shows the rows of a dry run in a read-only table and lets the user answer with run or close. The
 * constructor copies the plan into a table model, which the view then asks for each cell, so the
 * window does not depend on the caller's result afterwards. The options steer three things: the
 * rule text on top, the headings of the two level columns and whether the re-order column exists.
 * No stock is split here; the buttons only set the dialog's result.
 */
#include "split/dialogs/auto_split_preview_window.h"

#include "addonlib/number_text.h"
#include "addonlib/option_values.h"
#include "ui_common/screen_fit.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace split {

namespace {

// Spaces put before the parent code for each chain level.
constexpr int kIndent = 4;

// The plan as a table; a plan can hold a row for every splittable product, so no item is made per cell.
class PlanModel : public QAbstractTableModel
{
public:
    // The rows are fixed from here on, so the model never has to announce a change. The free stock
    // flag alters headings only, as the levels in the rows are shown as they were planned.
    PlanModel(std::vector<PlanRow> rows, bool freeStock, bool reorderLevel, QObject* parent)
        : QAbstractTableModel(parent)
        , m_rows(std::move(rows))
        , m_freeStock(freeStock)
        , m_reorderLevel(reorderLevel)
    {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent means a cell, and cells of a flat table have no children, so Qt expects 0
        // for it.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    // The re-order level each split aims at has a column when the rule uses it.
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // The optional column is the last one, so leaving it out does not shift the numbers that
        // data and headerData switch on.
        return parent.isValid() ? 0 : (m_reorderLevel ? 7 : 6);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // Columns 0 and 2 hold product codes and are set left; the others hold numbers and are set
        // right.
        if (role == Qt::TextAlignmentRole) {
            const bool text = index.column() == 0 || index.column() == 2;
            return QVariant::fromValue(Qt::Alignment((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
        }
        const PlanRow& row = m_rows[static_cast<std::size_t>(index.row())];
        // Only a step of a chain has via, the line of the split it serves. The number is shown as
        // stored, with nothing added to it.
        if (role == Qt::ToolTipRole) {
            if (!row.via)
                return {};
            return QCoreApplication::translate("split::AutoSplitPreviewWindow",
                                               "Split first, to bring %1 into stock for the split on line %2")
                .arg(row.child, QString::number(*row.via));
        }
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        // At chain level 2 the code gets 4 * 2 = 8 spaces in front, at level 0 none. The outer
        // QString makes sure that a plain string reaches the QVariant, even where + yields a
        // string builder.
        case 0:
            // A step of a chain stands indented by its level above the row it serves, which follows it.
            return QString(QString(kIndent * row.chainLevel, u' ') + row.parent);
        case 1:
            return addonlib::NumberText(row.parentQty);
        case 2:
            return row.child;
        case 3:
            return addonlib::NumberText(row.childQty);
        case 4:
            return addonlib::NumberText(row.childLevelBefore);
        case 5:
            return addonlib::NumberText(row.childLevelAfter);
        case 6:
            // A step of a chain aims at what the split it feeds needs, which its tool tip tells.
            return row.via ? QString() : addonlib::NumberText(row.childAim);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        const QStringList headers{QCoreApplication::translate("split::AutoSplitPreviewWindow", "Parent"),
                                  QCoreApplication::translate("split::AutoSplitPreviewWindow", "Qty"),
                                  QCoreApplication::translate("split::AutoSplitPreviewWindow", "Child"),
                                  QCoreApplication::translate("split::AutoSplitPreviewWindow", "Qty"),
                                  QCoreApplication::translate("split::AutoSplitPreviewWindow", "Level Before"),
                                  QCoreApplication::translate("split::AutoSplitPreviewWindow", "Level After"),
                                  QCoreApplication::translate("split::AutoSplitPreviewWindow", "Re-order Level")};
        // With free stock the levels are the free stock (in stock less allocated), and say so.
        const QStringList freeStock{QCoreApplication::translate("split::AutoSplitPreviewWindow", "Free Stock Before"),
                                    QCoreApplication::translate("split::AutoSplitPreviewWindow", "Free Stock After")};
        // Sections 4 and 5 become entries 0 and 1 of the short list; the other headings are the
        // same under both options.
        if (m_freeStock && (section == 4 || section == 5))
            return freeStock.value(section - 4);
        // value() returns an empty string for a section beyond the list, where an index operator
        // would need a range check first.
        return headers.value(section);
    }

private:
    std::vector<PlanRow> m_rows;
    bool m_freeStock = false;
    bool m_reorderLevel = false;
};

// Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press one.
// With this off, Enter does not start a run by accident. The parent owns the button.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Takes the rule out of the confirmation text, so the two cannot differ in wording. mid(2) skips
// the question and the blank line and keeps all that follows, including the line about chains when
// that option is set. simplified() then leaves single spaces where the lines were joined.
QString AutoSplitPreviewWindow::RuleText(const addonlib::OptionArray& options)
{
    const QStringList lines = AutoSplitConfirmationText(options).split(u"\r\n"_s);
    return lines.mid(2).join(u' ').simplified();
}

AutoSplitPreviewWindow::AutoSplitPreviewWindow(const AutoSplitResult& plan, const addonlib::OptionArray& options,
                                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frmPreview"_s);
    setWindowTitle(tr("Auto Split Preview"));

    m_lblRule = new QLabel(RuleText(options), this);
    m_lblRule->setObjectName(u"lblRule"_s);
    m_lblRule->setWordWrap(true);
    m_lblRule->setTextFormat(Qt::PlainText);

    m_lviPlan = new QTableView(this);
    m_lviPlan->setObjectName(u"lviPlan"_s);
    // The view does not take ownership of a model, so the model is given the view as its parent.
    // It must be set before the columns are counted and sized below, since the view has no columns
    // until then.
    m_lviPlan->setModel(new PlanModel(plan.plan, addonlib::IsSet(options[addonlib::Option::UseFreeStock]),
                                      addonlib::IsSet(options[addonlib::Option::UseReorderLevel]), m_lviPlan));
    m_lviPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lviPlan->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lviPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lviPlan->setWordWrap(false);
    m_lviPlan->verticalHeader()->hide();
    // Fixed rows of one text line plus 6 pixels spare the view from measuring the contents of a
    // long plan.
    m_lviPlan->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_lviPlan->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_lviPlan->horizontalHeader()->setStretchLastSection(true);
    const int code = fontMetrics().horizontalAdvance(u"W"_s) * 14;
    // The longer free stock heading is the measure under both options, so number columns are
    // equally wide whichever heading they show.
    const int number = fontMetrics().horizontalAdvance(
                           QCoreApplication::translate("split::AutoSplitPreviewWindow", "Free Stock Before")) +
                       16;
    const int columns = m_lviPlan->model()->columnCount();
    for (int column = 0; column < columns; ++column)
        m_lviPlan->setColumnWidth(column, column == 0 || column == 2 ? code : number);

    // The last argument picks the "would be split" wording, as nothing has been posted yet.
    m_lblCount = new QLabel(AutoSplitStatusText(plan.count, plan.passedOver, true), this);
    m_lblCount->setObjectName(u"lblCount"_s);

    m_cmdRun = MakeButton(this, u"cmdRun"_s, tr("&Run Auto Split"));
    m_cmdClose = MakeButton(this, u"cmdClose"_s, tr("&Close"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_lblCount, 1);
    buttonRow->addWidget(m_cmdRun);
    buttonRow->addWidget(m_cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblRule);
    layout->addWidget(m_lviPlan, 1);
    layout->addLayout(buttonRow);
    // Asks for room for all columns plus 60 pixels. With code 140 and number 110, seven columns
    // need 280 + 550 + 60 = 890, and six need 780.
    ui_common::ResizeToFit(*this, QSize(2 * code + (columns - 2) * number + 60, 420));

    connect(m_cmdRun, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace split
