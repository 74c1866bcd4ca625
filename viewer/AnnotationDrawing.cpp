/*
 * Turns mouse strokes and typed memos over the image into annotations drawn into the page. The
 * constructor installs an event filter on the image and sets the palette's callbacks. A stroke is
 * kept twice, in screen points for the preview and in bitmap points for the final drawing when the
 * button is released. A memo is an edit box laid over the image, whose text is drawn at Anchor.
 * Both routes end in Burned, which hands the changed page to the frame and enables Undo. Memo_ may
 * point to a hidden box: that memo is finished but not yet freed.
 */
#include "AnnotationDrawing.h"

#include "Ann.h"
#include "AttachaNote.h"
#include "Dialogs.h"
#include "ViewerNumbers.h"
#include "FilledProps.h"
#include "Highlighter.h"
#include "HollowProps.h"
#include "ImageFrame.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTextBlock>

#include <cmath>

namespace viewer {
namespace {

// A memo is dragged only once the mouse has gone this far with its button down.
constexpr int kDragThreshold = 10;

// The blanks a memo keeps to the right of its widest line.
const QString kMemoMargin = QStringLiteral("   ");

bool IsMemoTool(int Tool)
{
    return Tool == TextTool || Tool == AttachaNoteTool;
}

// The rectangle from one corner to the other, as the shapes are drawn.
QRect Spanned(const QPoint& Start, const QPoint& End)
{
    return QRect(Start, End).normalized();
}

}  // namespace

// A styled pen of width 1 stays at 1 whatever the scale; the others grow or shrink with it. At a
// scale of 2, a pen of width 3 becomes 6, while a dashed pen of width 1 stays 1.
int BitmapPenWidth(int PenWidth, int StyleIndex, double Scale)
{
    if (PenWidth == 1 && StyleIndex != 0)
        return 1;
    return RoundEven(PenWidth * Scale);
}

TAnnotationDrawing::TAnnotationDrawing(TImageFrameFrm& Frame, TAnnFrm& Palette)
    : Frame(Frame), Palette(Palette), PaletteAlive(&Palette)
{
    Frame.Image->installEventFilter(this);
    Frame.Image->OnPaintOverlay = [this](QPainter& Painter) { PaintPreview(Painter); };
    Palette.OnCommitMemo = [this] { CommitAndFreeMemo(); };
    // The open memo is dropped unburned before the reload, so its text cannot get onto the fresh
    // page. The lambda writes this->Frame because the plain name would mean the constructor's
    // parameter, which is not captured.
    Palette.OnUndo = [this] {
        FreeMemo();
        this->Frame.ReloadPage();
    };
    // Only a memo still open on the page is made again; one burned by Tab or dropped by Esc is done.
    Palette.OnTextFontChanged = [this] {
        if (Memo_ && Memo_->isVisible())
            BeginTextAnnotation(Memo_->pos(), Memo_->toPlainText());
    };
    Palette.AttachaNote->OnNoteChanged = [this] {
        if (Memo_ && Memo_->isVisible())
            BeginNoteAnnotation(Memo_->pos(), Memo_->toPlainText());
    };
    Palette.ImageBox = [this] {
        QWidget* box = this->Frame.SBox;
        return QRect(box->mapToGlobal(QPoint()), box->size());
    };
}

TAnnotationDrawing::~TAnnotationDrawing()
{
    // The callbacks hold this, so they are cleared before the object goes; a later paint or
    // palette click would otherwise call into a destroyed object. If PaletteAlive is null, the
    // Palette reference must not be touched.
    Frame.Image->OnPaintOverlay = nullptr;
    if (!PaletteAlive)
        return;
    Palette.OnCommitMemo = nullptr;
    Palette.OnUndo = nullptr;
    Palette.OnTextFontChanged = nullptr;
    Palette.AttachaNote->OnNoteChanged = nullptr;
    Palette.ImageBox = nullptr;
}

// Bitmap pixels per screen pixel: 2.0 at a zoom of 50, 0.5 at a zoom of 200. A zoom of zero or
// less counts as 1.0, which avoids the division.
double TAnnotationDrawing::Scale() const
{
    const int zoom = Frame.Image->EffectiveZoom();
    return zoom > 0 ? 100.0 / zoom : 1.0;
}

QPoint TAnnotationDrawing::BitmapPointOf(const QPoint& ControlPoint) const
{
    const QPointF point = Frame.Image->BitmapPoint(QPointF(ControlPoint));
    return {RoundEven(point.x()), RoundEven(point.y())};
}

bool TAnnotationDrawing::eventFilter(QObject* Watched, QEvent* Event)
{
    // The memo is watched through two objects: keys and focus changes come to the edit box itself,
    // mouse events to its viewport. This test comes first, so memo events are handled whether or
    // not the frame is in annotation mode.
    if (Memo_ && (Watched == Memo_ || Watched == Memo_->viewport()))
        return MemoEvent(Event);
    if (Watched != Frame.Image || !Frame.AnnotationMode())
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton)
            return false;
        ImageMouseDown(static_cast<QMouseEvent*>(Event));
        return true;
    case QEvent::MouseMove:
        // A move event carries no button of its own, so the held buttons are tested here, not
        // button() as for press and release.
        if (!(static_cast<QMouseEvent*>(Event)->buttons() & Qt::LeftButton))
            return false;
        ImageMouseMove(static_cast<QMouseEvent*>(Event));
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton)
            return false;
        ImageMouseUp(static_cast<QMouseEvent*>(Event));
        return true;
    default:
        return false;
    }
}

