/*
 * Acknowledges the three ways a drawer gives a document back. Nothing is stored except a counter
 * for revision IDs, so the replies depend on the request's headers.
 */
#include "SampleDrawers.h"

#include "FakeServer.h"
#include "SamplePortal.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <atomic>
#include <memory>

namespace {

// A missing header becomes an empty string, so the drawer and document keep their places in the
// reply.
QStringList Echo(const FakeRequest& Request)
{
    return {Request.header(u"WT").value_or(QString()), Request.header(u"Doc").value_or(QString())};
}

}  // namespace

void ServeSampleDrawers(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodCheckInModify,
                   [](const FakeRequest& Request) { return FakeReply::ok(WriteCommaText(Echo(Request))); });
    // Shared with the responder and atomic, so that no two revisions get the same number; the
    // first gets 900 itself.
    const auto revisions = std::make_shared<std::atomic<int>>(900);
    Server.respond(TKWMethod::MethodCheckInRevision, [revisions](const FakeRequest& Request) {
        const QString portalRecord = SamplePortalRecordOf(Request.header(u"ID").value_or(QString()));
        return FakeReply::ok(WriteCommaText(Echo(Request) << portalRecord))
            .header(QStringLiteral("RevID"), QString::number((*revisions)++));
    });
    Server.respond(TKWMethod::MethodCheckInDiscard, [](const FakeRequest& Request) {
        // The presence of "IgnoreError" is enough; its value isn't looked at.
        if (Request.header(u"ID") == QStringLiteral("locked") && !Request.header(u"IgnoreError"))
            return FakeReply::status("HTTP/1.1 409 Checked Out Elsewhere");
        return FakeReply::ok(WriteCommaText(Echo(Request)));
    });
}

std::optional<QStringList> SampleDrawersSession(const FakeRequest& Login, QStringList Items)
{
    if (Login.basicUserName().compare(QLatin1String("reviser"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Items must already hold at least 64 values.
    Items[63] = QStringLiteral("1");
    return Items;
}
