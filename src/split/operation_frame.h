#pragma once

#include "split/fault_text.h"
#include "split/split_engine.h"
#include "split/split_texts.h"

#include "addonlib/reporter.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace split {

// The frame every operation of the engine runs in, from its busy state to its closing status text: how it ended, a
// fault of the company data it met, and what the user was told, gathered for its result rather than kept by the
// engine; its refusals and failures told the same way; and whatever the accounts objects throw caught, told and
// marked as a fault.
class OperationFrame
{
public:
    // Whether the operation shows its progress on the progress bar.
    enum class Progress { Shown, None };
    // Busy, with the operation's status text when it has one, and the progress bar at 0 when it shows progress.
    OperationFrame(SplitEngine& engine, const std::optional<QString>& statusText, Progress progress = Progress::Shown);
    ~OperationFrame();
    OperationFrame(const OperationFrame&) = delete;
    OperationFrame& operator=(const OperationFrame&) = delete;

    // The progress bar up to maximum, at its first step and shown at once.
    void showSteps(qint32 maximum);

    // How the operation ended: until it says otherwise, in an error.
    void end(SplitOutcome outcome) { m_outcome = outcome; }
    // Nothing was posted, and the user is told why with what to do about it.
    void refuse(SplitOutcome outcome, const QString& text);
    // A failure: the operation stopped, and the user is told what went wrong.
    void fail(SplitOutcome outcome, const QString& text);
    void noteFault() { m_faulted = true; }
    void record(const EngineMessage& message) { m_messages.push_back(message); }

    // Runs the operation's body. Whatever it throws ends the operation in an error of the company data, told as
    // failedText with the fault's reason once the body's own scopes (its connection, its locks) have closed; false
    // then.
    template <class Body> bool run(const QString& failedText, Body&& body)
    {
        try {
            std::forward<Body>(body)();
            return true;
        } catch (...) {
            m_faulted = true;
            fail(SplitOutcome::Error, texts::WithReason(failedText, CurrentFaultText()));
            return false;
        }
    }

    enum class Then { Stay, NextProduct };
    // The closing steps: the journal let go, the progress bar emptied, the closing status text (none: the status
    // stays), the busy state and the wait cursor gone, and with Then::NextProduct the window made ready for the next
    // product.
    void finish(const std::optional<QString>& statusText, Then then);

    SplitOutcome outcome() const { return m_outcome; }
    bool faulted() const { return m_faulted; }
    std::vector<EngineMessage> takeMessages() { return std::move(m_messages); }
    // The result of a manual split or an undo; a log row only when the pair was posted.
    SplitResult result(std::optional<LogRow> logRow);

private:
    SplitEngine& m_engine;
    OperationFrame* m_outer;
    Progress m_progress;
    SplitOutcome m_outcome = SplitOutcome::Error;
    bool m_faulted = false;
    std::vector<EngineMessage> m_messages;
};

} // namespace split
