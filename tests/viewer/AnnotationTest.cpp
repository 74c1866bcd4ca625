#include "ViewerTest.h"

#include "Ann.h"
#include "AnnotationDrawing.h"
#include "AttachaNote.h"
#include "FilledProps.h"
#include "Highlighter.h"
#include "HollowProps.h"
#include "ImageFrame.h"
#include "ModalWindows.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <tiffio.h>

#include <memory>
#include <vector>

using namespace viewer;

namespace {

bool IsColour(QRgb pixel, const QColor& colour)
{
    return qRed(pixel) == colour.red() && qGreen(pixel) == colour.green() && qBlue(pixel) == colour.blue();
}

// The palette and its four windows over an image frame, as the main window hands them over.
class AnnotationTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        toolForms = CreateAnnotationForms();
        palette = static_cast<TAnnFrm*>(toolForms.front().get());
        frame = std::make_unique<TImageFrameFrm>();
        frame->resize(800, 600);
        frame->TIFF = true;
        QList<QWidget*> forms;
        for (const auto& form : toolForms)
            forms.append(form.get());
        frame->SetToolForms(forms);
    }

    void TearDown() override
    {
        frame.reset();
        toolForms.clear();
        ViewerTest::TearDown();
    }

    // A white colour page of 200 x 100 pixels, with a black bar across rows 40 to 59.
    QString whitePage()
    {
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter(&page).fillRect(0, 40, 200, 20, Qt::black);
        const QString path = filePath("docs/white.tif");
        QDir().mkpath(QFileInfo(path).path());
        QImageWriter writer(path, "tiff");
        EXPECT_TRUE(writer.write(page)) << writer.errorString().toStdString();
        return path;
    }

    // Opens the document at 100% (a screen pixel is a page pixel) in annotation mode.
    void openAtFullSize(const QString& path)
    {
        frame->OpenDocument(path);
        frame->show();
        frame->findChild<QToolButton*>("ZoomBtn")->click();
        frame->findChild<QToolButton*>("RubberbandAnnotateBtn")->click();
        ASSERT_TRUE(frame->AnnotationMode());
    }

    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), frame->Image->mapToGlobal(QPointF(at)), Qt::LeftButton, held, {});
        QCoreApplication::sendEvent(frame->Image, &event);
    }

    void drag(const QPoint& from, const QPoint& to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void chooseTool(const char* button) { palette->findChild<QToolButton*>(button)->click(); }

    QRgb pagePixel(int x, int y) const { return frame->Page().Image.pixel(x, y); }

    std::vector<std::unique_ptr<QWidget>> toolForms;
    TAnnFrm* palette = nullptr;
    std::unique_ptr<TImageFrameFrm> frame;
};

TEST_F(AnnotationTest, TheFormsComeInTheirStartOrderAndThePaletteStartsOnFreehandWithoutUndo)
{
    QStringList names;
    for (const auto& form : toolForms)
        names.append(form->objectName());
    EXPECT_EQ(names, (QStringList{"AnnFrm", "AttachaNoteFrm", "FilledPropsFrm", "HighlighterFrm", "HollowPropsFrm"}));
    EXPECT_EQ(palette->Tool, FreehandLineTool);
    EXPECT_FALSE(palette->UndoBtn->isEnabled());
    EXPECT_EQ(palette->UndoBtn->toolTip(), QStringLiteral("Undo all annotations"));
    EXPECT_EQ(palette->findChild<QToolButton*>("HighlighterBtn")->toolTip(),
              QStringLiteral("Selects the Highligher annotation tool"));
    EXPECT_EQ(palette->HollowProps->windowTitle(), QStringLiteral("Hollow Props"));
    EXPECT_TRUE(palette->HollowProps->TransparentChk->isChecked());
    EXPECT_EQ(palette->FilledProps->BrushStyleCB->currentText(), QStringLiteral("Solid (no hatch)"));
}

