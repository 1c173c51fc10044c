#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "accounts/demo_company.h"
#include "accounts/stock_fields.h"
#include "accounts/stock_table.h"
#include "addonlib/addon_state.h"
#include "addonlib/number_text.h"
#include "addonlib/secret_memory.h"
#include "addonlib/text_services.h"
#include "tool/company_generator.h"
#include "tool/csv_io.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include <CLI/CLI.hpp>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <limits>

namespace datatool {

namespace {

using accounts::AccountsError;
using accounts::CompanyStore;

constexpr int kMaxUserNameLength = 30;
constexpr int kMaxCompanyNameLength = 60;

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

void Say(std::ostream& stream, const QString& text)
{
    stream << Utf8(text) << '\n';
}

void Fail(ToolIo& io, const QString& text)
{
    io.err << "stocksplit-data: " << Utf8(text) << '\n';
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// "FILE line N", joined rather than formatted, so that a "%1" in a file name is never taken for a place holder.
QString At(const QString& shownFile, qint64 line)
{
    return shownFile + QStringLiteral(" line ") + QString::number(line);
}

int ExitCodeFor(AccountsError::Kind kind)
{
    switch (kind) {
    case AccountsError::Kind::Missing:
    case AccountsError::Kind::Locked:
    case AccountsError::Kind::Damaged:
    case AccountsError::Kind::ReadOnly:
    case AccountsError::Kind::Storage:
        return kExitDataFault;
    case AccountsError::Kind::UnknownField:
    case AccountsError::Kind::Usage:
        return kExitBadInput;
    case AccountsError::Kind::Other:
        break;
    }
    return kExitRefused;
}

// Runs one command's work against the store; a fault of the store (or of SQLite beneath it) becomes its message and
// exit code, so no command ends with an uncaught exception.
template <class Work> int Guarded(const QString& folder, ToolIo& io, Work&& work)
{
    try {
        try {
            return work();
        } catch (const SQLite::Exception& error) {
            accounts::ThrowStoreError(folder, error);
        }
    } catch (const AccountsError& error) {
        Fail(io, error.text());
        return ExitCodeFor(error.kind());
    } catch (const std::exception& error) {
        Fail(io, QStringLiteral("The company data in \"%1\" could not be used: %2")
                     .arg(Shown(folder), QString::fromLocal8Bit(error.what())));
        return kExitDataFault;
    }
}

// Missing company data is told with the command that makes it, rather than as a bare "file not found".
bool RequireCompany(const QString& folder, ToolIo& io)
{
    if (CompanyStore::Exists(folder))
        return true;
    Fail(io, QStringLiteral("There is no company data in \"%1\" (no %2). Check the folder, or create company data "
                            "there with: stocksplit-data create %1")
                 .arg(Shown(folder), QFileInfo(CompanyStore::DatabasePath(folder)).fileName()));
    return false;
}

bool RefuseExisting(const QString& folder, ToolIo& io)
{
    if (!CompanyStore::Exists(folder))
        return false;
    Fail(io, QStringLiteral("Company data already exists in \"%1\"; it has been left as it was. Choose another "
                            "folder, or remove %2 yourself to start again.")
                 .arg(Shown(folder), Shown(CompanyStore::DatabasePath(folder))));
    return true;
}

// A company made by a command that then failed is taken away again, so a failed create never leaves half-made data
// that a second attempt would refuse to overwrite.
void RemoveCreatedCompany(const QString& folder)
{
    const QString database = CompanyStore::DatabasePath(folder);
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(database + suffix);
}

bool HasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A user name as the sign-in dialog takes it; the text says what is wrong, empty when it is fine.
QString UserNameError(const QString& userName)
{
    if (userName.trimmed().isEmpty())
        return QStringLiteral("The user name is empty; give the name the user signs in with.");
    if (HasControlCharacter(userName))
        return QStringLiteral("The user name contains a control character; use letters, digits and punctuation.");
    if (userName.trimmed().size() > kMaxUserNameLength)
        return QStringLiteral("The user name is longer than %1 characters.").arg(kMaxUserNameLength);
    return {};
}

// Reads the password without ever putting it into a message: the texts only say what is missing.
std::optional<QString> ReadPassword(ToolIo& io)
{
    std::optional<std::string> line = io.readPassword ? io.readPassword() : std::nullopt;
    if (!line) {
        Fail(io, QStringLiteral("No password was given on standard input; pass it on one line to standard input."));
        return std::nullopt;
    }
    QString password = QString::fromUtf8(*line);
    addonlib::WipeSecret(*line);
    if (password.isEmpty()) {
        Fail(io, QStringLiteral("The password is empty. Give a password on standard input, or create the company "
                                "with --no-password for data without sign-in."));
        return std::nullopt;
    }
    return password;
}

bool UserExists(CompanyStore& store, const QString& userName)
{
    SQLite::Statement query(store.db(), "SELECT 1 FROM users WHERE USER_NAME = ?1 COLLATE NOCASE");
    query.bind(1, Utf8(userName));
    return query.executeStep();
}

// ---- Tables and JSON -------------------------------------------------------------------------------------------

struct Column
{
    QString title;
    bool rightAligned = false;
};

// A plain-text table whose columns are as wide as their widest cell. The rows are walked twice (once to measure,
// once to print), so even a million records are never all held in memory.
class TextTable
{
public:
    explicit TextTable(std::vector<Column> columns)
        : m_columns(std::move(columns))
    {
        for (const Column& column : m_columns)
            m_widths.push_back(column.title.size());
    }

    void measure(const QStringList& cells)
    {
        for (size_t i = 0; i < m_widths.size() && i < static_cast<size_t>(cells.size()); ++i)
            m_widths[i] = std::max(m_widths[i], cells[static_cast<qsizetype>(i)].size());
    }

    void printHeader(std::ostream& out) const
    {
        QStringList titles;
        QStringList rules;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            titles << m_columns[i].title;
            rules << QString(m_widths[i], u'-');
        }
        printRow(out, titles);
        printRow(out, rules);
    }

    void printRow(std::ostream& out, const QStringList& cells) const
    {
        QString line;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const QString cell = i < static_cast<size_t>(cells.size()) ? cells[static_cast<qsizetype>(i)] : QString();
            if (i > 0)
                line += QStringLiteral("  ");
            line += m_columns[i].rightAligned ? cell.rightJustified(m_widths[i]) : cell.leftJustified(m_widths[i]);
        }
        while (line.endsWith(u' '))
            line.chop(1);
        Say(out, line);
    }

private:
    std::vector<Column> m_columns;
    std::vector<qsizetype> m_widths;
};

// Writes a JSON array one object per line as the objects come, instead of building one document of them all.
class JsonArrayWriter
{
public:
    explicit JsonArrayWriter(std::ostream& out)
        : m_out(out)
    {}
    void add(const QJsonObject& object)
    {
        m_out << (m_count++ == 0 ? "[\n" : ",\n");
        m_out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
    void finish() { m_out << (m_count == 0 ? "[]\n" : "\n]\n"); }

private:
    std::ostream& m_out;
    qint64 m_count = 0;
};

QStringList StockCells(const StockValues& values)
{
    const std::vector<StockField>& fields = StockFields();
    QStringList cells;
    for (size_t i = 0; i < fields.size(); ++i)
        cells << FieldText(fields[i], values[i]);
    return cells;
}

QJsonObject StockObject(const StockValues& values)
{
    const std::vector<StockField>& fields = StockFields();
    QJsonObject object;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind == FieldKind::Number)
            object.insert(fields[i].name, values[i].toDouble());
        else
            object.insert(fields[i].name, values[i].toString());
    }
    return object;
}

