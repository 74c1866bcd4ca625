/*
 * Tests how files reported from a watched folder become check-ins, and which files the folder
 * watcher reports at all. The check-in tests run on a clock moved by hand: a report goes in
 * through GSsGSCreate, Work() is called as a timer would call it, and RecordingRoads notes the
 * road taken and the copy handed over. The watcher tests start a real TSVGS on a folder on disk
 * and pump the Qt event loop under a deadline. The parameterised ones join both halves, passing
 * the watcher's reports to the same queue and settling them afterwards.
 */
#include "CaseName.h"
#include "GSCheckIns.h"
#include "SVGS.h"
#include "StavlinTest.h"
#include "WindowHandles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <functional>

namespace {

// The roads a check-in takes, recorded; the form road may run a test's step inside it.
class RecordingRoads : public TGSCheckInRoads {
public:
    // CopyBytes is read while the check-in runs, so a test sees what the copy held at that moment
    // even if the file is changed or deleted later.
    struct Call {
        QString Road;
        TGSCheckInJob Job;
        QByteArray CopyBytes;
    };
    std::vector<Call> Calls;
    std::vector<QString> Notices;
    std::function<void(const TGSCheckInJob&)> DuringForm;
    // Minus one stands for a cancelled choice; a test sets another number to have it returned as
    // the chosen type.
    int PickedType = -1;
    int Picks = 0;
    bool WithoutFormSucceeds = true;
    int Depth = 0;
    int DeepestDepth = 0;

    void CheckInWithForm(const TGSCheckInJob& Job) override { Record(QStringLiteral("form"), Job); }
    int PickDocumentType() override
    {
        ++Picks;
        return PickedType;
    }
    bool CheckInWithoutForm(const TGSCheckInJob& Job, QString& Error) override
    {
        Record(QStringLiteral("formless"), Job);
        if (!WithoutFormSucceeds)
            Error = QStringLiteral("500 Internal Server Error");
        return WithoutFormSucceeds;
    }
    void Notify(const QString& Text) override { Notices.push_back(Text); }
    bool Busy() const override { return OtherFormOpen; }
    // Returned by Busy(); while it is true, Work() must leave settled files waiting.
    bool OtherFormOpen = false;

private:
    // Both check-in roads end here. The call is stored before DuringForm runs, so the order in
    // Calls is the order in which check-ins began. Depth counts calls that have not returned yet:
    // a check-in started from inside another would raise DeepestDepth to 2.
    void Record(const QString& Road, const TGSCheckInJob& Job)
    {
        QFile copy(Job.Copy);
        copy.open(QIODevice::ReadOnly);
        Calls.push_back({Road, Job, copy.readAll()});
        DeepestDepth = std::max(DeepestDepth, ++Depth);
        if (DuringForm)
            DuringForm(Job);
        --Depth;
    }
};

class GlimsaveTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        watched = makeFolder(QStringLiteral("watched"));
    }

    // The title and delete flags are on in each report and the instance ID is 2; a DTID of -1
    // means that the instance names no document type.
    void Report(const QString& Path, int DTID = -1, bool UseForm = true)
    {
        checkIns.GSsGSCreate(Path, DTID, true, UseForm, true, 2);
    }

    // Reports, then lets the settle interval pass on the test's clock.
    void Settle()
    {
        // Work() runs on both sides of the step in time, so the file is looked at, left unchanged
        // for exactly kSettleMs and looked at again.
        checkIns.Work();
        now += TGSCheckIns::kSettleMs;
        checkIns.Work();
    }

    QString watched;
    // The test's own clock in milliseconds. It moves only when a test adds to it, so the limits
    // can be hit to the millisecond.
    qint64 now = 1'000'000;
    RecordingRoads roads;
    // Declared after roads and now because members are built in that order and this one uses both.
    // The lambda reads the field afresh on each call, so changing now is enough to move the clock.
    TGSCheckIns checkIns{roads, [this] { return now; }};
};

}  // namespace

