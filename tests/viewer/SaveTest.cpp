/*
 * Tests saving a page or a whole document as TIFF or JPEG, from the options form down to the bytes
 * on disk. Most tests open a document in the image frame, optionally annotate it, run a save menu
 * entry and act in the options form through a callback. The result is then read back twice: the
 * stored tags show compression, depth and size, and the decoded pixels show that the picture
 * survived. Two tests use the page file writer directly, where pages are added first and reach the
 * target with Commit. File paths are queued before the menu entry is triggered.
 */
#include "ImageFrameFixture.h"
#include "ModalWindows.h"
#include "StoredPages.h"

#include "PageDocument.h"
#include "Print.h"
#include "Save.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <functional>

using platform::DialogCall;
using platform::DialogIcon;
using viewer::TPageDocument;
using viewer::TSaveFrm;

namespace {

// Opaque red as QImage::pixel() returns it for an RGB32 image, whose alpha always reads 0xFF.
constexpr QRgb kRed = 0xFFFF0000;

// The page as the viewer decodes it, every pixel as RGB.
QImage decodedPage(const QString& path, int index, bool tiff = true)
{
    // A page that cannot be opened or loaded gives a null image. The common pixel format lets
    // pages saved at different depths be compared with each other.
    TPageDocument document;
    QString error;
    viewer::TPage page;
    if (!document.Open(path, tiff, error) || !document.LoadPage(index, page, error))
        return {};
    return page.Image.convertToFormat(QImage::Format_RGB32);
}

class SaveTest : public ImageFrameTest {
protected:
    void SetUp() override
    {
        ImageFrameTest::SetUp();
        frame->SetToolForms({&printForm, &saveForm});
        // The save dialog derives its suggested name from this one, replacing the extension when
        // JPEG is chosen.
        frame->DocumentFileName = QStringLiteral("Invoice 7.tif");
        saved = filePath("saved/out.tif");
        // The folder must exist beforehand, as saving into a missing one fails.
        makeFolder("saved");
    }

    // The displayed page with a red square burned in at (10, 10), 40 pixels wide.
    void annotate()
    {
        QImage page = frame->Page().Image.convertToFormat(QImage::Format_RGB32);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the picture is handed to the frame. The square covers pixels 10 to 49 both ways.
        QPainter(&page).fillRect(10, 10, 40, 40, QColor(kRed));
        frame->BurnIntoPage(page);
    }

    // Opens the save options from the frame's save menu and acts in them once they show; a
    // dialog the act leaves open is cancelled afterwards.
    void inSaveOptions(const char* entry, std::function<void(TSaveFrm&)> act)
    {
        // Set up before the action is triggered, because the form shows while trigger() is still
        // running. An act that closes the form itself, as a successful save does, skips the
        // reject().
        WhenReady([] { return VisibleWindow<TSaveFrm>("SaveFrm") != nullptr; },
                  [act] {
                      TSaveFrm& form = *VisibleWindow<TSaveFrm>("SaveFrm");
                      act(form);
                      if (form.isVisible())
                          form.reject();
                  });
        frame->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
    }

    // Saves through the menu entry into `path` with the choices `choose` makes.
    void saveAs(const char* entry, const QString& path, std::function<void(TSaveFrm&)> choose = {})
    {
        // Queued for the file dialog that OK opens. A test that queues no path gets a cancelled
        // dialog instead.
        dialogs.choosePaths({path});
        inSaveOptions(entry, [choose](TSaveFrm& form) {
            // The default argument is an empty function, and calling that would throw.
            if (choose)
                choose(form);
            form.OKBtn->click();
        });
    }

    // Picks the file dialogs out of the recorded calls, so that message boxes do not disturb the
    // count or the order.
    QList<DialogCall> fileDialogs() const
    {
        QList<DialogCall> found;
        for (const DialogCall& call : dialogs.calls())
            if (call.kind == DialogCall::Kind::FileDialog)
                found.append(call);
        return found;
    }

