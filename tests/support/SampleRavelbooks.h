#pragma once

#include <QString>

class FakeServer;

// The sample Ravelbooks and the commands of the student records window that use the server:
// the Ravelbooks by category (319: "Transcripts" and "Admissions", whose copy jobs are "Registrar
// Copy" to download and "Network Archive" copied on the server side), merging the chosen students
// (283: one file per student, "<name>_<ID>.pdf", and one "_Index.pdf" for the copy job) and
// downloading each file (290), the barcode data of the chosen students (281), executing a record
// workflow (185), and the guests to associate with a student (228, 230; 239 and 232 for a new one).
void ServeSampleRavelbooks(FakeServer& Server);

// The session's Ravelbook rows (login reply item 47): comma text of [ID, name, copy-job flag].
QString SampleRavelbookRows();