std::vector<Column> StockColumns()
{
    std::vector<Column> columns;
    for (const StockField& field : StockFields())
        columns.push_back({field.name, field.kind == FieldKind::Number});
    return columns;
}

const char* const kHistoryFields[] = {"TRAN_NUMBER", "STOCK_CODE", "TYPE",    "DATE",      "QUANTITY",
                                      "COST_PRICE",  "REFERENCE",  "DETAILS", "USER_NAME", "POSTED_AT"};
constexpr int kHistoryFieldCount = static_cast<int>(std::size(kHistoryFields));

QJsonValue JsonValueOf(const SQLite::Column& column)
{
    if (column.isNull())
        return QJsonValue::Null;
    if (column.isInteger())
        return QJsonValue(static_cast<qint64>(column.getInt64()));
    if (column.isFloat())
        return column.getDouble();
    return QString::fromUtf8(column.getText());
}

QString CellOf(const SQLite::Column& column, bool typeColumn)
{
    if (column.isNull())
        return {};
    if (typeColumn) {
        // The posting types by the names the accounts package gives them.
        switch (column.getInt64()) {
        case 1:
            return QStringLiteral("AI");
        case 2:
            return QStringLiteral("AO");
        default:
            break;
        }
    }
    if (column.isInteger())
        return QString::number(column.getInt64());
    if (column.isFloat())
        return addonlib::ExactNumberText(column.getDouble());
    return QString::fromUtf8(column.getText());
}

// ---- Import ------------------------------------------------------------------------------------------------------

struct ImportRow
{
    qint64 line = 0;
    StockValues values;
};

} // namespace

// ---- Commands ------------------------------------------------------------------------------------------------------

