/*
 * Runs the field record component, its editor, the list of fields and the lookup control's field
 * picker against a fake server, checking both what the windows show and what is sent. A typical
 * test scripts the reply, starts the call, lets the event loop run until the completion arrives
 * and then reads back the recorded request. The helpers for create, view and modify share one
 * record component and one collection of completions, so a view empties that collection before a
 * modify can wait on it. The list tests reuse the same fixture and add a list component of their
 * own.
 */
#include "SVUDF.h"
#include "SVUDFLUS.h"
#include "SVUDFLUSUI.h"
#include "SVUDFUI.h"
#include "SVUDFs.h"
#include "SVUDFsUI.h"

#include "CommaText.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Picks the six filter headers out of a request in the order they were sent, so one list
// comparison checks order, spelling and values together and other headers do not disturb it. The
// names are matched without regard to case, but each line is built from the name as sent, so a
// change of case still fails the comparison.
QStringList HeaderLines(const FakeRequest& request)
{
    QStringList lines;
    for (const FakeHeaderLine& line : request.headers) {
        if (!line.name.compare(u"ExistingUDFs"_s, Qt::CaseInsensitive) ||
            !line.name.compare(u"FilterToType"_s, Qt::CaseInsensitive) ||
            !line.name.compare(u"RestrictToFormat"_s, Qt::CaseInsensitive) ||
            !line.name.compare(u"KDXFields"_s, Qt::CaseInsensitive) ||
            !line.name.compare(u"LayoutID"_s, Qt::CaseInsensitive) ||
            !line.name.compare(u"TV_Sans_Bound_UDFs"_s, Qt::CaseInsensitive))
            lines << line.name + u": "_s + line.value;
    }
    return lines;
}

// The field record component, its editor and the list of fields against the fake server.
class UserDefinedFieldsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        SetFormatSettings(TFormatSettings{});
        record = new TSVUDF(owner.get());
        CollectReplies(*record, completions, &failures);
    }

    TSVUDFUIFrm& form() { return *record->UDFForm(); }

public:
    // As the user picks a format from the list.
    void ChooseFormat(TKWUDFFormat format)
    {
        // The enum value doubles as the list index, so the entries must stand in the order of the
        // enum. Setting the index from code does not emit activated(), which Qt keeps for a choice
        // made by the user; that is why the signal is emitted by hand on the next line.
        form().FormatCB->setCurrentIndex(int(format));
        Q_EMIT form().FormatCB->activated(int(format));
    }

protected:
    // The post parameters of the create the editor sends once the fields are filled.
    QStringList CreateList(const std::function<void(TSVUDFUIFrm&)>& fill)
    {
        // The reply is scripted before OK is clicked, and the fields are filled after CreateUDF
        // has put the form into its create state. A timeout returns "no reply", which matches no
        // expected list, so the caller's comparison fails with a readable text.
        server.reply(TKWMethod::MethodCreateUDF, FakeReply::ok("40,Name,0,,,"));
        record->CreateUDF(&caller, true, false);
        fill(form());
        form().OKBtn->click();
        if (!QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait))
            return {u"no reply"_s};
        // value(0) yields an empty request when none was recorded, so a missing request shows up
        // as a mismatch instead of an access out of range.
        return server.requestsFor(TKWMethod::MethodCreateUDF).value(0).postParams();
    }

    // Opens field 17 with the given reply and waits until it is on the form. The 17 is the ID that
    // the modify lists below begin with.
    void LoadView(const QString& reply)
    {
        server.reply(TKWMethod::MethodGetUDF, FakeReply::ok(reply));
        record->GetUDF(u"17"_s, &caller, true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
        // The view's own completion has to go: ModifyList waits for a collection that is not empty
        // and would otherwise return before its reply came.
        completions.clear();
    }

    // Clicks OK on a form that LoadView has filled and returns what was posted. As nothing is
    // edited in between, the result shows which of the loaded values survive the way through the
    // form.
    QStringList ModifyList()
    {
        server.reply(TKWMethod::MethodModifyUDF, FakeReply::ok("x,,,"));
        form().OKBtn->click();
        if (!QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait))
            return {u"no reply"_s};
        return server.requestsFor(TKWMethod::MethodModifyUDF).value(0).postParams();
    }

    TSVUDF* record = nullptr;
    Replies completions;
    Replies failures;
};

