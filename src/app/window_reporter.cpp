#include "app/window_reporter.h"

#include "app/main_window.h"
#include "ui_common/message_box.h"

namespace app {

void WindowReporter::showStatus(const QString& text)
{
    m_window.setStatusText(2, text);
}

void WindowReporter::showSignedInUser(const QString& user)
{
    m_window.setStatusText(3, user);
}

void WindowReporter::setProgressMaximum(int maximum)
{
    m_window.setProgressMaximum(maximum);
}

void WindowReporter::setProgressValue(int value)
{
    m_window.setProgressValue(value);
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

} // namespace app
