/*
 * Tests what the search features send for a user's action and what they do with the reply, against
 * a fake server. A test typically builds the By DT form from a made-up reply or fills the keyword
 * box, sets options in the context, acts through nextRequest and checks the posted parameters by
 * position: 21 fixed slots, then blocks for form fields or the keyword. The expansion tests
 * deliver a reply directly to fill the results tree and then open a row. Options and canned
 * replies have to be set before the act, because the request is built and answered while
 * nextRequest runs.
 */
#include "SearchFixture.h"

#include "Activation.h"
#include "RequestsSettled.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTxt.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QToolButton>

using namespace searchtest;

namespace {

// The search form of a document type as the server sends it: ID, caption, kind.
QString SearchForm(const QList<QStringList>& Fields)
{
    // Each field becomes comma text of its own and the list of them comma text again, so the
    // receiver has to decode twice.
    QStringList items;
    for (const QStringList& field : Fields)
        items << WriteCommaText(field);
    return WriteCommaText(items);
}

QString Block(const QString& ID, const QString& Kind, const QString& Value)
{
    // Three lines, each ended by CR LF. An unticked "Paid" box, for example, is Block("40", "3",
    // "0"): 40, 3 and 0 on lines of their own.
    return ID + "\r\n" + Kind + "\r\n" + Value + "\r\n";
}

}  // namespace

class SearchQueryTest : public SearchTest {
protected:
    void showForm(const QList<QStringList>& Fields)
    {
        // The form is handed over without a request, so the chosen type has to be set by hand; its
        // 4 turns up in slot 0 of the searches.
        search->ByDT->DTTag = 4;
        deliver(TKWMethod::MethodGetSF, SearchForm(Fields));
    }

    FakeRequest searchByDT()
    {
        // The method to wait for follows from the options at this moment: change the mode before
        // the call, or the wait watches for the wrong request and runs out.
        return nextRequest(Ord(SearchMethod(context->options)), [this] { search->ByDT->Foot.Search->click(); });
    }

    // The By DT box holding the keys, as when the user types into it: the box completes only then.
    QComboBox& focusedTypeBox()
    {
        QComboBox& box = *search->ByDT->DTTxt;
        context->window.show();
        // ASSERT_TRUE returns without a value, so in a function that returns a reference it needs
        // a lambda of its own. A failure is recorded, yet the lines below still run.
        [&] { ASSERT_TRUE(ActivateNow(context->window)); }();
        box.setFocus();
        return box;
    }
};

struct FilterCodeCase {
    const char* name;
    friend void PrintTo(const FilterCodeCase& c, std::ostream* os) { *os << c.name; }
    bool unqualified;
    bool empty;
    const char* code;
};

class ContainerFilterCodeTest : public SearchQueryTest, public ::testing::WithParamInterface<FilterCodeCase> {};

TEST_P(ContainerFilterCodeTest, AnEmptyFormStillSendsAll21SlotsWithTheFilterCode)
{
    showForm({});
    ASSERT_TRUE(search->ByDT->Foot.Search->isEnabled());
    context->options.UnqualifiedContainersFilter = GetParam().unqualified;
    context->options.EmptyContainersFilter = GetParam().empty;

    const FakeRequest request = searchByDT();

    const QStringList params = request.postParams();
    // The slots are sent whether filled or not, which keeps each value at its fixed position: the
    // type at 0, the filter code at 10.
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params.at(0), "4");
    EXPECT_EQ(params.at(9), "0");
    EXPECT_EQ(params.at(10), GetParam().code);
    EXPECT_EQ(request.callerHeaderLines(), (QStringList{"MyDocs: 0", "MissingDocs: 0", "BCScan: 0"}));
}

// The code is no sum of the two flags: neither box gives 2, both give -1, and a single box gives 0
// or 1.
INSTANTIATE_TEST_SUITE_P(Boxes, ContainerFilterCodeTest,
                         ::testing::Values(FilterCodeCase{"Neither", false, false, "2"},
                                           FilterCodeCase{"EmptyOnly", false, true, "0"},
                                           FilterCodeCase{"UnqualifiedOnly", true, false, "1"},
                                           FilterCodeCase{"Both", true, true, "-1"}),
                         [](const ::testing::TestParamInfo<FilterCodeCase>& Info) { return std::string(Info.param.name); });

