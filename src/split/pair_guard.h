#pragma once

// What the engine's source files share to keep a split pair whole across programs and crashes: the record of a pair
// in the split journal, and how long a pair waits for another program's postings to end.

#include "accounts/split_journal.h"
#include "addonlib/company_lock.h"

#include <QString>

#include <chrono>
#include <optional>

namespace split {

// Another program holds the posting lock for one pair at a time (a few of the accounts data's busy waits at the
// most); waiting longer than this means it is stuck.
inline constexpr std::chrono::milliseconds kPostingLockWait{30000};

// The record of a pair about to be posted, as this program writes it for the user (details cut to what is posted).
accounts::JournalRecord PairRecord(qint32 splitNumber, const QString& parentCode, qint32 parentQty,
                                   const QString& outDetails, const QString& childCode, qint32 childQty,
                                   const QString& inDetails, bool deriveCost, std::optional<double> parentPrice,
                                   const QString& userName, std::optional<double> inCostPrice = std::nullopt);

// The name under which a pair whose reference the package takes is posted (accounts::PairFields::TakeReference),
// made from its record: the same for the record as the journal gives it back, and no other record's. Empty for a
// record the journal has not written.
QString PairKey(const accounts::JournalRecord& record);

// The text a message about a posting lock that could not be taken gives as its reason: who kept it, or why its file
// could not be used.
QString PostingLockedText(const addonlib::CompanyLock& lock);

} // namespace split
