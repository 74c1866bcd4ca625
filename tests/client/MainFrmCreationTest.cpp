/*
 * Creates the main window on the fixture's private settings and checks what it offers without a
 * login: place and size, hints, toolbar, icons, tab order and a layout that keeps up with later
 * changes. Another group prepares the demonstration profile and reads the stored settings back,
 * since the outcome lies there and not in the window. Tests that measure layout show the window
 * and let its events run first, because sizes and positions are not settled before that.
 */
#include "MainFrmFixture.h"

#include "CommaText.h"
#include "MainSearch.h"
#include "PageScroller.h"
#include "Registry.h"
#include "SVTKWShellIcons.h"

#include "TabOrder.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <cstdlib>

using namespace mainfrmtest;

namespace {

// Keys below the client's own settings root, which the fixture's helpers put in front. Profiles
// are numbered from 1.
const QString kProfiles = QStringLiteral("Profiles");
const QString kProfile1 = QStringLiteral("Profiles\\Profile1");

// Returns the buttons in toolbar order. Separators and other widgets fail the cast and are left
// out, and so is the toolbar's own overflow button, which belongs to no action.
QList<QToolButton*> ToolbarButtons(const TMainFrm& main)
{
    QList<QToolButton*> buttons;
    for (QAction* action : main.TB->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(main.TB->widgetForAction(action)))
            buttons.append(button);
    }
    return buttons;
}

}  // namespace

// Before any placement is stored the window opens large enough for its toolbar and results,
// centred on the screen's free area.
TEST_F(MainFrmTest, AFirstStartOpensCentredOnMostOfTheScreen)
{
    TMainFrm& main = createWindow();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The area without panels or task bars. On a free area of 1920 by 1080 the window must be at
    // least 1440 by 810.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(main.width(), free.width() * 3 / 4);
    EXPECT_GE(main.height(), free.height() * 3 / 4);
    // One pixel of tolerance, because the centre of an even width is rounded to a whole pixel.
    EXPECT_LE(std::abs(main.geometry().center().x() - free.center().x()), 1);
    EXPECT_LE(std::abs(main.geometry().center().y() - free.center().y()), 1);
}

// The path of a drill-down reads as its levels, without the separator the saved searches keep.
TEST_F(MainFrmTest, TheDrillDownPathShowsItsLevelsInFull)
{
    TMainFrm& main = createWindow();
    main.show();
    main.DynaSubfolderPathPanel->show();
    main.Search().Query.ShowPathText(QStringLiteral("\\Transcript\\Fall 2025"));
    EXPECT_EQ(main.DynaSubfoldersPathLbl->text(), QStringLiteral("Transcript \u203A Fall 2025"));
    // The new text only requests a new layout; delivering the posted events lets the label take
    // its width before it is measured.
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(main.DynaSubfoldersPathLbl->width(), main.DynaSubfoldersPathLbl->sizeHint().width());
}

TEST_F(MainFrmTest, OnlyTheEditionsDemoClientIsTheDemonstrationBuild)
{
    // The file name decides, with or without a directory before it. An added extension, other case
    // or another name does not match, nor does a directory that bears the demo name.
    EXPECT_TRUE(IsDemoProgram("/opt/tolvaine/Tutorvale Demo Client"));
    EXPECT_TRUE(IsDemoProgram("Tutorvale Demo Client"));
    for (const char* other : {"/opt/tolvaine/Tutorvale Demo Client.exe", "/opt/tolvaine/tutorvale demo client",
                              "/opt/tolvaine/Merrowfen Demo Client", "/opt/tolvaine/Tutorvale Client",
                              "/opt/Tutorvale Demo Client/stavdesk"})
        EXPECT_FALSE(IsDemoProgram(other)) << other;
}

