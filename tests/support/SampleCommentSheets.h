#pragma once

#include "SampleAlerts.h"

class FakeServer;

// The sample server's comment sheets, kept while it runs: three sheets linked to a few of the
// sample records ("Admissions file review", "Financial aid questions", "Transcript corrections")
// and the open sheets assigned to the user that SampleAlerts adds every two minutes. The server
// lists them (192: all, by title, not cleared for an assignee, with open comments, by record; an
// alert query gets the open sheets' IDs), makes a sheet for a record or from a description (189),
// renames (190) and deletes (191) sheets, lists a sheet's records (197), links and unlinks records
// (198, 199), and keeps each sheet's comments (196 lists, 193 creates, 194 modifies, 195 clears;
// sheet 1 holds an open comment assigned to person 12 and a closed one, sheet 2 one open comment
// without assignee, sheet 3 none). The open sheets grow with the server's Uptime, by default the
// real time from this call on.
void ServeSampleCommentSheets(FakeServer& Server, SampleUptime Uptime = SampleUptimeFromNow());
