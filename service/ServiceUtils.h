#pragma once

#include "ServiceDecs.h"
#include "SVFormats.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace service {

// Plain routines the workers, the batch worker and the File Renamer share. They keep no state and
// touch no window.

// Fields of one CSV line: "," separates, '"' quotes, a doubled quote inside quotes is one quote,
// and a quoted field whose closing quote is missing is left out. An empty line gives no fields.
void SplitCSVLine(const QString& Line, QStringList& Fields);

// Every Delimiter ends a field; there is no quoting. An empty text gives no fields.
void SplitDelimited(const QString& Text, QChar Delimiter, QStringList& Fields);

// An index or batch file lists one request a line, a few hundred bytes each: 64 MB is hundreds of
// thousands of lines, more than any import is made of.
inline constexpr qint64 kLargestIndexFile = qint64(64) << 20;

// An index file's lines, or why it was not read. The file's bytes are kept once, with where each
// line ends in them; a line becomes text only when it is asked for, so a large file costs little
// more than its size while its lines are sent one by one.
struct TIndexLines {
    // The file's bytes as read, and where each line ends in them (past its line break): what tells
    // whether a file is still the one a line mark was kept for.
    QByteArray Bytes;
    QList<qint64> LineEnds;
    // "" when the file was read; otherwise why not, in words that follow "cannot be read: ".
    QString Failure;
    // It holds more than its bound: reading it again will not help.
    bool TooLarge = false;

    int Count() const { return int(LineEnds.size()); }
    // Line At without its line break (nor a carriage return before it), the first one without a
    // byte-order mark.
    QString Line(int At) const;
    // Whether line At names no work: it holds nothing but its line break.
    bool IsBlank(int At) const;

private:
    QByteArrayView LineBytes(int At) const;
};

// The lines of an index file as a line list reads them: a last line break ends the last line
// rather than beginning an empty one. A byte-order mark goes before the first line is split, so
// that a quoted first field stays quoted. The file must open (and, with a Stamp, still be the file
// checked: OpenCheckedFile) and hold at most Limit bytes; a larger one is refused before it is read.
TIndexLines ReadIndexFile(const QString& Path, const std::optional<TFileStamp>& Stamp = std::nullopt,
                          qint64 Limit = kLargestIndexFile);
// The endings an index file (or a batch file) is known by.
QStringList IndexFileExtensions();
// "<folder>/<name without extension>.err"
QString IndexErrorPath(const QString& IndexPath);
// A free name for an error file in Folder: "<Stem>.err", or "<Stem>.2.err", "<Stem>.3.err" ... when
// an earlier one is still there.
QString FreeErrorPath(const QString& Folder, const QString& Stem);
// The failed lines of an index file, one a line, replacing an earlier error file whole.
bool WriteIndexErrorFile(const QString& Path, const QStringList& Lines);
// How many of an index or batch file's lines name work: a blank line names none.
int LinesToDo(const TIndexLines& Lines);

// Whether a request failed because the server cannot work now rather than because it refused the
// request: it was never heard from (no status), or it reported its database unavailable. A file of
// lines waits at such a line for the next pass instead of listing it as failed.
bool ServerCannotWork(const QString& StatusText, int StatusCode);

// The name under which the settings store keeps what the service knows of the file at Path (its
// line mark, its pending upload): a hash of the path's bytes in hex. The store compares names
// without regard to case, where "A.pdf" and "a.pdf" are two files; and a device and inode, the
// other way to name a file, change when a share is mounted again or a volume comes back.
QString StoreNameOfPath(const QString& Path);

// The outcomes the list under the tabs shows for a file that was not simply imported.
// "Read; 2 of 5 line(s) failed, listed in <ErrorFile>", or "..., and could not be listed in ..."
QString LinesFailedOutcome(int Failed, int Total, const QString& ErrorFile, bool Listed = true);
// "Set aside as <Target>: <Reason>"
QString SetAsideOutcome(const QString& Target, const QString& Reason);

// The file's last change in UTC, at the two-second steps of the old file-date format the workers
// were built around; 0 for a missing path or a folder. UTC, so that a change of daylight saving
// time never makes a file look older or younger than it is.
TDateTime FileModifiedTime(const QString& Path);
// Now, in UTC, to compare with FileModifiedTime.
TDateTime NowUTC();

// A K1 file name ("Smith_K1_1234.pdf"): IsK1 tells whether the name holds "K1_" (any case), and
// Result is the name with that first "K1_" made "_", cut after the last digit that comes before
// its last character ("Smith__123"); "" when there is none.
void ParseK1Name(const QString& FileName, bool& IsK1, QString& Result);

bool IsDigit(QChar C);

// The folder names of a path relative to a watched folder, as comma text: one leading and one
// trailing separator dropped, then cut at every separator.
QString PathToCommaText(const QString& Path);

// Renames a file without ever replacing another file (a rename over an existing name fails); the
// reason on failure, "" on success.
QString RenameWithoutReplacing(const QString& From, const QString& To);

// Whether a path from the settings or a file holds a null character. The system reads a name only
// up to it, so such a path names another file or folder, and a scan of a folder so named would
// list that folder again at every level below it.
bool HoldsNullCharacter(const QString& Path);
// Whether Path names an existing folder; never one whose name holds a null character.
bool IsFolder(const QString& Path);

// The names of the folders between Folder and the file at FilePath, outermost first (none for a
// file directly in Folder); nothing when the file does not lie below Folder.
std::optional<QStringList> FolderNamesBetween(const QString& Folder, const QString& FilePath);

}  // namespace service
