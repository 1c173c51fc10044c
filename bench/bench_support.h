#pragma once

// What the benchmarks share.

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Ours and its floor by turns, each run right after the other's and ours first in every other pair, so that a machine
// whose load changes from one second to the next weighs on both alike. Each gives its seconds, or a negative figure
// when it went wrong. The time shown is ours (the benchmark uses manual time); the counters give the medians of both
// and the median of the pairs' ratios, which a burst of other work during one pair does not move.
template <class Ours, class Floor> void RunPaired(benchmark::State& state, Ours ours, Floor floor)
{
    std::vector<double> oursSeconds;
    std::vector<double> floorSeconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool oursFirst = oursSeconds.size() % 2 == 0;
        double floorRun = oursFirst ? 0 : floor();
        const double oursRun = ours();
        if (oursFirst)
            floorRun = floor();
        if (oursRun < 0 || floorRun <= 0) {
            state.SkipWithError("a run did not give the result it must");
            return;
        }
        state.SetIterationTime(oursRun);
        oursSeconds.push_back(oursRun);
        floorSeconds.push_back(floorRun);
        ratios.push_back(oursRun / floorRun);
    }
    state.counters["ours_ms"] = Median(oursSeconds) * 1000;
    state.counters["floor_ms"] = Median(floorSeconds) * 1000;
    state.counters["ratio"] = Median(ratios);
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
