#include "split/split_engine.h"

#include "split/split_texts.h"

#include "addonlib/addon_state.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"

namespace split {

SplitEngine::SplitEngine(addonlib::Reporter& reporter)
    : m_reporter(reporter)
{}

qint32 SplitEngine::TakeNextSplitNumber()
{
    QString& stored = addonlib::Lib().OptionValues[6];
    // The stock split CLI may have taken numbers on this company since the options were loaded; continuing from the
    // stored number keeps every pair's reference its own.
    stored = addonlib::ReadStoredOptionValue(6, stored);
    const std::optional<qint32> last = addonlib::TextToInt32(stored);
    qint64 next = last ? static_cast<qint64>(*last) + 1 : 1;
    // References carry three digits: beyond 999 the numbering starts again, and a stored value below 0 (never
    // written by the program) would otherwise give a reference with a minus sign inside it.
    if (next > 999 || next < 1)
        next = 1;
    m_splitNumber = static_cast<qint32>(next);
    stored = QString::number(m_splitNumber);
    // Saved before the pair is posted, so a crash part-way never hands the same number to the next split.
    addonlib::SaveOptionValues();
    return m_splitNumber;
}

void SplitEngine::reportFailure(const QString& text)
{
    m_reporter.setWaitCursor(false);
    m_reporter.message(texts::ErrorTitle(), text, addonlib::MessageIcon::Critical, addonlib::MessageButtons::Ok);
}

} // namespace split
