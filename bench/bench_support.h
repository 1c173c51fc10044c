#pragma once

// What the benchmarks share.

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace bench_support {

// Points the settings, the product cache and the split journal into the folder, for this process and every program it
// starts, so that a benchmark never reads or changes the user's own.
inline void KeepStateIn(const QTemporaryDir& dir)
{
    const QString config = dir.filePath(QStringLiteral("config"));
    ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    ::setenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit().constData(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
}

// Runs the benchmarks the command line asks for, as Google Benchmark's own main would, inside the application the
// caller has made (the settings names, a QApplication for the windows).
inline int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_support
