/*
 * Opens the lookup control's record pickers through Browse() and checks what a confirmed or
 * cancelled window leaves in the control. A test first prepares the server's reply, style and
 * starting value, then hands WhenGridLoaded a callback that works the picker window. This must
 * come before Browse(), which does not return until the callback has closed the window. Value,
 * text and the shared event list are read afterwards. A table of cases covers the plain styles,
 * and separate tests cover checked rows, classifications and an empty list.
 */
#include "RecordPickers.h"

#include "SVDTs.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

void FocusTag(TreeGridView& tree, qint64 tag)
{
    tree.setCurrentIndex(tree.grid()->find(tag));
}

// CloseBtn is the confirming way out of a picker, whereas window.close() is how the tests cancel
// one. The window must own a button of that object name, as the result is used at once.
void Confirm(QWidget& window)
{
    window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
}

// The lookup control of an entry form with the record pickers registered, against the fake server.
class RecordPickersTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        QApplication::setApplicationDisplayName(u"Tutorvale"_s);
        RegisterRecordPickers();
        // The form is the control's Qt parent and so deletes it; lus is only a borrowed pointer.
        form = std::make_unique<QWidget>();
        form->setObjectName(u"CheckInFrm"_s);
        tp.Server.Server = u"127.0.0.1"_s;
        tp.Server.Port = server.port();
        lus = new TSVLUS(form.get());
        // This object name becomes part of the registry key that the confirmed-row test looks up.
        lus->setObjectName(u"EntryLUS"_s);
        lus->TP = &tp;
        // Both handlers append to the same list, so a test can check the order of the two events
        // as well as their presence.
        lus->OnTextChange = [this](QObject*) { events << u"text"_s; };
        lus->OnValueChange = [this](QObject*) { events << u"value"_s; };
    }

    void TearDown() override
    {
        // Takes the control down with the form while tp and the event list, which it refers to,
        // still exist, and before the base class cleans up.
        form.reset();
        StavlinTest::TearDown();
    }

    FakeServer server;
    TSVTP tp;
    std::unique_ptr<QWidget> form;
    TSVLUS* lus = nullptr;
    QStringList events;
};

struct PickCase {
    const char* name;
    TKWSVLUSStyle style;
    TKWMethod method;
    QString reply;
    QStringList sent;  // the list request's parameters
    const char* window;
    const char* keyEnd;  // of the key the window keeps its placement under
    // A negative number means that the case has no tag to look for; the test then takes the first
    // row.
    qint64 focused;     // the tag of the row the user confirms
    QStringList value;  // the control's Value afterwards
    const char* text;
};

void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

// Serves as both the starting value and, for the KDXDB case, the expected one, which shows that
// Browse() left Value alone while the text changed. It must stay above kPicks, which copies it
// during static initialization.
const QStringList kUnchanged{u"unchanged"_s};

// Tag and Value can differ: for the security level, tag 12 finds the row "12, Internal, 20" and
// Value becomes its third field, 20. For the other tagged rows Value is the tag itself. A name
// with a comma comes back quoted in the text, as "Legal, HR" does.
const PickCase kPicks[] = {
    {"SecurityLevelStoresItsLevel", TKWSVLUSStyle::LUSStyleSecurityLevel, TKWMethod::MethodEnumSLs,
     WriteListReply({{"11", "Public", "10"}, {"12", "Internal", "20"}}), {}, "SVSLsUIFrm", "SLs", 12, {"20"}, "Internal"},
    {"SecurityFlagTakesTheFocusedRow", TKWSVLUSStyle::LUSStyleSecurityFlags, TKWMethod::MethodEnumSCs,
     WriteListReply({{"21", "Legal, HR"}, {"22", "Board"}}), {}, "SVSCsUIFrm", "SCs", 21, {"21"}, "\"Legal, HR\""},
    {"PhysicalLocation", TKWSVLUSStyle::LUSStylePhysicalLocation, TKWMethod::MethodEnumPLs,
     WriteListReply({{"31", "Basement"}, {"32", "Vault"}}), {}, "SVPLsUIFrm", "PLs", 32, {"32"}, "Vault"},
    {"DocumentType", TKWSVLUSStyle::LUSStyleDocumentType, TKWMethod::MethodEnumDTs,
     WriteListReply({{"7", "Invoice", "INV"}, {"9", "Receipt", "RC"}}), {"0"}, "SVDTsUIFrm", "DTs", 9, {"9"}, "Receipt"},
    {"Container", TKWSVLUSStyle::LUSStyleContainer, TKWMethod::MethodEnumContainers,
     WriteListReply({{"71", "Ledgers", "0", "4"}, {"72", "Archive", "0", "3"}}), {"0"}, "SVContainersUIFrm", "Containers", 72,
     {"72"}, "Archive"},
    {"KDXDatabaseKeepsTheValue", TKWSVLUSStyle::LUSStyleKDXDB, TKWMethod::MethodQuillby_EnumKDXDBs,
     WriteCommaText({u"Bramley"_s}), {}, "SVKDXDBsUIFrm", "KDXDBs", -1, kUnchanged, "Bramley"},
};