int CreateCommand(const CreateRequest& request, ToolIo& io)
{
    const QString folder = request.folder;
    QString name = request.name.trimmed();
    if (name.isEmpty())
        name = request.demo ? QString::fromUtf8(kDemoCompanyName)
                            : QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName();
    if (HasControlCharacter(name) || name.size() > kMaxCompanyNameLength) {
        Fail(io,
             QStringLiteral("The company name must be one line of at most %1 characters.").arg(kMaxCompanyNameLength));
        return kExitBadInput;
    }
    const QString userName = request.userName.value_or(QString()).trimmed();
    if (request.userName) {
        if (const QString error = UserNameError(*request.userName); !error.isEmpty()) {
            Fail(io, error);
            return kExitBadInput;
        }
    }
    if (RefuseExisting(folder, io))
        return kExitRefused;
    // The password is read before anything is created, so a missing one leaves no company behind.
    std::optional<QString> password;
    if (request.userName) {
        password = ReadPassword(io);
        if (!password)
            return kExitBadInput;
    }

    bool created = false;
    const int code = Guarded(folder, io, [&] {
        CompanyStore::Create(folder, name);
        created = true;
        CompanyStore store(folder);
        if (request.demo)
            AddDemoCatalogue(store.db());
        if (password) {
            store.setUser(userName, *password);
            addonlib::WipeSecret(*password);
        }
        QString what = request.demo ? QStringLiteral("%1 demo stock records").arg(DemoCatalogue().size())
                                    : QStringLiteral("no stock records");
        what += password ? QStringLiteral(", user %1").arg(userName) : QStringLiteral(", no sign-in");
        Say(io.out, QStringLiteral("Created company \"%1\" in \"%2\" (%3).").arg(name, Shown(folder), what));
        return int(kExitDone);
    });
    if (code != kExitDone && created) {
        RemoveCreatedCompany(folder);
        Fail(io,
             QStringLiteral("Nothing was left in \"%1\"; correct the cause and create it again.").arg(Shown(folder)));
    }
    return code;
}

