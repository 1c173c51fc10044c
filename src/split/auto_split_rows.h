#pragma once

// How Auto Split judges one row of the product table: the stock levels it reads, and the arithmetic that decides
// whether the row's child is short and how many units of its parent to split. The run and the dry run share it.

#include "split/split_engine.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "catalogue/growing_array.h"
#include "catalogue/product_catalogue.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace split::autosplit {

inline constexpr qint64 kLargestQuantity = std::numeric_limits<qint32>::max();
inline constexpr qint64 kSmallestQuantity = std::numeric_limits<qint32>::min();

inline bool FitsQuantity(qint64 value)
{
    return value >= kSmallestQuantity && value <= kLargestQuantity;
}

// The raw stock figures of one record, as the accounts data holds them.
struct StockLevels
{
    double inStock = 0;
    double allocated = 0;
    double reorderLevel = 0;
};

class LevelSource
{
public:
    virtual ~LevelSource() = default;
    // The figures of the record the code finds (letter case does not matter), or empty when there is none.
    virtual std::optional<StockLevels> Read(const QString& code) = 0;
};

// The fields a look-up writes and reads, obtained once per record object: reading through a held field costs no
// name look-up, which matters when a scan reads a hundred thousand records.
class LevelFields
{
public:
    explicit LevelFields(accounts::StockRecord& record)
        : m_record(record)
        , m_code(record.Fields(QStringLiteral("STOCK_CODE")))
        , m_inStock(record.Fields(QStringLiteral("QTY_IN_STOCK")))
        , m_allocated(record.Fields(QStringLiteral("QTY_ALLOCATED")))
        , m_reorderLevel(record.Fields(QStringLiteral("QTY_REORDER_LEVEL")))
    {}

    bool find(const QString& code)
    {
        m_code.SetValue(code);
        return m_record.Find(false);
    }
    bool find(std::string_view code)
    {
        m_code.SetUtf8(code);
        return m_record.Find(false);
    }
    std::string_view storedUtf8(std::string& scratch) const { return m_code.Utf8(scratch); }
    StockLevels levels() const
    {
        return {m_inStock.NumberValue(), m_allocated.NumberValue(), m_reorderLevel.NumberValue()};
    }

private:
    accounts::StockRecord& m_record;
    accounts::Field& m_code;
    accounts::Field& m_inStock;
    accounts::Field& m_allocated;
    accounts::Field& m_reorderLevel;
};

// The look-ups of a stretch of rows read in one transaction; it is let go before anything is posted, and taken
// again for the rows after.
class ReadingTogether
{
public:
    explicit ReadingTogether(accounts::Connection& connection)
        : m_connection(connection)
    {}
    ~ReadingTogether() { pause(); }
    ReadingTogether(const ReadingTogether&) = delete;
    ReadingTogether& operator=(const ReadingTogether&) = delete;

    void resume()
    {
        if (!m_on) {
            m_connection.BeginReading();
            m_on = true;
        }
    }
    void pause() noexcept
    {
        if (m_on) {
            m_connection.EndReading();
            m_on = false;
        }
    }

private:
    accounts::Connection& m_connection;
    bool m_on = false;
};

// The run reads every level afresh at the row's turn, after the postings of earlier rows, through its one record.
class LiveLevels : public LevelSource
{
public:
    explicit LiveLevels(accounts::StockRecord& record)
        : m_fields(record)
    {}

    std::optional<StockLevels> Read(const QString& code) override
    {
        if (!m_fields.find(code))
            return std::nullopt;
        return m_fields.levels();
    }
    LevelFields& fields() { return m_fields; }

private:
    LevelFields m_fields;
};

// The quantity in stock of each record a planned split moved, by the record's code as the record holds it (one
// spelling per record, whatever spelling found it). An open table of places over one block of codes: a dry run
// over a million rows plans some two hundred thousand splits, and a node and a string for each code took some 70
// bytes more.
class MovedStock
{
public:
    const double* find(std::string_view code) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::uint32_t hash = Hash(code);
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const Slot& slot = m_slots[i];
            if (slot.entry == 0)
                return nullptr;
            if (slot.hash == hash && codeOf(m_entries[slot.entry - 1]) == code)
                return &m_entries[slot.entry - 1].inStock;
        }
    }
    void set(std::string_view code, double inStock)
    {
        if (const double* known = find(code)) {
            *const_cast<double*>(known) = inStock;
            return;
        }
        if (2 * (m_entries.size() + 1) > m_slots.size())
            grow();
        Entry& entry = m_entries.emplace_back();
        entry.codeAt = m_codes.size();
        entry.codeSize = code.size();
        entry.inStock = inStock;
        m_codes.append(code.data(), code.size());
        place(Hash(code), static_cast<std::uint32_t>(m_entries.size()));
    }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; // from 1; 0: empty
    };
    struct Entry
    {
        std::size_t codeAt = 0;
        std::size_t codeSize = 0;
        double inStock = 0;
    };

    static std::uint32_t Hash(std::string_view code)
    {
        std::uint32_t hash = 2166136261u;
        for (const char c : code) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
        return hash;
    }
    std::size_t mask() const { return m_slots.size() - 1; }
    std::string_view codeOf(const Entry& entry) const { return {m_codes.data() + entry.codeAt, entry.codeSize}; }
    void place(std::uint32_t hash, std::uint32_t entry)
    {
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            if (m_slots[i].entry == 0) {
                m_slots[i] = {hash, entry};
                return;
            }
        }
    }
    void grow()
    {
        m_slots.assign(std::max<std::size_t>(64, 2 * m_slots.size()), Slot{});
        for (std::size_t e = 0; e < m_entries.size(); ++e)
            place(Hash(codeOf(m_entries[e])), static_cast<std::uint32_t>(e + 1));
    }

    catalogue::GrowingArray<char> m_codes;
    catalogue::GrowingArray<Entry> m_entries;
    std::vector<Slot> m_slots;
};

