// The Browser tab over a fake web view: the address box, the view's events, the toolbar's page
// buttons, and the address lists against the fake server.

#include "BrowserTab.h"
#include "DesktopBrowserView.h"
#include "SearchFixture.h"

#include "CaseName.h"
#include "SessionReply.h"

#include "ComboItems.h"
#include "DesktopOpener.h"
#include "Registry.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QUrl>

namespace {

using namespace searchtest;

// Stands in for the page engine: it loads nothing and only notes what the tab asks of it. The
// events a real view would raise, such as a command becoming available or the view failing, are
// raised by the tests, which call the On... handlers themselves.
class FakeBrowserView final : public TBrowserView {
public:
    explicit FakeBrowserView(QWidget* Parent) : widget(new QWidget(Parent)) {}
    // The widget is also a child of Parent. If the parent is destroyed first, the QPointer has
    // turned null and this delete does nothing, so the widget is not deleted twice.
    ~FakeBrowserView() override { delete widget; }

    QWidget* Widget() override { return widget; }
    // The handler runs before the location changes, so LocationURL still gives the previous
    // address while OnBeforeNavigate is being handled.
    void Navigate(const QUrl& URL) override
    {
        OnBeforeNavigate(URL);
        location = URL.toString();
        navigated << location;
    }
    void Refresh() override { calls << "Refresh"; }
    void GoBack() override { calls << "GoBack"; }
    void GoForward() override { calls << "GoForward"; }
    QString LocationURL() const override { return location; }

