/*
 * Drives the custom search form on its two pages: the design page, where a definition is edited
 * and stored, and the search page, which builds controls from the definition and turns their
 * values into query parameters. The fixture ties the form to the context and query of the search
 * fixture and to one saved search. Tests fill the controls and press OK, or call ExecuteSearch(),
 * then read what reached the fake server. Criteria on the master document type go out first as a
 * lookup of their own, and the IDs it returns become part of the main query.
 */
#include "CSFFrm.h"

#include "SavedSearchQuery.h"
#include "SearchFixture.h"

#include "SVBool.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTxt.h"
#include "TreeGridView.h"

#include "CaseName.h"
#include "ComboItems.h"
#include "ModalWindows.h"
#include "SampleSavedSearches.h"

#include <QAction>
#include <QHeaderView>
#include <QToolButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>

namespace {

using namespace searchtest;
using platform::RegistryRoot;

// The body of a lookup reply that found nothing: a lone mark, not an empty string.
const QString kNone = QString(QChar(0x01));

// Builds a definition reply: each row is comma text, and the rows together are comma text again,
// so the inner quoting is quoted once more. The search page's rows hold ID, caption, type (a
// built-in field repeats its negative ID there), 1 for a master document type field, and 1 if the
// field is on the form. {"30", "Year", "1", "0", "1"} is thus a whole-number field shown on the
// form.
QString definition(const QList<QStringList>& Rows)
{
    QStringList rows;
    for (const QStringList& row : Rows)
        rows << WriteCommaText(row);
    return WriteCommaText(rows);
}

// Where the form keeps what was typed into a field; earlier builds stored it there too.
QString historyKey(int FieldID)
{
    // Each field has its own key, named by its ID: field -2 ends in "CSFFrm\-2". The first entry
    // is the value named "1".
    return QStringLiteral("Software\\Tolvaine\\%1\\CSFFrm\\%2")
        .arg(QGuiApplication::applicationDisplayName())
        .arg(FieldID);
}

QStringList offered(const QWidget* Field)
{
    return ComboItems(Field->findChild<QComboBox*>());
}

class CustomSearchFormTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // The profile is global, so it is reset before the form is built and again in TearDown().
        // MDTName turns up in the lookup's caption and in the message about an empty lookup.
        CurrentProfile = {};
        CurrentProfile.MDTName = QStringLiteral("Student");
        form = std::make_unique<TCSFFrm>();
        form->Context = context.get();
        form->Query = &search->Query;
        // Only index 0 has a saved search; any other index gives null.
        form->SavedSearchOf = [this](int Index) { return Index == 0 ? &saved : nullptr; };
        // Plays the part of the form's host: once the default definition is stored, the form calls
        // this to be opened again for searching. The count shows that it happened once.
        form->UsingCSFClick = [this] {
            ++usingClicks;
            form->ShowSearchPage();
            form->FormShow();
        };
    }
    // The form holds plain pointers to the context and query, and its callbacks capture this
    // fixture, so it has to go before the base class takes its own parts down.
    void TearDown() override
    {
        form.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    // Opens the search page and waits until the definition's controls are there.
    void openSearchPage(const QString& Definition)
    {
        // The reply must be set before the form is shown, because showing it sends the request.
        server.reply(TKWMethod::MethodGetCustomSF, FakeReply::ok(Definition));
        // Hiding first makes show() a real showing on a second opening too; on a form already
        // visible it would do nothing.
        nextRequest(Ord(TKWMethod::MethodGetCustomSF), [this] {
            form->hide();
            form->ShowSearchPage();
            form->show();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->StatusLbl->text() == QLatin1String("Idle..."); }, kWait));
    }

    // Returns the Count-th request of the method, counted from 1. ASSERT needs a function
    // returning void, hence the lambda. After a timeout only the lambda is left, and value() then
    // gives a default request instead of reading past the end.
    FakeRequest waitFor(TKWMethod Method, qsizetype Count = 1)
    {
        [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() >= Count; }, kWait));
        }();
        return server.requestsFor(Method).value(Count - 1);
    }

    std::unique_ptr<TCSFFrm> form;
    // What SavedSearchOf hands out for index 0; fill it before calling ExecuteSearch().
    TKWTBSS saved;
    int usingClicks = 0;
};

