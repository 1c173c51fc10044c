// The texts of Auto Split that its callers show: the confirmation box and the counts of a run and of a dry run.

#include "split/split_engine.h"
#include "split/split_texts.h"

#include "addonlib/number_text.h"
#include "addonlib/option_values.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace split {

// Only a count of exactly 1 takes the singular text, so zero reads as a plural. Each form is a
// whole sentence of its own, which lets a translation word the two independently.
QString AutoSplitDryRunCountText(qint64 count)
{
    const QString n = addonlib::NumberText(count);
    return count == 1 ? QCoreApplication::translate("split", "%1 Product would be split").arg(n)
                      : QCoreApplication::translate("split", "%1 Products would be split").arg(n);
}

QString AutoSplitConfirmationTitle()
{
    return QCoreApplication::translate("split", "Auto Split");
}

// Builds the question, a blank line, the rule picked by the two options and, with
// SplitThroughChains set, one more line about chains. AutoSplitPreviewWindow::RuleText drops the
// first two lines by position, so the question has to stay a single line followed by the blank
// one.
QString AutoSplitConfirmationText(const addonlib::OptionArray& options)
{
    const bool freeStock = addonlib::IsSet(options[addonlib::Option::UseFreeStock]);
    const bool reorderLevel = addonlib::IsSet(options[addonlib::Option::UseReorderLevel]);
    // The rule of the run in three lines, one text for each set of the two options, so that a translation words
    // each as a whole; indexed by the re-order option, then the free stock option.
    static const char* const rules[2][2] = {
        {QT_TRANSLATE_NOOP("split", "This routine will find all products that have a negative stock level\n"
                                    "and attempt to split enough parent stock to\n"
                                    "bring their stock levels back up to zero or a positive amount."),
         QT_TRANSLATE_NOOP("split", "This routine will find all products that have a negative free stock level\n"
                                    "and attempt to split enough parent stock to\n"
                                    "bring their free stock levels back up to zero or a positive amount.")},
        {QT_TRANSLATE_NOOP("split", "This routine will find all products that have a stock level\n"
                                    "less than their reorder level and attempt to split enough parent stock to\n"
                                    "bring their stock levels back up to their reorder level or higher."),
         QT_TRANSLATE_NOOP("split", "This routine will find all products that have a free stock level\n"
                                    "less than their reorder level and attempt to split enough parent stock to\n"
                                    "bring their free stock levels back up to their reorder level or higher.")},
    };
    QStringList lines{
        QCoreApplication::translate("split", "Are you sure that you want to run the Auto Split routine ?"), QString()};
    // The rule is translated whole and only then cut at its line feeds, so that the join below
    // puts the same line break between all lines. With the re-order option set and free stock off,
    // rules[1][0] is taken.
    lines << QCoreApplication::translate("split", rules[reorderLevel ? 1 : 0][freeStock ? 1 : 0]).split(u'\n');
    if (addonlib::IsSet(options[addonlib::Option::SplitThroughChains]))
        lines << QCoreApplication::translate("split", "Parents that are short are first split from their own parents.");
    return lines.join(texts::NewLine());
}

QString AutoSplitCountText(qint64 count)
{
    const QString n = addonlib::NumberText(count);
    return count == 1 ? QCoreApplication::translate("split", "%1 Product was split").arg(n)
                      : QCoreApplication::translate("split", "%1 Products were split").arg(n);
}

// Puts the count first and the passed over products behind it. Five names A to E give the named
// part "A, B, C and 2 more"; two names give just "A, B".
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
    // The size is unsigned, so the subtraction is made only after this test has shown it to be
    // above kNamed. With three names or fewer the joined list stands as it is.
    if (passedOver.size() > kNamed)
        named = QCoreApplication::translate("split", "%1 and %2 more")
                    .arg(named, QString::number(passedOver.size() - kNamed));
    // Both values go into one arg call, so a percent sign followed by a digit inside a product
    // name is not taken for a place marker.
    return QCoreApplication::translate("split",
                                       "%1; passed over (no whole quantity in stock splits into whole units): %2")
        .arg(counted, named);
}

} // namespace split
