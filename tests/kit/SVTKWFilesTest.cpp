/*
 * Exercises the file helpers against real files in a test folder: names, sizes, deleting, copying,
 * moving, comma text lists, launchers and temp folders, along with the version and cursor helpers.
 * Questions to the user go through a scripted dialog object: a test queues the answers first,
 * calls the helper, then inspects the recorded calls. The fixture redirects HOME so that the trash
 * lies inside the test folder too. Several helpers report success when there was nothing to do, so
 * the tests look at the files as well as at the result.
 */
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"

#include "StavlinTest.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::Answer;
using platform::DialogCall;

class FilesTest : public StavlinTest {
protected:
    // The trash that takes a file is the one on the file's own file system; with the home folder
    // inside the test folder that is the trash under XDG_DATA_HOME.
    void SetUp() override
    {
        // The base fixture goes first, since HOME is pointed at the folder it provides.
        StavlinTest::SetUp();
        oldHome_ = qgetenv("HOME");
        // Saved for the launcher test, which replaces PATH; TearDown restores it even if that test
        // stops early.
        oldPath_ = qgetenv("PATH");
        qputenv("HOME", QFile::encodeName(files().path()));
    }
    void TearDown() override
    {
        // Restored before the base fixture is torn down, in the reverse order of SetUp.
        qputenv("HOME", oldHome_);
        qputenv("PATH", oldPath_);
        StavlinTest::TearDown();
    }

    static QString trashedFile(const QString& name)
    {
        // The desktop trash keeps the items themselves under files, by their old names.
        return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash/files/" + name;
    }

private:
    QByteArray oldHome_;
    QByteArray oldPath_;
};

TEST(FileNames, ExtensionsAndPlainNames)
{
    struct NameCase {
        const char* name;
        const char16_t* extension;
        const char16_t* baseName;
        const char16_t* plain;
    };
    // Both kinds of slash separate folders, and a dot in a folder name does not count. Without a
    // dot in the last part, ExtractFileExtNoDot returns the whole input, not an empty text, so
    // callers cannot test for emptiness to find a missing extension. "a/.." has no usable plain
    // name and gives an empty one.
    const NameCase kCases[] = {
        {"a.b.c", u"c", u"a.b", u"a.b.c"},
        {"/home/u/report.PDF", u"PDF", u"report", u"report.PDF"},
        {"C:\\dir\\file", u"C:\\dir\\file", u"file", u"file"},
        {"C:\\dir.v2\\file", u"C:\\dir.v2\\file", u"file", u"file"},
        {"dir.v2/file", u"dir.v2/file", u"file", u"file"},
        {"file.", u"", u"file", u"file."},
        {"..\\..\\etc\\passwd", u"..\\..\\etc\\passwd", u"passwd", u"passwd"},
        {"a/..", u"", u".", u""},
        {"", u"", u"", u""},
    };
    for (const NameCase& c : kCases) {
        EXPECT_EQ(ExtractFileExtNoDot(c.name), c.extension) << c.name;
        EXPECT_EQ(ExtractFileNameNoExt(c.name), c.baseName) << c.name;
        EXPECT_EQ(PlainFileName(c.name), c.plain) << c.name;
    }
}

