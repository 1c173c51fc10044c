/*
 * Binds the process's standard streams into a Console and sends Qt text to a stream as UTF-8
 * bytes, with a plain line feed and no flush for whole lines.
 */
#include "cli/console.h"

#include <QByteArray>

#include <iostream>
#include <ostream>

namespace cli {

Console ProcessConsole()
{
    Console console(std::cin, std::cout, std::cerr);
    console.interactive = addonlib::StdinIsTerminal();
    console.readSecret = [](const std::string& prompt) { return addonlib::ReadSecretFromTerminal(std::cerr, prompt); };
    return console;
}

void Write(std::ostream& stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Written by length, so a null character does not end the text early.
    stream.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
}

void WriteLine(std::ostream& stream, const QString& text)
{
    Write(stream, text);
    stream << '\n';
}

} // namespace cli
