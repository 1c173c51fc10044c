#include "options/option_defaults.h"

#include "addonlib/addon_state.h"
#include "addonlib/settings.h"

namespace options {

bool ApplyFirstUseDefaults()
{
    addonlib::OptionArray& o = addonlib::Lib().OptionValues;
    bool changed = false;
    if (o[1].isEmpty()) {
        o[1] = QStringLiteral("CUSTOM_1");
        o[2] = QStringLiteral("Y");
        o[3] = QStringLiteral("Y");
        o[4] = QStringLiteral("3");
        o[7] = QStringLiteral("Y");
        o[9] = QStringLiteral("N");
        o[10] = QStringLiteral("N");
        addonlib::SaveOptionValues(QString());
        changed = true;
    }
    if (o[9].isEmpty()) {
        o[9] = QStringLiteral("N");
        o[10] = QStringLiteral("N");
        addonlib::SaveOptionValues(QString());
        changed = true;
    }
    return changed;
}

} // namespace options
