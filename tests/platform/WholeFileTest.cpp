/*
 * Checks that platform::writeWholeFile returns nullopt on success, and on failure the stage it
 * reached, with the old file left as it was.
 */
#include "WholeFile.h"

#include "FileSizeLimit.h"
#include "StavlinTest.h"

#include <QDir>

namespace {

using WholeFileTest = StavlinTest;

TEST_F(WholeFileTest, WritesTheBytesAndReplacesTheOldFile)
{
    const QString path = writeFile(QStringLiteral("list.dat"), "old");
    EXPECT_EQ(platform::writeWholeFile(path, "new bytes"), std::nullopt);
    EXPECT_EQ(readFile(path), QByteArray("new bytes"));
}

TEST_F(WholeFileTest, AWriteCutShortLeavesTheOldFileAndNoTemporaryFile)
{
    const QString path = writeFile(QStringLiteral("list.dat"), "old contents");
    const QByteArray large(64 * 1024, 'x');
    std::optional<platform::WholeFileFailure> failure;
    {
        // 65,536 bytes cannot fit under a limit of 4,096, so the write fails partway. The block
        // ends the limit's lifetime before the results are checked.
        const FileSizeLimit limit(4096);
        failure = platform::writeWholeFile(path, large);
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->stage, platform::WholeFileFailure::Stage::Write);
    EXPECT_FALSE(failure->reason.isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("old contents"));
    EXPECT_EQ(files().entryList(QDir::Files), QStringList{QStringLiteral("list.dat")});
}

TEST_F(WholeFileTest, AFolderThatIsNotThereIsReported)
{
    // The missing parent folder makes it fail before any byte is written, hence Create and not
    // Write.
    const auto failure = platform::writeWholeFile(filePath(QStringLiteral("missing/list.dat")), "x");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->stage, platform::WholeFileFailure::Stage::Create);
}

}  // namespace
