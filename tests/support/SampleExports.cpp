#include "SampleExports.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "SVTKWDecs.h"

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
    Server.respond(TKWMethod::MethodExportDocsByMDT, [](const FakeRequest& Request) {
        return FakeReply::ok("/srv/exports/by-mdt/" + QByteArray::number(Request.postParams().size()));
    });
}
