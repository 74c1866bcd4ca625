/*
 * Limits repeated messages through a map from reason to time last said, emptied when the failure
 * ends.
 */
#include "RepeatedFailure.h"

namespace service {

TRepeatedFailure::TRepeatedFailure(TClock Now) : now_(std::move(Now)) {}

bool TRepeatedFailure::ShouldSay(const QString& Reason)
{
    const auto now = now_();
    const auto said = said_.constFind(Reason);
    // A refused repeat leaves the old time, so steady repeats cannot postpone the reminder.
    if (said != said_.cend() && now - *said < kReminder)
        return false;
    said_.insert(Reason, now);
    return true;
}

bool TRepeatedFailure::Ended()
{
    const bool said = !said_.isEmpty();
    said_.clear();
    return said;
}

}  // namespace service