struct DefaultFormCase {
    const char* name;
    bool mdtRight;
    QStringList expectedHead;  // the first definition rows stored
};
void PrintTo(const DefaultFormCase& c, std::ostream* os) { *os << c.name; }

// Each row is "check,ID". The two lists differ only in -17, which is there only with the right.
const DefaultFormCase kDefaultForms[] = {
    // -17 moved one place up, before -15; both checked.
    {"WithTheMDTRight", true, {"0,-2", "0,-6", "0,-7", "0,-8", "0,-9", "0,-10", "0,-14", "0,-11", "0,-12", "0,-13",
                               "1,-17", "1,-15", "0,-18"}},
    {"WithoutTheMDTRight", false, {"0,-2", "0,-6", "0,-7", "0,-8", "0,-9", "0,-10", "0,-14", "0,-11", "0,-12",
                                   "0,-13", "1,-15", "0,-18"}},
};

class CustomSearchFormDefault : public CustomSearchFormTest, public ::testing::WithParamInterface<DefaultFormCase> {};

TEST_P(CustomSearchFormDefault, NoDefinitionStoresTheDefaultAndReopensForSearching)
{
    const DefaultFormCase& c = GetParam();
    CurrentProfile.ViewMDT = c.mdtRight;
    ServeSampleSavedSearches(server);
    form->ShowSearchPage();
    form->show();
    // Showing the form starts a chain: the definition request finds none, the default is stored,
    // UsingCSFClick reopens the form, and a second definition request brings the controls.
    const FakeRequest stored = waitFor(TKWMethod::MethodCreateCustomSF);
    const QStringList params = stored.postParams();
    EXPECT_EQ(params.mid(0, c.expectedHead.size()), c.expectedHead);
    // The heads have 13 and 12 rows, and five more follow in both cases, which gives 18 and 17.
    EXPECT_EQ(params.size(), c.mdtRight ? 18 : 17);
    // Waits for both definition requests: the one that found nothing and the one after the default
    // was stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodGetCustomSF).size() == 2; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->TxtFields.size() == 1; }, kWait));
    EXPECT_EQ(usingClicks, 1);
    EXPECT_FALSE(form->DesignMode());
    // Only checked rows get a control: -15 becomes the text field and -17, where the right allows
    // it, the lookup captioned with MDTName.
    EXPECT_EQ(form->TxtFields.front()->ID, -15);
    EXPECT_EQ(form->LookupFields.size(), c.mdtRight ? 1 : 0);
    if (c.mdtRight) {
        EXPECT_EQ(form->LookupFields.front()->Caption(), "Student");
    }
}

INSTANTIATE_TEST_SUITE_P(Rights, CustomSearchFormDefault, ::testing::ValuesIn(kDefaultForms),
                         [](const auto& info) { return CaseName(info.param.name); });

