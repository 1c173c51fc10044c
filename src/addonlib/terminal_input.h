#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// Lines read from the person at the terminal, for the programs without a window: a password with the echo off, and
// any other line.
namespace addonlib {

// True when standard input is a terminal.
bool StdinIsTerminal();

// Reads one line from the terminal on standard input with echo switched off, writing the prompt to err first and a
// line end after the answer (the user's own Enter is not shown). The echo comes back even when the user breaks off
// with Ctrl+C. Empty when standard input is not a terminal or the echo cannot be switched off: a password is then
// never read, rather than shown as it is typed.
std::optional<std::string> ReadSecretFromTerminal(std::ostream& err, const std::string& prompt);

// One line from the stream without its line end (LF or CR LF); empty at the end of the input.
std::optional<std::string> ReadLine(std::istream& stream);

} // namespace addonlib
