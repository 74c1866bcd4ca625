/*
 * Checks the menu items and tool buttons of the main window that open other windows: who sees
 * them, what they open and over which connection. The visibility table turns rights into menus
 * through SessionMenus and ApplyMenus and compares the items shown with a full expected list. The
 * opener table triggers one item per case against a FakeServer and looks at the window, its
 * request and its settings key. Later tests cover the long-lived forms, the windows kept on top
 * and the master document type. A modal window blocks the trigger call, so the WhenReady callback
 * that closes it is registered before the trigger.
 */
#include "MainFrmFixture.h"

#include "AlertsFrm.h"
#include "CSFFrm.h"
#include "COMgmtFrm.h"
#include "UELFrm.h"
#include "CVFrm.h"
#include "FakeServer.h"
#include "MainComponents.h"
#include "ModalWindows.h"
#include "SVMDT.h"
#include "SVMDTUI.h"
#include "SampleMDTDefinition.h"
#include "CommaText.h"
#include "SVMDTCI.h"
#include "PendingForms.h"
#include "SVDC.h"
#include "SVDCs.h"
#include "SVDTs.h"
#include "SVGuests.h"
#include "SVHolds.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVMDTQuery.h"
#include "SVMDTRecs.h"
#include "SVPLs.h"
#include "SVPeople2.h"
#include "SVPortal.h"
#include "SVRSs.h"
#include "SVSCs.h"
#include "SVSLs.h"
#include "SVTP.h"
#include "SVUDFs.h"
#include "SessionReply.h"

#include <QAction>
#include <QPushButton>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <ostream>

using namespace mainfrmtest;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Whether a user could see the item: it and every menu above it are visible.
bool Shown(const QAction* Item)
{
    if (!Item->isVisible())
        return false;
    // The first menu, menu bar or toolbar found decides. A menu passes the question on to its own
    // action, so an item in a hidden submenu counts as hidden; a bar ends the climb. An item that
    // sits in none of them is not shown.
    for (QObject* holder : Item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return Shown(menu->menuAction());
        if (qobject_cast<QMenuBar*>(holder) || qobject_cast<QToolBar*>(holder))
            return true;
    }
    return false;
}

// Every item the rights and the edition decide on, the Administration and Portal menus included.
const char* const kItems[] = {
    "MainMenuAdministration", "DocumentTypes1", "DocumentTypes2", "MasterDocumentType1", "UserDefinedFields1",
    "DocumentCubbets1", "Icons1", "PhysicalLocations1", "RetentionSchedules1", "COMgmt", "Security1",
    "SecurityLevels1", "SecurityCaveats1", "Holds1", "MainMenuAdminSecurityUserEventLog", "PeopleChart1",
    "MasterDocumentType2", "MainMenuUserDefinedLookupSets", "CVQueue", "MenuAdministrationKelmarsh",
    "MenuAdministrationCreateNewDatabase", "MainMenuPortal", "MainMenuPortalGuests", "MainMenuPortalConfig",
    "MenuFileMDTChart", "MenuFileAddMDT", "MainMenuFileAlerts", "MDTRecsTBtn", "CreateMDTRecTBtn", "AlertsTBtn",
};

// Expected with the Configuration right whatever the role, unless the login is for system
// administration; CVQueue also depends on the edition.
const QStringList kDocuments = {"DocumentTypes1", "DocumentTypes2", "MasterDocumentType1", "UserDefinedFields1",
                                "DocumentCubbets1", "Icons1", "PhysicalLocations1", "COMgmt", "CVQueue"};
// Expected with Configuration too, but gone once the profile has another role, as the
// ConfigurationWithAnotherRole case shows.
const QStringList kSecurity = {"Security1", "SecurityLevels1", "SecurityCaveats1", "Holds1",
                               "MainMenuAdminSecurityUserEventLog"};
// Part of the expected list in every case, even without a single right.
const QStringList kAlways = {"MainMenuFileAlerts", "AlertsTBtn"};

// One login and the complete list of items it should show. Whatever is in kItems but not in shown
// must be hidden, so a new item has to be added to kItems and to each case that shows it.
struct VisibilityCase {
    const char* name;
    // Applied to a default profile, so a case sets just the rights it is about.
    std::function<void(TKWProfileItem&)> rights;
    bool systemAdministration = false;
    // Becomes the application's display name, which stands for the edition.
    const char* title = "Tutorvale";
    QStringList shown;
};

