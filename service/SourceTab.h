#pragma once

#include "EntryStore.h"
#include "ImportMaps.h"
#include "PendingUploads.h"
#include "ServiceDecs.h"
#include "SVEntryForm.h"
#include "SVTKWDecs.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TSVTP;

namespace service {

class TSourceTab;
struct TPassedOver;

// What a source tab needs of the service window, so that a tab runs and is tested without it.
class TServiceContext {
public:
    virtual ~TServiceContext() = default;

    // "Software\Tolvaine\<application title>"
    virtual QString SettingsKey() const = 0;
    virtual int PollInterval() const = 0;
    // The program is stopping: a worker finishes its file and takes no more.
    virtual bool StopRequested() const = 0;
    virtual QString LoginUserName() const = 0;
    virtual QString LoginPassword() const = 0;
    virtual QString DTIDByName(const QString& Text) const = 0;
    virtual void SetBusyIcon(bool Busy) = 0;
    // The folder picker; "" when it was cancelled.
    virtual QString ChooseFolder(const QString& Current) = 0;

    // Field services of the sources that fill record and master-document-type fields.
    // The format of a master-document-type field; -1 when unknown.
    virtual int MDTUDFFormatByID(int ID) const = 0;
    // Appends the field block of Value normalised by its field's format; false when refused.
    virtual bool AddUDFValue(QStringList& List, int ID, const QString& Value) const = 0;
    // The name of the field AddUDFValue judges a value of field ID by; "" when there is none.
    virtual QString FieldNameByID(int ID) const = 0;

    // The batch source's maps, the field names its lines give and the map wizard.
    virtual const Hopperly_Maps& BatchMapTable() const = 0;
    // 0 when no record (master-document-type) field has that name.
    virtual int UDFIDByName(const QString& Name) const = 0;
    virtual int MDTUDFIDByName(const QString& Name) const = 0;
    virtual void ShowMapWizard() = 0;

    // The Upload source's document types and session.
    virtual QString DTNameByID(const QString& ID) const = 0;
    // The names of the document types the user checks in the document-type list; none when cancelled.
    virtual std::optional<QStringList> ChooseDocumentTypes() = 0;
    // The session's document-status restriction; "" when there is none.
    virtual QString SessionDocStatusRestriction() const = 0;

    // The Ultra 2 source's field map (map 1 of the Ultra 2 maps) and its wizard.
    virtual Hopperly_Map Ultra2FieldMap() const = 0;
    virtual void ShowUltra2FieldFrm() = 0;

    // What became of a file a tab worked: imported, or left in place and why.
    virtual void FileDone(const QString& TabCaption, const QString& Path, const QString& Outcome) = 0;

    // Where the tabs keep what they know of their files for as long as they work them.
    virtual TEntryStore& EntryStore() = 0;
};

// What one source adds to the tab frame: its controls, its readiness, its settings rows, the
// replies it keeps and its way of turning one file into a record.
class TSource {
public:
    virtual ~TSource() = default;

    virtual void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) { (void)Tab, (void)Layout; }
    virtual void ShowControls(TSourceTab& Tab, bool Show) { (void)Tab, (void)Show; }
    // File/Login's reset of the source's options to their design state.
    virtual void ResetControls(TSourceTab& Tab) { (void)Tab; }
    // The worker begins a call on a queue of Total files.
    virtual void QueueStarted(TSourceTab& Tab, qsizetype Total) { (void)Tab, (void)Total; }
    // Whether a queued file is the document the source uploads: one that cannot go (empty,
    // unreadable) is then left in place before any request. A file the source reads instead (an
    // index or batch file) is the source's to handle, an empty one included.
    virtual bool UploadsQueuedFiles() const { return true; }
    // Beyond the folder existing.
    virtual bool Ready(const TSourceTab& Tab) const = 0;
    // A source may hold a queued file longer than the frame does (a retry waits a poll interval).
    virtual bool Waits(const TSourceTab& Tab, const QString& Path) const { (void)Tab, (void)Path; return false; }
    virtual void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
    {
        (void)Tab, (void)Method, (void)Reply;
    }
    // The reply's header lines, for a source that keeps one of them; after StoreReply.
    virtual void StoreReplyHeaders(TSourceTab& Tab, TKWMethod Method, const QStringList& Headers)
    {
        (void)Tab, (void)Method, (void)Headers;
    }
    // After the frame has marked the request failed, kept its text in ErrorText and noted in
    // ServerUnavailable whether the server could not work on it at all.
    virtual void StoreFailure(TSourceTab& Tab, const QString& StatusText, int StatusCode)
    {
        (void)Tab, (void)StatusText, (void)StatusCode;
    }
    // Whether the scan queues every file rather than the description's extensions.
    virtual bool ScansEveryFile(const TSourceTab& Tab) const { (void)Tab; return false; }
    // The settings rows the saver writes and the loader reads back, after the folder.
    virtual void LoadSettings(TSourceTab& Tab) { (void)Tab; }
    virtual void SaveSettings(TSourceTab& Tab) { (void)Tab; }
    // Works the file in the tab's FilePath; the reason it was left in place, or "" when imported.
    virtual QString ProcessFile(TSourceTab& Tab) = 0;
};