void TAnnotationDrawing::ImageMouseDown(QMouseEvent* Event)
{
    // Both flags are cleared first, so when the press ends at the colour question, whatever the
    // answer, the release that follows finds nothing to do.
    Drawing = false;
    MemoClick = false;
    if (!Frame.ColourFlag()) {
        if (platform::Dialogs::askYesNo(
                QStringLiteral("The current color-depth of this image is below the minimum required for Annotation.  "
                               "Would you like to increase the image's color-depth?"),
                &Frame))
            Frame.RaiseColourDepth();
        return;
    }
    // The tool is copied for the whole stroke; a change in the palette meanwhile does not alter
    // what is being drawn.
    Tool = Palette.Tool;
    StartScreen = Event->position().toPoint();
    StartBitmap = BitmapPointOf(StartScreen);
    CurrentScreen = StartScreen;
    CurrentBitmap = StartBitmap;
    MemoClick = IsMemoTool(Tool);
    // A memo opens on release, not on press, so no pens or path are needed.
    if (MemoClick)
        return;
    PreparePens();
    PathBitmap = {StartBitmap};
    PathScreen = {StartScreen};
    Drawing = true;
    Moved = false;
}

// The pens of the stroke, one for the bitmap (its width scaled to the page) and one for the screen.
void TAnnotationDrawing::PreparePens()
{
    const double scale = Scale();
    // The highlighter fills with its pen colour and is combined with the page through the mask, so
    // dark text under it stays readable.
    if (Tool == HighlighterTool) {
        const QColor colour = Palette.Highlighter->Colour;
        BitmapPen = AnnotationPen(colour, RoundEven(scale), 0);
        ScreenPen = AnnotationPen(colour, 1, 0);
        ShapeBrush = QBrush(colour);
        MaskPen = true;
        Rounded = true;
        return;
    }
    const bool filled = IsFilledTool(Tool);
    TPenPropsFrm* props = filled ? static_cast<TPenPropsFrm*>(Palette.FilledProps) : Palette.HollowProps;
    // At a zoom of 50 a solid pen of width 3 gets 6 in the bitmap and 3 on the screen, so the
    // burned line looks as thick as the preview did.
    BitmapPen = AnnotationPen(props->PenColour, BitmapPenWidth(props->PenWidth(), props->PenStyle(), scale),
                              props->PenStyle());
    ScreenPen = AnnotationPen(props->PenColour, props->PenWidth(), props->PenStyle());
    // A hollow shape takes no brush: what it encloses stays as it was.
    ShapeBrush = filled ? Palette.FilledProps->Brush() : QBrush(Qt::NoBrush);
    MaskPen = props->Transparent();
    Rounded = props->RoundedCorners();
}

void TAnnotationDrawing::ImageMouseMove(QMouseEvent* Event)
{
    if (!Drawing)
        return;
    CurrentScreen = Event->position().toPoint();
    CurrentBitmap = BitmapPointOf(CurrentScreen);
    // Only the freehand line needs the points in between; the other shapes follow from the start
    // and the current point alone.
    if (Tool == FreehandLineTool) {
        PathBitmap.append(CurrentBitmap);
        PathScreen.append(CurrentScreen);
    }
    Moved = true;
    // The repaint calls OnPaintOverlay, and through it PaintPreview.
    Frame.Image->update();
}