// An administrator edits the stored definition on the design page: adds two record fields from the
// popup and removes one again, checks "Title", sorts by the field names and moves the added field
// up twice. The rows go out in that order, and the next opening reads them back so.
TEST_F(CustomSearchFormTest, AnEditedDefinitionIsStoredInTheTreesOrderAndReadBack)
{
    ServeSampleSavedSearches(server);
    server.reply(TKWMethod::MethodEnumUDFs, FakeReply::ok(WriteListReply({{"71", "Invoice Number", "0", "", "", ""},
                                                                          {"72", "Term", "0", "", "", ""}})));
    // Takes the form as a parameter so that the second form below is opened in the same way. Rows
    // and the idle status are both awaited, since the tree has to be filled and the requests
    // finished before anything is edited.
    const auto openDesign = [this](TCSFFrm& Form) {
        Form.Context = context.get();
        Form.ShowDesignPage();
        Form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form.SFFTV->grid()->rowCount() > 0; }, kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form.StatusLbl->text() == QLatin1String("Idle..."); }, kWait));
    };
    openDesign(*form);
    TreeGridView& tree = *form->SFFTV;
    TreeGridModel& rows = *tree.grid();
    // Requests the popup so that the menu is set up for the current row, then finds the item by
    // its object name. The action stays usable after the menu is hidden; the result is null if the
    // menu has no such item.
    const auto popupItem = [&](const char* Name) -> QAction* {
        Q_EMIT tree.popupRequested(tree.mapToGlobal(QPoint(5, 5)));
        QAction* item = form->SFPUM->findChild<QAction*>(QLatin1String(Name));
        form->SFPUM->hide();
        return item;
    };
    const auto addField = [&](qint64 ID) {
        // The handler has to be armed before the trigger that opens the picker. It runs only once
        // the picker's grid is loaded, so it captures the ID by value.
        WhenGridLoaded(QStringLiteral("SVUDFsUIFrm"), [ID](QWidget& picker, TreeGridView& fields) {
            fields.setCurrentIndex(fields.grid()->find(ID));
            picker.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
        });
        QAction* add = popupItem("SFPUMAddUDF");
        ASSERT_NE(add, nullptr);
        add->trigger();
    };
    addField(71);
    addField(72);
    ASSERT_TRUE(rows.find(71).isValid());
    // Remove works on the current row, and its caption names that row's field.
    tree.setCurrentIndex(rows.find(72));
    QAction* remove = popupItem("SFPUMRemoveUDF");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), "&Remove User-Defined Field 'Term'");
    remove->trigger();
    EXPECT_FALSE(rows.find(72).isValid());
    // The space key toggles the check of the current row, which is how "Title" (-2) goes out as
    // "1,-2".
    tree.setCurrentIndex(rows.find(-2));
    QTest::keyClick(&tree, Qt::Key_Space);
    // Emitting the header's signal stands for a click on the name column and sorts the rows by it.
    Q_EMIT tree.header()->sectionClicked(1);
    tree.setCurrentIndex(rows.find(71, 1));
    // Sorting puts 71 at position 12, counted from 0, behind -33 and -18. Two moves up bring it to
    // position 10.
    form->SFSBtnUp->click();
    form->SFSBtnUp->click();

    // Field 72 was added and removed again, so it is absent. The added field goes out as "1,71"
    // although nobody checked it.
    const QStringList expected = {"0,-15", "0,-6", "0,-21", "0,-22", "0,-20", "0,-12", "0,-9", "0,-14", "0,-11",
                                  "0,-10", "1,71", "0,-33", "0,-18", "0,-13", "0,-7", "0,-8", "0,-19", "1,-2"};
    form->OKBtn->click();
    EXPECT_EQ(waitFor(TKWMethod::MethodCreateCustomSF).postParams(), expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kWait));

    // A new form has no rows of its own, so what it shows must have come from the stored
    // definition.
    TCSFFrm reopened;
    openDesign(reopened);
    QStringList readBack;
    TreeGridModel& stored = *reopened.SFFTV->grid();
    for (int row = 0; row < stored.rowCount(); ++row) {
        const QModelIndex index = stored.index(row, 0);
        readBack << stored.cell(index, 0) + u',' + QString::number(stored.tag(index));
    }
    // A user-defined field carries no check of its own: it is on the form while it is listed.
    QStringList shown = expected;
    shown[10] = QStringLiteral("0,71");
    EXPECT_EQ(readBack, shown);
}

TEST_F(CustomSearchFormTest, TheDefinitionRequestSendsNoLeftoverParameters)
{
    // The form sends its requests through this one component, so parameters from an earlier
    // request must not go out with the definition request.
    form->TP->PostParams = {QStringLiteral("left over")};
    openSearchPage(definition({{"-15", "Any Word", "-15", "0", "1"}}));
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetCustomSF).front().postParams().isEmpty());
}

