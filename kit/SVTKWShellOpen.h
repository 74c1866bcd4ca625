#pragma once

#include <QString>

// Opening a file in the desktop's program for its type, as a double-click in the file manager
// would. The file may have come from outside (a server, an export folder), so a file that runs
// code when opened (a program, a script, a launcher) is opened only after the user said yes.

// True for programs, scripts and desktop launchers, and for any file marked executable.
bool IsProgramFile(const QString& Path);

// Opens the file or folder; when the desktop's opener fails on a file, a box names the file and its
// folder and offers that folder (once the opener has ended). A missing path is reported. AlwaysAsk
// asks before anything another person may have chosen (one shared through the server). Main thread.
void ShellOpenFile(const QString& Path, bool AlwaysAsk = false);

// Shows the folder in the file manager; a folder runs nothing, so nobody is asked. Main thread.
void ShellOpenFolder(const QString& Path);
