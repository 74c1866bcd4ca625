/*
 * Hands out the sample records' documents in three ways: as they are, checked out, and as a PDF.
 * Each responder looks the record up with SampleRecordDocument, replies 499 if there is none, and
 * otherwise sends the bytes with the headers its command calls for. Nothing is remembered between
 * requests, so a check-out leaves no trace in later replies.
 */
#include "SampleDocuments.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "SVTKWDecs.h"

namespace {

FakeReply NotFound()
{
    return FakeReply::status("HTTP/1.1 499 Document Not Found");
}

// Cuts at the last dot: "a.b.doc" gives "a.b". A name without a dot, or whose one dot comes first,
// stays whole.
QString BaseName(const QString& FileName)
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    return dot > 0 ? FileName.left(dot) : FileName;
}

}  // namespace

void ServeSampleDocuments(FakeServer& Server)
{
    using M = TKWMethod;
    // The record ID is the first posted value here; the other two commands read it from the "ID"
    // header.
    Server.respond(M::MethodGetDocument, [](const FakeRequest& Request) {
        const auto document = SampleRecordDocument(Request.postParams().value(0));
        if (!document)
            return NotFound();
        return FakeReply::ok(document->Bytes).header(QStringLiteral("Filename"), document->FileName);
    });
    Server.respond(M::MethodCheckOutDocument, [](const FakeRequest& Request) {
        const QString ID = Request.header(u"ID").value_or(QString());
        const auto document = SampleRecordDocument(ID);
        if (!document)
            return NotFound();
        // A request without a user name still needs someone to name in the "DT" cell.
        const QString user = Request.basicUserName().isEmpty() ? QStringLiteral("you") : Request.basicUserName();
        return FakeReply::ok(document->Bytes)
            .header(QStringLiteral("WT"), Request.header(u"WT").value_or(QString()))
            .header(QStringLiteral("ID"), ID)
            .header(QStringLiteral("DT"), SampleCheckedOutTypeCell(ID, user))
            .header(QStringLiteral("Title"), document->Title)
            .header(QStringLiteral("Filename"), document->FileName)
            .header(QStringLiteral("MDTUDF"), document->DueBack);
    });
    Server.respond(M::MethodGetPDFDocument, [](const FakeRequest& Request) {
        const auto document = SampleRecordDocument(Request.header(u"ID").value_or(QString()), true);
        if (!document)
            return NotFound();
        return FakeReply::ok(document->Bytes)
            .header(QStringLiteral("TID"), Request.header(u"PDFT").value_or(QString()))
            .header(QStringLiteral("DT"), document->TypeName)
            .header(QStringLiteral("Filename"), BaseName(document->FileName) + QStringLiteral(".pdf"));
    });
}
