/*
 * Builds the annotation palette and links it to the property windows of its tools. A click on a
 * tool goes through TBBtnClick, which lets the image side finish an open memo, records the new
 * tool and swaps a property window on show for the new tool's. The context menu opens the current
 * tool's property window or, for Text, a font dialog. The palette reaches the image side only
 * through its std::function members and tests each before the call, so it also works with none of
 * them set.
 */
#include "Ann.h"

#include "AttachaNote.h"
#include "FilledProps.h"
#include "Highlighter.h"
#include "HollowProps.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

namespace viewer {
namespace {

struct ToolEntry {
    const char* name;
    const char* caption;
    const char* hint;
};

// The row index serves as the tool number: it becomes the button's id, the argument of TBBtnClick
// and the case in ToolGlyph. The rows must therefore stand in the order of the tool constants.
const ToolEntry kTools[kToolCount] = {
    {"FreehandLineBtn", "Freehand Line", "Selects the Freehand Line annotation tool"},
    {"HighlighterBtn", "Highlighter", "Selects the Highligher annotation tool"},
    {"StraightLineBtn", "Straight Line", "Selects the Straight Line annotation tool"},
    {"HollowRectangleBtn", "Hollow Rectangle", "Selects the Hollow Rectangle annotation tool"},
    {"FilledRectangleBtn", "Filled Rectangle", "Selects the Filled Rectangle annotation tool"},
    {"HollowEllipseBtn", "Hollow Ellipse", "Selects the Hollow Ellipse annotation tool"},
    {"FilledEllipseBtn", "Filled Ellipse", "Selects the Filled Ellipse annotation tool"},
    {"HollowTriangleBtn", "Hollow Triangle", "Selects the Hollow Triangle annotation tool"},
    {"FilledTriangleBtn", "Filled Triangle", "Selects the Filled Triangle annotation tool"},
    {"TextBtn", "Text", "Selects the Text annotation tool"},
    {"AttachaNoteBtn", "Attach-a-Note", "Selects the Attach-a-Note annotation tool"},
};

// A small picture of what the tool draws.
QIcon ToolGlyph(int Tool)
{
    QPixmap glyph(24, 24);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn.
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    const QRect box(4, 6, 16, 12);
    const bool filled = IsFilledTool(Tool);
    painter.setBrush(filled ? QBrush(Qt::blue) : QBrush(Qt::NoBrush));
    switch (Tool) {
    case FreehandLineTool:
        painter.drawPolyline(QPolygon({QPoint(3, 18), QPoint(8, 8), QPoint(13, 16), QPoint(20, 5)}));
        break;
    case HighlighterTool:
        painter.fillRect(box, Qt::yellow);
        break;
    case StraightLineTool:
        painter.drawLine(4, 20, 20, 4);
        break;
    case HollowRectangleTool:
    case FilledRectangleTool:
        painter.drawRect(box);
        break;
    case HollowEllipseTool:
    case FilledEllipseTool:
        painter.drawEllipse(box);
        break;
    case HollowTriangleTool:
    case FilledTriangleTool:
        painter.drawPolygon(TriangleOf(QPoint(12, 12), QPoint(28, 20)));
        break;
    case TextTool:
        painter.setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
        painter.drawText(glyph.rect(), Qt::AlignCenter, QStringLiteral("A"));
        break;
    // Of the eleven tools only Attach-a-Note arrives here. Its yellow box keeps the pen's black
    // outline, which the highlighter's fillRect does not draw.
    default:
        painter.setBrush(Qt::yellow);
        painter.drawRect(box);
        break;
    }
    return QIcon(glyph);
}

}  // namespace

TAnnFrm::TAnnFrm() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AnnFrm"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    // A button group is exclusive by default, so checking one tool unchecks the one before it.
    auto* tools = new QButtonGroup(this);
    for (int index = 0; index < kToolCount; ++index) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(kTools[index].name));
        button->setText(QString::fromLatin1(kTools[index].caption));
        button->setToolTip(QString::fromLatin1(kTools[index].hint));
        button->setIcon(ToolGlyph(index));
        button->setIconSize(QSize(24, 24));
        button->setCheckable(true);
        button->setAutoRaise(true);
        tools->addButton(button, index);
        // Two columns, filled row by row: tool 3 goes to row 1, column 1, and tool 10, the last,
        // to row 5, column 0. That leaves row 5, column 1 free for Undo below.
        grid->addWidget(button, index / 2, index % 2);
        ToolButtons.append(button);
        connect(button, &QToolButton::clicked, this, [this, index] { TBBtnClick(index); });
    }
    ToolButtons.first()->setChecked(true);
    UndoBtn = new QToolButton(this);
    UndoBtn->setObjectName(QStringLiteral("UndoBtn"));
    UndoBtn->setText(QStringLiteral("Undo"));
    UndoBtn->setToolTip(QStringLiteral("Undo all annotations"));
    UndoBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    UndoBtn->setIconSize(QSize(24, 24));
    UndoBtn->setAutoRaise(true);
    // Undo stays off until something is drawn into the page; TAnnotationDrawing::Burned turns it
    // on.
    UndoBtn->setEnabled(false);
    grid->addWidget(UndoBtn, kToolCount / 2, 1);
    connect(UndoBtn, &QToolButton::clicked, this, &TAnnFrm::UndoBtnClick);

    AnnPopup = new QMenu(this);
    AnnPopup->setObjectName(QStringLiteral("AnnPopup"));
    QAction* properties = AnnPopup->addAction(QStringLiteral("P&roperties"));
    properties->setObjectName(QStringLiteral("AnnPopupProperties"));
    connect(properties, &QAction::triggered, this, &TAnnFrm::AnnPopupPropertiesClick);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Position) { AnnPopup->popup(mapToGlobal(Position)); });
}

