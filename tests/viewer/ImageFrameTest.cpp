/*
 * Drives a whole image frame through its named buttons, boxes and menu actions, and checks what it
 * shows, what it writes and what it refuses. Each test puts a document on disk, opens it through
 * the fixture, acts on it, then looks at the page, the recorded message boxes and often the bytes
 * of the file. Leaving an annotated TIFF page with the Next button writes that page back, so the
 * order of burning and paging decides whether the file changes. Documents with oversized claims,
 * and pipes or links in a document's place, must end in a single box. Tables of cases feed the
 * parameterised suites, which add a parameter to the same fixture.
 */
#include "ViewerTest.h"

#include "ImageFrameFixture.h"
#include "HandMadeTiff.h"
#include "StoredPages.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include <sys/stat.h>

using viewer::TImageFrameFrm;

namespace {

// One kind of document: how to write it and what the frame should report once it is open. The tiff
// field picks both the file extension and the frame's TIFF setting, so it has to agree with what
// write produces.
struct DocumentCase {
    const char* name;
    std::function<bool(const QString& path)> write;
    bool tiff;
    int pages;
    bool colour;
    QImage::Format format;
    QSize pageSize;
};

// GoogleTest finds this overload through the namespace of its argument; without it a failing case
// would be printed as raw bytes.
void PrintTo(const DocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class DocumentKindTest : public ImageFrameTest, public ::testing::WithParamInterface<DocumentCase> {};

// The colour flag and the pixel format are separate matters: grey and palette pages are decoded to
// RGB32 like the JPEG ones, yet are not expected to count as colour. Only the G4 document stays
// 1-bit.
const DocumentCase kDocuments[] = {
    {"G4ThreePages",
     [](const QString& p) { return exportwriter::WriteG4Tiff(p, {{400, 600, 300}, {400, 600, 300}, {400, 600, 300}}); },
     true, 3, false, QImage::Format_Mono, {400, 600}},
    {"Grey8Bit", [](const QString& p) { return exportwriter::WriteGreyTiff(p, {400, 600, 150}); }, true, 1, false,
     QImage::Format_RGB32, {400, 600}},
    {"JpegInTiff", [](const QString& p) { return exportwriter::WriteJpegTiff(p, {400, 600, 150}); }, true, 1, true,
     QImage::Format_RGB32, {400, 600}},
    {"Jfif", [](const QString& p) { return exportwriter::WriteJfif(p, 400, 600); }, false, 1, true, QImage::Format_RGB32,
     {400, 600}},
    {"PaletteLzw",
     [](const QString& p) { return exportwriter::WriteTiff(p, {{exportwriter::PageKind::PaletteLzw, {400, 600, 200}}}); },
     true, 1, false, QImage::Format_RGB32, {400, 600}},
};

TEST_P(DocumentKindTest, OpensWithItsPageCountButtonsAndAFitWidthView)
{
    const DocumentCase& c = GetParam();
    const QString path = filePath(QStringLiteral("docs/doc.") + (c.tiff ? "tif" : "jpg"));
    ASSERT_TRUE(c.write(path));

    // Page 1 is shown on opening, so First and Previous are off; Next and Last are on only when
    // there is a second page.
    open(path, c.tiff);

    ASSERT_TRUE(frame->isVisible());
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_EQ(frame->PageCount(), c.pages);
    EXPECT_EQ(child<QComboBox>("PageCB")->count(), c.pages);
    EXPECT_EQ(child<QComboBox>("PageCB")->toolTip(), QStringLiteral("1 / %1").arg(c.pages));
    EXPECT_EQ(navigation(), (QList<bool>{false, false, c.pages > 1, c.pages > 1}));
    EXPECT_EQ(frame->ColourFlag(), c.colour);
    EXPECT_EQ(frame->Page().Image.format(), c.format);
    EXPECT_EQ(frame->Bitmap().size(), c.pageSize);
    // Fit Width: the page across the box, less room for the vertical scroll bar it will need.
    const QSize box = frame->SBox->size();
    // With a box 620 wide, for example, a 400 x 600 page is shown 600 wide and 900 high.
    EXPECT_EQ(frame->Image->width(), box.width() - 20);
    EXPECT_EQ(frame->Image->height(), qRound(double(c.pageSize.height()) * (box.width() - 20) / c.pageSize.width()));
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DocumentKindTest, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageFrameTest, TheG4PagesDecodeAsDrawn)
{
    const QString path = threePages();
    open(path);
    // This refers to the frame's own decoded page, before any turn, zoom or resampling done for
    // the view.
    const QImage& page = frame->Page().Image;
    // The frame drawn round the page is black, its middle white.
    EXPECT_EQ(qGray(page.pixel(5, 150)), 0);
    EXPECT_EQ(qGray(page.pixel(100, 2)), 255);
    EXPECT_DOUBLE_EQ(frame->Page().XResolution, 300.0);
}

TEST_F(ImageFrameTest, PagingEnablesTheButtonsAtTheEnds)
{
    open(threePages());
    // Page 2 of 3 has neighbours on both sides, so all four buttons are on.
    click("NextPageBtn");
    EXPECT_EQ(frame->CurrentPage(), 2);
    EXPECT_EQ(navigation(), (QList<bool>{true, true, true, true}));
    click("LastPageBtn");
    EXPECT_EQ(frame->CurrentPage(), 3);
    EXPECT_EQ(navigation(), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(child<QComboBox>("PageCB")->toolTip(), QStringLiteral("3 / 3"));
    // The popup menu has its own action for the first page, which must lead to the same change of
    // page as the button.
    frame->findChild<QAction*>("PopupMenuFirstPage")->trigger();
    EXPECT_EQ(frame->CurrentPage(), 1);
}

// The turn belongs to the frame and not to the page or document: it is applied again to whatever
// is loaded next, until another rotation is chosen.
TEST_F(ImageFrameTest, ARotationStaysOnThroughPagesAndDocuments)
{
    open(threePages());
    click("RotateRightBtn");
    EXPECT_EQ(frame->Rotation(), 9000);
    EXPECT_EQ(frame->Bitmap().size(), QSize(300, 200));

    click("NextPageBtn");
    EXPECT_EQ(frame->Bitmap().size(), QSize(300, 200));
    EXPECT_TRUE(frame->findChild<QAction*>("PopupMenuRotateRight")->isChecked());

    const QString other = filePath("docs/other.tif");
    ASSERT_TRUE(exportwriter::WriteGreyTiff(other, {120, 80, 150}));
    open(other);
    // The new document's page is 120 x 80 as stored, so 80 x 120 shows that the earlier right turn
    // was applied to it on opening.
    EXPECT_EQ(frame->Bitmap().size(), QSize(80, 120));

    click("RotateDownBtn");
    // The size is that of the stored page again, as it is for a page turned upside down.
    EXPECT_EQ(frame->Bitmap().size(), QSize(120, 80));
}

// A page with its stored resolution, the entry picked in the resolution box, and the size the
// bitmap should then have.
struct ResolutionCase {
    const char* name;
    QSize page;
    int dpi;
    const char* entry;
    QSize shown;
};

void PrintTo(const ResolutionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResolutionTest : public ImageFrameTest, public ::testing::WithParamInterface<ResolutionCase> {};

// Halves go to the even neighbour: 252.5 to 252, 257.5 to 258.
const ResolutionCase kResolutions[] = {
    {"At72On300", {1000, 500}, 300, "72DPI", {240, 120}},
    {"HalvesToEven", {1010, 1030}, 300, "75DPI", {252, 258}},
    {"Upwards", {100, 50}, 50, "100DPI", {200, 100}},
    {"Own", {100, 50}, 50, "DPI", {100, 50}},
};

// Each side is scaled by chosen over stored resolution: 1000 x 500 at 300 becomes 240 x 120 at 72.
// The entry without a number keeps the page's own resolution and so its size.
TEST_P(ResolutionTest, ResamplesThePageToTheChosenResolution)
{
    const ResolutionCase& c = GetParam();
    const QString path = filePath("docs/page.tif");
    ASSERT_TRUE(exportwriter::WriteG4Tiff(path, {{c.page.width(), c.page.height(), c.dpi}}));
    open(path);

    chooseResolution(QString::fromLatin1(c.entry));

    // Only the bitmap for the view is resampled. The decoded page stays at full size, which a
    // later write-back of that page depends on.
    EXPECT_EQ(frame->Bitmap().size(), c.shown);
    EXPECT_EQ(frame->Page().Image.size(), c.page) << "the page itself keeps its geometry";
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolutionTest, ::testing::ValuesIn(kResolutions),
                         [](const auto& info) { return std::string(info.param.name); });

// With no resolution chosen, the flag stays that of page 1 even while the JPEG page is shown.
// Choosing a resolution makes it follow the page on display, at once and at each later page turn.
TEST_F(ImageFrameTest, TheColourFlagFollowsTheFirstPageUnlessAResolutionIsChosen)
{
    using exportwriter::PageKind;
    const QString path = filePath("docs/mixed.tif");
    ASSERT_TRUE(exportwriter::WriteTiff(path, {{PageKind::G4, {200, 300, 300}}, {PageKind::Jpeg, {160, 120, 150}},
                                               {PageKind::G4, {200, 300, 300}}}));
    open(path);
    click("NextPageBtn");
    EXPECT_FALSE(frame->ColourFlag()) << "the first page is 1-bit";

    chooseResolution("72DPI");
    EXPECT_TRUE(frame->ColourFlag()) << "the JPEG page shown";
    click("NextPageBtn");
    EXPECT_FALSE(frame->ColourFlag());
}

TEST_F(ImageFrameTest, ZoomArrowsStopAtTheEndsAndATypedZoomIsAppliedBeyondThem)
{
    open(threePages());
    // The zoom button starts at 100 percent, where one page pixel takes one screen pixel, and it
    // enables the zoom box that the typed values below need.
    click("ZoomBtn");
    EXPECT_TRUE(child<QComboBox>("ZoomCB")->isEnabled());
    EXPECT_EQ(frame->ZoomPercent(), 100);
    EXPECT_EQ(frame->Image->size(), QSize(200, 300));

    typeInto("ZoomCB", "10%");
    // 10 percent is the lowest step, so the down arrow changes nothing; the up arrow then goes to
    // the next step, 25.
    click("ZoomUDDown");
    EXPECT_EQ(frame->ZoomPercent(), 10);
    click("ZoomUDUp");
    EXPECT_EQ(frame->ZoomPercent(), 25);

    // A typed zoom may leave out the percent sign. 500 is the highest step for the arrows, so the
    // up arrow has no effect.
    typeInto("ZoomCB", "500");
    click("ZoomUDUp");
    EXPECT_EQ(frame->ZoomPercent(), 500);
    EXPECT_TRUE(frame->findChild<QAction*>("PopupMenuZoom20")->isChecked());

    typeInto("ZoomCB", "1000%");
    // Typing is not held to the steps: 1000 percent makes the 200 x 300 page 2000 x 3000. No menu
    // entry stands for that value, so the mark on the 500 percent entry goes, and the down arrow
    // returns to the highest step.
    EXPECT_EQ(frame->ZoomPercent(), 1000);
    EXPECT_EQ(frame->Image->size(), QSize(2000, 3000));
    EXPECT_FALSE(frame->findChild<QAction*>("PopupMenuZoom20")->isChecked());
    click("ZoomUDDown");
    EXPECT_EQ(frame->ZoomPercent(), 500);

    typeInto("ZoomCB", "lots");
    // The comparison is with the complete list of boxes, so it also shows that none of the values
    // typed earlier raised one. The refused text leaves the zoom at 500.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"\"lots\" is not a valid integer"});
    EXPECT_EQ(frame->ZoomPercent(), 500);

    // The fit modes work out their own scale, so the zoom box and its arrows are switched off with
    // them.
    click("FitWidthBtn");
    EXPECT_FALSE(child<QComboBox>("ZoomCB")->isEnabled());
    EXPECT_FALSE(child<QWidget>("ZoomUD")->isEnabled());
}

// The zoom arrows stand as one up-down control beside the zoom box, no taller than it, so both
// bars keep the height of one row of controls.
TEST_F(ImageFrameTest, TheZoomArrowsAreNoTallerThanTheZoomBox)
{
    // The layouts have to be carried out before the geometries mean anything, which showing the
    // frame brings about.
    frame->show();
    const QRect box = child<QComboBox>("ZoomCB")->geometry();
    const QRect up = child<QToolButton>("ZoomUDUp")->geometry();
    const QRect down = child<QToolButton>("ZoomUDDown")->geometry();
    EXPECT_LE(child<QWidget>("ZoomUD")->height(), box.height());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below it:
    // the two arrows touch without a gap or an overlap.
    EXPECT_EQ(down.top(), up.bottom() + 1);
    EXPECT_EQ(child<QToolButton>("ZoomUDUp")->arrowType(), Qt::UpArrow);
    EXPECT_EQ(child<QToolButton>("ZoomUDDown")->arrowType(), Qt::DownArrow);
    EXPECT_LE(child<QWidget>("ToolBar1")->height(), child<QWidget>("ToolBar2")->height() + 2);
}

TEST_F(ImageFrameTest, TypedPageNumbersOutsideTheDocumentAreRefused)
{
    open(threePages());
    // Zero gets the same message as text that is no number, while 4, a valid number past the end,
    // gets the message that names the range. None of the three moves the frame off page 1.
    typeInto("PageCB", "0");
    typeInto("PageCB", "x");
    typeInto("PageCB", "4");
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"\"0\" is not a valid integer", "\"x\" is not a valid integer",
                                                   "Please specify an integer between 1 and 3."}));
    EXPECT_EQ(frame->CurrentPage(), 1);

    typeInto("PageCB", "3");
    EXPECT_EQ(frame->CurrentPage(), 3);
    EXPECT_EQ(navigation(), (QList<bool>{true, true, false, false}));
}

// Only page 2 is burned. The strips of pages 1 and 3 are compared byte for byte, while page 2
// changes from 1-bit G4 to 24-bit Deflate, because the burned image is in colour.
TEST_F(ImageFrameTest, AnAnnotatedPageLeftWithNextReplacesOnlyItselfInItsOwnGeometry)
{
    const QString path = threePages();
    const QList<StoredPage> before = readStoredPages(path);
    open(path);
    // Neither a turn nor a lower resolution may reach the document.
    click("RotateRightBtn");
    chooseResolution("72DPI");
    click("NextPageBtn");
    // The burn has to come after the page turn: it marks the page shown at that moment, and the
    // next click on Next is what writes it back.
    frame->BurnIntoPage(annotated());

    click("NextPageBtn");

    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_FALSE(frame->PageAnnotated());
    const QList<StoredPage> after = readStoredPages(path);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(0).strips, before.at(0).strips);
    EXPECT_EQ(after.at(2).strips, before.at(2).strips);
    EXPECT_EQ(after.at(0).compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(after.at(1).compression, COMPRESSION_ADOBE_DEFLATE);
    EXPECT_EQ(after.at(1).bitsPerPixel, 24);
    // The stored size is neither the turned nor the resampled one, so the write-back took the page
    // and not the bitmap on the screen.
    EXPECT_EQ(after.at(1).size, QSize(200, 300));

    // Page 2 is loaded afresh from the document here. The burned square covers pixels 10 to 49
    // both ways, so (20, 20) lies inside it.
    frame->FirstPageClick();
    click("NextPageBtn");
    EXPECT_EQ(qGray(frame->Page().Image.pixel(20, 20)), 0) << "the burned square is in the document";
    // 200 x 300 at 300 dpi becomes 48 x 72 at 72 dpi, and 72 x 48 after the right turn.
    EXPECT_EQ(frame->Bitmap().size(), QSize(72, 48)) << "and is shown turned and resampled again";
}

// The pages on either side of the rewritten one use other compressions. Their strips must stay the
// same, and they must still decode, which also depends on what their directories keep beside the
// strips, such as the palette.
TEST_F(ImageFrameTest, TheWriteBackKeepsJpegAndPalettePagesAroundItReadable)
{
    using exportwriter::PageKind;
    const QString path = filePath("docs/mixed.tif");
    ASSERT_TRUE(exportwriter::WriteTiff(path, {{PageKind::Jpeg, {160, 120, 150}},
                                               {PageKind::G4, {200, 300, 300}},
                                               {PageKind::PaletteLzw, {90, 60, 100}}}));
    const QList<StoredPage> before = readStoredPages(path);
    open(path);
    // A copy of the image, since the frame's own page is replaced at the next page turn; it is
    // compared with the page decoded after the write-back.
    const QImage firstPage = frame->Page().Image;
    click("NextPageBtn");
    frame->BurnIntoPage(annotated());
    click("NextPageBtn");

    ASSERT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    const QList<StoredPage> after = readStoredPages(path);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(0).strips, before.at(0).strips);
    EXPECT_EQ(after.at(2).strips, before.at(2).strips);
    EXPECT_EQ(frame->Page().Image.size(), QSize(90, 60));
    // The red bar drawn across the page comes through its palette.
    const QRgb bar = frame->Page().Image.pixel(46, 6);
    // Red at full strength with little green rules out white and black, so the pixel went through
    // the page's palette and was not taken for a plain grey value.
    EXPECT_EQ(qRed(bar), 255);
    EXPECT_LT(qGreen(bar), 128);
    frame->FirstPageClick();
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_EQ(frame->Page().Image, firstPage) << "the JPEG page decodes as before";
}

