#include "app/main_window.h"

#include "accounts/dialogs/login_dialog.h"
#include "accounts/dialogs/path_dialog.h"
#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"
#include "app/about_window.h"
#include "app/help_window.h"
#include "app/product_match_model.h"
#include "app/update_window.h"
#include "options/dialog/options_dialog.h"
#include "split/dialogs/auto_split_preview_window.h"
#include "split/dialogs/split_history_window.h"
#include "ui_common/message_box.h"
#include "ui_common/up_down_control.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTreeWidget>

#include <algorithm>

// The icons are compiled into the ui library; a static library's resources are registered only when asked for.
static void initMainWindowResources()
{
    Q_INIT_RESOURCE(stocksplit);
}

namespace app {

namespace {

// Option indices read here.
constexpr std::size_t kUseCache = 2;
constexpr std::size_t kCacheCount = 5;

const QString& crashedSetting()
{
    static const QString name = QStringLiteral("Crashed");
    return name;
}

// The design font of the window: "MS Sans Serif" 8.25 pt where it exists, the system's sans serif elsewhere.
QFont designFont(bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

QPixmap svgPixmap(const QString& resource, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(svgPixmap(QStringLiteral(":/icons/stocksplit.svg"), size));
    return icon;
}

// lblProd is "empty" for the Split button when it holds nothing but blanks.
bool holdsText(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u' '; });
}

// The one-sided trim of the data path comparison: blanks at the end are dropped, letter case counts.
QString trimEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString bulbToolTip()
{
    return QStringLiteral("A program update to ") + addonlib::Lib().NewVersionText +
           QStringLiteral(" is available - Click the Bulb for details");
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

} // namespace

MainWindowDialogs DefaultMainWindowDialogs()
{
    MainWindowDialogs dialogs;
    dialogs.options = [](QWidget* owner) {
        options::OptionsDialog dialog(owner);
        dialog.exec();
    };
    dialogs.path = [](QWidget* owner) {
        accounts::PathDialog dialog(owner);
        dialog.exec();
    };
    dialogs.login = [](QWidget* owner) {
        accounts::LoginDialog dialog(owner);
        dialog.exec();
    };
    dialogs.about = [](QWidget* owner) {
        AboutWindow dialog(owner);
        dialog.exec();
    };
    dialogs.help = [](QWidget* owner) {
        HelpWindow dialog(HelpWindow::Page::UserGuide, owner);
        dialog.exec();
    };
    dialogs.updateModal = [](QWidget* owner, std::function<void(bool)> exit) {
        UpdateWindow dialog(std::move(exit), owner);
        dialog.exec();
    };
    dialogs.updateHidden = [](QWidget* owner, std::function<void(bool)> exit) {
        // Owned by the main window; it goes once its check has reported.
        auto* window = new UpdateWindow({}, owner);
        QPointer<UpdateWindow> guard(window);
        QObject::connect(window, &UpdateWindow::checkFinished, owner, [guard, exit](bool found) {
            if (guard)
                guard->deleteLater();
            exit(found);
        });
        window->start();
    };
    return dialogs;
}

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
    , m_dialogs(DefaultMainWindowDialogs())
    , m_engine(*this)
{
    initMainWindowResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(programIcon());
    setFont(designFont(false));
    m_dpiX = logicalDpiX();
    m_dpiY = logicalDpiY();

    buildControls();
    buildMenu();
    buildStatusBar();
    setTabOrder();
    connectControls();
    watchMouseMoves();

    // The inner size at start; the layout runs when the window is first shown.
    resize(px(9270), py(4500));
    applyGeometry();
}

MainWindow::~MainWindow()
{
    while (m_waitCursors > 0) {
        QApplication::restoreOverrideCursor();
        --m_waitCursors;
    }
}

int MainWindow::px(double twips) const
{
    return TwipsToPixels(twips, m_dpiX);
}

int MainWindow::py(double twips) const
{
    return TwipsToPixels(twips, m_dpiY);
}

QRect MainWindow::twipsRect(double left, double top, double width, double height) const
{
    return QRect(px(left), py(top), px(width), py(height));
}

void MainWindow::buildControls()
{
    const QFont bold = designFont(true);
    const QStringList captions{QStringLiteral("Split"), QStringLiteral("Result"), QStringLiteral("Qty"),
                               QStringLiteral("Qty")};

    // The labels size themselves to their captions from these corners.
    m_lblLabel[0] = makeLabel(this, QStringLiteral("lblLabel0"), captions[0]);
    m_lblLabel[0]->move(px(120), py(195));

    m_txtProd = new QLineEdit(this);
    m_txtProd->setObjectName(QStringLiteral("txtProd"));
    m_txtProd->setGeometry(twipsRect(840, 135, 4215, 315));

    m_lblLabel[1] = makeLabel(this, QStringLiteral("lblLabel1"), captions[1]);
    m_lblLabel[1]->move(px(120), py(615));

    m_lblProd = makeLabel(this, QStringLiteral("lblProd"), QString());
    m_lblProd->setGeometry(twipsRect(840, 555, 4215, 315));
    styleResultLabel(m_lblProd);

    // The measuring label lies behind the split log, so it is made first.
    m_lblSize = makeLabel(this, QStringLiteral("lblSize"), QStringLiteral("X"));
    m_lblSize->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblSize->move(px(3720), py(960));
    m_lblSize->adjustSize();

    m_picButtons = new QWidget(this);
    m_picButtons->setObjectName(QStringLiteral("picButtons"));
    m_picButtons->setGeometry(twipsRect(5160, 120, 3855, 780));

    m_lblLabel[2] = makeLabel(m_picButtons, QStringLiteral("lblLabel2"), captions[2]);
    m_lblLabel[2]->move(px(0), py(75));

    m_txtQty = new QLineEdit(QStringLiteral("1"), m_picButtons);
    m_txtQty->setObjectName(QStringLiteral("txtQty"));
    m_txtQty->setGeometry(twipsRect(360, 15, 720, 315));

    m_updQty = new options::UpDownControl(m_picButtons);
    m_updQty->setObjectName(QStringLiteral("updQty"));
    m_updQty->setGeometry(twipsRect(1080, 15, 255, 315));
    m_updQty->setBuddy(m_txtQty);
    m_updQty->setRange(1, 999999);
    // Not a tab stop, and a click on its arrows leaves the focus in the quantity box.
    m_updQty->setFocusPolicy(Qt::NoFocus);

    m_cmdSplit = makeButton(m_picButtons, QStringLiteral("cmdSplit"), QStringLiteral("Split"));
    m_cmdSplit->setGeometry(twipsRect(1920, 0, 855, 360));
    m_cmdSplit->setEnabled(false);
    m_cmdSplit->setDefault(true);

    m_cmdExit = makeButton(m_picButtons, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    m_cmdExit->setGeometry(twipsRect(2880, 0, 855, 360));

    m_lblLabel[3] = makeLabel(m_picButtons, QStringLiteral("lblLabel3"), captions[3]);
    m_lblLabel[3]->move(px(0), py(495));

    m_lblQty = makeLabel(m_picButtons, QStringLiteral("lblQty"), QString());
    m_lblQty->setGeometry(twipsRect(360, 435, 735, 315));
    styleResultLabel(m_lblQty);

    const int bulbSize = px(480);
    m_picBulbY = makeLabel(m_picButtons, QStringLiteral("picBulbY"), QString());
    m_picBulbY->setGeometry(twipsRect(1440, 150, 480, 480));
    m_picBulbY->setPixmap(svgPixmap(QStringLiteral(":/icons/bulb_yellow.svg"), bulbSize));
    m_picBulbY->setCursor(Qt::PointingHandCursor);
    m_picBulbY->hide();

    m_picBulbR = makeLabel(m_picButtons, QStringLiteral("picBulbR"), QString());
    m_picBulbR->setGeometry(twipsRect(2580, 150, 480, 480));
    m_picBulbR->setPixmap(svgPixmap(QStringLiteral(":/icons/bulb_red.svg"), bulbSize));
    m_picBulbR->setToolTip(QStringLiteral("Checking RSS feed for update"));
    m_picBulbR->hide();

    m_cmdMenu = makeButton(m_picButtons, QStringLiteral("cmdMenu"), QStringLiteral("Menu"));
    m_cmdMenu->setGeometry(twipsRect(1920, 420, 855, 360));

    m_cmdHelp = makeButton(m_picButtons, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    m_cmdHelp->setGeometry(twipsRect(2880, 420, 855, 360));

    for (QLabel* label : m_lblLabel) {
        label->setFont(bold);
        label->adjustSize();
    }

    m_lviMain = new QTreeWidget(this);
    m_lviMain->setObjectName(QStringLiteral("lviMain"));
    m_lviMain->setRootIsDecorated(false);
    m_lviMain->setUniformRowHeights(true);
    m_lviMain->setItemsExpandable(false);
    m_lviMain->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lviMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lviMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lviMain->setFocusPolicy(Qt::ClickFocus);
    m_lviMain->setHeaderLabels(
        {QStringLiteral("Qty"), QStringLiteral("From Product"), QStringLiteral("Qty"), QStringLiteral("To Product")});
    m_lviMain->header()->setStretchLastSection(false);
    m_lviMain->header()->setSectionsMovable(false);

    // The match list drops down over the split log, so it is made after it.
    m_matchModel = new ProductMatchModel(m_catalogue, this);
    m_lstProd = new QListView(this);
    m_lstProd->setObjectName(QStringLiteral("lstProd"));
    m_lstProd->setModel(m_matchModel);
    m_lstProd->setUniformItemSizes(true);
    // A search can list every product. The lines in sight are laid out at once and the rest between events, so a
    // hundred thousand matches cost the keystroke about a millisecond instead of a pass over all of them.
    m_lstProd->setLayoutMode(QListView::Batched);
    m_lstProd->setBatchSize(1000);
    m_lstProd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstProd->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstProd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lstProd->setTextElideMode(Qt::ElideRight);
    m_lstProd->setGeometry(twipsRect(2040, 960, 1455, 2175));
    m_lstProd->hide();
    m_lstProd->installEventFilter(this);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);

    m_namedControls = {m_lblLabel[0], m_lblLabel[1], m_lblLabel[2], m_lblLabel[3], m_txtProd,  m_lblProd,    m_lstProd,
                       m_lblSize,     m_picButtons,  m_txtQty,      m_updQty,      m_cmdSplit, m_cmdExit,    m_lblQty,
                       m_picBulbY,    m_picBulbR,    m_cmdMenu,     m_cmdHelp,     m_lviMain,  m_progressBar};
}

void MainWindow::buildMenu()
{
    // The hidden top-level menu holds the one that pops up; no menu bar is ever shown.
    m_mnuContext = new QMenu(QStringLiteral("Context"), this);
    m_mnuContext->setObjectName(QStringLiteral("mnuContext"));
    m_mnuMenu = m_mnuContext->addMenu(QStringLiteral("Menu"));
    m_mnuMenu->setObjectName(QStringLiteral("mnuMenu"));

    auto add = [this](const QString& name, const QString& caption, void (MainWindow::*handler)()) {
        QAction* action = m_mnuMenu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, handler] { guarded(handler); });
        return action;
    };
    m_mnuRefresh = add(QStringLiteral("mnuRefresh"), QStringLiteral("&Refresh"), &MainWindow::refreshProducts);
    m_mnuAutoSplit = add(QStringLiteral("mnuAutoSplit"), QStringLiteral("Auto &Split"), &MainWindow::runAutoSplit);
    m_mnuOptions = add(QStringLiteral("mnuOptions"), QStringLiteral("&Options"), &MainWindow::showOptions);
    m_mnuPath = add(QStringLiteral("mnuPath"), QStringLiteral("&Data Path"), &MainWindow::changeDataPath);
    m_mnuUser = add(QStringLiteral("mnuUser"), QStringLiteral("&User Name"), &MainWindow::changeUser);
    m_mnuAbout = add(QStringLiteral("mnuAbout"), QStringLiteral("&About"), &MainWindow::showAbout);
    m_mnuHelp = add(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), &MainWindow::showHelp);
    m_mnuHistory = add(QStringLiteral("mnuHistory"), QStringLiteral("Split H&istory"), &MainWindow::showHistory);
    m_mnuPreview =
        add(QStringLiteral("mnuPreview"), QStringLiteral("Auto Split Pre&view"), &MainWindow::showAutoSplitPreview);
}

