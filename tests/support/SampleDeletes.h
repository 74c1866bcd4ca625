#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FakeReply;

// How the sample server refuses a delete of records by ID (one per post parameter): a record it
// does not hold fails the whole request with the server's error status, "HTTP/1.1 499 Record Not
// Found", and nothing is deleted, so a client or a batch line never counts it as done. Nothing
// when it holds every one.
std::optional<FakeReply> RefuseUnheldRecords(const QStringList& IDs, const std::function<bool(const QString& ID)>& Holds);
// The refusal alone, for a sample whose server holds every record but "0".
FakeReply SampleRecordNotFound();
