#pragma once

#include <QString>

#include <functional>

class FakeServer;

// The categories and the Ravelbooks as a definition of the MDT carries them (items 62 and 63).
struct SampleRavelbookLists {
    QString Categories;
    QString Ravelbooks;
};

// The ID of the sample's document status field, whose lookup set (260) holds the statuses a
// Ravelbook can leave out.
inline constexpr char kSampleDocumentStatusField[] = "260";

// The sample store's Ravelbooks as they stand when asked.
struct SampleRavelbookViews {
    std::function<SampleRavelbookLists()> Definition;  // items 62 and 63 of the MDT definition
    std::function<QString()> SessionRows;  // item 47 of a login: [ID, name, copy-job flag]
};

// The sample server's one store of Ravelbooks, kept for the server's life, so the MDT editor and
// the student records window see the same ones. Three categories, the first the server's own
// "(None)", and four Ravelbooks: "Transcripts" and "Admission Packet", and the copy jobs
// "Registrar Copy" (downloaded) and "Network Archive" (copied to a network path). The MDT editor
// loads, creates, modifies and deletes Ravelbooks (291 to 294) and categories (316 to 318; a
// category renamed or deleted names the Ravelbooks it touched in the reply header "RVIDs"); the
// lookup set 260 (112 with the picker's header) holds the document statuses, the set of field 102
// the terms; the lookup-set editor adds, changes and deletes their items (94 to 96), kept for the
// server's life. The records window
// lists them by category (319, without the server's own category), merges the chosen students
// into one (283: one file per student, "Student_<name>-<ID>.pdf", and one "_Index.pdf" for a
// downloaded copy job) and downloads each file (290). The window's other server commands are here
// too: the barcode data of the chosen students (281), executing a record workflow (185), and the
// guests to associate with a student (228, 230; 239 and 232 for a new one).
SampleRavelbookViews ServeSampleRavelbooks(FakeServer& Server);

// The session's Ravelbook rows as the store starts (login reply item 47).
QString SampleRavelbookRows();
