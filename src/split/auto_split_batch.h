#pragma once

// The pairs of an Auto Split run on a package that checks pairs itself, sent to it several at a time.

#include "split/split_engine.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace split {

// The pairs a run has decided and not yet sent. Each is recorded in the journal and sent with the others in one
// call, and the package posts each whole or not at all with its own checks, so what the run decided on the figures
// it read is posted only where they still hold. Batches grow from a few pairs to many, so a short run is answered at
// once and a long one makes few calls.
class SplitEngine::PairBatch
{
public:
    explicit PairBatch(SplitEngine& engine)
        : m_engine(engine)
    {}

    bool empty() const { return m_waiting.empty(); }
    bool full() const { return m_waiting.size() >= m_size; }
    // True when a pair waiting posts to one of the codes: figures read of them now are those before it.
    bool touches(std::string_view parent, std::string_view child) const;
    void add(qint32 row, const PairToPost& pair, const PlanRow& split);
    // Sends the pairs waiting. Each pair posted is handed to onDone in turn; the outcome of the first that was not
    // (told to the user), else Done. The rows of a pair refused because its child's figures changed meanwhile, and
    // of the pairs after it, go to decideAgain, in their order: nothing of them was posted, and they are decided
    // again on figures read afresh. changed: the row's own child changed (not only an earlier row's).
    struct DecideAgain
    {
        qint32 row = 0;
        bool changed = false;
    };
    SplitOutcome send(const std::function<void(const PlanRow&)>& onDone, std::vector<DecideAgain>& decideAgain);
    // The pairs waiting are not sent (the run stops before them).
    void drop();

private:
    struct Waiting
    {
        qint32 row = 0;
        PairToPost pair;
        PlanRow split;
        std::optional<qint64> recordId;
        QString key;
    };
    static std::string Folded(std::string_view code);

    SplitEngine& m_engine;
    std::vector<Waiting> m_waiting;
    std::unordered_set<std::string> m_codes;
    std::size_t m_size = kFirstBatch;

    static constexpr std::size_t kFirstBatch = 8;
    static constexpr std::size_t kLargestBatch = 64;
};

} // namespace split