TEST_F(AnnotationTest, TheViewersLoadHandsThePaletteToTheImageFrame)
{
    writeExport({row(0)});
    TMainFrm& main = openViewer();
    ASSERT_NE(main.ImageFrame->Drawing(), nullptr);
    auto* viewerPalette = qobject_cast<TAnnFrm*>(main.ImageFrame->ToolForms().first().data());
    ASSERT_NE(viewerPalette, nullptr);
    EXPECT_FALSE(viewerPalette->UndoBtn->isEnabled());
}

TEST_F(AnnotationTest, TheModeButtonShowsThePaletteAndTurnsTheRubberBandOff)
{
    frame->OpenDocument(whitePage());
    auto* mode = frame->findChild<QToolButton*>("RubberbandAnnotateBtn");
    ASSERT_TRUE(mode->isEnabled());
    mode->click();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->windowTitle(), QStringLiteral("Annotation Tools"));
    EXPECT_FALSE(frame->Image->RubberBandOn);
    EXPECT_EQ(mode->toolTip(), QStringLiteral("Annotation (Toggle Between Rubberband Zoom and Annotation Modes)"));

    mode->click();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(frame->Image->RubberBandOn);
    EXPECT_EQ(mode->toolTip(), QStringLiteral("Rubberband Zoom (Toggle Between Rubberband Zoom and Annotation Modes)"));
}

TEST_F(AnnotationTest, ClosingTheDocumentWindowTakesTheToolWindowsAlongAndShowingItBringsThePaletteBack)
{
    frame->OpenDocument(whitePage());
    frame->findChild<QToolButton*>("RubberbandAnnotateBtn")->click();
    palette->HollowProps->show();
    ASSERT_TRUE(palette->isVisible());

    frame->close();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(palette->HollowProps->isVisible());

    frame->show();
    EXPECT_TRUE(frame->AnnotationMode());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_FALSE(palette->HollowProps->isVisible());
}

