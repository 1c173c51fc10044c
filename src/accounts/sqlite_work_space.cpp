#include "accounts/sqlite_work_space.h"

#include "accounts/company_store.h"
#include "accounts/object_model_support.h"
#include "accounts/sqlite_stock_post.h"
#include "accounts/sqlite_stock_tran.h"

#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <sys/stat.h>

namespace accounts {

// ---------------------------------------------------------------------------------------------------------------
// SqliteWorkSpace

SqliteWorkSpace::SqliteWorkSpace(std::shared_ptr<StoreSession> session, const QString& userName)
    : m_session(std::move(session))
    , m_userName(userName)
{}

std::unique_ptr<SdoObject> SqliteWorkSpace::CreateObject(const QString& name)
{
    // A name of another length is never the same name, whatever its letter case.
    const auto is = [&name](QLatin1StringView object) {
        return name.size() == object.size() && name.compare(object, Qt::CaseInsensitive) == 0;
    };
    // A posting reads and writes nothing until it is sent, and sending it checks the file before it begins and again
    // before it commits: checking here as well would cost a third look at the disk for every posting.
    if (is(QLatin1StringView("StockPost")))
        return std::make_unique<SqliteStockPost>(m_session, m_userName);
    m_session->checkFilePresent();
    if (is(QLatin1StringView("StockRecord")))
        return std::make_unique<SqliteStockRecord>(m_session);
    if (is(QLatin1StringView("StockTran")))
        return std::make_unique<SqliteStockTran>(m_session);
    throw AccountsError(AccountsError::Kind::Usage,
                        QStringLiteral("The accounts data has no object called \"%1\".").arg(name));
}

// ---------------------------------------------------------------------------------------------------------------
// SqliteStockRecord

class SqliteStockRecord::RecordField final : public Field
{
public:
    RecordField(SqliteStockRecord& record, int index)
        : m_record(record)
        , m_index(index)
        , m_name(QLatin1StringView(kStockFields[static_cast<size_t>(index)].name))
    {}

    const QString& Name() const override { return m_name; }
    QVariant Value() const override { return m_record.read(m_index); }
    void SetValue(const QVariant& value) override
    {
        m_written = value;
        m_writtenIsUtf8 = false;
        m_record.m_writtenFields |= 1u << m_index;
    }
    std::string_view Utf8(std::string& scratch) const override
    {
        if (const std::optional<std::string_view> text = m_record.readUtf8(m_index))
            return *text;
        return Field::Utf8(scratch);
    }
    double NumberValue() const override
    {
        if (const std::optional<double> number = m_record.readNumber(m_index))
            return *number;
        return Field::NumberValue();
    }
    void SetUtf8(std::string_view text) override
    {
        if (kStockFields[static_cast<size_t>(m_index)].isNumber()) {
            Field::SetUtf8(text);
            return;
        }
        // Kept as given, so the look-up binds the bytes without a QString in between.
        m_writtenUtf8.assign(text);
        if (m_written.isValid())
            m_written = QVariant();
        m_writtenIsUtf8 = true;
        m_record.m_writtenFields |= 1u << m_index;
    }

