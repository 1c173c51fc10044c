#pragma once

#include "addonlib/reporter.h"
#include "app/main_window_layout.h"
#include "catalogue/product_catalogue.h"
#include "split/split_engine.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace options {
class UpDownControl;
}

namespace app {

class ProductMatchModel;
class UpdateWindow;

// The windows the main window opens, each modal and owned by it. Tests put their own in place so that no modal loop
// ever runs; the program uses DefaultMainWindowDialogs().
struct MainWindowDialogs
{
    std::function<void(QWidget* owner)> options; // frmOptions
    std::function<void(QWidget* owner)> path;    // frmPath: leaves the chosen path in Lib().DataPath
    std::function<void(QWidget* owner)> login;   // frmLogin: Lib().UserName, UserPassword or LoginSkipped
    std::function<void(QWidget* owner)> about;   // frmAbout: may set Lib().CloseRequested
    std::function<void(QWidget* owner)> help;    // frmHelp
    // frmGetRss shown modally (the yellow bulb). Its check reports through the callback.
    std::function<void(QWidget* owner, std::function<void(bool found)> exit)> updateModal;
    // frmGetRss loaded without being shown (the check at load); the check reports through the callback, whenever it
    // ends. Null when no update window is to be loaded.
    std::function<void(QWidget* owner, std::function<void(bool found)> exit)> updateHidden;
};

MainWindowDialogs DefaultMainWindowDialogs();

// The main window "frmMain": the product box with its match list and result labels, the quantity box and the
// command buttons, the update bulbs, the split log and the status bar. It owns the product catalogue and the split
// engine and is the reporter through which both talk to the user.
//
// Every control carries its name as object name, so tests find it with findChild. The four bold captions are
// "lblLabel0" to "lblLabel3".
class MainWindow : public QWidget, public addonlib::Reporter
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setDialogs(MainWindowDialogs dialogs) { m_dialogs = std::move(dialogs); }

    // The window's load: caption, list placement, shown, bulbs, products from the cache or the accounts data.
    void Load();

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
    const ProductMatchModel& matchModel() const { return *m_matchModel; }
    QMenu* menu() const { return m_mnuMenu; }
    QString statusText(int panel) const;
    // True once a change of company left the program without options and it was told to end.
    bool programEndRequested() const { return m_programEndRequested; }
    // "Torvikss v1.0.0 - " and the title of the data path.
    static QString CaptionText();

    // addonlib::Reporter
    addonlib::MessageAnswer message(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                    addonlib::MessageButtons buttons = addonlib::MessageButtons::Ok) override;
    void setStatusText(int panel, const QString& text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void pumpEvents() override;
    void SetBusy(bool busy) override;
    void setWaitCursor(bool wait) override;
    void focusProductBox() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void buildStatusBar();
    void setTabOrder();
    void watchMouseMoves();
    void connectControls();
    void guarded(const std::function<void()>& handler);
    void guarded(void (MainWindow::*handler)());
    void reportUnexpected(const QString& text);

    int px(double twips) const;
    int py(double twips) const;
    QRect twipsRect(double left, double top, double width, double height) const;
    void applyGeometry();

    void placeMatchList();
    void placeBulbs();
    void startUpdateCheckAtLoad();
    void showYellowBulb();
    void loadProductsAtStart();

    void productKeyPressed(QKeyEvent* event, bool& discard);
    void productTextChanged();
    void showMatches(std::vector<qint32> rows);
    void hideMatchList();
    bool listKeyChoosesCurrent(const QKeyEvent* event);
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
    bool handleMouseMove(QObject* watched, const QMouseEvent* event);
    QWidget* namedControlOf(QWidget* widget) const;

    MainWindowDialogs m_dialogs;
    catalogue::ProductCatalogue m_catalogue;
    split::SplitEngine m_engine;
    MainWindowGeometry m_geometry;
    qint32 m_selectedRow = 0;
    bool m_suppressSearch = false;
    // Set while Split has the focus because a search moved it there, not the user: the keys typed on then belong to
    // the product box. The search text is the box text that found the product.
    bool m_splitFocusedBySearch = false;
    QString m_searchText;
    int m_waitCursors = 0;
    bool m_programEndRequested = false;
    double m_dpiX = 96;
    double m_dpiY = 96;

    std::array<QLabel*, 4> m_lblLabel{};
    QLineEdit* m_txtProd = nullptr;
    QLabel* m_lblProd = nullptr;
    QListView* m_lstProd = nullptr;
    ProductMatchModel* m_matchModel = nullptr;
    QLabel* m_lblSize = nullptr;
    QWidget* m_picButtons = nullptr;
    QLineEdit* m_txtQty = nullptr;
    options::UpDownControl* m_updQty = nullptr;
    QPushButton* m_cmdSplit = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QLabel* m_lblQty = nullptr;
    QLabel* m_picBulbY = nullptr;
    QLabel* m_picBulbR = nullptr;
    QPushButton* m_cmdMenu = nullptr;
    QPushButton* m_cmdHelp = nullptr;
    QTreeWidget* m_lviMain = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 3> m_panels{};
    QProgressBar* m_progressBar = nullptr;

    QMenu* m_mnuContext = nullptr;
    QMenu* m_mnuMenu = nullptr;
    QAction* m_mnuRefresh = nullptr;
    QAction* m_mnuAutoSplit = nullptr;
    QAction* m_mnuOptions = nullptr;
    QAction* m_mnuPath = nullptr;
    QAction* m_mnuUser = nullptr;
    QAction* m_mnuAbout = nullptr;
    QAction* m_mnuHelp = nullptr;
    QAction* m_mnuHistory = nullptr;
    QAction* m_mnuPreview = nullptr;

    // The controls of the window by name, and those whose mouse moves run MouseMoveCommon.
    std::vector<QWidget*> m_namedControls;
    std::vector<QWidget*> m_mouseMoveControls;
};

} // namespace app
