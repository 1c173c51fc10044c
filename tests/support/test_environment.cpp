/*
 * Gives a test its own temporary folder and points the settings, cache and data locations into it.
 * The locations are set as environment variables, so child processes started afterwards with this
 * environment use the same folders. Process state is reset on entry and again on exit.
 */
#include "support/test_environment.h"

#include "addonlib/process_state.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

bool copyRecursively(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    // QFile::copy does not overwrite, so copying the same fixture twice within one environment
    // fails.
    if (info.isFile())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QDir dir(from);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!copyRecursively(dir.filePath(entry), to + u'/' + entry))
            return false;
    }
    return true;
}

} // namespace

TestEnvironment::TestEnvironment()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test");
    for (const QString& sub : {configFolder(), cacheFolder(), dataFolder()})
        QDir().mkpath(sub);
    ::setenv("XDG_CONFIG_HOME", configFolder().toLocal8Bit().constData(), 1);
    ::setenv("XDG_CACHE_HOME", cacheFolder().toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", dataFolder().toLocal8Bit().constData(), 1);
    // The settings store remembers its folder from the first use in a process; point it here explicitly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder());
    // Qt keeps a separate path for each settings format, so both are redirected.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder());
    addonlib::ResetProcessState();
}

TestEnvironment::~TestEnvironment()
{
    // Runs before m_dir is destroyed, so the folder still exists during the reset.
    addonlib::ResetProcessState();
}

QString TestEnvironment::path(const QString& relative) const
{
    return m_dir.filePath(relative);
}

QString TestEnvironment::copyFixture(const QString& name) const
{
    const QString from = QStringLiteral(STOCKSPLIT_TEST_DATA_DIR) + u'/' + name;
    const QString to = path(QStringLiteral("fixtures/") + name);
    // The name may contain subfolders, and QFile::copy does not create the target's parent folder.
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!copyRecursively(from, to))
        throw std::runtime_error("cannot copy the fixture " + name.toStdString());
    return to;
}

} // namespace testing_support
