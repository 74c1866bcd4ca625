/*
 * Checks that platform::openRegularFile returns an empty string for a file it opens and the reason
 * for one it refuses, and that platform::readAtMost gives a file's whole contents or none of them.
 * The refusal suite notes a file's identity, lets a RefusalCase put something else at its path,
 * then opens that path with the old identity. The bound suite writes a BoundCase's contents and
 * reads them through the opened QFile under its limit. The rows of kRefusals and kBounds supply
 * the cases.
 */
#include "RegularFile.h"

#include "StavlinTest.h"

#include <QFile>

#include <functional>

#include <sys/stat.h>

namespace {

using RegularFileTest = StavlinTest;

// Device and inode number together tell a file apart whatever its name. stat() follows links, so
// the identity has to be taken while the path still names the checked file itself.
platform::FileIdentity IdentityOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return {quint64(info.st_dev), quint64(info.st_ino)};
}

TEST_F(RegularFileTest, ARegularFileIsReadFromTheDescriptorThatWasChecked)
{
    const QString path = writeFile(QStringLiteral("scan.pdf"), "%PDF scan");
    QFile file;
    EXPECT_EQ(platform::openRegularFile(file, path, IdentityOf(path)), QString());
    EXPECT_EQ(file.readAll(), QByteArray("%PDF scan"));
}

// Each refusal comes at once: a pipe with no writer would have held a plain open() for good.
struct RefusalCase {
    const char* name;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
    // Makes the thing at `path` in place of the checked file, whose identity the test then expects.
    std::function<void(const QString& path, const QString& elsewhere)> swapIn;
    QString refusal;
};

class RegularFileRefusalTest : public RegularFileTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RegularFileRefusalTest, IsRefusedWithItsReasonAndLeavesTheFileClosed)
{
    const QString path = writeFile(QStringLiteral("watched/scan.pdf"), "%PDF checked");
    // Made while the checked file still exists, so the two cannot share an inode number; a file
    // created after the removal could be given the freed one and pass for the checked file.
    const QString elsewhere = writeFile(QStringLiteral("private.txt"), "not for the server");
    const platform::FileIdentity checked = IdentityOf(path);
    ASSERT_TRUE(QFile::remove(path));
    // An ASSERT that fails inside swapIn returns only from the lambda: the test is marked failed
    // but still goes on to the open.
    GetParam().swapIn(path, elsewhere);
    QFile file;
    EXPECT_EQ(platform::openRegularFile(file, path, checked), GetParam().refusal);
    EXPECT_FALSE(file.isOpen());
}

const RefusalCase kRefusals[] = {
    {"Pipe", [](const QString& path, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
     QStringLiteral("it is not a regular file")},
    {"Folder", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); },
     QStringLiteral("it is not a regular file")},
    {"LinkToAnotherFile", [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, path)); },
     QStringLiteral("it is a link, and links are not followed")},
    {"AnotherRegularFile",
     [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::rename(elsewhere, path)); },
     QStringLiteral("it is no longer the file that was checked")},
    {"Gone", [](const QString&, const QString&) {}, QStringLiteral("No such file or directory")},
};
INSTANTIATE_TEST_SUITE_P(Swaps, RegularFileRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A file from outside is read whole only up to its reader's bound; the bound itself still fits.
struct BoundCase {
    const char* name;
    friend void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }
    QByteArray contents;
    qint64 limit;
    QString refusal;
};

class RegularFileBoundTest : public RegularFileTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(RegularFileBoundTest, ReadsTheWholeFileOnlyWithinTheBound)
{
    const QString path = writeFile(QStringLiteral("index.txt"), GetParam().contents);
    QFile file;
    ASSERT_EQ(platform::openRegularFile(file, path), QString());
    const platform::BoundedRead read = platform::readAtMost(file, GetParam().limit);
    EXPECT_EQ(read.refusal, GetParam().refusal);
    // An empty refusal marks a case within the bound, where the bytes must equal the contents;
    // otherwise tooLarge is set and no partial bytes come back.
    EXPECT_EQ(read.tooLarge, !GetParam().refusal.isEmpty());
    EXPECT_EQ(read.bytes, GetParam().refusal.isEmpty() ? GetParam().contents : QByteArray());
}

// The limits are inclusive: 10 bytes fit in 10, 11 do not. 2 << 20 is 2,097,152 bytes, so one more
// is refused, with the limit worded in MB; 3,145,733 bytes pass under 4,194,304.
const BoundCase kBounds[] = {
    {"Empty", "", 10, QString()},
    {"JustTheBound", "0123456789", 10, QString()},
    {"OneByteOver", "0123456789A", 10, QStringLiteral("it is larger than 10 bytes, the most it may be")},
    {"OverInMegabytes", QByteArray((2 << 20) + 1, 'x'), 2 << 20, QStringLiteral("it is larger than 2 MB, the most it may be")},
    {"ManyPiecesWithin", QByteArray((3 << 20) + 5, 'y'), 4 << 20, QString()},
};
INSTANTIATE_TEST_SUITE_P(Sizes, RegularFileBoundTest, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