void TAnnotationDrawing::ImageMouseUp(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    // Only a click that began with a memo tool on a colour page opens a memo: the click that
    // raised the page's depth draws nothing.
    if (MemoClick) {
        MemoClick = false;
        // An earlier memo is burned before Anchor moves, since its text is drawn at the old
        // Anchor. BeginMemo then frees it without burning.
        DrawMemoAnnotation(false);
        Anchor = BitmapPointOf(at);
        if (Tool == TextTool)
            BeginTextAnnotation(at, QString());
        else
            BeginNoteAnnotation(at, QString());
        return;
    }
    if (!Drawing)
        return;
    CurrentScreen = at;
    CurrentBitmap = BitmapPointOf(at);
    // A click without a move leaves a single point, which DrawShape draws as a dot.
    if (Tool == FreehandLineTool && !Moved)
        PathBitmap = {CurrentBitmap};
    // The stroke goes onto a copy; the frame's page changes only when Burned hands the copy over.
    // The block below ends the painter before that happens.
    QImage page = PageToDrawOn();
    {
        QPainter painter(&page);
        const QTransform toPage = Frame.BitmapToPage();
        // The bounds are mapped to page coordinates and cut to the page, so the mask layer in
        // Paint is no larger than needed. The area is empty when the stroke lies wholly off the
        // page.
        const QRect area = toPage.mapRect(StrokeBounds(StartBitmap, CurrentBitmap, PathBitmap, BitmapPen))
                               .intersected(page.rect());
        Paint(painter, area, toPage, [&](QPainter& Painter) {
            Painter.setPen(BitmapPen);
            Painter.setBrush(ShapeBrush);
            DrawShape(Painter, StartBitmap, CurrentBitmap, PathBitmap, Scale());
        });
    }
    // Cleared before the page is handed over, so a repaint from then on no longer shows the
    // preview on top of the burned stroke.
    Drawing = false;
    PathBitmap.clear();
    PathScreen.clear();
    Burned(page);
}

// The shape of the stroke from Start to End; corners are rounded by 15 screen pixels.
void TAnnotationDrawing::DrawShape(QPainter& Painter, const QPoint& Start, const QPoint& End,
                                   const QList<QPoint>& Path, double CornerScale) const
{
    // The 15 pixels are the corner's diameter, while drawRoundedRect takes radii: 7.5 at a scale
    // of 1, and 15 at a scale of 2.
    const double radius = RoundEven(15 * CornerScale) / 2.0;
    switch (Tool) {
    case FreehandLineTool:
        // drawPolyline draws nothing for a single point, so a dot needs its own call.
        if (Path.size() == 1)
            Painter.drawPoint(Path.first());
        else
            Painter.drawPolyline(Path.data(), int(Path.size()));
        break;
    case HighlighterTool:
        Painter.drawRoundedRect(Spanned(Start, End), radius, radius);
        break;
    case StraightLineTool:
        Painter.drawLine(Start, End);
        break;
    case HollowRectangleTool:
    case FilledRectangleTool:
        if (Rounded)
            Painter.drawRoundedRect(Spanned(Start, End), radius, radius);
        else
            Painter.drawRect(Spanned(Start, End));
        break;
    case HollowEllipseTool:
    case FilledEllipseTool:
        Painter.drawEllipse(Spanned(Start, End));
        break;
    case HollowTriangleTool:
    case FilledTriangleTool:
        Painter.drawPolygon(TriangleOf(Start, End));
        break;
    default:
        break;
    }
}

// The shape being dragged, on the screen only: drawn over the page as the control paints it.
void TAnnotationDrawing::PaintPreview(QPainter& Painter) const
{
    if (!Drawing || !Moved)
        return;
    Painter.save();
    // The stroke's screen points are in the control's own coordinates, so a transform left on the
    // painter would shift or scale them a second time.
    Painter.resetTransform();
    const QRect area = StrokeBounds(StartScreen, CurrentScreen, PathScreen, ScreenPen);
    Paint(Painter, area, QTransform(), [&](QPainter& Layer) {
        Layer.setPen(ScreenPen);
        Layer.setBrush(ShapeBrush);
        // The highlighter shows a plain rectangle while it is dragged.
        if (Tool == HighlighterTool)
            Layer.drawRect(Spanned(StartScreen, CurrentScreen));
        else
            DrawShape(Layer, StartScreen, CurrentScreen, PathScreen, 1.0);
    });
    Painter.restore();
}

