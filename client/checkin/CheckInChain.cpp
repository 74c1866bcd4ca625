/*
 * Runs the requests of one check-in over a borrowed request component, sending each after the
 * reply to the one before. Start sends the record; Complete reads step_ to tell which reply has
 * arrived, calls the owner's hook and sends the next request or finishes, while Failure ends the
 * run at the step that was out. step_ carries the sequence, so the owner has to pass its
 * component's replies and failures in here.
 */
#include "CheckInChain.h"

#include "SVTP.h"

#include <utility>

void CopyCheckInConnection(const TSVTP& From, TSVTP& To, bool WithDocServer)
{
    CopyConnection(From, To);
    To.Server.DocPort = From.Server.DocPort;
    if (WithDocServer)
        To.Server.DocServer = From.Server.DocServer;
}

TCheckInChain::TCheckInChain(TSVTP& TP)
    : tp_(TP)
{
}

void TCheckInChain::Start()
{
    SendRecord();
}

void TCheckInChain::RetryDocument()
{
    SendDocument();
}

void TCheckInChain::SendRecord()
{
    step_ = TStep::Record;
    if (BeforeRequest)
        BeforeRequest(step_);
    tp_.Server.Method = RecordMethod;
    tp_.Server.RequestHeaders = RecordHeaders;
    tp_.PostParams = RecordParams;
    tp_.GetData();
}

void TCheckInChain::Upload(const QString& File, const QString& IDs, bool DeleteIt, TKWMethod Method)
{
    if (BeforeRequest)
        BeforeRequest(step_);
    tp_.Server.Method = Method;
    tp_.Server.RequestHeaders = QStringList{QStringLiteral("ID: ") + IDs} + ExtraDocumentHeaders;
    tp_.PostParams.clear();
    // Each upload decides on deletion itself, never inheriting the one before.
    tp_.DeleteAfterUpload = DeleteIt;
    // Without deletion the name and stamp are emptied too, so nothing set for an earlier upload
    // stays on the component.
    tp_.DeleteFilename = DeleteIt ? DeleteFilename : QString();
    tp_.DeleteFilenameStamp = DeleteIt ? DeleteFilenameStamp : TKWFileStamp();
    tp_.SendToRecycleBin = SendToRecycleBin;
    tp_.PostFile(File);
}

void TCheckInChain::SendDocument()
{
    step_ = TStep::Document;
    Upload(FileName, DocumentIDs, DeleteAfterUpload && ContentFilename.isEmpty(), TKWMethod::MethodCreateDocument);
}

void TCheckInChain::SendContents()
{
    step_ = TStep::Contents;
    // The contents header carries no document-status line.
    const QStringList extra = std::exchange(ExtraDocumentHeaders, {});
    Upload(ContentFilename, ContentsIDs, DeleteAfterUpload, TKWMethod::MethodIndexDocumentContents);
    ExtraDocumentHeaders = extra;
}

void TCheckInChain::AfterDocument()
{
    if (!ContentFilename.isEmpty())
        SendContents();
    else
        Finish();
}

void TCheckInChain::Finish()
{
    // Reset before the callback, so an owner that asks Running or starts again from OnFinished
    // finds the chain idle.
    step_ = TStep::None;
    tp_.DeleteAfterUpload = false;
    tp_.DeleteFilename.clear();
    tp_.DeleteFilenameStamp = {};
    if (OnFinished)
        OnFinished();
}

void TCheckInChain::Fail(const QString& StatusText, int StatusCode, int ID)
{
    const TStep failed = std::exchange(step_, TStep::None);
    tp_.DeleteAfterUpload = false;
    tp_.DeleteFilename.clear();
    tp_.DeleteFilenameStamp = {};
    if (OnFailed)
        OnFailed(failed, StatusText, StatusCode, ID);
}

bool TCheckInChain::Complete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    Q_UNUSED(ResponseHeaders);
    switch (step_) {
    case TStep::None:
        // An idle chain leaves the reply to the owner, whose own request it answers.
        return false;
    case TStep::Record: {
        QString error;
        // The hook runs before the file names are looked at, so the IDs it sets go out with the
        // uploads. Its refusal is reported with status 200, since the request itself was answered.
        if (OnRecordReply && !OnRecordReply(ResponseText, error)) {
            Fail(error, 200, ID);
            return true;
        }
        if (!FileName.isEmpty())
            SendDocument();
        else if (!ContentFilename.isEmpty())
            SendContents();
        else
            Finish();
        return true;
    }
    case TStep::Document:
        if (OnDocumentReply)
            OnDocumentReply(ResponseText);
        AfterDocument();
        return true;
    case TStep::Contents:
        if (OnContentsReply)
            OnContentsReply();
        Finish();
        return true;
    }
    return false;
}

bool TCheckInChain::Failure(const QString& StatusText, int StatusCode, int ID)
{
    if (step_ == TStep::None)
        return false;
    Fail(StatusText, StatusCode, ID);
    return true;
}
