// The File source through the poller: folder names become the record's document type and
// security, the file becomes its document, and the file leaves only after the server took it.

#include "ServiceFixture.h"

#include "CommaText.h"
#include "FileSizeLimit.h"
#include "LogCatcher.h"
#include "Registry.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FileSourceTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        StoreLogin();
        folder = StoreFileFolder();
    }

    // Logs in, forgets the login's requests and runs one pass.
    void LogInAndPass()
    {
        LogIn();
        ASSERT_TRUE(window->Tab("File")->Started());
        loginRequests = server.requests().size();
        Pass();
    }

    QList<FakeRequest> PassRequests(int Method) const { return Of(server.requests().mid(loginRequests), Method); }

    QString folder;
    qsizetype loginRequests = 0;
};

TEST_F(FileSourceTest, AFileTwoFoldersDownBecomesARecordOfThatTypeAndGroupAndLeavesAfterTheUpload)
{
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/Accounting/scan001.pdf"), "%PDF-1.4 scan");
    LogInAndPass();
    const QList<FakeRequest> lookups = PassRequests(224);
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups[0].postParams(), QStringList({"Accounting"}));
    const QList<FakeRequest> creates = PassRequests(53);
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates[0].postParams(), QStringList({"3", "0", "", "11", "scan001", "", "0", "0", "0", "", "-1"}));
    EXPECT_EQ(creates[0].callerHeaderLines(), QStringList({"DefaultValues: 1", "DocFollows: 1"}));
    EXPECT_EQ(creates[0].header(u"Authorization"),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("importer:s3cret").toBase64()));
    const QList<FakeRequest> uploads = PassRequests(1);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].header(u"ID"), QStringLiteral("5001"));
    EXPECT_EQ(uploads[0].body, QByteArray("%PDF-1.4 scan"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(window->Tab("File")->Vars.FileQueue.isEmpty());
    EXPECT_FALSE(window->Tab("File")->Vars.Busy);
    EXPECT_TRUE(window->IntervalTimer->isActive());
}

TEST_F(FileSourceTest, TheSecurityObjectFirstAndASecurityFlag)
{
    SetSetting(QStringLiteral("File"), QStringLiteral("Order"), QStringLiteral("1"));
    SetSetting(QStringLiteral("File"), QStringLiteral("Security"), QStringLiteral("1"));
    const QString deep = WriteOldFile(QStringLiteral("Scans/Confidential/Letters/memo.txt"));
    const QString shallow = WriteOldFile(QStringLiteral("Scans/Letters/alone.txt"));
    LogInAndPass();
    const QList<FakeRequest> lookups = PassRequests(225);
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups[0].postParams(), QStringList({"Confidential"}));
    const QList<FakeRequest> creates = PassRequests(53);
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates[0].postParams(), QStringList({"4", "0", "2", "", "memo", "", "0", "0", "0", "", "-1"}));
    EXPECT_FALSE(QFileInfo::exists(deep));
    // One folder is not enough when it must name the security object first.
    EXPECT_TRUE(QFileInfo::exists(shallow));
}

struct StayCase {
    const char* name;
    friend void PrintTo(const StayCase& c, std::ostream* os) { *os << c.name; }
    const char* file;
    int lookupReply;  // the reply of 224; -1 leaves the sample's
    bool empty = false;
};

class FileStaysTest : public FileSourceTest, public ::testing::WithParamInterface<StayCase> {};

TEST_P(FileStaysTest, TheFileStaysAndNoRecordIsMade)
{
    if (GetParam().lookupReply >= 0)
        server.reply(224, FakeReply::ok(QString::number(GetParam().lookupReply)));
    const QString path = WriteOldFile(QStringLiteral("Scans/") + QString::fromLatin1(GetParam().file),
                                      GetParam().empty ? QByteArray() : QByteArray("%PDF-1.4"));
    LogCatcher log("stavlin.service.import");
    LogInAndPass();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(PassRequests(53).isEmpty());
    EXPECT_TRUE(PassRequests(1).isEmpty());
    ASSERT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(log.texts()[0].contains(path)) << qPrintable(log.texts()[0]);
    // Tried again at the next pass, but its reason is told once.
    Pass();
    EXPECT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
}

