/*
 * Serves a few linked HTML pages and keeps address lists of them in memory. The list responders
 * share one SampleLists, which lives as long as they do and is locked for each read or change, so
 * a list saved, extended or deleted by one request is seen that way by the next. Pages are stored
 * by name and become full addresses when a list is sent.
 */
#include "SampleBrowser.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>

#include <memory>
#include <mutex>

namespace {

struct SamplePage {
    const char* name;
    const char* title;
    const char* next;  // the page it links to
};

// The links form two closed rings, one of three pages and one of two. A next value must name an
// entry of this table, or following it ends in the 404 of pageReply.
const SamplePage kPages[] = {
    {"welcome.html", "Welcome", "policies.html"},
    {"policies.html", "Records Policies", "retention.html"},
    {"retention.html", "Retention Schedules", "welcome.html"},
    {"help.html", "Help Desk", "contacts.html"},
    {"contacts.html", "Contacts", "help.html"},
};

struct SampleList {
    QString name;
    QStringList pages;  // names under /pages/
};

// The lists as the server keeps them; the responders run on the server's thread.
struct SampleLists {
    std::mutex lock;
    // These IDs and names repeat the rows of SampleAddressListRows; change both together, or the
    // login reply offers a list that has no pages here.
    QMap<int, SampleList> lists{{2, {QStringLiteral("Intranet"), {"welcome.html", "policies.html", "retention.html"}}},
                                {3, {QStringLiteral("Help Pages"), {"help.html", "contacts.html"}}}};
    // Starts above the IDs in use, so the first saved list becomes 30 and the next 31.
    int nextID = 30;
};

QByteArray pageHtml(const SamplePage& Page)
{
    // %1 stands twice and both places take the title. Passing both texts to one arg call keeps a
    // percent sign in the title from being taken for a marker.
    return QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head><body><h1>%1</h1>"
                          "<p>A page of the sample server.</p><p><a id=\"next\" href=\"%2\">Next page</a></p>"
                          "</body></html>")
        .arg(QLatin1String(Page.title), QLatin1String(Page.next))
        .toUtf8();
}

FakeReply pageReply(const FakeRequest& Request)
{
    for (const SamplePage& page : kPages) {
        if (Request.path == QByteArray("/pages/") + page.name)
            return FakeReply::ok(pageHtml(page)).header(QStringLiteral("Content-Type"),
                                                        QStringLiteral("text/html; charset=utf-8"));
    }
    return FakeReply::status("HTTP/1.1 404 Not Found");
}

}  // namespace

QList<QStringList> SampleAddressListRows()
{
    return {{QStringLiteral("2"), QStringLiteral("Intranet"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("0"), QStringLiteral("0"), QString()},
            {QStringLiteral("3"), QStringLiteral("Help Pages"), QStringLiteral("1"), QStringLiteral("0"),
             QStringLiteral("0"), QStringLiteral("0"), QString()}};
}

QString SamplePageAddress(quint16 Port, const QString& Name)
{
    return QStringLiteral("http://127.0.0.1:%1/pages/%2").arg(Port).arg(Name);
}

void ServeSampleBrowser(FakeServer& Server)
{
    // Read once and copied into the responder below, so the server must have its port before this
    // call.
    const quint16 port = Server.port();
    auto lists = std::make_shared<SampleLists>();
    Server.respond(-1, pageReply);
    Server.respond(TKWMethod::MethodGetAddressList, [lists, port](const FakeRequest& Request) {
        const std::lock_guard guard(lists->lock);
        // A missing or non-numeric ID becomes 0. value() then gives an empty list without adding
        // one, and the reply holds the ID alone.
        const int id = Request.postParams().value(0).toInt();
        QStringList reply{QString::number(id)};
        // Added pages may be full addresses and are sent unchanged; a bare name such as help.html
        // gets the server's address in front.
        for (const QString& page : lists->lists.value(id).pages)
            reply << (page.startsWith(QLatin1String("http")) ? page : SamplePageAddress(port, page));
        return FakeReply::ok(WriteCommaText(reply));
    });
    Server.respond(TKWMethod::MethodSaveAddressList, [lists](const FakeRequest& Request) {
        const std::lock_guard guard(lists->lock);
        const int id = lists->nextID++;
        lists->lists.insert(id, {Request.postParams().value(0), {}});
        return FakeReply::ok(WriteCommaText({QString::number(id), Request.postParams().value(0)}));
    });
    Server.respond(TKWMethod::MethodAddToAddressList, [lists](const FakeRequest& Request) {
        const std::lock_guard guard(lists->lock);
        const QStringList params = Request.postParams();
        // operator[] creates a list with an empty name when the ID is unknown, so adding a page
        // does not fail.
        lists->lists[params.value(0).toInt()].pages << params.value(1);
        return FakeReply::ok(WriteCommaText({params.value(0), params.value(1)}));
    });
    Server.respond(TKWMethod::MethodDeleteAddressList, [lists](const FakeRequest& Request) {
        const std::lock_guard guard(lists->lock);
        // Removing an unknown ID changes nothing, and the reply is the same as for a known one.
        lists->lists.remove(Request.postParams().value(0).toInt());
        return FakeReply::ok(Request.postParams().value(0));
    });
    Server.respond(TKWMethod::MethodSetDefaultAddressList,
                   [](const FakeRequest& Request) { return FakeReply::ok(Request.postParams().value(0)); });
}
