/*
 * Switches the main window between its toolbar modes, and between a normal window and a strip that
 * shows little more than its toolbar. Free functions work out layouts, rectangles and slide steps
 * from plain values; TWindowModes reads those values from the checked menu actions and the
 * widgets, and applies the results. Collapsing, expanding and re-docking share one path: hide,
 * change style and place, show again. The saved bounds and the StripSized flag are reached through
 * the controls, and a place must be saved before the window leaves it. Two timers run beside this,
 * one for the strip's slide and one for the check-in form.
 */
#include "WindowModes.h"

#include "ALFrm.h"
#include "MainReplies.h"
#include "NotificationFrm.h"
#include "PendingForms.h"

#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "TreeGridView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <iterator>

Q_LOGGING_CATEGORY(lcWindowModes, "stavlin.client.windowmodes")

namespace {

// The frame's bottom edge as the window framework counts it: one past the last row.
int bottomOf(const QRect& Rect)
{
    // Rect.bottom() would give one less: for y 0 and height 1040 it is 1039, while this gives
    // 1040.
    return Rect.y() + Rect.height();
}

// The two numbers are places in the picture lists of the two modes. They need not be dense: the
// second column runs from 1 to 8, the first has gaps up to 16.
constexpr TToolbarImage kToolbarImages[] = {
    {"GetRecsByMDTTBtn", 0, 7}, {"WorkTraysTBtn", 6, 1},  {"AlertsTBtn", 16, 2}, {"CommentsAssignedToMeTBtn", 14, 8},
    {"SourceDocsTBtn", 15, 3},  {"BackTBtn", 9, 4},       {"RefreshTBtn", 7, 5}, {"ForwardTBtn", 10, 6},
};

// The picture of each button above, in the same order: a name of the desktop's icon theme and the
// style's picture where the theme has none.
struct TToolbarPicture {
    const char* ThemeName;
    QStyle::StandardPixmap Fallback;
};
constexpr TToolbarPicture kToolbarPictures[] = {
    {"system-search", QStyle::SP_FileDialogContentsView},
    {"folder-documents", QStyle::SP_DirIcon},
    {"appointment-soon", QStyle::SP_MessageBoxInformation},
    {"mail-unread", QStyle::SP_FileDialogDetailedView},
    {"document-open", QStyle::SP_FileIcon},
    {"go-previous", QStyle::SP_ArrowBack},
    {"view-refresh", QStyle::SP_BrowserReload},
    {"go-next", QStyle::SP_ArrowForward},
};
// Catches a picture missing or left over, but not two entries in the wrong order: entry n here
// must belong to button n there.
static_assert(std::size(kToolbarPictures) == std::size(kToolbarImages));

// Hidden in the standard mode as well as in the compact one.
constexpr const char* kButtonsHiddenByModes[] = {"MDTRecsTBtn",           "CreateMDTRecTBtn",       "EMailAsAttachmentTBtn",
                                                 "EMailAsHyperlinkTBtn", "CheckOriginalDraftTBtn", "PDFTraysTBtn"};
constexpr const char* kRecentlyPublishedButtons[] = {"RecentlyPublishedDocumentsTBtn", "RecentlyPublishedDocuments2TBtn",
                                                     "RecentlyPublishedDocuments3TBtn"};

// The layout of the keyword panel that holds Widget in a row of its own.
QBoxLayout* RowOf(QBoxLayout& Column, QWidget& Widget)
{
    // Looks only at layouts placed directly in the column. An item that holds a widget has no
    // layout, so the cast gives null and it is passed over; null also comes back when no row holds
    // Widget.
    for (int index = 0; index < Column.count(); ++index) {
        auto* row = qobject_cast<QBoxLayout*>(Column.itemAt(index)->layout());
        if (row && row->indexOf(&Widget) >= 0)
            return row;
    }
    return nullptr;
}

// The toolbar's rows are all the bar's: the standard keyword panel needs its full height. Items
// stand 1 pixel apart, as the saved-search buttons are placed.
class TToolbarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
    {
        switch (Metric) {
        case PM_ToolBarItemMargin:
        case PM_ToolBarFrameWidth:
            return 0;
        case PM_ToolBarItemSpacing:
            return 1;
        default:
            return QProxyStyle::pixelMetric(Metric, Option, Widget);
        }
    }
};

}  // namespace

