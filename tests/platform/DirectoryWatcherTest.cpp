/*
 * Runs a directory watcher on a real temporary folder and compares what it reports with the file
 * operations just made. The fixture creates the watched folder and a second one beside it, so
 * files can be moved across the border with plain renames. Files present before Start() are not
 * reported; changes count from there. Most tests then alter files, drain the queue through
 * Pending() and compare the whole list, order included.
 */
#include "DirectoryWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using platform::DirectoryChange;
using platform::DirectoryWatcher;

void PrintTo(const DirectoryChange& Change, std::ostream* Out)
{
    *Out << Change.Action << ' ' << Change.Name.toStdString();
    if (!Change.NewName.isEmpty())
        *Out << " -> " << Change.NewName.toStdString();
}

namespace {

class DirectoryWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.filePath(QStringLiteral("watched"));
        outside = temp.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(outside));
    }

    static void Write(const QString& Path, const QByteArray& Bytes = "data")
    {
        QFile file(Path);
        // Append creates a missing file and lengthens an existing one. The file is closed on
        // return, so its bytes are written out before a test asks for changes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(Bytes);
    }

    // Every change already queued by the kernel: inotify queues events inside the system call
    // that caused them, so no waiting is needed.
    static std::vector<DirectoryChange> Pending(DirectoryWatcher& Watcher)
    {
        std::vector<DirectoryChange> changes;
        // A limit of 0 returns at once when nothing is queued. The loop relies on Wait keeping the
        // changes already in the vector, since the final call finds none.
        while (Watcher.Wait(0, changes) == DirectoryWatcher::WaitResult::Changes) {
        }
        return changes;
    }

    QString In(const QString& Name) const { return root + u'/' + Name; }

    QTemporaryDir temp;
    QString root;
    QString outside;
};

DirectoryChange Added(const char* Name) { return {DirectoryChange::Added, QString::fromUtf8(Name), {}}; }
DirectoryChange Modified(const char* Name) { return {DirectoryChange::Modified, QString::fromUtf8(Name), {}}; }
DirectoryChange Removed(const char* Name) { return {DirectoryChange::Removed, QString::fromUtf8(Name), {}}; }

}  // namespace

TEST_F(DirectoryWatcherTest, NewAndWrittenFilesAreReportedByRelativeNameAlsoInNewSubFolders)
{
    DirectoryWatcher watcher(root);
    ASSERT_TRUE(watcher.Start()) << watcher.Problem().toStdString();

    Write(In(QStringLiteral("a.pdf")));
    ASSERT_TRUE(QDir().mkpath(In(QStringLiteral("sub/deeper"))));
    Write(In(QStringLiteral("sub/deeper/b.pdf")));
    // b.pdf was written before the watcher had read that its folders exist, so it is found by
    // searching them and appears once, as Added without Modified. The new folders themselves are
    // not reported.
    EXPECT_EQ(Pending(watcher), (std::vector{Added("a.pdf"), Modified("a.pdf"), Added("sub/deeper/b.pdf")}));

    // The new sub-folder is watched from now on.
    Write(In(QStringLiteral("sub/deeper/b.pdf")), "more");
    Write(In(QStringLiteral("sub/c.pdf")));
    EXPECT_EQ(Pending(watcher), (std::vector{Modified("sub/deeper/b.pdf"), Added("sub/c.pdf"), Modified("sub/c.pdf")}));
}

