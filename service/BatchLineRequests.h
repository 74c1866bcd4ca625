#pragma once

#include "ImportMaps.h"
#include "LineMarks.h"
#include "ServiceDecs.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace service {

class TSourceTab;

// What the batch worker tells the request chain of one line besides the map and the fields.
struct TBatchLineOptions {
    // The line is a document's metadata-encoded name: the document is the file itself.
    bool Metadata = false;
    bool SuppressOriginalFN = false;
    // Documents a line names must lie below the watched batch folder; a relative name starts in
    // the batch file's own folder.
    QString BatchFolder;
    QString FileFolder;
    // For the progress text: the line counts from 0.
    int Line = 0;
    int LineCount = 0;
    // What the line made on an earlier run that was broken off before its document was taken: it
    // goes on with them instead of making them again. Made after the upload, only the steps after
    // it are left.
    TLineRecords Made;
    // Keeps what the line has made so far, before the next request that could be broken off; ""
    // when kept, otherwise why the line must stop here. None: nothing is kept.
    std::function<QString(const TLineRecords&)> KeepMade;
};

enum class TBatchLineOutcome {
    Done,
    Failed,
    // Nothing to do: the lookup found no record (or MDT record) for the line.
    Skipped,
    // The server cannot work now: the line is to be tried again later.
    ServerUnavailable,
    // What the line made could not be kept: it goes on later, with them, from where it stopped.
    Held,
};

struct TBatchLineResult {
    TBatchLineOutcome Outcome = TBatchLineOutcome::Done;
    // The map column the line failed at, as its position in RecFields; -1 for none.
    int FailingColumn = -1;
    // Why it failed or was skipped, for the journal.
    QString Reason;
};

// Runs the chain of server requests one batch line asks for on the tab's transport: the column
// lookups, the record or MDT record created, modified or deleted, the document uploaded and
// renamed. The tab's Vars hold the line state (reset by the worker) and receive the replies.
TBatchLineResult RunBatchLine(TSourceTab& Tab, const Hopperly_Map& Map, const QStringList& Fields,
                              const TBatchLineOptions& Options);

// Why a document a line names cannot be uploaded ("" when it can): it must be a readable,
// non-empty file below BatchFolder once links are resolved. Stamp is the file as checked; the
// upload sends only that very file.
QString DocumentRefusal(const QString& Path, const QString& BatchFolder, std::optional<TFileStamp>& Stamp);

}  // namespace service