std::span<const TToolbarImage> ToolbarImages()
{
    return kToolbarImages;
}

std::span<const char* const> ButtonsHiddenByToolbarModes()
{
    return kButtonsHiddenByModes;
}

std::span<const char* const> RecentlyPublishedButtons()
{
    return kRecentlyPublishedButtons;
}

TToolbarModeLayout ToolbarModeLayout(TToolbarMode Mode, bool PublishToPortal)
{
    TToolbarModeLayout layout;
    // The sizes keep their defaults here, so callers must test Shown before they use them.
    if (Mode == TToolbarMode::Hide)
        return layout;
    const bool compact = Mode == TToolbarMode::Compact;
    layout.Shown = true;
    layout.ButtonSide = compact ? 20 : 32;
    layout.ImageSide = compact ? 16 : 24;
    layout.RecentlyPublishedShown = !compact && PublishToPortal;
    // The compact box is narrower because the search button stands beside it and takes the rest of
    // the lookup's width.
    layout.KeywordWidth = compact ? 218 : 240;
    layout.KeywordButtonShown = compact;
    layout.ToolbarHeight = compact ? 31 : 42;
    // The whole bar: under the box the lookup's drop-down needs 22 rows.
    layout.KeywordPanelHeight = compact ? 20 : 42;
    layout.PanelUnfolds = compact;
    return layout;
}

QList<QIcon> ToolbarImageList(TToolbarMode Mode)
{
    if (Mode == TToolbarMode::Hide)
        return {};
    const bool compact = Mode == TToolbarMode::Compact;
    // The portal argument does not matter here: the picture size depends on the mode alone.
    const int side = ToolbarModeLayout(Mode, false).ImageSide;
    qsizetype count = 0;
    for (const TToolbarImage& image : kToolbarImages)
        count = qMax(count, qsizetype(compact ? image.CompactIndex : image.StandardIndex) + 1);
    // Long enough for the highest index, so 16 needs 17 places. Places that no button uses keep a
    // null icon.
    QList<QIcon> images(count);
    for (std::size_t n = 0; n < std::size(kToolbarImages); ++n) {
        const TToolbarPicture& picture = kToolbarPictures[n];
        // The style's picture only where the theme has none: making one reads every size it has.
        const QString themeName = QString::fromLatin1(picture.ThemeName);
        const QIcon source = QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName)
                                                            : QApplication::style()->standardIcon(picture.Fallback);
        const int index = compact ? kToolbarImages[n].CompactIndex : kToolbarImages[n].StandardIndex;
        images[index] = QIcon(source.pixmap(side, side));
    }
    return images;
}

QRect CollapsedStripRect(TStripDock Dock, const QRect& Window, const QRect& ManualStripBounds, const QRect& Screen,
                         const QRect& WorkArea, const TStripMetrics& Metrics)
{
    // The strip is as wide as the screen but keeps the window's height, with a minimum: the mask
    // set later, not the rectangle, cuts it down to the toolbar.
    QRect place(Window.topLeft(), QSize(Screen.width(), qMax(Window.height(), strip::kMinHeight)));
    switch (Dock) {
    case TStripDock::Manual:
        place.moveTopLeft(ManualStripBounds.topLeft());
        break;
    case TStripDock::Top:
        // Puts the menu above the screen's edge. With a menu 25 rows high HiddenTop is -25, and
        // the toolbar under it starts at screen row 0.
        place.moveTopLeft({0, Metrics.HiddenTop});
        break;
    case TStripDock::Bottom:
        // Lines the toolbar's lower edge up with the work area's. With a work area ending at 1040
        // and a RegionBottom of 67 the window's top is at 973.
        place.moveTopLeft({0, bottomOf(WorkArea) - Metrics.RegionBottom});
        break;
    }
    return place;
}

