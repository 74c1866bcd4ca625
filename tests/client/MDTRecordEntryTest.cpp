/*
 * Drives the record entry form from end to end against a FakeServer owned by the fixture. A test
 * opens the form through the TSVMDTCI object for a create or a modify, waits until its fields
 * exist, edits them and clicks OK. It then checks the posted parameters, the dialogs shown and the
 * completion or failure that came back. Replies arrive through the event loop, so steps that
 * depend on one wait for a visible condition first.
 */
#include "SVMDTCI.h"
#include "SVMDTCIUI.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "RequestsSettled.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SampleMDTRecords.h"
#include "ClientTest.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace {

// Milliseconds. QTest::qWaitFor returns as soon as its condition holds, so this large limit costs
// time only when a test fails.
constexpr auto kWait = 20000;

// Encodes twice: each field's items become one line, then the lines become the items of an outer
// comma text. A reader has to decode in the reverse order.
QString Definition(const QList<QStringList>& Fields)
{
    QStringList lines;
    for (const QStringList& field : Fields)
        lines.append(WriteCommaText(field));
    return WriteCommaText(lines);
}

struct Completion {
    QString Text;
    // QList::value(0) on an empty list yields this default, which matches neither the create nor
    // the modify action the tests expect.
    TSVAction Action = TSVAction::ActionView;
};

// The entry form of the sample server's students, as the records list opens it.
class MDTRecordEntryTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        ServeSampleMDTRecords(server);
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Login = {QStringLiteral("Records"), QStringLiteral("ann"), QStringLiteral("secret"), true};
        owner = std::make_unique<QWidget>();
        entry = new TSVMDTCI(owner.get());
        entry->MDTName = QStringLiteral("Student");
        // Calls are appended rather than overwritten, so a test can also check that exactly one
        // completion arrived.
        entry->OnComplete = [this](const QString& Text, const QStringList&, int, TSVAction Action) {
            completions.append({Text, Action});
        };
        entry->OnFailure = [this](const QString&, int Code, int, TSVAction Action) { failures.append({Code, Action}); };
    }

    void TearDown() override
    {
        // The owner goes first, while the base fixture and the server are still up.
        owner.reset();
        ClientTest::TearDown();
    }

    // Count is the total for this method since the test began, not since this call, so a second
    // save is awaited with 2. The request returned is the one at that position, even if more have
    // arrived.
    FakeRequest waitFor(TKWMethod Method, qsizetype Count = 1)
    {
        // ASSERT_TRUE returns without a value, which a function with a result cannot do, hence the
        // lambda. A timeout therefore marks the test failed but does not stop it, and the caller
        // goes on with a default request.
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() >= Count; }, kWait)); }();
        return server.requestsFor(Method).value(Count - 1);
    }

    // Waits until the definition's fields are built.
    TSVMDTCIUIFrm& ready()
    {
        // Call this after CreateMDTRecord or ModifyMDTRecord. The reference stays usable after a
        // save, and the modify test opens the same form a second time through it.
        TSVMDTCIUIFrm& form = *entry->Form();
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return form.OKBtn->isEnabled(); }, kWait)); }();
        return form;
    }

    // Names join a control prefix and the field's ID, as in Int203. The result is null when the
    // name is missing or the control has another type, so a successful lookup also proves the
    // type.
    template <typename T>
    T* field(TSVMDTCIUIFrm& Form, const char* Name)
    {
        return Form.SB->widget()->findChild<T*>(QString::fromLatin1(Name));
    }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<QWidget> owner;
    TSVMDTCI* entry = nullptr;
    QList<Completion> completions;
    QList<std::pair<int, TSVAction>> failures;

private:
};

