#pragma once

#include "addonlib/terminal_input.h"

#include <QString>

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace cli {

// Where a command reads and writes. The program passes the process's own streams; tests pass string streams and
// decide whether a person is taken to be at the keyboard.
struct Console
{
    Console(std::istream& input, std::ostream& output, std::ostream& errors)
        : in(input)
        , out(output)
        , err(errors)
    {}

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // True when the input is a terminal a person types at: only then is anything asked (a password, a yes or no).
    bool interactive = false;
    // Reads one line from the person at the terminal without showing what is typed, after writing the prompt to err.
    // Empty when nothing could be read or the input cannot be hidden; then no password is asked for at all.
    std::function<std::optional<std::string>(const std::string& prompt)> readSecret;
};

// The process's standard streams; interactive when standard input is a terminal.
Console ProcessConsole();

// Whether a person's answer to a "[y/N]" question is yes: "y" or "yes" in any case, and in another language also
// the answers its translation takes ("j" and "ja" in German), so that the letter the question shows is accepted.
bool IsYesAnswer(const std::string& answer);

// Text in and out as UTF-8.
void Write(std::ostream& stream, const QString& text);
void WriteLine(std::ostream& stream, const QString& text);

} // namespace cli
