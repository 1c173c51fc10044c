#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace addonlib {

// A new process gets each page of its heap from the kernel at the first write to it, and that costs a few
// microseconds a page: a load of a hundred thousand products fills some forty megabytes and would wait on the kernel
// for tens of milliseconds of it. This has the pages supplied on a second core instead, so the load writes to memory
// that is already there.
//
// Only where the C library can be told to keep freed memory in its heap (glibc); elsewhere it does nothing. For the
// rest of the run the heap then keeps blocks of up to twice the size rather than mapping each on its own, much as
// glibc comes to by itself once a process has freed a few large blocks.
class HeapWarmUp
{
public:
    enum class Mode {
        // Before the load (the program, while its window is built and painted and the load cannot begin yet): the
        // block is held and written a page at a time, and finish() hands it to the heap for the load to fill.
        Ahead,
        // Beside the load (the command line, which has nothing to do before it): the block goes back to the heap at
        // once and the thread has its pages supplied without writing to them, while the load already allocates from
        // it. Needs a kernel that can supply pages on request (Linux 5.14); elsewhere it does nothing.
        Alongside,
    };

    // Starts taking up to bytes of heap on a thread of its own; nothing for 0.
    explicit HeapWarmUp(std::size_t bytes, Mode mode = Mode::Ahead);
    ~HeapWarmUp();
    HeapWarmUp(const HeapWarmUp&) = delete;
    HeapWarmUp& operator=(const HeapWarmUp&) = delete;

    // Stops where the thread has got to (Ahead: and frees the block into the heap, which then serves the allocations
    // that follow from it). Once only; later calls do nothing.
    void finish();
    // The thread has taken the whole block, and finish() has not been called yet.
    bool taken() const;

    // The size a load is likely to fill, from the product cache the last complete load left: at the program's start
    // its rows and their texts, the search index, the new cache's lines and the accounts data's pages take about three
    // times the file; the command line's load about twice. 0 without a cache file. Never more than a start has time
    // to take.
    static std::size_t ForCacheFile(long long cacheFileBytes, Mode mode = Mode::Ahead);

private:
    void touch();
    void supply();

    char* m_block = nullptr;   // Ahead: the block held until finish()
    std::uintptr_t m_room = 0; // Alongside: where the block lay, now the heap's free room
    std::size_t m_bytes = 0;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_taken{0};
    std::thread m_thread;
};

} // namespace addonlib