TEST_F(MDTRecordEntryTest, CreateBuildsTheEntryFormAndSendsOnlyFilledFieldsAndEveryYesNo)
{
    EXPECT_EQ(entry->CreateMDTRecord(&caller, true, false), 0);
    waitFor(TKWMethod::MethodGetMDTDEF);
    TSVMDTCIUIFrm& form = ready();
    EXPECT_EQ(form.windowTitle(), "Create 'Student' Record");
    EXPECT_EQ(form.OKBtn->text(), "Create");
    EXPECT_EQ(form.RWFLbl->text(), "Document List:");

    auto* name = field<TSVTxt>(form, "Txt201");
    auto* credits = field<TSVInt>(form, "Int203");
    ASSERT_TRUE(name && credits && field<TSVDTP>(form, "DTP204") && field<TSVLUS>(form, "UDFLUS206"));
    auto* active = field<TSVBool>(form, "Bool205");
    ASSERT_TRUE(active);
    EXPECT_TRUE(name->Required);
    EXPECT_EQ(credits->Max(), 240);
    EXPECT_FALSE(active->Checked());
    // Every band is 30 pixels, from y 20, and every input starts at the same edge.
    EXPECT_EQ(name->y(), 20);
    // Field 205 is fifth, so four bands lie above it: 20 + 4 * 30 = 140.
    EXPECT_EQ(active->y(), 20 + 4 * 30);
    EXPECT_EQ(active->SizingCaption(), QStringLiteral("Student Number"));

    name->SetText(QStringLiteral(" Lise Meitner "));
    form.OKBtn->click();
    const FakeRequest sent = waitFor(TKWMethod::MethodCreateMDTRecord);
    // A new record has a blank ID and here no workflow, hence "" and "0". Each field then travels
    // as its ID and value on separate lines. The name has lost its outer spaces, the empty 202,
    // 203, 204 and 206 are left out, and the unticked 205 still goes as 0.
    EXPECT_EQ(sent.postParams(),
              (QStringList{"", "0", "201\r\nLise Meitner\r\n", "205\r\n0\r\n"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, kWait));
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions.value(0).Action, TSVAction::ActionCreate);
    EXPECT_TRUE(ReadCommaText(completions.value(0).Text).value(1).contains("Lise Meitner"));
}

TEST_F(MDTRecordEntryTest, ModifyShowsTheRecordAndSendsEmptiedFieldsAndTheChosenWorkflow)
{
    entry->ModifyMDTRecord(QStringLiteral("1001"), &caller, true, false);
    EXPECT_EQ(waitFor(TKWMethod::MethodGetMDTRecordForModify).postParams(), QStringList{"1001"});
    TSVMDTCIUIFrm& form = ready();
    EXPECT_EQ(form.windowTitle(), "Modify 'Student' Record #1001");
    EXPECT_EQ(form.OKBtn->text(), "Modify");
    EXPECT_EQ(field<TSVTxt>(form, "Txt201")->Text(), "Ada Byron");
    EXPECT_TRUE(field<TSVBool>(form, "Bool205")->Checked());
    EXPECT_EQ(field<TSVLUS>(form, "UDFLUS206")->MDTID(), "1001");

    // The workflows are asked for on the first drop-down only.
    form.RWFCBDropDown();
    waitFor(TKWMethod::MethodEnumRWFs);
    // The entries must be there before index 2 can be selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.RWFCB->count() == 3; }, kWait));
    form.RWFCBDropDown();
    form.RWFCB->setCurrentIndex(2);

    field<TSVTxt>(form, "Txt202")->SetText(QString());
    form.OKBtn->click();
    const QStringList params = waitFor(TKWMethod::MethodModifyMDTRecord).postParams();
    // The chosen workflow goes second, as 32. Unlike a create, a modify sends the emptied 202 with
    // a blank value, which is how the server learns to clear it.
    EXPECT_EQ(params.mid(0, 4), (QStringList{"1001", "32", "201\r\nAda Byron\r\n", "202\r\n\r\n"}));
    EXPECT_TRUE(params.contains("205\r\n1\r\n"));
    EXPECT_TRUE(params.contains("206\r\nOpen\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 1; }, kWait));
    EXPECT_EQ(completions.value(0).Action, TSVAction::ActionModify);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumRWFs).size(), 1);

    // The sample server kept the change: the record now has no student number.
    entry->ModifyMDTRecord(QStringLiteral("1001"), &caller, true, false);
    waitFor(TKWMethod::MethodGetMDTRecordForModify, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.OKBtn->isEnabled(); }, kWait));
    EXPECT_EQ(field<TSVTxt>(form, "Txt202")->Text(), "");
}

// The workflow list is asked for on the first drop-down, which may come while the save is under
// way: the save's reply still closes the window and reaches the caller.
TEST_F(MDTRecordEntryTest, AWorkflowDropDownDuringTheSaveLeavesTheSaveItsReply)
{
    entry->CreateMDTRecord(&caller, true, false);
    TSVMDTCIUIFrm& form = ready();
    field<TSVTxt>(form, "Txt201")->SetText(QStringLiteral("Lise Meitner"));
    const FakeGate saved;
    // The gate holds back the save's reply, so the drop-down's request is certain to overlap it.
    server.reply(TKWMethod::MethodCreateMDTRecord,
                 FakeReply::ok(QStringLiteral("Columns\r\n9001,Lise Meitner")).heldUntil(saved));
    form.OKBtn->click();
    waitFor(TKWMethod::MethodCreateMDTRecord);
    form.RWFCBDropDown();
    waitFor(TKWMethod::MethodEnumRWFs);
    saved.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 1; }, kWait));
    EXPECT_EQ(completions.value(0).Action, TSVAction::ActionCreate);
    EXPECT_TRUE(completions.value(0).Text.contains(u"9001"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, kWait));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(MDTRecordEntryTest, ARequiredFieldLeftEmptyIsRefusedAndNothingIsSent)
{
    entry->CreateMDTRecord(&caller, true, false);
    TSVMDTCIUIFrm& form = ready();
    form.OKBtn->click();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.calls().value(0).messageBox.text.contains("A value is required for this field."));
    EXPECT_TRUE(form.isVisible());
    // An empty request list proves something only once requests already under way have had time to
    // arrive.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateMDTRecord).isEmpty());
}

