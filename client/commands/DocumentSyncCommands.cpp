/*
 * Hands the selected documents to one of two server jobs and reports the outcome. Each click takes
 * the selection, asks for confirmation and sends the document IDs with a status text; the reply
 * arrives later through the handler registered for the same method. The constructor sets up both
 * ends, so a command needs its menu route and its reply registration to work. Nothing is kept
 * between click and reply: the reply itself names the documents whose rows are marked.
 */
#include "DocumentSyncCommands.h"

#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "MainContext.h"
#include "SelectedDocuments.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

namespace {

using platform::DialogIcon;
using platform::Dialogs;

// The fragments start with a space so that they can be joined: kQueuedEvents + kWaiting gives " to
// CampusVue Queued Events - Waiting On Reply...".
const QString kQueuedEvents = QStringLiteral(" to CampusVue Queued Events");
const QString kWaiting = QStringLiteral(" - Waiting On Reply...");

QString ToFTPSite()
{
    // The profile is read at each call, so a reply names the site of the profile that is current
    // when it arrives.
    return QStringLiteral(" to '") + CurrentProfile.FTPTargetName + u'\'';
}

}  // namespace

TDocumentSyncCommands::TDocumentSyncCommands(TMainContext& Context)
    : Context(Context)
{
    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMSyncDocument"), [this] { PUMSyncDocumentClick(); });
    routes.Route(QStringLiteral("PUMT2FTP"), [this] { PUMT2FTPClick(); });
    using M = TKWMethod;
    Context.RegisterReply(M::MethodTutorvale_SyncDocument,
                          [this](const TMainReply& Reply) { return SyncDocumentReply(Reply); });
    Context.RegisterReply(M::MethodTransfer2FTP, [this](const TMainReply& Reply) { return Transfer2FTPReply(Reply); });
}

void TDocumentSyncCommands::PUMSyncDocumentClick()
{
    // One snapshot serves the question, the status text and the IDs sent, so all three speak of
    // the same documents.
    const TSelectedDocuments documents = SelectedDocuments(Context);
    if (!ConfirmDocuments(Context, documents, QStringLiteral("Sync"), {}))
        return;
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(),
                RunningDocuments(Context, documents, QStringLiteral("Adding"), kQueuedEvents + kWaiting),
                TKWMethod::MethodTutorvale_SyncDocument, documents.IDs);
}

// The reply lists the queued documents; the count is told even when none was queued.
TMainReplyEnd TDocumentSyncCommands::SyncDocumentReply(const TMainReply& Reply)
{
    const QStringList queued = ReadCommaText(Reply.Text);
    Dialogs::tell(DialogIcon::Information,
                  Counted(queued.size(), QStringLiteral("document")) + QStringLiteral(" successfully added") + kQueuedEvents,
                  Context.Owner());
    MarkDocumentRows(Context, queued);
    return TMainReplyEnd::SharedEnd;
}

void TDocumentSyncCommands::PUMT2FTPClick()
{
    const TSelectedDocuments documents = SelectedDocuments(Context);
    if (!ConfirmDocuments(Context, documents, QStringLiteral("Transfer"), ToFTPSite()))
        return;
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(),
                RunningDocuments(Context, documents, QStringLiteral("Transferring"), ToFTPSite() + kWaiting),
                TKWMethod::MethodTransfer2FTP, documents.IDs);
}

// Header "RecIDs" lists the transferred documents; the body holds one error text a document that
// failed, or the empty list. The successes are marked before the errors are shown.
TMainReplyEnd TDocumentSyncCommands::Transfer2FTPReply(const TMainReply& Reply)
{
    const QStringList transferred = ReadCommaText(ResponseHeaderValue(Reply.Headers, u"RecIDs"));
    // Unlike the sync reply, a count of zero is not told; when no document got through, only the
    // warning below can appear.
    if (!transferred.isEmpty())
        Dialogs::tell(DialogIcon::Information,
                      Counted(transferred.size(), QStringLiteral("document")) + QStringLiteral(" successfully Transferred")
                          + ToFTPSite(),
                      Context.Owner());
    MarkDocumentRows(Context, transferred, true);
    if (IsEmptyListReply(Reply.Text))
        return TMainReplyEnd::SharedEnd;
    // Each error in a paragraph of its own.
    const QStringList errors = ReadCommaText(Reply.Text);
    if (!errors.isEmpty())
        Dialogs::tell(DialogIcon::Warning, errors.join(QStringLiteral("\n\n")), Context.Owner());
    return TMainReplyEnd::SharedEnd;
}
