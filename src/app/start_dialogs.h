#pragma once

namespace app {

// Gives the library's start-up its dialogs: the data path dialog when no usable company data is known, the sign-in
// (asked again after a wrong password; Cancel ends the start), and the options dialog for a company without
// options. The other start-up hooks already set are kept. Call it before addonlib::StartAddOn().
void InstallStartDialogs();

} // namespace app
