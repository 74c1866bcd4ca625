#pragma once

#include <QStringList>

#include <chrono>
#include <functional>

class FakeServer;
struct FakeRequest;

// The sample server's side of alerts. An alert query (a record search sent with "Alert: 1")
// finds the matching records a few at a time: one more each minute the server has run, so a
// saved search's alert on changed results reports new records within minutes. The comment
// sheets of the user (192) grow the same way, one open sheet more every two minutes.
//
// Each server keeps its own clock, handed to the sample data that serves alerts
// (ServeSampleSearchData, ServeSampleCommentSheets), so no server's time leaks into another's.

// How long the server has run.
using SampleUptime = std::function<std::chrono::minutes()>;
// The real running time from this call on; copies of it tell the same time.
SampleUptime SampleUptimeFromNow();

bool IsAlertQuery(const FakeRequest& Request);
// The IDs an alert query reports of the records the search matched, as comma text.
QString AlertQueryReply(const QStringList& MatchingIDs, std::chrono::minutes Uptime);

// The IDs of the user's open comment sheets: 5001, and one more every two minutes.
QStringList SampleOpenCommentSheets(std::chrono::minutes Uptime);
