#pragma once

#include "app/company_switcher.h"
#include "app/main_window_controls.h"
#include "app/main_window_dialogs.h"
#include "app/main_window_layout.h"
#include "app/window_reporter.h"
#include "catalogue/product_catalogue.h"
#include "split/split_engine.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QMenu;

namespace app {

class ProductMatchModel;
class UpdateWindow;

// The main window "frmMain": the product box with its match list and result labels, the quantity box and the
// command buttons, the update bulbs, the split log and the status bar. It owns the product catalogue and the split
// engine, which talk to the user through the window's reporter.
//
// Every control carries its name as object name, so tests find it with findChild. The four bold captions are
// "lblLabel0" to "lblLabel3".
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setDialogs(MainWindowDialogs dialogs) { m_dialogs = std::move(dialogs); }

    // The window's load: caption, list placement, shown, bulbs, products from the cache or the accounts data.
    // beforeProducts runs once the window is on the screen and painted, right before the products are read.
    void Load(const std::function<void()>& beforeProducts = {});

    // The update window's report that its check has ended; found when a newer version exists.
    void GetRssExit(bool found);
    // A mouse move over the window or one of the controls that report it: closes the match list, and the right
    // button alone (button state 2) opens the menu when the window is not busy.
    void MouseMoveCommon(int button);
    // The result labels and the Split button for the selected row and the quantity box.
    void ShowResult();

    void LoadProducts();
    bool LoadProductsFromCache();

    // The menu entries and buttons; public so the program's tests can run each one as a click would.
    void refreshProducts();    // mnuRefresh
    void runAutoSplit();       // mnuAutoSplit
    void showOptions();        // mnuOptions
    void changeDataPath();     // mnuPath
    void changeUser();         // mnuUser
    void showAbout();          // mnuAbout
    void showHelp();           // mnuHelp, cmdHelp
    void menuButtonClicked();  // cmdMenu
    void exitButtonClicked();  // cmdExit
    void splitButtonClicked(); // cmdSplit
    void yellowBulbClicked();  // picBulbY
    // The entries below them: the windows of what was split and of what Auto Split would split.
    void showHistory();          // mnuHistory
    void showAutoSplitPreview(); // mnuPreview

    const catalogue::ProductCatalogue& catalogue() const { return m_catalogue; }
    catalogue::ProductCatalogue& catalogue() { return m_catalogue; }
    qint32 selectedRow() const { return m_selectedRow; }
    bool suppressSearch() const { return m_suppressSearch; }
    const MainWindowGeometry& layoutGeometry() const { return m_geometry; }
    const ProductMatchModel& matchModel() const { return *m_ui.matchModel; }
    QMenu* menu() const { return m_ui.mnuMenu; }
    QString statusText(int panel) const;
    // True once a change of company left the program without options and it was told to end.
    bool programEndRequested() const { return m_programEndRequested; }
    // "Torvikss v1.0.0 - " and the title of the data path.
    static QString CaptionText();

    // The status bar, the progress bar and the busy state, as the window's reporter drives them.
    void setStatusText(int panel, const QString& text);
    void setProgressMaximum(int maximum);
    void setProgressValue(int value);
    // How many pixel columns the progress bar can fill on its screen.
    int progressPixels() const;
    // Status panel 3: the user an open connection reports, or, when it reports none, the sign-in held.
    void showSignedInUser(const QString& user);
    // Lets pending window messages through once.
    void pumpEvents();
    // Enters or leaves the busy state: the commands are disabled while it lasts.
    void SetBusy(bool busy);
    // The hourglass pointer while the accounts data is open.
    void setWaitCursor(bool wait);
    // Where the keyboard focus goes when a load or a run ends.
    void focusProductBox();
    // The window was closed and has not been shown since: the program is ending.
    bool closed() const { return m_closed; }
    // Shown and not closed since: the program runs its event loop for it.
    bool isLoaded() const { return m_loaded; }
    // An operation is under way; the commands are disabled.
    bool isBusy() const { return m_busy; }
    // "Stop." was pressed while an operation showed it on Exit.
    bool stopRequested() const { return m_stopRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CompanySwitcher::Effects switcherEffects();
    void companyOpened(bool signedIn);
    void watchMouseMoves();
    void connectControls();
    void guarded(const std::function<void()>& handler);
    void guarded(void (MainWindow::*handler)());
    void reportUnexpected(const QString& text);

    int px(double twips) const;
    int py(double twips) const;
    void applyGeometry();

    void paintBeforeWork();
    void placeMatchList();
    void placeBulbs();
    void startUpdateCheckAtLoad();
    void showYellowBulb();
    void loadProductsAtStart();

    // No product chosen, the product box and the result empty.
    void forgetSelection();
    void productKeyPressed(QKeyEvent* event, bool& discard);
    void productTextChanged();
    void showMatches(std::vector<qint32> rows);
    void hideMatchList();
    bool matchListKeyPressed(const QKeyEvent* event);
    void enterMatchList();
    void leaveMatchList();
    void matchChosen(int position);
    void writeDisplayText(const QString& text);
    void focusSplitAfterSearch();
    bool typesIntoProductBox(const QKeyEvent* event) const;
    void typeOnInProductBox(const QKeyEvent* event);
    int matchListLines(qsizetype matches) const;

    void quantityKeyPressed(const QKeyEvent* event);

    void insertLogRow(const split::LogRow& row);
    void clearLog();
    void endProgram();
    void popUpMenu();
    void popUpMenuAt(const QPoint& globalPosition);
    bool handleMouseMove(QObject* watched, const QMouseEvent* event);
    // What the window's own filter does with an event of its controls; true when the event is taken.
    bool handleMenuEvent(const QEvent* event);
    bool handleKeyPress(QObject* watched, QKeyEvent* key);
    void handleFocusIn(QObject* watched, const QFocusEvent* event);
    void handleFocusOut(QObject* watched, const QFocusEvent* event);
    QWidget* namedControlOf(QWidget* widget) const;

    MainWindowDialogs m_dialogs;
    WindowReporter m_reporter;
    catalogue::ProductCatalogue m_catalogue;
    split::SplitEngine m_engine;
    CompanySwitcher m_companySwitcher;
    MainWindowGeometry m_geometry;
    qint32 m_selectedRow = 0;
    bool m_suppressSearch = false;
    // Set while Split has the focus because a search moved it there, not the user: the keys typed on then belong to
    // the product box. The search text is the box text that found the product.
    bool m_splitFocusedBySearch = false;
    QString m_searchText;
    int m_waitCursors = 0;
    bool m_programEndRequested = false;
    // The menu was opened by a drag with the right button, which is still held.
    bool m_menuOpenedByDrag = false;
    bool m_closed = false;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_stopRequested = false;
    // Panel 3 while no connection is open: the user signed in, in capitals; empty when no sign-in is held.
    QString m_signedInUser;
    double m_dpiX = 96;
    double m_dpiY = 96;

    MainWindowControls m_ui;
    // The controls whose mouse moves run MouseMoveCommon.
    std::vector<QWidget*> m_mouseMoveControls;
};

} // namespace app
