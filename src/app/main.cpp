#include "app/program.h"

// The entry point hands the add-on's identity to the library and lets the library start everything else.
int main(int argc, char* argv[])
{
    app::ProgramRun run;
    run.desktopFileName = QStringLiteral(STOCKSPLIT_APP_ID);
    return app::RunProgram(argc, argv, run);
}
