/*
 * Answers the sync and FTP transfer commands without keeping any state, and adapts the login items
 * of one user so that the session has an FTP target.
 */
#include "SampleDocumentSync.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

namespace {

using M = TKWMethod;

constexpr int kRoleItem = 3;
constexpr int kFTPTargetItem = 58;

}  // namespace

void ServeSampleDocumentSync(FakeServer& Server)
{
    Server.respond(M::MethodTutorvale_SyncDocument, [](const FakeRequest& Request) {
        return FakeReply::ok(WriteCommaText(Request.postParams()));
    });
    Server.respond(M::MethodTransfer2FTP, [](const FakeRequest& Request) {
        QStringList transferred;
        QStringList errors;
        for (const QString& id : Request.postParams()) {
            // Text that is not a number converts to 0 and so counts as even.
            if (id.toLongLong() % 2 == 0)
                transferred << id;
            else
                errors << QStringLiteral("Document #") + id + QStringLiteral(" was refused by the FTP site");
        }
        // Refusals fill the body and the transferred IDs travel in the header, so a mixed transfer
        // reports both.
        const QString body = errors.isEmpty() ? QString(kEmptyListReply) : WriteCommaText(errors);
        return FakeReply::ok(body).header(QStringLiteral("RecIDs"), WriteCommaText(transferred));
    });
}

std::optional<QStringList> SampleDocumentSyncSession(const FakeRequest& Login, QStringList Items)
{
    if (Login.basicUserName().compare(QLatin1String("transfer"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Indexing does not lengthen the list, so Items must hold at least 59 entries.
    Items[kRoleItem] = QStringLiteral("0");
    Items[kFTPTargetItem] = QStringLiteral("Sample FTP Site");
    return Items;
}