TEST_F(SearchQueryTest, FormFieldsTravelAsBlocksInFormOrderAndDocumentContentsInItsSlot)
{
    showForm({{"31", "Student", "0"}, {"-12", "Document Contents", "-12"}, {"32", "Term", "0"}, {"40", "Paid", "3"},
              {"-7", "Record Created", "-7"}});
    ASSERT_EQ(search->ByDT->SearchFormTexts.size(), 3);
    search->ByDT->SearchFormTexts[0]->SetText("Ann Lee ");
    search->ByDT->SearchFormTexts[1]->SetText("  tuition ");
    search->ByDT->SearchFormTexts[2]->SetText("Fall");
    search->ByDT->Foot.MyDocs->setChecked(true);

    const QStringList params = searchByDT().postParams();

    // 21 slots and three blocks: Student, Term and the Paid box, which is sent as "0" though it
    // was not ticked. Document Contents is trimmed and goes into slot 6 in place of a block, while
    // "Ann Lee " keeps its trailing space. Record Created was left empty, and so is slot 1.
    ASSERT_EQ(params.size(), 24);
    EXPECT_EQ(params.at(6), "tuition");
    EXPECT_EQ(params.at(1), "");
    EXPECT_EQ(params.mid(21), (QStringList{Block("31", "0", "Ann Lee "), Block("32", "0", "Fall"), Block("40", "3", "0")}));
    EXPECT_TRUE(search->Query.State.MyDocsOnly);
}

// Clear Search empties every field of the form, a lookup's chosen values with its text: the hold
// chosen before goes out no more. The document type stays.
TEST_F(SearchQueryTest, ClearSearchEmptiesEveryFieldAndTheHoldIsNoLongerSent)
{
    showForm({{"31", "Student", "0"}, {"40", "Paid", "3"}, {"-7", "Record Created", "-7"}, {"-18", "Hold", "-18"}});
    search->ByDT->SearchFormTexts.value(0)->SetText(QStringLiteral("Ann Lee"));
    search->ByDT->SearchFormBools.value(0)->SetChecked(true);
    search->ByDT->SearchFormDateRanges.value(0)->SetText(QStringLiteral("1/2/2024"));
    TSVLUS* hold = search->ByDT->SearchFormLookups.value(0);
    ASSERT_NE(hold, nullptr);
    hold->SetValue({QStringLiteral("4")});
    hold->SetText(QStringLiteral("Litigation"));
    const QStringList filled = searchByDT().postParams();
    // 21 slots plus the Student and Paid blocks. The hold goes out in slot 15 by its ID, not its
    // text, and a single date becomes a range that starts and ends on that day.
    ASSERT_EQ(filled.size(), 23);
    EXPECT_EQ(filled.at(15), "4");
    EXPECT_EQ(filled.at(1), "1/2/2024 1/2/2024");

    search->ByDT->Foot.ClearSearch->click();
    const QStringList cleared = searchByDT().postParams();

    // One block fewer, as the emptied Student sends none. Paid is back to "0" but still sent, and
    // so moves up to position 21.
    ASSERT_EQ(cleared.size(), 22);
    EXPECT_EQ(cleared.at(0), "4");
    EXPECT_EQ(cleared.at(1), "");
    EXPECT_EQ(cleared.at(15), "");
    EXPECT_EQ(cleared.at(21), Block("40", "3", "0"));
    EXPECT_EQ(hold->Text(), "");
}

// A search the server refuses shows the failure box, forgets the work waiting for its reply and
// leaves the rows of the last search.
TEST_F(SearchQueryTest, AFailedSearchShowsTheFailureBoxAndKeepsTheResults)
{
    // One row from an earlier search, there to be kept: the row count checked at the end would not
    // be 1 if the failure had cleared the grid.
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("7", "Memo", "One")}));
    int forgotten = 0;
    search->Query.ForgetPendingWork = [&forgotten] { ++forgotten; };
    server.reply(SearchMethod(context->options), FakeReply::status("HTTP/1.1 499 Refused"));
    showForm({});

    searchByDT();

    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 1; }, kWait));
    const platform::MessageBoxRequest box = dialogs.calls().at(0).messageBox;
    EXPECT_TRUE(box.text.startsWith("499 (")) << qPrintable(box.text);
    EXPECT_TRUE(box.text.endsWith("):  The server has reported an error - 'Refused'")) << qPrintable(box.text);
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_EQ(box.title, "Tutorvale");
    EXPECT_TRUE(box.topMost);
    EXPECT_EQ(forgotten, 1);
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(SearchQueryTest, MasterDocumentTypeRecordsGoIntoSlot14AsCommaTextOrOneBareID)
{
    showForm({{"-17", "Student", "-17"}});
    TSVLUS* records = search->ByDT->SearchFormLookups.value(0);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->objectName(), "UDFLUS1");

    records->SetValue({"11", "12", "13"});
    EXPECT_EQ(searchByDT().postParams().value(14), "11,12,13");
    records->SetValue({"11"});
    EXPECT_EQ(searchByDT().postParams().value(14), "11");
}

