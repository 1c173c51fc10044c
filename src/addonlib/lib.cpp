/*
 * Holds the shared state in a function-local static, constructed at the first call.
 */
#include "addonlib/lib.h"

#include "addonlib/process_state.h"

namespace addonlib {

AddOnState& Lib()
{
    static addonlib::ProcessWide<AddOnState> state;
    return *state;
}

} // namespace addonlib
