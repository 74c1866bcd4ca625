/*
 * Checks all the IDs of a delete with the caller's Holds before answering for the request as a
 * whole.
 */
#include "SampleDeletes.h"

#include "FakeServer.h"

#include <algorithm>

FakeReply SampleRecordNotFound()
{
    return FakeReply::status("HTTP/1.1 499 Record Not Found");
}

std::optional<FakeReply> RefuseUnheldRecords(const QStringList& IDs, const std::function<bool(const QString& ID)>& Holds)
{
    const bool all = std::all_of(IDs.begin(), IDs.end(), [&](const QString& id) { return Holds(id.trimmed()); });
    // all_of is true for an empty list, hence the second test.
    if (all && !IDs.isEmpty())
        return std::nullopt;
    return SampleRecordNotFound();
}
