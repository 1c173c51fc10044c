#include "addonlib/company_lock.h"

#include "addonlib/company_context.h"
#include "addonlib/company_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace addonlib {

namespace {

// How often a waiter looks again: often enough that a holder which lets go for a moment between two pairs is seen.
constexpr std::chrono::microseconds kFirstPoll{200};
constexpr std::chrono::microseconds kLongestPoll{2000};

const char* KindName(CompanyLock::Kind kind)
{
    switch (kind) {
    case CompanyLock::Kind::SplitNumber:
        return "number";
    case CompanyLock::Kind::Posting:
        return "posting";
    case CompanyLock::Kind::AutoSplit:
        return "auto-split";
    case CompanyLock::Kind::Cache:
        return "cache";
    }
    return "other";
}

QString ProgramName()
{
    if (QCoreApplication::instance() == nullptr)
        return QStringLiteral("unknown program");
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

int OpenLockFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // Never inherited: a program started while the lock is held must not keep it after this one ends.
        fd = ::open(name.constData(), flags | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int Flock(int fd, int operation)
{
    int result = -1;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One line per field: a line break or other control character in a name would make up a holder of its own.
QString WithoutControls(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return text;
}

} // namespace

QString CompanyFilesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Brevane/Stock Split/Journal");
    QDir().mkpath(folder);
    return folder;
}

CompanyLock::CompanyLock(const CompanyContext& company, Kind kind)
    : CompanyLock(company.DataPath, kind, company.UserName)
{}

CompanyLock::CompanyLock(const QString& dataPath, Kind kind, const QString& userName)
    : m_kind(kind)
    , m_user(HolderUser(userName))
{
    // The product cache is each user's own, and so is the lock of replacing it; every other lock guards work on the
    // company itself and lives with it, where every user and computer that opens the company finds the same one.
    QString stem;
    if (kind == Kind::Cache) {
        stem = CompanyFilesFolder() + u'/' + DataCodeFor(dataPath) + u'.' + QLatin1StringView(KindName(kind));
    } else {
        m_dataPath = dataPath;
        stem = CompanyFolderPath(dataPath) + u'/' + QLatin1StringView(KindName(kind));
    }
    m_path = stem + QStringLiteral(".lock");
    if (kind == Kind::Posting)
        m_queuePath = stem + QStringLiteral(".queue");
}

CompanyLock::~CompanyLock()
{
    unlock();
    closeFile();
    if (m_queueFd >= 0)
        ::close(m_queueFd);
}

QString CompanyLock::HolderUser(const QString& userName)
{
    const QString user = userName.trimmed();
    if (!user.isEmpty())
        return user;
    QString system = qEnvironmentVariable("USER");
    if (system.isEmpty())
        system = qEnvironmentVariable("USERNAME");
    return system;
}

bool CompanyLock::openFile()
{
    if (!m_dataPath.isEmpty()) {
        QString problem;
        if (EnsureCompanyFolder(m_dataPath, &problem)) {
            m_fd = OpenCompanyFile(m_path, O_RDWR | O_CREAT);
        } else {
            // Company data that may only be read can still be read under the lock of those who may change it.
            m_fd = OpenLockFile(m_path, O_RDONLY);
            if (m_fd < 0 && errno == ENOENT) {
                m_error = problem;
                return false;
            }
        }
    } else {
        m_fd = OpenLockFile(m_path, O_RDWR | O_CREAT);
    }
    if (m_fd >= 0)
        return true;
    const int error = errno;
    m_error = QCoreApplication::translate(
                  "addonlib", "The lock file \"%1\" could not be opened (%2). Check that you may write to the "
                              "folder \"%3\".")
                  .arg(QDir::toNativeSeparators(m_path), SystemError(error),
                       QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
    return false;
}

void CompanyLock::closeFile()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_held = false;
}

bool CompanyLock::lockFile()
{
    if (Flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    const int error = errno;
    if (error != EWOULDBLOCK) {
        m_error = QCoreApplication::translate("addonlib", "The lock file \"%1\" could not be locked (%2).")
                      .arg(QDir::toNativeSeparators(m_path), SystemError(error));
        closeFile();
    }
    return false;
}

bool CompanyLock::fileIsTheNamedOne() const
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return ::fstat(m_fd, &held) == 0 && ::stat(QFile::encodeName(m_path).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool CompanyLock::tryOnce()
{
    // Taken again on the file kept open from the hold before, as long as it is still the one named: a run that takes
    // the lock for every pair then asks the system for no more than the lock and the file's identity. Anything else
    // goes the whole way below.
    if (m_fd >= 0 && Flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        if (fileIsTheNamedOne()) {
            m_held = true;
            writeHolder();
            return true;
        }
        Flock(m_fd, LOCK_UN);
    }
    // Company data that is not there, or that nobody may change who has no folder of the add-on's there yet, cannot be
    // posted to, nor its numbers stored, so nothing is there to guard: the work itself then says that the company
    // cannot be opened or changed, as it does for anyone.
    // A company on a server is guarded in the user's own folder for it, which is always there to lock.
    if (!m_dataPath.isEmpty() && !IsServerAddress(m_dataPath) &&
        (!QFileInfo(m_dataPath).isDir() || (!QFileInfo::exists(CompanyFolderPath(m_dataPath)) &&
                                            ::access(QFile::encodeName(m_dataPath).constData(), W_OK | X_OK) != 0))) {
        m_held = true;
        return true;
    }
    // The file stays open between holds: a run that takes the lock for every pair opens it once.
    if (m_fd < 0 && !openFile())
        return false;
    if (!lockFile())
        return false;
    // A lock file removed or replaced while it was kept open would lock nothing that others see: the lock is taken
    // on the file that is there now.
    if (!fileIsTheNamedOne()) {
        closeFile();
        if (!openFile() || !lockFile())
            return false;
    }
    m_held = true;
    writeHolder();
    return true;
}

bool CompanyLock::lock(std::chrono::milliseconds timeout)
{
    if (isLocked())
        return true;
    m_error.clear();
    m_heldElsewhere = false;
    if (tryOnce())
        return true;
    if (!m_error.isEmpty())
        return false;

    // Shown as waiting while it polls, so a holder that takes the lock again and again makes room.
    int queueFd = -1;
    if (!m_queuePath.isEmpty()) {
        queueFd = OpenCompanyFile(m_queuePath, O_RDWR | O_CREAT);
        if (queueFd >= 0 && Flock(queueFd, LOCK_SH | LOCK_NB) != 0) {
            ::close(queueFd);
            queueFd = -1;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::chrono::microseconds pause = kFirstPoll;
    bool locked = false;
    while (!locked && m_error.isEmpty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPoll);
        locked = tryOnce();
        if (!locked && queueFd < 0 && !m_queuePath.isEmpty()) {
            queueFd = OpenCompanyFile(m_queuePath, O_RDWR | O_CREAT);
            if (queueFd >= 0 && Flock(queueFd, LOCK_SH | LOCK_NB) != 0) {
                ::close(queueFd);
                queueFd = -1;
            }
        }
    }
    if (queueFd >= 0)
        ::close(queueFd);
    if (locked)
        return true;
    if (m_error.isEmpty()) {
        m_heldElsewhere = true;
        const std::optional<Holder> by = holder();
        m_error = by ? HolderText(*by) : QCoreApplication::translate("addonlib", "another program");
    }
    return false;
}

void CompanyLock::unlock()
{
    if (!m_held)
        return;
    // What the holder wrote stays until the next one writes its own, and counts for nothing while nobody holds the
    // lock. Should the lock not let go, closing the file lets it go for certain.
    if (m_fd >= 0 && Flock(m_fd, LOCK_UN) != 0)
        closeFile();
    m_held = false;
}

bool CompanyLock::othersWaiting() const
{
    if (m_queuePath.isEmpty())
        return false;
    if (m_queueFd < 0)
        m_queueFd = OpenCompanyFile(m_queuePath, O_RDWR | O_CREAT);
    if (m_queueFd < 0)
        return false;
    // A waiter holds the queue shared while it waits; taking it alone for a moment tells whether one does.
    const bool waiting = Flock(m_queueFd, LOCK_EX | LOCK_NB) != 0;
    if (!waiting)
        Flock(m_queueFd, LOCK_UN);
    return waiting;
}

void CompanyLock::writeHolder()
{
    if (m_holderLines.isEmpty()) {
        const QStringList lines{
            QStringLiteral("program=") + ProgramName(),
            QStringLiteral("user=") + WithoutControls(m_user),
            QStringLiteral("pid=") + QString::number(QCoreApplication::applicationPid()),
            QStringLiteral("host=") + WithoutControls(QSysInfo::machineHostName()),
        };
        m_holderLines = (lines.join(u'\n') + QStringLiteral("\nsince=")).toUtf8();
    }
    // The time is shown to the second: within one second every hold writes the same text, made once.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (m_holderText.isEmpty() || now != m_holderSecond) {
        m_holderText = m_holderLines + QDateTime::fromSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODate).toLatin1() +
                       QByteArrayLiteral("\n");
        m_holderSecond = now;
    }
    const QByteArray& text = m_holderText;
    // A holder taking the lock again and again, like Auto Split for every pair, mostly finds its own text from the
    // hold before: only a file that says something else is written. Writing it every time would make the disk write
    // the file, and its times, over and over, which slows the flushes of the postings that follow. One byte more than
    // the text is read to learn whether the file is longer.
    QByteArray held(text.size() + 1, Qt::Uninitialized);
    const ssize_t read = ::pread(m_fd, held.data(), static_cast<size_t>(held.size()), 0);
    if (read == text.size() && std::memcmp(held.constData(), text.constData(), static_cast<size_t>(read)) == 0)
        return;
    // Who holds the lock is only ever shown to a person; failing to write it must not stop the work. Written over
    // what was there and cut to its length only when the file was longer, so the file's blocks are not freed and
    // allocated every time.
    const ssize_t written = ::pwrite(m_fd, text.constData(), static_cast<size_t>(text.size()), 0);
    if (written == text.size() && read > text.size()) {
        [[maybe_unused]] const int cut = ::ftruncate(m_fd, text.size());
    }
}

std::optional<CompanyLock::Holder> CompanyLock::holder() const
{
    const int fd = OpenLockFile(m_path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    // A lock nobody holds has no holder, whatever its file still says.
    if (Flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray content;
    char buffer[1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0 || content.size() > 16 * 1024)
            break;
        content.append(buffer, static_cast<qsizetype>(got));
    }
    ::close(fd);

    Holder found;
    bool any = false;
    for (const QString& line : QString::fromUtf8(content).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        any = true;
        if (key == QLatin1StringView("program"))
            found.program = value;
        else if (key == QLatin1StringView("user"))
            found.user = value;
        else if (key == QLatin1StringView("pid"))
            found.pid = value.toLongLong();
        else if (key == QLatin1StringView("host"))
            found.host = value;
        else if (key == QLatin1StringView("since"))
            found.since = QDateTime::fromString(value, Qt::ISODate);
    }
    if (!any)
        return std::nullopt;
    return found;
}

QString CompanyLock::HolderText(const Holder& holder)
{
    QStringList details;
    if (!holder.user.isEmpty())
        details << QCoreApplication::translate("addonlib", "user %1").arg(holder.user);
    if (holder.pid > 0) {
        QString process = QCoreApplication::translate("addonlib", "process %1").arg(holder.pid);
        if (!holder.host.isEmpty())
            process += QCoreApplication::translate("addonlib", " on host %1").arg(holder.host);
        details << process;
    } else if (!holder.host.isEmpty()) {
        details << QCoreApplication::translate("addonlib", "host %1").arg(holder.host);
    }
    if (holder.since.isValid())
        details << QCoreApplication::translate("addonlib", "since %1")
                       .arg(holder.since.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    const QString program =
        holder.program.isEmpty() ? QCoreApplication::translate("addonlib", "another program") : holder.program;
    return details.isEmpty()
               ? program
               : QCoreApplication::translate("addonlib", "%1 (%2)").arg(program, details.join(QStringLiteral(", ")));
}

} // namespace addonlib
