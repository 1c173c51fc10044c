// The split history and the undo of a split, from the command line.

#include "cli/cli_commands.h"

#include "cli/cli_reporter.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"

#include "accounts/accounts_error.h"
#include "addonlib/lib.h"
#include "addonlib/number_text.h"
#include "split/split_engine.h"
#include "split/split_export.h"
#include "split/split_history.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <ostream>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// Tells the reason only; each caller picks its own exit code and returns it.
void Problem(CliReporter& reporter, const QString& text,
             addonlib::MessageIcon icon = addonlib::MessageIcon::Exclamation)
{
    reporter.tell(CliMessageTitle(), text, icon);
}

void WriteBytes(std::ostream& out, const QByteArray& bytes)
{
    out.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
}

// One pair on one line, its fields separated by tabs in the order of the JSON object; empty where the JSON has null.
QString TextLine(const split::HistoryPair& pair)
{
    // A missing value gives an empty field, so a zero that was really stored still shows as a
    // number.
    const auto number = [](const std::optional<double>& value) {
        return value ? addonlib::NumberText(*value) : QString();
    };
    // All ten fields are written for every pair, so a column keeps its position even when it is
    // empty. Without a child, the child code and the cost price are blanked here, while the child
    // quantity goes by its own optional value.
    return QStringList{QString::number(pair.pair),
                       pair.reference,
                       split::IsoDateText(pair.date),
                       pair.parent,
                       addonlib::NumberText(pair.parentQty),
                       pair.hasChild() ? pair.child : QString(),
                       number(pair.childQty),
                       pair.hasChild() ? number(pair.costPrice) : QString(),
                       split::PairStateName(pair.state),
                       pair.undoneBy ? QString::number(*pair.undoneBy) : QString()}
        .join(u'\t');
}

QString PairsText(qint64 count)
{
    return count == 1 ? QCoreApplication::translate("cli", "1 split pair")
                      : QCoreApplication::translate("cli", "%1 split pairs").arg(count);
}

// The history of the company the session opened, or null when the data could not be opened (already told).
std::unique_ptr<split::SplitHistory> OpenHistory(CliReporter& reporter)
{
    return split::OpenSplitHistory(addonlib::Lib(), reporter);
}

// Turns the outcome of an undo that gave no log row into an exit code. Outcomes not named in the
// switch end as refused, so a new one that means the data could not be used needs its own case
// here.
int ExitCodeForUndo(split::SplitOutcome outcome)
{
    switch (outcome) {
    case split::SplitOutcome::Done:
        return kExitDone;
    case split::SplitOutcome::InvalidQuantity:
        return kExitBadInput;
    case split::SplitOutcome::ConnectFailed:
    case split::SplitOutcome::Error:
    case split::SplitOutcome::NumberNotStored:
        return kExitNoCompany;
    default:
        return kExitRefused;
    }
}

} // namespace