int ImportCommand(const QString& folder, const QString& csvFile, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    const QString shownFile = Shown(csvFile);
    QFile file(csvFile);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(io, QStringLiteral("Cannot read \"%1\": %2. Check the file name.").arg(shownFile, file.errorString()));
        return kExitBadInput;
    }
    CsvReadResult csv = ParseCsv(file.readAll());
    file.close();
    if (!csv.ok()) {
        Fail(io, At(shownFile, csv.errorLine) + QStringLiteral(": ") + csv.error +
                     QStringLiteral(". Nothing was imported; correct the file and import it again."));
        return kExitBadInput;
    }
    if (csv.records.empty()) {
        Fail(io,
             QStringLiteral("%1 is empty, so nothing was imported. Its first row must name the fields, for example: %2")
                 .arg(shownFile, StockFieldNames()));
        return kExitBadInput;
    }

    // The header decides which field every column fills; anything it cannot map stops the import before any row.
    const CsvRecord& header = csv.records.front();
    QStringList errors;
    std::vector<int> columns;
    std::vector<qint64> seen(StockFields().size(), 0);
    for (const QString& title : header.fields) {
        const int index = StockFieldIndex(title);
        if (index < 0) {
            errors << At(shownFile, header.line) + QStringLiteral(": \"%1\" is not a stock field. The fields are: %2.")
                                                       .arg(title, StockFieldNames());
        } else if (seen[static_cast<size_t>(index)]) {
            errors << At(shownFile, header.line) +
                          QStringLiteral(": the field %1 is named twice; keep one column of it.")
                              .arg(StockFields()[static_cast<size_t>(index)].name);
        } else {
            seen[static_cast<size_t>(index)] = 1;
        }
        columns.push_back(index);
    }
    if (errors.isEmpty() && !seen[kCodeField])
        errors << At(shownFile, header.line) +
                      QStringLiteral(": there is no STOCK_CODE column; every row needs its stock code.");
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            Fail(io, error);
        Fail(io, QStringLiteral("Nothing was imported; correct the header row and import again."));
        return kExitBadInput;
    }

    const std::vector<StockField>& fields = StockFields();
    std::vector<ImportRow> rows;
    QHash<QString, qint64> codeLines; // code folded as the store folds it -> the line it was first given on
    qint64 badRows = 0;
    for (size_t r = 1; r < csv.records.size(); ++r) {
        // Each record's texts are let go once converted, so a large file is not held twice over.
        const CsvRecord record = std::move(csv.records[r]);
        if (std::all_of(record.fields.begin(), record.fields.end(),
                        [](const QString& cell) { return cell.trimmed().isEmpty(); }))
            continue; // a row of empty cells, as spreadsheets leave below the data
        if (record.fields.size() != header.fields.size()) {
            errors << At(shownFile, record.line) +
                          QStringLiteral(": %1 %2 where the header has %3; check for a missing or extra comma, or a "
                                         "comma inside an unquoted text.")
                              .arg(QString::number(record.fields.size()),
                                   record.fields.size() == 1 ? QStringLiteral("field") : QStringLiteral("fields"),
                                   QString::number(header.fields.size()));
            ++badRows;
            continue;
        }
        ImportRow row{record.line, StockValues(fields.size())};
        bool rowOk = true;
        for (qsizetype c = 0; c < record.fields.size(); ++c) {
            const auto index = static_cast<size_t>(columns[static_cast<size_t>(c)]);
            const FieldValue value = ParseFieldValue(fields[index], record.fields[c]);
            if (!value.ok()) {
                errors << At(shownFile, record.line) +
                              QStringLiteral(", field %1: %2.").arg(fields[index].name, value.error);
                rowOk = false;
                continue;
            }
            row.values[index] = value.value;
        }
        if (!rowOk) {
            ++badRows;
            continue;
        }
        const QString code = row.values[kCodeField].toString();
        const QString key = addonlib::UpperCaseAscii(code);
        if (const auto first = codeLines.constFind(key); first != codeLines.constEnd()) {
            errors << At(shownFile, record.line) +
                          QStringLiteral(", field STOCK_CODE: \"%1\" was already given on line %2; give each stock "
                                         "code once.")
                              .arg(code, QString::number(first.value()));
            ++badRows;
            continue;
        }
        codeLines.insert(key, record.line);
        rows.push_back(std::move(row));
    }
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            Fail(io, error);
        Fail(io, badRows == 1 ? QStringLiteral("Nothing was imported: 1 row of the file is wrong. Correct it and "
                                               "import again.")
                              : QStringLiteral("Nothing was imported: %1 rows of the file are wrong. Correct them and "
                                               "import again.")
                                    .arg(badRows));
        return kExitBadInput;
    }

    std::vector<int> givenFields;
    for (const int index : columns) {
        if (index != kCodeField)
            givenFields.push_back(index);
    }
    std::sort(givenFields.begin(), givenFields.end());

    return Guarded(folder, io, [&] {
        CompanyStore store(folder);
        qint64 added = 0;
        qint64 updated = 0;
        {
            // All rows or none: a fault half-way rolls every row back.
            SQLite::Transaction transaction(store.db(), SQLite::TransactionBehavior::IMMEDIATE);
            StockTable table(store.db());
            for (const ImportRow& row : rows) {
                try {
                    // An existing record keeps its code as stored; the file only matches it.
                    if (const qint64 recordNumber = table.findCode(row.values[kCodeField].toString())) {
                        table.update(recordNumber, givenFields, row.values);
                        ++updated;
                    } else {
                        table.insert(row.values);
                        ++added;
                    }
                } catch (const SQLite::Exception&) {
                    // The store's own message follows; this says which row it stopped at.
                    Fail(io, At(shownFile, row.line) +
                                 QStringLiteral(": the company data did not take this row, so nothing was imported."));
                    throw;
                }
            }
            transaction.commit();
        }
        Say(io.out,
            QStringLiteral("Imported %1 stock records from %2: %3 added, %4 updated.")
                .arg(QString::number(added + updated), shownFile, QString::number(added), QString::number(updated)));
        return int(kExitDone);
    });
}

int ExportCommand(const QString& folder, const QString& csvFile, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        QStringList names;
        for (const StockField& field : StockFields())
            names << field.name;

        // The file replaces an older one only once it is complete.
        std::unique_ptr<QSaveFile> file;
        if (!csvFile.isEmpty()) {
            file = std::make_unique<QSaveFile>(csvFile);
            if (!file->open(QIODevice::WriteOnly)) {
                Fail(io, QStringLiteral("Cannot write \"%1\": %2. Check the folder exists and can be written.")
                             .arg(Shown(csvFile), file->errorString()));
                return int(kExitBadInput);
            }
        }
        const auto write = [&](const QByteArray& line) {
            if (file)
                file->write(line);
            else
                io.out.write(line.constData(), line.size());
        };

        write(CsvLine(names));
        SQLite::Statement rows(store.db(), Utf8(StockTable::SelectSql() + QStringLiteral(" ORDER BY rowid")));
        qint64 count = 0;
        while (rows.executeStep()) {
            write(CsvLine(StockCells(StockTable::ReadRow(rows))));
            ++count;
        }
        if (file) {
            if (!file->commit()) {
                Fail(io, QStringLiteral("Cannot write \"%1\": %2. Nothing was written; check the free space.")
                             .arg(Shown(csvFile), file->errorString()));
                return int(kExitBadInput);
            }
            Say(io.out, QStringLiteral("Exported %1 stock records to %2.").arg(QString::number(count), Shown(csvFile)));
        } else {
            io.out.flush();
        }
        return int(kExitDone);
    });
}

