/*
 * Registers replies for a batch import that are fixed or depend on the current request alone, so
 * nothing is remembered between calls and they can come in any order.
 */
#include "SampleBatchImport.h"

#include "FakeServer.h"
#include "SampleDeletes.h"

#include <cstdio>

namespace {

constexpr int kDeleteRecord = 69;
constexpr int kModifyMDTRecord = 112;
constexpr int kDeleteMDTRecord = 113;
constexpr int kGetLoginByUN = 161;
constexpr int kGetClassificationPathByDT = 163;
constexpr int kRenameDocument = 164;
constexpr int kSyncStudentDoc = 262;

FakeReply Deleted(const FakeRequest& Request)
{
    // value(0) is empty when nothing was posted, and such a request is answered as deleted; just
    // the ID 0 is refused.
    if (Request.postParams().value(0) == u"0")
        return SampleRecordNotFound();
    return FakeReply::ok("1");
}

}  // namespace

void ServeSampleBatchImport(FakeServer& server)
{
    server.respond(kGetLoginByUN, [](const FakeRequest& Request) {
        if (Request.header(u"UN") == u"clerk")
            return FakeReply::ok("clerk-pw");
        return FakeReply::status("HTTP/1.1 499 Unknown User");
    });
    server.respond(kSyncStudentDoc, [](const FakeRequest& Request) {
        return FakeReply::ok(Request.postParams().value(1) == u"S100" ? "68,7301,901" : "53,,901");
    });
    // Echoes the first posted parameter whatever it is, so no modification is refused here.
    server.respond(kModifyMDTRecord, [](const FakeRequest& Request) { return FakeReply::ok(Request.postParams().value(0)); });
    server.respond(kDeleteRecord, Deleted);
    server.respond(kDeleteMDTRecord, Deleted);
    server.reply(kGetClassificationPathByDT, FakeReply::ok("Finance\\Invoices"));
    server.respond(kRenameDocument, [](const FakeRequest& Request) {
        std::printf("rename: record %s as %s under %s\n", qPrintable(Request.header(u"ID").value_or(QString())),
                    qPrintable(Request.header(u"RenameAs").value_or(QString())),
                    qPrintable(Request.header(u"ClassPath").value_or(QString())));
        // Flushed at once, because stdout is fully buffered when it goes to a pipe or file and the
        // line would show late.
        std::fflush(stdout);
        return FakeReply::ok();
    });
}