    QPointer<QWidget> widget;
    QString location;
    QStringList navigated;
    QStringList calls;
};

// One address as typed and the address that BrowserAddress must make of it.
struct AddressCase {
    const char* name;
    const char* typed;
    const char* address;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of the bytes of the struct.
void PrintTo(const AddressCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

const AddressCase kAddresses[] = {
    {"HostWithoutScheme", "intranet.example/page", "http://intranet.example/page"},
    {"HttpKept", "http://a.example", "http://a.example"},
    {"HttpsInCapitalsKept", "HTTPS://x", "HTTPS://x"},
    {"MixedCaseHttpKept", "Http://b.example", "Http://b.example"},
    {"OtherSchemeGetsHttp", "ftp://c.example", "http://ftp://c.example"},
    {"SchemeLaterInTheText", "c.example/?u=http://d", "http://c.example/?u=http://d"},
};

class BrowserAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(BrowserAddressTest, AddsHttpOnlyWithoutAWebScheme)
{
    EXPECT_EQ(BrowserAddress(QString::fromLatin1(GetParam().typed)), QString::fromLatin1(GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(Addresses, BrowserAddressTest, testing::ValuesIn(kAddresses), PrintedCaseName());

// Builds the layouts of a login with three rows, each written as comma text and then quoted again
// as one item of the outer text. Row 1 has "0" in its third cell and does not turn up among the
// address lists; 2 and 5 do, and 2 is the default. StoredAddressList is the list the user chose
// last: 5 chooses "Suppliers", while 0 falls back to the default, list 2.
TKWLayoutMenus sessionRows(int StoredAddressList)
{
    const QString item33 = WriteCommaText({WriteCommaText({"1", "Standard", "0", "1", "0", "0", ""}),
                                           WriteCommaText({"2", "Intranet", "1", "1", "0", "0", ""}),
                                           WriteCommaText({"5", "Suppliers", "1", "0", "0", "0", ""})});
    return SessionLayouts(item33, 0, StoredAddressList);
}

// Puts a Browser tab with a fake view on the search fixture's context and History, and routes the
// fake server's replies to the tab. The helpers read back the three places where an address list
// shows: the popup menu, the drop-down and the registry.
class BrowserTabTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // The profile is global, so it is emptied before it is filled, here and again in TearDown,
        // to keep one test's role or login out of the next. Server, DB and UN also make up the
        // registry path that storedAddressList reads.
        CurrentProfile = {};
        CurrentProfile.Server = QStringLiteral("docs.example/");
        CurrentProfile.DB = QStringLiteral("Records");
        CurrentProfile.UN = QStringLiteral("ann");
        // The tab owns the view that this factory makes; the fixture keeps a plain pointer to
        // raise events with. That pointer dangles as soon as the tab drops the view, so it must
        // not be used after OnFailed.
        tab = std::make_unique<TBrowserTab>(*context, search->History, [this](QWidget* Parent, QString&) {
            auto made = std::make_unique<FakeBrowserView>(Parent);
            view = made.get();
            return made;
        });
        // The main reply handler hands each reply to the branch of the method sent.
        context->TPComponent.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) {
            // The branch is looked up by the method the component holds when the reply comes in. A
            // method without a branch yields an empty function, and its reply is dropped.
            const QStringList items = ReadCommaText(Text);
            if (const auto branch = context->branches.value(Ord(context->TPComponent.Server.Method)))
                branch({Text, items, Headers, ID});
        };
        tab->CreateBrowserControls();
    }

    void TearDown() override
    {
        // The tab works on the context and the History of the search fixture, so it has to go
        // before the base class takes those down.
        tab.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    // The path is written out in full rather than built by the client's own code, so a change of
    // the storage place fails the tests. The server part keeps its trailing slash.
    QString storedAddressList() const
    {
        return TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                    QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\docs.example/\\Records\\ann\\WB"),
                                    QStringLiteral("AL"));
    }

    // The address lists follow six fixed entries in the popup, hence the start at 6; adding a
    // fixed entry means raising it. A checked list gets " *", so "Suppliers *" is the chosen one.
    QStringList listCaptions() const
    {
        QStringList captions;
        const QList<QAction*> items = tab->BrowserPUM->actions();
        for (qsizetype n = 6; n < items.size(); ++n)
            captions << items[n]->text() + (items[n]->isChecked() ? QStringLiteral(" *") : QString());
        return captions;
    }

    QStringList dropDown() const
    {
        return ComboItems(tab->WBCB);
    }

    std::unique_ptr<TBrowserTab> tab;
    FakeBrowserView* view = nullptr;
};

TEST_F(BrowserTabTest, EnterInTheAddressBoxNavigatesOnceWithTheSchemeAdded)
{
    // The second address typed below is also an entry of the drop-down. An editable combo box can
    // report such a match as an activated item on Return as well, so this is the case where one
    // key press could navigate twice.
    tab->WBCB->addItem(QStringLiteral("http://intranet.example"));
    // Keys go where the focus is: to the box, which hands them to its line edit itself.
    for (const char* typed : {"intranet.example", "http://intranet.example"}) {
        tab->WBCB->setEditText(QString::fromLatin1(typed));
        QTest::keyClick(tab->WBCB, Qt::Key_Return);
    }
    // An ordinary key edits the text only: the list of navigations must stay at two.
    QTest::keyClick(tab->WBCB, Qt::Key_A);

    EXPECT_EQ(view->navigated, (QStringList{"http://intranet.example", "http://intranet.example"}));
    EXPECT_EQ(context->mainPC->currentWidget(), context->wbts) << "every navigation shows the Browser tab";
}

TEST_F(BrowserTabTest, ThePageButtonsFollowTheViewOnlyWhileItsTabShows)
{
    // Snapshot 2 of 2 is the newest, so the results have a previous page and no next one. The view
    // is then told the opposite about going forward, which makes it visible whose state the
    // buttons show.
    search->History.HistoryIndex = 2;
    search->History.HistoryCount = 2;
    context->forwardTBtn->setEnabled(false);
    view->location = QStringLiteral("http://b.example/");
    // Raised while the results tab is in front: the tab has to remember the state without touching
    // the shared button, yet the address box takes the view's location at once.
    view->OnCommandStateChange(TBrowserCommand::NavigateForward, true);
    EXPECT_FALSE(context->forwardTBtn->isEnabled()) << "the results' buttons stay the results'";
    EXPECT_EQ(tab->WBCB->currentText(), "http://b.example/");

    context->mainPC->setCurrentWidget(context->wbts);
    EXPECT_EQ(context->backTBtn->toolTip(), "Previous Page");
    EXPECT_EQ(context->refreshTBtn->toolTip(), "Refresh Page");
    // The view has not yet reported that it can go back, so its state for that command is still
    // off, although the results could go back.
    EXPECT_FALSE(context->backTBtn->isEnabled());
    EXPECT_TRUE(context->forwardTBtn->isEnabled());
    view->OnCommandStateChange(TBrowserCommand::NavigateBack, true);
    EXPECT_TRUE(context->backTBtn->isEnabled());
    view->OnStatusTextChange(QStringLiteral("http://b.example/next"));
    EXPECT_EQ(tab->WBSB->currentMessage(), "http://b.example/next");

    context->mainPC->setCurrentWidget(context->ftvts);
    EXPECT_EQ(context->forwardTBtn->toolTip(), "Next Results");
    EXPECT_TRUE(context->backTBtn->isEnabled()) << "snapshot 2 of 2 has one before it";
    // The view still allows going forward, so a disabled button proves that the state came from
    // the results' history again.
    EXPECT_FALSE(context->forwardTBtn->isEnabled());
}

TEST_F(BrowserTabTest, AFailingViewGivesWayToTheDesktopsBrowserAndSaysWhy)
{
    // The QPointer turns null when the widget is really deleted. That is awaited, as the deletion
    // need not happen inside the OnFailed call.
    QPointer<QWidget> failed = view->widget;
    view->OnFailed(QStringLiteral("the page engine's render process crashed (exit code 11)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.isNull(); }, kWait));

    EXPECT_EQ(tab->WBSB->currentMessage(), "Web pages open in the desktop's web browser: the page engine's render "
                                           "process crashed (exit code 11).");
    ASSERT_NE(tab->View(), nullptr);
    EXPECT_EQ(tab->View()->Widget()->parentWidget(), context->wbts);
    // Asking for the controls again must keep the replacement view instead of adding another
    // widget named "WB" to the page.
    tab->CreateBrowserControls();
    EXPECT_EQ(context->wbts->findChildren<QWidget*>(QStringLiteral("WB")).size(), 1) << "one view, never stacked";
}

TEST_F(BrowserTabTest, ARightClickOnTheTabsOpensThePopupOfTheTabUnderIt)
{
    QPoint resultsPopupAt;
    // Replaces the results' popup with a note of the position it was asked to open at.
    tab->ShowResultsPUM = [&](const QPoint& At) { resultsPopupAt = At; };
    QTabBar* tabs = context->mainPC->tabBar();
    context->window.show();

    const auto rightClick = [&](int Tab) {
        const QPoint at = tabs->tabRect(Tab).center();
        // QTest's mouse clicks do not produce a context menu event, so one is built by hand with
        // both the local and the global position, as the window system would send it.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
        QApplication::sendEvent(tabs, &menu);
    };

    rightClick(1);
    EXPECT_EQ(context->mainPC->currentWidget(), context->wbts);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->BrowserPUM->isVisible(); }, kWait));
    // Closed again so that the last check can tell that the click on the results tab did not open
    // it.
    tab->BrowserPUM->hide();

    rightClick(0);
    EXPECT_EQ(context->mainPC->currentWidget(), context->ftvts);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !resultsPopupAt.isNull(); }, kWait));
    EXPECT_EQ(resultsPopupAt, tabs->mapToGlobal(tabs->tabRect(0).center()));
    EXPECT_FALSE(tab->BrowserPUM->isVisible());
}