// Everything a stroke can touch, its pen included.
QRect TAnnotationDrawing::StrokeBounds(const QPoint& Start, const QPoint& End, const QList<QPoint>& Path,
                                       const QPen& Pen) const
{
    QRect bounds = Spanned(Start, End);
    // A freehand path can wander outside the rectangle between its ends, and a triangle is not
    // bounded by its two defining points, so both are measured from their real points.
    if (Tool == FreehandLineTool)
        bounds = QPolygon(Path).boundingRect();
    else if (Tool == HollowTriangleTool || Tool == FilledTriangleTool)
        bounds = TriangleOf(Start, End).boundingRect();
    // Half the pen lies outside the outline, and two pixels are added: a pen of width 6 gives a
    // margin of 5 on each side. Under the mask pen, whatever falls outside these bounds is cut
    // off.
    const int margin = Pen.width() / 2 + 2;
    return bounds.adjusted(-margin, -margin, margin, margin);
}

// Draws onto Target within Area (Target's own coordinates), Draw working in the coordinates that
// ToTarget maps. Under the mask pen the drawing is made on a white layer that is then combined
// with what lies under it by AND: white changes nothing, so the gaps of a hatch or a dash leave
// the page as it is (drawn straight with the raster operation, they would black it out).
void TAnnotationDrawing::Paint(QPainter& Target, const QRect& Area, const QTransform& ToTarget,
                               const std::function<void(QPainter&)>& Draw) const
{
    if (!MaskPen) {
        Target.save();
        // The mapping is combined with the painter's present transform, not put in its place. Area
        // plays no part on this path.
        Target.setTransform(ToTarget, true);
        PrepareHatchBackground(Target);
        Draw(Target);
        Target.restore();
        return;
    }
    // An empty area would give a null image, on which no painter can work.
    if (Area.isEmpty())
        return;
    QImage layer(Area.size(), QImage::Format_RGB32);
    layer.fill(Qt::white);
    {
        QPainter painter(&layer);
        // The left factor applies first: a point is mapped to the target and then shifted to the
        // layer's corner. With Area starting at x 100, target x 130 lands at 30 in the layer.
        painter.setTransform(ToTarget * QTransform::fromTranslate(-Area.left(), -Area.top()));
        PrepareHatchBackground(painter);
        Draw(painter);
    }
    Target.save();
    // The AND works on each colour channel: yellow (255, 255, 0) over grey (128, 128, 128) gives
    // (128, 128, 0), and black under it stays black.
    Target.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    Target.drawImage(Area.topLeft(), layer);
    Target.restore();
}

QImage TAnnotationDrawing::PageToDrawOn() const
{
    const QImage& page = Frame.Page().Image;
    // The result shares its pixels with the frame's page or is a converted copy. In the shared
    // case the first drawing on it detaches it, so the frame's image is not changed.
    return page.format() == QImage::Format_RGB32 ? page : page.convertToFormat(QImage::Format_RGB32);
}

void TAnnotationDrawing::Burned(const QImage& Page)
{
    Frame.BurnIntoPage(Page);
    Palette.UndoBtn->setEnabled(true);
}

QFont TAnnotationDrawing::MemoFont() const
{
    return NoteMemo ? Palette.AttachaNote->NoteFont.Font : Palette.FD.Font;
}

// Depends on NoteMemo through MemoFont, so BeginMemo sets that flag before it measures anything.
int TAnnotationDrawing::MemoLineHeight() const
{
    return QFontMetrics(MemoFont()).boundingRect(QStringLiteral("SampleText")).height();
}

void TAnnotationDrawing::BeginTextAnnotation(const QPoint& At, const QString& Text)
{
    BeginMemo(At, Text, false);
}

void TAnnotationDrawing::BeginNoteAnnotation(const QPoint& At, const QString& Text)
{
    BeginMemo(At, Text, true);
}

