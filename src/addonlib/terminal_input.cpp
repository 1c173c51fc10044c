#include "addonlib/terminal_input.h"

#include <cstdio>
#include <iostream>
#include <istream>
#include <ostream>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace addonlib {

namespace {

#if !defined(_WIN32)
// The terminal settings to restore when the user breaks off while the echo is off; a signal handler can only reach
// them through a static.
struct termios g_savedTerminal;
volatile std::sig_atomic_t g_echoOff = 0;
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

extern "C" void restoreEchoAndReraise(int signalNumber)
{
    if (g_echoOff)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::raise(signalNumber);
}

// Switches the echo off for its lifetime; a terminal left without echo would hide everything the user types next.
class EchoOff
{
public:
    EchoOff()
    {
        if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
            return;
        struct termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;

        struct sigaction action
        {
        };
        action.sa_handler = restoreEchoAndReraise;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &g_previousInt);
        ::sigaction(SIGTERM, &action, &g_previousTerm);

        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
            restoreSignals();
            return;
        }
        g_echoOff = 1;
        m_active = true;
    }
    ~EchoOff()
    {
        if (!m_active)
            return;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
        g_echoOff = 0;
        restoreSignals();
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool active() const { return m_active; }

private:
    static void restoreSignals()
    {
        ::sigaction(SIGINT, &g_previousInt, nullptr);
        ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    }

    bool m_active = false;
};
#else
class EchoOff
{
public:
    EchoOff()
        : m_input(::GetStdHandle(STD_INPUT_HANDLE))
    {
        if (m_input == INVALID_HANDLE_VALUE || !::GetConsoleMode(m_input, &m_saved))
            return;
        m_active = ::SetConsoleMode(m_input, m_saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
    }
    ~EchoOff()
    {
        if (m_active)
            ::SetConsoleMode(m_input, m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    bool active() const { return m_active; }

private:
    HANDLE m_input;
    DWORD m_saved = 0;
    bool m_active = false;
};
#endif

} // namespace

bool StdinIsTerminal()
{
#if defined(_WIN32)
    return ::_isatty(::_fileno(stdin)) != 0;
#else
    return ::isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<std::string> ReadSecretFromTerminal(std::ostream& err, const std::string& prompt)
{
    if (!StdinIsTerminal())
        return std::nullopt;
    err << prompt << std::flush;
    std::optional<std::string> line;
    {
        EchoOff echoOff;
        // Reading with the echo on would show the password on the screen: rather ask for --password-stdin.
        if (!echoOff.active()) {
            err << '\n';
            return std::nullopt;
        }
        line = ReadLine(std::cin);
    }
#if defined(_WIN32)
    err << '\n';
#endif
    err << std::flush;
    return line;
}

std::optional<std::string> ReadLine(std::istream& stream)
{
    std::string line;
    // Room for any line typed, before the first character: a password that outgrew the buffer would leave a copy of
    // its first part behind in the memory given back, where no wipe can reach it.
    line.reserve(1024);
    if (!std::getline(stream, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace addonlib
