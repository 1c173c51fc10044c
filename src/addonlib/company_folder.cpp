#include "addonlib/company_folder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace addonlib {

namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The company data folder's group and permission bits, which the add-on's folder and files take over.
struct Sharing
{
    gid_t group = static_cast<gid_t>(-1);
    mode_t folderMode = 0700;
};

Sharing SharingOf(const QString& folder)
{
    Sharing sharing;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0) {
        sharing.group = info.st_gid;
        // The owner always keeps full access; others get what they have on the company data.
        sharing.folderMode = (info.st_mode & 07777) | S_IRWXU;
    }
    return sharing;
}

mode_t FileMode(mode_t folderMode)
{
    return (folderMode & 0666) | S_IRUSR | S_IWUSR;
}

void Share(int fd, const Sharing& sharing, bool folder)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return;
    // Only the owner may change them; a file another user made was made right by that user's program.
    if (info.st_uid != ::geteuid())
        return;
    if (sharing.group != static_cast<gid_t>(-1) && info.st_gid != sharing.group) [[maybe_unused]]
        const int changed = ::fchown(fd, static_cast<uid_t>(-1), sharing.group);
    // The folder passes its group on to everything made in it, SQLite's own log files included, whoever makes them.
    const mode_t wanted = folder ? (sharing.folderMode | S_ISGID) : FileMode(sharing.folderMode & 0777);
    if ((info.st_mode & 07777) != wanted) [[maybe_unused]]
        const int changed = ::fchmod(fd, wanted);
}

QString FolderProblem(const QString& folder, const QString& reason)
{
    return QCoreApplication::translate(
               "addonlib", "The folder \"%1\", where Stock Split keeps what every user of this company shares (the "
                           "split numbers, the locks and the split journal), cannot be used (%2). Nothing was posted. "
                           "Everyone who splits stock in this company needs to be allowed to change that folder: ask "
                           "for write access to it and to the company data folder.")
        .arg(Native(folder), reason);
}

QString FileProblem(const QString& file, const QString& reason)
{
    return QCoreApplication::translate(
               "addonlib", "The file \"%1\" of Stock Split's company files cannot be used (%2). Nothing was posted. "
                           "Check that you may change it and its folder, and that the disk is not full.")
        .arg(Native(file), reason);
}

bool WriteAll(int fd, const QByteArray& content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

std::optional<QByteArray> ReadSmallFile(const QString& path, int* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    QByteArray content;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0 || content.size() > 4096)
            break;
        content.append(buffer, static_cast<qsizetype>(got));
    }
    ::close(fd);
    return content;
}

} // namespace

bool IsServerAddress(const QString& dataPath)
{
    return dataPath.contains(QStringLiteral("://"));
}

QString CompanyFolderPath(const QString& dataPath)
{
    // A company on a server has no folder beside its data that every user reaches; the server keeps what they must
    // share. The folder is then this user's own, one for each server address.
    if (IsServerAddress(dataPath))
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Brevane/Stock Split/Servers/") +
               QString::fromLatin1(QUrl::toPercentEncoding(dataPath.trimmed()));
    return QDir::cleanPath(dataPath) + QStringLiteral("/StockSplit");
}

bool EnsureCompanyFolder(const QString& dataPath, QString* error)
{
    ShareNewFilesWithCompanyGroup(dataPath);
    const QString folder = CompanyFolderPath(dataPath);
    const QByteArray name = QFile::encodeName(folder);
    const auto failed = [&](int code) {
        if (error)
            *error = FolderProblem(folder, SystemError(code));
        return false;
    };
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return failed(ENOTDIR);
        if (::access(name.constData(), W_OK | X_OK) != 0)
            return failed(errno);
        return true;
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (IsServerAddress(dataPath))
        QDir().mkpath(parent);
    if (!QFileInfo(parent).isDir())
        return failed(ENOENT);
    const Sharing sharing = SharingOf(parent);
    if (::mkdir(name.constData(), sharing.folderMode) != 0 && errno != EEXIST)
        return failed(errno);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        Share(fd, sharing, true);
        ::close(fd);
    }
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return failed(errno);
    // The folder's entry is on the disk before anything in it counts on being found again.
    SyncFolder(parent);
    return true;
}

int OpenCompanyFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    if ((flags & O_CREAT) != 0 && ::access(name.constData(), F_OK) != 0) {
        // Made beside it under a name of its own, given the folder's group and permissions, and only then linked
        // into place: another user never finds it with this user's own permissions in between. Linking fails when
        // another program made the file first, and that one is then opened as it is.
        const QByteArray made = name + ".made." + QByteArray::number(::getpid());
        int madeFd = -1;
        do {
            madeFd = ::open(made.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        } while (madeFd < 0 && errno == EINTR);
        if (madeFd < 0 && errno == EEXIST) {
            ::unlink(made.constData());
            madeFd = ::open(made.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        }
        if (madeFd >= 0) {
            Share(madeFd, SharingOf(QFileInfo(path).absolutePath()), false);
            const bool linked = ::link(made.constData(), name.constData()) == 0;
            ::unlink(made.constData());
            if (linked && (flags & O_ACCMODE) == O_RDWR) {
                return madeFd;
            }
            ::close(madeFd);
        }
    }
    flags &= ~(O_CREAT | O_EXCL);
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void ShareNewFilesWithCompanyGroup(const QString& dataPath)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(dataPath).constData(), &info) != 0 || (info.st_mode & S_IWGRP) == 0)
        return;
    // Only the group's bits are opened, and only as far as the company folder opens them.
    const mode_t mask = ::umask(0);
    ::umask(mask & ~(info.st_mode & (S_IRGRP | S_IWGRP)));
}

bool SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = -1;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    ::close(fd);
    // Some file systems cannot flush a folder; its entries are then as safe as they can be made.
    return result == 0 || errno == EINVAL || errno == EROFS;
}

bool ReplaceCompanyFile(const QString& path, const QByteArray& content, bool durable, QString* error)
{
    // Named for the process: two programs moving the checkpoint on at once never write into one file.
    const QString temporary = path + QStringLiteral(".%1.new").arg(::getpid());
    const auto failed = [&](const QString& file, int code) {
        if (error)
            *error = code == ENOSPC
                         ? QCoreApplication::translate("addonlib",
                                                       "The disk of the file \"%1\" is full, so nothing was posted. "
                                                       "Make room on it and try again.")
                               .arg(Native(file))
                         : FileProblem(file, SystemError(code));
        return false;
    };
    // A file left by a write of an earlier process of the same number is written over.
    ::unlink(QFile::encodeName(temporary).constData());
    const int fd = OpenCompanyFile(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return failed(temporary, errno);
    bool written = WriteAll(fd, content);
    int code = written ? 0 : (errno != 0 ? errno : EIO);
    if (written && durable && ::fsync(fd) != 0) {
        written = false;
        code = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(QFile::encodeName(temporary).constData());
        return failed(temporary, code);
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        code = errno;
        ::unlink(QFile::encodeName(temporary).constData());
        return failed(path, code);
    }
    if (durable && !SyncFolder(QFileInfo(path).absolutePath()))
        return failed(QFileInfo(path).absolutePath(), errno);
    return true;
}

std::optional<qint32> ReadCompanySplitNumber(const QString& dataPath, QString* error)
{
    if (error)
        error->clear();
    const QString path = CompanyFolderPath(dataPath) + QStringLiteral("/split-number");
    int code = 0;
    const std::optional<QByteArray> content = ReadSmallFile(path, &code);
    if (!content) {
        if (code != ENOENT && error)
            *error = FileProblem(path, SystemError(code));
        return std::nullopt;
    }
    bool ok = false;
    const int number = content->trimmed().toInt(&ok);
    if (!ok || number < 0 || number > 999) {
        if (error)
            *error = QCoreApplication::translate(
                         "addonlib", "The file \"%1\" does not hold a split number, so no number can be taken without "
                                     "the risk of handing one out twice. Nothing was posted. Write the last reference "
                                     "number used (for example 42 for SPLIT042) into it, and split again.")
                         .arg(Native(path));
        return std::nullopt;
    }
    return number;
}

bool StoreCompanySplitNumber(const QString& dataPath, qint32 number, QString* error)
{
    if (!EnsureCompanyFolder(dataPath, error))
        return false;
    return ReplaceCompanyFile(CompanyFolderPath(dataPath) + QStringLiteral("/split-number"),
                              QByteArray::number(number) + '\n', true, error);
}

std::optional<PostingsCheckpoint> ReadPostingsCheckpoint(const QString& dataPath)
{
    int code = 0;
    const std::optional<QByteArray> content =
        ReadSmallFile(CompanyFolderPath(dataPath) + QStringLiteral("/checkpoint"), &code);
    if (!content)
        return std::nullopt;
    const QList<QByteArray> parts = content->trimmed().split(' ');
    bool ok = false;
    PostingsCheckpoint checkpoint;
    checkpoint.tranNumber = parts.value(0).toLongLong(&ok);
    if (!ok || checkpoint.tranNumber < 0)
        return std::nullopt;
    checkpoint.postedAt = QString::fromLatin1(parts.value(1));
    return checkpoint;
}

void StorePostingsCheckpoint(const QString& dataPath, const PostingsCheckpoint& checkpoint)
{
    if (!EnsureCompanyFolder(dataPath, nullptr))
        return;
    QString ignored;
    ReplaceCompanyFile(CompanyFolderPath(dataPath) + QStringLiteral("/checkpoint"),
                       QByteArray::number(checkpoint.tranNumber) + ' ' + checkpoint.postedAt.toLatin1() + '\n', false,
                       &ignored);
}

} // namespace addonlib
