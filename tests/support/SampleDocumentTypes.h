#pragma once

class FakeServer;

// The sample server's document types in their classifications, kept while it runs: the four types
// of the sample records ("Transcript" and, under "Admissions", "Enrollment Form" in "Academics";
// "Invoice" in "Finance"; "Memo" at the top) and the empty classification "Archive". The server
// lists them flat (47; "EF_Exclude: 1" leaves the inactive ones out) and by classification (97),
// shows, creates, modifies, deletes (48 to 51), copies (103) and moves them (102), sets their CV Doc
// default status (301) and active status (304), exports them (306) and creates, renames,
// re-numbers, deletes and moves classifications (98 to 101). A type's view holds what its editor
// last saved (SampleDocumentTypeEditor). Moving a classification into its own
// subtree and showing a type it does not know are refused.
void ServeSampleDocumentTypes(FakeServer& Server);