int HistoryCommand(const GlobalOptions& global, const HistoryRequest& request, Console& console)
{
    CliReporter reporter(console.err);
    if (global.json && request.format != HistoryFormat::Text) {
        Problem(reporter, QCoreApplication::translate(
                              "cli", "--json and --format are two ways of writing the history; give one of them."));
        return kExitBadInput;
    }
    split::HistoryFilter filter;
    filter.reference = request.reference;
    filter.product = request.product;
    if (!request.since.isEmpty()) {
        filter.since = QDate::fromString(request.since.trimmed(), Qt::ISODate);
        if (!filter.since.isValid() || request.since.trimmed().size() != 10) {
            Problem(reporter, QCoreApplication::translate(
                                  "cli", "--since wants a day as YYYY-MM-DD (for example 2026-12-01), not \"%1\".")
                                  .arg(request.since));
            return kExitBadInput;
        }
    }

    CompanySession session(global, console, reporter);
    // Nothing here needs the product list, and loading it would read every stock record.
    if (const int opened = session.open(Purpose::Read, Products::Skip); opened != kExitDone)
        return opened;

    qint64 count = 0;
    try {
        // A filter is served through the postings' indexes: its pairs cost what they are, however long the history.
        const bool indexed = !filter.reference.isEmpty() || !filter.product.isEmpty() || filter.since.isValid();
        std::unique_ptr<split::SplitHistory> history =
            indexed ? split::OpenFilteredSplitHistory(addonlib::Lib(), reporter, filter) : OpenHistory(reporter);
        if (!history)
            return kExitNoCompany;
        // Written as it is read, newest first: a long history costs no more memory than one pair, and a script
        // reading the output sees the first lines at once. The import layout alone lists the postings oldest first,
        // so its lines are kept (no more than the file itself) and written once every pair has been found to fit.
        std::vector<QByteArray> importLines;
        std::ostream& out = console.out;
        std::optional<json::ArrayWriter> array;
        if (global.json)
            array.emplace(out);
        else if (request.format == HistoryFormat::Csv)
            WriteBytes(out, split::HistoryCsvHeader());
        while (std::optional<split::HistoryPair> pair = history->Next()) {
            if (!filter.Matches(*pair))
                continue;
            if (array) {
                array->add(json::HistoryJson(*pair));
            } else if (request.format == HistoryFormat::Csv) {
                WriteBytes(out, split::HistoryCsvRow(*pair));
            } else if (request.format == HistoryFormat::Import) {
                QString problem;
                std::optional<QByteArray> lines = split::ImportLines(*pair, problem);
                if (!lines) {
                    Problem(reporter, problem);
                    return kExitRefused;
                }
                importLines.push_back(std::move(*lines));
            } else {
                WriteLine(out, TextLine(*pair));
            }
            ++count;
        }
        if (array)
            array->finish();
        for (auto lines = importLines.rbegin(); lines != importLines.rend(); ++lines)
            WriteBytes(out, *lines);
        out.flush();
    } catch (const accounts::AccountsError& error) {
        Problem(reporter,
                QCoreApplication::translate("cli", "The split history could not be read. %1").arg(error.text()),
                addonlib::MessageIcon::Critical);
        return kExitNoCompany;
    }
    WriteLine(console.err, PairsText(count));
    return kExitDone;
}

namespace {

bool IsPairNumber(const QString& given)
{
    bool isNumber = !given.isEmpty();
    for (const QChar c : given)
        isNumber = isNumber && c >= u'0' && c <= u'9';
    return isNumber;
}

// The pair the number or the reference given names, into pair; kExitDone when there is one, else the exit code of a
// problem told.
int FindPairToUndo(CliReporter& reporter, const QString& given, std::optional<split::HistoryPair>& pair)
{
    try {
        std::unique_ptr<split::SplitHistory> history = OpenHistory(reporter);
        if (!history)
            return kExitNoCompany;
        if (IsPairNumber(given)) {
            bool ok = false;
            const qint64 number = given.toLongLong(&ok);
            if (ok)
                pair = split::FindPair(*history, number).pair;
            if (!pair) {
                Problem(reporter, QCoreApplication::translate(
                                      "cli", "There is no split pair %1 in the company data. Nothing was posted.")
                                      .arg(given));
                return kExitBadInput;
            }
            return kExitDone;
        }
        const std::vector<split::HistoryPair> named = split::PairsWithReference(*history, given);
        std::vector<const split::HistoryPair*> done;
        for (const split::HistoryPair& candidate : named) {
            if (candidate.state == split::PairState::Done)
                done.push_back(&candidate);
        }
        if (named.empty()) {
            Problem(reporter,
                    QCoreApplication::translate("cli", "No split pair has the reference %1. Nothing was posted.")
                        .arg(given.toUpper()));
            return kExitBadInput;
        }
        if (done.size() > 1) {
            QStringList lines{QCoreApplication::translate(
                                  "cli",
                                  "%1 names %2 split pairs that could be undone (references come round again after 999 "
                                  "splits); give the pair number of the one to undo. Nothing was posted.")
                                  .arg(given.toUpper())
                                  .arg(static_cast<qint64>(done.size()))};
            for (const split::HistoryPair* candidate : done)
                lines << u"  "_s + TextLine(*candidate);
            Problem(reporter, lines.join(u"\r\n"_s));
            return kExitBadInput;
        }
        // None done: the newest of them says why it cannot be undone.
        pair = done.empty() ? named.front() : *done.front();
        return kExitDone;
    } catch (const accounts::AccountsError& error) {
        Problem(reporter,
                QCoreApplication::translate("cli", "The split history could not be read. %1").arg(error.text()),
                addonlib::MessageIcon::Critical);
        return kExitNoCompany;
    }
}

// Asks whether to undo a pair that can be undone, unless --yes has answered; the exit code when the undo is not to
// go ahead.
std::optional<int> WithoutConfirmation(const split::HistoryPair& pair, bool yes, Console& console,
                                       CliReporter& reporter)
{
    // Only a pair that can be undone is worth a question; the undo itself says why another cannot. --yes has
    // answered the window's question; only a person at the terminal is asked it (nobody answers through the
    // reporter, which would answer No).
    if (pair.state != split::PairState::Done || yes)
        return std::nullopt;
    if (!console.interactive) {
        Problem(reporter,
                QCoreApplication::translate("cli", "The split was not undone: the undo needs a confirmation, and "
                                                   "there is no terminal to ask at. Give --yes to "
                                                   "undo it without asking."));
        return kExitBadInput;
    }
    reporter.ask(split::UndoConfirmationTitle(), split::UndoConfirmationText(pair), addonlib::MessageIcon::Question,
                 addonlib::MessageButtons::YesNo);
    Write(console.err, QCoreApplication::translate("cli", "Undo it now? [y/N] "));
    console.err << std::flush;
    const std::optional<std::string> answer = addonlib::ReadLine(console.in);
    if (!answer || !IsYesAnswer(*answer)) {
        WriteLine(console.err, QCoreApplication::translate("cli", "The split was not undone."));
        return kExitDone;
    }
    return std::nullopt;
}

} // namespace

