#pragma once

class FakeServer;

// What the import service's Ultra 2 source asks of the server beyond the client sources' master
// records (SampleClientSources) and the record creation and upload (SampleServiceData): the record
// a file of that very name was uploaded to before. "12345_Invoice_Spring.pdf" was (the sample
// Invoice record 1001, which the sample document commands revise); any other name was not ("0").
void ServeSampleUltra2Import(FakeServer& server);
