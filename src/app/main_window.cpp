#include "app/main_window.h"

#include "addonlib/lib.h"
#include "addonlib/settings.h"
#include "app/product_match_model.h"
#include "ui_common/message_box.h"
#include "ui_common/up_down_control.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

// The icons are compiled into the ui library; a static library's resources are registered only when asked for.
static void initMainWindowResources()
{
    Q_INIT_RESOURCE(stocksplit);
}

namespace app {

namespace {

const QString& crashedSetting()
{
    static const QString name = QStringLiteral("Crashed");
    return name;
}

// lblProd is "empty" for the Split button when it holds nothing but blanks.
bool holdsText(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u' '; });
}

// The longest the load waits for the window manager to put the window on screen.
constexpr int kExposeWaitMs = 1000;

// Ends a wait once the window it watches is on screen.
class ExposeWatcher : public QObject
{
public:
    ExposeWatcher(QWindow& window, QEventLoop& wait)
        : m_window(window)
        , m_wait(wait)
    {
        m_window.installEventFilter(this);
    }
    ~ExposeWatcher() override { m_window.removeEventFilter(this); }
    ExposeWatcher(const ExposeWatcher&) = delete;
    ExposeWatcher& operator=(const ExposeWatcher&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Expose) {
            // The window's own handler runs first, so the exposure is known when the wait ends.
            QTimer::singleShot(0, &m_wait, [this] {
                if (m_window.isExposed())
                    m_wait.quit();
            });
        }
        return false;
    }

private:
    QWindow& m_window;
    QEventLoop& m_wait;
};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
    , m_dialogs(DefaultMainWindowDialogs())
    , m_reporter(*this)
    , m_engine(addonlib::Lib(), m_reporter)
    , m_companySwitcher(addonlib::Lib(), *this, m_dialogs, switcherEffects())
{
    initMainWindowResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramIcon());
    setFont(DesignFont(false));
    m_dpiX = logicalDpiX();
    m_dpiY = logicalDpiY();

    // A split that finds its product changed since the list was read makes the window read the list again.
    m_engine.SetProductListReadAgainOnChange(true);
    m_ui = BuildMainWindowControls(*this, TwipsScale(m_dpiX, m_dpiY), m_catalogue);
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

CompanySwitcher::Effects MainWindow::switcherEffects()
{
    CompanySwitcher::Effects effects;
    effects.clearLog = [this] { clearLog(); };
    effects.companyOpened = [this](bool signedIn) { companyOpened(signedIn); };
    effects.endProgram = [this] { endProgram(); };
    effects.showSignedInUser = [this](const QString& user) {
        m_signedInUser = user;
        setStatusText(3, user);
    };
    effects.userChosen = [this](const QString& user) { m_ui.panels[2]->setToolTip(user); };
    effects.tell = [this](const QString& title, const QString& text) {
        ui_common::MessageBox::show(this, title, text, addonlib::MessageIcon::Critical);
    };
    return effects;
}

int MainWindow::px(double twips) const
{
    return TwipsToPixels(twips, m_dpiX);
}

int MainWindow::py(double twips) const
{
    return TwipsToPixels(twips, m_dpiY);
}

void MainWindow::connectControls()
{
    for (const auto& [action, handler] :
         {std::pair{m_ui.mnuRefresh, &MainWindow::refreshProducts},
          std::pair{m_ui.mnuAutoSplit, &MainWindow::runAutoSplit}, std::pair{m_ui.mnuOptions, &MainWindow::showOptions},
          std::pair{m_ui.mnuPath, &MainWindow::changeDataPath}, std::pair{m_ui.mnuUser, &MainWindow::changeUser},
          std::pair{m_ui.mnuAbout, &MainWindow::showAbout}, std::pair{m_ui.mnuHelp, &MainWindow::showHelp},
          std::pair{m_ui.mnuHistory, &MainWindow::showHistory},
          std::pair{m_ui.mnuPreview, &MainWindow::showAutoSplitPreview}}) {
        connect(action, &QAction::triggered, this, [this, method = handler] { guarded(method); });
    }
    m_ui.lstProd->installEventFilter(this);
    m_ui.txtProd->installEventFilter(this);
    m_ui.txtQty->installEventFilter(this);
    m_ui.cmdSplit->installEventFilter(this);
    m_ui.picBulbY->installEventFilter(this);
    m_ui.mnuMenu->installEventFilter(this);
    m_ui.lblSize->installEventFilter(this);

    connect(m_ui.txtProd, &QLineEdit::textChanged, this, [this] { guarded(&MainWindow::productTextChanged); });
    connect(m_ui.txtQty, &QLineEdit::textChanged, this, [this] { guarded(&MainWindow::ShowResult); });
    connect(m_ui.cmdSplit, &QPushButton::clicked, this, [this] { guarded(&MainWindow::splitButtonClicked); });
    connect(m_ui.cmdExit, &QPushButton::clicked, this, [this] { guarded(&MainWindow::exitButtonClicked); });
    connect(m_ui.cmdMenu, &QPushButton::clicked, this, [this] { guarded(&MainWindow::menuButtonClicked); });
    connect(m_ui.cmdHelp, &QPushButton::clicked, this, [this] { guarded(&MainWindow::showHelp); });
    // A click or a double-click chooses the entry under the pointer; the keys only move the current entry, and
    // Enter chooses it. The first click of a double-click has chosen already when the list is gone.
    for (const auto signal : {&QListView::clicked, &QListView::doubleClicked}) {
        connect(m_ui.lstProd, signal, this, [this](const QModelIndex& index) {
            if (index.isValid() && m_ui.lstProd->isVisible())
                guarded([this, position = index.row()] { matchChosen(position); });
        });
    }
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
        reportUnexpected(tr("An unexpected fault stopped the command."));
    }
}

