#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

class QAction;
class QFont;
class QIcon;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QWidget;

namespace catalogue {
class ProductCatalogue;
}

namespace ui_common {
class UpDownControl;
}

namespace app {

class ProductMatchModel;

// Twips as pixels of a window's screen.
class TwipsScale
{
public:
    TwipsScale(double dpiX, double dpiY)
        : m_dpiX(dpiX)
        , m_dpiY(dpiY)
    {}
    int x(double twips) const;
    int y(double twips) const;
    QRect rect(double left, double top, double width, double height) const;

private:
    double m_dpiX;
    double m_dpiY;
};

// The controls of the main window "frmMain", by the names the design gives them (also their object names, so tests
// find them with findChild). The window owns them through Qt's parent ownership.
struct MainWindowControls
{
    // The four bold captions "lblLabel0" to "lblLabel3".
    std::array<QLabel*, 4> lblLabel{};
    QLineEdit* txtProd = nullptr;
    QLabel* lblProd = nullptr;
    QListView* lstProd = nullptr;
    ProductMatchModel* matchModel = nullptr;
    QLabel* lblSize = nullptr;
    QWidget* picButtons = nullptr;
    QLineEdit* txtQty = nullptr;
    ui_common::UpDownControl* updQty = nullptr;
    QPushButton* cmdSplit = nullptr;
    QPushButton* cmdExit = nullptr;
    QLabel* lblQty = nullptr;
    QLabel* picBulbY = nullptr;
    QLabel* picBulbR = nullptr;
    QPushButton* cmdMenu = nullptr;
    QPushButton* cmdHelp = nullptr;
    QTreeWidget* lviMain = nullptr;
    QStatusBar* statusBar = nullptr;
    // Panels 1 to 3 of the status bar.
    std::array<QLabel*, 3> panels{};
    QProgressBar* progressBar = nullptr;

    QMenu* mnuContext = nullptr;
    QMenu* mnuMenu = nullptr;
    QAction* mnuRefresh = nullptr;
    QAction* mnuAutoSplit = nullptr;
    QAction* mnuOptions = nullptr;
    QAction* mnuPath = nullptr;
    QAction* mnuUser = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuHistory = nullptr;
    QAction* mnuPreview = nullptr;

    // Every control by name, for the window's mouse moves.
    std::vector<QWidget*> namedControls;
};

// Makes the controls on the window where the design places them, with their captions, styles, popup menu, status
// bar panels and tab order; the match list shows rows of the catalogue. Nothing is connected yet.
MainWindowControls BuildMainWindowControls(QWidget& window, const TwipsScale& scale,
                                           catalogue::ProductCatalogue& catalogue);

// The design font of the window: "MS Sans Serif" 8.25 pt where it exists, the desktop's font at that size elsewhere.
QFont DesignFont(bool bold);
// The program's icon in the sizes a window caption and a task bar use.
QIcon ProgramIcon();

} // namespace app
