#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// stocksplit-data: what a user would otherwise do in the accounts package's own screens (create company data, add
// stock records, change them, manage users, look at stock and postings), and what tests, benchmarks and the demo
// need. Each command is a function that reports through the streams it is given and returns the exit code, so the
// tool is tested without starting a process.
namespace datatool {

enum ExitCode : int {
    kExitDone = 0,
    kExitRefused = 1,   // the command was understood but not carried out (data already there, no such record)
    kExitBadInput = 2,  // bad usage or bad input (arguments, CSV rows, field values)
    kExitDataFault = 3, // the company data cannot be opened, read, written or trusted (missing, locked, read-only,
                        // damaged)
};

struct ToolIo
{
    std::ostream& out;
    std::ostream& err;
    // The password from standard input: one line, without its line end; empty when there is none. Whoever supplies
    // it makes sure a terminal does not echo it.
    std::function<std::optional<std::string>()> readPassword;
    // Draw a progress bar on err (only when err is a terminal, so logs and pipes stay clean).
    bool showProgress = false;
    // All of standard input, for a file named "-"; empty when it cannot be read.
    std::function<std::optional<QByteArray>()> readInput;
};

// Runs the tool with the arguments that follow the program's name.
int RunDataTool(const std::vector<std::string>& arguments, ToolIo& io);

struct CreateRequest
{
    QString folder;
    QString name; // empty: "Demo Company Ltd" with demo, otherwise the folder's name
    bool demo = false;
    std::optional<QString> userName; // none: no users, so the company has no sign-in
};
int CreateCommand(const CreateRequest& request, ToolIo& io);
// csvFile "-" reads the file from standard input.
int ImportCommand(const QString& folder, const QString& csvFile, ToolIo& io);
// An empty file name writes to io.out.
int ExportCommand(const QString& folder, const QString& csvFile, ToolIo& io);
// No codes: every record, in record-number order.
int StockCommand(const QString& folder, const QStringList& codes, bool json, ToolIo& io);
int HistoryCommand(const QString& folder, const QString& referencePrefix, bool json, ToolIo& io);
int SetCommand(const QString& folder, const QString& code, const QStringList& assignments, ToolIo& io);

enum class UserAction { Add, Remove, ChangePassword };
int UserCommand(UserAction action, const QString& folder, const QString& userName, ToolIo& io);

// With pairs above 0, the postings of that many split pairs as well (GeneratePairs).
int GenerateCommand(const QString& folder, qint64 records, qint64 splittableEvery, ToolIo& io, qint64 pairs = 0);

// The database's full integrity check: kExitDone when it finds nothing wrong, kExitDataFault (with what it found)
// when the data is damaged.
int CheckCommand(const QString& folder, ToolIo& io);

} // namespace datatool
