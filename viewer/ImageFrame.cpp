/*
 * Shows a document one page at a time in a scroll box, with tool bars and menus for paging,
 * zooming, rotating, resampling, printing, saving and annotating. LoadSelectedPage reads the page
 * chosen in PageCB into Page_, ShowPage turns and resamples a copy of it for the image control,
 * and LayoutImage gives that control its size. Page_ stays in the page's own geometry, so burned
 * annotations can go back into a TIFF however the page is shown. Buttons, menu entries and combo
 * boxes mirror the same state, so a change made through one has to be carried to the others.
 */
#include "ImageFrame.h"

#include "Ann.h"
#include "AnnotationDrawing.h"
#include "Dialogs.h"
#include "Print.h"
#include "ViewerNumbers.h"
#include "DecodedImage.h"
#include "SVDropDownCombo.h"
#include "SVSpinButton.h"
#include "SVTKWFiles.h"
#include "Save.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace viewer {
namespace {

// Rotations in hundredths of a degree, clockwise when positive: ShowPage and BitmapToPage divide
// by 100.0, so -9000 turns the page by -90 degrees.
constexpr int kRotateLeft = -9000;
constexpr int kRotateNone = 0;
constexpr int kRotateRight = 9000;
constexpr int kRotateDown = 18000;

const QString kRubberbandHint =
    QStringLiteral("Rubberband Zoom (Toggle Between Rubberband Zoom and Annotation Modes)");
const QString kAnnotationHint = QStringLiteral("Annotation (Toggle Between Rubberband Zoom and Annotation Modes)");

// Entry 0, the bare "DPI", stands for the page's own resolution, and ShowPage resamples only for
// an index above 0. The other entries must keep their three-letter ending, which ShowPage cuts off
// to get the number.
QStringList resolutionEntries()
{
    QStringList entries{QStringLiteral("DPI")};
    for (int dpi : {10, 25, 50, 72, 75, 96, 100})
        entries.append(QStringLiteral("%1DPI").arg(dpi));
    for (int dpi = 125; dpi <= 600; dpi += 25)
        entries.append(QStringLiteral("%1DPI").arg(dpi));
    return entries;
}

QString NotAnInteger(const QString& Text)
{
    return QStringLiteral("\"%1\" is not a valid integer").arg(Text);
}

}  // namespace

// The list must stay in rising order, because ZoomArrowClick searches it for the nearest
// neighbour. It holds 21 values, with 100 at index 4. ZoomCB and the zoom submenu are both filled
// from it, so one index means the same zoom in both.
const QList<int>& ZoomPresets()
{
    static const QList<int> presets = [] {
        QList<int> zooms{10, 25, 50, 75};
        for (int zoom = 100; zoom <= 500; zoom += 25)
            zooms.append(zoom);
        return zooms;
    }();
    return presets;
}

// The order of the build matters: BuildPopupMenu connects its rotation entries to buttons that
// BuildToolBar makes, and the context menu is opened on the image control.
TImageFrameFrm::TImageFrameFrm(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("ImageFrameFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolBar();
    layout->addWidget(ToolBar1);
    layout->addWidget(ToolBar2);

    SBox = new QScrollArea(this);
    SBox->setObjectName(QStringLiteral("SBox"));
    SBox->setBackgroundRole(QPalette::Dark);
    QPalette black = SBox->palette();
    black.setColor(QPalette::Dark, Qt::black);
    black.setColor(QPalette::Window, Qt::black);
    SBox->setPalette(black);
    SBox->setAlignment(Qt::AlignCenter);
    SBox->viewport()->installEventFilter(this);
    Image = new TImageControl(SBox);
    Image->OnRubberBand = [this](const QRectF& Rect) { BandZoom(Rect); };
    // The scroll area is not told to resize its widget, so the control keeps the size that
    // LayoutImage and BandZoom give it.
    SBox->setWidget(Image);
    layout->addWidget(SBox, 1);
    BuildPopupMenu();
    Image->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Position) { PopupMenu->popup(Image->mapToGlobal(Position)); });

    // Everything stays disabled and hidden until OpenDocument has opened a document.
    ToolBar1->setEnabled(false);
    ToolBar2->setEnabled(false);
    Image->setEnabled(false);
    hide();
}

QToolButton* TImageFrameFrm::AddButton(const QString& Name, const QString& Caption, const QString& Hint, bool Checkable)
{
    auto* button = new QToolButton(this);
    button->setObjectName(Name);
    button->setText(Caption);
    button->setToolTip(Hint);
    button->setCheckable(Checkable);
    button->setAutoRaise(true);
    return button;
}

