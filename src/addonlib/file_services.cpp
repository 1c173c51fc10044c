/*
 * Maps file numbers to open QFile objects in one table that owns them. Opening stores an entry,
 * OpenFile lends out its pointer and closing erases it.
 */
#include "addonlib/file_services.h"

#include "addonlib/process_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>
#include <memory>

namespace addonlib {

namespace {

std::map<int, std::unique_ptr<QFile>>& openFiles()
{
    static addonlib::ProcessWide<std::map<int, std::unique_ptr<QFile>>> files;
    return *files;
}

bool openAs(const QString& path, int fileNumber, QIODevice::OpenMode mode)
{
    // The number's earlier file goes first, so its buffered writes are flushed before the same
    // path is opened again; if the open then fails, the number stays free.
    CloseFile(fileNumber);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(mode))
        return false;
    openFiles()[fileNumber] = std::move(file);
    return true;
}

} // namespace

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

int FreeFile()
{
    // With 1 and 3 open this gives 2; nothing is reserved, so a second call before an open gives 2
    // again.
    int number = 1;
    while (openFiles().count(number) != 0)
        ++number;
    return number;
}

bool OpenForInput(const QString& path, int fileNumber)
{
    return openAs(path, fileNumber, QIODevice::ReadOnly);
}

bool OpenForOutput(const QString& path, int fileNumber)
{
    return openAs(path, fileNumber, QIODevice::WriteOnly | QIODevice::Truncate);
}

QFile* OpenFile(int fileNumber)
{
    const auto it = openFiles().find(fileNumber);
    return it == openFiles().end() ? nullptr : it->second.get();
}

void CloseFile(int fileNumber)
{
    // Destroying the QFile flushes and closes it, so pointers from OpenFile dangle afterwards; an
    // unused number is ignored.
    openFiles().erase(fileNumber);
}

QString CacheFolder(const QString&)
{
    // One folder for every company: the data code in the file name keeps their caches apart.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     QStringLiteral("/Brevane/Stock Split/");
    QDir().mkpath(folder);
    return QDir::toNativeSeparators(folder);
}

} // namespace addonlib
