// The texts of Auto Split that its callers show: the confirmation box and the counts of a run and of a dry run.

#include "split/split_engine.h"
#include "split/split_texts.h"

#include "addonlib/number_text.h"
#include "addonlib/option_values.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace split {

QString AutoSplitDryRunCountText(qint64 count)
{
    return addonlib::NumberText(count) + (count == 1 ? u" Product would be split"_s : u" Products would be split"_s);
}

QString AutoSplitConfirmationTitle()
{
    return u"Auto Split"_s;
}

QString AutoSplitConfirmationText(const addonlib::OptionArray& options)
{
    const bool freeStock = addonlib::IsSet(options[addonlib::Option::UseFreeStock]);
    const bool reorderLevel = addonlib::IsSet(options[addonlib::Option::UseReorderLevel]);
    const QString a = reorderLevel ? QString() : u"negative "_s;
    const QString b = freeStock ? u"free "_s : QString();
    const QString c = reorderLevel ? u"less than their reorder level "_s : QString();
    const QString d = reorderLevel ? u"their reorder level or higher."_s : u"zero or a positive amount."_s;
    const QStringList lines{
        u"Are you sure that you want to run the Auto Split routine ?"_s,
        QString(),
        QString(u"This routine will find all products that have a "_s + a + b + u"stock level"_s),
        QString(c + u"and attempt to split enough parent stock to"_s),
        QString(u"bring their "_s + b + u"stock levels back up to "_s + d),
    };
    if (addonlib::IsSet(options[addonlib::Option::SplitThroughChains]))
        return QStringList(lines + QStringList{u"Parents that are short are first split from their own parents."_s})
            .join(texts::NewLine());
    return lines.join(texts::NewLine());
}

QString AutoSplitCountText(qint64 count)
{
    return addonlib::NumberText(count) + (count == 1 ? u" Product was split"_s : u" Products were split"_s);
}

QString AutoSplitStatusText(qint64 count, const std::vector<QString>& passedOver, bool dryRun)
{
    const QString counted = dryRun ? AutoSplitDryRunCountText(count) : AutoSplitCountText(count);
    if (passedOver.empty())
        return counted;
    // A status bar has room for a few names; the rest are counted.
    constexpr std::size_t kNamed = 3;
    QStringList names;
    for (std::size_t i = 0; i < std::min(kNamed, passedOver.size()); ++i)
        names << passedOver[i];
    QString named = names.join(u", "_s);
    if (passedOver.size() > kNamed)
        named += u" and %1 more"_s.arg(passedOver.size() - kNamed);
    return counted + u"; passed over (no whole quantity in stock splits into whole units): "_s + named;
}

} // namespace split