TEST_F(GlimsaveTest, SettledFileIsCopiedIntoAFolderOfItsOwnListedForCleanupAndCheckedInThroughTheForm)
{
    const QString file = writeFile(QStringLiteral("watched/Letter.pdf"), "%PDF letter");
    Report(file, 17);
    checkIns.Work();
    EXPECT_TRUE(roads.Calls.empty()) << "taken before the settle interval passed";

    now += TGSCheckIns::kSettleMs;
    checkIns.Work();
    ASSERT_EQ(roads.Calls.size(), 1u);
    const auto& call = roads.Calls.front();
    EXPECT_EQ(call.Road, u"form");
    EXPECT_EQ(call.Job.Original, file);
    EXPECT_EQ(call.Job.DTID, 17);
    EXPECT_EQ(call.CopyBytes, "%PDF letter");
    EXPECT_EQ(QFileInfo(call.Job.Copy).fileName(), u"Letter.pdf");
    // The copy's folder must sit directly inside GSCopyFolder(). Its own name is taken from the
    // path under test, so the place is checked but the name is left open.
    EXPECT_EQ(QFileInfo(QFileInfo(call.Job.Copy).path()).absoluteFilePath(), QFileInfo(GSCopyFolder()).absoluteFilePath() + u'/' + QFileInfo(QFileInfo(call.Job.Copy).path()).fileName());
    QFile list(GSCleanupFile());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // Comparing the whole trimmed file shows that the list holds this one copy and nothing else.
    EXPECT_EQ(QString::fromUtf8(list.readAll()).trimmed(), call.Job.Copy);
}

TEST_F(GlimsaveTest, GrowingFileIsTakenOnlyOnceItHasStoppedChanging)
{
    const QString file = writeFile(QStringLiteral("watched/Scan.pdf"), "part one");
    Report(file);
    checkIns.Work();
    // One millisecond short of the interval, so the file is still waiting when it grows from 8 to
    // 17 bytes.
    now += TGSCheckIns::kSettleMs - 1;
    checkIns.Work();
    {
        QFile more(file);
        ASSERT_TRUE(more.open(QIODevice::Append));
        more.write(" part two");
    }
    // This completes kSettleMs since the first look, but the file has grown since the last one, so
    // the wait must begin again instead of ending here.
    now += 1;
    checkIns.Work();
    EXPECT_TRUE(roads.Calls.empty());

    now += TGSCheckIns::kSettleMs;
    checkIns.Work();
    ASSERT_EQ(roads.Calls.size(), 1u);
    EXPECT_EQ(roads.Calls.front().CopyBytes, "part one part two");
}

TEST_F(GlimsaveTest, SamePathIsTakenOnceWithinThirtySecondsAndAgainAfter)
{
    const QString file = writeFile(QStringLiteral("watched/Same.pdf"), "x");
    Report(file);
    Settle();
    // With the first report at time 0, the check-in came at kSettleMs and this report comes at
    // kSameFileMs - 1, just inside the limit. It must be dropped for good, not merely delayed, as
    // the Settle() after it would otherwise bring a second call.
    now += TGSCheckIns::kSameFileMs - TGSCheckIns::kSettleMs - 1;
    Report(file);
    Settle();
    EXPECT_EQ(roads.Calls.size(), 1u);

    // Settle() has moved the clock on as well, so this report comes exactly kSameFileMs after the
    // check-in and must be accepted.
    now += 1;
    Report(file);
    Settle();
    EXPECT_EQ(roads.Calls.size(), 2u);
}

// Both files are called Report.pdf and are taken in the same pass, so copies placed in one shared
// folder would collide. Separate folders keep both the name and the bytes of each.
TEST_F(GlimsaveTest, SameNamedFilesOfTwoSubFoldersBothArriveWhole)
{
    const QString first = writeFile(QStringLiteral("watched/a/Report.pdf"), "first");
    const QString second = writeFile(QStringLiteral("watched/b/Report.pdf"), "second");
    Report(first);
    Report(second);
    Settle();
    ASSERT_EQ(roads.Calls.size(), 2u);
    EXPECT_EQ(roads.Calls[0].CopyBytes, "first");
    EXPECT_EQ(roads.Calls[1].CopyBytes, "second");
    EXPECT_NE(roads.Calls[0].Job.Copy, roads.Calls[1].Job.Copy);
}

