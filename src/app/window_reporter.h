#pragma once

#include "addonlib/reporter.h"

namespace app {

class MainWindow;

// How the engine and the catalogue reach the user through the main window: the status texts go to panels 2 and 3,
// progress to the progress bar, the busy state to the window's commands, waiting to the hourglass pointer, and
// messages and questions to message boxes over the window.
class WindowReporter : public addonlib::Reporter, public addonlib::QuestionReporter
{
public:
    explicit WindowReporter(MainWindow& window)
        : m_window(window)
    {}

    void showStatus(const QString& text) override;
    void showSignedInUser(const QString& user) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void SetBusy(bool busy) override;
    void setWaiting(bool waiting) override;
    void refreshDisplay() override;
    void readyForNextProduct() override;

    void tell(const QString& title, const QString& text, addonlib::MessageIcon icon) override;
    addonlib::MessageAnswer ask(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                addonlib::MessageButtons buttons) override;

private:
    MainWindow& m_window;
};

} // namespace app
