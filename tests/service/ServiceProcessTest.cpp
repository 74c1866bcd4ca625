// The service program as systemd runs and stops it.

#include "FakeServer.h"
#include "HopperlyServiceExe.h"
#include "SampleServiceData.h"
#include "StavlinTest.h"

#include "CommaText.h"
#include "SVTKWProgram.h"
#include "SVTKWRegistry.h"
#include "SecondProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <csignal>

namespace {

const QString kKey = QStringLiteral("Software\\Tolvaine\\hopperly_enterprise_service");

void Set(const QString& SubKey, const QString& Name, const QString& Value)
{
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, SubKey.isEmpty() ? kKey : kKey + u'\\' + SubKey, Name,
                         Value);
}

}  // namespace

class ServiceProcessTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        ScriptSampleServiceData(server);
        server.reply(2, FakeReply::ok(WriteCommaText(SampleServiceLoginItems(server.port()))));
        process.setProgram(QStringLiteral(HOPPERLY_SERVICE_EXE));
        process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("INVOCATION_ID"));
        process.setProcessEnvironment(environment);
    }

    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        StavlinTest::TearDown();
    }

    // The File source watches "Scans", which holds one file old enough to be taken at the first
    // pass; the service logs in to the fake server with its password from the credentials folder.
    // The path of that file.
    QString watchScansWithASettledFile()
    {
        const QString folder = makeFolder(QStringLiteral("Scans"));
        const QString path = writeFile(QStringLiteral("Scans/Invoices/a.pdf"), "%PDF-1.4");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
        file.close();
        Set({}, QStringLiteral("Server"), QStringLiteral("127.0.0.1:") + QString::number(server.port()));
        Set({}, QStringLiteral("DB"), QStringLiteral("Records"));
        Set({}, QStringLiteral("UN"), QStringLiteral("importer"));
        Set(QStringLiteral("File"), QStringLiteral("Dir"), folder);
        writeFile(QStringLiteral("credentials/Pwd"), "s3cret");
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), filePath(QStringLiteral("credentials")));
        process.setProcessEnvironment(environment);
        return path;
    }

    // Waits until the program has sent a request for `method`.
    bool waitForRequestFor(int method)
    {
        while (server.requestsFor(method).isEmpty()) {
            const std::chrono::milliseconds wait(kSecondProcessWait);
            if (!server.waitForRequests(server.requests().size() + 1, wait))
                return false;
        }
        return true;
    }

    // Waits until the program has written `text`; what it wrote stays in `output`.
    bool waitForOutput(const QByteArray& text)
    {
        const QDeadlineTimer deadline(kSecondProcessWait);
        while (!output.contains(text)) {
            if (!process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            output += process.readAll();
        }
        return true;
    }

    FakeServer server;
    QProcess process;
    QByteArray output;
};

TEST_F(ServiceProcessTest, StartedByHandItEndsAtOnceWithAnErrorLine)
{
    process.start();
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAll().contains("could not connect to the service controller"));
    EXPECT_TRUE(server.requests().isEmpty());
}

// SIGTERM while the pass waits on the server: the file in hand is finished, then the settings are
// saved and the program ends.
TEST_F(ServiceProcessTest, SIGTERMInTheMiddleOfAPassLetsThePassEndAndSavesTheSettings)
{
    const QString path = watchScansWithASettledFile();
    writeFile(QStringLiteral("Scans/Invoices/b.pdf"), "%PDF-1.4");

    const FakeGate stopping;
    server.reply(53, FakeReply::ok(WriteCommaText({"0", "7001"})).heldUntil(stopping));
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(53)) << process.readAll().constData();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(waitForOutput("Stopping")) << output.constData();
    stopping.open();
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << output.constData();
    output += process.readAll();
    EXPECT_EQ(process.exitCode(), 0) << output.constData();
    EXPECT_EQ(server.requestsFor(53).size(), 1);
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kKey + QStringLiteral("\\File"),
                                   QStringLiteral("Order")),
              QStringLiteral("0"));
}

