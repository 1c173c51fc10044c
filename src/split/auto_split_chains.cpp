/*
 * Climbs from a short row to the rows that can refill its parent, one level per pass, and posts
 * nothing itself. FeederIndex gives the row that makes the current product, DecideCodes judges it
 * against the stock the level below asks for, and what that row needs of its own parent becomes
 * the next target. A loop or the depth bound ends the climb but keeps the steps found; only an
 * overflowing figure is returned as a problem.
 */
#include "split/auto_split_chains.h"

#include "addonlib/text_services.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace split::autosplit {

// Steps are appended to chain without clearing it, and those pushed before an overflow stay in it.
std::optional<QString> WalkChain(const catalogue::RowCodes& codes, const RowDecision& decision,
                                 const catalogue::ProductRowTable& rows, FeederIndex& feeders, LevelSource& levels,
                                 const Aim& rowAim, ChainNotes& notes, std::vector<ChainStep>& chain)
{
    // The products on the chain, from the row's child up.
    std::array<QString, kChainDepth + 2> path{codes.child, codes.parent};
    // Two codes plus one for each of eight levels fill the ten places; the depth test breaks at
    // level nine, before an eleventh is written.
    std::size_t onPath = 2;
    qint64 need = decision.parentNeeded;
    for (qint32 level = 1;; ++level) {
        const QString& product = path[onPath - 1];
        const qint32 feeder = feeders.feederOf(product);
        if (feeder == 0)
            break;
        const std::optional<catalogue::RowCodeViews> views = rows.codes(feeder);
        if (!views)
            break;
        const QString feederParent =
            QString::fromUtf8(views->parent.data(), static_cast<qsizetype>(views->parent.size()));
        if (level > kChainDepth) {
            if (!notes.depthSaid) {
                notes.depthSaid = true;
                notes.text << QCoreApplication::translate(
                                  "split",
                                  "Split through chains goes up at most %1 levels, and the chain above %2 is longer: "
                                  "%3 was not split from %4 or anything above it.")
                                  .arg(QString::number(kChainDepth), codes.child, product, feederParent);
            }
            break;
        }
        const auto first = path.begin();
        const auto last = path.begin() + static_cast<std::ptrdiff_t>(onPath);
        const auto repeated = std::find_if(
            first, last, [&](const QString& known) { return addonlib::IsSameStockCode(known, feederParent); });
        if (repeated != last) {
            // From the product met again down the chain to it again, as the split texts run.
            QStringList loop{feederParent};
            // With path A, B and B made from A, this gives A, B, A.
            for (auto p = last; p != repeated;)
                loop << *--p;
            QStringList members = loop.mid(1);
            for (QString& member : members)
                member = member.toUpper();
            // Sorted upper-case codes give one key wherever the loop is entered: A, B, A and B, A,
            // B both become "A B".
            members.sort();
            if (notes.loops.insert(members.join(u' ').toStdString()).second) {
                notes.text << QCoreApplication::translate(
                                  "split",
                                  "The split texts of %1 go round in a loop (%2), so Split through chains went no "
                                  "further up that chain than %3. Change one of those split texts so that the chain "
                                  "has a top.")
                                  .arg(QStringList(loop.mid(1)).join(u", "_s), loop.join(u" \u2192 "_s), product);
            }
            break;
        }
        const catalogue::RowCodes feederCodes{
            feederParent, QString::fromUtf8(views->child.data(), static_cast<qsizetype>(views->child.size()))};
        const Aim stepAim{rowAim.useFreeStock, rowAim.useReorderLevel, need};
        // With need 10, stock 4 and factor 4, the shortfall of 6 takes 2 parents, so parentNeeded
        // is 2.
        RowDecision step = DecideCodes(rows.text(feeder, catalogue::Column::Factor), rows.factor(feeder), feederCodes,
                                       levels, stepAim);
        if (step.verdict == RowDecision::Verdict::Overflow)
            return step.problem;
        // Also ends here when the product has no stock record or the factor is not above 0.
        if (!step.childShort)
            break;
        // A parent without a record cannot be topped up, so the climb ends, though this step is
        // still kept.
        const bool enough = !step.parentFound || step.parentStock >= step.parentNeeded;
        const qint64 parentNeeded = step.parentNeeded;
        chain.push_back({feeder, need, level, std::move(step)});
        if (enough)
            break;
        need = parentNeeded;
        path[onPath++] = feederParent;
    }
    return std::nullopt;
}

} // namespace split::autosplit
