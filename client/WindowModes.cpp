#include "WindowModes.h"

#include "ALFrm.h"
#include "NotificationFrm.h"
#include "PendingForms.h"

#include "SVTKWPlacement.h"
#include "TreeGridView.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QWindow>

Q_LOGGING_CATEGORY(lcWindowModes, "stavlin.client.windowmodes")

namespace {

// The frame's bottom edge as the window framework counts it: one past the last row.
int bottomOf(const QRect& Rect)
{
    return Rect.y() + Rect.height();
}

}  // namespace

QRect CollapsedStripRect(TStripDock Dock, const QRect& Window, const QRect& ManualStripBounds, const QRect& Screen,
                         const QRect& WorkArea, const TStripMetrics& Metrics)
{
    QRect place(Window.topLeft(), QSize(Screen.width(), qMax(Window.height(), strip::kMinHeight)));
    switch (Dock) {
    case TStripDock::Manual:
        place.moveTopLeft(ManualStripBounds.topLeft());
        break;
    case TStripDock::Top:
        place.moveTopLeft({0, Metrics.HiddenTop});
        break;
    case TStripDock::Bottom:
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
    if (!LastRowBottom)
        return sized;
    const int y = *LastRowBottom;
    sized.setHeight(y >= strip::kAutoSizeThreshold ? y + strip::kRowMargin : strip::kCompactHeight);
    if (Dock == TStripDock::Bottom)
        sized.moveTop(bottomOf(WorkArea) - sized.height());
    return sized;
}

QRect StripRegion(int LastButtonRight, const TStripMetrics& Metrics)
{
    return QRect(QPoint(0, Metrics.RegionTop), QPoint(LastButtonRight + 4 - 1, Metrics.RegionBottom - 1));
}

TStripSlide StripSlideTick(TStripSlide Slide, std::int64_t Now, const QPoint& Cursor, int Left, int ToolbarRight,
                           bool MenuOpen, const TStripMetrics& Metrics)
{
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
    const bool cursorAway =
        Cursor.x() <= Left || Cursor.x() > ToolbarRight + 4 || Cursor.y() >= Metrics.RegionBottom;
    if (Now > Slide.HideTime && !MenuOpen && cursorAway)
        Slide.SlidingUp = true;
    return Slide;
}

TWindowModes::TWindowModes(const TWindowModeControls& Controls)
    : Now([] { return QDateTime::currentMSecsSinceEpoch(); })
    , MenuOpen([] { return QApplication::activePopupWidget() != nullptr; })
    , c_(Controls)
{
    MenuTimer.setObjectName(QStringLiteral("MenuTimer"));
    MenuTimer.setInterval(1);
    connect(&MenuTimer, &QTimer::timeout, this, &TWindowModes::MenuTimerTimer);
    Timer.setObjectName(QStringLiteral("Timer"));
    Timer.setInterval(100);
    connect(&Timer, &QTimer::timeout, this, &TWindowModes::TimerTimer);
    Timer.start();
    c_.TB->installEventFilter(this);
    const auto connectAll = [this](std::initializer_list<QAction*> Items, void (TWindowModes::*Click)()) {
        for (QAction* item : Items)
            connect(item, &QAction::triggered, this, Click);
    };
    connectAll({c_.ToolbarSmall, c_.ToolbarLarge, c_.ToolbarNone}, &TWindowModes::MainMenuViewToolbarModeClick);
    connectAll({c_.DockTop, c_.DockBottom, c_.DockManual}, &TWindowModes::MainMenuViewCollapseToToolbarDockClick);
    connectAll({c_.AutoSize, c_.CompactSize, c_.FullSize}, &TWindowModes::MainMenuViewCollapseToToolbarSizingClick);
    connect(c_.CollapseEnabled, &QAction::triggered, this, [this] { MainMenuViewCollapseToToolbarEnabledClick(true); });
    lastDock_ = Dock();
}

TStripDock TWindowModes::Dock() const
{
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
    const int menuBottom = menu && menu->isVisibleTo(c_.Window) ? menu->geometry().bottom() + 1 : 0;
    TStripMetrics metrics;
    metrics.RegionTop = 0;
    metrics.RegionBottom = c_.TB->isVisibleTo(c_.Window) ? c_.TB->geometry().bottom() + 1 : menuBottom;
    metrics.HiddenTop = -menuBottom;
    metrics.ShownTop = 0;
    return metrics;
}

bool TWindowModes::OnX11() const
{
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

void TWindowModes::MainMenuViewToolbarModeClick()
{
    const bool hidden = c_.ToolbarNone->isChecked();
    // The keyword box sits on the toolbar: hiding one hides both.
    c_.TB->setVisible(!hidden);
    if (hidden)
        return;
    const bool compact = c_.ToolbarSmall->isChecked();
    const int side = compact ? 20 : 32;
    c_.TB->setIconSize({side, side});
    c_.TB->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    c_.KeyWordSearchTxt->setFixedWidth(compact ? 218 : 240);
    if (c_.KeyWordSearchTxt->isVisibleTo(c_.Window))
        c_.KeyWordSearchTxt->setFocus();
}

void TWindowModes::MainMenuViewCollapseToToolbarEnabledClick(bool ByClick)
{
    QMainWindow& window = *c_.Window;
    MenuTimer.stop();
    slide_.Running = false;
    slide_.SlidingUp = false;
    *c_.StripSized = false;
    // A click has toggled the check already: on now means it was off.
    if (ByClick && Collapsed()) {
        *c_.ExpandedBounds = window.frameGeometry();
        *c_.ExpandedWindowState = window.windowState();
    }
    if (QSystemTrayIcon* tray = c_.SysTrayIcon ? c_.SysTrayIcon() : nullptr)
        tray->hide();
    window.hide();
    window.setWindowState(Qt::WindowNoState);
    if (Collapsed())
        Collapse();
    else
        Expand();
    lastDock_ = Dock();
    ShowAgain();
    MoveAlertPopup();
}

void TWindowModes::Collapse()
{
    QMainWindow& window = *c_.Window;
    if (OnX11()) {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    } else {
        qCInfo(lcWindowModes) << "Collapsed to a plain small window: Wayland lets no window place itself, stay on top"
                                 " or show only part of itself";
    }
    window.setMinimumSize(strip::kMinWidth, strip::kMinHeight);
    const QScreen* screen = window.screen();
    const QRect place = CollapsedStripRect(Dock(), window.frameGeometry(), *c_.ManualStripBounds,
                                           screen->geometry(), screen->availableGeometry(), Metrics());
    if (OnX11()) {
        SetFrameGeometry(&window, place);
        SetToolbarRegion();
        slide_.Top = place.top();
    } else {
        window.resize(place.width(), strip::kMinHeight);
    }
}

void TWindowModes::Expand()
{
    QMainWindow& window = *c_.Window;
    if (lastDock_ == TStripDock::Manual)
        *c_.ManualStripBounds = window.frameGeometry();
    // Before the style changes: the new style's hidden window takes no mask change to its screen
    // window.
    window.clearMask();
    window.setWindowFlags(Qt::Window);
    window.setMinimumSize(strip::kMinWidth, strip::kExpandedMinHeight);
    SetFrameGeometry(&window, *c_.ExpandedBounds);
    window.setWindowState(*c_.ExpandedWindowState);
}

void TWindowModes::ShowAgain()
{
    c_.Window->show();
    if (c_.KeyWordSearchTxt->isVisibleTo(c_.Window))
        c_.KeyWordSearchTxt->setFocus();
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
    QRect popup = NotificationFrm->frameGeometry();
    const QRect main = c_.Window->frameGeometry();
    if (!Collapsed())
        popup.moveBottom(c_.Window->screen()->availableGeometry().bottom());
    else if (popup.intersects(main))
        popup.moveBottom(main.top() - 1);
    NotificationFrm->move(popup.topLeft());
}

void TWindowModes::MainMenuViewCollapseToToolbarDockClick()
{
    if (Collapsed() && lastDock_ == TStripDock::Manual)
        *c_.ManualStripBounds = c_.Window->frameGeometry();
    lastDock_ = Dock();
    if (Collapsed())
        MainMenuViewCollapseToToolbarEnabledClick(false);
}

// An expanded window keeps its place: only the strip changes size.
void TWindowModes::MainMenuViewCollapseToToolbarSizingClick()
{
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
    window.setUpdatesEnabled(false);
    if (Dock() == TStripDock::Manual && !*c_.StripSized)
        *c_.ManualStripBounds = window.frameGeometry();
    if (OnX11()) {
        window.clearMask();
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // Shown again before it is placed, so the frame it is placed by is its own.
        window.show();
    }
    window.setMinimumSize(0, 0);
    const QScreen* screen = window.screen();
    const QRect screenRect = screen->geometry();
    const QRect work = screen->availableGeometry();
    std::optional<int> lastRow;
    if (Sizing() == TStripSizing::AutoSize) {
        SetFrameGeometry(&window, QRect(0, 0, screenRect.width(), work.height()));
        lastRow = LastRowBottom();
    }
    SetFrameGeometry(&window, SizedToResultsRect(Sizing(), Dock(), screenRect, work, lastRow));
    window.setMinimumSize(window.size());
    *c_.StripSized = true;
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int rowHeight = qMax(1, tree.sizeHintForRow(0));
    const int capacity = tree.viewport()->height() / rowHeight;
    QModelIndex row = tree.model() ? tree.model()->index(0, 0) : QModelIndex();
    if (!row.isValid())
        return tree.viewport()->mapToGlobal(QPoint(0, 0)).y();
    QModelIndex last;
    int rows = 0;
    for (; row.isValid() && rows <= capacity; row = tree.indexBelow(row), ++rows)
        last = row;
    if (rows >= capacity)
        return std::nullopt;
    return tree.viewport()->mapToGlobal(tree.visualRect(last).bottomLeft()).y() + 1;
}

int TWindowModes::ToolbarRight() const
{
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
    if (*c_.StripSized) {
        slide_.SlidingUp = false;
        MenuTimer.stop();
        return;
    }
    if (!Collapsed() || Dock() != TStripDock::Top || !OnX11())
        return;
    slide_.HideTime = Now() + strip::kStayShownMs;
    slide_.SlidingUp = false;
    slide_.Top = c_.Window->frameGeometry().top();
    slide_.Running = true;
    MenuTimer.start();
}

void TWindowModes::MenuTimerTimer()
{
    QMainWindow& window = *c_.Window;
    slide_ = StripSlideTick(slide_, Now(), QCursor::pos(), window.frameGeometry().left(),
                            window.frameGeometry().left() + ToolbarRight(), MenuOpen(), Metrics());
    window.move(window.frameGeometry().left(), slide_.Top);
    if (!slide_.Running)
        MenuTimer.stop();
}

// A press on the toolbar of a strip placed by hand moves the whole window, as a caption would.
bool TWindowModes::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == c_.TB && Event->type() == QEvent::MouseButtonPress && Collapsed() && Dock() == TStripDock::Manual
        && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && c_.Window->windowHandle()) {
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
    if (!form || form == checkInBroughtForward_)
        return;
    QWidget* front = QApplication::activeWindow();
    if (front == form || (ALFrm && front == ALFrm))
        return;
    checkInBroughtForward_ = form;
    form->raise();
    form->activateWindow();
}
