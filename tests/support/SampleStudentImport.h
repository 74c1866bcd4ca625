#pragma once

class FakeServer;

// What the import service's student-record sources (FN LN, eTranscript, ISIR) ask of the server.
// Registered after the client sources, whose lookups of the same methods it hands on. Any master
// field (the students' fields, SampleMDTFieldRows) finds the students.
//   students: "Byron, Ada" (student ID 000123) master record 701, "Gauss, Carl" (000124) 702,
//     "Smith, Mary Ann" (000125) 703; "Smith, John" is two students (000126 and 000127), so a
//     lookup that refuses ambiguous matches fails; any other value finds no student ("0")
//   a FN LN lookup (with "ReturnDocStatusID: 1") also names the document type of the folder's code
//     ("TR", "Transcript" or "Transcripts" 1, "ENR" or "Enrollment Form" 4, any other 0) in the reply
//     header "DTID" and, in "DS_ID", the search data's lookup-set field 102 as the document-status
//     field
//   records to revise: Ada Byron's, of any document type, is the sample record 1000 of the search
//     data, so that the sample server program takes the revision
//   ISIR names "<student ID>_<aid year as 2425>_<transaction>": "000123_2425_02" gives Ada Byron,
//     aid year "2024-2025", document "ISIR", document type 4 and the transaction "02"; an unknown
//     student gives the empty list
void ServeSampleStudentImport(FakeServer& server);