QRect SizedToResultsRect(TStripSizing Sizing, TStripDock Dock, const QRect& Screen, const QRect& WorkArea,
                         std::optional<int> LastRowBottom)
{
    switch (Sizing) {
    case TStripSizing::Compact: {
        QRect compact(0, 0, strip::kMinWidth, strip::kCompactHeight);
        compact.moveCenter(WorkArea.center());
        return compact;
    }
    case TStripSizing::Full:
        return WorkArea;
    case TStripSizing::AutoSize:
        break;
    }
    QRect sized(0, 0, Screen.width(), WorkArea.height());
    // No value means that the rows fill the tree or more, so the full work height is used.
    if (!LastRowBottom)
        return sized;
    const int y = *LastRowBottom;
    // SizeToResults puts the window's top at 0 before it measures, so the last row's screen
    // position is also the height needed to show it.
    sized.setHeight(y >= strip::kAutoSizeThreshold ? y + strip::kRowMargin : strip::kCompactHeight);
    if (Dock == TStripDock::Bottom)
        sized.moveTop(bottomOf(WorkArea) - sized.height());
    return sized;
}

QRect StripRegion(int LastButtonRight, const TStripMetrics& Metrics)
{
    // QRect counts both corners as inside, hence the two -1. A last button ending at 300 and a
    // region from 0 to 42 give the corners (0, 0) and (303, 41), which is 304 by 42 pixels.
    return QRect(QPoint(0, Metrics.RegionTop), QPoint(LastButtonRight + 4 - 1, Metrics.RegionBottom - 1));
}

TStripSlide StripSlideTick(TStripSlide Slide, std::int64_t Now, const QPoint& Cursor, int Left, int ToolbarRight,
                           bool MenuOpen, const TStripMetrics& Metrics)
{
    // One pixel for each tick: from 0 to a HiddenTop of -25 takes 25 ticks, and the last one ends
    // the run. The cursor is not looked at on the way up; FormMouseMove turns the slide round by
    // clearing SlidingUp.
    if (Slide.SlidingUp) {
        --Slide.Top;
        if (Slide.Top <= Metrics.HiddenTop) {
            Slide.SlidingUp = false;
            Slide.Running = false;
        }
        return Slide;
    }
    if (Slide.Top < Metrics.ShownTop)
        ++Slide.Top;
    // The 4 pixels right of the last button match the margin in StripRegion. RegionBottom can be
    // compared with a screen position because the shown strip's top is at 0.
    const bool cursorAway =
        Cursor.x() <= Left || Cursor.x() > ToolbarRight + 4 || Cursor.y() >= Metrics.RegionBottom;
    // All three conditions must hold: the time has run out, no menu is open and the cursor has
    // left. An open menu reaches below the strip, so the cursor may be outside while the user
    // still works with it.
    if (Now > Slide.HideTime && !MenuOpen && cursorAway)
        Slide.SlidingUp = true;
    return Slide;
}

TWindowModes::TWindowModes(const TWindowModeControls& Controls)
    : Now([] { return QDateTime::currentMSecsSinceEpoch(); })
    , MenuOpen([] { return QApplication::activePopupWidget() != nullptr; })
    , BringForward([](QWidget& Window) {
        Window.raise();
        Window.activateWindow();
    })
    , c_(Controls)
{
    MenuTimer.setObjectName(QStringLiteral("MenuTimer"));
    // Not started here: FormMouseMove starts it, and it is stopped once the slide has ended.
    MenuTimer.setInterval(1);
    connect(&MenuTimer, &QTimer::timeout, this, &TWindowModes::MenuTimerTimer);
    Timer.setObjectName(QStringLiteral("Timer"));
    Timer.setInterval(100);
    connect(&Timer, &QTimer::timeout, this, &TWindowModes::TimerTimer);
    Timer.start();
    auto* toolbarStyle = new TToolbarStyle;
    // setStyle does not take ownership, so the toolbar is made the style's parent and deletes it.
    toolbarStyle->setParent(c_.TB);
    c_.TB->setStyle(toolbarStyle);
    c_.TB->installEventFilter(this);
    const auto connectAll = [this](std::initializer_list<QAction*> Items, void (TWindowModes::*Click)()) {
        for (QAction* item : Items)
            connect(item, &QAction::triggered, this, Click);
    };
    // QAction sends triggered for a user's click or trigger(), not for setChecked(). Code that
    // sets a check itself must also call the handler.
    connectAll({c_.ToolbarSmall, c_.ToolbarLarge, c_.ToolbarNone}, &TWindowModes::MainMenuViewToolbarModeClick);
    connectAll({c_.DockTop, c_.DockBottom, c_.DockManual}, &TWindowModes::MainMenuViewCollapseToToolbarDockClick);
    connectAll({c_.AutoSize, c_.CompactSize, c_.FullSize}, &TWindowModes::MainMenuViewCollapseToToolbarSizingClick);
    connect(c_.CollapseEnabled, &QAction::triggered, this, [this] { MainMenuViewCollapseToToolbarEnabledClick(true); });
    // A dock handler runs after the check has moved, so the dock in force before it has to be
    // remembered separately.
    lastDock_ = Dock();
}

