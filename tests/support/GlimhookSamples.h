#pragma once

class FakeServer;

// Sample replies for trying the Glimhook lookup by hand against the fake server program:
//   - master-document-type lookups (162) find record 1001 unless the value is "none";
//   - record queries (83) find nothing for "none", the one record 12345 with a document for
//     "12345", and three records for any other value (by an MDT lookup: its records);
//   - every document (5) downloads as "Glimhook sample.txt";
//   - the field list (10) offers a text, an integer and a date field for the configuration form.
void ScriptGlimhookSamples(FakeServer& Server);