TEST_F(ImageFrameTest, AnUntouchedPageOrOneLeftThroughThePageListLeavesTheFileAlone)
{
    const QString path = threePages();
    const QByteArray original = readFile(path);
    open(path);
    click("NextPageBtn");
    EXPECT_EQ(readFile(path), original);

    frame->BurnIntoPage(annotated());
    auto* pages = child<QComboBox>("PageCB");
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it to stand in for that choice.
    pages->setCurrentIndex(2);
    Q_EMIT pages->activated(2);
    // Leaving through the list drops the annotation without writing it. The mark has to be cleared
    // as well, or the next click on a button would write page 3 back.
    EXPECT_FALSE(frame->PageAnnotated()) << "a new page is untouched";
    click("PreviousPageBtn");
    EXPECT_EQ(readFile(path), original);
}

TEST_F(ImageFrameTest, AWriteBackThatFailsSaysSoAndKeepsThePageAndItsAnnotation)
{
    const QString path = threePages();
    open(path);
    click("NextPageBtn");
    frame->BurnIntoPage(annotated());
    // The document is removed after the burn, so the write-back started by Next finds nothing at
    // the path.
    ASSERT_TRUE(QFile::remove(path));

    click("NextPageBtn");

    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith(QStringLiteral("The annotated page 2 could not be saved")));
    // The page turn is given up when the write fails. Moving on would lose the annotation, of
    // which the frame then holds the only copy.
    EXPECT_EQ(frame->CurrentPage(), 2);
    EXPECT_TRUE(frame->PageAnnotated());
    // The document was the folder's only file and has been removed, so the listing, hidden files
    // included, must be empty.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "no temporary file is left behind";
}

