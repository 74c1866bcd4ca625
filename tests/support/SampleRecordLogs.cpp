/*
 * Registers the handlers that answer the record log and account requests of the sample server. The
 * log handlers take the record's ID from the first posted parameter, let a builder make the rows
 * in code and send them as a list reply. Whether a record has a document, and which one, comes
 * from SampleRecordDocument. The handlers keep nothing between requests, so a revision that was
 * deleted or moved is listed as before the next time.
 */
#include "SampleRecordLogs.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

using namespace Qt::StringLiterals;

namespace {

// The event codes of the history's "Event" column.
enum class Event { DocumentViewed = 0, DocumentCreated = 1, RecordCreated = 4, RecordModified = 5, RevisionCreated = 10 };

// Each record's log rows get IDs of their own: the record's ID times ten and up.
QString RowID(qint64 Record, int Row)
{
    // Record 1001 and row 4 give 10014. Row numbers must stay below ten, or the IDs would run into
    // those of the next record.
    return QString::number(Record * 10 + Row);
}

QString Code(Event Code)
{
    return QString::number(int(Code));
}

// Rows 2, 3 and 5 are there only for a record with a document, and the list is not in the order of
// its dates. The record itself is not looked up here, so an ID the sample lacks still gets the
// first two rows.
QList<QStringList> History(qint64 Record, bool HasDocument)
{
    QList<QStringList> rows = {
        {RowID(Record, 1), u"3/2/2025 9:05 AM"_s, u"Ann Lee"_s, Code(Event::RecordCreated), u"Created at check-in"_s},
        {RowID(Record, 4), u"4/7/2025 11:20 AM"_s, u"Ben Okafor"_s, Code(Event::RecordModified), u"Title"_s},
    };
    if (HasDocument) {
        rows.append({RowID(Record, 2), u"3/2/2025 9:05 AM"_s, u"Ann Lee"_s, Code(Event::DocumentCreated), QString()});
        rows.append({RowID(Record, 3), u"3/3/2025 2:40 PM"_s, u"Ben Okafor"_s, Code(Event::DocumentViewed), QString()});
        rows.append({RowID(Record, 5), u"5/12/2025 10:02 AM"_s, u"Ann Lee"_s, Code(Event::RevisionCreated),
                     u"Revision 1"_s});
    }
    return rows;
}

QList<QStringList> AuditLog(qint64 Record)
{
    // ID, date, person, field ID (-2 the title), the value before and after.
    return {
        {RowID(Record, 1), u"4/7/2025 11:20 AM"_s, u"Ben Okafor"_s, u"-2"_s, u"Scan 0042"_s, u"Enrollment form"_s},
        {RowID(Record, 2), u"6/1/2025 8:45 AM"_s, u"Ann Lee"_s, u"1"_s, u"Fall 2024"_s, u"Spring 2025"_s},
    };
}

// All three rows carry the same file name, as there is one document behind them.
QList<QStringList> Revisions(qint64 Record, const SampleDocument& Document)
{
    // ID, date, revision (0 the original), person, file name, notes, reference date.
    return {
        {RowID(Record, 0), u"3/2/2025 9:05 AM"_s, u"0"_s, u"Ann Lee"_s, Document.FileName, QString(), QString()},
        {RowID(Record, 1), u"5/12/2025 10:02 AM"_s, u"1"_s, u"Ann Lee"_s, Document.FileName, u"Signed copy"_s,
         u"5/12/2025"_s},
        {RowID(Record, 2), u"9/30/2025 4:15 PM"_s, u"2"_s, QString(), Document.FileName, u"Corrected address"_s,
         QString()},
    };
}

}  // namespace

void ServeSampleRecordLogs(FakeServer& Server)
{
    using M = TKWMethod;
    Server.respond(M::MethodGetRecordHistory, [](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0);
        const qint64 record = id.toLongLong();
        // SampleRecordDocument makes the document's bytes too, so the first history request for a
        // record may have to wait until the main thread has painted them.
        return FakeReply::ok(WriteListReply(History(record, SampleRecordDocument(id).has_value())));
    });
    Server.respond(M::MethodGetAuditLog, [](const FakeRequest& Request) {
        return FakeReply::ok(WriteListReply(AuditLog(Request.postParams().value(0).toLongLong())));
    });
    Server.respond(M::MethodGetRevisions, [](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0);
        const auto document = SampleRecordDocument(id);
        // A record without a document gets an empty text, not a list written from no rows.
        return FakeReply::ok(document ? WriteListReply(Revisions(id.toLongLong(), *document)) : QString());
    });
    Server.respond(M::MethodGetDocumentRevision, [](const FakeRequest& Request) {
        const auto document = SampleRecordDocument(Request.postParams().value(0));
        if (!document)
            return FakeReply::status("HTTP/1.1 499 Document Not Found");
        return FakeReply::ok(document->Bytes);
    });
    // The second parameter goes back as it came; whether such a revision exists is not looked at.
    Server.respond(M::MethodDeleteRevision,
                   [](const FakeRequest& Request) { return FakeReply::ok(Request.postParams().value(1)); });
    Server.reply(M::MethodModifyRevisionOrder, FakeReply::ok(QByteArray()));
    Server.respond(M::MethodModifyPwd, [](const FakeRequest& Request) {
        return FakeReply::ok(WriteCommaText({Request.postParams().value(0)}));
    });
    Server.respond(M::MethodModifySystemAdministratorLogin, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        return FakeReply::ok(WriteCommaText({params.value(0), params.value(1)}));
    });
    // The name goes back bare, not as comma text like the two replies before it.
    Server.respond(M::MethodCreateDatabase,
                   [](const FakeRequest& Request) { return FakeReply::ok(Request.postParams().value(0)); });
}