// Where a source's final steps differ from the common ones.
struct TFinalSteps {
    bool DocFollows = true;            // the "DocFollows" line with the record
    QStringList UploadHeaders;         // after "ID: <record>"
    QStringList LeadingUploadHeaders;  // before it
    QString UploadName;                // the name the server receives; "": the file's own
    bool AsRevision = false;           // the document goes up as a revision, also of a record just made
    bool StatusNamesFile = false;      // the status names the file without its folder
    QStringList RecordHeaders = {};    // with the record, after "DefaultValues" (and "DocFollows")
};

// One source as the window lists it.
struct TSourceDescription {
    QString Prefix;   // of the controls' names: "File" gives FileDirLE, FileMonitorBtn ...
    QString Caption;  // of the tab sheet, "&" before its accelerator and "&&" for an "&" shown
    QString Purpose;  // one line at the tab's top saying what it imports
    QString SubKey;   // of its settings below the title's key; "" for the root key
    QStringList Include;  // extensions queued; empty: every file
    bool ExcludeIgnored = false;  // from the barcode source on, ".Ignored" files are left out
    std::function<std::unique_ptr<TSource>()> MakeSource;

    // The caption as the tab shows it: without the accelerator's mark, "&&" as "&".
    QString ShownCaption() const;
};

// A request component as the window and every tab set one up: the server's default ports, no
// transfer window, the status in the given label and bar, the product as user agent until login,
// a server reporting its database unavailable asked again, and no box nor wait for a person
// (Unattended), whoever runs the program.
TSVTP* NewServiceTP(QObject* Owner, const QString& Name, QLabel* StatusLabel, QProgressBar* PB);

// The eighteen sources in page order.
QList<TSourceDescription> SourceDescriptions();

// A source's tab sheet: the folder, the Start/Stop button, the status panel, the request
// component, the worker state and the worker that turns each queued file into a record.
class TSourceTab : public QWidget {
    Q_OBJECT

public:
    TSourceTab(TServiceContext& Context, TSourceDescription Description, QWidget* Parent = nullptr);
    ~TSourceTab() override;

    const TSourceDescription& Description() const { return description_; }
    TServiceContext& Context() const { return context_; }
    QString SettingsKey() const;

    Hopperly_Vars Vars;
    TSVTP* TP = nullptr;
    QLineEdit* DirLE = nullptr;
    QToolButton* DirBtn = nullptr;
    // The folder's row and the captioned rows a source adds under it, their fields lined up.
    QFormLayout* FolderRows = nullptr;
    QPushButton* MonitorBtn = nullptr;
    QWidget* StatusPanel = nullptr;
    QLabel* StatusLbl = nullptr;
    QProgressBar* StatusPB = nullptr;
    // The settings loader ran for this tab since the last login reset; the saver skips it before.
    bool Loaded = false;

    bool Started() const;
    // The folder edit, its label and its button.
    void ShowFolder();
    // The poller's scan of the watched folder into the queue, and the stamp of each new entry.
    void ScanWatchedFolder(const QStringList& Exclude);
    // File/Login's reset: caption "Start", hidden folder, controls and button; not loaded.
    void Reset();
    // The loader's steps for this tab: the folder (dropped when missing), the source's rows, then
    // Start when the tab is ready.
    void LoadSettings();
    void SaveSettings();

