/*
 * Runs the command-line program as real child processes, either as the test's own user or as
 * several simulated users on separate hosts, and builds the company data they work on. A start
 * function returns at once with a running process. FinishCli then waits for it, kills it if needed
 * and turns its end into a ProcessRun, so several processes can be started before the first one is
 * finished. CompanyUsers, ShareCompanyWithUsers and StartCliAs all follow the one cached answer of
 * SeparateUsersAvailable, so folders, permissions and processes agree on whether separate users
 * exist.
 */
#include "support/cli_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Pads to three digits, so 7 with prefix P gives P007. A number above 999 keeps its digits: 1000
// gives P1000.
QString Code(QChar prefix, int number)
{
    return prefix + QString::number(number).rightJustified(3, u'0');
}

} // namespace

QString CliProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stocksplit-cli"));
}

// Doesn't wait for the start, so a program that can't be launched shows up only as started ==
// false in FinishCli. The caller must keep the returned object alive, because destroying a
// QProcess kills a process still running.
std::unique_ptr<QProcess> StartCli(const QString& dataPath, const QStringList& arguments,
                                   const QMap<QString, QString>& environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inserted after the inherited variables, so an entry here replaces one of the same name.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process->setProcessEnvironment(env);
    process->setProgram(CliProgram());
    process->setArguments(QStringList{QStringLiteral("--data"), dataPath} + arguments);
    process->start();
    return process;
}

// Each wait gets the whole timeout, so a call can last longer than one timeout. When the start
// fails, the result keeps its defaults: not killed, exit code -1 and no output.
ProcessRun FinishCli(QProcess& process, std::optional<std::chrono::milliseconds> killAfter,
                     std::chrono::milliseconds timeout)
{
    ProcessRun run;
    run.started = process.waitForStarted(static_cast<int>(timeout.count()));
    if (!run.started)
        return run;
    // With killAfter at 50 ms, a program done after 20 ms makes the wait succeed, and the next
    // branch finds it not running and leaves it alone. One still busy at 50 ms is killed, then
    // waited for so that its exit status is known.
    if (killAfter && !process.waitForFinished(static_cast<int>(killAfter->count()))) {
        process.kill();
        process.waitForFinished(static_cast<int>(timeout.count()));
    } else if (process.state() != QProcess::NotRunning && !process.waitForFinished(static_cast<int>(timeout.count()))) {
        // A run that outlasts the timeout is killed too, so it reports killed just as a requested
        // kill does.
        process.kill();
        process.waitForFinished(static_cast<int>(timeout.count()));
    }
    // An exit code means nothing after a crash exit, hence -1 in its place.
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

bool SeparateUsersAvailable()
{
    // The probe runs once per test program, on the first call; later calls reuse its answer.
    static const bool available = [] {
        if (::geteuid() != 0)
            return false;
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (unshare.isEmpty() || setpriv.isEmpty())
            return false;
        QProcess probe;
        // Tries the same chain that StartCliAs uses, since finding the tools doesn't prove that
        // the system permits a new host name or a change of user. Ending in the program itself
        // also shows that user 60001 can reach and execute it.
        probe.start(unshare, {QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("hostname probe-host && exec \"$@\""), QStringLiteral("sh"), setpriv,
                              QStringLiteral("--reuid=60001"), QStringLiteral("--regid=%1").arg(kCompanyGroup),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), CliProgram(),
                              QStringLiteral("--version")});
        return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return available;
}

std::vector<CompanyUser> CompanyUsers(const QString& root, int count)
{
    std::vector<CompanyUser> users;
    const bool separate = SeparateUsersAvailable();
    for (int i = 1; i <= count; ++i) {
        CompanyUser user;
        user.name = QStringLiteral("USER%1").arg(i);
        user.home = QDir(root).filePath(QStringLiteral("home-user%1").arg(i));
        user.host = QStringLiteral("office-pc-%1").arg(i);
        // User 1 gets 60001, the uid the probe tried. 0 makes StartCliAs run the program directly.
        user.uid = separate ? 60000 + static_cast<unsigned>(i) : 0;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            // StartCliAs builds the same lower-case path, such as home-user1/xdg_config_home, so
            // the two must change together.
            const QString folder = user.home + u'/' + QString::fromLatin1(name).toLower();
            QDir().mkpath(folder);
            if (separate) [[maybe_unused]]
                const int owned = ::chown(QFile::encodeName(folder).constData(), user.uid, kCompanyGroup);
        }
        // mkpath made the home as a parent of the folders above, so it still belongs to the test's
        // user until this point.
        if (separate) [[maybe_unused]]
            const int owned = ::chown(QFile::encodeName(user.home).constData(), user.uid, kCompanyGroup);
        users.push_back(user);
    }
    if (separate) {
        // Every user reaches the company and its own home through the folders above them.
        for (QDir up(root); !up.isRoot(); up.cdUp())
            ::chmod(QFile::encodeName(up.absolutePath()).constData(), 0755);
    }
    return users;
}