int StockCommand(const QString& folder, const QStringList& codes, bool json, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        // One read transaction, so both walks of the table see the same records.
        SQLite::Transaction snapshot(store.db());
        int result = kExitDone;
        std::vector<StockValues> chosen;
        if (!codes.isEmpty()) {
            StockTable table(store.db());
            for (const QString& code : codes) {
                const qint64 recordNumber = table.findCode(code.trimmed());
                std::optional<StockValues> values = recordNumber ? table.read(recordNumber) : std::nullopt;
                if (!values) {
                    Fail(io, QStringLiteral("There is no stock record \"%1\" in \"%2\".").arg(code, Shown(folder)));
                    result = kExitRefused;
                    continue;
                }
                chosen.push_back(std::move(*values));
            }
        }
        const auto walk = [&](const std::function<void(const StockValues&)>& visit) {
            if (!codes.isEmpty()) {
                for (const StockValues& values : chosen)
                    visit(values);
                return;
            }
            SQLite::Statement rows(store.db(), Utf8(StockTable::SelectSql() + QStringLiteral(" ORDER BY rowid")));
            while (rows.executeStep())
                visit(StockTable::ReadRow(rows));
        };

        if (json) {
            JsonArrayWriter writer(io.out);
            walk([&](const StockValues& values) { writer.add(StockObject(values)); });
            writer.finish();
            return result;
        }
        TextTable table(StockColumns());
        qint64 count = 0;
        walk([&](const StockValues& values) { table.measure(StockCells(values)); });
        table.printHeader(io.out);
        walk([&](const StockValues& values) {
            table.printRow(io.out, StockCells(values));
            ++count;
        });
        Say(io.out, QStringLiteral("%1 stock record%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
        return result;
    });
}

int HistoryCommand(const QString& folder, const QString& referencePrefix, bool json, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        SQLite::Transaction snapshot(store.db());
        QStringList names;
        for (const char* name : kHistoryFields)
            names << QString::fromLatin1(name);
        std::string sql =
            Utf8(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM stock_tran"));
        // A prefix match that no character of the prefix can widen (LIKE would treat % and _ as wildcards).
        if (!referencePrefix.isEmpty())
            sql += " WHERE substr(REFERENCE, 1, ?1) = ?2 COLLATE NOCASE";
        sql += " ORDER BY TRAN_NUMBER";
        const auto walk = [&](const std::function<void(SQLite::Statement&)>& visit) {
            SQLite::Statement rows(store.db(), sql);
            if (!referencePrefix.isEmpty()) {
                rows.bind(1, static_cast<int64_t>(referencePrefix.size()));
                rows.bind(2, Utf8(referencePrefix));
            }
            while (rows.executeStep())
                visit(rows);
        };
        const auto cells = [](SQLite::Statement& row) {
            QStringList texts;
            for (int i = 0; i < kHistoryFieldCount; ++i)
                texts << CellOf(row.getColumn(i), i == 2);
            return texts;
        };

        if (json) {
            JsonArrayWriter writer(io.out);
            walk([&](SQLite::Statement& row) {
                QJsonObject object;
                for (int i = 0; i < kHistoryFieldCount; ++i)
                    object.insert(names[i], JsonValueOf(row.getColumn(i)));
                writer.add(object);
            });
            writer.finish();
            return int(kExitDone);
        }
        std::vector<Column> columns;
        for (int i = 0; i < kHistoryFieldCount; ++i)
            columns.push_back({names[i], i == 0 || i == 4 || i == 5});
        TextTable table(columns);
        qint64 count = 0;
        walk([&](SQLite::Statement& row) { table.measure(cells(row)); });
        table.printHeader(io.out);
        walk([&](SQLite::Statement& row) {
            table.printRow(io.out, cells(row));
            ++count;
        });
        Say(io.out, QStringLiteral("%1 posting%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
        return int(kExitDone);
    });
}

int SetCommand(const QString& folder, const QString& code, const QStringList& assignments, ToolIo& io)
{
    const std::vector<StockField>& fields = StockFields();
    StockValues values(fields.size());
    std::vector<int> given;
    QStringList errors;
    for (const QString& assignment : assignments) {
        const qsizetype equals = assignment.indexOf(u'=');
        if (equals < 0) {
            errors << QStringLiteral("\"%1\" is not FIELD=VALUE (for example QTY_IN_STOCK=12).").arg(assignment);
            continue;
        }
        const QString name = assignment.left(equals).trimmed();
        const int index = StockFieldIndex(name);
        if (index < 0) {
            errors << QStringLiteral("\"%1\" is not a stock field. The fields are: %2.").arg(name, StockFieldNames());
            continue;
        }
        const StockField& field = fields[static_cast<size_t>(index)];
        if (index == kCodeField) {
            errors << QStringLiteral("STOCK_CODE is the record's key and is not changed here; import the record "
                                     "under its new code instead.");
            continue;
        }
        if (std::find(given.begin(), given.end(), index) != given.end()) {
            errors << QStringLiteral("The field %1 is given twice; give it once.").arg(field.name);
            continue;
        }
        const FieldValue value = ParseFieldValue(field, assignment.mid(equals + 1));
        if (!value.ok()) {
            errors << QStringLiteral("Field %1: %2.").arg(field.name, value.error);
            continue;
        }
        given.push_back(index);
        values[static_cast<size_t>(index)] = value.value;
    }
    if (assignments.isEmpty())
        errors << QStringLiteral("Give at least one FIELD=VALUE to change.");
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            Fail(io, error);
        Fail(io, QStringLiteral("Nothing was changed."));
        return kExitBadInput;
    }
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    std::sort(given.begin(), given.end());
    return Guarded(folder, io, [&] {
        CompanyStore store(folder);
        SQLite::Transaction transaction(store.db(), SQLite::TransactionBehavior::IMMEDIATE);
        StockTable table(store.db());
        const qint64 recordNumber = table.findCode(code.trimmed());
        if (!recordNumber) {
            Fail(io, QStringLiteral("There is no stock record \"%1\" in \"%2\"; nothing was changed. Add it by "
                                    "importing a CSV file with that STOCK_CODE.")
                         .arg(code, Shown(folder)));
            return int(kExitRefused);
        }
        table.update(recordNumber, given, values);
        transaction.commit();
        QStringList names;
        for (const int index : given)
            names << fields[static_cast<size_t>(index)].name;
        Say(io.out, QStringLiteral("Changed %1 of %2.").arg(names.join(QStringLiteral(", ")), code.trimmed()));
        return int(kExitDone);
    });
}

