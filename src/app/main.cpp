#include "addonlib/addon_state.h"
#include "addonlib/start_addon.h"
#include "accounts/sdo_link.h"

#include <QApplication>
#include <QMessageBox>

// The entry point hands the add-on's identity to the library and lets the library start everything else.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevane"));
    QApplication::setApplicationName(QStringLiteral("Stock Split"));

    addonlib::AddOnState& lib = addonlib::Lib();
    lib.AddOnTitle = QStringLiteral("Stock Split");
    lib.AddOnArea = QStringLiteral("PRODUCT");
    lib.CheckUpdatesAtStart = true;
    lib.AboutAfterUpdateCheck = true;
    lib.StartArguments = QApplication::arguments().mid(1);

    accounts::RegisterWithLibrary();
    addonlib::StartHooks hooks = addonlib::StartHooksInUse();
    hooks.reportError = [](const QString& text) {
        QMessageBox::critical(nullptr, QStringLiteral("Stock Split"), text);
    };
    addonlib::SetStartHooks(hooks);

    if (!addonlib::StartAddOn())
        return 1;
    return lib.MainWindowLoaded ? QApplication::exec() : 0;
}
