#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

class QMimeData;

// Folders, names and file operations shared by the client, the import service and the viewer.
// Paths are native ("/"); a doubled separator in a path is made single before the file system
// sees it. File operations never ask (unless stated) and never show progress; a failure leaves
// the files as they were, is logged under "stavlin.files" and is returned as false.

// Folders, paths and names.

// The user's private working folder for temporary files, "<temp>/<title>-<uid>/", created with
// mode 0700 when missing. "" when it cannot be had privately: when it is not a folder of this user
// (a link, say, that someone else planted in the shared temp folder) or cannot be created.
QString GetTempDir();

enum class TKWSpecialFolder { Desktop, Documents };
// "" when the desktop names no such folder.
QString GetSpecialFolderPath(TKWSpecialFolder Folder);

// The signed-in user's login name, at most 127 characters.
QString GetWindowsUserName();

// Names may come from Windows, so both "/" and "\" end a folder part.
// "pdf" for "a/b.pdf"; "" for "a."; the whole input for a name without extension ("C:\dir\file").
QString ExtractFileExtNoDot(const QString& Name);
// "a.b" for "dir/a.b.c".
QString ExtractFileNameNoExt(const QString& Name);
// A name from the server or another process as a plain file name: its last component, split on
// "/" and "\". "" when that is "", "." or "..", which no caller may use as a name.
QString PlainFileName(const QString& Name);

QDateTime FileTimeToLocalDateTime(const QDateTime& FileTime);

// Which regular file it is (device and inode) with its size, last modification and status change
// (nanoseconds): enough to tell that it changed or that another file took its name, even one of the
// same size and time. The status change moves with every write and cannot be set back, as the last
// modification can ("touch -r", a copy that keeps its times).
struct TKWFileStamp {
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = -1;
    qint64 MTimeNs = -1;
    qint64 CTimeNs = -1;

    bool IsSet() const { return Size >= 0; }
    bool operator==(const TKWFileStamp&) const = default;
};
// The stamp of a regular file; an unset one when Path is none.
TKWFileStamp FileStampOf(const QString& Path);
// The stamp of the regular file open on the descriptor; an unset one when it is none.
TKWFileStamp OpenFileStampOf(int Descriptor);

// The size of the first entry (by name) matching Path, whose last part may hold the wildcards
// "*" and "?"; 0 for a folder and when nothing matches.
qint64 FileSizeByName(const QString& Path);

// Files and folders.

// True when the file (or folder) is gone afterwards: a missing one counts as done. With Recycle
// it goes to the desktop's trash; when the trash cannot take it (another file system without a
// trash folder) it stays where it is and false is returned.
bool DeleteFileOrRecycle(const QString& Path, bool Recycle);
// The same for a caller that tries again and again and logs as it sees fit: nothing is logged,
// and the answer is why the entry is still there ("" when it is gone).
QString DeleteFileOrRecycleQuietly(const QString& Path, bool Recycle);
// Deletes Dir/Name; Name is reduced to a plain file name first, so ".." or "a/b" never reach
// outside Dir.
bool DeleteFolderEntry(const QString& Dir, const QString& Name, bool Recycle);
// The whole tree, never to the trash; a file of that name is not a folder and stays.
bool DeleteFolder(const QString& Path);

inline constexpr int kShellCopyDone = 0;
inline constexpr int kShellCopyFailed = 1;
inline constexpr int kShellCopyDeclined = 2;  // the user kept the existing target
// Copies Source to Target (into it, when Target is a folder) when Source is a file and Target's
// folder exists; kShellCopyDone also when nothing was tried. An existing target is replaced
// without a question only with Overwrite; otherwise the user is asked. The target is written
// beside itself and renamed over the old one, so a failed copy leaves it whole.
int ShellCopyFile(const QString& Source, const QString& Target, bool Overwrite);
// Copies a file or a folder tree, or every entry matching a wildcard last part ("dir/*.txt"),
// replacing what is there. Several sources, or a Target that is a folder, copy into Target.
// FilesOnly leaves out the folders a wildcard matches.
bool ShellCopy(const QString& Source, const QString& Target, bool FilesOnly);
// Moves a folder (into Target when Target is a folder), merging over what is there; true
// when there was nothing to move.
bool ShellMoveFolder(const QString& Source, const QString& Target);

bool IsExistingFile(const QString& Path, bool NonEmpty);

// The list's comma text, in Windows-1252, is the whole file. An empty list writes nothing.
bool SaveCommaTextFile(const QStringList& List, const QString& FileName);
// A missing file gives an empty list.
bool LoadCommaTextFile(QStringList& List, const QString& FileName);

// Asks for a file name until the answer is not blank and holds none of \ / : * ? " < >, and gives
// it the extension of Default. Cancel gives Default.
QString InputFileName(const QString& Caption, const QString& Prompt, const QString& Default);

// Shortcuts, drops and the program.

// Writes a desktop launcher for Target at LinkFile (with the suffix ".desktop", which launchers
// need), executable for its owner, and has the desktop mark it trusted (gio, started detached),
// as a launcher on the desktop needs to start. Arguments are split as a command line; each is
// quoted for the launcher, so no shell ever reads them.
bool CreateShortcut(const QString& LinkFile, const QString& Target, const QString& Description,
                    const QString& Arguments, const QString& WorkingFolder, const QString& IconFile);
// The same launcher without the mark, for launchers the desktop starts without one (autostart
// entries): no program is started. Its path, or nothing when it could not be written.
std::optional<QString> WriteLauncher(const QString& LinkFile, const QString& Target, const QString& Description,
                                     const QString& Arguments, const QString& WorkingFolder, const QString& IconFile);

// The local files of a drop or paste, one name each; empty when it holds none.
QStringList GetDroppedFileNames(const QMimeData* Data);

struct TKWExeVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};
extern TKWExeVersion ExeVersion;
// Fills ExeVersion from the application's version ("a.b.c.d", missing parts 0); false, with
// ExeVersion unchanged, when the program has none or it is not of that form.
bool ReadExeVersion();
// ExeVersion as "a.b.c.d": the version every program shows in its title and sends to the server.
QString ExeVersionText();

// The one application-wide busy cursor (Qt::WaitCursor while a window waits on the server;
// Qt::ArrowCursor gives every window its own cursor back), then lets pending events run. Main
// thread only.
void SetScreenCursor(Qt::CursorShape Cursor);
// The same cursor change without letting pending events run, for a caller that must finish its
// work before anything else happens.
void ApplyScreenCursor(Qt::CursorShape Cursor);
Qt::CursorShape ScreenCursor();
