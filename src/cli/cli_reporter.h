#pragma once

#include "addonlib/reporter.h"

#include <QString>

#include <iosfwd>
#include <vector>

namespace cli {

// A message the engine or the catalogue showed, as the command line keeps it for --json.
struct ReportedMessage
{
    QString title;
    QString text;
    addonlib::MessageIcon icon = addonlib::MessageIcon::None;
};

// The lower-case word for an icon: "critical", "exclamation", "question", "information", "none".
QString IconName(addonlib::MessageIcon icon);

// The reporter of the command line: every message goes to the error stream at once and is kept for --json; the
// status panels are remembered, not printed (the command prints the result it wants); progress, the busy state,
// the wait cursor and the event pump mean nothing without a window. No one can answer a question here, so a
// question gets its safe answer (No, Cancel): the engine is never allowed to go ahead on a guess.
class CliReporter : public addonlib::Reporter
{
public:
    explicit CliReporter(std::ostream& err);

    addonlib::MessageAnswer message(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                    addonlib::MessageButtons buttons = addonlib::MessageButtons::Ok) override;
    void setStatusText(int panel, const QString& text) override;
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void pumpEvents() override {}
    void SetBusy(bool busy) override { m_busy = busy; }
    void setWaitCursor(bool) override {}

    const std::vector<ReportedMessage>& messages() const { return m_messages; }
    // The last text of status panel 2: the activity or result of the last operation.
    const QString& statusText() const { return m_status; }
    bool busy() const { return m_busy; }

private:
    std::ostream& m_err;
    std::vector<ReportedMessage> m_messages;
    QString m_status;
    bool m_busy = false;
};

// A message text for a terminal: the CR LF line breaks of the message boxes as plain line ends.
QString TerminalText(const QString& text);

} // namespace cli
