#include "SampleBarcodeImport.h"

#include "FakeServer.h"
#include "SampleClientSources.h"

#include <QHash>

#include <cstdio>

namespace {

constexpr int kModifyDocument = 75;
constexpr int kGetRecordByDTAndMDT = 186;
constexpr char kMaster[] = "1042";

struct TSampleRecord {
    QString ID;
    bool Electronic = false;
};

// By document type, the records of the sample master record.
const QHash<QString, TSampleRecord> kRecordsOfMaster = {{"3", {"7301", true}}, {"4", {"7302", false}}};

}  // namespace

void ServeSampleBarcodeImport(FakeServer& server)
{
    server.respond(kGetRecordByDTAndMDT, [](const FakeRequest& request) {
        if (request.header(u"MDT") != QLatin1String(kMaster))
            return SampleClientRecordLookup(request);
        const auto found = kRecordsOfMaster.constFind(request.header(u"DT").value_or(QString()));
        if (found == kRecordsOfMaster.cend())
            return FakeReply::ok(QString());
        return FakeReply::ok(found->ID).header(QStringLiteral("Electronic"),
                                               found->Electronic ? QStringLiteral("1") : QStringLiteral("0"));
    });
    server.respond(kModifyDocument, [](const FakeRequest& request) {
        std::printf("replacement: record %s, file %s, %lld bytes\n", qPrintable(request.header(u"ID").value_or(QString())),
                    qPrintable(request.header(u"Filename").value_or(QString())), static_cast<long long>(request.body.size()));
        std::fflush(stdout);
        return FakeReply::ok();
    });
}