void TImageFrameFrm::BuildToolBar()
{
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* pages = new QHBoxLayout(ToolBar1);
    pages->setContentsMargins(2, 2, 2, 2);
    FirstPageBtn = AddButton(QStringLiteral("FirstPageBtn"), QStringLiteral("|<"), QStringLiteral("First Page"), false);
    PreviousPageBtn = AddButton(QStringLiteral("PreviousPageBtn"), QStringLiteral("<"), QStringLiteral("Previous Page"), false);
    PageCB = new QComboBox(this);
    PageCB->setObjectName(QStringLiteral("PageCB"));
    PageCB->setEditable(true);
    PageCB->setInsertPolicy(QComboBox::NoInsert);
    PageCB->setMinimumContentsLength(4);
    WatchComboKeys(*PageCB, *this);
    NextPageBtn = AddButton(QStringLiteral("NextPageBtn"), QStringLiteral(">"), QStringLiteral("Next Page"), false);
    LastPageBtn = AddButton(QStringLiteral("LastPageBtn"), QStringLiteral(">|"), QStringLiteral("Last Page"), false);
    connect(FirstPageBtn, &QToolButton::clicked, this, &TImageFrameFrm::FirstPageClick);
    connect(PreviousPageBtn, &QToolButton::clicked, this, &TImageFrameFrm::PreviousPageClick);
    connect(NextPageBtn, &QToolButton::clicked, this, &TImageFrameFrm::NextPageClick);
    connect(LastPageBtn, &QToolButton::clicked, this, &TImageFrameFrm::LastPageClick);
    connect(PageCB, &QComboBox::activated, this, &TImageFrameFrm::PageCBSelect);

    BestFitBtn = AddButton(QStringLiteral("BestFitBtn"), QStringLiteral("Best Fit"), QStringLiteral("Best Fit"), true);
    FitWidthBtn = AddButton(QStringLiteral("FitWidthBtn"), QStringLiteral("Fit Width"), QStringLiteral("Fit Width"), true);
    ZoomBtn = AddButton(QStringLiteral("ZoomBtn"), QStringLiteral("Zoom"), QStringLiteral("Zoom"), true);
    // Matches the image control's initial FitWidth paint mode; BuildPopupMenu ticks the same entry
    // in the menu.
    FitWidthBtn->setChecked(true);
    // The group is exclusive, so checking one mode button clears the other two. BandZoom has to
    // lift that for a moment to clear all three.
    ModeGroup = new QButtonGroup(this);
    ModeGroup->addButton(BestFitBtn);
    ModeGroup->addButton(FitWidthBtn);
    ModeGroup->addButton(ZoomBtn);
    connect(BestFitBtn, &QToolButton::clicked, this, [this] { SetDisplayMode(DisplayMode::BestFit); });
    connect(FitWidthBtn, &QToolButton::clicked, this, [this] { SetDisplayMode(DisplayMode::FitWidth); });
    connect(ZoomBtn, &QToolButton::clicked, this, [this] { SetDisplayMode(DisplayMode::Zoom); });

    ZoomCB = new QComboBox(this);
    ZoomCB->setObjectName(QStringLiteral("ZoomCB"));
    ZoomCB->setEditable(true);
    ZoomCB->setInsertPolicy(QComboBox::NoInsert);
    for (int zoom : ZoomPresets())
        ZoomCB->addItem(QStringLiteral("%1%").arg(zoom));
    ZoomCB->setCurrentIndex(ZoomMenuIndex);
    WatchComboKeys(*ZoomCB, *this);
    // The activated signal comes from a user's choice, not from setCurrentIndex, so code that sets
    // the index must apply the zoom itself, as ZoomArrowClick does.
    connect(ZoomCB, &QComboBox::activated, this, [this](int Index) { ApplyZoomText(ZoomCB->itemText(Index), false); });
    const TSVUpDownArrows zoomArrows = MakeUpDown(this, QStringLiteral("ZoomUD"));
    ZoomUD = zoomArrows.Control;
    // Two arrows as tall together as the zoom box beside them, so the bar keeps one row's height.
    const int arrowHeight = ZoomCB->sizeHint().height() / 2;
    // With a zoom box 24 pixels high, each arrow is 12 high and 24 wide.
    for (QToolButton* button : {zoomArrows.UpBtn, zoomArrows.DownBtn}) {
        button->setAutoRaise(true);
        button->setFixedSize(2 * arrowHeight, arrowHeight);
    }
    connect(zoomArrows.UpBtn, &QToolButton::clicked, this, [this] { ZoomArrowClick(true); });
    connect(zoomArrows.DownBtn, &QToolButton::clicked, this, [this] { ZoomArrowClick(false); });
    // The zoom box and its arrows work in Zoom mode only; SetDisplayMode switches them on and
    // BandZoom switches them off again.
    ZoomCB->setEnabled(false);
    ZoomUD->setEnabled(false);

    ToolBar2 = new QWidget(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    auto* views = new QHBoxLayout(ToolBar2);
    views->setContentsMargins(2, 0, 2, 2);
    DPICB = new QComboBox(this);
    DPICB->setObjectName(QStringLiteral("DPICB"));
    DPICB->addItems(resolutionEntries());
    connect(DPICB, &QComboBox::activated, this, &TImageFrameFrm::DPIChange);
    RotateLeftBtn = AddButton(QStringLiteral("RotateLeftBtn"), QStringLiteral("Rotate Left"), QStringLiteral("Rotate Left"), true);
    RotateNoneBtn = AddButton(QStringLiteral("RotateNoneBtn"), QStringLiteral("No Rotation"), QStringLiteral("No Rotation"), true);
    RotateRightBtn = AddButton(QStringLiteral("RotateRightBtn"), QStringLiteral("Rotate Right"), QStringLiteral("Rotate Right"), true);
    RotateDownBtn = AddButton(QStringLiteral("RotateDownBtn"), QStringLiteral("Rotate Down"), QStringLiteral("Rotate Down"), true);
    RotateNoneBtn->setChecked(true);
    RotateGroup = new QButtonGroup(this);
    // The init-capture copies target into the lambda, since C++17 does not let a lambda capture a
    // structured binding directly.
    for (auto [button, target] : {std::pair{RotateLeftBtn, kRotateLeft}, std::pair{RotateNoneBtn, kRotateNone},
                                  std::pair{RotateRightBtn, kRotateRight}, std::pair{RotateDownBtn, kRotateDown}}) {
        RotateGroup->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, target = target] { Rotate(target); });
    }
    PrintBtn = AddButton(QStringLiteral("PrintBtn"), QStringLiteral("Print"), QStringLiteral("Print"), false);
    SaveBtn = AddButton(QStringLiteral("SaveBtn"), QStringLiteral("Save"), QStringLiteral("Save"), false);
    connect(PrintBtn, &QToolButton::clicked, this, &TImageFrameFrm::PrintBtnClick);
    connect(SaveBtn, &QToolButton::clicked, this,
            [this] { SavePopupMenu->popup(SaveBtn->mapToGlobal(QPoint(0, SaveBtn->height()))); });
    RubberbandAnnotateBtn = AddButton(QStringLiteral("RubberbandAnnotateBtn"), QStringLiteral("Rubberband"),
                                      kRubberbandHint, false);
    connect(RubberbandAnnotateBtn, &QToolButton::clicked, this, &TImageFrameFrm::RubberbandAnnotateBtnClick);

    // Adding a widget to the bar's layout also makes it a child of that bar, so enabling or
    // disabling ToolBar1 or ToolBar2 reaches its buttons. The casts give the braced list a single
    // element type.
    for (QWidget* widget : {static_cast<QWidget*>(FirstPageBtn), static_cast<QWidget*>(PreviousPageBtn),
                            static_cast<QWidget*>(PageCB), static_cast<QWidget*>(NextPageBtn),
                            static_cast<QWidget*>(LastPageBtn), static_cast<QWidget*>(BestFitBtn),
                            static_cast<QWidget*>(FitWidthBtn), static_cast<QWidget*>(ZoomBtn),
                            static_cast<QWidget*>(ZoomCB), ZoomUD})
        pages->addWidget(widget);
    pages->addStretch(1);
    // The mode button ends the second bar: the frame's minimum width is that of its widest bar, so
    // however narrow the window is made, the button that leaves annotation mode stays in view.
    for (QWidget* widget : {static_cast<QWidget*>(DPICB), static_cast<QWidget*>(RotateLeftBtn),
                            static_cast<QWidget*>(RotateNoneBtn), static_cast<QWidget*>(RotateRightBtn),
                            static_cast<QWidget*>(RotateDownBtn), static_cast<QWidget*>(PrintBtn),
                            static_cast<QWidget*>(SaveBtn), static_cast<QWidget*>(RubberbandAnnotateBtn)})
        views->addWidget(widget);
    views->addStretch(1);
}