struct WidthCase {
    const char* name;
    int before;
    const char* typed;
    bool leave;
    int width;
    const char* text;
    const char* units;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

class PenWidthTest : public AnnotationTest, public ::testing::WithParamInterface<WidthCase> {};

const WidthCase kWidths[] = {
    {"AboveFiftyIsFifty", 3, "60", false, 50, "50", "Pixels"},
    {"ZeroLeftIsPutBack", 4, "0", true, 4, "4", "Pixels"},
    {"ALetterLeftIsPutBack", 4, "w", true, 4, "4", "Pixels"},
    {"OneIsAPixel", 3, "1", false, 1, "1", "Pixel"},
    {"TwelveTakesEffectAsTyped", 1, "12", false, 12, "12", "Pixels"},
};

TEST_P(PenWidthTest, TheWidthBoxKeepsOneToFifty)
{
    const WidthCase& c = GetParam();
    THollowPropsFrm& props = *palette->HollowProps;
    props.PenWidthTxt->setText(QString::number(c.before));
    props.PenWidthTxt->setText(QString::fromLatin1(c.typed));
    if (c.leave)
        Q_EMIT props.PenWidthTxt->editingFinished();
    EXPECT_EQ(props.PenWidth(), c.width);
    EXPECT_EQ(props.PenWidthTxt->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(props.PenWidthUnitsLbl->text(), QString::fromLatin1(c.units));
}

INSTANTIATE_TEST_SUITE_P(Cases, PenWidthTest, ::testing::ValuesIn(kWidths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnnotationTest, AWiderPenIsSolidAndOnlyAOnePixelPenCanBeStyled)
{
    TFilledPropsFrm& props = *palette->FilledProps;
    props.PenWidthTxt->setText(QStringLiteral("1"));
    ASSERT_TRUE(props.PenStyleCB->isEnabled());
    props.PenStyleCB->setCurrentIndex(2);
    props.PenWidthTxt->setText(QStringLiteral("2"));
    EXPECT_EQ(props.PenStyleCB->currentText(), QStringLiteral("Solid"));
    EXPECT_FALSE(props.PenStyleCB->isEnabled());
}

// Tab follows the rows from top to bottom: the filled window's brush rows come before its check
// boxes, as they stand. The width's arrows are no stop of their own: their text box is hidden.
TEST_F(AnnotationTest, TabRunsDownThePenWindowsRowByRow)
{
    const auto tabStops = [](QWidget* window) {
        QStringList stops;
        for (QWidget* at = window->nextInFocusChain(); at != window; at = at->nextInFocusChain()) {
            if ((at->focusPolicy() & Qt::TabFocus) && !at->objectName().isEmpty() && !at->objectName().startsWith("qt_"))
                stops.append(at->objectName());
        }
        return stops;
    };
    const QStringList pen{"PenWidthTxt", "PenPaletteBtn", "PenStyleCB"};
    const QStringList checks{"TransparentChk", "RoundedCornersChk"};
    EXPECT_EQ(tabStops(palette->HollowProps), pen + checks);
    const QStringList brush{"BrushPaletteBtn", "BrushStyleCB"};
    EXPECT_EQ(tabStops(palette->FilledProps), pen + brush + checks);
}

TEST_F(AnnotationTest, SwitchingToolsReplacesAnOpenPropertyWindowAndTextJustHidesIt)
{
    frame->OpenDocument(whitePage());
    frame->findChild<QToolButton*>("RubberbandAnnotateBtn")->click();
    chooseTool("HollowRectangleBtn");
    EXPECT_FALSE(palette->HollowProps->isVisible()) << "no property window was shown yet";

    palette->AnnPopupPropertiesClick();
    ASSERT_TRUE(palette->HollowProps->isVisible());
    EXPECT_EQ(palette->HollowProps->windowTitle(), QStringLiteral("Hollow Rectangle Properties"));
    EXPECT_TRUE(palette->HollowProps->RoundedCornersChk->isVisibleTo(palette->HollowProps));

    chooseTool("FilledEllipseBtn");
    EXPECT_FALSE(palette->HollowProps->isVisible());
    ASSERT_TRUE(palette->FilledProps->isVisible());
    EXPECT_EQ(palette->FilledProps->windowTitle(), QStringLiteral("Filled Ellipse Properties"));
    EXPECT_EQ(palette->FilledProps->Tag, FilledEllipseTool);
    EXPECT_FALSE(palette->FilledProps->RoundedCornersChk->isVisibleTo(palette->FilledProps));

    chooseTool("TextBtn");
    EXPECT_FALSE(palette->FilledProps->isVisible());
    EXPECT_FALSE(palette->HollowProps->isVisible());
}

TEST_F(AnnotationTest, ThePreviewsDrawTheToolsShapeInItsColours)
{
    TFilledPropsFrm& filled = *palette->FilledProps;
    filled.Tag = FilledRectangleTool;
    filled.DrawPreview();
    ASSERT_EQ(filled.Preview().size(), QSize(319, 108));
    EXPECT_TRUE(IsColour(filled.Preview().pixel(160, 54), Qt::blue)) << "the brush inside";
    EXPECT_TRUE(IsColour(filled.Preview().pixel(160, 26), Qt::red)) << "the pen on the edge";
    const QRgb background = filled.Preview().pixel(5, 5);

    THollowPropsFrm& hollow = *palette->HollowProps;
    hollow.Tag = HollowEllipseTool;
    hollow.DrawPreview();
    EXPECT_EQ(hollow.Preview().pixel(160, 54), background) << "a hollow shape has no brush";
    EXPECT_TRUE(IsColour(hollow.Preview().pixel(160, 27), Qt::red));

    THighlighterFrm& highlighter = *palette->Highlighter;
    highlighter.DrawPreview();
    EXPECT_TRUE(IsColour(highlighter.Preview().pixel(160, 54), Qt::yellow));

    TAttachaNoteFrm& note = *palette->AttachaNote;
    note.DrawPreview();
    EXPECT_TRUE(IsColour(note.Preview().pixel(20, 20), Qt::yellow));
    EXPECT_TRUE(IsColour(note.Preview().pixel(1, 50), Qt::black)) << "the note's border";
    int dark = 0;
    for (int x = 130; x < 190; ++x)
        dark += qGray(note.Preview().pixel(x, 54)) < 100;
    EXPECT_GT(dark, 0) << "the word Sample in the middle";
}

TEST_F(AnnotationTest, TheColourAndFontDialogsChangeTheSettingsAndThePreview)
{
    THollowPropsFrm& hollow = *palette->HollowProps;
    hollow.Tag = StraightLineTool;
    WhenReady([] { return VisibleWindow<QColorDialog>("ColorDlg") != nullptr; }, [] {
        auto* dialog = VisibleWindow<QColorDialog>("ColorDlg");
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::red)) << "it starts from the current colour";
        dialog->setCurrentColor(Qt::darkGreen);
        dialog->accept();
    });
    hollow.PenPaletteBtn->click();
    EXPECT_EQ(hollow.PenColour, QColor(Qt::darkGreen));
    EXPECT_TRUE(IsColour(hollow.Preview().pixel(160, 54), Qt::darkGreen));

    TAttachaNoteFrm& note = *palette->AttachaNote;
    WhenReady([] { return VisibleWindow<QDialog>("FontDlg") != nullptr; }, [] {
        auto* dialog = VisibleWindow<QDialog>("FontDlg");
        auto* fonts = dialog->findChild<QFontDialog*>("FontDlgFonts");
        QFont large = fonts->currentFont();
        large.setPointSize(96);
        fonts->setCurrentFont(large);
        dialog->accept();
    });
    note.FontBtn->click();
    EXPECT_EQ(note.NoteFont.Font.pointSize(), 68) << "the largest size a note takes";
    EXPECT_EQ(note.NoteFont.Colour, QColor(Qt::black));
}

TEST(AnnotationGeometry, PenWidthsScaleToTheBitmapExceptADashedHairline)
{
    EXPECT_EQ(BitmapPenWidth(3, 0, 0.5), 2) << "200%: round(1.5) is 2";
    EXPECT_EQ(BitmapPenWidth(5, 0, 0.5), 2) << "round(2.5) is 2, halves go to the even";
    EXPECT_EQ(BitmapPenWidth(3, 0, 2.0), 6) << "50%";
    EXPECT_EQ(BitmapPenWidth(1, 1, 4.0), 1) << "a dashed 1-pixel pen";
    EXPECT_EQ(BitmapPenWidth(1, 0, 4.0), 4);
}

TEST(AnnotationGeometry, ATriangleDraggedStraightDownHasItsApexAboveAndNoBase)
{
    EXPECT_EQ(TriangleOf(QPoint(50, 50), QPoint(50, 80)),
              QPolygon({QPoint(50, 20), QPoint(50, 80), QPoint(50, 80)}));
    EXPECT_EQ(TriangleOf(QPoint(50, 50), QPoint(21, 40)),
              QPolygon({QPoint(50, 40), QPoint(36, 60), QPoint(64, 60)}));
}

TEST_F(AnnotationTest, AFilledRectangleIsBurnedIntoThePageAndUndoTakesItBack)
{
    const QString path = whitePage();
    const QByteArray original = readFile(path);
    openAtFullSize(path);
    ASSERT_TRUE(frame->ColourFlag());
    ASSERT_EQ(frame->Image->EffectiveZoom(), 100);
    chooseTool("FilledRectangleBtn");
    palette->FilledProps->TransparentChk->setChecked(false);

    drag(QPoint(10, 10), QPoint(60, 30));

    EXPECT_TRUE(IsColour(pagePixel(35, 20), Qt::blue));
    EXPECT_TRUE(IsColour(pagePixel(35, 10), Qt::red)) << "the pen's top edge";
    EXPECT_TRUE(IsColour(pagePixel(100, 20), Qt::white));
    EXPECT_TRUE(frame->PageAnnotated());
    EXPECT_TRUE(palette->UndoBtn->isEnabled());
    EXPECT_TRUE(IsColour(frame->Bitmap().pixel(35, 20), Qt::blue)) << "and shown";

    palette->UndoBtn->click();
    EXPECT_FALSE(frame->PageAnnotated());
    EXPECT_FALSE(palette->UndoBtn->isEnabled());
    EXPECT_TRUE(IsColour(pagePixel(35, 20), Qt::white));
    EXPECT_EQ(readFile(path), original);
}

TEST_F(AnnotationTest, TransparentShapesAndTheHighlighterLeaveDarkContentDark)
{
    openAtFullSize(whitePage());
    chooseTool("HighlighterBtn");
    drag(QPoint(10, 30), QPoint(100, 70));
    EXPECT_TRUE(IsColour(pagePixel(50, 35), Qt::yellow)) << "white turns yellow";
    EXPECT_TRUE(IsColour(pagePixel(50, 50), Qt::black)) << "the black bar stays black";

    // A hollow rectangle, even drawn opaque, leaves what it encloses as it was.
    chooseTool("HollowRectangleBtn");
    palette->HollowProps->TransparentChk->setChecked(false);
    drag(QPoint(120, 20), QPoint(190, 80));
    EXPECT_TRUE(IsColour(pagePixel(155, 50), Qt::black));
    EXPECT_TRUE(IsColour(pagePixel(155, 30), Qt::white));
    EXPECT_TRUE(IsColour(pagePixel(155, 20), Qt::red));

    // A transparent hatch leaves its gaps as they were: white stays white, black stays black.
    chooseTool("FilledRectangleBtn");
    palette->FilledProps->BrushStyleCB->setCurrentIndex(1);
    palette->FilledProps->PenWidthTxt->setText(QStringLiteral("1"));
    drag(QPoint(10, 75), QPoint(60, 95));
    int blue = 0, white = 0;
    for (int y = 77; y < 94; ++y) {
        blue += IsColour(pagePixel(30, y), Qt::blue);
        white += IsColour(pagePixel(30, y), Qt::white);
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(white, 0);
}

TEST_F(AnnotationTest, AFreehandClickWithoutMovingStillMarksThePage)
{
    openAtFullSize(whitePage());
    mouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
    EXPECT_TRUE(frame->PageAnnotated());
    EXPECT_TRUE(IsColour(pagePixel(20, 20), Qt::red));
}

TEST_F(AnnotationTest, AtTwoHundredPercentAThreePixelLineIsTwoPagePixelsWide)
{
    openAtFullSize(whitePage());
    auto* zoom = frame->findChild<QComboBox*>("ZoomCB");
    zoom->lineEdit()->setText(QStringLiteral("200%"));
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(frame->Image->EffectiveZoom(), 200);
    chooseTool("StraightLineBtn");
    palette->HollowProps->TransparentChk->setChecked(false);

    drag(QPoint(20, 40), QPoint(300, 40));

    int wide = 0;
    for (int y = 15; y < 26; ++y)
        wide += IsColour(pagePixel(80, y), Qt::red);
    EXPECT_EQ(wide, 2);
}

TEST_F(AnnotationTest, ARectangleDrawnOnATurnedViewLandsOnThePageInItsOwnGeometry)
{
    openAtFullSize(whitePage());
    frame->findChild<QToolButton*>("RotateRightBtn")->click();
    ASSERT_EQ(frame->Bitmap().size(), QSize(100, 200));
    chooseTool("FilledRectangleBtn");
    palette->FilledProps->TransparentChk->setChecked(false);

    // The top-left corner of the turned view is the bottom-left of the page.
    drag(QPoint(5, 5), QPoint(25, 25));

    EXPECT_EQ(frame->Page().Image.size(), QSize(200, 100));
    EXPECT_TRUE(IsColour(pagePixel(15, 85), Qt::blue));
    EXPECT_TRUE(IsColour(pagePixel(15, 15), Qt::white));
    EXPECT_TRUE(IsColour(frame->Bitmap().pixel(15, 15), Qt::blue));
}

TEST_F(AnnotationTest, APageBelowSixteenBitsIsRaisedOnlyWhenTheUserAgrees)
{
    const QString path = filePath("docs/grey.tif");
    ASSERT_TRUE(exportwriter::WriteG4Tiff(path, {{200, 300, 300}}));
    openAtFullSize(path);
    ASSERT_FALSE(frame->ColourFlag());

    dialogs.answer(platform::Answer::No);
    drag(QPoint(10, 10), QPoint(60, 60));
    ASSERT_EQ(dialogs.messageTexts(),
              QStringList{"The current color-depth of this image is below the minimum required for Annotation.  "
                          "Would you like to increase the image's color-depth?"});
    EXPECT_FALSE(frame->ColourFlag());
    EXPECT_FALSE(frame->PageAnnotated());
    EXPECT_EQ(frame->Page().Image.format(), QImage::Format_Mono);

    dialogs.answer(platform::Answer::Yes);
    drag(QPoint(10, 10), QPoint(60, 60));
    EXPECT_TRUE(frame->ColourFlag());
    EXPECT_FALSE(frame->PageAnnotated()) << "the click that raised the depth draws nothing";
    EXPECT_EQ(frame->Page().Image.format(), QImage::Format_RGB32);

    drag(QPoint(10, 100), QPoint(60, 100));
    EXPECT_TRUE(frame->PageAnnotated());
}

// A scanned black-and-white page, raised to colour and annotated, is written back without loss and
// packed: raw colour pixels would turn a page of a few kilobytes into megabytes. The other pages
// stay as they were.
TEST_F(AnnotationTest, AnAnnotatedBilevelPageIsWrittenBackPackedWithoutLossAndTheOthersUntouched)
{
    const QString path = filePath("docs/scan.tif");
    ASSERT_TRUE(exportwriter::WriteG4Tiff(path, {{1700, 2200, 200}, {1700, 2200, 200}}));
    openAtFullSize(path);
    dialogs.answer(platform::Answer::Yes);
    drag(QPoint(10, 10), QPoint(60, 60));
    drag(QPoint(10, 100), QPoint(60, 100));
    ASSERT_TRUE(frame->PageAnnotated());
    const QImage annotated = frame->Page().Image.convertToFormat(QImage::Format_RGB32);

    frame->NextPageClick();
    frame->PreviousPageClick();

    EXPECT_EQ(frame->Page().Image.convertToFormat(QImage::Format_RGB32), annotated);
    const std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"), &TIFFClose);
    ASSERT_TRUE(tiff);
    uint16_t compression = 0;
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression));
    EXPECT_EQ(compression, COMPRESSION_ADOBE_DEFLATE);
    ASSERT_TRUE(TIFFSetDirectory(tiff.get(), 1));
    ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression));
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_LT(QFileInfo(path).size(), 1'000'000) << "raw, the colour page alone would be 11 MB";
}

