#include "ClientSourceFixture.h"

#include "CommaText.h"
#include "SampleClientSources.h"

void ClientSourceTest::SetUp()
{
    ServiceTest::SetUp();
    StoreLogin();
    ServeSampleClientSources(server);
    server.respond(10, [](const FakeRequest& request) {
        return FakeReply::ok(WriteListReply(request.header(u"FilterToType") == u"2" ? SampleClientMasterFields()
                                                                                     : SampleClientRecordFields()));
    });
}

QString ClientSourceTest::StoreTab(const QString& Prefix, const QList<Settings>& Parts)
{
    const QString folder = makeFolder(Prefix);
    SetSetting(Prefix, QStringLiteral("Dir"), folder);
    for (const Settings& part : Parts) {
        for (const auto& [name, value] : part)
            SetSetting(Prefix, QString::fromLatin1(name), QString::fromUtf8(value));
    }
    return folder;
}

void ClientSourceTest::LogInAndPass()
{
    LogIn();
    loginRequests = server.requests().size();
    Pass();
}

QList<int> ClientSourceTest::SentMethods(const QList<int>& Of) const
{
    QList<int> methods;
    for (const FakeRequest& request : server.requests().mid(loginRequests)) {
        if (Of.contains(request.method))
            methods.append(request.method);
    }
    return methods;
}

QList<FakeRequest> ClientSourceTest::SentOf(int Method) const
{
    QList<FakeRequest> of;
    for (const FakeRequest& request : server.requests().mid(loginRequests)) {
        if (request.method == Method)
            of.append(request);
    }
    return of;
}