TEST_F(DirectoryWatcherTest, MovesInsideAreRenamesMovesInAreAddedMovesOutAreRemoved)
{
    Write(In(QStringLiteral("old.pdf")));
    Write(outside + QStringLiteral("/in.pdf"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/folder")));
    Write(outside + QStringLiteral("/folder/x.pdf"));
    DirectoryWatcher watcher(root);
    ASSERT_TRUE(watcher.Start());

    ASSERT_TRUE(QFile::rename(In(QStringLiteral("old.pdf")), In(QStringLiteral("new.pdf"))));
    ASSERT_TRUE(QFile::rename(outside + QStringLiteral("/in.pdf"), In(QStringLiteral("in.pdf"))));
    ASSERT_TRUE(QDir().rename(outside + QStringLiteral("/folder"), In(QStringLiteral("folder"))));
    ASSERT_TRUE(QFile::rename(In(QStringLiteral("new.pdf")), outside + QStringLiteral("/gone.pdf")));

    // A move inside gives one change with both names. The folder moved in is reported through the
    // file it holds, and the file moved out goes by new.pdf, the name it had by then.
    EXPECT_EQ(Pending(watcher), (std::vector{DirectoryChange{DirectoryChange::Renamed, QStringLiteral("old.pdf"),
                                                             QStringLiteral("new.pdf")},
                                             Added("in.pdf"), Added("folder/x.pdf"), Removed("new.pdf")}));

    // The folder moved in is watched.
    Write(In(QStringLiteral("folder/y.pdf")));
    EXPECT_EQ(Pending(watcher), (std::vector{Added("folder/y.pdf"), Modified("folder/y.pdf")}));
}

TEST_F(DirectoryWatcherTest, RescanFindsWhatChangedSinceTheWatcherLastLooked)
{
    Write(In(QStringLiteral("same.pdf")));
    Write(In(QStringLiteral("grows.pdf")));
    Write(In(QStringLiteral("goes.pdf")));
    DirectoryWatcher watcher(root);
    ASSERT_TRUE(watcher.Start());

    // Changes made while no event is read, as after a lost event queue.
    Write(In(QStringLiteral("grows.pdf")), "more");
    ASSERT_TRUE(QFile::remove(In(QStringLiteral("goes.pdf"))));
    ASSERT_TRUE(QDir().mkpath(In(QStringLiteral("sub"))));
    Write(In(QStringLiteral("sub/new.pdf")));

    std::vector<DirectoryChange> changes;
    watcher.Rescan(changes);
    // The order of a rescan is not part of the test, so the changes are sorted by name, which is
    // unique here. same.pdf must be absent, while grows.pdf went from 4 to 8 bytes.
    std::sort(changes.begin(), changes.end(), [](const auto& A, const auto& B) { return A.Name < B.Name; });
    EXPECT_EQ(changes, (std::vector{Removed("goes.pdf"), Modified("grows.pdf"), Added("sub/new.pdf")}));
}

TEST_F(DirectoryWatcherTest, DeletedRootEndsTheWatcherAndSaysWhy)
{
    DirectoryWatcher watcher(root);
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(QDir(root).removeRecursively());

    std::vector<DirectoryChange> changes;
    DirectoryWatcher::WaitResult result = DirectoryWatcher::WaitResult::Changes;
    // Deleting the folder may queue other changes ahead of its end, so they are read until Wait
    // returns something else.
    while (result == DirectoryWatcher::WaitResult::Changes)
        result = watcher.Wait(0, changes);
    EXPECT_EQ(result, DirectoryWatcher::WaitResult::RootGone);
    EXPECT_TRUE(watcher.Problem().contains(root)) << watcher.Problem().toStdString();
    // The end is lasting: even a wait without limit must return at once, or this line would hang.
    EXPECT_EQ(watcher.Wait(-1, changes), DirectoryWatcher::WaitResult::RootGone);
}

TEST_F(DirectoryWatcherTest, MissingFolderCannotBeStarted)
{
    DirectoryWatcher watcher(root + QStringLiteral("/missing"));
    EXPECT_FALSE(watcher.Start());
    EXPECT_TRUE(watcher.Problem().contains(QStringLiteral("missing"))) << watcher.Problem().toStdString();
}

TEST_F(DirectoryWatcherTest, WakeEndsAWaitWithoutLimitFromAnotherThread)
{
    DirectoryWatcher watcher(root);
    ASSERT_TRUE(watcher.Start());
    std::vector<DirectoryChange> changes;
    // The thread may call Wake before or after Wait has begun. Both orders must end in Woken, so
    // an early wake has to be remembered.
    std::thread waker([&watcher] { watcher.Wake(); });
    EXPECT_EQ(watcher.Wait(-1, changes), DirectoryWatcher::WaitResult::Woken);
    waker.join();
    EXPECT_TRUE(changes.empty());
}