class RecordPickTest : public RecordPickersTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(RecordPickTest, TheConfirmedRowBecomesValueAndText)
{
    const PickCase& c = GetParam();
    server.reply(c.method, FakeReply::ok(c.reply));
    lus->SetStyle(c.style);
    lus->SetValue(kUnchanged);
    WhenGridLoaded(QString::fromUtf8(c.window), [&c](QWidget& window, TreeGridView& tree) {
        if (c.focused >= 0)
            FocusTag(tree, c.focused);
        else
            tree.setCurrentIndex(tree.grid()->index(0, 0));
        Confirm(window);
    });
    // SetStyle and SetValue come before this, so the list holds just what Browse() raises.
    events.clear();
    EXPECT_TRUE(lus->Browse());
    EXPECT_EQ(lus->Value(), c.value);
    EXPECT_EQ(lus->Text(), QString::fromUtf8(c.text));
    EXPECT_EQ(lus->ComboBox->currentText(), QString::fromUtf8(c.text));
    EXPECT_EQ(events, QStringList({u"text"_s, u"value"_s}));
    // The document types window reloads its list ungrouped, which stops the first request; that
    // one may or may not have reached the server.
    ASSERT_FALSE(server.requests().isEmpty());
    // The check above for an empty list matters, because this loop would pass without comparing
    // anything if no request had arrived.
    for (const FakeRequest& request : server.requests()) {
        EXPECT_EQ(request.method, int(c.method));
        EXPECT_EQ(request.postParams(), c.sent);
    }
    // Built from the display name and object name given in SetUp; for the first case the key ends
    // in EntryLUS\SLs.
    const QString key = u"Software\\Tolvaine\\Tutorvale\\EntryLUS\\"_s + QString::fromUtf8(c.keyEnd);
    EXPECT_FALSE(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, u"W"_s).isEmpty()) << key.toStdString();
}

// Both events are expected even though value and text stay as they were, so a form's handlers
// cannot take an event as proof of a change.
TEST_P(RecordPickTest, ACancelledPickerChangesNothingButTellsTheForm)
{
    const PickCase& c = GetParam();
    server.reply(c.method, FakeReply::ok(c.reply));
    lus->SetStyle(c.style);
    lus->SetValue({u"5"_s});
    lus->SetText(u"Before"_s);
    WhenGridLoaded(QString::fromUtf8(c.window), [](QWidget& window, TreeGridView&) { window.close(); });
    events.clear();
    lus->Browse();
    EXPECT_EQ(lus->Value(), QStringList({u"5"_s}));
    EXPECT_EQ(lus->Text(), u"Before"_s);
    EXPECT_EQ(events, QStringList({u"text"_s, u"value"_s}));
}

