#include "app/company_switcher.h"

#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"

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
        m_effects.companyOpened();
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
