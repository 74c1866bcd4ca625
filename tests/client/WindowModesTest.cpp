// The toolbar modes and the collapse to a toolbar strip: the geometry as tables, the slide on a
// clock of the test's own, and the modes on a window of the test.

#include "WindowModes.h"

#include "MainFeatures.h"
#include "MainFrmFixture.h"
#include "PageScroller.h"
#include "PreferencesFrm.h"
#include "SessionReply.h"

#include "Activation.h"
#include "CaseName.h"
#include "TreeGridView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1920, 1080);
const QRect kWorkArea(0, 0, 1920, 1040);  // a panel of 40 at the bottom

// One row of the sizing table. An empty lastRowBottom stands for more rows than fit on the screen.
struct SizeCase {
    const char* name;
    TStripSizing sizing;
    TStripDock dock;
    std::optional<int> lastRowBottom;
    QRect expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const SizeCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

// The automatic height is the larger of 450 and the last row's bottom, plus 30: a bottom of 300
// gives 450 + 30 = 480, and 610 gives 640. Docked at the bottom, the top is 1040 - 480 = 560. The
// compact window is centred in the work area, not the screen: (1920 - 569) / 2 = 675 rounded down,
// and (1040 - 480) / 2 = 280.
const SizeCase kSizes[] = {
    {"FewRowsEndingAbove450Give480", TStripSizing::AutoSize, TStripDock::Top, 300, QRect(0, 0, 1920, 480)},
    {"RowsEndingAt450GiveThirtyMore", TStripSizing::AutoSize, TStripDock::Top, 450, QRect(0, 0, 1920, 480)},
    {"RowsEndingLowerGiveThirtyMore", TStripSizing::AutoSize, TStripDock::Top, 610, QRect(0, 0, 1920, 640)},
    {"DockedAtTheBottomEndsAtTheWorkArea", TStripSizing::AutoSize, TStripDock::Bottom, 300, QRect(0, 560, 1920, 480)},
    {"MoreRowsThanFitKeepTheWorkAreasHeight", TStripSizing::AutoSize, TStripDock::Bottom, std::nullopt,
     QRect(0, 0, 1920, 1040)},
    {"CompactIsCentred", TStripSizing::Compact, TStripDock::Top, 300, QRect(675, 280, 569, 480)},
    {"FullIsTheWorkArea", TStripSizing::Full, TStripDock::Manual, std::nullopt, kWorkArea},
};

class SizeToResultsTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeToResultsTest, SizesTheWindowToItsRows)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(SizedToResultsRect(c.sizing, c.dock, kScreen, kWorkArea, c.lastRowBottom), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeToResultsTest, testing::ValuesIn(kSizes), PrintedCaseName());

// The strip is as wide as the screen in all three docks, even where the manual rectangle is 900
// wide. The toolbar's rows run from 23 to 83 within the window, so docking at the bottom puts the
// top at 1040 - 83 = 957 and the last toolbar row ends at the work area's edge. Docked at the top
// it starts in the hidden position, -43.
TEST(CollapsedStripTest, DocksAtTheTopOrBottomOrWhereTheUserPutIt)
{
    const QRect window(300, 200, 800, 60);
    const QRect manual(120, 640, 900, 95);
    EXPECT_EQ(CollapsedStripRect(TStripDock::Top, window, manual, kScreen, kWorkArea), QRect(0, -43, 1920, 95));
    EXPECT_EQ(CollapsedStripRect(TStripDock::Bottom, window, manual, kScreen, kWorkArea), QRect(0, 957, 1920, 95));
    EXPECT_EQ(CollapsedStripRect(TStripDock::Manual, window, manual, kScreen, kWorkArea), QRect(120, 640, 1920, 95));
    EXPECT_EQ(StripRegion(500), QRect(0, 23, 504, 60)) << "the toolbar's rows, 4 pixels past its last button";
}

