/*
 * Publishes documents to the portal, removes them, transfers them to the DMS and searches for
 * recently published ones. With a remote portal, publishing is a chain of requests over four
 * components, in which each completion handler looks at its component's Server.Method to learn
 * which step ended and starts the next. PLTP and PRTP carry the record requests, PDLTP and PDRTP
 * the files. PortalDocIDs, PortalDocNames and TransferList are shared by the whole chain and
 * matched by index, so one job at a time can use them. A failure ends the chain where it stands.
 */
#include "PortalPublishing.h"

#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "PreferencesFrm.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"
#include "SelectedDocuments.h"
#include "SearchOptions.h"
#include "SearchQuery.h"
#include "SessionReply.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVEntryForm.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>

Q_LOGGING_CATEGORY(lcPortal, "stavlin.portal")

namespace {

using platform::DialogIcon;
using platform::Dialogs;

void Warn(QWidget* Owner, const QString& Text)
{
    Dialogs::tell(DialogIcon::Warning, Text, Owner);
}

// Indexed by the zero-based kind; the order matches the day arrays below and the buttons given to
// AttachControls.
const char* const kRecentlyPublishedTitles[] = {"Recently Published Docs", "Recently Published Docs by Guest",
                                                "Recently Published Docs by Me"};

}  // namespace

// The component is created with Owner as its parent. The destructor of TPortalPublishing silences
// the four components but does not delete them.
TSVTP* NewPublishingComponent(QObject* Owner, const char* Name)
{
    auto* component = new TSVTP(Owner);
    component->setObjectName(QLatin1String(Name));
    component->UI.Hourglass = false;
    return component;
}

// Index counts from 0 and the caption from 1: step "Upload" with index 0 of 3 reads "Upload #1 /
// 3".
QString PublishingStepCaption(const QString& Step, int Index, qsizetype Count)
{
    return Step + QStringLiteral(" #") + QString::number(Index + 1) + QStringLiteral(" / ") + QString::number(Count);
}

// Builds the one path that a document's download and its later upload both use, for example
// "<docs>P2P/512/a.pdf" for job "P2P" and ID "512". The folder per record keeps documents of the
// same name apart. An empty result means refused, and callers must test for it.
QString PortalWorkingFile(const QString& ID, const QString& FileName, const QString& Job)
{
    const QString docs = DocsFolder();
    const QString name = PlainFileName(FileName);
    bool isNumber = false;
    ID.toLongLong(&isNumber);
    // A name that would have to be changed is refused rather than altered, and the ID must be a
    // number because it becomes a folder name; neither can then add path parts of its own.
    if (docs.isEmpty() || name.isEmpty() || name != FileName || !isNumber)
        return {};
    return docs + Job + u'/' + ID + u'/' + name;
}

bool SessionAddressIsSet(QWidget* Owner, const TSVTP& Component, TKWSessionComponent Kind)
{
    // The returned text is itself the message for the user; an empty one means the address is
    // there.
    const QString missing = MissingSessionAddress(Component, Kind);
    if (!missing.isEmpty())
        Warn(Owner, missing);
    return missing.isEmpty();
}

namespace {

// Sets up what downloads and uploads have in common. The caller adds the file and the parameters
// and then starts the request.
void StartWorkingFileStep(TMainContext& Context, const TWorkingFileStep& Step)
{
    TSVTP& component = Step.Component;
    const QString caption = PublishingStepCaption(Step.Step, Step.Index, Step.Count);
    ReportOn(component, Context.ActiveStatusLabel(), Context.ActiveStatusBar(),
             Step.StepInStatus ? caption : QString());
    component.UI.Display = true;
    component.UI.Caption = caption;
    // This is the document's position in the job, not its record ID. The completion handlers get
    // it back and add 1 to find the next document.
    component.ID = Step.Index;
    component.Server.Method = Step.Method;
    component.Server.MethodText = Step.MethodText;
    component.Server.RequestHeaders = Step.Headers;
}

}  // namespace

