// The memory a load takes on a second core: the heap must keep it, so that what the load allocates is already there,
// and handing it over, or supplying it while the load writes to it, must never race what the load writes.

#include "addonlib/heap_warm_up.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/mman.h>
#include <sys/resource.h>

namespace {

using addonlib::HeapWarmUp;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kLoad = 16 * kMiB;
constexpr long kPages = static_cast<long>(kLoad / 4096);

long MinorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The page faults of writing a new block of the size, freed again.
long FaultsToFill(std::size_t bytes)
{
    const long before = MinorFaults();
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr)
        return -1;
    // Through volatile, or the compiler drops writes to a block that is only freed afterwards.
    volatile char* const written = block;
    for (std::size_t at = 0; at < bytes; at += 512)
        written[at] = 1;
    const long taken = MinorFaults() - before;
    std::free(block);
    return taken;
}

// The thread runs only on a core nothing else wants; on a busy machine that may take a while.
bool AwaitTaken(const HeapWarmUp& warmUp)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!warmUp.taken()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Why the warm-up cannot work here, or null.
const char* WhyItCannotWork(HeapWarmUp::Mode mode)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    static_cast<void>(mode);
    return "only glibc's own heap keeps freed memory as the warm-up needs";
#else
    if (mode == HeapWarmUp::Mode::Alongside) {
#if defined(MADV_POPULATE_WRITE)
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const bool supplied = page != MAP_FAILED && ::madvise(page, 4096, MADV_POPULATE_WRITE) == 0;
        if (page != MAP_FAILED)
            ::munmap(page, 4096);
        if (!supplied)
            return "this kernel does not supply pages on request";
#else
        return "this system cannot ask for pages to be supplied";
#endif
    }
    return nullptr;
#endif
}

class HeapWarmUpModes : public ::testing::TestWithParam<HeapWarmUp::Mode>
{
};

TEST_P(HeapWarmUpModes, TheLoadFindsItsMemoryAlreadyTaken)
{
    if (const char* why = WhyItCannotWork(GetParam()))
        GTEST_SKIP() << why;
    // The measure itself, made once: a new process's block comes from the kernel a page at a time (the heap keeps
    // what the next one would be given).
    const long cold = FaultsToFill(kLoad);
    if (cold < kPages / 2)
        GTEST_SKIP() << "this system does not count a process's page faults";
    HeapWarmUp warmUp(3 * kLoad, GetParam());
    ASSERT_TRUE(AwaitTaken(warmUp));
    warmUp.finish();
    const long warm = FaultsToFill(kLoad);
    EXPECT_LT(warm, kPages / 8) << warm << " of " << kPages << " pages came from the kernel after the warm-up (" << cold
                                << " without)";
}

TEST_P(HeapWarmUpModes, AWarmUpStoppedAtOnceLeavesTheHeapWhole)
{
    // Finished before the thread got far, and again, and by its destructor: the block is freed once, and the heap
    // serves allocations as before.
    for (int round = 0; round < 20; ++round) {
        HeapWarmUp warmUp(8 * kMiB, GetParam());
        warmUp.finish();
        warmUp.finish();
        EXPECT_FALSE(warmUp.taken());
    }
    {
        HeapWarmUp leftToItsDestructor(8 * kMiB, GetParam());
    }
    EXPECT_GE(FaultsToFill(4 * kMiB), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, HeapWarmUpModes,
                         ::testing::Values(HeapWarmUp::Mode::Ahead, HeapWarmUp::Mode::Alongside),
                         [](const ::testing::TestParamInfo<HeapWarmUp::Mode>& mode) {
                             return mode.param == HeapWarmUp::Mode::Ahead ? "Ahead" : "Alongside";
                         });

// What the load writes while the thread supplies the same pages stays as written: the pages are asked for, never
// written by the thread.
TEST(HeapWarmUpAlongside, WhatTheLoadWritesMeanwhileStaysWritten)
{
    HeapWarmUp warmUp(48 * kMiB, HeapWarmUp::Mode::Alongside);
    constexpr std::size_t kBlocks = 24;
    std::array<unsigned char*, kBlocks> blocks{};
    for (std::size_t b = 0; b < kBlocks; ++b) {
        blocks[b] = static_cast<unsigned char*>(std::malloc(kMiB));
        ASSERT_NE(blocks[b], nullptr);
        for (std::size_t at = 0; at < kMiB; ++at)
            blocks[b][at] = static_cast<unsigned char>((at * 7 + b) & 0xFF);
    }
    AwaitTaken(warmUp);
    warmUp.finish();
    for (std::size_t b = 0; b < kBlocks; ++b) {
        std::size_t wrong = 0;
        for (std::size_t at = 0; at < kMiB; ++at)
            wrong += blocks[b][at] != static_cast<unsigned char>((at * 7 + b) & 0xFF);
        EXPECT_EQ(wrong, 0u) << "block " << b;
        std::free(blocks[b]);
    }
}

TEST(HeapWarmUpSize, NothingIsTakenForASmallOrMissingCache)
{
    EXPECT_EQ(HeapWarmUp::ForCacheFile(0), std::size_t{0});
    EXPECT_EQ(HeapWarmUp::ForCacheFile(-1), std::size_t{0});
    EXPECT_EQ(HeapWarmUp::ForCacheFile(1000), std::size_t{3000});
    EXPECT_EQ(HeapWarmUp::ForCacheFile(1000, HeapWarmUp::Mode::Alongside), std::size_t{2000});
    // A very large company's cache asks for no more than a start can take in the time it has.
    EXPECT_LE(HeapWarmUp::ForCacheFile(10LL << 30), 64 * kMiB);
    EXPECT_LE(HeapWarmUp::ForCacheFile(10LL << 30, HeapWarmUp::Mode::Alongside), 64 * kMiB);
    const long before = MinorFaults();
    {
        HeapWarmUp none(HeapWarmUp::ForCacheFile(1000), HeapWarmUp::Mode::Alongside);
        HeapWarmUp noneAhead(HeapWarmUp::ForCacheFile(1000));
    }
    EXPECT_LT(MinorFaults() - before, 64);
}

} // namespace
