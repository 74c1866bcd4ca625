#pragma once

class FakeServer;

// What the exports of the results ask the server about the sample records (see SampleSearchData):
// the total size in bytes of the documents of the posted record IDs (91); an ID without a
// document adds nothing.
void ServeSampleExports(FakeServer& Server);