void MainWindow::buildStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(true);
    m_statusBar->setFixedHeight(py(375));
    // The progress bar lies over the first panel, so the status bar goes under it.
    m_statusBar->lower();

    const std::array<int, 3> minimumWidths{px(2280), px(1440), px(360)};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto* panel = new QLabel(m_statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(2);
        panel->setMinimumWidth(minimumWidths[i]);
        // A widget that does not track the mouse swallows moves made without a button; the panels pass theirs on
        // to the status bar.
        panel->setMouseTracking(true);
        m_panels[i] = panel;
    }
    m_panels[0]->setFixedWidth(px(2280));
    m_panels[2]->setToolTip(QStringLiteral("Sage User Name when logged in"));
    m_statusBar->addWidget(m_panels[0]);
    m_statusBar->addWidget(m_panels[1], 1);
    m_statusBar->addPermanentWidget(m_panels[2]);
    m_namedControls.push_back(m_statusBar);
}

void MainWindow::setTabOrder()
{
    // Product box, quantity box, Split, Exit, Menu, Help, and the match list while it is shown.
    const std::array<QWidget*, 7> order{m_txtProd, m_txtQty, m_cmdSplit, m_cmdExit, m_cmdMenu, m_cmdHelp, m_lstProd};
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void MainWindow::connectControls()
{
    m_txtProd->installEventFilter(this);
    m_txtQty->installEventFilter(this);
    m_cmdSplit->installEventFilter(this);
    m_picBulbY->installEventFilter(this);

    connect(m_txtProd, &QLineEdit::textChanged, this, [this] { guarded(&MainWindow::productTextChanged); });
    connect(m_txtQty, &QLineEdit::textChanged, this, [this] { guarded(&MainWindow::ShowResult); });
    connect(m_cmdSplit, &QPushButton::clicked, this, [this] { guarded(&MainWindow::splitButtonClicked); });
    connect(m_cmdExit, &QPushButton::clicked, this, [this] { guarded(&MainWindow::exitButtonClicked); });
    connect(m_cmdMenu, &QPushButton::clicked, this, [this] { guarded(&MainWindow::menuButtonClicked); });
    connect(m_cmdHelp, &QPushButton::clicked, this, [this] { guarded(&MainWindow::showHelp); });
    connect(m_lstProd->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.isEmpty()) {
                    const int position = selected.indexes().constFirst().row();
                    guarded([this, position] { matchChosen(position); });
                }
            });
}

