/*
 * Checks how ShellIconIndex appends icons to the caller's list and returns their positions, while
 * the global ShellIcons.Names records what each was made for. With both flags off, an entry
 * already named there is reused; with the first flag on, each successful call adds an image. List
 * and names must therefore start afresh together.
 */
#include "SVTKWShellIcons.h"

#include "StavlinTest.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class ShellIconsTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        // ShellIcons outlives a test: names left from an earlier one would yield positions that
        // the new list does not have.
        ShellIcons = {};
        // The blank icon takes position 0, so the first image added gets 1 and belongs to
        // Names[0].
        images = {QIcon()};
    }

    QList<QIcon> images;
};

TEST_F(ShellIconsTest, OneImagePerFileType)
{
    const int pdf = ShellIconIndex("C:\\in\\a.pdf", images, false, false);
    EXPECT_EQ(pdf, 1);
    EXPECT_EQ(ShellIconIndex("/elsewhere/b.pdf", images, false, false), pdf);
    // The text after the extension is not part of the type, so this still finds "pdf".
    EXPECT_EQ(ShellIconIndex("c.pdf <1042>", images, false, false), pdf);
    EXPECT_EQ(ShellIconIndex("d.txt", images, false, false), 2);
    // The type is its extension as written.
    EXPECT_EQ(ShellIconIndex("e.PDF", images, false, false), 3);

    EXPECT_EQ(images.size(), 4);
    EXPECT_EQ(ShellIcons.Names, QStringList({"pdf", "txt", "PDF"}));
    EXPECT_FALSE(images[pdf].isNull());
}

TEST_F(ShellIconsTest, LinksAndIconFilesHaveTheirOwnImages)
{
    // These are recorded by whole file name, not by extension, so two links get 1 and 2.
    EXPECT_EQ(ShellIconIndex("one.lnk", images, false, false), 1);
    EXPECT_EQ(ShellIconIndex("two.lnk", images, false, false), 2);
    EXPECT_EQ(ShellIconIndex("one.lnk", images, false, false), 1);
    EXPECT_EQ(ShellIconIndex("a.ico", images, false, false), 3);
    EXPECT_EQ(ShellIcons.Names, QStringList({"one.lnk", "two.lnk", "a.ico"}));
}

TEST_F(ShellIconsTest, IconsOfFilesThemselves)
{
    const QString file = writeFile("report.pdf", "%PDF-1.4");
    EXPECT_EQ(ShellIconIndex(file, images, false, false), 1);
    // A file's own icon is made at every call, even for a type already there.
    EXPECT_EQ(ShellIconIndex(file, images, true, false), 2);
    EXPECT_EQ(ShellIconIndex(file, images, true, false), 3);
    EXPECT_EQ(ShellIcons.Names, QStringList({"pdf", "pdf", "pdf"}));

    // A missing file gives -1 and adds nothing: the list stays at the blank icon plus three.
    EXPECT_EQ(ShellIconIndex(filePath("missing.pdf"), images, true, false), -1);
    EXPECT_EQ(images.size(), 4);

    EXPECT_EQ(ShellIconIndex(makeFolder("Work Trays"), images, true, true), 4);
    // No name at all asks for the desktop's folder icon.
    EXPECT_EQ(ShellIconIndex(QString(), images, true, false), 5);
    EXPECT_FALSE(images[5].isNull());

    // A solid colour lets the centre pixel prove that the image came from the file's own contents.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString ico = filePath("app.ico");
    ASSERT_TRUE(red.save(ico, "ICO"));
    ASSERT_EQ(ShellIconIndex(ico, images, true, false), 6);
    EXPECT_EQ(images[6].pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(ShellIcons.Names.last(), ico);
}

}  // namespace