TEST_F(GlimsaveTest, ReportsDuringARunningCheckInWaitAndAreServedInOrder)
{
    const QString first = writeFile(QStringLiteral("watched/1.pdf"), "1");
    const QString second = writeFile(QStringLiteral("watched/2.pdf"), "2");
    const QString third = writeFile(QStringLiteral("watched/3.pdf"), "3");
    // Stands in for a modal form whose event loop lets timers fire. Only the first file does this;
    // the calls for the second and third return at once. The inner Work() calls find settled files
    // but must not start them, or Depth would reach 2.
    roads.DuringForm = [&](const TGSCheckInJob& Job) {
        if (Job.Original != first)
            return;
        Report(second);
        Report(third);
        Report(first);  // in check-in: not queued again
        now += TGSCheckIns::kSettleMs;
        checkIns.Work();  // a timer firing inside the modal form
        now += TGSCheckIns::kSettleMs;
        checkIns.Work();
    };
    Report(first);
    Settle();
    // Nothing calls Work() after the form closes, so the call that opened the form must itself go
    // on to the second and third files before it returns.
    ASSERT_EQ(roads.Calls.size(), 3u);
    EXPECT_EQ(roads.Calls[0].Job.Original, first);
    EXPECT_EQ(roads.Calls[1].Job.Original, second);
    EXPECT_EQ(roads.Calls[2].Job.Original, third);
    EXPECT_EQ(roads.DeepestDepth, 1);
}

TEST_F(GlimsaveTest, WatchedFileWaitsWhileAnotherCheckInFormIsOpen)
{
    const QString file = writeFile(QStringLiteral("watched/Later.pdf"), "later");
    roads.OtherFormOpen = true;
    Report(file);
    Settle();
    EXPECT_TRUE(roads.Calls.empty());
    roads.OtherFormOpen = false;
    // No time is added here: the file settled while the other form was open, so one Work() must be
    // enough to take it.
    checkIns.Work();
    ASSERT_EQ(roads.Calls.size(), 1u);
    EXPECT_EQ(roads.Calls[0].Job.Original, file);
}

TEST_F(GlimsaveTest, FormlessRoadPicksATypeWhenTheInstanceHasNoneAndCancelChecksNothingIn)
{
    const QString file = writeFile(QStringLiteral("watched/Memo.pdf"), "memo");
    roads.PickedType = -1;
    Report(file, -1, false);
    Settle();
    // The type was asked for once, and the -1 that came back ended the attempt before a road was
    // taken.
    EXPECT_EQ(roads.Picks, 1);
    EXPECT_TRUE(roads.Calls.empty());

    // A different path keeps the same-file limit out of this half, as the clock has moved only by
    // kSettleMs since the first report.
    const QString other = writeFile(QStringLiteral("watched/Other.pdf"), "other");
    roads.PickedType = 42;
    Report(other, -1, false);
    Settle();
    ASSERT_EQ(roads.Calls.size(), 1u);
    EXPECT_EQ(roads.Calls[0].Road, u"formless");
    EXPECT_EQ(roads.Calls[0].Job.DTID, 42);
    EXPECT_EQ(roads.Calls[0].Job.Original, other);
    EXPECT_TRUE(roads.Calls[0].Job.TitleAsFilename);
}

