#pragma once

class FakeServer;

// What the import service's barcode source asks of the server beyond the client sources' data (call
// after ServeSampleClientSources, whose record lookup it answers for every other master record):
//   master record 1042 holds an Invoices record (document type 3), 7301, that already has an
//     electronic document (reply header "Electronic: 1"), and a Letters record (4), 7302, that has
//     none yet ("Electronic: 0"); any other document type or master record has no record
//   a replaced document (75) is printed as one line, as uploads are
void ServeSampleBarcodeImport(FakeServer& server);