// The document's file is opened once and kept open across page turns: taken away while shown, it
// still gives its pages; once another file takes its place, the pages are read from that one.
TEST_F(ImageFrameTest, PagesComeFromTheFileOpenedUntilAnotherTakesItsPlace)
{
    const QString path = threePages();
    open(path);
    // On a POSIX system an open file can still be read after it is renamed. With nothing in its
    // place at the path, the frame goes on reading the one it holds.
    ASSERT_TRUE(QFile::rename(path, path + ".away"));

    click("NextPageBtn");

    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_EQ(frame->CurrentPage(), 2);
    EXPECT_EQ(frame->Page().Image.size(), QSize(200, 300));

    // The new document has pages of another size, so the size alone tells which file page 3 is
    // read from.
    ASSERT_TRUE(exportwriter::WriteG4Tiff(path, {{120, 80, 300}, {120, 80, 300}, {120, 80, 300}}));
    click("NextPageBtn");

    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_EQ(frame->Page().Image.size(), QSize(120, 80));
}

TEST_F(ImageFrameTest, AJpegDocumentIsNeverWritten)
{
    const QString path = filePath("docs/photo.jpg");
    ASSERT_TRUE(exportwriter::WriteJfif(path, 120, 90));
    const QByteArray original = readFile(path);
    open(path, false);
    frame->BurnIntoPage(annotated());

    // The slot is called directly because a document of one page has its navigation buttons
    // switched off, and click() does nothing on a disabled button. Unlike a TIFF, the annotated
    // JPEG page is left without a write and without a box.
    frame->FirstPageClick();

    EXPECT_EQ(readFile(path), original);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(ImageFrameTest, ARubberBandZoomsIntoItsRectangleAndReleasesTheModeButtons)
{
    open(threePages());
    // The frame is shown first so that the image has its place and size when the mouse events
    // reach it.
    frame->show();
    QWidget* image = frame->Image;
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(image, QPoint(110, 60));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(110, 60));

    EXPECT_EQ(frame->Image->Mode(), viewer::TPaintMode::Band);
    EXPECT_FALSE(child<QToolButton>("FitWidthBtn")->isChecked());
    EXPECT_FALSE(child<QToolButton>("BestFitBtn")->isChecked());
    EXPECT_FALSE(child<QComboBox>("ZoomCB")->isEnabled());
    // Less than the page's width of 200 pixels is in view, so the band picked out a part of the
    // page.
    EXPECT_LT(frame->Image->SourceRect().width(), 200.0);
    EXPECT_GT(frame->Image->EffectiveZoom(), 100);
    // The annotation tools map between the page and the screen both ways.
    const QPointF onPage(30.5, 40.25);
    // The point has fractions on purpose: rounding to whole pixels in either direction would miss
    // the tolerance of 1e-9.
    const QPointF back = frame->Image->BitmapPoint(frame->Image->ControlPoint(onPage));
    EXPECT_NEAR(back.x(), onPage.x(), 1e-9);
    EXPECT_NEAR(back.y(), onPage.y(), 1e-9);
}

