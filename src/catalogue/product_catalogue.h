#pragma once

// Contract for the catalogue. The helper building the catalogue owns this file and may refine it, keeping the names.

#include "addonlib/addon_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace addonlib {
class Reporter;
}

namespace catalogue {

// One row of the product table: the four column texts.
struct ProductRow
{
    QString FromText;  // "CASE12 - Case of 12 widgets (12 x EACH)"
    QString Factor;    // "12"
    QString ToText;    // "EACH - Single widget", or the bare child code
    QString SearchKey; // "CASE12^CASE OF 12 WIDGETS", or "CASE12^"
};

// The accepted form of a split information field text.
struct SplitInfo
{
    QString factorText;
    QString childCode;
};

// The acceptance rules of a split information field text; empty when the record is not splittable.
std::optional<SplitInfo> ParseSplitInfo(const QString& fieldText);

// A description as the columns hold it: trimmed, every double quote replaced by two single quotes.
QString CleanDescription(const QString& description);

// "There is 1 Splittable Product" / "There are 3 Splittable Products".
QString CountText(qint64 count);

} // namespace catalogue
