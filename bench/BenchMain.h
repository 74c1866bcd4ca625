#pragma once

// The shared end of the transfer benchmarks' main: the benchmarks run inside an offscreen
// application with a working folder (memory-backed when the machine has it: a disk's write-back
// would set the pace and hide what the network side does), every request worker is let finish,
// and the server process is stopped.

#include "SVTPThread.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>

#include <sys/wait.h>

inline int RunTransferBenchmarks(int argc, char** argv, const QString& FolderName, QString& WorkFolder, pid_t Server)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("stavlin.*.debug=false\nstavlin.*.info=false"));
    {
        QApplication app(argc, argv);
        const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
        QTemporaryDir folder((shm ? QStringLiteral("/dev/shm") : QDir::tempPath()) + QLatin1Char('/') + FolderName +
                             QStringLiteral("-XXXXXX"));
        WorkFolder = folder.path();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // Every benchmark waited for its own replies, so no worker outlives this by more than its
        // last steps.
        TSVTPThread::LetLastWorkersEnd(std::chrono::minutes(1));
    }
    int status = 0;
    kill(Server, SIGTERM);
    waitpid(Server, &status, 0);
    return 0;
}
