#pragma once

class FakeServer;

// The records the import service's barcode source finds, answered in front of the replies
// registered before (call it last): master record 1042 holds a record of document type 3, 7301,
// whose document is there already (reply header "Electronic: 1"), and one of type 4, 7302, without
// a document until one is uploaded to it ("Electronic: 0"); every other record lookup (186) goes on
// to the earlier reply. Uploads to these two records as a new document (1), a replacement (75) or a
// revision (78) are printed as one line each ("upload:", "replacement:", "revision:").
void ServeSampleBarcodeImport(FakeServer& server);
