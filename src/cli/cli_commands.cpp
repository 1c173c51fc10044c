/*
 * Runs the command line's subcommands: each opens a company session, does its work through the
 * catalogue, the option values or the split engine, and returns the process exit code. The session
 * has to be open before the catalogue or the option values in addonlib::Lib() are read, since the
 * code relies on both from then on. Results go to console.out and everything meant for a person to
 * console.err, so that a script can read the first by itself. The reporter gathers the messages on
 * the way, and the commands that post or recover print them in one JSON object after their session
 * has gone out of scope. The posting commands finish interrupted pairs before they start a split
 * of their own.
 */
#include "cli/cli_commands.h"

#include "cli/cli_reporter.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/option_names.h"
#include "cli/product_listing.h"

#include "addonlib/lib.h"
#include "addonlib/number_text.h"
#include "addonlib/settings.h"
#include "catalogue/product_search.h"
#include "options/option_defaults.h"
#include "split/split_engine.h"

#include <QCoreApplication>

#include <ostream>

namespace cli {

namespace {

// Sorts outcomes into four exit codes: done, bad input, refused, and trouble with the company
// data. The last group breaks out of the switch to the final return, which also catches a value
// that has no case. There is no default label, so a compiler that checks enum switches can point
// out a newly added outcome.
int ExitCodeFor(split::SplitOutcome outcome)
{
    switch (outcome) {
    case split::SplitOutcome::Done:
        return kExitDone;
    case split::SplitOutcome::InvalidQuantity:
        return kExitBadInput;
    case split::SplitOutcome::NotEnoughStock:
    case split::SplitOutcome::AdjustmentOutFailed:
    case split::SplitOutcome::AdjustmentInFailed:
    case split::SplitOutcome::ReversalFailed:
    case split::SplitOutcome::Overflow:
    case split::SplitOutcome::StaleProduct:
    case split::SplitOutcome::Locked:
    case split::SplitOutcome::AlreadyRunning:
    case split::SplitOutcome::NotUndoable:
        return kExitRefused;
    case split::SplitOutcome::ConnectFailed:
    case split::SplitOutcome::Error:
    case split::SplitOutcome::NumberNotStored:
        break;
    }
    return kExitNoCompany;
}

// Goes through the reporter and not straight to console.err, so the text is also among
// reporter.messages() when a command prints its JSON.
void Problem(CliReporter& reporter, const QString& text)
{
    reporter.tell(CliMessageTitle(), text, addonlib::MessageIcon::Exclamation);
}

// The split log's four texts on one line, separated by tabs, as a script splits them.
QString LogLine(const split::LogRow& row)
{
    return row.qty + u'\t' + row.fromProduct + u'\t' + row.childQty + u'\t' + row.toProduct;
}

// Shows the option as the number read from its stored text, not as the stored text itself.
QString MinimumLengthText()
{
    return addonlib::NumberText(addonlib::Val(addonlib::Lib().OptionValues[addonlib::Option::MinimumSearchLength]));
}

// Pairs a program left half posted are finished before anything else is posted: their references come first, and
// a run must not read levels that a missing Adjustment In still has to change. What was found goes to the error
// stream and the JSON messages; the command goes on whatever the recovery could do.
void RecoverBeforePosting(CliReporter& reporter)
{
    // The result is dropped, so a recovery that left pairs open does not alter the calling
    // command's exit code; RecoverCommand is where those results become exit codes.
    split::SplitEngine engine(addonlib::Lib(), reporter);
    engine.RecoverInterruptedPairs(split::RecoveryMode::Run);
}

// Reads the values from addonlib::Lib() at the time of the call, so a caller that changes options
// has to do so before printing.
void PrintOptions(std::ostream& out, bool asJson)
{
    const addonlib::OptionArray& options = addonlib::Lib().OptionValues;
    if (asJson) {
        json::Print(out, json::OptionsObject(options));
        return;
    }
    for (const OptionName& option : OptionNames())
        WriteLine(out, option.name + u'=' + options[option.option]);
}

} // namespace

int ProductsCommand(const GlobalOptions& global, const std::optional<QString>& search, Console& console)
{
    CliReporter reporter(console.err);
    CompanySession session(global, console, reporter);
    if (const int opened = session.open(Purpose::Read, Products::Load); opened != kExitDone)
        return opened;
    const catalogue::ProductCatalogue& products = session.catalogue();

    // Every row, or those the search selects.
    std::vector<qint32> rows;
    // No search text and an empty one differ: only an absent text lists every row, while an empty
    // one goes through the search and its minimum length rule.
    if (!search) {
        rows.reserve(static_cast<std::size_t>(products.ProductCount()));
        // Rows count from 1, because row 0 holds no product: a ProductCount of 3 gives rows 1, 2
        // and 3.
        for (qint32 r = 1; r <= products.ProductCount(); ++r)
            rows.push_back(r);
        WriteLine(console.err, reporter.statusText());
    } else {
        const addonlib::OptionArray& options = addonlib::Lib().OptionValues;
        const catalogue::SearchResult found =
            catalogue::SearchProducts(products, *search, options[addonlib::Option::SearchDescriptions],
                                      options[addonlib::Option::MinimumSearchLength]);
        // Returns before anything is written to console.out, so a caller asking for JSON gets only
        // the exit code and the message on the error stream.
        if (found.outcome == catalogue::SearchResult::Outcome::TooShort) {
            Problem(reporter, QCoreApplication::translate(
                                  "cli", "The search text \"%1\" is shorter than the minimum search length of %2 "
                                         "characters (option min-length).")
                                  .arg(found.text, MinimumLengthText()));
            return kExitBadInput;
        }
        // A search can return rows that cannot be selected; these are left out here, so the list
        // may be shorter than found.rows, or empty.
        for (qint32 r : found.rows) {
            if (products.IsSelectable(r))
                rows.push_back(r);
        }
        // An empty result is not a failure here: the empty list is still written below and the
        // exit code stays kExitDone, whereas SplitCommand treats no match as bad input.
        if (rows.empty())
            WriteLine(console.err,
                      QCoreApplication::translate("cli", "No splittable product matches \"%1\".").arg(found.text));
    }
    WriteProducts(console.out, products.ProductTable(), rows, global.json ? ListFormat::Json : ListFormat::Text);
    return kExitDone;
}

int SplitCommand(const GlobalOptions& global, const QString& product, const QString& quantity, Console& console)
{
    CliReporter reporter(console.err);
    std::vector<split::LogRow> log;
    // The work sits in a lambda so that each early return leaves only the lambda and the JSON
    // below is still printed. The reporter and the log are declared outside it because they are
    // read after the session has ended. The exit constants are cast to int since all returns of a
    // lambda with a deduced type must agree.
    const int code = [&] {
        CompanySession session(global, console, reporter);
        if (const int opened = session.open(Purpose::Change, Products::Load); opened != kExitDone)
            return opened;
        RecoverBeforePosting(reporter);
        const catalogue::ProductCatalogue& products = session.catalogue();
        const addonlib::OptionArray& options = addonlib::Lib().OptionValues;

        // The product box's rule: a split needs exactly one match, and a search that lists several selects none.
        const catalogue::SearchResult found =
            catalogue::SearchProducts(products, product, options[addonlib::Option::SearchDescriptions],
                                      options[addonlib::Option::MinimumSearchLength]);
        switch (found.outcome) {
        case catalogue::SearchResult::Outcome::TooShort:
            Problem(reporter, QCoreApplication::translate(
                                  "cli", "The product text \"%1\" is shorter than the minimum search length of %2 "
                                         "characters (option min-length), so it selects no product. Nothing "
                                         "was posted.")
                                  .arg(found.text, MinimumLengthText()));
            return static_cast<int>(kExitBadInput);
        case catalogue::SearchResult::Outcome::NoMatch:
            Problem(reporter,
                    QCoreApplication::translate("cli", "No splittable product matches \"%1\". Nothing was posted.")
                        .arg(found.text));
            return static_cast<int>(kExitBadInput);
        case catalogue::SearchResult::Outcome::Matches:
            break;
        }
        // Nothing is picked on the user's behalf: with three matches the message lists the
        // FromText of all three, one per line, and the command ends before an engine is made.
        if (!found.isSingle()) {
            QStringList lines{QCoreApplication::translate(
                                  "cli", "%1 products match \"%2\"; give a text that matches only one of them. "
                                         "Nothing was posted.")
                                  .arg(found.size())
                                  .arg(found.text)};
            for (qint32 r : found.rows)
                lines << QStringLiteral("  ") + products.row(r).FromText;
            Problem(reporter, lines.join(QStringLiteral("\r\n")));
            return static_cast<int>(kExitBadInput);
        }

        const qint32 selected = found.rows.front();
        const catalogue::ResultTexts shown = catalogue::ShowResultTexts(products, selected, quantity);
        // A single match is not enough: the row must also allow a split, as the window's button
        // would. If it does not, the user reads the same text as for no match.
        if (!shown.splitEnabled) {
            Problem(reporter,
                    QCoreApplication::translate("cli", "No splittable product matches \"%1\". Nothing was posted.")
                        .arg(found.text));
            return static_cast<int>(kExitBadInput);
        }
        // The row as the window would have it once the product is selected, and the quantity as typed.
        const split::SplitRequest request =
            split::RequestForRow(products.ProductTable(), selected, products.row(selected).FromText, quantity);

        split::SplitEngine engine(addonlib::Lib(), reporter);
        const split::SplitResult result = engine.ManualSplit(request, products.ProductCount());
        // Company data that could not be read or written is the caller's problem to put right, whichever half of
        // the pair it stopped.
        if (result.faulted)
            return static_cast<int>(kExitNoCompany);
        // Without a log row there is no posted pair to show, so Done must not come out as success:
        // it is turned into Error, which ExitCodeFor maps to kExitNoCompany. Other outcomes keep
        // their own code.
        if (!result.logRow)
            return ExitCodeFor(result.outcome == split::SplitOutcome::Done ? split::SplitOutcome::Error
                                                                           : result.outcome);
        log.push_back(*result.logRow);
        if (!global.json)
            WriteLine(console.out, LogLine(*result.logRow));
        return static_cast<int>(kExitDone);
    }();

    // Reached on every path, including a session that failed to open; the log then is empty and
    // the messages tell why.
    if (global.json)
        json::Print(console.out, json::SplitResult(reporter.messages(), log, reporter.statusText()));
    return code;
}

int AutoSplitCommand(const GlobalOptions& global, bool dryRun, bool yes, Console& console)
{
    CliReporter reporter(console.err);
    split::AutoSplitResult result;
    const int code = [&] {
        CompanySession session(global, console, reporter);
        if (const int opened = session.open(dryRun ? Purpose::Read : Purpose::Change, Products::Load);
            opened != kExitDone)
            return opened;
        // Comes ahead of the confirmation, so interrupted pairs are dealt with even when Auto
        // Split itself is then declined. A dry run skips it, having opened the company data for
        // reading only.
        if (!dryRun)
            RecoverBeforePosting(reporter);
        const catalogue::ProductCatalogue& products = session.catalogue();

        // --yes has answered the menu command's question and a dry run asks none; only a person at the terminal is
        // asked it, printed (nobody answers it through the reporter, which would answer No).
        if (!dryRun && !yes) {
            // Without a terminal the command ends with kExitBadInput instead of waiting for an
            // answer or taking silence as consent.
            if (!console.interactive) {
                Problem(reporter, QCoreApplication::translate(
                                      "cli", "Auto Split was not run: it needs a confirmation, and there is no "
                                             "terminal to ask at. Give --yes to run it without asking."));
                return static_cast<int>(kExitBadInput);
            }
            reporter.ask(split::AutoSplitConfirmationTitle(),
                         split::AutoSplitConfirmationText(addonlib::Lib().OptionValues),
                         addonlib::MessageIcon::Question, addonlib::MessageButtons::YesNo);
            Write(console.err, QCoreApplication::translate("cli", "Run Auto Split now? [y/N] "));
            // The prompt has no line end, so it is flushed to be visible before the read below
            // blocks.
            console.err << std::flush;
            const std::optional<std::string> answer = addonlib::ReadLine(console.in);
            // End of input gives no answer and counts as No. Declining is a normal end, hence
            // kExitDone.
            if (!answer || !IsYesAnswer(*answer)) {
                WriteLine(console.err, QCoreApplication::translate("cli", "Auto Split was not run."));
                return static_cast<int>(kExitDone);
            }
        }

        split::SplitEngine engine(addonlib::Lib(), reporter);
        if (dryRun) {
            result = engine.AutoSplitDryRun(products);
            if (!global.json) {
                // The columns are parent, its quantity, child, its quantity; LogLine puts each
                // quantity before its product, so a script cannot read the plan and the log with
                // the same column order.
                for (const split::PlanRow& planned : result.plan) {
                    // A step of a chain is indented two blanks for each level it stands above the row it serves.
                    WriteLine(console.out, QString(2 * planned.chainLevel, u' ') + planned.parent + u'\t' +
                                               QString::number(planned.parentQty) + u'\t' + planned.child + u'\t' +
                                               QString::number(planned.childQty));
                }
            }
        } else {
            const bool printRows = !global.json;
            // Each row goes out as soon as its pair is posted, so a script sees what was done even if a later row
            // stops the run.
            result = engine.AutoSplitRun(products, [&](const split::LogRow& row) {
                // With JSON the rows are held back, because console.out must then carry one object
                // and nothing else.
                if (printRows) {
                    WriteLine(console.out, LogLine(row));
                    console.out.flush();
                }
            });
        }
        WriteLine(console.err, reporter.statusText());
        // Tested before the outcome, so a fault in the company data decides the exit code whatever
        // outcome came with it.
        if (result.faulted)
            return static_cast<int>(kExitNoCompany);
        return ExitCodeFor(result.outcome);
    }();

    if (global.json) {
        // The run hands its log back newest first, as the window shows it; a script reads it in posting order, the
        // order of the plan.
        std::vector<split::LogRow> log(result.log.rbegin(), result.log.rend());
        // Built from the reversed copy: a run that posted A, then B, then C hands back C, B, A and
        // prints A, B, C.
        QJsonObject object = json::SplitResult(reporter.messages(), log, reporter.statusText());
        object.insert(QStringLiteral("count"), result.count);
        if (dryRun)
            json::PrintWithPlan(console.out, object, result.plan);
        else
            json::Print(console.out, object);
    }
    return code;
}

int OptionsCommand(const GlobalOptions& global, const QStringList& assignments, Console& console)
{
    CliReporter reporter(console.err);
    QString error;
    const std::optional<std::vector<std::pair<addonlib::Option, QString>>> changes =
        ParseOptionAssignments(assignments, error);
    // The assignments are parsed as a whole before the session opens, so one bad assignment means
    // that none is applied and no company data is touched.
    if (!changes) {
        Problem(reporter, QCoreApplication::translate("cli", "%1 No option was changed.").arg(error));
        return kExitBadInput;
    }

    CompanySession session(global, console, reporter);
    if (const int opened = session.open(changes->empty() ? Purpose::Read : Purpose::Change, Products::Load);
        opened != kExitDone)
        return opened;

    // As the options dialog does when it opens: options stored before the Auto Split settings existed get theirs.
    if (options::ApplyFirstUseDefaults(addonlib::Lib())) {
        WriteLine(console.err,
                  QCoreApplication::translate("cli", "Options that had no value have been given the options dialog's "
                                                     "defaults and stored."));
    }

    if (!changes->empty()) {
        addonlib::OptionArray& values = addonlib::Lib().OptionValues;
        // Assigned in the order given, so if the list holds an option twice the later value
        // stands. This changes memory only; SaveOptionValues below stores it.
        for (const auto& [option, value] : *changes)
            values[option] = value;
        if (!addonlib::SaveOptionValues(addonlib::Lib(), QString())) {
            reporter.tell(CliMessageTitle(), QCoreApplication::translate("cli", "The options could not be stored."),
                          addonlib::MessageIcon::Critical);
            return kExitNoCompany;
        }
    }
    PrintOptions(console.out, global.json);
    return kExitDone;
}

int RecoverCommand(const GlobalOptions& global, bool dryRun, Console& console)
{
    CliReporter reporter(console.err);
    split::RecoveryResult result;
    const int code = [&] {
        CompanySession session(global, console, reporter);
        // Nothing here needs the product list, and loading it would read every stock record.
        if (const int opened = session.open(dryRun ? Purpose::Read : Purpose::Change, Products::Skip);
            opened != kExitDone)
            return opened;
        split::SplitEngine engine(addonlib::Lib(), reporter);
        result = engine.RecoverInterruptedPairs(dryRun ? split::RecoveryMode::DryRun : split::RecoveryMode::Run);
        if (!global.json) {
            for (const split::RecoveredPair& pair : result.pairs)
                WriteLine(console.out, pair.text);
        }
        if (result.pairs.empty() && !result.fault) {
            WriteLine(console.err, QCoreApplication::translate("cli", "No interrupted splits were found."));
        } else if (!dryRun) {
            // The count found is the larger of the two numbers, so it can never read lower than
            // the count left open: one listed pair with three left open prints as 3 found, 3 left
            // open.
            WriteLine(console.err, QCoreApplication::translate("cli", "%1 interrupted split(s) found, %2 left open.")
                                       .arg(std::max<qsizetype>(result.pairs.size(), result.leftOpen))
                                       .arg(result.leftOpen));
        }
        // The order sets which code wins: a refusal over a fault, and a fault over pairs left
        // open. Open pairs after a dry run are no failure, as it was not meant to close them.
        if (result.refused)
            return static_cast<int>(kExitRefused);
        if (result.fault)
            return static_cast<int>(kExitNoCompany);
        if (!dryRun && result.leftOpen > 0)
            return static_cast<int>(kExitRefused);
        return static_cast<int>(kExitDone);
    }();

    if (global.json) {
        QJsonObject object{
            {QStringLiteral("messages"), json::MessagesArray(reporter.messages())},
            {QStringLiteral("pairs"), json::RecoveredArray(result.pairs)},
            {QStringLiteral("open"), result.leftOpen},
            {QStringLiteral("dry_run"), dryRun},
        };
        json::Print(console.out, object);
    }
    return code;
}

} // namespace cli
