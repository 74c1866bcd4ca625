#pragma once

class FakeServer;

// Sample replies for trying the Glimhook lookup by hand against the fake server program, in front
// of the sample searches and documents scripted before:
//   - a record query (83) on the lookup field "Invoice Number" (71) finds the one record 12345,
//     which holds a document, whose field holds "Invoice 12345": for a value that field holds (the
//     sample edit field's whole text, or "12345") and nothing for any other; other queries are
//     the sample searches';
//   - record 12345's document (5) downloads as "Glimhook sample.txt".
void ScriptGlimhookSamples(FakeServer& Server);
