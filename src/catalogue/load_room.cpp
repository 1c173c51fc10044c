#include "catalogue/load_room.h"

#include "catalogue/product_cache.h"

#include "addonlib/company_context.h"
#include "addonlib/number_text.h"
#include "addonlib/settings.h"

#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace catalogue {

namespace {

using addonlib::Option;

// The pages are written this many bytes at a time, a piece of each block in turn: a load that begins before they are
// all there finds the start of every block supplied, and waits for one piece at most.
constexpr std::size_t kPieceBytes = 256 * 1024;

void ReserveRoom(const LoadEstimate& estimate, ProductRowTable& table)
{
    if (estimate.rows > 0)
        table.reserve(estimate.rows, estimate.textBytesPerRow, estimate.keyBytesPerRow);
}

// The part of a block whose pages are still to be written: from the first byte of the block, then from the start of
// each page after it.
struct Untouched
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

} // namespace

LoadEstimate EstimateFromCache(const addonlib::CompanyContext& company)
{
    const qint64 cacheFileBytes = QFileInfo(CacheFileName(company)).size();
    // Before the options are read (the program's start) the count is the one stored.
    QString count = company.OptionValues[Option::CachedProductCount];
    if (count.isEmpty())
        count = addonlib::ReadStoredOptionValue(company, Option::CachedProductCount, QString());
    const qint32 cachedRows = addonlib::TextToInt32(count).value_or(0);
    if (cacheFileBytes <= 0 || cachedRows <= 0)
        return {};
    const qint64 perLine = cacheFileBytes / cachedRows;
    if (perLine <= kShortestCacheLine)
        return {};
    // A cache line holds a row's four texts, quotes, commas and a line end; of the texts, FromText and ToText each
    // hold a code and a description, the key one of each, so about two thirds are the three texts and a third the
    // key. Of the three the table keeps the Factor, ToText and the description of FromText, whose code and end
    // (" (12 x EACH)") it makes when asked. Erring
    // high: room that falls short is grown, and a large block grown after it was reserved costs more memory than room
    // left unused, which the load gives back at its end (and whose pages, but for a LoadRoom's, are never written and
    // so never taken from the kernel).
    const auto texts = static_cast<std::size_t>(perLine - kShortestCacheLine);
    return {cachedRows, texts * 60 / 100, texts * 4 / 10};
}

struct LoadRoom::Prepared
{
    // What the supplier does once it has written every page: waits to learn what becomes of the room.
    enum class End { Undecided, Taken, GivenBack };

    QString dataPath;
    ProductRowTable table;
    std::thread supplier;
    std::atomic<bool> stop{false};
    std::mutex endMutex;
    std::condition_variable endDecided;
    End end = End::Undecided;

    // Writes the pages of the blocks, a piece of each in turn, until they are all there or the room's end is
    // decided. A room given back is freed here, where giving back its pages keeps no one waiting.
    void supply(std::vector<Untouched> blocks)
    {
        const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        bool more = true;
        while (more && !stop.load(std::memory_order_relaxed)) {
            more = false;
            for (Untouched& block : blocks) {
                const std::uintptr_t last = std::min<std::uintptr_t>(block.begin + kPieceBytes, block.end);
                // Each page is written once, a zero into room the load writes over, and the kernel supplies it at
                // that write as it would at the load's. (madvise with MADV_POPULATE_WRITE writes nothing, but holds
                // the process's map lock while it works, and kept the window's own calls to the kernel waiting
                // longer than the load gained.)
                for (; block.begin < last; block.begin = (block.begin | (pageBytes - 1)) + 1)
                    *reinterpret_cast<volatile char*>(block.begin) = 0;
                more = more || block.begin < block.end;
            }
        }
        std::unique_lock lock(endMutex);
        endDecided.wait(lock, [this] { return end != End::Undecided; });
        if (end == End::GivenBack)
            table = ProductRowTable();
    }
    // Tells the supplier the room's end; a room taken has its supplier stopped at once, before anyone else touches
    // the table.
    void decide(End decided)
    {
        stop.store(true, std::memory_order_relaxed);
        {
            const std::lock_guard lock(endMutex);
            if (end != End::Undecided)
                return;
            end = decided;
        }
        endDecided.notify_one();
        if (decided == End::Taken && supplier.joinable())
            supplier.join();
        else if (decided == End::GivenBack && !supplier.joinable())
            table = ProductRowTable();
    }
    void finish()
    {
        decide(End::Taken);
        if (supplier.joinable())
            supplier.join();
    }
};

namespace {

// The LoadRoom that waits for a load; there is at most one, the program's at its start.
std::mutex g_roomMutex;
LoadRoom::Prepared* g_room = nullptr;

// The waiting LoadRoom's, when it is for the company data at this path (or for any, without one); it then waits no
// longer.
LoadRoom::Prepared* WaitingRoom(const QString* dataPath)
{
    if (g_room == nullptr || (dataPath != nullptr && g_room->dataPath != *dataPath))
        return nullptr;
    return std::exchange(g_room, nullptr);
}

} // namespace

LoadRoom::LoadRoom(const addonlib::CompanyContext& company)
{
    const LoadEstimate estimate = EstimateFromCache(company);
    if (estimate.rows <= 0)
        return;
    auto prepared = std::make_unique<Prepared>();
    prepared->dataPath = company.DataPath;
    ReserveRoom(estimate, prepared->table);
    std::vector<Untouched> blocks;
    for (const std::span<std::byte> block : prepared->table.room()) {
        const auto first = reinterpret_cast<std::uintptr_t>(block.data());
        if (!block.empty())
            blocks.push_back({first, first + block.size()});
    }
    try {
        // No one else touches the table until the supplier has stopped.
        prepared->supplier = std::thread([room = prepared.get(), blocks = std::move(blocks)] { room->supply(blocks); });
    } catch (const std::system_error&) {
        // No thread to be had: the room is still taken, and the load takes its pages as it writes.
    }
    const std::lock_guard lock(g_roomMutex);
    if (g_room != nullptr) {
        // Another waits already; only one load follows.
        prepared->finish();
        return;
    }
    g_room = prepared.get();
    m_prepared = std::move(prepared);
}

LoadRoom::~LoadRoom()
{
    if (!m_prepared)
        return;
    {
        const std::lock_guard lock(g_roomMutex);
        if (g_room == m_prepared.get())
            g_room = nullptr;
    }
    m_prepared->finish();
}

bool LoadRoom::waiting() const
{
    const std::lock_guard lock(g_roomMutex);
    return m_prepared && g_room == m_prepared.get();
}

ProductRowTable TableForLoad(const addonlib::CompanyContext& company)
{
    {
        const std::lock_guard lock(g_roomMutex);
        if (LoadRoom::Prepared* prepared = WaitingRoom(&company.DataPath)) {
            prepared->decide(LoadRoom::Prepared::End::Taken);
            return std::move(prepared->table);
        }
    }
    ProductRowTable table;
    ReserveRoom(EstimateFromCache(company), table);
    return table;
}

void GiveBackLoadRoom()
{
    const std::lock_guard lock(g_roomMutex);
    if (LoadRoom::Prepared* prepared = WaitingRoom(nullptr))
        prepared->decide(LoadRoom::Prepared::End::GivenBack);
}

} // namespace catalogue
