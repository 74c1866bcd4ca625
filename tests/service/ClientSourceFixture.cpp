/*
 * Runs a client source from its stored settings to the requests it sends, against a fake server
 * with sample clients. A test stores a tab and writes a file, then logs in and runs one pass; the
 * request count taken between those two steps lets the queries skip the login's traffic. Scenarios
 * go the same way and compare the order of methods and the file's fate.
 */
#include "ClientSourceFixture.h"

#include "CommaText.h"
#include "SampleClientSources.h"

#include <QFileInfo>

void ClientSourceTest::SetUp()
{
    ServiceTest::SetUp();
    StoreLogin();
    ServeSampleClientSources(server);
    // A FilterToType of 2 asks for the master fields; any other value gets the record fields.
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

QList<FakeRequest> ClientSourceTest::SentOf(int Method) const
{
    QList<FakeRequest> of;
    for (const FakeRequest& request : server.requests().mid(loginRequests)) {
        if (request.method == Method)
            of.append(request);
    }
    return of;
}

QList<int> ClientSourceTest::SentMethods(const QList<int>& Watched) const
{
    QList<int> methods;
    for (const FakeRequest& request : server.requests().mid(loginRequests)) {
        if (Watched.contains(request.method))
            methods.append(request.method);
    }
    return methods;
}

void SourceScenarioTest::RunScenario(const QList<int>& Watched)
{
    const SourceScenario& c = GetParam();
    StoreTab(QString::fromLatin1(c.tab), c.settings);
    const QString path = WriteOldFile(QString::fromLatin1(c.tab) + u'/' + QString::fromUtf8(c.file));
    LogInAndPass();
    // A tab that never started would send nothing and keep its file, just as a refused name does,
    // so that case must fail here.
    ASSERT_TRUE(window->Tab(QString::fromLatin1(c.tab))->Started());
    EXPECT_EQ(SentMethods(Watched), c.methods);
    EXPECT_EQ(QFileInfo::exists(path), !c.imported);
}
