#pragma once

#include "addonlib/reporter.h"

#include <cstdint>
#include <limits>

namespace addonlib {

// Hands a long loop's progress to the reporter only when the bar can show it differently: when the value reaches the
// next thousandth of the maximum (which takes in the maximum itself). A bar is a few hundred pixels wide and its text
// a whole percentage, so this shows the same as passing every value; a load of a million records would otherwise
// format the bar's text, notify whoever watches it and pump the window's events a million times, which took more
// time than reading the records. Below 1,000 every value is a step of its own and is passed on.
class ProgressSteps
{
public:
    ProgressSteps(ProgressReporter& reporter, int maximum)
        : m_reporter(reporter)
        , m_maximum(maximum)
    {
        // Nothing sensible is a thousandth of no maximum: pass every value on.
        m_next = maximum > 0 ? nextAfter(0) : std::numeric_limits<std::int64_t>::min();
    }

    // The loop has reached this value. True when it was passed on.
    bool set(int value)
    {
        if (value < m_next)
            return false;
        show(value);
        return true;
    }
    // The same, always passed on: for a moment that takes far longer than the update (a posting).
    void show(int value)
    {
        m_reporter.setProgressValue(value);
        if (m_maximum > 0)
            m_next = nextAfter(static_cast<std::int64_t>(value) * kSteps / m_maximum);
    }

private:
    static constexpr std::int64_t kSteps = 1000;

    // The first value whose thousandth lies beyond the given one.
    std::int64_t nextAfter(std::int64_t step) const { return ((step + 1) * m_maximum + kSteps - 1) / kSteps; }

    ProgressReporter& m_reporter;
    std::int64_t m_maximum;
    std::int64_t m_next;
};

} // namespace addonlib
