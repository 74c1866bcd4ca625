#pragma once

#include "ServiceDecs.h"

#include <QString>
#include <QStringList>

namespace service {

// Where a file of lines (an index or a batch file) goes on: the next line to send and the error
// lines of the lines that failed before it.
struct TLineMark {
    int NextLine = 0;
    QStringList FailedLines;
};

// The marks of the files of lines a tab works, kept in the settings store below the tab's key as
// each line is done, so that a stop, a kill or a server gone away never has a done line sent again.
// A mark belongs to the file as it was stamped (path, size, last change, identity): a file changed
// since starts again from its first line.
class TLineMarks {
public:
    explicit TLineMarks(const QString& TabKey);

    // The kept mark of the file at Path as Stamp shows it; the first line when there is none or
    // the file changed (the stale mark is dropped).
    TLineMark Resume(const QString& Path, const TFileStamp& Stamp) const;
    // The lines before NextLine are done; FailedLine, when not empty, is the error line of the one
    // just done. False, and logged, when the store refused it.
    bool LineDone(const QString& Path, const TFileStamp& Stamp, int NextLine, const QString& FailedLine = {}) const;
    // The file is finished with: deleted, set aside or gone.
    void Forget(const QString& Path) const;

private:
    QString MarkKey(const TFileStamp& Stamp) const;

    QString key_;
};

// Why a file of lines stays at a stop: the lines before Line are done, and the next start goes on
// at Line.
QString StoppedAtLine(int Line);

}  // namespace service
