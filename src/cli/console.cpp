/*
 * Binds the commands to the process's standard streams, decides whether a typed answer means yes,
 * and writes QString text out as UTF-8.
 */
#include "cli/console.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <iostream>
#include <ostream>

namespace cli {

Console ProcessConsole()
{
    Console console(std::cin, std::cout, std::cerr);
    console.interactive = addonlib::StdinIsTerminal();
    // The prompt goes to the error stream, so redirected output holds results only.
    console.readSecret = [](const std::string& prompt) { return addonlib::ReadSecretFromTerminal(std::cerr, prompt); };
    return console;
}

bool IsYesAnswer(const std::string& answer)
{
    const QString text = QString::fromUtf8(answer.data(), static_cast<qsizetype>(answer.size())).trimmed();
    QStringList accepted{QStringLiteral("y"), QStringLiteral("yes")};
    //: The answers taken as yes to a "[y/N]" question, separated by |, beside y and yes, which are always taken.
    accepted << QCoreApplication::translate("cli", "y|yes", "answers to [y/N]").split(u'|', Qt::SkipEmptyParts);
    // Both sides are trimmed, so " Y " matches "y"; SkipEmptyParts above keeps a translation like
    // "j||ja" from adding an empty entry that a bare Enter would match.
    return std::any_of(accepted.cbegin(), accepted.cend(),
                       [&](const QString& yes) { return text.compare(yes.trimmed(), Qt::CaseInsensitive) == 0; });
}

void Write(std::ostream& stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    stream.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
}

void WriteLine(std::ostream& stream, const QString& text)
{
    Write(stream, text);
    // A plain newline does not flush; a caller that needs the text out at once flushes the stream
    // itself.
    stream << '\n';
}

} // namespace cli