// Docked at the top, after a mouse move at 0 ms: the strip shows for 2 seconds and slides away
// once the mouse has left it, but not while a menu is open.
TEST(StripSlideTest, SlidesDownStaysTwoSecondsThenSlidesAwayWhenNoMenuIsOpen)
{
    // Both points lie at x 100, within the buttons. Only the height differs: 30 is on the strip
    // and 200 is below it.
    const QPoint over(100, 30);
    const QPoint below(100, 200);
    TStripSlide slide;
    slide.Running = true;
    // This is the state a mouse move at 0 ms leaves behind, with the hiding due 2000 ms later.
    slide.HideTime = 2000;
    std::int64_t now = 0;
    const auto ticks = [&](int Count, const QPoint& Cursor, bool MenuOpen) {
        // Each tick advances the clock by one millisecond, and the loop ends early once the slide
        // stops running. A count is therefore an upper bound, as with the last 100 ticks.
        for (int n = 0; n < Count && slide.Running; ++n)
            slide = StripSlideTick(slide, now++, Cursor, 0, 800, MenuOpen);
    };

    ticks(40, over, false);
    EXPECT_EQ(slide.Top, -20);
    // Ten ticks from 1990 use the times 1990 to 1999, the last ones before the hide time. The next
    // batch starts at 2000, so from there on only the open menu holds the strip.
    now = 1990;
    ticks(10, below, false);
    EXPECT_FALSE(slide.SlidingUp) << "2 seconds have not passed";
    ticks(50, below, true);
    EXPECT_EQ(slide.Top, -20) << "an open menu keeps the strip";
    // The buttons end at 800 and the tolerance is 4, so x 700 still counts as over the strip while
    // 805 is outside it, although both are at the strip's height.
    ticks(1, QPoint(700, 30), false);
    EXPECT_FALSE(slide.SlidingUp) << "the mouse is still over the buttons";
    ticks(1, QPoint(805, 30), false);
    EXPECT_TRUE(slide.SlidingUp) << "past the last button + 4";
    ticks(100, below, false);
    EXPECT_EQ(slide.Top, -43);
    EXPECT_FALSE(slide.Running);
}

// A window with the pieces the modes act on.
class WindowModesTest : public testing::Test {
protected:
    // Builds a small main window with the widgets and actions that TWindowModes handles, then
    // starts it in the large toolbar mode. The controls must be complete before the modes object
    // is constructed from them, and the mode click comes before the window is shown.
    void SetUp() override
    {
        window.setObjectName(QStringLiteral("MainFrm"));
        // The menu gives the menu bar a height, which the collapse tests compare with the hidden
        // top.
        window.menuBar()->addMenu(QStringLiteral("&View"));
        tb = window.addToolBar(QStringLiteral("Toolbar"));
        tb->addAction(QStringLiteral("Search Documents"));
        // The keyword panel as the window builds it: the box with its button, the lookup under them.
        panel = new QWidget;
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        keyword = new QLineEdit(panel);
        keyword->setFixedSize(240, 20);
        keywordBtn = new QToolButton(panel);
        lookup = new QComboBox(panel);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->addWidget(keyword);
        row->addWidget(keywordBtn);
        column->addLayout(row);
        column->addWidget(lookup);
        tb->addWidget(panel);
        tree = new TreeGridView;
        window.setCentralWidget(tree);
        // An action in a group is exclusive, since QActionGroup is exclusive by default, so
        // triggering one mode unchecks its neighbours. Without a group the action is a plain
        // toggle: triggering CollapseEnabled once collapses the window and triggering it again
        // restores it.
        const auto item = [this](QActionGroup* Group, bool Checked) {
            auto* action = new QAction(&window);
            action->setCheckable(true);
            action->setChecked(Checked);
            if (Group)
                Group->addAction(action);
            return action;
        };
        auto* toolbar = new QActionGroup(&window);
        auto* docks = new QActionGroup(&window);
        auto* sizes = new QActionGroup(&window);
        TWindowModeControls c;
        c.Window = &window;
        c.TB = tb;
        // The toolbar fills both roles here, TB and PS, as this window has no separate bar around
        // it.
        c.PS = tb;
        c.KeyWordSearchTxt = keyword;
        c.KeyWordSearchPanel = panel;
        c.KeywordSearchBtn = keywordBtn;
        c.KeywordSearchMDTLUS = lookup;
        c.FTV = tree;
        c.ToolbarSmall = item(toolbar, false);
        c.ToolbarLarge = item(toolbar, true);
        c.ToolbarNone = item(toolbar, false);
        c.CollapseEnabled = item(nullptr, false);
        c.DockTop = item(docks, true);
        c.DockBottom = item(docks, false);
        c.DockManual = item(docks, false);
        c.AutoSize = item(sizes, true);
        c.CompactSize = item(sizes, false);
        c.FullSize = item(sizes, false);
        // These four point into the fixture, so a test can read what the modes store there and
        // also set a value for them to use.
        c.ExpandedBounds = &expandedBounds;
        c.ExpandedWindowState = &expandedState;
        c.ManualStripBounds = &manualStrip;
        c.StripSized = &stripSized;
        controls = c;
        modes = std::make_unique<TWindowModes>(controls);
        // The modes read the time from the fixture's field, which stays 0 unless a test changes
        // it, so no result depends on the machine's speed.
        modes->Now = [this] { return now; };
        modes->MainMenuViewToolbarModeClick();  // as the window starts
        window.setGeometry(100, 120, 800, 600);
        window.show();
    }