// Opens an edit box at At, in the image's coordinates, and makes it the current memo. Anchor is
// not set here: a caller that opens a memo at a new place sets it first, and a memo made again for
// a new font keeps the old one.
void TAnnotationDrawing::BeginMemo(const QPoint& At, const QString& Text, bool Note)
{
    // The old memo is dropped without burning. The callbacks that make it again pass copies of its
    // text and position, so freeing it here does them no harm.
    FreeMemo();
    NoteMemo = Note;
    auto* memo = new QPlainTextEdit(Frame.Image);
    memo->setObjectName(QStringLiteral("AnnotationMemo"));
    memo->hide();
    memo->setFont(MemoFont());
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setFrameShape(QFrame::Box);
    memo->document()->setDocumentMargin(1);
    QPalette colours = memo->palette();
    colours.setColor(QPalette::Text, Note ? Palette.AttachaNote->NoteFont.Colour : Palette.FD.Colour);
    if (Note)
        colours.setColor(QPalette::Base, Palette.AttachaNote->NoteColour);
    memo->setPalette(colours);
    memo->setPlainText(Text);
    if (Note)
        memo->moveCursor(QTextCursor::End);
    Memo_ = memo;
    memo->installEventFilter(this);
    memo->viewport()->installEventFilter(this);
    const QFontMetrics metrics(memo->font());
    // "a\nb" counts as two lines, so SetMemoHeight gets 1. Empty text gives 0 and passes -1, which
    // is raised to 0 there.
    const int lines = Text.isEmpty() ? 0 : int(Text.count(u'\n')) + 1;
    int widest = 0;
    for (const QString& line : Text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line + kMemoMargin));
    // The height is only a placeholder; SetMemoHeight keeps this width and sets the real height.
    memo->resize(Text.isEmpty() ? 50 : widest, 0);
    SetMemoHeight(lines - 1);
    memo->move(At);
    memo->show();
    if (!Text.isEmpty())
        FitMemoWidth();
    // Connected only now, so that filling in the text above does not call FitMemoWidth before the
    // box has its size.
    connect(memo, &QPlainTextEdit::textChanged, this, &TAnnotationDrawing::FitMemoWidth);
    memo->setFocus();
}

// Lines of the memo above the last: the memo shows them and one line and a half more.
void TAnnotationDrawing::SetMemoHeight(int Lines)
{
    const int h = MemoLineHeight();
    // With a line height of 16, Lines = 2 gives 32 + 24 = 56 pixels, and zero or less gives 24.
    Memo_->resize(Memo_->width(), std::max(0, Lines) * h + RoundEven(1.5 * h));
}

void TAnnotationDrawing::FitMemoWidth()
{
    if (!Memo_)
        return;
    // Only the line with the cursor is measured, and the box only grows: deleting text does not
    // make it narrower.
    const QString line = Memo_->textCursor().block().text();
    const int wanted = QFontMetrics(Memo_->font()).horizontalAdvance(line + kMemoMargin);
    if (wanted > Memo_->width())
        Memo_->resize(wanted, Memo_->height());
}

bool TAnnotationDrawing::MemoEvent(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // Tab does not type; its release burns the memo.
        return key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // Counted as the memo's lines always were: an empty last line is not one.
        const bool lastEmpty = Memo_->document()->lastBlock().text().isEmpty();
        // After Return at the end of "ab" there are two blocks, the last one empty, so lines is 1
        // and the height is set for one line above the last. After Backspace in "ab\ncd", lines is
        // 2 and SetMemoHeight gets 1, the same height.
        const int lines = Memo_->document()->isEmpty() ? 0 : Memo_->blockCount() - (lastEmpty ? 1 : 0);
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SetMemoHeight(lines);
        } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            SetMemoHeight(lines - 1);
        } else if (key == Qt::Key_Tab) {
            DrawMemoAnnotation(true);
        } else if (key == Qt::Key_Escape) {
            // Signals are blocked so that clearing the text does not run FitMemoWidth. Since Memo_
            // stays set, the empty text is what keeps a later DrawMemoAnnotation from burning the
            // dropped memo.
            Memo_->blockSignals(true);
            Memo_->clear();
            Memo_->blockSignals(false);
            Memo_->hide();
        }
        return false;
    }
    case QEvent::FocusOut:
        // A memo hidden by Tab or Esc is done with; one left for elsewhere is burned and stays.
        if (Memo_->isVisible())
            DrawMemoAnnotation(false);
        return false;
    case QEvent::MouseButtonPress:
        // The press is only noted and passed on, so an ordinary click still places the text
        // cursor.
        MemoPressed = static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton;
        MemoDragging = false;
        MemoPressAt = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
        return false;
    case QEvent::MouseMove:
        // The distance is the sum of both axes: 6 across and 4 down make 10 and start the drag.
        // From then on moves are swallowed, so dragging selects no text.
        if (MemoPressed && !MemoDragging &&
            (static_cast<QMouseEvent*>(Event)->globalPosition().toPoint() - MemoPressAt).manhattanLength() >= kDragThreshold)
            MemoDragging = true;
        return MemoDragging;
    case QEvent::MouseButtonRelease: {
        const bool dropped = MemoDragging;
        MemoPressed = MemoDragging = false;
        if (!dropped)
            return false;
        // Dropped: the memo moves to where the mouse let go of it.
        const QPoint at = Frame.Image->mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
        Memo_->move(at);
        Anchor = BitmapPointOf(at);
        Memo_->setFocus();
        return true;
    }
    default:
        return false;
    }
}