TEST_F(SearchQueryTest, DynafolderGroupingComesFromTheOptionsOrTheLayoutsNextLevel)
{
    showForm({});
    context->options.Mode = TKWSearchMode::Dynafolder;
    context->options.Grouping = TKWDynaFolderGrouping::DocumentType;
    EXPECT_EQ(searchByDT().postParams().value(13), "0");

    // Levels in the layout take over from the options: with document type grouping still set
    // there, slot 13 changes from "0" to "-1". After this search the level index stands at 1.
    search->Query.State.LayoutDynaFolderLevels = {"-7", "52"};
    context->preferences.LO_DF_IDTL = false;
    EXPECT_EQ(searchByDT().postParams().value(13), "-1");
    EXPECT_EQ(search->Query.State.LayoutDynaFolderLevelIndex, 1);
    EXPECT_EQ(search->Query.State.DynaFolderGrouping, "-1");
}

// The stored options can ask for grouping by a field without naming one.
TEST_F(SearchQueryTest, GroupingByAFieldWithNoneChosenSaysSoAndSendsNothing)
{
    showForm({});
    context->options.Mode = TKWSearchMode::Dynafolder;
    context->options.Grouping = TKWDynaFolderGrouping::UserDefinedField;
    dialogs.answer(platform::Answer::Ok);

    // Clicked directly and not through searchByDT(), which would wait for a request that must not
    // come. The answer to the warning is set beforehand, because the box opens during the click.
    search->ByDT->Foot.Search->click();

    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"'DynaFolder' Mode has been selected, but no corresponding User-Defined Field has been specified."});
    // Requests leave on a worker thread, so an empty list proves nothing until they have settled.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetDynaFolders).isEmpty());
}

TEST_F(SearchQueryTest, AfterATabSearchTheQueryListsAreOneListThatClearResultsEmpties)
{
    showForm({});
    searchByDT();
    // These compare pointers, not contents: the three names lead to one list, so clearing it once
    // empties it for all of them.
    EXPECT_EQ(search->Query.State.QueryParams, search->Query.State.LastQueryParams);
    EXPECT_EQ(search->Query.State.QueryParams, search->Query.State.DynaFolderQueryParams);

    search->PUMClearResultsClick();

    EXPECT_TRUE(search->Query.State.QueryParams->isEmpty());
}

TEST_F(SearchQueryTest, ChoosingADocumentTypeAsksForItsSearchFormAndTheReplyBuildsOneControlPerKind)
{
    const FakeRequest request =
        nextRequest(Ord(TKWMethod::MethodGetSF), [this] { search->ByDT->RequestSearchForm(4, "Invoice"); });
    EXPECT_EQ(request.postParams(), QStringList{"4"});
    EXPECT_EQ(search->ByDT->DTTxt->currentText(), "Invoice");

    showForm({{"31", "Student", "0"}, {"33", "Credits", "1"}, {"-18", "Hold", "-18"}, {"-3", "Level", "-3"},
              {"34", "Due", "2"}, {"35", "Colour", "4"}, {"-6", "Container", "-6"}, {"99", "Odd", "9"}});
    EXPECT_EQ(search->ByDT->SearchFormTexts.size(), 1);
    EXPECT_EQ(search->ByDT->SearchFormIntegers.size(), 1);
    EXPECT_EQ(search->ByDT->SearchFormDateRanges.size(), 1);
    QStringList lookups;
    for (const TSVLUS* lookup : std::as_const(search->ByDT->SearchFormLookups))
        lookups << lookup->objectName();
    // The number runs on across both prefixes, so the second lookup is UDFLUS2 and not UDFLUS1.
    EXPECT_EQ(lookups, (QStringList{"LUS1", "UDFLUS2", "LUS3"}));
}