    viewer::TPrintFrm printForm;
    TSaveFrm saveForm;
    QString saved;
};

// What the options show for a page: checked in one scenario, because showing keeps some choices
// of the last opening and resets others.
TEST_F(SaveTest, ShowingOffersG4ForAPlainPageAndEightBitsForAnAnnotatedOne)
{
    open(threePages());
    // In this order: format, colour depth, whether the depth can be changed, then G4, RLE and no
    // compression. The list {0, 2, true, false, true, false} reads as TIFF, third depth entry,
    // changeable, RLE.
    const auto state = [this] {
        return QList<QVariant>{saveForm.FormatCB->currentIndex(), saveForm.TIFColorDepthCB->currentIndex(),
                               saveForm.TIFColorDepthCB->isEnabled(), saveForm.G4RB->isChecked(),
                               saveForm.RLERB->isChecked(), saveForm.NoCompressionOB->isChecked()};
    };
    inSaveOptions("SavePopupMenuSavePage", [&](TSaveFrm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Image Save Options"));
        EXPECT_EQ(state(), (QList<QVariant>{0, 0, false, true, false, false})) << "TIFF, 1 bit, G4";
        EXPECT_FALSE(form.TIFGroup->isHidden());
        EXPECT_TRUE(form.JPEGGroup->isHidden());
        EXPECT_EQ(form.focusWidget(), form.FormatCB);
        // The label belongs to slider position 28, as QualityLabelTest shows.
        EXPECT_EQ(form.JPEGLbl->text(), QStringLiteral("10.28%"));
    });

    annotate();
    inSaveOptions("SavePopupMenuSavePage", [&](TSaveFrm&) {
        EXPECT_EQ(state(), (QList<QVariant>{0, 2, true, false, true, false})) << "G4 gives way to RLE at 8 bits";
        // A choice to be carried over: the next opening, through the other menu entry, must still
        // show it, although the depth is set anew from the page.
        saveForm.NoCompressionOB->click();
    });
    inSaveOptions("SavePopupMenuSaveDocument", [&](TSaveFrm&) {
        EXPECT_EQ(state(), (QList<QVariant>{0, 2, true, false, false, true})) << "no compression stays chosen";
    });

    const QString jpeg = filePath("docs/photo.jpg");
    ASSERT_TRUE(exportwriter::WriteJfif(jpeg, 120, 80));
    // The second argument says that the file is not a TIFF. The form then starts with JPEG and
    // swaps the visible group.
    open(jpeg, false);
    inSaveOptions("SavePopupMenuSavePage", [&](TSaveFrm& form) {
        EXPECT_EQ(form.FormatCB->currentIndex(), 1);
        EXPECT_TRUE(form.TIFGroup->isHidden());
        EXPECT_FALSE(form.JPEGGroup->isHidden());
        EXPECT_EQ(form.JPEGColorDepthCB->currentText(), QStringLiteral("24 Bits Per Pixel (16,777,216 Colors)"));
    });
}

TEST_F(SaveTest, G4TakesTheDepthListToOneBitAndTheOtherCompressionsGiveItBack)
{
    // Starts from the last entry, 24 bits, so that G4 has something to change.
    saveForm.TIFColorDepthCB->setCurrentIndex(3);
    saveForm.G4RB->click();
    EXPECT_EQ(saveForm.TIFColorDepthCB->currentText(), QStringLiteral("1 Bit Per Pixel (Black & White)"));
    EXPECT_FALSE(saveForm.TIFColorDepthCB->isEnabled());
    saveForm.NoCompressionOB->click();
    EXPECT_TRUE(saveForm.TIFColorDepthCB->isEnabled());
    saveForm.G4RB->click();
    saveForm.RLERB->click();
    EXPECT_TRUE(saveForm.TIFColorDepthCB->isEnabled());
    // The list can be used again but stays at the first entry; the 24 bits chosen before G4 do not
    // come back.
    EXPECT_EQ(saveForm.TIFColorDepthCB->currentIndex(), 0);
}

TEST(QualityLabelTest, ShowsTheSlidersShareOfTheWayWithUpToTwoDecimals)
{
    // The slider runs from 2 to 255, a way of 253 steps, and the label is (position - 2) / 253.
    // Position 28 gives 26 / 253 = 10.28% and position 129 gives 127 / 253 = 50.198%, rounded to
    // 50.2%. Zeros at the end are dropped, and so is the zero before the point: position 3 gives
    // ".4%".
    const std::pair<int, const char*> cases[] = {
        {2, "0%"}, {3, ".4%"}, {28, "10.28%"}, {129, "50.2%"}, {255, "100%"},
    };
    for (const auto& [position, label] : cases)
        EXPECT_EQ(viewer::QualityLabel(position), QString::fromLatin1(label)) << position;
}

struct FormatCase {
    const char* name;
    const char* compression;  // the radio button chosen
    // Index into the form's TIFF depth list: 0 is 1 bit, 1 is 4 bits, 2 is 8 bits and 3 is 24
    // bits.
    int depthEntry;
    int tiffCompression;
    int bitsPerPixel;
    int photometric;
    // One bit has no place for red, so the square comes back black in those cases; from 4 bits up
    // the exact colour is kept.
    QRgb annotation;  // the red square as read back
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveFormatTest : public SaveTest, public ::testing::WithParamInterface<FormatCase> {};

const FormatCase kFormats[] = {
    {"G4", "G4RB", 0, COMPRESSION_CCITTFAX4, 1, PHOTOMETRIC_MINISWHITE, 0xFF000000},
    {"RleOneBit", "RLERB", 0, COMPRESSION_PACKBITS, 1, PHOTOMETRIC_MINISWHITE, 0xFF000000},
    {"UncompressedFourBits", "NoCompressionOB", 1, COMPRESSION_NONE, 4, PHOTOMETRIC_PALETTE, kRed},
    {"RleEightBits", "RLERB", 2, COMPRESSION_PACKBITS, 8, PHOTOMETRIC_PALETTE, kRed},
    {"Uncompressed24Bits", "NoCompressionOB", 3, COMPRESSION_NONE, 24, PHOTOMETRIC_RGB, kRed},
};

TEST_P(SaveFormatTest, WritesTheCurrentPageInTheChosenCompressionAndDepth)
{
    const FormatCase& c = GetParam();
    open(threePages());
    annotate();

    saveAs("SavePopupMenuSavePage", saved, [&c](TSaveFrm& form) {
        form.findChild<QRadioButton*>(QString::fromLatin1(c.compression))->click();
        // G4 locks the list at 1 bit, so the entry is set just for the other compressions, as a
        // user could do it.
        if (form.TIFColorDepthCB->isEnabled())
            form.TIFColorDepthCB->setCurrentIndex(c.depthEntry);
    });

    ASSERT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    const QList<StoredPage> pages = readStoredPages(saved);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.at(0).compression, c.tiffCompression);
    EXPECT_EQ(pages.at(0).bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(pages.at(0).photometric, c.photometric);
    EXPECT_EQ(pages.at(0).size, QSize(200, 300));
    EXPECT_FLOAT_EQ(pages.at(0).xResolution, 300.0F);
    const QImage page = decodedPage(saved, 0);
    // The frame's page was annotated before saving, so it is the reference for the points below.
    // They lie outside the square and must come back unchanged at any of the depths, including 1
    // bit.
    const QImage original = frame->Page().Image.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(page.pixel(30, 30), c.annotation);
    for (const QPoint point : {QPoint(5, 150), QPoint(100, 150), QPoint(100, 2)})
        EXPECT_EQ(page.pixel(point), original.pixel(point)) << point.x() << "," << point.y();
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, JpegTakesGreyOrColourAndTheQualityFactorTradesQualityForSize)
{
    open(threePages());
    annotate();
    // Depth entry 0 is grey and 1 is colour. The factor is the slider's value, where a higher one
    // means a smaller file of lower quality.
    const auto saveJpeg = [this](const QString& path, int depthEntry, int factor) {
        saveAs("SavePopupMenuSavePage", path, [depthEntry, factor](TSaveFrm& form) {
            form.FormatCB->setCurrentIndex(1);
            form.JPEGColorDepthCB->setCurrentIndex(depthEntry);
            form.JPEGTBar->setValue(factor);
        });
    };
    const QString best = filePath("saved/best.jpg");
    const QString smallest = filePath("saved/smallest.jpg");
    const QString grey = filePath("saved/grey.jpg");
    // The two ends of the slider, 2 and 255, make the difference in size as clear as it can be.
    saveJpeg(best, 1, 2);
    saveJpeg(smallest, 1, 255);
    saveJpeg(grey, 0, 28);

    ASSERT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_GT(QFileInfo(best).size(), QFileInfo(smallest).size());
    QImageReader colour(best);
    EXPECT_EQ(colour.imageFormat(), QImage::Format_RGB32);
    const QImage image = colour.read();
    EXPECT_EQ(image.size(), QSize(200, 300));
    // The file's resolution is held by QImage as whole dots per metre, so 300 dpi does not come
    // back exactly; one dot per inch of tolerance allows for that.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 300.0, 1.0);
    // JPEG is lossy, so the red square is tested with limits instead of the exact colour.
    EXPECT_GT(qRed(image.pixel(30, 30)), 200);
    EXPECT_LT(qGreen(image.pixel(30, 30)), 60);
    EXPECT_EQ(QImageReader(grey).imageFormat(), QImage::Format_Grayscale8);
    // Hidden files are listed too, as a temporary file might be one. QDir sorts by name, which
    // fixes the expected order.
    const QStringList written = QDir(filePath("saved")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(written, (QStringList{"best.jpg", "grey.jpg", "smallest.jpg"})) << "no temporary file is left";
}

// A 1-bit page whose set bits are white (as a "0 is black" file loads) is written "0 is white".
TEST_F(SaveTest, AOneBitPageKeepsItsColoursWhicheverWayItsBitsRun)
{
    // Index 0 is black and 1 is white. The page is filled with white, and the one black pixel at
    // (3, 2) with its white neighbour at (4, 2) shows whether the colours were swapped on the way.
    QImage page(16, 8, QImage::Format_Mono);
    page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    page.fill(1);
    page.setPixel(3, 2, 0);
    for (const auto format : {viewer::TSaveFormat::TiffG4, viewer::TSaveFormat::TiffNone}) {
        viewer::TPageFileWriter writer(saved, format, 1, 28);
        QString error;
        // Nothing reaches the target before Commit. In the second round it replaces the file
        // written in the first.
        ASSERT_TRUE(writer.AddPage(page, 200, 200, error) && writer.Commit(error)) << error.toStdString();
        const QImage read = decodedPage(saved, 0);
        EXPECT_EQ(readStoredPages(saved).at(0).photometric, PHOTOMETRIC_MINISWHITE);
        EXPECT_EQ(read.pixel(3, 2), 0xFF000000);
        EXPECT_EQ(read.pixel(4, 2), 0xFFFFFFFF);
    }
}

TEST_F(SaveTest, TheCurrentPageIsSavedAsShownTurnedAndResampled)
{
    open(threePages());
    click("RotateRightBtn");
    chooseResolution("72DPI");

    saveAs("SavePopupMenuSavePage", saved);

    const QList<StoredPage> pages = readStoredPages(saved);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.at(0).compression, COMPRESSION_CCITTFAX4);
    // The page of 200 x 300 pixels at 300 dpi measures 2/3 x 1 inch. Turned right it is 1 inch
    // wide and 2/3 high, which at 72 dpi makes 72 x 48 pixels.
    EXPECT_EQ(pages.at(0).size, QSize(72, 48));
    EXPECT_FLOAT_EQ(pages.at(0).xResolution, 72.0F);
    EXPECT_FLOAT_EQ(pages.at(0).yResolution, 72.0F);
}

TEST_F(SaveTest, TheEntireDocumentTakesStoredPagesAndTheAnnotatedPageAsShown)
{
    const QString path = filePath("docs/four.tif");
    ASSERT_TRUE(exportwriter::WriteG4Tiff(path, {{200, 300, 300}, {200, 300, 300}, {200, 300, 300}, {200, 300, 300}}));
    open(path);
    // Turned while the first page shows. The turn stays in force when paging on, so the third page
    // is also displayed turned when it is annotated.
    click("RotateRightBtn");
    click("NextPageBtn");
    click("NextPageBtn");
    annotate();

    saveAs("SavePopupMenuSaveDocument", saved);

    ASSERT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    const QList<StoredPage> pages = readStoredPages(saved);
    ASSERT_EQ(pages.size(), 4);
    for (int index : {0, 1, 3}) {
        EXPECT_EQ(pages.at(index).size, QSize(200, 300)) << "page " << index + 1 << " as stored, not turned";
        EXPECT_EQ(decodedPage(saved, index), decodedPage(path, index)) << "page " << index + 1;
    }
    EXPECT_EQ(pages.at(2).size, QSize(300, 200)) << "the annotated page as shown";
    // One format holds for the whole file: the annotated page on display set the form to RLE at 8
    // bits, and the plain pages are written that way too.
    for (const StoredPage& page : pages) {
        EXPECT_EQ(page.compression, COMPRESSION_PACKBITS);
        EXPECT_EQ(page.bitsPerPixel, 8);
    }
    // Turned right, the square at (10..49, 10..49) of the page lies at the top right.
    EXPECT_EQ(decodedPage(saved, 2).pixel(300 - 30, 30), kRed);
}

TEST_F(SaveTest, ADocumentSavedOverItselfKeepsEveryPage)
{
    const QString path = threePages();
    // Decoded before saving, as the same file is replaced afterwards. The pages still to be copied
    // must be readable until the new file is complete.
    const QList<QImage> before = {decodedPage(path, 0), decodedPage(path, 1), decodedPage(path, 2)};
    open(path);

    saveAs("SavePopupMenuSaveDocument", path, [](TSaveFrm& form) { form.RLERB->click(); });

    ASSERT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    const QList<StoredPage> pages = readStoredPages(path);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages.at(0).compression, COMPRESSION_PACKBITS);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(decodedPage(path, index), before.at(index)) << "page " << index + 1;
}

TEST_F(SaveTest, CancellingTheFileDialogKeepsTheOptionsOpenWithTheirChoices)
{
    open(threePages());
    inSaveOptions("SavePopupMenuSavePage", [](TSaveFrm& form) {
        form.NoCompressionOB->click();
        form.TIFColorDepthCB->setCurrentIndex(1);
        // Without a queued path the file dialog is cancelled. The form must then stay open with
        // the compression and depth just chosen.
        form.OKBtn->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.NoCompressionOB->isChecked());
        EXPECT_EQ(form.TIFColorDepthCB->currentIndex(), 1);

        form.FormatCB->setCurrentIndex(1);
        form.OKBtn->click();
        EXPECT_TRUE(form.isVisible());
    });

