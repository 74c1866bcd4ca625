#pragma once

#include <QIcon>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QAbstractButton;
class QAction;
class QLineEdit;
class QMainWindow;
class QSystemTrayIcon;
class QToolBar;
class QWidget;
class TreeGridView;

// The three places of the collapsed strip and its three sizes after a search, numbered as the
// settings keep them ("CToTBDocking", "CToTBAutoSizing").
enum class TStripDock { Top = 1, Bottom = 2, Manual = 3 };
enum class TStripSizing { AutoSize = 1, Compact = 2, Full = 3 };

// The collapsed strip's geometry in window coordinates of the original frame: the toolbar's rows
// are 23 to 83 of the window, docked at the top the window sits 43 pixels above the screen and
// slides down to 20 above it.
namespace strip {
constexpr int kDockedTop = -43;
constexpr int kShownTop = -20;
constexpr int kBottomDockOffset = 83;
constexpr int kRegionTop = 23;
constexpr int kRegionBottom = 83;
constexpr int kMinWidth = 569;
constexpr int kMinHeight = 95;
constexpr int kExpandedMinHeight = 480;
constexpr int kCompactHeight = 480;
constexpr int kAutoSizeThreshold = 450;
constexpr int kRowMargin = 30;
constexpr std::int64_t kStayShownMs = 2000;
}  // namespace strip

// The rows of the window the strip shows, and where the docked strip sits hidden and shown. The
// defaults are the original frame's, whose caption took the window's first 23 rows; a window
// without a caption gives its own (`TWindowModes::Metrics`): the menu bar and the toolbar show,
// the menu bar only once the strip has slid down.
struct TStripMetrics {
    int RegionTop = strip::kRegionTop;
    int RegionBottom = strip::kRegionBottom;
    int HiddenTop = strip::kDockedTop;
    int ShownTop = strip::kShownTop;
};

// Where the collapsed window goes: the manual place's corner, else the top or bottom dock; it is
// as wide as the screen and keeps its height (at least the strip's).
QRect CollapsedStripRect(TStripDock Dock, const QRect& Window, const QRect& ManualStripBounds, const QRect& Screen,
                         const QRect& WorkArea, const TStripMetrics& Metrics = {});

// The window after a search. LastRowBottom is the screen y of the last row's bottom while the window
// spans the work area, given only when every row fits.
QRect SizedToResultsRect(TStripSizing Sizing, TStripDock Dock, const QRect& Screen, const QRect& WorkArea,
                         std::optional<int> LastRowBottom);

// The part of the window the strip shows: the toolbar up to 4 pixels past its last button.
QRect StripRegion(int LastButtonRight, const TStripMetrics& Metrics = {});

// The docked strip's slide, one timer tick at a time.
struct TStripSlide {
    int Top = strip::kDockedTop;
    bool SlidingUp = false;
    bool Running = false;
    std::int64_t HideTime = 0;  // ms; the strip may slide away after it
};
// Cursor in screen coordinates; ToolbarRight the last button's right edge on the screen.
TStripSlide StripSlideTick(TStripSlide Slide, std::int64_t Now, const QPoint& Cursor, int Left, int ToolbarRight,
                           bool MenuOpen, const TStripMetrics& Metrics = {});

// The toolbar's three forms, numbered as the settings keep them ("VTB").
enum class TToolbarMode { Hide = 0, Standard = 1, Compact = 2 };

// A toolbar button's picture: its index in the standard image list `TBIL` (24-pixel pictures on
// 32-pixel buttons) and in the compact `TBIL2` (16-pixel pictures on 20-pixel buttons).
struct TToolbarImage {
    const char* Button;
    int StandardIndex;
    int CompactIndex;
};
std::span<const TToolbarImage> ToolbarImages();

// Buttons no toolbar mode shows: their commands are in the results popup and the menus.
std::span<const char* const> ButtonsHiddenByToolbarModes();
// The three "Recently Published Documents" buttons of the portal commands.
std::span<const char* const> RecentlyPublishedButtons();

// What a toolbar mode shows, in the original frame's pixels.
struct TToolbarModeLayout {
    bool Shown = false;  // the toolbar with its keyword panel
    int ButtonSide = 0;
    int ImageSide = 0;   // the pictures of its image list
    bool RecentlyPublishedShown = false;
    int KeywordWidth = 0;
    bool KeywordButtonShown = false;  // right of the keyword box
    int ToolbarHeight = 0;
    // The compact panel shows only the keyword box and unfolds the MDT lookup under it while it
    // has the focus (TKeywordSearch); the standard one always shows the lookup.
    int KeywordPanelHeight = 0;
    bool PanelUnfolds = false;
    int LookupWidth = 240;  // under a shown keyword box; in the box's place it takes the box's width
};
TToolbarModeLayout ToolbarModeLayout(TToolbarMode Mode, bool PublishToPortal);

// An image list of a mode: the pictures of `ToolbarImages` at their indexes, drawn at the list's
// size from the desktop's icon theme, or the style's own pictures where the theme has none.
QList<QIcon> ToolbarImageList(TToolbarMode Mode);

