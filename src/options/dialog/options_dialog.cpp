#include "options/dialog/options_dialog.h"

#include "addonlib/company_context.h"
#include "addonlib/number_text.h"
#include "addonlib/settings.h"
#include "options/option_defaults.h"
#include "ui_common/up_down_control.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace options {

namespace {

const QStringList& fieldNames()
{
    static const QStringList names{QStringLiteral("CUSTOM_1"), QStringLiteral("CUSTOM_2"), QStringLiteral("CUSTOM_3")};
    return names;
}

QString flagText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

// The layout is drawn in twips; a pixel is 15 twips at 96 dots per inch, so the dialog keeps its proportions on a
// screen with larger text. The table was drawn for "MS Sans Serif"; where a wider font stands in for it, the whole
// layout grows by the same factor so that no label runs under the control beside it.
class Twips
{
public:
    Twips(const QWidget* widget, double grow)
        : m_scaleX(widget->logicalDpiX() / 1440.0 * grow)
        , m_scaleY(widget->logicalDpiY() / 1440.0 * grow)
    {}
    int x(int twips) const { return qRound(twips * m_scaleX); }
    int y(int twips) const { return qRound(twips * m_scaleY); }
    QRect rect(int left, int top, int width, int height) const { return {x(left), y(top), x(width), y(height)}; }
    QPoint point(int left, int top) const { return {x(left), y(top)}; }

private:
    double m_scaleX;
    double m_scaleY;
};

// A label and the room the table gives it: from its left edge to the control on its right, less a small gap.
struct LabelRoom
{
    const char* text;
    int widthTwips;
};

constexpr int kLabelGapTwips = 60;

// The row Split through chains adds under the two Auto Split boxes, as far below them as they are apart.
constexpr int kChainsRowTwips = 360;

} // namespace

QFont OptionsDialog::DialogFont()
{
    QFont font;
    // The first that the system has; the metric ones after it are close to the table's widths.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans")});
    font.setPointSizeF(8.25);
    return font;
}

double OptionsDialog::LayoutGrowth(const QFont& font, int dpiX)
{
    static constexpr LabelRoom rooms[] = {
        {QT_TR_NOOP("Stock Split Info Field"), 1800 - 240},
        {QT_TR_NOOP("Cache Product List"), 1800 - 240},
        {QT_TR_NOOP("Search Descriptions"), 1800 - 240},
        {QT_TR_NOOP("Min Search Length"), 1800 - 240},
        {QT_TR_NOOP("Calculate New CP"), 1800 - 240},
        {QT_TR_NOOP("(9999 Records Cached)"), 4215 - 2160},
        {QT_TR_NOOP("Use free stock level instead of quantity in stock"), 3840 - 240},
        {QT_TR_NOOP("Auto split when quantity is less than reorder level"), 3840 - 240},
        {QT_TR_NOOP("Split through chains"), 3840 - 240},
    };
    const QFontMetricsF metrics(font);
    double grow = 1.0;
    for (const LabelRoom& room : rooms) {
        const double roomPixels = (room.widthTwips - kLabelGapTwips) * dpiX / 1440.0;
        grow = std::max(grow, metrics.horizontalAdvance(tr(room.text)) / roomPixels);
    }
    return grow;
}

QString CachedRecordsText(const QString& option5)
{
    const double n = addonlib::Val(option5);
    const QString count = addonlib::NumberText(n);
    return n == 1 ? QCoreApplication::translate("options::OptionsDialog", "(%1 Record Cached)").arg(count)
                  : QCoreApplication::translate("options::OptionsDialog", "(%1 Records Cached)").arg(count);
}

