#pragma once

class FakeServer;

// What the import service's batch source asks of the server beyond the sample service data and
// the client sources' master records (SampleClientSources: "12345" finds master record 901, a new
// one is 950, 951 ...):
//   logins (161): the user "clerk" has the password "clerk-pw"; any other user is refused with
//     "HTTP/1.1 499 Unknown User"
//   student documents (262): the record lookup value "S100" is record 7301 of master record 901,
//     to modify ("68,7301,901"); any other value is a new record of master record 901 ("53,,901")
//   master records modified (112) answer with their own ID (in the sample server program
//     SampleMDTRecords answers 110 and 112: its students, the new ones from 1008); records and master records deleted (69,
//     113) answer "1" unless the ID is "0"
//   classification paths (163): "Finance\Invoices"; renamed documents (164) are printed as one line
void ServeSampleBatchImport(FakeServer& server);
