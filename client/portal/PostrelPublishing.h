#pragma once

#include "MainReplies.h"
#include "PortalPublishing.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

class TMainContext;
class TSVTP;
struct TKWHostedPortal;

Q_DECLARE_LOGGING_CATEGORY(lcPostrel)

// The mails a Postrel reply asks for: item 0 the text, item 1 the recipient, item 2 an optional
// second text to the same recipient. Each goes to the user's mail program without attachment.
void ComposePostrelMails(const QStringList& Items, QWidget* Owner);

// Publishing documents by e-mail through Postrel: the user chooses the expiry and the account in
// the Postrel dialog; a hosted session lets the document server publish (267 on TP); any other
// relays the documents itself: the Postrel user (263) and the documents (264) from the document
// server on TP, each document up to the Postrel service (265 on RemotePQDTP), then the publish
// there (266 on RemotePQTP). Either reply names the mails the user's mail program composes.
class TPostrelPublishing : public QObject {
    Q_OBJECT

public:
    explicit TPostrelPublishing(TMainContext& Context);
    ~TPostrelPublishing() override;

    // The two request components of the Postrel service, owned by the main window.
    TSVTP* RemotePQTP;
    TSVTP* RemotePQDTP;

    // The job: the post parameters of the publish (a header row, then one row a document), the
    // record IDs (led by one empty item while the job is prepared) and file names, the expiry, the
    // Postrel user and the session of the relayed upload.
    QStringList PostrelRows;
    QStringList PostrelDocIDs;
    QStringList PostrelDocNames;
    QString PostrelExpires;
    QString PostrelUser;
    QString PostrelSessionID;

    // The login hands TP's connection on to the two components.
    void ConnectComponents(const TSVTP& TP, const QString& Owner, const TKWHostedPortal& Hosted, bool DevBuild);

    void PUMP2PostrelClick();

private:
    bool CollectPostrelDocuments();
    void PublishToPostrel();
    void PrepareRemotePostrel();
    void PublishToRemotePostrel();
    QStringList AccountHeaders() const;
    QString NewPwdHeader() const;

    TMainReplyEnd ValidateReply(const TMainReply& Reply);
    TMainReplyEnd DownloadReply(const TMainReply& Reply);
    bool Download(int Index);
    void Upload(int Index);
    void RemotePQDTPComplete(int ID);
    void RemotePQTPComplete(const QString& Text);
    void RemotePostrelFailure(const QString& StatusText, int StatusCode, int ID);
    TWorkingFileStep JobStep(TSVTP& Component, TKWMethod Method, const QString& Step, QStringList Headers,
                             int Index) const;

    TMainContext& Context;
    QString thirdPartyEMail_;
    bool newPwd_ = false;
};
