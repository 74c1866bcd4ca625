/*
 * Answers the two steps of an export by tree: the first lists where each document goes, the second
 * hands out its bytes. Both ask SampleRecordDocument, so they agree on which records have a
 * document.
 */
#include "SampleTreeExport.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

void ServeSampleTreeExport(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodExport2ArchiveByTree, [](const FakeRequest& Request) {
        QStringList lines;
        for (const QString& ID : Request.postParams()) {
            if (const auto document = SampleRecordDocument(ID)) {
                // The trailing backslash lets the file name, sent as the third item, follow the
                // folder directly.
                const QString folder = document->TypeName + QStringLiteral("\\MDT ") + document->MDTValue + u'\\';
                lines.append(WriteCommaText({ID, folder, document->FileName}));
            }
        }
        return FakeReply::ok(WriteCommaText(lines).toLatin1()).header("DocCount", QString::number(lines.size()));
    });
    Server.respond(TKWMethod::MethodExport2ArchiveByTree_GetDocument, [](const FakeRequest& Request) {
        const auto document = SampleRecordDocument(Request.postParams().value(0));
        if (!document)
            return FakeReply::status("HTTP/1.1 499 Document Not Found");
        return FakeReply::ok(document->Bytes);
    });
}
