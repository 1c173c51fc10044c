#pragma once

// What the postings of split pairs must leave in company data, whatever stopped the programs that made them.

#include <QString>
#include <QStringList>

#include <map>

namespace testing_support {

struct LedgerCheck
{
    int pairs = 0;            // Adjustment Outs
    int halfPairs = 0;        // an Adjustment Out with neither its Adjustment In nor its reversal after it
    int sharedReferences = 0; // references that more than one pair carries
    int strayPostings = 0;    // an Adjustment In without an Adjustment Out before it under its reference
    int levelMismatches = 0;  // records whose level is not their opening level plus their postings
    QStringList problems;     // one line per fault, for a test's failure message

    bool sound() const { return halfPairs == 0 && sharedReferences == 0 && strayPostings == 0 && levelMismatches == 0; }
};

// Checks the postings of the company against its levels before the first split (Levels() then). The postings are
// taken as one round of references: a company with more than 999 pairs reuses references, and they count as shared.
LedgerCheck CheckLedger(const QString& folder, const std::map<QString, double>& openingLevels);

} // namespace testing_support
