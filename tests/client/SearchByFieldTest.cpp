/*
 * Drives the search-by-field tab through its own controls and checks the memo's text and the
 * parameters sent. Choosing a field supplies an editor, ByFieldLUS or ByFieldTxt, and filling it
 * rewrites that criterion's memo line. The search button then turns the criteria into a request:
 * some fields have a slot among the 21 fixed parameters, others follow as blocks. The field must
 * be chosen before its editor is used.
 */
#include "SearchFixture.h"

#include "RequestsSettled.h"
#include "SVLUS.h"
#include "SVTKWCaches.h"
#include "SVTxt.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace searchtest;

class SearchByFieldTest : public SearchTest {
protected:
    TSearchByField& tab() { return *search->ByField; }

    // Clicks the real search button, so the tests cover the path from the controls to the request.
    FakeRequest searchByField()
    {
        return nextRequest(Ord(TKWMethod::MethodGetRecordsList), [this] { tab().Foot.Search->click(); });
    }
};

TEST_F(SearchByFieldTest, TheResetTabHoldsTheMasterDocumentTypeCriterion)
{
    // The name is given before the reset, which uses it for the field's caption and the memo line.
    tab().SetMDTName("Student");
    tab().ClearSearchBtn2Click();
    EXPECT_EQ(tab().FieldCB->currentIndex(), 13);
    EXPECT_EQ(tab().FieldCB->currentText(), "Student");
    EXPECT_EQ(tab().MemoLines(), QStringList{"Student = [Anything]"});
    ASSERT_NE(tab().ByFieldLUS, nullptr);
    EXPECT_EQ(tab().ByFieldLUS->Style(), TKWSVLUSStyle::LUSStyleMDT);
    EXPECT_EQ(tab().ByFieldLUS->TP, &context->SearchComponent);
}

TEST_F(SearchByFieldTest, TheMemosHintIsItsLastLineWhenTheMouseMovesOverIt)
{
    tab().SetMDTName("Student");
    tab().ClearSearchBtn2Click();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Mouse events of a scrolling widget arrive at its viewport, so the event is sent there and
    // not to the memo itself.
    QCoreApplication::sendEvent(tab().ByFieldMemo->viewport(), &move);
    EXPECT_EQ(tab().ByFieldMemo->toolTip(), u"Student = [Anything]");
}

TEST_F(SearchByFieldTest, WithRecordCachingTheMasterDocumentTypeEditorIsFilledFromTheCachedRecords)
{
    // The cache is global, so its content is put back at the end for the tests that follow.
    const TKWCachedMDTs saved = CachedMDTs;
    CachedMDTs.Items = {{"501", "Smith, Ann", ""}, {"502", "Jones, Bo", ""}};
    // The same two records are cached in both rounds, so the empty list in the first shows that
    // the mode decides.
    for (const bool caching : {false, true}) {
        context->crcMode = caching;
        context->statusLbl->clear();
        tab().ClearSearchBtn2Click();
        ASSERT_NE(tab().ByFieldLUS, nullptr);
        EXPECT_EQ(tab().ByFieldLUS->ComboBox->count(), caching ? 2 : 0) << caching;
        EXPECT_EQ(tab().ByFieldLUS->MDTEnumOnFocus, caching) << caching;
        EXPECT_EQ(context->statusLbl->text(), caching ? u"Idle..." : u"") << caching;
    }
    CachedMDTs = saved;
}

TEST_F(SearchByFieldTest, AHoldThenATitleTravelInSlot15AndOneBlock)
{
    tab().FieldCBClick(14);  // Hold: the empty master-document-type line makes way
    ASSERT_NE(tab().ByFieldLUS, nullptr);
    tab().ByFieldLUS->SetValue({"9"});
    tab().ByFieldLUS->SetText("Legal");
    tab().FieldCBClick(0);  // Title
    ASSERT_NE(tab().ByFieldTxt, nullptr);
    tab().ByFieldTxt->SetText("Budget");

    const QStringList params = searchByField().postParams();

    // Twenty-one fixed parameters and one block: the hold fits slot 15, while the title is
    // appended.
    ASSERT_EQ(params.size(), 22);
    EXPECT_EQ(params.at(15), "9");
    EXPECT_EQ(params.at(21), "-2\r\n0\r\nBudget\r\n");
    EXPECT_EQ(tab().MemoLines(), (QStringList{"Hold = 'Legal'", "Title = 'Budget'"}));
}

TEST_F(SearchByFieldTest, ARecordIDFileWithALineThatIsNoNumberStopsTheSearchNamingIt)
{
    tab().FieldCBClick(19);  // Record ID
    // The text is a file's path. Its lines "12" and "13" are sent joined by a comma.
    tab().ByFieldLUS->SetText(writeFile("ids.txt", "12\n13\n"));
    EXPECT_EQ(searchByField().postParams().value(20), "12,13");

    tab().ByFieldLUS->SetText(writeFile("bad.txt", "12\nx\n"));
    dialogs.answer(platform::Answer::Ok);
    // The earlier search already sent requests, so the count is compared instead of expecting
    // none.
    const qsizetype sent = server.requests().size();
    tab().Foot.Search->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'x' is not a valid integer."});
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(SearchByFieldTest, AnEmptyDocumentFilenameAsksForRecordsWithoutOne)
{
    tab().FieldCBClick(7);
    tab().ByFieldTxt->SetText("x");
    // Typing and then clearing differs from never typing: the criterion becomes [Nothing] and is
    // sent as "Null".
    tab().ByFieldTxt->SetText("");
    EXPECT_EQ(tab().MemoLines().last(), "Document Filename = [Nothing]");
    EXPECT_EQ(searchByField().postParams().value(21), "-11\r\n0\r\nNull\r\n");
}

TEST_F(SearchByFieldTest, ALeftEmptyCriterionIsReplacedAndACommittedOneKeptAcrossFields)
{
    tab().FieldCBClick(11);  // Security Level
    tab().ByFieldLUS->SetValue({"3"});
    tab().ByFieldLUS->SetText("Staff");
    tab().FieldCBClick(0);  // Title, left blank
    tab().FieldCBClick(10);  // Any Word replaces the blank title's line
    EXPECT_EQ(tab().MemoLines(), (QStringList{"Security Level = 'Staff'", "Any Word = [Anything]"}));
    const QStringList params = searchByField().postParams();
    EXPECT_EQ(params.at(11), "3");
    // The blank "Any Word" adds no block, so the size stays at 21.
    EXPECT_EQ(params.size(), 21);
}
