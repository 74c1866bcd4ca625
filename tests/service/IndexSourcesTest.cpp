// The DT and Profile sources through the poller: each line of an index file is one request, the
// failed lines land in an ".err" file beside it, and the index file goes once it was read.

#include "ServiceFixture.h"

#include "FileSizeLimit.h"
#include "IndexSources.h"
#include "LogCatcher.h"
#include "ServiceUtils.h"
#include "UndeletableFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace {

QByteArray Contents(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The journal's lines on failed index lines, in order, each holding its reason.
void ExpectReasons(const LogCatcher& Log, const QStringList& Reasons)
{
    QStringList failed;
    for (const QString& text : Log.texts()) {
        if (text.contains(QStringLiteral(" failed: ")))
            failed.append(text);
    }
    ASSERT_EQ(failed.size(), Reasons.size()) << failed.join(u'\n').toStdString();
    for (qsizetype i = 0; i < Reasons.size(); ++i)
        EXPECT_TRUE(failed[i].contains(Reasons[i])) << failed[i].toStdString();
}

}  // namespace

class IndexSourcesTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        StoreLogin();
        SetSetting(QStringLiteral("DT"), QStringLiteral("Dir"), makeFolder(QStringLiteral("Types")));
        SetSetting(QStringLiteral("Profile"), QStringLiteral("Dir"), makeFolder(QStringLiteral("Profiles")));
        server.reply(103, FakeReply::ok("3,77,Copied"));
        server.reply(338, FakeReply::ok("1"));
    }

    void LogInAndPass()
    {
        LogIn();
        ASSERT_TRUE(window->Tab("DT")->Started());
        ASSERT_TRUE(window->Tab("Profile")->Started());
        loginRequests = server.requests().size();
        Pass();
    }

    QList<FakeRequest> PassRequests(int Method) const { return Of(server.requests().mid(loginRequests), Method); }
    // The first field of each line the server got, in the order it came.
    QStringList PassLineNames(int Method) const
    {
        QStringList names;
        for (const FakeRequest& request : PassRequests(Method))
            names.append(request.postParams().value(0));
        return names;
    }

    // Types/types.csv of the lines A, B and C, and a first pass during which the settings store
    // refuses the mark of line B, as a full disk does, taking writes again after the pass. The
    // file's path.
    QString PassRefusingTheMarkOfLineB()
    {
        const QString index = WriteOldFile(QStringLiteral("Types/types.csv"), "A,2,0,no\nB,2,0,no\nC,2,0,no\n");
        auto full = std::make_shared<std::unique_ptr<FileSizeLimit>>();
        server.respond(103, [full](const FakeRequest& Request) {
            if (Request.postParams().value(0) == u"B")
                *full = std::make_unique<FileSizeLimit>(1);
            return FakeReply::ok("3,77,Copied");
        });
        LogInAndPass();
        full->reset();
        return index;
    }

    qsizetype loginRequests = 0;
};

TEST_F(IndexSourcesTest, DTLinesCopyTypesWithANormalisedFlagAndTheBadOnesGoToTheErrorFile)
{
    const QString index = WriteOldFile(QStringLiteral("Types/Types.csv"),
                                       "\xEF\xBB\xBFInvoices 2018,12,0,Yes\r\n"
                                       "Receipts 2018,13,0,maybe\r\n"
                                       "Letters,14,0,true,ignored\r\n"
                                       "\"Smith, Jane\",15,0,Y\r\n"
                                       "Short,1,2\r\n");
    LogCatcher log("stavlin.service.import");
    LogInAndPass();
    const QList<FakeRequest> copies = PassRequests(103);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].postParams(), QStringList({"Invoices 2018", "12", "0", "1"}));
    EXPECT_EQ(copies[1].postParams(), QStringList({"Letters", "14", "0", "1"}));
    EXPECT_EQ(copies[0].callerHeaderLines(), QStringList({"HY_Imp_Mode: 3"}));
    EXPECT_EQ(copies[0].header(u"Authorization"),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("importer:s3cret").toBase64()));
    EXPECT_EQ(window->Tab("DT")->Vars.DTID, QStringLiteral("77"));
    // Comma text quotes a field holding a space, as the index line splitter reads it back.
    EXPECT_EQ(Contents(files().filePath(QStringLiteral("Types/Types.err"))),
              QByteArray("\"Receipts 2018\",13,0,maybe\n\"Smith, Jane\",15,0,Y\nShort,1,2\n"));
    // Each failed line's journal line says why it failed.
    ExpectReasons(log, {"the flag 'maybe' is none of 1, Yes, True, 0, No or False",
                        "the flag 'Y' is none of 1, Yes, True, 0, No or False",
                        "the line has 3 of the 4 fields it needs"});
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_TRUE(window->Tab("DT")->Vars.FileQueue.isEmpty());
    // The error file is not queued as an index file of its own.
    Pass();
    EXPECT_EQ(PassRequests(103).size(), 2);
}