void TImageFrameFrm::BuildPopupMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    const auto add = [this](QMenu* Menu, const QString& Name, const QString& Caption, bool Checkable) {
        QAction* action = Menu->addAction(Caption);
        action->setObjectName(Name);
        action->setCheckable(Checkable);
        return action;
    };
    PopupMenuFirstPage = add(PopupMenu, QStringLiteral("PopupMenuFirstPage"), QStringLiteral("&First Page"), false);
    PopupMenuPreviousPage = add(PopupMenu, QStringLiteral("PopupMenuPreviousPage"), QStringLiteral("&Previous Page"), false);
    PopupMenuNextPage = add(PopupMenu, QStringLiteral("PopupMenuNextPage"), QStringLiteral("&Next Page"), false);
    PopupMenuLastPage = add(PopupMenu, QStringLiteral("PopupMenuLastPage"), QStringLiteral("&Last Page"), false);
    connect(PopupMenuFirstPage, &QAction::triggered, this, &TImageFrameFrm::FirstPageClick);
    connect(PopupMenuPreviousPage, &QAction::triggered, this, &TImageFrameFrm::PreviousPageClick);
    connect(PopupMenuNextPage, &QAction::triggered, this, &TImageFrameFrm::NextPageClick);
    connect(PopupMenuLastPage, &QAction::triggered, this, &TImageFrameFrm::LastPageClick);
    PopupMenu->addSeparator();
    PopupMenuBestFit = add(PopupMenu, QStringLiteral("PopupMenuBestFit"), QStringLiteral("&Best Fit"), true);
    PopupMenuFitWidth = add(PopupMenu, QStringLiteral("PopupMenuFitWidth"), QStringLiteral("Fit &Width"), true);
    PopupMenuFitWidth->setChecked(true);
    connect(PopupMenuBestFit, &QAction::triggered, this, [this] { SetDisplayMode(DisplayMode::BestFit); });
    connect(PopupMenuFitWidth, &QAction::triggered, this, [this] { SetDisplayMode(DisplayMode::FitWidth); });
    QMenu* zoom = PopupMenu->addMenu(QStringLiteral("&Zoom"));
    zoom->setObjectName(QStringLiteral("PopupMenuZoom"));
    // The submenu position is the preset's index, which ZoomMenuClick passes on and CheckZoomEntry
    // uses to find the entry in PopupMenuZooms.
    for (int index = 0; index < ZoomPresets().size(); ++index) {
        QAction* entry = add(zoom, QStringLiteral("PopupMenuZoom%1").arg(index),
                             QStringLiteral("%1%").arg(ZoomPresets().at(index)), true);
        connect(entry, &QAction::triggered, this, [this, index] { ZoomMenuClick(index); });
        PopupMenuZooms.append(entry);
    }
    PopupMenuZooms.at(ZoomMenuIndex)->setChecked(true);
    PopupMenu->addSeparator();
    PopupMenuRotateLeft = add(PopupMenu, QStringLiteral("PopupMenuRotateLeft"), QStringLiteral("Rotate L&eft"), true);
    PopupMenuNoRotation = add(PopupMenu, QStringLiteral("PopupMenuNoRotation"), QStringLiteral("N&o Rotation"), true);
    PopupMenuRotateRight = add(PopupMenu, QStringLiteral("PopupMenuRotateRight"), QStringLiteral("Rotate &Right"), true);
    PopupMenuRotateDown = add(PopupMenu, QStringLiteral("PopupMenuRotateDown"), QStringLiteral("Rotate &Down"), true);
    PopupMenuNoRotation->setChecked(true);
    auto* rotations = new QActionGroup(this);
    // A menu entry clicks its tool button instead of calling Rotate, so both routes run the same
    // handler. Clicking a button that is already checked still emits clicked.
    for (auto [entry, button] : {std::pair{PopupMenuRotateLeft, RotateLeftBtn}, std::pair{PopupMenuNoRotation, RotateNoneBtn},
                                 std::pair{PopupMenuRotateRight, RotateRightBtn},
                                 std::pair{PopupMenuRotateDown, RotateDownBtn}}) {
        rotations->addAction(entry);
        connect(entry, &QAction::triggered, button, &QToolButton::click);
    }

    SavePopupMenu = new QMenu(this);
    SavePopupMenu->setObjectName(QStringLiteral("SavePopupMenu"));
    CheckInMenuItem = add(SavePopupMenu, QStringLiteral("SavePopupMenuCheckIn"), QStringLiteral("&Check-In..."), false);
    CheckInMenuItem->setVisible(false);
    SavePopupMenu->addSeparator();
    connect(add(SavePopupMenu, QStringLiteral("SavePopupMenuSavePage"), QStringLiteral("Save Current &Page"), false),
            &QAction::triggered, this, &TImageFrameFrm::SavePopupMenuSaveCurrentPageClick);
    connect(add(SavePopupMenu, QStringLiteral("SavePopupMenuSaveDocument"), QStringLiteral("Save Entire &Document As..."),
                false),
            &QAction::triggered, this, &TImageFrameFrm::SavePopupMenuSaveEntireDocumentAsClick);

    AnnotatePopupMenu = new QMenu(this);
    AnnotatePopupMenu->setObjectName(QStringLiteral("AnnotatePopupMenu"));
    QAction* properties = add(AnnotatePopupMenu, QStringLiteral("AnnotatePopupMenuProperties"), QStringLiteral("P&roperties"), false);
    connect(properties, &QAction::triggered, this, [this] {
        if (Palette)
            Palette->show();
    });
    RubberbandAnnotateBtn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RubberbandAnnotateBtn, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
        // The menu is offered in annotation mode only, the mode in which the palette is on show.
        if (AnnotationMode_)
            AnnotatePopupMenu->popup(RubberbandAnnotateBtn->mapToGlobal(Position));
    });
}

