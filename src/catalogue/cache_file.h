#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

namespace catalogue {

// The product cache file written again by a load. What is written is compared with the file already there, and a
// new file is begun only at the first byte that differs: a load that finds the products as they were leaves the file
// as it was (its time and its place on the disk included) and costs one read of it rather than a write and a flush
// to disk. From the first difference on it is a QSaveFile: the new file takes the old one's place only on commit,
// and a load stopped half-way leaves the old one.
class CacheFile : public QIODevice
{
public:
    explicit CacheFile(const QString& fileName);
    ~CacheFile() override;
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;

    // Write only. False when there is no file to compare with and a new one cannot be begun.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }

    // The file holds what was written: the new file put in place, or the old one left as it was when every byte
    // matched. False when the new file could not be written or put in place.
    bool commit();
    // Leaves the old file as it was and throws away what was written.
    void cancelWriting();
    // After a commit that returned true: the old file held every byte already and was left alone.
    bool unchanged() const { return m_unchanged; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Begins the new file with the bytes that matched so far. False when it cannot be written.
    bool beginNewFile();
    void discardNewFile();

    QFile m_old;
    QSaveFile m_new;
    qint64 m_matched = 0;      // bytes written so far that the old file holds at the same place
    QByteArray m_oldBytes;     // the old file's bytes read to compare with a write
    bool m_writingNew = false; // a byte differed: everything goes to the new file
    bool m_failed = false;
    bool m_unchanged = false;
};

} // namespace catalogue
