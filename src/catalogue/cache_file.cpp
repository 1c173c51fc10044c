#include "catalogue/cache_file.h"

#include <algorithm>
#include <cstring>

namespace catalogue {

namespace {

constexpr qint64 kCopyChunk = 64 * 1024;

} // namespace

CacheFile::CacheFile(const QString& fileName)
    : m_old(fileName)
    , m_new(fileName)
{}

// An uncommitted QSaveFile throws its new file away by itself.
CacheFile::~CacheFile() = default;

bool CacheFile::open(OpenMode mode)
{
    if (mode != QIODevice::WriteOnly)
        return false;
    m_matched = 0;
    m_writingNew = false;
    m_failed = false;
    m_unchanged = false;
    // No old file to compare with: the new one is begun at once, so that a cache that cannot be written is known
    // before the load writes anything, as with a plain file.
    if (!m_old.open(QIODevice::ReadOnly) && !beginNewFile())
        return false;
    return QIODevice::open(mode);
}

qint64 CacheFile::readData(char*, qint64)
{
    return -1;
}

qint64 CacheFile::writeData(const char* data, qint64 size)
{
    if (m_failed)
        return -1;
    if (!m_writingNew) {
        m_oldBytes.resize(size);
        if (m_old.read(m_oldBytes.data(), size) == size &&
            std::memcmp(m_oldBytes.constData(), data, static_cast<std::size_t>(size)) == 0) {
            m_matched += size;
            return size;
        }
        if (!beginNewFile())
            return -1;
    }
    const qint64 written = m_new.write(data, size);
    if (written != size)
        m_failed = true;
    return written;
}

bool CacheFile::beginNewFile()
{
    m_writingNew = true;
    m_oldBytes = QByteArray();
    if (!m_new.open(QIODevice::WriteOnly)) {
        m_failed = true;
        return false;
    }
    // The old file's bytes up to the first difference are the new file's too.
    if (m_matched > 0 && !m_old.seek(0))
        m_failed = true;
    QByteArray chunk;
    for (qint64 copied = 0; copied < m_matched && !m_failed;) {
        chunk = m_old.read(std::min(kCopyChunk, m_matched - copied));
        m_failed = chunk.isEmpty() || m_new.write(chunk) != chunk.size();
        copied += chunk.size();
    }
    m_old.close();
    return !m_failed;
}

bool CacheFile::commit()
{
    if (!isOpen())
        return false;
    // Every byte matched, but the old file may go on beyond them.
    if (!m_writingNew && !m_failed) {
        char more = 0;
        if (m_old.read(&more, 1) == 0) {
            m_old.close();
            QIODevice::close();
            m_unchanged = true;
            return true;
        }
        beginNewFile();
    }
    QIODevice::close();
    if (m_failed) {
        discardNewFile();
        return false;
    }
    return m_new.commit();
}

void CacheFile::cancelWriting()
{
    m_old.close();
    discardNewFile();
    QIODevice::close();
}

void CacheFile::discardNewFile()
{
    // A cancelled QSaveFile removes its new file at the commit that follows.
    if (m_new.isOpen()) {
        m_new.cancelWriting();
        m_new.commit();
    }
}

} // namespace catalogue
