#pragma once

#include "SVTKWDecs.h"
#include "SVTKWFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

class TSVTP;

// A check-in's connection: the caller's login, proxy, server, port, SSL and its trusted key, and
// the document port; the document server only when asked (the check-in form uploads to the
// server it talks to).
void CopyCheckInConnection(const TSVTP& From, TSVTP& To, bool WithDocServer);

// One check-in as a sequence on one request component: the record (create 53 or modify 68), then
// the document upload (1) when there is a file, then the contents upload (63) when there is a
// contents file, then done. The owner fills in what to send, starts it, and hands it the replies
// and failures of its component; the chain answers in one place for every step.
class TCheckInChain {
public:
    enum class TStep { None, Record, Document, Contents };

    explicit TCheckInChain(TSVTP& TP);

    // What to send. RecordHeaders go out with the record request; the uploads carry "ID: " with
    // DocumentIDs (contents: ContentsIDs) then ExtraDocumentHeaders.
    TKWMethod RecordMethod = TKWMethod::MethodCreateRecord;
    QStringList RecordParams;
    QStringList RecordHeaders;
    QString FileName;
    QString ContentFilename;
    QString DocumentIDs;
    QString ContentsIDs;
    QStringList ExtraDocumentHeaders;
    // The local file goes only after the upload that passed the success test, and only with the
    // last upload of the file: a document that is also its own contents is sent twice first.
    bool DeleteAfterUpload = false;
    QString DeleteFilename;
    TKWFileStamp DeleteFilenameStamp;
    bool SendToRecycleBin = false;

    // Before each request: status texts, the transfer window, the connection.
    std::function<void(TStep Step)> BeforeRequest;
    // The record reply; false (with the reason) fails the chain. It may change what the uploads send.
    std::function<bool(const QString& Reply, QString& Error)> OnRecordReply;
    std::function<void(const QString& Reply)> OnDocumentReply;
    std::function<void()> OnContentsReply;
    std::function<void()> OnFinished;
    std::function<void(TStep Step, const QString& StatusText, int StatusCode, int ID)> OnFailed;

    void Start();
    // Sends the document upload again, the record left as it is.
    void RetryDocument();

    TStep Step() const { return step_; }
    bool Running() const { return step_ != TStep::None; }

    // The owner's request events while the chain runs; false when the reply is not the chain's.
    bool Complete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    bool Failure(const QString& StatusText, int StatusCode, int ID);

private:
    void SendRecord();
    void SendDocument();
    void SendContents();
    void AfterDocument();
    void Finish();
    void Fail(const QString& StatusText, int StatusCode, int ID);
    void Upload(const QString& File, const QString& IDs, bool DeleteIt, TKWMethod Method);

    TSVTP& tp_;
    TStep step_ = TStep::None;
};
