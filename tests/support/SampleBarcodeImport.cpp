/*
 * Answers barcode lookups for two sample records and remembers which of them holds a document. The
 * lookup and the three kinds of upload share one TElectronic, so an upload changes the Electronic
 * header of the lookups after it. Each responder wraps the one registered before it under the same
 * method and hands on requests about other records.
 */
#include "SampleBarcodeImport.h"

#include "FakeServer.h"

#include <QHash>
#include <QSet>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr int kCreateDocument = 1;
constexpr int kModifyDocument = 75;
constexpr int kCreateRevision = 78;
constexpr int kGetRecordByDTAndMDT = 186;
constexpr char kMaster[] = "1042";

// By document type, the records of the sample master record.
const QHash<QString, QString> kRecordsOfMaster = {{"3", "7301"}, {"4", "7302"}};

// Which of the records hold a document; the server's thread and a test's may both ask.
struct TElectronic {
    std::mutex Mutex;
    // 7302 is left out, so its lookups report 0 until an upload inserts it.
    QSet<QString> Records{QStringLiteral("7301")};
};

QString RecordOf(const FakeRequest& Request)
{
    return Request.header(u"ID").value_or(QString());
}

// Prints an upload to one of the sample records and takes it; hands the others on.
FakeServer::Responder Uploads(const char* What, FakeServer::Responder Earlier, std::shared_ptr<TElectronic> Electronic)
{
    // What is kept as a bare pointer, so the text must outlive the responder; the callers pass
    // string literals.
    return [What, Earlier = std::move(Earlier), Electronic](const FakeRequest& Request) {
        const QString record = RecordOf(Request);
        // A request without an ID header has an empty record here, which matches neither sample
        // record and so goes to Earlier.
        if (!kRecordsOfMaster.values().contains(record))
            return Earlier(Request);
        {
            // The lock covers just the insert, so printing does not hold up a lookup. A repeated
            // upload leaves the set unchanged.
            const std::lock_guard lock(Electronic->Mutex);
            Electronic->Records.insert(record);
        }
        std::printf("%s: record %s, file %s, %lld bytes\n", What, qPrintable(record),
                    qPrintable(Request.header(u"Filename").value_or(QString())), static_cast<long long>(Request.body.size()));
        std::fflush(stdout);
        return FakeReply::ok();
    };
}

}  // namespace

void ServeSampleBarcodeImport(FakeServer& server)
{
    const auto electronic = std::make_shared<TElectronic>();
    server.respond(kGetRecordByDTAndMDT, [electronic, earlier = server.responderOf(kGetRecordByDTAndMDT)](
                                             const FakeRequest& request) {
        if (request.header(u"MDT") != QLatin1String(kMaster))
            return earlier(request);
        const QString record = kRecordsOfMaster.value(request.header(u"DT").value_or(QString()));
        // Under master record 1042 a type such as 5 ends here with an empty reply; it is not
        // handed to the earlier responder.
        if (record.isEmpty())
            return FakeReply::ok(QString());
        const std::lock_guard lock(electronic->Mutex);
        return FakeReply::ok(record).header(QStringLiteral("Electronic"), electronic->Records.contains(record)
                                                                             ? QStringLiteral("1")
                                                                             : QStringLiteral("0"));
    });
    server.respond(kCreateDocument, Uploads("upload", server.responderOf(kCreateDocument), electronic));
    server.respond(kModifyDocument, Uploads("replacement", server.responderOf(kModifyDocument), electronic));
    server.respond(kCreateRevision, Uploads("revision", server.responderOf(kCreateRevision), electronic));
}
