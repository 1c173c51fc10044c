#pragma once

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

// True when standard input is a terminal.
bool StdinIsTerminal();

// Reads one line from the terminal on standard input with echo switched off, writing the prompt to err first and a
// line end after the answer (the user's own Enter is not shown). The echo comes back even when the user breaks off
// with Ctrl+C. Empty when standard input is not a terminal or the echo cannot be switched off.
std::optional<std::string> ReadSecretFromTerminal(std::ostream& err, const std::string& prompt);

// Text in and out as UTF-8.
void Write(std::ostream& stream, const QString& text);
void WriteLine(std::ostream& stream, const QString& text);
// One line from the stream without its line end (LF or CR LF); empty at the end of the input.
std::optional<std::string> ReadLine(std::istream& stream);

} // namespace cli
