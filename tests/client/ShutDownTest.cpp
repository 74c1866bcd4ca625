/*
 * Closes the client's main window in several ways and checks what each close decides, stores and
 * announces. The parameterised test asks CloseDecision alone and closes nothing; the others close
 * the window and read the stored result back through setting(). Flags, menu checks and globals
 * such as DevMode and CurrentProfile have to be in place before the decision or the close, because
 * the outcome is taken from them.
 */
#include "MainFrmFixture.h"

#include "SVTKWFiles.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace mainfrmtest;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Rows are filled by position and the four flags share a type, so a swapped pair would compile and
// test another rule. A row with several flags set fixes precedence: CollapsedWindowCollapsesBack
// has close-to-tray and developer mode on as well, yet expects CollapseBack.
struct CloseCase {
    const char* name;
    const char* title;
    bool exitRequested;
    bool collapseEnabled;
    bool closeToTray;
    bool devMode;
    TMainFrm::TCloseDecision expected;
};

// GoogleTest finds this overload through the namespace of CloseCase and prints the row's name
// instead of its raw bytes.
void PrintTo(const CloseCase& row, std::ostream* out)
{
    *out << row.name;
}

using Decision = TMainFrm::TCloseDecision;

}  // namespace

class CloseDecisionTest : public MainFrmTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDecisionTest, TheFirstRuleThatFitsDecides)
{
    const CloseCase& row = GetParam();
    TMainFrm& main = createWindow();
    // The display name takes part in the decision: with all four flags false, Tutorvale expects
    // Minimise and Merrowfen CloseForReal.
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(row.title));
    main.ExitRequested = row.exitRequested;
    main.MainMenuViewCollapseToToolbarEnabled->setChecked(row.collapseEnabled);
    main.Preferences.CloseToTray = row.closeToTray;
    DevMode = row.devMode;
    EXPECT_EQ(main.CloseDecision(), row.expected);
    // DevMode outlives the window, so it is put back here. EXPECT_EQ does not return on failure,
    // so this line is still reached.
    DevMode = false;
}

// Without a notification area there is nowhere to hide to, so close-to-tray gives way to the
// rules after it; offscreen there is none.
INSTANTIATE_TEST_SUITE_P(
    Rules, CloseDecisionTest,
    ::testing::Values(
        CloseCase{"TutorvaleMinimises", "Tutorvale", false, false, false, false, Decision::Minimise},
        CloseCase{"ExitBeatsEverything", "Tutorvale", true, true, true, false, Decision::CloseForReal},
        CloseCase{"CollapsedWindowCollapsesBack", "Tutorvale", false, true, true, true, Decision::CollapseBack},
        CloseCase{"CloseToTrayWithoutTrayMinimises", "Tutorvale", false, false, true, false, Decision::Minimise},
        CloseCase{"DeveloperBuildCloses", "Tutorvale", false, false, false, true, Decision::CloseForReal},
        CloseCase{"OtherEditionCloses", "Merrowfen", false, false, false, false, Decision::CloseForReal}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrmTest, TheCloseButtonMinimisesTheTutorvaleClientAndFileExitEndsIt)
{
    TMainFrm& main = createWindow();
    QSignalSpy ended(&main, &TMainFrm::ClosedForReal);
    main.show();
    // close() returns false when the window refuses the close event, so the window lives on and
    // ClosedForReal stays silent.
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isMinimized());
    EXPECT_EQ(ended.count(), 0);

    main.MenuFileExit->trigger();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainFrmTest, ARealCloseSavesTheSessionAndClearsThePublishedEndpoint)
{
    const QString workingFolder = GetTempDir();
    ASSERT_FALSE(workingFolder.isEmpty());
    // A file inside the folder makes the last check stricter: removing an empty directory would
    // not be enough.
    QFile leftOver(workingFolder + "Docs.txt");
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();

    TMainFrm& main = createWindow();
    int searchOptionsSaved = 0;
    main.SaveSearchOptionsHook = [&searchOptionsSaved] { ++searchOptionsSaved; };
    main.UDFNames = QStringList{"Student ID", "Term"};
    // Formats pair with names by position. The empty first one keeps its place, hence the leading
    // comma in the saved ",d".
    main.UDFFormats = QStringList{"", "d"};
    main.UDFColConfig = "cfg";
    main.FTV->grid()->addColumn("Student ID");
    main.FTV->grid()->addColumn("Term");
    main.FTV->setStoredColumnWidth(3, 321);
    main.FTV->setColumnVisible(4, false);
    main.MainMenuViewToolbarSmall->setChecked(true);
    main.MainMenuViewBCScan->setChecked(true);
    main.setGeometry(60, 70, 700, 500);
    main.show();

    main.MenuFileExitClick();

    EXPECT_EQ(setting("ShellEx", "ClientHwnd"), "0");
    EXPECT_EQ(searchOptionsSaved, 1);
    // The two columns added above are part of the 19. Indexes start at 0, so the check of column
    // 18 below covers the last one.
    EXPECT_EQ(setting("Client\\FTV", "Cols"), "19");
    EXPECT_EQ(setting("Client\\FTV", "UDFNames"), "\"Student ID\",Term");
    EXPECT_EQ(setting("Client\\FTV", "UDFFormats"), ",d");
    EXPECT_EQ(setting("Client\\FTV", "UDFColConfig"), "cfg");
    EXPECT_EQ(setting("Client\\FTV\\W", "3"), "321");
    EXPECT_EQ(setting("Client\\FTV\\V", "4"), "0");
    EXPECT_EQ(setting("Client\\FTV\\V", "18"), "1");
    EXPECT_EQ(setting("MainFrm", "CToTB"), "0");
    EXPECT_EQ(setting("MainFrm", "CToTBDocking"), "1");
    EXPECT_EQ(setting("MainFrm", "CToTBAutoSizing"), "1");
    EXPECT_EQ(setting("MainFrm", "WS"), "0");
    EXPECT_EQ(setting("MainFrm", "W"), QString::number(main.frameGeometry().width()));
    EXPECT_EQ(setting("MainFrm", "VBCScan"), "1");
    EXPECT_EQ(setting("MainFrm", "VTB"), "2");
    EXPECT_EQ(setting("MainFrm", "VLP"), "") << "no login, no left-panel choice";
    EXPECT_FALSE(QFileInfo::exists(workingFolder));
}