// The target and its folder are settled before the component is touched, so on false no request
// was started and the user has been told why. As no completion follows, a chain stops there.
bool DownloadWorkingFile(TMainContext& Context, const TWorkingFileStep& Step)
{
    const QString target = PortalWorkingFile(Step.ID, Step.FileName, Step.Job);
    // MakeFolder answers with the reason of a failure, so an empty text is success; it is not
    // asked when there is no target.
    const QString reason = target.isEmpty() ? QString() : MakeFolder(QFileInfo(target).absolutePath());
    if (target.isEmpty() || !reason.isEmpty()) {
        const QString text = QStringLiteral("The working folder of document '%1' could not be made").arg(Step.FileName);
        Warn(Context.Owner(), reason.isEmpty() ? text + QStringLiteral(".") : QStringLiteral("%1: %2.").arg(text, reason));
        return false;
    }
    StartWorkingFileStep(Context, Step);
    TSVTP& component = Step.Component;
    // Reset as a whole, so that no save setting of an earlier download on this component carries
    // over.
    component.SaveAs = {};
    component.SaveAs.Filename = target;
    component.PostParams = {Step.ID};
    component.GetFile();
    return true;
}

// The file is found by building its path again from ID, name and job, so these must be the same
// values the download was given.
void UploadWorkingFile(TMainContext& Context, const TWorkingFileStep& Step)
{
    StartWorkingFileStep(Context, Step);
    TSVTP& component = Step.Component;
    component.PostParams.clear();
    // The working file is a temporary copy and goes after the upload; whether it goes to the
    // recycle bin follows the user's preference, read anew for each upload.
    component.DeleteAfterUpload = true;
    component.DeleteFilename.clear();
    component.SendToRecycleBin = Context.Preferences().SendToRecycleBin;
    component.PostFile(PortalWorkingFile(Step.ID, Step.FileName, Step.Job));
}

// Gives the portal upload a copy of its own, which SendRevisionToPortal later removes. The result
// is the copy's path, or an empty text after a logged failure; the user is not told here.
QString KeepPortalRevisionCopy(const QString& File, const QString& Name)
{
    const QString docs = DocsFolder();
    const QString folder = docs + QStringLiteral("P2P");
    // mkpath also succeeds when the folder is already there, so only a real failure ends here.
    if (docs.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcPortal) << "No folder for the portal's copy of a revision:" << folder;
        return {};
    }
    // The UUID makes the name unique, which matters because QFile::copy does not overwrite and
    // fails on an existing target. Its 36 characters and the hyphen form the prefix of 37 that
    // SendRevisionToPortal cuts off again.
    const QString copy =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u'-' + QFileInfo(Name).fileName());
    if (!QFile::copy(File, copy)) {
        qCWarning(lcPortal) << "The revision's file could not be copied for the portal:" << File;
        return {};
    }
    return copy;
}

