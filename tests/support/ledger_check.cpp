/*
 * Checks a company's postings in two passes and turns each fault into a count and a line of text.
 * The first pass groups the postings by reference and matches Outs with Ins; the second adds them
 * to the opening levels and compares the sums with the stock records. Postings and levels are read
 * separately, so no process may still be posting meanwhile.
 */
#include "support/ledger_check.h"

#include "support/company_fixture.h"

#include <cmath>
#include <vector>

namespace testing_support {

LedgerCheck CheckLedger(const QString& folder, const std::map<QString, double>& openingLevels)
{
    LedgerCheck check;
    const std::vector<TranRow> postings = Transactions(folder);

    // Each reference's postings in posting order: an Adjustment Out, then one Adjustment In (the child's, or the
    // reversal of the Out).
    std::map<QString, std::vector<const TranRow*>> byReference;
    // The map holds pointers into postings, which stays unchanged until the function returns.
    for (const TranRow& row : postings)
        byReference[row.reference].push_back(&row);
    for (const auto& [reference, rows] : byReference) {
        int outs = 0;
        const TranRow* open = nullptr;
        for (const TranRow* row : rows) {
            // Type 2 opens a pair and any other type closes it. Out, Out, In under one reference
            // gives 2 pairs, 1 half pair (the first Out) and 1 shared reference.
            if (row->type == 2) {
                ++outs;
                ++check.pairs;
                if (open) {
                    ++check.halfPairs;
                    check.problems << QStringLiteral("%1: the Adjustment Out of %2 (posting %3) has no Adjustment In")
                                          .arg(reference, open->stockCode)
                                          .arg(open->tranNumber);
                }
                open = row;
            } else if (open) {
                open = nullptr;
            } else {
                ++check.strayPostings;
                check.problems << QStringLiteral("%1: the Adjustment In of %2 (posting %3) follows no Adjustment Out")
                                      .arg(reference, row->stockCode)
                                      .arg(row->tranNumber);
            }
        }
        if (open) {
            ++check.halfPairs;
            check.problems << QStringLiteral("%1: the Adjustment Out of %2 (posting %3) has no Adjustment In")
                                  .arg(reference, open->stockCode)
                                  .arg(open->tranNumber);
        }
        if (outs > 1) {
            ++check.sharedReferences;
            check.problems << QStringLiteral("%1 is carried by %2 pairs").arg(reference).arg(outs);
        }
    }

    std::map<QString, double> expected = openingLevels;
    // Type 1 adds and any other type subtracts: a parent at 50 with an Out of 3 is expected at 47.
    // A code missing from the opening levels starts at 0, and the opening keys must be in upper
    // case to match.
    for (const TranRow& row : postings)
        expected[row.stockCode.toUpper()] += row.type == 1 ? row.quantity : -row.quantity;
    const std::map<QString, double> levels = Levels(folder);
    for (const auto& [code, level] : expected) {
        const auto found = levels.find(code);
        const double actual = found == levels.end() ? std::nan("") : found->second;
        // A missing record gives NaN, for which every comparison is false, so the negated test
        // reports it; a plain "greater than" would let it pass. The tolerance absorbs rounding in
        // the sums.
        if (!(std::abs(actual - level) < 1e-9)) {
            ++check.levelMismatches;
            check.problems << QStringLiteral("%1 is at %2, its postings make it %3").arg(code).arg(actual).arg(level);
        }
    }
    return check;
}

} // namespace testing_support
