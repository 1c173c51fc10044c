#pragma once

#include <QString>

// How the engine, the catalogue and the front ends talk to whoever drives them (the main window, the command line, a
// test), split by what a caller needs: the progress and status of long work, messages, and questions. The engine and
// the catalogue never open a window themselves. Implementations must not throw.
namespace addonlib {

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The answer to a question nobody can answer: No to Yes or No, Cancel to OK or Cancel. Nothing goes ahead on a guess.
constexpr MessageAnswer SafeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

// The progress and status of long work (a load, a split, an Auto Split run, a recovery), step by step as the work
// takes them. Only the status is needed by every driver; the main window shows every step (its status bar, progress
// bar, busy state and pointer), a driver without a window only what it wants.
class ProgressReporter
{
public:
    virtual ~ProgressReporter() = default;

    // The activity under way or the result of the last one ("Loading Products", "There are 3 Splittable Products").
    virtual void showStatus(const QString& text) = 0;
    // The user the accounts data is open as, while it is open; empty once it is closed.
    virtual void showSignedInUser(const QString&) {}
    virtual void setProgressMaximum(int) {}
    virtual void setProgressValue(int) {}
    // Work begins (true) or ends (false) during which no other command may start.
    virtual void SetBusy(bool) {}
    // The accounts data is being worked on, so the user waits (true), or no longer (false).
    virtual void setWaiting(bool) {}
    // Long work has just begun: whoever shows it brings the display up to date, once.
    virtual void refreshDisplay() {}
    // The work has ended, and the user goes on with the next product.
    virtual void readyForNextProduct() {}
    // Whoever drives the work no longer wants its result (the program is ending). Work that changes nothing, a load,
    // ends at its next step as if it had been stopped by a fault, and says nothing; Auto Split ends after the pair it
    // is posting, never between the postings of one pair.
    virtual bool stopRequested() const { return false; }
};

// Messages that only inform: the user reads them and goes on, so nothing waits for an answer.
class MessageReporter
{
public:
    virtual ~MessageReporter() = default;
    virtual void tell(const QString& title, const QString& text, MessageIcon icon) = 0;
};

// Questions the user answers. Where nobody can answer, the answer is SafeAnswer.
class QuestionReporter
{
public:
    virtual ~QuestionReporter() = default;
    virtual MessageAnswer ask(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons)
    {
        (void)title;
        (void)text;
        (void)icon;
        return SafeAnswer(buttons);
    }
};

// What the engine and the catalogue are given: the progress of their work and their messages.
class Reporter : public ProgressReporter, public MessageReporter
{
};

// A reporter that shows nothing; useful where no one listens.
class NullReporter : public Reporter
{
public:
    void showStatus(const QString&) override {}
    void tell(const QString&, const QString&, MessageIcon) override {}
};

} // namespace addonlib
