/*
 * Fills in missing option values in the company's own array and saves them in the same call. An
 * empty text is what marks a value as never set.
 */
#include "options/option_defaults.h"

#include "addonlib/company_context.h"
#include "addonlib/settings.h"

namespace options {

bool ApplyFirstUseDefaults(addonlib::CompanyContext& company)
{
    addonlib::OptionArray& o = company.OptionValues;
    bool changed = false;
    // This one field stands for all seven: when it is empty, the other six are overwritten even if
    // they hold values.
    if (o[addonlib::Option::SplitInfoField].isEmpty()) {
        o[addonlib::Option::SplitInfoField] = QStringLiteral("CUSTOM_1");
        o[addonlib::Option::CacheProducts] = QStringLiteral("Y");
        o[addonlib::Option::SearchDescriptions] = QStringLiteral("Y");
        o[addonlib::Option::MinimumSearchLength] = QStringLiteral("3");
        o[addonlib::Option::CalculateCost] = QStringLiteral("Y");
        o[addonlib::Option::UseFreeStock] = QStringLiteral("N");
        o[addonlib::Option::UseReorderLevel] = QStringLiteral("N");
        addonlib::SaveOptionValues(company, QString());
        changed = true;
    }
    // After the block above this is "N", so one call saves at most once.
    if (o[addonlib::Option::UseFreeStock].isEmpty()) {
        o[addonlib::Option::UseFreeStock] = QStringLiteral("N");
        o[addonlib::Option::UseReorderLevel] = QStringLiteral("N");
        addonlib::SaveOptionValues(company, QString());
        changed = true;
    }
    return changed;
}

} // namespace options
