#pragma once

#include <QString>

#include <optional>

namespace addonlib {
struct AddOnState;
}

namespace app {

// The program's start up to its main window, in the order the user meets it. Each step settles part of the state
// and may ask through a window; false ends the start (the user cancelled, or the reason has been told).

// The company: the --data argument, else the last one used, else the demo company; where none of these holds
// company data, the data path dialog asks until it is given a company or cancelled. The company chosen becomes the
// last one used.
bool ChooseCompany(addonlib::AddOnState& state);

// What the start read of the company on its way, for the main window, so that it is not read twice.
struct SettledCompany
{
    // The company's name for the caption (empty when it cannot be read); nullopt when it was not read.
    std::optional<QString> name;
};

// The user: the --user argument, else the last one; a company that asks for a sign-in opens the sign-in dialog
// (asked again after a wrong password; Cancel ends the start).
bool SignIn(addonlib::AddOnState& state, SettledCompany* settled = nullptr);

// The company's options, and for a company without any the options dialog with its first-use defaults.
void SettleOptions(addonlib::AddOnState& state);

// The three in order.
bool SettleCompany(addonlib::AddOnState& state, SettledCompany* settled = nullptr);

} // namespace app