TEST_F(MainFrmTest, TheDemonstrationProfileIsWrittenWhileNoProfileIsSaved)
{
    // An empty count and a zero both mean that no profile is saved. The second round also starts
    // with the values the first one left behind and must end with the same result.
    for (const char* count : {"", "0"}) {
        SCOPED_TRACE(count);
        setSetting(kProfiles, "Count", count);
        createWindow().PrepareDemoProfile();
        EXPECT_EQ(setting(kProfiles, "Count"), "1");
        EXPECT_EQ(setting(kProfiles, "CProfile"), "1");
        EXPECT_EQ(setting(kProfile1, "Server"), "demo.invalid/");
        EXPECT_EQ(setting(kProfile1, "DB"), "TutorvaleDemo");
        EXPECT_EQ(setting(kProfile1, "UN"), "Demo");
        EXPECT_EQ(setting(kProfile1, "UseServerDT"), "1");
        // Asked directly, since reading the value as text would give "" for an absent value and
        // for an empty one alike.
        EXPECT_FALSE(platform::Registry::user().valueExists(platform::RegistryRoot::CurrentUser,
                                                            u"Software\\Tolvaine\\Tutorvale\\Profiles\\Profile1", u"SSL"));
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    // Loads the written settings through the client's normal route. Entry 0 of the list is not a
    // saved profile, so the only one stands at index 1.
    ASSERT_TRUE(LoadProfiles().ok());
    ASSERT_EQ(Profiles.Count, 1);
    EXPECT_EQ(Profiles.CProfile, 1);
    EXPECT_EQ(Profiles.Items[1].Server, "demo.invalid/");
    EXPECT_EQ(Profiles.Items[1].DB, "TutorvaleDemo");
    EXPECT_TRUE(Profiles.Items[1].UseServerDT);
}

TEST_F(MainFrmTest, SavedProfilesStayAsTheyAre)
{
    setSetting(kProfiles, "Count", "2");
    setSetting(kProfiles, "CProfile", "2");
    setSetting(kProfile1, "Server", "records.example.org/");
    createWindow().PrepareDemoProfile();
    EXPECT_EQ(setting(kProfiles, "Count"), "2");
    EXPECT_EQ(setting(kProfiles, "CProfile"), "2");
    EXPECT_EQ(setting(kProfile1, "Server"), "records.example.org/");
    // Never set by this test, so a database name here would mean that the preparation had written
    // over an existing profile.
    EXPECT_EQ(setting(kProfile1, "DB"), "");
}

TEST_F(MainFrmTest, TheInstallationNamesItsDemonstrationServer)
{
    // Surrounding blanks are removed and the address ends in exactly one slash, whether or not the
    // setting had one.
    for (const auto& [configured, written] : {std::pair{"demo.example.org", "demo.example.org/"},
                                              std::pair{" demo.example.org/demo/ ", "demo.example.org/demo/"}}) {
        setSetting("Client", "DemoServer", configured);
        EXPECT_EQ(DemoServerAddress(), written);
    }
}

TEST_F(MainFrmTest, AProfileThatCannotBeSavedIsToldOnceAndTheRestIsWritten)
{
    // With the "/" it is longer than a value may be.
    setSetting("Client", "DemoServer", QString(kRegValueMaxLength, u'a'));
    createWindow().PrepareDemoProfile();
    // The value that fails does not stop the others: one message is shown, the user name and
    // current profile are still stored, and the server stays empty instead of being cut short.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"TKWRegSetValueString:  Error encountered saving profile in registry."});
    EXPECT_EQ(setting(kProfiles, "CProfile"), "1");
    EXPECT_EQ(setting(kProfile1, "UN"), "Demo");
    EXPECT_EQ(setting(kProfile1, "Server"), "");
}

TEST_F(MainFrmTest, TheShellIconListStartsWithThePlainAndOpenFolder)
{
    // The name list is shared beyond a single window. Leftover names must be cleared on creation,
    // or names and images would no longer agree by index.
    ShellIcons.Names = {"left", "over"};
    TMainFrm& main = createWindow();
    // Index 1 is the plain folder and index 2 the open one, so the first file type gets index 3.
    ASSERT_EQ(main.ShellIconIL.size(), 3);
    EXPECT_FALSE(main.ShellIconIL[1].isNull());
    EXPECT_FALSE(main.ShellIconIL[2].isNull());
    // A file type's image comes after them, its key at its own index.
    EXPECT_EQ(ShellIconIndex("report.pdf", main.ShellIconIL, false, false), 3);
    EXPECT_EQ(ShellIcons.Position("pdf"), 3);
}

TEST_F(MainFrmTest, HintsAreLargeNavyAndStayUpAMinute)
{
    TMainFrm& main = createWindow();
    // Font and palette of tooltips belong to the whole application, while the duration is a
    // property of each widget that children do not inherit. That is why single controls are
    // checked below.
    EXPECT_EQ(QToolTip::font().pointSize(), 12);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), QColor(0, 0, 128));
    EXPECT_EQ(main.toolTipDuration(), 60'000);
    // value(0) gives null for a toolbar without buttons, which the assertion in the loop then
    // reports.
    const QList<QWidget*> controls = {ToolbarButtons(main).value(0), main.KeyWordSearchTxt, main.ExplorerTree, main.OKBtn};
    for (QWidget* control : controls) {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->toolTipDuration(), 60'000) << control->objectName().toStdString();
    }
}

TEST_F(MainFrmTest, EveryToolbarButtonHandsMouseMovesToTheWindow)
{
    TMainFrm& main = createWindow();
    QList<QPoint> moves;
    main.StripFollowMouse = [&moves](const QPoint& at) { moves.append(at); };
    const QList<QToolButton*> buttons = ToolbarButtons(main);
    ASSERT_EQ(buttons.size(), 17);  // the portal's three included
    for (QToolButton* button : buttons) {
        // Without mouse tracking Qt sends move events only while a mouse button is held down.
        EXPECT_TRUE(button->hasMouseTracking()) << button->objectName().toStdString();
        // Local and global positions differ on purpose: the window must be handed the global one,
        // (103, 204).
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), QPointF(103, 204), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(button, &move);
    }
    EXPECT_EQ(moves, QList<QPoint>(buttons.size(), QPoint(103, 204)));

    // A move over a control outside the toolbar must not reach the callback, so the count stays
    // the same.
    QMouseEvent elsewhere(QEvent::MouseMove, QPointF(3, 4), QPointF(5, 6), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main.KeyWordSearchTxt, &elsewhere);
    EXPECT_EQ(moves.size(), buttons.size());
}