// The dry run moves stock in memory as the planned postings would, so later rows see what they would see in the
// run: a child topped up by an earlier parent, a parent filled by an earlier split. It reads in one transaction, so
// a record read again reads as it did at first; only what the plan moved is kept.
class SimulatedLevels : public LevelSource
{
public:
    explicit SimulatedLevels(accounts::StockRecord& record)
        : m_fields(record)
    {}

    std::optional<StockLevels> Read(const QString& code) override
    {
        if (!m_fields.find(code))
            return std::nullopt;
        StockLevels levels = m_fields.levels();
        if (const double* moved = m_moved.find(storedCode()))
            levels.inStock = *moved;
        return levels;
    }

    // What the Adjustment Out and the Adjustment In of the split do to the two records.
    void Apply(const PlanRow& split)
    {
        if (const std::optional<StockLevels> parent = Read(split.parent))
            m_moved.set(storedCode(), parent->inStock - split.parentQty);
        if (const std::optional<StockLevels> child = Read(split.child))
            m_moved.set(storedCode(), child->inStock + split.childQty);
    }

private:
    // The code of the record found last, as it holds it.
    std::string_view storedCode() { return m_fields.storedUtf8(m_stored); }

    LevelFields m_fields;
    std::string m_stored;
    MovedStock m_moved;
};

struct RowDecision
{
    enum class Verdict {
        Skip,
        Split,
        Overflow,
        NoWholeQuantity // the parent has stock, but no whole number of its units within it gives whole child units
    };
    Verdict verdict = Verdict::Skip;
    PlanRow split;
    QString problem; // why an Overflow row stops the run
    // For a child that is short, with a factor above 0: the parent's stock that a full top-up needs, and what it has
    // (a chain tops the parent up by the difference).
    bool childShort = false;
    bool parentFound = false;
    qint64 parentNeeded = 0;
    qint64 parentStock = 0;
};

// What the child's figures are measured against: the options' rule for the row's own child, or, for a step of a
// chain, the quantity in stock the parent further down must reach.
struct Aim
{
    bool useFreeStock = false;
    bool useReorderLevel = false;
    std::optional<qint64> target;
};

// A child's figures as the run works with them.
struct ChildFigures
{
    qint64 stock = 0; // what the user sees of the level: the re-order level is a mark, not stock
    qint64 level = 0; // below 0 when the child is short
};

inline bool IsSameStockCodeUtf8(std::string_view a, std::string_view b)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return upper(x) == upper(y); });
}

// What the run's first look at a row found.
struct FirstLook
{
    bool skips = false; // DecideRow would skip the row for what the look saw
    QString childCode;  // when it does not: the child looked up, and its figures (empty: no such record)
    std::optional<StockLevels> child;
};

// The live levels, except that the child the first look read is answered from what it read: the row costs one
// look-up of its child, and the decision works on the figures the look judged.
class LevelsAfterFirstLook : public LevelSource
{
public:
    LevelsAfterFirstLook(LevelSource& live, const FirstLook& look)
        : m_live(live)
        , m_look(look)
    {}

    std::optional<StockLevels> Read(const QString& code) override
    {
        if (!m_used && code == m_look.childCode) {
            m_used = true;
            return m_look.child;
        }
        return m_live.Read(code);
    }

private:
    LevelSource& m_live;
    const FirstLook& m_look;
    bool m_used = false;
};

// The run's first look at a row, on the table's UTF-8 and the child's record, without building the row: whether
// DecideRow would skip it (no codes, a row into itself, a child that is not short). A scan of a hundred thousand rows
// of which a few are short spends its time here; the rest are decided in full on what the look read.
FirstLook LookFirst(const catalogue::ProductRowTable& rows, qint32 row, LevelFields& fields, bool useFreeStock,
                    bool useReorderLevel);

// One row of the table, in the order the run takes it: the child's level first, the parent only when the child is
// short, so a scan of products that are all in stock costs one look-up each. factorText is the row's factor as the
// split information wrote it, factorValue its value.
RowDecision DecideCodes(const QString& factorText, double factorValue, const catalogue::RowCodes& codes,
                        LevelSource& levels, const Aim& aim);
// The same for row r of the table, on the codes and the factor the table keeps.
RowDecision DecideRow(const catalogue::ProductRowTable& rows, qint32 row, LevelSource& levels, const Aim& aim);

} // namespace split::autosplit
