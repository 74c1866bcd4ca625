/*
 * Checks the table of person rights, the presets and codes of the person roles, and the create,
 * view, modify and delete requests of departments and organizations. The rights and role tests are
 * plain table checks that need no server. The unit tests run once per row of a table: each drives
 * a real form against a fake server, then compares the parameters that the server received.
 * Replies are registered before the action that needs them, and completions are awaited through
 * the event loop before their results are read.
 */
#include "SVDepartment.h"
#include "SVDepartmentUI.h"
#include "SVOrganization.h"
#include "SVPersonRights.h"

#include "SVTP.h"

#include "FakeServer.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

struct PresetCase {
    TSVPersonRole role;
    QStringList granted;  // check boxes; every other one is withheld
};

// Must stay above kPresetCases: objects in one source file are initialized from top to bottom, and
// the Administrator row copies this list.
const QStringList kAllButReplace = [] {
    QStringList names;
    for (const TSVPersonRight& right : PersonRights)
        if (QLatin1String(right.CheckBoxName) != QLatin1String("ModifyDocumentChk"))
            names << right.CheckBoxName;
    return names;
}();

const PresetCase kPresetCases[] = {
    {TSVPersonRole::Administrator, kAllButReplace},
    {TSVPersonRole::EditingUser,
     {"CreateRecordChk", "ModifyRecordChk", "DeleteRecordChk", "CreateDocumentChk", "DeleteDocumentChk",
      "PrintDocumentChk", "SaveDocumentChk", "EMailDocumentChk", "P2WChk", "ViewMDTChk", "PublishToPortalChk",
      "ReviseDocumentChk"}},
    {TSVPersonRole::NonEditingUser,
     {"CreateRecordChk", "CreateDocumentChk", "PrintDocumentChk", "SaveDocumentChk", "EMailDocumentChk", "P2WChk",
      "ViewMDTChk", "PublishToPortalChk"}},
    {TSVPersonRole::InquiryUser, {"PrintDocumentChk", "SaveDocumentChk", "EMailDocumentChk", "P2WChk", "ViewMDTChk"}},
    {TSVPersonRole::StaffManager,
     {"CreateRecordChk", "ModifyRecordChk", "DeleteRecordChk", "CreateDocumentChk", "DeleteDocumentChk",
      "PrintDocumentChk", "SaveDocumentChk", "EMailDocumentChk", "P2WChk", "AAChk", "ViewMDTChk",
      "PublishToPortalChk", "ReviseDocumentChk"}},
    {TSVPersonRole::LifeCycleManager, {"RMChk", "DVChk", "AAChk", "RHChk", "ViewMDTChk"}},
    {TSVPersonRole::Custom, {}},
};

}  // namespace

TEST(PersonRights, EachRolesPresetGrantsExactlyItsRights)
{
    for (const PresetCase& c : kPresetCases) {
        const TSVRightSet preset = RolePreset(c.role);
        // Walks every right, not just the granted names, so a right that a preset grants by
        // mistake fails as surely as one it lacks.
        for (int right = 0; right < PersonRightCount; ++right) {
            const QString name = QLatin1String(PersonRights[right].CheckBoxName);
            EXPECT_EQ(preset[right], c.granted.contains(name))
                << "role " << static_cast<int>(c.role) << ", " << name.toStdString();
        }
        // Custom is the one role whose rights stay open to editing; its preset above grants
        // nothing.
        EXPECT_EQ(RoleLocksRights(c.role), c.role != TSVPersonRole::Custom);
    }
}

