#pragma once

#include <QStringList>

class FakeServer;

// What the fake server program adds so that a person can try the administration windows: a login
// as the user "admin" (any password) gets the sample session with the administration rights
// (`AdministratorSession`: role 0, deleting records and documents, Configuration, retention
// management, destruction validation, holds, lookup sets, portal management, the master document
// type's chart and Add); any other user gets the sample session as it is. The simple lists
// (security levels and flags, holds, physical locations, document cubbets) and the people tree get
// a few rows, grouped by unit or not as the request's "OUs" asks, and Export People lists them;
// departments and organizations made in the people tree are kept and listed under the unit they
// were made in while the server runs.
QStringList AdministratorSession(QStringList SampleSession);
void ScriptSampleAdministration(FakeServer& Server);
