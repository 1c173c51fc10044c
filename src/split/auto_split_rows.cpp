#include "split/auto_split_rows.h"

#include "split/split_texts.h"

#include "addonlib/number_text.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace split::autosplit {

namespace {

RowDecision Overflow(const QString& problem)
{
    return {RowDecision::Verdict::Overflow, {}, texts::WithReason(texts::AutoSplitStopped(), problem)};
}

QString LevelTooLarge(const QString& code)
{
    return QCoreApplication::translate(
               "split",
               "The stock figures of %1 do not fit a whole number from -2147483648 to 2147483647, so Auto Split cannot "
               "work out its split. Nothing was posted for it and the products after it were not examined.")
        .arg(code);
}

// The parent units needed to bring a shortfall up: the shortfall divided by the factor, rounded up. Worked in whole
// numbers; the floating form (shortfall / factor + 0.99999999999999, whole part) rounds an exact multiple of 128 or
// more units up by one more parent, because the constant is lost in the last bits of the sum.
qint64 ParentUnitsNeeded(qint64 shortfall, qint64 factor)
{
    return (shortfall + factor - 1) / factor;
}

// A factor as the fraction it is, in lowest terms: units of the child for every `per` units of the parent. A whole
// factor has per 1. Only a whole number of these blocks gives a whole number of both products, so the child
// quantity posted is always exactly factor x parent quantity.
struct ExactFactor
{
    qint64 units = 0;
    qint64 per = 1;
};

// The decimal text of a factor that is not whole, as the fraction it writes (1.5 is 3 per 2, 0.25 is 1 per 4);
// empty when the text is not plain decimal digits that give the value read (an exponent, too many digits).
std::optional<ExactFactor> FractionOf(const QString& text, double value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && t[i] == u'+')
        ++i;
    qint64 numerator = 0;
    qint64 denominator = 1;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        if (++digits > 18)
            return std::nullopt;
        numerator = numerator * 10 + (c.unicode() - u'0');
        if (point)
            denominator *= 10;
    }
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E'))
        return std::nullopt;
    if (numerator <= 0)
        return std::nullopt;
    const qint64 common = std::gcd(numerator, denominator);
    const ExactFactor factor{numerator / common, denominator / common};
    const double written = static_cast<double>(factor.units) / static_cast<double>(factor.per);
    if (std::abs(written - value) > std::abs(value) * 1e-12)
        return std::nullopt;
    return factor;
}

// Empty when a figure does not fit a whole quantity.
std::optional<ChildFigures> FiguresOf(const StockLevels& child, bool useFreeStock, bool useReorderLevel)
{
    // Each figure is rounded on its own before the subtraction, as a whole quantity.
    const std::optional<qint32> inStock = addonlib::RoundToInt32(child.inStock);
    const std::optional<qint32> allocated = addonlib::RoundToInt32(useFreeStock ? child.allocated : 0.0);
    const std::optional<qint32> reorderLevel = addonlib::RoundToInt32(useReorderLevel ? child.reorderLevel : 0.0);
    if (!inStock || !allocated || !reorderLevel)
        return std::nullopt;
    const qint64 stock = static_cast<qint64>(*inStock) - *allocated;
    const qint64 level = stock - *reorderLevel;
    if (!FitsQuantity(level))
        return std::nullopt;
    return ChildFigures{stock, level};
}

std::optional<ChildFigures> FiguresOf(const StockLevels& child, const Aim& aim)
{
    if (!aim.target)
        return FiguresOf(child, aim.useFreeStock, aim.useReorderLevel);
    const std::optional<qint32> inStock = addonlib::RoundToInt32(child.inStock);
    if (!inStock)
        return std::nullopt;
    return ChildFigures{*inStock, *inStock - *aim.target};
}

} // namespace

FirstLook LookFirst(const catalogue::ProductRowTable& rows, qint32 row, LevelFields& fields, bool useFreeStock,
                    bool useReorderLevel)
{
    const std::optional<catalogue::RowCodeViews> codes = rows.codes(row);
    if (!codes || IsSameStockCodeUtf8(codes->parent, codes->child))
        return {true, {}, {}};
    if (!fields.find(codes->child))
        return {true, {}, {}}; // no child record: its level counts as 0, which is not short
    const StockLevels levels = fields.levels();
    const std::optional<ChildFigures> figures = FiguresOf(levels, useFreeStock, useReorderLevel);
    if (figures && figures->level >= 0)
        return {true, {}, {}};
    return {false, QString::fromUtf8(codes->child.data(), static_cast<qsizetype>(codes->child.size())), levels};
}