int UserCommand(UserAction action, const QString& folder, const QString& userName, ToolIo& io)
{
    if (const QString error = UserNameError(userName); !error.isEmpty()) {
        Fail(io, error);
        return kExitBadInput;
    }
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    const QString name = userName.trimmed();
    return Guarded(folder, io, [&] {
        CompanyStore store(folder);
        if (action == UserAction::Remove) {
            if (!store.removeUser(name)) {
                Fail(io, QStringLiteral("There is no user \"%1\" in \"%2\".").arg(name, Shown(folder)));
                return int(kExitRefused);
            }
            Say(io.out, QStringLiteral("Removed user %1.").arg(name));
            return int(kExitDone);
        }
        const bool exists = UserExists(store, name);
        if (action == UserAction::Add && exists) {
            Fail(io, QStringLiteral("The user \"%1\" already exists; change the password with: stocksplit-data user "
                                    "passwd %2 %1 --password-stdin")
                         .arg(name, Shown(folder)));
            return int(kExitRefused);
        }
        if (action == UserAction::ChangePassword && !exists) {
            Fail(io, QStringLiteral("There is no user \"%1\" in \"%2\"; add one with: stocksplit-data user add %2 %1 "
                                    "--password-stdin")
                         .arg(name, Shown(folder)));
            return int(kExitRefused);
        }
        std::optional<QString> password = ReadPassword(io);
        if (!password)
            return int(kExitBadInput);
        store.setUser(name, *password);
        addonlib::WipeSecret(*password);
        Say(io.out, action == UserAction::Add ? QStringLiteral("Added user %1.").arg(name)
                                              : QStringLiteral("Changed the password of user %1.").arg(name));
        return int(kExitDone);
    });
}

