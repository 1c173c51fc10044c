#pragma once

namespace cli {

// What the command line tells its caller, the same for every command.
enum ExitCode : int {
    kExitDone = 0,      // done (also: nothing needed doing)
    kExitRefused = 1,   // a posting was refused, or there is not enough stock
    kExitBadInput = 2,  // bad usage or input; nothing was posted
    kExitNoCompany = 3, // the company data cannot be opened, read, written or trusted, or the sign-in failed
};

} // namespace cli