void MainWindow::guarded(void (MainWindow::*handler)())
{
    guarded([this, handler] { (this->*handler)(); });
}

void MainWindow::reportUnexpected(const QString& text)
{
    setWaitCursor(false);
    if (m_busy)
        SetBusy(false);
    ui_common::MessageBox::show(this, tr("Stock Split Error"), text, addonlib::MessageIcon::Critical);
}

void MainWindow::watchMouseMoves()
{
    // The window and these controls report mouse moves without a button pressed as well.
    m_mouseMoveControls = {
        this,          m_ui.lblLabel[0], m_ui.lblLabel[1], m_ui.lblLabel[2], m_ui.lblLabel[3], m_ui.cmdExit,
        m_ui.cmdSplit, m_ui.lblProd,     m_ui.lblQty,      m_ui.lviMain,     m_ui.picButtons,  m_ui.progressBar,
        m_ui.statusBar};
    for (QWidget* control : m_mouseMoveControls) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
    // The split log's moves arrive at its viewport and its header.
    for (QWidget* part : {m_ui.lviMain->viewport(), m_ui.lviMain->header()->viewport()}) {
        part->setMouseTracking(true);
        part->installEventFilter(this);
    }
}

// ----- geometry

void MainWindow::applyGeometry()
{
    const MainWindowGeometry& g = m_geometry;
    m_ui.picButtons->move(px(g.picButtonsLeft), py(120));
    m_ui.txtProd->resize(px(g.txtProdWidth), py(315));
    m_ui.lblProd->resize(px(g.lblProdWidth), py(315));
    m_ui.lstProd->resize(px(g.lstProdWidth), m_ui.lstProd->height());
    m_ui.lviMain->setGeometry(px(120), py(g.lviMainTop), px(g.lviMainWidth), py(g.lviMainHeight));
    m_ui.progressBar->setGeometry(px(60), py(g.progressBarTop), px(2205), py(255));
    m_ui.progressBar->raise();
    for (int column = 0; column < 4; ++column)
        m_ui.lviMain->setColumnWidth(column, px(g.columnWidths[static_cast<std::size_t>(column)]));
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The status bar docks itself to the bottom edge, full width, before the rest is laid out around it.
    const int statusHeight = m_ui.statusBar->height();
    m_ui.statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    m_geometry = LayOutMainWindow(m_geometry, PixelsToTwips(width(), m_dpiX), PixelsToTwips(height(), m_dpiY),
                                  PixelsToTwips(statusHeight, m_dpiY));
    applyGeometry();
}

void MainWindow::placeMatchList()
{
    // The match list drops down directly under the product box.
    m_ui.lstProd->move(m_ui.txtProd->x(), m_ui.txtProd->y() + m_ui.txtProd->height());
}

void MainWindow::placeBulbs()
{
    m_ui.picBulbR->move(m_ui.picBulbY->x(), m_ui.picBulbR->y());
}

// ----- load and unload

QString MainWindow::CaptionText()
{
    const addonlib::AddOnState& lib = addonlib::Lib();
    return tr("%1 v%2 - %3").arg(lib.ProgramTitle, addonlib::VersionText(lib), addonlib::DataPathTitle(lib.DataPath));
}

void MainWindow::Load(const std::function<void()>& beforeProducts)
{
    addonlib::AddOnState& lib = addonlib::Lib();
    setWindowTitle(CaptionText());
    m_ui.lblLabel[0]->setToolTip(lib.DataPath);
    placeMatchList();
    m_signedInUser = !lib.LoginSkipped && !lib.UserName.trimmed().isEmpty() ? lib.UserName.toUpper() : QString();
    setStatusText(3, m_signedInUser);
    show();
    m_loaded = true;
    placeBulbs();
    paintBeforeWork();

    if (lib.CheckUpdatesAtStart) {
        startUpdateCheckAtLoad();
    } else if (!lib.NewVersionText.isEmpty()) {
        showYellowBulb();
    }

    // A split pair that an earlier run left half posted is finished before anything else, and the user told.
    m_engine.RecoverInterruptedPairs(split::RecoveryMode::Run);
    if (beforeProducts)
        beforeProducts();
    loadProductsAtStart();
    // The settings file is written through a lock file, each flushed to the disk, which takes longer than a paint:
    // the count the load left, and the emptied bar, are put on the screen first.
    m_ui.statusBar->repaint();
    m_ui.progressBar->repaint();
    addonlib::WriteSetting(crashedSetting(), QStringLiteral("N"));
}