    const QList<DialogCall> asked = fileDialogs();
    // One request for each press of OK, the first as TIFF and the second as JPEG.
    ASSERT_EQ(asked.size(), 2);
    const platform::FileDialogRequest& tiff = asked.at(0).fileDialog;
    EXPECT_EQ(tiff.kind, platform::FileDialogKind::SaveFile);
    EXPECT_EQ(tiff.title, QStringLiteral("Tutorvale - Save Image"));
    EXPECT_EQ(tiff.fileName, QStringLiteral("Invoice 7.tif"));
    EXPECT_EQ(tiff.filter, QStringLiteral("Tagged Image File Format (*.tif)"));
    EXPECT_EQ(tiff.defaultSuffix, QStringLiteral("tif"));
    EXPECT_TRUE(tiff.confirmOverwrite);
    EXPECT_EQ(asked.at(1).fileDialog.fileName, QStringLiteral("Invoice 7.jpg"));
    EXPECT_EQ(asked.at(1).fileDialog.filter, QStringLiteral("JPEG - JFIF Compliant (*.jpg)"));
    EXPECT_TRUE(QDir(filePath("saved")).isEmpty());
}

TEST_F(SaveTest, AJpegOfSeveralPagesIsRefusedBeforeAnythingIsAsked)
{
    open(threePages());
    inSaveOptions("SavePopupMenuSaveDocument", [](TSaveFrm& form) {
        form.FormatCB->setCurrentIndex(1);
        form.OKBtn->click();
        // The refusal leaves the form open, so another format can be chosen without starting over.
        EXPECT_TRUE(form.isVisible());
    });

    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"A JPEG file holds one page only, and this document has 3 pages.  "
                          "Choose the TIFF format to save the entire document."});
    EXPECT_TRUE(fileDialogs().isEmpty());
}

