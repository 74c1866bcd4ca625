// The service program as systemd runs and stops it.

#include "FakeServer.h"
#include "HopperlyServiceExe.h"
#include "SampleServiceData.h"
#include "CaseName.h"
#include "StavlinTest.h"

#include "CommaText.h"
#include "ImportMaps.h"
#include "SVTKWProgram.h"
#include "SVTKWRegistry.h"
#include "FileSizeLimit.h"
#include "SecondProcess.h"
#include "StavlinToolsDir.h"
#include "StoreGuard.h"
#include "UndeletableFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>

#include <sys/resource.h>

using namespace std::chrono_literals;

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
        const QString path = writeSettledFile(QStringLiteral("Scans/Invoices/a.pdf"), "%PDF-1.4");
        logInWithStoredPassword();
        Set(QStringLiteral("File"), QStringLiteral("Dir"), folder);
        return path;
    }

    // A file old enough to be taken at the first pass.
    QString writeSettledFile(const QString& Relative, const QByteArray& Bytes)
    {
        const QString path = writeFile(Relative, Bytes);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
        return path;
    }

    // The service logs in to the fake server with its password from the credentials folder.
    void logInWithStoredPassword()
    {
        Set({}, QStringLiteral("Server"), QStringLiteral("127.0.0.1:") + QString::number(server.port()));
        Set({}, QStringLiteral("DB"), QStringLiteral("Records"));
        Set({}, QStringLiteral("UN"), QStringLiteral("importer"));
        writeFile(QStringLiteral("credentials/Pwd"), "s3cret");
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), filePath(QStringLiteral("credentials")));
        process.setProcessEnvironment(environment);
    }

    // Starts the program and ends it with SIGTERM once the file at Path is gone.
    void runUntilTheFileIsGone(const QString& Path)
    {
        process.start();
        ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
        stopOnceTheFileIsGone(Path);
    }

    // Ends the running program with SIGTERM once the file at Path is gone.
    void stopOnceTheFileIsGone(const QString& Path)
    {
        const QDeadlineTimer gone(kSecondProcessWait);
        while (QFileInfo::exists(Path) && !gone.hasExpired())
            QThread::msleep(20);
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
        ASSERT_FALSE(QFileInfo::exists(Path)) << process.readAll().constData();
    }

    // Request 91 answers the size of what the server took for the record, by the uploads it got:
    // the server's own view, whatever reply of it the program missed.
    void answerDocumentSizesFromUploads()
    {
        server.respond(91, [this](const FakeRequest& Request) {
            qint64 taken = 0;
            for (const FakeRequest& upload : server.requestsFor(1)) {
                if (upload.header(u"ID") == Request.postParams().value(0))
                    taken = upload.body.size();
            }
            return FakeReply::ok(QByteArray::number(taken));
        });
    }

    // Starts the program and kills it while the server holds its first upload, which the server
    // took whole; its answer then goes nowhere. Later uploads are answered at once, and request 91
    // answers the size of what each record took.
    void killWhileTheServerHoldsTheUpload()
    {
        const FakeGate killed;
        server.replyOnce(1, FakeReply::ok().heldUntil(killed));
        answerDocumentSizesFromUploads();
        process.start();
        ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
        ASSERT_TRUE(waitForRequestFor(1)) << process.readAll().constData();
        ::kill(pid_t(process.processId()), SIGKILL);
        ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
        killed.open();
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit);
        ASSERT_EQ(server.requestsFor(1).size(), 1);
    }

    // Starts the program as systemd does, a person's logging rules in LoggingRules ("": none).
    void startAsAService(const QString& LoggingRules)
    {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("INVOCATION_ID"), QStringLiteral("0123456789abcdef"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (!LoggingRules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), LoggingRules);
        process.setProcessEnvironment(environment);
        process.start();
        ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    }

    // Waits until the program has sent a request for `method`.
    bool waitForRequestFor(int method)
    {
        return waitForRequest([method](const FakeRequest& Request) { return Request.method == method; });
    }

    // Waits until the program has sent a request for `method` whose first post parameter is `first`.
    bool waitForRequestWith(int method, const QString& first)
    {
        return waitForRequest([&](const FakeRequest& Request) {
            return Request.method == method && Request.postParams().value(0) == first;
        });
    }

    // Waits until a request the program sent is `wanted`; each request is looked at once, and the
    // count is taken before the look, so the last request before a held reply is never missed.
    bool waitForRequest(const std::function<bool(const FakeRequest&)>& wanted)
    {
        qsizetype looked = 0;
        for (;;) {
            const QList<FakeRequest> requests = server.requests();
            if (std::any_of(requests.cbegin() + looked, requests.cend(), wanted))
                return true;
            looked = requests.size();
            if (!server.waitForRequests(looked + 1, std::chrono::milliseconds(kSecondProcessWait)))
                return false;
        }
    }

    // The program was started while its settings store could not be used for a while: it says that
    // it waits, once, and starts once Release has freed the store, taking the settled file at Path.
    // SIGTERM then ends it with 0.
    void expectTheStartToWaitUntil(const std::function<void()>& Release, const QString& Path)
    {
        ASSERT_TRUE(waitForOutput("stavlin.service.host: The service waits: its settings store "
                                  + platform::Registry::location().toUtf8() + " cannot be used now: "))
            << output.constData();
        Release();
        ASSERT_TRUE(waitForOutput("can be used again; the service starts")) << output.constData();
        stopOnceTheFileIsGone(Path);
        output += process.readAll();
        EXPECT_EQ(process.exitCode(), 0) << output.constData();
        EXPECT_EQ(output.count("The service waits"), 1) << output.constData();
    }

    // Waits until the program has written `text` (`times` times); what it wrote stays in `output`.
    bool waitForOutput(const QByteArray& text, qsizetype times = 1)
    {
        const QDeadlineTimer deadline(kSecondProcessWait);
        while (output.count(text) < times) {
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

// SIGTERM while the server takes its time over the upload's answer, longer than a stop once waited
// for a request that moved no byte: the journal names what holds the stop, the answer comes, the
// file is imported, and nothing of it is left for the next start to send again.
TEST_F(ServiceProcessTest, SIGTERMWhileTheServerIsSlowToAnswerAnUploadLetsTheAnswerCome)
{
    const QString path = watchScansWithASettledFile();
    const FakeGate answer;
    server.reply(1, FakeReply::ok().heldUntil(answer));
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(1)) << process.readAll().constData();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(waitForOutput("Stopping: the File source waits for the server's answer to \"Creating Document '"
                              + path.toUtf8() + "' for Record #"))
        << output.constData();
    answer.open();
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << output.constData();
    output += process.readAll();
    EXPECT_EQ(process.exitCode(), 0) << output.constData();
    EXPECT_FALSE(output.contains("is broken off:")) << output.constData();
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(platform::Registry::user()
                  .subKeys(platform::RegistryRoot::CurrentUser, kKey + QStringLiteral("\\File\\Pending Uploads"))
                  .value_or(QStringList()),
              QStringList());
}

// SIGTERM while the server sits on the upload: a stalled server must not hold the stop until
// systemd kills the service. Meanwhile the journal names the request that holds the stop; at the
// stop's deadline the request is broken off, the file stays as it was with the record made for it
// kept for the next start, and the program ends with 0.
TEST_F(ServiceProcessTest, SIGTERMWhileTheServerSitsOnAnUploadEndsTheProgramAtTheDeadlineAndLeavesTheFile)
{
    const QString path = watchScansWithASettledFile();
    server.reply(1, FakeReply::ok().heldUntil(FakeGate()));
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(1)) << process.readAll().constData();
    ::kill(pid_t(process.processId()), SIGTERM);
    const QByteArray request = "\"Creating Document '" + path.toUtf8() + "' for Record #";
    ASSERT_TRUE(waitForOutput("Stopping: the File source waits for the server's answer to " + request))
        << output.constData();
    ASSERT_TRUE(waitForOutput("Stopping: the File source's request " + request)) << output.constData();
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << output.constData();
    output += process.readAll();
    EXPECT_TRUE(output.contains(
"is broken off: the server has not answered it within 20 s of the stop"))
        << output.constData();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.constData();
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_EQ(readFile(path), QByteArray("%PDF-1.4"));
    EXPECT_EQ(platform::Registry::user()
                  .subKeys(platform::RegistryRoot::CurrentUser, kKey + QStringLiteral("\\File\\Pending Uploads"))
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
    ASSERT_NO_FATAL_FAILURE(killWhileTheServerHoldsTheUpload());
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
    EXPECT_EQ(platform::Registry::user().subKeys(platform::RegistryRoot::CurrentUser,
                                                    kKey + QStringLiteral("\\File\\Pending Uploads"))
                  .value_or(QStringList()),
              QStringList());
}

// Killed so, and the file swapped meanwhile for another of the same size and last change (a copy
// that keeps its times): the record's document has the file's size, but the file is not the one
// the server took. It goes up as a record of its own instead of being deleted unsent.
TEST_F(ServiceProcessTest, AFileSwappedWhileTheServiceWasDownIsUploadedNotDeletedAsTheOneTheServerTook)
{
    const QString path = watchScansWithASettledFile();
    process.setArguments({QStringLiteral("--foreground")});
    ASSERT_NO_FATAL_FAILURE(killWhileTheServerHoldsTheUpload());
    const QDateTime modified = QFileInfo(path).lastModified();
    ASSERT_TRUE(QFile::remove(path));
    writeFile(QStringLiteral("Scans/Invoices/a.pdf"), "%PDF-1.5");
    QFile swapped(path);
    ASSERT_TRUE(swapped.open(QIODevice::ReadWrite));
    ASSERT_TRUE(swapped.setFileTime(modified, QFileDevice::FileModificationTime));
    swapped.close();

    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    const QDeadlineTimer gone(kSecondProcessWait);
    while (server.requestsFor(1).size() < 2 && !gone.hasExpired())
        QThread::msleep(20);
    while (QFileInfo::exists(path) && !gone.hasExpired())
        QThread::msleep(20);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    EXPECT_EQ(server.requestsFor(53).size(), 2);
    ASSERT_EQ(server.requestsFor(1).size(), 2);
    EXPECT_EQ(server.requestsFor(1)[1].body, QByteArray("%PDF-1.5"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A file the service may read but not delete (a folder not its account's, a share mounted so,
// ProtectSystem=full) was once imported at every pass: a record and an upload each time. The
// server gets it once; later passes only try its delete, and once it can go it goes. The journal
// says each once.
TEST_F(ServiceProcessTest, AFileThatCannotBeDeletedReachesTheServerOnceOverManyPasses)
{
    const QString path = watchScansWithASettledFile();
    UndeletableFile undeletable(path);
    SKIP_UNLESS_UNDELETABLE(undeletable);
    // With the debug lines asked for, which name each delete tried again.
    startAsAService(QStringLiteral("stavlin.service.import.debug=true"));
    ASSERT_TRUE(waitForOutput("only its delete is tried again")) << output.constData();
    const QByteArray retried = "was tried again and failed";
    ASSERT_TRUE(waitForOutput(retried, 2)) << output.constData();
    EXPECT_EQ(server.requestsFor(53).size(), 1);
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));

    undeletable.Allow();
    ASSERT_TRUE(waitForOutput("at last; it was imported into record")) << output.constData();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << output.constData();
    output += process.readAll();
    EXPECT_EQ(server.requestsFor(53).size(), 1);
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(output.count("only its delete is tried again"), 1) << output.constData();
    EXPECT_EQ(output.count("at last; it was imported into record"), 1) << output.constData();
    EXPECT_EQ(platform::Registry::user()
                  .subKeys(platform::RegistryRoot::CurrentUser, kKey + QStringLiteral("\\File\\Pending Uploads"))
                  .value_or(QStringList()),
              QStringList());
}

// An idle service with one file it could not delete wrote two lines at every pass, the request of
// the pass and the delete tried again: some 1,400 an hour. Each thing is said once.
TEST_F(ServiceProcessTest, AnIdleServiceWithAFileItCannotDeleteSaysEachThingOnce)
{
    const QString path = watchScansWithASettledFile();
    UndeletableFile undeletable(path);
    SKIP_UNLESS_UNDELETABLE(undeletable);
    startAsAService({});
    ASSERT_TRUE(waitForOutput("only its delete is tried again")) << output.constData();
    // Every pass begins with the refresh of the document types: three passes more.
    const qsizetype passes = server.requestsFor(47).size() + 3;
    while (server.requestsFor(47).size() < passes)
        ASSERT_TRUE(server.waitForRequests(server.requests().size() + 1, std::chrono::milliseconds(kSecondProcessWait)))
            << output.constData();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << output.constData();
    output += process.readAll();

    EXPECT_EQ(process.exitCode(), 0) << output.constData();
    // The program's own lines: Qt's offscreen platform has its say as the windows come up.
    QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    lines = lines.filter(QRegularExpression(QStringLiteral("^stavlin\\.")));
    EXPECT_LE(lines.size(), 3) << output.constData();
    EXPECT_EQ(lines.removeDuplicates(), 0) << output.constData();
    EXPECT_TRUE(QFileInfo::exists(path));
}

// A settings store that is not a database left the service running and importing nothing, the
// store's failure logged at every read. The service says so in one line naming the store and ends
// with the status its unit tells systemd not to start it again on.
TEST_F(ServiceProcessTest, ADamagedSettingsStoreEndsTheProgramWithOneLineNamingIt)
{
    const QString store = platform::Registry::location();
    ASSERT_FALSE(QFileInfo::exists(store));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
    QFile damaged(store);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("what a failing disk left in place of the store\n").repeated(100));
    damaged.close();
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    const QString written = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << qPrintable(written);
    EXPECT_EQ(process.exitCode(), service::kSettingsStoreFaultExit) << qPrintable(written);
    EXPECT_EQ(written.split(u'\n').filter(store),
              QStringList({"stavlin.service.host: The service stops: its settings store " + store
                           + " cannot be used: file is not a database"}));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A full disk, or another program holding the store longer than a write waits for it, ended the
// start with the status on which systemd never starts the service again: it stayed down after the
// disk was freed. Either passes by itself, and the start waits for it.
TEST_F(ServiceProcessTest, AFullDiskAtTheStartIsWaitedOut)
{
    const QString path = watchScansWithASettledFile();
    process.setArguments({QStringLiteral("--foreground")});
    rlimit room{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &room), 0);
    {
        // The program keeps the limit it starts with until it is given room.
        const FileSizeLimit full(1);
        process.start();
        ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    }
    expectTheStartToWaitUntil(
        [&] {
            ASSERT_EQ(::prlimit(pid_t(process.processId()), RLIMIT_FSIZE, &room, nullptr), 0) << std::strerror(errno);
        },
        path);
}

TEST_F(ServiceProcessTest, AStoreAnotherProgramHoldsAtTheStartIsWaitedFor)
{
    const QString path = watchScansWithASettledFile();
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral(STAVLIN_TOOLS_DIR "/registry_writer"),
                 {QStringLiteral("--hold"), kKey + QStringLiteral("\\Holder"), QStringLiteral("v"),
                  QStringLiteral("1")});
    while (!holder.canReadLine())
        ASSERT_TRUE(holder.waitForReadyRead(kSecondProcessWait));
    ASSERT_EQ(holder.readLine(), "written\n");
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    expectTheStartToWaitUntil(
        [&] {
            holder.write("end\n");
            ASSERT_TRUE(holder.waitForFinished(kSecondProcessWait));
        },
        path);
}

// SQLite maps the store's "-shm" file into every process of the store. Cut short under the running
// service (or lost with its disk), it made the next use of the store a bus error that killed the
// service without a word. The service ends with a line naming that file and a failure status.
TEST_F(ServiceProcessTest, AStoreSharedMemoryFileCutShortUnderTheServiceEndsItWithALineNamingIt)
{
    watchScansWithASettledFile();
    const QString sharedMemory = platform::Registry::location() + QStringLiteral("-shm");
    // This process leaves the store first: the file cut short would fault its own mapping too.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(makeFolder(QStringLiteral("elsewhere"))));
    platform::Registry::user().keyExists(platform::RegistryRoot::CurrentUser, kKey);
    const FakeGate cut;
    server.reply(53, FakeReply::ok(WriteCommaText({"0", "7001"})).heldUntil(cut));
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(53)) << process.readAll().constData();
    // The record's reply makes the service keep the record in the store: its next use of it.
    ASSERT_TRUE(QFile::resize(sharedMemory, 0));
    cut.open();
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    output = process.readAll();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(process.exitCode(), EXIT_FAILURE) << output.constData();
    EXPECT_TRUE(output.contains("stavlin.service.host: The service stops: the settings store's shared-memory file "
                                + QFile::encodeName(sharedMemory) + " could no longer be read or written"))
        << output.constData();
    EXPECT_TRUE(server.requestsFor(1).isEmpty());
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

// A stop or a kill in the middle of a 1,000-line DT index file, while the server is slow to answer
// line `held`; then the service starts again, after the file was changed or not.
enum class SlowAnswer {
    Held,       // the server sits on it until the journal has named it as what holds the stop
    Trickling,  // it comes in two pieces, each after a pause longer than a stop once waited
    Killed,     // the server sits on it until the program has been killed
};

struct StopCase {
    const char* name;
    int signal;
    int held;
    bool changed;
    SlowAnswer answer;
};

void PrintTo(const StopCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

class ServiceStopResumeTest : public ServiceProcessTest, public ::testing::WithParamInterface<StopCase> {
protected:
    static constexpr int kLines = 1000;

    static QString TypeName(int Line) { return QStringLiteral("Type ") + QString::number(Line); }

    static QByteArray IndexLines(const char* Flag)
    {
        QByteArray lines;
        for (int i = 0; i < kLines; ++i)
            lines += TypeName(i).toUtf8() + ",2,0," + Flag + "\n";
        return lines;
    }

};

// A stop lets the line the server is answering run to its answer, however long the server sits on
// it or trickles it (up to the stop's deadline), and keeps where the file stands; a kill keeps
// every line done before it. The next start goes on there, so the server gets every line once;
// only the line a kill cut off in the middle comes again, as the service never heard whether the
// server did it. A file changed meanwhile is another file: it starts from its first line.
TEST_P(ServiceStopResumeTest, TheServerGetsEachLineOnceAcrossTheRestart)
{
    const StopCase& stop = GetParam();
    logInWithStoredPassword();
    Set(QStringLiteral("DT"), QStringLiteral("Dir"), makeFolder(QStringLiteral("Types")));
    const QString path = writeSettledFile(QStringLiteral("Types/types.csv"), IndexLines("no"));
    const FakeGate answer;
    const FakeReply slow = stop.answer == SlowAnswer::Trickling
                               ? FakeReply::ok("3,77,Copied").paced(6, 3500ms)
                               : FakeReply::ok("3,77,Copied").heldUntil(answer);
    auto held = std::make_shared<std::atomic<bool>>(false);
    server.respond(103, [slow, held, name = TypeName(stop.held)](const FakeRequest& Request) {
        return Request.postParams().value(0) == name && !held->exchange(true) ? slow : FakeReply::ok("3,77,Copied");
    });
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestWith(103, TypeName(stop.held))) << process.readAll().constData();
    ::kill(pid_t(process.processId()), stop.signal);
    if (stop.answer == SlowAnswer::Held) {
        ASSERT_TRUE(waitForOutput(
            QStringLiteral("Stopping: the DT source waits for the server's answer to \"Creating Document Type '%1' "
                           "(%2/%3)\" (%4); it is broken off in ")
                .arg(TypeName(stop.held))
                .arg(stop.held)
                .arg(kLines)
                .arg(path)
                .toUtf8()))
            << output.constData();
        answer.open();
    }
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    // A killed program must not have the answer before the kill.
    answer.open();
    output += process.readAll();
    if (stop.signal == SIGTERM) {
        EXPECT_EQ(process.exitCode(), 0) << output.constData();
        EXPECT_FALSE(output.contains("is broken off:")) << output.constData();
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    if (stop.changed)
        writeSettledFile(QStringLiteral("Types/types.csv"), IndexLines("No"));

    runUntilTheFileIsGone(path);
    QHash<QString, int> times;
    for (const FakeRequest& request : server.requestsFor(103))
        ++times[request.postParams().value(0)];
    for (int i = 0; i < kLines; ++i) {
        const bool again = (stop.changed && i <= stop.held) || (stop.signal == SIGKILL && i == stop.held);
        ASSERT_EQ(times.value(TypeName(i)), again ? 2 : 1) << "line " << i;
    }
    EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("Types/types.err"))));
    EXPECT_EQ(platform::Registry::user()
                  .subKeys(platform::RegistryRoot::CurrentUser, kKey + QStringLiteral("\\DT\\Line Marks"))
                  .value_or(QStringList()),
              QStringList());
}

