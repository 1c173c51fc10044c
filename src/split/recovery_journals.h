#pragma once

// The split journals the recovery reads the company's pair records from, as they stand on the disk.

#include "accounts/split_journal.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace split::recovery {

// The split journals that may hold records of the company's pairs: its own, and the one earlier versions kept for
// this user. What is wrong with them is told, and the postings are searched all the same.
struct JournalSource
{
    QString file;
    std::unique_ptr<accounts::SplitJournal> journal;
    std::vector<accounts::JournalRecord> records;
    std::vector<bool> used;
};

struct Journals
{
    std::vector<JournalSource> sources;
    QStringList problems; // what is wrong with them, one sentence each
    bool anyRecord() const;
};

// Opens the company's journals and reads their open records. What is wrong with them is said in problems; with act
// (and not dryRun) it is also mended: a journal that is no journal is put aside, an empty one removed. checkpointKnown:
// a search of the postings has been made before, so a journal missing now was removed.
Journals OpenJournals(const QString& dataPath, bool checkpointKnown, bool dryRun, bool act);

} // namespace split::recovery
