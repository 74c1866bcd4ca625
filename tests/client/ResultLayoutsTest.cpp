// The result layouts against the sample server's layouts: loading at login, the columns asked for
// after the next result reply, creating, renaming, setting the default, deleting, and what a user
// who is not an administrator is offered.

#include "ResultLayouts.h"
#include "ResultsTreeBehaviour.h"

#include "SearchFixture.h"

#include "SampleLayouts.h"

#include "RequestsSettled.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolTip>

namespace {

using namespace searchtest;

// The ten field columns of the sample results, after the 17 fixed ones.
QList<QStringList> TenFields()
{
    // With 17 fixed columns numbered from 0, "Field 1" is column 17 and "Field 10" is column 26,
    // which makes 27 columns in all. The column numbers in the tests below rest on this.
    QList<QStringList> fields;
    for (int field = 1; field <= 10; ++field)
        fields << QStringList{QStringLiteral("0"), QStringLiteral("Field %1").arg(field)};
    return fields;
}

class ResultLayoutsTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // The function returned here gives the layouts as the sample server holds them at the time
        // of the call, so tests call it again after a rename or a deletion to see what the server
        // kept.
        item33 = ServeSampleLayouts(server);
        CurrentProfile = {};
        CurrentProfile.Server = QStringLiteral("127.0.0.1/");
        CurrentProfile.DB = QStringLiteral("Records");
        CurrentProfile.UN = QStringLiteral("ann");
        // Role 1 is an ordinary user and 0 an administrator, as the popup cases below use them.
        CurrentProfile.Role = 1;
        PortalProfile = {};
        layouts = std::make_unique<TResultLayouts>(*context, *search);
        routeMainReplies();
    }

    void TearDown() override
    {
        // The layouts were built on the context and the search of the base fixture, so they are
        // destroyed before it is taken down.
        layouts.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    // No login request is sent; the menus are built straight from the server's layout list. With
    // no stored layout, the sample's default, number 11, becomes the current one.
    void login(int StoredLayout = 0) { layouts->RebuildLayoutMenus(SessionLayouts(item33(QString()), StoredLayout, 0)); }

    // A list search's reply with the sample's field columns, as if the search had been sent.
    void showResults()
    {
        *search->Query.State.LastQueryParams = QStringList(21, QString());
        // The reply is handed in directly, so the fake server counts no list request. If a
        // layout's columns are still pending, handling this reply sends the request for them,
        // which is why tests wrap this call in replied().
        deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", TenFields(), {RecordRow("12", "Memo", "A")}));
    }

    // The layout number last stored in the registry for this session's user, as text; "0" stands
    // for no layout.
    QString remembered() const
    {
        return TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                    SessionUserKey(QStringLiteral("Tutorvale")) + QStringLiteral("\\FTV"),
                                    QStringLiteral("Layout"));
    }

    // Runs the action and waits until the main component's reply to it has been handled; gives
    // the request.
    FakeRequest replied(const std::function<void()>& Action, TKWMethod Method)
    {
        // The count is taken before the action, so a reply that arrives while the action runs is
        // not overlooked. The wait ends at the next main reply, whatever method it answers.
        const int handled = mainReplies;
        Action();
        // ASSERT_TRUE returns without a value, which only a void function allows, hence the
        // lambda. After a timeout the failure is recorded and the code goes on to the next line.
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return mainReplies > handled; }, kWait)); }();
        // Gives the latest request of the method. If there was none the index is -1, and value()
        // gives an empty request instead of reading outside the list.
        return server.requestsFor(Method).value(server.requestsFor(Method).size() - 1);
    }

    // Null when no item has the name; the deletion test relies on that.
    QAction* item(const QString& Name) const { return layouts->ResultsPUM->findChild<QAction*>(Name); }
    QAction* button(const QString& Name) const { return context->toolbar->findChild<QAction*>(Name); }

    std::function<QString(const QString&)> item33;
    std::unique_ptr<TResultLayouts> layouts;
};

