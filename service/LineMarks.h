#pragma once

#include "EntryStore.h"
#include "ServiceDecs.h"
#include "ServiceUtils.h"

#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace service {

// The records the line at work made, and whether its document went up: a line broken off after
// them goes on with them instead of making them again.
struct TLineRecords {
    QString MasterRecord;  // "" when the line made none
    QString Record;        // "" when the line made none
    // The line's document went up into Record: all that is left of the line is what follows the
    // upload, since its document is gone from the folder.
    bool Uploaded = false;

    bool operator==(const TLineRecords&) const = default;
};

// Where a file of lines (an index or a batch file) goes on.
struct TLineMark {
    int NextLine = 0;
    // The error lines of the lines that failed before NextLine.
    QStringList FailedLines;
    // How many of FailedLines are listed in ErrorFiles already; those after are not yet.
    int ListedLines = 0;
    // What the line at NextLine made before it was broken off.
    TLineRecords Records;
    // The error files written for the file's failed lines, oldest first: each lists the failed
    // lines not listed before it. Lines appended to a file whose lines were all done list their
    // failures in a further one.
    QStringList ErrorFiles;
};

// A file of lines as a tab read it, with the hash of its bytes from their start carried on as its
// lines are done: the lines of a file cost one pass over its bytes, and a file kept for a later
// pass, unchanged, costs none.
class TLinesFile {
public:
    TLinesFile(const QString& Path, const std::optional<TFileStamp>& Stamp, TIndexLines Index);

    const QString& Path() const { return path_; }
    // The file as it was checked before it was read.
    const std::optional<TFileStamp>& Stamp() const { return stamp_; }
    const TIndexLines& Lines() const { return lines_; }
    // The hash of the bytes before Offset; "" for no offset (-1).
    QString HashBefore(qint64 Offset);

private:
    QString path_;
    std::optional<TFileStamp> stamp_;
    TIndexLines lines_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    qint64 hashedTo_ = 0;
    // The hashes given last, by their offsets: a later pass asks again for the one its mark was
    // kept at, and a line's records were kept with the one after that line.
    QList<std::pair<qint64, QString>> recent_;
};

// The mark of one file of lines a tab works, kept in the settings store below the tab's key as
// each line is done, so that a stop, a kill or a server gone away never has a done line sent again.
//
// A mark belongs to the file's path and holds how far the file is done as a byte offset with a
// hash of the bytes before it: the file goes on while those bytes are the same (lines appended to
// it follow), and starts again from its first line when they are not, whatever its size, last
// change, device or inode say. A mark the store would not keep is held in memory for as long as the
// service runs, and no further line of the file is sent until the store keeps it: after a restart
// the file goes on at the last mark the store kept, so at most the line done when the store began
// refusing is sent again.
class TLineMarks {
public:
    // The marks of File below the tab's settings key, in Store.
    TLineMarks(TEntryStore& Store, const QString& TabKey, TLinesFile& File);

    // The file's lines.
    const TIndexLines& Lines() const { return file_.Lines(); }
    // The kept mark while the file is still the one it was kept for; the first line otherwise,
    // the mark dropped and the journal told why. Held is set when the file may not go on yet.
    TLineMark Resume();
    // Why no line of the file may be sent now (a mark the store has not kept yet); "" when they may.
    QString Held() const { return held_; }
    // The lines before NextLine are done; FailedLine, when not empty, is the error line of the one
    // just done. "" when the mark is kept; otherwise why the file stops here (said once).
    QString LineDone(int NextLine, const QString& FailedLine = {});
    // The line at Line made Records and its document is about to go up, or went up. "" when kept;
    // otherwise why the line must not go on.
    QString KeepRecords(int Line, const TLineRecords& Records);
    // Every line is done and the failed ones not listed before are listed in ErrorFile: a later
    // pass only removes the file, unless lines were appended to it. "" when kept; otherwise why
    // the file stops here.
    QString ErrorFileWritten(const QString& ErrorFile);
    // The file is finished with: deleted or set aside.
    void Forget();
    // A mark stays while its file is away for a while (a share that dropped), and goes once the
    // file has been away for kForgetAfter.
    static constexpr std::chrono::hours kForgetAfter{24 * 30};
    static void ForgetLongAway(TEntryStore& Store, const QString& TabKey, std::chrono::system_clock::time_point Now);

private:
    // The mark as the store (or, while the store refuses it, the memory) holds it.
    struct TStored {
        qint64 Offset = 0;
        QString Hash;
        int NextLine = 0;
        // Each failed line's error line by its line.
        QList<std::pair<int, QString>> Failed;
        // The records the line RecordsLine made, and the hash of the bytes up to its end.
        int RecordsLine = -1;
        TLineRecords Records;
        QString RecordsHash;
        int Listed = 0;
        QStringList ErrorFiles;
    };
    // The mark as Entry, its values in the store, holds it.
    TStored Read(const TEntryStore::TValues& Entry) const;
    QString Check(const TStored& Mark);
    void Drop(const QString& Reason);
    // Writes stored_; "" when the store kept it, otherwise why the file must stop (the entry store
    // holds it meanwhile).
    QString Keep();
    // The values of stored_ but its failed lines, the line just done's excepted.
    TEntryStore::TValues LineValues() const;
    // Where line NextLine begins; -1 past the last line.
    qint64 OffsetOf(int NextLine) const;

    TEntryStore& store_;
    QString key_;
    QString path_;
    TLinesFile& file_;
    TStored stored_;
    QString held_;
    // The values the store holds of the mark, as this object read or wrote them; none when it does
    // not know them. A line done then writes only the values it changed, in one transaction: the
    // service is the only writer of its marks (one instance a title), so nothing else changes them
    // meanwhile.
    std::optional<TEntryStore::TValues> kept_;
};

// Why a file of lines stays at a stop: the lines before Line are done, and the next start goes on
// at Line.
QString StoppedAtLine(int Line);
// Why a file of lines stays when the server could not work on line Line: the next pass goes on there.
QString ServerUnavailableAtLine(int Line);

}  // namespace service
