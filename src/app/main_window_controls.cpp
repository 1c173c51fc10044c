#include "app/main_window_controls.h"

#include "app/font_warm_up.h"
#include "app/main_window_layout.h"
#include "app/product_match_model.h"
#include "ui_common/up_down_control.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTreeWidget>

namespace app {

namespace {

// A picture of size x size pixels of the window, drawn at ratio device pixels to each: on a scaled (high-DPI)
// desktop the pictures stay sharp.
QPixmap svgPixmap(const QString& resource, int size, qreal ratio = 1.0)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// A result label: single border, light yellow.
void styleResultLabel(QLabel* label)
{
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 192));
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setIndent(3);
    label->setTextFormat(Qt::PlainText);
}

namespace {

// The captions beside the boxes have only the room of their English words before the box starts, so a translation
// gives them words of their own, apart from the same words on the buttons and column headers.
QStringList Captions()
{
    return {QCoreApplication::translate("app::MainWindow", "Split", "caption beside the product box"),
            QCoreApplication::translate("app::MainWindow", "Result", "caption beside the result"),
            QCoreApplication::translate("app::MainWindow", "Qty", "caption beside a quantity"),
            QCoreApplication::translate("app::MainWindow", "Qty", "caption beside a quantity")};
}

// The product box and the result row below it, and the measuring label.
void BuildProductRows(MainWindowControls& c, QWidget& window, const TwipsScale& scale)
{
    const QStringList captions = Captions();
    // The labels size themselves to their captions from these corners.
    c.lblLabel[0] = makeLabel(&window, QStringLiteral("lblLabel0"), captions[0]);
    c.lblLabel[0]->move(scale.x(120), scale.y(195));

    c.txtProd = new QLineEdit(&window);
    c.txtProd->setObjectName(QStringLiteral("txtProd"));
    c.txtProd->setGeometry(scale.rect(840, 135, 4215, 315));

    c.lblLabel[1] = makeLabel(&window, QStringLiteral("lblLabel1"), captions[1]);
    c.lblLabel[1]->move(scale.x(120), scale.y(615));

    c.lblProd = makeLabel(&window, QStringLiteral("lblProd"), QString());
    c.lblProd->setGeometry(scale.rect(840, 555, 4215, 315));
    styleResultLabel(c.lblProd);

    // The measuring label lies behind the split log, so it is made first.
    c.lblSize = makeLabel(&window, QStringLiteral("lblSize"), QStringLiteral("X"));
    c.lblSize->setFrameStyle(QFrame::Box | QFrame::Plain);
    c.lblSize->move(scale.x(3720), scale.y(960));
    c.lblSize->adjustSize();
}

// The panel of the quantity, the buttons and the bulbs.
void BuildButtonPanel(MainWindowControls& c, QWidget& window, const TwipsScale& scale, const QPixmap& yellowBulb,
                      const QPixmap& redBulb)
{
    const QStringList captions = Captions();
    c.picButtons = new QWidget(&window);
    c.picButtons->setObjectName(QStringLiteral("picButtons"));
    c.picButtons->setGeometry(scale.rect(5160, 120, 3855, 780));

    c.lblLabel[2] = makeLabel(c.picButtons, QStringLiteral("lblLabel2"), captions[2]);
    c.lblLabel[2]->move(scale.x(0), scale.y(75));

    c.txtQty = new QLineEdit(QStringLiteral("1"), c.picButtons);
    c.txtQty->setObjectName(QStringLiteral("txtQty"));
    c.txtQty->setGeometry(scale.rect(360, 15, 720, 315));

    c.updQty = new ui_common::UpDownControl(c.picButtons);
    c.updQty->setObjectName(QStringLiteral("updQty"));
    c.updQty->setGeometry(scale.rect(1080, 15, 255, 315));
    c.updQty->setBuddy(c.txtQty);
    c.updQty->setRange(1, 999999);
    // Not a tab stop, and a click on its arrows leaves the focus in the quantity box.
    c.updQty->setFocusPolicy(Qt::NoFocus);

    c.cmdSplit =
        makeButton(c.picButtons, QStringLiteral("cmdSplit"), QCoreApplication::translate("app::MainWindow", "Split"));
    c.cmdSplit->setGeometry(scale.rect(1920, 0, 855, 360));
    c.cmdSplit->setEnabled(false);
    c.cmdSplit->setDefault(true);

    c.cmdExit =
        makeButton(c.picButtons, QStringLiteral("cmdExit"), QCoreApplication::translate("app::MainWindow", "Exit"));
    c.cmdExit->setGeometry(scale.rect(2880, 0, 855, 360));

    c.lblLabel[3] = makeLabel(c.picButtons, QStringLiteral("lblLabel3"), captions[3]);
    c.lblLabel[3]->move(scale.x(0), scale.y(495));

    c.lblQty = makeLabel(c.picButtons, QStringLiteral("lblQty"), QString());
    c.lblQty->setGeometry(scale.rect(360, 435, 735, 315));
    styleResultLabel(c.lblQty);

    c.picBulbY = makeLabel(c.picButtons, QStringLiteral("picBulbY"), QString());
    c.picBulbY->setGeometry(scale.rect(1440, 150, 480, 480));
    c.picBulbY->setPixmap(yellowBulb);
    c.picBulbY->setCursor(Qt::PointingHandCursor);
    c.picBulbY->hide();

    c.picBulbR = makeLabel(c.picButtons, QStringLiteral("picBulbR"), QString());
    c.picBulbR->setGeometry(scale.rect(2580, 150, 480, 480));
    c.picBulbR->setPixmap(redBulb);
    c.picBulbR->setToolTip(QCoreApplication::translate("app::MainWindow", "Checking RSS feed for update"));
    c.picBulbR->hide();

    c.cmdMenu =
        makeButton(c.picButtons, QStringLiteral("cmdMenu"), QCoreApplication::translate("app::MainWindow", "Menu"));
    c.cmdMenu->setGeometry(scale.rect(1920, 420, 855, 360));

    c.cmdHelp =
        makeButton(c.picButtons, QStringLiteral("cmdHelp"), QCoreApplication::translate("app::MainWindow", "Help"));
    c.cmdHelp->setGeometry(scale.rect(2880, 420, 855, 360));
}

void BuildSplitLog(MainWindowControls& c, QWidget& window)
{
    c.lviMain = new QTreeWidget(&window);
    c.lviMain->setObjectName(QStringLiteral("lviMain"));
    c.lviMain->setRootIsDecorated(false);
    c.lviMain->setUniformRowHeights(true);
    c.lviMain->setItemsExpandable(false);
    c.lviMain->setSelectionMode(QAbstractItemView::SingleSelection);
    c.lviMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.lviMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.lviMain->setFocusPolicy(Qt::ClickFocus);
    c.lviMain->setHeaderLabels({QCoreApplication::translate("app::MainWindow", "Qty"),
                                QCoreApplication::translate("app::MainWindow", "From Product"),
                                QCoreApplication::translate("app::MainWindow", "Qty"),
                                QCoreApplication::translate("app::MainWindow", "To Product")});
    // The last column runs to the right edge, so the header shows no empty stub beyond it; the widths the layout
    // gives the columns stay as they are.
    c.lviMain->header()->setStretchLastSection(true);
    c.lviMain->header()->setSectionsMovable(false);
}

void BuildMatchList(MainWindowControls& c, QWidget& window, const TwipsScale& scale,
                    catalogue::ProductCatalogue& catalogue)
{
    // The match list drops down over the split log, so it is made after it.
    c.matchModel = new ProductMatchModel(catalogue, &window);
    c.lstProd = new QListView(&window);
    c.lstProd->setObjectName(QStringLiteral("lstProd"));
    c.lstProd->setModel(c.matchModel);
    c.lstProd->setUniformItemSizes(true);
    // A search can list every product. The lines in sight are laid out at once and the rest between events, so a
    // hundred thousand matches cost the keystroke about a millisecond instead of a pass over all of them.
    c.lstProd->setLayoutMode(QListView::Batched);
    c.lstProd->setBatchSize(1000);
    c.lstProd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.lstProd->setSelectionMode(QAbstractItemView::SingleSelection);
    c.lstProd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.lstProd->setItemDelegate(new MatchLineDelegate(c.lstProd));
    c.lstProd->setGeometry(scale.rect(2040, 960, 1455, 2175));
    c.lstProd->hide();
}

void BuildProgressBar(MainWindowControls& c, QWidget& window)
{
    c.progressBar = new QProgressBar(&window);
    c.progressBar->setObjectName(QStringLiteral("ProgressBar"));
    c.progressBar->setRange(0, 100);
    c.progressBar->setValue(0);
    c.progressBar->setTextVisible(false);
    // An idle bar is an empty trough in the window's own colour, not a white box that reads as a text field.
    QPalette trough = c.progressBar->palette();
    trough.setColor(QPalette::Base, trough.color(QPalette::Window));
    c.progressBar->setPalette(trough);
}

} // namespace

