#pragma once

#include "app/main_window_dialogs.h"

#include <QString>

#include <functional>

class QWidget;

namespace addonlib {
struct AddOnState;
}

namespace app {

// The Data Path and User Name commands of the main window: the dialogs they open, what a change of company data
// does to the options, and the test connection of a new sign-in. What the window shows of it goes through Effects.
class CompanySwitcher
{
public:
    struct Effects
    {
        // The split log belongs to the company and user it was made by.
        std::function<void()> clearLog;
        // The options of the new company are in place: caption, interrupted splits and products follow; without a
        // sign-in the company needs (signedIn false: the user was told), its products are not read.
        std::function<void(bool signedIn)> companyOpened;
        // No options could be loaded for the new company, even after the options dialog.
        std::function<void()> endProgram;
        // Status bar panel 3: the user now signed in (in capitals), or empty when no sign-in is held.
        std::function<void(const QString& user)> showSignedInUser;
        // The user name now chosen, for panel 3's tool tip.
        std::function<void(const QString& user)> userChosen;
        // A message to the user over the window.
        std::function<void(const QString& title, const QString& text)> tell;
    };

    // The dialogs are the window's own, which tests may replace at any time.
    CompanySwitcher(addonlib::AddOnState& state, QWidget& owner, const MainWindowDialogs& dialogs, Effects effects);

    // mnuPath: a data path that differs from the one before (blanks at its end aside, letter case counting) empties
    // the split log, loads the new company's options (through the options dialog when it has none) and opens it.
    void changeDataPath();
    // mnuUser: the name and password are asked afresh; a name given is tested with a connection that closes at once,
    // and a failed test is told and empties the split log. Cancel in the dialog keeps the sign-in held before.
    void changeUser();

private:
    // The sign-in dialog for the company just chosen, asked again after a wrong name or password; false when the
    // user gave none (and was told what to do).
    bool signInToNewCompany();

    addonlib::AddOnState& m_state;
    QWidget& m_owner;
    const MainWindowDialogs& m_dialogs;
    Effects m_effects;
};

} // namespace app