namespace {

// A factor as the run works with it: the fraction it is (none when no fraction can be made of it), or why it cannot
// be worked with at all.
struct FactorRead
{
    std::optional<ExactFactor> factor;
    std::optional<QString> overflow;
};

FactorRead ReadFactor(const QString& factorText, double factorValue, const catalogue::RowCodes& codes)
{
    // A whole factor is worked as it always was; one that is not whole as the fraction it writes.
    if (std::nearbyint(factorValue) != factorValue)
        return {FractionOf(factorText, factorValue), std::nullopt};
    const std::optional<qint32> whole = addonlib::RoundToInt32(factorValue);
    if (!whole) {
        return {std::nullopt,
                QCoreApplication::translate(
                    "split",
                    "The split factor %1 of %2 is larger than the largest quantity that can be posted (2147483647), so "
                    "%3 cannot be topped up from it. Nothing was posted for it and the products after it were not "
                    "examined.")
                    .arg(factorText, codes.parent, codes.child)};
    }
    return {ExactFactor{*whole, 1}, std::nullopt};
}

} // namespace

RowDecision DecideCodes(const QString& factorText, double factorValue, const catalogue::RowCodes& codes,
                        LevelSource& levels, const Aim& aim)
{
    // A row that splits into itself cannot be split.
    if (addonlib::IsSameStockCode(codes.parent, codes.child))
        return {};
    const QString& childCode = codes.child;
    const QString& parentCode = codes.parent;

    ChildFigures figures;
    if (const std::optional<StockLevels> child = levels.Read(childCode)) {
        const std::optional<ChildFigures> read = FiguresOf(*child, aim);
        if (!read)
            return Overflow(LevelTooLarge(childCode));
        figures = *read;
    } else if (aim.target) {
        return {}; // a parent further down that the data does not hold cannot take what a chain would bring it
    }
    const qint64 childLevel = figures.level;
    const qint64 childStock = figures.stock;

    if (childLevel >= 0 || !(factorValue > 0))
        return {};
    const FactorRead read = ReadFactor(factorText, factorValue, codes);
    if (read.overflow)
        return Overflow(*read.overflow);
    const std::optional<ExactFactor>& factor = read.factor;

    RowDecision decision;
    decision.childShort = true;
    if (const std::optional<StockLevels> parent = levels.Read(parentCode)) {
        const std::optional<qint32> rounded = addonlib::RoundToInt32(parent->inStock);
        if (!rounded)
            return Overflow(LevelTooLarge(parentCode));
        decision.parentStock = *rounded;
        decision.parentFound = true;
    }
    const qint64 parentStock = decision.parentStock;
    if (!factor) {
        // A factor no fraction can be made of gives no quantity that is sure to be whole.
        if (parentStock >= 1)
            decision.verdict = RowDecision::Verdict::NoWholeQuantity;
        decision.parentNeeded = parentStock; // nothing a chain brings would help
        return decision;
    }

    // Whole blocks of `per` parents, each making `units` children: as many as cover the shortfall, as many as the
    // parent's stock holds at most.
    const qint64 blocksNeeded = ParentUnitsNeeded(-childLevel, factor->units);
    decision.parentNeeded = blocksNeeded > std::numeric_limits<qint64>::max() / factor->per
                                ? std::numeric_limits<qint64>::max()
                                : blocksNeeded * factor->per;
    const qint64 blocksHeld = parentStock < 1 ? 0 : parentStock / factor->per;
    const qint64 blocks = std::min(blocksNeeded, blocksHeld);
    if (parentStock < 1)
        return decision;
    if (blocks == 0) {
        decision.verdict = RowDecision::Verdict::NoWholeQuantity;
        return decision;
    }
    const qint64 parentQty = blocks * factor->per;
    if (blocks > kLargestQuantity / factor->units) {
        return Overflow(
            QCoreApplication::translate(
                "split", "Splitting %1 of %2 would create %3 of %4, more than the largest quantity that can be posted "
                         "(2147483647). Nothing was posted for it and the products after it were not examined.")
                .arg(addonlib::NumberText(parentQty), parentCode,
                     blocks <= std::numeric_limits<qint64>::max() / factor->units
                         ? addonlib::NumberText(blocks * factor->units)
                         : addonlib::NumberText(static_cast<double>(blocks) * static_cast<double>(factor->units)),
                     childCode));
    }
    const qint64 childQty = blocks * factor->units;
    decision.verdict = RowDecision::Verdict::Split;
    decision.split = PlanRow(parentCode, static_cast<qint32>(parentQty), childCode, static_cast<qint32>(childQty),
                             childStock, childStock + childQty);
    decision.split.childAim = childStock - childLevel;
    return decision;
}

RowDecision DecideRow(const catalogue::ProductRowTable& rows, qint32 row, LevelSource& levels, const Aim& aim)
{
    // The codes the row was built from; a row that does not hold them cannot be split.
    const std::optional<catalogue::RowCodes> codes = rows.codesText(row);
    if (!codes)
        return {};
    return DecideCodes(rows.text(row, catalogue::Column::Factor), rows.factor(row), *codes, levels, aim);
}

} // namespace split::autosplit