void BuildControls(MainWindowControls& c, QWidget& window, const TwipsScale& scale,
                   catalogue::ProductCatalogue& catalogue)
{
    // Drawn before the first text is laid out, which may have to wait for the fonts the start is still reading.
    const int bulbSize = scale.x(480);
    const qreal ratio = window.devicePixelRatioF();
    const QPixmap yellowBulb = svgPixmap(QStringLiteral(":/icons/bulb_yellow.svg"), bulbSize, ratio);
    const QPixmap redBulb = svgPixmap(QStringLiteral(":/icons/bulb_red.svg"), bulbSize, ratio);
    FontWarmUp::ConfigurationNeeded();

    const QFont bold = DesignFont(true);
    BuildProductRows(c, window, scale);
    BuildButtonPanel(c, window, scale, yellowBulb, redBulb);
    for (QLabel* label : c.lblLabel) {
        label->setFont(bold);
        label->adjustSize();
    }

    BuildSplitLog(c, window);
    BuildMatchList(c, window, scale, catalogue);
    BuildProgressBar(c, window);

    c.namedControls = {c.lblLabel[0], c.lblLabel[1], c.lblLabel[2], c.lblLabel[3], c.txtProd,  c.lblProd,    c.lstProd,
                       c.lblSize,     c.picButtons,  c.txtQty,      c.updQty,      c.cmdSplit, c.cmdExit,    c.lblQty,
                       c.picBulbY,    c.picBulbR,    c.cmdMenu,     c.cmdHelp,     c.lviMain,  c.progressBar};
}