TStripDock TWindowModes::Dock() const
{
    // With none of the three checked the answer is Top; in the same way Sizing falls back to
    // AutoSize and ToolbarMode to Standard.
    if (c_.DockBottom->isChecked())
        return TStripDock::Bottom;
    return c_.DockManual->isChecked() ? TStripDock::Manual : TStripDock::Top;
}

TStripSizing TWindowModes::Sizing() const
{
    if (c_.CompactSize->isChecked())
        return TStripSizing::Compact;
    return c_.FullSize->isChecked() ? TStripSizing::Full : TStripSizing::AutoSize;
}

bool TWindowModes::Collapsed() const
{
    return c_.CollapseEnabled->isChecked();
}

TStripMetrics TWindowModes::Metrics() const
{
    const QWidget* menu = c_.Window->menuWidget();
    // isVisibleTo also answers correctly while the window itself is hidden, as it is during a
    // collapse; isVisible would be false then, and the menu's height would be lost.
    const int menuBottom = menu && menu->isVisibleTo(c_.Window) ? menu->geometry().bottom() + 1 : 0;
    TStripMetrics metrics;
    metrics.RegionTop = 0;
    // The toolbar sits in its page scroller: its bottom is measured in the window.
    metrics.RegionBottom =
        c_.TB->isVisibleTo(c_.Window) ? c_.TB->mapTo(c_.Window, QPoint(0, c_.TB->height())).y() : menuBottom;
    metrics.HiddenTop = -menuBottom;
    metrics.ShownTop = 0;
    return metrics;
}

