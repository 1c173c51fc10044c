#pragma once

namespace options {

// The options dialog's first-use defaults, applied to Lib().OptionValues and stored at once:
// with option 1 empty all seven edited options get their defaults; then, with option 9 empty (options stored
// before the Auto Split settings existed), options 9 and 10 become "N". True when anything was changed.
bool ApplyFirstUseDefaults();

} // namespace options
