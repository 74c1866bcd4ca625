#pragma once

#include "MainReplies.h"
#include "SVTKWDecs.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QWidget;
class TMainContext;
class TSVTP;

Q_DECLARE_LOGGING_CATEGORY(lcDocuments)

// Names and places of downloaded documents. A document's file name comes from the server (a
// results cell), so it becomes part of a path only as a plain file name: a name with folder
// parts ("../x", "a/b") or none at all gives no target ("").

// The file name of a results file-name cell: "report.pdf" for "report.pdf <12 KB>".
QString DocumentFileName(const QString& Cell);
// The last extension with its dot: ".pdf" for "a.b.pdf", "" for "a".
QString DocumentExtension(const QString& FileName);
// The client's working folder of documents, "<working folder>/Docs/"; "" when there is none.
QString DocsFolder();
// A view: convention 1 names the file by the record, "Docs/<ID><ext>"; any other keeps its name
// in a folder of the record's own, "Docs/<ID>/<file>".
QString ViewTarget(int Convention, qint64 ID, const QString& FileName);
// An attachment of an e-mail: "Docs/MailTo/<ID><ext>".
QString MailTarget(qint64 ID, const QString& FileName);
// An export of documents: "<Folder>/<file>", or "<Folder>/<name>.<ID><ext>" when that exists.
QString DocsLoopTarget(const QString& Folder, qint64 ID, const QString& FileName);
// An export of all data: "<Folder>/Docs/<ID><ext>".
QString DriveTarget(const QString& Folder, qint64 ID, const QString& FileName);
// Whether a downloaded document goes to its program: not a ".tif" or ".jpg" when the user chose
// the internal viewer.
bool OpenAfterDownload(bool UseInternalViewer, const QString& FileName);
// Tells the user that a document's file name cannot be a file here.
void RefuseFileName(QWidget* Owner, const QString& FileName);
// "<Folder>/<Name>", or, when that file exists, the name with Separator and the record's ID
// before its extension ("a.12.pdf", "a_12.pdf").
QString UnusedTarget(const QString& Folder, const QString& Name, qint64 ID, QChar Separator);

// What every download loop on TP sets before its first download: the method, the transfer
// window "<title> Document Download", the active status outputs with "Idle...", the save-as rules
// (nothing opened, a partial file deleted), no header lines, TP's failures told to Failed and a
// download the user cancelled to Cancelled. It returns TP's settings of before, which GiveTPBack
// restores at the loop's end, failures going back to the reply handler.
TSVUI TakeTPForLoop(TMainContext& Context, TKWMethod Method, const QString& MethodText,
                    std::function<void(int ID)> Failed, std::function<void()> Cancelled);
void GiveTPBack(TMainContext& Context, const TSVUI& Saved);
// A loop on TP that another command ended before its last download.
void TellLoopStopped(QWidget* Owner, int Done, int Total);

// TP set up for the downloads of a loop on it: no header lines, nothing run or mailed when a file
// arrives, a partial file deleted, the transfer window shown and the given status outputs.
void PrepareLoopDownloads(TSVTP& TP, QLabel* StatusLabel, QProgressBar* StatusBar);

// One document a loop fetches, taken from its row when the loop starts.
struct TDownloadItem {
    int ID = 0;
    QString FileName;
    QString Title;
};

// The download loop on the main request component TP: the documents of several rows, one after
// another, for an e-mail ("EMail"), an export of documents ("Docs") or of all data ("Drive"). It
// takes its queue when it starts, so the rows may change meanwhile; each reply (5) starts the
// next download; the loop ends in one place (End), which gives TP's failures back to the reply
// handler and then runs the end step of its mode.
class TDownloadLoop {
public:
    enum class TOutcome { Completed, Failed, Interrupted };

    explicit TDownloadLoop(TMainContext& Context);

    QString DownloadMode;    // the loop's mode; "Drive" is cleared at its end, the others stay
    QString DownloadFolder;  // target folder of "Docs" and "Drive", without a trailing "/"
    int DownloadCounter = 0;

    bool Running() const { return running_; }

    // Another loop that downloads on TP (an archive export). TP carries one loop at a time: a
    // starting loop and a command about to send end every one.
    struct TOtherLoop {
        std::function<bool()> Running;
        std::function<void()> EndForOtherCommand;
    };
    void AddOtherLoop(TOtherLoop Loop);
    // This loop or another on TP.
    bool AnyRunning() const;

    // Starts the loop with the first item of Queue. Total is the number shown after "/" in the
    // progress text. Finished is the end step of an "EMail" loop, and may replace that of the
    // other modes; it receives the number of documents a "Drive" loop could not fetch.
    void Start(const QString& Mode, const QString& Folder, const QList<TDownloadItem>& Queue, int Total,
               std::function<void(int Failures)> Finished = {});
    // A command about to send on TP: a running loop (this or another) ends, and the user is told.
    void EndForOtherCommand();

    // The branch of the main reply handler for 5.
    TMainReplyEnd DocumentArrived(const TMainReply& Reply);
    // A download failed; the reply handler has warned unless the loop saves to a drive.
    void DocumentFailed(int ID);

private:
    void FetchNextOrEnd();
    bool Fetch(const TDownloadItem& Item);
    QString TargetOf(const TDownloadItem& Item) const;
    void End(TOutcome Outcome);
    void RunEndStep();
    void EndOtherLoops();

    TMainContext& Context;
    bool running_ = false;
    QList<TDownloadItem> queue_;
    int total_ = 0;
    int failures_ = 0;
    int currentID_ = 0;
    std::function<void(int)> finished_;
    TSVUI savedUI_;
    QList<TOtherLoop> others_;
};

// View Document, the per-document request components DocTP and the download loop.
class TDocumentRetrieval {
public:
    explicit TDocumentRetrieval(TMainContext& Context);

    // The popup's "&View Document": the focused record's document into the working folder,
    // opened in its program when it has arrived.
    void PUMViewDocumentClick();

    // A request component of its own for one command's downloads, talking to the server of TP,
    // with DocTPComplete, DocTPFailure and the cancel wired; owned by the window and gone after
    // its last step. The latest one is DocTP.
    TSVTP& NewDocTP(int ID, const QString& Caption);
    QPointer<TSVTP> DocTP;

    // The step after a DocTP download of Method; true when it started the next download on the
    // same component.
    using TDocStep = std::function<bool(TSVTP& Component, const QStringList& ResponseHeaders)>;
    void RegisterDocStep(TKWMethod Method, TDocStep Step);

    void DocTPComplete(TSVTP& Component, const QStringList& ResponseHeaders);
    void DocTPFailure(TSVTP& Component, const QString& StatusText, int StatusCode, int ID);
    // The component has done its last step (or will send nothing): it goes.
    void EndDocTP(TSVTP& Component);

    // The row the document commands act on: the popup's command row, else the focused row.
    QModelIndex FocusedRow() const;
    // The next-row rule of a loop over the rows: from First (included) down to the last shown
    // row, the rows with a document that are no container and, while records are checked, are
    // checked. Without a checked record only First is taken, except in a "Drive" loop.
    QList<TDownloadItem> LoopQueue(const QString& Mode, const QModelIndex& First) const;
    // The number after "/" in a loop's progress text.
    int LoopTotal(const QString& Mode) const;
    TDownloadItem ItemOf(const QModelIndex& Row) const;

    TDownloadLoop Loop;

private:
    bool ConfirmView(const QModelIndex& Row);

    TMainContext& Context;
    QHash<int, TDocStep> steps_;
};
