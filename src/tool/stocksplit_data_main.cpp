#include "addonlib/secret_memory.h"
#include "addonlib/terminal_input.h"
#include "tool/data_tool.h"

#include <QCoreApplication>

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