TEST_F(ResultLayoutsTest, TheLoginLoadsTheDefaultLayoutAndAsksItsColumnsOnlyAfterTheNextResults)
{
    login();

    EXPECT_EQ(layouts->CurrentLayoutID, 11);
    EXPECT_EQ(context->TPComponent.LayoutID, 11);
    EXPECT_EQ(context->SearchComponent.LayoutID, 11);
    EXPECT_EQ(context->glimhookLayoutID, 11);
    EXPECT_TRUE(item(QStringLiteral("ResultsPUM11"))->isChecked());
    EXPECT_EQ(item(QStringLiteral("ResultsPUM11"))->text(), "Student View (Default)");
    EXPECT_EQ(button(QStringLiteral("ResultsTB13"))->text(), "Auditors");
    EXPECT_EQ(context->resultsCaption, "Results (Student View)");
    // Levels of a bypassing layout, with the session's layout levels on.
    EXPECT_EQ(search->Query.State.LayoutDynaFolderLevels, (QStringList{"-33", "107"}));
    // Pending requests are waited for first, because an empty list proves nothing while a request
    // could still be on its way.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetLayout).isEmpty());

    EXPECT_EQ(replied([&] { showResults(); }, TKWMethod::MethodGetLayout).postParams(), QStringList{"11"});
    EXPECT_FALSE(layouts->LayoutReloadPending);
    // Check, title, type, student ID, program, term, advisor, file name.
    const QHeaderView& header = *context->tree->header();
    // Each entry is the data column expected at that place. The field columns start at 17, so the
    // program in 23 is the seventh field and the advisor in 22 the sixth.
    const QList<int> order = {0, 3, 1, 17, 23, 18, 22, 4};
    for (int place = 0; place < order.size(); ++place)
        EXPECT_EQ(header.logicalIndex(place), order.at(place)) << place;
    EXPECT_TRUE(header.isSectionHidden(2));
    EXPECT_TRUE(header.isSectionHidden(26));
    EXPECT_EQ(remembered(), "11");
}

struct ColumnListCase {
    const char* name;
    // Entry n belongs to data column n and gives its place, or hides it with -1. So "1,0,-1,2"
    // puts column 0 at place 1, column 1 at place 0 and column 3 at place 2, and hides column 2;
    // read by place that is 1, 0, 3.
    QString list;
    QList<int> shownFirst;  // data indexes, in the places they take
    QList<int> hidden;
    QList<int> shown;
    const char* remembered;
};

TEST_F(ResultLayoutsTest, TheColumnListOfTheLayoutReply)
{
    // Thirty entries for a grid of 27 columns. The whole list is then refused: order and
    // visibility stay as they were, and the remembered layout becomes "0".
    const QString tooLong = WriteCommaText(QStringList(30, QStringLiteral("0")));
    const ColumnListCase cases[] = {
        {"minus_one_hides", WriteCommaText({"1", "0", "-1", "2"}), {1, 0, 3}, {2}, {}, "11"},
        {"short_list_leaves_the_rest", WriteCommaText({"0", "-1"}), {0}, {1}, {5, 20}, "11"},
        {"not_a_number_hides", WriteCommaText({"0", "x"}), {0}, {1}, {}, "11"},
        {"missing_column_changes_nothing", tooLong, {}, {}, {1, 5, 20}, "0"},
    };
    login();
    replied([&] { showResults(); }, TKWMethod::MethodGetLayout);
    for (const ColumnListCase& test : cases) {
        SCOPED_TRACE(test.name);
        TreeGridView& view = *context->tree;
        // The cases share one view, so columns hidden by the case before are shown again;
        // otherwise the checks for columns a list leaves alone would see old state.
        for (int column = 0; column < view.header()->count(); ++column)
            view.setColumnVisible(column, true);
        const QString before = LayoutColumnList(view);
        server.replyOnce(TKWMethod::MethodGetLayout, FakeReply::ok(WriteCommaText({"11", test.list, "0"})));
        // The first results have already used up the pending mark, so each case sets it again
        // before asking for the layout.
        layouts->LayoutReloadPending = true;
        replied([&] { layouts->ReloadLayout(); }, TKWMethod::MethodGetLayout);
        for (int place = 0; place < test.shownFirst.size(); ++place)
            EXPECT_EQ(view.header()->logicalIndex(place), test.shownFirst.at(place));
        for (int column : test.hidden)
            EXPECT_FALSE(view.isColumnVisible(column)) << column;
        for (int column : test.shown)
            EXPECT_TRUE(view.isColumnVisible(column)) << column;
        if (test.shownFirst.isEmpty()) {
            EXPECT_EQ(LayoutColumnList(view), before);
        }
        EXPECT_EQ(remembered(), test.remembered);
    }
}

