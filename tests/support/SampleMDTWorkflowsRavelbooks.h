#pragma once

#include <QString>

#include <functional>

class FakeServer;

// The categories and the Ravelbooks as a definition of the MDT carries them (items 62 and 63),
// as they stand when asked.
struct SampleRavelbookLists {
    QString Categories;
    QString Ravelbooks;
};

// The ID of the sample's document status field, whose lookup set (260) holds the statuses a
// Ravelbook can leave out.
inline constexpr char kSampleDocumentStatusField[] = "260";

// The sample server's side of the MDT editor's record workflows (135 to 141, 259) and Ravelbooks
// (291 to 294, 316 to 318), kept for the server's life: two workflows with document types of
// SampleSearchData, three categories (the first the server's own "(None)") and three Ravelbooks.
// A category renamed or deleted names the Ravelbooks it touched in the reply header "RVIDs". The
// lookup set 260 (112 with the picker's header) holds the document statuses. Returns what a
// definition reply lists.
std::function<SampleRavelbookLists()> ServeSampleMDTWorkflowsRavelbooks(FakeServer& Server);
