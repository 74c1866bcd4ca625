#pragma once

class FakeServer;

// The sample server's comment sheets, kept while it runs: three sheets linked to a few of the
// sample records ("Admissions file review", "Financial aid questions", "Transcript corrections")
// and the open sheets assigned to the user that SampleAlerts adds every two minutes. The server
// lists them (192: all, by title, not cleared, open, by record; an alert query gets the open
// sheets' IDs), makes a sheet for a record or from a description (189), and links and unlinks
// records (198, 199).
void ServeSampleCommentSheets(FakeServer& Server);
