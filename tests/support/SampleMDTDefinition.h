#pragma once

#include "SampleRavelbooks.h"

#include <QStringList>

#include <functional>

class FakeServer;

// The sample server's master document type definition, "Student": its six fields (201 to 206) all
// on the entry and search forms, named by Name and unique by Student Number, two Ravelbook
// categories and one Ravelbook. The view (106) answers the 64 items; a modify (109) keeps what it
// sent, so the next view shows it, and answers the name.
QStringList SampleMDTDefinitionItems();
// Its six fields as the field list sends them (ID, name, format, minimum, maximum, default): the
// master fields every sample that knows the students uses.
QList<QStringList> SampleMDTFieldRows();
// With RavelbookLists the view lists the categories and Ravelbooks as they stand there (items 62
// and 63), and the document status field is the one whose statuses a Ravelbook can leave out.
void ServeSampleMDTDefinition(FakeServer& Server, std::function<SampleRavelbookLists()> RavelbookLists = {});
