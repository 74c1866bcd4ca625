#pragma once

#include "MainReplies.h"
#include "SelectedDocuments.h"
#include "SVTKWDecs.h"

#include <QLoggingCategory>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class QAction;
class QToolBar;
class QWidget;
class TMainContext;
class TMainSearch;
class TSVTP;
struct TKWHostedPortal;
struct TKWSearchOptions;
enum class TKWSessionComponent;

Q_DECLARE_LOGGING_CATEGORY(lcPortal)

// A request component of a publishing job: named, and leaving the mouse cursor as it is while it
// waits.
TSVTP* NewPublishingComponent(QObject* Owner, const char* Name);
// A step of a job over several documents, as the transfer window names it: "Postrel Upload #2 / 5".
QString PublishingStepCaption(const QString& Step, int Index, qsizetype Count);

// Where a document of a publishing job waits between its download and its upload:
// "<working folder>/Docs/<Job>/<ID>/<file>"; "" when the file name is not a plain one.
QString PortalWorkingFile(const QString& ID, const QString& FileName, const QString& Job = QStringLiteral("P2P"));

// One document of a publishing job on its way between a server and its working file: the
// request (method, its name in a failure, header lines) on Component, and document Index of the
// job's Count, shown as "<Step> #n / Count" in the transfer window and, where StepInStatus, on
// the active status outputs too.
struct TWorkingFileStep {
    TSVTP& Component;
    TKWMethod Method;
    QString MethodText;
    QStringList Headers;
    QString Job;
    QString ID;
    QString FileName;
    QString Step;
    int Index = 0;
    qsizetype Count = 0;
    bool StepInStatus = false;
};
// Fetches the step's document into its working file. False, after telling the user, when the
// file's folder cannot be made (or its name is not a plain one): nothing is sent then.
bool DownloadWorkingFile(TMainContext& Context, const TWorkingFileStep& Step);
// Sends the step's working file; it goes (to the recycle bin where the preferences say so) once
// the server has it.
void UploadWorkingFile(TMainContext& Context, const TWorkingFileStep& Step);

// False, after telling the user that Component (connected as Kind) has no server and where its
// address comes from: a job checks the components it ends on before it sends anything.
bool SessionAddressIsSet(QWidget* Owner, const TSVTP& Component, TKWSessionComponent Kind);

// A copy of a new revision's file for its portal record, taken before anything may delete the
// file: "<working folder>/Docs/P2P/<UUID>-<Name>", so that two revisions on their way never share
// one copy. SendRevisionToPortal uploads it under Name and deletes it. "" (after logging why) when
// it cannot be made.
QString KeepPortalRevisionCopy(const QString& File, const QString& Name);

// Publishing documents to the web portal and taking them back: on the local portal one request on
// TP; on a remote portal a chain over the four portal request components (records asked for on
// PLTP, documents downloaded on PDLTP, records made and documents uploaded on the portal's PRTP
// and PDRTP, then both servers told which records belong together); the transfer of portal
// documents into the document server across a change of login; the portal login switch and the
// toolbar's three "Recently Published Documents" buttons.
class TPortalPublishing : public QObject {
    Q_OBJECT

public:
    TPortalPublishing(TMainContext& Context, TMainSearch& Search);
    ~TPortalPublishing() override;

    // The four request components, owned by the main window.
    TSVTP* PLTP;
    TSVTP* PDLTP;
    TSVTP* PRTP;
    TSVTP* PDRTP;

    // The running job: record IDs and file names of its documents, what the current step works on,
    // and the remote portal's message.
    QStringList PortalDocIDs;
    QStringList PortalDocNames;
    QStringList TransferList;
    QString PortalMessage;

    // The login hands TP's connection on to the four components.
    void ConnectComponents(const TSVTP& TP, const QString& Owner, const TKWHostedPortal& Hosted, bool DevBuild);

    // File > "Login to Portal" / "Login to DMS", and the toolbar buttons (their days in their data);
    // the window hands them over once.
    void AttachControls(QAction* PortalLogin, QToolBar* Toolbar, const std::array<QAction*, 3>& RecentlyPublished);
    // The buttons' days travel with the search options.
    void ShowRecentlyPublishedDays(const TKWSearchOptions& Options);
    void ReadRecentlyPublishedDays(TKWSearchOptions& Options) const;

    void PUMP2PClick();
    void PUMRemoveFromPortalClick();
    void PUMTransferToDMSClick();
    void MenuFilePortalLoginClick();
    // Kind 0 all published documents, 1 those published by guests, 2 those the user published.
    void RecentlyPublishedDocumentsTBtnMouseUp(int Kind, Qt::MouseButton Button);
    // The login's start action after the documents of a transfer have arrived from the portal.
    void StartTransferToDMS();
    // A new revision of a published document goes to its portal record too.
    void SendRevisionToPortal(const QString& PortalID, const QString& File);

    int RecentlyPublishedKind = 0;

private:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    void StartJob(TSVTP& Component, const TSelectedDocuments& Documents, const QString& ActiveMsg);

    // The replies on TP.
    TMainReplyEnd PublishReply(const TMainReply& Reply);
    TMainReplyEnd RemoveReply(const TMainReply& Reply);
    void ShowPublished(const QStringList& IDs, bool Tell, const QString& Message);

    void PLTPComplete(const QString& Text, const QStringList& Headers, int ID);
    void PDLTPComplete(const QString& Text, const QStringList& Headers, int ID);
    void PRTPComplete(const QString& Text, const QStringList& Headers, int ID);
    void PDRTPComplete(const QString& Text, const QStringList& Headers, int ID);
    void PortalFailure(const QString& StatusText, int StatusCode, int ID);

    // The steps of the chains.
    void Report(TSVTP& Component, const QString& ActiveMsg, bool TransferWindow);
    void Send(TSVTP& Component, TKWMethod Method, const QString& ActiveMsg, const QStringList& Params,
              const QStringList& Headers = {});
    TWorkingFileStep JobStep(TSVTP& Component, TKWMethod Method, const QString& MethodText, QStringList Headers,
                             int Index, const QString& Caption) const;
    bool Download(TSVTP& Component, int Index, const QString& Caption);
    void Upload(TSVTP& Component, TKWMethod Method, int Index, const QString& Caption, const QString& RecordID);
    void CreateRemoteRecords();
    void UploadTransferred(int Index);
    void PublishedOnRemotePortal(const QStringList& Items, const QStringList& Headers);
    void RequestTransferredRecords();
    // Login to Portal or back to the DMS, the results cleared first.
    void SwitchLogin(bool TransferPending);
    bool WorkingFilesArePlain(const TSelectedDocuments& Documents) const;
    // False, after saying so, when the remote portal has no address.
    bool RemotePortalIsSet() const;
    void RecentlyPublishedQuery(int Days);

    TMainContext& Context;
    TMainSearch& Search;
    QAction* portalLogin_ = nullptr;
    std::array<QAction*, 3> recentlyPublished_{};
};