// One create per format. The fill function gets the fixture as well as the form because picking a
// format goes through ChooseFormat, which is public for these lambdas outside the class.
struct CreateCase {
    const char* name;
    std::function<void(UserDefinedFieldsTest&, TSVUDFUIFrm&)> fill;
    // The order is name, format number, minimum, maximum, default, required, the chosen DRI button
    // and the trigger flag; text and date fields append values of their own.
    QStringList sent;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CreateCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CreateListTest : public UserDefinedFieldsTest, public ::testing::WithParamInterface<CreateCase> {};

// The length of the list depends on the format: eight values for integer and boolean, nine for
// text with the inherit flag at the end, ten for date with the trigger field and its offset at the
// end.
const CreateCase kCreates[] = {
    {"TextEndsWithTheInheritFilenameFlag",
     [](UserDefinedFieldsTest&, TSVUDFUIFrm& f) {
         QTest::keyClicks(f.NameTxt, u"Ref"_s);
         QTest::keyClicks(f.DefaultTxt, u"ABC"_s);
         f.RequiredChk->setChecked(true);
         f.TriggerChk->setChecked(true);
         f.DRIGB->DRIRB1->setChecked(true);
     },
     {"Ref", "0", "", "", "ABC", "1", "1", "1", "0"}},
    {"InheritFilenameEmptiesTheDefault",
     [](UserDefinedFieldsTest&, TSVUDFUIFrm& f) {
         QTest::keyClicks(f.NameTxt, u"Ref"_s);
         QTest::keyClicks(f.DefaultTxt, u"ABC"_s);
         // click() emits clicked() as well as toggled(), as a user's click does. The "ABC" typed
         // before it is gone from the sent list, where the default is empty and the last value is
         // 1.
         f.InheritFNChk->click();
     },
     {"Ref", "0", "", "", "", "0", "0", "0", "1"}},
    {"IntegerSendsEightValues",
     [](UserDefinedFieldsTest& t, TSVUDFUIFrm& f) {
         // The format comes before the name, since choosing a format empties the name and the
         // values already entered.
         t.ChooseFormat(TKWUDFFormat::UDFFormatInteger);
         QTest::keyClicks(f.NameTxt, u"Qty"_s);
         QTest::keyClicks(f.MinSpin, u"1"_s);
         QTest::keyClicks(f.MaxSpin, u"9"_s);
         QTest::keyClicks(f.DefaultSpin, u"5"_s);
         f.DRIGB->DRIRB2->setChecked(true);
     },
     {"Qty", "1", "1", "9", "5", "0", "2", "0"}},
    {"DateWithoutTriggerFieldSendsZeroAndTheOffset",
     [](UserDefinedFieldsTest& t, TSVUDFUIFrm& f) {
         // No trigger field is picked here, so the last two values, the field's ID and the offset,
         // both go out as 0 and not as empty text.
         t.ChooseFormat(TKWUDFFormat::UDFFormatDate);
         QTest::keyClicks(f.NameTxt, u"Due"_s);
         f.DefaultDTP->SetText(u"3/4/2026"_s);
     },
     {"Due", "2", "", "", "3/4/2026", "0", "0", "0", "0", "0"}},
    {"BooleanSendsNoRequiredButTheHiddenTriggerFlag",
     [](UserDefinedFieldsTest& t, TSVUDFUIFrm& f) {
         // Both boxes are ticked while the text format is still laid out. After the change to
         // boolean the required flag is sent as 0 but the trigger flag keeps its 1, so the list
         // ends in "1", "0", "0", "1": default, required, DRI, trigger.
         f.TriggerChk->setChecked(true);
         f.RequiredChk->setChecked(true);
         t.ChooseFormat(TKWUDFFormat::UDFFormatBoolean);
         QTest::keyClicks(f.NameTxt, u"Paid"_s);
         f.DefaultChk->setChecked(true);
     },
     {"Paid", "3", "", "", "1", "0", "0", "1"}},
};

TEST_P(CreateListTest, SendsTheValuesOfItsFormat)
{
    const CreateCase& c = GetParam();
    EXPECT_EQ(CreateList([&](TSVUDFUIFrm& f) { c.fill(*this, f); }), c.sent);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, CreateListTest, ::testing::ValuesIn(kCreates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDefinedFieldsTest, AnotherFormatEmptiesTheNameAndEveryValue)
{
    record->CreateUDF(&caller, true, false);
    QTest::keyClicks(form().NameTxt, u"Ref"_s);
    QTest::keyClicks(form().DefaultTxt, u"ABC"_s);
    EXPECT_TRUE(form().OKBtn->isEnabled());
    ChooseFormat(TKWUDFFormat::UDFFormatInteger);
    // The default text is emptied as well although its edit is now hidden, and OK is disabled
    // again because the name is gone.
    EXPECT_EQ(form().NameTxt->text(), u""_s);
    EXPECT_EQ(form().DefaultTxt->text(), u""_s);
    EXPECT_FALSE(form().OKBtn->isEnabled());
    EXPECT_TRUE(form().MinSpin->isVisible());
    EXPECT_FALSE(form().DefaultTxt->isVisible());
}

// Each bound clears what it makes impossible; an empty spin edit has no value and is not 0.
TEST_F(UserDefinedFieldsTest, MinimumAndMaximumClearTheValuesTheyRuleOut)
{
    record->CreateUDF(&caller, true, false);
    ChooseFormat(TKWUDFFormat::UDFFormatInteger);
    TSVUDFUIFrm& f = form();
    // The default 3 lies below the minimum 5 typed next, so the default is emptied and its lower
    // bound becomes 5.
    QTest::keyClicks(f.DefaultSpin, u"3"_s);
    QTest::keyClicks(f.MinSpin, u"5"_s);
    EXPECT_EQ(f.DefaultSpin->Text(), u""_s);
    EXPECT_EQ(f.DefaultSpin->LowerBound(), 5);
    // A maximum of 4 contradicts the minimum of 5. The bound entered last wins: the minimum is
    // emptied, the maximum stays.
    QTest::keyClicks(f.MaxSpin, u"4"_s);
    EXPECT_EQ(f.MinSpin->Text(), u""_s);
    EXPECT_EQ(f.MaxSpin->Text(), u"4"_s);
    EXPECT_EQ(f.DefaultSpin->UpperBound(), 4);
    // With the maximum at 4, a default of 2 is allowed until the minimum becomes 3. That empties
    // the default again but leaves the maximum, as 3 does not exceed 4.
    f.DefaultSpin->SetText(u"2"_s);
    f.MinSpin->SetText(u"3"_s);
    EXPECT_EQ(f.DefaultSpin->Text(), u""_s) << "below the new minimum";
    EXPECT_EQ(f.MaxSpin->Text(), u"4"_s);
    EXPECT_FALSE(f.DefaultSpin->Value().has_value());
}

// The format is laid out before the values are filled: laying out empties the name.
TEST_F(UserDefinedFieldsTest, AViewedIntegerFieldModifiesWithItsNameAndWithoutTheFormat)
{
    LoadView(u"Qty,1,1,9,5,1,2,0"_s);
    TSVUDFUIFrm& f = form();
    EXPECT_EQ(f.NameTxt->text(), u"Qty"_s);
    EXPECT_EQ(f.FormatCB->currentIndex(), 1);
    EXPECT_FALSE(f.FormatCB->isEnabled());
    EXPECT_TRUE(f.GB->isVisible());
    EXPECT_EQ(f.DefaultSpin->LowerBound(), 1);
    EXPECT_EQ(f.DefaultSpin->UpperBound(), 9);
    EXPECT_TRUE(f.DRIGB->DRIRB2->isChecked());
    EXPECT_TRUE(f.OKBtn->isEnabled());
    // The modify posts the ID first and leaves the format out, so the eight values of the reply
    // come back as eight: "17" is added and the format "1" dropped.
    EXPECT_EQ(ModifyList(), QStringList({"17", "Qty", "1", "9", "5", "1", "2", "0"}));
}

TEST_F(UserDefinedFieldsTest, ARunningModifyNamesTheFieldShortInTheStatus)
{
    LoadView(u"Qty,1,1,9,5,1,2,0"_s);
    // The reply is stalled, so the call stays open while the status text is read. For the same
    // reason the test waits for the request to reach the server and not for a completion.
    server.reply(TKWMethod::MethodModifyUDF, FakeReply::ok("x,,,").stalledAfter(0));
    form().OKBtn->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodModifyUDF).isEmpty(); }, kWait));
    EXPECT_EQ(form().StatusLbl->text(), u"Modifying UDF - Waiting On Reply..."_s);
}

