#include "addonlib/secret_memory.h"
#include "tool/data_tool.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while echo is off, so that Ctrl+C during the password prompt gives the terminal back as
// it was.
termios g_savedTerminal;
volatile std::sig_atomic_t g_echoOff = 0;

void RestoreTerminalAndStop(int signalNumber)
{
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// One line of standard input. On a terminal the user is asked for it on stderr and what is typed is not shown.
std::optional<std::string> ReadPasswordFromStdin()
{
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_savedTerminal) == 0;
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        std::signal(SIGINT, RestoreTerminalAndStop);
        std::signal(SIGTERM, RestoreTerminalAndStop);
        g_echoOff = 1;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // Room for the whole line before the first character, so no outgrown copy of the password is left behind.
    line.reserve(1024);
    const bool read = static_cast<bool>(std::getline(std::cin, line)) || !line.empty();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
        g_echoOff = 0;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::cerr << '\n';
    }
    if (!read)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    // It may be given a password to store.
    addonlib::KeepMemoryOutOfCoreDumps();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevane"));
    QCoreApplication::setApplicationName(QStringLiteral("Stock Split"));

    datatool::ToolIo io{std::cout, std::cerr, ReadPasswordFromStdin, isatty(STDERR_FILENO) != 0};
    const int code = datatool::RunDataTool(arguments, io);
    std::cout.flush();
    return code;
}
