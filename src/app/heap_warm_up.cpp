#include "app/heap_warm_up.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace app {

namespace {

// Below this a load is over before a thread would have started.
constexpr std::size_t kSmallestWarmUp = std::size_t{4} << 20;
// About what the window's build and first paint leave time to take; what is not taken by then costs nothing.
constexpr std::size_t kLargestWarmUp = std::size_t{64} << 20;
constexpr long long kBytesPerCacheByte = 3;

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
#endif

} // namespace

HeapWarmUp::HeapWarmUp(std::size_t bytes)
{
#if defined(__GLIBC__)
    if (bytes < kSmallestWarmUp || !KeepLargeBlocksInHeap(bytes))
        return;
    m_block = static_cast<char*>(std::malloc(bytes));
    if (m_block == nullptr)
        return;
    m_bytes = bytes;
    try {
        m_thread = std::thread([this] { touch(); });
    } catch (const std::system_error&) {
        // No thread: the load takes its pages itself, as it always did.
        std::free(m_block);
        m_block = nullptr;
    }
#else
    static_cast<void>(bytes);
#endif
}

HeapWarmUp::~HeapWarmUp()
{
    finish();
}

void HeapWarmUp::touch()
{
#if defined(__GLIBC__)
    // Only on a core the window's thread leaves idle: sharing one with it would slow the window's build by more than
    // the pages save.
    const sched_param idle{};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);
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

bool HeapWarmUp::taken() const
{
    return m_block != nullptr && m_taken.load(std::memory_order_acquire) == m_bytes;
}

void HeapWarmUp::finish()
{
    if (m_block == nullptr)
        return;
    m_stop.store(true, std::memory_order_relaxed);
    if (m_thread.joinable())
        m_thread.join();
    std::free(m_block);
    m_block = nullptr;
}

std::size_t HeapWarmUp::ForCacheFile(long long cacheFileBytes)
{
    if (cacheFileBytes <= 0)
        return 0;
    const long long largest = static_cast<long long>(kLargestWarmUp);
    return static_cast<std::size_t>(std::min(cacheFileBytes, largest / kBytesPerCacheByte) * kBytesPerCacheByte);
}

} // namespace app
