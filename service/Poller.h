#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace service {

class TRepeatedFailure;

// A name below a watched folder that the scan found and cannot queue, and why, in words that
// follow "cannot take <path>: ". For a name that is not valid UTF-8 the path is only to show.
struct TPassedOver {
    QString Path;
    QString Reason;
};

// Adds every file below Folder, at any depth, to Queue as its full path, leaving out names that
// begin with "~$", files whose extension (from the last ".", any case) is not in Include when an
// Include list is given or is in Exclude when one is given, paths already queued (compared
// exactly) and paths queued as "<path>+<anything>". Linked folders are not followed, folders more
// than 32 levels below Folder are not listed, and the queue grows to at most 100,000 paths. A name
// the filters take that can never be queued (a pipe, a socket or a device, a link to nothing, a
// file or folder whose name is not valid UTF-8), and a folder that adds nothing (one that cannot be
// listed, one too deep, Folder itself when its name holds a null character), is added to
// PassedOver, when given, with its reason; nothing waits on a pipe. False when the queue filled up
// before the whole tree was listed, so names further on were neither queued nor passed over.
bool ScanFolder(const QString& Folder, QStringList& Queue, const QStringList* Include, const QStringList* Exclude,
                QList<TPassedOver>* PassedOver = nullptr);

// The extensions no source takes, and the further one from the barcode source on.
QStringList BaseExcludeList();
inline constexpr QStringView kIgnoredExtension = u".Ignored";

// Moves a file to Target, which must not exist. Across file systems the file is copied beside the
// target, flushed to disk and compared before the original is removed, so a failure at any point
// leaves the original whole. "" when it moved; otherwise what failed, naming both paths.
QString MoveFileSafely(const QString& Source, const QString& Target);

// The File Mover's step: the last regular file listed in SrcDir whose name does not begin with "~$"
// moves into DestDir under its own name, but only when DestDir holds no regular file yet (those
// whose names begin with "~$" aside), so the program that takes the files from there has one at a
// time. A name in SrcDir it can never move (a pipe, a socket or a device, a link to nothing, a name
// that is not valid UTF-8) is logged once; a step that fails (SrcDir cannot be listed, DestDir is
// no folder, the move fails) is logged as Failure, a repeated failure, says.
void FileMoverStep(const QString& SrcDir, const QString& DestDir, TRepeatedFailure& Failure);

// The File Mover's settings; the five numbers are kept for the dialog that fills them.
struct TKWHopperly_FileMover {
    bool Enabled = false;
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 5;
    int Reserved1 = 0;
    int Reserved2 = 0;
    QString SrcDir;
    QString DestDir;
};

}  // namespace service
