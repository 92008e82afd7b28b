#pragma once

#include "appenvironment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

// The main() of a benchmark: runs offscreen unless QT_QPA_PLATFORM says
// otherwise, on a temporary installation (the workspace root is its parent,
// also temporary). beforeBenchmarks runs first, for figures that are printed
// rather than measured by Google Benchmark.
inline int runKorvanBenchmarks(int argc, char **argv, const std::function<void()> &beforeBenchmarks = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir installation;
    if (!installation.isValid() || !QDir(installation.path()).mkpath(QStringLiteral("install")))
        return 1;
    initAppEnvironment(installation.filePath(QStringLiteral("install")));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (beforeBenchmarks)
        beforeBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
