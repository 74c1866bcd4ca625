#include "PendingComponents.h"
#include "SVMDTQuery.h"
#include "SVMDTQueryUI.h"
#include "SVMDTRecs.h"
#include "SVMDTRecsUI.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SampleMDTRecords.h"
#include "StavlinTest.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace {

constexpr auto kWait = 20000;
const QString kTitle = QStringLiteral("Tutorvale");

QString Form(const QList<QStringList>& Fields)
{
    QStringList lines;
    for (const QStringList& field : Fields)
        lines.append(WriteCommaText(field));
    return WriteCommaText(lines);
}

// The search, the records list and the record entry as the main window wires them.
class MDTRecordSearchTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        savedTitle_ = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(kTitle);
        CurrentProfile = {};
        CurrentProfile.MDTName = QStringLiteral("Student");
        CurrentProfile.CreateMDT = CurrentProfile.ModifyMDT = CurrentProfile.DeleteMDT = true;
        CurrentProfile.ModifyRecord = true;
        ServeSampleMDTRecords(server);

        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Login = {QStringLiteral("Records"), QStringLiteral("ann"), QStringLiteral("secret"), true};
        caller.UserAgent = QStringLiteral("Caller Agent");
        caller.Server.RequestHeaders = {QStringLiteral("Caller: own")};

        owner = std::make_unique<QWidget>();
        query = new TSVMDTQuery(owner.get());
        records = new TSVMDTRecs(owner.get());
        entry = new TSVMDTCI(owner.get());
        for (QObject* component : std::initializer_list<QObject*>{query, records, entry})
            component->setParent(owner.get());
        query->MDTName = records->MDTName = entry->MDTName = QStringLiteral("Student");
        query->MDTRecs = records;
        records->MDTCI = entry;
        query->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\MDTQuery");
        records->UI.Settings.RegKeyPath = kRecordsKey;
        CopyConnection(caller, *records->TP);
    }

    void TearDown() override
    {
        owner.reset();
        CurrentProfile = {};
        QGuiApplication::setApplicationDisplayName(savedTitle_);
        StavlinTest::TearDown();
    }

    FakeRequest waitFor(TKWMethod Method, qsizetype Count = 1)
    {
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() >= Count; }, kWait)); }();
        return server.requestsFor(Method).value(Count - 1);
    }

    // Shows the search modeless and waits for its fields.
    TSVMDTQueryUIFrm& openSearch()
    {
        const qsizetype before = server.requestsFor(TKWMethod::MethodGetMDTSF).size();
        query->Show(&caller, false);
        waitFor(TKWMethod::MethodGetMDTSF, before + 1);
        TSVMDTQueryUIFrm& form = *query->Form();
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return form.SearchBtn->isEnabled(); }, kWait)); }();
        return form;
    }

    TSVMDTRecsUIFrm& list() { return *records->Form(); }
    TreeGridModel& grid() { return *records->Items->grid(); }

    // Waits until the list shows the reply to the request just sent.
    void waitForIdleList()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().StatusLbl->text().contains("Returned in"); }, kWait));
    }

    QStringList column(int Column)
    {
        QStringList cells;
        for (int row = 0; row < grid().rowCount(); ++row)
            cells.append(grid().cell(grid().index(row, 0), Column));
        return cells;
    }

    QStringList captions()
    {
        QStringList names;
        for (int c = 0; c < grid().columnCount(); ++c)
            names.append(grid().columnCaption(c));
        return names;
    }

    static inline const QString kRecordsKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\MDTRecs");

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<QWidget> owner;
    TSVMDTQuery* query = nullptr;
    TSVMDTRecs* records = nullptr;
    TSVMDTCI* entry = nullptr;

private:
    QString savedTitle_;
};

// ---- The search form ----