TPortalPublishing::TPortalPublishing(TMainContext& Context, TMainSearch& Search)
    : PLTP(NewPublishingComponent(Context.Owner(), "PLTP"))
    , PDLTP(NewPublishingComponent(Context.Owner(), "PDLTP"))
    , PRTP(NewPublishingComponent(Context.Owner(), "PRTP"))
    , PDRTP(NewPublishingComponent(Context.Owner(), "PDRTP"))
    , Context(Context)
    , Search(Search)
{
    // Turns a member function into the callback form the components expect, so that the four
    // assignments below differ in the handler alone.
    const auto complete = [this](void (TPortalPublishing::*Handler)(const QString&, const QStringList&, int)) {
        return [this, Handler](const QString& Text, const QStringList& Headers, int ID) {
            (this->*Handler)(Text, Headers, ID);
        };
    };
    PLTP->OnComplete = complete(&TPortalPublishing::PLTPComplete);
    PDLTP->OnComplete = complete(&TPortalPublishing::PDLTPComplete);
    PRTP->OnComplete = complete(&TPortalPublishing::PRTPComplete);
    PDRTP->OnComplete = complete(&TPortalPublishing::PDRTPComplete);
    // The four components share one failure handler, as a failure at any step ends the chain in
    // the same way.
    for (TSVTP* component : {PLTP, PDLTP, PRTP, PDRTP})
        component->OnFailure = [this](const QString& Text, int Code, int ID) { PortalFailure(Text, Code, ID); };

    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMP2P"), [this] { PUMP2PClick(); });
    routes.Route(QStringLiteral("PUMRemoveFromPortal"), [this] { PUMRemoveFromPortalClick(); });
    routes.Route(QStringLiteral("PUMTransferToDMS"), [this] { PUMTransferToDMSClick(); });

    Context.RegisterReply(TKWMethod::MethodPublishToPortal, [this](const TMainReply& Reply) { return PublishReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodRemoveFromPortal, [this](const TMainReply& Reply) { return RemoveReply(Reply); });
    // The member is reached through this->Context, because the plain name would mean the
    // constructor's parameter, which the lambda does not capture.
    Context.RegisterReply(TKWMethod::MethodP2WLocal, [this](const TMainReply&) {
        Dialogs::tell(DialogIcon::Information, QStringLiteral("Web publishing successfully completed"), this->Context.Owner());
        return TMainReplyEnd::SharedEnd;
    });
}

TPortalPublishing::~TPortalPublishing()
{
    // A reply arriving while the window goes finds no handler.
    for (TSVTP* component : {PLTP, PDLTP, PRTP, PDRTP}) {
        component->Abort();
        component->OnComplete = {};
        component->OnFailure = {};
    }
}

// Gives the four components the connection of the logged-in session, each adapted to its kind.
// PLTP and PDLTP serve the DMS side, PRTP and PDRTP the remote portal, whose address
// RemotePortalIsSet checks before a job starts.
void TPortalPublishing::ConnectComponents(const TSVTP& TP, const QString& Owner, const TKWHostedPortal& Hosted,
                                          bool DevBuild)
{
    using Kinds = TKWSessionComponent;
    CopySessionConnection(TP, *PLTP, Kinds::PLTP, Owner, Hosted, DevBuild);
    CopySessionConnection(TP, *PDLTP, Kinds::PDLTP, Owner, Hosted, DevBuild);
    CopySessionConnection(TP, *PRTP, Kinds::PRTP, Owner, Hosted, DevBuild);
    CopySessionConnection(TP, *PDRTP, Kinds::PDRTP, Owner, Hosted, DevBuild);
    // The portal's own server reads the portal headers on every request.
    PRTP->Portal = true;
    PDRTP->Portal = true;
}

void TPortalPublishing::AttachControls(QAction* PortalLogin, QToolBar* Toolbar,
                                       const std::array<QAction*, 3>& RecentlyPublished)
{
    portalLogin_ = PortalLogin;
    QObject::connect(PortalLogin, &QAction::triggered, this, [this] { MenuFilePortalLoginClick(); });
    recentlyPublished_ = RecentlyPublished;
    for (int kind = 0; kind < 3; ++kind) {
        QAction* button = RecentlyPublished[kind];
        // The action's data is where the number of days lives: the search, the prompt and the
        // saved options read it from there. 7 stands until ShowRecentlyPublishedDays brings the
        // user's own value.
        button->setData(7);
        // Captions count the kinds from 1, the arrays here from 0.
        const QString caption = RecentlyPublishedCaption(kind + 1, 7);
        button->setText(caption);
        button->setToolTip(caption);
        // Either mouse button runs it; the right one asks for the days first.
        if (QWidget* widget = Toolbar->widgetForAction(button))
            widget->installEventFilter(this);
    }
}

bool TPortalPublishing::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QToolButton*>(Watched);
    // The cast is valid because the type check above lets only mouse releases through.
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    for (int kind = 0; kind < 3; ++kind) {
        // A release outside the button is left alone, so the user can still back out by dragging
        // off before letting go.
        if (widget && widget->defaultAction() == recentlyPublished_[kind]
            && widget->rect().contains(mouse->position().toPoint())) {
            RecentlyPublishedDocumentsTBtnMouseUp(kind, mouse->button());
            // Returning true keeps the release from the button itself, which would otherwise stay
            // drawn as pressed.
            widget->setDown(false);
            return true;
        }
    }
    return false;
}

void TPortalPublishing::ShowRecentlyPublishedDays(const TKWSearchOptions& Options)
{
    // The same order as in ReadRecentlyPublishedDays, which writes the values back; changing one
    // array without the other would swap the settings.
    const int days[] = {Options.RecentlyPublishedDays, Options.RecentlyPublishedByGuestDays,
                        Options.RecentlyPublishedByMeDays};
    for (int kind = 0; kind < 3; ++kind) {
        if (QAction* button = recentlyPublished_[kind]) {
            button->setData(days[kind]);
            button->setText(RecentlyPublishedCaption(kind + 1, days[kind]));
            button->setToolTip(button->text());
        }
    }
}

void TPortalPublishing::ReadRecentlyPublishedDays(TKWSearchOptions& Options) const
{
    int* days[] = {&Options.RecentlyPublishedDays, &Options.RecentlyPublishedByGuestDays,
                   &Options.RecentlyPublishedByMeDays};
    for (int kind = 0; kind < 3; ++kind) {
        // Without an attached button the option keeps the value the caller passed in.
        if (const QAction* button = recentlyPublished_[kind])
            *days[kind] = button->data().toInt();
    }
}

// --- Choosing and asking -------------------------------------------------------------------------