QString TAnnFrm::ToolCaption(int Index) const
{
    return ToolButtons.at(Index)->text();
}

TAnnotationPropsFrm* TAnnFrm::PropsFor(int Index) const
{
    switch (Index) {
    case HighlighterTool:
        return Highlighter;
    case FilledRectangleTool:
    case FilledEllipseTool:
    case FilledTriangleTool:
        return FilledProps;
    case TextTool:
        return nullptr;
    case AttachaNoteTool:
        return AttachaNote;
    default:
        return HollowProps;
    }
}

// Without an ImageBox callback the result is a null rectangle.
QRect TAnnFrm::Box() const
{
    return ImageBox ? ImageBox() : QRect();
}

void TAnnFrm::ResetTools()
{
    UndoBtn->setEnabled(false);
}

void TAnnFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Only the first show places the palette; later shows leave it where the user has put it.
    if (Placed)
        return;
    Placed = true;
    setWindowTitle(QStringLiteral("Annotation Tools"));
    const QRect box = Box();
    // Puts the palette inside the right edge of the image box. With the box at x 100, 800 wide,
    // and a palette 60 wide, x becomes 100 + 800 - 60 - 21 = 819.
    move(box.left() + box.width() - width() - 21, box.top());
}

void TAnnFrm::TBBtnClick(int Index)
{
    // Tool still holds the tool being left here, so the memo is committed before the new index is
    // stored.
    if ((Tool == TextTool || Tool == AttachaNoteTool) && OnCommitMemo)
        OnCommitMemo();
    Tool = Index;
    // A user's click has checked the button already; this covers a direct call. setChecked does
    // not emit clicked, so the method is not entered again.
    ToolButtons.at(Index)->setChecked(true);
    // A property window follows the tool only while one is on show. After a change to Text nothing
    // is visible, so the next change of tool opens no window either.
    if (LastShown && LastShown->isVisible()) {
        LastShown->hide();
        ShowProps(Index);
    }
}

void TAnnFrm::ShowProps(int Index)
{
    TAnnotationPropsFrm* props = PropsFor(Index);
    if (!props)
        return;
    LastShown = props;
    props->ShowFor(Index, ToolCaption(Index), Box());
}

void TAnnFrm::AnnPopupPropertiesClick()
{
    if (LastShown)
        LastShown->hide();
    if (Tool != TextTool) {
        ShowProps(Tool);
        return;
    }
    // An empty result leaves the font as it was. FD is stored before the callback runs, because
    // the open memo is built again from FD.
    if (const std::optional<TAnnFont> chosen = ChooseAnnotationFont(FD, 72, this)) {
        FD = *chosen;
        if (OnTextFontChanged)
            OnTextFontChanged();
    }
}

void TAnnFrm::UndoBtnClick()
{
    if (OnUndo)
        OnUndo();
    UndoBtn->setEnabled(false);
}

std::vector<std::unique_ptr<QWidget>> CreateAnnotationForms()
{
    auto palette = std::make_unique<TAnnFrm>();
    auto note = std::make_unique<TAttachaNoteFrm>();
    auto filled = std::make_unique<TFilledPropsFrm>();
    auto highlighter = std::make_unique<THighlighterFrm>();
    auto hollow = std::make_unique<THollowPropsFrm>();
    // The palette gets plain pointers while the unique_ptrs still hold the windows; after the
    // moves below they would be null. The returned vector owns all five, so these pointers are
    // valid only as long as its elements live.
    palette->AttachaNote = note.get();
    palette->FilledProps = filled.get();
    palette->Highlighter = highlighter.get();
    palette->HollowProps = hollow.get();
    std::vector<std::unique_ptr<QWidget>> forms;
    forms.push_back(std::move(palette));
    forms.push_back(std::move(note));
    forms.push_back(std::move(filled));
    forms.push_back(std::move(highlighter));
    forms.push_back(std::move(hollow));
    return forms;
}

}  // namespace viewer