TEST_F(UserDefinedFieldsTest, AViewedDateFieldKeepsItsTriggerFieldAndOffset)
{
    // The last three values are the trigger field's ID 23, its name and the offset 7. The name is
    // there for the lookup control to show; the modify sends back 23 and 7 without it.
    LoadView(u"Due,2,,,3/4/2026,0,0,1,23,Start,7"_s);
    EXPECT_EQ(form().TriggerUDFLUS->Text(), u"Start"_s);
    EXPECT_EQ(form().TriggerUDFLUS->Value(), QStringList({"23"}));
    EXPECT_EQ(form().DefaultDTP->Text(), u"3/4/2026"_s);
    EXPECT_EQ(ModifyList(), QStringList({"17", "Due", "", "", "3/4/2026", "0", "0", "1", "23", "7"}));
}

TEST_F(UserDefinedFieldsTest, TheTriggerFieldsButtonShowsTheHiddenGlyphButtonsPicture)
{
    record->CreateUDF(&caller, true, false);
    ChooseFormat(TKWUDFFormat::UDFFormatDate);
    EXPECT_FALSE(form().LUSGlyphBtn->isVisible());
    // This check gives the comparison below its meaning: two null icons have equal cache keys too.
    // Copies of one QIcon share a key, so equal keys mean the same picture and not a similar one.
    EXPECT_FALSE(form().LUSGlyphBtn->icon().isNull());
    EXPECT_EQ(form().TriggerUDFLUS->BtnGlyph().cacheKey(), form().LUSGlyphBtn->icon().cacheKey());
}