TEST_F(MDTRecordSearchTest, TheSearchFormIsBuiltFromTheReplyOneControlPerKnownKind)
{
    server.reply(TKWMethod::MethodGetMDTSF,
                 FakeReply::ok(Form({{"11", "Name", "0"}, {"12", "Credits", "1"}, {"13", "Enrolled", "2"},
                                     {"14", "Mystery", "5"}, {"15", "Active", "3"}, {"16", "Status", "4"},
                                     {"17", "Nickname", "0"}})));
    TSVMDTQueryUIFrm& form = openSearch();

    const FakeRequest sent = server.requestsFor(TKWMethod::MethodGetMDTSF).value(0);
    EXPECT_TRUE(sent.postParams().isEmpty());
    EXPECT_TRUE(sent.callerHeaderLines().isEmpty());
    EXPECT_EQ(form.windowTitle(), "Student Record Search");
    EXPECT_TRUE(form.SB->isVisible());
    EXPECT_EQ(form.StatusLbl->text(), "Idle...");

    struct Expected {
        const char* name;
        int id;
        const char* caption;
        int top;
    };
    // 40 pixels a line from 10; the date range takes 21 more, the unknown kind an empty band.
    const Expected expected[] = {{"Txt1", 11, "Name", 10},    {"Int1", 12, "Credits", 50}, {"DTP1", 13, "Enrolled", 90},
                                 {"Bool1", 15, "Active", 191}, {"UDFLUS1", 16, "Status", 231}, {"Txt2", 17, "Nickname", 271}};
    for (const Expected& field : expected) {
        SCOPED_TRACE(field.name);
        auto* control = form.SB->widget()->findChild<TSVFieldControl*>(field.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->ID, field.id);
        EXPECT_EQ(control->Caption(), field.caption);
        EXPECT_EQ(control->y(), field.top);
        EXPECT_EQ(control->x(), 15);
    }
    EXPECT_EQ(form.TxtFields.size(), 2);
    EXPECT_EQ(form.UDFLUSFields.value(0)->Style(), TKWSVLUSStyle::LUSStyleUDFLUS);
    EXPECT_EQ(form.UDFLUSFields.value(0)->TP, form.TP);
    EXPECT_EQ(form.SB->widget()->findChildren<TSVFieldControl*>().size(), 6);
    EXPECT_TRUE(form.TxtFields.value(0)->isAncestorOf(QApplication::focusWidget()) || !form.isActiveWindow());

    // Shown again, the form is asked for again and built anew.
    form.hide();
    server.reply(TKWMethod::MethodGetMDTSF, FakeReply::ok(Form({{"21", "Number", "0"}})));
    TSVMDTQueryUIFrm& again = openSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.TxtFields.size() == 1 && again.TxtFields.value(0)->ID == 21; }, kWait));
    EXPECT_EQ(again.SB->widget()->findChildren<TSVFieldControl*>().size(), 1);
}

TEST_F(MDTRecordSearchTest, AFailedSearchFormLeavesOnlyCancel)
{
    server.reply(TKWMethod::MethodGetMDTSF, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    query->Show(&caller, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait));

    const platform::MessageBoxRequest box = dialogs.calls().value(0).messageBox;
    EXPECT_TRUE(box.text.startsWith("499 (")) << qPrintable(box.text);
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_TRUE(box.topMost);
    EXPECT_FALSE(query->Form()->SB->isVisible());
    EXPECT_FALSE(query->Form()->SearchBtn->isEnabled());
}

// ---- Searching ----

TEST_F(MDTRecordSearchTest, SearchSendsOneCriterionPerFilledFieldKindByKindAndShowsTheRecords)
{
    TSVMDTQueryUIFrm& form = openSearch();
    // The sample's form: Name, Student Number (text), Credits, Enrolled, Active, Status.
    form.TxtFields.value(0)->SetText(QStringLiteral(" Ada "));
    form.IntFields.value(0)->SetText(QString());
    form.DTPFields.value(0)->SetText(QStringLiteral("1/15/2024"));
    form.UDFLUSFields.value(0)->SetText(QStringLiteral("Open"));
    // What a view of the list left on its component must not narrow a search by the fields.
    records->TP->Server.RequestHeaders = {QStringLiteral("Unlinked: 1")};
    form.SearchBtn->click();

    const FakeRequest sent = waitFor(TKWMethod::MethodGetMDTRecords);
    EXPECT_EQ(sent.postParams(), (QStringList{FieldBlock(201, kBlockText, " Ada "),
                                              FieldBlock(204, kBlockDateRange, "1/15/2024 1/15/2024"),
                                              FieldBlock(205, kBlockYesNo, "0"), FieldBlock(206, kBlockLookup, "Open")}));
    EXPECT_TRUE(sent.callerHeaderLines().isEmpty()) << qPrintable(sent.callerHeaderLines().join(" | "));
    EXPECT_EQ(sent.header(u"User-Agent"), "Caller Agent");
    EXPECT_EQ(sent.basicUserName(), "ann");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(list().windowTitle(), "Student Records");
    waitForIdleList();
    // Only the Ada Byron enrolled on that day and open.
    EXPECT_EQ(column(1), QStringList{"1004"});
    // The typed name joins the field's history.
    EXPECT_TRUE(form.TxtFields.value(0)->findChild<QComboBox*>()->findText(" Ada ") >= 0);
}

