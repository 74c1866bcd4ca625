// The folder scan that fills a tab's queue, and the File Mover's move.

#include "Poller.h"

#include "LogCatcher.h"
#include "RepeatedFailure.h"
#include "StavlinTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <iterator>

using namespace service;

class FolderScanTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        for (const char* name : {"w/~$x.pdf", "w/X.PDF", "w/scan.tmp", "w/scan.err", "w/scan.~pdf", "w/scan.Ignored",
                                 "w/sub/deep.txt", "w/sub/inner/deeper.pdf", "w/noext"})
            writeFile(QString::fromLatin1(name), "x");
        root = filePath(QStringLiteral("w"));
    }

    QStringList Scan(const QStringList* Include, const QStringList& Exclude, QStringList Queue = {})
    {
        ScanFolder(root, Queue, Include, &Exclude);
        Queue.sort();
        return Queue;
    }

    QString root;
};

TEST_F(FolderScanTest, EveryFileBelowButOwnerFilesAndExcludedExtensions)
{
    EXPECT_EQ(Scan(nullptr, BaseExcludeList()),
              QStringList({root + "/X.PDF", root + "/noext", root + "/scan.Ignored", root + "/sub/deep.txt",
                           root + "/sub/inner/deeper.pdf"}));
}

TEST_F(FolderScanTest, IgnoredFilesFromTheBarcodeSourceOnAndIncludeListsInAnyCase)
{
    QStringList exclude = BaseExcludeList();
    exclude.append(kIgnoredExtension.toString());
    const QStringList pdf = {".pdf"};
    EXPECT_EQ(Scan(&pdf, exclude), QStringList({root + "/X.PDF", root + "/sub/inner/deeper.pdf"}));
    EXPECT_FALSE(Scan(nullptr, exclude).contains(root + "/scan.Ignored"));
}

TEST_F(FolderScanTest, QueuedPathsAndPlusEntriesAreNotQueuedAgain)
{
    const QStringList pdf = {".pdf"};
    const QStringList queue = {root + "/X.PDF", root + "/sub/inner/deeper.pdf+3/14/2025 9:05 AM"};
    EXPECT_EQ(Scan(&pdf, BaseExcludeList(), queue), queue);
    // Names that differ only in case are two files here.
    writeFile(QStringLiteral("w/x.pdf"), "y");
    EXPECT_TRUE(Scan(&pdf, BaseExcludeList(), queue).contains(root + "/x.pdf"));
}

TEST_F(FolderScanTest, AFolderEndingInASeparatorGivesSingleSeparators)
{
    QStringList queue;
    const QStringList txt = {".txt"};
    ScanFolder(root + QStringLiteral("/sub/"), queue, &txt, nullptr);
    EXPECT_EQ(queue, QStringList({root + "/sub/deep.txt"}));
    queue.clear();
    ScanFolder(filePath(QStringLiteral("missing")), queue, nullptr, nullptr);
    EXPECT_TRUE(queue.isEmpty());
}

// The system reads a name only up to a null character: each level below would list the folder
// before it again, without end, had the scan taken the name. It is named, for the tab to say once,
// where it was logged at every pass.
TEST_F(FolderScanTest, AFolderWhoseNameHoldsANullCharacterAddsNothing)
{
    QStringList queue;
    QList<TPassedOver> passedOver;
    const LogCatcher log("stavlin.service.poller");
    ScanFolder(root + QChar(u'\0') + QStringLiteral("x"), queue, nullptr, nullptr, &passedOver);
    EXPECT_TRUE(queue.isEmpty());
    ASSERT_EQ(passedOver.size(), 1);
    EXPECT_EQ(passedOver[0].Path, root + QStringLiteral("?x"));
    EXPECT_EQ(passedOver[0].Reason, QStringLiteral("the folder's name holds a null character, so it is not scanned"));
    EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join(u'\n').toStdString();
}

// A watched folder gone (a share no longer mounted) or one the account may not list added nothing
// without a word: the tab never said why its files stayed.
TEST_F(FolderScanTest, AFolderThatCannotBeListedIsNamedWithTheSystemsReason)
{
    QStringList queue;
    QList<TPassedOver> passedOver;
    const QString missing = filePath(QStringLiteral("missing"));
    ScanFolder(missing, queue, nullptr, nullptr, &passedOver);
    EXPECT_TRUE(queue.isEmpty());
    ASSERT_EQ(passedOver.size(), 1);
    EXPECT_EQ(passedOver[0].Path, missing);
    EXPECT_EQ(passedOver[0].Reason,
              QStringLiteral("the folder cannot be listed: No such file or directory, so no file in it is taken"));
}

