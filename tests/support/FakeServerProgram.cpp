/*
 * Runs the server tool as a child process and learns its port from the first line it prints.
 */
#include "FakeServerProgram.h"

#include "SecondProcess.h"
#include "StavlinToolsDir.h"

#include <QTest>

FakeServerProgram::FakeServerProgram(const QStringList& options)
{
    program_.start(QStringLiteral(STAVLIN_TOOLS_DIR "/fake_server"),
                   QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options);
    if (!program_.waitForStarted(kSecondProcessWait)
        || !QTest::qWaitFor([this] { return program_.canReadLine(); }, kSecondProcessWait))
        return;
    firstLine_ = program_.readLine().trimmed();
    port_ = firstLine_.mid(firstLine_.lastIndexOf(':') + 1).toInt();
}

FakeServerProgram::~FakeServerProgram()
{
    program_.kill();
    // kill() returns without waiting for the process to end.
    program_.waitForFinished(kSecondProcessWait);
}