// Every working file is a plain name in its record's folder before anything is fetched.
bool TPortalPublishing::WorkingFilesArePlain(const TSelectedDocuments& Documents) const
{
    // The whole selection is checked first, so an unusable name in the last document stops the job
    // before the earlier ones are downloaded.
    for (int index = 0; index < Documents.Count(); ++index) {
        if (PortalWorkingFile(Documents.IDs[index], Documents.Names[index]).isEmpty()) {
            RefuseFileName(Context.Owner(), Documents.Names[index]);
            return false;
        }
    }
    return true;
}

// The remote portal's two components share its server (PDRTP uploads there unless the hosted
// upload server is named), so one check covers both.
bool TPortalPublishing::RemotePortalIsSet() const
{
    return SessionAddressIsSet(Context.Owner(), *PRTP, TKWSessionComponent::PRTP);
}

// --- Publish and remove --------------------------------------------------------------------------

void TPortalPublishing::PUMP2PClick()
{
    // Asked before the confirmation, so the user does not confirm a job that has no server to go
    // to.
    if (PortalProfile.Enabled && !RemotePortalIsSet())
        return;
    const TSelectedDocuments documents = SelectedDocuments(Context);
    if (!ConfirmDocuments(Context, documents, QStringLiteral("Publish"), QStringLiteral(" to Portal")))
        return;
    // With a remote portal the chain starts on PLTP and ends in ShowPublished after several
    // replies; otherwise a single command on the main component does it and PublishReply closes
    // it.
    if (PortalProfile.Enabled) {
        StartJob(*PLTP, documents, QStringLiteral("Requesting Records for Remote Publishing - Waiting On Reply..."));
        return;
    }
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(),
                RunningDocuments(Context, documents, QStringLiteral("Publishing"), QStringLiteral(" to Portal - Waiting On Reply...")),
                TKWMethod::MethodPublishToPortal, documents.IDs);
}

// A chain starts by asking for the records of its documents (254) on Component.
void TPortalPublishing::StartJob(TSVTP& Component, const TSelectedDocuments& Documents, const QString& ActiveMsg)
{
    if (!WorkingFilesArePlain(Documents))
        return;
    // From here on the position in these two lists identifies a document. Which component the
    // caller passed decides the direction: the reply on PLTP leads to publishing, the same reply
    // on PRTP to a transfer.
    PortalDocIDs = Documents.IDs;
    PortalDocNames = Documents.Names;
    Send(Component, TKWMethod::MethodGetRecordForRemotePublishing, ActiveMsg, PortalDocIDs);
}

void TPortalPublishing::PUMRemoveFromPortalClick()
{
    const TSelectedDocuments documents = SelectedDocuments(Context);
    if (!ConfirmDocuments(Context, documents, QStringLiteral("Remove"), QStringLiteral(" from Portal")))
        return;
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(),
                RunningDocuments(Context, documents, QStringLiteral("Removing"), QStringLiteral(" from Portal - Waiting On Reply...")),
                TKWMethod::MethodRemoveFromPortal, documents.IDs);
}

// 240 on TP (the local portal): the published IDs in item 1, the server's message in item 0.
TMainReplyEnd TPortalPublishing::PublishReply(const TMainReply& Reply)
{
    const QStringList published = ReadCommaText(Reply.Items.value(1));
    ShowPublished(published, !published.isEmpty(), Reply.Items.value(0));
    return TMainReplyEnd::SharedEnd;
}

void TPortalPublishing::ShowPublished(const QStringList& IDs, bool Tell, const QString& Message)
{
    // Tell governs the success message only: the rows are marked in either case, and a server
    // message is shown last, as a warning.
    if (Tell)
        Dialogs::tell(DialogIcon::Information,
                      Counted(IDs.size(), QStringLiteral("document")) + QStringLiteral(" successfully Published to Portal"),
                      Context.Owner());
    MarkDocumentRows(Context, IDs, true);
    if (!Message.isEmpty())
        Warn(Context.Owner(), Message);
}

