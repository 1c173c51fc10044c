// A program that holds the user's password keeps its memory out of core dumps: checked on the running programs
// while each waits for a password.

#include "cli_testing.h"
#include "program_process.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

using cli_testing::OrdinaryUser;

// "Max core file size  0  0  bytes" in the process's limits.
bool CoreDumpsOff(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max core file size"))
            return line.simplified() == "Max core file size 0 0 bytes";
    }
    return false;
}

// A process that may not be dumped has its /proc files owned by root, whoever runs it.
bool NotDumpable(qint64 pid, uid_t runningAs)
{
    const QFileInfo fd(QStringLiteral("/proc/%1/fd").arg(pid));
    return runningAs != 0 && fd.exists() && fd.ownerId() == 0;
}

struct ProgramCase
{
    const char* name;
    const char* program;
    std::vector<const char*> arguments; // "DIR" stands for the company folder
};

void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

class CoreDumpTest : public cli_testing::CliTest, public ::testing::WithParamInterface<ProgramCase>
{
};

TEST_P(CoreDumpTest, AreOffWhileThePasswordIsAskedFor)
{
    const OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << "Not tested here: " << user.unavailable().toStdString();
    createCompany();
    testing_support::AddUser(companyPath(), QStringLiteral("manager"), QStringLiteral("s3cret"));
    for (const QString& path : {m_env.path(QString()), companyPath()})
        QFile::setPermissions(path, OrdinaryUser::kEveryone);
    for (const QString& file : QDir(companyPath()).entryList(QDir::Files))
        QFile::setPermissions(companyPath() + u'/' + file, OrdinaryUser::kEveryone);
    const QString home = m_env.path(QStringLiteral("home"));
    QDir().mkpath(home);
    QFile::setPermissions(home, OrdinaryUser::kEveryone);

    QStringList arguments;
    for (const char* argument : GetParam().arguments)
        arguments << (qstrcmp(argument, "DIR") == 0 ? companyPath() : QString::fromLatin1(argument));
    QProcess process;
    user.start(process, QString::fromLatin1(GetParam().program), arguments, home);
    ASSERT_TRUE(process.waitForStarted(60000));

    // Standard input stays open and empty, so the program waits for the password; the settings it makes at its
    // start are in place long before that.
    const qint64 pid = process.processId();
    QDeadlineTimer deadline(60000);
    bool off = false;
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        off = CoreDumpsOff(pid) && NotDumpable(pid, user.uid());
        if (off)
            break;
        QThread::msleep(20);
    }
    const bool stillWaiting = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(60000);
    EXPECT_TRUE(stillWaiting) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(off);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CoreDumpTest,
    ::testing::Values(ProgramCase{"CommandLine", "stocksplit-cli", {"--data", "DIR", "--password-stdin", "products"}},
                      ProgramCase{"DataTool", "stocksplit-data", {"user", "add", "DIR", "bob", "--password-stdin"}},
                      // The sign-in dialog waits for the password.
                      ProgramCase{"Program", "stocksplit", {"--data", "DIR"}}),
    [](const ::testing::TestParamInfo<ProgramCase>& tested) { return std::string(tested.param.name); });

} // namespace
