#pragma once

// Whole-process benchmarks: each side is a program started afresh, as a user starts it, which
// prints a marker line on its standard error when the moment a user waits for has come (its first
// paint of what they asked for), and is ended there. The sides take turns round by round
// (bench/InterleavedRounds.h), so a busy stretch of a shared machine falls on every side.

#include "FirstPaint.h"
#include "InterleavedRounds.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// A home of its own for the program (settings store, caches), on the display the environment names
// (a virtual one under xvfb-run), else offscreen.
inline QProcessEnvironment EnvironmentWithHome(const QString& Home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), Home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), Home + QStringLiteral("/cache"));
    if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("WAYLAND_DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The line of a program's standard error that holds the marker, the seconds from starting the
// program to reading it, and the pages the program had first touched by then (its minor faults,
// every thread's).
struct MarkerLine {
    double seconds = 0;
    QByteArray line;
    long minorFaults = 0;

    // The seconds with the program's first touches, at the machine's cost, taken out.
    double UntouchedSeconds() const { return seconds - double(minorFaults) * FirstTouchMicroseconds() * 1e-6; }
};

// The minor faults of a running process so far, from /proc/PID/stat (its tenth field; the second,
// the program's name in parentheses, may hold spaces); -1 when unreadable.
inline long MinorFaultsOf(qint64 Pid)
{
    std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    // After the name: state, ppid, pgrp, session, tty_nr, tpgid, flags, then minflt.
    for (int skipped = 0; skipped < 7; ++skipped)
        fields >> field;
    long faults = -1;
    fields >> faults;
    return faults;
}

// Starts the program and reads its standard error until a line holds Marker; the program is ended
// then. A program that ends or says nothing for a minute first ends the benchmark.
inline MarkerLine RunToMarker(const QString& Program, const QStringList& Arguments,
                              const QProcessEnvironment& Environment, const QByteArray& Marker)
{
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.setReadChannel(QProcess::StandardError);
    MarkerLine seen;
    QByteArray output;
    seen.seconds = SecondsOf([&] {
        process.start(Program, Arguments);
        qsizetype at = -1;
        while ((at = output.indexOf(Marker)) < 0) {
            if (!process.waitForReadyRead(60000))
                qFatal("%s ended or stalled before its marker: %s", qPrintable(Program), output.constData());
            output += process.readAllStandardError();
        }
        while (output.indexOf('\n', at) < 0 && process.waitForReadyRead(60000))
            output += process.readAllStandardError();
        const qsizetype end = output.indexOf('\n', at);
        seen.line = output.mid(at, end < 0 ? -1 : end - at);
    });
    seen.minorFaults = MinorFaultsOf(process.processId());
    if (seen.minorFaults < 0)
        qFatal("the minor faults of %s could not be read", qPrintable(Program));
    process.kill();
    process.waitForFinished();
    return seen;
}

// Seconds a program timed itself and printed after its marker ("<Marker> <seconds>"): for sides
// whose timed stretch starts after work the other side has no part in (a login before a search).
inline double ReportedSeconds(const MarkerLine& Seen, const QByteArray& Marker)
{
    bool ok = false;
    const double seconds = Seen.line.mid(Marker.size()).trimmed().toDouble(&ok);
    if (!ok)
        qFatal("no seconds after the marker: %s", Seen.line.constData());
    return seconds;
}

// One run of a whole-process side, to its marker.
using ProcessSide = std::function<MarkerLine()>;

// The rounds of whole-process sides: their seconds, and their seconds with first touches taken out.
struct ProcessRounds {
    Rounds Timed;
    Rounds Untouched;
};

inline ProcessRounds RunInterleavedProcesses(int Count, const std::vector<ProcessSide>& Sides)
{
    // Each side runs once a round: its untouched seconds, in the order of the rounds.
    std::vector<std::vector<double>> untouched(Sides.size());
    std::vector<Side> timed;
    for (std::size_t side = 0; side < Sides.size(); ++side) {
        timed.push_back([&, side] {
            const MarkerLine seen = Sides[side]();
            untouched[side].push_back(seen.UntouchedSeconds());
            return seen.seconds;
        });
    }
    ProcessRounds rounds{RunInterleaved(Count, timed), {}};
    for (int round = 0; round < Count; ++round) {
        std::vector<double> figures;
        for (const std::vector<double>& side : untouched)
            figures.push_back(side[std::size_t(round)]);
        rounds.Untouched.Seconds.push_back(std::move(figures));
    }
    return rounds;
}

// Reports the rounds of a program (side 0) against those of the bare program (side 1): each side's
// median milliseconds with their range ("<ProgramMs>", "bare_ms"), the program's time over the bare
// one's ("<Ratio>", with its range), the goal ("goal") and whether the ratio's median is at most
// it ("goal_met").
inline void ReportAgainstBare(benchmark::State& State, const Rounds& Rounds, const std::string& ProgramMs,
                              const std::string& Ratio, double Goal)
{
    Report(State, ProgramMs, Rounds.Of(0), 1e3);
    Report(State, "bare_ms", Rounds.Of(1), 1e3);
    const Spread ratio = Rounds.Ratio(0, 1);
    Report(State, Ratio, ratio);
    State.counters["goal"] = Goal;
    State.counters["goal_met"] = ratio.median <= Goal ? 1 : 0;
    ReportFirstTouch(State);
}

// As above, with the ratio of the two sides' times with their first touches taken out beside it
// ("<Ratio>_untouched"): the verdict where a first touch is cheap, read on any machine. The goal is
// judged on it ("goal_met"); "goal_met_timed" judges the plain ratio.
inline void ReportAgainstBare(benchmark::State& State, const ProcessRounds& Rounds, const std::string& ProgramMs,
                              const std::string& Ratio, double Goal)
{
    ReportAgainstBare(State, Rounds.Timed, ProgramMs, Ratio, Goal);
    const Spread untouched = Rounds.Untouched.Ratio(0, 1);
    Report(State, Ratio + "_untouched", untouched);
    State.counters["goal_met_timed"] = State.counters["goal_met"];
    State.counters["goal_met"] = untouched.median <= Goal ? 1 : 0;
}

}  // namespace bench