// A folder inside itself (a bind mount) has no bottom; the scan stops 32 folders down.
TEST_F(FolderScanTest, FoldersMoreThan32LevelsDownAreNotListed)
{
    QString relative = QStringLiteral("d");
    for (int level = 1; level <= 33; ++level) {
        relative += QStringLiteral("/") + QString::number(level);
        writeFile(relative + QStringLiteral("/f.pdf"), "x");
    }
    QStringList queue;
    QList<TPassedOver> passedOver;
    ScanFolder(filePath(QStringLiteral("d")), queue, nullptr, nullptr, &passedOver);
    ASSERT_EQ(queue.size(), 32);
    EXPECT_TRUE(queue.contains(filePath(relative.section(u'/', 0, 32) + QStringLiteral("/f.pdf"))));
    EXPECT_FALSE(queue.contains(filePath(relative + QStringLiteral("/f.pdf"))));
    ASSERT_EQ(passedOver.size(), 1);
    EXPECT_EQ(passedOver[0].Path, filePath(relative));
    EXPECT_EQ(passedOver[0].Reason,
              QStringLiteral("it lies more than 32 folders below the watched folder, so no file in it is taken"));
}

// Qt lists no name that is not valid UTF-8, and a pipe is no file: each was passed over without a
// word. Every name the filters take that can never be queued is named with its reason; nothing
// waits on the pipe.
TEST_F(FolderScanTest, NamesThatCanNeverBeQueuedArePassedOverWithTheirReason)
{
    writeFileAtBytes("w/r\xe9sum\xe9.pdf", "x");
    writeFileAtBytes("w/Ma\xefs/inside.pdf", "x");
    makePipe(QStringLiteral("w/sub/pipe.pdf"));
    QFile::link(filePath(QStringLiteral("gone.pdf")), filePath(QStringLiteral("w/dangling.pdf")));
    // Left out by the filters first, as any file of their names would be.
    makePipe(QStringLiteral("w/pipe.tmp"));
    writeFileAtBytes("w/\xe9t\xe9.txt", "x");

    const QStringList pdf = {".pdf"};
    const QStringList exclude = BaseExcludeList();
    QStringList queue;
    QList<TPassedOver> passedOver;
    EXPECT_TRUE(ScanFolder(root, queue, &pdf, &exclude, &passedOver));
    queue.sort();
    EXPECT_EQ(queue, QStringList({root + "/X.PDF", root + "/sub/inner/deeper.pdf"}));
    struct Expected {
        QString path;
        const char* reason;
    };
    const Expected kExpected[] = {
        {root + "/Ma\\xefs", "its name is not valid UTF-8, so no file in it is taken: rename it"},
        {root + "/dangling.pdf", "it is a link to nothing that exists or can be reached"},
        {root + "/r\\xe9sum\\xe9.pdf", "its name is not valid UTF-8: rename it"},
        {root + "/sub/pipe.pdf", "it is not a regular file but a pipe, a socket or a device, so it is never taken"},
    };
    std::sort(passedOver.begin(), passedOver.end(),
              [](const TPassedOver& A, const TPassedOver& B) { return A.Path < B.Path; });
    ASSERT_EQ(passedOver.size(), std::size(kExpected));
    for (qsizetype i = 0; i < passedOver.size(); ++i) {
        EXPECT_EQ(passedOver[i].Path, kExpected[i].path);
        EXPECT_EQ(passedOver[i].Reason, QString::fromLatin1(kExpected[i].reason));
    }
}

TEST_F(FolderScanTest, TheFileMoverMovesOneFileIntoAnEmptyDestinationOnly)
{
    const QString origin = makeFolder(QStringLiteral("origin"));
    const QString destination = makeFolder(QStringLiteral("destination"));
    writeFile(QStringLiteral("origin/a.pdf"), "a");
    TRepeatedFailure failure;
    FileMoverStep(origin, destination, failure);
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/a.pdf")));
    EXPECT_FALSE(QFileInfo::exists(origin + QStringLiteral("/a.pdf")));
    writeFile(QStringLiteral("origin/b.pdf"), "b");
    FileMoverStep(origin, destination, failure);
    EXPECT_TRUE(QFileInfo::exists(origin + QStringLiteral("/b.pdf")));
}