TEST_F(BrowserTabTest, ASecondLoginListsEachAddressListOnceWithTheStoredOneChosen)
{
    tab->BuildAddressLists(sessionRows(0));
    // A leftover of the first login, which the second call must remove from the drop-down.
    tab->WBCB->addItem(QStringLiteral("http://left.example"));
    tab->BuildAddressLists(sessionRows(5));

    // Both logins bring the same rows, so appending without clearing would show each list twice.
    // The check mark sits on the stored list 5, not on the default.
    EXPECT_EQ(listCaptions(), (QStringList{"Intranet (Default)", "Suppliers *"}));
    EXPECT_EQ(tab->BrowserPUMTag, 5);
    EXPECT_TRUE(dropDown().isEmpty());
    EXPECT_EQ(tab->LoginAddressListItem, tab->AddressListItem(5));
}

TEST_F(BrowserTabTest, TheLoginsListIsLoadedAfterEachLayoutReply)
{
    // The first item names the list that the addresses belong to; the rest are the addresses and
    // fill the drop-down in this order.
    server.reply(TKWMethod::MethodGetAddressList,
                 FakeReply::ok(WriteCommaText({"2", "http://a.example/", "http://b.example/"})));
    tab->BuildAddressLists(sessionRows(0));

    // Nothing was stored, so the login's list is the default one and its ID, 2, is what gets
    // posted. Choosing it also writes 2 to the registry.
    const FakeRequest request = nextRequest(Ord(TKWMethod::MethodGetAddressList), [&] { tab->ClickLoginAddressListItem(); });

    EXPECT_EQ(request.postParams(), QStringList{"2"});
    EXPECT_EQ(dropDown(), (QStringList{"http://a.example/", "http://b.example/"}));
    EXPECT_EQ(storedAddressList(), "2");
}