// The kinds only the custom search form builds, its fixed texts and the document type's lookup,
// get no control on the tab, which has its document type already.
TEST_F(SearchQueryTest, TheCustomSearchFormsOwnKindsGetNoControlOnTheTab)
{
    // The Student field proves that the form was built at all; without it, a form that was ignored
    // would pass the lookup check as well.
    showForm({{"-23", "Fixed", "-23"}, {"-33", "Document Type", "-33"}, {"31", "Student", "0"}});
    EXPECT_EQ(search->ByDT->SearchFormTexts.size(), 1);
    EXPECT_TRUE(search->ByDT->SearchFormLookups.isEmpty());
}

// Typing in the By DT box chooses a type as an editable combo box does: completed inline from the
// known types, its case aside; a text that names none is not taken and the chosen type stays.
TEST_F(SearchQueryTest, TypingATypesNameChoosesItAndATextThatNamesNoneIsNotTaken)
{
    server.reply(TKWMethod::MethodEnumDTs,
                 FakeReply::ok(WriteListReply({{"4", "Invoice", "INV"}, {"7", "Letter", "LET"}})));
    QComboBox& box = focusedTypeBox();

    QTest::keyClicks(&box, "L");
    // The completion needs the list from the server, so it appears some time after the key; hence
    // the wait for the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.currentText() == "Letter"; }, kWait)) << qPrintable(box.currentText());
    EXPECT_EQ(box.lineEdit()->selectedText(), "etter") << "the completion is offered, not yet taken";
    EXPECT_EQ(server.requestsFor(Ord(TKWMethod::MethodEnumDTs)).value(0).postParams(), QStringList{"0"});

    box.clearEditText();
    // Lower case on purpose: it must still match, and the box then shows the name as the list
    // spells it.
    QTest::keyClicks(&box, "invoice");
    const FakeRequest form = nextRequest(Ord(TKWMethod::MethodGetSF), [&] { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(form.postParams(), QStringList{"4"});
    EXPECT_EQ(search->ByDT->DTTag, 4);
    EXPECT_EQ(box.currentText(), "Invoice");

    box.lineEdit()->selectAll();
    QTest::keyClicks(&box, "Nothing");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.currentText(), "Invoice");
    EXPECT_EQ(search->ByDT->DTTag, 4);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requestsFor(Ord(TKWMethod::MethodGetSF)).size(), 1);
    EXPECT_EQ(server.requestsFor(Ord(TKWMethod::MethodEnumDTs)).size(), 1) << "the list is asked for once";
    EXPECT_TRUE(dialogs.calls().isEmpty()) << "no picker opens for a typed name";
}

// Without a list to check it against, a typed text is not taken either: the chosen type's name
// comes back, whether the server refused the list (which the next keystroke asks for again) or
// listed no type at all.
TEST_F(SearchQueryTest, ATypedTextIsNotTakenWhenTheServerRefusesTheListOrListsNoType)
{
    server.reply(TKWMethod::MethodEnumDTs, FakeReply::status("HTTP/1.1 499 Refused"));
    // Chooses Invoice without typing, as the list cannot be had. Its form request is the one
    // counted at the end; the typed text must add none.
    nextRequest(Ord(TKWMethod::MethodGetSF), [this] { search->ByDT->RequestSearchForm(4, "Invoice"); });
    QComboBox& box = *search->ByDT->DTTxt;
    // Types over the shown name and presses Enter. The name is checked after the requests have
    // settled, so that the refusal or the empty list has been dealt with by then.
    const auto enterNothing = [&] {
        box.lineEdit()->selectAll();
        QTest::keyClicks(&box, "Nothing");
        QTest::keyClick(&box, Qt::Key_Return);
        ASSERT_TRUE(RequestsSettled());
        EXPECT_EQ(box.currentText(), "Invoice");
    };

    enterNothing();
    // Counted after the first round: how many requests that round made does not matter, just that
    // the next one makes more.
    const qsizetype refused = server.requestsFor(Ord(TKWMethod::MethodEnumDTs)).size();
    server.reply(TKWMethod::MethodEnumDTs, FakeReply::ok(WriteListReply({})));
    enterNothing();

    EXPECT_GT(server.requestsFor(Ord(TKWMethod::MethodEnumDTs)).size(), refused) << "a refused list is asked for again";
    EXPECT_EQ(server.requestsFor(Ord(TKWMethod::MethodGetSF)).size(), 1);
    EXPECT_EQ(search->ByDT->DTTag, 4);
}

