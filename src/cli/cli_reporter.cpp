/*
 * Turns messages and questions into lines on an error stream and keeps a copy of each in order.
 * Both pass through tell, which stores the text as given and prints a converted form. The stream
 * is held by reference, so it must outlive the reporter.
 */
#include "cli/cli_reporter.h"

#include "cli/console.h"

#include <ostream>

namespace cli {

QString IconName(addonlib::MessageIcon icon)
{
    switch (icon) {
    case addonlib::MessageIcon::Critical:
        return QStringLiteral("critical");
    case addonlib::MessageIcon::Exclamation:
        return QStringLiteral("exclamation");
    case addonlib::MessageIcon::Question:
        return QStringLiteral("question");
    case addonlib::MessageIcon::Information:
        return QStringLiteral("information");
    case addonlib::MessageIcon::None:
        break;
    }
    // Also reached by a value outside the enumeration, as the switch has no default.
    return QStringLiteral("none");
}

QString TerminalText(const QString& text)
{
    QString plain = text;
    // Pairs go first: were lone CRs replaced before them, "a\r\nb" would gain an empty line.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    return plain;
}

CliReporter::CliReporter(std::ostream& err)
    : m_err(err)
{}

void CliReporter::tell(const QString& title, const QString& text, addonlib::MessageIcon icon)
{
    // Stored before conversion, so the kept text still has its CR LF breaks.
    m_messages.push_back({title, text, icon});
    // The box's title adds nothing to an error line that names the program, and the JSON keeps it.
    const bool error = icon == addonlib::MessageIcon::Critical || icon == addonlib::MessageIcon::Exclamation;
    const QString line = error             ? QLatin1String(kErrorPrefix) + TerminalText(text)
                         : title.isEmpty() ? TerminalText(text)
                                           : title + QStringLiteral(": ") + TerminalText(text);
    WriteLine(m_err, line);
    m_err.flush();
}

addonlib::MessageAnswer CliReporter::ask(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                         addonlib::MessageButtons buttons)
{
    // The kept entry does not record the answer returned.
    tell(title, text, icon);
    return addonlib::SafeAnswer(buttons);
}

} // namespace cli
