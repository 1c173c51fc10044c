#include "accounts/sqlite_work_space.h"

#include "accounts/company_store.h"
#include "accounts/sqlite_stock_tran.h"
#include "addonlib/number_text.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace accounts {

namespace {

// An Adjustment Out that leaves less than this below zero leaves zero: sums of fractional quantities must not be
// refused over a rounding remainder.
constexpr double kStockEpsilon = 1e-9;
constexpr int kMaxReference = 30;
constexpr int kMaxDetails = 60;

const std::vector<const char*> kHeaderFieldNames{"STOCK_CODE"};
const std::vector<const char*> kItemFieldNames{"STOCK_CODE", "DATE",      "TYPE",   "QUANTITY",
                                               "COST_PRICE", "REFERENCE", "DETAILS"};

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Characters as SQLite's length() counts them, so the checks here agree with the table's own.
qsizetype CharacterCount(const QString& text)
{
    return text.toUcs4().size();
}

// The value as a message shows it: numbers in the program's own number form, anything else as text.
QString ShownValue(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && value.typeId() != QMetaType::QString)
        return addonlib::NumberText(number);
    return Quoted(value.toString());
}

std::optional<double> FiniteNumber(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The item's DATE as an ISO 8601 date and time; empty when the value is not a date.
QString IsoDate(const QVariant& value)
{
    if (!value.isValid())
        return QDateTime::currentDateTime().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return when.isValid() ? when.toString(Qt::ISODate) : QString();
    }
    if (value.typeId() == QMetaType::QDate) {
        const QDate day = value.toDate();
        return day.isValid() ? day.startOfDay().toString(Qt::ISODate) : QString();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        if (when.isValid())
            return when.toString(Qt::ISODate);
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            return day.startOfDay().toString(Qt::ISODate);
    }
    return {};
}

QString EscapedForLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// StoreSession

StoreSession::StoreSession(std::shared_ptr<SQLite::Database> database, const QString& dataFolder, bool isReadOnly)
    : db(std::move(database))
    , folder(dataFolder)
    , file(CompanyStore::DatabasePath(dataFolder))
    , readOnly(isReadOnly)
{}

void StoreSession::parkCursors()
{
    for (SqliteStockRecord* record : records)
        record->park();
}

void StoreSession::checkFilePresent() const
{
    if (!QFileInfo(file).isFile())
        throw AccountsError(AccountsError::Kind::Missing,
                            QStringLiteral("The company data file \"%1\" is no longer there: it was moved or deleted "
                                           "while Stock Split was using it. Check the data path, then try again.")
                                .arg(QDir::toNativeSeparators(file)));
}

// ---------------------------------------------------------------------------------------------------------------
// SqliteWorkSpace

SqliteWorkSpace::SqliteWorkSpace(std::shared_ptr<StoreSession> session, const QString& userName)
    : m_session(std::move(session))
    , m_userName(userName)
{}

std::unique_ptr<SdoObject> SqliteWorkSpace::CreateObject(const QString& name)
{
    m_session->checkFilePresent();
    if (name.compare(QLatin1StringView("StockRecord"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SqliteStockRecord>(m_session);
    if (name.compare(QLatin1StringView("StockPost"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SqliteStockPost>(m_session, m_userName);
    if (name.compare(QLatin1StringView("StockTran"), Qt::CaseInsensitive) == 0)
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
        m_record.m_anyWritten = true;
    }

    const QVariant& written() const { return m_written; }
    void clearWritten() { m_written = QVariant(); }

private:
    SqliteStockRecord& m_record;
    int m_index;
    QString m_name;
    QVariant m_written;
};

SqliteStockRecord::SqliteStockRecord(std::shared_ptr<StoreSession> session)
    : m_session(std::move(session))
{
    m_column.fill(-1);
    m_session->records.push_back(this);
}

SqliteStockRecord::~SqliteStockRecord()
{
    std::erase(m_session->records, this);
}

void SqliteStockRecord::StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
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
    }
    return *field;
}

int SqliteStockRecord::Count()
{
    try {
        m_session->checkFilePresent();
        SQLite::Statement query(*m_session->db, "SELECT count(*) FROM stock");
        query.executeStep();
        const std::int64_t count = query.getColumn(0).getInt64();
        return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool SqliteStockRecord::seek(std::int64_t fromRecordNumber)
{
    sqlite3* db = m_session->db->getHandle();
    if (!m_cursor || m_preparedFieldCount != m_fieldCount) {
        // Only the fields asked for so far are selected: a scan that reads one field reads one column.
        std::string sql = "SELECT RECORD_NUMBER";
        int column = 1;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i]) {
                sql += ", ";
                sql += kStockFields[i].name;
                m_column[i] = column++;
            } else {
                m_column[i] = -1;
            }
        }
        sql += " FROM stock WHERE RECORD_NUMBER >= ? ORDER BY RECORD_NUMBER";
        m_cursor.reset();
        m_preparedFieldCount = -1;
        sqlite3_stmt* statement = nullptr;
        const int prepared = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        if (prepared != SQLITE_OK) {
            sqlite3_finalize(statement);
            throw SQLite::Exception(db, prepared);
        }
        m_cursor.reset(statement);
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
    if (!m_anyWritten)
        return;
    for (const std::unique_ptr<RecordField>& field : m_fields) {
        if (field)
            field->clearWritten();
    }
    m_anyWritten = false;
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
    // The found row carries every field asked for so far, so reading the record found needs no second search.
    std::string sql = "SELECT RECORD_NUMBER";
    int column = 1;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]) {
            sql += ", ";
            sql += kStockFields[i].name;
            find.column[i] = column++;
        } else {
            find.column[i] = -1;
        }
    }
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
        if (info.kind == StockFieldKind::Real)
            sql += " = ?";
        else if (partial)
            sql += " LIKE ? ESCAPE '\\'";
        else
            sql += " = ? COLLATE NOCASE";
    }
    sql += " ORDER BY RECORD_NUMBER LIMIT 1";

    find.statement.reset();
    find.key = 0;
    sqlite3* db = m_session->db->getHandle();
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw SQLite::Exception(db, prepared);
    }
    find.statement.reset(statement);
    find.key = key;
}