OptionsDialog::OptionsDialog(addonlib::CompanyContext& company, const QString& programTitle, QWidget* parent)
    : QDialog(parent)
    , m_company(company)
{
    setObjectName(QStringLiteral("frmOptions"));
    // A fixed dialog border: a title bar and a close box, nothing to minimise, maximise or resize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    buildLayout();

    setWindowTitle(tr("%1 - Options").arg(programTitle));
    // The defaults are stored as the dialog opens, so they stay even when the user then presses Cancel.
    ApplyFirstUseDefaults(m_company);
    loadOptions();

    connect(m_chkCache, &QCheckBox::toggled, m_lblCache, &QLabel::setVisible);
    connect(m_cmdOk, &QPushButton::clicked, this, &OptionsDialog::saveAndClose);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// What every control of the layout is made with: the table's twips, the fonts and the size of a bare check box.
struct OptionsDialog::LayoutKit
{
    LayoutKit(const QWidget* dialog, double growth);

    QLabel* label(QWidget* in, int number, const QString& text, int left, int top) const;
    QCheckBox* checkBox(QWidget* in, const QString& name, int left, int top) const;
    QGroupBox* frame(QWidget* in, const QString& caption, const QString& name) const;

    Twips t;
    QFont frameFont;
    QFont controlFont;
    int boxWidth;
    int boxHeight;
    QString frameStyle;
};

OptionsDialog::LayoutKit::LayoutKit(const QWidget* dialog, double growth)
    : t(dialog, growth)
    , frameFont(dialog->font())
    , controlFont(dialog->font())
    // A bare check box is 195 twips square, or as large as the style draws its box, whichever is larger.
    , boxWidth(std::max(t.x(195), dialog->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, dialog)))
    , boxHeight(std::max(t.y(195), dialog->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, dialog)))
{
    frameFont.setBold(true);
    // A font set on a frame passes to everything inside it; the controls keep the dialog's own font.
    controlFont.setFamilies(controlFont.families());
    controlFont.setPointSizeF(controlFont.pointSizeF());
    controlFont.setBold(false);
    // The caption sits on its frame's top edge, as the design draws it, so the first row inside stays clear of the
    // frame instead of meeting the edge drawn below a caption.
    frameStyle = QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: %1px; }"
                                "QGroupBox::title { subcontrol-origin: margin; left: %2px; padding: 0 %3px; }")
                     .arg(QFontMetrics(frameFont).height() / 2)
                     .arg(t.x(90))
                     .arg(t.x(30));
}

QLabel* OptionsDialog::LayoutKit::label(QWidget* in, int number, const QString& text, int left, int top) const
{
    auto* l = new QLabel(text, in);
    l->setObjectName(QStringLiteral("lblLabel%1").arg(number));
    l->setFont(controlFont);
    l->move(t.point(left, top));
    l->adjustSize();
    return l;
}

QCheckBox* OptionsDialog::LayoutKit::checkBox(QWidget* in, const QString& name, int left, int top) const
{
    auto* c = new QCheckBox(in);
    c->setObjectName(name);
    c->setFont(controlFont);
    c->setGeometry(t.x(left), t.y(top), boxWidth, boxHeight);
    return c;
}

QGroupBox* OptionsDialog::LayoutKit::frame(QWidget* in, const QString& caption, const QString& name) const
{
    auto* f = new QGroupBox(caption, in);
    f->setObjectName(name);
    f->setFont(frameFont);
    f->setStyleSheet(frameStyle);
    return f;
}

void OptionsDialog::buildLayout()
{
    setFont(DialogFont());
    m_growth = LayoutGrowth(font(), logicalDpiX());
    const LayoutKit kit(this, m_growth);
    // One row taller than the table draws it, for Split through chains under the two Auto Split boxes.
    setFixedSize(kit.t.x(4470), kit.t.y(3975 + kChainsRowTwips));
    buildMainFrame(kit);
    buildAutoSplitFrame(kit);
    buildButtons(kit);

    setTabOrder(m_cobField, m_chkCache);
    setTabOrder(m_chkCache, m_chkDesc);
    setTabOrder(m_chkDesc, m_updStk);
    setTabOrder(m_updStk, m_chkCalc);
    setTabOrder(m_chkCalc, m_chkFree);
    setTabOrder(m_chkFree, m_chkReorder);
    setTabOrder(m_chkReorder, m_chkChains);
    setTabOrder(m_chkChains, m_cmdOk);
    setTabOrder(m_cmdOk, m_cmdCancel);
}