// Call this once the company's files exist: it walks what is there now. CompanyUsers is what opens
// the folders from its root upwards.
void ShareCompanyWithUsers(const QString& folder)
{
    if (!SeparateUsersAvailable())
        return;
    const auto share = [](const QString& path, mode_t mode) {
        [[maybe_unused]] const int owned = ::chown(QFile::encodeName(path).constData(), 0, kCompanyGroup);
        ::chmod(QFile::encodeName(path).constData(), mode);
    };
    // The set-group-ID bit makes files created here later take the shared group instead of their
    // creator's own.
    share(folder, 02775);
    QDirIterator files(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        share(path, QFileInfo(path).isDir() ? 02775 : 0664);
    }
}

std::unique_ptr<QProcess> StartCliAs(const CompanyUser& user, const QString& dataPath, const QStringList& arguments,
                                     const QMap<QString, QString>& environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(name), user.home + u'/' + QString::fromLatin1(name).toLower());
    // The inherited folder belongs to the test's own user and would otherwise be common to all the
    // simulated ones.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Applied last, so a caller can override even the home folders set above.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process->setProcessEnvironment(env);
    const QStringList cli =
        QStringList{CliProgram(), QStringLiteral("--data"), dataPath, QStringLiteral("--user"), user.name} + arguments;
    if (user.uid != 0) {
        // A host and an operating-system user of its own; each step replaces the process, so the process started is
        // the program itself, and killing it kills the program.
        process->setProgram(QStandardPaths::findExecutable(QStringLiteral("unshare")));
        // The order matters: setting the host name needs root, so setpriv gives up root only
        // afterwards. The shell takes the host as $0 and the rest as "$@"; if hostname fails, the
        // program isn't run.
        process->setArguments(QStringList{QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                                          QStringLiteral("hostname \"$0\" && exec \"$@\""), user.host,
                                          QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                                          QStringLiteral("--reuid=%1").arg(user.uid),
                                          QStringLiteral("--regid=%1").arg(kCompanyGroup),
                                          QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                              cli);
    } else {
        process->setProgram(cli.first());
        process->setArguments(cli.mid(1));
    }
    process->start();
    return process;
}

ProcessRun RunCliAs(const CompanyUser& user, const QString& dataPath, const QStringList& arguments,
                    const QMap<QString, QString>& environment, std::optional<std::chrono::milliseconds> killAfter)
{
    std::unique_ptr<QProcess> process = StartCliAs(user, dataPath, arguments, environment);
    return FinishCli(*process, killAfter);
}

// A shortage of 30 at 12 to a case needs 3 cases, since 2 give only 24. That brings the child to 6
// and leaves the parent 47. The prices agree as well: 6 / 12 = 0.5.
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
        child.lastPurchasePrice = 0.5;
        rows.push_back(child);
    }
    // Added last because record numbers follow the row order, which puts PX after the ordinary
    // parents.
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

// A level of exactly 0 isn't short, and a code with no record isn't counted. CX is outside the
// numbered codes, so it never adds to the result.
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
