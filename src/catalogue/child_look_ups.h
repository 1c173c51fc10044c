#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace accounts {
class Connection;
class Field;
class StockRecord;
} // namespace accounts

namespace catalogue {

// The child codes of a run of rows a load has read, and what their look-ups found.
class ChildBatch
{
public:
    void clear();
    void add(std::string_view childCode);
    std::size_t size() const { return m_codeEnds.size(); }
    std::string_view code(std::size_t i) const;
    // Of the rows answered: the child's description, or nothing when no record has the code.
    std::optional<std::string_view> description(std::size_t i) const;
    // The rows answered, from the first; fewer than size() when the accounts data failed (see error).
    std::size_t answered() const { return m_found.size(); }
    const QString& error() const { return m_error; }

    // Looks up the rows not yet answered through the record.
    void answer(accounts::StockRecord& record, accounts::Field& code, accounts::Field& description);

private:
    std::string m_codes;
    std::vector<std::uint32_t> m_codeEnds;
    std::string m_descriptions;
    struct Answer
    {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool found = false;
    };
    std::vector<Answer> m_found;
    QString m_error;
    std::string m_scratch;
};

// Answers batches in a thread of its own, on a connection that reads the data as the load's own connection reads
// it. A look-up costs as much as reading several records, so a load whose look-ups run beside its reading takes
// little longer than the reading alone.
class ChildLookUps
{
public:
    // The reader must be reading already, at the moment the load's connection reads.
    explicit ChildLookUps(std::unique_ptr<accounts::Connection> reader);
    // Stops the thread (answering no further batch) and ends the reading.
    ~ChildLookUps();
    ChildLookUps(const ChildLookUps&) = delete;
    ChildLookUps& operator=(const ChildLookUps&) = delete;

    // Hands the batch over; it must not be touched until wait() returns for it.
    void submit(ChildBatch& batch);
    void wait(const ChildBatch& batch);

private:
    void run();

    std::unique_ptr<accounts::Connection> m_reader;
    std::unique_ptr<accounts::StockRecord> m_record;
    accounts::Field* m_code = nullptr;
    accounts::Field* m_description = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ChildBatch*> m_queue; // submitted, not yet answered
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace catalogue