// The state in which the popup opens, and which of its four editing entries must then be visible.
// Role 0 is the administrator, and current is the ID of the chosen list, with 0 for none.
struct PopupCase {
    const char* name;
    int role;
    int current;
    const char* typed;
    bool create, add, setDefault, remove;
};

void PrintTo(const PopupCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

// Creating a list takes only the role, setting the default and deleting need a chosen list as
// well, and adding needs a list and an address that is not blank after trimming.
const PopupCase kPopups[] = {
    {"AdministratorWithListAndAddress", 0, 2, " http://a.example ", true, true, true, true},
    {"AdministratorWithBlankAddress", 0, 2, "  ", true, false, true, true},
    {"AdministratorWithoutList", 0, 0, "http://a.example", true, false, false, false},
    {"OtherRole", 1, 2, "http://a.example", false, false, false, false},
};

// The fixture already brings testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class BrowserPopupTest : public BrowserTabTest, public testing::WithParamInterface<PopupCase> {};

TEST_P(BrowserPopupTest, OnlyAnAdministratorChangesLists)
{
    const PopupCase& c = GetParam();
    tab->BuildAddressLists(sessionRows(c.current));
    // A stored 0 makes the tab choose the default list, so the state without a list has to be set
    // by hand.
    if (c.current == 0)
        tab->BrowserPUMTag = 0;
    CurrentProfile.Role = std::uint8_t(c.role);
    tab->WBCB->setEditText(QString::fromLatin1(c.typed));

    // Called directly, with no menu opened. The checks below read the visibility set on each
    // action, which does not depend on the menu being on screen.
    tab->BrowserPUMPopup();

    EXPECT_EQ(tab->BrowserPUMSaveAL->isVisible(), c.create);
    EXPECT_EQ(tab->BrowserPUMAddURLtoAL->isVisible(), c.add);
    EXPECT_EQ(tab->BrowserPUMSetasDefault->isVisible(), c.setDefault);
    EXPECT_EQ(tab->BrowserPUMDeleteAL->isVisible(), c.remove);
    // Only the first case has an entry for adding, and its address was typed with blanks around
    // it, so the texts also show the trimming.
    if (c.add) {
        EXPECT_EQ(tab->BrowserPUMAddURLtoAL->text(), "Add 'http://a.example' to 'Intranet (Default)'");
        EXPECT_EQ(tab->BrowserPUMSetasDefault->text(), "Set 'Intranet (Default)' as D&efault");
        EXPECT_EQ(tab->BrowserPUMDeleteAL->text(), "&Delete Address List 'Intranet (Default)'");
    }
    for (const QString& item : listCaptions())
        EXPECT_FALSE(item.isEmpty()) << "every user can choose a list";
}

INSTANTIATE_TEST_SUITE_P(Popups, BrowserPopupTest, testing::ValuesIn(kPopups), PrintedCaseName());

// One list goes through its whole life, so each step relies on the one before: list 9 is created
// and becomes the chosen list, gets an address, becomes the default and is deleted.
TEST_F(BrowserTabTest, CreateAddSetDefaultAndDeleteAList)
{
    tab->BuildAddressLists(sessionRows(0));
    server.reply(TKWMethod::MethodSaveAddressList, FakeReply::ok(WriteCommaText({"9", "Vendors"})));
    server.reply(TKWMethod::MethodAddToAddressList, FakeReply::ok(WriteCommaText({"9", "http://v.example"})));
    server.reply(TKWMethod::MethodSetDefaultAddressList, FakeReply::ok("9"));
    server.reply(TKWMethod::MethodDeleteAddressList, FakeReply::ok("9"));

    // The first name is blank, the second has blanks around it. The count of save requests is read
    // after both, so a request for the blank name would make it two.
    dialogs.enterText(QStringLiteral("  "));
    tab->BrowserPUMSaveALClick();
    dialogs.enterText(QStringLiteral(" Vendors "));
    EXPECT_EQ(nextRequest(Ord(TKWMethod::MethodSaveAddressList), [&] { tab->BrowserPUMSaveALClick(); }).postParams(),
              QStringList{"Vendors"});
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodSaveAddressList).size(), 1) << "a blank name cancels";
    // The new entry takes its ID and caption from the reply, is chosen at once and is stored as
    // the user's list.
    EXPECT_EQ(listCaptions(), (QStringList{"Intranet (Default)", "Suppliers", "Vendors *"}));
    EXPECT_EQ(storedAddressList(), "9");

    tab->WBCB->setEditText(QStringLiteral(" http://v.example "));
    EXPECT_EQ(nextRequest(Ord(TKWMethod::MethodAddToAddressList), [&] { tab->BrowserPUMAddURLtoALClick(); }).postParams(),
              (QStringList{"9", "http://v.example"}));
    EXPECT_EQ(dropDown(), QStringList{"http://v.example"});

    dialogs.answer(platform::Answer::Yes);
    nextRequest(Ord(TKWMethod::MethodSetDefaultAddressList), [&] { tab->BrowserPUMSetasDefaultClick(); });
    // There is one default at a time: the mark moves from "Intranet" to "Vendors".
    EXPECT_EQ(listCaptions(), (QStringList{"Intranet", "Suppliers", "Vendors (Default) *"}));

    dialogs.answer(platform::Answer::Yes);
    nextRequest(Ord(TKWMethod::MethodDeleteAddressList), [&] { tab->BrowserPUMDeleteALClick(); });
    // Deleting the chosen list leaves none chosen: the tag and the stored value go to 0, and
    // neither the check mark nor the default mark passes to another list.
    EXPECT_EQ(listCaptions(), (QStringList{"Intranet", "Suppliers"}));
    EXPECT_TRUE(dropDown().isEmpty());
    EXPECT_EQ(tab->WBCB->currentText(), "");
    EXPECT_EQ(tab->BrowserPUMTag, 0);
    EXPECT_EQ(storedAddressList(), "0");
}