TEST_F(AnnotationTest, TheClickThatRaisesTheDepthOpensNoMemo)
{
    const QString path = filePath("docs/mono.tif");
    ASSERT_TRUE(exportwriter::WriteG4Tiff(path, {{200, 300, 300}}));
    openAtFullSize(path);
    chooseTool("TextBtn");
    dialogs.answer(platform::Answer::Yes);
    mouse(QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 5), Qt::NoButton);
    EXPECT_TRUE(frame->ColourFlag());
    EXPECT_EQ(frame->Drawing()->Memo(), nullptr);
}

TEST_F(AnnotationTest, ATextMemoIsBurnedByTabAndDiscardedByEscape)
{
    openAtFullSize(whitePage());
    chooseTool("TextBtn");
    mouse(QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 5), Qt::NoButton);
    QPlainTextEdit* memo = frame->Drawing()->Memo();
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->pos(), QPoint(20, 5));
    EXPECT_EQ(memo->width(), 50);

    QTest::keyClicks(memo, QStringLiteral("WWWWWWWWWW"));
    EXPECT_GT(memo->width(), 50) << "the memo grows with its line";
    QTest::keyClick(memo, Qt::Key_Tab);

    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("WWWWWWWWWW")) << "Tab does not type";
    EXPECT_TRUE(frame->PageAnnotated());
    int red = 0;
    for (int y = 10; y < 25; ++y)
        for (int x = 25; x < 100; ++x)
            red += IsColour(pagePixel(x, y), Qt::red);
    EXPECT_GT(red, 20);

    palette->UndoBtn->click();
    mouse(QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 5), Qt::NoButton);
    memo = frame->Drawing()->Memo();
    QTest::keyClicks(memo, QStringLiteral("Gone"));
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(memo->isVisible());
    chooseTool("FreehandLineBtn");
    EXPECT_FALSE(frame->PageAnnotated()) << "nothing was burned";
}

