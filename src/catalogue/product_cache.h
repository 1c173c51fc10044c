#pragma once

// The product cache file: one line per product row, its four columns each enclosed in double quotes, separated by
// commas, ended by CR LF, in UTF-8. A double quote inside a column (only a stock code can bring one; descriptions
// have theirs replaced) is written doubled and read back as one, so lines without one read as they always did.

#include "catalogue/product_catalogue.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <string>
#include <string_view>

class QIODevice;

namespace addonlib {
struct CompanyContext;
class ProgressSteps;
} // namespace addonlib

namespace catalogue {

// The cache file of the company: CacheFolder(DataPath), "TVK", the data code of DataPath, "Cac.dta".
QString CacheFileName(const addonlib::CompanyContext& company);

// The shortest line a cache file can hold: four empty quoted fields, three commas and CR LF.
inline constexpr qint64 kShortestCacheLine = 13;

// The line of a row, CR LF included.
QByteArray CacheLine(const ProductRow& row);

// The four columns of one cache line, in UTF-8, the texts of a row as the file holds them (with doubled quotes made
// single again).
using CacheColumns = std::array<std::string_view, 4>;

// Writes rows to an open file through a buffer of its own. A failed write is remembered; the file's content is then
// incomplete and the caller must not rely on it.
class CacheWriter
{
public:
    explicit CacheWriter(QIODevice* file);
    ~CacheWriter();
    CacheWriter(const CacheWriter&) = delete;
    CacheWriter& operator=(const CacheWriter&) = delete;

    void write(const ProductRow& row);
    // The same for the four column texts in UTF-8.
    void write(const CacheColumns& columns);
    // Writes what is buffered. False when any write failed.
    bool finish();
    bool failed() const { return m_failed; }

private:
    void flushBuffer();

    QIODevice* m_file;
    std::string m_buffer;
    bool m_failed = false;
};

// How a load from the cache takes its lines: every quote of a window of the bytes found at once and a common line
// (no doubled quote) taken as its next eight, any other line by the general parse (Windowed); or every line by the
// general parse that CacheReader uses (ByLine), the plain way the windowed one is held to.
enum class CacheLineTaking { Windowed, ByLine };

// Reads the first count lines of a whole cache file's bytes into an empty table, which takes the bytes as its text,
// and their keys into its index, by the same rules as CacheReader: the reading stops at the first line that does not
// hold four quoted fields. Gives the number of rows read and sets the progress after each.
qint32 ReadCacheRows(QByteArray bytes, qint32 count, ProductRowTable& table, addonlib::ProgressSteps& progress,
                     CacheLineTaking taking = CacheLineTaking::Windowed);
// The same for the rest of an open file, which is read a piece at a time on a thread of its own while the lines of
// what is read are taken; the reading ends with the file or with the count-th line. sizeHint is the file's size when
// opened: the text is allocated for it once.
qint32 ReadCacheRows(QIODevice& file, qint64 sizeHint, qint32 count, ProductRowTable& table,
                     addonlib::ProgressSteps& progress, CacheLineTaking taking = CacheLineTaking::Windowed);

// Reads rows from an open file, line by line. next() gives false at the end of the file and at the first line that
// does not hold four quoted fields; nothing after such a line is read.
class CacheReader
{
public:
    explicit CacheReader(QIODevice* file);

    // The columns of the next line; they stay valid until the next call.
    bool next(CacheColumns& columns);
    // The same as the texts of a row.
    bool next(ProductRow& row);
    // True when reading stopped at a line that was not well formed (or cut short).
    bool malformed() const { return m_malformed; }
    // True when the columns of the line read last are plain ASCII, and so valid UTF-8 without a further look.
    bool lineIsAscii() const { return m_lineIsAscii; }

private:
    enum class Parse { Row, End, NeedMore, Malformed };
    Parse parse(CacheColumns& columns);
    bool fill();

    QIODevice* m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_malformed = false;
    bool m_lineIsAscii = false;
    // A field with a doubled quote is made single here; the others are read where they lie in the buffer.
    std::array<std::string, 4> m_unquoted;
};

} // namespace catalogue
