#include "cli/json_output.h"

#include "cli/option_names.h"

#include "addonlib/number_text.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace cli::json {

QJsonObject ProductObject(qint32 row, const catalogue::ProductRow& product)
{
    return QJsonObject{
        {QStringLiteral("row"), row},
        {QStringLiteral("from_text"), product.FromText},
        {QStringLiteral("factor"), product.Factor},
        {QStringLiteral("to_text"), product.ToText},
        {QStringLiteral("search_key"), product.SearchKey},
    };
}

QJsonObject MessageObject(const ReportedMessage& message)
{
    return QJsonObject{
        {QStringLiteral("title"), message.title},
        {QStringLiteral("text"), message.text},
        {QStringLiteral("icon"), IconName(message.icon)},
    };
}

QJsonArray MessagesArray(const std::vector<ReportedMessage>& messages)
{
    QJsonArray array;
    for (const ReportedMessage& message : messages)
        array.append(MessageObject(message));
    return array;
}

QJsonObject LogObject(const split::LogRow& row)
{
    return QJsonObject{
        {QStringLiteral("qty"), row.qty},
        {QStringLiteral("from_product"), row.fromProduct},
        {QStringLiteral("child_qty"), row.childQty},
        {QStringLiteral("to_product"), row.toProduct},
    };
}

QJsonArray LogArray(const std::vector<split::LogRow>& rows)
{
    QJsonArray array;
    for (const split::LogRow& row : rows)
        array.append(LogObject(row));
    return array;
}

QJsonObject PlanObject(const split::PlanRow& row)
{
    return QJsonObject{
        {QStringLiteral("parent"), row.parent},
        {QStringLiteral("parent_qty"), row.parentQty},
        {QStringLiteral("child"), row.child},
        {QStringLiteral("child_qty"), row.childQty},
        {QStringLiteral("child_level_before"), row.childLevelBefore},
        {QStringLiteral("child_level_after"), row.childLevelAfter},
    };
}

QJsonArray PlanArray(const std::vector<split::PlanRow>& rows)
{
    QJsonArray array;
    for (const split::PlanRow& row : rows)
        array.append(PlanObject(row));
    return array;
}

namespace {

QString FoundName(split::RecoveredPair::Found found)
{
    switch (found) {
    case split::RecoveredPair::Found::NothingPosted:
        return QStringLiteral("nothing-posted");
    case split::RecoveredPair::Found::OutOnly:
        return QStringLiteral("adjustment-out-only");
    case split::RecoveredPair::Found::Complete:
        return QStringLiteral("complete");
    case split::RecoveredPair::Found::Reversed:
        return QStringLiteral("reversed");
    }
    return {};
}

QString ActionName(split::RecoveredPair::Action action)
{
    switch (action) {
    case split::RecoveredPair::Action::None:
        return QStringLiteral("none");
    case split::RecoveredPair::Action::PostedIn:
        return QStringLiteral("post-adjustment-in");
    case split::RecoveredPair::Action::PostedReversal:
        return QStringLiteral("post-reversal");
    case split::RecoveredPair::Action::ReversalRefused:
        return QStringLiteral("reversal-refused");
    case split::RecoveredPair::Action::Unfinished:
        return QStringLiteral("unfinished");
    }
    return {};
}

} // namespace

QJsonObject RecoveredObject(const split::RecoveredPair& pair)
{
    return QJsonObject{
        {QStringLiteral("reference"), pair.record.reference},
        {QStringLiteral("parent"), pair.record.parentCode},
        {QStringLiteral("parent_qty"), pair.record.parentQty},
        {QStringLiteral("child"), pair.record.childCode},
        {QStringLiteral("child_qty"), pair.record.childQty},
        {QStringLiteral("found"), FoundName(pair.found)},
        {QStringLiteral("action"), ActionName(pair.action)},
        {QStringLiteral("closed"), pair.closed},
        {QStringLiteral("reason"), pair.reason},
        {QStringLiteral("text"), pair.text},
    };
}

QJsonArray RecoveredArray(const std::vector<split::RecoveredPair>& pairs)
{
    QJsonArray array;
    for (const split::RecoveredPair& pair : pairs)
        array.append(RecoveredObject(pair));
    return array;
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped, everything else as UTF-8.
void AppendString(QByteArray& out, const QString& text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// A JSON number in the add-on's plain decimal form; null for what no JSON number can hold.
void AppendNumber(QByteArray& out, const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value))
        out += "null";
    else
        out += addonlib::NumberText(*value).toLatin1();
}

void AppendKey(QByteArray& out, const char* key)
{
    out += out.size() > 1 ? ",\"" : "\"";
    out += key;
    out += "\":";
}

} // namespace

QByteArray HistoryJson(const split::HistoryPair& pair)
{
    QByteArray out;
    out.reserve(256);
    out += '{';
    AppendKey(out, "pair");
    out += QByteArray::number(pair.pair);
    AppendKey(out, "reference");
    AppendString(out, pair.reference);
    AppendKey(out, "date");
    AppendString(out, split::IsoDateText(pair.date));
    AppendKey(out, "parent");
    AppendString(out, pair.parent);
    AppendKey(out, "parent_qty");
    AppendNumber(out, pair.parentQty);
    AppendKey(out, "child");
    if (pair.hasChild())
        AppendString(out, pair.child);
    else
        out += "null";
    AppendKey(out, "child_qty");
    AppendNumber(out, pair.childQty);
    AppendKey(out, "cost_price");
    AppendNumber(out, pair.hasChild() ? pair.costPrice : std::nullopt);
    AppendKey(out, "state");
    AppendString(out, split::PairStateName(pair.state));
    AppendKey(out, "undone_by");
    if (pair.undoneBy)
        out += QByteArray::number(*pair.undoneBy);
    else
        out += "null";
    out += '}';
    return out;
}

QJsonObject SplitResult(const std::vector<ReportedMessage>& messages, const std::vector<split::LogRow>& log,
                        const QString& status)
{
    return QJsonObject{
        {QStringLiteral("messages"), MessagesArray(messages)},
        {QStringLiteral("log"), LogArray(log)},
        {QStringLiteral("status"), status},
    };
}

QJsonObject OptionsObject(const addonlib::OptionArray& options)
{
    QJsonObject object;
    for (const OptionName& option : OptionNames())
        object.insert(option.name, options[option.option]);
    return object;
}

void Print(std::ostream& out, const QJsonDocument& document)
{
    const QByteArray text = document.toJson(QJsonDocument::Indented);
    out.write(text.constData(), static_cast<std::streamsize>(text.size()));
    out.flush();
}

} // namespace cli::json