TEST_F(UserDefinedFieldsTest, AViewedTextFieldRunsItsInheritFilenameFlag)
{
    // The final 1 is the inherit flag. Besides ticking the box it has to disable the default edit,
    // just as a user's click on the box would affect the default.
    LoadView(u"Ref,0,,,,1,0,0,1"_s);
    EXPECT_TRUE(form().InheritFNChk->isChecked());
    EXPECT_FALSE(form().DefaultTxt->isEnabled());
    EXPECT_TRUE(form().RequiredChk->isChecked());
}

// The list -----------------------------------------------------------------------------------------

class FieldListTest : public UserDefinedFieldsTest {
protected:
    // Scripts the rows as the reply, starts the enumeration and returns once the list reports
    // completion. Each call sets a new completion handler and a new reply, so a test may load the
    // same list twice with different filters.
    void Load(const QList<QStringList>& rows, int restrictToFormat, bool sansBound)
    {
        server.reply(TKWMethod::MethodEnumUDFs, FakeReply::ok(WriteListReply(rows)));
        bool loaded = false;
        list->OnComplete = [&](const QString&, const QStringList&) { loaded = true; };
        list->EnumUDFs(&caller, QString(), TKWUDFType::UDFType_All, restrictToFormat, true, false, false, 0, sansBound);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, kWait));
    }

    // A row's tag is the first value of its reply line, the field's ID.
    void Focus(qint64 tag) { list->Items()->setCurrentIndex(list->Items()->grid()->find(tag)); }

    // Returns the text as displayed, which can differ from the stored cell: the format cell of row
    // 31 holds "1" and shows "Integer".
    QString Shown(qint64 tag, int column)
    {
        const TreeGridModel* grid = list->Items()->grid();
        return grid->data(grid->find(tag).siblingAtColumn(column)).toString();
    }

    // This initialiser runs when the fixture is constructed, before SetUp. As a member of the
    // derived class the list is also destroyed before the members of the base fixtures.
    std::unique_ptr<TSVUDFs> list = std::make_unique<TSVUDFs>(owner.get());
    // Each row is ID, name, format number, minimum, maximum and default: one integer, one boolean
    // and one lookup set field.
    const QList<QStringList> rows{{"31", "Qty", "1", "1", "9", "5"},
                                  {"32", "Paid", "3", "", "", "1"},
                                  {"33", "Colour", "4", "", "", "Red"}};
};

