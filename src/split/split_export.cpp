/*
 * Turns split pairs of the history into the bytes of an export, as a CSV with a header and one row
 * per pair, or as an import layout with one line per posting. ExportHistory chooses between them,
 * and both build their lines through CsvLine, which quotes fields where needed. The import layout
 * has length and digit limits, so ImportLines checks each posting before writing its line. The
 * first posting that does not fit ends the export with a problem text and no data.
 */
#include "split/split_export.h"

#include "accounts/sdo_link.h"
#include "addonlib/number_text.h"

#include <QCoreApplication>
#include <csv.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace split {

namespace {

// The import layout's limits.
constexpr qsizetype kCodeLength = 30;
constexpr qsizetype kReferenceLength = 8;
constexpr qsizetype kDetailsLength = 60;
constexpr int kWholeDigits = 8;
constexpr int kDecimals = 2;

// A field as RFC 4180 writes it: enclosed in double quotes (those inside doubled) when it holds a comma, a quote or
// a line break, and also when blanks at its ends would be dropped by a reader that trims.
QByteArray CsvField(const QString& text)
{
    // Testing the UTF-8 bytes for these ASCII characters is enough, since no byte of a multi-byte
    // character can equal one of them.
    const QByteArray field = text.toUtf8();
    const bool needsQuotes = field.contains(',') || field.contains('"') || field.contains('\r') ||
                             field.contains('\n') || field.startsWith(' ') || field.endsWith(' ') ||
                             field.startsWith('\t') || field.endsWith('\t');
    if (!needsQuotes)
        return field;
    // Room for the worst case, a field of nothing but quotes: each doubled, plus the enclosing
    // two. For a"b that is 8 bytes, of which csv_write fills 6, and the truncation below drops the
    // rest.
    QByteArray quoted(field.size() * 2 + 2, Qt::Uninitialized);
    const size_t written = csv_write(quoted.data(), static_cast<size_t>(quoted.size()), field.constData(),
                                     static_cast<size_t>(field.size()));
    quoted.truncate(static_cast<qsizetype>(written));
    return quoted;
}

// The line break ends the last line too, so callers join lines by simply appending them.
QByteArray CsvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += CsvField(fields[i]);
    }
    line += "\r\n";
    return line;
}

// A missing value gives an empty field, which keeps it distinct from a real 0.
QString OptionalNumber(const std::optional<double>& value)
{
    return value ? addonlib::NumberText(*value) : QString();
}

// A number of the import layout: rounded to two decimals, at most eight digits before the point, never below zero.
// Prices keep both decimals ("0.50"); quantities drop the zeros a whole number does not need ("24", "2.5").
std::optional<QString> LayoutNumber(double value, bool price)
{
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    QString text = accounts::RoundedDecimalText(value, kDecimals);
    const qsizetype point = text.indexOf(u'.');
    // Counted after rounding, because rounding can add a digit: 99999999.999 becomes 100000000.00
    // and is refused.
    if ((point < 0 ? text.size() : point) > kWholeDigits)
        return std::nullopt;
    // Without the test for a point, a whole "100" would be cut to "1". The loop stops at the point
    // at the latest, so "0.00" ends as "0".
    if (!price && point >= 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

QByteArray HistoryCsvHeader()
{
    return CsvLine({u"pair"_s, u"reference"_s, u"date"_s, u"parent"_s, u"parent_qty"_s, u"child"_s, u"child_qty"_s,
                    u"cost_price"_s, u"state"_s, u"undone_by"_s});
}

// The fields must stay in the order of HistoryCsvHeader; a pair without a child leaves its code
// and cost price blank so that later columns do not shift.
QByteArray HistoryCsvRow(const HistoryPair& pair)
{
    return CsvLine({QString::number(pair.pair), pair.reference, IsoDateText(pair.date), pair.parent,
                    addonlib::NumberText(pair.parentQty), pair.hasChild() ? pair.child : QString(),
                    OptionalNumber(pair.childQty), pair.hasChild() ? OptionalNumber(pair.costPrice) : QString(),
                    PairStateName(pair.state), pair.undoneBy ? QString::number(*pair.undoneBy) : QString()});
}

// All or nothing for the pair: empty with problem set at the first posting that does not fit,
// otherwise every line, leaving problem untouched.
std::optional<QByteArray> ImportLines(const HistoryPair& pair, QString& problem)
{
    QByteArray lines;
    for (const PairPosting& posting : pair.postings) {
        const bool out = posting.type == 2;
        const auto cannot = [&](const QString& what) {
            problem =
                QCoreApplication::translate(
                    "split", "The posting %1 of %2 cannot be written in the import layout: %3. Nothing was written.")
                    .arg(QString::number(posting.tranNumber), PairName(pair), what);
            return std::nullopt;
        };
        // Lengths are taken from the plain text, so quotes added later by CsvLine do not count
        // towards the limits.
        if (posting.stockCode.size() > kCodeLength)
            return cannot(QCoreApplication::translate("split", "its stock code %1 is longer than %2 characters")
                              .arg(posting.stockCode)
                              .arg(kCodeLength));
        if (posting.reference.size() > kReferenceLength)
            return cannot(QCoreApplication::translate("split", "its reference %1 is longer than %2 characters")
                              .arg(posting.reference)
                              .arg(kReferenceLength));
        if (posting.details.size() > kDetailsLength)
            return cannot(
                QCoreApplication::translate("split", "its details are longer than %1 characters").arg(kDetailsLength));
        const std::optional<QString> quantity = LayoutNumber(posting.quantity, false);
        if (!quantity) {
            return cannot(QCoreApplication::translate("split", "its quantity %1 does not fit 8 digits and 2 decimals")
                              .arg(addonlib::NumberText(posting.quantity)));
        }
        QString cost;
        // Only an Adjustment In carries a cost price, zero when the posting has none; for an
        // Adjustment Out the field stays empty.
        if (!out) {
            const std::optional<QString> price = LayoutNumber(posting.costPrice.value_or(0), true);
            if (!price) {
                return cannot(
                    QCoreApplication::translate("split", "its cost price %1 does not fit 8 digits and 2 decimals")
                        .arg(addonlib::NumberText(posting.costPrice.value_or(0))));
            }
            cost = *price;
        }
        lines += CsvLine({out ? u"AO"_s : u"AI"_s, posting.stockCode, AccountsDateText(posting.date), posting.reference,
                          posting.details, *quantity, cost, QString()});
    }
    return lines;
}

ExportFile ExportHistory(const std::vector<HistoryPair>& pairs, ExportFormat format)
{
    ExportFile file;
    if (format == ExportFormat::Csv) {
        file.data = HistoryCsvHeader();
        for (const HistoryPair& pair : pairs)
            file.data += HistoryCsvRow(pair);
        return file;
    }
    // Walks the list from its end, so the last pair comes first in the file, while the postings
    // within a pair keep their order.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        const std::optional<QByteArray> lines = ImportLines(*pair, file.problem);
        if (!lines) {
            // Drops the lines of pairs already converted, so a caller never gets part of an export
            // along with the problem.
            file.data.clear();
            return file;
        }
        file.data += *lines;
    }
    return file;
}

} // namespace split