TEST(PersonRights, RightsTravelInWireOrderAndEachShowsOnceOnScreen)
{
    EXPECT_STREQ(PersonRights.front().CheckBoxName, "CreateRecordChk");
    // Going by the positions noted here, a right's position is its index plus 9: 13 gives 22, 17
    // gives 26 and 26 gives 35. Inserting a right in the middle shifts all those after it and
    // breaks these checks.
    EXPECT_STREQ(PersonRights[13].CheckBoxName, "AAChk");                // position 22
    EXPECT_STREQ(PersonRights[17].CheckBoxName, "ViewMDTChk");           // position 26
    EXPECT_STREQ(PersonRights[26].CheckBoxName, "RevisionMgmtChk");      // position 35
    EXPECT_STREQ(PersonRights.back().CheckBoxName, "RavelbindChk");      // position 36
    // A set drops duplicates, so a right listed twice in place of another leaves the size below
    // PersonRightCount.
    const QSet<int> shown(PersonRightsScreenOrder.begin(), PersonRightsScreenOrder.end());
    EXPECT_EQ(shown.size(), PersonRightCount);
}

TEST(PersonRights, RoleCodesMapToComboItemsOutOfOrder)
{
    struct Case {
        const char* code;
        std::optional<int> item;
    };
    // Codes and items part ways after 3: code 4 is item 6 (Custom), while codes 5 and 6 move down
    // to items 4 and 5. An unknown or empty code gives no item and so skips the way back.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 6},
                          {"5", 4}, {"6", 5}, {"9", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoleItemOfCode(QLatin1String(c.code)), c.item) << c.code;
        if (c.item) {
            EXPECT_EQ(RoleCode(RoleOfItem(*c.item)), QLatin1String(c.code));
        }
    }
    EXPECT_STREQ(RoleItems[4].Text, "Staff Manager");
    EXPECT_STREQ(RoleItems[6].Text, "Custom");
    // An index of -1 is how a Qt combo box reports that nothing is selected.
    EXPECT_EQ(RoleOfItem(-1), TSVPersonRole::Custom);
}

namespace {

// The two kinds of organizational unit differ only in their description.
struct UnitCase {
    // Serves as the test name suffix, which googletest limits to letters, digits and underscores,
    // and as the end of the "Delete ..." method text.
    const char* name;
    std::function<TSVPeopleUnit*(QWidget*)> newUnit;
    // The functions in a row cast the unit down without a check, so they must name the same class
    // that the row's newUnit creates.
    std::function<int(TSVPeopleUnit&, const QString&, TSVTP*)> create;
    std::function<int(TSVPeopleUnit&, const QString&, TSVTP*)> get;
    int getMethod, createMethod, modifyMethod;
    const char* formName;
    const char* modifyingMsg;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnitCase; failures then show the name instead of raw bytes.
void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << c.name;
}

const UnitCase kUnits[] = {
    {"Department", [](QWidget* o) { return new TSVDepartment(o); },
     [](TSVPeopleUnit& u, const QString& p, TSVTP* tp) { return static_cast<TSVDepartment&>(u).CreateDepartment(p, tp, false, false); },
     [](TSVPeopleUnit& u, const QString& id, TSVTP* tp) { return static_cast<TSVDepartment&>(u).GetDepartment(id, tp, false, false); },
     59, 60, 61, "SVDepartmentUIFrm", "Modifying Department - Waiting On Reply..."},
    {"Organization", [](QWidget* o) { return new TSVOrganization(o); },
     [](TSVPeopleUnit& u, const QString& p, TSVTP* tp) { return static_cast<TSVOrganization&>(u).CreateOrganization(p, tp, false, false); },
     [](TSVPeopleUnit& u, const QString& id, TSVTP* tp) { return static_cast<TSVOrganization&>(u).GetOrganization(id, tp, false, false); },
     56, 57, 58, "SVOrganizationUIFrm", "Modifying Organization - Waiting On Reply..."},
};

class PeopleUnitsTest : public StavlinTest, public ::testing::WithParamInterface<UnitCase> {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
        owner = std::make_unique<QWidget>();
        // Points the caller's connection at the fake server on whatever port it reports.
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        unit = GetParam().newUnit(owner.get());
        // Only the action is kept, in order of arrival, so tests index this list to tell one
        // completion from the next.
        unit->OnComplete = [this](const QString&, const QStringList&, int, TSVAction action) { actions << action; };
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the owner widget goes before the base fixture is torn down.
        owner.reset();
        StavlinTest::TearDown();
    }

