#pragma once

class FakeServer;

// Sample replies for trying the Glimhook lookup by hand against the fake server program, in front
// of the sample searches and documents scripted before:
//   - a record query (83) on the lookup field "Invoice Number" (71) finds the one record 12345,
//     which holds a document, for "12345" and nothing for any other value; other queries are the
//     sample searches';
//   - record 12345's document (5) downloads as "Glimhook sample.txt".
void ScriptGlimhookSamples(FakeServer& Server);
