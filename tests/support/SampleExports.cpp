/*
 * Answers the size and export requests, and can make the size request follow the uploads.
 * ServeSampleExports computes its replies from the posted IDs and the sample records.
 * KeepSampleUploadSizes then wraps responders already registered: the upload ones note each
 * accepted body's size, and the size one uses those before asking the earlier responder. It
 * therefore has to run after the responders it wraps are in place.
 */
#include "SampleExports.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

// The size of each record's document as the last upload the server took left it.
struct TakenUploads {
    // Guards Sizes, which the upload responders write and the size responder reads.
    QMutex Lock;
    QHash<QString, qint64> Sizes;
};

bool Accepted(const FakeReply& Reply)
{
    return Reply.head().startsWith("HTTP/1.1 200") && !Reply.dropsConnection();
}

// Runs the earlier responder first and without the lock, then passes its reply on unchanged. A
// refused or dropped upload leaves the size noted before.
FakeServer::Responder Taking(FakeServer::Responder Earlier, std::shared_ptr<TakenUploads> Taken)
{
    return [Earlier = std::move(Earlier), Taken](const FakeRequest& Request) {
        const FakeReply reply = Earlier(Request);
        if (Accepted(reply)) {
            const QMutexLocker locked(&Taken->Lock);
            // The size is that of the whole request body. A later upload for the same ID replaces
            // it.
            Taken->Sizes.insert(Request.header(u"ID").value_or(QString()).trimmed(), Request.body.size());
        }
        return reply;
    };
}

}  // namespace

void ServeSampleExports(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodGetDocumentFileSize, [](const FakeRequest& Request) {
        qint64 total = 0;
        for (const QString& ID : Request.postParams()) {
            if (const auto document = SampleRecordDocument(ID))
                total += document->Bytes.size();
        }
        return FakeReply::ok(QByteArray::number(total));
    });
    Server.respond(TKWMethod::MethodExportEventChain, [](const FakeRequest& Request) {
        QStringList rows{WriteCommaText({"Key", "Group", "Record ID", "Date", "Event"})};
        for (const QString& ID : Request.postParams()) {
            // ID 7 falls in group 1 and ID 8 in group 0; text that is no number reads as 0.
            const QString group = QStringLiteral("Sample group ") + QString::number(ID.toLongLong() % 2);
            rows.append(WriteCommaText({ID, group, ID, "1/2/2026 10:00 AM", "1"}));
            // The second event leaves key and group blank and repeats just the record ID.
            rows.append(WriteCommaText({"", "", ID, "1/3/2026 11:30 AM", "2"}));
        }
        return FakeReply::ok(WriteCommaText(rows).toLatin1()).header("Merged", Request.header(u"Merged").value_or("0"));
    });
    Server.respond(TKWMethod::MethodExportDocsByMDT, [](const FakeRequest& Request) {
        return FakeReply::ok("/srv/exports/by-mdt/" + QByteArray::number(Request.postParams().size()));
    });
}

void KeepSampleUploadSizes(FakeServer& Server)
{
    const auto taken = std::make_shared<TakenUploads>();
    for (TKWMethod upload : {TKWMethod::MethodCreateDocument, TKWMethod::MethodModifyDocument,
                             TKWMethod::MethodCreateRevision})
        Server.respond(upload, Taking(Server.responderOf(upload), taken));
    // The earlier responder is fetched before respond() registers the new one, so the new one
    // calls the old and not itself.
    Server.respond(TKWMethod::MethodGetDocumentFileSize, [taken, earlier = Server.responderOf(
                                                                     TKWMethod::MethodGetDocumentFileSize)](
                                                             const FakeRequest& Request) {
        // If 5 was uploaded with 300 bytes and 6 was not uploaded, 300 is added here, 6 goes on to
        // the earlier responder, and its 120 makes the reply 420.
        qint64 total = 0;
        QStringList others;
        {
            const QMutexLocker locked(&taken->Lock);
            for (const QString& ID : Request.postParams()) {
                if (const auto size = taken->Sizes.constFind(ID.trimmed()); size != taken->Sizes.cend())
                    total += *size;
                else
                    others.append(ID);
            }
        }
        if (others.isEmpty())
            return FakeReply::ok(QByteArray::number(total));
        // A copy of the request whose body lists just the IDs without a noted size, so no record
        // is counted twice.
        FakeRequest rest = Request;
        rest.body = WriteCommaText(others).toLatin1();
        const FakeReply reply = earlier(rest);
        // A failure is passed on as it is; the part already summed is dropped.
        if (!Accepted(reply))
            return reply;
        return FakeReply::ok(QByteArray::number(total + reply.bodyToSend().toByteArray().trimmed().toLongLong()));
    });
}
