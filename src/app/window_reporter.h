#pragma once

#include "addonlib/reporter.h"

#include <QElapsedTimer>

namespace app {

class MainWindow;

// How the engine and the catalogue reach the user through the main window: the status texts go to panels 2 and 3,
// progress to the progress bar, the busy state to the window's commands, waiting to the hourglass pointer, and
// messages and questions to message boxes over the window.
//
// Long work reports progress for every record, a million times in a big load. The bar is touched only when the
// value moves it by at least a pixel (and always for its ends), and the window's messages are let through only
// then, or once a few milliseconds have passed, so the window repaints as the work goes on at no cost to the work.
class WindowReporter : public addonlib::Reporter, public addonlib::QuestionReporter
{
public:
    explicit WindowReporter(MainWindow& window)
        : m_window(window)
    {
        m_sincePump.start();
    }

    void showStatus(const QString& text) override;
    void showSignedInUser(const QString& user) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void SetBusy(bool busy) override;
    void setWaiting(bool waiting) override;
    void refreshDisplay() override;
    void readyForNextProduct() override;
    bool stopRequested() const override;

    void tell(const QString& title, const QString& text, addonlib::MessageIcon icon) override;
    addonlib::MessageAnswer ask(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                addonlib::MessageButtons buttons) override;

    // The quickest the window's messages are let through while the bar moves, and the longest they wait while it
    // stands still (a slow posting per row in Auto Split moves it rarely, but each row joins the split log).
    static constexpr qint64 kShortestPumpGapMs = 16;
    static constexpr qint64 kLongestPumpGapMs = 40;

private:
    // The pixel column the bar's end reaches for the value.
    qint64 shownStep(int value) const;
    void pumpIfDue(bool moved);

    MainWindow& m_window;
    int m_maximum = 100;
    qint64 m_pixels = 1;
    qint64 m_shownStep = -1;
    int m_shownValue = 0;
    unsigned m_callsSinceClock = 0;
    QElapsedTimer m_sincePump;
};

} // namespace app