TEST_F(AnnotationTest, AnOpenNoteIsBurnedWithItsBoxBeforeThePageIsWrittenBack)
{
    using exportwriter::PageKind;
    const QString path = filePath("docs/two.tif");
    ASSERT_TRUE(exportwriter::WriteTiff(path, {{PageKind::Jpeg, {200, 100, 96}}, {PageKind::Jpeg, {200, 100, 96}}}));
    openAtFullSize(path);
    chooseTool("AttachaNoteBtn");
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    QTest::keyClicks(frame->Drawing()->Memo(), QStringLiteral("Note"));
    palette->AttachaNote->NoteColour = Qt::green;
    palette->AttachaNote->DrawPreview();
    ASSERT_NE(frame->Drawing()->Memo(), nullptr);
    EXPECT_EQ(frame->Drawing()->Memo()->toPlainText(), QStringLiteral("Note")) << "made again in the new colour";
    EXPECT_EQ(frame->Drawing()->Memo()->palette().color(QPalette::Base), QColor(Qt::green));
    const QSize memo = frame->Drawing()->Memo()->size();

    frame->NextPageClick();
    frame->PreviousPageClick();

    EXPECT_TRUE(IsColour(pagePixel(12, 12 + memo.height() / 2), Qt::green)) << "the note, kept in the document";
    EXPECT_TRUE(IsColour(pagePixel(10, 12), Qt::black)) << "its border";
    EXPECT_EQ(frame->Drawing()->Memo(), nullptr);
}