TEST_F(BrowserTabTest, AFailedRequestLeavesTheListsAsTheyWere)
{
    tab->BuildAddressLists(sessionRows(5));
    tab->WBCB->addItem(QStringLiteral("http://kept.example"));
    server.reply(TKWMethod::MethodDeleteAddressList, FakeReply::status("HTTP/1.1 499 Access Denied"));
    // Takes the failure and does nothing, so the test sees only what the tab itself does with its
    // lists.
    context->TPComponent.OnFailure = [](const QString&, int, int) {};

    dialogs.answer(platform::Answer::Yes);
    nextRequest(Ord(TKWMethod::MethodDeleteAddressList), [&] { tab->BrowserPUMDeleteALClick(); });

    EXPECT_EQ(listCaptions(), (QStringList{"Intranet (Default)", "Suppliers *"}));
    EXPECT_EQ(dropDown(), QStringList{"http://kept.example"});
    EXPECT_EQ(tab->BrowserPUMTag, 5);
}

// --- Without the page engine: the desktop's browser ---------------------------------------------

// The desktop's opener replaced by a script that notes its arguments and ends with the exit code
// the case gives; the opener's failure is told as the other openers tell theirs.
struct DesktopOpenCase {
    const char* name;
    int exitCode;  // -1: no opener program at all
    const char* failure;  // what the status and the box say after "could not open <address>: "
};

