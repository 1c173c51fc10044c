#include "split/auto_split_batch.h"

#include "split/fault_points.h"
#include "split/fault_text.h"
#include "split/split_numbers.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "addonlib/settings.h"
#include "addonlib/text_services.h"

#include <algorithm>

namespace split {

std::string SplitEngine::PairBatch::Folded(std::string_view code)
{
    // Codes are one record whatever the letter case of a to z, as the accounts data looks them up.
    std::string folded(code);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return folded;
}

bool SplitEngine::PairBatch::touches(std::string_view parent, std::string_view child) const
{
    return !m_codes.empty() && (m_codes.count(Folded(parent)) > 0 || m_codes.count(Folded(child)) > 0);
}

void SplitEngine::PairBatch::add(qint32 row, const PairToPost& pair, const PlanRow& split)
{
    m_codes.insert(Folded(pair.parentCode.trimmed().toStdString()));
    m_codes.insert(Folded(pair.childCode.trimmed().toStdString()));
    m_waiting.push_back({row, pair, split, std::nullopt, {}});
}

void SplitEngine::PairBatch::drop()
{
    m_waiting.clear();
    m_codes.clear();
}

SplitOutcome SplitEngine::PairBatch::send(const std::function<void(const PlanRow&)>& onDone,
                                          std::vector<DecideAgain>& decideAgain)
{
    std::vector<Waiting> pairs = std::move(m_waiting);
    drop();
    m_size = std::min(m_size * 2, kLargestBatch);
    if (pairs.empty())
        return SplitOutcome::Done;
    const bool deriveCost = addonlib::IsSet(m_engine.m_company.OptionValues[addonlib::Option::CalculateCost]);

    // Every record goes to the disk before the batch can: whatever stops the program from here on, the next start
    // asks the package after each pair.
    for (Waiting& waiting : pairs) {
        if (!m_engine.recordPair(waiting.pair, deriveCost && !waiting.pair.inCostPrice, waiting.recordId,
                                 waiting.key)) {
            for (const Waiting& recorded : pairs)
                m_engine.closeRecord(recorded.recordId);
            return SplitOutcome::Error;
        }
    }
    FaultPoint("after-journal");

    std::vector<accounts::StockPairBatch::Answer> answers;
    try {
        const std::unique_ptr<accounts::StockPairBatch> batch = m_engine.openWorkSpace().CreateStockPairBatch();
        for (const Waiting& waiting : pairs)
            m_engine.fillPair(batch->Add(), waiting.pair, false, waiting.key,
                              deriveCost && !waiting.pair.inCostPrice && !waiting.pair.parentPrice);
        answers = batch->Update();
    } catch (...) {
        // Which pairs the package took only the accounts data can tell: the records stay for the recovery.
        const QString fault = CurrentFaultText();
        m_engine.noteFault();
        m_engine.reportFailure(texts::WithReason(texts::AdjustmentOutFailed(), fault));
        return SplitOutcome::AdjustmentOutFailed;
    }
    answers.resize(pairs.size());

    SplitOutcome outcome = SplitOutcome::Done;
    qint32 lastNumber = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const accounts::StockPairBatch::Answer& answer = answers[i];
        if (answer.result == accounts::StockPairPost::Result::ChildChanged ||
            (answer.result == accounts::StockPairPost::Result::NotSent && !decideAgain.empty())) {
            // Another program changed the child's stock since it was read: the split is worked out again.
            m_engine.closeRecord(pairs[i].recordId);
            decideAgain.push_back({pairs[i].row, answer.result == accounts::StockPairPost::Result::ChildChanged});
            continue;
        }
        if (answer.result == accounts::StockPairPost::Result::NotSent) {
            // The package stopped before it: nothing of it was posted.
            m_engine.closeRecord(pairs[i].recordId);
            continue;
        }
        const SplitOutcome one = m_engine.endWholePair(pairs[i].pair, {answer.result, answer.error, answer.reference},
                                                       pairs[i].recordId, {});
        if (!answer.reference.isEmpty() && pairs[i].pair.referenceByPackage &&
            (one == SplitOutcome::Done || one == SplitOutcome::AdjustmentInFailed))
            lastNumber = m_engine.m_splitNumber;
        if (one == SplitOutcome::Done)
            onDone(pairs[i].split);
        else if (outcome == SplitOutcome::Done)
            outcome = one;
    }
    if (lastNumber != 0)
        NoteNumberTaken(m_engine.m_company, lastNumber);
    return outcome;
}

} // namespace split