TEST_F(SaveTest, AFailedSaveSaysWhyAndLeavesTheTargetAsItWas)
{
    open(threePages());
    const QString missing = filePath("no such folder/out.tif");
    saveAs("SavePopupMenuSavePage", missing);
    // The file dialog comes first and the error box second, hence at(1) below.
    ASSERT_EQ(dialogs.calls().size(), 2);
    const platform::MessageBoxRequest& box = dialogs.calls().at(1).messageBox;
    EXPECT_EQ(box.icon, DialogIcon::Critical);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("'%1' could not be saved.  ").arg(missing))) << box.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A save given up half way, as when a page cannot be read, never reaches the target.
    const QString target = writeFile("saved/kept.tif", "the earlier file");
    {
        // The inner block ends the writer's life after one page and without Commit. Its destructor
        // must drop what was written so far: the old content stays, and no other file, hidden ones
        // included, remains in the folder.
        viewer::TPageFileWriter writer(target, viewer::TSaveFormat::TiffG4, 1, 28);
        QString error;
        ASSERT_TRUE(writer.AddPage(frame->Page().Image, 300, 300, error)) << error.toStdString();
    }
    EXPECT_EQ(readFile(target), QByteArray("the earlier file"));
    EXPECT_EQ(QDir(filePath("saved")).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.tif"});
}

}  // namespace