// The form's own requests speak as this client, whatever the main window's component says; an
// alert's query goes out on the alerts window's component as the main window's requests do.
TEST_F(CustomSearchFormTest, OnlyAnAlertsQueryTakesTheMainWindowsUserAgent)
{
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows;
    // unsplit, the 7 would become part of the character.
    const QString mainAgent = QStringLiteral("\"Stavlin Standard Client\"\x01" "7.2.15.3001");
    context->TPComponent.UserAgent = mainAgent;
    openSearchPage(definition({{"21", "Last Name", "0", "1", "1"}}));
    form->TxtFields[0]->SetText(QStringLiteral("Quinn"));
    server.reply(TKWMethod::MethodGetMDTRecords, FakeReply::ok(kNone));
    form->OKBtn->click();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetCustomSF).front().header(u"User-Agent"), "Stavlin Standard Client");
    EXPECT_EQ(waitFor(TKWMethod::MethodGetMDTRecords).header(u"User-Agent"), "Stavlin Standard Client");
    // The lookup found nothing: no longer out, it leaves the component to the alert.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));

    // The alert gets a component of its own, handed to the form by AlertTP. The expected agent is
    // the main window's, unchanged with its quotes, mark and version, while the form's own
    // requests send only the name.
    TSVTP alertTP;
    alertTP.UI.Display = false;
    form->AlertTP = [&alertTP] { return &alertTP; };
    saved.Name = QStringLiteral("Mine");
    saved.Criteria = {WriteCommaText({"3", "", "", "", "", "", "", "", "", "9", "", "", "", "", "", "", "", "", "", ""})};
    // The saved search has no lookup part, so its query goes out directly. The second argument
    // marks it as an alert's, which puts "Alert: 1" first among the headers.
    ASSERT_TRUE(form->ExecuteSearch(0, true));
    const FakeRequest alertQuery = waitFor(TKWMethod::MethodGetRecordsList);
    EXPECT_EQ(alertQuery.callerHeaderLines().value(0), "Alert: 1");
    EXPECT_EQ(alertQuery.header(u"User-Agent"), mainAgent);
}

TEST_F(CustomSearchFormTest, OnlyFieldsOnTheFormGetControlsAndASecondOpeningReplacesThem)
{
    // Field 12 is marked as not on the form, and type 9 has no control, so only -15 and 14 get
    // one.
    openSearchPage(definition({{"-15", "Any Word", "-15", "0", "1"},
                               {"12", "Term", "0", "0", "0"},
                               {"14", "Enrolled", "3", "0", "1"},
                               {"16", "Odd", "9", "0", "1"}}));
    EXPECT_EQ(form->TxtFields.size(), 1);
    EXPECT_EQ(form->BoolFields.size(), 1);
    openSearchPage(definition({{"14", "Enrolled", "3", "0", "1"}}));
    EXPECT_TRUE(form->TxtFields.isEmpty());
    ASSERT_EQ(form->BoolFields.size(), 1);
    // Counts the widgets themselves: the first opening's control must be gone from the form, not
    // merely dropped from BoolFields.
    EXPECT_EQ(form->findChildren<TSVBool*>().size(), 1);
}

TEST_F(CustomSearchFormTest, EveryOpeningOffersWhatItsFieldsWereSearchedForBefore)
{
    // One entry is stored before the form first opens, so the first opening already has something
    // to offer.
    TKWRegSetValueString(RegistryRoot::CurrentUser, historyKey(-2), QStringLiteral("1"), QStringLiteral("Harbour"));
    const QString page = definition({{"-2", "Title", "-2", "0", "1"}, {"30", "Year", "1", "0", "1"}});
    openSearchPage(page);
    ASSERT_EQ(form->TxtFields.size(), 1);
    ASSERT_EQ(form->IntFields.size(), 1);
    EXPECT_EQ(offered(form->TxtFields[0]), QStringList{"Harbour"});

    form->TxtFields[0]->SetText(QStringLiteral("Essay"));
    form->IntFields[0]->SetText(QStringLiteral("2024"));
    // The search stores what was entered: "Essay" joins behind "Harbour", and the year becomes the
    // first entry of field 30.
    form->OKBtn->click();
    waitFor(TKWMethod::MethodGetRecordsList);
    openSearchPage(page);
    EXPECT_EQ(offered(form->TxtFields[0]), (QStringList{"Harbour", "Essay"}));
    EXPECT_EQ(offered(form->IntFields[0]), QStringList{"2024"});
    EXPECT_EQ(TKWRegGetValueString(RegistryRoot::CurrentUser, historyKey(30), QStringLiteral("1")), "2024");
}

