#include "addonlib/process_state.h"

#include <vector>

namespace addonlib {

namespace {

std::vector<void (*)()>& resets()
{
    static std::vector<void (*)()> registered;
    return registered;
}

} // namespace

void RegisterProcessReset(void (*reset)())
{
    resets().push_back(reset);
}

void ResetProcessState()
{
    for (void (*reset)() : resets())
        reset();
}

} // namespace addonlib