TMainReplyEnd TPortalPublishing::RemoveReply(const TMainReply& Reply)
{
    const QStringList removed = ReadCommaText(Reply.Items.value(0));
    Dialogs::tell(DialogIcon::Information,
                  Counted(removed.size(), QStringLiteral("document")) + QStringLiteral(" successfully Removed from Portal"),
                  Context.Owner());
    MarkDocumentRows(Context, removed, false);
    // Item 1 names the records these documents have on the remote portal. They are deleted there
    // by a second request, after the local removal has been reported, and its answer starts
    // nothing further.
    const QStringList portalRecords = ReadCommaText(Reply.Items.value(1));
    if (!portalRecords.isEmpty() && RemotePortalIsSet())
        Send(*PRTP, TKWMethod::MethodDeleteRecord,
             QStringLiteral("Removing ") + Counted(portalRecords.size(), QStringLiteral("Doc"))
                 + QStringLiteral(" from Remote Portal - Waiting On Reply..."),
             portalRecords);
    return TMainReplyEnd::SharedEnd;
}

// --- The chains ----------------------------------------------------------------------------------

void TPortalPublishing::Report(TSVTP& Component, const QString& ActiveMsg, bool TransferWindow)
{
    ReportOn(Component, Context.ActiveStatusLabel(), Context.ActiveStatusBar(), ActiveMsg);
    Component.UI.Display = TransferWindow;
}

void TPortalPublishing::Send(TSVTP& Component, TKWMethod Method, const QString& ActiveMsg, const QStringList& Params,
                             const QStringList& Headers)
{
    Report(Component, ActiveMsg, false);
    // The completion handler switches on this value when the reply comes, so it has to name the
    // request being sent. Headers and parameters are replaced as well, so nothing of the previous
    // step goes along.
    Component.Server.Method = Method;
    Component.Server.MethodText = QStringLiteral("Portal");
    Component.Server.RequestHeaders = Headers;
    Component.PostParams = Params;
    Component.GetData();
}

TWorkingFileStep TPortalPublishing::JobStep(TSVTP& Component, TKWMethod Method, const QString& MethodText,
                                            QStringList Headers, int Index, const QString& Caption) const
{
    // Download and upload share the job folder "P2P", which is how an upload finds the downloaded
    // file. An index past the end gives an empty ID and name, which PortalWorkingFile refuses.
    return {Component, Method, MethodText, std::move(Headers), QStringLiteral("P2P"), PortalDocIDs.value(Index),
            PortalDocNames.value(Index), Caption, Index, PortalDocIDs.size(), true};
}

// Document Index of the job into its working file. False when it cannot be fetched.
bool TPortalPublishing::Download(TSVTP& Component, int Index, const QString& Caption)
{
    return DownloadWorkingFile(
        Context, JobStep(Component, TKWMethod::MethodGetDocument, QStringLiteral("Portal Download"), {}, Index, Caption));
}

// The working file of document Index to the record RecordID; it goes once the server has it.
void TPortalPublishing::Upload(TSVTP& Component, TKWMethod Method, int Index, const QString& Caption,
                               const QString& RecordID)
{
    UploadWorkingFile(Context, JobStep(Component, Method, QStringLiteral("Portal Upload"),
                                       {QStringLiteral("ID: ") + RecordID}, Index, Caption));
}

void TPortalPublishing::PLTPComplete(const QString& Text, const QStringList&, int)
{
    const QStringList items = ReadCommaText(Text);
    switch (PLTP->Server.Method) {
    // The records wait in TransferList while the files are downloaded one by one;
    // CreateRemoteRecords sends them once the last file is there.
    case TKWMethod::MethodGetRecordForRemotePublishing:
        TransferList = items;
        Download(*PDLTP, 0, QStringLiteral("Publish to Portal Download"));
        return;
    case TKWMethod::MethodPublishToPortal:
        // The end of a remote publish: the remote portal's message closes it.
        ShowPublished(ReadCommaText(items.value(1)), !items.isEmpty(), PortalMessage);
        return;
    // The reply now holds one code per document, in job order, and UploadTransferred takes from it
    // whether to create a document or a revision.
    case TKWMethod::MethodTransferRemoteRecord:
        TransferList = items;
        UploadTransferred(0);
        return;
    default:
        return;
    }
}

void TPortalPublishing::PDLTPComplete(const QString&, const QStringList&, int ID)
{
    // ID is the index set by StartWorkingFileStep. With 3 documents, completions 0 and 1 start
    // documents 1 and 2; completion 2 gives 3, which is past the end, and the chain moves on.
    const int next = ID + 1;
    switch (PDLTP->Server.Method) {
    case TKWMethod::MethodGetDocument:
        if (next < PortalDocIDs.size())
            Download(*PDLTP, next, QStringLiteral("Publish to Portal Download"));
        else
            CreateRemoteRecords();
        return;
    // One transfer can mix new documents and revisions, so both replies continue the same loop.
    case TKWMethod::MethodCreateDocument:
    case TKWMethod::MethodCreateRevision:
        if (next < PortalDocIDs.size())
            UploadTransferred(next);
        else
            RequestTransferredRecords();
        return;
    default:
        return;
    }
}

