#pragma once

#include <QString>

// What a program of the suite is to the desktop: the version it reports and the entry that starts
// it when the user logs in.

// Makes the suite's one version, "a.b.c.d", the application's version (which ReadExeVersion
// reads); every program sets it at its start.
void SetProgramVersion();

// The launcher in the desktop's autostart folder that starts Target with Arguments when the user
// logs in to the desktop: "<the user's config folder>/autostart/<Name>.desktop". Writing makes the
// folder when needed; removing an entry that is not there succeeds. False (logged) when the file
// cannot be written or removed.
QString AutostartEntryPath(const QString& Name);
bool WriteAutostartEntry(const QString& Name, const QString& Target, const QString& Description,
                         const QString& Arguments);
bool RemoveAutostartEntry(const QString& Name);