TEST_F(FieldListTest, TheTwoMainWindowListsSendTheirHeaderLinesInOrder)
{
    Load(rows, -1, false);
    Load(rows, 4, true);
    const QList<FakeRequest> requests = server.requestsFor(TKWMethod::MethodEnumUDFs);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(HeaderLines(requests[0]),
              QStringList({"ExistingUDFs: ", "FilterToType: 0", "RestrictToFormat: -1", "KDXFields: 0", "LayoutID: 0",
                           "TV_Sans_Bound_UDFs: 0"}));
    EXPECT_EQ(HeaderLines(requests[1]),
              QStringList({"ExistingUDFs: ", "FilterToType: 0", "RestrictToFormat: 4", "KDXFields: 0", "LayoutID: 0",
                           "TV_Sans_Bound_UDFs: 1"}));
    // The filters travel in the headers alone; nothing is posted.
    EXPECT_TRUE(requests[1].postParams().isEmpty());
}

TEST_F(FieldListTest, RowsShowTheirFormatAndBooleanDefaults)
{
    Load(rows, -1, false);
    EXPECT_EQ(Shown(31, 2), u"Integer"_s);
    EXPECT_EQ(Shown(32, 2), u"Boolean"_s);
    EXPECT_EQ(Shown(32, 5), u"Yes"_s);
    EXPECT_EQ(Shown(33, 2), u"Lookup Set"_s);
    EXPECT_EQ(Shown(33, 5), u"Red"_s);
    const TreeGridModel* grid = list->Items()->grid();
    // Column 3 is the minimum, which a boolean field does not have, so that cell is shaded; the
    // integer row's cell keeps the default background.
    EXPECT_EQ(grid->cellStyle(grid->find(32).siblingAtColumn(3)).background, QColor(250, 250, 250));
    EXPECT_FALSE(grid->cellStyle(grid->find(31).siblingAtColumn(3)).background.has_value());
}

TEST_F(FieldListTest, AModifyReplyLeavesTheFormatCell)
{
    Load(rows, -1, false);
    // The reply of a modify carries no format: name, minimum, maximum and default go to cells 1,
    // 3, 4 and 5, and the "1" in cell 2 must stay. Filling the cells straight through would put
    // the minimum where the format belongs.
    list->UDFsForm()->UDFChanged(u"Quantity,2,8,4"_s, {}, 31, TSVAction::ActionModify);
    const TreeGridModel* grid = list->Items()->grid();
    const QModelIndex row = grid->find(31);
    EXPECT_EQ(grid->row(row).cells, QStringList({"0", "Quantity", "1", "2", "8", "4"}));
    EXPECT_EQ(list->Items()->currentIndex().siblingAtColumn(0), row);
}

TEST_F(FieldListTest, EnterOnALookupSetRowOpensTheLookupSetEditor)
{
    CurrentProfile.Configuration = true;
    server.reply(TKWMethod::MethodGetUDFLUS, FakeReply::ok(u"0,0,0,,,Colour,,0,,,,,0,0"_s));
    Load(rows, -1, false);
    Focus(33);
    QTest::keyClick(list->Items(), Qt::Key_Return);
    // The editor is found as a child of the list's form. Row 33 has format 4, so the lookup set
    // editor must open and no field editor beside it.
    auto* editor = list->Form()->findChild<TSVUDFLUS*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(list->Form()->findChild<TSVUDF*>(), nullptr);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetUDFLUS).value(0).postParams(), QStringList({"33"}));
    EXPECT_EQ(editor->Form()->windowTitle(), u"Modify User-Defined Field Lookup Set"_s);
    EXPECT_EQ(editor->UI.Settings.RegKeyPath, u"Software\\Tolvaine\\Tutorvale\\SVUDFsUIFrm\\UDFLUS"_s);
}

// Lookup sets may be opened without the configuration right, fields may not: on every route.
TEST_F(FieldListTest, WithoutTheRightOnlyTheLookupSetListOpensRows)
{
    server.reply(TKWMethod::MethodGetUDFLUS, FakeReply::ok(u"0,0,0,,,Colour,,0,,,,,0,0"_s));
    Load(rows, -1, false);
    Focus(31);
    TSVUDFsUIFrm& form = *list->UDFsForm();
    form.UpdateUDFPopup();
    EXPECT_FALSE(form.PUMModify->isVisible());
    EXPECT_FALSE(form.PUMCreateUserDefinedFieldLUS->isVisible());
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
    // so the centre of the name cell can be used as it is.
    const QRect cell = list->Items()->visualRect(list->Items()->currentIndex().siblingAtColumn(1));
    QTest::mouseDClick(list->Items()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form.findChild<TSVUDF*>(), nullptr);

    // The same component now lists lookup sets alone. Modify is offered and Return opens the
    // editor, while create and delete stay hidden without the right.
    Load({rows[2]}, 4, true);
    Focus(33);
    form.UpdateUDFPopup();
    EXPECT_TRUE(form.PUMModify->isVisible());
    EXPECT_FALSE(form.PUMCreate->isVisible());
    EXPECT_FALSE(form.PUMDelete->isVisible());
    QTest::keyClick(list->Items(), Qt::Key_Return);
    EXPECT_NE(form.findChild<TSVUDFLUS*>(), nullptr);
}