// A row's hint lists the shown columns in their order; a layout that changes them rebuilds a hint
// still showing.
TEST_F(ResultLayoutsTest, AShownRowHintFollowsTheColumnsOfANewLayout)
{
    login();
    replied([&] { showResults(); }, TKWMethod::MethodGetLayout);
    TreeGridView& view = *context->tree;
    context->window.resize(800, 400);
    context->window.show();
    // The click below needs real row positions, so the window must be on screen before the cell's
    // rectangle is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&context->window));
    const QModelIndex row = grid().find(12);
    const QPoint point = view.visualRect(row.siblingAtColumn(3)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, kWait));
    const QString title = grid().columnCaption(3) + QStringLiteral(":  ");
    EXPECT_TRUE(QToolTip::text().contains(title + QStringLiteral("A")));

    // Title hidden, the file name first.
    QStringList columns(27, QStringLiteral("-1"));
    // Of the 27 entries only three differ from -1: the check column at place 0, column 4 at place
    // 1 and column 1 at place 2. Entry 3, the title, keeps its -1.
    columns[0] = QStringLiteral("0");
    columns[4] = QStringLiteral("1");
    columns[1] = QStringLiteral("2");
    server.replyOnce(TKWMethod::MethodGetLayout, FakeReply::ok(WriteCommaText({"11", WriteCommaText(columns), "0"})));
    layouts->LayoutReloadPending = true;
    replied([&] { layouts->ReloadLayout(); }, TKWMethod::MethodGetLayout);
    ASSERT_FALSE(view.isColumnVisible(3));

    EXPECT_TRUE(QToolTip::isVisible());
    // The hint is built with carriage returns that the tooltip's text does not have, so they are
    // removed before comparing.
    EXPECT_EQ(QToolTip::text(), ResultsRowHint(view, row).remove(u'\r'));
    EXPECT_FALSE(QToolTip::text().contains(title));
}

TEST_F(ResultLayoutsTest, TheDefaultMarkMovesToOneLayoutAndARenameKeepsIt)
{
    login();
    layouts->LoadLayout(12);
    // The answer is queued before the command runs, because the command asks for confirmation
    // while it is running.
    dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(replied([&] { layouts->ResultsPUMSetasDefaultClick(); }, TKWMethod::MethodSetDefaultLayout).postParams(),
              QStringList{"12"});
    EXPECT_EQ(item(QStringLiteral("ResultsPUM11"))->text(), "Student View");
    EXPECT_EQ(item(QStringLiteral("ResultsPUM12"))->text(), "Finance (Default)");
    EXPECT_EQ(item(QStringLiteral("ResultsPUM13"))->text(), "Auditors");

    // Fetches the columns of layout 12, still pending since LoadLayout, before the rename sends
    // the view's columns along with the new name.
    replied([&] { showResults(); }, TKWMethod::MethodGetLayout);
    dialogs.enterText(QStringLiteral("Budget"));
    const QStringList sent =
        replied([&] { layouts->ResultsPUMModifyLayoutClick(); }, TKWMethod::MethodModifyLayout).postParams();
    // The box opens with the plain name; the "(Default)" mark belongs to the menu text only, and
    // the toolbar button below does not carry it either.
    EXPECT_EQ(dialogs.calls().last().inputBox.text, "Finance");
    EXPECT_EQ(sent.mid(0, 2), (QStringList{"12", "Budget"}));
    EXPECT_EQ(sent.value(2), LayoutColumnList(*context->tree));
    EXPECT_EQ(item(QStringLiteral("ResultsPUM12"))->text(), "Budget (Default)");
    EXPECT_EQ(button(QStringLiteral("ResultsTB12"))->text(), "Budget");
    EXPECT_EQ(context->resultsCaption, "Results (Budget)");
    // The server keeps both: the next login shows them.
    EXPECT_TRUE(item33(QString()).contains(WriteCommaText({"12", "Budget", "0", "1", "1", "0", ""})));
}

// The changeCommands value covers updating, dynafoldering and deleting, which are shown or hidden
// together. Layout 13 is locked, so only the administrator gets them there, and setting the
// default takes both an administrator and a chosen layout.
struct PopupCase {
    const char* name;
    int role;
    int layout;  // 0: none
    bool setDefault;
    bool changeCommands;
};

