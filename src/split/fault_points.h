#pragma once

namespace split {

// Named points between the steps of a split pair: "after-journal" (the pair is recorded, nothing posted),
// "after-ao" (the Adjustment Out is posted), "after-refused-ai" (the Adjustment In was refused, the reversal not yet
// posted) and "after-ai" (the Adjustment In is posted, the record not yet closed). The interrupted-pair recovery
// passes the same points when it posts what was missing.
//
// In a build made with STOCKSPLIT_FAULT_INJECTION, the environment variable STOCKSPLIT_KILL_AT names one point,
// optionally with the pass at which to stop ("after-ao" or "after-ao:3"; passes count from 1 in each process), and
// the process kills itself there with SIGKILL, as a power cut or a killed program would stop it. In any other build
// the points cost nothing and do nothing.
void FaultPoint(const char* name);

// True in a build that can stop at the points.
bool FaultInjectionBuilt();

} // namespace split
