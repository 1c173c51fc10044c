#include "addonlib/lib.h"

#include "addonlib/process_state.h"

namespace addonlib {

AddOnState& Lib()
{
    static AddOnState state;
    static const bool registered = (RegisterProcessReset([] { state = AddOnState{}; }), true);
    (void)registered;
    return state;
}

} // namespace addonlib
