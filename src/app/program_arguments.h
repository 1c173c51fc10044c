#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the program's command line asks for. Help and version are answered before any window or display is needed,
// so that they work from a terminal without a desktop and at build time, where the man page is made from them.
struct ProgramArguments
{
    enum class Action {
        Run,
        ShowHelp,
        ShowVersion,
        BadUsage,
    };

    Action action = Action::Run;
    // For Run: the options the library reads at start (--data DIR, --user NAME), only those given.
    QStringList startArguments;
    // For ShowHelp and ShowVersion the text for standard output; for BadUsage what was wrong, for standard error.
    QString text;
};

// The command line as given, the program's own path first. Qt's own options (-platform, -style and the like) are
// still present when this runs before the application object exists; they are then reported as unknown, so the caller
// parses again after the application has taken them out, and only a help or version request is final the first time.
ProgramArguments ParseProgramArguments(const QStringList& arguments);

} // namespace app