bool TWindowModes::OnX11() const
{
    // Only Wayland is told apart. Any other platform takes the branch that places, masks and
    // restyles the window.
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

TToolbarMode TWindowModes::ToolbarMode() const
{
    if (c_.ToolbarNone->isChecked())
        return TToolbarMode::Hide;
    return c_.ToolbarSmall->isChecked() ? TToolbarMode::Compact : TToolbarMode::Standard;
}

void TWindowModes::MainMenuViewToolbarModeClick()
{
    const TToolbarMode mode = ToolbarMode();
    const TToolbarModeLayout layout = ToolbarModeLayout(mode, CurrentProfile.PublishToPortal);
    // The keyword panel sits on the toolbar: hiding one hides both. A system-administration
    // session has no keyword search: its login hid the panel together with the "&View" menu.
    c_.TB->setVisible(layout.Shown);
    // A widget in a toolbar is shown and hidden through its action, since the toolbar's layout
    // goes by the action.
    if (QAction* panel = KeywordPanelAction())
        panel->setVisible(layout.Shown && !(CurrentProfile.LoggedIn && IsSystemAdministrationSession()));
    if (!layout.Shown) {
        c_.KeywordSearchBtn->hide();
        return;
    }
    c_.TB->setIconSize({layout.ImageSide, layout.ImageSide});
    // A button without a picture shows its caption instead.
    c_.TB->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ApplyToolbarImages(ImageList(mode), mode);
    ShowToolbarButtons(layout);
    // Must come after the pictures and before the sizing: SizeToolbarButtons walks the buttons
    // present at that moment, and makes one square only if it has an icon.
    if (RebuildSavedSearchButtons)
        RebuildSavedSearchButtons();
    SizeToolbarButtons(layout.ButtonSide);
    SetToolbarHeight(layout);
    PlaceKeywordPanel(layout);
}

void TWindowModes::KeywordBoxShownOrHidden()
{
    // Call this after the box's hidden flag has changed, because PlaceKeywordPanel reads the flag
    // to choose the lookup's place.
    const TToolbarModeLayout layout = ToolbarModeLayout(ToolbarMode(), CurrentProfile.PublishToPortal);
    if (layout.Shown)
        PlaceKeywordPanel(layout);
}

QAction* TWindowModes::KeywordPanelAction() const
{
    for (QAction* action : c_.TB->actions()) {
        if (c_.TB->widgetForAction(action) == c_.KeyWordSearchPanel)
            return action;
    }
    return nullptr;
}

QAction* TWindowModes::ToolbarButton(const char* Name) const
{
    for (QAction* action : c_.TB->actions()) {
        if (action->objectName() == QLatin1String(Name))
            return action;
    }
    return nullptr;
}

const QList<QIcon>& TWindowModes::ImageList(TToolbarMode Mode)
{
    QList<QIcon>& images = Mode == TToolbarMode::Compact ? TBIL2 : TBIL;
    // Each list is made at its first use and kept, so a later change of icon theme does not reach
    // it. Hide must not be passed: it would share the standard list.
    if (images.isEmpty())
        images = ToolbarImageList(Mode);
    return images;
}

// Buttons the window does not have (yet) are passed over.
void TWindowModes::ApplyToolbarImages(const QList<QIcon>& Images, TToolbarMode Mode)
{
    for (const TToolbarImage& image : kToolbarImages) {
        if (QAction* button = ToolbarButton(image.Button))
            button->setIcon(Images.value(Mode == TToolbarMode::Compact ? image.CompactIndex : image.StandardIndex));
    }
}

void TWindowModes::ShowToolbarButtons(const TToolbarModeLayout& Layout)
{
    for (const char* name : kButtonsHiddenByModes) {
        if (QAction* button = ToolbarButton(name))
            button->setVisible(false);
    }
    for (const char* name : kRecentlyPublishedButtons) {
        if (QAction* button = ToolbarButton(name))
            button->setVisible(Layout.RecentlyPublishedShown);
    }
    if (QAction* sourceDocs = ToolbarButton("SourceDocsTBtn"))
        sourceDocs->setVisible(true);
}

// The mode's square; a button that shows its caption or a menu arrow is as wide as it needs.
void TWindowModes::SizeToolbarButtons(int Side)
{
    for (QAction* action : c_.TB->actions()) {
        auto* button = qobject_cast<QToolButton*>(c_.TB->widgetForAction(action));
        // Separators and widgets such as the keyword panel are no tool buttons and keep their own
        // size.
        if (!button)
            continue;
        const bool square = !action->icon().isNull() && button->popupMode() != QToolButton::MenuButtonPopup;
        button->setMinimumSize(Side, Side);
        button->setMaximumSize(square ? Side : QWIDGETSIZE_MAX, Side);
    }
}

// The bar that holds the toolbar. The compact keyword panel, which unfolds its lookup while it has
// the focus, cannot reach out of the toolbar as a panel over the window could: it takes the bar
// with it.
void TWindowModes::SetToolbarHeight(const TToolbarModeLayout& Layout)
{
    c_.PS->setMinimumHeight(Layout.ToolbarHeight);
    // The standard bar is fixed at 42, while the compact one starts at 31 and may grow with the
    // unfolding panel.
    c_.PS->setMaximumHeight(Layout.PanelUnfolds ? QWIDGETSIZE_MAX : Layout.ToolbarHeight);
}

// The box, the button right of it in the compact mode, and the MDT lookup under the box, or in
// its place when the user hides the box.
void TWindowModes::PlaceKeywordPanel(const TToolbarModeLayout& Layout)
{
    QWidget& panel = *c_.KeyWordSearchPanel;
    QLineEdit& box = *c_.KeyWordSearchTxt;
    QWidget& lookup = *c_.KeywordSearchMDTLUS;
    // Under the box it takes the rows the panel has left: none while the compact panel is folded.
    box.setFixedWidth(Layout.KeywordWidth);
    c_.KeywordSearchBtn->setVisible(Layout.KeywordButtonShown);
    // Box and button together as wide as the lookup under them.
    if (Layout.KeywordButtonShown)
        c_.KeywordSearchBtn->setFixedSize(Layout.LookupWidth - Layout.KeywordWidth, box.height());
    panel.setFixedHeight(Layout.KeywordPanelHeight);
    // isHidden tells whether the box itself was hidden, whatever the state of the window around
    // it. isVisible would be false for a shown box in a hidden window.
    const bool boxShown = !box.isHidden();
    // In the box's place it is as high as it needs.
    lookup.setSizePolicy(lookup.sizePolicy().horizontalPolicy(), boxShown ? QSizePolicy::Ignored : QSizePolicy::Fixed);
    auto* column = qobject_cast<QBoxLayout*>(panel.layout());
    if (QBoxLayout* row = column ? RowOf(*column, box) : nullptr) {
        column->setAlignment(row, Qt::AlignTop);
        // The lookup may stand in either layout from an earlier call, so it is taken out of both;
        // removing it where it is not has no effect.
        column->removeWidget(&lookup);
        row->removeWidget(&lookup);
        if (boxShown)
            column->addWidget(&lookup, 1);
        else
            row->insertWidget(row->indexOf(&box) + 1, &lookup, 0, Qt::AlignTop);
    }
    lookup.setFixedWidth(boxShown ? Layout.LookupWidth : Layout.KeywordWidth);
    if (boxShown) {
        // Undoes both limits that setFixedHeight sets in the other branch; with one left, the
        // lookup could not follow the panel when it folds or unfolds.
        lookup.setMinimumHeight(0);
        lookup.setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        lookup.setFixedHeight(lookup.sizeHint().height());
    }
    FocusKeywordPanel();
}

void TWindowModes::FocusKeywordPanel()
{
    if (!c_.KeyWordSearchPanel->isVisibleTo(c_.Window))
        return;
    if (!c_.KeyWordSearchTxt->isHidden())
        c_.KeyWordSearchTxt->setFocus();
    else
        c_.KeywordSearchMDTLUS->setFocus();
}

void TWindowModes::MainMenuViewCollapseToToolbarEnabledClick(bool ByClick)
{
    QMainWindow& window = *c_.Window;
    // A tick during the switch would move the window back to the slide's old place.
    MenuTimer.stop();
    slide_.Running = false;
    slide_.SlidingUp = false;
    *c_.StripSized = false;
    // A click has toggled the check already: on now means it was off.
    if (ByClick && Collapsed()) {
        *c_.ExpandedBounds = FrameGeometry(window);
        *c_.ExpandedWindowState = window.windowState();
    }
    // ShowAgain brings the icon back with the window's current title. The getter may be unset, and
    // it may return null.
    if (QSystemTrayIcon* tray = c_.SysTrayIcon ? c_.SysTrayIcon() : nullptr)
        tray->hide();
    window.hide();
    // A maximised or full-screen window would not take the strip's bounds. A click's expanded
    // state has been saved above, before it is cleared.
    window.setWindowState(Qt::WindowNoState);
    if (Collapsed())
        Collapse();
    else
        Expand();
    // Only now, because Expand still needs the dock that was in force before.
    lastDock_ = Dock();
    ShowAgain();
    MoveAlertPopup();
}

void TWindowModes::Collapse()
{
    QMainWindow& window = *c_.Window;
    // Read before the style changes: the frame of the window's new style is known only once it shows.
    const QRect before = FrameGeometry(window);
    // A strip that is collapsed again for a new dock or size has no frame left; reading it then
    // would overwrite the margins Expand needs.
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint))
        expandedFrame_ = FrameMargins(window);
    if (OnX11()) {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    } else {
        qCInfo(lcWindowModes) << "Collapsed to a plain small window: Wayland lets no window place itself, stay on top"
                                 " or show only part of itself";
    }
    window.setMinimumSize(strip::kMinWidth, strip::kMinHeight);
    const QScreen* screen = window.screen();
    const QRect place = CollapsedStripRect(Dock(), before, *c_.ManualStripBounds, screen->geometry(),
                                           screen->availableGeometry(), Metrics());
    if (OnX11()) {
        SetFrameGeometry(&window, place);
        SetToolbarRegion();
        // The slide goes on from where the strip now stands, so its first tick does not jump.
        slide_.Top = place.top();
    } else {
        // Only the size can be set here; place, mask and slide are left out.
        window.resize(place.width(), strip::kMinHeight);
    }
}