TEST_F(ImageFrameTest, NarrowingTheFrameKeepsTheModeButtonInViewAndThePageAcrossTheBox)
{
    open(threePages());
    frame->resize(60, 600);
    // Lets the pending layout and resize events run, so that the positions below are those of the
    // narrowed frame.
    QApplication::processEvents();

    const QWidget* mode = child<QWidget>("RubberbandAnnotateBtn");
    // The button's position is relative to its parent, so it is mapped to the frame before the two
    // rectangles are compared.
    const QRect modeInFrame(mode->mapTo(frame.get(), QPoint()), mode->size());
    EXPECT_TRUE(frame->rect().contains(modeInFrame)) << frame->width() << " wide, the button ends at " << modeInFrame.right();
    const QSize box = frame->SBox->size();
    EXPECT_EQ(frame->Image->width(), box.width() - 20) << "Fit Width is applied again at the new width";
}

// Files whose few bytes claim a page or a strip of gigabytes. The claim is refused before any of
// its memory is taken: the box names it, the file stays as it was, and the page before it (and
// an annotation on that page) is kept.
struct HostileCase {
    // The bytes are made by a function, so each file is built when its test runs. The text in
    // namedInBox need only occur somewhere in the message, which lets a case give just its
    // beginning.
    const char* name;
    std::function<QByteArray()> bytes;
    bool tiff;
    // On 1 the claim is met as the document opens; on 2 as the viewer pages on from page 1, with
    // page 1 annotated when `annotated` is set.
    int hostilePage;
    bool annotated;
    const char* namedInBox;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostilePageTest : public ImageFrameTest, public ::testing::WithParamInterface<HostileCase> {};

// A JPEG of 8 x 8 pixels whose frame header claims 65000 x 65000.
QByteArray jpegClaimingFourGigapixels()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "JPEG");
    // FF C0 starts the baseline frame header. Two bytes of length and one of precision follow the
    // marker, so the height is at offset 5 and the width at offset 7, both 16 bits with the high
    // byte first. 65000 still fits into 16 bits.
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    qToBigEndian(quint16(65000), bytes.data() + frame + 5);
    qToBigEndian(quint16(65000), bytes.data() + frame + 7);
    return bytes;
}