// The release of the Enter that closed a dialog over the window (the login) can land on the box:
// only a press the box saw acts, so it opens no picker.
TEST_F(SearchQueryTest, AnEnterReleasedOverTheBoxWithoutItsPressOpensNoPicker)
{
    QTest::keyRelease(search->ByDT->DTTxt, Qt::Key_Return);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(Ord(TKWMethod::MethodEnumDTsByClassification)).isEmpty());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// In a session the box asks for the types as it takes the focus, so its list holds them when the
// user opens it; a row chosen there asks for that type's form.
TEST_F(SearchQueryTest, TheBoxsListHoldsTheTypesOnceItHasTheFocusAndARowChosenThereAsksForItsForm)
{
    server.reply(TKWMethod::MethodEnumDTs,
                 FakeReply::ok(WriteListReply({{"4", "Invoice", "INV"}, {"7", "Letter", "LET"}})));
    CurrentProfile.LoggedIn = true;
    QComboBox& box = focusedTypeBox();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.count() == 2; }, kWait));

    box.showPopup();
    const FakeRequest form = nextRequest(Ord(TKWMethod::MethodGetSF), [&] {
        // Row 1 is the second type, Letter, so the form asked for is that of 7. The key goes to
        // the view of the list, where the row is chosen, and not to the box.
        box.view()->setCurrentIndex(box.model()->index(1, 0));
        QTest::keyClick(box.view(), Qt::Key_Return);
    });

    EXPECT_EQ(form.postParams(), QStringList{"7"});
    EXPECT_EQ(box.currentText(), "Letter");
    EXPECT_EQ(server.requestsFor(Ord(TKWMethod::MethodEnumDTs)).size(), 1);
}

class KeywordSearchTest : public SearchTest {
protected:
    // Sender tells the two kinds of search apart: the keyword box stands for the user's own
    // search, nullptr for a hand-off.
    FakeRequest searchFor(TKWMethod Method, QObject* Sender)
    {
        return nextRequest(Ord(Method), [&] { search->Keyword->KeywordSearchTxtKeyDown(Sender, Qt::Key_Return); });
    }
};

TEST_F(KeywordSearchTest, AWordBecomesAnAnyWordBlockAndARecordSlot14)
{
    keyword->setText("tuition");
    context->bcScan = true;
    FakeRequest request = searchFor(TKWMethod::MethodGetRecordsList, keyword);
    QStringList params = request.postParams();
    // The word adds one block after the 21 slots. In the second search the box is empty, so there
    // is no block, and the chosen record 77 goes into slot 14.
    ASSERT_EQ(params.size(), 22);
    EXPECT_EQ(params.at(14), "");
    EXPECT_EQ(params.at(21), Block("-15", "0", "tuition"));
    EXPECT_EQ(request.callerHeaderLines(), QStringList{"BCScan: 1"});

    keyword->clear();
    search->Keyword->KeywordSearchMDTLUS->SetValue({"77"});
    params = searchFor(TKWMethod::MethodGetRecordsList, keyword).postParams();
    EXPECT_EQ(params.size(), 21);
    EXPECT_EQ(params.at(14), "77");
}

TEST_F(KeywordSearchTest, ACampusVueHandOffWithoutDocumentTypeIsShownAsFoldersBySecurityFlag)
{
    context->options.Mode = TKWSearchMode::Complete;
    context->preferences.DCVSbSF = true;
    context->handoff.IsCVSearch = true;
    context->handoff.CVSID = "S-1";
    context->handoff.CVDateRecv = "3/1/2025";
    keyword->setText("left over");

    const FakeRequest request = searchFor(TKWMethod::MethodGetDynaFolders, nullptr);

    const QStringList params = request.postParams();
    // 21 and no block: the text left in the box is not part of the hand-off's query, and the box
    // is emptied. Slot 13 is empty too, although the state records the grouping as "-4".
    EXPECT_EQ(params.size(), 21);
    EXPECT_EQ(params.at(13), "");
    EXPECT_EQ(request.callerHeaderLines(), (QStringList{"CVSID: S-1", "CVDT: ", "CVDateRecv: 3/1/2025", "BCScan: 0"}));
    EXPECT_TRUE(context->handoff.CVDbSF);
    EXPECT_EQ(search->Query.State.DynaFolderGrouping, "-4");
    EXPECT_TRUE(keyword->text().isEmpty());
}