void TWindowModes::Expand()
{
    QMainWindow& window = *c_.Window;
    // Tests the remembered dock, not the checked one: only a strip placed by hand has a place
    // worth going back to.
    if (lastDock_ == TStripDock::Manual)
        *c_.ManualStripBounds = FrameGeometry(window);
    // Before the style changes: the new style's hidden window takes no mask change to its screen
    // window.
    window.clearMask();
    window.setWindowFlags(Qt::Window);
    window.setMinimumSize(strip::kMinWidth, strip::kExpandedMinHeight);
    // The old margins are passed in because the restored frame cannot be measured before the
    // window shows.
    SetFrameGeometry(&window, *c_.ExpandedBounds, expandedFrame_);
    // Set after the bounds, so that a maximised window still has its normal size to return to.
    window.setWindowState(*c_.ExpandedWindowState);
}

void TWindowModes::ShowAgain()
{
    c_.Window->show();
    FocusKeywordPanel();
    QSystemTrayIcon* tray = c_.SysTrayIcon ? c_.SysTrayIcon() : nullptr;
    if (tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        tray->setToolTip(c_.Window->windowTitle().left(63));
        tray->show();
    }
}

// The alert pop-up keeps clear of the strip, and goes back to the screen's bottom after it.
void TWindowModes::MoveAlertPopup()
{
    if (!NotificationFrm || !NotificationFrm->isVisible())
        return;
    QRect popup = FrameGeometry(*NotificationFrm);
    const QRect main = FrameGeometry(*c_.Window);
    if (!Collapsed())
        popup.moveBottom(c_.Window->screen()->availableGeometry().bottom());
    else if (popup.intersects(main))
        popup.moveBottom(main.top() - 1);
    SetFrameGeometry(NotificationFrm, popup);
}