TEST_F(FilesTest, SizesAreSixtyFourBit)
{
    const QString big = filePath("big.bin");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing the data. The size is above 2^32, so a 32-bit
    // result would wrap to 705,032,704.
    ASSERT_TRUE(file.resize(5'000'000'000));
    file.close();
    EXPECT_EQ(FileSizeByName(big), 5'000'000'000);

    writeFile("b.txt", "12345");
    writeFile("c.txt", "1");
    // The pattern matches b.txt with 5 bytes and c.txt with 1; the answer is the size of one file,
    // not the sum of 6.
    EXPECT_EQ(FileSizeByName(filePath("?.txt")), 5);
    EXPECT_EQ(FileSizeByName(files().path() + "//b.txt"), 5);
    // Zero stands for no match, a missing file and a folder alike, so it cannot be told from an
    // empty file; IsExistingFile makes that distinction.
    EXPECT_EQ(FileSizeByName(filePath("*.none")), 0);
    EXPECT_EQ(FileSizeByName(filePath("missing.txt")), 0);
    EXPECT_EQ(FileSizeByName(makeFolder("folder")), 0);

    // The second argument asks for a file that is not empty as well.
    EXPECT_TRUE(IsExistingFile(filePath("b.txt"), true));
    EXPECT_FALSE(IsExistingFile(filePath("folder"), false));
    EXPECT_FALSE(IsExistingFile(filePath("missing.txt"), false));
    writeFile("empty.txt", "");
    EXPECT_TRUE(IsExistingFile(filePath("empty.txt"), false));
    EXPECT_FALSE(IsExistingFile(filePath("empty.txt"), true));
}

TEST_F(FilesTest, DeleteToTheTrashOrForGood)
{
    const QString recycled = writeFile("recycled.txt", "keep me");
    EXPECT_TRUE(DeleteFileOrRecycle(recycled, true));
    EXPECT_FALSE(QFileInfo::exists(recycled));
    EXPECT_EQ(readFile(trashedFile("recycled.txt")), "keep me");

    const QString gone = writeFile("gone.txt", "x");
    EXPECT_TRUE(DeleteFileOrRecycle(gone, false));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_FALSE(QFileInfo::exists(trashedFile("gone.txt")));

    // A file that is already gone counts as deleted.
    EXPECT_TRUE(DeleteFileOrRecycle(filePath("never-there.txt"), true));
}

TEST_F(FilesTest, FolderEntriesStayInsideTheirFolder)
{
    const QString dir = makeFolder("dir");
    writeFile("dir/sub/a.txt", "a");
    writeFile("dir/outside.txt", "inner");
    const QString outside = writeFile("outside.txt", "outer");

    // A trailing slash on the folder is accepted, and a whole subfolder goes to the trash with its
    // contents.
    EXPECT_TRUE(DeleteFolderEntry(dir + "/", "sub", true));
    EXPECT_FALSE(QFileInfo::exists(dir + "/sub"));
    EXPECT_EQ(readFile(trashedFile("sub") + "/a.txt"), "a");

    // A name from elsewhere is only ever a name inside the folder.
    EXPECT_TRUE(DeleteFolderEntry(dir, "..\\outside.txt", false));
    EXPECT_FALSE(QFileInfo::exists(dir + "/outside.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    // Reduced to a plain name, ".." is empty, as in the name table above. It has to be refused, or
    // the folder itself or its parent would be the target.
    EXPECT_FALSE(DeleteFolderEntry(dir, "..", false));
    EXPECT_TRUE(QFileInfo::exists(dir));

    writeFile("tree/a/b/c.txt", "c");
    EXPECT_TRUE(DeleteFolder(filePath("tree")));
    EXPECT_FALSE(QFileInfo::exists(filePath("tree")));
    EXPECT_FALSE(QFileInfo::exists(trashedFile("tree")));
    // Given a file, DeleteFolder reports success but leaves it in place.
    EXPECT_TRUE(DeleteFolder(outside));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(FilesTest, CopyAFileAskingBeforeReplacing)
{
    const QString source = writeFile("source.txt", "new");
    const QString target = writeFile("out/target.txt", "old");

    // Queued before the call that will ask; the helper takes it as the user's reply.
    dialogs.answer(Answer::No);
    EXPECT_EQ(ShellCopyFile(source, target, false), kShellCopyDeclined);
    EXPECT_EQ(readFile(target), "old");
    // An ASSERT, because first() on the next line needs a list that is not empty.
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().contains("'target.txt'"));

    dialogs.answer(Answer::Yes);
    EXPECT_EQ(ShellCopyFile(source, target, false), kShellCopyDone);
    EXPECT_EQ(readFile(target), "new");

    writeFile("source.txt", "newer");
    EXPECT_EQ(ShellCopyFile(source, target, true), kShellCopyDone);
    EXPECT_EQ(readFile(target), "newer");
    // Still two questions: with true as the last argument the target is replaced without asking.
    EXPECT_EQ(dialogs.calls().size(), 2);

    // A folder as target takes the file under its own name.
    EXPECT_EQ(ShellCopyFile(source, filePath("out"), false), kShellCopyDone);
    EXPECT_EQ(readFile(filePath("out/source.txt")), "newer");

    // Nothing is tried without a source or a target folder.
    EXPECT_EQ(ShellCopyFile(filePath("missing.txt"), target, true), kShellCopyDone);
    // The result is kShellCopyDone although nothing was copied, so that value alone does not prove
    // that a copy exists.
    EXPECT_EQ(ShellCopyFile(source, filePath("no-folder/t.txt"), true), kShellCopyDone);
    EXPECT_FALSE(QFileInfo::exists(filePath("no-folder")));
    // No part file is left beside the target.
    EXPECT_EQ(QDir(filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"source.txt", "target.txt"}));
}

TEST_F(FilesTest, CopyWildcardsAndTrees)
{
    writeFile("src/a.txt", "a");
    writeFile("src/b.txt", "b");
    writeFile("src/c.doc", "c");
    // A folder whose name matches *.txt, to tell a copy of files only from one that takes folders
    // too.
    writeFile("src/sub.txt/inner.txt", "inner");
    writeFile("dest/a.txt", "old a");

    // With true as the last argument the matching folder is left out; the call with false below
    // brings it along with its contents. The doubled slash in the path must not matter.
    EXPECT_TRUE(ShellCopy(filePath("src//*.txt"), filePath("dest"), true));
    EXPECT_EQ(readFile(filePath("dest/a.txt")), "a");
    EXPECT_EQ(readFile(filePath("dest/b.txt")), "b");
    EXPECT_FALSE(QFileInfo::exists(filePath("dest/c.doc")));
    EXPECT_FALSE(QFileInfo::exists(filePath("dest/sub.txt")));

    EXPECT_TRUE(ShellCopy(filePath("src/*.txt"), filePath("all"), false));
    EXPECT_EQ(readFile(filePath("all/sub.txt/inner.txt")), "inner");

    // The target does not exist yet, so it becomes the copy of src itself. The same call again
    // finds it there and puts src inside it, as copy/src.
    EXPECT_TRUE(ShellCopy(filePath("src"), filePath("copy"), false));
    EXPECT_EQ(readFile(filePath("copy/sub.txt/inner.txt")), "inner");
    EXPECT_TRUE(ShellCopy(filePath("src"), filePath("copy"), false));
    EXPECT_EQ(readFile(filePath("copy/src/c.doc")), "c");
}

TEST_F(FilesTest, MoveAFolderMergingOverTheTarget)
{
    writeFile("a/one.txt", "new one");
    writeFile("a/deep/two.txt", "two");
    writeFile("b/a/one.txt", "old one");
    writeFile("b/a/kept.txt", "kept");

    // b exists, so a moves into it and merges with b/a: files of the same name are replaced,
    // others stay.
    EXPECT_TRUE(ShellMoveFolder(filePath("a"), filePath("b")));
    EXPECT_FALSE(QFileInfo::exists(filePath("a")));
    EXPECT_EQ(readFile(filePath("b/a/one.txt")), "new one");
    EXPECT_EQ(readFile(filePath("b/a/deep/two.txt")), "two");
    EXPECT_EQ(readFile(filePath("b/a/kept.txt")), "kept");

    // Here the target does not exist, so the folder takes that name, and the parent folder is made
    // on the way.
    EXPECT_TRUE(ShellMoveFolder(filePath("b/a"), filePath("renamed/c")));
    EXPECT_EQ(readFile(filePath("renamed/c/kept.txt")), "kept");
    // A missing source counts as success and creates nothing.
    EXPECT_TRUE(ShellMoveFolder(filePath("missing"), filePath("x")));
    EXPECT_FALSE(QFileInfo::exists(filePath("x")));
}

TEST_F(FilesTest, CommaTextFilesAreWindows1252)
{
    const QString path = filePath("list.txt");
    EXPECT_TRUE(SaveCommaTextFile({"a b", QString::fromUtf8("caf\xC3\xA9"), ""}, path));
    // The item with a space is quoted, é is the single byte E9, and the comma at the end stands
    // for the empty third item, which would be lost without it.
    EXPECT_EQ(readFile(path), "\"a b\",caf\xE9,");

    QStringList list{"stale"};
    EXPECT_TRUE(LoadCommaTextFile(list, path));
    EXPECT_EQ(list, QStringList({"a b", QString::fromUtf8("caf\xC3\xA9"), ""}));

    // An empty list writes no file, and loading a missing file gives an empty list, so the two
    // calls still agree with each other.
    EXPECT_TRUE(SaveCommaTextFile({}, filePath("empty.txt")));
    EXPECT_FALSE(QFileInfo::exists(filePath("empty.txt")));
    EXPECT_TRUE(LoadCommaTextFile(list, filePath("empty.txt")));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FilesTest, InputFileNameAsksUntilTheNameIsUsable)
{
    // The replies are used in order: a blank name is asked again without a warning, the bad name
    // brings up a warning that takes the Ok, and the last name is accepted. That makes four
    // dialogs, with the warning at index 2.
    dialogs.enterText("   ");
    dialogs.enterText("a/b?");
    dialogs.answer(Answer::Ok);
    dialogs.enterText("Minutes.PDF");
    EXPECT_EQ(InputFileName("Save As", "File name:", "Report.pdf"), u"Minutes.pdf");

    ASSERT_EQ(dialogs.calls().size(), 4);
    for (int input : {0, 1, 3}) {
        EXPECT_EQ(dialogs.calls()[input].kind, DialogCall::Kind::InputBox);
        EXPECT_EQ(dialogs.calls()[input].inputBox.title, u"Save As");
        EXPECT_EQ(dialogs.calls()[input].inputBox.prompt, u"File name:");
        // Each new question offers the default name again, not the rejected entry.
        EXPECT_EQ(dialogs.calls()[input].inputBox.text, u"Report.pdf");
    }
    const platform::MessageBoxRequest& warning = dialogs.calls()[2].messageBox;
    EXPECT_EQ(warning.text, u"'a/b?' contains one or more of the following invalid characters: '\\/:*?\"<>'.");
    EXPECT_EQ(warning.title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(warning.icon, platform::DialogIcon::Warning);
}

TEST_F(FilesTest, InputFileNameKeepsOrForcesTheExtension)
{
    struct AnswerCase {
        const char* answer;
        const char* defaultName;
        const char16_t* result;
    };
    // The default name decides the extension. Only the part after the last dot is replaced, so
    // "a.b.txt" becomes "a.b.pdf"; a default without an extension drops the typed one. Spaces
    // around a name are kept.
    const AnswerCase kCases[] = {
        {"Minutes", "Report.pdf", u"Minutes.pdf"},  {"Minutes.pdf", "Report.pdf", u"Minutes.pdf"},
        {"a.b.txt", "Report.pdf", u"a.b.pdf"},      {"Minutes.pdf", "Report", u"Minutes"},
        {" padded ", "Report", u" padded "},
    };
    for (const AnswerCase& c : kCases) {
        dialogs.enterText(c.answer);
        EXPECT_EQ(InputFileName("Save As", "Name:", c.defaultName), c.result) << c.answer;
    }

    // Cancel returns the default name, so a caller cannot tell it from accepting the default,
    // unless the default is empty.
    dialogs.answer(Answer::Cancel);
    EXPECT_EQ(InputFileName("Save As", "Name:", "Report.pdf"), u"Report.pdf");
    dialogs.answer(Answer::Cancel);
    EXPECT_EQ(InputFileName("Save As", "Name:", ""), u"");
}

TEST_F(FilesTest, ShortcutIsAnExecutableLauncher)
{
    // Without gio on the path no desktop is asked to mark the test's launchers as trusted.
    qputenv("PATH", QFile::encodeName(makeFolder("no-programs")));
    const QString desktop = makeFolder("Desktop");
    // The .lnk ending is swapped for .desktop. The argument line is split into words that are
    // quoted one by one, and the percent sign is doubled because a single one starts a field code
    // in an Exec line.
    ASSERT_TRUE(CreateShortcut(desktop + "/Tutorvale Client.lnk", "/opt/tv/stav desk", "Tutorvale Client",
                               "--profile \"My Office\" 100%", "/opt/tv", "/opt/tv/icon.png"));

    const QString launcher = desktop + "/Tutorvale Client.desktop";
    EXPECT_FALSE(QFileInfo::exists(desktop + "/Tutorvale Client.lnk"));
    EXPECT_EQ(readFile(launcher), "[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n"
                                  "Name=Tutorvale Client\n"
                                  "Comment=Tutorvale Client\n"
                                  "Exec=\"/opt/tv/stav desk\" \"--profile\" \"My Office\" \"100%%\"\n"
                                  "Path=/opt/tv\n"
                                  "Icon=/opt/tv/icon.png\n"
                                  "Terminal=false\n");
    EXPECT_TRUE(QFileInfo(launcher).permissions().testFlag(QFile::ExeOwner));

    // With no name given, the file's own name is used, and the empty comment, folder and icon
    // produce no lines.
    ASSERT_TRUE(CreateShortcut(desktop + "/odd", "/bin/a$b\\c", "", "", "", ""));
    // Escaped twice, once for the quoted argument and once for the value in the file: $ becomes \$
    // and then \\$, and a backslash grows to two and then to four.
    EXPECT_EQ(readFile(desktop + "/odd.desktop"), "[Desktop Entry]\n"
                                                  "Type=Application\n"
                                                  "Version=1.0\n"
                                                  "Name=odd\n"
                                                  "Exec=\"/bin/a\\\\$b\\\\\\\\c\"\n"
                                                  "Terminal=false\n");
}

TEST_F(FilesTest, DroppedFilesGiveEachName)
{
    QMimeData drop;
    // The web address is skipped, since it names no local file; the others keep their order.
    drop.setUrls({QUrl::fromLocalFile("/data/one.pdf"), QUrl("https://example.org/x.pdf"),
                  QUrl::fromLocalFile("/data/two words.tif")});
    EXPECT_EQ(GetDroppedFileNames(&drop), QStringList({"/data/one.pdf", "/data/two words.tif"}));

    QMimeData text;
    // Text that looks like a path is not a dropped file.
    text.setText("/data/one.pdf");
    EXPECT_TRUE(GetDroppedFileNames(&text).isEmpty());
    EXPECT_TRUE(GetDroppedFileNames(nullptr).isEmpty());
}

TEST_F(FilesTest, ExeVersionComesFromTheApplication)
{
    const QString oldVersion = QCoreApplication::applicationVersion();
    // ExeVersion is global, so it is cleared first to show that the numbers come from this
    // reading.
    ExeVersion = {};
    QCoreApplication::setApplicationVersion("7.2.15.3001");
    EXPECT_TRUE(ReadExeVersion());
    EXPECT_EQ(ExeVersion.Major, 7);
    EXPECT_EQ(ExeVersion.Minor, 2);
    EXPECT_EQ(ExeVersion.Release, 15);
    EXPECT_EQ(ExeVersion.Build, 3001);

    // Empty, not numeric and one part too many: a failed reading leaves the earlier numbers
    // standing, hence the 3001.
    for (const char* unusable : {"", "7.2.beta", "1.2.3.4.5"}) {
        QCoreApplication::setApplicationVersion(unusable);
        EXPECT_FALSE(ReadExeVersion()) << unusable;
        EXPECT_EQ(ExeVersion.Build, 3001) << unusable;
    }
    // Parts that are missing become zero; the 3001 from before must not survive a successful
    // reading.
    QCoreApplication::setApplicationVersion("3.1");
    EXPECT_TRUE(ReadExeVersion());
    EXPECT_EQ(ExeVersion.Minor, 1);
    EXPECT_EQ(ExeVersion.Build, 0);
    QCoreApplication::setApplicationVersion(oldVersion);
}

TEST_F(FilesTest, TempDirIsPrivateToTheUser)
{
    const QString temp = GetTempDir();
    ASSERT_TRUE(temp.endsWith('/'));
    EXPECT_TRUE(temp.startsWith(QDir::tempPath() + "/"));
    // The permissions are masked to reading by the group, and reading or entering by others; none
    // of these may be set.
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(GetTempDir(), temp);

    // A link planted in the shared temp folder under that name is not used.
    const QString folder = temp.chopped(1);
    // The real folder has to go before a link can take its name. The link leads to an existing
    // folder of the same user, so only a check of the link itself can turn it down.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(files().path(), folder));
    EXPECT_EQ(GetTempDir(), u"");
    // Removes the link, not the folder behind it. It lies outside the test folder and would make
    // later calls return an empty text as well.
    QFile::remove(folder);
}

TEST_F(FilesTest, OneApplicationWideBusyCursor)
{
    // Qt keeps override cursors on a stack, and each one set needs its own restore. The helper
    // holds at most one entry, so callers need not count.
    SetScreenCursor(Qt::WaitCursor);
    EXPECT_EQ(ScreenCursor(), Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // Setting it twice stacks nothing: one reset gives the windows their cursors back.
    SetScreenCursor(Qt::WaitCursor);
    SetScreenCursor(Qt::BusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    SetScreenCursor(Qt::ArrowCursor);
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A second reset finds no override and must leave it that way.
    SetScreenCursor(Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A folder that cannot be made says why in the system's words, for the box that tells the user.
TEST_F(FilesTest, MakeFolderGivesTheSystemsReason)
{
    const QString inTheWay = writeFile("file", "x");
    // An empty text means success, and missing parent folders are made too.
    EXPECT_EQ(MakeFolder(filePath("a/b/c")), "");
    EXPECT_TRUE(QFileInfo(filePath("a/b/c")).isDir());
    EXPECT_EQ(MakeFolder(filePath("a/b/c")), "") << "a folder that is there is made";
    EXPECT_EQ(MakeFolder(inTheWay + "/sub"), "Not a directory");
    // A file already has the wanted name. A bare mkdir would say that the file exists; the reason
    // expected here is that it is no folder.
    EXPECT_EQ(MakeFolder(inTheWay), "Not a directory");
    EXPECT_EQ(MakeFolder(""), "No such file or directory");
}

}  // namespace
