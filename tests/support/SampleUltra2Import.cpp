/*
 * Answers the lookup by original filename with one fixed match; the comparison is exact and
 * case-sensitive, and other names get "0".
 */
#include "SampleUltra2Import.h"

#include "FakeServer.h"

namespace {

constexpr int kGetRecordByOriginalFilename = 339;

}  // namespace

void ServeSampleUltra2Import(FakeServer& server)
{
    server.respond(kGetRecordByOriginalFilename, [](const FakeRequest& request) {
        const bool known = request.postParams().value(0) == u"12345_Invoice_Spring.pdf";
        return FakeReply::ok(known ? QStringLiteral("1001") : QStringLiteral("0"));
    });
}
