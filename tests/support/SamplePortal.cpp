/*
 * Plays both the document server and the remote portal on one FakeServer, telling them apart by
 * the request's "DB" header. Creating remote records hands out portal IDs, a later publish to the
 * document server ties them to local records, and removing a publication returns those IDs so they
 * can be deleted on the portal. The responders share one PortalState, which other sample code
 * reads through SamplePortalRecordOf once ServeSamplePortal has run.
 */
#include "SamplePortal.h"

#include "FakeServer.h"
#include "SampleDeletes.h"
#include "SampleRecordCommands.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>
#include <QSet>

#include <memory>

namespace {

using M = TKWMethod;

const QString kPortalDB = QStringLiteral("Portal");

// The database name is compared with case, and a request without the header counts as one to the
// document server.
bool OnPortal(const FakeRequest& Request)
{
    return Request.header(u"DB").value_or(QString()).trimmed() == kPortalDB;
}

bool IsUser(const FakeRequest& Request, const char* Name)
{
    return Request.basicUserName().compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

QString Header(const FakeRequest& Request, QStringView Name)
{
    return Request.header(Name).value_or(QString()).trimmed();
}

FakeReply WithPortalKeys(FakeReply Reply)
{
    return Reply.header(QStringLiteral("RemoteKey"), QStringLiteral("sample-remote-key"))
        .header(QStringLiteral("Company"), QStringLiteral("Sample Portal"));
}

// Only the server's thread reads and changes it.
struct PortalState {
    QMap<QString, QString> PortalRecordOf;  // local record ID -> portal record ID
    QSet<QString> PortalRecords;            // made on the portal and not deleted there
    int NextPortalRecord = 9001;
};

// The state of the server that serves the portal last, for the replies of other sample files;
// it goes with that server's replies.
std::weak_ptr<PortalState>& ServedState()
{
    static std::weak_ptr<PortalState> state;
    return state;
}

}  // namespace

QString SamplePortalRecordOf(const QString& RecordID)
{
    // Without a served portal, or for a record never tied to one, the answer is "0".
    const std::shared_ptr<PortalState> state = ServedState().lock();
    return state ? state->PortalRecordOf.value(RecordID.trimmed(), QStringLiteral("0")) : QStringLiteral("0");
}

bool IsSamplePortalRequest(const FakeRequest& Request)
{
    return OnPortal(Request);
}

std::optional<QStringList> SamplePortalSession(const FakeRequest& Login, QStringList Items, std::uint16_t Port)
{
    // Either the user name or the database makes a login remote, so any user who logs in to
    // "Portal" gets the remote items too.
    const bool remote = IsUser(Login, "remote-publisher") || OnPortal(Login);
    if (!remote && !IsUser(Login, "publisher"))
        return std::nullopt;
    // The items are written by index, so the caller's list must already reach item 42, or item 55
    // for a remote login.
    Items[41] = QStringLiteral("1");  // publish to the portal
    Items[42] = QStringLiteral("1");  // remove from the portal
    if (remote) {
        Items[48] = QStringLiteral("1");
        Items[49] = QStringLiteral("sample-local-key");
        Items[50] = QStringLiteral("Sample College");
        Items[51] = QStringLiteral("127.0.0.1");
        // The remote portal is this same server, so the client is sent back to the port it came in
        // on.
        Items[52] = QString::number(Port);
        Items[53] = kPortalDB;
        Items[54] = QStringLiteral("portal-user");
        Items[55] = QStringLiteral("portal-password");
    }
    return Items;
}

void ServeSamplePortal(FakeServer& Server)
{
    auto state = std::make_shared<PortalState>();
    ServedState() = state;
    Server.respond(M::MethodPublishToPortal, [state](const FakeRequest& Request) {
        const QStringList records = Request.postParams();
        const QString localIDs = Header(Request, u"PortalRecIDs");
        if (OnPortal(Request))
            return WithPortalKeys(FakeReply::ok(WriteCommaText({QString(), localIDs, WriteCommaText(records)})));
        // The end of a remote publish names the portal's records in the order of the local ones.
        const QStringList portalRecords = ReadCommaText(localIDs);
        // Pairs the lists by position and stops at the shorter: records 5 and 7 with portal IDs
        // 9001 and 9002 give 5 to 9001 and 7 to 9002.
        for (qsizetype n = 0; n < records.size() && n < portalRecords.size(); ++n)
            state->PortalRecordOf.insert(records[n], portalRecords[n]);
        return FakeReply::ok(WriteCommaText({QString(), WriteCommaText(records)}));
    });
    Server.respond(M::MethodRemoveFromPortal, [state](const FakeRequest& Request) {
        QStringList portalRecords;
        for (const QString& id : Request.postParams()) {
            // Taking the entry also forgets it, so a second removal names no portal record. A
            // record published only locally has no entry and is skipped, though the reply still
            // lists it among the removed ones.
            if (const QString portal = state->PortalRecordOf.take(id); !portal.isEmpty())
                portalRecords << portal;
        }
        return FakeReply::ok(WriteCommaText({WriteCommaText(Request.postParams()), WriteCommaText(portalRecords)}));
    });
    Server.respond(M::MethodGetRecordForRemotePublishing, [](const FakeRequest& Request) {
        QStringList rows;
        for (const QString& id : Request.postParams())
            rows << WriteCommaText({id, QStringLiteral("Sample record ") + id});
        const FakeReply reply = FakeReply::ok(WriteCommaText(rows));
        return OnPortal(Request) ? WithPortalKeys(reply) : reply;
    });
    // The portal deletes its own records; the document server's are the record commands'.
    Server.respond(M::MethodDeleteRecord, [state](const FakeRequest& Request) {
        if (!OnPortal(Request))
            return SampleDeleteRecords(Request);
        // The whole list is checked before the first removal, so a refused request deletes
        // nothing.
        const QStringList ids = Request.postParams();
        if (std::optional<FakeReply> refused =
                RefuseUnheldRecords(ids, [&](const QString& ID) { return state->PortalRecords.contains(ID); }))
            return *refused;
        QStringList deleted;
        for (const QString& id : ids) {
            state->PortalRecords.remove(id.trimmed());
            deleted << id.trimmed();
        }
        return FakeReply::ok(WriteCommaText(deleted));
    });
    Server.respond(M::MethodCreateRemoteRecord, [state](const FakeRequest& Request) {
        QStringList made;
        // Makes one record for each posted parameter, whatever it contains: the first request,
        // with two, gets 9001 and 9002. The IDs are noted as held, which a later delete on the
        // portal depends on.
        for (qsizetype n = 0; n < Request.postParams().size(); ++n)
            made << QString::number(state->NextPortalRecord++);
        state->PortalRecords.unite(QSet<QString>(made.begin(), made.end()));
        return FakeReply::ok(WriteCommaText(made));
    });
    // Each transferred document becomes a new revision of its own record.
    Server.respond(M::MethodTransferRemoteRecord, [](const FakeRequest& Request) {
        QStringList codes;
        // Answers the record ID from the row's first cell with a minus sign in front, so a row for
        // record 17 gives "-17".
        for (const QString& row : Request.postParams())
            codes << u'-' + ReadCommaText(row).value(0);
        return FakeReply::ok(WriteCommaText(codes));
    });
}