TEST_F(MDTRecordEntryTest, AFailedSaveReportsItsActionAndLeavesTheFormOpenForAnotherTry)
{
    server.reply(TKWMethod::MethodCreateMDTRecord, FakeReply::status("HTTP/1.1 500 Server Error"));
    entry->CreateMDTRecord(&caller, true, false);
    TSVMDTCIUIFrm& form = ready();
    field<TSVTxt>(form, "Txt201")->SetText(QStringLiteral("Lise Meitner"));
    form.OKBtn->click();
    waitFor(TKWMethod::MethodCreateMDTRecord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.size() == 1; }, kWait));
    EXPECT_EQ(failures.value(0), std::make_pair(500, TSVAction::ActionCreate));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(completions.isEmpty());
    form.OKBtn->click();
    waitFor(TKWMethod::MethodCreateMDTRecord, 2);
}

TEST_F(MDTRecordEntryTest, OddDefinitionLinesKeepTheirBandsAndReadOnlyTheItemsTheyHave)
{
    server.reply(TKWMethod::MethodGetMDTDEF,
                 FakeReply::ok(Definition({{"7", "Mystery", "9"},
                                           {"8", "Member", "3"},
                                           {"9", "Rooms", "1", "2", "", "10"}})));
    entry->CreateMDTRecord(&caller, true, false);
    TSVMDTCIUIFrm& form = ready();
    EXPECT_EQ(form.SB->widget()->findChildren<TSVFieldControl*>().size(), 2);
    auto* member = field<TSVBool>(form, "Bool8");
    auto* rooms = field<TSVInt>(form, "Int9");
    ASSERT_TRUE(member && rooms);
    // Member sits in the second band, at 50, because Mystery still takes up the first.
    EXPECT_EQ(member->y(), 20 + 30);
    EXPECT_FALSE(member->Checked());
    EXPECT_EQ(rooms->Max(), 10);
    EXPECT_EQ(rooms->Min(), TSVInt(nullptr).Min());
    EXPECT_EQ(rooms->Text(), "2");

    // With nothing filled in and nothing required only the head and the yes/no go.
    rooms->SetText(QString());
    form.OKBtn->click();
    EXPECT_EQ(waitFor(TKWMethod::MethodCreateMDTRecord).postParams(), (QStringList{"", "0", "8\r\n0\r\n"}));
}

TEST_F(MDTRecordEntryTest, ALookupValueAddedOnTheServerSinceTheListLoadedPassesAfterAReload)
{
    server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok(WriteCommaText({"Open", "Closed"})));
    entry->ModifyMDTRecord(QStringLiteral("1001"), &caller, true, false);
    TSVMDTCIUIFrm& form = ready();
    auto* status = field<TSVLUS>(form, "UDFLUS206");
    status->ReloadItems();  // as its first focus does
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Loading(); }, kWait));

    status->SetText(QStringLiteral("Bogus"));
    form.OKBtn->click();
    // Read straight after the click with no wait, so the refusal has to be raised within the click
    // itself.
    EXPECT_EQ(dialogs.messageTexts().value(0), "Status:  'Bogus' is not a valid value.");
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyMDTRecord).isEmpty());

    // The form still holds the two-item list, so Graduated can pass only if saving fetches the
    // list again.
    server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok(WriteCommaText({"Open", "Closed", "Graduated"})));
    status->SetText(QStringLiteral("Graduated"));
    form.OKBtn->click();
    EXPECT_TRUE(waitFor(TKWMethod::MethodModifyMDTRecord).postParams().contains("206\r\nGraduated\r\n"));
    // The items asked for are those valid for this record.
    const FakeRequest reload = server.requestsFor(TKWMethod::MethodEnumUDFLUSLUIs).last();
    EXPECT_EQ(reload.header(u"CV_MDTID").value_or(QString()).trimmed(), "1001");
}

}  // namespace