TImageFrameFrm::~TImageFrameFrm() = default;

// Takes the tool windows from the caller and rebuilds the annotation drawing around the palette
// found among them. The old drawing is dropped before Palette is cleared, as it was built on the
// former palette. Without a TAnnFrm in the list both stay empty, which is why other methods test
// them before use.
void TImageFrameFrm::SetToolForms(const QList<QWidget*>& Forms)
{
    ToolForms_.clear();
    for (QWidget* form : Forms)
        ToolForms_.append(form);
    Drawing_.reset();
    Palette = nullptr;
    for (QWidget* form : Forms) {
        if (auto* palette = qobject_cast<TAnnFrm*>(form)) {
            Palette = palette;
            palette->ResetTools();
            Drawing_ = std::make_unique<TAnnotationDrawing>(*this, *palette);
        }
    }
}

void TImageFrameFrm::ResetResolution()
{
    DPICB->setCurrentIndex(0);
}

// One-based for messages and the user, and 0 while there are no pages. Calls that want an index
// subtract 1, as WriteBackPage does.
int TImageFrameFrm::CurrentPage() const
{
    return PageCount() > 0 ? PageCB->currentIndex() + 1 : 0;
}

void TImageFrameFrm::Fail(const QString& Text)
{
    platform::Dialogs::tell(platform::DialogIcon::Critical, Text, this);
}

void TImageFrameFrm::OpenDocument(const QString& Path)
{
    // Runs while DocumentPath and Page_ still belong to the document being left.
    BurnOpenMemo();
    DocumentPath = Path;
    QString error;
    if (!Document.Open(Path, TIFF, error)) {
        Fail(QStringLiteral("'%1' could not be opened.  %2").arg(Path, error));
        return;
    }
    PageCB->clear();
    for (int page = 1; page <= Document.PageCount(); ++page)
        PageCB->addItem(QString::number(page));
    PageCB->setProperty("Tag", Document.PageCount());
    PageCB->setCurrentIndex(0);
    // The document's depth sets the flag at first; 16 bits per pixel or more counts as colour. It
    // must be set before LoadSelectedPage, which reads it to decide whether the page is converted
    // to RGB32.
    ColourFlag_ = Document.BitsPerPixel() >= 16;
    LoadSelectedPage();
    ToolBar1->setEnabled(true);
    ToolBar2->setEnabled(true);
    Image->setEnabled(true);
    show();
}

void TImageFrameFrm::FirstPageClick()
{
    GoToPage(0);
}

void TImageFrameFrm::PreviousPageClick()
{
    GoToPage(PageCB->currentIndex() - 1);
}