void PrintTo(const DesktopOpenCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

// The opener's exit code decides the text in brackets: 3 and 4 each have their own. Without a
// program there is no exit code, and the failure is that it cannot be started.
const DesktopOpenCase kDesktopOpens[] = {
    {"NoBrowserForTheAddress", 3, "ended with exit code 3 (a required tool could not be found)."},
    {"TheActionFailed", 4, "ended with exit code 4 (the action failed)."},
    {"NoOpenerProgram", -1, "cannot be started"},
};

class DesktopBrowserViewTest : public StavlinTest, public testing::WithParamInterface<DesktopOpenCase> {
protected:
    // Points the opener setting at a script that appends its arguments to opened.log and ends with
    // ExitCode; for 3 its last line is "exit 3". A negative code gives the path of a file that is
    // not created, so starting it fails. EXPECT is used because ASSERT cannot return from a
    // function that has a result.
    QString useOpener(int ExitCode)
    {
        const QString program = ExitCode < 0 ? filePath("no-such-opener")
                                             : writeFile("opener.sh", QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexit %2\n")
                                                                          .arg(filePath("opened.log"))
                                                                          .arg(ExitCode)
                                                                          .toUtf8());
        // The script has to be executable by its owner, or starting it would fail and hide the
        // exit code under test.
        if (ExitCode >= 0) {
            EXPECT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        EXPECT_TRUE(platform::Registry::user().setValue(platform::RegistryRoot::CurrentUser, platform::kOpenerSettingsKey,
                                                        platform::kOpenerProgramValue, program));
        return program;
    }

    // Declared before the view, so it exists when the view is built on it and is destroyed after
    // it.
    QWidget parent;
    TDesktopBrowserView view{&parent, QStringLiteral("no display")};
    QStringList statuses;
};

TEST_P(DesktopBrowserViewTest, AnOpenerThatFailsIsToldNeverCalledOpened)
{
    const DesktopOpenCase& c = GetParam();
    const QString program = useOpener(c.exitCode);
    // Set before Navigate, as the first status is expected to be the hand-over itself.
    view.OnStatusTextChange = [&](const QString& Text) { statuses << Text; };
    const QString address = QStringLiteral("http://intranet.example/page");

    view.Navigate(QUrl(address));

    // The exit code is known only after the opener has ended, so the box is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    const QString told = dialogs.messageTexts().constFirst();
    EXPECT_TRUE(told.startsWith("The desktop's web browser could not open " + address + ": the desktop's opener \""
                                + program + "\" " + QString::fromUtf8(c.failure)))
        << told.toStdString();
    // Exactly two statuses in this order: the hand-over, which claims no success, and then the
    // same text as the box.
    EXPECT_EQ(statuses, QStringList({"Handed to the desktop's web browser: " + address, told}));
    if (c.exitCode >= 0) {
        // echo ends its line with a newline and would put further arguments after a blank, so this
        // exact content means one call with the address alone.
        EXPECT_EQ(readFile(filePath("opened.log")), (address + u'\n').toUtf8()) << "the address is its one argument";
    }
}

INSTANTIATE_TEST_SUITE_P(Openers, DesktopBrowserViewTest, testing::ValuesIn(kDesktopOpens), PrintedCaseName());

}  // namespace