    // The count is the total since the test began, not the number still to come. Returns false on
    // timeout, so callers assert it before indexing actions.
    bool WaitForCompletions(qsizetype count)
    {
        return QTest::qWaitFor([&] { return actions.size() >= count; }, kWait);
    }

    TSVPeopleUnitUIFrm& form() { return *unit->UnitForm(); }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<QWidget> owner;
    TSVPeopleUnit* unit = nullptr;
    QList<TSVAction> actions;
};

TEST_P(PeopleUnitsTest, CreateUnderTheTopSendsTheNameAsTypedAndTheParent)
{
    server.reply(GetParam().createMethod, FakeReply::ok("77,  Sales"));
    GetParam().create(*unit, QStringLiteral("0"), &caller);
    EXPECT_EQ(form().objectName(), GetParam().formName);
    // Opening the form sends nothing; the request waits for the click on OK.
    EXPECT_TRUE(server.requests().isEmpty());
    form().NameTxt->setText(QStringLiteral("   "));
    EXPECT_FALSE(form().OKBtn->isEnabled()) << "a name of blanks cannot be sent";
    // Blanks matter only to whether OK is enabled: the leading two are kept and reach the server
    // as typed.
    form().NameTxt->setText(QStringLiteral("  Sales"));
    ASSERT_TRUE(form().OKBtn->isEnabled());
    form().OKBtn->click();
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(actions[0], TSVAction::ActionCreate);
    // The name comes first and the parent second. If no request arrived, value(0) yields a default
    // one, so the comparison fails instead of reading past the end.
    EXPECT_EQ(server.requestsFor(GetParam().createMethod).value(0).postParams(), (QStringList{"  Sales", "0"}));
}

TEST_P(PeopleUnitsTest, AViewedUnitIsModifiedByItsIDAndName)
{
    server.reply(GetParam().getMethod, FakeReply::ok("Finance"));
    server.reply(GetParam().modifyMethod, FakeReply::ok("Treasury"));
    GetParam().get(*unit, QStringLiteral("12"), &caller);
    // Viewing counts as a completion of its own, without any click, which is why the modification
    // below waits for two.
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(server.requestsFor(GetParam().getMethod).value(0).postParams(), QStringList{"12"});
    EXPECT_EQ(form().NameTxt->text(), "Finance");
    form().NameTxt->setText(QStringLiteral("Treasury"));
    form().OKBtn->click();
    // Read before the event loop runs again, since the reply can be handled only once the wait
    // below starts.
    EXPECT_EQ(form().StatusLbl->text(), GetParam().modifyingMsg);
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(actions[1], TSVAction::ActionModify);
    // The ID leads here, unlike in creation, and is the one given to the get call; the test
    // doesn't supply it again.
    EXPECT_EQ(server.requestsFor(GetParam().modifyMethod).value(0).postParams(), (QStringList{"12", "Treasury"}));
}

TEST_P(PeopleUnitsTest, DeletingAUnitIsDeletingAPerson)
{
    // Both kinds of unit share this one method, so the table has no delete number.
    server.reply(TKWMethod::MethodDeletePerson, FakeReply::ok());
    unit->DeletePerson(QStringLiteral("31"), &caller, false, false);
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(actions[0], TSVAction::ActionDelete);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodDeletePerson).value(0).postParams(), QStringList{"31"});
    EXPECT_EQ(form().TP->Server.MethodText, QStringLiteral("Delete ") + GetParam().name);
}

// Ends each test's name with the kind of unit, as in
// Units/PeopleUnitsTest.DeletingAUnitIsDeletingAPerson/Department, so names in kUnits must be
// unique.
INSTANTIATE_TEST_SUITE_P(Units, PeopleUnitsTest, ::testing::ValuesIn(kUnits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
