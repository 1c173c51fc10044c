// The split-text parser and its acceptance, and the row built from an accepted record: what a factor text must be
// to be accepted, and that a row gives back the codes it was built from.
//
// Input: the split text, then (after line breaks) the parent code, its description and the child's description; a
// fifth line, when present, means descriptions are searched. A missing child description means no child record.

#include "fuzz_check.h"

#include "addonlib/number_text.h"
#include "addonlib/text_services.h"
#include "catalogue/product_catalogue.h"

#include <QList>

using fuzzing::Require;

namespace {

bool IsPlainDecimal(const QString& text)
{
    // Digits, at most one full stop between digits; no sign, exponent, leading zero or trailing fractional zero.
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.')
        return false;
    qsizetype stops = 0;
    for (const QChar c : text) {
        if (c == u'.')
            ++stops;
        else if (c < u'0' || c > u'9')
            return false;
    }
    if (stops > 1)
        return false;
    if (text.size() > 1 && text.front() == u'0' && text.at(1) != u'.')
        return false;
    return stops == 0 || text.back() != u'0';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const QList<QByteArray> lines = fuzzing::Bytes(data, size).split('\n');
    const QString fieldText = fuzzing::Text(lines.value(0));

    const std::optional<catalogue::SplitInfo> info = catalogue::ParseSplitInfo(fieldText);
    if (!info)
        return 0;
    const QString detail = QStringLiteral("field text \"%1\", factor \"%2\", child \"%3\"")
                               .arg(fieldText, info->factorText, info->childCode);
    const double factor = addonlib::Val(info->factorText);
    Require(factor > 0, "an accepted factor is above 0", detail);
    Require(addonlib::NumberText(factor) == info->factorText, "an accepted factor reads back as itself", detail);
    Require(IsPlainDecimal(info->factorText), "an accepted factor is a plain decimal", detail);
    Require(info->childCode == info->childCode.trimmed(), "the child code has no blanks around it", detail);
    Require(info->childCode == addonlib::UpperCaseAscii(info->childCode), "the child code is folded", detail);
    Require(!info->childCode.contains(u'x'), "no lower-case x is left in the child code", detail);

    const QString parent = fuzzing::Text(lines.value(1));
    const QString code = parent.trimmed();
    if (code.isEmpty())
        return 0;
    const std::optional<QString> childDescription =
        lines.size() > 3 ? std::optional<QString>(fuzzing::Text(lines.value(3))) : std::nullopt;
    const bool searchDescriptions = lines.size() > 4;
    const catalogue::ProductRow row =
        catalogue::BuildProductRow(parent, fuzzing::Text(lines.value(2)), *info, childDescription, searchDescriptions);
    const QString rowDetail = detail + QStringLiteral("\nrow: \"%1\" | \"%2\" | \"%3\" | \"%4\"")
                                           .arg(row.FromText, row.Factor, row.ToText, row.SearchKey);
    Require(row.FromText.startsWith(code + QStringLiteral(" - ")), "FromText begins with the parent code", rowDetail);
    Require(row.SearchKey.startsWith(code + u'^'), "SearchKey begins with the parent code", rowDetail);
    Require(row.Factor == info->factorText, "the factor column is the factor text", rowDetail);
    Require(row.ToText == info->childCode || row.ToText.startsWith(info->childCode + QStringLiteral(" - ")),
            "ToText begins with the child code", rowDetail);
    Require(childDescription.has_value() || row.ToText == info->childCode, "no child record, the bare code", rowDetail);

    // Whatever the codes and descriptions hold, the row gives back the codes it was built from: a split of it posts
    // against those records and no others.
    Require(catalogue::CodesOfRow(row) == catalogue::RowCodes{code, info->childCode},
            "the row gives back the codes it was built from", rowDetail);
    return 0;
}
