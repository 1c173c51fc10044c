#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace accounts {

// One split pair as it was about to be posted: enough to find its postings in the accounts data afterwards and to
// post what is missing exactly as the pair would have.
struct JournalRecord
{
    qint64 id = 0; // given by the journal
    qint32 splitNumber = 0;
    QString reference; // "SPLIT012"
    QString parentCode;
    qint32 parentQty = 0;
    QString outDetails; // the Adjustment Out's details as posted
    QString childCode;
    qint32 childQty = 0;
    QString inDetails;                 // the Adjustment In's details as posted
    bool deriveCost = false;           // the cost rule: the child's cost price derived from the parent's (option 7)
    std::optional<double> parentPrice; // the parent's last purchase price when the pair was recorded, when known
    // The Adjustment In's own cost price, when the pair posts one rather than deriving it (an undo of a split brings
    // the parent back in at the price it went out at).
    std::optional<double> inCostPrice;
    QDateTime openedAt; // UTC, taken before the record was written
    QString program;
    QString userName;
    qint64 pid = 0;
    QString host;
    bool inRefused = false; // the Adjustment In was refused: what is left is the reversal of the Adjustment Out

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// The journal of split pairs not yet finished, kept by the add-on itself in the company's own folder beside its data
// (never in the accounts data, which the add-on cannot extend in the real accounts package). A pair is recorded
// before its Adjustment Out and the record goes when the pair has ended. The postings themselves are the last word:
// a half pair is found from them with or without its record, which adds what the postings do not say (the cost rule
// and price of the user who split, a refused Adjustment In), so a record is written without waiting for the disk.
// Writers hold the company's posting lock, so records are written by one program at a time.
class SplitJournal
{
public:
    enum class Mode {
        Create,       // open the journal, creating it when the company has none yet
        ExistingOnly, // open it only when there is one (Open gives null otherwise)
        ReadOnly      // as ExistingOnly, and never write
    };

    static QString FilePath(const QString& dataPath);
    // Where earlier versions kept it, per user; its open records are still finished.
    static QString LegacyFilePath(const QString& dataPath);
    // Throws AccountsError when the journal cannot be opened or created; the text names the file.
    static std::unique_ptr<SplitJournal> Open(const QString& dataPath, Mode mode);
    static std::unique_ptr<SplitJournal> OpenFile(const QString& file, Mode mode);
    ~SplitJournal();
    SplitJournal(const SplitJournal&) = delete;
    SplitJournal& operator=(const SplitJournal&) = delete;

    const QString& filePath() const { return m_file; }

    // Records a pair, not waited for on the disk (a crash of the program cannot lose it; a power cut may, and the
    // pair is then found from its postings alone). Returns its id.
    qint64 Add(const JournalRecord& record);
    // Records durably that the pair's Adjustment In was refused.
    void MarkInRefused(qint64 id);
    // The pair has ended: its record goes. Not waited for on the disk: a record left by a crash right after it is
    // found complete in the accounts data and closed then.
    void Close(qint64 id);
    // The records of pairs not ended, oldest first.
    std::vector<JournalRecord> OpenRecords();

private:
    SplitJournal(QString file, std::unique_ptr<SQLite::Database> db, bool readOnly, int version);
    void setDurable(bool durable);
    // Told the pages in the write-ahead log after every write.
    static int noteLogPages(void* journal, sqlite3* db, const char* name, int pages);
    [[noreturn]] void fail(const std::exception& error) const;

    QString m_file;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<SQLite::Statement> m_insert;
    std::unique_ptr<SQLite::Statement> m_delete;
    std::unique_ptr<SQLite::Statement> m_markRefused;
    std::unique_ptr<SQLite::Statement> m_durableOn;
    std::unique_ptr<SQLite::Statement> m_durableOff;
    bool m_readOnly;
    int m_version;      // of the file as it was opened: a journal opened for reading is read as it is
    int m_durable = -1; // the synchronous setting in force: -1 unknown, 0 off, 1 full
    int m_logPages = 0; // in the write-ahead log after the last write
};

} // namespace accounts
