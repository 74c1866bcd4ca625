#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class FakeServer;

// The master records ("Student") of the sample server as the MDT search and records windows see
// them: the search form (108: a field of every kind), the records query (114: by the criteria,
// all without any, the unlinked, the duplicates by name and those of a list of student numbers;
// with "OnlyReturnIDs: 1" only [ID, name] rows, for the custom search form's lookup), the
// records by display name (182), deleting (113: a student it does not hold refuses the request
// whole, see SampleDeletes) and consolidating (309) records, and the entry
// form: its definition (107), a record's values for modifying (111), creating (110) and modifying
// (112) a student (with "ReturnID: 1", as the import service asks, only the student's ID), and
// two record workflows (135); the next query shows the changes. A master-record lookup (162) by
// the name or the student number finds the first student that holds the value; one by another
// field, one that finds no student and one that asks "FailOnDupe" go to the lookup registered
// before.
// MoreStudents, asked at every query, adds students whose values may follow the calendar:
// [ID, name, number, status, credits, enrolled (M/d/yyyy), active "1"/"0"] each; they are found and
// listed, never changed.
using SampleMoreStudents = std::function<QList<QStringList>()>;
void ServeSampleMDTRecords(FakeServer& Server, SampleMoreStudents MoreStudents = {});

// The students of the sample server program whose documents are filed under them: those it starts
// with but the two of the unlinked view, and the one who enrols daily (SampleDailyEnrolment). The
// sample records belong to these, in turn.
QList<int> SampleStudentsWithDocuments();
// The name of one of those students or of the unlinked two; "" for another ID.
QString SampleStudentName(const QString& ID);

// The search form's lines: [field ID, caption, kind].
QList<QStringList> SampleMDTSearchForm();
// The column configuration line of every records reply.
QString SampleMDTColumnConfig();
