#pragma once

// Split through chains: a parent with too little stock for its row is first topped up from its own parent, and that
// one from its own, as far up as needed. The run reads the chain above a row here, bottom up.

#include "split/auto_split_rows.h"

#include "catalogue/product_catalogue.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace split::autosplit {

// How far up a chain Auto Split goes: a chain longer than this is more likely split texts that went wrong than
// packaging, and each level costs a pair.
inline constexpr qint32 kChainDepth = 8;

// A stock code's hash as the look-up matches codes: letter case of a to z does not count.
inline std::uint32_t CodeHash(std::string_view code)
{
    std::uint32_t hash = 2166136261u;
    for (char c : code) {
        hash ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
        hash *= 16777619u;
    }
    return hash;
}

// For a product, the first row of the table (in table order) that splits into it: the row that tops it up. Made
// on the first question, so a run that never walks a chain never reads the table twice. An open table of row numbers
// and hashes, the codes themselves read from the table where two hashes meet: a table of a hundred thousand rows is
// indexed in a few milliseconds, in one block of memory.
class FeederIndex
{
public:
    FeederIndex(const catalogue::ProductRowTable& rows, qint32 lastRow)
        : m_rows(rows)
        , m_lastRow(lastRow)
    {}

    // 0 when no row has the product as its child.
    qint32 feederOf(const QString& code)
    {
        if (m_slots.empty())
            make();
        // Codes are nearly always short and plain ASCII: those are looked up without a copy on the heap.
        std::array<char, 64> ascii{};
        std::string_view key;
        QByteArray utf8;
        if (code.size() <= static_cast<qsizetype>(ascii.size()) &&
            std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            std::transform(code.cbegin(), code.cend(), ascii.begin(),
                           [](QChar c) { return static_cast<char>(c.unicode()); });
            key = std::string_view(ascii.data(), static_cast<std::size_t>(code.size()));
        } else {
            utf8 = code.toUtf8();
            key = std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
        return find(key, CodeHash(key));
    }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        qint32 row = 0; // 0: empty
    };

    std::string_view childOf(qint32 row) const
    {
        const std::optional<catalogue::RowCodeViews> codes = m_rows.codes(row);
        return codes ? codes->child : std::string_view();
    }

    qint32 find(std::string_view key, std::uint32_t hash) const
    {
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.row == 0)
                return 0;
            if (slot.hash == hash && IsSameStockCodeUtf8(childOf(slot.row), key))
                return slot.row;
        }
    }

    void make()
    {
        std::size_t size = 16;
        while (size < 2 * static_cast<std::size_t>(std::max<qint32>(m_lastRow, 1)))
            size *= 2;
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        for (qint32 r = 1; r <= m_lastRow; ++r) {
            // A row into itself never splits, so it makes nothing.
            const std::optional<catalogue::RowCodeViews> codes = m_rows.codes(r);
            if (!codes || IsSameStockCodeUtf8(codes->parent, codes->child))
                continue;
            const std::uint32_t hash = CodeHash(codes->child);
            // Rows are taken in table order, so a child met again keeps its first row.
            for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
                Slot& slot = m_slots[i];
                if (slot.row == 0) {
                    slot = {hash, r};
                    break;
                }
                if (slot.hash == hash && IsSameStockCodeUtf8(childOf(slot.row), codes->child))
                    break;
            }
        }
    }

    const catalogue::ProductRowTable& m_rows;
    qint32 m_lastRow;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

// The levels a row and the chain above it are read on, each record looked up once: nothing is posted in between.
class RememberedLevels : public LevelSource
{
public:
    explicit RememberedLevels(LevelSource& levels)
        : m_levels(levels)
    {
        m_known.reserve(4);
    }

    std::optional<StockLevels> Read(const QString& code) override
    {
        for (const auto& [known, levels] : m_known) {
            if (known == code)
                return levels;
        }
        std::optional<StockLevels> levels = m_levels.Read(code);
        m_known.emplace_back(code, levels);
        return levels;
    }

private:
    LevelSource& m_levels;
    std::vector<std::pair<QString, std::optional<StockLevels>>> m_known;
};

// What the chains of a run met that the user should know: each loop and the depth bound, each said once.
struct ChainNotes
{
    QStringList text;
    std::unordered_set<std::string> loops;
    bool depthSaid = false;
};

// One step of a chain: the row that tops up a parent further down, the quantity in stock that parent must reach,
// and how far up the step is.
struct ChainStep
{
    qint32 row = 0;
    qint64 target = 0;
    qint32 level = 0;
    RowDecision decision; // on the levels the chain was read on
};

// Reads the chain above a row whose parent has too little stock, bottom up, into chain (nearest step first); each
// step's target is the stock its child needs for the step below to be whole. Empty, or what stops the run.
std::optional<QString> WalkChain(const catalogue::RowCodes& codes, const RowDecision& decision,
                                 const catalogue::ProductRowTable& rows, FeederIndex& feeders, LevelSource& levels,
                                 const Aim& rowAim, ChainNotes& notes, std::vector<ChainStep>& chain);

} // namespace split::autosplit