TEST_F(AnnotationTest, AMemoGrowsALineAtATimeAndIsDraggedToWhereItIsDropped)
{
    openAtFullSize(whitePage());
    chooseTool("TextBtn");
    mouse(QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 5), Qt::NoButton);
    QPlainTextEdit* memo = frame->Drawing()->Memo();
    const int firstHeight = memo->height();
    QTest::keyClicks(memo, QStringLiteral("one"));
    QTest::keyClick(memo, Qt::Key_Return);
    const int h = QFontMetrics(memo->font()).boundingRect(QStringLiteral("SampleText")).height();
    EXPECT_EQ(memo->height(), firstHeight + h) << "the new line and half a line more";

    QWidget* viewport = memo->viewport();
    const auto at = [&](QEvent::Type type, const QPoint& inImage, Qt::MouseButtons held) {
        const QPoint global = frame->Image->mapToGlobal(inImage);
        QMouseEvent event(type, QPointF(viewport->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held, {});
        QCoreApplication::sendEvent(viewport, &event);
    };
    at(QEvent::MouseButtonPress, QPoint(25, 10), Qt::LeftButton);
    at(QEvent::MouseMove, QPoint(30, 12), Qt::LeftButton);
    at(QEvent::MouseMove, QPoint(80, 60), Qt::LeftButton);
    at(QEvent::MouseButtonRelease, QPoint(90, 70), Qt::NoButton);
    EXPECT_EQ(memo->pos(), QPoint(90, 70));

    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(IsColour(frame->Page().Image.pixel(20, 20), Qt::white)) << "not where it was opened";
    int red = 0;
    for (int y = 75; y < 95; ++y)
        for (int x = 95; x < 130; ++x)
            red += IsColour(pagePixel(x, y), Qt::red);
    EXPECT_GT(red, 5) << "but where it was dropped";
}

TEST_F(AnnotationTest, ABlankMemoBurnsNothing)
{
    openAtFullSize(whitePage());
    chooseTool("TextBtn");
    mouse(QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 5), Qt::NoButton);
    QTest::keyClicks(frame->Drawing()->Memo(), QStringLiteral("   "));
    QTest::keyClick(frame->Drawing()->Memo(), Qt::Key_Tab);
    EXPECT_FALSE(frame->PageAnnotated());
}

}  // namespace
