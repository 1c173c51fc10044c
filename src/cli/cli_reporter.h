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

// What begins every error line of the command line, as the error lines of any command-line tool begin.
inline constexpr char kErrorPrefix[] = "stocksplit-cli: ";

// The reporter of the command line: every message goes to the error stream at once and is kept for --json; an
// error or a warning (a critical or exclamation icon) begins with kErrorPrefix, any other message with its title.
// The status is remembered, not printed (the command prints the result it wants); the other steps of long work mean
// nothing without a window. No one answers a question here, so it is printed and kept like a message and gets its
// safe answer (No, Cancel): the engine is never allowed to go ahead on a guess.
class CliReporter : public addonlib::Reporter, public addonlib::QuestionReporter
{
public:
    explicit CliReporter(std::ostream& err);

    void showStatus(const QString& text) override { m_status = text; }
    void tell(const QString& title, const QString& text, addonlib::MessageIcon icon) override;
    addonlib::MessageAnswer ask(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                addonlib::MessageButtons buttons) override;

    const std::vector<ReportedMessage>& messages() const { return m_messages; }
    // The last status: the activity or result of the last operation.
    const QString& statusText() const { return m_status; }

private:
    std::ostream& m_err;
    std::vector<ReportedMessage> m_messages;
    QString m_status;
};

// A message text for a terminal: the CR LF line breaks of the message boxes as plain line ends.
QString TerminalText(const QString& text);

} // namespace cli
