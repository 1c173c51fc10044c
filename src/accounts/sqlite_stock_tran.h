#pragma once

#include "accounts/object_model.h"
#include "accounts/object_model_support.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace accounts {

struct StoreSession;

// The stock postings over the embedded store. Walking and looking up read the postings in batches and keep no
// statement open between calls, so neither holds a read snapshot that a posting on the same connection would have to
// wait for; a look-up compiles its statement once per set of fields looked for and keeps it while they stay the same.
// Postings are only ever added, with higher transaction numbers, so a batch read ahead stays true, and once it is
// used up the next read finds what was posted since.
class SqliteStockTran final : public StockTran
{
public:
    explicit SqliteStockTran(std::shared_ptr<StoreSession> session);
    ~SqliteStockTran() override;

    Field& Fields(const QString& name) override;
    int Count() override;
    bool MoveFirst() override;
    bool MoveNext() override;
    bool MoveLast() override;
    bool MovePrevious() override;
    bool Find(bool partial) override;
    bool FindNext() override;

private:
    class TranField;

    struct Row
    {
        std::int64_t tranNumber = 0;
        QString stockCode;
        int type = 0;
        QString date;
        double quantity = 0;
        std::optional<double> costPrice;
        QString reference;
        QString details;
        QString userName;
        QString postedAt;
    };

    QVariant read(int fieldIndex) const;
    static Row rowOf(sqlite3_stmt* statement);
    // Reads the batch of postings after the transaction number (before it, newest first, when backward); false when
    // there are none.
    bool fill(std::int64_t from, bool backward);
    void clearWritten();
    bool findAfter(std::int64_t after, bool batch);
    bool nextFromFindBatch();
    [[noreturn]] void fail(const std::exception& error);

    std::shared_ptr<StoreSession> m_session;
    std::array<std::unique_ptr<TranField>, 10> m_fields;

    std::vector<Row> m_batch;
    std::size_t m_position = 0; // the current posting in the batch, when m_onBatch
    bool m_onBatch = false;
    bool m_backward = false;    // the batch holds the postings newest first
    bool m_anyWritten = false;  // a field holds a value to look for
    std::optional<Row> m_found; // the current posting when it came from a look-up
    StatementHandle m_walk;
    StatementHandle m_walkBack;

    // What the last Find looked for, kept for FindNext: the field, its value.
    std::vector<std::pair<int, QVariant>> m_lookFor;
    bool m_partial = false;
    bool m_anyFind = false;
    // The look-up statements compiled so far, by the fields looked for and whether they read one posting or a batch.
    std::map<std::uint32_t, StatementHandle> m_finds;
    // The postings a look-up read ahead, oldest first, and the one found last among them. Find reads one posting and
    // FindNext a batch, so a single look-up reads no more than it needs and a long one costs little more than its
    // postings.
    std::vector<Row> m_findBatch;
    std::size_t m_findPosition = 0;
};

} // namespace accounts
