#pragma once

class FakeServer;

// The sample server's side of the administrators' workflow windows. The user event log (278)
// finds a few events a day for the sample people Ann Lee (11) and Ben Okafor (12) over the last
// week; check-out management (172) finds four documents checked out by them, filtered by the
// "COBy" people, and an administrative discard (171) gives them back for the rest of the run.
void ServeSampleWorkflow(FakeServer& Server);
