#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/secret_memory.h"
#include "addonlib/start_addon.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/start_dialogs.h"

#include <QApplication>
#include <QIcon>

#include <memory>

// The entry point hands the add-on's identity to the library and lets the library start everything else.
int main(int argc, char* argv[])
{
    // The user's password is held for every connection of the run.
    addonlib::KeepMemoryOutOfCoreDumps();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevane"));
    QApplication::setApplicationName(QStringLiteral("Stock Split"));
    // Set before any window opens, so the start-up dialogs carry the program's icon too.
    Q_INIT_RESOURCE(stocksplit);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/stocksplit.svg")));

    addonlib::AddOnState& lib = addonlib::Lib();
    lib.AddOnTitle = QStringLiteral("Stock Split");
    lib.AddOnArea = QStringLiteral("PRODUCT");
    lib.CheckUpdatesAtStart = true;
    lib.AboutAfterUpdateCheck = true;
    lib.StartArguments = QApplication::arguments().mid(1);

    accounts::RegisterWithLibrary();
    app::InstallStartDialogs();

    std::unique_ptr<app::MainWindow> mainWindow;
    addonlib::StartHooks hooks = addonlib::StartHooksInUse();
    hooks.openMainWindow = [&mainWindow] {
        mainWindow = std::make_unique<app::MainWindow>();
        mainWindow->Load();
    };
    hooks.reportError = [](const QString& text) {
        app::MessageBox::show(nullptr, addonlib::Lib().AddOnTitle, text, addonlib::MessageIcon::Critical);
    };
    addonlib::SetStartHooks(std::move(hooks));

    if (!addonlib::StartAddOn())
        return 1;
    // The window may already have been closed while its products loaded; then there is nothing left to run.
    const int code = lib.MainWindowLoaded ? QApplication::exec() : 0;
    addonlib::WipeSecret(lib.UserPassword);
    return code;
}
