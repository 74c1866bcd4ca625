// What a tab keeps of its files, without a tab: an entry is found only for the very file it was
// kept for, and a store that refuses writes loses none of it while the service runs.

#include "PendingUploads.h"

#include "FileSizeLimit.h"
#include "FileTimes.h"
#include "ServiceUtils.h"
#include "StavlinTest.h"

#include <QFile>

using namespace service;

namespace {

const QString kTabKey = QStringLiteral("Software\\Tolvaine\\Hopperly Test\\File");

}  // namespace

class PendingUploadsTest : public StavlinTest {
protected:
    std::optional<TPendingUpload> FindNow(const QString& Path) { return uploads.Find(Path, StampOf(Path).value()); }

    TEntryStore store;
    TPendingUploads uploads{store, kTabKey, QStringLiteral("File")};
};

// The same bytes with moved stamps are the same file; other bytes with the same size and last change
// are not, and the entry goes.
TEST_F(PendingUploadsTest, AnEntryIsFoundForItsOwnBytesOnly)
{
    const QString path = writeFile(QStringLiteral("a.pdf"), "%PDF one");
    ASSERT_TRUE(uploads.Keep(path, StampOf(path).value(), QStringLiteral("5001"), TPendingState::RecordMade));
    ASSERT_EQ(FindNow(path).value().RecordID, QStringLiteral("5001"));

    ASSERT_TRUE(SetModified(path, timespec{1'000'000, 0}));
    const std::optional<TPendingUpload> touched = FindNow(path);
    ASSERT_TRUE(touched);
    EXPECT_EQ(touched->State, TPendingState::RecordMade);

    const timespec modified = ModifiedOf(path);
    writeFile(QStringLiteral("a.pdf"), "%PDF two");
    ASSERT_TRUE(SetModified(path, modified));
    EXPECT_FALSE(FindNow(path));
    writeFile(QStringLiteral("a.pdf"), "%PDF one");
    EXPECT_FALSE(FindNow(path)) << "the entry of another file is dropped, not kept for the next";
}

// A file changed between its check and its keeping is not kept: a record made for the one checked
// must never receive the other.
TEST_F(PendingUploadsTest, AFileChangedSinceItsCheckIsNotKept)
{
    const QString path = writeFile(QStringLiteral("a.pdf"), "%PDF one");
    const TFileStamp checked = StampOf(path).value();
    writeFile(QStringLiteral("a.pdf"), "%PDF two");
    EXPECT_FALSE(uploads.Keep(path, checked, QStringLiteral("5001"), TPendingState::RecordMade));
    EXPECT_FALSE(FindNow(path));
}

TEST_F(PendingUploadsTest, AStoreThatRefusesWritesLosesNothingWhileTheServiceRuns)
{
    const QString path = writeFile(QStringLiteral("a.pdf"), "%PDF one");
    const QString other = writeFile(QStringLiteral("b.pdf"), "%PDF other");
    ASSERT_TRUE(uploads.Keep(other, StampOf(other).value(), QStringLiteral("5002"), TPendingState::Uploaded));
    {
        const FileSizeLimit full(0);
        ASSERT_TRUE(uploads.Keep(path, StampOf(path).value(), QStringLiteral("5001"), TPendingState::Uploaded));
        uploads.Forget(other);
    }
    EXPECT_EQ(FindNow(path).value().State, TPendingState::Uploaded);
    EXPECT_FALSE(FindNow(other));

    // Once the store takes writes again, a held entry's next change reaches it.
    const QString key = kTabKey + QStringLiteral("\\Pending Uploads\\") + StoreNameOfPath(path);
    EXPECT_TRUE(store.Held(key));
    uploads.Forget(path);
    EXPECT_FALSE(store.Held(key));
    TEntryStore restarted;
    EXPECT_FALSE(TPendingUploads(restarted, kTabKey, QStringLiteral("File")).Find(path, StampOf(path).value()));
}