// GoogleTest finds this overload by argument type and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const VisibilityCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

// Items is taken by value, so the shared lists passed in stay as they are and calls can be nested.
QStringList Plus(QStringList Items, const QStringList& More)
{
    Items.append(More);
    return Items;
}

// Built at start-up from the lists above. Objects in one source file are initialised in the order
// of their definitions, so this has to stay below those lists and above the table that copies it.
const QStringList kConfiguration = Plus(Plus(Plus(kAlways, kDocuments), kSecurity),
                                        {"MainMenuAdministration", "PeopleChart1"});

// MenuAdministrationKelmarsh is in no expected list here, so each case also checks that it stays
// hidden.
const VisibilityCase kVisibilityCases[] = {
    {"NoRights", [](TKWProfileItem&) {}, false, "Tutorvale", kAlways},
    {"Configuration", [](TKWProfileItem& p) { p.Configuration = true; }, false, "Tutorvale", kConfiguration},
    {"ConfigurationWithAnotherRole",
     [](TKWProfileItem& p) {
         // The same right as the case before; only the role differs, and the five kSecurity items
         // drop out.
         p.Configuration = true;
         p.Role = 2;
     },
     false, "Tutorvale",
     Plus(Plus(kAlways, kDocuments), {"MainMenuAdministration", "PeopleChart1"})},
    {"SystemAdministration", [](TKWProfileItem& p) { p.Configuration = true; }, true, "Tutorvale",
     Plus(kAlways, {"MainMenuAdministration", "MenuAdministrationCreateNewDatabase"})},
    {"ViewMDT",
     [](TKWProfileItem& p) {
         // MasterDocumentType2 needs both rights: ViewAndCreateMDT below has no Configuration and
         // does not expect it, though the chart items show there.
         p.Configuration = true;
         p.ViewMDT = true;
     },
     false, "Tutorvale", Plus(kConfiguration, {"MasterDocumentType2", "MenuFileMDTChart", "MDTRecsTBtn"})},
    {"CreateMDTWithoutViewMDT", [](TKWProfileItem& p) { p.CreateMDT = true; }, false, "Tutorvale", kAlways},
    {"ViewAndCreateMDT",
     [](TKWProfileItem& p) {
         // CreateMDT shows its two Add items only together with ViewMDT; the case before grants it
         // alone and gets nothing beyond kAlways.
         p.ViewMDT = true;
         p.CreateMDT = true;
     },
     false, "Tutorvale",
     Plus(kAlways, {"MenuFileMDTChart", "MDTRecsTBtn", "MenuFileAddMDT", "CreateMDTRecTBtn"})},
    {"PortalManagement", [](TKWProfileItem& p) { p.PortalManagement = true; }, false, "Tutorvale",
     Plus(kAlways, {"MainMenuPortal", "MainMenuPortalGuests", "MainMenuPortalConfig"})},
    {"ModifyLookupSets",
     [](TKWProfileItem& p) {
         // Adds a single item to those of Configuration, so the expected list differs from
         // kConfiguration by that one name.
         p.Configuration = true;
         p.ModifyLookupSets = true;
     },
     false, "Tutorvale", Plus(kConfiguration, {"MainMenuUserDefinedLookupSets"})},
    {"RetentionManagement",
     [](TKWProfileItem& p) {
         p.Configuration = true;
         p.RetentionManagement = true;
     },
     false, "Tutorvale", Plus(kConfiguration, {"RetentionSchedules1"})},
    {"AnotherEdition", [](TKWProfileItem& p) { p.Configuration = true; }, false, "Merrowfen",
     [] {
         // The rights are those of the Configuration case and only the title differs. Taking one
         // name out of a copy says that the other edition loses CVQueue and nothing else.
         QStringList items = kConfiguration;
         items.removeOne(QStringLiteral("CVQueue"));
         return items;
     }()},
};