    // Handlers.
    void DirBtnClick();
    void DirLEChange();
    void MonitorBtnClick();
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);

    // The worker: drains the queue, one file at a time.
    void ProcessQueue();
    // The program is stopping: while a request is in flight, the journal names it, its file and
    // the time Left until the stop's deadline breaks it off.
    void ReportHoldingTheStop(std::chrono::seconds Left) const;
    // The stop's deadline, Deadline after the stop, has come: a request in flight is broken off,
    // its file left as it is for the next start, and no request of this tab starts any more. A
    // request whose answer has arrived, its event not run yet, ends as that answer says.
    void BreakOffAtTheStopDeadline(std::chrono::milliseconds Deadline);
    // A request of the tab ended as broken off by the stop, or was not started for it.
    bool AbortedForStop() const { return abortedForStop_; }

    // The per-file slots as a file starts: the login form's user and password, no master record
    // ("-1"), no record, type or security object, Path as FilePath, its stamp as it is checked
    // below the watched folder and the record an earlier try made for it. The batch source starts
    // each line so.
    TFileCheck StartFile(const QString& Path);
    // The requests from here on go as Vars' UserName and Password; until a source calls it for a
    // file, they go as the login the session copied in, or as the user it was called for last.
    void UseVarsLogin();
    // A request awaited in place; false when it failed.
    bool SyncRequest(TKWMethod Method, const QString& MethodText, const QString& Status,
                     const QStringList& PostParams, const QStringList& HeaderLines = {});
    // The common final steps: the record from the entry list and the field blocks (AddUDFValue's),
    // then the file as its document. The record made is kept (below "Pending Uploads") until the
    // upload is accepted, so the next try (after a restart too) only uploads. The reason the file
    // stays, or "".
    QString CreateRecordAndUpload(const TRecordEntryList& Entry, const QStringList& FieldBlocks,
                                  const TFinalSteps& Steps = {});
    // Whether the record in RecordID, made for the file in FilePath by an earlier try, holds the
    // file already (request 91). When it does, the file goes as after an accepted upload.
    struct TKeptRecordCheck {
        bool Upload = false;  // it holds no document: the file goes up
        QString Reason;       // why the file stays; "" with no upload: it was taken before
    };
    TKeptRecordCheck CheckKeptRecord();
    // The file in FilePath as a new revision of the record in RecordID; the reason it stays, or "".
    QString UploadRevision();
    // The file in FilePath as a document (or, AsRevision, a revision) of the record in RecordID,
    // found rather than made.
    QString UploadToRecord(const TFinalSteps& Steps);
    // The file in FilePath uploaded by Method (a document, a revision or a replacement) to the record in
    // RecordID, with Status shown meanwhile ("": the common text); the reason it stays, or "". A file
    // the server took that could not be deleted is kept as taken into that record, and said once.
    QString UploadDocument(TKWMethod Method, const TFinalSteps& Steps, const QString& Status = {});
    // The record the server took Path into, when its delete failed and it is still that very file
    // (checked as Stamp, and as what tells it from another since); "" for any other file. Such a
    // file is never sent again.
    QString UploadedRecord(const QString& Path, const std::optional<TFileStamp>& Stamp);
    // Keeps the file in FilePath, as checked, as made into RecordID, or as taken into it.
    void KeepPendingUpload(bool Uploaded);

private:
    void ShowSourceControls(bool Show);
    void UpdateMonitorBtn();
    bool FolderExists() const;
    QString FolderOfTab() const;
    void ReportAbandoned(const QString& Path, const QString& Reason);
    // Lists Outcome for Path and logs "<Prefix> <Journal>", unless Outcome is what was said last.
    void SayOnce(const QString& Path, const QString& Outcome, const QString& Journal);
    // Says each name the scan cannot take, once while it stays; Whole: the scan listed every name.
    void ReportPassedOver(const QList<TPassedOver>& Found, bool Whole);
    bool TakeHead(const QString& Head);
    // What became of a file the worker took.
    struct TTaken {
        enum class TKind {
            Done,   // imported, or otherwise finished with: Vars.Outcome says how when not plainly
            Stays,  // the server holds it and it could not be deleted; said already
            Left,   // left in place for Reason
        };
        TKind Kind = TKind::Done;
        QString Reason;
    };
    // Starts Path and has the source work it.
    TTaken TakeFile(const QString& Path);
    // Whether the file in FilePath is, right now, the very file kept as made into or taken into Record.
    bool IsKeptFile(const QString& Record);
    // After the server took the file in FilePath: whether it stays, its delete having failed for
    // DeleteFailure while it is still that very file; it is then kept as taken into RecordID.
    bool StaysAsTaken(const QString& DeleteFailure);
    // The only step left for a file the server took into Record before: its delete.
    TTaken DeleteUploadedAgain(const QString& Record);
    void ForgetFilesLongAway();
    void ReportStay(const QString& Path, const QString& Record, const QString& Failure);
    // Starts a request set up on TP and waits for its reply; false when it failed.
    bool Await(const std::function<void()>& Start);
    // The request ends as one the server could not take: the file stays, a batch file goes on at
    // its line, nothing is set aside or listed as failed.
    void EndAsStopped();
    // The request in flight as the journal names it: its status text and the file the worker took.
    QString RequestInFlight() const;
    void WaitForReply();
    void EndWait();

    QLabel* dirLabel_ = nullptr;
    QEventLoop* waitLoop_ = nullptr;
    QString replyText_;  // of the last request that succeeded
    // The queued file the worker works now: a batch or index file while its lines run.
    QString fileAtWork_;
    bool stopDeadlinePassed_ = false;
    bool abortedForStop_ = false;
    // The queued file at work was kept as taken into a record and stays.
    bool fileAtWorkStays_ = false;
    // What was kept of the file StartFile started, as it found it.
    std::optional<TPendingUpload> keptEntry_;
    TServiceContext& context_;
    TSourceDescription description_;
    std::unique_ptr<TSource> source_;
    TPendingUploads pendingUploads_;
    // When the entries of files away were last looked at.
    std::chrono::steady_clock::time_point lastAwayCheck_{};
};

}  // namespace service