void TPortalPublishing::CreateRemoteRecords()
{
    // TransferList still holds the records PLTP delivered; the reply replaces it with the IDs of
    // the new portal records, which the uploads then use.
    Send(*PRTP, TKWMethod::MethodCreateRemoteRecord,
         QStringLiteral("Creating ") + Counted(TransferList.size(), QStringLiteral("Remote Record"))
             + QStringLiteral(" - Waiting On Reply..."),
         TransferList, {QStringLiteral("DocFollows: 1")});
}

void TPortalPublishing::PRTPComplete(const QString& Text, const QStringList& Headers, int)
{
    const QStringList items = ReadCommaText(Text);
    switch (PRTP->Server.Method) {
    case TKWMethod::MethodCreateRemoteRecord:
        TransferList = items;
        // One new portal record a document: anything else would file documents under the wrong record.
        if (TransferList.size() != PortalDocIDs.size()) {
            Warn(Context.Owner(), QStringLiteral("The portal made %1 records for %2 documents; nothing was uploaded.")
                                      .arg(TransferList.size())
                                      .arg(PortalDocIDs.size()));
            return;
        }
        Upload(*PDRTP, TKWMethod::MethodCreateDocument, 0, QStringLiteral("Publish to Portal Upload"), TransferList[0]);
        return;
    case TKWMethod::MethodPublishToPortal:
        PublishedOnRemotePortal(items, Headers);
        return;
    case TKWMethod::MethodGetRecordForRemotePublishing:
        // This branch belongs to the transfer to the DMS: the records stay in TransferList through
        // the downloads and the change of login, until StartTransferToDMS sends them.
        PortalProfile.RemoteKey = ResponseHeaderValue(Headers, u"RemoteKey");
        PortalProfile.RemoteCompany = ResponseHeaderValue(Headers, u"Company");
        TransferList = items;
        Download(*PDRTP, 0, QStringLiteral("Transfer to DMS Download"));
        return;
    default:
        // The portal's deletion of removed documents is not examined.
        return;
    }
}

void TPortalPublishing::PublishedOnRemotePortal(const QStringList& Items, const QStringList& Headers)
{
    PortalMessage = Items.value(0);
    // From here the lists hold what the portal reports as published, which may be less than the
    // job. PortalDocNames is not shortened with them, so no step that needs a file name may
    // follow.
    PortalDocIDs = ReadCommaText(Items.value(1));
    TransferList = ReadCommaText(Items.value(2));
    // With nothing published the chain ends here and the local server is not asked to mark
    // anything.
    if (PortalDocIDs.isEmpty()) {
        if (!PortalMessage.isEmpty())
            Warn(Context.Owner(), PortalMessage);
        else
            qCWarning(lcPortal) << "The remote portal published none of the documents and said nothing";
        return;
    }
    PortalProfile.RemoteKey = ResponseHeaderValue(Headers, u"RemoteKey");
    PortalProfile.RemoteCompany = ResponseHeaderValue(Headers, u"Company");
    // Tells the local server what the portal has published. The two lists have changed places
    // since the request in PDRTPComplete: here the document IDs are the parameters and the
    // portal's records go in the header.
    Send(*PLTP, TKWMethod::MethodPublishToPortal,
         QStringLiteral("Publishing ") + Counted(TransferList.size(), QStringLiteral("Doc"))
             + QStringLiteral(" to Portal - Waiting On Reply..."),
         PortalDocIDs,
         {QStringLiteral("PortalRecIDs: ") + WriteCommaText(TransferList),
          QStringLiteral("RemoteKey: ") + PortalProfile.RemoteKey,
          QStringLiteral("RemoteCompany: ") + PortalProfile.RemoteCompany});
}