int UndoCommand(const GlobalOptions& global, const QString& pairText, bool yes, Console& console)
{
    CliReporter reporter(console.err);
    std::vector<split::LogRow> log;
    const int code = [&] {
        const QString given = pairText.trimmed();
        if (!IsPairNumber(given) && !split::IsSplitReference(given)) {
            Problem(reporter,
                    QCoreApplication::translate(
                        "cli", "\"%1\" names no split pair: give the pair number that stocksplit-cli history lists, "
                               "or a reference such as SPLIT042. Nothing was posted.")
                        .arg(pairText));
            return static_cast<int>(kExitBadInput);
        }

        CompanySession session(global, console, reporter);
        if (const int opened = session.open(Purpose::Change, Products::Skip); opened != kExitDone)
            return opened;
        // Pairs left half posted are finished first: one of them may be the pair to undo.
        {
            split::SplitEngine recovery(addonlib::Lib(), reporter);
            recovery.RecoverInterruptedPairs(split::RecoveryMode::Run);
        }

        std::optional<split::HistoryPair> pair;
        if (const int found = FindPairToUndo(reporter, given, pair); found != kExitDone)
            return found;
        if (const std::optional<int> stop = WithoutConfirmation(*pair, yes, console, reporter))
            return *stop;

        split::SplitEngine engine(addonlib::Lib(), reporter);
        const split::SplitResult undone = engine.UndoSplit(pair->pair);
        if (undone.faulted)
            return static_cast<int>(kExitNoCompany);
        if (!undone.logRow) {
            return ExitCodeForUndo(undone.outcome == split::SplitOutcome::Done ? split::SplitOutcome::Error
                                                                               : undone.outcome);
        }
        const split::LogRow& row = *undone.logRow;
        log.push_back(row);
        if (!global.json)
            WriteLine(console.out, row.qty + u'\t' + row.fromProduct + u'\t' + row.childQty + u'\t' + row.toProduct);
        WriteLine(console.err, reporter.statusText());
        return static_cast<int>(kExitDone);
    }();

    if (global.json)
        json::Print(console.out, json::SplitResult(reporter.messages(), log, reporter.statusText()));
    return code;
}

} // namespace cli