TEST_F(FieldListTest, AFieldRowOpensTheFieldEditorAndACreatedFieldJoinsTheList)
{
    CurrentProfile.Configuration = true;
    Load(rows, -1, false);
    TSVUDFsUIFrm& form = *list->UDFsForm();
    form.CreateUDFClick();
    auto* created = form.findChild<TSVUDF*>();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->UDFForm()->FormatCB->isEnabled());
    // No format is chosen in the editor, yet the new row has format 2: the row is built from the
    // reply and not from the form. The reply's 44 becomes the tag by which the row is found.
    server.reply(TKWMethod::MethodCreateUDF, FakeReply::ok("44,Due,2,,,"));
    QTest::keyClicks(created->UDFForm()->NameTxt, u"Due"_s);
    created->UDFForm()->OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Items()->grid()->find(44).isValid(); }, kWait));
    EXPECT_EQ(list->Items()->grid()->row(list->Items()->grid()->find(44)).cells,
              QStringList({"0", "Due", "2", "", "", ""}));
}

// The lookup control's field picker ---------------------------------------------------------------

TEST_F(UserDefinedFieldsTest, TheLookupControlPicksAFieldWithItsFormat)
{
    RegisterFieldPickers();
    server.reply(TKWMethod::MethodEnumUDFs,
                 FakeReply::ok(WriteListReply({{"51", "Start", "2", "", "", ""}, {"52", "End", "2", "", "", ""}})));
    TSVLUS* lus = new TSVLUS(owner.get());
    lus->setObjectName(u"FieldLUS"_s);
    lus->TP = &caller;
    lus->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    // These three settings reach the request as FilterToType 1, RestrictToFormat 2 and KDXFields
    // 1, checked at the end.
    lus->UDFType = TKWUDFType::UDFType_NonMDT;
    lus->UDFFilterToFormat = 2;
    lus->KDXFields = true;
    // Set up before Browse(), which does not return until the picker is closed; the handler has to
    // be waiting when the grid fills.
    WhenGridLoaded(u"SVUDFsUIFrm"_s, [](QWidget& window, TreeGridView& tree) {
        tree.setCurrentIndex(tree.grid()->find(52));
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    EXPECT_TRUE(lus->Browse());
    EXPECT_EQ(lus->Value(), QStringList({"52"}));
    EXPECT_EQ(lus->Text(), u"End"_s);
    EXPECT_EQ(lus->UDFFormat, u"2"_s);
    EXPECT_EQ(HeaderLines(server.requestsFor(TKWMethod::MethodEnumUDFs).value(0)),
              QStringList({"ExistingUDFs: ", "FilterToType: 1", "RestrictToFormat: 2", "KDXFields: 1", "LayoutID: 0",
                           "TV_Sans_Bound_UDFs: 0"}));
}

TEST_F(UserDefinedFieldsTest, ACancelledFieldPickLeavesTheControl)
{
    RegisterFieldPickers();
    server.reply(TKWMethod::MethodEnumUDFs, FakeReply::ok(WriteListReply({{"51", "Start", "2", "", "", ""}})));
    TSVLUS* lus = new TSVLUS(owner.get());
    lus->setObjectName(u"FieldLUS"_s);
    lus->TP = &caller;
    lus->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    lus->SetValue({u"9"_s});
    lus->SetText(u"Before"_s);
    // A row is focused before the window is closed without its button, so the old value and text
    // survive because of the cancel and not for want of a selection.
    WhenGridLoaded(u"SVUDFsUIFrm"_s, [](QWidget& window, TreeGridView& tree) {
        tree.setCurrentIndex(tree.grid()->find(51));
        window.close();
    });
    lus->Browse();
    EXPECT_EQ(lus->Value(), QStringList({"9"}));
    EXPECT_EQ(lus->Text(), u"Before"_s);
}

}  // namespace