    // The value written by SetUtf8, or empty when it was written as a QVariant (or not at all).
    std::optional<std::string_view> writtenUtf8() const
    {
        if (!m_writtenIsUtf8)
            return std::nullopt;
        return std::string_view(m_writtenUtf8);
    }
    const QVariant& written() const { return m_written; }
    // The UTF-8 bytes stay until the next SetUtf8, so a look-up that has just cleared them can still bind them.
    void clearWritten()
    {
        // A look-up by UTF-8 never set the variant; leaving it alone spares a scan a variant per record.
        if (m_written.isValid())
            m_written = QVariant();
        m_writtenIsUtf8 = false;
    }

private:
    SqliteStockRecord& m_record;
    int m_index;
    QString m_name;
    QVariant m_written;
    std::string m_writtenUtf8;
    bool m_writtenIsUtf8 = false;
};

SqliteStockRecord::SqliteStockRecord(std::shared_ptr<StoreSession> session)
    : m_session(std::move(session))
{
    m_column.fill(-1);
    m_session->records.push_back(this);
}

SqliteStockRecord::~SqliteStockRecord()
{
    std::erase(m_session->records, static_cast<SnapshotHolder*>(this));
    m_session->giveBackStatement(m_cursorSql, std::move(m_cursor));
    for (FindStatement& find : m_find) {
        if (find.kind != nullptr)
            m_session->giveBackFind(*find.kind, std::move(find.statement));
    }
}

void SqliteStockRecord::fail(const std::exception& error)
{
    // Whatever the cursor or a look-up held is no longer trustworthy; the next read starts afresh.
    if (m_cursor)
        sqlite3_reset(m_cursor.get());
    for (FindStatement& find : m_find) {
        if (find.statement)
            sqlite3_reset(find.statement.get());
    }
    m_state = CursorState::Idle;
    ThrowStoreError(m_session->folder, error);
}

Field& SqliteStockRecord::Fields(const QString& name)
{
    // Callers usually pass the same spelling every time; find it without folding letter case first.
    for (const std::unique_ptr<RecordField>& field : m_fields) {
        if (field && field->Name() == name)
            return *field;
    }
    const std::optional<int> index = StockFieldIndex(name);
    if (!index)
        throw AccountsError(AccountsError::Kind::UnknownField,
                            QStringLiteral("A stock record has no field called \"%1\".").arg(name));
    std::unique_ptr<RecordField>& field = m_fields[static_cast<size_t>(*index)];
    if (!field) {
        field = std::make_unique<RecordField>(*this, *index);
        ++m_fieldCount;
        m_askedFields |= 1u << *index;
    }
    return *field;
}

int SqliteStockRecord::Count()
{
    try {
        m_session->checkFilePresent();
        return CountRows(*m_session->db, "stock");
    } catch (const std::exception& error) {
        fail(error);
    }
}

std::string SqliteStockRecord::selectAskedFields(std::array<int, kStockFields.size()>& columns) const
{
    std::string sql = "SELECT RECORD_NUMBER";
    int column = 1;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]) {
            sql += ", ";
            sql += kStockFields[i].name;
            columns[i] = column++;
        } else {
            columns[i] = -1;
        }
    }
    return sql;
}

bool SqliteStockRecord::seek(std::int64_t fromRecordNumber)
{
    if (!m_cursor || m_preparedFieldCount != m_fieldCount) {
        // Only the fields asked for so far are selected: a scan that reads one field reads one column.
        std::string sql = selectAskedFields(m_column) + " FROM stock WHERE RECORD_NUMBER >= ? ORDER BY RECORD_NUMBER";
        m_session->giveBackStatement(m_cursorSql, std::move(m_cursor));
        m_preparedFieldCount = -1;
        m_cursor = m_session->takeStatement(sql);
        m_cursorSql = std::move(sql);
        m_preparedFieldCount = m_fieldCount;
    } else {
        sqlite3_reset(m_cursor.get());
    }
    sqlite3_bind_int64(m_cursor.get(), 1, fromRecordNumber);
    return step();
}

bool SqliteStockRecord::step()
{
    const int stepped = sqlite3_step(m_cursor.get());
    if (stepped == SQLITE_ROW)
        return true;
    // At the end, or failed: let the read snapshot go at once rather than when the record is released.
    sqlite3_reset(m_cursor.get());
    m_state = CursorState::Idle;
    if (stepped == SQLITE_DONE)
        return false;
    throw SQLite::Exception(m_session->db->getHandle(), stepped);
}

bool SqliteStockRecord::takeCursorRow()
{
    m_current = sqlite3_column_int64(m_cursor.get(), 0);
    m_hasCurrent = true;
    m_state = CursorState::OnCurrent;
    return true;
}

void SqliteStockRecord::clearWritten()
{
    for (std::uint32_t rest = m_writtenFields; rest != 0; rest &= rest - 1)
        m_fields[static_cast<size_t>(std::countr_zero(rest))]->clearWritten();
    m_writtenFields = 0;
}

void SqliteStockRecord::releaseFoundRow()
{
    if (m_state != CursorState::OnFoundRow)
        return;
    sqlite3_reset(m_find[m_foundSlot].statement.get());
    m_state = CursorState::Idle;
}

