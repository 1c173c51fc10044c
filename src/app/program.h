#pragma once

#include <QString>

#include <functional>

namespace app {

class MainWindow;

// How the program is run: the id its desktop entry has, and who wants to see the main window once it exists.
struct ProgramRun
{
    // The desktop matches the window to its desktop entry (name, icon, task bar grouping) by this id.
    QString desktopFileName;
    // Called with the main window made, before it loads; for measurements of the program's start.
    std::function<void(MainWindow&)> windowMade;
};

// The whole program: the command line, the application, the add-on's identity handed to the library, the start
// (the company, the sign-in, the options), the main window and its event loop. Returns the process's exit code.
int RunProgram(int argc, char* argv[], const ProgramRun& run);

} // namespace app
