/*
 * Runs server requests through a worker, one at a time for each component, and reports how they
 * end. GetData, GetFile and PostFile meet in StartRequest, which silences a running worker, copies
 * the component's settings into a request and starts a new worker with it. The result comes back
 * through EndRequest, which treats it as cancelled, failed or complete, puts the idle status back
 * and then calls the matching handler. Handlers may start the next request, so the component's own
 * state is settled before they run.
 */
#include "SVTP.h"

#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTPStatus.h"
#include "SVTPThread.h"
#include "SVTPUI.h"

#include "Dialogs.h"
#include "WindowHandles.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>
#include <QWidget>

Q_LOGGING_CATEGORY(lcRequest, "stavlin.request")

namespace {

// A pinned key belongs to the server it was accepted for: the key of the host and port the
// request connects to, whatever host the component's other requests go to.
QString ConnectionPin(const TSVServer& Server, bool Upload)
{
    if (!Server.SSL)
        return {};
    const QUrl url(RequestURL(Server, Upload));
    // A URL without a port gets its scheme's default, so the key is looked up under the port
    // really used: 80 for http, otherwise 443.
    return PinnedPublicKeyFor(url.host(), url.port(url.scheme() == u"http" ? 80 : 443));
}

// Set again unchanged, a tool tip still goes through the widget's events, request after request.
void ShowToolTip(QWidget& Widget, const QString& Text)
{
    if (Widget.toolTip() != Text)
        Widget.setToolTip(Text);
}

}  // namespace

QString WindowsLoginSentinel()
{
    const QString value = TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                               kWindowsLoginSentinelKey.toString(),
                                               kWindowsLoginSentinelValue.toString());
    return value.isEmpty() ? kBuiltInWindowsLoginSentinel.toString() : value;
}

void CopyConnection(const TSVTP& From, TSVTP& To)
{
    To.UserAgent = From.UserAgent;
    CopyConnectionKeepingUserAgent(From, To);
}

void CopyConnectionKeepingUserAgent(const TSVTP& From, TSVTP& To)
{
    // Copied field by field: assigning Server whole would also overwrite the method and document
    // server of To.
    To.Server.Server = From.Server.Server;
    To.Server.Port = From.Server.Port;
    To.Server.SSL = From.Server.SSL;
    To.Server.IPv4Only = From.Server.IPv4Only;
    To.Proxy = From.Proxy;
    To.Login = From.Login;
}

void ShowRequestFailure(QWidget* Owner, const QString& StatusText, int StatusCode, int ID)
{
    platform::MessageBoxRequest box;
    box.title = QGuiApplication::applicationDisplayName();
    box.text = QString::number(StatusCode) + QStringLiteral(" (") + QString::number(ID) + QStringLiteral("):  ") +
               StatusText;
    box.icon = platform::DialogIcon::Warning;
    box.topMost = true;
    box.parent = Owner;
    platform::Dialogs::messageBox(box);
}