const StopCase kStopCases[] = {
    {"SIGTERMAtTheFirstLine", SIGTERM, 0, false, SlowAnswer::Held},
    {"SIGTERMHalfWayWhileTheAnswerTrickles", SIGTERM, 500, false, SlowAnswer::Trickling},
    {"SIGKILLAtTheFirstLine", SIGKILL, 0, false, SlowAnswer::Killed},
    {"SIGKILLNearTheEnd", SIGKILL, 998, false, SlowAnswer::Killed},
    {"SIGTERMThenTheFileChanges", SIGTERM, 300, true, SlowAnswer::Held},
};

INSTANTIATE_TEST_SUITE_P(Stops, ServiceStopResumeTest, ::testing::ValuesIn(kStopCases), PrintedCaseName());

// A batch line that makes a master record and a record and then uploads its document, stopped or
// killed while the server sits on the upload it has taken whole. The line's records are kept with
// the file's mark before the upload, so the next start asks the record what it holds (91) and
// finds the document there: the server gets one master record, one record and one upload.
class ServiceBatchLineStopTest : public ServiceProcessTest, public ::testing::WithParamInterface<int> {};

TEST_P(ServiceBatchLineStopTest, ALineThatMadeItsRecordsIsNotMadeAgainAfterTheRestart)
{
    logInWithStoredPassword();
    service::Hopperly_Map map;
    map.Name = QStringLiteral("Docs");
    map.ImportType = service::itCreateRecord;
    map.FieldMapType = service::fmtUDF;
    map.RecFields = {QStringLiteral("-28")};
    map.DT = 3;
    service::Hopperly_Maps maps;
    maps.Append(map);
    service::SaveMaps(kKey, service::TMapTable::Batch, maps);
    Set({}, QStringLiteral("Dir"), makeFolder(QStringLiteral("Batch")));
    Set({}, QStringLiteral("ErrDir"), makeFolder(QStringLiteral("Errors")));
    const QString document = writeSettledFile(QStringLiteral("Batch/a.pdf"), "%PDF-1.4 a");
    const QString batch = writeSettledFile(QStringLiteral("Batch/lines.csv"), "Docs,a.pdf\n");
    server.reply(110, FakeReply::ok("901"));
    const FakeGate never;
    auto held = std::make_shared<std::atomic<bool>>(false);
    server.respond(1, [never, held](const FakeRequest&) {
        return held->exchange(true) ? FakeReply::ok() : FakeReply::ok().heldUntil(never);
    });
    answerDocumentSizesFromUploads();
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestFor(1)) << process.readAll().constData();
    ::kill(pid_t(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    ASSERT_TRUE(QFileInfo::exists(batch));

    runUntilTheFileIsGone(batch);
    EXPECT_EQ(server.requestsFor(110).size(), 1);
    EXPECT_EQ(server.requestsFor(53).size(), 1);
    EXPECT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_EQ(server.requestsFor(91).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("Errors/lines.err"))));
}

INSTANTIATE_TEST_SUITE_P(Signals, ServiceBatchLineStopTest, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& Info) {
                             return std::string(Info.param == SIGTERM ? "SIGTERM" : "SIGKILL");
                         });
