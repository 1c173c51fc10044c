#pragma once

#include "addonlib/addon_state.h"

namespace addonlib {

// The program's one shared state. Only the front ends (the program's windows and the command line) read or write it;
// they hand what lies below them the company context it works on. The layering test keeps this header out of every
// other folder.
AddOnState& Lib();

} // namespace addonlib
