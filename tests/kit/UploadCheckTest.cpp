#include "UploadCheck.h"

#include "StavlinTest.h"

#include <QFile>

#include <sys/stat.h>

namespace {

using UploadCheckTest = StavlinTest;

// The check reaches a file as the upload does: a link the user chose leads to its file, while a
// file the import service checked earlier must be the very file and is never reached by a link.
TEST_F(UploadCheckTest, ALinkLeadsToItsFileOnlyWhereTheUploadWouldFollowIt)
{
    const QString target = writeFile(QStringLiteral("scan.pdf"), "%PDF scan");
    const QString link = filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(target, link));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    const platform::FileIdentity identity{quint64(info.st_dev), quint64(info.st_ino)};

    EXPECT_TRUE(CheckUploadFile(link));
    EXPECT_TRUE(CheckUploadFile(target, identity));
    const TUploadCheck linked = CheckUploadFile(link, identity);
    EXPECT_EQ(linked.Fault, TUploadCheck::TFault::Unreadable);
    EXPECT_EQ(linked.Message, QStringLiteral("The specified file '") + link
                                  + QStringLiteral("' cannot be read: it is a link, and links are not followed.  Please "
                                                   "verify the file."));
}

}  // namespace
