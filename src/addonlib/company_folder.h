#pragma once

#include <QString>

#include <optional>

namespace addonlib {

// The add-on's own folder of a company, beside its data: what must be the same for everyone who opens the company
// (the split number, the locks of company-wide work, the split journal, the checkpoint of the postings) is kept
// there, so every user and computer that shares the company data finds it. The accounts data itself is never
// extended. Everything in it is made with the company data folder's group and permissions, so whoever may post to
// the company may also take a split number.
QString CompanyFolderPath(const QString& dataPath);
// A data path that names a company on a server (tryton://HOST:PORT/DATABASE) rather than a folder.
bool IsServerAddress(const QString& dataPath);

// Makes the folder when it is missing (and flushes its parent, so it outlives a power cut). False when it cannot be
// made or written, with a text for the user that names the path.
bool EnsureCompanyFolder(const QString& dataPath, QString* error = nullptr);

// Opens (creating when missing) a file of the folder with the folder's group and permissions; -1 with errno set
// otherwise. The descriptor is not inherited by programs started from this one.
int OpenCompanyFile(const QString& path, int flags);

// Where the company data folder lets its group write, files this process makes from now on let the group write too:
// the files SQLite makes beside the company data and the journal (its log and shared memory) are made by whichever
// user opens them first, and one that another user of the company could not write would stop that user's work, or
// worse, let that user's program map memory that the next opener cuts short.
void ShareNewFilesWithCompanyGroup(const QString& dataPath);

// Flushes a folder's entries (after a rename into it) to the disk. False when it could not be flushed.
bool SyncFolder(const QString& folder);

// Replaces a file of the folder with the text, atomically: written beside it, flushed, renamed into place and the
// folder flushed, so that after a power cut the file holds the old text or the new one. False with a text naming
// the file when it could not.
bool ReplaceCompanyFile(const QString& path, const QByteArray& content, bool durable, QString* error);

// The last split number the company handed out, as the folder keeps it; empty when it keeps none yet. An error text
// (naming the file) when the file is there but cannot be read or does not hold a number.
std::optional<qint32> ReadCompanySplitNumber(const QString& dataPath, QString* error);
// Stores the last split number handed out; on the disk when it returns.
bool StoreCompanySplitNumber(const QString& dataPath, qint32 number, QString* error);

// The checkpoint of the postings: every split pair whose Adjustment Out has a transaction number up to it has
// ended. Kept with the time the accounts data recorded that posting, so a checkpoint of other data (restored from
// a backup, replaced) is known as such.
struct PostingsCheckpoint
{
    qint64 tranNumber = 0;
    QString postedAt;
};
std::optional<PostingsCheckpoint> ReadPostingsCheckpoint(const QString& dataPath);
// Moves the checkpoint on; an older value after a crash only makes the next search look at more postings.
void StorePostingsCheckpoint(const QString& dataPath, const PostingsCheckpoint& checkpoint);

} // namespace addonlib