QString ResponseHeaderValue(const QStringList& ResponseHeaders, QStringView Name)
{
    for (const QString& line : ResponseHeaders) {
        const qsizetype colon = line.indexOf(u':');
        // A line without a colon, or with nothing before it, is skipped, and the first match wins.
        // Only the first colon separates, so a value may hold more of them. The value is not
        // trimmed; CompleteRequest has removed the blank after the colon.
        if (colon > 0 && QStringView(line).left(colon).compare(Name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1);
    }
    return {};
}

TSVTP::TSVTP(QObject* Owner)
    : QObject(Owner)
{
    // Null when the owner is no widget; PostCompleteMessage allows for that.
    UI.Position.Parent = qobject_cast<QWidget*>(Owner);
    // Read once: it only changes with the server's, and a request should not wait on the store.
    windowsLoginSentinel_ = WindowsLoginSentinel();
}

TSVTP::~TSVTP()
{
    StopWorker();
    // The window was made without a parent, so nothing else owns it. If it is already gone, the
    // QPointer is null and the delete does nothing.
    delete transferWindow_;
}

TSVTPUIFrm* TSVTP::TransferWindow() const
{
    return transferWindow_;
}

void TSVTP::GetData()
{
    StartRequest(TSVTPExchange::Data, {}, {});
}

void TSVTP::GetFile()
{
    StartRequest(TSVTPExchange::File, {}, {});
}

void TSVTP::PostFile(const QString& FileName, const QString& UploadName)
{
    StartRequest(TSVTPExchange::Upload, FileName, UploadName);
}

void TSVTP::Abort()
{
    StopWorker();
    if (transferWindow_)
        transferWindow_->StopForClose();
}

bool TSVTP::AnswerArrived() const
{
    return worker_ && worker_->Answered();
}

void TSVTP::StopWorker()
{
    if (worker_)
        worker_->Stop();
    // Letting go of the worker makes AnswerArrived false and keeps the next StartRequest from
    // reporting it as superseded.
    worker_ = nullptr;
}

void TSVTP::StartRequest(TSVTPExchange exchange, const QString& FileName, const QString& UploadName)
{
    const bool upload = exchange == TSVTPExchange::Upload;
    HTTPMethod = upload ? TSVHTTPMethod::HTTPMethodPost : TSVHTTPMethod::HTTPMethodGet;
    DeleteFailure.clear();
    ShowActiveStatus();
    // An existing window is prepared even when it won't be shown: a cancel left over from an
    // earlier request would make EndRequest treat this one as cancelled.
    if (UI.Display || transferWindow_)
        PrepareTransferWindow(upload);
    // Read before StopWorker, which clears worker_; afterwards it would be false and Superseded
    // would not be sent.
    const bool silencesRunning = worker_;
    StopWorker();
    if (silencesRunning) {
        qCDebug(lcRequest) << "Request" << Ord(runningMethod_) << "superseded by" << Ord(Server.Method)
                           << "before its reply";
        // Names the silenced request by runningMethod_, because Server.Method already holds the
        // method of the new one.
        Q_EMIT Superseded(Ord(runningMethod_));
    }
    runningMethod_ = Server.Method;
    // Uploads go to the data server unless a document server of its own was named; the choice
    // sticks for later requests.
    if (Server.DocServer.isEmpty())
        Server.DocServer = Server.Server;

    // The worker gets its own copy of the settings, so a caller may refill the component while the
    // request runs.
    TSVTPRequest request;
    request.Exchange = exchange;
    request.FileName = FileName;
    request.UploadName = UploadName;
    request.Server = Server;
    request.Login = Login;
    request.Proxy = Proxy;
    request.SaveAs = SaveAs;
    request.PostParams = PostParams;
    request.RefreshRate = UI.RefreshRate;
    request.ID = ID;
    request.Hourglass = UI.Hourglass;
    request.DeleteAfterUpload = DeleteAfterUpload;
    request.SendToRecycleBin = SendToRecycleBin;
    request.DeleteFilename = DeleteFilename;
    request.DeleteFilenameStamp = DeleteFilenameStamp;
    request.UploadIdentity = UploadIdentity;
    request.DatabaseRetry = DatabaseRetry;
    request.Unattended = Unattended;
    request.LayoutID = LayoutID;
    request.UserAgent = UserAgent;
    request.Portal = Portal;
    request.LocalKey = LocalKey;
    request.Company = Company;
    request.LocalDB = LocalDB;
    request.WindowsLoginSentinel = windowsLoginSentinel_;
    // Looked up after DocServer has received its default, so that the URL of an upload is built
    // from the final server settings.
    request.PinnedPublicKey = ConnectionPin(Server, upload);
    request.DatabaseRetryDelay = DatabaseRetryDelay;
    request.FileWaitTime = FileWaitTime;
    request.StallTime = StallTime;
    request.ReplyLimit = ReplyLimit;
    // request is moved from here and must not be read again; the log line below uses the
    // component's fields instead.
    worker_ = new TSVTPThread(this, std::move(request), UI.Parent.PB, transferWindow_ != nullptr);

    // With Display set, PrepareTransferWindow has already created the window, so the pointer is
    // not tested here.
    if (UI.Display) {
        transferWindow_->SetTransferType(upload);
        transferWindow_->ResetForTransfer();
        transferWindow_->show();
    }
    qCDebug(lcRequest) << "Request" << Ord(Server.Method) << Server.MethodText << "ID" << ID;
    // Started last, when worker_ and the window are in place for whatever the worker reports.
    worker_->Start();
}

void TSVTP::PrepareTransferWindow(bool Upload)
{
    // Made on first need and reused. Should the window be destroyed in between, the QPointer turns
    // null and a new one is made.
    if (!transferWindow_)
        transferWindow_ = new TSVTPUIFrm(nullptr);
    transferWindow_->ClearCancel();
    transferWindow_->SetTransferType(Upload);
    // Copied for each request so that the window sees changes the caller made to UI since the last
    // one.
    transferWindow_->UI = UI;
}

void TSVTP::ShowActiveStatus()
{
    const TSVUIParent& parent = UI.Parent;
    // This component's resting text must go now, or ShowIdleStatus would bring it back at the end
    // in place of IdleMsg. A text set by another component stays.
    if (parent.StatusLabel)
        DropRestingStatus(*parent.StatusLabel, *this);
    if (parent.StatusPanel)
        parent.StatusPanel->setText(parent.ActiveMsg);
    if (parent.StatusLabel) {
        parent.StatusLabel->setText(parent.ActiveMsg);
        ShowToolTip(*parent.StatusLabel, parent.IdleMsg);
        if (QWidget* container = parent.StatusLabel->parentWidget())
            container->setVisible(true);
    }
    if (parent.PB) {
        // The range comes first because a progress bar ignores a value outside its current range.
        parent.PB->setRange(0, 100);
        parent.PB->setValue(0);
    }
}

void TSVTP::ShowIdleStatus()
{
    const TSVUIParent& parent = UI.Parent;
    if (parent.StatusPanel)
        parent.StatusPanel->setText(parent.IdleMsg);
    if (parent.StatusLabel) {
        parent.StatusLabel->setText(StatusAfterRequest(*parent.StatusLabel, parent.IdleMsg));
        ShowToolTip(*parent.StatusLabel, parent.IdleMsg);
    }
}

void TSVTP::EndRequest(const TSVTPResult& Result)
{
    // Cleared before any handler runs, so a request started from a handler doesn't count as
    // superseding this finished one.
    worker_ = nullptr;
    // Tested before the result is looked at: once the user has cancelled, a reply or an error that
    // still arrives is reported as cancelled only.
    if (transferWindow_ && transferWindow_->CancelRequested()) {
        ShowIdleStatus();
        if (OnCancelled)
            OnCancelled(Result.ID);
        return;
    }
    if (!Result.ErrorText.isEmpty()) {
        qCDebug(lcRequest) << "Request" << Ord(Server.Method) << "failed:" << Result.StatusCode << Result.ErrorText;
        // Closed before the event: a handler may start the next request and show the window again.
        // Otherwise a failed transfer keeps its window, with "&Close", whatever "close when the
        // transfer completes" says: what it reached stays in view beside the failure's box.
        if (transferWindow_ && Result.CloseWindowFirst)
            transferWindow_->close();
        // The idle text goes up before the handler runs; set afterwards, it would overwrite the
        // active text of a request the handler started.
        ShowIdleStatus();
        if (OnFailure)
            OnFailure(Result.ErrorText, Result.StatusCode, Result.ID);
        return;
    }
    CompleteRequest(Result);
}

void TSVTP::CompleteRequest(const TSVTPResult& Result)
{
    DeleteFailure = Result.DeleteFailure;
    if (transferWindow_ && transferWindow_->CloseOnComplete())
        transferWindow_->close();
    ShowIdleStatus();
    // Handlers read a header by name with ":" between name and value.
    QStringList headers = Result.Headers;
    // "Filename: a.txt" becomes "Filename:a.txt", so ResponseHeaderValue returns "a.txt" without a
    // leading blank.
    for (QString& line : headers)
        line.replace(QStringLiteral(": "), QStringLiteral(":"));
    // The handler may delete this component. The pointer then turns null, and UI is not touched
    // after the call.
    const QPointer<TSVTP> alive(this);
    if (OnComplete)
        OnComplete(Result.ResponseText, headers, Result.ID);
    if (alive)
        PostCompleteMessage(UI.Parent, UI.Position.Parent);
}

void PostCompleteMessage(const TSVUIParent& Parent, QWidget* PositionParent)
{
    if (Parent.OnCompleteMsg < 0)
        return;
    platform::WindowHandle target = Parent.OnCompleteMsgHwnd;
    // A negative handle means the parent named no window, so the message goes to the one the
    // component is placed over, if there is one.
    if (target < 0) {
        if (!PositionParent)
            return;
        target = platform::handleOf(PositionParent);
    }
    // A failed post is only logged, since the work it announces is already done.
    if (!platform::postMessage(target, quint32(Parent.OnCompleteMsg), 0, 0))
        qCWarning(lcRequest) << "No window to tell of the completed work:" << target;
}