using handmade::Page;
using handmade::Tiff;

// An 8-bit page counts four bytes a pixel once read: 20000 x 20000 gives 1.6 billion bytes, or
// 1526 MB. 16384 x 16384 is exactly 256 megapixels, so there only the 1024 MB exceed a limit. One
// more row at 1 bit passes the pixel limit with just 32 MB. In the strip case the page is a mere 8
// x 8 and the claimed byte count alone is too large. The 64 x 64 first page needs 512 bytes, just
// what the file holds.
const HostileCase kHostileFiles[] = {
    {"StripOfFourGigabytesInTheNextPage", [] { return Tiff({Page(64, 64), Page(8, 8, 1, 32773, 0xFFFFFFF0)}); },
     true, 2, true, "Page 2 of the document is damaged: it claims more data than the file holds."},
    {"GreyPageOf400Megapixels", [] { return Tiff({Page(64, 64), Page(20000, 20000, 8)}); }, true, 2, false,
     "Page 2 is 20000 x 20000 pixels, 1526 MB once read: more than a page may have, which is 256 megapixels and "
     "256 MB."},
    {"GreyPageOfAGigabyteWithinThePixels", [] { return Tiff({Page(64, 64), Page(16384, 16384, 8)}); }, true, 2,
     false, "Page 2 is 16384 x 16384 pixels, 1024 MB once read"},
    {"GreyPageOf105Gigabytes", [] { return Tiff({Page(64, 64), Page(162000, 162000, 8)}); }, true, 2, false,
     "Page 2 is 162000 x 162000 pixels"},
    {"BilevelPageJustOverTheLimit", [] { return Tiff({Page(64, 64), Page(16384, 16385)}); }, true, 2, false,
     "Page 2 is 16384 x 16385 pixels, 32 MB once read: more than a page may have, which is 256 megapixels"},
    {"JpegOfFourGigapixels", jpegClaimingFourGigapixels, false, 1, false, "Page 1 is 65000 x 65000 pixels"},
};

