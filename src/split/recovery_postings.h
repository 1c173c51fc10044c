#pragma once

// What the recovery reads back from the accounts data: the split postings since the last checkpoint, grouped into
// their pairs, and the record of a half pair worked out from its Adjustment Out alone.

#include "split/split_history.h"

#include "accounts/object_model.h"
#include "accounts/split_journal.h"
#include "addonlib/company_context.h"
#include "addonlib/company_folder.h"

#include <QString>

#include <optional>
#include <vector>

namespace split::recovery {

// The newest posting of the pair that is exactly the one its record describes, after afterTran. Postings are told
// apart by their transaction numbers alone: a computer clock set back says nothing about which came first.
std::optional<qint64> FindPosting(accounts::StockTran& tran, const accounts::JournalRecord& record, const QString& code,
                                  quint8 type, qint32 quantity, const QString& details, qint64 afterTran, bool newest);

// A split posting read back from the accounts data, with when the package recorded it.
struct ScannedPosting
{
    PairPosting posting;
    QString postedAt;
};

// A pair as its postings after the checkpoint show it.
struct ScannedPair
{
    ScannedPosting out;
    bool child = false;
    bool reversed = false;
    bool ended() const { return child || reversed; }
};

struct PostingsScan
{
    std::vector<ScannedPosting> postings; // the split postings after the checkpoint, oldest first
    std::vector<ScannedPair> pairs;       // their pairs, oldest first
    std::optional<addonlib::PostingsCheckpoint> newest;
    bool fromCheckpoint = false; // the reading stopped at the checkpoint (else it read every posting)
};

// Reads the postings back from the newest to the checkpoint: only those posted since it can belong to a pair that has
// not ended. A checkpoint that names a posting the data does not hold as it was (other data, restored from a backup)
// counts for nothing, and every posting is read.
PostingsScan ScanPostings(accounts::StockTran& tran, const std::optional<addonlib::PostingsCheckpoint>& from);

// The record's Adjustment Out is this posting.
bool SameOut(const accounts::JournalRecord& record, const PairPosting& out);

// What finishing a half pair found without its record posts, from its Adjustment Out: the child and its quantity are
// in the details ("Split to create 24 EACH"), the cost follows the company's cost rule from the price the parent went
// out at; an undo brings back the pair it names at the price that pair went out at. A child that cannot be told
// leaves the reversal, which loses nothing.
accounts::JournalRecord RecordFromPostings(accounts::WorkSpace& workSpace, const PairPosting& out,
                                           const addonlib::CompanyContext& company, QString& unknownChild);

} // namespace split::recovery