void TImageFrameFrm::NextPageClick()
{
    GoToPage(PageCB->currentIndex() + 1);
}

void TImageFrameFrm::LastPageClick()
{
    GoToPage(PageCB->count() - 1);
}

// Leaves the current page for the one at a zero-based index. An index outside the list is ignored,
// so the previous and next handlers can pass the neighbour without checking: on the first page,
// previous asks for -1 and nothing happens.
void TImageFrameFrm::GoToPage(int Index)
{
    if (Index < 0 || Index >= PageCB->count())
        return;
    // The open memo belongs to this page: burned before the page is written back.
    BurnOpenMemo();
    // The write must come before the index changes, since WriteBackPage takes the page number from
    // PageCB. If it fails, the move is called off and the annotated page stays in memory.
    if (PageAnnotated_ && TIFF && !WriteBackPage())
        return;
    // Setting the index does not emit activated, so the page has to be loaded by the next call.
    PageCB->setCurrentIndex(Index);
    LoadSelectedPage();
}

// The page goes back in its own geometry, so neither the chosen rotation nor a reduced resolution
// ever reaches the document.
bool TImageFrameFrm::WriteBackPage()
{
    QString error;
    if (!ReplaceTiffPage(DocumentPath, CurrentPage() - 1, Page_.Image, Page_.XResolution, Page_.YResolution, error)) {
        Fail(QStringLiteral("The annotated page %1 could not be saved into '%2'.  %3")
                 .arg(QString::number(CurrentPage()), DocumentPath, error));
        return false;
    }
    // Cleared only after a successful write, so a failed one is tried again at the next move.
    PageAnnotated_ = false;
    return true;
}

// The combo box has already moved to the chosen entry when activated arrives, so LoadSelectedPage
// finds the new index there.
void TImageFrameFrm::PageCBSelect(int Index)
{
    if (WholeNumber(PageCB->itemText(Index)))
        LoadSelectedPage();
}

// Handles Return in the page box. The text is one-based and checked against 1 to PageCount()
// before it becomes an index: "3" selects index 2. A refused entry gives a message and leaves the
// shown page as it is.
bool TImageFrameFrm::PageCBEnter()
{
    const QString text = PageCB->currentText();
    const std::optional<int> number = WholeNumber(text);
    if (!number) {
        Fail(NotAnInteger(text));
        return false;
    }
    if (*number < 1 || *number > PageCount()) {
        Fail(QStringLiteral("Please specify an integer between 1 and %1.").arg(PageCount()));
        return false;
    }
    PageCB->setCurrentIndex(*number - 1);
    LoadSelectedPage();
    return true;
}

// Reads the page at PageCB's index into Page_ and shows it. Callers set the index first. It
// discards what Page_ held, so anything burned into the former page must be written out before
// this call.
void TImageFrameFrm::LoadSelectedPage()
{
    BurnOpenMemo();
    PageCB->setToolTip(QStringLiteral("%1 / %2").arg(CurrentPage()).arg(PageCount()));
    QString error;
    TPage page;
    if (!Document.LoadPage(PageCB->currentIndex(), page, error)) {
        Fail(QStringLiteral("Page %1 of '%2' could not be read.  %3").arg(QString::number(CurrentPage()), DocumentPath, error));
        // An unreadable page leaves an empty one in its place, so the former page is not shown
        // under the new number. ShowPage and LayoutImage accept the null image.
        page = {};
    }
    Page_ = std::move(page);
    // A new page is untouched, whatever the one before had.
    PageAnnotated_ = false;
    // With a resolution chosen, the flag follows each page. Otherwise the flag in force is applied
    // to the page: a 1-bit page in a colour document becomes RGB32, while Page_.BitsPerPixel still
    // says 1.
    if (DPICB->currentIndex() > 0)
        ColourFlag_ = Page_.BitsPerPixel >= 16;
    else if (ColourFlag_)
        Page_.Image = Page_.Image.convertToFormat(QImage::Format_RGB32);
    ShowPage();
    UpdateNavigation();
}

void TImageFrameFrm::UpdateNavigation()
{
    // On a single page both tests are false and all paging buttons and menu entries are off.
    const bool notFirst = PageCB->currentIndex() > 0;
    const bool notLast = PageCB->currentIndex() < PageCB->count() - 1;
    FirstPageBtn->setEnabled(notFirst);
    PreviousPageBtn->setEnabled(notFirst);
    PopupMenuFirstPage->setEnabled(notFirst);
    PopupMenuPreviousPage->setEnabled(notFirst);
    NextPageBtn->setEnabled(notLast);
    LastPageBtn->setEnabled(notLast);
    PopupMenuNextPage->setEnabled(notLast);
    PopupMenuLastPage->setEnabled(notLast);
}

// Annotated must be the whole page in its own geometry, neither turned nor resampled, because
// ShowPage applies the rotation and the resolution to it again. The flag set here is what makes
// GoToPage write the page back.
void TImageFrameFrm::BurnIntoPage(const QImage& Annotated)
{
    Page_.Image = Annotated;
    PageAnnotated_ = true;
    ShowPage();
}

