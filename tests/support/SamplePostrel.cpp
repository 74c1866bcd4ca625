/*
 * Answers a client's publishing requests with made-up replies and marks the login of the two
 * sample users that may publish. SamplePostrelSession edits the login's items, and
 * ServeSamplePostrel registers the replies. Publishing through the client starts with validation,
 * which hands out kPostrelUser; the later document and publish requests must send that name back.
 * No handler keeps state, so a request is judged by its own headers and parameters alone.
 */
#include "SamplePostrel.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

namespace {

using M = TKWMethod;

constexpr int kPublishToPostrelItem = 13;
constexpr int kHostedItem = 57;
const QString kPostrelUser = QStringLiteral("sample-postrel-user");

bool IsUser(const FakeRequest& Request, const char* Name)
{
    return Request.basicUserName().compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

QString Header(const FakeRequest& Request, QStringView Name)
{
    return Request.header(Name).value_or(QString()).trimmed();
}

FakeReply Refused(const char* Why)
{
    return FakeReply::status(QByteArray("HTTP/1.1 400 ") + Why);
}

// The reply of both publishing requests: [mail text, recipient, password mail or ""].
FakeReply Published(const FakeRequest& Request, const QString& Link, const QString& Expires)
{
    const qsizetype documents = Request.postParams().size() - 1;  // after the header row
    QString recipient = Header(Request, u"ThirdPartyEMail");
    if (recipient.isEmpty())
        recipient = QStringLiteral("you@example.org");
    // The two-argument arg() fills %2 and %3 in one pass, so a percent sign inside Expires is not
    // taken for a place marker.
    const QString text = QStringLiteral("%1 document(s) were published for you until %2: %3")
                             .arg(documents)
                             .arg(Expires, Link);
    const QString password =
        Header(Request, u"NewPwd") == u"1" ? QStringLiteral("Your password for %1 is sample-1234").arg(Link) : QString();
    return FakeReply::ok(WriteCommaText({text, recipient, password}));
}

}  // namespace

std::optional<QStringList> SamplePostrelSession(const FakeRequest& Login, QStringList Items)
{
    const bool hosted = IsUser(Login, "postrel-hosted");
    if (!hosted && !IsUser(Login, "postrel"))
        return std::nullopt;
    // Assigning by index does not grow a QStringList, so Items must come in with at least 58
    // entries.
    Items[kPublishToPostrelItem] = QStringLiteral("1");
    Items[kHostedItem] = hosted ? QStringLiteral("1") : QStringLiteral("0");
    return Items;
}

void ServeSamplePostrel(FakeServer& Server)
{
    // value(0) of an empty list is an empty string too, so it is the size check that refuses a
    // request without parameters.
    Server.respond(M::MethodValidateRemotePostrel, [](const FakeRequest& Request) {
        // The job's IDs follow one empty item.
        if (Request.postParams().value(0) != QString() || Request.postParams().size() < 2)
            return Refused("No Documents Named");
        return FakeReply::ok(kPostrelUser);
    });
    Server.respond(M::MethodGetDocumentForRemotePostrel, [](const FakeRequest& Request) {
        // Compared with case, unlike the login name in IsUser.
        if (Header(Request, u"PQUN") != kPostrelUser)
            return Refused("Unknown Postrel User");
        return FakeReply::ok(QStringLiteral("Sample document %1 for Postrel\n").arg(Request.postParams().value(0)));
    });
    Server.respond(M::MethodCreateRemotePostrelDocument, [](const FakeRequest& Request) {
        if (Header(Request, u"SessionID").isEmpty() || Header(Request, u"RecID").isEmpty())
            return Refused("No Session");
        return FakeReply::ok();
    });
    Server.respond(M::MethodP2RemotePostrel, [](const FakeRequest& Request) {
        if (Header(Request, u"UN") != kPostrelUser)
            return Refused("Unknown Postrel User");
        return Published(Request, QStringLiteral("https://postrel.example.org/s/") + Header(Request, u"SessionID"),
                         Header(Request, u"Expires"));
    });
    // The hosted publish checks no Postrel user and gives the same link for every session.
    Server.respond(M::MethodP2Postrel, [](const FakeRequest& Request) {
        return Published(Request, QStringLiteral("https://postrel.example.org/hosted"), Header(Request, u"Expires"));
    });
}
