/*
 * Brackets one engine operation. Construction makes the frame the engine's current operation and
 * shows it busy; refuse and fail set the outcome and tell the user; finish resets the display;
 * result packs up what was gathered. The destructor doesn't clear the busy state, so finish must
 * be called first.
 */
#include "split/operation_frame.h"

#include "split/split_texts.h"

namespace split {

OperationFrame::OperationFrame(SplitEngine& engine, const std::optional<QString>& statusText, Progress progress)
    : m_engine(engine)
    , m_outer(engine.m_operation)
    , m_progress(progress)
{
    m_engine.m_operation = this;
    m_engine.m_reporter.SetBusy(true);
    if (statusText)
        m_engine.m_reporter.showStatus(*statusText);
    if (m_progress == Progress::Shown)
        m_engine.m_reporter.setProgressValue(0);
}

OperationFrame::~OperationFrame()
{
    // Frames nest like a stack: destroyed out of order, they would leave the engine pointing at a
    // dead frame.
    m_engine.m_operation = m_outer;
}

void OperationFrame::showSteps(qint32 maximum)
{
    addonlib::Reporter& reporter = m_engine.m_reporter;
    reporter.setProgressMaximum(maximum);
    reporter.setProgressValue(1);
    reporter.refreshDisplay();
}

void OperationFrame::refuse(SplitOutcome outcome, const QString& text)
{
    m_outcome = outcome;
    m_engine.m_reporter.setProgressValue(0);
    m_engine.m_reporter.setWaiting(false);
    m_engine.tell(texts::ErrorTitle(), text, addonlib::MessageIcon::Exclamation);
}

void OperationFrame::fail(SplitOutcome outcome, const QString& text)
{
    m_outcome = outcome;
    m_engine.reportFailure(text);
}

void OperationFrame::finish(const std::optional<QString>& statusText, Then then)
{
    m_engine.releaseJournal();
    addonlib::Reporter& reporter = m_engine.m_reporter;
    if (m_progress == Progress::Shown)
        reporter.setProgressValue(0);
    // An empty text is still shown, unlike nullopt: recovery passes one after showing its own
    // status.
    if (statusText)
        reporter.showStatus(*statusText);
    reporter.SetBusy(false);
    reporter.setWaiting(false);
    if (then == Then::NextProduct)
        reporter.readyForNextProduct();
}

SplitResult OperationFrame::result(std::optional<LogRow> logRow)
{
    SplitResult result;
    result.outcome = m_outcome;
    result.faulted = m_faulted;
    // Without end(SplitOutcome::Done) the row is dropped, as the outcome starts as Error.
    if (m_outcome == SplitOutcome::Done)
        result.logRow = std::move(logRow);
    // Moves the messages out, so call this once, after the last message.
    result.messages = takeMessages();
    return result;
}

} // namespace split
