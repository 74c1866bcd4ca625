/*
 * Registers the handlers of the document commands, most of which edit a sample record's row in
 * place through ChangeSampleRecord. Its callback receives the row, values needed for the reply
 * leave it through captured variables, and its result tells whether the record was found. On a
 * miss a handler answers with the 499 status, hands the request to SampleClientRevision or leaves
 * the ID out of its reply, depending on the command. Uploads name their record in the ID header,
 * while deletes, moves and renames take IDs from the post parameters.
 */
#include "SampleDocumentCommands.h"

#include "FakeServer.h"
#include "SampleClientSources.h"
#include "SamplePortal.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QDateTime>

#include <cstdio>

namespace {

// Positions in a sample record's result row.
constexpr int kFilename = 3;
// A move leaves this cell alone, so the target record keeps its own location.
constexpr int kLocation = 4;
constexpr int kDocumentCreated = 7;
constexpr int kDocumentModified = 8;
constexpr int kDocumentDeleted = 9;
// Kept as text and raised by NextRevision.
constexpr int kRevision = 15;
constexpr int kStudentID = 16;

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm AP"));
}

// A missing header, or one that is not a number, gives 0.
qint64 RecordHeader(const FakeRequest& Request)
{
    return Request.header(u"ID").value_or(QString()).trimmed().toLongLong();
}

QString UploadedName(const FakeRequest& Request)
{
    return Request.header(u"Filename").value_or(QString());
}

// Text that is not a number counts as 0, so an empty cell becomes "1", and "4" becomes "5".
QString NextRevision(const QString& Revision)
{
    return QString::number(Revision.toInt() + 1);
}

FakeReply Missing()
{
    return FakeReply::status("HTTP/1.1 499 Record Not Found");
}

// The revision numbers handed out for the properties dialog.
int NextRevisionID()
{
    // Lasts for the whole process, so the numbers go on rising across servers; the first one
    // handed out is 7001.
    static int next = 7000;
    return ++next;
}

// Rows of ID and name for the list of locations. A location change does not look here but stores
// the text the client sends.
const QList<QStringList> kLocations = {{QStringLiteral("1"), QStringLiteral("Main Archive")},
                                       {QStringLiteral("2"), QStringLiteral("Records Room B")},
                                       {QStringLiteral("3"), QStringLiteral("Off-site Storage")}};

// Packs each row into one comma text; the caller packs the result once more to make the list.
QStringList Lines(const QList<QStringList>& Rows)
{
    QStringList lines;
    for (const QStringList& row : Rows)
        lines << WriteCommaText(row);
    return lines;
}

