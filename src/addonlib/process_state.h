#pragma once

namespace addonlib {

// Everything the add-on keeps for the whole process (the shared state, the start hooks, the company-name reader,
// the file-number table, the test seams of the windows and of the store, the fault points) registers here how it
// returns to its start, the first time it is used. Tests reset them all at once between cases.
void RegisterProcessReset(void (*reset)());
void ResetProcessState();

} // namespace addonlib
