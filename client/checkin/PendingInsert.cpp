/*
 * Runs a two-step chain on the session's request component: CopyRecord asks for the copy of a
 * record, CopyReply takes the new record's number from the reply and posts the local file to it,
 * and UploadReply closes the chain. The steps share PendingInsertFile, which names the file until
 * the chain ends, and outcome_, which is Running from the copy request on. Forget and Superseded
 * end a chain whose reply will not come, and that also releases a caller blocked in
 * WaitUntilSettled.
 */
#include "PendingInsert.h"

#include "CheckInContext.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"
#include "SVEntryForm.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "UploadCheck.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPendingInsert, "stavlin.checkin.insert")

namespace {

const QString kIdle = QStringLiteral("Idle...");

// The record a copy was made from shows underlined from now on; its other font flags stay.
void UnderlineAncestor(TCheckInContext& Context, const QString& Ancestor)
{
    // Zero-based index into the font flags: "0000" becomes "0010".
    constexpr int kUnderline = 2;
    bool isNumber = false;
    const qint64 tag = Ancestor.trimmed().toLongLong(&isNumber);
    if (!isNumber || !Context.HasResultsRow(tag))
        return;
    QStringList items = TypeCellItems(Context.ResultsCell(tag, ResultsColumn::DocumentType));
    items[kTypeCellFontFlags][kUnderline] = u'1';
    Context.SetResultsCell(tag, ResultsColumn::DocumentType, JoinTypeCell(items));
}

}  // namespace

TPendingInsert::TPendingInsert(TCheckInContext& Context)
    : context_(Context)
{
}

void TPendingInsert::RegisterReplies(TMainReplies& Replies)
{
    // Both handlers capture this object, so it has to outlive its entries in Replies.
    Replies.Register(TKWMethod::MethodCopyRecord, [this](const TMainReply& Reply) { return CopyReply(Reply); });
    Replies.Register(TKWMethod::MethodCreateDocument, [this](const TMainReply& Reply) { return UploadReply(Reply); });
}

void TPendingInsert::CopyRecord(const QString& RecordID, const QString& RecordTitle, const QString& Title,
                                const QString& ParentID, const QString& File, bool DeleteAfterUpload,
                                bool SendToRecycleBin, const QStringList& Headers)
{
    // The copy is the record the file is for: a file that cannot go gets none.
    if (const TUploadCheck check = CheckUploadFile(File); !check) {
        qCWarning(lcPendingInsert).noquote() << "No copy of record" << RecordID << "made:" << check.Message;
        // With the file cleared and the outcome Failed, a WaitUntilSettled that follows returns
        // false at once and does not see the result of an earlier insert.
        PendingInsertFile.clear();
        outcome_ = TOutcome::Failed;
        platform::Dialogs::tell(platform::DialogIcon::Warning, check.Message, context_.OwnerWindow());
        return;
    }
    TSVTP& tp = *context_.SessionTP();
    // Connected before GetData, so that a request displacing the copy is noticed from the start.
    WatchForSupersession(tp);
    PendingInsertFile = File;
    outcome_ = TOutcome::Running;
    // The copy shows its progress only through the status label and bar; CopyReply turns Display
    // on for the upload.
    tp.UI.Display = false;
    tp.UI.Parent.StatusLabel = context_.ActiveStatusLabel();
    tp.UI.Parent.PB = context_.ActiveStatusBar();
    tp.UI.Parent.ActiveMsg = QStringLiteral("Copying Record '") + RecordTitle + QStringLiteral("' (#") + RecordID +
                             QStringLiteral(") - Waiting on Reply...");
    tp.UI.Parent.IdleMsg = kIdle;
    tp.DeleteAfterUpload = DeleteAfterUpload;
    tp.SendToRecycleBin = SendToRecycleBin;
    tp.DeleteFilename.clear();
    tp.Server.Method = TKWMethod::MethodCopyRecord;
    tp.Server.RequestHeaders = Headers;
    tp.PostParams = {RecordID, Title, ParentID};
    tp.GetData();
}

