#pragma once

// The programs themselves, run as processes: for what only a process shows (file permissions for an ordinary user,
// the core dump settings of a running program).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

#include <unistd.h>

namespace cli_testing {

inline QString ProgramPath(const QString& name)
{
    return QStringLiteral(STOCKSPLIT_BIN_DIR) + u'/' + name;
}

struct ProcessRun
{
    int code = -1;
    QString out;
    QString err;
};

// Runs the programs as an ordinary user, for whom write protection holds: the test's own user, unless that is
// root, who may write any file whatever its permissions; then the user nobody, through setpriv. Empty, with the
// reason, when neither can be done here.
class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            m_unavailable = QStringLiteral("the tests run as root and setpriv (util-linux) is not installed, so no "
                                           "program can be run as an ordinary user");
            return;
        }
        m_prefix = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("--")};
        QProcess probe;
        probe.start(m_prefix.first(),
                    m_prefix.mid(1) << ProgramPath(QStringLiteral("stocksplit-data")) << QStringLiteral("--help"));
        if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            m_unavailable =
                QStringLiteral("the user nobody cannot run the programs in %1").arg(QStringLiteral(STOCKSPLIT_BIN_DIR));
    }

    // Empty when the programs can be run as an ordinary user; otherwise why not.
    const QString& unavailable() const { return m_unavailable; }
    // The user the programs run as, for what /proc shows of them.
    uid_t uid() const { return m_prefix.isEmpty() ? ::geteuid() : 65534; }

    // Starts the program as the ordinary user, with its settings and cache in home.
    void start(QProcess& process, const QString& program, const QStringList& arguments, const QString& home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "HOME"}) {
            const QString folder = home + u'/' + QString::fromLatin1(name).toLower();
            QDir().mkpath(folder);
            QFile::setPermissions(folder, kEveryone);
            environment.insert(QString::fromLatin1(name), folder);
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        if (m_prefix.isEmpty())
            process.start(ProgramPath(program), arguments);
        else
            process.start(m_prefix.first(), m_prefix.mid(1) << ProgramPath(program) << arguments);
    }

    ProcessRun run(const QString& program, const QStringList& arguments, const QString& home,
                   const QByteArray& input = {}) const
    {
        QProcess process;
        start(process, program, arguments, home);
        ProcessRun result;
        if (!process.waitForStarted(60000))
            return result;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    static constexpr QFileDevice::Permissions kEveryone =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
        QFileDevice::ExeOther;

private:
    QStringList m_prefix;
    QString m_unavailable;
};

} // namespace cli_testing
