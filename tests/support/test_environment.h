#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A fresh folder for one test: settings, cache and data locations all point inside it, and every process-wide state
// starts anew. Create one at the start of every test (a fixture member) and nothing leaks between tests.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // A path inside the test folder (not created).
    QString path(const QString& relative) const;
    QString configFolder() const { return path(QStringLiteral("config")); }
    QString cacheFolder() const { return path(QStringLiteral("cache")); }
    QString dataFolder() const { return path(QStringLiteral("data")); }

    // Copies a fixture from tests/data into the test folder and returns the copy's path.
    QString copyFixture(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

} // namespace testing_support
