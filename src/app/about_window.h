#pragma once

#include <QDialog>

class QLabel;

namespace app {

// The About window "frmAbout": the program's title and version, a newer version when one is known, "Check for
// Update" (the update window, modally) and "EULA" (the help window on the licence agreement). When the program has
// to close on leaving it (for example to let an update install), closeRequested() says so, and whoever opened the
// window ends the program.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Closes the window and asks the program to close after it.
    void requestProgramClose();
    bool closeRequested() const { return m_closeRequested; }

private:
    void showNewVersion();
    void checkForUpdate();
    void showLicence();

    QLabel* m_lblNewVersion = nullptr;
    bool m_closeRequested = false;
};

} // namespace app
