#pragma once

// The two threads of a load from the product cache file: one reads the file ahead of the lines being taken, the other
// puts the rows' search keys into the index. Used by ReadCacheRows only.

#include "catalogue/search_index.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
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

// Hands the search keys of the rows read to the index, which a load from a file builds on a thread of its own while
// the lines are taken: writing a hundred thousand entries into new memory costs about as much as taking the lines.
// The keys are views into the bytes read, which must stay where they are until the keys are in the index (settle()).
class IndexFeed
{
public:
    IndexFeed(SearchIndex& index, bool onItsOwnThread)
        : m_index(index)
        , m_batches(std::make_unique<Batch[]>(onItsOwnThread ? kBatches : 1))
    {
        if (!onItsOwnThread)
            return;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the keys go into the index as they come.
        }
    }
    ~IndexFeed() { stop(); }
    IndexFeed(const IndexFeed&) = delete;
    IndexFeed& operator=(const IndexFeed&) = delete;

    // Room for the next keys, at least one; filled() tells how many were written there.
    std::span<std::string_view> room()
    {
        Batch& batch = m_thread.joinable() ? openBatch() : m_batches[0];
        return std::span(batch.keys).subspan(batch.count);
    }
    void filled(std::size_t count)
    {
        if (!m_thread.joinable()) {
            m_index.appendValidUtf8(std::span(m_batches[0].keys.data(), count));
            return;
        }
        Batch& batch = m_batches[m_handed % kBatches];
        batch.count += count;
        if (batch.count == batch.keys.size())
            handOver();
    }

    // Every key handed over is in the index: the bytes they lie in may move.
    void settle()
    {
        if (!m_thread.joinable())
            return;
        if (m_open)
            handOver();
        Await(m_taken, [this](std::uint64_t v) { return v == m_handed; });
    }

    // The index is complete; throws what building it threw.
    void finish()
    {
        settle();
        stop();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    struct Batch
    {
        std::array<std::string_view, 256> keys;
        std::size_t count = 0;
    };
    // Batches in hand at once: enough that the lines rarely wait for the index, which the other programs on the
    // machine may slow down for a while.
    static constexpr std::uint64_t kBatches = 64;
    static constexpr std::uint64_t kStopped = std::uint64_t{1} << 63;

    Batch& openBatch()
    {
        if (!m_open) {
            // The batch handed over kBatches before must have been taken.
            Await(m_taken, [this](std::uint64_t v) { return m_handed - v < kBatches; });
            m_batches[m_handed % kBatches].count = 0;
            m_open = true;
        }
        return m_batches[m_handed % kBatches];
    }

    void handOver()
    {
        m_open = false;
        m_state.store(++m_handed, std::memory_order_release);
        m_state.notify_one();
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_state.store(m_handed | kStopped, std::memory_order_release);
        m_state.notify_one();
        m_thread.join();
    }

    void run()
    {
        for (std::uint64_t next = 0;;) {
            const std::uint64_t state =
                Await(m_state, [next](std::uint64_t v) { return (v & ~kStopped) != next || (v & kStopped) != 0; });
            if ((state & ~kStopped) == next)
                return;
            const Batch& batch = m_batches[next % kBatches];
            // After a failure the rest is only taken, so that the reading does not wait for it.
            if (!m_error) {
                try {
                    m_index.appendValidUtf8(std::span(batch.keys.data(), batch.count));
                } catch (...) {
                    m_error = std::current_exception();
                }
            }
            m_taken.store(++next, std::memory_order_release);
            m_taken.notify_one();
        }
    }

    SearchIndex& m_index;
    std::unique_ptr<Batch[]> m_batches;
    bool m_open = false;                   // the batch at m_handed is being filled
    std::uint64_t m_handed = 0;            // batches handed over, read by the reading's side only
    std::atomic<std::uint64_t> m_state{0}; // batches handed over, and whether the thread is to stop
    std::atomic<std::uint64_t> m_taken{0}; // batches in the index
    std::exception_ptr m_error;            // read once the thread has ended
    std::thread m_thread;
};

} // namespace catalogue::cache_threads