// A pipe in the destination once stood for a file there and held the mover back for good, and a
// name Qt cannot list was never moved nor named. What the mover can never move is named once, and
// only a regular file in the destination holds it back.
TEST_F(FolderScanTest, TheFileMoverNamesWhatItCannotMoveOnceAndAPipeIsNoFileToWaitFor)
{
    const QString origin = makeFolder(QStringLiteral("origin"));
    const QString destination = makeFolder(QStringLiteral("destination"));
    makePipe(QStringLiteral("origin/pipe.pdf"));
    writeFileAtBytes("origin/r\xe9sum\xe9.pdf", "r");
    makePipe(QStringLiteral("destination/listening"));
    writeFile(QStringLiteral("origin/a.pdf"), "a");
    const LogCatcher log("stavlin.service.poller");
    TRepeatedFailure failure;
    FileMoverStep(origin, destination, failure);
    FileMoverStep(origin, destination, failure);

    EXPECT_EQ(readFile(destination + QStringLiteral("/a.pdf")), QByteArray("a"));
    QStringList said = log.texts();
    said.sort();
    EXPECT_EQ(said, QStringList({"File Mover: cannot move " + origin
                                     + "/pipe.pdf: it is not a regular file but a pipe, a socket or a device, so it is "
                                       "never taken",
                                 "File Mover: cannot move " + origin
                                     + "/r\\xe9sum\\xe9.pdf: its name is not valid UTF-8: rename it"}));
}

TEST_F(FolderScanTest, AMoveNeverReplacesAnExistingFile)
{
    const QString source = writeFile(QStringLiteral("s.pdf"), "new");
    const QString target = writeFile(QStringLiteral("t.pdf"), "old");
    EXPECT_EQ(MoveFileSafely(source, target), "cannot move " + source + " to " + target + ": File exists");
    EXPECT_EQ(readFile(target), QByteArray("old"));
    EXPECT_EQ(readFile(source), QByteArray("new"));
}

// A step that fails at every tick of the File Mover's timer (each second, if so set) was logged at
// every tick. It is said once, and so is its end.
struct MoverFailureCase {
    const char* name;
    friend void PrintTo(const MoverFailureCase& c, std::ostream* os) { *os << c.name; }
    // Makes every step fail, and says why, given the two folders.
    std::function<QString(const QString& origin, const QString& destination)> fail;
    std::function<void(const QString& destination)> mend;
};

class FileMoverFailureTest : public FolderScanTest, public ::testing::WithParamInterface<MoverFailureCase> {};

TEST_P(FileMoverFailureTest, IsSaidOnceAndSoIsItsEnd)
{
    const QString origin = makeFolder(QStringLiteral("origin"));
    const QString destination = filePath(QStringLiteral("destination"));
    writeFile(QStringLiteral("origin/a.pdf"), "a");
    const QString reason = GetParam().fail(origin, destination);
    TRepeatedFailure failure;
    const LogCatcher log("stavlin.service.poller");
    for (int tick = 0; tick < 3; ++tick)
        FileMoverStep(origin, destination, failure);
    GetParam().mend(destination);
    FileMoverStep(origin, destination, failure);
    FileMoverStep(origin, destination, failure);

    EXPECT_EQ(log.texts(), QStringList({"File Mover: " + reason, "File Mover: works again"}));
    EXPECT_EQ(readFile(destination + QStringLiteral("/a.pdf")), QByteArray("a"));
}

const MoverFailureCase kMoverFailures[] = {
    {"NoDestinationFolder",
     [](const QString&, const QString& destination) {
         return "the folder " + destination + " to move into is no folder";
     },
     [](const QString& destination) { ASSERT_TRUE(QDir().mkdir(destination)); }},
    {"AFolderOfTheFilesNameInTheDestination",
     [](const QString& origin, const QString& destination) {
         QDir().mkpath(destination + QStringLiteral("/a.pdf"));
         return "cannot move " + origin + "/a.pdf to " + destination + "/a.pdf: File exists";
     },
     [](const QString& destination) { ASSERT_TRUE(QDir(destination + QStringLiteral("/a.pdf")).removeRecursively()); }},
};
INSTANTIATE_TEST_SUITE_P(Steps, FileMoverFailureTest, ::testing::ValuesIn(kMoverFailures),
                         [](const auto& info) { return std::string(info.param.name); });