void OptionsDialog::buildMainFrame(const LayoutKit& kit)
{
    const Twips& t = kit.t;
    m_fraMain = kit.frame(this, tr("Options"), QStringLiteral("fraMain"));
    m_fraMain->setGeometry(t.rect(120, 120, 4215, 2175));

    kit.label(m_fraMain, 0, tr("Stock Split Info Field"), 240, 360);
    m_cobField = new QComboBox(m_fraMain);
    m_cobField->setObjectName(QStringLiteral("cobField"));
    m_cobField->setFont(kit.controlFont);
    m_cobField->setEditable(false);
    m_cobField->setGeometry(t.rect(1800, 300, 2280, 315));
    m_cobField->setToolTip(
        tr("The stock record field (CUSTOM_1 to CUSTOM_3) that holds the split text, for example 12 x EACH"));

    kit.label(m_fraMain, 1, tr("Cache Product List"), 240, 720);
    m_chkCache = kit.checkBox(m_fraMain, QStringLiteral("chkCache"), 1800, 720);
    m_lblCache = new QLabel(tr("(9999 Records Cached)"), m_fraMain);
    m_lblCache->setObjectName(QStringLiteral("lblCache"));
    m_lblCache->setFont(kit.controlFont);
    m_lblCache->move(t.point(2160, 720));
    m_lblCache->adjustSize();

    kit.label(m_fraMain, 2, tr("Search Descriptions"), 240, 1080);
    m_chkDesc = kit.checkBox(m_fraMain, QStringLiteral("chkDesc"), 1800, 1080);

    const QString stepTip = tr("Select the minimum number of characters that must be entered in the "
                               "search box before a Product search will be carried out.");
    kit.label(m_fraMain, 3, tr("Min Search Length"), 240, 1440);
    m_txtStk = new QLineEdit(m_fraMain);
    m_txtStk->setObjectName(QStringLiteral("txtStk"));
    m_txtStk->setFont(kit.controlFont);
    m_txtStk->setGeometry(t.rect(1800, 1395, 240, 285));
    // Only the up-down control writes here, and it writes one digit. No length limit is set on the box itself:
    // it would cut a stored "12" to "1", and the stored value must show and go back unchanged.
    m_txtStk->setReadOnly(true);
    m_txtStk->setFocusPolicy(Qt::NoFocus);
    m_txtStk->setToolTip(stepTip);
    m_updStk = new ui_common::UpDownControl(m_fraMain);
    m_updStk->setObjectName(QStringLiteral("updStk"));
    m_updStk->setGeometry(t.rect(2040, 1410, 255, 255));
    m_updStk->setBuddy(m_txtStk);
    m_updStk->setRange(2, 9);
    m_updStk->setToolTip(stepTip);

    kit.label(m_fraMain, 4, tr("Calculate New CP"), 240, 1800);
    m_chkCalc = kit.checkBox(m_fraMain, QStringLiteral("chkCalc"), 1800, 1800);
}

void OptionsDialog::buildAutoSplitFrame(const LayoutKit& kit)
{
    m_fraAuto = kit.frame(this, tr("Auto Split"), QStringLiteral("fraAuto"));
    m_fraAuto->setGeometry(kit.t.rect(120, 2400, 4215, 975 + kChainsRowTwips));
    kit.label(m_fraAuto, 5, tr("Use free stock level instead of quantity in stock"), 240, 240);
    m_chkFree = kit.checkBox(m_fraAuto, QStringLiteral("chkFree"), 3840, 240);
    kit.label(m_fraAuto, 6, tr("Auto split when quantity is less than reorder level"), 240, 600);
    m_chkReorder = kit.checkBox(m_fraAuto, QStringLiteral("chkReorder"), 3840, 600);
    const QString chainsTip =
        tr("Tick to let Auto Split first split a parent that is short from its own parent, and so on up to 8 levels: "
           "a pallet into cases, then a case into units.");
    kit.label(m_fraAuto, 7, tr("Split through chains"), 240, 960)->setToolTip(chainsTip);
    m_chkChains = kit.checkBox(m_fraAuto, QStringLiteral("chkChains"), 3840, 960);
    m_chkChains->setToolTip(chainsTip);
}