void TPortalPublishing::PDRTPComplete(const QString& Text, const QStringList&, int ID)
{
    const int next = ID + 1;
    switch (PDRTP->Server.Method) {
    case TKWMethod::MethodCreateDocument:
        if (next < PortalDocIDs.size()) {
            // Each file goes to the portal record at its own index; PRTPComplete has made sure
            // that both lists are equally long.
            Upload(*PDRTP, TKWMethod::MethodCreateDocument, next, QStringLiteral("Publish to Portal Upload"),
                   TransferList.value(next));
            return;
        }
        // A message from an earlier publish is dropped before the portal is asked for a new one.
        PortalMessage.clear();
        Send(*PRTP, TKWMethod::MethodPublishToPortal,
             QStringLiteral("Publishing ") + Counted(TransferList.size(), QStringLiteral("Doc"))
                 + QStringLiteral(" to Remote Portal - Waiting On Reply..."),
             TransferList, {QStringLiteral("PortalRecIDs: ") + WriteCommaText(PortalDocIDs)});
        return;
    case TKWMethod::MethodGetDocument:
        if (next < PortalDocIDs.size()) {
            Download(*PDRTP, next, QStringLiteral("Transfer to DMS Download"));
            return;
        }
        // The documents wait in the working folder while the window logs in to the DMS, whose
        // login then starts the transfer (StartTransferToDMS).
        SwitchLogin(true);
        return;
    case TKWMethod::MethodCreateRevision:
        // The reply to a single revision upload, which belongs to no chain. Item 5 holds the
        // notification errors; when it is empty the upload ends without a message.
        if (const QString errors = ReadCommaText(Text).value(5); !errors.isEmpty())
            Warn(Context.Owner(),
                 QStringLiteral("The following errors were encountered during Portal Revision notification:  ") + errors);
        return;
    default:
        return;
    }
}

void TPortalPublishing::PortalFailure(const QString& StatusText, int StatusCode, int ID)
{
    // The chain stops here; documents already downloaded stay in the working folder.
    ShowRequestFailure(Context.Owner(), StatusText, StatusCode, ID);
}

// --- Transfer to the DMS -------------------------------------------------------------------------

void TPortalPublishing::PUMTransferToDMSClick()
{
    if (!RemotePortalIsSet())
        return;
    const TSelectedDocuments documents = SelectedDocuments(Context);
    if (ConfirmDocuments(Context, documents, QStringLiteral("Transfer"), QStringLiteral(" to DMS")))
        StartJob(*PRTP, documents, QStringLiteral("Requesting Records for DMS Transfer - Waiting On Reply..."));
}

void TPortalPublishing::StartTransferToDMS()
{
    // The call below is qualified because the plain name would mean this method. It relies on the
    // job's lists, which must still be as the downloads left them before the login changed.
    Report(*PLTP, QString(), false);
    ::StartTransferToDMS(*PLTP, TransferList);
}

// A negative code is a revision of the record of that number, any other a new document of it.
void TPortalPublishing::UploadTransferred(int Index)
{
    // "-512" uploads a revision to record 512, and "512" a new document to it; the header carries
    // "ID: 512" in both cases.
    const QString code = TransferList.value(Index).trimmed();
    const bool revision = code.startsWith(u'-');
    Upload(*PDLTP, revision ? TKWMethod::MethodCreateRevision : TKWMethod::MethodCreateDocument, Index,
           revision ? QStringLiteral("Transfer to DMS Revision") : QStringLiteral("Transfer to DMS Creation"),
           revision ? code.mid(1) : code);
}

void TPortalPublishing::RequestTransferredRecords()
{
    TSearchQuery& query = Search.Query;
    query.PrepareSearchTP(QStringLiteral("Requesting Transferred Records - Waiting on Reply..."));
    TSVTP& search = Context.SearchTP();
    search.Server.Method = TKWMethod::MethodGetRecord;
    // The minus signs only mark revisions and are no part of a record ID, so "-512,640" is asked
    // for as "512,640".
    search.Server.RequestHeaders = {QStringLiteral("GetRec: ") + WriteCommaText(TransferList).remove(u'-')};
    search.PostParams.clear();
    search.GetData();
}

// --- Portal login and revisions ------------------------------------------------------------------

void TPortalPublishing::MenuFilePortalLoginClick()
{
    SwitchLogin(false);
}

void TPortalPublishing::SwitchLogin(bool TransferPending)
{
    // The results of the session being left are cleared before the login changes.
    Search.PUMClearResultsClick();
    // The login goes to the other side of the current one: out of a portal session into the DMS,
    // and the reverse. TransferPending tells the coming login that downloaded documents are
    // waiting.
    Context.SwitchPortalLogin(!PortalProfile.PortalSession, TransferPending);
}