void AnswerUploads(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodCreateDocument, [](const FakeRequest& Request) {
        const qint64 id = RecordHeader(Request);
        const QString file = UploadedName(Request);
        const QString created = Now();
        // A person trying the import service watches for this line.
        std::printf("upload: record %lld, file %s, %lld bytes\n", static_cast<long long>(id), qPrintable(file),
                    static_cast<long long>(Request.body.size()));
        // Output to a pipe is held back in a buffer, so without the flush the line could arrive
        // long after the upload.
        std::fflush(stdout);
        // The result is not used, so an upload for a record the samples do not hold is answered
        // with ok as well.
        ChangeSampleRecord(id, [&](QStringList& Row) {
            Row[kFilename] = file;
            Row[kDocumentCreated] = created;
            // A document inserted after a delete is present again, so the deletion date goes.
            Row[kDocumentDeleted].clear();
        });
        // The outer call makes a list with this one row in it, unlike the flat replies to a
        // replace or a revision.
        return FakeReply::ok(WriteCommaText({WriteCommaText({QString::number(id), file, created, QString(QChar(1))})}));
    });
    Server.respond(TKWMethod::MethodModifyDocument, [](const FakeRequest& Request) {
        const qint64 id = RecordHeader(Request);
        const QString file = UploadedName(Request);
        const QString modified = Now();
        // A replace sets the name and the modified date but leaves the revision number as it is.
        if (!ChangeSampleRecord(id, [&](QStringList& Row) {
                Row[kFilename] = file;
                Row[kDocumentModified] = modified;
            }))
            return Missing();
        return FakeReply::ok(WriteCommaText({QString::number(id), file, modified}));
    });
    Server.respond(TKWMethod::MethodCreateRevision, [](const FakeRequest& Request) {
        const qint64 id = RecordHeader(Request);
        const QString file = UploadedName(Request);
        const QString modified = Now();
        // The portal's own record of a published document takes the revision as it comes.
        if (IsSamplePortalRequest(Request))
            return FakeReply::ok(WriteCommaText({QString::number(id), file, modified, QStringLiteral("1"),
                                                 QStringLiteral("0"), QString()}));
        QString revision;
        if (!ChangeSampleRecord(id, [&](QStringList& Row) {
                Row[kFilename] = file;
                Row[kDocumentModified] = modified;
                // Sets the cell and the captured variable together, because the row is out of
                // reach once the callback returns and the reply needs the number.
                revision = Row[kRevision] = NextRevision(Row[kRevision]);
            }))
            // The import service revises records the searches do not hold: the clients' records
            // and those it has just made.
            return SampleClientRevision(Request);
        return FakeReply::ok(WriteCommaText({QString::number(id), file, modified, revision,
                                             SamplePortalRecordOf(QString::number(id)), QString()}))
            .header(QStringLiteral("RevID"), QString::number(NextRevisionID()));
    });
    // Both commands get a fixed ok, and the sample records do not change.
    for (TKWMethod contents : {TKWMethod::MethodModifyDocumentContents, TKWMethod::MethodDeleteDocumentContents})
        Server.reply(contents, FakeReply::ok());
}

void AnswerRecordChanges(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodDeleteDocument, [](const FakeRequest& Request) {
        // Taken once, so all the records of one request carry the same date, which is also the
        // reply's first item. The IDs that were found follow it.
        const QString deleted = Now();
        QStringList items{deleted};
        for (const QString& id : Request.postParams()) {
            if (ChangeSampleRecord(id.toLongLong(), [&](QStringList& Row) {
                    Row[kFilename].clear();
                    Row[kDocumentDeleted] = deleted;
                }))
                items << id;
        }
        return FakeReply::ok(WriteCommaText(items));
    });
    Server.reply(TKWMethod::MethodEnumPLs, FakeReply::ok(WriteCommaText(Lines(kLocations))));
    Server.respond(TKWMethod::MethodModifyRecordPL, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        // The first parameter is itself a comma text of IDs. The third is the location text that
        // goes into the rows and back in the reply.
        for (const QString& id : ReadCommaText(params.value(0)))
            ChangeSampleRecord(id.toLongLong(), [&](QStringList& Row) { Row[kLocation] = params.value(2); });
        return FakeReply::ok(WriteCommaText({params.value(0), params.value(2)}));
    });
    Server.respond(TKWMethod::MethodRenameDocument2, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        QStringList items;
        for (const QString& id : ReadCommaText(params.value(0))) {
            QString name;
            // The sample keeps no first name of its own: the original is the name it has.
            if (ChangeSampleRecord(id.toLongLong(), [&](QStringList& Row) {
                    // An empty new name leaves the row unchanged, and the reply then carries the
                    // name it already has.
                    if (!params.value(1).isEmpty())
                        Row[kFilename] = params.value(1);
                    name = Row[kFilename];
                }))
                items << WriteCommaText({id, name});
        }
        return FakeReply::ok(WriteCommaText(items));
    });
    Server.respond(TKWMethod::MethodModifyRevisionProperties,
                   [](const FakeRequest& Request) { return FakeReply::ok(Request.postParams().value(0)); });
}

