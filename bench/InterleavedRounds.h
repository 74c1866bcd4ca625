#pragma once

// Sides of an A/B benchmark timed in turns, round by round: in even rounds the sides run in the
// order given, in odd rounds in the reverse order, so none always finds the caches and the heap
// as another left them, and a busy stretch of a shared machine falls on every side. A figure is
// the median of the rounds' own figures, with the lowest and highest beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

inline Spread SpreadOf(std::vector<double> Values)
{
    if (Values.empty())
        return {};
    std::sort(Values.begin(), Values.end());
    return {Values[Values.size() / 2], Values.front(), Values.back()};
}

inline double SecondsOf(const std::function<void()>& Work)
{
    const auto start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One timed run of a side: the seconds it took.
using Side = std::function<double()>;

class Rounds {
public:
    // Seconds[round][side].
    std::vector<std::vector<double>> Seconds;

    Spread Of(std::size_t SideIndex) const
    {
        return Over([&](const std::vector<double>& Round) { return Round[SideIndex]; });
    }
    // Side Over's time over side Under's, round by round: how many times as long Over took.
    Spread Ratio(std::size_t Over, std::size_t Under) const
    {
        return this->Over([&](const std::vector<double>& Round) { return Round[Over] / Round[Under]; });
    }

private:
    template <typename Figure>
    Spread Over(Figure Of) const
    {
        std::vector<double> values;
        values.reserve(Seconds.size());
        for (const std::vector<double>& round : Seconds)
            values.push_back(Of(round));
        return SpreadOf(std::move(values));
    }
};

inline Rounds RunInterleaved(int Count, const std::vector<Side>& Sides)
{
    Rounds rounds;
    for (int round = 0; round < Count; ++round) {
        std::vector<double> seconds(Sides.size());
        for (std::size_t turn = 0; turn < Sides.size(); ++turn) {
            const std::size_t side = round % 2 == 0 ? turn : Sides.size() - 1 - turn;
            seconds[side] = Sides[side]();
        }
        rounds.Seconds.push_back(std::move(seconds));
    }
    return rounds;
}

// NAME, NAME_low and NAME_high.
inline void Report(benchmark::State& State, const std::string& Name, const Spread& Figure, double Scale = 1)
{
    State.counters[Name] = Figure.median * Scale;
    State.counters[Name + "_low"] = Figure.low * Scale;
    State.counters[Name + "_high"] = Figure.high * Scale;
}

// What this machine charges for the first write to a fresh page, in microseconds a page: the
// median of a few fresh mappings, each written a byte a page. Where it is dear, a side that takes
// more pages looks slower than it computes; each benchmark prints it beside its ratios, so that a
// verdict can be read against the machine it came from.
inline double MeasureFirstTouch()
{
    constexpr std::size_t kBytes = std::size_t(64) << 20;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<double> perPage;
    for (int round = 0; round < 5; ++round) {
        void* mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return 0;
        auto* bytes = static_cast<volatile char*>(mapped);
        const double seconds = SecondsOf([&] {
            for (std::size_t at = 0; at < kBytes; at += page)
                bytes[at] = 1;
        });
        munmap(mapped, kBytes);
        perPage.push_back(seconds * 1e6 / double(kBytes / page));
    }
    return SpreadOf(std::move(perPage)).median;
}

// The process's first touches of pages so far (minor faults), every thread's.
inline long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The machine's cost of a first touch, measured once for the program.
inline double FirstTouchMicroseconds()
{
    static const double microseconds = MeasureFirstTouch();
    return microseconds;
}

// "first_touch_us".
inline void ReportFirstTouch(benchmark::State& State)
{
    State.counters["first_touch_us"] = FirstTouchMicroseconds();
}

}  // namespace bench