    // The work area comes from the real screen, so expected places are computed from it and not
    // written as fixed numbers.
    QRect work() const { return window.screen()->availableGeometry(); }
    // Where the window system has the window, frame included: the place the user sees, which the
    // widget's own frame may not have caught up with yet.
    QRect onScreen() const { return window.windowHandle()->frameGeometry(); }
    // The window system's last report on the window has reached it, as it has by the user's next
    // click.
    bool reported() const
    {
        return QTest::qWaitFor([this] { return window.frameGeometry() == onScreen(); }, 5000);
    }

    QMainWindow window;
    QToolBar* tb = nullptr;
    QWidget* panel = nullptr;
    QLineEdit* keyword = nullptr;
    QToolButton* keywordBtn = nullptr;
    QComboBox* lookup = nullptr;
    TreeGridView* tree = nullptr;
    TWindowModeControls controls;
    QRect expandedBounds;
    Qt::WindowStates expandedState;
    QRect manualStrip;
    bool stripSized = false;
    std::int64_t now = 0;
    // Declared last and so destroyed first, while the window and the fields the controls point to
    // still exist.
    std::unique_ptr<TWindowModes> modes;
};

TEST_F(WindowModesTest, HideTakesTheToolbarAndItsKeywordBoxAway)
{
    controls.ToolbarNone->trigger();
    EXPECT_FALSE(tb->isVisible());
    EXPECT_FALSE(keyword->isVisible());

    EXPECT_FALSE(keywordBtn->isVisible());

    controls.ToolbarSmall->trigger();
    // Layout requests are posted events. Delivering them here brings the panel up to date before
    // its box is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(keyword->isVisible());
    // The small mode takes 22 pixels off the box's 240, and the large mode gives them back.
    EXPECT_EQ(keyword->width(), 218);
    EXPECT_EQ(tb->iconSize(), QSize(16, 16));
    controls.ToolbarLarge->trigger();
    EXPECT_EQ(keyword->width(), 240);
    EXPECT_EQ(tb->iconSize(), QSize(24, 24));
}

TEST_F(WindowModesTest, UncollapsingRestoresTheWindowBeforeTheCollapseNotTheSizedStrip)
{
    window.setGeometry(100, 120, 800, 600);
    // The frame is recorded, not the inner geometry, because onScreen() also measures with the
    // frame.
    const QRect before = window.frameGeometry();

    controls.CollapseEnabled->trigger();
    const TStripMetrics strip = modes->Metrics();
    EXPECT_EQ(strip.HiddenTop, -window.menuBar()->height()) << "the menu bar hidden above the screen";
    // QRect::bottom() is the last row inside the rectangle, so the edge below it is one more.
    EXPECT_EQ(strip.RegionBottom, tb->geometry().bottom() + 1);
    EXPECT_EQ(onScreen().topLeft(), QPoint(0, strip.HiddenTop));
    EXPECT_EQ(onScreen().width(), window.screen()->geometry().width());
    // The mask reaches 4 pixels past the panel's right edge, and QRect::right() names the last
    // column inside, hence + 3. A last button ending at 500, for example, gives a region 504 wide
    // whose right() is 503.
    EXPECT_EQ(window.mask().boundingRect().right(), panel->mapTo(&window, QPoint(panel->width(), 0)).x() + 3)
        << "only the toolbar shows, to 4 pixels past its last button";
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Sizing to the results moves the strip and drops its mask. The restore below must not mistake
    // this larger strip for the window's former place.
    modes->SizeToResults();
    EXPECT_TRUE(stripSized);
    EXPECT_EQ(onScreen().top(), 0);
    EXPECT_TRUE(window.mask().isEmpty()) << "the results show";
    // The window system reports moves later. Without this wait the widget could still hold an
    // outdated frame when the second toggle runs.
    ASSERT_TRUE(reported());

    controls.CollapseEnabled->trigger();
    EXPECT_EQ(onScreen(), before) << "the frame the window had, not the strip's";
    EXPECT_EQ(expandedState, Qt::WindowNoState);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_FALSE(stripSized);
}