void TWindowModes::MainMenuViewCollapseToToolbarDockClick()
{
    // Saves the hand-set place before the strip leaves it. Without this, a later return to Manual
    // would use an older place.
    if (Collapsed() && lastDock_ == TStripDock::Manual)
        *c_.ManualStripBounds = FrameGeometry(*c_.Window);
    lastDock_ = Dock();
    // False, because the window is a strip already: a true here would store the strip's bounds as
    // the expanded ones.
    if (Collapsed())
        MainMenuViewCollapseToToolbarEnabledClick(false);
}

// An expanded window keeps its place: only the strip changes size.
void TWindowModes::MainMenuViewCollapseToToolbarSizingClick()
{
    // A strip already opened to its results is measured again for the new sizing; one still folded
    // goes through the collapse path.
    if (*c_.StripSized)
        SizeToResults();
    else if (Collapsed())
        MainMenuViewCollapseToToolbarEnabledClick(false);
}

void TWindowModes::SizeToResults()
{
    if (!Collapsed())
        return;
    QMainWindow& window = *c_.Window;
    // Keeps the steps between, such as the full-height window used for measuring, from being
    // painted.
    window.setUpdatesEnabled(false);
    // Only at the first sizing: after that the window stands at its results size, no longer where
    // the user put it.
    if (Dock() == TStripDock::Manual && !*c_.StripSized)
        *c_.ManualStripBounds = FrameGeometry(window);
    if (OnX11()) {
        // The mask would go on hiding the results below the toolbar.
        window.clearMask();
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // Shown again at once: the change of style hid it, and its rows are measured shown.
        window.show();
    }
    // Lifts the minimum set by Collapse or by an earlier call here, which would keep the window
    // from getting smaller.
    window.setMinimumSize(0, 0);
    const QScreen* screen = window.screen();
    const QRect screenRect = screen->geometry();
    const QRect work = screen->availableGeometry();
    std::optional<int> lastRow;
    if (Sizing() == TStripSizing::AutoSize) {
        // Rows are measured at the full work height, so that as many as possible are laid out
        // before the height is chosen.
        SetFrameGeometry(&window, QRect(0, 0, screenRect.width(), work.height()));
        lastRow = LastRowBottom();
    }
    SetFrameGeometry(&window, SizedToResultsRect(Sizing(), Dock(), screenRect, work, lastRow));
    window.setMinimumSize(window.size());
    *c_.StripSized = true;
    // A tick still due would move the opened window as if it were the sliding strip.
    MenuTimer.stop();
    window.show();
    window.setUpdatesEnabled(true);
}

