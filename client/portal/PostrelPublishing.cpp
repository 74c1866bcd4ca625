/*
 * Publishes the documents selected in the results to Postrel and hands the mails built from the
 * reply to the mail program. A hosted profile needs a single request on TP. Otherwise the job is a
 * chain in which the reply to one request starts the next: validation on TP, the downloads on TP
 * one by one, the uploads on RemotePQDTP one by one, then one publish request on RemotePQTP.
 * Between replies the job lives in the document lists, the dialog's choices and the session ID
 * held by the object, so these must stay unchanged while a chain runs.
 */
#include "PostrelPublishing.h"

#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "MainContext.h"
#include "P2PostrelFrm.h"
#include "PortalPublishing.h"
#include "PreferencesFrm.h"
#include "ResultsSelection.h"
#include "SelectedDocuments.h"
#include "SearchQuery.h"
#include "SessionReply.h"

#include "CommaText.h"
#include "SVEntryForm.h"
#include "SVFormats.h"
#include "SVTKWMail.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

Q_LOGGING_CATEGORY(lcPostrel, "stavlin.postrel")

namespace {

// Keeps this job's working files apart from those under the default "P2P" folder. The file name
// check, the downloads and the uploads must all use the same value, or an upload would look for
// its file in another place.
const QString kJobFolder = QStringLiteral("Postrel");

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

}  // namespace

// No mail handler here is Outlook (IsOutlookDefaultMailer), so the mails go through the list
// routine. The server has already published, and may have made a new password: a mail the mail
// program did not take is shown for the user to pass on.
void ComposePostrelMails(const QStringList& Items, QWidget* Owner)
{
    const QString subject = Title() + QStringLiteral(" Postrel");
    // Items 0 and 2 fill the same field of two mails that share item 1 as their last field. With
    // {"a", "text", ""} one mail goes out, with {"a", "text", "b"} two; value() yields an empty
    // string where the reply is shorter.
    QList<TKWMail> mails = {{subject, Items.value(0), {}, {}, Items.value(1)}};
    if (!Items.value(2).isEmpty())
        mails.append({subject, Items.value(2), {}, {}, Items.value(1)});
    HandOverMails(QStringLiteral("The Postrel mail could not be handed to the mail program."), mails, Owner);
}

