/*
 * Runs the command-line program as a child process and builds the company data it works on.
 * StartCli returns without waiting, so a test can have several processes on one folder at once;
 * FinishCli then waits, kills on a timeout and gathers the result, and RunCli does both in turn.
 * CreateShortCompany and ShortChildren belong together: both form the child codes with Code.
 */
#include "support/cli_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace testing_support {

namespace {

// Pads the number to three digits, so prefix P and 7 give P007. A number above 999 is not cut, it
// only makes a longer code.
QString Code(QChar prefix, int number)
{
    return prefix + QString::number(number).rightJustified(3, u'0');
}

} // namespace

QString CliProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stocksplit-cli"));
}

std::unique_ptr<QProcess> StartCli(const QString& dataPath, const QStringList& arguments,
                                   const QMap<QString, QString>& environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert replaces an inherited variable of the same name, so the caller's value wins.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process->setProcessEnvironment(env);
    process->setProgram(CliProgram());
    process->setArguments(QStringList{QStringLiteral("--data"), dataPath} + arguments);
    process->start();
    return process;
}

ProcessRun FinishCli(QProcess& process, std::optional<std::chrono::milliseconds> killAfter,
                     std::chrono::milliseconds timeout)
{
    ProcessRun run;
    run.started = process.waitForStarted(static_cast<int>(timeout.count()));
    if (!run.started)
        return run;
    // waitForFinished also returns false for a process that has already ended, as after a
    // killAfter wait that succeeded, so the second branch asks for the state first. After a kill
    // the second wait lets the exit status and the last output arrive.
    if (killAfter && !process.waitForFinished(static_cast<int>(killAfter->count()))) {
        process.kill();
        process.waitForFinished(static_cast<int>(timeout.count()));
    } else if (process.state() != QProcess::NotRunning && !process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(static_cast<int>(timeout.count()));
    }
    // Taken from the exit status, not from whether kill was called: a process that ended normally
    // just before the kill is not counted as killed, while one that crashed by itself is.
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

ProcessRun RunCli(const QString& dataPath, const QStringList& arguments, const QMap<QString, QString>& environment,
                  std::optional<std::chrono::milliseconds> killAfter)
{
    std::unique_ptr<QProcess> process = StartCli(dataPath, arguments, environment);
    return FinishCli(*process, killAfter);
}

void CreateShortCompany(const QString& folder, int children, bool refusingLast)
{
    std::vector<StockRow> rows;
    for (int i = 1; i <= children; ++i) {
        StockRow parent;
        parent.code = Code(u'P', i);
        parent.description = QStringLiteral("Case of 12");
        parent.custom1 = QStringLiteral("12 x ") + Code(u'C', i);
        parent.qtyInStock = 50;
        parent.lastPurchasePrice = 6;
        rows.push_back(parent);
        StockRow child;
        child.code = Code(u'C', i);
        child.description = QStringLiteral("Single");
        child.qtyInStock = -30;
        // One twelfth of the parent's price of 6, so a case and its 12 singles cost the same.
        child.lastPurchasePrice = 0.5;
        rows.push_back(child);
    }
    if (refusingLast) {
        StockRow parent;
        parent.code = QStringLiteral("PX");
        parent.description = QStringLiteral("Case of a withdrawn item");
        parent.custom1 = QStringLiteral("12 x CX");
        parent.qtyInStock = 50;
        parent.lastPurchasePrice = 6;
        rows.push_back(parent);
        StockRow child;
        child.code = QStringLiteral("CX");
        child.qtyInStock = -5;
        child.inactive = QStringLiteral("Y");
        rows.push_back(child);
    }
    CreateCompany(folder, rows);
}

// A child at -30 that received 3 cases of 12 stands at 6 and no longer counts. A code without a
// record is not counted, and neither is CX, which has no number.
int ShortChildren(const QString& folder, int children)
{
    const std::map<QString, double> levels = Levels(folder);
    int shortOnes = 0;
    for (int i = 1; i <= children; ++i) {
        const auto found = levels.find(Code(u'C', i));
        if (found != levels.end() && found->second < 0)
            ++shortOnes;
    }
    return shortOnes;
}

} // namespace testing_support