// What the "&View" menu's modes act on; the window hands these over.
struct TWindowModeControls {
    QMainWindow* Window = nullptr;
    QToolBar* TB = nullptr;
    // The page scroller holding TB; each mode gives it its height.
    QWidget* PS = nullptr;
    QLineEdit* KeyWordSearchTxt = nullptr;
    QWidget* KeyWordSearchPanel = nullptr;
    QAbstractButton* KeywordSearchBtn = nullptr;
    QWidget* KeywordSearchMDTLUS = nullptr;
    // Made after the window's features: asked for when needed.
    std::function<QSystemTrayIcon*()> SysTrayIcon;
    TreeGridView* FTV = nullptr;
    QAction* ToolbarSmall = nullptr;
    QAction* ToolbarLarge = nullptr;
    QAction* ToolbarNone = nullptr;
    QAction* CollapseEnabled = nullptr;
    QAction* DockTop = nullptr;
    QAction* DockBottom = nullptr;
    QAction* DockManual = nullptr;
    QAction* AutoSize = nullptr;
    QAction* CompactSize = nullptr;
    QAction* FullSize = nullptr;
    // The window's own state, which its shut-down saves.
    QRect* ExpandedBounds = nullptr;
    Qt::WindowStates* ExpandedWindowState = nullptr;
    QRect* ManualStripBounds = nullptr;
    bool* StripSized = nullptr;
};

// The toolbar modes and "Collapse to Toolbar": the window shrinks to a strip of its toolbar, docked
// at the top or the bottom of the screen or placed by hand, grows to the results after each
// search, and the top-docked strip slides into sight under the mouse and away after it. The
// strip's place, region, stay-on-top and slide need X11; on Wayland it is a plain small window.
class TWindowModes : public QObject {
    Q_OBJECT

public:
    explicit TWindowModes(const TWindowModeControls& Controls);

    // The toolbar's image list of a shown mode: the standard `TBIL` or the compact `TBIL2`, each
    // made when its mode is first shown (a session shows one of them).
    const QList<QIcon>& ImageList(TToolbarMode Mode);
    // Rebuilds the saved-search buttons with the current mode's image list.
    std::function<void()> RebuildSavedSearchButtons;

    // The clock of the slide, in ms; tests give their own.
    std::function<std::int64_t()> Now;
    // A menu of the window is open: the strip stays.
    std::function<bool()> MenuOpen;
    // Raises a window and asks the window system to make it the active one; tests record the
    // request, as the window system answers it when it likes.
    std::function<void(QWidget&)> BringForward;

    TStripDock Dock() const;
    TStripSizing Sizing() const;
    bool Collapsed() const;
    const TStripSlide& Slide() const { return slide_; }
    // This window's strip: from the menu bar's top to the toolbar's bottom; hidden, the menu bar is
    // above the screen.
    TStripMetrics Metrics() const;

    TToolbarMode ToolbarMode() const;
    void MainMenuViewToolbarModeClick();
    // The preferences have shown or hidden the keyword box: the MDT lookup moves under it or into
    // its place.
    void KeywordBoxShownOrHidden();
    // ByClick: the check has just been toggled by the user; the login runs it without a click.
    void MainMenuViewCollapseToToolbarEnabledClick(bool ByClick);
    void MainMenuViewCollapseToToolbarDockClick();
    void MainMenuViewCollapseToToolbarSizingClick();
    void SizeToResults();
    void SetToolbarRegion();
    void FormMouseMove();
    void MenuTimerTimer();
    // Brings a check-in form that has just opened to the front, once, unless the audit log is the
    // window in front.
    void TimerTimer();

    QTimer MenuTimer;
    QTimer Timer;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ApplyToolbarImages(const QList<QIcon>& Images, TToolbarMode Mode);
    void ShowToolbarButtons(const TToolbarModeLayout& Layout);
    void SizeToolbarButtons(int Side);
    void SetToolbarHeight(const TToolbarModeLayout& Layout);
    void PlaceKeywordPanel(const TToolbarModeLayout& Layout);
    // The keyword box, or the MDT lookup in its place while the user hides the box.
    void FocusKeywordPanel();
    QAction* ToolbarButton(const char* Name) const;
    QAction* KeywordPanelAction() const;
    void Collapse();
    void Expand();
    void ShowAgain();
    void MoveAlertPopup();
    int ToolbarRight() const;
    std::optional<int> LastRowBottom() const;
    bool OnX11() const;

    TWindowModeControls c_;
    QList<QIcon> TBIL;
    QList<QIcon> TBIL2;
    TStripSlide slide_;
    // The dock the strip was placed by: the menu's group has changed the check when its item's
    // click arrives.
    TStripDock lastDock_ = TStripDock::Top;
    // The frame the window had before it became the strip: it gets it back, as the framework
    // learns it only once the window shows.
    QMargins expandedFrame_;
    // The check-in form already brought to the front: each form is brought forward once.
    QPointer<QWidget> checkInBroughtForward_;
};
