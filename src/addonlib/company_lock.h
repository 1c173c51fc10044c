#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace addonlib {

struct CompanyContext;

// The user's own folder of the add-on's files per company, beside the settings: the lock of the user's product cache,
// and the split journal of earlier versions (which kept it per user). Created when missing.
QString CompanyFilesFolder();

// A lock on one kind of work for one company, honoured by every process of the add-on on every computer that opens
// the company. It is the operating system's lock on a file in the company's own folder (CompanyFolderPath; the
// cache's in CompanyFilesFolder(), as the cache is the user's): it goes with the process that holds it, so a program
// that is killed leaves no lock behind, and taking it writes nothing to the disk. Two locks of the same kind exclude
// each other whether they are held by two processes or by two objects of one process.
//
// The holder writes who it is into the file (program, user, process, host, since when), so a program that waits in
// vain can say who is in the way.
class CompanyLock
{
public:
    enum class Kind {
        SplitNumber, // reading, incrementing and storing the split sequence number (option 6)
        Posting,     // the postings of one split pair, from its number to its last posting
        AutoSplit,   // one Auto Split run
        Cache        // replacing the product cache file together with its stored count (option 5)
    };

    struct Holder
    {
        QString program;
        QString user;
        qint64 pid = 0;
        QString host;
        QDateTime since;
    };

    // The company's lock of the kind, held as the company's user.
    CompanyLock(const CompanyContext& company, Kind kind);
    // The lock of the data path, held as the user named (or, without one, the operating system's user).
    CompanyLock(const QString& dataPath, Kind kind, const QString& userName = {});
    ~CompanyLock();
    CompanyLock(const CompanyLock&) = delete;
    CompanyLock& operator=(const CompanyLock&) = delete;

    // Waits up to the timeout for the lock; true when held. False when another holder kept it that long, or when the
    // lock file cannot be used; errorText() then says which, naming the holder or the file.
    bool lock(std::chrono::milliseconds timeout);
    void unlock();
    bool isLocked() const { return m_held; }

    // True while another program waits for this lock (posting locks only): a holder that takes the lock again and
    // again, like Auto Split between its pairs, lets the waiter go first.
    bool othersWaiting() const;

    // Who holds the lock now, as its holder wrote it; empty when nobody does or it cannot be read.
    std::optional<Holder> holder() const;
    // "stocksplit-cli (user MANAGER, process 4711 on host office-pc, since 14:02:17)".
    static QString HolderText(const Holder& holder);

    const QString& errorText() const { return m_error; }
    // After a lock that failed: true when another holder kept it, false when the lock file could not be used.
    bool heldElsewhere() const { return m_heldElsewhere; }
    const QString& filePath() const { return m_path; }

    // The user a lock records: the accounts user name given, or the operating system's user without one.
    static QString HolderUser(const QString& userName);

private:
    bool openFile();
    void closeFile();
    // Takes the lock on the open file without waiting; false when another holds it, with the error text set when the
    // file could not be locked at all.
    bool lockFile();
    bool fileIsTheNamedOne() const;
    bool tryOnce();
    void writeHolder();

    QString m_dataPath; // of a lock kept with the company; empty for a lock of the user's own files
    QString m_path;
    QString m_queuePath;
    Kind m_kind;
    QString m_user;
    int m_fd = -1;              // the lock file, kept open from the first lock to the end of the object
    bool m_held = false;        // the lock is held on m_fd
    mutable int m_queueFd = -1; // the queue file othersWaiting looks at, kept open likewise
    QByteArray m_holderLines;   // what writeHolder writes before the time, made once
    QByteArray m_holderText;    // the whole text it wrote last, and the second of its time
    qint64 m_holderSecond = 0;
    QString m_error;
    bool m_heldElsewhere = false;
};

} // namespace addonlib