TEST_F(GlimsaveTest, FailedFormlessCheckInIsReportedAndKeepsTheOriginal)
{
    const QString file = writeFile(QStringLiteral("watched/Fails.pdf"), "f");
    roads.WithoutFormSucceeds = false;
    // The type 9 comes with the report, so no choice is needed and Picks stays 0. The delete flag
    // is on as well, yet the original has to survive because the check-in failed.
    Report(file, 9, false);
    Settle();
    EXPECT_EQ(roads.Picks, 0);
    ASSERT_EQ(roads.Notices.size(), 1u);
    EXPECT_TRUE(roads.Notices[0].contains(file));
    EXPECT_TRUE(roads.Notices[0].contains(u"500 Internal Server Error"));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(GlimsaveTest, CleanupDeletesListedCopiesAndSparesAListedOutsideFile)
{
    const QString outside = writeFile(QStringLiteral("precious.txt"), "keep me");
    const QString file = writeFile(QStringLiteral("watched/Copy.pdf"), "c");
    Report(file);
    Settle();
    ASSERT_EQ(roads.Calls.size(), 1u);
    const QString copy = roads.Calls[0].Job.Copy;
    // Puts a file from outside the copy folder on the list by hand: being listed must not be
    // enough to get a file deleted.
    AppendGSCleanup(outside);
    ASSERT_TRUE(QFileInfo::exists(copy));

    CleanupGSCopies();
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The folder made for this one copy has to go with it, and the list itself goes too, so the
    // next run starts with no entries.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(GSCleanupFile()));
}

// Files saved into a watched folder by a real watcher, and which of them reach a check-in.
struct WatchedCase {
    // Turned into the printed case name by CaseName().
    const char* Words;
    std::function<void(const QString& Folder, const QString& Outside)> Act;
    std::vector<QString> CheckedIn;  // relative names
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the one that holds
// WatchedCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WatchedCase& Case, std::ostream* Out)
{
    *Out << CaseName(Case.Words);
}

namespace {

// Creates missing parent folders first, which is how a case can write to sub/deep/x.pdf. The file
// is closed when the function returns, so the bytes are on disk before the next step of a case.
void Put(const QString& Path, const QByteArray& Bytes = "bytes")
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    file.open(QIODevice::WriteOnly);
    file.write(Bytes);
}

class GlimsaveWatchedTest : public GlimsaveTest, public ::testing::WithParamInterface<WatchedCase> {
protected:
    // Runs the watcher until the sentinel file written after the case arrives: every change
    // before it has been delivered by then.
    std::vector<QString> CheckedInAfter(const std::function<void(const QString&, const QString&)>& Act)
    {
        const QString outside = makeFolder(QStringLiteral("outside"));
        // Written before the watcher starts. No case expects it, so a file that was already there
        // must not be reported; the rename case also uses it as its source.
        Put(watched + QStringLiteral("/existing.pdf"));
        TSVGS instance;
        instance.Dir = watched;
        instance.ID = 2;
        std::vector<QString> reported;
        // Both events share one handler, so a single save may be reported twice. The expected
        // lists name each file once, which relies on the queue taking a path only once.
        instance.OnGSCreate = instance.OnGSModify = [&](const QString& Filename, int DTID, bool Title, bool Form,
                                                        bool Delete, int ID) {
            reported.push_back(Filename);
            checkIns.GSsGSCreate(Filename, DTID, Title, Form, Delete, ID);
        };
        instance.SetActive(true);
        EXPECT_TRUE(instance.Watching());
        Act(watched, outside);
        const QString sentinel = watched + QStringLiteral("/zz-sentinel.pdf");
        Put(sentinel);
        QDeadlineTimer deadline(10000);
        // The sentinel is matched by its full path, so the watcher has to report the folder as
        // given, a slash and the name. The deadline ends the wait after ten seconds if it never
        // comes.
        while (std::find(reported.begin(), reported.end(), sentinel) == reported.end() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        instance.SetActive(false);
        EXPECT_FALSE(instance.Watching());
        // The clock stood still while the watcher ran, so the reported files become due together
        // here, the sentinel among them; it is left out of the names below.
        Settle();
        std::vector<QString> names;
        for (const auto& call : roads.Calls) {
            const QString name = QDir(watched).relativeFilePath(call.Job.Original);
            if (name != u"zz-sentinel.pdf")
                names.push_back(name);
        }
        return names;
    }
};

}  // namespace

TEST_P(GlimsaveWatchedTest, SavedFilesReachACheckInOnlyWhenTheFiltersKeepThem)
{
    EXPECT_EQ(CheckedInAfter(GetParam().Act), GetParam().CheckedIn);
}

// The cases pin down the letter case of the filters: x.tmp and x.TMP are both dropped, while
// Thumbs.db is dropped and thumbs.db is kept. A rename counts as a new file when the old name was
// filtered or lay outside the folder, but not when a plain file changes its name inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlimsaveWatchedTest,
    ::testing::Values(
        WatchedCase{"plain file", [](const QString& F, const QString&) { Put(F + "/Letter.pdf"); }, {"Letter.pdf"}},
        WatchedCase{"office lock file", [](const QString& F, const QString&) { Put(F + "/~$Letter.docx"); }, {}},
        WatchedCase{"tmp in lower case", [](const QString& F, const QString&) { Put(F + "/x.tmp"); }, {}},
        WatchedCase{"tmp in capitals", [](const QString& F, const QString&) { Put(F + "/x.TMP"); }, {}},
        WatchedCase{"error file", [](const QString& F, const QString&) { Put(F + "/x.err"); }, {}},
        WatchedCase{"hidden file", [](const QString& F, const QString&) { Put(F + "/.hidden.pdf"); }, {}},
        WatchedCase{"Thumbs db", [](const QString& F, const QString&) { Put(F + "/Thumbs.db"); }, {}},
        WatchedCase{"thumbs db in lower case", [](const QString& F, const QString&) { Put(F + "/thumbs.db"); },
                    {"thumbs.db"}},
        WatchedCase{"no extension", [](const QString& F, const QString&) { Put(F + "/README"); }, {}},
        WatchedCase{"file in a new sub folder", [](const QString& F, const QString&) { Put(F + "/sub/deep/x.pdf"); },
                    {"sub/deep/x.pdf"}},
        WatchedCase{"rename inside",
                    [](const QString& F, const QString&) { QFile::rename(F + "/existing.pdf", F + "/renamed.pdf"); },
                    {}},
        WatchedCase{"temporary renamed to final",
                    [](const QString& F, const QString&) {
                        // The temporary name starts with a dot and is filtered like the hidden
                        // file, so only the rename can bring Saved.pdf in.
                        Put(F + "/.goutputstream-ABC");
                        QFile::rename(F + "/.goutputstream-ABC", F + "/Saved.pdf");
                    },
                    {"Saved.pdf"}},
        WatchedCase{"moved in from outside",
                    [](const QString& F, const QString& O) {
                        // Written where nobody watches, so the move is the only event the watcher
                        // can see for this file.
                        Put(O + "/Moved.pdf");
                        QFile::rename(O + "/Moved.pdf", F + "/Moved.pdf");
                    },
                    {"Moved.pdf"}}),
    PrintedCaseName());

TEST_F(GlimsaveTest, DeletedRootStopsTheWatcherAndSaysSo)
{
    TSVGS instance;
    instance.Dir = watched;
    instance.InstanceName = QStringLiteral("Default");
    std::vector<QString> problems;
    instance.OnProblem = [&](const QString& Text) { problems.push_back(Text); };
    instance.SetActive(true);
    ASSERT_TRUE(instance.Watching());
    // Removed while the watcher is running; the loss is noticed only through events, hence the
    // loop below. Exactly one problem is expected, naming both the folder and the instance.
    ASSERT_TRUE(QDir(watched).removeRecursively());
    QDeadlineTimer deadline(10000);
    while (problems.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].contains(watched)) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(u"Default"));
    EXPECT_FALSE(instance.Watching());
}

