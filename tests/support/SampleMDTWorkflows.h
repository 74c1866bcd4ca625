#pragma once

class FakeServer;

// The sample server's side of the MDT editor's record workflows (135 to 141, 259), kept for the
// server's life: two workflows with document types of SampleSearchData. The editor's Ravelbooks
// are the sample store's (SampleRavelbooks).
void ServeSampleMDTWorkflows(FakeServer& Server);