TEST_F(KeywordSearchTest, AHandOffWithADocumentTypeOrAUsersSearchIsAList)
{
    context->options.Mode = TKWSearchMode::List;
    context->preferences.DCVSbSF = false;
    context->handoff.IsTalismaSearch = true;
    context->handoff.TCID = "T9";
    FakeRequest request = searchFor(TKWMethod::MethodGetRecordsList, nullptr);
    EXPECT_EQ(request.callerHeaderLines(), (QStringList{"TCID: T9", "BCScan: 0"}));

    // The user's own search ends the hand-off.
    nextRequest(Ord(TKWMethod::MethodGetRecordsList),
                [this] { search->Keyword->KeywordSearchTxtKeyDown(keyword, Qt::Key_Return); });
    EXPECT_FALSE(context->handoff.IsTalismaSearch);
    EXPECT_TRUE(context->handoff.TCID.isEmpty());
}

TEST_F(KeywordSearchTest, KeysOtherThanEnterSendNothing)
{
    search->Keyword->KeywordSearchTxtKeyDown(keyword, Qt::Key_A);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(KeywordSearchTest, TabFromTheKeywordBoxGoesToTheRecordLookup)
{
    // The event is sent by hand, which reaches the box without a shown or active window. The focus
    // chain is looked at after it has been handled.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(keyword, &focusIn);
    EXPECT_EQ(keyword->nextInFocusChain(), search->Keyword->KeywordSearchMDTLUS->ComboBox);
}

TEST_F(KeywordSearchTest, WithTheCompactToolbarThePanelGrowsWhileItHasTheFocus)
{
    QWidget* panel = keyword->parentWidget();
    context->compactToolbar = true;
    search->Keyword->KeyWordSearchPanelEnter();
    EXPECT_EQ(panel->maximumHeight(), 41);
    search->Keyword->KeyWordSearchPanelExit();
    EXPECT_EQ(panel->maximumHeight(), 20);

    context->compactToolbar = false;
    // setFixedHeight() sets minimum and maximum alike, so maximumHeight() reads 39 here; a 41
    // after the enter would mean that the compact height had been applied.
    panel->setFixedHeight(39);  // as the standard toolbar leaves it
    search->Keyword->KeyWordSearchPanelEnter();
    EXPECT_EQ(panel->maximumHeight(), 39) << "the standard panel keeps its height";
}

// A container row carries its ID plus kContainerTagOffset as its tag. The offset is added to find
// a row by ID and taken off again to get the ID that is sent.
class ExpansionTest : public SearchTest {};

TEST_F(ExpansionTest, AContainerAsksForItsContentsWithTheLastQuerysTailAndFlags)
{
    context->options.Mode = TKWSearchMode::Complete;
    // No search has run here, so the last query is made by hand. It needs its 21 entries before
    // slot 14 can be set by index.
    search->Query.State.LastQueryParams->append(QStringList(21, QString()));
    (*search->Query.State.LastQueryParams)[14] = "77";
    search->Query.State.MyDocsOnly = true;
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {}, {{"300", "Box"}}));

    const FakeRequest request = nextRequest(Ord(TKWMethod::MethodGetContainedRecordsFull),
                                            [this] { context->tree->expand(grid().find(300 + kContainerTagOffset)); });

    const QStringList params = request.postParams();
    ASSERT_EQ(params.size(), 21);
    // Container 300 goes into slot 9, and the 77 in slot 14 is taken over from the last query. "2"
    // in slot 10 is the code for neither filter box. The MyDocs header follows the recorded state,
    // as no box was ticked on the form.
    EXPECT_EQ(params.at(9), "300");
    EXPECT_EQ(params.at(10), "2");
    EXPECT_EQ(params.at(14), "77");
    EXPECT_EQ(request.callerHeaderLines(),
              (QStringList{"MyDocs: 1", "MissingDocs: 0", "BCScan: 0", "EMailReportRecips: "}));
}

