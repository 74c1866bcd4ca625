#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

namespace service {

// A failure met again at every pass or try (a server that is down, a definition list refused, a
// file the File Mover cannot move, a settings store another program holds) is said when it starts,
// each new reason of it once, the same reason again at most once an hour while it lasts, and its
// end: a line at every pass of 5 seconds would be 720 an hour that say nothing new.
class TRepeatedFailure {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::hours kReminder{1};

    explicit TRepeatedFailure(TClock Now = std::chrono::steady_clock::now);

    // The failure is met now, for Reason: whether to say it.
    bool ShouldSay(const QString& Reason);
    // The failure is over: whether to say so, as it was said.
    bool Ended();

private:
    TClock now_;
    // When each reason of the failure that lasts was last said; empty while nothing fails.
    QHash<QString, std::chrono::steady_clock::time_point> said_;
};

}  // namespace service
