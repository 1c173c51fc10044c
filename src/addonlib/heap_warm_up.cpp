#include "addonlib/heap_warm_up.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace addonlib {

namespace {

// Below this a load is over before a thread would have started.
constexpr std::size_t kSmallestWarmUp = std::size_t{4} << 20;
// About what the window's build and first paint leave time to take; what is not taken by then costs nothing.
constexpr std::size_t kLargestWarmUp = std::size_t{64} << 20;
constexpr long long kBytesPerCacheByte = 3;
// Supplied pages stay with the process whether the load fills them or not, so the command line's estimate errs low:
// its load from the accounts data fills about twice the file in this heap (measured at 1,000,000 records: three
// times left a third of the supplied pages unused).
constexpr long long kBytesPerCacheByteAlongside = 2;
// Alongside, the pages are asked for a piece at a time, so that a stop is seen soon (a piece is some 50 µs of the
// kernel's work) and the load, which allocates from the block's beginning, finds the first pieces there early.
constexpr std::size_t kSupplyStep = std::size_t{256} << 10;

#if defined(__GLIBC__)
std::size_t PageBytes()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// The block must come from the heap rather than a mapping of its own, which free() would hand straight back, and
// the heap must keep it once freed; the load's large buffers must come from the heap too, to land in it. Twice the
// block leaves room for the block's own bookkeeping (a request of exactly the threshold is mapped) and for what else
// lies free at the heap's top.
bool KeepLargeBlocksInHeap(std::size_t bytes)
{
    const auto limit = static_cast<std::size_t>(std::numeric_limits<int>::max() / 2);
    if (bytes > limit)
        return false;
    const int twice = static_cast<int>(2 * bytes);
    return ::mallopt(M_MMAP_THRESHOLD, twice) == 1 && ::mallopt(M_TRIM_THRESHOLD, twice) == 1;
}

// Only on a core the caller leaves idle: sharing one with it would slow its work by more than the pages save. Set
// by the owner, as is the way back, so that the two never race.
void RunWhenIdle(std::thread& thread)
{
    const sched_param idle{};
    ::pthread_setschedparam(thread.native_handle(), SCHED_IDLE, &idle);
}

// A thread that runs only on an idle core may wait long for one on a busy machine, and the owner that stops it
// waits for it in turn: told to stop, it ends its step at the owner's own priority.
void RunAsOwner(std::thread& thread)
{
    const sched_param normal{};
    ::pthread_setschedparam(thread.native_handle(), SCHED_OTHER, &normal);
}
#endif

} // namespace

HeapWarmUp::HeapWarmUp(std::size_t bytes, Mode mode)
{
#if defined(__GLIBC__)
#if !defined(MADV_POPULATE_WRITE)
    if (mode == Mode::Alongside)
        return;
#endif
    if (bytes < kSmallestWarmUp || !KeepLargeBlocksInHeap(bytes))
        return;
    char* const block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr)
        return;
    m_bytes = bytes;
    if (mode == Mode::Alongside) {
        // Freed now, it stays at the heap's top, where the allocations that follow are carved from. The thread only
        // asks the kernel for the pages there and never writes to them, so it cannot race what the load writes.
        m_room = reinterpret_cast<std::uintptr_t>(block);
        std::free(block);
    } else {
        m_block = block;
    }
    try {
        m_thread = mode == Mode::Alongside ? std::thread([this] { supply(); }) : std::thread([this] { touch(); });
        m_started = true;
        // Beside the load, the thread holds the kernel's lock on the process's memory map while it asks for pages,
        // and the load's own allocations wait for that lock: at idle priority on a machine with no idle core it
        // would hold the lock for seconds (measured: a command of 1 s took 5-9 s with two busy cores).
        if (mode == Mode::Ahead)
            RunWhenIdle(m_thread);
    } catch (const std::system_error&) {
        // No thread: the load takes its pages itself, as it always did.
        std::free(m_block);
        m_block = nullptr;
    }
#else
    static_cast<void>(bytes);
    static_cast<void>(mode);
#endif
}

HeapWarmUp::~HeapWarmUp()
{
    finish();
}

void HeapWarmUp::touch()
{
#if defined(__GLIBC__)
    // One write a page is what makes the kernel supply it; volatile, or the compiler may drop writes to memory that
    // is only freed afterwards.
    volatile char* const block = m_block;
    const std::size_t page = PageBytes();
    std::size_t at = 0;
    for (; at < m_bytes && !m_stop.load(std::memory_order_relaxed); at += page)
        block[at] = 0;
    m_taken.store(std::min(at, m_bytes), std::memory_order_release);
#endif
}

void HeapWarmUp::supply()
{
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    const std::uintptr_t page = PageBytes();
    const std::uintptr_t begin = (m_room + page - 1) & ~(page - 1);
    const std::uintptr_t end = (m_room + m_bytes) & ~(page - 1);
    std::uintptr_t at = begin;
    while (at < end && !m_stop.load(std::memory_order_relaxed)) {
        const std::size_t step = std::min<std::uintptr_t>(kSupplyStep, end - at);
        // Refused by an older kernel, or where the heap has since given the room back: the load takes the rest of
        // its pages itself.
        if (::madvise(reinterpret_cast<void*>(at), step, MADV_POPULATE_WRITE) != 0)
            break;
        at += step;
    }
    m_taken.store(at >= end ? m_bytes : static_cast<std::size_t>(at - begin), std::memory_order_release);
#endif
}

bool HeapWarmUp::taken() const
{
    return m_started && !m_stop.load(std::memory_order_relaxed) && m_taken.load(std::memory_order_acquire) == m_bytes;
}

void HeapWarmUp::finish()
{
    if (!m_started || m_stop.exchange(true, std::memory_order_relaxed))
        return;
    if (m_thread.joinable()) {
#if defined(__GLIBC__)
        RunAsOwner(m_thread);
#endif
        m_thread.join();
    }
    std::free(m_block);
    m_block = nullptr;
}

std::size_t HeapWarmUp::ForCacheFile(long long cacheFileBytes, Mode mode)
{
    if (cacheFileBytes <= 0)
        return 0;
    const long long factor = mode == Mode::Alongside ? kBytesPerCacheByteAlongside : kBytesPerCacheByte;
    const long long largest = static_cast<long long>(kLargestWarmUp);
    return static_cast<std::size_t>(std::min(cacheFileBytes, largest / factor) * factor);
}

} // namespace addonlib