TEST_F(ExpansionTest, AFolderOfGroupedResultsAsksForItsRecordsByValue)
{
    context->options.Mode = TKWSearchMode::Dynafolder;
    search->ByDT->DTTag = 4;
    // A real search, so that the query and its grouping are recorded for the expansion to use; the
    // reply with the two folders is then delivered by hand.
    nextRequest(Ord(TKWMethod::MethodGetDynaFolders), [this] { search->ByDT->OKBtnClick(); });
    deliver(TKWMethod::MethodGetDynaFolders, WriteCommaText({"0", "", "Invoice", "Memo", "0.1"}));
    ASSERT_EQ(grid().rowCount(), 2);
    const QModelIndex memo = grid().index(1, 0);
    const QString folderID = QString::number(grid().tag(memo) - kContainerTagOffset);
    // The delivered folders have names but no IDs, so the ID is first read back from the row's
    // tag. The reply must name it as its container and be ready before the expansion asks.
    server.reply(TKWMethod::MethodGetDynaFolderContents,
                 FakeReply::ok(ResultsReply(folderID, {}, {RecordRow("5", "Memo", "M1"), RecordRow("6", "Memo", "M2")})));

    const FakeRequest request =
        nextRequest(Ord(TKWMethod::MethodGetDynaFolderContents), [&] { context->tree->expand(memo); });

    const QStringList params = request.postParams();
    EXPECT_EQ(params.at(9), folderID);
    EXPECT_EQ(params.at(13), "0,Memo,0");
    EXPECT_EQ(request.header(u"OrderByUDF").value_or("none"), "-7");
    EXPECT_EQ(grid().rowCount(memo), 2);
    EXPECT_FALSE(grid().hasPlaceholder(memo));
}

TEST_F(SearchQueryTest, FindMissingDocumentsSendsNoParametersAndForgetsTheLastQuery)
{
    showForm({});
    // Fills the last query first, so that the empty lists at the end are the doing of the command.
    searchByDT();
    const FakeRequest request = nextRequest(Ord(TKWMethod::MethodFindMissingDocuments),
                                            [this] { search->MDTEntries->MenuFileFindMissingDocumentsClick(); });

    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_TRUE(search->Query.State.LastQueryParams->isEmpty());
    EXPECT_TRUE(search->Query.State.QueryParams->isEmpty());
}

TEST_F(SearchQueryTest, WithoutTheMasterDocumentTypeRightOnlyTheCustomSearchFormIsOffered)
{
    TMDTSearchEntries& entries = *search->MDTEntries;
    EXPECT_FALSE(entries.GetRecsByMDTPUMUsingSF->isVisible());
    EXPECT_FALSE(entries.GetRecsByMDTPUMUsingSS->isVisible());
    EXPECT_TRUE(entries.GetRecsByMDTPUMUsingCSF->isVisible());
    EXPECT_TRUE(entries.GetRecsByMDTPUMDefineCSF->isVisible());
    // The entries exist from the start and are merely hidden, so granting the right later is
    // enough to bring them up.
    entries.ShowMDTEntries(true);
    EXPECT_TRUE(entries.GetRecsByMDTPUMUsingSF->isVisible());
}

TEST_F(KeywordSearchTest, EnterInTheRecordLookupSearchesAndTheArrowsGoToTheResults)
{
    search->Keyword->KeywordSearchMDTLUS->SetValue({"77"});
    const FakeRequest sent = nextRequest(Ord(TKWMethod::MethodGetRecordsList), [this] {
        // Pressed on the inner combo box, so the key takes the way of a real key event;
        // searchFor() calls the handler directly.
        QTest::keyClick(search->Keyword->KeywordSearchMDTLUS->ComboBox, Qt::Key_Return);
    });
    EXPECT_EQ(sent.postParams().value(14), "77");

    // The arrow key has to move the keyboard focus, which needs a shown window; the search above
    // does without one.
    context->window.show();
    keyword->setFocus();
    QTest::keyClick(keyword, Qt::Key_Down);
    EXPECT_TRUE(HoldsFocus(*context->tree));
}
