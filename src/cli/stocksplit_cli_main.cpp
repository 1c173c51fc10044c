#include "cli/cli_commands.h"
#include "cli/console.h"

#include "accounts/sdo_link.h"
#include "addonlib/secret_memory.h"
#include "addonlib/translation.h"
#include "tryton/tryton_backend.h"

#include <QCoreApplication>
#include <QStringList>

#include <string>
#include <vector>

// The command line of Stock Split: the same library, options and settings as the program, without a window.
int main(int argc, char* argv[])
{
    // It holds the user's password while it works.
    addonlib::KeepMemoryOutOfCoreDumps();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevane"));
    QCoreApplication::setApplicationName(QStringLiteral("Stock Split"));
    // The messages in the desktop's language; the JSON keys, the exit codes and the files written stay as they are.
    const addonlib::InstalledTranslation translation;
    accounts::RegisterWithLibrary();
    tryton::RegisterTrytonBackend();

    std::vector<std::string> arguments;
    const QStringList given = QCoreApplication::arguments().mid(1);
    arguments.reserve(static_cast<std::size_t>(given.size()));
    for (const QString& argument : given)
        arguments.push_back(argument.toStdString());

    cli::Console console = cli::ProcessConsole();
    return cli::RunCli(arguments, console);
}