TEST_F(IndexSourcesTest, ProfileLinesReplaceFlagsAndARefusalOrAMissingFlagFailsTheLine)
{
    server.respond(338, [](const FakeRequest& Request) {
        return FakeReply::ok(Request.postParams().value(0) == u"103" ? "-1" : "9");
    });
    server.reply(103, FakeReply::status("HTTP/1.1 500 Copy Failed"));
    WriteOldFile(QStringLiteral("Types/one.txt"), "Failing,1,2,no\n");
    const QString index = WriteOldFile(QStringLiteral("Profiles/flags.idx"), "101,Confidential\n102\n\n103,Public\n");
    LogCatcher log("stavlin.service.import");
    LogInAndPass();
    const QList<FakeRequest> replaces = PassRequests(338);
    ASSERT_EQ(replaces.size(), 2);
    EXPECT_EQ(replaces[0].postParams(), QStringList({"101", "Confidential"}));
    EXPECT_EQ(replaces[1].postParams(), QStringList({"103", "Public"}));
    EXPECT_TRUE(replaces[0].callerHeaderLines().isEmpty());
    EXPECT_EQ(Contents(files().filePath(QStringLiteral("Profiles/flags.err"))), QByteArray("102\n103,Public\n"));
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_EQ(OutcomeOf(QStringLiteral("flags.idx")), QStringLiteral("Read; 2 of 3 line(s) failed, listed in flags.err"));
    // A request the server failed is a failed line too.
    EXPECT_EQ(Contents(files().filePath(QStringLiteral("Types/one.err"))), QByteArray("Failing,1,2,no\n"));
    ExpectReasons(log, {"500:  ", "the line has 1 of the 2 fields it needs", "the server answered -1"});
}