void MainWindow::guarded(const std::function<void()>& handler)
{
    // The split, the loads and Auto Split report their own faults; anything else that escapes a handler is shown
    // here rather than let it end the program in the middle of the user's work.
    try {
        handler();
    } catch (const std::exception& error) {
        reportUnexpected(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportUnexpected(QStringLiteral("An unexpected fault stopped the command."));
    }
}

void MainWindow::guarded(void (MainWindow::*handler)())
{
    guarded([this, handler] { (this->*handler)(); });
}

void MainWindow::reportUnexpected(const QString& text)
{
    setWaitCursor(false);
    if (addonlib::Lib().Busy)
        SetBusy(false);
    MessageBox::show(this, QStringLiteral("Stock Split Error"), text, addonlib::MessageIcon::Critical);
}

void MainWindow::watchMouseMoves()
{
    // The window and these controls report mouse moves without a button pressed as well.
    m_mouseMoveControls = {this,         m_lblLabel[0], m_lblLabel[1], m_lblLabel[2], m_lblLabel[3],
                           m_cmdExit,    m_cmdSplit,    m_lblProd,     m_lblQty,      m_lviMain,
                           m_picButtons, m_progressBar, m_statusBar};
    for (QWidget* control : m_mouseMoveControls) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
    // The split log's moves arrive at its viewport and its header.
    for (QWidget* part : {m_lviMain->viewport(), m_lviMain->header()->viewport()}) {
        part->setMouseTracking(true);
        part->installEventFilter(this);
    }
}

// ----- geometry

void MainWindow::applyGeometry()
{
    const MainWindowGeometry& g = m_geometry;
    m_picButtons->move(px(g.picButtonsLeft), py(120));
    m_txtProd->resize(px(g.txtProdWidth), py(315));
    m_lblProd->resize(px(g.lblProdWidth), py(315));
    m_lstProd->resize(px(g.lstProdWidth), m_lstProd->height());
    m_lviMain->setGeometry(px(120), py(g.lviMainTop), px(g.lviMainWidth), py(g.lviMainHeight));
    m_progressBar->setGeometry(px(60), py(g.progressBarTop), px(2205), py(255));
    m_progressBar->raise();
    for (int column = 0; column < 4; ++column)
        m_lviMain->setColumnWidth(column, px(g.columnWidths[static_cast<std::size_t>(column)]));
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The status bar docks itself to the bottom edge, full width, before the rest is laid out around it.
    const int statusHeight = m_statusBar->height();
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    m_geometry = LayOutMainWindow(m_geometry, PixelsToTwips(width(), m_dpiX), PixelsToTwips(height(), m_dpiY),
                                  PixelsToTwips(statusHeight, m_dpiY));
    applyGeometry();
}

void MainWindow::placeMatchList()
{
    // The match list drops down directly under the product box.
    m_lstProd->move(m_txtProd->x(), m_txtProd->y() + m_txtProd->height());
}

void MainWindow::placeBulbs()
{
    m_picBulbR->move(m_picBulbY->x(), m_picBulbR->y());
}

// ----- load and unload

QString MainWindow::CaptionText()
{
    const addonlib::AddOnState& lib = addonlib::Lib();
    return lib.ProgramTitle + QStringLiteral(" v") + addonlib::VersionText() + QStringLiteral(" - ") +
           addonlib::DataPathTitle(lib.DataPath);
}

void MainWindow::Load()
{
    addonlib::AddOnState& lib = addonlib::Lib();
    setWindowTitle(CaptionText());
    m_lblLabel[0]->setToolTip(lib.DataPath);
    placeMatchList();
    show();
    lib.MainWindowLoaded = true;
    placeBulbs();

    if (lib.CheckUpdatesAtStart) {
        startUpdateCheckAtLoad();
    } else if (!lib.NewVersionText.isEmpty()) {
        showYellowBulb();
    }

    // A split pair that an earlier run left half posted is finished before anything else, and the user told.
    m_engine.RecoverInterruptedPairs(split::RecoveryMode::Run);
    loadProductsAtStart();
    addonlib::WriteSetting(crashedSetting(), QStringLiteral("N"));
}

void MainWindow::startUpdateCheckAtLoad()
{
    m_picBulbR->show();
    setStatusText(2, QStringLiteral("Initialising RSS Version Check"));
    repaint();
    pumpEvents();
    if (m_dialogs.updateHidden)
        m_dialogs.updateHidden(this, [this](bool found) { GetRssExit(found); });
    else
        GetRssExit(false); // no update window: nothing is checked, so the red bulb must not stay
}

void MainWindow::loadProductsAtStart()
{
    const addonlib::AddOnState& lib = addonlib::Lib();
    const bool crashed = addonlib::ReadSetting(crashedSetting(), QStringLiteral("N")) == QLatin1String("Y");
    if (!crashed && !lib.OptionValues[kCacheCount].isEmpty() && addonlib::IsSet(lib.OptionValues[kUseCache])) {
        // Marked before the read, so a run that dies inside it makes the next start read the accounts data.
        addonlib::WriteSetting(crashedSetting(), QStringLiteral("Y"));
        if (!LoadProductsFromCache())
            LoadProducts();
    } else {
        LoadProducts();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The unload is never refused; the accounts connection is left as it is.
    addonlib::Lib().MainWindowLoaded = false;
    event->accept();
}

void MainWindow::endProgram()
{
    m_programEndRequested = true;
    hide();
    QCoreApplication::exit(0);
}

// ----- bulbs and the update check

void MainWindow::showYellowBulb()
{
    m_picBulbY->setToolTip(bulbToolTip());
    m_picBulbY->show();
}

void MainWindow::GetRssExit(bool found)
{
    m_picBulbR->hide();
    if (!found)
        return;
    showYellowBulb();
    // Never over a running operation: the check may end while a long one lets messages through.
    if (!addonlib::Lib().Busy)
        showAbout();
}

void MainWindow::yellowBulbClicked()
{
    addonlib::AddOnState& lib = addonlib::Lib();
    if (lib.Busy)
        return;
    SetBusy(true);
    m_picBulbY->hide();
    m_picBulbR->show();
    lib.AboutAfterThisCheck = lib.AboutAfterUpdateCheck;
    if (m_dialogs.updateModal)
        m_dialogs.updateModal(this, [this](bool found) { GetRssExit(found); });
    SetBusy(false);
    if (lib.AboutAfterThisCheck)
        showAbout();
}

// ----- commands

void MainWindow::refreshProducts()
{
    LoadProducts();
}

void MainWindow::showOptions()
{
    if (m_dialogs.options)
        m_dialogs.options(this);
}

void MainWindow::showAbout()
{
    if (m_dialogs.about)
        m_dialogs.about(this);
    if (addonlib::Lib().CloseRequested) {
        close();
        QCoreApplication::quit();
    }
}

void MainWindow::showHelp()
{
    if (m_dialogs.help)
        m_dialogs.help(this);
}

void MainWindow::showHistory()
{
    split::SplitHistoryWindow::Services services;
    services.open = [this] { return split::OpenSplitHistory(*this); };
    services.undo = [this](const split::HistoryPair& pair) {
        const std::optional<split::LogRow> row = m_engine.UndoSplit(addonlib::Lib().DataPath, pair.pair);
        // The undo is a pair of the session like any split, so the split log shows it.
        if (row)
            insertLogRow(*row);
        return row.has_value();
    };
    split::SplitHistoryWindow window(std::move(services), this);
    window.exec();
}

void MainWindow::showAutoSplitPreview()
{
    // The plan the run would post now; the run itself reads every level again, so what it posts is this plan
    // unless another program posted meanwhile.
    const split::AutoSplitResult plan = m_engine.AutoSplitDryRun(m_catalogue);
    split::AutoSplitPreviewWindow window(plan, addonlib::Lib().OptionValues, this);
    if (window.exec() == QDialog::Accepted)
        runAutoSplit();
}

void MainWindow::menuButtonClicked()
{
    hideMatchList();
    if (!addonlib::Lib().Busy)
        popUpMenu();
}

void MainWindow::exitButtonClicked()
{
    if (m_cmdExit->text() == QLatin1String("Stop.")) {
        addonlib::Lib().StopRequested = true;
        return;
    }
    close();
}

void MainWindow::popUpMenu()
{
    if (!m_mnuMenu->isVisible())
        m_mnuMenu->popup(QCursor::pos());
}

void MainWindow::changeDataPath()
{
    addonlib::AddOnState& lib = addonlib::Lib();
    const QString before = trimEnd(lib.DataPath);
    if (lib.Connected)
        accounts::SdoDisconnect();
    setStatusText(3, QString());
    if (m_dialogs.path)
        m_dialogs.path(this);

    if (trimEnd(lib.DataPath) != before) {
        clearLog();
        if (!addonlib::LoadOptionValues(QString(), QString())) {
            if (m_dialogs.options)
                m_dialogs.options(this);
            if (!addonlib::LoadOptionValues(QString(), QString())) {
                endProgram();
                return;
            }
        }
        setWindowTitle(CaptionText());
        m_lblLabel[0]->setToolTip(lib.DataPath);
        // The company opened now may hold pairs an earlier run left half posted, as at start.
        m_engine.RecoverInterruptedPairs(split::RecoveryMode::Run);
        LoadProducts();
    }
    setStatusText(3, lib.Connected ? lib.UserName.toUpper() : QString());
}

void MainWindow::changeUser()
{
    addonlib::AddOnState& lib = addonlib::Lib();
    lib.UserName.clear();
    addonlib::WipeSecret(lib.UserPassword);
    if (lib.Connected)
        accounts::SdoDisconnect();
    setStatusText(3, QString());
    if (m_dialogs.login)
        m_dialogs.login(this);

    if (!lib.UserName.isEmpty() && !lib.LoginSkipped) {
        if (accounts::SdoConnect(true, false, this))
            accounts::SdoDisconnect();
        else
            clearLog();
    }
    m_panels[2]->setToolTip(lib.UserName);
    setStatusText(3, lib.Connected ? lib.UserName.toUpper() : QString());
}

// ----- products

void MainWindow::LoadProducts()
{
    catalogue::LoadProducts(m_catalogue, *this);
}

bool MainWindow::LoadProductsFromCache()
{
    return catalogue::LoadProductsFromCache(m_catalogue, *this);
}

// ----- reporter

QString MainWindow::statusText(int panel) const
{
    if (panel < 1 || panel > 3)
        return {};
    return m_panels[static_cast<std::size_t>(panel - 1)]->text();
}

addonlib::MessageAnswer MainWindow::message(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                            addonlib::MessageButtons buttons)
{
    return MessageBox::show(this, title, text, icon, buttons);
}

void MainWindow::setStatusText(int panel, const QString& text)
{
    if (panel < 1 || panel > 3)
        return;
    m_panels[static_cast<std::size_t>(panel - 1)]->setText(text);
}

void MainWindow::setProgressMaximum(int maximum)
{
    m_progressBar->setMaximum(std::max(maximum, 0));
}

void MainWindow::setProgressValue(int value)
{
    m_progressBar->setValue(value);
}

void MainWindow::pumpEvents()
{
    QCoreApplication::processEvents();
}

void MainWindow::SetBusy(bool busy)
{
    addonlib::Lib().Busy = busy;
    m_cmdSplit->setEnabled(holdsText(m_lblProd->text()) && !busy);
    for (QWidget* control :
         {static_cast<QWidget*>(m_cmdExit), static_cast<QWidget*>(m_cmdMenu), static_cast<QWidget*>(m_cmdHelp),
          static_cast<QWidget*>(m_txtQty), static_cast<QWidget*>(m_updQty), static_cast<QWidget*>(m_txtProd)})
        control->setEnabled(!busy);
}

void MainWindow::setWaitCursor(bool wait)
{
    // One hourglass however often it is asked for, so the pointer is always restored.
    if (wait && m_waitCursors == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursors = 1;
    } else if (!wait && m_waitCursors > 0) {
        QApplication::restoreOverrideCursor();
        m_waitCursors = 0;
    }
}

void MainWindow::focusProductBox()
{
    m_txtProd->setFocus();
}

} // namespace app
