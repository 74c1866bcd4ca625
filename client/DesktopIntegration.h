#pragma once

#include <QString>

// How the client makes itself known to the desktop: a launcher that opens saved login profiles
// (".svlp") with the program, the profile type in the shared MIME database, and the entry that
// starts the client when the user logs in. Everything goes into the user's XDG folders.

// The name of the client's desktop entry, as an installation ships it; the desktop matches the
// client's windows to it (and to its icon) by this name.
inline constexpr QStringView kClientDesktopId = u"com.tolvaine.Stavdesk";

// Whether the client at ProgramFolder was installed with its desktop files (the entry in
// "../share/applications" beside the program folder): they register the file types, and nothing
// needs writing at run time. A client run from the build folder has none.
bool InstalledWithDesktopFiles(const QString& ProgramFolder);

// The MIME type of a saved login profile.
inline constexpr QStringView kProfileMimeType = u"application/x-tolvaine-svlp";

// Writes the profile type and the launcher that opens it with Program; false (logged) when a file
// cannot be written. Rewritten at every start, so a moved program is found again.
bool RegisterProfileMimeType(const QString& Program);

// The autostart entry that runs Program when the user logs in.
bool WriteAutostartEntry(const QString& Program);
bool RemoveAutostartEntry();

// Where the entries live, for the ones who need to look.
QString AutostartEntryPath();
QString ProfileMimePackagePath();
QString ApplicationEntryPath();
