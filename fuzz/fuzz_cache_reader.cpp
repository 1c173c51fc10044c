// The product cache reader: whatever a damaged or planted cache file holds, it reads whole rows or stops, never
// reads on after a line it could not read, and every row the writer writes reads back as it was. The first pieces
// of the file are handed over a few bytes at a time (the first input byte says how many), so lines and fields are
// cut where the reader must wait for more; the rest comes at once, as a large file's later chunks do.

#include "fuzz_check.h"

#include "addonlib/progress_steps.h"
#include "catalogue/product_cache.h"
#include "catalogue/product_catalogue.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

using fuzzing::Require;

namespace {

class TricklingDevice : public QIODevice
{
public:
    TricklingDevice(QByteArray bytes, qint64 step)
        : m_bytes(std::move(bytes))
        , m_step(std::max<qint64>(step, 1))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Each read makes the reader take a new buffer of a whole chunk, so only the first few are short.
        const qint64 piece = m_reads++ < 3 ? m_step : maxSize;
        const qint64 n = std::min({maxSize, piece, static_cast<qint64>(m_bytes.size()) - m_pos});
        if (n <= 0)
            return m_pos >= m_bytes.size() ? -1 : 0;
        std::copy_n(m_bytes.constData() + m_pos, n, data);
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_step;
    qint64 m_pos = 0;
    int m_reads = 0;
};

class NoReporter : public addonlib::ProgressReporter
{
public:
    void showStatus(const QString&) override {}
};

std::vector<catalogue::ProductRow> ReadAll(const QByteArray& bytes, qint64 step, bool* malformed)
{
    TricklingDevice device(bytes, step);
    catalogue::CacheReader reader(&device);
    std::vector<catalogue::ProductRow> rows;
    catalogue::ProductRow row;
    while (rows.size() < 100000 && reader.next(row))
        rows.push_back(row);
    if (malformed)
        *malformed = reader.malformed();
    Require(!reader.next(row), "nothing is read after the reading stopped");
    return rows;
}

// The rows of a loaded table, each checked against its search index entry.
std::vector<catalogue::ProductRow> CheckedRows(const catalogue::ProductRowTable& table,
                                               const catalogue::SearchIndex& index, qint32 read)
{
    Require(read == table.filledRows() && index.size() == read + 1, "every row read is in the table and the index");
    std::vector<catalogue::ProductRow> rows;
    for (qint32 r = 1; r <= read; ++r) {
        rows.push_back(table.row(r));
        Require(index.entry(r) == QString::number(r) + QStringLiteral("^") + rows.back().SearchKey,
                "the index holds the row's search key");
    }
    return rows;
}

// What the load makes of the whole file.
std::vector<catalogue::ProductRow> ReadLoaded(const QByteArray& bytes)
{
    NoReporter reporter;
    addonlib::ProgressSteps progress(reporter, 0);
    catalogue::ProductRowTable table;
    catalogue::SearchIndex index;
    const qint32 read = catalogue::ReadCacheRows(bytes, 100000, table, index, progress);
    return CheckedRows(table, index, read);
}

// The same read from a device, as the load reads a cache file: a piece at a time on a thread of its own, into a
// buffer made for sizeHint bytes.
std::vector<catalogue::ProductRow> ReadLoadedFromDevice(QByteArray bytes, qint64 sizeHint)
{
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    NoReporter reporter;
    addonlib::ProgressSteps progress(reporter, 0);
    catalogue::ProductRowTable table;
    catalogue::SearchIndex index;
    const qint32 read = catalogue::ReadCacheRows(device, sizeHint, 100000, table, index, progress);
    return CheckedRows(table, index, read);
}

QString Shown(const catalogue::ProductRow& row)
{
    return row.FromText + QStringLiteral(" | ") + row.Factor + QStringLiteral(" | ") + row.ToText +
           QStringLiteral(" | ") + row.SearchKey;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qint64 step = 1 + data[0] % 64;
    const QByteArray file = fuzzing::Bytes(data + 1, size - 1);

    bool malformed = false;
    const std::vector<catalogue::ProductRow> rows = ReadAll(file, step, &malformed);
    // The same file read in one piece reads the same.
    bool malformedWhole = false;
    const std::vector<catalogue::ProductRow> whole = ReadAll(file, file.size() + 1, &malformedWhole);
    Require(rows == whole && malformed == malformedWhole, "the rows do not depend on how the file arrives");
    // The load's reader of a whole file, which keeps the file's bytes as its table's text, reads the same rows and
    // the same search keys.
    const std::vector<catalogue::ProductRow> loaded = ReadLoaded(file);
    Require(loaded == rows, "the load reads the rows the line reader reads");
    // Read from a device for the size it has, and for one it does not have, it reads the same again.
    Require(ReadLoadedFromDevice(file, file.size()) == rows, "the load reads a device as it reads the bytes");
    Require(ReadLoadedFromDevice(file, step) == rows, "the load reads a device that is larger than expected");

    // Every row read, and the input's text as a row (its four columns between unit separators), written again
    // read back as they were.
    const QStringList columns = fuzzing::Text(file).split(QChar(0x1F));
    std::vector<catalogue::ProductRow> written = rows;
    written.push_back({columns.value(0), columns.value(1), columns.value(2), columns.value(3)});
    QByteArray lines;
    for (const catalogue::ProductRow& row : written)
        lines += catalogue::CacheLine(row);
    bool malformedAgain = false;
    const std::vector<catalogue::ProductRow> back = ReadAll(lines, lines.size() + 1, &malformedAgain);
    Require(!malformedAgain && back.size() == written.size(), "rows written read back, all of them",
            Shown(written.back()));
    for (std::size_t i = 0; i < written.size(); ++i)
        Require(back[i] == written[i], "a row written reads back as it was", Shown(written[i]));
    return 0;
}
