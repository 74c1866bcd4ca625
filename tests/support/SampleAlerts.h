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

bool IsAlertQuery(const FakeRequest& Request);
// The IDs an alert query reports of the records the search matched, as comma text.
QString AlertQueryReply(const QStringList& MatchingIDs);

// The IDs of the user's open comment sheets: 5001, and one more every two minutes.
QStringList SampleOpenCommentSheets();

// Serves the comment sheets (SampleCommentSheets) on this clock, which says how long the server
// has run; the default is its real running time.
void ServeSampleAlerts(FakeServer& Server, std::function<std::chrono::minutes()> Uptime = {});
