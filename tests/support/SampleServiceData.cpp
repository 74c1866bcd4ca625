/*
 * Answers the import service's requests with fixed field and document-type lists, looks up IDs by
 * name and numbers new records. The login items are only built here; no login answer is
 * registered, so the caller must send them. The record counter is the one state that changes
 * between requests.
 */
#include "SampleServiceData.h"

#include "CommaText.h"
#include "FakeServer.h"

#include <QAtomicInt>

#include <memory>

namespace {

constexpr int kEnumUDFs = 10;
constexpr int kEnumDTs = 47;
constexpr int kCreateRecord = 53;
constexpr int kGetDocumentFileSize = 91;
constexpr int kGetSGIDByName = 224;
constexpr int kGetSFIDByName = 225;

FakeReply IDOf(const QStringList& Names, const QStringList& IDs, const FakeRequest& Request)
{
    // Names and IDs run in parallel, so both need the same length; an unknown or absent name gives
    // "0".
    const qsizetype at = Names.indexOf(Request.postParams().value(0));
    return FakeReply::ok(at < 0 ? QStringLiteral("0") : IDs[at]);
}

}  // namespace

QStringList SampleServiceLoginItems(std::uint16_t DocPort)
{
    QStringList items(60, QStringLiteral("0"));
    items[0] = QStringLiteral("Sample Import Session");
    items[34] = QString::number(DocPort);
    items[59] = QString();
    return items;
}

void ScriptSampleServiceData(FakeServer& server)
{
    server.respond(kEnumUDFs, [](const FakeRequest& request) {
        if (request.header(u"FilterToType") == u"2")
            return FakeReply::ok(WriteListReply({{"31", "Student ID", "0"}}));
        return FakeReply::ok(WriteListReply({{"21", "Invoice Number", "1"}, {"22", "Due Date", "2"}}));
    });
    server.reply(kEnumDTs,
                 FakeReply::ok(WriteListReply({{"3", "Invoices", "INV"}, {"4", "Letters", "LTR"}, {"5", "Transcripts", "TR"}})));
    server.respond(kGetSGIDByName, [](const FakeRequest& request) {
        return IDOf({"Accounting", "Admissions"}, {"11", "12"}, request);
    });
    server.respond(kGetSFIDByName, [](const FakeRequest& request) { return IDOf({"Confidential"}, {"2"}, request); });
    // The handler shares ownership of the counter, which must outlive this function.
    auto nextRecord = std::make_shared<QAtomicInt>(5000);
    server.respond(kCreateRecord, [nextRecord](const FakeRequest&) {
        // fetchAndAddOrdered returns the value before adding, so the first record is 5001, the
        // next 5002.
        return FakeReply::ok(WriteCommaText({QStringLiteral("0"), QString::number(nextRecord->fetchAndAddOrdered(1) + 1)}));
    });
    // The records made hold no document as far as the service asks (before it uploads to a record
    // it kept from an earlier try).
    server.reply(kGetDocumentFileSize, FakeReply::ok("0"));
}