class MenuVisibilityTest : public MainFrmTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(MenuVisibilityTest, TheLoginShowsTheOpenersTheRightsAndTheEditionAllow)
{
    const VisibilityCase& c = GetParam();
    // Set before the window and its menus are made, and set for each case, so that no title is
    // left over from an earlier one.
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(c.title));
    TMainFrm& main = createWindow();
    TKWProfileItem profile;
    c.rights(profile);

    main.ApplyMenus(SessionMenus(profile, c.systemAdministration, false));

    QStringList shown;
    for (const char* name : kItems) {
        const QAction* item = main.findChild<QAction*>(QString::fromLatin1(name));
        // Some names in kItems belong to menus, which are not actions themselves; their visibility
        // is that of the action that stands for them in the parent.
        if (!item) {
            if (const auto* menu = main.findChild<QMenu*>(QString::fromLatin1(name)))
                item = menu->menuAction();
        }
        // A name that matches nothing stops the test. Otherwise a renamed item would pass as
        // hidden.
        ASSERT_NE(item, nullptr) << name;
        if (Shown(item))
            shown.append(QString::fromLatin1(name));
    }
    // The expected lists are put together from groups and follow another order than kItems, so
    // both sides are sorted. Joining them into one string makes a failure print both lists whole.
    QStringList expected = c.shown;
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
}

