#pragma once

#include <QString>

namespace addonlib {

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// How the engine and the catalogue talk to whoever drives them (the main window, the command line, a test).
// They never open a window themselves. Implementations must not throw.
class Reporter
{
public:
    virtual ~Reporter() = default;

    // A modal message; returns the button pressed.
    virtual MessageAnswer message(const QString& title, const QString& text, MessageIcon icon,
                                  MessageButtons buttons = MessageButtons::Ok) = 0;
    // Status bar panel 2 (activity or result) and panel 3 (user name while connected).
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // Lets pending window messages through once.
    virtual void pumpEvents() = 0;
    // Enters or leaves the busy state; the main window disables its commands.
    virtual void SetBusy(bool busy) = 0;
    // The hourglass pointer while the accounts data is open.
    virtual void setWaitCursor(bool wait) = 0;
    // Where the keyboard focus goes when a load or a run ends (the product box).
    virtual void focusProductBox() {}
};

// A reporter that shows nothing and answers every question with its first button; useful where no one listens.
class NullReporter : public Reporter
{
public:
    MessageAnswer message(const QString&, const QString&, MessageIcon, MessageButtons buttons) override
    {
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    void setStatusText(int, const QString&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void pumpEvents() override {}
    void SetBusy(bool) override {}
    void setWaitCursor(bool) override {}
};

} // namespace addonlib