void AnswerMoves(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodMoveDocumentAndMetadata, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        // Read before the target changes, so the callback below has the source's cells at hand.
        const QStringList source = SampleRecordRow(params.value(0).toLongLong());
        QStringList moved;
        // When the source is missing, the second test does not run and the target stays as it was.
        if (source.isEmpty() || !ChangeSampleRecord(params.value(1).toLongLong(), [&](QStringList& Row) {
                // Cells 0 to 2 and the location remain the target's; the others, from the file
                // name on, are taken from the source.
                for (int column = kFilename; column < Row.size(); ++column) {
                    if (column != kLocation)
                        Row[column] = source.value(column);
                }
                moved = Row;
            }))
            return Missing();
        // The source record itself stays and loses just its file name, in contrast to the next
        // command, which removes it.
        ChangeSampleRecord(params.value(0).toLongLong(), [](QStringList& Row) { Row[kFilename].clear(); });
        return FakeReply::ok(WriteCommaText(
            {WriteCommaText({QStringLiteral("0"), params.value(1), SampleResultConfig(), WriteCommaText(moved)})}));
    });
    Server.respond(TKWMethod::MethodMoveDocumentAsRevisionAndDeleteSrc, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        // An unknown record gives an empty row and so an empty name; the test below thus covers
        // both a missing source and a source without a document.
        const QString file = SampleRecordRow(params.value(0).toLongLong()).value(kFilename);
        const QString modified = Now();
        QString revision;
        if (file.isEmpty() || !ChangeSampleRecord(params.value(1).toLongLong(), [&](QStringList& Row) {
                Row[kFilename] = file;
                Row[kDocumentModified] = modified;
                revision = Row[kRevision] = NextRevision(Row[kRevision]);
            }))
            // The import service revises records the searches do not hold: the clients' records
            // and those it has just made.
            return SampleClientRevision(Request);
        // Done last, when the target has taken the file; a failed move returns earlier and keeps
        // the source.
        RemoveSampleRecord(params.value(0).toLongLong());
        return FakeReply::ok(WriteCommaText({params.value(1), file, modified, revision, QStringLiteral("0"), QString()}))
            .header(QStringLiteral("DeletedRecID"), params.value(0));
    });
}

// A cover sheet for the record's student and every document type asked for.
void AnswerCoverSheets(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodTutorvale_GetCoverSheetData, [](const FakeRequest& Request) {
        const QStringList row = SampleRecordRow(Request.header(u"RecID").value_or(QString()).toLongLong());
        if (row.isEmpty())
            return Missing();
        // An empty cell or the single 0x01 means no student, and a fixed one stands in so that the
        // sheet can still be made.
        QString student = row.value(kStudentID);
        if (student.isEmpty() || student == QString(QChar(1)))
            student = QStringLiteral("S-20000");
        // Cutting the first two characters turns "S-20000" into "Student 20000".
        QStringList items{WriteCommaText({WriteCommaText({student, QStringLiteral("Student ") + student.mid(2)})})};
        static const QStringList names = {"Transcript", "Invoice", "Memo", "Enrollment Form"};
        for (const QString& type : Request.postParams()) {
            // Type IDs count from 1 and the list from 0, so "1" is "Transcript". An ID outside the
            // list, or text that is not a number, falls back to "Document".
            const QString name = names.value(type.toInt() - 1, QStringLiteral("Document"));
            // The first cell is the name in capitals with hyphens for spaces: "Enrollment Form"
            // gives "ENROLLMENT-FORM".
            items << WriteCommaText({name.toUpper().replace(u' ', u'-'), name, QStringLiteral("2025")});
        }
        return FakeReply::ok(WriteCommaText(items));
    });
}

}  // namespace

void AddSampleDocumentCommandReplies(FakeServer& Server)
{
    AnswerUploads(Server);
    AnswerRecordChanges(Server);
    AnswerMoves(Server);
    AnswerCoverSheets(Server);
}