const StayCase kStayCases[] = {
    {"DirectlyInTheTabFolder", "loose.pdf", -1},
    {"FolderNamesNoDocumentType", "Receipts/a.pdf", -1},
    {"UnknownSecurityGroup", "Invoices/Nobody/a.pdf", 0},
    {"EmptyFile", "Invoices/empty.pdf", -1, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileStaysTest, ::testing::ValuesIn(kStayCases),
                         [](const ::testing::TestParamInfo<StayCase>& info) { return std::string(info.param.name); });

TEST_F(FileSourceTest, ANumericFolderNamesTheTypeByIDAndNoSecurityFolderSendsNoLookup)
{
    const QString path = WriteOldFile(QStringLiteral("Scans/5/report.pdf"));
    LogInAndPass();
    EXPECT_TRUE(PassRequests(224).isEmpty());
    const QList<FakeRequest> creates = PassRequests(53);
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates[0].postParams().value(0), QStringLiteral("5"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FileSourceTest, AFileStillBeingWrittenIsHeldUntilItHasNotChangedForAPollInterval)
{
    // A day's interval: the new file stays younger than it however long the login takes.
    constexpr std::chrono::seconds kInterval = std::chrono::hours(24);
    const QString path = writeFile(QStringLiteral("Scans/Invoices/new.pdf"), "part");
    OpenWindow().SetPollInterval(int(kInterval.count()));
    LogInAndPass();
    EXPECT_TRUE(PassRequests(53).isEmpty());
    EXPECT_EQ(window->Tab("File")->Vars.FileQueue, QStringList({path}));
    // Grown since it was queued: held again, even though old enough now.
    WriteOldFile(QStringLiteral("Scans/Invoices/new.pdf"), "part and more", 2 * kInterval);
    Pass();
    EXPECT_TRUE(PassRequests(53).isEmpty());
    Pass();
    EXPECT_EQ(PassRequests(53).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(FileSourceTest, WithAPollIntervalOfZeroNothingIsHeld)
{
    const QString path = writeFile(QStringLiteral("Scans/Invoices/new.pdf"), "whole");
    OpenWindow().SetPollInterval(0);
    LogInAndPass();
    EXPECT_EQ(PassRequests(53).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The record made before a failed upload is kept: the next pass, told that the record holds no
// document yet, uploads to it, creating no second.
TEST_F(FileSourceTest, AFailedUploadIsRetriedWithoutASecondRecord)
{
    server.replyOnce(1, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/Accounting/scan002.pdf"));
    LogInAndPass();
    EXPECT_TRUE(QFileInfo::exists(path));
    Pass();
    EXPECT_EQ(PassRequests(53).size(), 1);
    const QList<FakeRequest> asked = PassRequests(91);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].postParams(), QStringList({"5001"}));
    const QList<FakeRequest> uploads = PassRequests(1);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[1].header(u"ID"), QStringLiteral("5001"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The record kept for a file is found by the file's path, size and last change: a share mounted
// again, or a volume back after a reboot, gives the same file another device or inode, and the
// restarted service would otherwise make a second record for it.
TEST_F(FileSourceTest, TheRecordKeptForAFileIsFoundAfterARestartThatGaveItAnotherInode)
{
    server.replyOnce(1, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/Accounting/scan002.pdf"), "%PDF-1.4 kept");
    LogInAndPass();
    ASSERT_EQ(PassRequests(53).size(), 1);
    ASSERT_TRUE(QFileInfo::exists(path));
    Stop();
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QString copy = filePath(QStringLiteral("copy.pdf"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(copy, path));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_NE(after.st_ino, before.st_ino);

    LogInAndPass();
    EXPECT_TRUE(PassRequests(53).isEmpty());
    EXPECT_EQ(PassRequests(91).value(0).postParams(), QStringList({"5001"}));
    ASSERT_EQ(PassRequests(1).size(), 1);
    EXPECT_EQ(PassRequests(1)[0].header(u"ID"), QStringLiteral("5001"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A settings store that refuses writes (a full disk) cannot keep the record made for a file whose
// upload failed: the service keeps it itself, so while it runs the next pass makes no second
// record. The journal says once that the store did not keep it.
TEST_F(FileSourceTest, ARecordTheStoreCouldNotKeepIsStillUploadedToWithoutASecondRecord)
{
    server.replyOnce(1, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/Accounting/scan002.pdf"));
    LogIn();
    ASSERT_TRUE(window->Tab("File")->Started());
    loginRequests = server.requests().size();
    LogCatcher log("stavlin.service.import");
    {
        const FileSizeLimit full(0);
        Pass();
        ASSERT_EQ(PassRequests(1).size(), 1);
        Pass();
    }
    EXPECT_EQ(PassRequests(53).size(), 1);
    EXPECT_EQ(PassRequests(91).size(), 1);
    const QList<FakeRequest> uploads = PassRequests(1);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[1].header(u"ID"), QStringLiteral("5001"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(log.texts().filter(QStringLiteral("the settings store did not keep the entry of")).size(), 1)
        << log.texts().join(u'\n').toStdString();
}

// The reply to a whole upload was lost (the connection cut after the server took it): before
// sending the file again to the record it kept, the service asks the size of the record's
// documents. The file's own size: the server has it, and the file goes as after its upload. Any
// other size: the record holds something else, and the file stays untouched, not sent.
TEST_F(FileSourceTest, AnUploadWhoseReplyWasLostIsNotSentAgainToARecordThatHoldsIt)
{
    struct Case {
        const char* name;
        QByteArray heldBytes;  // what the server answers about record 5001; "" for the upload's size
        bool fileStays;
    };
    for (const Case& test : {Case{"held.pdf", "", false}, Case{"other.pdf", "3", true}, Case{"unknown.pdf", "n/a", true}}) {
        SCOPED_TRACE(test.name);
        server.replyOnce(1, FakeReply::drop());
        server.respond(91, [this, test](const FakeRequest& Request) {
            qint64 held = 0;
            for (const FakeRequest& upload : server.requestsFor(1)) {
                if (upload.header(u"ID") == Request.postParams().value(0))
                    held = upload.body.size();
            }
            return FakeReply::ok(test.heldBytes.isEmpty() ? QByteArray::number(held) : test.heldBytes);
        });
        // Bytes of its own: what is kept of a file follows it only while it is that file.
        const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/") + QLatin1String(test.name),
                                          QByteArray("%PDF-1.4 kept as ") + test.name);
        LogInAndPass();
        ASSERT_TRUE(QFileInfo::exists(path));
        Pass();
        EXPECT_EQ(PassRequests(53).size(), 1);
        EXPECT_EQ(PassRequests(91).size(), 1);
        EXPECT_EQ(PassRequests(1).size(), 1);
        EXPECT_EQ(QFileInfo::exists(path), test.fileStays);
        EXPECT_EQ(window->OutcomesLV->topLevelItem(0)->text(3).startsWith(u"Imported before"), !test.fileStays)
            << qPrintable(window->OutcomesLV->topLevelItem(0)->text(3));
        Stop();
        QFile::remove(path);
    }
}

// Only the exact "HTTP/1.1 200 OK" is the server's acceptance.
TEST_F(FileSourceTest, AnUploadAnsweredOtherThanExactly200OKLeavesTheFile)
{
    server.reply(1, FakeReply::status("HTTP/1.0 200 OK"));
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/scan003.pdf"));
    LogInAndPass();
    EXPECT_EQ(PassRequests(1).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// The server answers the upload just before the stop's deadline, and the answer still waits for the
// main thread as the deadline comes. It was dropped there, and the journal said that the server had
// not answered and that the upload failed, of a file the server had taken. The answer is taken as it
// came.
TEST_F(FileSourceTest, AnUploadAnsweredBeforeTheStopDeadlineIsTakenThoughItsEventRunsAfterIt)
{
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/scan005.pdf"));
    const FakeGate answer;
    auto reached = std::make_shared<std::atomic<bool>>(false);
    server.respond(1, [answer, reached](const FakeRequest&) {
        *reached = true;
        return FakeReply::ok().heldUntil(answer);
    });
    LogIn();
    loginRequests = server.requests().size();
    // Held by this handler, the main thread cannot run the answer's event: the deadline comes once
    // the worker has the answer, which it shows by deleting the file the server took.
    QTimer deadline;
    QObject::connect(&deadline, &QTimer::timeout, window.get(), [&] {
        if (!*reached)
            return;
        deadline.stop();
        answer.open();
        const QDeadlineTimer guard(std::chrono::seconds(20));
        while (QFileInfo::exists(path) && !guard.hasExpired())
            QThread::msleep(1);
        window->RequestStop();
        window->Tab("File")->BreakOffAtTheStopDeadline(service::TMainFrm::kStopDeadline);
    });
    deadline.start(10);
    const LogCatcher log("stavlin.service.import");
    Pass();

    EXPECT_EQ(PassRequests(1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(OutcomeOf(QStringLiteral("scan005.pdf")), QStringLiteral("Imported"));
    EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join(u'\n').toStdString();
    EXPECT_EQ(platform::Registry::user()
                  .subKeys(platform::RegistryRoot::CurrentUser, Key(QStringLiteral("File\\Pending Uploads")))
                  .value_or(QStringList()),
              QStringList());
}

TEST_F(FileSourceTest, AFileRewrittenDuringItsUploadIsKept)
{
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/scan004.pdf"), "first version");
    server.respond(1, [path](const FakeRequest&) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("second version, longer");
        return FakeReply::ok();
    });
    LogInAndPass();
    EXPECT_EQ(PassRequests(1).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(readFile(path), QByteArray("second version, longer"));
}

// A file is taken only where it lies inside the folder, and sent only while it is the file taken:
// a link planted in the folder, or one swapped in while the record is made, leads to a file
// outside, which is neither sent nor deleted.
TEST_F(FileSourceTest, ALinkLeadingOutsideTheFolderIsNeverSent)
{
    const QString secret = WriteOldFile(QStringLiteral("outside/secret.pdf"), "not for the server");
    const QString swapped = WriteOldFile(QStringLiteral("Scans/Invoices/swapped.pdf"), "the scan");
    const QString planted = filePath(QStringLiteral("Scans/Invoices/planted.pdf"));
    ASSERT_TRUE(QFile::link(secret, planted));
    server.respond(53, [swapped, secret](const FakeRequest&) {
        QFile::remove(swapped);
        QFile::link(secret, swapped);
        return FakeReply::ok(WriteCommaText({"0", "5001"}));
    });
    LogCatcher log("stavlin.service.import");
    LogInAndPass();
    EXPECT_EQ(PassRequests(53).size(), 1);
    EXPECT_TRUE(PassRequests(1).isEmpty());
    EXPECT_EQ(readFile(secret), QByteArray("not for the server"));
    EXPECT_TRUE(QFileInfo(planted).isSymLink());
    EXPECT_TRUE(QFileInfo(swapped).isSymLink());
    EXPECT_TRUE(log.texts().join(u'\n').contains(QStringLiteral("the file leads outside the folder")))
        << log.texts().join(u'\n').toStdString();
}

TEST_F(FileSourceTest, AStoppedTabDrainsItsQueueAndStartClearsIt)
{
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/a.pdf"));
    LogIn();
    service::TSourceTab* tab = window->Tab("File");
    tab->ScanWatchedFolder(QStringList());
    ASSERT_EQ(tab->Vars.FileQueue, QStringList({path}));
    tab->MonitorBtnClick();
    EXPECT_FALSE(tab->Started());
    loginRequests = server.requests().size();
    Pass();
    EXPECT_EQ(PassRequests(53).size(), 1);

    tab->Vars.FileQueue = {QStringLiteral("/nowhere/x.pdf")};
    tab->MonitorBtnClick();
    EXPECT_TRUE(tab->Started());
    EXPECT_TRUE(tab->Vars.FileQueue.isEmpty());
}

TEST_F(FileSourceTest, AFileGoneBeforeTheWorkerIsDroppedWithoutARequest)
{
    LogIn();
    service::TSourceTab* tab = window->Tab("File");
    tab->Vars.FileQueue = {folder + QStringLiteral("/Invoices/vanished.pdf")};
    loginRequests = server.requests().size();
    tab->ProcessQueue();
    EXPECT_TRUE(tab->Vars.FileQueue.isEmpty());
    EXPECT_EQ(server.requests().size(), loginRequests);
}

TEST_F(FileSourceTest, StartIsRefusedWhileTheWorkerRuns)
{
    LogIn();
    service::TSourceTab* tab = window->Tab("File");
    tab->MonitorBtnClick();
    tab->Vars.Busy = true;
    tab->Vars.FileQueue = {QStringLiteral("queued")};
    tab->MonitorBtnClick();
    EXPECT_FALSE(tab->Started());
    EXPECT_EQ(tab->Vars.FileQueue, QStringList({"queued"}));
    tab->Vars.Busy = false;
}

// A file that can never go is left in place with its reason before any request is made for it:
// a record made first would stay without its document.
TEST_F(FileSourceTest, AFileThatCannotGoIsLeftInPlaceBeforeItsLookupsAndRecord)
{
    QStringList expected{QStringLiteral("empty.pdf|Left in place: the file is empty")};
    WriteOldFile(QStringLiteral("Scans/Invoices/Accounting/empty.pdf"), "");
    // Root reads every file.
    if (::geteuid() != 0) {
        const QString locked = WriteOldFile(QStringLiteral("Scans/Invoices/Accounting/locked.pdf"));
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        expected.append(QStringLiteral("locked.pdf|Left in place: the file cannot be read: Permission denied"));
    }
    LogInAndPass();

    for (int method : {224, 53, 1})
        EXPECT_TRUE(PassRequests(method).isEmpty()) << "request " << method;
    QStringList listed;
    for (int i = 0; i < window->OutcomesLV->topLevelItemCount(); ++i)
        listed.append(window->OutcomesLV->topLevelItem(i)->text(2) + u'|' + window->OutcomesLV->topLevelItem(i)->text(3));
    listed.sort();
    EXPECT_EQ(listed, expected);
}

// A pipe, and a file whose name is of another code page, can never be taken: each is said once, in
// the journal and in the list, however many passes find it, and the file beside them goes as ever.
TEST_F(FileSourceTest, NamesThatCanNeverBeTakenAreSaidOnceAndHoldNothingUp)
{
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/a.pdf"));
    makePipe(QStringLiteral("Scans/Invoices/pipe.pdf"));
    writeFileAtBytes("Scans/Invoices/r\xe9sum\xe9.pdf", "%PDF-1.4 sample");
    LogCatcher log("stavlin.service.import");
    LogInAndPass();
    Pass();

    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(PassRequests(1).size(), 1);
    QStringList said = log.texts().filter(QStringLiteral("cannot take"));
    said.sort();
    EXPECT_EQ(said, QStringList({"File source: cannot take " + folder
                                     + "/Invoices/pipe.pdf: it is not a regular file but a pipe, a socket or a device, "
                                       "so it is never taken",
                                 "File source: cannot take " + folder
                                     + "/Invoices/r\\xe9sum\\xe9.pdf: its name is not valid UTF-8: rename it"}));
    EXPECT_EQ(window->OutcomesLV->topLevelItemCount(), 3);
    EXPECT_EQ(OutcomeOf(QStringLiteral("r\\xe9sum\\xe9.pdf")),
              QStringLiteral("Not taken: its name is not valid UTF-8: rename it"));
    EXPECT_EQ(OutcomeOf(QStringLiteral("pipe.pdf")),
              QStringLiteral("Not taken: it is not a regular file but a pipe, a socket or a device, "
                             "so it is never taken"));
}