int GenerateCommand(const QString& folder, qint64 records, qint64 splittableEvery, ToolIo& io, qint64 pairs)
{
    if (records < 0 || records > std::numeric_limits<qint32>::max()) {
        Fail(io, QStringLiteral("--records must be from 0 to %1.").arg(std::numeric_limits<qint32>::max()));
        return kExitBadInput;
    }
    if (splittableEvery < 0) {
        Fail(io, QStringLiteral("--splittable-every must be 0 (none) or more."));
        return kExitBadInput;
    }
    if (pairs < 0 || pairs > std::numeric_limits<qint32>::max()) {
        Fail(io, QStringLiteral("--pairs must be from 0 to %1.").arg(std::numeric_limits<qint32>::max()));
        return kExitBadInput;
    }
    if (pairs > 0 && (splittableEvery == 0 || splittableEvery > records)) {
        Fail(io, QStringLiteral("--pairs needs splittable records to split: give --splittable-every from 1 to the "
                                "number of records."));
        return kExitBadInput;
    }
    if (RefuseExisting(folder, io))
        return kExitRefused;

    bool created = false;
    const int code = Guarded(folder, io, [&] {
        QElapsedTimer timer;
        timer.start();
        CompanyStore::Create(folder, QStringLiteral("Generated Company (%1 records)").arg(records));
        created = true;
        CompanyStore store(folder);
        int shownPercent = -1;
        const auto progress = [&](qint64 written) {
            const int percent = records ? static_cast<int>(written * 100 / records) : 100;
            if (percent == shownPercent)
                return;
            shownPercent = percent;
            constexpr int kBarWidth = 40;
            const int filled = percent * kBarWidth / 100;
            io.err << "\rGenerating [" << std::string(static_cast<size_t>(filled), '#')
                   << std::string(static_cast<size_t>(kBarWidth - filled), '.') << "] " << percent << "% " << written
                   << " of " << records << std::flush;
        };
        GenerateStock(store.db(), records, splittableEvery, io.showProgress ? GenerateProgress(progress) : nullptr);
        if (io.showProgress && shownPercent >= 0)
            io.err << '\n';
        GeneratePairs(store.db(), records, splittableEvery, pairs);
        const qint64 splittable = splittableEvery > 0 ? records / splittableEvery : 0;
        const QString withPairs = pairs > 0 ? QStringLiteral(" and %1 split pairs").arg(pairs) : QString();
        Say(io.out, QStringLiteral("Generated %1 stock records (%2 splittable)%3 in \"%4\" in %5 s.")
                        .arg(QString::number(records), QString::number(splittable), withPairs, Shown(folder),
                             QString::number(static_cast<double>(timer.elapsed()) / 1000.0, 'f', 1)));
        return int(kExitDone);
    });
    if (code != kExitDone && created) {
        RemoveCreatedCompany(folder);
        Fail(io,
             QStringLiteral("Nothing was left in \"%1\"; correct the cause and generate again.").arg(Shown(folder)));
    }
    return code;
}

int CheckCommand(const QString& folder, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        // The full check reads every page: the structure of every table and index, and the rows against the
        // indexes. It reports up to a hundred faults, one per row, or the single row "ok".
        SQLite::Statement check(store.db(), "PRAGMA integrity_check");
        QStringList faults;
        while (check.executeStep()) {
            const QString line = QString::fromUtf8(check.getColumn(0).getText());
            if (line != QLatin1String("ok"))
                faults << line;
        }
        const QString file = Shown(CompanyStore::DatabasePath(folder));
        if (faults.isEmpty()) {
            Say(io.out, QStringLiteral("The company data file \"%1\" is sound: the full integrity check found no "
                                       "fault.")
                            .arg(file));
            return int(kExitDone);
        }
        for (const QString& fault : faults)
            Fail(io, fault);
        Fail(io, QStringLiteral("The company data file \"%1\" is damaged: the integrity check found %2 (listed "
                                "above). Post nothing to it; restore the company data from a backup.")
                     .arg(file, faults.size() == 1 ? QStringLiteral("1 fault")
                                                   : QStringLiteral("%1 faults").arg(faults.size())));
        return int(kExitDataFault);
    });
}

// ---- Arguments
// -------------------------------------------------------------------------------------------------------