TEST_F(ResultLayoutsTest, WhatThePopupOffers)
{
    const PopupCase cases[] = {
        {"user_open_layout", 1, 11, false, true},
        {"user_locked_layout", 1, 13, false, false},
        {"administrator_locked_layout", 0, 13, true, true},
        {"no_layout", 0, 0, false, false},
    };
    login();
    for (const PopupCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Changed without a new login: the popup must read the role each time it is prepared.
        CurrentProfile.Role = std::uint8_t(test.role);
        if (test.layout == 0)
            layouts->ResultsPUMNoneClick();
        else
            layouts->LoadLayout(test.layout);
        layouts->ResultsPUMPopup();
        EXPECT_EQ(layouts->ResultsPUMSetasDefault->isVisible(), test.setDefault);
        for (QAction* action : {layouts->ResultsPUMModifyLayout, layouts->ResultsPUMDefineDynafoldering,
                                layouts->ResultsPUMDeleteLayout})
            EXPECT_EQ(action->isVisible(), test.changeCommands) << action->objectName().toStdString();
    }
    // The last case ended without a layout, so one is loaded again for the captions. The role is
    // still the administrator's.
    layouts->LoadLayout(13);
    layouts->ResultsPUMPopup();
    EXPECT_EQ(layouts->ResultsPUMModifyLayout->text(), "&Update Layout 'Auditors'");
    EXPECT_EQ(layouts->ResultsPUMDefineDynafoldering->text(), "Define 'Auditors' Dynafoldering");
    EXPECT_EQ(layouts->ResultsPUMSetasDefault->text(), "Set 'Auditors' as D&efault");
    EXPECT_FALSE(layouts->ResultsPUMSaveLayout->isEnabled()) << "no search has run";
}

TEST_F(ResultLayoutsTest, DeletingALayoutLeavesNoneChosen)
{
    login();
    layouts->LoadLayout(12);
    dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(replied([&] { layouts->ResultsPUMDeleteLayoutClick(); }, TKWMethod::MethodDeleteLayout).postParams(),
              QStringList{"12"});

    EXPECT_EQ(item(QStringLiteral("ResultsPUM12")), nullptr);
    EXPECT_EQ(button(QStringLiteral("ResultsTB12")), nullptr);
    // The default layout does not take the place of the deleted one: "[None]" is checked and 0 is
    // remembered.
    EXPECT_TRUE(layouts->ResultsPUMNone->isChecked());
    EXPECT_EQ(layouts->CurrentLayoutID, 0);
    EXPECT_EQ(context->SearchComponent.LayoutID, 0);
    EXPECT_EQ(context->resultsCaption, "Results");
    EXPECT_EQ(remembered(), "0");
    EXPECT_FALSE(item33(QString()).contains(QStringLiteral("Finance")));
}

TEST_F(ResultLayoutsTest, SourceDocumentsSearchWithTheirOwnLayout)
{
    const struct {
        const char* name;
        int sourceDocsLayout;
        int current;
    } cases[] = {{"its_layout", 13, 13}, {"none", 0, 0}, {"one_no_longer_there", 99, 0}};
    login();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from layout 12, which none of them expects, so a layout simply left in
        // place would be noticed. Number 99 is in no menu and must end as 0, not as 12.
        layouts->LoadLayout(12);
        context->options.SourceDocsLayoutID = test.sourceDocsLayout;
        search->SourceDocs.ShowSourceDocuments(QStringLiteral("501"), -1, false);
        EXPECT_EQ(layouts->CurrentLayoutID, test.current);
        EXPECT_EQ(context->SearchComponent.LayoutID, test.current);
    }
}

TEST_F(ResultLayoutsTest, ANewLayoutIsSavedFromTheColumnsOfTheSearchRunWithoutLayout)
{
    login();
    replied([&] { showResults(); }, TKWMethod::MethodGetLayout);
    dialogs.enterText(QStringLiteral("Mine"));
    layouts->ResultsPUMPopup();
    ASSERT_TRUE(layouts->ResultsPUMSaveLayout->isEnabled());

    // "[None]" runs the search again without a layout; its reply saves the columns.
    const QStringList saved =
        replied([&] { layouts->ResultsPUMSaveLayoutClick(); }, TKWMethod::MethodSaveLayout).postParams();
    // The list request carries layout 0. It is the first one the server sees, since showResults()
    // sends none.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetRecordsList).value(0).header(u"LOID"), "0");

    EXPECT_EQ(saved, (QStringList{"Mine", LayoutColumnList(*context->tree)}));
    EXPECT_TRUE(layouts->PendingLayoutName.isEmpty());
    // The sample server numbers the new layout 21, and the menu item takes its name from that
    // number.
    ASSERT_NE(item(QStringLiteral("ResultsPUM21")), nullptr);
    EXPECT_TRUE(item(QStringLiteral("ResultsPUM21"))->isChecked());
    EXPECT_EQ(layouts->CurrentLayoutID, 21);
    EXPECT_EQ(remembered(), "21");
    EXPECT_EQ(context->resultsCaption, "Results (Mine)");
}

}  // namespace