// Takes over File, the copy made by KeepPortalRevisionCopy: it is removed at once when no portal
// is set, and otherwise after the upload.
void TPortalPublishing::SendRevisionToPortal(const QString& PortalID, const QString& File)
{
    if (!RemotePortalIsSet()) {
        // The copy was taken for this upload alone.
        QFile::remove(File);
        return;
    }
    ReportOn(*PDRTP, Context.MainStatusLabel(), Context.MainStatusBar(), QString());
    PDRTP->UI.Display = true;
    PDRTP->UI.Caption = QStringLiteral("Publish to Portal Revision Upload");
    // No index of a job, as a single revision has no next document.
    PDRTP->ID = -1;
    PDRTP->Server.Method = TKWMethod::MethodCreateRevision;
    PDRTP->Server.MethodText = QStringLiteral("Portal Revision Upload");
    PDRTP->Server.RequestHeaders = {QStringLiteral("ID: ") + PortalID};
    PDRTP->PostParams.clear();
    PDRTP->DeleteAfterUpload = true;
    PDRTP->DeleteFilename.clear();
    PDRTP->SendToRecycleBin = Context.Preferences().SendToRecycleBin;
    // The copy is named "<UUID>-<file>" (KeepPortalRevisionCopy): the portal files it under the
    // document's own name.
    QString name = QFileInfo(File).fileName();
    constexpr qsizetype kUuidPrefix = 37;
    // The length test makes sure something remains after the prefix, and the hyphen test that
    // there is one. "<36 characters>-plan.pdf" is uploaded as "plan.pdf"; a name without the
    // prefix stays whole.
    if (name.size() > kUuidPrefix && name.at(kUuidPrefix - 1) == u'-')
        name = name.mid(kUuidPrefix);
    PDRTP->PostFile(File, name);
}

// --- Recently published documents ----------------------------------------------------------------

void TPortalPublishing::RecentlyPublishedDocumentsTBtnMouseUp(int Kind, Qt::MouseButton Button)
{
    QAction* button = recentlyPublished_.at(Kind);
    if (!button)
        return;
    // Kept for RecentlyPublishedQuery, which sends it as the type of the search.
    RecentlyPublishedKind = Kind;
    // Only the right button asks for the days. Cancelling or a wrong entry leaves the stored
    // number as it was and starts no search.
    if (Button == Qt::RightButton) {
        platform::InputBoxRequest request;
        request.title = QLatin1String(kRecentlyPublishedTitles[Kind]);
        request.prompt = QStringLiteral("Please enter the number of past days :");
        request.text = QString::number(button->data().toInt());
        request.parent = Context.Owner();
        const std::optional<QString> answer = Dialogs::inputBox(request);
        if (!answer)
            return;
        bool isNumber = false;
        const int days = answer->trimmed().toInt(&isNumber);
        // 0 is accepted and means today alone; blanks around the number do not matter.
        if (!isNumber || days < 0) {
            Dialogs::tellTopMost(DialogIcon::Warning,
                                 u'\'' + *answer + QStringLiteral("' is not a valid positive integer"), Context.Owner());
            return;
        }
        // Stored in the button, so later left clicks reuse the number and
        // ReadRecentlyPublishedDays can hand it back to the options.
        button->setData(days);
        button->setText(RecentlyPublishedCaption(Kind + 1, days));
        button->setToolTip(button->text());
    }
    RecentlyPublishedQuery(button->data().toInt());
}

void TPortalPublishing::RecentlyPublishedQuery(int Days)
{
    TSearchQuery& query = Search.Query;
    const TKWSearchOptions options = Context.SearchOptions();
    // Asked before anything else is prepared, so that without slots for a new tab the current
    // search stays untouched.
    std::optional<QStringList> slots = query.NewTabSlots(options);
    if (!slots)
        return;
    query.PrepareSearchTP(QStringLiteral("Requesting Recently Published Docs - Waiting on Reply..."));
    query.ResetSearchContext(TSearchOrigin::ByDT);
    const TDateTime today = Today();
    const TFormatSettings& formats = FormatSettings();
    // The range takes in both end days in full: with 7 days on the 15th it runs from the 8th at
    // 00:00:00 to the 15th at 23:59:59, which is eight calendar days.
    const QString from = FormatDateTime(formats.ShortDateFormat, today - Days, formats);
    const QString to = FormatDateTime(formats.ShortDateFormat, today, formats);
    // The header holds two quoted times joined by And, with the opening quote before the start
    // date and the closing one after the end time.
    query.SendTabSearch(*slots, SearchMethod(options),
                        {QStringLiteral("RPDocs: '") + from + QStringLiteral(" 00:00:00' And '") + to
                             + QStringLiteral(" 23:59:59'"),
                         QStringLiteral("RPDocsType: ") + QString::number(RecentlyPublishedKind)});
}