TEST_F(MainFrmTest, ACollapsedWindowSavesItsRememberedPlacementAndTheLeftPanelAfterALogin)
{
    TMainFrm& main = createWindow();
    CurrentProfile.LoggedIn = true;
    main.MainMenuViewCollapseToToolbarEnabled->setChecked(true);
    main.MainMenuViewCollapseToToolbarDockManual->setChecked(true);
    main.MainMenuViewLeftPanel->setChecked(true);
    // The corner constructor counts both ends: 809 - 10 + 1 gives the width 800, and 569 - 20 + 1
    // the height 550.
    main.NormalPlacement = QRect(QPoint(10, 20), QPoint(809, 569));
    main.NormalWindowState = Qt::WindowMaximized;
    // Differs from the remembered placement so the checks can tell them apart: W must come from
    // NormalPlacement, MCToTBW from the live frame.
    main.setGeometry(5, 6, 600, 40);
    main.show();

    main.MenuFileExitClick();

    EXPECT_EQ(setting("MainFrm", "CToTB"), "1");
    EXPECT_EQ(setting("MainFrm", "CToTBDocking"), "3");
    EXPECT_EQ(setting("MainFrm", "WS"), "2");
    EXPECT_EQ(setting("MainFrm", "L"), "10");
    EXPECT_EQ(setting("MainFrm", "T"), "20");
    EXPECT_EQ(setting("MainFrm", "W"), "800");
    EXPECT_EQ(setting("MainFrm", "H"), "550");
    EXPECT_EQ(setting("MainFrm", "MCToTBW"), QString::number(main.frameGeometry().width()));
    EXPECT_EQ(setting("MainFrm", "VLP"), "1");
}

TEST_F(MainFrmTest, AfterAnUpdateDownloadTheCloseSavesNothingButStillTellsOthers)
{
    platform::WindowMessageEndpoint vellmoth;
    ASSERT_TRUE(vellmoth.listen("vellmoth"));
    QList<quint32> received;
    vellmoth.OnMessage = [&received](const platform::WindowMessage& message) { received << message.message; };
    // Publishes the listening endpoint under another client's key, so that the exit has somebody
    // to tell.
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, "Software\\Tolvaine\\Tutorvale Vellmoth",
                                     "ClientHwnd", vellmoth.endpointName()));

    TMainFrm& main = createWindow();
    int searchOptionsSaved = 0;
    main.SaveSearchOptionsHook = [&searchOptionsSaved] { ++searchOptionsSaved; };
    main.SkipSessionSave = true;
    main.MenuFileExitClick();

    EXPECT_EQ(setting("ShellEx", "ClientHwnd"), "0");
    EXPECT_EQ(setting("MainFrm", "WS"), "");
    EXPECT_EQ(setting("Client\\FTV", "UDFNames"), "");
    EXPECT_EQ(searchOptionsSaved, 0);
    // Delivery needs the event loop, so this polls until the list matches. Comparing the whole
    // list also rejects a different or repeated message.
    QTRY_COMPARE_WITH_TIMEOUT(received, QList<quint32>{1032}, kWait);
}