// Makes the shown bitmap from the page: turned by the chosen rotation, then resampled to the
// chosen resolution with the page's measures as turned.
void TImageFrameFrm::ShowPage()
{
    // Works on a copy, and QImage shares its pixels until one side changes them, so Page_ keeps
    // the unturned image at no cost.
    QImage bitmap = Page_.Image;
    double xResolution = Page_.XResolution;
    double yResolution = Page_.YResolution;
    if (!bitmap.isNull() && Rotation_ != kRotateNone) {
        bitmap = bitmap.transformed(QTransform().rotate(Rotation_ / 100.0));
        // A quarter turn exchanges the axes: a page of 204 x 98 DPI measures 98 x 204 once turned.
        // A half turn leaves them where they were.
        if (Rotation_ != kRotateDown)
            std::swap(xResolution, yResolution);
    }
    if (!bitmap.isNull() && DPICB->currentIndex() > 0) {
        // Each axis is scaled by its own resolution, which also evens out pixels that are not
        // square. A page of 1728 x 1100 pixels at 204 x 98 DPI shown at 100 DPI becomes 847 x
        // 1122. The lower bound of 1 keeps a tiny page from vanishing.
        const double dpi = DPICB->currentText().chopped(3).toDouble();
        const QSize size(std::max(1, RoundEven(bitmap.width() * dpi / xResolution)),
                         std::max(1, RoundEven(bitmap.height() * dpi / yResolution)));
        // The product is taken in 64 bits, because two int sides such as 50000 x 50000 overflow
        // 32. The size is checked before scaling, so the large image is never allocated.
        if (qint64(size.width()) * size.height() > kPagePixelLimit ||
            !DecodedImageFits(size.width(), size.height(), 32)) {
            Fail(QStringLiteral("At %1 page %2 would be %3 x %4 pixels, more than a page may have (%5 megapixels "
                                "and %6 MB); it is shown at its own resolution.")
                     .arg(DPICB->currentText())
                     .arg(CurrentPage())
                     .arg(size.width())
                     .arg(size.height())
                     .arg(kPagePixelLimit >> 20)
                     .arg(kMaxDecodedImageBytes >> 20));
            // Entry 0 switches resampling off, so the nested call skips this block and the
            // recursion ends after one step. Returning afterwards keeps the oversized attempt from
            // replacing the bitmap it has just shown.
            DPICB->setCurrentIndex(0);
            ShowPage();
            return;
        }
        SetScreenCursor(Qt::WaitCursor);
        bitmap = bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        SetScreenCursor(Qt::ArrowCursor);
        xResolution = dpi;
        yResolution = dpi;
    }
    // Kept beside the shown bitmap for DisplayedPage, so printing and saving get the measures that
    // belong to the turned and resampled image.
    BitmapXResolution = xResolution;
    BitmapYResolution = yResolution;
    Image->SetBitmap(bitmap);
    LayoutImage();
}

// The page as it is on screen, rotation and resampling included, while the depth is that of the
// page as it was read. WriteBackPage uses Page_ instead, which has neither change.
TPage TImageFrameFrm::DisplayedPage() const
{
    return {Image->Bitmap(), BitmapXResolution, BitmapYResolution, Page_.BitsPerPixel};
}

namespace {

// The tool form of that class among those the main window handed over.
template <class T>
T* ToolForm(const QList<QPointer<QWidget>>& Forms)
{
    // The pointers are QPointers, so a form deleted in the meantime reads as null; qobject_cast
    // returns null for it and the search goes on.
    for (const QPointer<QWidget>& form : Forms) {
        if (auto* found = qobject_cast<T*>(form.data()))
            return found;
    }
    return nullptr;
}

}  // namespace

void TImageFrameFrm::SavePopupMenuSaveCurrentPageClick()
{
    OpenSaveOptions(false);
}

void TImageFrameFrm::SavePopupMenuSaveEntireDocumentAsClick()
{
    OpenSaveOptions(true);
}

void TImageFrameFrm::OpenSaveOptions(bool EntireDocument)
{
    TSaveFrm* form = ToolForm<TSaveFrm>(ToolForms_);
    if (!form || PageCount() == 0)
        return;
    // A memo still being typed belongs to the page that is saved.
    BurnOpenMemo();
    // The arguments are read after the memo is burned in, so PageAnnotated_ and the displayed page
    // already include it.
    form->Execute(EntireDocument ? TSaveFrm::TSaveMode::EntireDocument : TSaveFrm::TSaveMode::CurrentPage,
                  {DocumentPath, DocumentFileName, TIFF, PageAnnotated_, CurrentPage() - 1, PageCount(), DisplayedPage()});
}

void TImageFrameFrm::PrintBtnClick()
{
    if (TPrintFrm* form = ToolForm<TPrintFrm>(ToolForms_); form && PageCount() > 0)
        form->Execute(DisplayedPage());
}

// Sizes the image control for the mode in force. It must run after a change of bitmap, mode or
// zoom, and after a change of box size in the modes that depend on it.
void TImageFrameFrm::LayoutImage()
{
    const QImage& bitmap = Image->Bitmap();
    const QSize box = SBox->size();
    const QSize viewport = SBox->viewport()->size();
    // Returning here also keeps a bitmap width of 0 out of the divisions below.
    if (bitmap.isNull() || box.isEmpty()) {
        Image->resize(viewport);
        return;
    }
    // A band is tested first because BandZoom leaves Mode_ at the mode that was in force before
    // it.
    if (Banded || Mode_ == DisplayMode::BestFit) {
        Image->resize(viewport);
    } else if (Mode_ == DisplayMode::FitWidth) {
        // Room for a vertical scroll bar only when the page, across the box, is taller than it.
        const double tallAtBoxWidth = double(bitmap.height()) * (box.width() - 12) / bitmap.width();
        // For a box of 800 x 600 and a bitmap of 1700 x 2200, the page would be about 1020 high at
        // width 788. That is taller than 600, so the control is 780 wide and 1009 high. A page
        // that fits the height gets 796 instead.
        const int width = std::max(1, tallAtBoxWidth > box.height() ? box.width() - 20 : box.width() - 4);
        Image->resize(width, std::max(1, RoundEven(double(bitmap.height()) * width / bitmap.width())));
    } else {
        Image->resize(std::max(1, RoundEven(bitmap.width() * Zoom_ / 100.0)),
                      std::max(1, RoundEven(bitmap.height() * Zoom_ / 100.0)));
    }
    Image->update();
}