bool SqliteStockRecord::Find(bool partial)
{
    struct Condition
    {
        int index = 0;
        QVariant value;
    };
    std::array<Condition, kStockFields.size()> conditions;
    size_t conditionCount = 0;
    std::uint32_t key = partial ? 1u << (2 * kStockFields.size()) : 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (!m_fields[i])
            continue;
        key |= 1u << (kStockFields.size() + i);
        if (m_fields[i]->written().isValid()) {
            conditions[conditionCount++] = {static_cast<int>(i), m_fields[i]->written()};
            key |= 1u << i;
        }
    }
    clearWritten();
    if (conditionCount == 0)
        throw AccountsError(AccountsError::Kind::Usage,
                            QStringLiteral("Find was called on a stock record without a field value to look for."));

    try {
        sqlite3* db = m_session->db->getHandle();
        // The found row, when there is one, stays until this look-up has a row of its own: the look-up reads the
        // snapshot the current record came from, and a look-up that finds nothing keeps the current record as read.
        const size_t slot = m_state == CursorState::OnFoundRow ? 1 - m_foundSlot : m_foundSlot;
        FindStatement& find = m_find[slot];
        if (!find.statement || find.key != key)
            prepareFind(find, key, partial);
        sqlite3_stmt* statement = find.statement.get();
        for (size_t i = 0; i < conditionCount; ++i) {
            const StockFieldInfo& info = kStockFields[static_cast<size_t>(conditions[i].index)];
            const int parameter = static_cast<int>(i) + 1;
            int bound = SQLITE_OK;
            if (info.kind == StockFieldKind::Real) {
                const std::optional<double> number = FiniteNumber(conditions[i].value);
                if (!number)
                    throw AccountsError(AccountsError::Kind::Usage,
                                        QStringLiteral("The value %1 looked for in the field %2 is not a number.")
                                            .arg(ShownValue(conditions[i].value), QLatin1StringView(info.name)));
                bound = sqlite3_bind_double(statement, parameter, *number);
            } else {
                QString text = conditions[i].value.toString();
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
    if (kStockFields[static_cast<size_t>(fieldIndex)].kind == StockFieldKind::Text) {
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

// ---------------------------------------------------------------------------------------------------------------
// Posting fields

class PostFieldSet::PostField final : public Field
{
public:
    explicit PostField(const char* name)
        : m_name(QLatin1StringView(name))
    {}
    const QString& Name() const override { return m_name; }
    QVariant Value() const override { return m_value; }
    void SetValue(const QVariant& value) override { m_value = value; }

private:
    QString m_name;
    QVariant m_value;
};

PostFieldSet::PostFieldSet(const char* owner, std::vector<const char*> names)
    : m_owner(QLatin1StringView(owner))
{
    for (const char* name : names)
        m_fields.push_back(std::make_unique<PostField>(name));
}

PostFieldSet::~PostFieldSet() = default;

Field& PostFieldSet::Fields(const QString& name)
{
    for (const std::unique_ptr<PostField>& field : m_fields) {
        if (field->Name() == name)
            return *field;
    }
    for (const std::unique_ptr<PostField>& field : m_fields) {
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *field;
    }
    throw AccountsError(AccountsError::Kind::UnknownField,
                        QStringLiteral("A %1 has no field called \"%2\".").arg(m_owner, name));
}

QVariant PostFieldSet::written(const char* name) const
{
    for (const std::unique_ptr<PostField>& field : m_fields) {
        if (field->Name() == QLatin1StringView(name))
            return field->Value();
    }
    return {};
}

class SqliteStockPost::ItemList final : public PostItems
{
public:
    FieldSet& Add() override
    {
        m_items.push_back(std::make_unique<PostFieldSet>("stock posting item", kItemFieldNames));
        return *m_items.back();
    }
    int Count() const override { return static_cast<int>(m_items.size()); }
    const PostFieldSet& at(int i) const { return *m_items[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<PostFieldSet>> m_items;
};

// ---------------------------------------------------------------------------------------------------------------
// SqliteStockPost

SqliteStockPost::SqliteStockPost(std::shared_ptr<StoreSession> session, const QString& userName)
    : m_session(std::move(session))
    , m_userName(userName)
    , m_header("stock posting header", kHeaderFieldNames)
    , m_items(std::make_unique<ItemList>())
{}

SqliteStockPost::~SqliteStockPost() = default;

PostItems& SqliteStockPost::Items()
{
    return *m_items;
}

bool SqliteStockPost::refuse(const QString& reason)
{
    m_lastError = reason;
    return false;
}

bool SqliteStockPost::Update()
{
    m_lastError.clear();
    if (m_session->readOnly)
        return refuse(QStringLiteral("The company data was opened for reading only, so no posting can be made."));
    if (m_sent)
        return refuse(QStringLiteral("This posting has already been sent; a new adjustment needs a new posting."));
    if (m_items->Count() == 0)
        return refuse(QStringLiteral("The posting has no item; add an item before sending it."));

    struct Row
    {
        std::int64_t recordNumber;
        QString stockCode;
        int type;
        QString date;
        double quantity;
        std::optional<double> costPrice;
        QString reference;
        QString details;
    };

    try {
        m_session->checkFilePresent();
        m_session->parkCursors();
        SQLite::Database& db = *m_session->db;
        // IMMEDIATE takes the write lock before anything is read, so the checks below see exactly the stock the
        // update changes, and a second writer waits for the busy timeout instead of failing half-way.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);

        SQLite::Statement setting(db, "SELECT VALUE FROM company WHERE KEY = 'ALLOW_NEGATIVE_STOCK'");
        const bool allowNegative =
            !setting.executeStep() || setting.isColumnNull(0) || setting.getColumn(0).getString() == "Y";
        setting.reset();

        SQLite::Statement lookup(db, "SELECT RECORD_NUMBER, STOCK_CODE, QTY_IN_STOCK, LAST_PURCHASE_PRICE, "
                                     "ITEM_TYPE, INACTIVE FROM stock WHERE STOCK_CODE = ?");
        std::vector<Row> rows;
        // Stock after the items already checked, so two items on one product are judged together.
        std::vector<std::pair<std::int64_t, double>> projected;
        const QString headerCode = m_header.written("STOCK_CODE").toString().trimmed();

        for (int i = 0; i < m_items->Count(); ++i) {
            const PostFieldSet& item = m_items->at(i);
            QString code = item.written("STOCK_CODE").toString().trimmed();
            if (code.isEmpty())
                code = headerCode;
            if (code.isEmpty())
                return refuse(QStringLiteral("The posting has no stock code."));
            if (!headerCode.isEmpty() && code.compare(headerCode, Qt::CaseInsensitive) != 0)
                return refuse(QStringLiteral("The item's stock code %1 is not the header's stock code %2.")
                                  .arg(Quoted(code), Quoted(headerCode)));

            const QVariant typeValue = item.written("TYPE");
            const std::optional<double> type = FiniteNumber(typeValue);
            if (!type || (*type != 1.0 && *type != 2.0))
                return refuse(
                    QStringLiteral("The transaction type %1 for stock code %2 is neither 1 (Adjustment In) "
                                   "nor 2 (Adjustment Out).")
                        .arg(typeValue.isValid() ? ShownValue(typeValue) : QStringLiteral("(none)"), Quoted(code)));
            const bool adjustmentOut = *type == 2.0;

            const QVariant quantityValue = item.written("QUANTITY");
            const std::optional<double> quantity = FiniteNumber(quantityValue);
            if (!quantity || *quantity <= 0)
                return refuse(QStringLiteral("The quantity %1 for stock code %2 is not a number above 0.")
                                  .arg(quantityValue.isValid() ? ShownValue(quantityValue) : QStringLiteral("(none)"),
                                       Quoted(code)));

            const QString reference = item.written("REFERENCE").toString();
            if (CharacterCount(reference) > kMaxReference)
                return refuse(QStringLiteral("The reference %1 is longer than %2 characters.")
                                  .arg(Quoted(reference))
                                  .arg(kMaxReference));
            const QString details = item.written("DETAILS").toString();
            if (CharacterCount(details) > kMaxDetails)
                return refuse(QStringLiteral("The details %1 are longer than %2 characters.")
                                  .arg(Quoted(details))
                                  .arg(kMaxDetails));

            const QVariant costValue = item.written("COST_PRICE");
            std::optional<double> costPrice;
            if (costValue.isValid()) {
                costPrice = FiniteNumber(costValue);
                if (!costPrice || *costPrice < 0)
                    return refuse(QStringLiteral("The cost price %1 for stock code %2 is not a number of 0 or more.")
                                      .arg(ShownValue(costValue), Quoted(code)));
            }

            const QString date = IsoDate(item.written("DATE"));
            if (date.isEmpty())
                return refuse(QStringLiteral("The date %1 for stock code %2 is not a date.")
                                  .arg(ShownValue(item.written("DATE")), Quoted(code)));

            lookup.reset();
            lookup.bind(1, ToUtf8(code));
            if (!lookup.executeStep())
                return refuse(QStringLiteral("The stock code %1 does not exist.").arg(Quoted(code)));
            const std::int64_t recordNumber = lookup.getColumn(0).getInt64();
            const QString storedCode = QString::fromStdString(lookup.getColumn(1).getString());
            const double inStock = lookup.getColumn(2).getDouble();
            const double lastPurchasePrice = lookup.getColumn(3).getDouble();
            const std::string itemType = lookup.getColumn(4).getString();
            const std::string inactive = lookup.getColumn(5).getString();
            if (inactive == "Y")
                return refuse(QStringLiteral("The stock item %1 is inactive.").arg(Quoted(storedCode)));
            if (itemType != "STOCK")
                return refuse(QStringLiteral("The item %1 is not a stock item (its type is %2), so its stock cannot "
                                             "be adjusted.")
                                  .arg(Quoted(storedCode), Quoted(QString::fromStdString(itemType))));

            auto level = std::find_if(projected.begin(), projected.end(),
                                      [&](const auto& entry) { return entry.first == recordNumber; });
            if (level == projected.end())
                level = projected.insert(projected.end(), {recordNumber, inStock});
            const double before = level->second;
            double after = adjustmentOut ? before - *quantity : before + *quantity;
            if (std::abs(after) < kStockEpsilon)
                after = 0;
            if (adjustmentOut && after < 0 && !allowNegative)
                return refuse(
                    QStringLiteral("An Adjustment Out of %1 would take the stock of %2 below zero (%3 in "
                                   "stock), and this company does not allow negative stock.")
                        .arg(addonlib::NumberText(*quantity), Quoted(storedCode), addonlib::NumberText(before)));
            level->second = after;

            // An Adjustment In without a cost price comes in at the item's own last purchase price. An Adjustment
            // Out goes out at that price whatever the poster sent, as the package values stock taken out itself; an
            // undo of a split brings the parent back in at the price it went out at.
            const std::optional<double> postedCost = !adjustmentOut && costPrice ? *costPrice : lastPurchasePrice;
            rows.push_back(
                {recordNumber, storedCode, adjustmentOut ? 2 : 1, date, *quantity, postedCost, reference, details});
        }
        lookup.reset();

        const QString postedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        SQLite::Statement changeStock(db, "UPDATE stock SET QTY_IN_STOCK = ? WHERE RECORD_NUMBER = ?");
        for (const auto& [recordNumber, level] : projected) {
            changeStock.bind(1, level);
            changeStock.bind(2, static_cast<int64_t>(recordNumber));
            changeStock.exec();
            changeStock.reset();
        }
        SQLite::Statement append(db, "INSERT INTO stock_tran(STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, "
                                     "REFERENCE, DETAILS, USER_NAME, POSTED_AT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Row& row : rows) {
            append.bind(1, ToUtf8(row.stockCode));
            append.bind(2, row.type);
            append.bind(3, ToUtf8(row.date));
            append.bind(4, row.quantity);
            if (row.costPrice)
                append.bind(5, *row.costPrice);
            else
                append.bind(5);
            append.bind(6, ToUtf8(row.reference));
            append.bind(7, ToUtf8(row.details));
            append.bind(8, ToUtf8(m_userName));
            append.bind(9, ToUtf8(postedAt));
            append.exec();
            append.reset();
        }
        m_session->checkFilePresent();
        transaction.commit();
        m_sent = true;
        return true;
    } catch (const std::exception& error) {
        ThrowStoreError(m_session->folder, error);
    }
}

} // namespace accounts