INSTANTIATE_TEST_SUITE_P(Rights, MenuVisibilityTest, ::testing::ValuesIn(kVisibilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What each opener opens ----------------------------------------------------------------------

struct OpenerCase {
    const char* name;
    const char* item;      // the menu item or button clicked
    const char* window;    // the window that opens
    const char* component; // the Name its settings key ends in
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // component through their argument.
    QString (*key)(TMainComponents&);
    TKWMethod method;      // the request the window sends with TP's connection
    // Compared as whole trimmed lines. An entry that ends in its colon, such as ExistingSCs:,
    // therefore matches only a header sent with no value.
    QStringList headers;   // among its header lines
    // Left empty, the parameters are not checked at all; it does not mean that none may be sent.
    QStringList params;    // its post parameters
    // Decides how the test waits, since a modal window holds up trigger() until it closes and a
    // modeless one does not.
    bool modal = true;
};

void PrintTo(const OpenerCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

// The two menu items for UDFs open the same window, on the same component, with the same method.
// These headers are what tells them apart.
const QStringList kAllUDFs = {"FilterToType: 0", "RestrictToFormat: -1", "KDXFields: 0", "LayoutID: 0",
                              "TV_Sans_Bound_UDFs: 0"};
// Differs from kAllUDFs in two lines: RestrictToFormat is 4 instead of -1 and TV_Sans_Bound_UDFs
// is 1 instead of 0.
const QStringList kLookupSets = {"FilterToType: 0", "RestrictToFormat: 4", "KDXFields: 0", "LayoutID: 0",
                                 "TV_Sans_Bound_UDFs: 1"};

// The last entry is the only modeless one. Headers and parameters are given where the request must
// carry something particular; elsewhere the method, the database and the key are enough.
const OpenerCase kOpenerCases[] = {
    {"UserDefinedFields", "UserDefinedFields1", "SVUDFsUIFrm", "UDFs", [](TMainComponents& c) { return c.UDFs->UI.Settings.RegKeyPath; },
     TKWMethod::MethodEnumUDFs, kAllUDFs, {}},
    {"LookupSets", "MainMenuUserDefinedLookupSets", "SVUDFsUIFrm", "UDFs",
     [](TMainComponents& c) { return c.UDFs->UI.Settings.RegKeyPath; }, TKWMethod::MethodEnumUDFs, kLookupSets, {}},
    {"DocumentCubbets", "DocumentCubbets1", "SVDCsUIFrm", "DCs", [](TMainComponents& c) { return c.DCs->UI.Settings.RegKeyPath; },
     TKWMethod::MethodEnumDCs, {}, {}},
    {"Icons", "Icons1", "SVIconsUIFrm", "Icons", [](TMainComponents& c) { return c.Icons->UI.Settings.RegKeyPath; },
     TKWMethod::MethodEnumIcons, {}, {}},
    {"SecurityLevels", "SecurityLevels1", "SVSLsUIFrm", "SLs", [](TMainComponents& c) { return c.SLs->UI.Settings.RegKeyPath; },
     TKWMethod::MethodEnumSLs, {}, {}},
    {"SecurityFlags", "SecurityCaveats1", "SVSCsUIFrm", "SCs", [](TMainComponents& c) { return c.SCs->UI.Settings.RegKeyPath; },
     TKWMethod::MethodEnumSCs, {"ExistingSCs:"}, {}},
    {"PeopleChart", "PeopleChart1", "SVPeople2UIFrm", "People2",
     [](TMainComponents& c) { return c.People2->UI.Settings.RegKeyPath; }, TKWMethod::MethodEnumPeople2,
     {"ExistingPeople:", "OUs: 1"}, {}},
    {"PhysicalLocations", "PhysicalLocations1", "SVPLsUIFrm", "PLs",
     [](TMainComponents& c) { return c.PLs->UI.Settings.RegKeyPath; }, TKWMethod::MethodEnumPLs, {}, {}},
    {"DocumentTypes", "DocumentTypes2", "SVDTsUIFrm", "DTs", [](TMainComponents& c) { return c.DTs->UI.Settings.RegKeyPath; },
     TKWMethod::MethodEnumDTsByClassification, {}, {"0", "0"}},
    {"Holds", "Holds1", "SVHoldsUIFrm", "Holds", [](TMainComponents& c) { return c.Holds->UI.Settings.RegKeyPath; },
     TKWMethod::MethodEnumHolds, {}, {}},
    {"RetentionSchedules", "RetentionSchedules1", "SVRSsUIFrm", "RSs",
     [](TMainComponents& c) { return c.RSs->UI.Settings.RegKeyPath; }, TKWMethod::MethodEnumRSs, {}, {}},
    {"Guests", "MainMenuPortalGuests", "SVGuestsUIFrm", "Guests",
     [](TMainComponents& c) { return c.Guests->UI.Settings.RegKeyPath; }, TKWMethod::MethodEnumGuests, {}, {}},
    {"PortalConfiguration", "MainMenuPortalConfig", "SVPortalUIFrm", "Portal",
     [](TMainComponents& c) { return c.Portal->UI.Settings.RegKeyPath; }, TKWMethod::MethodGetPortal, {}, {}},
    {"Kelmarsh", "MenuAdministrationKelmarsh", "SVDCUIFrm", "Kelmarsh",
     [](TMainComponents& c) { return c.Kelmarsh->UI.Settings.RegKeyPath; }, TKWMethod::MethodGetP2P, {}, {}, false},
};

// Serves the table of openers and the single tests below alike. Those written with TEST_F have no
// parameter and must not call GetParam.
class MenuOpenerTest : public MainFrmTest, public ::testing::WithParamInterface<OpenerCase> {
protected:
    // Points the main window's TP at the fake server and gives it a login. The values matter:
    // tests look for Records in the request and for ann on a component's own connection.
    TMainFrm& connectedWindow()
    {
        TMainFrm& main = createWindow();
        main.TP->Server.Server = QStringLiteral("127.0.0.1");
        main.TP->Server.Port = server.port();
        main.TP->Login.DB = QStringLiteral("Records");
        main.TP->Login.UN = QStringLiteral("ann");
        return main;
    }

    // Finds actions only, not menus, and returns null for an unknown name. Apart from the table
    // test, callers use the result unchecked.
    QAction* item(TMainFrm& main, const char* Name)
    {
        return main.findChild<QAction*>(QString::fromLatin1(Name));
    }

    FakeServer server;
};

// The settings key a component must have when the main window owns it: the main window's path with
// the component's name at the end.
QString MainKey(const QString& Component)
{
    return QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\") + Component;
}

TEST_P(MenuOpenerTest, TheItemOpensItsWindowUnderItsOwnKeyWithTheMainConnection)
{
    const OpenerCase& c = GetParam();
    TMainFrm& main = connectedWindow();
    QAction* opener = item(main, c.item);
    ASSERT_NE(opener, nullptr);
    // Who may see the item is the visibility table's matter; a hidden action cannot be triggered.
    opener->setVisible(true);
    const QString windowName = QString::fromLatin1(c.window);
    // Both are needed: the window may be visible before its request has reached the server, and
    // closing it then would leave nothing to check.
    const auto opened = [&] { return VisibleWindow(windowName) && !server.requestsFor(c.method).isEmpty(); };
    // A window that shows pumps events before its modal loop runs; closing it then would leave
    // the loop waiting for ever.
    const auto inItsLoop = [&] { return opened() && QThread::currentThread()->loopLevel() > 0; };
    bool seen = false;
    if (c.modal) {
        WhenReady(inItsLoop, [&] {
            seen = true;
            // Ends the modal loop, which lets the trigger() call below return.
            VisibleWindow<QDialog>(windowName)->done(QDialog::Rejected);
        });
        opener->trigger();
    } else {
        // Returns at once here, so the test itself waits and then closes the window.
        opener->trigger();
        seen = QTest::qWaitFor(opened, kWait);
        if (QWidget* window = VisibleWindow(windowName))
            window->close();
    }
    // Must come before first() below: seen is true only once a request was recorded, and first()
    // needs a list that is not empty.
    ASSERT_TRUE(seen);

    const FakeRequest sent = server.requestsFor(c.method).first();
    EXPECT_EQ(sent.header(u"DB"), "Records");
    const QStringList lines = sent.callerHeaderLines();
    for (const QString& line : c.headers)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.trimmed() == line; }))
            << qPrintable(line) << " not among " << qPrintable(lines.join(u'|'));
    if (!c.params.isEmpty()) {
        EXPECT_EQ(sent.postParams(), c.params);
    }
    // Read after the window has opened, so it is the key the component really had in use.
    EXPECT_EQ(c.key(main.Components()), MainKey(QString::fromLatin1(c.component)));
}

