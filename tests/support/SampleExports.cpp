#include "SampleExports.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "CommaText.h"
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
    Server.respond(TKWMethod::MethodExportEventChain, [](const FakeRequest& Request) {
        QStringList rows{WriteCommaText({"Key", "Group", "Record ID", "Date", "Event"})};
        for (const QString& ID : Request.postParams()) {
            const QString group = QStringLiteral("Sample group ") + QString::number(ID.toLongLong() % 2);
            rows.append(WriteCommaText({ID, group, ID, "1/2/2026 10:00 AM", "1"}));
            rows.append(WriteCommaText({"", "", ID, "1/3/2026 11:30 AM", "2"}));
        }
        return FakeReply::ok(WriteCommaText(rows).toLatin1()).header("Merged", Request.header(u"Merged").value_or("0"));
    });
    Server.respond(TKWMethod::MethodExportDocsByMDT, [](const FakeRequest& Request) {
        return FakeReply::ok("/srv/exports/by-mdt/" + QByteArray::number(Request.postParams().size()));
    });
}
