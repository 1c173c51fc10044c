#pragma once

#include <functional>
#include <utility>

namespace addonlib {

// Everything the add-on keeps for the whole process (the shared state, the start hooks, the company-name reader,
// the file-number table, the test seams of the windows and of the store, the fault points) registers here how it
// returns to its start, the first time it is used. Tests reset them all at once between cases.
void RegisterProcessReset(std::function<void()> reset);
void ResetProcessState();

// A process-wide value, made on first use (as a function's static), that ResetProcessState makes afresh.
template <class T> class ProcessWide
{
public:
    explicit ProcessWide(std::function<T()> fresh = [] { return T{}; })
        : m_fresh(std::move(fresh))
        , m_value(m_fresh())
    {
        RegisterProcessReset([this] { m_value = m_fresh(); });
    }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;

    T& operator*() { return m_value; }
    T* operator->() { return &m_value; }

private:
    std::function<T()> m_fresh;
    T m_value;
};

} // namespace addonlib