// Draws the memo's text into the page at Anchor, with frame and shadow if it is a note. The box
// itself stays, hidden if Hide is set, until FreeMemo.
void TAnnotationDrawing::DrawMemoAnnotation(bool Hide)
{
    if (!Memo_)
        return;
    const QString text = Memo_->toPlainText();
    if (Hide)
        Memo_->hide();
    // Blank text leaves the page alone and does not enable Undo.
    if (text.trimmed().isEmpty())
        return;
    const double s = Scale();
    QImage page = PageToDrawOn();
    {
        QPainter painter(&page);
        painter.setTransform(Frame.BitmapToPage());
        const int left = Anchor.x();
        const int top = Anchor.y();
        if (NoteMemo) {
            // The note is the box plus 5 screen pixels, scaled to the bitmap. With left 10, a box
            // 100 wide and s = 2, right is 10 + 210 = 220, and the rectangle ends at 219.
            const int right = left + RoundEven((Memo_->width() + 5) * s);
            const int bottom = top + RoundEven((Memo_->height() + 5) * s);
            painter.setPen(AnnotationPen(Qt::black, RoundEven(s), 0));
            painter.setBrush(Palette.AttachaNote->NoteColour);
            painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            // Two lines just outside the right and bottom edges form a shadow; each begins 4
            // screen pixels in from the corner.
            const int half = RoundEven(s / 2);
            painter.drawLine(right + half, top + RoundEven(4 * s), right + half, bottom);
            painter.drawLine(left + RoundEven(4 * s), bottom + half, right + half, bottom + half);
        }
        const TAnnFont& font = NoteMemo ? Palette.AttachaNote->NoteFont : Palette.FD;
        QFont scaled = font.Font;
        // The font is scaled like the rest: 16 pixels at s = 2 become 32. The lower bound is
        // needed because setPixelSize refuses sizes of zero or less.
        scaled.setPixelSize(std::max(1, RoundEven(FontPixelHeight(font.Font) * s)));
        // Unsmoothed, so that burning the same memo again (it is burned each time it is left)
        // changes nothing.
        scaled.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(scaled);
        painter.setPen(font.Colour);
        painter.setBrush(Qt::NoBrush);
        // The one-pixel rectangle only fixes the top left corner; TextDontClip lets the text run
        // beyond it, and its line breaks are kept.
        painter.drawText(QRect(left + RoundEven(5 * s), top + RoundEven(5 * s), 1, 1),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }
    Burned(page);
}

void TAnnotationDrawing::CommitAndFreeMemo()
{
    if (!Memo_)
        return;
    // A hidden memo was either burned by Tab or emptied by Esc, so only a visible one is burned
    // before it is freed.
    if (Memo_->isVisible())
        DrawMemoAnnotation(false);
    FreeMemo();
}

void TAnnotationDrawing::FreeMemo()
{
    if (!Memo_)
        return;
    QPlainTextEdit* memo = Memo_;
    // Memo_ is cleared and the filters are removed before hide(), because hiding a focused box
    // moves the focus and the FocusOut must not reach MemoEvent. deleteLater keeps the widget
    // until control is back in the event loop, so an event of its own that is still running can
    // finish.
    Memo_ = nullptr;
    memo->removeEventFilter(this);
    memo->viewport()->removeEventFilter(this);
    memo->hide();
    memo->deleteLater();
    Frame.Image->update();
}

}  // namespace viewer
