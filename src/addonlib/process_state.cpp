/*
 * Collects reset callbacks in a function-local static, so registering works even during static
 * initialisation, and runs them in registration order.
 */
#include "addonlib/process_state.h"

#include <vector>

namespace addonlib {

namespace {

std::vector<std::function<void()>>& resets()
{
    static std::vector<std::function<void()>> registered;
    return registered;
}

} // namespace

void RegisterProcessReset(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
}

void ResetProcessState()
{
    for (const std::function<void()>& reset : resets())
        reset();
}

} // namespace addonlib
