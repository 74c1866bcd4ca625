// The service program as systemd runs and stops it.

#include "FakeServer.h"
#include "HopperlyServiceExe.h"
#include "SampleServiceData.h"
#include "CaseName.h"
#include "StavlinTest.h"

#include "CommaText.h"
#include "SVTKWProgram.h"
#include "SVTKWRegistry.h"
#include "SecondProcess.h"
#include "StoreGuard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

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

// A stop or a kill in the middle of a 1,000-line DT index file, while the server sits on the reply
// to line `held`; then the service starts again, after the file was changed or not.
struct StopCase {
    const char* name;
    int signal;
    int held;
    bool changed;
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

    // Ends the program with SIGTERM once the index file is gone.
    void runUntilTheFileIsGone(const QString& Path)
    {
        process.start();
        ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
        const QDeadlineTimer gone(kSecondProcessWait);
        while (QFileInfo::exists(Path) && !gone.hasExpired())
            QThread::msleep(20);
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
        ASSERT_FALSE(QFileInfo::exists(Path)) << process.readAll().constData();
    }
};

// A stop lets the line the server is answering run to its answer and keeps where the file stands;
// a kill keeps every line done before it. The next start goes on there, so the server gets every
// line once; only the line a kill cut off in the middle comes again, as the service never heard
// whether the server did it. A file changed meanwhile is another file: it starts from its first line.
TEST_P(ServiceStopResumeTest, TheServerGetsEachLineOnceAcrossTheRestart)
{
    const StopCase& stop = GetParam();
    logInWithStoredPassword();
    Set(QStringLiteral("DT"), QStringLiteral("Dir"), makeFolder(QStringLiteral("Types")));
    const QString path = writeSettledFile(QStringLiteral("Types/types.csv"), IndexLines("no"));
    // Stopped, the server answers line `held` slowly, a byte every quarter second, for longer
    // than the stop's grace period; killed, it has not begun to answer.
    const FakeGate killed;
    const FakeReply slow = stop.signal == SIGTERM ? FakeReply::ok(QByteArray("3,77,Copied").leftJustified(20)).paced(1, 250ms)
                                                  : FakeReply::ok("3,77,Copied").heldUntil(killed);
    auto held = std::make_shared<std::atomic<bool>>(false);
    server.respond(103, [slow, held, name = TypeName(stop.held)](const FakeRequest& Request) {
        return Request.postParams().value(0) == name && !held->exchange(true) ? slow : FakeReply::ok("3,77,Copied");
    });
    process.setArguments({QStringLiteral("--foreground")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(kSecondProcessWait));
    ASSERT_TRUE(waitForRequestWith(103, TypeName(stop.held))) << process.readAll().constData();
    ::kill(pid_t(process.processId()), stop.signal);
    ASSERT_TRUE(process.waitForFinished(kSecondProcessWait)) << process.readAll().constData();
    killed.open();
    if (stop.signal == SIGTERM)
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().constData();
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
    {"SIGTERMAtTheFirstLine", SIGTERM, 0, false},
    {"SIGTERMHalfWay", SIGTERM, 500, false},
    {"SIGKILLAtTheFirstLine", SIGKILL, 0, false},
    {"SIGKILLNearTheEnd", SIGKILL, 998, false},
    {"SIGTERMThenTheFileChanges", SIGTERM, 300, true},
};

INSTANTIATE_TEST_SUITE_P(Stops, ServiceStopResumeTest, ::testing::ValuesIn(kStopCases), PrintedCaseName());