TEST_P(HostilePageTest, TheClaimIsRefusedNamedAndTheFileAndThePageBeforeItKept)
{
    const HostileCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    const QString path = writeFile(QStringLiteral("docs/hostile.") + (c.tiff ? "tif" : "jpg"), bytes);
    open(path, c.tiff);
    // The annotation has to be on page 1 before the page turn, so that the refusal of page 2 comes
    // while there is something to write back.
    if (c.annotated)
        frame->BurnIntoPage(annotated());
    if (c.hostilePage == 2)
        click("NextPageBtn");

    const QStringList boxes = dialogs.messageTexts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.first().contains(QString::fromLatin1(c.namedInBox))) << boxes.first().toStdString();
    // This holds for the annotated case too: when the next page is refused, the write-back of page
    // 1 must not reach the document either.
    EXPECT_EQ(readFile(path), bytes);
    if (c.annotated) {
        EXPECT_EQ(frame->CurrentPage(), 1);
        EXPECT_TRUE(frame->PageAnnotated());
        // Page 1 is made of zero bits, which mean white here, so black at this pixel can only come
        // from the burned square.
        EXPECT_EQ(qGray(frame->Page().Image.pixel(20, 20)), 0) << "the annotation is still on the page";
    } else if (c.hostilePage == 2) {
        // Going back must bring no second box and show page 1 at its own size.
        click("PreviousPageBtn");
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << "page 1 is still shown";
        EXPECT_EQ(frame->Page().Image.size(), QSize(64, 64));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePageTest, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageFrameTest, AResolutionThatWouldMakeThePageHugeIsNotTaken)
{
    // Page 1 at 1 dot per inch, page 2 at a millionth of one.
    const QString path = writeFile("docs/coarse.tif", handmade::Tiff({handmade::Page(64, 64, 1, 1, 512, 1),
                                                                      handmade::Page(64, 64, 1, 1, 512, 1, 1000000)}));
    open(path);

    // At 1 dot per inch, 600 dpi would enlarge each side 600 times: 64 becomes 38400, about 1.5
    // gigapixels in all.
    chooseResolution("600DPI");

    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith(
        "At 600DPI page 1 would be 38400 x 38400 pixels, more than a page may have (256 megapixels and 256 MB)"));
    // The refused entry does not stay selected: the box returns to the page's own resolution and
    // the bitmap keeps its size.
    EXPECT_EQ(child<QComboBox>("DPICB")->currentText(), QStringLiteral("DPI"));
    EXPECT_EQ(frame->Bitmap().size(), QSize(64, 64));
    click("NextPageBtn");
    // A millionth of a dot per inch is not used as a resolution; the page gets the default one in
    // its place.
    EXPECT_EQ(frame->Page().XResolution, viewer::kDefaultResolution);
}