TMainReplyEnd TPendingInsert::CopyReply(const TMainReply& Reply)
{
    const QString ancestor = ResponseHeaderValue(Reply.Headers, u"Ancestor");
    if (!ancestor.isEmpty())
        UnderlineAncestor(context_, ancestor);
    const QStringList& items = Reply.Items;
    if (items.size() >= 4 && items.size() != 4) {
        if (const std::optional<TResultsRowText> row = ReadResultsRow(items[3])) {
            QList<TResultsRowText> rows{*row};
            context_.FitUDFColumns(items[2], rows);
            PlaceNewResultsRow(context_, items[0], rows.first(), TUnshownContainer::TopLevel);
        } else {
            qCWarning(lcPendingInsert) << "The copy's row names no container ID:" << items[3];
        }
    }
    // The second item is the number of the new record. value() gives an empty string when the
    // reply is shorter, so a short reply takes the failure branch below.
    const QString newRecord = items.value(1).trimmed();
    if (newRecord.isEmpty() || PendingInsertFile.isEmpty()) {
        qCWarning(lcPendingInsert) << "The copy named no record to upload" << PendingInsertFile << "to";
        PendingInsertFile.clear();
        outcome_ = TOutcome::Failed;
        return TMainReplyEnd::SharedEnd;
    }
    // The upload keeps the deletion choice the copy was sent with.
    TSVTP& tp = *context_.SessionTP();
    tp.UI.Caption = QGuiApplication::applicationDisplayName() + QStringLiteral(" Document Upload");
    tp.UI.Display = true;
    tp.UI.Parent.StatusLabel = context_.ActiveStatusLabel();
    tp.UI.Parent.PB = context_.ActiveStatusBar();
    tp.UI.Parent.ActiveMsg = QStringLiteral("Creating Document - Waiting on Reply...");
    tp.UI.Parent.IdleMsg = kIdle;
    tp.Server.Method = TKWMethod::MethodCreateDocument;
    // Replaces the headers that went with the copy; the record the file belongs to is named here
    // and not in the parameters.
    tp.Server.RequestHeaders = {QStringLiteral("ID: ") + newRecord};
    // The component still holds the three parameters of the copy.
    tp.PostParams.clear();
    tp.PostFile(PendingInsertFile);
    // EndNow is returned only here, where the next request is already under way; the branch that
    // gives up returns SharedEnd.
    return TMainReplyEnd::EndNow;
}

TMainReplyEnd TPendingInsert::UploadReply(const TMainReply& Reply)
{
    QList<TUploadedDocument> documents;
    QString error;
    if (ReadCreateDocumentReply(Reply.Text, documents, error))
        ApplyUploadedDocuments(context_, documents, context_.OwnerWindow());
    else
        qCWarning(lcPendingInsert) << "The upload's reply could not be read:" << error;
    // A reply that finds no chain running still has its documents applied above, but leaves the
    // outcome as it was.
    if (outcome_ == TOutcome::Running)
        outcome_ = TOutcome::Uploaded;
    PendingInsertFile.clear();
    // With several documents in the reply, only the record of the last one is opened.
    // CompleteMetadata is tested because calling an empty std::function throws.
    if (FlagToBoolDef(ResponseHeaderValue(Reply.Headers, u"EFoCD"), false) && !documents.isEmpty() && CompleteMetadata)
        CompleteMetadata(documents.last().RecordID);
    return TMainReplyEnd::SharedEnd;
}

void TPendingInsert::Forget()
{
    PendingInsertFile.clear();
    // A settled outcome stays: a request that fails after the upload does not turn Uploaded into
    // Failed.
    if (outcome_ == TOutcome::Running)
        outcome_ = TOutcome::Failed;
}

void TPendingInsert::WatchForSupersession(TSVTP& TP)
{
    // One connection for each component, however many copies are sent on it.
    if (watched_ == &TP)
        return;
    watched_ = &TP;
    QObject::connect(&TP, &TSVTP::Superseded, &TP, [this](int SilencedMethod) { Superseded(SilencedMethod); });
}

// Another command on the session's component silences the copy or its upload: no reply will
// come, so the chain ends here and the user learns that the file was not uploaded.
void TPendingInsert::Superseded(int SilencedMethod)
{
    // The component also carries other requests, so the silenced method has to be one of the
    // chain's two and the chain has to be running.
    const bool ours = SilencedMethod == Ord(TKWMethod::MethodCopyRecord) || SilencedMethod == Ord(TKWMethod::MethodCreateDocument);
    if (outcome_ != TOutcome::Running || !ours)
        return;
    // Copied first, because Forget clears the member and the message still needs the name.
    const QString file = PendingInsertFile;
    qCWarning(lcPendingInsert) << "The copy of" << file << "was superseded by another request";
    Forget();
    // Told from the event loop: the request that superseded the chain is still being started.
    QPointer<QWidget> owner = context_.OwnerWindow();
    // The component is the timer's context object, so the message is dropped if it is destroyed
    // first. The QPointer turns null if the owner window goes in the meantime.
    QTimer::singleShot(0, watched_, [file, owner] {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("Another command started before '") + file +
                                    QStringLiteral("' was uploaded; the document was not uploaded."),
                                owner);
    });
}

bool TPendingInsert::WaitUntilSettled()
{
    // The replies arrive as events, so a nested loop keeps them coming while the caller waits. The
    // handlers only set outcome_, which the timer looks at every 20 ms; after the upload's reply
    // the wait can thus last up to one interval longer.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (outcome_ != TOutcome::Running)
            loop.quit();
    });
    poll.start();
    // A chain that has already ended, or was never started, does not enter the loop.
    if (outcome_ == TOutcome::Running)
        loop.exec();
    return outcome_ == TOutcome::Uploaded;
}