void OptionsDialog::buildButtons(const LayoutKit& kit)
{
    const Twips& t = kit.t;
    m_picButtons = new QWidget(this);
    m_picButtons->setObjectName(QStringLiteral("picButtons"));
    m_picButtons->setGeometry(t.rect(1440, 3480 + kChainsRowTwips, 2895, 375));
    m_cmdOk = new QPushButton(tr("OK"), m_picButtons);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setGeometry(t.rect(0, 0, 1335, 375));
    m_cmdOk->setToolTip(tr("Press this button to save any changes and close this window."));
    m_cmdOk->setDefault(true);
    m_cmdCancel = new QPushButton(tr("Cancel"), m_picButtons);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(t.rect(1560, 0, 1335, 375));
    m_cmdCancel->setToolTip(tr("Press this button to close this window without saving any changes."));
    m_cmdCancel->setAutoDefault(false);
}

void OptionsDialog::loadOptions()
{
    const addonlib::OptionArray& o = m_company.OptionValues;

    m_cobField->clear();
    m_cobField->addItems(fieldNames());
    // "CUSTOM_2" selects the second entry. A stored name without a field number 1 to 3 selects the first field,
    // the default, rather than nothing: with nothing selected OK would store an empty field name, and the next
    // opening would then reset every option to its default.
    const double number = addonlib::Val(o[addonlib::Option::SplitInfoField].mid(7, 1));
    const int position = number >= 1 && number <= 3 ? static_cast<int>(number) - 1 : 0;
    m_cobField->setCurrentIndex(position);

    m_chkCache->setChecked(addonlib::IsSet(o[addonlib::Option::CacheProducts]));
    m_chkDesc->setChecked(addonlib::IsSet(o[addonlib::Option::SearchDescriptions]));
    m_chkCalc->setChecked(addonlib::IsSet(o[addonlib::Option::CalculateCost]));
    m_chkFree->setChecked(addonlib::IsSet(o[addonlib::Option::UseFreeStock]));
    m_chkReorder->setChecked(addonlib::IsSet(o[addonlib::Option::UseReorderLevel]));
    m_chkChains->setChecked(addonlib::IsSet(o[addonlib::Option::SplitThroughChains]));

    m_txtStk->setText(o[addonlib::Option::MinimumSearchLength]);

    m_lblCache->setText(CachedRecordsText(o[addonlib::Option::CachedProductCount]));
    m_lblCache->adjustSize();
    m_lblCache->setVisible(m_chkCache->isChecked());
}

void OptionsDialog::saveAndClose()
{
    addonlib::OptionArray& o = m_company.OptionValues;
    o[addonlib::Option::SplitInfoField] = m_cobField->currentText().trimmed();
    o[addonlib::Option::CacheProducts] = flagText(m_chkCache);
    o[addonlib::Option::SearchDescriptions] = flagText(m_chkDesc);
    o[addonlib::Option::CalculateCost] = flagText(m_chkCalc);
    o[addonlib::Option::UseFreeStock] = flagText(m_chkFree);
    o[addonlib::Option::UseReorderLevel] = flagText(m_chkReorder);
    // Never set is not set: a company that has not met the option keeps it empty until the box is ticked.
    if (m_chkChains->isChecked() || !o[addonlib::Option::SplitThroughChains].isEmpty())
        o[addonlib::Option::SplitThroughChains] = flagText(m_chkChains);
    // The up-down control is what keeps this between 2 and 9; a value stored outside that range goes back as it was.
    o[addonlib::Option::MinimumSearchLength] = m_txtStk->text().trimmed();
    addonlib::SaveOptionValues(m_company, QString());
    accept();
}

} // namespace options
