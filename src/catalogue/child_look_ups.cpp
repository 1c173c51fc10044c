/*
 * Answers batches of child codes on a second thread, so that a load can go on reading meanwhile.
 * The load fills a ChildBatch, submits it and later waits for it; the thread takes batches in the
 * order submitted and signals each one done by removing it from the queue. The mutex guards the
 * queue and the stop flag only: a batch's contents belong to the thread from submit until wait
 * returns.
 */
#include "catalogue/child_look_ups.h"

#include "accounts/accounts_error.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"

#include <algorithm>
#include <exception>

namespace catalogue {

void ChildBatch::clear()
{
    m_codes.clear();
    m_codeEnds.clear();
    m_descriptions.clear();
    m_found.clear();
    m_error.clear();
}

void ChildBatch::add(std::string_view childCode)
{
    m_codes.append(childCode);
    // Codes "AB" and "CDE" give the text "ABCDE" and the ends 2 and 5, so code(1) is the 3 bytes
    // from 2.
    m_codeEnds.push_back(static_cast<std::uint32_t>(m_codes.size()));
}

std::string_view ChildBatch::code(std::size_t i) const
{
    const std::size_t begin = i == 0 ? 0 : m_codeEnds[i - 1];
    return std::string_view(m_codes).substr(begin, m_codeEnds[i] - begin);
}

std::optional<std::string_view> ChildBatch::description(std::size_t i) const
{
    const Answer& answer = m_found[i];
    if (!answer.found)
        return std::nullopt;
    return std::string_view(m_descriptions).substr(answer.begin, answer.end - answer.begin);
}

void ChildBatch::answer(accounts::StockRecord& record, accounts::Field& code, accounts::Field& description)
{
    try {
        // A row whose look-up throws gets no entry, so answered() is then its index and another
        // call begins with it.
        for (std::size_t i = m_found.size(); i < size(); ++i) {
            code.SetUtf8(this->code(i));
            if (record.Find(false)) {
                const auto begin = static_cast<std::uint32_t>(m_descriptions.size());
                m_descriptions.append(description.Utf8(m_scratch));
                m_found.push_back({begin, static_cast<std::uint32_t>(m_descriptions.size()), true});
            } else {
                m_found.push_back({});
            }
        }
    } catch (const accounts::AccountsError& fault) {
        m_error = fault.text();
    } catch (const std::exception& fault) {
        m_error = QString::fromLocal8Bit(fault.what());
    }
}

ChildLookUps::ChildLookUps(std::unique_ptr<accounts::Connection> reader)
    : m_reader(std::move(reader))
    , m_record(m_reader->workSpace().CreateStockRecord())
    , m_code(&m_record->Fields(QStringLiteral("STOCK_CODE")))
    , m_description(&m_record->Fields(QStringLiteral("DESCRIPTION")))
    , m_thread([this] { run(); })
{}

ChildLookUps::~ChildLookUps()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The batch in hand is finished first; the record goes only after the join, because the thread
    // uses it.
    m_thread.join();
    m_record.reset();
    m_reader->EndReading();
}

void ChildLookUps::submit(ChildBatch& batch)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(&batch);
    }
    m_changed.notify_all();
}

void ChildLookUps::wait(const ChildBatch& batch)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return std::find(m_queue.begin(), m_queue.end(), &batch) == m_queue.end(); });
}

void ChildLookUps::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        ChildBatch* const batch = m_queue.front();
        // Unlocked during the look-ups so that submit need not wait for them. The batch stays at
        // the front: submit only appends, and only this thread erases.
        lock.unlock();
        batch->answer(*m_record, *m_code, *m_description);
        lock.lock();
        m_queue.erase(m_queue.begin());
        m_changed.notify_all();
    }
}

} // namespace catalogue