// The screen y of the last row's bottom, when all rows fit into the tree.
std::optional<int> TWindowModes::LastRowBottom() const
{
    TreeGridView& tree = *c_.FTV;
    if (QLayout* layout = c_.Window->layout())
        layout->activate();
    // The tree takes its new height only once the waiting layout requests are delivered; before
    // that the viewport still has the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // sizeHintForRow gives -1 without a model or rows, and the minimum of 1 keeps the division
    // below valid.
    const int rowHeight = qMax(1, tree.sizeHintForRow(0));
    const int capacity = tree.viewport()->height() / rowHeight;
    QModelIndex row = tree.model() ? tree.model()->index(0, 0) : QModelIndex();
    // An empty tree counts as ending at its viewport's top, so the window keeps what lies above
    // the rows.
    if (!row.isValid())
        return tree.viewport()->mapToGlobal(QPoint(0, 0)).y();
    QModelIndex last;
    int rows = 0;
    // Stops one row past the capacity, so a long tree is not walked to its end.
    for (; row.isValid() && rows <= capacity; row = tree.indexBelow(row), ++rows)
        last = row;
    // An exact fit counts as too many. A viewport of 600 with rows of 20 has a capacity of 30: 29
    // rows give a position, 30 give none.
    if (rows >= capacity)
        return std::nullopt;
    return tree.viewport()->mapToGlobal(tree.visualRect(last).bottomLeft()).y() + 1;
}

int TWindowModes::ToolbarRight() const
{
    // Measured in the window's coordinates; it stays 0 when no button is shown.
    int right = 0;
    for (QAction* action : c_.TB->actions()) {
        QWidget* button = c_.TB->widgetForAction(action);
        // Asked while the window is hidden for its new style too.
        if (button && button->isVisibleTo(c_.Window))
            right = qMax(right, button->mapTo(c_.Window, QPoint(button->width(), 0)).x());
    }
    return right;
}

void TWindowModes::SetToolbarRegion()
{
    if (!OnX11())
        return;
    c_.Window->setMask(QRegion(StripRegion(ToolbarRight(), Metrics())));
}

void TWindowModes::FormMouseMove()
{
    // A strip opened to its results does not slide, so any slide still running ends here.
    if (*c_.StripSized) {
        slide_.SlidingUp = false;
        MenuTimer.stop();
        return;
    }
    if (!Collapsed() || Dock() != TStripDock::Top || !OnX11())
        return;
    // Each mouse move puts the hiding off again, and clearing SlidingUp brings back a strip that
    // was on its way up.
    slide_.HideTime = Now() + strip::kStayShownMs;
    slide_.SlidingUp = false;
    slide_.Top = FrameGeometry(*c_.Window).top();
    slide_.Running = true;
    MenuTimer.start();
}

void TWindowModes::MenuTimerTimer()
{
    QMainWindow& window = *c_.Window;
    QRect frame = FrameGeometry(window);
    // The slide compares with the cursor's screen position, so the toolbar's right edge is shifted
    // by the window's left.
    slide_ = StripSlideTick(slide_, Now(), QCursor::pos(), frame.left(), frame.left() + ToolbarRight(), MenuOpen(),
                            Metrics());
    frame.moveTop(slide_.Top);
    SetFrameGeometry(&window, frame);
    // Checked after the move, so the last step is still applied.
    if (!slide_.Running)
        MenuTimer.stop();
}

// A press on the toolbar of a strip placed by hand moves the whole window, as a caption would.
bool TWindowModes::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == c_.TB && Event->type() == QEvent::MouseButtonPress && Collapsed() && Dock() == TStripDock::Manual
        && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && c_.Window->windowHandle()) {
        // The window system carries out the move, which also works on Wayland, where a window
        // cannot place itself. The filter watches the toolbar alone, so a press on one of its
        // buttons still reaches that button.
        c_.Window->windowHandle()->startSystemMove();
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}

void TWindowModes::TimerTimer()
{
    QWidget* form = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("CheckInFrm") && window->isVisible())
            form = window;
    }
    // Each form is brought forward once, so the user can put another window over it without a
    // fight every 100 ms.
    if (!form || form == checkInBroughtForward_)
        return;
    QWidget* front = QApplication::activeWindow();
    // A form that is already in front, or one behind ALFrm, is not recorded, so a later tick can
    // still bring it forward.
    if (front == form || (ALFrm && front == ALFrm))
        return;
    checkInBroughtForward_ = form;
    BringForward(*form);
}