void MainWindow::paintBeforeWork()
{
    // A window manager maps a new window in its own time, and until then nothing painted reaches the screen: the
    // load that follows would leave a black window for its whole length. So the load waits for the window to be on
    // screen (not for ever: a window started minimised is never exposed), then paints it once.
    QWindow* handle = windowHandle();
    if (handle != nullptr && !handle->isExposed()) {
        QEventLoop wait;
        ExposeWatcher watcher(*handle, wait);
        QTimer::singleShot(kExposeWaitMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // Qt paints a window as it handles its exposure: painting it again would only repeat that.
        if (handle->isExposed())
            return;
    }
    repaint();
}

void MainWindow::startUpdateCheckAtLoad()
{
    m_ui.picBulbR->show();
    setStatusText(2, tr("Initialising RSS Version Check"));
    // Only what changed is painted again: the rest of the window was painted a moment ago.
    m_ui.statusBar->repaint();
    m_ui.picBulbR->repaint();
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
    if (!crashed && !lib.OptionValues[addonlib::Option::CachedProductCount].isEmpty() &&
        addonlib::IsSet(lib.OptionValues[addonlib::Option::CacheProducts])) {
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
    m_loaded = false;
    // A load under way sees this at its next step and ends, so the program ends at once rather than when the
    // load would have.
    m_closed = true;
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event)
{
    m_closed = false;
    QWidget::showEvent(event);
}

void MainWindow::endProgram()
{
    m_programEndRequested = true;
    hide();
    QCoreApplication::exit(0);
}

void MainWindow::companyOpened(bool signedIn)
{
    setWindowTitle(CaptionText());
    m_ui.lblLabel[0]->setToolTip(addonlib::Lib().DataPath);
    // A product chosen in the company left behind is not one of this company's: its row number would name another
    // product here.
    forgetSelection();
    if (!signedIn) {
        // Nothing of the company can be read until the user signs in; the list of the one left behind goes.
        m_catalogue.assign({});
        setStatusText(2, catalogue::CountText(0));
        m_ui.cmdSplit->setToolTip(tr("Sign in first: choose User Name in the menu, then Refresh."));
        return;
    }
    // The company opened now may hold pairs an earlier run left half posted, as at start.
    m_engine.RecoverInterruptedPairs(split::RecoveryMode::Run);
    LoadProducts();
}

// ----- products

void MainWindow::LoadProducts()
{
    if (catalogue::LoadProducts(m_catalogue, addonlib::Lib(), m_reporter)) {
        m_ui.cmdSplit->setToolTip(QString());
        return;
    }
    // The list is not the company's as it is now (the message said why): nothing chosen from it may be split, and
    // the disabled Split says so.
    forgetSelection();
    m_ui.cmdSplit->setToolTip(tr("The product list could not be read, so there is nothing to split. Use "
                                 "Refresh in the menu once the company data can be opened."));
}

void MainWindow::forgetSelection()
{
    hideMatchList();
    m_ui.matchModel->clear();
    m_selectedRow = 0;
    m_splitFocusedBySearch = false;
    {
        const QSignalBlocker quiet(m_ui.txtProd);
        m_ui.txtProd->clear();
    }
    ShowResult();
}

bool MainWindow::LoadProductsFromCache()
{
    return catalogue::LoadProductsFromCache(m_catalogue, addonlib::Lib(), m_reporter);
}

// ----- status bar and busy state

QString MainWindow::statusText(int panel) const
{
    if (panel < 1 || panel > 3)
        return {};
    return m_ui.panels[static_cast<std::size_t>(panel - 1)]->text();
}

void MainWindow::setStatusText(int panel, const QString& text)
{
    if (panel < 1 || panel > 3)
        return;
    m_ui.panels[static_cast<std::size_t>(panel - 1)]->setText(text);
}

void MainWindow::setProgressMaximum(int maximum)
{
    m_ui.progressBar->setMaximum(std::max(maximum, 0));
}

void MainWindow::setProgressValue(int value)
{
    m_ui.progressBar->setValue(value);
}

int MainWindow::progressPixels() const
{
    return static_cast<int>(m_ui.progressBar->width() * m_ui.progressBar->devicePixelRatioF());
}

void MainWindow::showSignedInUser(const QString& user)
{
    // A connection reports its user while it is open and nothing once it closes; the sign-in stays held meanwhile.
    if (!user.isEmpty())
        m_signedInUser = user;
    setStatusText(3, user.isEmpty() ? m_signedInUser : user);
}

void MainWindow::pumpEvents()
{
    QCoreApplication::processEvents();
}

void MainWindow::SetBusy(bool busy)
{
    m_busy = busy;
    m_ui.cmdSplit->setEnabled(holdsText(m_ui.lblProd->text()) && !busy);
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui.cmdExit), static_cast<QWidget*>(m_ui.cmdMenu), static_cast<QWidget*>(m_ui.cmdHelp),
          static_cast<QWidget*>(m_ui.txtQty), static_cast<QWidget*>(m_ui.updQty), static_cast<QWidget*>(m_ui.txtProd)})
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
    m_ui.txtProd->setFocus();
}

} // namespace app
