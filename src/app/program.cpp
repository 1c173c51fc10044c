#include "app/program.h"

#include "accounts/sdo_link.h"
#include "addonlib/lib.h"
#include "addonlib/secret_memory.h"
#include "addonlib/translation.h"
#include "app/font_warm_up.h"
#include "app/main_window.h"
#include "app/program_arguments.h"
#include "app/start_up.h"
#include "catalogue/load_room.h"
#include "tryton/tryton_backend.h"

#include <QApplication>
#include <QIcon>
#include <QScopeGuard>

#include <cstdio>
#include <memory>

// The icons are compiled into the app library; Q_INIT_RESOURCE cannot be used inside a namespace.
static void initProgramResources()
{
    Q_INIT_RESOURCE(stocksplit);
}

namespace app {

namespace {

QStringList ArgumentsAsGiven(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int RunProgram(int argc, char* argv[], const ProgramRun& run)
{
    // Help and the version are answered before the application object exists: it would need a display, and they
    // must work in a terminal without one (and at build time, where the man page is made from them).
    const ProgramArguments early = ParseProgramArguments(ArgumentsAsGiven(argc, argv));
    if (early.action == ProgramArguments::Action::ShowHelp || early.action == ProgramArguments::Action::ShowVersion) {
        // In the desktop's language: a core application, which needs no display, carries the translation.
        QCoreApplication core(argc, argv);
        const addonlib::InstalledTranslation translation;
        Print(stdout, ParseProgramArguments(ArgumentsAsGiven(argc, argv)).text);
        return 0;
    }
    // Read on a second core while the application object is made and the start-up settings are read.
    FontWarmUp fonts;
    // The user's password is held for every connection of the run.
    addonlib::KeepMemoryOutOfCoreDumps();
    QApplication application(argc, argv);
    // The font database belongs to the application object, so the thread filling it ends before it goes.
    const auto fontsFinished = qScopeGuard([&fonts] { fonts.finish(); });
    fonts.applicationMade();
    QApplication::setOrganizationName(QStringLiteral("Brevane"));
    QApplication::setApplicationName(QStringLiteral("Stock Split"));
    QGuiApplication::setDesktopFileName(run.desktopFileName);
    // Before the first text is made.
    const addonlib::InstalledTranslation translation;

    // Parsed again now that the application has taken out Qt's own options (-platform, -style and the like).
    const ProgramArguments given = ParseProgramArguments(QApplication::arguments());
    if (given.action == ProgramArguments::Action::BadUsage) {
        Print(stderr, QStringLiteral("stocksplit: ") + given.text + u'\n' +
                          QCoreApplication::translate("ProgramArguments", "Run stocksplit --help to see the options.") +
                          u'\n');
        return 2;
    }
    // Set before any window opens, so the start-up dialogs carry the program's icon too.
    initProgramResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/stocksplit.svg")));

    addonlib::AddOnState& lib = addonlib::Lib();
    lib.AddOnTitle = QStringLiteral("Stock Split");
    lib.AddOnArea = QStringLiteral("PRODUCT");
    lib.CheckUpdatesAtStart = true;
    lib.AboutAfterUpdateCheck = true;
    lib.StartArguments = given.startArguments;

    accounts::RegisterWithLibrary();
    tryton::RegisterTrytonBackend();
    SettledCompany settled;
    if (!SettleCompany(lib, &settled))
        return 1;

    std::unique_ptr<MainWindow> mainWindow;
    {
        // The memory of a load from the accounts data is got from the kernel on a second core while the window is
        // built; a start from the cache gives it back.
        const catalogue::LoadRoom loadRoom(lib);
        mainWindow = std::make_unique<MainWindow>();
        if (run.windowMade)
            run.windowMade(*mainWindow);
        mainWindow->Load({}, settled.name);
    }
    // The window may already have been closed while its products loaded; then there is nothing left to run.
    const int code = mainWindow->isLoaded() ? QApplication::exec() : 0;
    addonlib::WipeSecret(lib.UserPassword);
    return code;
}

} // namespace app
