#pragma once

#include "cli/company_session.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Console;

// stocksplit-cli [--data DIR] [--user NAME] [--password-stdin] [--json] COMMAND ...
// The arguments come without the program name, as UTF-8. Returns the exit code (exit_codes.h).
int RunCli(const std::vector<std::string>& arguments, Console& console);

// The commands, once the arguments are parsed. Each opens the company data first (CompanySession).

// products [SEARCH]: every splittable product, or those the product box would match for SEARCH.
int ProductsCommand(const GlobalOptions& global, const std::optional<QString>& search, Console& console);
// split PRODUCT QTY: PRODUCT must select exactly one product as the product box would; then the manual split.
int SplitCommand(const GlobalOptions& global, const QString& product, const QString& quantity, Console& console);
// auto-split [--dry-run] [--yes]
int AutoSplitCommand(const GlobalOptions& global, bool dryRun, bool yes, Console& console);
// options [KEY=VALUE...]
int OptionsCommand(const GlobalOptions& global, const QStringList& assignments, Console& console);
// recover [--dry-run]: finishes the split pairs a stopped program left half posted, or says what it would do.
int RecoverCommand(const GlobalOptions& global, bool dryRun, Console& console);

// How history writes the pairs when --json is not given.
enum class HistoryFormat {
    Text,  // one pair a line, its fields separated by tabs
    Csv,   // RFC 4180 with a header row
    Import // the pairs' postings in the accounts package's stock-transaction import layout
};
struct HistoryRequest
{
    QString reference;
    QString product;
    QString since; // YYYY-MM-DD
    HistoryFormat format = HistoryFormat::Text;
};
// history [--reference REF] [--product CODE] [--since YYYY-MM-DD] [--json | --format csv|import]: the split pairs,
// newest first.
int HistoryCommand(const GlobalOptions& global, const HistoryRequest& request, Console& console);
// undo PAIR [--yes]: takes back a done split pair, named by its pair number or by a reference only it carries.
int UndoCommand(const GlobalOptions& global, const QString& pair, bool yes, Console& console);

} // namespace cli