// Switches the mode and ends any band. The menu ticks are set for both entries because a checkable
// action flips its own tick when clicked, so choosing the current mode again would otherwise clear
// it.
void TImageFrameFrm::SetDisplayMode(DisplayMode Mode)
{
    Mode_ = Mode;
    Banded = false;
    (Mode == DisplayMode::BestFit ? BestFitBtn : Mode == DisplayMode::FitWidth ? FitWidthBtn : ZoomBtn)->setChecked(true);
    PopupMenuBestFit->setChecked(Mode == DisplayMode::BestFit);
    PopupMenuFitWidth->setChecked(Mode == DisplayMode::FitWidth);
    ZoomCB->setEnabled(Mode == DisplayMode::Zoom);
    ZoomUD->setEnabled(Mode == DisplayMode::Zoom);
    if (Mode == DisplayMode::Zoom) {
        // In Zoom mode the combo box text is the source of the zoom, and ApplyZoomText does the
        // paint mode and the layout as well.
        ApplyZoomText(ZoomCB->currentText(), false);
        return;
    }
    Image->SetMode(Mode == DisplayMode::BestFit ? TPaintMode::BestFit : TPaintMode::FitWidth);
    LayoutImage();
}

// A zoom of 0 or below would paint nothing, so only whole numbers above 0 are taken.
bool TImageFrameFrm::ApplyZoomText(const QString& Text, bool Typed)
{
    // The percent sign is optional: "125 %" and "125" both give 125.
    const QString number = QString(Text).remove(u'%').trimmed();
    const std::optional<int> zoom = WholeNumber(number);
    if (!zoom || *zoom < 0) {
        // Only text confirmed with Return gets a message; the other callers pass false and a
        // refused text leaves Zoom_ as it was.
        if (Typed)
            Fail(NotAnInteger(number));
        return false;
    }
    // A zoom outside the presets, such as 110, gives index -1 and leaves the submenu without a
    // tick.
    CheckZoomEntry(int(ZoomPresets().indexOf(*zoom)));
    Zoom_ = *zoom;
    Image->SetMode(TPaintMode::Zoom);
    LayoutImage();
    // Written last, because CheckZoomEntry may have put a preset's text in the box, and a typed
    // "110" should read "110%".
    ZoomCB->setEditText(QStringLiteral("%1%").arg(*zoom));
    return true;
}

// Moves the tick from the former preset to the new one. An index of -1 means no preset: the combo
// box keeps its index and the next call has nothing to untick. Unticking comes first so that
// choosing the same entry twice leaves it ticked.
void TImageFrameFrm::CheckZoomEntry(int Index)
{
    if (ZoomMenuIndex >= 0)
        PopupMenuZooms.at(ZoomMenuIndex)->setChecked(false);
    if (Index >= 0) {
        PopupMenuZooms.at(Index)->setChecked(true);
        ZoomCB->setCurrentIndex(Index);
    }
    ZoomMenuIndex = Index;
}

void TImageFrameFrm::ZoomMenuClick(int Index)
{
    // Must come before SetDisplayMode, which reads the zoom from the combo box text that this call
    // sets.
    CheckZoomEntry(Index);
    SetDisplayMode(DisplayMode::Zoom);
}

// Steps to the nearest preset above or below Zoom_, which need not be a preset itself: from 110,
// up gives 125 and down gives 100. Going up, the first larger value ends the search; going down,
// the last smaller one wins. Past either end next stays -1 and nothing changes.
void TImageFrameFrm::ZoomArrowClick(bool Up)
{
    const QList<int>& presets = ZoomPresets();
    int next = -1;
    for (int index = 0; index < presets.size(); ++index) {
        if (Up && presets.at(index) > Zoom_) {
            next = index;
            break;
        }
        if (!Up && presets.at(index) < Zoom_)
            next = index;
    }
    if (next < 0)
        return;
    ZoomCB->setCurrentIndex(next);
    ApplyZoomText(ZoomCB->itemText(next), false);
}

void TImageFrameFrm::Rotate(int Target)
{
    // The button and the menu ticks are set here as well, so the controls agree with Rotation_
    // whoever calls.
    QAbstractButton* button = Target == kRotateLeft    ? RotateLeftBtn
                              : Target == kRotateRight ? RotateRightBtn
                              : Target == kRotateDown  ? RotateDownBtn
                                                       : RotateNoneBtn;
    button->setChecked(true);
    PopupMenuRotateLeft->setChecked(Target == kRotateLeft);
    PopupMenuNoRotation->setChecked(Target == kRotateNone);
    PopupMenuRotateRight->setChecked(Target == kRotateRight);
    PopupMenuRotateDown->setChecked(Target == kRotateDown);
    Rotation_ = Target;
    ShowPage();
}

// A choice of resolution, and every page loaded while one is chosen, takes the colour flag from
// the page itself; otherwise the document's first page decides it.
void TImageFrameFrm::DPIChange()
{
    ColourFlag_ = Page_.BitsPerPixel >= 16;
    ShowPage();
}

