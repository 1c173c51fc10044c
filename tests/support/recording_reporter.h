#pragma once

// A reporter that records everything a load, a split, an Auto Split run or a recovery tells its driver, for the tests
// of the catalogue, the engine and the command line.

#include "addonlib/reporter.h"

#include <QString>
#include <QStringList>

#include <map>
#include <ostream>
#include <vector>

// Readable values in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace testing_support {

struct ReportedMessage
{
    QString title;
    QString text;
    addonlib::MessageIcon icon;
    addonlib::MessageButtons buttons; // Ok for a message that only informs
};

// Records every call, and the order of the calls in `events`, spelled as the main window shows them (status panel 2
// for the status, panel 3 for the signed-in user), so tests can check both what was shown and when. A question gets
// the safe answer, as where nobody answers.
class RecordingReporter : public addonlib::Reporter, public addonlib::QuestionReporter
{
public:
    void showStatus(const QString& text) override
    {
        status[2].push_back(text);
        events << QStringLiteral("status2:") + text;
    }
    void showSignedInUser(const QString& user) override
    {
        status[3].push_back(user);
        events << QStringLiteral("status3:") + user;
    }
    void setProgressMaximum(int maximum) override
    {
        progressMaximum.push_back(maximum);
        events << QStringLiteral("max:%1").arg(maximum);
    }
    void setProgressValue(int value) override
    {
        progress.push_back(value);
        events << QStringLiteral("progress:%1").arg(value);
    }
    void SetBusy(bool on) override
    {
        busy = on;
        busyCalls.push_back(on);
        events << (on ? QStringLiteral("busy:on") : QStringLiteral("busy:off"));
    }
    void setWaiting(bool on) override
    {
        waitCursor = on;
        events << (on ? QStringLiteral("wait:on") : QStringLiteral("wait:off"));
    }
    void refreshDisplay() override
    {
        ++pumps;
        events << QStringLiteral("pump");
    }
    void readyForNextProduct() override
    {
        ++focusRequests;
        events << QStringLiteral("focus");
    }
    void tell(const QString& title, const QString& text, addonlib::MessageIcon icon) override
    {
        record({title, text, icon, addonlib::MessageButtons::Ok});
    }
    addonlib::MessageAnswer ask(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                addonlib::MessageButtons buttons) override
    {
        record({title, text, icon, buttons});
        return addonlib::SafeAnswer(buttons);
    }

    // Messages with the engine's own title (the connection's failures come under another).
    std::vector<ReportedMessage> splitErrors() const
    {
        std::vector<ReportedMessage> found;
        for (const ReportedMessage& m : messages) {
            if (m.title == QStringLiteral("Stock Split Error"))
                found.push_back(m);
        }
        return found;
    }
    QString lastStatus(int panel) const
    {
        const auto it = status.find(panel);
        return it == status.end() || it->second.empty() ? QString() : it->second.back();
    }
    // The texts shown in the panel, in order.
    std::vector<QString> statusTexts(int panel) const
    {
        const auto it = status.find(panel);
        return it == status.end() ? std::vector<QString>{} : it->second;
    }
    // Busy entered once and left once, in that order.
    bool busyBalanced() const { return busyCalls == std::vector<bool>{true, false}; }
    // The highest progress value shown.
    int progressPeak() const
    {
        int peak = 0;
        for (int value : progress)
            peak = value > peak ? value : peak;
        return peak;
    }

    std::vector<ReportedMessage> messages;
    std::map<int, std::vector<QString>> status;
    std::vector<int> progressMaximum;
    std::vector<int> progress;
    std::vector<bool> busyCalls;
    bool busy = false;
    int pumps = 0;
    int focusRequests = 0;
    bool waitCursor = false;
    QStringList events;

private:
    void record(const ReportedMessage& message)
    {
        messages.push_back(message);
        events << QStringLiteral("message:") + message.title + QStringLiteral(":waitCursor=") +
                      (waitCursor ? QStringLiteral("on") : QStringLiteral("off"));
    }
};

} // namespace testing_support