INSTANTIATE_TEST_SUITE_P(Openers, MenuOpenerTest, ::testing::ValuesIn(kOpenerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The forms that live as long as the program ------------------------------------------------

TEST_F(MenuOpenerTest, TheFormsOfTheProgramShowWithoutWaitingAndTheQueueReloads)
{
    TMainFrm& main = connectedWindow();
    const auto coMgmt = std::make_unique<TCOMgmtFrm>();
    const auto uel = std::make_unique<TUELFrm>();
    const auto alerts = std::make_unique<TAlertsFrm>();
    const auto queue = std::make_unique<TCVFrm>();
    // The items reach these forms through the program's global pointers, so those are set to the
    // forms owned here before anything is triggered.
    COMgmtFrm = coMgmt.get();
    UELFrm = uel.get();
    AlertsFrm = alerts.get();
    CVFrm = queue.get();
    // One context for the three forms; the queue's request must carry the main window's database,
    // which is checked below.
    coMgmt->Context = uel->Context = queue->Context = &main.Context();
    for (const char* name : {"COMgmt", "MainMenuAdminSecurityUserEventLog", "MainMenuFileAlerts", "CVQueue"})
        item(main, name)->setVisible(true);

    // Nothing closes these windows, so the three calls in a row also show that none of the items
    // waits for its window.
    item(main, "COMgmt")->trigger();
    item(main, "MainMenuAdminSecurityUserEventLog")->trigger();
    item(main, "CVQueue")->trigger();
    EXPECT_TRUE(coMgmt->isVisible());
    EXPECT_TRUE(uel->isVisible());
    EXPECT_TRUE(queue->isVisible());
    ASSERT_TRUE(server.waitForRequests(1));
    // The queue was opened last, yet its request has to be the first one: the other two forms must
    // not have sent any before it.
    const FakeRequest reload = server.requests().first();
    EXPECT_EQ(reload.method, int(TKWMethod::MethodCVGetQueue));
    EXPECT_EQ(reload.header(u"DB"), "Records");

    item(main, "AlertsTBtn")->trigger();
    EXPECT_TRUE(alerts->isVisible());
    // Without this the menu item's check would pass on the window that the button had already
    // shown.
    alerts->hide();
    item(main, "MainMenuFileAlerts")->trigger();
    EXPECT_TRUE(alerts->isVisible());
}

// The alerts window and the custom search form stay on top, yet a modal window opened after them,
// here one of the main window's, comes above them: while that is up they leave the top, still
// shown and still asking for the top, and they are back on top once the modal window closes.
TEST_F(MenuOpenerTest, TheWindowsKeptOnTopLeaveTheTopWhileAModalWindowOpenedAfterThemIsUp)
{
    TMainFrm& main = connectedWindow();
    const auto alerts = std::make_unique<TAlertsFrm>();
    const auto customSearch = std::make_unique<TCSFFrm>();
    AlertsFrm = alerts.get();
    item(main, "AlertsTBtn")->trigger();
    customSearch->show();
    const QList<QWidget*> windows{alerts.get(), customSearch.get()};
    // Asks the native window, not the widget. The two may differ, and that difference is what the
    // test is about. The handle exists only once the window has been created, hence the wait for
    // exposure before the first use.
    const auto onTop = [](const QWidget* Window) {
        return Window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    for (QWidget* window : windows) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(onTop(window)) << window->objectName().toStdString();
    }

    QDialog dialog(&main);
    // Shown with show() and not exec(), so the dialog is modal but the test goes on running while
    // it is up.
    dialog.setModal(true);
    dialog.show();
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        // The flag may change only after events have been handled, so this waits for it instead of
        // looking once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !onTop(window); }, kWait));
        // The widget still asks for the top although its native window has left it, which is the
        // state to return to afterwards.
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(window->isVisible());
    }
    dialog.hide();
    for (QWidget* window : windows)
        EXPECT_TRUE(QTest::qWaitFor([&] { return onTop(window); }, kWait)) << window->objectName().toStdString();
}

// --- The master document type ---------------------------------------------------------------------

TEST_F(MenuOpenerTest, TheLoginNamesTheMasterDocumentTypeInItsItemsHintsAndComponents)
{
    // No server is set up, because applying the name needs only the window.
    TMainFrm& main = createWindow();

    // One call has to reach menu texts, tool tips and components; the checks below take some of
    // each.
    main.ApplyMDTName(QStringLiteral("Student"));

    // The ampersand marks the shortcut letter and belongs to the expected text, while the chart
    // and Add captions have none.
    EXPECT_EQ(item(main, "MasterDocumentType2")->text(), "&Student");
    EXPECT_EQ(item(main, "MenuFileMDTChart")->text(), "Student Chart");
    EXPECT_EQ(item(main, "MDTRecsTBtn")->toolTip(), "Student Chart");
    EXPECT_EQ(item(main, "MenuFileAddMDT")->text(), "Add Student");
    EXPECT_EQ(item(main, "CreateMDTRecTBtn")->toolTip(), "Add Student");
    EXPECT_EQ(main.Components().MDTQuery->MDTName, "Student");
    EXPECT_EQ(main.Components().MDTRecs->MDTName, "Student");
    EXPECT_EQ(main.Components().MDTCI->MDTName, "Student");
    // Compares pointers: the components must be linked to the very instances the main window
    // holds, from MDTQuery to MDTRecs and on to MDTCI.
    EXPECT_EQ(main.Components().MDTQuery->MDTRecs, main.Components().MDTRecs);
    EXPECT_EQ(main.Components().MDTRecs->MDTCI, main.Components().MDTCI);
    EXPECT_EQ(main.Components().Guests->MDTName, "Student");
}

TEST_F(MenuOpenerTest, ClosingTheMasterDocumentTypeEditorWithoutANameKeepsTheCaptions)
{
    TMainFrm& main = createWindow();
    main.ApplyMDTName(QStringLiteral("Student"));
    // Set by hand so that there is a session name which rejecting the editor could wrongly clear.
    CurrentProfile.MDTName = QStringLiteral("Student");
    item(main, "MasterDocumentType1")->setVisible(true);

    bool seen = false;
    // Waits for the modal loop as well as the window, for the reason given in the opener test.
    WhenReady([] { return VisibleWindow(QStringLiteral("SVMDTUIFrm")) && QThread::currentThread()->loopLevel() > 0; },
              [&] {
                  seen = true;
                  VisibleWindow<QDialog>(QStringLiteral("SVMDTUIFrm"))->reject();
              });
    item(main, "MasterDocumentType1")->trigger();

    EXPECT_TRUE(seen);
    EXPECT_EQ(main.Components().MDT->UI.Settings.RegKeyPath, MainKey(QStringLiteral("MDT")));
    EXPECT_EQ(CurrentProfile.MDTName, "Student");
    EXPECT_EQ(item(main, "MasterDocumentType2")->text(), "&Student");
}

// A saved definition's name becomes the captions' and the session's.
TEST_F(MenuOpenerTest, SavingTheMasterDocumentTypeRenamesTheCaptions)
{
    QStringList definition = SampleMDTDefinitionItems();
    definition[1] = QStringLiteral("0");
    // Both replies are in place before the editor opens: the first fills it, the second answers
    // the save with the new name.
    server.reply(TKWMethod::MethodGetMDT, FakeReply::ok(WriteCommaText(definition)));
    server.reply(TKWMethod::MethodModifyMDT, FakeReply::ok(QStringLiteral("Learner")));
    TMainFrm& main = connectedWindow();
    main.ApplyMDTName(QStringLiteral("Student"));
    item(main, "MasterDocumentType1")->setVisible(true);

    WhenReady(
        [] {
            auto* editor = VisibleWindow<TSVMDTUIFrm>(QStringLiteral("SVMDTUIFrm"));
            // A visible editor is not enough. Clicking a disabled button does nothing, and the
            // editor would then stay open and block the trigger.
            return editor && editor->OKBtn->isEnabled();
        },
        [] {
            // Looked up again because neither lambda captures anything.
            auto* editor = VisibleWindow<TSVMDTUIFrm>(QStringLiteral("SVMDTUIFrm"));
            editor->NameTxt->setText(QStringLiteral("Learner"));
            editor->OKBtn->click();
        });
    item(main, "MasterDocumentType1")->trigger();

    // value(0) gives an empty default when there is no request or no parameter, so a save that was
    // never sent fails the comparison.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyMDT).value(0).postParams().value(0), "Learner");
    // The session's name and the caption must change together, from Student to Learner.
    EXPECT_EQ(CurrentProfile.MDTName, "Learner");
    EXPECT_EQ(item(main, "MasterDocumentType2")->text(), "&Learner");
}

// The chart and Add open the records window on a request component of its own, connected as TP is.
TEST_F(MenuOpenerTest, TheRecordsWindowTalksAsTheMainWindowDoesAndAddAsksForANewRecord)
{
    TMainFrm& main = connectedWindow();
    // Port and user agent get values of their own so that the checks at the end can see them
    // carried over to the TP of the records component.
    main.TP->Server.DocPort = 9612;
    main.TP->UserAgent = QStringLiteral("Stavdesk");
    main.ApplyMDTName(QStringLiteral("Student"));
    TSVMDTRecs& records = *main.Components().MDTRecs;
    // Five ways into the same window; create marks the two that must also bring up the entry for a
    // new record.
    const struct {
        const char* item;
        bool create;
    } clicks[] = {{"MenuFileMDTChart", false}, {"MDTRecsTBtn", false}, {"MasterDocumentType2", false},
                  {"MenuFileAddMDT", true}, {"CreateMDTRecTBtn", true}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.item);
        item(main, click.item)->setVisible(true);
        QString caption;
        bool entryOpened = false;
        // Add opens the new record's entry over the list at once.
        if (click.create)
            WhenReady([] { return VisibleWindow(QStringLiteral("SVMDTCIUIFrm")) != nullptr; },
                      [&] {
                          entryOpened = true;
                          VisibleWindow<QDialog>(QStringLiteral("SVMDTCIUIFrm"))->reject();
                      });
        WhenReady(
            [&] {
                // The entry window has to be gone first, since it lies over the list. For a click
                // that should not open one, an unexpected entry would keep this from ever becoming
                // true.
                return VisibleWindow(QStringLiteral("SVMDTRecsUIFrm")) && QThread::currentThread()->loopLevel() > 0
                    && !VisibleWindow(QStringLiteral("SVMDTCIUIFrm"));
            },
            [&] {
                auto* window = VisibleWindow<QDialog>(QStringLiteral("SVMDTRecsUIFrm"));
                // Read before reject(), while the window is certain to exist.
                caption = window->windowTitle();
                window->reject();
            });
        // Comes back only after the callbacks have closed the windows, so caption and entryOpened
        // are settled from here on.
        item(main, click.item)->trigger();

        EXPECT_EQ(caption, "Student Records");
        EXPECT_EQ(entryOpened, click.create);
        EXPECT_EQ(main.Components().MDTQuery->UI.Settings.RegKeyPath, MainKey(QStringLiteral("MDTQuery")));
        EXPECT_EQ(records.UI.Settings.RegKeyPath, MainKey(QStringLiteral("MDTRecs")));
        // From here on the component's own TP is compared with what was set on the main window's:
        // address, both ports, user agent and login.
        EXPECT_EQ(records.TP->Server.Server, "127.0.0.1");
        EXPECT_EQ(records.TP->Server.Port, server.port());
        EXPECT_EQ(records.TP->Server.DocPort, 9612);
        EXPECT_EQ(records.TP->UserAgent, "Stavdesk");
        EXPECT_EQ(records.TP->Login.DB, "Records");
        EXPECT_EQ(records.TP->Login.UN, "ann");
    }
}

}  // namespace
