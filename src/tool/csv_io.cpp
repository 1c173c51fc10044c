#include "tool/csv_io.h"

#include <QStringDecoder>

#include <csv.h>

#include <memory>

namespace datatool {

namespace {

struct ParseState
{
    CsvReadResult result;
    QStringList fields;
    qint64 line = 0;        // the line being fed to the parser
    qint64 recordStart = 0; // the line the record under way began on; 0 between records
    bool badText = false;
};

void OnField(void* data, size_t length, void* context)
{
    auto* state = static_cast<ParseState*>(context);
    // A byte order mark at the start of a field is kept as the character it is, for the field checks to refuse: the
    // decoder's default would drop it silently, and "\uFEFFEXISTING" would update EXISTING.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(length)));
    if (decoder.hasError())
        state->badText = true;
    state->fields << text;
}

void OnRecordEnd(int /*terminator*/, void* context)
{
    auto* state = static_cast<ParseState*>(context);
    state->result.records.push_back({state->recordStart ? state->recordStart : state->line, state->fields});
    state->fields.clear();
    state->recordStart = 0;
}

bool IsBlank(QByteArrayView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

struct ParserDeleter
{
    void operator()(csv_parser* parser) const
    {
        csv_free(parser);
        delete parser;
    }
};

} // namespace

CsvReadResult ParseCsv(const QByteArray& data)
{
    QByteArrayView text(data);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    std::unique_ptr<csv_parser, ParserDeleter> parser(new csv_parser);
    if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI) != 0) {
        CsvReadResult failed;
        failed.error = QStringLiteral("there is not enough memory to read it");
        return failed;
    }

    ParseState state;
    const auto fail = [&state](qint64 line, const QString& message) {
        state.result.records.clear();
        state.result.error = message;
        state.result.errorLine = line;
        return state.result;
    };

    // The text goes to the parser one line at a time, so that every record it completes is known to end on the line
    // just given and to have begun on the first non-blank line after the previous record.
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype end = position;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end < text.size()) {
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
                ++end;
            ++end;
        }
        const QByteArrayView line = text.sliced(position, end - position);
        ++state.line;
        if (state.recordStart == 0 && !IsBlank(line))
            state.recordStart = state.line;
        const size_t used =
            csv_parse(parser.get(), line.data(), static_cast<size_t>(line.size()), OnField, OnRecordEnd, &state);
        if (used != static_cast<size_t>(line.size())) {
            if (csv_error(parser.get()) == CSV_EPARSE)
                return fail(state.line, QStringLiteral("a double quote is out of place (a field holding quotes, commas "
                                                       "or line breaks must be enclosed in double quotes, with each "
                                                       "quote inside it written twice)"));
            return fail(state.line, QStringLiteral("there is not enough memory to read it"));
        }
        if (state.badText)
            return fail(state.line, QStringLiteral("the text is not UTF-8; save the file as CSV UTF-8"));
        position = end;
    }
    const qint64 openRecord = state.recordStart;
    if (csv_fini(parser.get(), OnField, OnRecordEnd, &state) != 0)
        return fail(openRecord, QStringLiteral("a quoted field that begins here is never closed (a double quote is "
                                               "missing)"));
    if (state.badText)
        return fail(state.line, QStringLiteral("the text is not UTF-8; save the file as CSV UTF-8"));
    return state.result;
}

QByteArray CsvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        const QByteArray field = fields[i].toUtf8();
        // A byte order mark at the start of a line would read, at the start of the file, as the file's own mark.
        const bool needsQuotes = field.contains(',') || field.contains('"') || field.contains('\r') ||
                                 field.contains('\n') || field.startsWith(' ') || field.startsWith('\t') ||
                                 field.endsWith(' ') || field.endsWith('\t') || field.startsWith("\xEF\xBB\xBF");
        if (!needsQuotes) {
            line += field;
            continue;
        }
        QByteArray quoted(field.size() * 2 + 2, Qt::Uninitialized);
        const size_t written = csv_write(quoted.data(), static_cast<size_t>(quoted.size()), field.constData(),
                                         static_cast<size_t>(field.size()));
        quoted.truncate(static_cast<qsizetype>(written));
        line += quoted;
    }
    line += "\r\n";
    return line;
}

} // namespace datatool