TEST_F(GlimsaveTest, FolderThatCannotBeWatchedIsReportedAndNotWatched)
{
    // A stored folder name cut by a null character names, to the system, the watched folder
    // itself; its sub-folder must not be listed again at every level.
    QDir(watched).mkdir(QStringLiteral("sub"));
    // Named is a piece of text that the problem message must contain: the missing folder's name in
    // the first case, the reason in the second.
    const struct {
        QString Dir;
        QString Named;
    } cases[] = {{watched + QStringLiteral("/gone"), QStringLiteral("gone")},
                 {watched + QChar(u'\0') + QStringLiteral("cut"), QStringLiteral("null character")}};
    for (const auto& folder : cases) {
        TSVGS instance;
        instance.Dir = folder.Dir;
        std::vector<QString> problems;
        instance.OnProblem = [&](const QString& Text) { problems.push_back(Text); };
        // Here the problem must be reported before SetActive returns, as no events are processed
        // before the checks.
        instance.SetActive(true);
        EXPECT_FALSE(instance.Watching()) << folder.Named.toStdString();
        ASSERT_EQ(problems.size(), 1u) << folder.Named.toStdString();
        EXPECT_TRUE(problems[0].contains(folder.Named)) << problems[0].toStdString();
    }
}

TEST_F(GlimsaveTest, AReportedFileSetsTheParentIdleAndPostsItsCompletionMessage)
{
    // Collects the numbers of the window messages posted to it; other custom events are ignored.
    struct Receiver : QObject {
        QList<quint32> messages;
        void customEvent(QEvent* event) override
        {
            if (event->type() == platform::WindowMessageEvent::eventType())
                messages.append(static_cast<platform::WindowMessageEvent*>(event)->message());
        }
    } receiver;
    // Starts with a text other than IdleMsg, so the later check shows that the watcher really
    // changed it.
    QLabel status(QStringLiteral("Copying..."));
    TSVGS instance;
    instance.Dir = watched;
    instance.ID = 3;
    instance.UI.Parent.StatusLabel = &status;
    instance.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    instance.UI.Parent.OnCompleteMsg = 0x0400 + 7;
    instance.UI.Parent.OnCompleteMsgHwnd = platform::handleOf(&receiver);
    QString reported;
    instance.OnGSCreate = [&](const QString& Filename, int, bool, bool, bool, int) { reported = Filename; };
    instance.SetActive(true);
    Put(watched + QStringLiteral("/Letter.pdf"));
    // Waits for the message and not for the file name, since the message is posted and needs the
    // event loop to be delivered. By then the handler must have run and the label must be idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.messages.isEmpty(); }, 10000));
    instance.SetActive(false);
    EXPECT_EQ(reported, watched + QStringLiteral("/Letter.pdf"));
    EXPECT_EQ(status.text(), u"Idle...");
    EXPECT_EQ(receiver.messages.value(0), 0x0400u + 7);
}