// The case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Styles, RecordPickTest, ::testing::ValuesIn(kPicks),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the same clicks twice, with rows 21 and 23 checked and row 22 focused. With multiple
// selection the checked rows win and the focused one is left out; without it the check marks are
// ignored and 22 is the result.
TEST_F(RecordPickersTest, SecurityFlagsGiveEveryCheckedRowOrOnlyTheFocusedOne)
{
    server.reply(TKWMethod::MethodEnumSCs, FakeReply::ok(WriteListReply({{"21", "Legal"}, {"22", "HR"}, {"23", "Board"}})));
    lus->SetStyle(TKWSVLUSStyle::LUSStyleSecurityFlags);
    const auto checkTwoFocusThird = [](QWidget& window, TreeGridView& tree) {
        tree.grid()->setChecked(tree.grid()->find(21), true);
        tree.grid()->setChecked(tree.grid()->find(23), true);
        FocusTag(tree, 22);
        Confirm(window);
    };
    WhenGridLoaded(u"SVSCsUIFrm"_s, checkTwoFocusThird);
    lus->Browse();
    EXPECT_EQ(lus->Value(), QStringList({u"21"_s, u"23"_s}));
    EXPECT_EQ(lus->Text(), u"Legal,Board"_s);
    EXPECT_EQ(server.requests()[0].header(u"ExistingSCs"), u""_s);

    lus->SFAllowMultiSelect = false;
    // The callback is handed over again for the second window. The control still holds 21 and 23
    // here, so the result also shows that the old value is replaced and not added to.
    WhenGridLoaded(u"SVSCsUIFrm"_s, checkTwoFocusThird);
    lus->Browse();
    EXPECT_EQ(lus->Value(), QStringList({u"22"_s}));
    EXPECT_EQ(lus->Text(), u"HR"_s);
}

TEST_F(RecordPickersTest, AClassificationIsNoDocumentTypeAndChangesNothing)
{
    // Two replies are needed: the plain list, and the grouped one fetched after the checkbox is
    // clicked.
    server.reply(TKWMethod::MethodEnumDTs, FakeReply::ok(WriteListReply({{"7", "Invoice", "INV"}})));
    server.reply(TKWMethod::MethodEnumDTsByClassification,
                 FakeReply::ok(WriteListReply({{"-5", "Finance", "12"}, {"7", "Invoice", "INV"}})));
    lus->SetStyle(TKWSVLUSStyle::LUSStyleDocumentType);
    lus->SetValue({u"3"_s});
    lus->SetText(u"Memo"_s);
    WhenGridLoaded(u"SVDTsUIFrm"_s, [](QWidget& window, TreeGridView& tree) {
        window.findChild<QCheckBox*>(u"GroupByClassificationsChk"_s)->click();
        // The grouped reply carries this classification as -5, while its row key holds the kind
        // and the positive number 5.
        const TSVDTRowKey finance{TSVDTRowKind::Classification, 5};
        // Waiting keeps the event loop running, so the grouped list can arrive while the picker is
        // open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FindDTRow(*tree.grid(), finance).isValid(); }, kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<QPushButton*>(u"CloseBtn"_s)->text() == u"&OK"; },
                                    kWait));
        // Looks the row up again, because a model index is not meant to be kept while events are
        // processed.
        tree.setCurrentIndex(FindDTRow(*tree.grid(), finance));
        Confirm(window);
    });
    events.clear();
    lus->Browse();
    EXPECT_EQ(lus->Value(), QStringList({u"3"_s}));
    EXPECT_EQ(lus->Text(), u"Memo"_s);
    EXPECT_EQ(events, QStringList({u"text"_s, u"value"_s}));
}

// An empty list leaves no row to focus, so confirming must keep 31 and "Basement" and not clear
// them.
TEST_F(RecordPickersTest, ConfirmingWithoutAFocusedRowChangesNothing)
{
    server.reply(TKWMethod::MethodEnumPLs, FakeReply::ok(QString(kEmptyListReply)));
    lus->SetStyle(TKWSVLUSStyle::LUSStylePhysicalLocation);
    lus->SetValue({u"31"_s});
    lus->SetText(u"Basement"_s);
    WhenGridLoaded(u"SVPLsUIFrm"_s, [](QWidget& window, TreeGridView&) { Confirm(window); });
    lus->Browse();
    EXPECT_EQ(lus->Value(), QStringList({u"31"_s}));
    EXPECT_EQ(lus->Text(), u"Basement"_s);
}

}  // namespace