int RunDataTool(const std::vector<std::string>& arguments, ToolIo& io)
{
    CLI::App app{"The Stock Split store's own tool: company data for the add-on, its tests and its benchmarks.\n"
                 "Exit codes: 0 done, 1 refused, 2 bad usage or input, 3 company data missing, locked, read-only or "
                 "damaged.",
                 "stocksplit-data"};
    app.set_version_flag("--version", "stocksplit-data " + addonlib::VersionText().toStdString());
    app.require_subcommand(1);

    std::string folder;
    std::string name;
    std::string userName;
    std::string file;
    std::string code;
    std::string reference;
    std::vector<std::string> items;
    bool json = false;
    bool demoFlag = false;
    bool passwordFlag = false;
    bool noPasswordFlag = false;
    long long records = 0;
    long long splittableEvery = 10;
    long long pairs = 0;

    CLI::App* create = app.add_subcommand("create", "Create new company data in DIR (never over existing data).");
    create->add_option("DIR", folder, "Folder for the company data (made when missing).")->required();
    create->add_option("--name", name, "Company name (default: \"Demo Company Ltd\" with --demo, else the folder's).");
    create->add_flag("--demo", demoFlag, "Fill it with the demo catalogue.");
    CLI::Option* user = create->add_option("--user", userName, "Add this user (the password from standard input).");
    CLI::Option* passwordStdin =
        create->add_flag("--password-stdin", passwordFlag, "Read the user's password from standard input (one line).");
    CLI::Option* noPassword =
        create->add_flag("--no-password", noPasswordFlag, "No users: the company has no sign-in.");
    user->needs(passwordStdin);
    passwordStdin->needs(user);
    noPassword->excludes(user)->excludes(passwordStdin);

    CLI::App* import = app.add_subcommand("import", "Add or update stock records from a CSV file, all or none.");
    import->add_option("DIR", folder, "Company data folder.")->required();
    import->add_option("FILE", file, "CSV file whose first row names the fields (STOCK_CODE and any others).")
        ->required();

    CLI::App* exportCommand = app.add_subcommand("export", "Write all stock records as CSV.");
    exportCommand->add_option("DIR", folder, "Company data folder.")->required();
    exportCommand->add_option("FILE", file, "CSV file to write (default: standard output).");

    CLI::App* stock = app.add_subcommand("stock", "Show stock records.");
    stock->add_option("DIR", folder, "Company data folder.")->required();
    stock->add_option("CODE", items, "Stock codes to show (default: all).");
    stock->add_flag("--json", json, "An array of objects keyed by field name instead of a table.");

    CLI::App* history = app.add_subcommand("history", "Show the stock postings.");
    history->add_option("DIR", folder, "Company data folder.")->required();
    history->add_option("--reference", reference, "Only postings whose reference begins with this text.");
    history->add_flag("--json", json, "An array of objects keyed by field name instead of a table.");

    CLI::App* set = app.add_subcommand("set", "Change fields of one stock record.");
    set->add_option("DIR", folder, "Company data folder.")->required();
    set->add_option("CODE", code, "Stock code of the record.")->required();
    set->add_option("FIELD=VALUE", items, "Fields to change, e.g. QTY_IN_STOCK=12 \"DESCRIPTION=Case of 12\".")
        ->required();

    CLI::App* users = app.add_subcommand("user", "Add, remove or change the password of a user.");
    users->require_subcommand(1);
    struct UserSubcommand
    {
        CLI::App* app;
        UserAction action;
    };
    std::vector<UserSubcommand> userCommands;
    for (const auto& [word, action, help] :
         {std::tuple{"add", UserAction::Add, "Add a user."}, std::tuple{"remove", UserAction::Remove, "Remove a user."},
          std::tuple{"passwd", UserAction::ChangePassword, "Change a user's password."}}) {
        CLI::App* sub = users->add_subcommand(word, help);
        sub->add_option("DIR", folder, "Company data folder.")->required();
        sub->add_option("NAME", userName, "User name.")->required();
        if (action != UserAction::Remove)
            sub->add_flag("--password-stdin", passwordFlag, "Read the password from standard input (one line).")
                ->required();
        userCommands.push_back({sub, action});
    }

    CLI::App* checkCommand =
        app.add_subcommand("check", "Run the database's full integrity check (exit 0 sound, 3 damaged).");
    checkCommand->add_option("DIR", folder, "Company data folder.")->required();

    CLI::App* generate = app.add_subcommand("generate", "Create synthetic company data for benchmarks.");
    generate->add_option("DIR", folder, "Folder for the new company data.")->required();
    generate->add_option("--records", records, "Number of stock records.")->required()->check(CLI::NonNegativeNumber);
    generate->add_option("--splittable-every", splittableEvery, "Every K-th record is splittable (0: none).")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    generate->add_option("--pairs", pairs, "Also post this many split pairs over the splittable records.")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);

    std::vector<const char*> argv{"stocksplit-data"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        const int cliCode = app.exit(error, io.out, io.err);
        return cliCode == static_cast<int>(CLI::ExitCodes::Success) ? int(kExitDone) : int(kExitBadInput);
    }

    const QString dir = QString::fromLocal8Bit(folder);
    QStringList texts;
    for (const std::string& item : items)
        texts << QString::fromLocal8Bit(item);
    if (create->parsed())
        return CreateCommand(
            {dir, QString::fromLocal8Bit(name), demoFlag,
             user->count() > 0 ? std::optional<QString>(QString::fromLocal8Bit(userName)) : std::nullopt},
            io);
    if (import->parsed())
        return ImportCommand(dir, QString::fromLocal8Bit(file), io);
    if (exportCommand->parsed())
        return ExportCommand(dir, QString::fromLocal8Bit(file), io);
    if (stock->parsed())
        return StockCommand(dir, texts, json, io);
    if (history->parsed())
        return HistoryCommand(dir, QString::fromLocal8Bit(reference), json, io);
    if (set->parsed())
        return SetCommand(dir, QString::fromLocal8Bit(code), texts, io);
    for (const UserSubcommand& sub : userCommands) {
        if (sub.app->parsed())
            return UserCommand(sub.action, dir, QString::fromLocal8Bit(userName), io);
    }
    if (generate->parsed())
        return GenerateCommand(dir, records, splittableEvery, io, pairs);
    if (checkCommand->parsed())
        return CheckCommand(dir, io);
    Fail(io, QStringLiteral("No command was given; see stocksplit-data --help."));
    return kExitBadInput;
}

} // namespace datatool