TEST_F(CustomSearchFormTest, AnEmptyFormSearchSendsTheTwentyOneSlots)
{
    // The mode decides which request the search uses: this one sends GetDynaFolders, Complete
    // sends GetRootRecordsFull further down.
    context->options.Mode = TKWSearchMode::Dynafolder;
    context->options.UnqualifiedContainersFilter = true;
    context->options.EmptyContainersFilter = true;
    openSearchPage(definition({{"-15", "Any Word", "-15", "0", "1"}, {"14", "Enrolled", "3", "0", "1"}}));
    const FakeRequest sent = nextRequest(Ord(TKWMethod::MethodGetDynaFolders), [this] { form->OKBtn->click(); });
    // The first 21 parameters are fixed slots, empty where nothing applies, and field blocks
    // follow from index 21 on. With both container filters on, slot 10 is "-1"; the saved search
    // further down, which turns on only the unqualified one, sends "1". The empty text field adds
    // nothing.
    QStringList expected(21);
    expected[9] = QStringLiteral("0");
    expected[10] = QStringLiteral("-1");
    expected[13] = QStringLiteral("0");
    // Every yes/no field adds its block, unchecked too.
    expected << FieldBlock(14, kBlockYesNo, QStringLiteral("0"));
    EXPECT_EQ(sent.postParams(), expected);
    EXPECT_TRUE(sent.callerHeaderLines().isEmpty());
}

TEST_F(CustomSearchFormTest, AFixedFieldIsATextAndTheDocumentTypeGoesIntoItsSlot)
{
    openSearchPage(definition({{"-23", "Fixed", "-23", "0", "1"}, {"-33", "Document Type", "-33", "0", "1"}}));
    ASSERT_EQ(form->TxtFields.size(), 1);
    ASSERT_EQ(form->OtherLookups.size(), 1);
    form->TxtFields[0]->SetText(QStringLiteral("Spring"));
    form->OtherLookups[0]->SetValue({QStringLiteral("8")});
    form->OKBtn->click();
    const QStringList params = waitFor(TKWMethod::MethodGetRecordsList).postParams();
    // Only the fixed field adds a block, 21 + 1 = 22. The document type has a slot of its own, the
    // first, and adds none.
    ASSERT_EQ(params.size(), 22);
    EXPECT_EQ(params[0], "8");
    EXPECT_EQ(params[21], FieldBlock(-23, kBlockText, "Spring"));
}

TEST_F(CustomSearchFormTest, MasterDocumentTypeCriteriaAreLookedUpFirst)
{
    // The fourth item makes "Last Name" a master document type criterion, while "Title" belongs to
    // the documents themselves. Both get a text control, in the order of the definition.
    openSearchPage(definition({{"21", "Last Name", "0", "1", "1"}, {"-2", "Title", "-2", "0", "1"}}));
    ASSERT_EQ(form->TxtFields.size(), 2);
    form->TxtFields[0]->SetText(QStringLiteral("Quinn"));
    form->TxtFields[1]->SetText(QStringLiteral("Essay"));
    // Two records, each with its ID first. The main query needs only the IDs, which it carries in
    // slot 14 joined by a comma.
    server.reply(TKWMethod::MethodGetMDTRecords,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"1001", "A"}), WriteCommaText({"1002", "B"})})));
    form->OKBtn->click();
    const FakeRequest lookup = waitFor(TKWMethod::MethodGetMDTRecords);
    EXPECT_EQ(lookup.callerHeaderLines(), QStringList{"OnlyReturnIDs: 1"});
    // Only the master document type criterion is looked up. "Title" waits for the main query and
    // goes out there as a field block.
    EXPECT_EQ(lookup.postParams(), QStringList{FieldBlock(21, kBlockText, "Quinn")});
    const FakeRequest query = waitFor(TKWMethod::MethodGetRecordsList);
    const QStringList params = query.postParams();
    ASSERT_EQ(params.size(), 22);
    EXPECT_EQ(params[14], "1001,1002");
    EXPECT_EQ(params[21], FieldBlock(-2, kBlockText, "Essay"));
}