// SIGTERM while the server sits on the upload: a stalled server must not hold the stop until
// systemd kills the service. Once the grace period is over the request is broken off, the file
// stays as it was with the record made for it kept for the next start, and the program ends with 0.
TEST_F(ServiceProcessTest, SIGTERMWhileTheServerSitsOnAnUploadEndsTheProgramSoonAndLeavesTheFile)
{
    const QString path = watchScansWithASettledFile();
    server.reply(1, FakeReply::ok().heldUntil(FakeGate()));
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(1)) << process.readAll().constData();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().constData();
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_EQ(readFile(path), QByteArray("%PDF-1.4"));
    EXPECT_EQ(platform::Registry::user()
                  .valueNames(platform::RegistryRoot::CurrentUser, kKey + QStringLiteral("\\File\\Pending Uploads"))
                  .value_or(QStringList())
                  .size(),
              1);
}

// Killed between the server's taking the whole upload and its reply (a crash, the OOM killer, a
// power cut), the service keeps the record it made. Started again, it asks what the record holds
// before it uploads: the server has the file, so it is neither sent again nor kept.
TEST_F(ServiceProcessTest, AServiceKilledAfterTheServerTookItsUploadDoesNotSendItAgainAfterTheRestart)
{
    const QString path = watchScansWithASettledFile();
    process.setArguments({QStringLiteral("--foreground")});

    server.reply(53, FakeReply::ok(WriteCommaText({"0", "7001"})));
    const FakeGate killed;
    server.reply(1, FakeReply::ok().heldUntil(killed));
    server.respond(91, [this](const FakeRequest& Request) {
        qint64 held = 0;
        for (const FakeRequest& upload : server.requestsFor(1)) {
            if (upload.header(u"ID") == Request.postParams().value(0))
                held = upload.body.size();
        }
        return FakeReply::ok(QByteArray::number(held));
    });
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(1)) << process.readAll().constData();
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    killed.open();
    ASSERT_EQ(process.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));

    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(91)) << process.readAll().constData();
    const QDeadlineTimer gone(kSecondProcessWait);
    while (QFileInfo::exists(path) && !gone.hasExpired())
        QThread::msleep(20);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    EXPECT_EQ(server.requestsFor(53).size(), 1);
    EXPECT_EQ(server.requestsFor(91).value(0).postParams(), QStringList({"7001"}));
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    // The record is done with: a later file at the path gets one of its own.
    EXPECT_EQ(platform::Registry::user().valueNames(platform::RegistryRoot::CurrentUser,
                                                    kKey + QStringLiteral("\\File\\Pending Uploads"))
                  .value_or(QStringList()),
              QStringList());
}

// Under systemd the window refuses any close but the service's own: SIGTERM is that one.
TEST_F(ServiceProcessTest, SIGTERMEndsTheProgramRunAsAService)
{
    Set({}, QStringLiteral("Server"), QStringLiteral("127.0.0.1:") + QString::number(server.port()));
    Set({}, QStringLiteral("DB"), QStringLiteral("Records"));
    Set({}, QStringLiteral("UN"), QStringLiteral("importer"));
    writeFile(QStringLiteral("credentials/Pwd"), "s3cret");
    QProcessEnvironment environment = process.processEnvironment();
    environment.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), filePath(QStringLiteral("credentials")));
    environment.insert(QStringLiteral("INVOCATION_ID"), QStringLiteral("0123456789abcdef"));
    process.setProcessEnvironment(environment);

    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::milliseconds(kSecondProcessWait)))
        << process.readAll().constData();
    // The login names the program by the suite's one version, as every program of it does.
    const QString testsVersion = QCoreApplication::applicationVersion();
    SetProgramVersion();
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(testsVersion);
    EXPECT_EQ(server.requests()[0].header(u"User-Agent"), QStringLiteral("\"Hopperly Enterprise\"\x01") + version);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().constData();
}
