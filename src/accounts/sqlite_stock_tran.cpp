/*
 * Reads the posted stock transactions of the embedded store as a cursor that walks them by
 * TRAN_NUMBER and looks them up by field. The current posting is m_found after a successful
 * look-up, or else the row at m_position in the batch last walked; the fields' values are read
 * from it. Values written to the fields change no posting: they are what the next Find looks for
 * and FindNext repeats, and a move discards those no Find has taken. Rows are copied out and the
 * statement reset before a walk or look-up returns, so neither leaves a read open between calls.
 */
#include "accounts/sqlite_stock_tran.h"

#include "accounts/object_model_support.h"

#include "accounts/company_store.h"
#include "accounts/sqlite_work_space.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace accounts {

namespace {

enum class TranFieldKind { Integer, Text, Real };

struct TranFieldInfo
{
    const char* name;
    TranFieldKind kind;
};

// The fields in the order the statements select them; the only names that ever reach the text of a statement.
constexpr std::array<TranFieldInfo, 10> kTranFields{{
    {"TRAN_NUMBER", TranFieldKind::Integer},
    {"STOCK_CODE", TranFieldKind::Text},
    {"TYPE", TranFieldKind::Integer},
    {"DATE", TranFieldKind::Text},
    {"QUANTITY", TranFieldKind::Real},
    {"COST_PRICE", TranFieldKind::Real},
    {"REFERENCE", TranFieldKind::Text},
    {"DETAILS", TranFieldKind::Text},
    {"USER_NAME", TranFieldKind::Text},
    {"POSTED_AT", TranFieldKind::Text},
}};

// Postings read per step of a walk: enough that reading a long history costs little more than the rows themselves.
constexpr int kBatchRows = 512;

// Positions in kTranFields. The order of that table is also built into rowOf and into the switch
// in read, so a field moved there must move in these places too.
constexpr int kCodeColumn = 1;
constexpr int kReferenceColumn = 6;
constexpr int kDetailsColumn = 7;

std::string SelectedColumns()
{
    std::string columns;
    for (const TranFieldInfo& field : kTranFields) {
        if (!columns.empty())
            columns += ", ";
        columns += field.name;
    }
    return columns;
}

// The text is asked for before its length because that call may convert the value, and the length
// is that of the converted text. A NULL gives a null pointer and length 0, and so an empty
// QString.
QString TextColumn(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

// Two values under one name: Value reads the current posting, while SetValue only stores what Find
// is to look for. Reading a field just written therefore still gives the posting's value.
class SqliteStockTran::TranField final : public Field
{
public:
    TranField(SqliteStockTran& tran, int index)
        : m_tran(tran)
        , m_index(index)
        , m_name(QLatin1StringView(kTranFields[static_cast<size_t>(index)].name))
    {}

    const QString& Name() const override { return m_name; }
    QVariant Value() const override { return m_tran.read(m_index); }
    void SetValue(const QVariant& value) override
    {
        m_written = value;
        m_tran.m_anyWritten = true;
    }

    const QVariant& written() const { return m_written; }
    void clearWritten() { m_written = QVariant(); }

private:
    SqliteStockTran& m_tran;
    int m_index;
    QString m_name;
    QVariant m_written;
};

SqliteStockTran::SqliteStockTran(std::shared_ptr<StoreSession> session)
    : m_session(std::move(session))
{}

SqliteStockTran::~SqliteStockTran() = default;

// Resets the kept statements first, so that one interrupted in mid-read does not hold its read
// open after the error.
void SqliteStockTran::fail(const std::exception& error)
{
    if (m_walk)
        sqlite3_reset(m_walk.get());
    if (m_walkBack)
        sqlite3_reset(m_walkBack.get());
    for (auto& [key, find] : m_finds)
        sqlite3_reset(find.get());
    ThrowStoreError(m_session->folder, error);
}

Field& SqliteStockTran::Fields(const QString& name)
{
    for (size_t i = 0; i < kTranFields.size(); ++i) {
        if (name.compare(QLatin1StringView(kTranFields[i].name), Qt::CaseInsensitive) != 0)
            continue;
        if (!m_fields[i])
            m_fields[i] = std::make_unique<TranField>(*this, static_cast<int>(i));
        return *m_fields[i];
    }
    throw AccountsError(AccountsError::Kind::UnknownField,
                        QStringLiteral("A stock posting has no field called \"%1\".").arg(name));
}

QVariant SqliteStockTran::read(int fieldIndex) const
{
    const Row* row = nullptr;
    if (m_found)
        row = &*m_found;
    else if (m_onBatch && m_position < m_batch.size())
        row = &m_batch[m_position];
    if (row == nullptr)
        return {};
    switch (fieldIndex) {
    case 0:
        return QVariant::fromValue<qlonglong>(row->tranNumber);
    case 1:
        return row->stockCode;
    case 2:
        return row->type;
    case 3:
        return row->date;
    case 4:
        return row->quantity;
    case 5:
        return row->costPrice ? QVariant(*row->costPrice) : QVariant();
    case 6:
        return row->reference;
    case 7:
        return row->details;
    case 8:
        return row->userName;
    case 9:
        return row->postedAt;
    default:
        return {};
    }
}

SqliteStockTran::Row SqliteStockTran::rowOf(sqlite3_stmt* statement)
{
    Row row;
    row.tranNumber = sqlite3_column_int64(statement, 0);
    row.stockCode = TextColumn(statement, 1);
    row.type = sqlite3_column_int(statement, 2);
    row.date = TextColumn(statement, 3);
    row.quantity = sqlite3_column_double(statement, 4);
    // SQLite would give 0 for a NULL, so the type is asked first to keep a posting without a cost
    // price apart from one at 0.
    if (sqlite3_column_type(statement, 5) != SQLITE_NULL)
        row.costPrice = sqlite3_column_double(statement, 5);
    row.reference = TextColumn(statement, 6);
    row.details = TextColumn(statement, 7);
    row.userName = TextColumn(statement, 8);
    row.postedAt = TextColumn(statement, 9);
    return row;
}

int SqliteStockTran::Count()
{
    try {
        m_session->checkFilePresent();
        return CountRows(*m_session->db, "stock_tran");
    } catch (const std::exception& error) {
        fail(error);
    }
}

// Reads up to 512 postings beyond the given number, itself not included, in the direction asked.
// With postings 1 to 600, MoveFirst loads 1 to 512 and the move past 512 loads 513 to 600;
// MoveLast loads 600 down to 89. A backward batch is kept in that falling order, so there a higher
// position means a lower number.
bool SqliteStockTran::fill(std::int64_t from, bool backward)
{
    sqlite3* db = m_session->db->getHandle();
    StatementHandle& handle = backward ? m_walkBack : m_walk;
    if (!handle) {
        const std::string sql = "SELECT " + SelectedColumns() + " FROM stock_tran WHERE TRAN_NUMBER " +
                                (backward ? "< ? ORDER BY TRAN_NUMBER DESC" : "> ? ORDER BY TRAN_NUMBER") + " LIMIT " +
                                std::to_string(kBatchRows);
        handle.reset(PrepareStatement(db, sql));
    }
    sqlite3_stmt* statement = handle.get();
    sqlite3_bind_int64(statement, 1, from);
    std::vector<Row> rows;
    rows.reserve(kBatchRows);
    for (;;) {
        const int stepped = sqlite3_step(statement);
        if (stepped == SQLITE_ROW) {
            rows.push_back(rowOf(statement));
            continue;
        }
        // The statement lets its read snapshot go at once: a posting on this connection must not wait for a walk.
        sqlite3_reset(statement);
        if (stepped != SQLITE_DONE)
            throw SQLite::Exception(db, stepped);
        break;
    }
    // The old batch and its position are left alone when nothing lies beyond, which is what keeps
    // the current posting in place at either end.
    if (rows.empty())
        return false;
    m_batch = std::move(rows);
    m_position = 0;
    m_onBatch = true;
    m_backward = backward;
    m_found.reset();
    return true;
}

void SqliteStockTran::clearWritten()
{
    // A walk moves once per posting and writes nothing: it must not pay for looking at every field each time.
    if (!m_anyWritten)
        return;
    m_anyWritten = false;
    for (const std::unique_ptr<TranField>& field : m_fields) {
        if (field)
            field->clearWritten();
    }
}

bool SqliteStockTran::MoveFirst()
{
    try {
        clearWritten();
        m_session->checkFilePresent();
        if (fill(std::numeric_limits<std::int64_t>::min(), false))
            return true;
        // An empty table leaves no current posting, unlike a MoveNext that returns false at the
        // end.
        m_onBatch = false;
        m_found.reset();
        return false;
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool SqliteStockTran::MoveLast()
{
    try {
        clearWritten();
        m_session->checkFilePresent();
        if (fill(std::numeric_limits<std::int64_t>::max(), true))
            return true;
        m_onBatch = false;
        m_found.reset();
        return false;
    } catch (const std::exception& error) {
        fail(error);
    }
}

// After a look-up this goes on to the next posting by number, whether or not it matches what was
// looked for; with no current posting it does what MoveFirst does.
bool SqliteStockTran::MoveNext()
{
    try {
        clearWritten();
        if (m_found)
            return fill(m_found->tranNumber, false);
        if (!m_onBatch)
            return MoveFirst();
        if (!m_backward && m_position + 1 < m_batch.size()) {
            ++m_position;
            return true;
        }
        if (m_backward && m_position > 0) {
            --m_position;
            return true;
        }
        // Past the end the last posting stays the current one, and a posting added later is found by the next move.
        return fill(m_batch[m_position].tranNumber, false);
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool SqliteStockTran::MovePrevious()
{
    try {
        clearWritten();
        if (m_found)
            return fill(m_found->tranNumber, true);
        if (!m_onBatch)
            return MoveLast();
        if (m_backward && m_position + 1 < m_batch.size()) {
            ++m_position;
            return true;
        }
        if (!m_backward && m_position > 0) {
            --m_position;
            return true;
        }
        // At the edge of the batch, in whichever order it was read, the walk goes on from the
        // current number; below the first posting nothing is found and that one stays current.
        return fill(m_batch[m_position].tranNumber, true);
    } catch (const std::exception& error) {
        fail(error);
    }
}

// Takes the written values as the conditions, which must all hold, and looks from the lowest
// number up. They move to m_lookFor for FindNext to repeat, and the fields are cleared for the
// next Find. When nothing matches, the posting that was current stays current.
bool SqliteStockTran::Find(bool partial)
{
    m_lookFor.clear();
    m_anyWritten = false;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] && m_fields[i]->written().isValid()) {
            m_lookFor.emplace_back(static_cast<int>(i), m_fields[i]->written());
            m_fields[i]->clearWritten();
        }
    }
    if (m_lookFor.empty())
        throw AccountsError(AccountsError::Kind::Usage,
                            QStringLiteral("Find was called on a stock posting without a field value to look for."));
    m_partial = partial;
    m_anyFind = true;
    m_findBatch.clear();
    try {
        m_session->checkFilePresent();
        return findAfter(std::numeric_limits<std::int64_t>::min(), false);
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool SqliteStockTran::FindNext()
{
    if (!m_anyFind)
        throw AccountsError(AccountsError::Kind::Usage,
                            QStringLiteral("FindNext was called on a stock posting before any Find."));
    if (nextFromFindBatch())
        return true;
    // The search goes on after the current posting, which a walk may have moved since the Find:
    // with 7 found and then a MoveNext to 8, it starts above 8.
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    if (m_found)
        after = m_found->tranNumber;
    else if (m_onBatch && m_position < m_batch.size())
        after = m_batch[m_position].tranNumber;
    try {
        return findAfter(after, true);
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool SqliteStockTran::nextFromFindBatch()
{
    // Only while the current posting is still the one found last: a walk since starts the look-up afresh from where
    // it stands.
    if (!m_found || m_findPosition + 1 >= m_findBatch.size() ||
        m_findBatch[m_findPosition].tranNumber != m_found->tranNumber)
        return false;
    m_found = m_findBatch[++m_findPosition];
    return true;
}

bool SqliteStockTran::findAfter(std::int64_t after, bool batch)
{
    sqlite3* db = m_session->db->getHandle();
    // One kept statement per form of look-up. Bits 0 to 9 stand for the fields, bit 10 for partial
    // and bit 11 for a batch: a partial Find on REFERENCE, index 6, has the key 64 + 1024 = 1088,
    // and its FindNext 1088 + 2048 = 3136. Whatever changes the text of the statement must be in
    // the key, or a look-up would run with another's statement.
    std::uint32_t key = (m_partial ? 1u << kTranFields.size() : 0) | (batch ? 1u << (kTranFields.size() + 1) : 0);
    bool byKey = false;
    for (const auto& [index, value] : m_lookFor) {
        key |= 1u << index;
        byKey = byKey || index == kCodeColumn || index == kReferenceColumn;
    }
    StatementHandle& find = m_finds[key];
    if (!find) {
        // Column names come from the fixed field table only; every value is a bound parameter. Beside a code or a
        // reference the details are only checked, not looked up by: many postings share the same details (every
        // reversal has the same), few share a code or a reference. The batch's size is written out, as the query
        // planner goes by it.
        std::string sql = "SELECT " + SelectedColumns() + " FROM stock_tran WHERE ";
        // Find gathers m_lookFor in field order, so one key means one order of parameters, here
        // and in the binding below.
        for (const auto& [index, value] : m_lookFor) {
            const TranFieldInfo& info = kTranFields[static_cast<size_t>(index)];
            // In SQLite a unary plus keeps a column's condition from being used with an index.
            if (byKey && index == kDetailsColumn)
                sql += '+';
            sql += info.name;
            if (info.kind != TranFieldKind::Text)
                sql += " = ? AND ";
            else if (m_partial)
                sql += " LIKE ? ESCAPE '\\' AND ";
            else
                sql += " = ? COLLATE NOCASE AND ";
        }
        sql += "TRAN_NUMBER > ? ORDER BY TRAN_NUMBER LIMIT " + std::to_string(batch ? kBatchRows : 1);
        find.reset(PrepareStatement(db, sql));
    }

    sqlite3_stmt* statement = find.get();
    int parameter = 1;
    for (const auto& [index, value] : m_lookFor) {
        const TranFieldInfo& info = kTranFields[static_cast<size_t>(index)];
        int bound = SQLITE_OK;
        if (info.kind == TranFieldKind::Text) {
            QString text = value.toString();
            // The percent sign at the end makes it a match on the beginning: SPLIT0 finds
            // SPLIT012.
            if (m_partial)
                text = EscapedForLike(text) + u'%';
            // These bytes are gone before the statement steps, so SQLite is told to take its own
            // copy.
            const QByteArray utf8 = text.toUtf8();
            bound = sqlite3_bind_text(statement, parameter, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_TRANSIENT);
        } else {
            const std::optional<double> number = FiniteNumber(value);
            if (!number) {
                sqlite3_clear_bindings(statement);
                throw AccountsError(AccountsError::Kind::Usage,
                                    QStringLiteral("The value \"%1\" looked for in the field %2 is not a number.")
                                        .arg(value.toString(), QLatin1StringView(info.name)));
            }
            // Below 9e15 a double still holds whole numbers exactly, so the conversion loses
            // nothing. A fraction looked for in an integer field, such as 2.5 in TYPE, is bound as
            // a double and matches nothing.
            bound = info.kind == TranFieldKind::Integer && *number == std::floor(*number) && std::abs(*number) < 9e15
                        ? sqlite3_bind_int64(statement, parameter, static_cast<std::int64_t>(*number))
                        : sqlite3_bind_double(statement, parameter, *number);
        }
        if (bound != SQLITE_OK)
            throw SQLite::Exception(db, bound);
        ++parameter;
    }
    sqlite3_bind_int64(statement, parameter, after);

    std::vector<Row> rows;
    for (;;) {
        const int stepped = sqlite3_step(statement);
        if (stepped == SQLITE_ROW) {
            rows.push_back(rowOf(statement));
            continue;
        }
        sqlite3_reset(statement);
        if (stepped != SQLITE_DONE)
            throw SQLite::Exception(db, stepped);
        break;
    }
    if (rows.empty()) {
        // The current posting is kept, so another FindNext searches again from it and can find a
        // match posted since.
        m_findBatch.clear();
        return false;
    }
    m_findBatch = std::move(rows);
    m_findPosition = 0;
    // The first match becomes current as a copy of its own; the walk's batch is put aside, and the
    // next move reads afresh from the match's number.
    m_found = m_findBatch.front();
    m_onBatch = false;
    return true;
}

} // namespace accounts
