#pragma once

// The thread of a load from the product cache file that reads the file ahead of the lines being taken, and the batches
// in which the rows' search keys go into the index. Used by ReadCacheRows only.

#include "catalogue/search_index.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>

namespace catalogue::cache_threads {

// The load reads the file a piece at a time into the buffer that becomes the table's text, and takes the lines of
// each piece as soon as it is there rather than after the whole file, which would fetch every byte from memory again.
inline constexpr qint64 kLoadReadBytes = 256 * 1024;

// The threads of a load hand each other work every few microseconds, far less than a sleeping thread takes to wake
// (on a virtual machine, its processor may have to be scheduled again first), so a wait spins before it sleeps: for
// up to two milliseconds, most of a load's time.
inline constexpr std::chrono::microseconds kSpinBeforeSleeping{2000};

inline void Spin()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits until done holds for the value of the atomic, and gives that value.
template <class Done> inline std::uint64_t Await(const std::atomic<std::uint64_t>& atomic, Done done)
{
    std::uint64_t value = atomic.load(std::memory_order_acquire);
    if (done(value))
        return value;
    const auto sleepAt = std::chrono::steady_clock::now() + kSpinBeforeSleeping;
    for (unsigned spins = 1; !done(value); ++spins, value = atomic.load(std::memory_order_acquire)) {
        // The clock is read now and then: reading it costs more than a spin.
        if (spins % 64 != 0 || std::chrono::steady_clock::now() < sleepAt)
            Spin();
        else
            atomic.wait(value, std::memory_order_acquire);
    }
    return value;
}

// Reads a file into a buffer on a thread of its own, a piece at a time, while the caller takes the lines of what is
// read: copying the file out of the system's cache then overlaps taking the lines apart instead of adding to it. The
// buffer is the caller's and must stay where it is until the reading has ended.
class ReadAhead
{
public:
    struct Read
    {
        std::size_t bytes; // read so far
        bool ended;        // nothing more comes from this reading
        bool atFileEnd;    // the file's end was seen (rather than the buffer's)
    };

    ReadAhead(QIODevice& file, char* buffer, std::size_t size)
        : m_file(file)
        , m_buffer(buffer)
        , m_size(size)
        , m_thread([this] { run(); })
    {}
    ~ReadAhead()
    {
        m_stop.store(true, std::memory_order_relaxed);
        m_thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits until more than `have` bytes are read or the reading has ended.
    Read waitBeyond(std::size_t have)
    {
        const std::uint64_t state =
            Await(m_state, [have](std::uint64_t v) { return (v & kBytes) > have || (v & kEnded) != 0; });
        return {static_cast<std::size_t>(state & kBytes), (state & kEnded) != 0, (state & kAtFileEnd) != 0};
    }

private:
    static constexpr std::uint64_t kEnded = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kAtFileEnd = std::uint64_t{1} << 62;
    static constexpr std::uint64_t kBytes = kAtFileEnd - 1;

    void run()
    {
        std::size_t filled = 0;
        std::uint64_t end = 0;
        while (!m_stop.load(std::memory_order_relaxed)) {
            if (filled == m_size)
                break;
            const qint64 got =
                m_file.read(m_buffer + filled, std::min<qint64>(static_cast<qint64>(m_size - filled), kLoadReadBytes));
            if (got <= 0) {
                end = kAtFileEnd;
                break;
            }
            filled += static_cast<std::size_t>(got);
            m_state.store(filled, std::memory_order_release);
            m_state.notify_one();
        }
        m_state.store(filled | kEnded | end, std::memory_order_release);
        m_state.notify_one();
    }

    QIODevice& m_file;
    char* const m_buffer;
    const std::size_t m_size;
    std::atomic<std::uint64_t> m_state{0}; // the bytes read, and whether and where the reading ended
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: it runs on the members above from its start
};

// Hands the search keys of the rows read to the index a batch at a time: a batch makes the index's room once and
// counts the entries' numbers up (SearchIndex::appendValidUtf8). The keys are views into the bytes read, and are in
// the index when filled() returns. They go in on the thread that takes the lines: built on a thread of its own, the
// index slowed the lines by more than it took (a load of a hundred thousand rows 2.8 ms that way, 2.2 ms this way).
class IndexFeed
{
public:
    explicit IndexFeed(SearchIndex& index)
        : m_index(index)
    {}

    // Room for the next keys; filled() tells how many were written there.
    std::span<std::string_view> room() { return m_keys; }
    void filled(std::size_t count) { m_index.appendValidUtf8(std::span(m_keys.data(), count)); }

private:
    SearchIndex& m_index;
    std::array<std::string_view, 256> m_keys;
};

} // namespace catalogue::cache_threads