TEST_F(WindowModesTest, UncollapsingMaximisesAWindowThatWasMaximised)
{
    // The maximised state is what has to survive here: collapsing clears it, and the second toggle
    // must bring it back in place of a plain rectangle.
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 20000));

    controls.CollapseEnabled->trigger();
    EXPECT_FALSE(window.isMaximized());
    controls.CollapseEnabled->trigger();
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(WindowModesTest, TheManualPlaceIsKeptAcrossDockChanges)
{
    // setChecked() does not emit triggered(), so the manual dock is selected in advance without
    // acting as a click on the menu item.
    controls.DockManual->setChecked(true);
    // The modes reach this field through ManualStripBounds, so the collapse picks up the place as
    // if it had been saved earlier.
    manualStrip = QRect(250, 300, 900, 95);
    controls.CollapseEnabled->trigger();
    EXPECT_EQ(onScreen().topLeft(), QPoint(250, 300));
    // The user drags the strip.
    window.windowHandle()->setFramePosition({260, 310});
    // The drag goes through the window system, so the dock may change only after the widget has
    // learned of its new position.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.geometry().topLeft() == QPoint(260, 310); }, 20000));

    controls.DockBottom->trigger();
    EXPECT_EQ(manualStrip.topLeft(), QPoint(260, 310)) << "leaving the manual place remembers it";
    // The toolbar's lowest row, not the window's lower edge, meets the end of the work area. With
    // a work area ending at 1040 and a region bottom of 83 the top would be 957.
    EXPECT_EQ(onScreen().top(), work().y() + work().height() - modes->Metrics().RegionBottom);
}

TEST_F(WindowModesTest, AMouseMoveOverTheTopStripSlidesItOnTheClock)
{
    controls.CollapseEnabled->trigger();
    modes->FormMouseMove();
    EXPECT_TRUE(modes->MenuTimer.isActive());
    // The clock stands at 0, so the hide time is 0 + 2000.
    EXPECT_EQ(modes->Slide().HideTime, 2000);
    // The ticks are called directly and the clock stands still, so the hide time is not reached
    // however many there are. The strip slides fully down and stays there.
    for (int n = 0; n < 100; ++n)
        modes->MenuTimerTimer();
    EXPECT_EQ(onScreen().top(), 0) << "the menu bar has slid into sight";

    // With results showing, a mouse move must not start the slide, which would carry the results
    // off the screen.
    modes->SizeToResults();
    modes->FormMouseMove();
    EXPECT_FALSE(modes->MenuTimer.isActive()) << "a strip that shows results stays";
}

TEST_F(WindowModesTest, ANewCheckInFormIsBroughtToTheFrontOnce)
{
    // The ticks are the test's, and what they ask of the window system is recorded: it would
    // answer when it likes.
    modes->Timer.stop();
    QList<QWidget*> broughtForward;
    modes->BringForward = [&broughtForward](QWidget& Window) { broughtForward.append(&Window); };
    QDialog form;
    form.setObjectName(QStringLiteral("CheckInFrm"));
    form.show();
    // The form is shown first and the main window activated after it, so the form is not the
    // active window when the tick looks for it.
    ASSERT_TRUE(ActivateNow(window));

    modes->TimerTimer();
    EXPECT_EQ(broughtForward, QList<QWidget*>{&form});
    // The form is still open on the second tick, yet the list must not grow. Raising it again
    // would undo the user's own ordering of the windows.
    modes->TimerTimer();
    EXPECT_EQ(broughtForward, QList<QWidget*>{&form}) << "the user may put it behind afterwards";
}

}  // namespace