void BuildMenu(MainWindowControls& c, QWidget& window)
{
    // The hidden top-level menu holds the one that pops up; no menu bar is ever shown.
    c.mnuContext = new QMenu(QStringLiteral("Context"), &window);
    c.mnuContext->setObjectName(QStringLiteral("mnuContext"));
    c.mnuMenu = c.mnuContext->addMenu(QCoreApplication::translate("app::MainWindow", "Menu"));
    c.mnuMenu->setObjectName(QStringLiteral("mnuMenu"));

    const auto add = [&c](const QString& name, const QString& caption) {
        QAction* action = c.mnuMenu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    c.mnuRefresh = add(QStringLiteral("mnuRefresh"), QCoreApplication::translate("app::MainWindow", "&Refresh"));
    c.mnuAutoSplit = add(QStringLiteral("mnuAutoSplit"), QCoreApplication::translate("app::MainWindow", "Auto &Split"));
    c.mnuOptions = add(QStringLiteral("mnuOptions"), QCoreApplication::translate("app::MainWindow", "&Options"));
    c.mnuPath = add(QStringLiteral("mnuPath"), QCoreApplication::translate("app::MainWindow", "&Data Path"));
    c.mnuUser = add(QStringLiteral("mnuUser"), QCoreApplication::translate("app::MainWindow", "&User Name"));
    c.mnuAbout = add(QStringLiteral("mnuAbout"), QCoreApplication::translate("app::MainWindow", "&About"));
    c.mnuHelp = add(QStringLiteral("mnuHelp"), QCoreApplication::translate("app::MainWindow", "&Help"));
    c.mnuHistory = add(QStringLiteral("mnuHistory"), QCoreApplication::translate("app::MainWindow", "Split H&istory"));
    c.mnuPreview =
        add(QStringLiteral("mnuPreview"), QCoreApplication::translate("app::MainWindow", "Auto Split Pre&view"));
}

void BuildStatusBar(MainWindowControls& c, QWidget& window, const TwipsScale& scale)
{
    c.statusBar = new QStatusBar(&window);
    c.statusBar->setObjectName(QStringLiteral("StatusBar"));
    c.statusBar->setSizeGripEnabled(true);
    c.statusBar->setFixedHeight(scale.y(375));
    // The progress bar lies over the first panel, so the status bar goes under it.
    c.statusBar->lower();

    const std::array<int, 3> minimumWidths{scale.x(2280), scale.x(1440), scale.x(360)};
    for (std::size_t i = 0; i < c.panels.size(); ++i) {
        auto* panel = new QLabel(c.statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(2);
        panel->setMinimumWidth(minimumWidths[i]);
        // A widget that does not track the mouse swallows moves made without a button; the panels pass theirs on
        // to the status bar.
        panel->setMouseTracking(true);
        c.panels[i] = panel;
    }
    c.panels[0]->setFixedWidth(scale.x(2280));
    c.panels[2]->setToolTip(QCoreApplication::translate("app::MainWindow", "Sage User Name when logged in"));
    c.statusBar->addWidget(c.panels[0]);
    c.statusBar->addWidget(c.panels[1], 1);
    c.statusBar->addPermanentWidget(c.panels[2]);
    c.namedControls.push_back(c.statusBar);
}

void SetTabOrder(MainWindowControls& c)
{
    // Product box, quantity box, Split, Exit, Menu, Help, and the match list while it is shown.
    const std::array<QWidget*, 7> order{c.txtProd, c.txtQty, c.cmdSplit, c.cmdExit, c.cmdMenu, c.cmdHelp, c.lstProd};
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

} // namespace

int TwipsScale::x(double twips) const
{
    return TwipsToPixels(twips, m_dpiX);
}

int TwipsScale::y(double twips) const
{
    return TwipsToPixels(twips, m_dpiY);
}

QRect TwipsScale::rect(double left, double top, double width, double height) const
{
    return QRect(x(left), y(top), x(width), y(height));
}

QFont DesignFont(bool bold)
{
    // The design's face where the system has it, else the desktop's own; the size stays the design's, which the
    // layout's twips are measured for.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QApplication::font().family()});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(svgPixmap(QStringLiteral(":/icons/stocksplit.svg"), size));
    return icon;
}

MainWindowControls BuildMainWindowControls(QWidget& window, const TwipsScale& scale,
                                           catalogue::ProductCatalogue& catalogue)
{
    MainWindowControls c;
    BuildControls(c, window, scale, catalogue);
    BuildMenu(c, window);
    BuildStatusBar(c, window, scale);
    SetTabOrder(c);
    return c;
}

} // namespace app