// Tab walks each search page as it reads: the field controls, then the fields of the search form or
// the value editor made later in their box, the checks, then the buttons row by row.
TEST_F(MainFrmTest, TabWalksTheSearchPagesFromTopToBottom)
{
    TMainFrm& main = createWindow();
    main.resize(900, 900);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Each field is a comma text of its own, nested as one item of the outer text. The form and
    // the value editor below are made now because controls created late join the end of Qt's tab
    // order unless they are moved.
    main.Search().ByDT->BuildSearchForm(WriteCommaText({WriteCommaText({"101", "Student ID", "0"}),
                                                        WriteCommaText({"-7", "Record Created", "-7"}),
                                                        WriteCommaText({"-2", "Title", "-2"})}));
    main.Search().ByField->FieldCBClick(2, false);
    for (QWidget* page : {main.ByDocumentTypeTS, main.ByFieldTS}) {
        main.SearchPC->setCurrentWidget(page);
        // A page is laid out only once it is shown, and the order is judged by where its controls
        // stand.
        QCoreApplication::processEvents();
        EXPECT_EQ(TabStepBack(page), "") << page->objectName().toStdString();
        // A lower limit on the chain, since a nearly empty one would have no step back either.
        EXPECT_GE(TabChain(page).size(), 10) << page->objectName().toStdString();
    }
    // The saved-resource tab: the create button, the box of entries, then "Options" and "Clear
    // Results" side by side over the status.
    main.SearchPC->setCurrentWidget(main.SavedSearchTS);
    QCoreApplication::processEvents();
    QStringList names;
    for (QWidget* control : TabChain(main.SavedSearchTS))
        names << control->objectName();
    EXPECT_EQ(names, (QStringList{"SavedSearchBtn", "SavedSearchSB", "SearchOptionsBtn3", "ClearResultsBtn3"}));
    EXPECT_EQ(TabStepBack(main.SavedSearchTS), "");
}

// The dynasubfolder path stands beside the Browser tab's header, not in the far corner, and
// follows it when the results tab's caption changes and the window is resized.
TEST_F(MainFrmTest, TheDynasubfolderPathStandsBesideTheBrowserTab)
{
    TMainFrm& main = createWindow();
    main.resize(900, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.DynaSubfolderPathPanel->setVisible(true);
    // Worked out afresh on each call, because the header moves. A QRect's right edge is its last
    // pixel, so 1 leads just past it and 10 is the gap: a header from 100 to 179 puts the panel at
    // 190.
    const auto besideBrowserTab = [&main] {
        const QTabBar* tabs = main.MainPC->tabBar();
        const QRect header = tabs->tabRect(main.MainPC->indexOf(main.WBTS));
        return QPoint(tabs->mapTo(main.MainPC, header.topRight()).x() + 1 + 10, 3);
    };
    EXPECT_EQ(main.DynaSubfolderPathPanel->parentWidget(), main.MainPC);
    EXPECT_EQ(main.DynaSubfolderPathPanel->pos(), besideBrowserTab());
    EXPECT_TRUE(main.DynaSubfolderPathPanel->isVisible());

    // The longer caption shifts the Browser tab, and the panel follows in later events, hence the
    // wait.
    main.MainPC->setTabText(main.MainPC->indexOf(main.FTVTS), QStringLiteral("Results (Student View)"));
    main.resize(1000, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.DynaSubfolderPathPanel->pos() == besideBrowserTab(); }, 20'000));
    // The panel reaches the tab control's last pixel, which is its width less one.
    EXPECT_EQ(main.DynaSubfolderPathPanel->geometry().right(), main.MainPC->width() - 1);
}

TEST_F(MainFrmTest, AToolbarWiderThanTheWindowScrollsInItsPageScroller)
{
    TMainFrm& main = createWindow();
    ASSERT_NE(main.PS, nullptr);
    EXPECT_EQ(main.PS->objectName(), "PS");
    EXPECT_EQ(main.PS->Control(), main.TB);
    main.resize(600, 400);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Thirty extra actions make the toolbar far wider than the 600 pixels of the window.
    for (int n = 0; n < 30; ++n)
        main.TB->addAction(QStringLiteral("Saved Search %1").arg(n));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.TB->width() == main.TB->sizeHint().width(); }, 20000))
        << "the toolbar takes its whole width";
    // The range has to exceed what the window's width alone leaves over: a toolbar of 3000 in a
    // window of 600 needs more than 2400.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.PS->Range() > main.TB->width() - main.width(); }, 20000));
    EXPECT_TRUE(main.PS->RightArrow()->isVisible());
    // The name Qt gives its overflow button. It may not exist at all, so a null result passes as
    // well as a hidden button.
    const auto* overflow = main.TB->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_TRUE(!overflow || !overflow->isVisible()) << "no button is folded into the overflow menu";
}