// --- Annotation mode ---------------------------------------------------------------------------

void TImageFrameFrm::BurnOpenMemo()
{
    if (Drawing_)
        Drawing_->CommitAndFreeMemo();
}

void TImageFrameFrm::RubberbandAnnotateBtnClick()
{
    // The memo is burned in while annotation mode is still on, before the palette is hidden and
    // the rubber band takes the mouse again.
    if (AnnotationMode_)
        BurnOpenMemo();
    AnnotationMode_ = !AnnotationMode_;
    // The button is not checkable, so its text and hint are what tell the user which mode is on.
    RubberbandAnnotateBtn->setToolTip(AnnotationMode_ ? kAnnotationHint : kRubberbandHint);
    RubberbandAnnotateBtn->setText(AnnotationMode_ ? QStringLiteral("Annotate") : QStringLiteral("Rubberband"));
    Image->RubberBandOn = !AnnotationMode_;
    Image->setCursor(AnnotationMode_ ? Qt::ArrowCursor : Qt::CrossCursor);
    if (Palette)
        Palette->setVisible(AnnotationMode_);
}

// The tool windows stay on top of every window: they leave with the document window and the
// palette comes back with it while annotation mode lasts.
void TImageFrameFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    if (AnnotationMode_ && Palette)
        Palette->show();
}

void TImageFrameFrm::hideEvent(QHideEvent* Event)
{
    // Each form is tested because a QPointer turns null when its window has been destroyed.
    for (const QPointer<QWidget>& form : std::as_const(ToolForms_)) {
        if (form)
            form->hide();
    }
    QWidget::hideEvent(Event);
}

// Maps a point of the shown bitmap back to the unturned page by inverting the steps of ShowPage.
// With a page of 1700 x 2200 turned right and shown as 1100 x 850, the turned page is 2200 x 1700
// and the scale 0.5, so the bitmap's corner (0, 0) comes from the page's bottom left, (0, 2200).
// Without a page or a bitmap it is the identity.
QTransform TImageFrameFrm::BitmapToPage() const
{
    if (Page_.Image.isNull() || Image->Bitmap().isNull())
        return {};
    // trueMatrix adds the shift that brings the turned image back to the origin, as
    // QImage::transformed does; a bare rotation would send the page to negative coordinates.
    const QTransform turn =
        QImage::trueMatrix(QTransform().rotate(Rotation_ / 100.0), Page_.Image.width(), Page_.Image.height());
    const QRectF turned = turn.mapRect(QRectF(Page_.Image.rect()));
    // The scale is taken from the real bitmap size and not from the resolutions, so the rounding
    // in ShowPage is accounted for.
    const QTransform resample = QTransform::fromScale(Image->Bitmap().width() / turned.width(),
                                                      Image->Bitmap().height() / turned.height());
    return (turn * resample).inverted();
}

// The page in memory is made a colour page rather than read again, so nothing burned into it is
// lost.
void TImageFrameFrm::RaiseColourDepth()
{
    Page_.Image = Page_.Image.convertToFormat(QImage::Format_RGB32);
    ColourFlag_ = true;
    ShowPage();
}

// Reads the page afresh, which drops whatever was burned into it in memory. Unlike
// LoadSelectedPage it keeps the present page when reading fails.
void TImageFrameFrm::ReloadPage()
{
    QString error;
    TPage page;
    if (!Document.LoadPage(PageCB->currentIndex(), page, error)) {
        Fail(QStringLiteral("Page %1 of '%2' could not be read.  %3").arg(QString::number(CurrentPage()), DocumentPath, error));
        return;
    }
    Page_ = std::move(page);
    PageAnnotated_ = false;
    ColourFlag_ = Page_.BitsPerPixel >= 16;
    ShowPage();
}

void TImageFrameFrm::BandZoom(const QRectF& Rect)
{
    Banded = true;
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
    // while all three are unchecked: a band belongs to none of the modes.
    ModeGroup->setExclusive(false);
    for (QAbstractButton* button : ModeGroup->buttons())
        button->setChecked(false);
    ModeGroup->setExclusive(true);
    PopupMenuBestFit->setChecked(false);
    PopupMenuFitWidth->setChecked(false);
    ZoomCB->setEnabled(false);
    ZoomUD->setEnabled(false);
    // The control takes the size of the viewport first, then shows the band's rectangle fitted
    // into it.
    Image->resize(SBox->viewport()->size());
    Image->ZoomToRect(Rect);
}

bool TImageFrameFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (IsComboKeyTarget(PageCB, Watched)) {
                PageCBEnter();
                // Returning true stops the key here, so the combo box does not act on Return as
                // well.
                return true;
            }
            if (IsComboKeyTarget(ZoomCB, Watched)) {
                ApplyZoomText(ZoomCB->currentText(), true);
                return true;
            }
        }
    }
    // The viewport can change size without the frame doing so, as when a scroll bar comes or goes.
    // Plain Zoom is left out because its size depends on the bitmap and Zoom_ alone.
    if (SBox && Watched == SBox->viewport() && Event->type() == QEvent::Resize && (Banded || Mode_ != DisplayMode::Zoom))
        LayoutImage();
    return QWidget::eventFilter(Watched, Event);
}

void TImageFrameFrm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // FitWidth measures the scroll box, best fit and a band its viewport, so these follow the
    // frame's size.
    if (Banded || Mode_ != DisplayMode::Zoom)
        LayoutImage();
}

}  // namespace viewer
