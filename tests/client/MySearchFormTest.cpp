/*
 * Opens the search form editor against a fake server and checks both the list it shows and the
 * rows it posts back. GetCSF and the button click block in a modal loop, so each test first
 * registers an action that waits for the window, works it and closes it; the checks run after the
 * call returns. The first fixture drives TSVMSF directly with its own connection, the second goes
 * through the main window's button. Rows are compared as text, with the check first and the field
 * ID second.
 */
#include "MainFrmFixture.h"

#include "FakeServer.h"
#include "MainComponents.h"
#include "ModalWindows.h"
#include "SVMSF.h"
#include "SVMSFUI.h"
#include "SampleMySearchForm.h"
#include "StavlinTest.h"

#include "SVTP.h"
#include "TreeGridView.h"

#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include <memory>

using namespace mainfrmtest;

namespace {

// The order is the one offered, not a numeric one: -14 stands between -10 and -11. Field -15 sits
// at index 10, which the move in the first test relies on.
const QStringList kDefaultRows = {"0,-2",  "0,-6",  "0,-7",  "0,-8",  "0,-9",  "0,-10", "0,-14", "0,-11", "0,-12",
                                  "0,-13", "0,-15", "0,-17", "0,-18", "0,-19", "0,-20", "0,-21", "0,-22"};

// What the window's list shows: one "check,ID,name" a row, in order.
QStringList Shown(const TSVMSFUIFrm& Form)
{
    QStringList rows;
    const TreeGridModel& grid = *Form.SFFTV->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QModelIndex index = grid.index(row, 0);
        // The ID is read from the row's tag, not from a column. A field without a name ends in a
        // bare comma, as in "0,4021,".
        rows << grid.cell(index, 0) + u',' + QString::number(grid.tag(index)) + u',' + grid.cell(index, 1);
    }
    return rows;
}

// Visibility alone is not enough: a window can be visible before its loop runs, and closing it
// then would come before the modal call is waiting for a result. The loop level is 0 while no
// event loop runs on the thread.
bool InModalLoop(const char* Name)
{
    return VisibleWindow(QString::fromLatin1(Name)) && QThread::currentThread()->loopLevel() > 0;
}

class MySearchFormTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        owner = std::make_unique<QWidget>();
        owner->setObjectName(QStringLiteral("MainFrm"));
        msf = new TSVMSF(owner.get());
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Login.DB = QStringLiteral("Records");
        caller.Login.UN = QStringLiteral("ann");
        caller.Login.BasicAuthentication = true;
    }

    void TearDown() override
    {
        // The window that msf was built on goes first, while the base fixture is still set up.
        owner.reset();
        StavlinTest::TearDown();
    }

    // Dereferences the form without a check, so call it once the window is open. OpenForm tests
    // for the visible window first, and the && keeps this from running too early.
    TSVMSFUIFrm& form() const { return static_cast<TSVMSFUIFrm&>(*msf->Form()); }

    // Opens the user's form modally; Act runs once its reply is shown.
    int OpenForm(const std::function<void(TSVMSFUIFrm&)>& Act)
    {
        // Registered before GetCSF, which does not return until the form is closed. The OK button
        // becoming enabled is the sign that the reply is shown. Act has to close the form, or the
        // call below keeps waiting.
        WhenReady([this] { return InModalLoop("SVMSFUIFrm") && form().OKBtn->isEnabled(); }, [this, Act] { Act(form()); });
        return msf->GetCSF(&caller, true, true);
    }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<QWidget> owner;
    TSVMSF* msf = nullptr;
};

