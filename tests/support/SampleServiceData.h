#pragma once

#include <QStringList>

#include <cstdint>

class FakeServer;

// What the import service asks of the server beyond the login: its definition lists (record
// fields, master-document-type fields, document types), the security group and flag lookups,
// record creation, and the size of a record's documents (always none). Uploads land on the sample records (SampleDocumentCommands), which prints
// each as one line.
//   record fields: 21 "Invoice Number", 22 "Due Date"; master field: 31 "Student ID"
//   document types: 3 "Invoices" (INV), 4 "Letters" (LTR), 5 "Transcripts" (TR)
//   security groups: "Accounting" 11, "Admissions" 12; security flags: "Confidential" 2
// The service tests see these lists. The sample server program registers the search samples after
// them, whose lists replace the fields and document types: there the service lists the sample
// records' fields, the students' fields and the document-type tree (SampleSearchData,
// SampleDocumentTypes).
void ScriptSampleServiceData(FakeServer& server);

// A login reply the service accepts: 60 items, uploads to DocPort.
QStringList SampleServiceLoginItems(std::uint16_t DocPort);
