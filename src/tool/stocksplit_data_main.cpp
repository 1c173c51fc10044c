#include "addonlib/secret_memory.h"
#include "addonlib/terminal_input.h"
#include "tool/data_tool.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>
#include <string>

#include <unistd.h>

namespace {

// One line of standard input. On a terminal the user is asked for it on stderr and what is typed is not shown; a
// terminal whose echo cannot be switched off gives no password at all.
std::optional<std::string> ReadPasswordFromStdin()
{
    if (addonlib::StdinIsTerminal())
        return addonlib::ReadSecretFromTerminal(std::cerr, "Password: ");
    return addonlib::ReadLine(std::cin);
}

// All of standard input, as a file named "-" is read.
std::optional<QByteArray> ReadAllOfStdin()
{
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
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

    datatool::ToolIo io{std::cout, std::cerr, ReadPasswordFromStdin, isatty(STDERR_FILENO) != 0, ReadAllOfStdin};
    const int code = datatool::RunDataTool(arguments, io);
    std::cout.flush();
    return code;
}
