#pragma once

#include <QStringList>

class FakeServer;

// The sample server's master document type definition, "Student": its six fields (201 to 206) all
// on the entry and search forms, named by Name and unique by Student Number, two Ravelbook
// categories and one Ravelbook. The view (106) answers the 64 items; a modify (109) keeps what it
// sent, so the next view shows it, and answers the name.
QStringList SampleMDTDefinitionItems();
void ServeSampleMDTDefinition(FakeServer& Server);