TEST_F(MDTRecordSearchTest, SearchWithoutAnyCriterionSaysSoAndSendsNothing)
{
    server.reply(TKWMethod::MethodGetMDTSF, FakeReply::ok(QString()));
    TSVMDTQueryUIFrm& form = openSearch();
    EXPECT_TRUE(form.SB->widget()->findChildren<TSVFieldControl*>().isEmpty());
    form.SearchBtn->click();

    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().value(0).messageBox.text, "Please provide at least one search parameter.");
    EXPECT_EQ(dialogs.calls().value(0).messageBox.icon, platform::DialogIcon::Information);
    EXPECT_TRUE(form.isVisible());
    QTest::qWait(50);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetMDTRecords).isEmpty());
}

struct RefusedFieldCase {
    const char* name;
    const char* number;
    const char* from;
    const char* to;
};

class MDTRefusedFieldTest : public MDTRecordSearchTest, public ::testing::WithParamInterface<RefusedFieldCase> {};

// A field its own check refuses stops the search there: nothing is sent, the window stays.
TEST_P(MDTRefusedFieldTest, StopsTheSearch)
{
    TSVMDTQueryUIFrm& form = openSearch();
    form.TxtFields.value(0)->SetText(QStringLiteral("Grace"));
    form.IntFields.value(0)->SetText(QString::fromLatin1(GetParam().number));
    form.DTPFields.value(0)->SetText(QString::fromLatin1(GetParam().from));
    form.DTPFields.value(0)->SetText2(QString::fromLatin1(GetParam().to));
    form.SearchBtn->click();

    EXPECT_FALSE(dialogs.calls().isEmpty());
    EXPECT_TRUE(form.isVisible());
    QTest::qWait(50);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetMDTRecords).isEmpty());
    // Text fields come first: the name is in its history already.
    EXPECT_TRUE(form.TxtFields.value(0)->findChild<QComboBox*>()->findText("Grace") >= 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, MDTRefusedFieldTest,
                         ::testing::Values(RefusedFieldCase{"NumberThatIsNoNumber", "twelve", "", ""},
                                           RefusedFieldCase{"DateRangeWithOnlyItsEnd", "", "", "1/1/2024"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MDTRecordSearchTest, WithoutShowRecsAModalSearchEndsWithOKAndCancelWithCancel)
{
    query->ShowRecs = false;
    WhenReady([&] { return query->Form() && query->Form()->SearchBtn->isEnabled(); },
              [&] {
                  query->Form()->TxtFields.value(1)->SetText(QStringLiteral("S-1006"));
                  query->Form()->SearchBtn->click();
              });
    EXPECT_EQ(query->Show(&caller, true), mrOk);
    EXPECT_FALSE(query->Form()->isVisible());
    EXPECT_FALSE(list().isVisible());
    EXPECT_EQ(waitFor(TKWMethod::MethodGetMDTRecords).postParams().value(0), FieldBlock(202, kBlockText, "S-1006"));

    WhenReady([&] { return query->Form()->isVisible() && query->Form()->SearchBtn->isEnabled(); },
              [&] { query->Form()->CancelBtn->click(); });
    EXPECT_EQ(query->Show(&caller, true), mrCancel);
}

}  // namespace
