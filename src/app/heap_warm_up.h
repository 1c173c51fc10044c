#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace app {

// A new process gets each page of its heap from the kernel at the first write to it, and that costs a few
// microseconds a page: the start's load of a hundred thousand products fills some forty megabytes and would wait on
// the kernel for tens of milliseconds of it. While the window is built and painted, the load cannot begin and a second
// core has nothing to do; this takes the pages on that core meanwhile and hands them to the heap, so the load writes to
// memory that is already there.
//
// Only where the C library can be told to keep freed memory in its heap (glibc); elsewhere it does nothing. For the
// rest of the run the heap then keeps blocks of up to twice the size rather than mapping each on its own, much as
// glibc comes to by itself once a process has freed a few large blocks.
class HeapWarmUp
{
public:
    // Starts taking up to bytes of heap on a thread of its own; nothing for 0.
    explicit HeapWarmUp(std::size_t bytes);
    ~HeapWarmUp();
    HeapWarmUp(const HeapWarmUp&) = delete;
    HeapWarmUp& operator=(const HeapWarmUp&) = delete;

    // Stops where the thread has got to and frees the block into the heap, which then serves the allocations that
    // follow from it. Once only; later calls do nothing.
    void finish();
    // The thread has taken the whole block, and finish() has not been called yet.
    bool taken() const;

    // The size the start's load is likely to fill, from the product cache the last complete load left: its rows
    // and their texts, the search index, the new cache's lines and the accounts data's pages take about three times
    // the file. 0 without a cache file. Never more than a start has time to take.
    static std::size_t ForCacheFile(long long cacheFileBytes);

private:
    void touch();

    char* m_block = nullptr;
    std::size_t m_bytes = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_taken{0};
    std::thread m_thread;
};

} // namespace app
