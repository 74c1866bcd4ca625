#pragma once

#include <QString>
#include <QStringList>

class FakeServer;

// What the document type editor needs of the sample server beyond the types themselves
// (SampleDocumentTypes): a type's full view (48) built from what its editor last sent, the
// server's data-entry-form tabs ("Student" and "Billing"; 177 to 180), the CampusVue status field
// (302: the lookup-set field "Term"), the upload of a type's default document (142) and the
// sample records' cabinets and drawers for the default container's picker (85). The
// pickers the editor opens are served by the other samples (fields, flags, people, locations,
// levels, cubbets, schedules, icons).
void ServeSampleDocumentTypeEditor(FakeServer& Server);

// The 35 values of the view of a sample type nobody has edited yet: the title and its fields
// active on both forms, on no tab, in the sample cubbet.
QStringList SampleDocumentTypeView(int TypeID, const QString& Name, const QString& Code, bool Excluded);
// The view after a create (the create list) or a modify (the modify list) of the editor.
QStringList SampleViewOfCreateList(const QStringList& Params);
QStringList SampleViewOfModifyList(const QStringList& Params);
