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
    m_effects.showSignedInUser(QString());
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
    m_effects.showSignedInUser(lib.Connected() ? lib.UserName.toUpper() : QString());
}

void CompanySwitcher::changeUser()
{
    addonlib::AddOnState& lib = m_state;
    lib.UserName.clear();
    addonlib::WipeSecret(lib.UserPassword);
    m_effects.showSignedInUser(QString());
    if (m_dialogs.login)
        m_dialogs.login(&m_owner);

    if (!lib.UserName.isEmpty() && !lib.LoginSkipped) {
        // A test of the sign-in: the connection closes again at once.
        const accounts::ConnectResult test = accounts::SdoConnect(lib, true, false);
        if (!test) {
            m_effects.tell(QStringLiteral("Stock Split"), test.reason);
            m_effects.clearLog();
        }
    }
    m_effects.userChosen(lib.UserName);
    m_effects.showSignedInUser(lib.Connected() ? lib.UserName.toUpper() : QString());
}

} // namespace app
