#pragma once

namespace addonlib {
struct CompanyContext;
}

namespace options {

// The options dialog's first-use defaults, applied to the company's option values and stored at once: with no split
// information field all seven edited options get their defaults; then, with Option::UseFreeStock empty (options
// stored before the Auto Split settings existed), the two Auto Split options become "N". True when anything was
// changed.
bool ApplyFirstUseDefaults(addonlib::CompanyContext& company);

} // namespace options