// --- The toolbar's modes on the main window ------------------------------------------------------

namespace {

using namespace mainfrmtest;

// The buttons expected in both the standard and the compact mode, whatever the profile's rights.
const QStringList kFixedButtons = {"GetRecsByMDTTBtn", "BackTBtn", "ForwardTBtn", "RefreshTBtn", "SourceDocsTBtn",
                                   "WorkTraysTBtn", "AlertsTBtn"};

// Names is taken by value, so appending changes a copy and leaves the shared constant as it was.
QStringList Plus(QStringList Names, const QStringList& More)
{
    return Names << More;
}

// What one toolbar mode should look like for a given profile and keyword setting. The fields after
// toolbarHeight are not read when that height is 0, because the test returns before measuring a
// hidden toolbar.
struct ToolbarModeCase {
    const char* name;
    const char* item;  // the View menu's toolbar item clicked
    bool publishToPortal;
    bool boxShown;
    QStringList shown;  // the toolbar's buttons that show
    bool keywordButton;
    int toolbarHeight;  // 0: the toolbar is hidden
    int buttonSide;
    int boxWidth;
    int panelHeight;
    // With the box shown the lookup sits 20 pixels down, the box's own height. Without the box it
    // moves up to 0.
    QPoint lookupAt;  // in the keyword panel
    int lookupWidth;
};

void PrintTo(const ToolbarModeCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

// Has to stand above kToolbarModes: constants of one source file are initialised in the order they
// are written, and the table reads this list while it is being built.
const QStringList kRecentlyPublished = {"RecentlyPublishedDocumentsTBtn", "RecentlyPublishedDocuments2TBtn",
                                        "RecentlyPublishedDocuments3TBtn"};

// The three publishing buttons appear for a publisher in the standard mode but not in the compact
// one. In the compact mode the lookup is 240 wide under the box, though the box itself is 218, and
// it shrinks to 218 when it takes the box's place.
const ToolbarModeCase kToolbarModes[] = {
    {"Standard", "MainMenuViewToolbarLarge", false, true, kFixedButtons, false, 42, 32, 240, 42, {0, 20}, 240},
    {"StandardForAPublisher", "MainMenuViewToolbarLarge", true, true, Plus(kFixedButtons, kRecentlyPublished), false, 42,
     32, 240, 42, {0, 20}, 240},
    {"StandardWithoutTheKeywordBox", "MainMenuViewToolbarLarge", false, false, kFixedButtons, false, 42, 32, 240, 42,
     {0, 0}, 240},
    {"CompactForAPublisher", "MainMenuViewToolbarSmall", true, true, kFixedButtons, true, 31, 20, 218, 20,
     {0, 20}, 240},
    {"CompactWithoutTheKeywordBox", "MainMenuViewToolbarSmall", false, false, kFixedButtons, true, 31, 20, 218, 20,
     {0, 0}, 218},
    {"Hide", "MainMenuViewToolbarNone", true, true, {}, false, 0, 0, 0, 0, {}, 0},
};

// MainFrmTest already brings in testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would add a second Test base.
class ToolbarModeTest : public MainFrmTest, public testing::WithParamInterface<ToolbarModeCase> {};

TEST_P(ToolbarModeTest, ShowsTheModesButtonsPicturesAndKeywordPanel)
{
    const ToolbarModeCase& c = GetParam();
    CurrentProfile.PublishToPortal = c.publishToPortal;
    TMainFrm& main = createWindow();
    main.KeyWordSearchTxt->setVisible(c.boxShown);
    main.resize(1400, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(ActivateNow(main));  // the keyword panel folds and unfolds with the focus

    main.findChild<QAction*>(QString::fromLatin1(c.item))->trigger();
    // The click posts layout requests, and the positions below are right only once these have been
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    auto* panel = main.findChild<QWidget*>("KeyWordSearchPanel");
    auto* keywordButton = main.findChild<QWidget*>("KeywordSearchBtn");
    auto* lookup = main.findChild<QWidget*>("KeywordSearchMDTLUS");
    EXPECT_EQ(main.TB->isVisible(), c.toolbarHeight > 0);
    EXPECT_EQ(keywordButton->isVisible(), c.keywordButton);
    if (c.toolbarHeight == 0)
        return;
    QStringList shown;
    for (QAction* action : main.TB->actions()) {
        // Only names ending in TBtn count. That leaves out the keyword panel's action and the
        // saved-search buttons, whose names end in a number, as in SavedSearchTBtn0.
        if (action->objectName().endsWith(QLatin1String("TBtn")) && action->isVisible())
            shown.append(action->objectName());
    }
    // Both lists are sorted, so the test checks which buttons show and not their order on the bar.
    shown.sort();
    QStringList expected = c.shown;
    expected.sort();
    EXPECT_EQ(shown.join(", "), expected.join(", "));

    // The button side tells the modes apart: 20 pixels goes with the 16-pixel pictures, 32 with
    // the 24-pixel ones.
    const bool compact = c.buttonSide == 20;
    const QList<QIcon>& images =
        main.Features().WindowModes().ImageList(compact ? TToolbarMode::Compact : TToolbarMode::Standard);
    const int imageSide = compact ? 16 : 24;
    for (const TToolbarImage& image : ToolbarImages()) {
        const QAction* button = main.findChild<QAction*>(QString::fromLatin1(image.Button));
        if (!button)
            continue;  // the comment sheets' button comes with their commands
        const int index = compact ? image.CompactIndex : image.StandardIndex;
        // QIcon has no equality operator, so the rendered pixels are compared.
        EXPECT_EQ(button->icon().pixmap(imageSide).toImage(), images.value(index).pixmap(imageSide).toImage())
            << image.Button << " has picture " << index;
    }
    QWidget* focus = main.focusWidget();
    // The focus belongs in the box if the box is shown and otherwise somewhere inside the lookup.
    // Each branch also checks boxShown, so focus in the wrong one of the two fails.
    EXPECT_TRUE(focus == main.KeyWordSearchTxt ? c.boxShown : lookup->isAncestorOf(focus) && !c.boxShown);
    EXPECT_EQ(lookup->mapTo(panel, QPoint(0, 0)), c.lookupAt);
    EXPECT_EQ(lookup->width(), c.lookupWidth);
    // Measured with the lookup folded away: the compact panel unfolds it while it has the focus.
    main.FTV->setFocus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(main.PS->height(), c.toolbarHeight);
    EXPECT_EQ(main.TB->widgetForAction(main.BackTBtn)->size(), QSize(c.buttonSide, c.buttonSide));
    EXPECT_EQ(main.KeyWordSearchTxt->width(), c.boxWidth);
    EXPECT_EQ(panel->height(), c.panelHeight);
    if (c.keywordButton && c.boxShown) {
        // right() is the box's last column, so the button begins one further on, with no gap.
        EXPECT_EQ(keywordButton->geometry().left(), main.KeyWordSearchTxt->geometry().right() + 1) << "right of the box";
    }
    const QRect forward = main.TB->widgetForAction(main.ForwardTBtn)->geometry();
    EXPECT_EQ(panel->geometry().left(), forward.left() + forward.width() + 2) << "2 pixels right of the forward button";
    // The lookup's drop-down gets the rows it needs, within the bar.
    if (!c.keywordButton) {
        // Only the standard mode is checked here. The drop-down needs at least its preferred
        // height, and its lower edge, measured in the bar, may not pass 42.
        const auto* dropDown = lookup->findChild<QComboBox*>();
        ASSERT_NE(dropDown, nullptr);
        EXPECT_GE(dropDown->height(), dropDown->sizeHint().height());
        EXPECT_LE(dropDown->mapTo(main.PS, QPoint(0, dropDown->height())).y(), c.toolbarHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ToolbarModeTest, testing::ValuesIn(kToolbarModes), PrintedCaseName());

TEST_F(MainFrmTest, TheKeywordPreferenceMovesTheLookupAtOnce)
{
    TMainFrm& main = createWindow();
    main.resize(1400, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.MainMenuViewToolbarLarge->trigger();
    auto* panel = main.findChild<QWidget*>("KeyWordSearchPanel");
    auto* lookup = main.findChild<QWidget*>("KeywordSearchMDTLUS");
    // Delivers pending layout requests before measuring, and maps to the panel so the toolbar's
    // own position plays no part.
    const auto lookupPlace = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return QRect(lookup->mapTo(panel, QPoint(0, 0)), lookup->size());
    };
    ASSERT_EQ(lookupPlace().topLeft(), QPoint(0, 20));

    main.Preferences.TBKWS = false;
    // Setting the preference alone moves nothing. This call applies it to the panel and also moves
    // the focus to whichever input remains.
    main.PreferencesHost().LayoutKeywordBox();
    // The height is compared with itself, so this line fixes only the position and the width.
    EXPECT_EQ(lookupPlace(), QRect(0, 0, 240, lookupPlace().height())) << "in the box's place";
    EXPECT_TRUE(lookup->isAncestorOf(main.focusWidget()));

    main.Preferences.TBKWS = true;
    main.PreferencesHost().LayoutKeywordBox();
    EXPECT_EQ(lookupPlace().topLeft(), QPoint(0, 20)) << "under the box again";
    EXPECT_TRUE(HoldsFocus(*main.KeyWordSearchTxt));
}

// The keyword panel that a system-administration login hid comes back with the next user's
// toolbar mode, and only then.
TEST_F(MainFrmTest, AToolbarModeShowsTheKeywordPanelAgainAfterASystemAdministrationSession)
{
    TMainFrm& main = createWindow();
    main.resize(1400, 600);
    auto* panel = main.findChild<QWidget*>("KeyWordSearchPanel");
    // The window is not shown in this test, so the panel's own isVisible() would be false
    // throughout. The toolbar's action for the panel holds the wanted state, and it is found by
    // comparing widgets.
    const auto panelShown = [&] {
        for (QAction* action : main.TB->actions()) {
            if (main.TB->widgetForAction(action) == panel)
                return action->isVisible();
        }
        return false;
    };
    CurrentProfile.LoggedIn = true;
    // A database named like the application, together with the first flag below, makes this the
    // administration session. Naming it "Sales" later turns it into an ordinary one.
    CurrentProfile.DB = QGuiApplication::applicationDisplayName();
    main.ApplyMenus(SessionMenus(CurrentProfile, true, false));
    main.MainMenuViewToolbarLarge->trigger();
    EXPECT_FALSE(panelShown()) << "the administration session keeps it hidden";

    CurrentProfile.DB = QStringLiteral("Sales");
    main.ApplyMenus(SessionMenus(CurrentProfile, false, false));
    // The new menus alone do not bring the panel back; the mode click after them does.
    main.MainMenuViewToolbarLarge->trigger();
    EXPECT_TRUE(panelShown());
    main.MainMenuViewToolbarNone->trigger();
    EXPECT_FALSE(panelShown());
    main.MainMenuViewToolbarSmall->trigger();
    EXPECT_TRUE(panelShown());
}

TEST_F(MainFrmTest, EachShownModeRebuildsTheSavedSearchButtonsWithPicturesOfItsSize)
{
    // The profile's folder and its files are in place before the window is created. Weekly.bmp
    // shares its base name with the search file and supplies the button's picture.
    CurrentProfile.SavedSearchDir = makeFolder("Saved Searches") + QLatin1Char('/');
    writeFile("Saved Searches/Weekly.svss2", "1");
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(CurrentProfile.SavedSearchDir + "Weekly.bmp", "BMP"));
    TMainFrm& main = createWindow();
    // Looks the button up afresh each time, because a mode change rebuilds the buttons and an
    // action kept from before may be gone.
    const auto button = [&main] { return main.TB->findChild<QAction*>("SavedSearchTBtn0"); };

    main.MainMenuViewToolbarSmall->trigger();
    ASSERT_NE(button(), nullptr);
    // The 40-pixel picture is reduced to the mode's size: 16 here and 24 in the large mode.
    EXPECT_EQ(button()->icon().availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_EQ(main.TB->widgetForAction(button())->size(), QSize(20, 20));

    main.MainMenuViewToolbarLarge->trigger();
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(button()->icon().availableSizes(), QList<QSize>{QSize(24, 24)});

    // Hiding does not rebuild, so the same action object must still be found afterwards.
    const QAction* standard = button();
    main.MainMenuViewToolbarNone->trigger();
    EXPECT_EQ(button(), standard) << "the hidden toolbar keeps its buttons";
}

}  // namespace