bool SqliteStockRecord::MoveFirst()
{
    try {
        clearWritten();
        releaseFoundRow();
        if (seek(std::numeric_limits<std::int64_t>::min()))
            return takeCursorRow();
        m_hasCurrent = false;
        return false;
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool SqliteStockRecord::MoveNext()
{
    try {
        clearWritten();
        if (!m_hasCurrent)
            return MoveFirst();
        switch (m_state) {
        case CursorState::OnCurrent:
            if (step())
                return takeCursorRow();
            return false;
        case CursorState::Ahead:
            return takeCursorRow();
        case CursorState::OnFoundRow: {
            // The cursor starts after the found record while the found row still holds the snapshot it was found
            // in, as a cursor standing on the record would step on in it.
            const bool moved = m_current != std::numeric_limits<std::int64_t>::max() && seek(m_current + 1);
            sqlite3_reset(m_find[m_foundSlot].statement.get());
            m_state = CursorState::Idle;
            return moved && takeCursorRow();
        }
        case CursorState::Idle:
            if (m_current == std::numeric_limits<std::int64_t>::max())
                return false;
            if (seek(m_current + 1))
                return takeCursorRow();
            return false;
        }
        return false;
    } catch (const std::exception& error) {
        fail(error);
    }
}

void SqliteStockRecord::prepareFind(FindStatement& find, std::uint32_t key, bool partial)
{
    StoreSession::FindKind& kind = m_session->findKind(key);
    if (kind.sql.empty()) {
        // The found row carries every field asked for so far, so reading the record found needs no second search.
        std::string sql = selectAskedFields(kind.column);
        // Column names come from the fixed field table only; every value is a bound parameter.
        sql += " FROM stock WHERE ";
        bool first = true;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if ((key & (1u << i)) == 0)
                continue;
            const StockFieldInfo& info = kStockFields[i];
            if (!first)
                sql += " AND ";
            first = false;
            sql += info.name;
            if (info.isNumber())
                sql += " = ?";
            else if (partial)
                sql += " LIKE ? ESCAPE '\\'";
            else
                sql += " = ? COLLATE NOCASE";
        }
        sql += " ORDER BY RECORD_NUMBER LIMIT 1";
        kind.sql = std::move(sql);
    }

    if (find.kind != nullptr)
        m_session->giveBackFind(*find.kind, std::move(find.statement));
    find.key = 0;
    find.kind = nullptr;
    find.statement = m_session->takeFind(kind);
    find.kind = &kind;
    find.column = kind.column;
    find.key = key;
}

bool SqliteStockRecord::Find(bool partial)
{
    // What was written is looked for once, and cleared however the look-up ends.
    struct ClearWritten
    {
        SqliteStockRecord& record;
        ~ClearWritten() { record.clearWritten(); }
    } clear{*this};
    const std::uint32_t written = m_writtenFields;
    if (written == 0)
        throw AccountsError(AccountsError::Kind::Usage,
                            QStringLiteral("Find was called on a stock record without a field value to look for."));
    // Which fields are looked for, which are selected and whether texts match partially.
    const std::uint32_t key =
        (partial ? 1u << (2 * kStockFields.size()) : 0) | (m_askedFields << kStockFields.size()) | written;

    try {
        sqlite3* db = m_session->db->getHandle();
        // The found row, when there is one, stays until this look-up has a row of its own: the look-up reads the
        // snapshot the current record came from, and a look-up that finds nothing keeps the current record as read.
        const size_t slot = m_state == CursorState::OnFoundRow ? 1 - m_foundSlot : m_foundSlot;
        FindStatement& find = m_find[slot];
        if (!find.statement || find.key != key)
            prepareFind(find, key, partial);
        sqlite3_stmt* statement = find.statement.get();
        int parameter = 0;
        // The parameters follow the fields' order, as prepareFind wrote the conditions.
        for (std::uint32_t rest = written; rest != 0; rest &= rest - 1) {
            const auto index = static_cast<size_t>(std::countr_zero(rest));
            const StockFieldInfo& info = kStockFields[index];
            const RecordField& field = *m_fields[index];
            const std::optional<std::string_view> given = field.writtenUtf8();
            ++parameter;
            int bound = SQLITE_OK;
            if (given && !partial) {
                const auto p = static_cast<size_t>(parameter - 1);
                find.boundSide[p] ^= 1;
                std::string& text = find.boundTexts[p][find.boundSide[p]];
                text.assign(*given);
                bound =
                    sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            } else if (info.isNumber()) {
                const std::optional<double> number = FiniteNumber(field.written());
                if (!number)
                    throw AccountsError(AccountsError::Kind::Usage,
                                        QStringLiteral("The value %1 looked for in the field %2 is not a number.")
                                            .arg(ShownValue(field.written()), QLatin1StringView(info.name)));
                bound = sqlite3_bind_double(statement, parameter, *number);
            } else {
                QString text = given ? QString::fromUtf8(given->data(), static_cast<qsizetype>(given->size()))
                                     : field.written().toString();
                if (partial)
                    text = EscapedForLike(text) + u'%';
                const QByteArray utf8 = text.toUtf8();
                bound = sqlite3_bind_text(statement, parameter, utf8.constData(), static_cast<int>(utf8.size()),
                                          SQLITE_TRANSIENT);
            }
            if (bound != SQLITE_OK)
                throw SQLite::Exception(db, bound);
        }
        const int stepped = sqlite3_step(statement);
        if (stepped != SQLITE_ROW) {
            // Not found, or failed: the statement must not keep a read snapshot once the look-up is over.
            sqlite3_reset(statement);
            if (stepped == SQLITE_DONE)
                return false;
            throw SQLite::Exception(db, stepped);
        }
        // The record found is the current one now; the row read before it, the cursor's or a look-up's, is let go
        // only now, so the snapshot goes on unbroken and the record cannot vanish before it is read.
        if (m_state == CursorState::OnFoundRow)
            sqlite3_reset(m_find[m_foundSlot].statement.get());
        else if (m_cursor && m_state != CursorState::Idle)
            sqlite3_reset(m_cursor.get());
        m_foundSlot = slot;
        m_current = sqlite3_column_int64(statement, 0);
        m_hasCurrent = true;
        m_state = CursorState::OnFoundRow;
        return true;
    } catch (const std::exception& error) {
        fail(error);
    }
}

void SqliteStockRecord::park()
{
    if (m_state == CursorState::OnFoundRow)
        releaseFoundRow();
    else if (m_cursor && m_state != CursorState::Idle)
        sqlite3_reset(m_cursor.get());
    m_state = CursorState::Idle;
}

QVariant SqliteStockRecord::columnValue(sqlite3_stmt* statement, int column, int fieldIndex)
{
    if (!kStockFields[static_cast<size_t>(fieldIndex)].isNumber()) {
        // The text first, then its length: that order leaves the length in UTF-8 bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    return sqlite3_column_double(statement, column);
}

QVariant SqliteStockRecord::read(int fieldIndex)
{
    try {
        const size_t i = static_cast<size_t>(fieldIndex);
        if (m_state == CursorState::OnCurrent && m_column[i] >= 0)
            return columnValue(m_cursor.get(), m_column[i], fieldIndex);
        if (m_state == CursorState::OnFoundRow) {
            const FindStatement& find = m_find[m_foundSlot];
            if (find.column[i] >= 0)
                return columnValue(find.statement.get(), find.column[i], fieldIndex);
        }
        return readSlow(fieldIndex);
    } catch (const std::exception& error) {
        fail(error);
    }
}

std::pair<sqlite3_stmt*, int> SqliteStockRecord::liveColumn(int fieldIndex) const
{
    const size_t i = static_cast<size_t>(fieldIndex);
    if (m_state == CursorState::OnCurrent && m_column[i] >= 0)
        return {m_cursor.get(), m_column[i]};
    if (m_state == CursorState::OnFoundRow) {
        const FindStatement& find = m_find[m_foundSlot];
        if (find.column[i] >= 0)
            return {find.statement.get(), find.column[i]};
    }
    // Anything else (no row, or a row without the field) takes the way of Value, which finds the row again.
    return {nullptr, -1};
}

std::optional<double> SqliteStockRecord::readNumber(int fieldIndex) const
{
    if (!kStockFields[static_cast<size_t>(fieldIndex)].isNumber())
        return std::nullopt;
    const auto [statement, column] = liveColumn(fieldIndex);
    if (statement == nullptr)
        return std::nullopt;
    // No value reads as 0, as the QVariant of no value converts.
    return sqlite3_column_double(statement, column);
}

std::optional<std::string_view> SqliteStockRecord::readUtf8(int fieldIndex) const
{
    if (kStockFields[static_cast<size_t>(fieldIndex)].isNumber())
        return std::nullopt;
    const auto [statement, column] = liveColumn(fieldIndex);
    if (statement == nullptr)
        return std::nullopt;
    // The text first, then its length: that order leaves the length in UTF-8 bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr)
        return std::nullopt;
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

QVariant SqliteStockRecord::readSlow(int fieldIndex)
{
    if (!m_hasCurrent)
        return {};
    if (m_state == CursorState::Ahead && m_column[static_cast<size_t>(fieldIndex)] >= 0)
        return {}; // the current record was deleted by someone else
    // The cursor was parked, has run past the end or does not select this field yet, or the found row does not hold
    // it: stand on the current record again. The cursor is prepared afresh for the new field either way, so the
    // found row goes first, just as a cursor standing on the record gives up its row.
    releaseFoundRow();
    if (!seek(m_current))
        return {};
    if (sqlite3_column_int64(m_cursor.get(), 0) != m_current) {
        m_state = CursorState::Ahead;
        return {};
    }
    m_state = CursorState::OnCurrent;
    return columnValue(m_cursor.get(), m_column[static_cast<size_t>(fieldIndex)], fieldIndex);
}

} // namespace accounts