TEST_F(IndexSourcesTest, AnIndexFileWhoseLinesAllSucceedLeavesNoErrorFile)
{
    const QString index = WriteOldFile(QStringLiteral("Profiles/all.csv"), "1,A\n2,B");
    LogInAndPass();
    EXPECT_EQ(PassRequests(338).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_FALSE(QFileInfo::exists(files().filePath(QStringLiteral("Profiles/all.err"))));
}

TEST_F(IndexSourcesTest, AnEmptyIndexFileSurvivesOnlyAsItsEmptyErrorCopy)
{
    WriteOldFile(QStringLiteral("Profiles/old.err"), "an earlier failure\n");
    const QString index = WriteOldFile(QStringLiteral("Profiles/old.txt"), "");
    LogInAndPass();
    EXPECT_TRUE(PassRequests(338).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_EQ(Contents(files().filePath(QStringLiteral("Profiles/old.err"))), QByteArray());
    EXPECT_EQ(OutcomeOf(QStringLiteral("old.txt")), QStringLiteral("Set aside as old.err: the index file is empty"));
}

// The server still answers a line when the stop's deadline comes: it sits on the reply, or
// trickles it a byte at a time. The request is broken off at the deadline and the journal says so;
// the index file stays whole, with no error file, and the lines after it are not sent. The next
// start goes on at the line broken off.
TEST_F(IndexSourcesTest, ALineStillAnsweredAtTheStopDeadlineIsBrokenOffAndTheNextStartGoesOnThere)
{
    struct Case {
        const char* name;
        FakeReply slow;
    };
    const Case cases[] = {
        {"held", FakeReply::ok("1").heldUntil(FakeGate())},
        {"trickling", FakeReply::ok(QByteArray("1").leftJustified(4000)).paced(1, std::chrono::milliseconds(20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString index = WriteOldFile(QStringLiteral("Profiles/flags.csv"), "1,A\n2,B\n3,C\n");
        auto lines = std::make_shared<std::atomic<int>>(0);
        server.respond(338, [lines, slow = c.slow](const FakeRequest&) {
            return ++*lines == 2 ? slow : FakeReply::ok("1");
        });
        LogIn();
        window->SetStopDeadline(std::chrono::milliseconds(100));
        // Asked to stop once the second line waits on the server.
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, window.get(), [this, lines] {
            if (*lines == 2)
                window->RequestStop();
        });
        stopper.start(10);
        loginRequests = server.requests().size();
        {
            const LogCatcher log("stavlin.service.import");
            Pass();
            const QStringList said = log.texts();
            EXPECT_TRUE(said.contains(QStringLiteral(
                "Stopping: the Profile source's request \"Replacing Security Flag of Record #2 with 'B' (1/3)\" (")
                + index + QStringLiteral(") is broken off: the server has not answered it within 0.1 s of the stop")))
                << said.join(u'\n').toStdString();
        }
        EXPECT_EQ(PassRequests(338).size(), 2);
        EXPECT_EQ(Contents(index), QByteArray("1,A\n2,B\n3,C\n"));
        EXPECT_FALSE(QFileInfo::exists(files().filePath(QStringLiteral("Profiles/flags.err"))));

        Stop();
        server.reply(338, FakeReply::ok("1"));
        LogInAndPass();
        const QList<FakeRequest> resumed = PassRequests(338);
        ASSERT_EQ(resumed.size(), 2);
        EXPECT_EQ(resumed[0].postParams(), QStringList({"2", "B"}));
        EXPECT_EQ(resumed[1].postParams(), QStringList({"3", "C"}));
        EXPECT_FALSE(QFileInfo::exists(index));
        Stop();
    }
}

// A stop takes the answer of the line at work, keeps where the file stands with the failed lines
// so far, and sends nothing more. The next start goes on there and lists every failed line, also
// when lines were appended meanwhile; a file whose lines done changed, or that came back shorter,
// starts again from its first line, and the journal says why.
TEST_F(IndexSourcesTest, AStoppedIndexFileGoesOnAtItsNextLineWhileTheLinesDoneAreTheSame)
{
    struct Case {
        const char* name;
        QByteArray changedTo;  // "" for no change
        QList<QStringList> resumed;
        QByteArray errors;
        const char* said;  // in the journal at the next start
        const char* markHash = nullptr;  // written over the mark's hash at the stop; none: kept
    };
    const QByteArray lines = "1\n2,B\n3,C\n4,D\n5\n";
    const Case cases[] = {
        {"unchanged", "", {{"4", "D"}}, "1\n5\n", "goes on at line 3"},
        {"appended", lines + "6,F\n", {{"4", "D"}, {"6", "F"}}, "1\n5\n", "goes on at line 3"},
        {"doneLineChanged", "1\n2,X\n3,C\n4,D\n5\n", {{"2", "X"}, {"3", "C"}, {"4", "D"}}, "1\n5\n",
         "the file's first 10 bytes, the lines done, changed since"},
        {"shorter", "1\n2,B\n", {{"2", "B"}}, "1\n", "the file is shorter now than the part done"},
        {"markDamaged", "", {{"2", "B"}, {"3", "C"}, {"4", "D"}}, "1\n5\n",
         "the mark of where it stopped is dropped, it is damaged", "3f9a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString index = WriteOldFile(QStringLiteral("Profiles/flags.csv"), lines);
        // The server answers line "3,C" once the stop has been asked for.
        const FakeGate answer;
        auto reached = std::make_shared<std::atomic<bool>>(false);
        server.respond(338, [answer, reached](const FakeRequest& Request) {
            if (Request.postParams().value(0) != u"3" || *reached)
                return FakeReply::ok("1");
            *reached = true;
            return FakeReply::ok("1").heldUntil(answer);
        });
        LogIn();
        const std::unique_ptr<QTimer> stopper = StopWhenReached(reached, answer);
        loginRequests = server.requests().size();
        Pass();
        stopper->stop();
        ASSERT_EQ(PassRequests(338).size(), 2);
        EXPECT_EQ(Contents(index), lines);
        EXPECT_FALSE(QFileInfo::exists(files().filePath(QStringLiteral("Profiles/flags.err"))));

        Stop();
        if (!c.changedTo.isEmpty())
            WriteOldFile(QStringLiteral("Profiles/flags.csv"), c.changedTo);
        if (c.markHash)
            SetSetting(QStringLiteral("Profile\\Line Marks\\") + service::StoreNameOfPath(index), QStringLiteral("Hash"),
                       QString::fromLatin1(c.markHash));
        LogCatcher log("stavlin.service.import");
        LogInAndPass();
        QList<QStringList> resumed;
        for (const FakeRequest& request : PassRequests(338))
            resumed.append(request.postParams());
        EXPECT_EQ(resumed, c.resumed);
        EXPECT_FALSE(QFileInfo::exists(index));
        EXPECT_EQ(Contents(files().filePath(QStringLiteral("Profiles/flags.err"))), c.errors);
        EXPECT_TRUE(log.texts().join(u'\n').contains(QString::fromLatin1(c.said))) << log.texts().join(u'\n').toStdString();
        Stop();
        QFile::remove(files().filePath(QStringLiteral("Profiles/flags.err")));
    }
}

// A full or read-only disk: the settings store refuses the mark of a line done. The file stops
// there, stays where it is and says so once; the mark is held meanwhile, so once the store takes
// writes again the file goes on after the line done, and the server gets each line once.
TEST_F(IndexSourcesTest, AStoreThatRefusesTheMarkStopsTheFileUntilItTakesItAgain)
{
    LogCatcher log("stavlin.service.import");
    const QString index = PassRefusingTheMarkOfLineB();
    EXPECT_EQ(PassRequests(103).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(index));
    const QString said = QStringLiteral("the settings store did not keep how far the file is done (line 2)");
    EXPECT_TRUE(OutcomeOf(QStringLiteral("types.csv")).contains(said)) << OutcomeOf(QStringLiteral("types.csv")).toStdString();

    Pass();
    EXPECT_EQ(PassLineNames(103), QStringList({"A", "B", "C"}));
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_EQ(log.texts().filter(said).size(), 1) << log.texts().join(u'\n').toStdString();
}

// The server answers a few lines, then goes away until the test brings it back: every request
// meanwhile gets Refusal, and is named in Refused.
struct ServerOutage {
    std::mutex lock;
    int answersLeft = 0;
    QStringList refused;
};

// The server goes away in the middle of an index file: a line it never answered (the connection
// closed) or answered only that its database is unavailable is no failed line. The file stops at
// it and stays first in the queue, no further file of the tab is tried while the server is away,
// and the next pass goes on at that line: the server takes each line once, and no error file is
// written.
// Held at a line for the server, and away when the worker reaches it (a share that dropped with
// the same network): the mark stays, and back, the file goes on at that line.
TEST_F(IndexSourcesTest, AFileAwayForOnePassKeepsItsMark)
{
    const QString index = WriteOldFile(QStringLiteral("Types/types.csv"), "A,2,0,no\nB,2,0,no\nC,2,0,no\n");
    server.reply(103, FakeReply::ok("3,77,Copied"));
    server.replyOnce(103, FakeReply::ok("3,77,Copied"));
    server.replyOnce(103, FakeReply::drop());
    LogInAndPass();
    ASSERT_EQ(PassLineNames(103), QStringList({"A", "B"}));
    const QString away = filePath(QStringLiteral("types.csv"));
    ASSERT_TRUE(QFile::rename(index, away));
    service::TSourceTab& tab = *window->Tab(QStringLiteral("DT"));
    tab.Vars.FileQueue = {index};
    tab.ProcessQueue();
    ASSERT_TRUE(QFile::rename(away, index));
    Pass();

    EXPECT_EQ(PassLineNames(103), QStringList({"A", "B", "B", "C"}));
    EXPECT_FALSE(QFileInfo::exists(index));
}

TEST_F(IndexSourcesTest, AServerGoneMidFileKeepsTheFileAndTheNextPassGoesOnAtTheLineItStoppedAt)
{
    struct Case {
        const char* name;
        const char* tab;
        const char* folder;
        int method;
        const char* fields;  // after each line's name
        FakeReply answer;
        FakeReply refusal;
    };
    const Case cases[] = {
        {"DTConnectionClosed", "DT", "Types", 103, ",2,0,no", FakeReply::ok("3,77,Copied"), FakeReply::drop()},
        {"ProfileDatabaseUnavailable", "Profile", "Profiles", 338, ",Public", FakeReply::ok("1"),
         FakeReply::status("HTTP/1.1 499 DB_Server_Unavailable")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromLatin1(c.folder) + u'/';
        QStringList names;
        for (const auto& [file, count] : {std::pair{"a", 6}, std::pair{"b", 3}}) {
            QByteArray lines;
            for (int i = 0; i < count; ++i) {
                names.append(QString::fromLatin1(file).toUpper() + QString::number(i));
                lines += names.last().toLatin1() + c.fields + '\n';
            }
            WriteOldFile(folder + QString::fromLatin1(file) + QStringLiteral(".csv"), lines);
        }
        auto outage = std::make_shared<ServerOutage>();
        outage->answersLeft = 4;
        server.respond(c.method, [outage, c](const FakeRequest& Request) {
            const std::lock_guard<std::mutex> held(outage->lock);
            if (outage->answersLeft == 0) {
                outage->refused.append(Request.postParams().value(0));
                return c.refusal;
            }
            --outage->answersLeft;
            return c.answer;
        });
        LogInAndPass();
        EXPECT_EQ(PassRequests(c.method).size(), 5);
        ASSERT_EQ(outage->refused.size(), 1);
        const QString stopped = filePath(folder + outage->refused[0].left(1).toLower() + QStringLiteral(".csv"));
        EXPECT_TRUE(QFileInfo::exists(stopped));
        EXPECT_EQ(window->Tab(c.tab)->Vars.FileQueue.value(0), stopped);
        EXPECT_TRUE(QDir(filePath(folder)).entryList({QStringLiteral("*.err")}).isEmpty());

        outage->lock.lock();
        outage->answersLeft = INT_MAX;
        outage->lock.unlock();
        Pass();
        EXPECT_TRUE(QDir(filePath(folder)).isEmpty());
        QHash<QString, int> times;
        for (const QString& name : PassLineNames(c.method))
            ++times[name];
        for (const QString& name : names)
            EXPECT_EQ(times.value(name), 1 + outage->refused.count(name)) << name.toStdString();
        Stop();
    }
}

// A file held at a line, here by a store that refused its mark, is not read again while it is the
// very file it was (the same size, last change, device and inode): a large file would otherwise be
// read and hashed whole at each pass while it waits. A done line rewritten in place under the same
// stamp shows it: read again, the file would start over from its first line.
TEST_F(IndexSourcesTest, AFileHeldAtALineIsNotReadAgainWhileItStaysAsItWas)
{
    const QString index = PassRefusingTheMarkOfLineB();
    ASSERT_TRUE(QFileInfo::exists(index));
    LogCatcher log("stavlin.service.import");
    Pass();
    EXPECT_EQ(PassLineNames(103), QStringList({"A", "B", "C"}));
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_TRUE(log.texts().filter(QStringLiteral("Read ") + index).isEmpty()) << log.texts().join(u'\n').toStdString();
}

// Written in place meanwhile, even with its size and last change kept, it is another file: the
// lines done are not the ones marked, and it starts again from its first line.
TEST_F(IndexSourcesTest, AFileHeldAtALineAndRewrittenInPlaceStartsAgain)
{
    const QString index = PassRefusingTheMarkOfLineB();
    ASSERT_TRUE(QFileInfo::exists(index));
    {
        QFile file(index);
        const QDateTime modified = QFileInfo(index).lastModified();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("X"), 1);
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    Pass();
    // Line B fills the store again, as it did the first time: what counts is the line sent first.
    EXPECT_EQ(PassLineNames(103).mid(0, 3), QStringList({"A", "B", "X"}));
}

// An index file whose lines are done but that cannot be deleted keeps in its mark that its error
// file is written. Lines appended to it meanwhile are sent at the next pass, and their failures go
// to an error file of their own, never into or over the first; once the file can go, it goes.
TEST_F(IndexSourcesTest, LinesAppendedToADoneFileThatCannotBeDeletedAreSentAndTheirFailuresListedApart)
{
    const QByteArray failing = "F0,2,0,maybe\nF1,2,0,maybe\nF2,2,0,maybe\nF3,2,0,maybe\nF4,2,0,maybe\n";
    const QString index = WriteOldFile(QStringLiteral("Types/types.csv"), failing);
    const QString firstErrors = files().filePath(QStringLiteral("Types/types.err"));
    std::optional<UndeletableFile> undeletable(std::in_place, index);
    SKIP_UNLESS_UNDELETABLE(*undeletable);
    LogInAndPass();
    EXPECT_TRUE(PassRequests(103).isEmpty());
    EXPECT_EQ(Contents(firstErrors), failing);
    ASSERT_TRUE(QFileInfo::exists(index));

    undeletable.reset();
    QByteArray appended;
    QStringList good;
    for (int i = 0; i < 10; ++i) {
        good.append(QStringLiteral("G") + QString::number(i));
        appended += good.last().toLatin1() + ",2,0,no\n";
    }
    AppendOld(index, appended + "F5,2,0,maybe\n");
    undeletable.emplace(index);
    Pass();
    Pass();
    EXPECT_EQ(PassLineNames(103), good);
    EXPECT_EQ(Contents(firstErrors), failing);
    EXPECT_EQ(Contents(files().filePath(QStringLiteral("Types/types.2.err"))), QByteArray("F5,2,0,maybe\n"));
    EXPECT_TRUE(QFileInfo::exists(index));

    undeletable->Allow();
    Pass();
    EXPECT_FALSE(QFileInfo::exists(index));
    EXPECT_EQ(PassRequests(103).size(), good.size());
    EXPECT_EQ(OutcomeOf(QStringLiteral("types.csv")),
              QStringLiteral("Read; 6 of 16 line(s) failed, listed in types.err, types.2.err"));
}

// A file over the bound is no index file: it is neither sent, nor copied to its error file, nor
// deleted, and the journal says why. The file is sparse, so its size costs no disk.
TEST_F(IndexSourcesTest, AnIndexFileOverItsBoundIsLeftInPlaceUnread)
{
    const QString index = WriteOldFile(QStringLiteral("Profiles/flags.txt"), "1,A\n");
    {
        QFile file(index);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(service::kLargestIndexFile + 1));
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
    }
    LogCatcher log("stavlin.service.import");
    LogInAndPass();
    EXPECT_TRUE(PassRequests(338).isEmpty());
    EXPECT_EQ(QFileInfo(index).size(), service::kLargestIndexFile + 1);
    EXPECT_FALSE(QFileInfo::exists(files().filePath(QStringLiteral("Profiles/flags.err"))));
    EXPECT_TRUE(log.texts().join(u'\n').contains(
        QStringLiteral("in place: the index file cannot be read: it is larger than 64 MB, the most it may be")))
        << log.texts().join(u'\n').toStdString();
}

TEST(IndexFileTest, AFileThatCannotBeReadGivesNoLinesOnceTheRetriesRunOut)
{
    const service::TIndexLines index = service::ReadIndexLines(QStringLiteral("/nonexistent/index.txt"), std::nullopt, 250);
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.Failure, QStringLiteral("No such file or directory"));
    EXPECT_EQ(service::IndexErrorPath(QStringLiteral("/in/Types.2018.csv")), QStringLiteral("/in/Types.2018.err"));
}

// Qt opens no file whose name is not valid UTF-8 (one written in another code page): an index file
// so named is said once, in the journal and in the list, and stays for a person to rename.
TEST_F(IndexSourcesTest, AnIndexFileWhoseNameIsNotUTF8IsSaidOnceAndStays)
{
    const QByteArray path = writeFileAtBytes("Types/Typ\xe9s.csv", "Invoices,12,0,Yes\r\nReceipts,13,0,No\r\n");
    LogCatcher log("stavlin.service.import");
    LogInAndPass();
    Pass();

    EXPECT_TRUE(PassRequests(103).isEmpty());
    EXPECT_EQ(log.texts().filter(QStringLiteral("cannot take")),
              QStringList({"DT source: cannot take " + filePath(QStringLiteral("Types"))
                           + "/Typ\\xe9s.csv: its name is not valid UTF-8: rename it"}));
    EXPECT_EQ(OutcomeOf(QStringLiteral("Typ\\xe9s.csv")),
              QStringLiteral("Not taken: its name is not valid UTF-8: rename it"));
    EXPECT_EQ(::access(path.constData(), F_OK), 0);
}