// A user without a form is offered the default one, creates it with his checks and order, finds
// it again, and saves a change.
TEST_F(MySearchFormTest, AUserWithoutAFormCreatesTheDefaultOneAndChangesItLater)
{
    ServeSampleMySearchForms(server);

    QString okCaption;
    QStringList offered;
    const int created = OpenForm([&](TSVMSFUIFrm& Form) {
        okCaption = Form.OKBtn->text();
        offered = Shown(Form);
        TreeGridModel& grid = *Form.SFFTV->grid();
        grid.setCell(grid.find(-15), 0, QStringLiteral("1"));  // "Any Word"
        grid.setCell(grid.find(-2), 0, QStringLiteral("1"));   // "Title"
        // The button moves the current row, so the row is selected first. Ten steps take it from
        // index 10 to index 0 and push "Title" down to index 1.
        Form.SFFTV->setCurrentIndex(grid.find(-15));
        for (int step = 0; step < 10; ++step)
            Form.SFSBtnUp->click();
        Form.OKBtn->click();
    });

    EXPECT_EQ(dialogs.messageTexts(), QStringList{"No CSF Exists"});
    EXPECT_EQ(okCaption, "Create");
    ASSERT_EQ(offered.size(), kDefaultRows.size());
    EXPECT_EQ(offered.first(), "0,-2,Title");
    EXPECT_EQ(offered.at(6), "0,-14,Document Deleted");
    EXPECT_EQ(offered.last(), "0,-22,Destroyed By");
    EXPECT_EQ(created, mrOk);
    ASSERT_EQ(server.requestsFor(TKWMethod::MethodCreateCSF).size(), 1);
    const FakeRequest create = server.requestsFor(TKWMethod::MethodCreateCSF).first();
    // Builds the expected rows the same way: -15 leaves its old place and goes to the front
    // checked, which puts -2 at index 1, where its check is set. Unchecked rows are posted too.
    QStringList expected = kDefaultRows;
    expected.removeAll(QStringLiteral("0,-15"));
    expected.insert(0, QStringLiteral("1,-15"));
    expected[1] = QStringLiteral("1,-2");
    EXPECT_EQ(create.postParams(), expected);
    EXPECT_EQ(create.header(u"DB"), "Records");

    // Opened again, the stored form shows once, in its order; a change goes back as a modify.
    QStringList found;
    const int modified = OpenForm([&](TSVMSFUIFrm& Form) {
        okCaption = Form.OKBtn->text();
        found = Shown(Form);
        // Clearing a check leaves the row where it is, so just the entry at index 1 changes in
        // what is posted.
        Form.SFFTV->grid()->setCell(Form.SFFTV->grid()->find(-2), 0, QStringLiteral("0"));
        Form.OKBtn->click();
    });

    EXPECT_EQ(okCaption, "Modify");
    ASSERT_EQ(found.size(), kDefaultRows.size());
    EXPECT_EQ(found.mid(0, 3), (QStringList{"1,-15,Any Word", "1,-2,Title", "0,-6,Container"}));
    EXPECT_EQ(modified, mrOk);
    ASSERT_EQ(server.requestsFor(TKWMethod::MethodModifyCSF).size(), 1);
    expected[1] = QStringLiteral("0,-2");
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyCSF).first().postParams(), expected);
    // Still the one message from the first opening: once a form is stored, opening it raises none.
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetCSF).first().postParams().isEmpty());
}

// Rows of user-defined fields keep their place without a name; a row without a field ID, or a
// second row of one field, is left out.
TEST_F(MySearchFormTest, TheReplyShowsEveryFieldOnceAndNamesOnlyTheBuiltInOnes)
{
    // Five lines give three rows. "1,Title" has no numeric ID, and the second -13 is dropped while
    // the first keeps its check and its place.
    server.reply(TKWMethod::MethodGetCSF,
                 FakeReply::ok(QStringLiteral("1,-13\r\n0,4021\r\n1,Title\r\n0,-13\r\n1,-18\r\n")));

    QStringList shown;
    const int result = OpenForm([&](TSVMSFUIFrm& Form) {
        shown = Shown(Form);
        Form.CancelBtn->click();
    });

    EXPECT_EQ(shown, (QStringList{"1,-13,Physical Location", "0,4021,", "1,-18,Hold"}));
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyCSF).isEmpty());
}

// --- The main window --------------------------------------------------------------------------

class MySearchTabTest : public MainFrmTest {
protected:
    FakeServer server;
};

TEST_F(MySearchTabTest, TheButtonOpensTheUsersFormUnderItsOwnKeyWithTheMainConnection)
{
    ServeSampleMySearchForms(server);
    TMainFrm& main = createWindowOn(server.port());
    // Set after the window is built and before the click, so the request header shows that the
    // form uses the main connection as it stands.
    main.TP->Login.DB = QStringLiteral("Records");

    // The tab is the developer build's; the button works all the same.
    EXPECT_FALSE(main.SearchPC->isTabVisible(main.SearchPC->indexOf(main.MySearchTS)));
    EXPECT_EQ(main.CustomizeSearchFormBtn->text(), "&Customize Search Form");
    QString caption;
    // Waits for the request as well as the window, since rejecting the form before the server has
    // recorded it would leave nothing to check below.
    WhenReady([&] { return InModalLoop("SVMSFUIFrm") && !server.requestsFor(TKWMethod::MethodGetCSF).isEmpty(); },
              [&] {
                  // The caption is copied here because the window is closed before the click
                  // returns. The reject ends the modal loop that the click is waiting in.
                  auto* window = VisibleWindow<QDialog>(QStringLiteral("SVMSFUIFrm"));
                  caption = window->windowTitle();
                  window->reject();
              });
    main.CustomizeSearchFormBtn->click();

    EXPECT_EQ(caption, "My Search Form");
    ASSERT_FALSE(server.requestsFor(TKWMethod::MethodGetCSF).isEmpty());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetCSF).first().header(u"DB"), "Records");
    EXPECT_EQ(main.Components().MSF->UI.Settings.RegKeyPath, "Software\\Tolvaine\\Tutorvale\\MainFrm\\MSF");
}

}  // namespace
