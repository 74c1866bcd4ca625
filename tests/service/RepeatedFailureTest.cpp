// How a failure met again at every pass or try reaches the journal.

#include "RepeatedFailure.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using service::TRepeatedFailure;

// A pass every 5 seconds met the same failure 720 times an hour and said it each time. It is said
// as it starts, each new reason once, the same reason again an hour later at the soonest, and its
// end once; a failure that comes back after its end starts again.
TEST(RepeatedFailureTest, IsSaidAsItStartsEachNewReasonOnceAtMostHourlyAndAsItEnds)
{
    std::chrono::steady_clock::time_point now{};
    TRepeatedFailure failure([&now] { return now; });
    EXPECT_FALSE(failure.Ended());

    EXPECT_TRUE(failure.ShouldSay(QStringLiteral("refused")));
    now += 59min;
    EXPECT_FALSE(failure.ShouldSay(QStringLiteral("refused")));
    EXPECT_TRUE(failure.ShouldSay(QStringLiteral("503")));
    now += 1min;
    EXPECT_TRUE(failure.ShouldSay(QStringLiteral("refused")));
    EXPECT_FALSE(failure.ShouldSay(QStringLiteral("503")));

    EXPECT_TRUE(failure.Ended());
    EXPECT_FALSE(failure.Ended());
    EXPECT_TRUE(failure.ShouldSay(QStringLiteral("503")));
}
