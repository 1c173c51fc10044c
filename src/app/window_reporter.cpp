#include "app/window_reporter.h"

#include "app/main_window.h"
#include "ui_common/message_box.h"

#include <algorithm>

namespace app {

namespace {

// Reading the clock costs about as much as the rest of a progress call; between moves of the bar it is read once
// every so many calls.
constexpr unsigned kCallsPerClockRead = 8;

} // namespace

void WindowReporter::showStatus(const QString& text)
{
    m_window.setStatusText(2, text);
}

void WindowReporter::showSignedInUser(const QString& user)
{
    m_window.showSignedInUser(user);
}

void WindowReporter::setProgressMaximum(int maximum)
{
    m_maximum = std::max(maximum, 0);
    m_pixels = std::max(1, m_window.progressPixels());
    m_window.setProgressMaximum(maximum);
    m_shownStep = -1;
}

qint64 WindowReporter::shownStep(int value) const
{
    if (m_maximum <= 0)
        return 0;
    const qint64 clamped = std::clamp<qint64>(value, 0, m_maximum);
    return clamped * m_pixels / m_maximum;
}

void WindowReporter::setProgressValue(int value)
{
    const qint64 step = shownStep(value);
    // The ends are always set exactly: an operation starts from 0, ends on 0, and a full bar is full.
    const bool end = value <= 0 || value >= m_maximum;
    if (step == m_shownStep && !end) {
        pumpIfDue(false);
        return;
    }
    if (value == m_shownValue && step == m_shownStep)
        return;
    m_shownStep = step;
    m_shownValue = value;
    m_window.setProgressValue(value);
    pumpIfDue(true);
}

void WindowReporter::pumpIfDue(bool moved)
{
    if (!moved && ++m_callsSinceClock < kCallsPerClockRead)
        return;
    m_callsSinceClock = 0;
    const qint64 gap = m_sincePump.elapsed();
    if (gap < (moved ? kShortestPumpGapMs : kLongestPumpGapMs))
        return;
    m_window.pumpEvents();
    m_sincePump.restart();
}

void WindowReporter::SetBusy(bool busy)
{
    m_window.SetBusy(busy);
}

void WindowReporter::setWaiting(bool waiting)
{
    m_window.setWaitCursor(waiting);
}

void WindowReporter::refreshDisplay()
{
    m_window.pumpEvents();
    m_sincePump.restart();
}

void WindowReporter::readyForNextProduct()
{
    m_window.focusProductBox();
}

void WindowReporter::tell(const QString& title, const QString& text, addonlib::MessageIcon icon)
{
    ui_common::MessageBox::show(&m_window, title, text, icon);
}

addonlib::MessageAnswer WindowReporter::ask(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                            addonlib::MessageButtons buttons)
{
    return ui_common::MessageBox::show(&m_window, title, text, icon, buttons);
}

bool WindowReporter::stopRequested() const
{
    return m_window.closed();
}

} // namespace app
