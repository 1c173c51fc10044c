#include "app/company_switcher.h"

#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"

#include <QCoreApplication>
#include <QDir>

namespace app {

namespace {

// The one-sided trim of the data path comparison: blanks at the end are dropped, letter case counts.
QString trimEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

CompanySwitcher::CompanySwitcher(addonlib::AddOnState& state, QWidget& owner, const MainWindowDialogs& dialogs,
                                 Effects effects)
    : m_state(state)
    , m_owner(owner)
    , m_dialogs(dialogs)
    , m_effects(std::move(effects))
{}

void CompanySwitcher::changeDataPath()
{
    addonlib::AddOnState& lib = m_state;
    const QString before = trimEnd(lib.DataPath);
    if (m_dialogs.path)
        m_dialogs.path(&m_owner);

    if (trimEnd(lib.DataPath) != before) {
        m_effects.clearLog();
        if (!addonlib::LoadOptionValues(lib, QString(), QString())) {
            if (m_dialogs.options)
                m_dialogs.options(&m_owner);
            if (!addonlib::LoadOptionValues(lib, QString(), QString())) {
                m_effects.endProgram();
                return;
            }
        }
        // Company data that needs a sign-in the one held does not open is signed in to at once, as at the
        // program's start, rather than left to fail when its products are read.
        bool signedIn = true;
        if (accounts::NeedsSignIn(lib.DataPath) && !accounts::SdoConnect(lib, true, false))
            signedIn = signInToNewCompany();
        m_effects.companyOpened(signedIn);
    }
}

bool CompanySwitcher::signInToNewCompany()
{
    addonlib::AddOnState& lib = m_state;
    // The sign-in held was the other company's; it is no use here.
    addonlib::WipeSecret(lib.UserPassword);
    lib.UserPassword.clear();
    for (;;) {
        lib.LoginSkipped = false;
        if (m_dialogs.login)
            m_dialogs.login(&m_owner);
        if (lib.LoginSkipped || !m_dialogs.login) {
            lib.LoginSkipped = true;
            m_effects.userChosen(QString());
            m_effects.showSignedInUser(QString());
            m_effects.tell(QStringLiteral("Stock Split"),
                           QCoreApplication::translate(
                               "app::CompanySwitcher",
                               "The company data at \"%1\" needs a sign-in, so its products were not read. "
                               "Choose User Name in the menu to sign in, then Refresh.")
                               .arg(QDir::toNativeSeparators(lib.DataPath)));
            return false;
        }
        const accounts::ConnectResult test = accounts::SdoConnect(lib, true, false);
        if (test) {
            m_effects.userChosen(lib.UserName);
            m_effects.showSignedInUser(lib.UserName.toUpper());
            return true;
        }
        // A wrong name or password is told, and the dialog asks again.
        m_effects.tell(QStringLiteral("Stock Split"), test.reason);
        addonlib::WipeSecret(lib.UserPassword);
        lib.UserPassword.clear();
    }
}

void CompanySwitcher::changeUser()
{
    addonlib::AddOnState& lib = m_state;
    // The sign-in held now, given back if the user cancels: Cancel means "leave it as it is", not "sign out".
    QString heldName = std::move(lib.UserName);
    QString heldPassword = std::move(lib.UserPassword);
    const bool heldSkipped = lib.LoginSkipped;
    lib.UserName.clear();
    lib.UserPassword.clear();
    lib.LoginSkipped = false;
    if (m_dialogs.login)
        m_dialogs.login(&m_owner);

    if (lib.LoginSkipped) {
        addonlib::WipeSecret(lib.UserPassword);
        lib.UserName = std::move(heldName);
        lib.UserPassword = std::move(heldPassword);
        lib.LoginSkipped = heldSkipped;
        return;
    }
    addonlib::WipeSecret(heldPassword);

    bool held = !lib.UserName.isEmpty();
    if (held) {
        // A test of the sign-in: the connection closes again at once.
        const accounts::ConnectResult test = accounts::SdoConnect(lib, true, false);
        if (!test) {
            held = false;
            m_effects.tell(QStringLiteral("Stock Split"), test.reason);
            m_effects.clearLog();
        }
    }
    m_effects.userChosen(lib.UserName);
    m_effects.showSignedInUser(held ? lib.UserName.toUpper() : QString());
}

} // namespace app
