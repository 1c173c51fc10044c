#include "split/recovery_journals.h"

#include "split/fault_text.h"

#include "accounts/accounts_error.h"
#include "addonlib/company_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace split::recovery {

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A journal that cannot be read is put aside, so that the next pair can be recorded in a new one.
void PutAside(const QString& file)
{
    const QString aside = file + u".damaged"_s;
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        QFileInfo info(aside + suffix);
        if (info.isDir())
            QDir(aside + suffix).removeRecursively();
        else if (info.exists())
            QFile::remove(aside + suffix);
        ::rename(QFile::encodeName(file + suffix).constData(), QFile::encodeName(aside + suffix).constData());
    }
    addonlib::SyncFolder(QFileInfo(file).absolutePath());
}

} // namespace

bool Journals::anyRecord() const
{
    return std::any_of(sources.begin(), sources.end(),
                       [](const JournalSource& source) { return !source.records.empty(); });
}

Journals OpenJournals(const QString& dataPath, bool checkpointKnown, bool dryRun, bool act)
{
    Journals journals;
    const QString ownFile = accounts::SplitJournal::FilePath(dataPath);
    const bool mend = act && !dryRun;
    for (const QString& file : {ownFile, accounts::SplitJournal::LegacyFilePath(dataPath)}) {
        const bool own = file == ownFile;
        const QFileInfo info(file);
        JournalSource source;
        source.file = file;
        if (!info.exists()) {
            // Missing before any pair was looked for is a company never split in this way; missing after that,
            // someone removed it.
            if (own && checkpointKnown) {
                journals.problems << QCoreApplication::translate(
                                         "split",
                                         "The split journal \"%1\" is missing, so the postings alone were searched for "
                                         "interrupted splits.")
                                         .arg(Native(file));
            }
            continue;
        }
        // A journal just made keeps its first writes in its log until they are copied into it.
        const QFileInfo log(file + u"-wal"_s);
        if (info.isDir()) {
            journals.problems << QCoreApplication::translate(
                                     "split",
                                     "The split journal \"%1\" is a folder, so the postings alone were searched for "
                                     "interrupted splits.%2")
                                     .arg(Native(file),
                                          mend ? QCoreApplication::translate("split", " It was put aside as \"%1\".")
                                                     .arg(Native(file + u".damaged"_s))
                                               : QString());
            if (mend && own)
                PutAside(file);
            continue;
        }
        if (info.isFile() && info.size() == 0 && (!log.exists() || log.size() == 0)) {
            journals.problems << QCoreApplication::translate(
                                     "split",
                                     "The split journal \"%1\" is empty, so the postings alone were searched for "
                                     "interrupted splits.")
                                     .arg(Native(file));
            if (mend && own)
                QFile::remove(file);
            continue;
        }
        try {
            source.journal = accounts::SplitJournal::OpenFile(
                file, dryRun ? accounts::SplitJournal::Mode::ReadOnly : accounts::SplitJournal::Mode::ExistingOnly);
            if (source.journal)
                source.records = source.journal->OpenRecords();
        } catch (const accounts::AccountsError& error) {
            // Only a journal that is no journal is put aside; one the disk or the folder will not let be read now
            // is left for when it can be.
            const bool damaged = error.kind() == accounts::AccountsError::Kind::Damaged;
            source.journal.reset();
            // A full disk is told once, by the work that needs the room: the postings are searched all the same, and
            // the journal is read again once there is room.
            if (error.kind() == accounts::AccountsError::Kind::Storage)
                continue;
            journals.problems << QCoreApplication::translate(
                                     "split",
                                     "The split journal \"%1\" could not be read (%2), so the postings alone were "
                                     "searched for interrupted splits.%3")
                                     .arg(Native(file), error.text(),
                                          mend && damaged
                                              ? QCoreApplication::translate("split", " It was put aside as \"%1\".")
                                                    .arg(Native(file + u".damaged"_s))
                                              : QString());
            source.journal.reset();
            if (mend && damaged)
                PutAside(file);
            continue;
        } catch (...) {
            journals.problems << QCoreApplication::translate(
                                     "split",
                                     "The split journal \"%1\" could not be read (%2), so the postings alone were "
                                     "searched for interrupted splits.")
                                     .arg(Native(file), CurrentFaultText());
            source.journal.reset();
            continue;
        }
        source.used.assign(source.records.size(), false);
        journals.sources.push_back(std::move(source));
    }
    return journals;
}

} // namespace split::recovery
