// The memory the program's start takes on a second core while its window is built: the heap must keep it, so that
// what the start's load allocates next is already there, and handing it over must never race the thread taking it.

#include "app/heap_warm_up.h"

#include <QTest>

#include <cstdlib>

#include <sys/resource.h>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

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

} // namespace

class HeapWarmUpTest : public QObject
{
    Q_OBJECT

private slots:
    void theLoadFindsItsMemoryAlreadyTaken()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("only glibc's own heap keeps freed memory as the warm-up needs");
#else
        constexpr std::size_t kLoad = 16 * kMiB;
        constexpr long kPages = static_cast<long>(kLoad / 4096);
        // The measure itself: a new process's block comes from the kernel a page at a time.
        const long cold = FaultsToFill(kLoad);
        if (cold < kPages / 2)
            QSKIP("this system does not count a process's page faults");

        app::HeapWarmUp warmUp(3 * kLoad);
        // The thread runs only on a core nothing else wants; on a busy machine that may take a while.
        QTRY_VERIFY_WITH_TIMEOUT(warmUp.taken(), 60000);
        warmUp.finish();

        const long warm = FaultsToFill(kLoad);
        QVERIFY2(warm < kPages / 8, qPrintable(QStringLiteral("%1 of %2 pages came from the kernel after the warm-up "
                                                              "(%3 without)")
                                                   .arg(warm)
                                                   .arg(kPages)
                                                   .arg(cold)));
#endif
    }

    void aWarmUpStoppedAtOnceLeavesTheHeapWhole()
    {
        // Finished before the thread got far, and again, and by its destructor: the block is freed once, and the
        // heap serves allocations as before.
        for (int round = 0; round < 20; ++round) {
            app::HeapWarmUp warmUp(8 * kMiB);
            warmUp.finish();
            warmUp.finish();
        }
        {
            app::HeapWarmUp leftToItsDestructor(8 * kMiB);
        }
        QVERIFY(FaultsToFill(4 * kMiB) >= 0);
    }

    void nothingIsTakenForASmallOrMissingCache()
    {
        QCOMPARE(app::HeapWarmUp::ForCacheFile(0), std::size_t{0});
        QCOMPARE(app::HeapWarmUp::ForCacheFile(-1), std::size_t{0});
        QCOMPARE(app::HeapWarmUp::ForCacheFile(1000), std::size_t{3000});
        // A very large company's cache asks for no more than a start can take in the time it has.
        QVERIFY(app::HeapWarmUp::ForCacheFile(10LL << 30) <= 64 * kMiB);
        const long before = MinorFaults();
        {
            app::HeapWarmUp none(app::HeapWarmUp::ForCacheFile(1000));
        }
        QVERIFY(MinorFaults() - before < 64);
    }
};

QTEST_MAIN(HeapWarmUpTest)
#include "heap_warm_up_test.moc"