TEST_F(CustomSearchFormTest, AnEmptyLookupAbortsTheSearch)
{
    openSearchPage(definition({{"21", "Last Name", "0", "1", "1"}}));
    form->TxtFields[0]->SetText(QStringLiteral("Nobody"));
    server.reply(TKWMethod::MethodGetMDTRecords, FakeReply::ok(kNone));
    form->OKBtn->click();
    // The message is the sign that the lookup's reply has been handled; only after it does the
    // absence of a main query prove anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_EQ(dialogs.messageTexts().front(),
              "The Student Lookup did not return any results.  The search has been aborted.");
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetRecordsList).isEmpty());
}

TEST_F(CustomSearchFormTest, ASavedSearchWithALookupRunsItsOwnQueryWithItsHeaders)
{
    saved.Name = QStringLiteral("Mine");
    // A stored query of 20 slots, one fewer than is sent, with "3" in slot 0 and "9" in slot 9.
    saved.Criteria = {WriteCommaText({"3", "", "", "", "", "", "", "", "", "9", "", "", "", "", "", "", "", "", "", ""})};
    saved.MDTQuery = {FieldBlock(21, kBlockText, "Quinn")};
    search->Query.State.MyDocsOnly = true;
    search->Query.State.EmailReportRecipients = QStringLiteral("4,5");
    context->options.Mode = TKWSearchMode::Complete;
    context->options.UnqualifiedContainersFilter = true;
    ServeSampleSavedSearches(server);
    form->ExecuteSearch(0, false);
    // A saved lookup goes out exactly as stored; no control of the form takes part in it.
    EXPECT_EQ(waitFor(TKWMethod::MethodGetMDTRecords).postParams(), saved.MDTQuery);
    const FakeRequest query = waitFor(TKWMethod::MethodGetRootRecordsFull);
    const QStringList params = query.postParams();
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params[0], "3");
    // The stored "9" is replaced by "0", slot 10 takes the container filter from the options, and
    // slot 14 the IDs from the lookup.
    EXPECT_EQ(params[9], "0");
    EXPECT_EQ(params[10], "1");
    EXPECT_EQ(params[14], "1001,1002");
    EXPECT_EQ(query.callerHeaderLines(),
              (QStringList{"MyDocs: 1", "MissingDocs: 0", "EMailReportRecips: 4,5"}));
    // The stored query, slot 9 reset, not lengthened.
    EXPECT_EQ(search->Query.State.LastQueryParams->size(), 20);
}

TEST_F(CustomSearchFormTest, ASavedSearchShowingAnAlertsResultsSaysSoOnceAfterItsLookup)
{
    saved.Name = QStringLiteral("Mine");
    saved.Criteria = {WriteCommaText({"3", "", "", "", "", "", "", "", "", "9", "", "", "", "", "", "", "", "", "", ""})};
    saved.MDTQuery = {FieldBlock(21, kBlockText, "Quinn")};
    context->options.Mode = TKWSearchMode::Complete;
    ServeSampleSavedSearches(server);
    // The flag has to last through the lookup to the main query, whose first header it becomes.
    // That query uses it up, so the second run starts with the ordinary "MyDocs: 0".
    form->AlertResultsSearch = true;
    ASSERT_TRUE(form->ExecuteSearch(0, false));
    EXPECT_EQ(waitFor(TKWMethod::MethodGetRootRecordsFull).callerHeaderLines().value(0), "AlertResultsSearch: 1");
    ASSERT_TRUE(form->ExecuteSearch(0, false));
    // Asks for the second request, because the first run's is still in the server's record.
    EXPECT_EQ(waitFor(TKWMethod::MethodGetRootRecordsFull, 2).callerHeaderLines().value(0), "MyDocs: 0");
}

}  // namespace