// An export's document is outside input: a pipe or a link in its place is refused at once (a pipe
// would have held the viewer for good), named in the box, and the frame stays hidden.
struct RefusedDocumentCase {
    // What stands in the document's place, and the reason the box must give for refusing it. The
    // make function may leave its second argument unused, as the pipe does.
    const char* name;
    bool tiff;
    // Puts something at path, the document's place, using elsewhere as a document outside the export.
    std::function<void(const QString& path, const QString& elsewhere)> make;
    const char* reason;
};

void PrintTo(const RefusedDocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedDocumentTest : public ImageFrameTest, public ::testing::WithParamInterface<RefusedDocumentCase> {};

TEST_P(RefusedDocumentTest, IsNamedInTheBoxAndTheFrameStaysHidden)
{
    const RefusedDocumentCase& c = GetParam();
    const QString elsewhere = filePath(c.tiff ? "private.tif" : "private.jpg");
    // A readable document of the matching kind, so that a link to it can be refused only for being
    // a link and not for what it leads to.
    ASSERT_TRUE(c.tiff ? exportwriter::WriteG4Tiff(elsewhere, {{200, 300, 300}}) : exportwriter::WriteJfif(elsewhere, 64, 64));
    // Neither mkfifo() nor QFile::link() creates missing folders, so the folder has to exist
    // before make runs.
    makeFolder("docs");
    const QString path = filePath(c.tiff ? "docs/7.tif" : "docs/7.jpg");
    c.make(path, elsewhere);

    open(path, c.tiff);

    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    // The box has to name the path the user opened, followed by the reason; for a link that is the
    // link's own path and not its target.
    EXPECT_TRUE(dialogs.messageTexts().first().contains(path + QStringLiteral("' could not be opened.  The document cannot be read: ") + c.reason))
        << dialogs.messageTexts().first().toStdString();
    EXPECT_FALSE(frame->isVisible());
}

void swapInPipe(const QString& path, const QString&)
{
    // Opening a pipe for reading normally waits until something opens it for writing, and nothing
    // here does, so a plain open would hang the test. GoogleTest's ASSERT macros return from the
    // enclosing function, which must therefore return void.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void makeLink(const QString& path, const QString& elsewhere)
{
    // On Unix this creates a symbolic link at path that leads to the other document.
    ASSERT_TRUE(QFile::link(elsewhere, path));
}

// Pipe and link are each tried as TIFF and as JPEG, so the check has to hold for both kinds of
// document.
const RefusedDocumentCase kRefusedDocuments[] = {
    {"TiffPipe", true, swapInPipe, "it is not a regular file."},
    {"JpegPipe", false, swapInPipe, "it is not a regular file."},
    {"TiffLink", true, makeLink, "it is a link, and links are not followed."},
    {"JpegLink", false, makeLink, "it is a link, and links are not followed."},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDocumentTest, ::testing::ValuesIn(kRefusedDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe that takes the shown document's place is met at the next page turn, when the file kept
// open is found replaced: it is refused, not waited on.
TEST_F(ImageFrameTest, APipeSwappedInForTheShownDocumentIsRefusedAtThePageTurn)
{
    const QString path = threePages();
    open(path);
    // The shown file is removed first because mkfifo() fails when something already exists at the
    // path.
    ASSERT_TRUE(QFile::remove(path));
    swapInPipe(path, {});

    click("NextPageBtn");

    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().contains(QStringLiteral("it is not a regular file")))
        << dialogs.messageTexts().first().toStdString();
}

TEST_F(ImageFrameTest, ADocumentThatCannotBeReadSaysSoAndStaysHidden)
{
    // The file exists and is a regular one, but its content has no TIFF header, so the refusal
    // comes from reading it and not from the kind of file.
    open(writeFile("docs/broken.tif", "not a tiff"));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().contains("broken.tif"));
    EXPECT_FALSE(frame->isVisible());
}

}  // namespace
