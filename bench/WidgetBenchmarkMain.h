#pragma once

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

// The main of a benchmark whose code needs widgets: one application object on the offscreen
// platform unless another was asked for, as the benchmarks run without a screen.
inline int RunWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