TPostrelPublishing::TPostrelPublishing(TMainContext& Context)
    : RemotePQTP(NewPublishingComponent(Context.Owner(), "RemotePQTP"))
    , RemotePQDTP(NewPublishingComponent(Context.Owner(), "RemotePQDTP"))
    , Context(Context)
{
    RemotePQTP->OnComplete = [this](const QString& Text, const QStringList&, int) { RemotePQTPComplete(Text); };
    RemotePQDTP->OnComplete = [this](const QString&, const QStringList&, int ID) { RemotePQDTPComplete(ID); };
    for (TSVTP* component : {RemotePQTP, RemotePQDTP})
        component->OnFailure = [this](const QString& Text, int Code, int ID) { RemotePostrelFailure(Text, Code, ID); };

    Context.Commands().Route(QStringLiteral("PUMP2Postrel"), [this] { PUMP2PostrelClick(); });
    // The lambda writes this->Context because plain Context would name the constructor's
    // parameter, which is not captured.
    Context.RegisterReply(TKWMethod::MethodP2Postrel, [this](const TMainReply& Reply) {
        ComposePostrelMails(Reply.Items, this->Context.Owner());
        return TMainReplyEnd::SharedEnd;
    });
    Context.RegisterReply(TKWMethod::MethodValidateRemotePostrel,
                          [this](const TMainReply& Reply) { return ValidateReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodGetDocumentForRemotePostrel,
                          [this](const TMainReply& Reply) { return DownloadReply(Reply); });
}

TPostrelPublishing::~TPostrelPublishing()
{
    // A reply arriving while the window goes finds no handler.
    for (TSVTP* component : {RemotePQTP, RemotePQDTP}) {
        component->Abort();
        // The handlers capture this, and the components were created with the window as their
        // owner, so they can outlive this object; clearing the handlers leaves them no dangling
        // pointer.
        component->OnComplete = {};
        component->OnFailure = {};
    }
}

void TPostrelPublishing::ConnectComponents(const TSVTP& TP, const QString& Owner, const TKWHostedPortal& Hosted,
                                           bool DevBuild)
{
    CopySessionConnection(TP, *RemotePQTP, TKWSessionComponent::RemotePQTP, Owner, Hosted, DevBuild);
    CopySessionConnection(TP, *RemotePQDTP, TKWSessionComponent::RemotePQDTP, Owner, Hosted, DevBuild);
    RemotePQTP->Portal = true;
    RemotePQDTP->Portal = true;
}

// --- The command -----------------------------------------------------------------------------------

void TPostrelPublishing::PUMP2PostrelClick()
{
    TP2PostrelFrm* dialog = P2PostrelFrm.data();
    if (!dialog) {
        qCWarning(lcPostrel) << "The Postrel dialog is not there";
        return;
    }
    // A relayed job ends on the Postrel service: without its address nothing is asked or fetched.
    if (!CurrentProfile.Hosted
        && !SessionAddressIsSet(Context.Owner(), *RemotePQTP, TKWSessionComponent::RemotePQTP))
        return;
    // The ampersand makes the first letter of the name the button's shortcut key.
    dialog->MDTRB->setText(u'&' + CurrentProfile.MDTName);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The choices are copied out of the dialog because the later requests of a chain are sent long
    // after it has closed. The address counts only while its radio button is checked; text left in
    // the field otherwise is ignored.
    PostrelExpires = dialog->ExpiryText();
    thirdPartyEMail_ = dialog->ThirdPartyRB->isChecked() ? dialog->ThirdPartyEMailTxt->text().trimmed() : QString();
    newPwd_ = dialog->NewPwdChk->isChecked();
    if (!CollectPostrelDocuments())
        return;
    if (CurrentProfile.Hosted)
        PublishToPostrel();
    else
        PrepareRemotePostrel();
}

// The documents taken: rows with a document only, so a checked record without one cannot end
// the job half way.
bool TPostrelPublishing::CollectPostrelDocuments()
{
    const TSelectedDocuments documents = SelectedDocuments(Context);
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    // The heading row comes first and names three columns, while each document row below has four
    // values, its record ID being the first.
    PostrelRows = {WriteCommaText({QStringLiteral("Document Type"), QStringLiteral("Title"), QStringLiteral("Document")})};
    // The empty entry matches the heading row and shifts the IDs by one against PostrelDocNames:
    // the first document has its ID at 1 and its name at 0. ValidateReply removes the entry before
    // anything is looked up by index.
    PostrelDocIDs = {QString()};
    PostrelDocNames.clear();
    for (int index = 0; index < documents.Count(); ++index) {
        const QModelIndex row = documents.Rows[index];
        // Relayed documents become working files: each name must be a plain file name.
        if (!CurrentProfile.Hosted && PortalWorkingFile(documents.IDs[index], documents.Names[index], kJobFolder).isEmpty()) {
            // Refusing one name ends the whole job before any request is sent. The lists stay
            // partly filled, but the next command starts them afresh.
            RefuseFileName(Context.Owner(), documents.Names[index]);
            return false;
        }
        PostrelRows.append(WriteCommaText({documents.IDs[index],
                                           TypeCellItems(grid.cell(row, ResultsColumn::DocumentType)).value(1),
                                           grid.cell(row, ResultsColumn::Title), documents.Names[index]}));
        PostrelDocIDs.append(documents.IDs[index]);
        PostrelDocNames.append(documents.Names[index]);
    }
    if (documents.Count() == 0) {
        qCInfo(lcPostrel) << "No document to publish";
        return false;
    }
    return true;
}

QStringList TPostrelPublishing::AccountHeaders() const
{
    // An empty address means that no third party was chosen, and then the header is left out
    // altogether rather than sent empty.
    if (thirdPartyEMail_.isEmpty())
        return {};
    return {QStringLiteral("ThirdPartyEMail: ") + thirdPartyEMail_};
}

QString TPostrelPublishing::NewPwdHeader() const
{
    return QStringLiteral("NewPwd: ") + (newPwd_ ? u'1' : u'0');
}

void TPostrelPublishing::PublishToPostrel()
{
    QStringList headers = {QStringLiteral("Expires: ") + PostrelExpires};
    headers += AccountHeaders();
    headers.append(NewPwdHeader());
    SendCommand(Context, Context.MainStatusLabel(), Context.MainStatusBar(),
                QStringLiteral("Publishing to Postrel - Waiting on Reply..."), TKWMethod::MethodP2Postrel, PostrelRows,
                headers);
}

void TPostrelPublishing::PrepareRemotePostrel()
{
    // The IDs go out with their leading empty entry still in place; it is dropped only when the
    // reply arrives.
    SendCommand(Context, Context.MainStatusLabel(), Context.MainStatusBar(),
                QStringLiteral("Preparing Postrel Publishing Job - Waiting on Reply..."),
                TKWMethod::MethodValidateRemotePostrel, PostrelDocIDs, AccountHeaders());
}

// --- The relayed chain -----------------------------------------------------------------------------

TWorkingFileStep TPostrelPublishing::JobStep(TSVTP& Component, TKWMethod Method, const QString& Step,
                                             QStringList Headers, int Index) const
{
    // The values follow the member order of TWorkingFileStep. Step serves twice, as the request's
    // name in a failure and as the caption, so index 1 of 5 shows as "Postrel Upload #2 / 5". ID,
    // name and count agree only once the leading empty ID is gone.
    return {Component, Method, Step, std::move(Headers), kJobFolder, PostrelDocIDs.value(Index),
            PostrelDocNames.value(Index), Step, Index, PostrelDocIDs.size(), false};
}

TMainReplyEnd TPostrelPublishing::ValidateReply(const TMainReply& Reply)
{
    // The user in the reply is kept for the whole chain: each download sends it as PQUN and the
    // final request as UN.
    PostrelUser = Reply.Items.value(0);
    // Turns {"", "7", "9"} into {"7", "9"}, so that IDs and names share one index from here on.
    // isEmpty() is tested first because first() needs a non-empty list.
    if (!PostrelDocIDs.isEmpty() && PostrelDocIDs.first().isEmpty())
        PostrelDocIDs.removeFirst();
    // The download keeps TP busy: the reply ends here rather than as others do.
    return Download(0) ? TMainReplyEnd::EndNow : TMainReplyEnd::SharedEnd;
}

bool TPostrelPublishing::Download(int Index)
{
    return DownloadWorkingFile(Context, JobStep(Context.TP(), TKWMethod::MethodGetDocumentForRemotePostrel,
                                                QStringLiteral("Postrel Download"),
                                                {QStringLiteral("PQUN: ") + PostrelUser}, Index));
}

TMainReplyEnd TPostrelPublishing::DownloadReply(const TMainReply& Reply)
{
    // The reply's ID is taken as the index of the document just fetched. With three documents,
    // replies 0 and 1 ask for documents 1 and 2, and reply 2 moves on to the uploads. A download
    // that cannot start ends the chain with the shared ending.
    const int next = Reply.ID + 1;
    if (next < PostrelDocIDs.size())
        return Download(next) ? TMainReplyEnd::EndNow : TMainReplyEnd::SharedEnd;
    Context.TP().UI.Display = false;
    // Made once per job, after the last download and before the first upload. Each upload and the
    // final publish request carry the same value, so it must not be rebuilt in between.
    PostrelSessionID = CurrentProfile.DB + u'.' + CurrentProfile.PersonID + u'.' + FloatToStr(Now());
    Upload(0);
    return TMainReplyEnd::SharedEnd;
}

void TPostrelPublishing::Upload(int Index)
{
    UploadWorkingFile(Context, JobStep(*RemotePQDTP, TKWMethod::MethodCreateRemotePostrelDocument,
                                       QStringLiteral("Postrel Upload"),
                                       {QStringLiteral("SessionID:  ") + PostrelSessionID,
                                        QStringLiteral("RecID:  ") + PostrelDocIDs.value(Index)},
                                       Index));
}

void TPostrelPublishing::RemotePQDTPComplete(int ID)
{
    // Publishing waits until the last document is uploaded; with a single document, ID 0 gives
    // next 1, which equals the count, and the publish request follows at once.
    const int next = ID + 1;
    if (next < PostrelDocIDs.size())
        Upload(next);
    else
        PublishToRemotePostrel();
}

void TPostrelPublishing::PublishToRemotePostrel()
{
    ReportOn(*RemotePQTP, Context.MainStatusLabel(), Context.MainStatusBar(),
             QStringLiteral("Publishing to Postrel - Waiting on Reply..."));
    // Method, headers and rows have to be set before GetData() sends the request. The third-party
    // address went out with the validation only; here PostrelUser from that reply is sent instead.
    RemotePQTP->Server.Method = TKWMethod::MethodP2RemotePostrel;
    RemotePQTP->Server.RequestHeaders = {QStringLiteral("Expires:  ") + PostrelExpires,
                                         QStringLiteral("SessionID:  ") + PostrelSessionID,
                                         QStringLiteral("UN:  ") + PostrelUser, NewPwdHeader()};
    RemotePQTP->PostParams = PostrelRows;
    RemotePQTP->GetData();
}

void TPostrelPublishing::RemotePQTPComplete(const QString& Text)
{
    // The reply is comma text holding the same items as the hosted reply, so both ways of
    // publishing end in the same mails.
    ComposePostrelMails(ReadCommaText(Text), Context.Owner());
}

void TPostrelPublishing::RemotePostrelFailure(const QString& StatusText, int StatusCode, int ID)
{
    // The chain stops here; documents not yet uploaded stay in the working folder.
    ShowRequestFailure(Context.Owner(), StatusText, StatusCode, ID);
}
