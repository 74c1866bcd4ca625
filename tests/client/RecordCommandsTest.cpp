/*
 * Runs record, container and records-management commands by name on a main window and checks both
 * ends: the request that reached the fake server, and the tree, status text, messages or forms
 * afterwards. Rows are fed into the tree as a search reply, without a request. The fixture wraps
 * the window's reply handler to count handled replies, and hooks the check-in form to log and
 * close each one. Server replies and dialog answers have to be set up before a command is invoked,
 * because the command uses them while it runs. Larger families of cases are tables that drive
 * parameterised tests.
 */
#include "MainFrmFixture.h"
#include "SearchFixture.h"

#include "CheckInFrm.h"
#include "CheckInOpenings.h"
#include "CommandRoutes.h"
#include "MainSearch.h"
#include "ModalWindows.h"
#include "PendingInsert.h"
#include "ResultsTree.h"
#include "SelectMDTFrm.h"

#include "CaseName.h"
#include "CommaText.h"
#include "FakeServer.h"
#include "RequestsSettled.h"
#include "SVLUS.h"
#include "SVLUSPickers.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <ostream>

namespace {

using mainfrmtest::MainFrmTest;
using searchtest::RecordRow;
using searchtest::ResultsReply;

constexpr int kWait = 20'000;
// Separates the parts of a type cell in the tree.
const QChar kSep(0x01);
// Two record IDs packed as comma text, because the commands send several IDs as one post
// parameter, not as one parameter each.
const QString kBoth = WriteCommaText({"20", "21"});

// Containers and records share one tree and are found by tag. The offset keeps container 5 apart
// from record 5.
qint64 Box(qint64 ID)
{
    return ID + kContainerTagOffset;
}

// The record and records-management commands on the main window, its results tree filled from a
// search reply, its request component talking to the fake server.
class RecordCommandsTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        CurrentProfile.ChangeSFID = QStringLiteral("4");
        CurrentProfile.ChangeSFName = QStringLiteral("FERPA");
        TMainFrm& main = createWindow();
        main.TP->Server.Server = QStringLiteral("127.0.0.1");
        main.TP->Server.Port = server.port();
        main.TP->Server.DocPort = server.port();
        // Has to come before the handler is read on the next line, otherwise there would be no
        // handler to wrap.
        main.LoginDialog();  // makes the reply handler of the main request component
        const TOnCompleteEvent handler = main.TP->OnComplete;
        // The original handler runs first and the counter goes up after it. A test that sees the
        // count rise can therefore rely on the tree and messages having been updated already.
        main.TP->OnComplete = [this, handler](const QString& Text, const QStringList& Headers, int ID) {
            handler(Text, Headers, ID);
            ++replies;
        };
        main.CheckInOpenings().BeforeShow = [this](TCheckInFrm& Form) {
            // One line per opened form, seven fields joined with "|". For example "21|B|||0|1|0"
            // is record 21 titled B, without file or ancestor, at target 0, in UDF mode.
            opened.append(QStringList{Form.RecordID, Form.RecordTitle, Form.FileName, Form.AncestorRecID,
                                      QString::number(Form.TargetNode), QString::number(Form.ModifyUDFMode),
                                      QString::number(Form.ModifyDTMode)}
                              .join(u'|'));
            // A form opened for a new type cannot be cancelled.
            QTimer::singleShot(0, &Form, [&Form] {
                EXPECT_TRUE(Form.isVisible());
                static_cast<QDialog&>(Form).done(Form.ModifyDTMode ? QDialog::Accepted : QDialog::Rejected);
            });
        };
    }

    // Looked up on each call, so that a test works on the model the window's tree has now.
    TreeGridModel& grid() { return *window->FTV->grid(); }
    TCommandRoutes& commands() { return window->Context().Commands(); }

    // A search's rows at the top level, or inside a shown container.
    void show(const QString& Container, const QList<QStringList>& Rows,
              const QList<QStringList>& Fields = {{"0", "Term"}})
    {
        // Hands the reply straight to the results code, so the server sees no request and the
        // request counts of the tests stay untouched. Container "0" fills the top level. Another
        // ID fills the row of that container, which must already be in the tree.
        window->Search().Results.ResultReply(TKWMethod::MethodGetRootRecordsFull, ResultsReply(Container, Fields, Rows), {});
    }

    void select(qint64 Tag)
    {
        // Makes the row current and leaves the check boxes alone. The difference matters because
        // commands prefer checked rows over the current one.
        window->FTV->setCurrentIndex(grid().find(Tag));
    }

    void check(const QList<qint64>& Tags)
    {
        for (const qint64 tag : Tags)
            grid().setChecked(grid().find(tag), true);
    }

    // Runs the item; the request it sent and, once handled, its reply.
    FakeRequest run(const QString& Item, int Method, const FakeReply& Reply = FakeReply::ok())
    {
        server.reply(Method, Reply);
        // Taken before the command starts, so that a reply handled quickly is not missed by the
        // wait below.
        const int before = replies;
        EXPECT_TRUE(commands().Invoke(Item));
        EXPECT_TRUE(QTest::qWaitFor([&] { return replies > before; }, kWait)) << qPrintable(Item);
        // This is the first request of that method in the whole test, not the latest, so a test
        // should call run once per method.
        return server.requestsFor(Method).value(0);
    }

    // Runs the item and says that it sent nothing.
    void runSendingNothing(const QString& Item)
    {
        const qsizetype before = server.requests().size();
        // True from Invoke does not mean that a request went out: it is expected here as well,
        // where nothing may be sent. Settling first lets a late request still be counted.
        EXPECT_TRUE(commands().Invoke(Item));
        ASSERT_TRUE(RequestsSettled());
        EXPECT_EQ(server.requests().size(), before) << qPrintable(Item);
    }

    QString activeText() const { return window->TP->UI.Parent.ActiveMsg; }

    FakeServer server;
    int replies = 0;
    QStringList opened;
};

// --- Containers ------------------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    qint64 parent;            // the container the reply names; the popup's target when shown
    qint64 parentOfNewRow;    // 0: top level; -1: not added
    bool placeholderOnly;     // the parent gains only a placeholder
};
// Found by GoogleTest through the type's namespace. Without it a failing case would be printed as
// raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << CaseName(c.name); }

// The parents match the tree built in the test: 99 is not in it, 5 still holds its placeholder, 6
// has had its placeholder taken away, and 7 has been loaded with record 70.
const PlacementCase kPlacements[] = {
    {"parent missing", 99, 0, false},
    {"placeholder child", 5, 5, false},
    {"no children", 6, -1, true},
    {"loaded", 7, 7, false},
};

class CreateContainerTest : public RecordCommandsTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(CreateContainerTest, TheNewContainerGoesWhereItsParentShowsItsChildren)
{
    const PlacementCase& c = GetParam();
    show("0", {{"5", "Unopened"}, {"6", "Empty"}, {"7", "Opened"}});
    show("7", {RecordRow("70", "Memo", "Inside")});
    // Takes away the placeholder that the container row came with, which leaves container 6 with
    // no child rows at all.
    grid().removeChildRows(grid().find(Box(6)), 0, 1);
    const QModelIndex target = grid().find(Box(c.parent));
    // For parent 99 the index is invalid, so the request carries "0" for the top level, while the
    // reply still names 99. That is the case of a parent the tree does not show.
    commands().Popup.TargetNode = target;
    dialogs.enterText(QStringLiteral("  Box 40"));

    // The reply consists of the new ID, the name and the parent ID. The row is placed by the
    // parent in the reply.
    const FakeRequest sent = run("PUMCreateContainer", 65,
                                 FakeReply::ok(WriteCommaText({"40", "  Box 40", QString::number(c.parent)})));

    // The name goes as typed; the parent is the target container, else the top level.
    EXPECT_EQ(sent.postParams(), (QStringList{"  Box 40", target.isValid() ? QString::number(c.parent) : "0"}));
    EXPECT_EQ(dialogs.calls().value(0).inputBox.prompt, "Please enter a name for the new container:");
    const QModelIndex added = grid().find(Box(40));
    if (c.parentOfNewRow < 0) {
        EXPECT_FALSE(added.isValid());
    } else {
        ASSERT_TRUE(added.isValid());
        // A top-level row has an invalid parent index, for which the model gives tag 0.
        EXPECT_EQ(grid().tag(added.parent()), c.parentOfNewRow == 0 ? 0 : Box(c.parentOfNewRow));
        EXPECT_EQ(grid().row(added).cells.mid(0, 4), (QStringList{"0", "0", "40", "  Box 40"}));
        // The new container gets a placeholder child itself, so it can be expanded like the
        // others.
        EXPECT_TRUE(grid().hasPlaceholder(added));
    }
    if (c.placeholderOnly) {
        // Container 6 showed no children, so the new row is not added under it. It gains just the
        // placeholder and stays open to loading later.
        EXPECT_TRUE(grid().hasPlaceholder(grid().find(Box(c.parent))));
    }
    if (c.parent == 5) {
        // One child and not two: the new row took the place of the placeholder instead of joining
        // it.
        EXPECT_EQ(grid().rowCount(grid().find(Box(5))), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, CreateContainerTest, ::testing::ValuesIn(kPlacements), PrintedCaseName());

TEST_F(RecordCommandsTest, AContainerReplyThatNamesNoContainerAddsNoRowAndSaysSo)
{
    show("0", {{"5", "Box 5"}});
    dialogs.enterText(QStringLiteral("Box 40"));
    run("PUMCreateContainer", 65, FakeReply::ok(""));
    // Box 5 alone is left. An empty reply must not produce a row without an ID.
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_TRUE(dialogs.messageTexts().value(0).endsWith(":  The reply names no new record."));
}

TEST_F(RecordCommandsTest, ABlankNameOrAnUnchangedOneSendsNothingAndARenameReachesTheRow)
{
    show("0", {{"5", "Box 5"}});
    // Blanks count as no name for this check, although the leading blanks of a real name are sent
    // as typed.
    dialogs.enterText(QStringLiteral("   "));
    runSendingNothing("PUMCreateContainer");
    select(Box(5));
    // The same name as the row already has, so there is nothing to change and no request is due.
    dialogs.enterText(QStringLiteral("Box 5"));
    runSendingNothing("PUMModifyContainer");

    dialogs.enterText(QStringLiteral("Shelf 5"));
    const FakeRequest sent = run("PUMModifyContainer", 66, FakeReply::ok(WriteCommaText({"5", "Shelf 5"})));

    EXPECT_EQ(sent.postParams(), (QStringList{"5", "Shelf 5"}));
    // The status text names the container by its old name, while the request carries the new one.
    // The row changes when the reply arrives.
    EXPECT_EQ(activeText(), "Modifying Container 'Box 5' - Waiting on Reply...");
    EXPECT_EQ(grid().cell(grid().find(Box(5)), 3), "Shelf 5");
}

// --- Deleting ----------------------------------------------------------------------------------

TEST_F(RecordCommandsTest, DeleteSendsOnlyTheCheckedRowsShownAndAsksWithThatCount)
{
    // Builds record 11 two levels down, in container 6 inside container 5, so that collapsing 5
    // hides it.
    show("0", {{"5", "Cabinet"}, RecordRow("20", "Memo", "Loose", "loose.pdf"), RecordRow("21", "Memo", "Other")});
    show("5", {{"6", "Drawer"}});
    show("6", {RecordRow("11", "Memo", "Deep", "deep.pdf")});
    window->FTV->expand(grid().find(Box(5)));
    check({11, 20});
    window->FTV->collapse(grid().find(Box(5)));  // record 11 is checked but no longer shown
    select(21);
    dialogs.answer(platform::Answer::Yes);

    // Three candidates, one sent: 20 is checked and shown, 11 is checked but hidden, and 21 is
    // merely selected. The count of 1 in the question comes from the same choice.
    const FakeRequest sent = run("PUMDeleteRecord", 69, FakeReply::ok(QStringLiteral("20")));

    EXPECT_EQ(sent.postParams(), QStringList{"20"});
    EXPECT_EQ(dialogs.messageTexts().value(0), "Delete Selected Record (1 Selected Item)?");
    EXPECT_EQ(activeText(), "Deleting 1 Record - Waiting On Reply...");
    EXPECT_FALSE(grid().find(20).isValid());
    // Record 11 keeps its check while hidden, so the counts do not fall to zero after the delete.
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{1, 0, 1, 1}));
}

TEST_F(RecordCommandsTest, NoToADeleteSendsNothingAndADeletedContainerGoesWithItsRows)
{
    show("0", {{"5", "Box 5"}, RecordRow("20", "Memo", "Loose")});
    select(20);
    // Without checked rows the question names the selected record by title and number instead of
    // giving a count.
    dialogs.answer(platform::Answer::No);
    runSendingNothing("PUMDeleteRecord");
    EXPECT_EQ(dialogs.messageTexts().value(0), "Delete Record 'Loose' (#20)?");

    select(Box(5));
    dialogs.answer(platform::Answer::Yes);
    const FakeRequest sent = run("PUMDeleteContainer", 67, FakeReply::ok(QStringLiteral("5")));

    EXPECT_EQ(sent.postParams(), QStringList{"5"});
    // Index 1, because the message list still holds the question about the record at index 0.
    EXPECT_EQ(dialogs.messageTexts().value(1), "Delete Container 'Box 5' (#5)?");
    EXPECT_EQ(activeText(), "Deleting 'Box 5' - Waiting On Reply...");
    EXPECT_FALSE(grid().find(Box(5)).isValid());
}

// --- Document type, font, security flag ---------------------------------------------------------

TEST_F(RecordCommandsTest, AClassificationChosenInTheTypePickerShowsThePickerAgain)
{
    show("0", {RecordRow("20", "Memo", "Loose"), RecordRow("21", "Memo", "Other")});
    check({20, 21});
    // Builds a list reply: each row becomes comma text, and the rows together become comma text
    // again.
    const auto list = [](const QList<QStringList>& Rows) {
        QStringList lines;
        for (const QStringList& row : Rows)
            lines << WriteCommaText(row);
        return FakeReply::ok(WriteCommaText(lines));
    };
    server.reply(TKWMethod::MethodEnumDTs, list({{"8", "Invoice", "INV"}}));
    server.reply(TKWMethod::MethodEnumDTsByClassification, list({{"-3", "Finance", "0"}, {"8", "Invoice", "INV"}}));
    // Searched for anew at each use instead of being kept, since the picker is shown more than
    // once.
    const auto picker = [] { return VisibleWindow(QStringLiteral("SVDTsUIFrm")); };
    const auto loaded = [picker] {
        QWidget* window = picker();
        // The button caption serves as the sign that the list has arrived. Choosing a row earlier
        // would find an empty grid.
        return window && window->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->text() == u"&OK";
    };
    const auto choose = [picker](int Row) {
        auto* types = picker()->findChild<TreeGridView*>(QStringLiteral("FTV"));
        types->setCurrentIndex(types->grid()->index(Row, 0));
        picker()->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    };
    // Each step arms the next one from inside its own callback, because the command is busy
    // showing the picker meanwhile. Row 0 is first the classification Finance with ID -3, which
    // only makes the picker show again, and then the type Invoice with ID 8, which is sent.
    int shown = 0;
    // The user groups the list by classifications and takes one; the picker shows again, and the
    // user takes a type.
    WhenReady(loaded, [&] {
        ++shown;
        picker()->findChild<QCheckBox*>(QStringLiteral("GroupByClassificationsChk"))->setChecked(true);
        WhenReady(loaded, [&] {
            choose(0);
            WhenReady(loaded, [&] {
                ++shown;
                choose(0);
            });
        });
    });

    // The reply repeats the record IDs as one nested item, followed by the ID and the name of the
    // type.
    const FakeRequest sent =
        run("PUMModifyDT", 187, FakeReply::ok(WriteCommaText({WriteCommaText({"20", "21"}), "8", "Invoice"})));

    EXPECT_EQ(shown, 2);
    EXPECT_EQ(sent.postParams(), (QStringList{WriteCommaText({"20", "21"}), "8"}));
    EXPECT_EQ(activeText(), "Modifying Document Type of 2 Records - Waiting On Reply...");
    // A type cell of two parts is written back whole: six parts, flags "0000".
    EXPECT_EQ(grid().cell(grid().find(20), 1),
              QStringLiteral("8") + kSep + "\"Invoice\"" + kSep + "\"\"" + kSep + "\"\"" + kSep + "\"\"" + kSep + "0000");
    EXPECT_TRUE(opened.isEmpty());  // two records: no form follows
}

TEST_F(RecordCommandsTest, OneRecordOfANewTypeClearsTheChecksAndOpensItsFormInTypeMode)
{
    show("0", {RecordRow("20", "Memo", "Loose"), RecordRow("21", "Memo", "Other")});
    check({20, 21});
    window->Preferences.DisplayEFFollowingChangeDT = true;
    // The reply names record 21 alone although 20 and 21 are both checked. The IDs in the reply,
    // not the checks, decide which record gets the form.
    server.reply(187, FakeReply::ok(WriteCommaText({"21", "8", "Invoice"})));
    window->TP->Server.Method = TKWMethod::MethodModifyRecordDT;
    window->TP->PostParams = {"21", "8"};
    const int before = replies;
    // Sends the request directly through the component, without the picker, since this test is
    // about what happens after the reply.
    window->TP->GetData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies > before && !opened.isEmpty(); }, kWait));

    EXPECT_EQ(grid().checkCounts().rows, 0);
    // The focus moves to the changed record, which is the one the form then opens for.
    EXPECT_EQ(grid().tag(window->FTV->currentIndex()), 21);
    // RecordID|RecordTitle|FileName|AncestorRecID|TargetNode|ModifyUDFMode|ModifyDTMode
    EXPECT_EQ(opened, QStringList{"21|Other|||0|0|1"});
}

TEST_F(RecordCommandsTest, AFontForThreeCheckedRecordsUnchecksThemAndWritesTheirFlags)
{
    show("0", {RecordRow("20", "Memo", "A", "a.pdf"), RecordRow("21", "Memo", "B"), RecordRow("22", "Memo", "C"),
               RecordRow("23", "Memo", "D")});
    check({20, 21, 22});
    // Record 23 supplies the flags shown in the submenu, but it is not checked, so the font goes
    // to the other three.
    select(23);
    // Opening the submenu shows the selected row's flags; a click toggles the item's own check.
    QMenu* fonts = window->FTV->findChild<QMenu*>(QStringLiteral("PUMCustomizeFont"));
    ASSERT_NE(fonts, nullptr);
    // The menu is not really opened in the test, so the signal that refreshes its check marks is
    // raised by hand.
    Q_EMIT fonts->aboutToShow();
    QAction* bold = window->FTV->findChild<QAction*>(QStringLiteral("PUMCustomizeFontBold"));
    EXPECT_FALSE(bold->isChecked());
    // Invoke takes the command by name and does not toggle the action as a click would, so the new
    // state is set first. Bold alone gives the flags "1000".
    bold->setChecked(true);

    const FakeRequest sent = run("PUMCustomizeFontBold", 260, FakeReply::ok(WriteCommaText({"1000", "20", "21", "22"})));

    EXPECT_EQ(sent.postParams(), (QStringList{"1000", "20", "21", "22"}));
    EXPECT_EQ(activeText(), "Customizing Font for 3 Records - Waiting On Reply...");
    EXPECT_EQ(grid().checkCounts(), TreeGridCheckCounts{});
    // The flags are the sixth and last part of the type cell, hence index 5. The cell of record 23
    // keeps the two parts it was shown with.
    EXPECT_EQ(SplitTypeCell(grid().cell(grid().find(21), 1)).value(5), "1000");
    EXPECT_EQ(SplitTypeCell(grid().cell(grid().find(23), 1)).size(), 2);  // not named: not written
}

TEST_F(RecordCommandsTest, RemovingTheSecurityFlagSendsFlagZeroAndLeavesTheTree)
{
    show("0", {RecordRow("20", "Memo", "Loose")});
    select(20);
    const QStringList before = grid().row(grid().find(20)).cells;
    dialogs.answer(platform::Answer::Yes);

    const FakeRequest sent = run("PUMModifySFRemove", 338, FakeReply::ok(QStringLiteral("20")));

    EXPECT_EQ(sent.postParams(), QStringList{"20"});
    // Removing goes out as flag 0. The profile's flag 4 is not sent, and its name FERPA appears
    // only in the question.
    EXPECT_EQ(sent.callerHeaderLines(), QStringList{"SFID: 0"});
    EXPECT_EQ(dialogs.messageTexts().value(0), "FERPA:  Remove from Record 'Loose' (#20)?");
    EXPECT_EQ(window->TP->UI.Parent.StatusLabel, window->MainStatusLbl());
    // Compared with the cells saved before the command, so a change in another column would be
    // noticed too.
    EXPECT_EQ(grid().row(grid().find(20)).cells, before);
}

TEST_F(RecordCommandsTest, ChangeMDTAsksAgainWithoutARecordAndSendsTheFilesWithTheChosenOne)
{
    CurrentProfile.MDTName = QStringLiteral("Student");
    // One file name carries a suffix in angle brackets and one record has no file. The request
    // must list "a.pdf" without the suffix and an empty entry for record 21, so that files and IDs
    // stay in step.
    show("0", {RecordRow("20", "Memo", "A", "a.pdf <3>"), RecordRow("21", "Memo", "B")});
    check({20, 21});
    // The command works with this global dialog, so the test creates it beforehand and deletes it
    // at the end.
    SelectMDTFrm = new TSelectMDTFrm(window.get());
    // The records window the button opens: here it picks record 512 with the main component.
    QList<TSVTP*> pickedWith;
    // Stands in for the records window and notes which component it was called with, to show that
    // the main one is used.
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleMDT, [&pickedWith](const TKWLUSPickerCall& Call) {
        pickedWith.append(Call.TP);
        return TKWLUSPick{true, QStringList{"512"}, QStringLiteral("Ann Lee")};
    });
    int shown = 0;
    QString caption;
    const auto okWhenShown = [&](const std::function<void()>& Before, const std::function<void()>& Then) {
        // Before and Then are captured by value, because the callback runs after this lambda has
        // returned and its parameters are gone.
        WhenReady([] { return SelectMDTFrm->isVisible(); }, [&, Before, Then] {
            ++shown;
            EXPECT_EQ(SelectMDTFrm->windowTitle(), "Tutorvale - Change Student");
            EXPECT_TRUE(SelectMDTFrm->MDTLUS->isAncestorOf(SelectMDTFrm->focusWidget()));
            caption = SelectMDTFrm->findChild<QLabel*>("CaptionLabel")->text();
            if (Before)
                Before();
            // Runs before the click on OK, so the next round is already waiting when the dialog
            // shows again.
            if (Then)
                Then();
            SelectMDTFrm->OKBtn->click();
        });
    };
    // The first round clicks OK without a record, which brings the message and the dialog again.
    // The second picks record 512 through the button and then succeeds.
    okWhenShown({}, [&] {
        okWhenShown([] { SelectMDTFrm->MDTLUS->findChild<QToolButton*>("Btn")->click(); }, {});
    });

    const FakeRequest sent = run("PUMModifyMDT", 297);
    // Unregistered before the test ends, since the picker holds a reference to the local list
    // pickedWith.
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleMDT, {});

    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(caption.startsWith("New MDT Record")) << qPrintable(caption);
    EXPECT_EQ(pickedWith, QList<TSVTP*>{window->TP});
    EXPECT_EQ(dialogs.messageTexts().value(0), "A new Student must be selected");
    EXPECT_EQ(sent.postParams(), (QStringList{kBoth, WriteCommaText({"a.pdf", ""}), "512"}));
    EXPECT_EQ(activeText(), "Changing MDT of 2 Records - Waiting On Reply...");
    delete SelectMDTFrm;
}

// The dialog takes a record, not a name: one that names no record keeps it open and says so.
TEST_F(RecordCommandsTest, ANameThatNamesNoRecordKeepsTheMDTDialogOpen)
{
    CurrentProfile.MDTName = QStringLiteral("Student");
    show("0", {RecordRow("20", "Memo", "A")});
    select(20);
    SelectMDTFrm = new TSelectMDTFrm(window.get());
    bool keptOpen = false;
    WhenReady([] { return SelectMDTFrm->isVisible(); }, [&] {
        SelectMDTFrm->MDTLUS->ComboBox->setEditText(QStringLiteral("Nobody"));
        SelectMDTFrm->OKBtn->click();
        // Read between the two clicks, while the dialog is still up. Cancel then lets the command
        // finish, without which the test would stay in the dialog.
        keptOpen = SelectMDTFrm->isVisible();
        SelectMDTFrm->CancelBtn->click();
    });

    runSendingNothing("PUMModifyMDT");

    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"New MDT Record:  'Nobody' is not a valid value."});
    delete SelectMDTFrm;
}

TEST_F(RecordCommandsTest, CancellingTheMDTDialogSendsNothing)
{
    show("0", {RecordRow("20", "Memo", "A")});
    select(20);
    SelectMDTFrm = new TSelectMDTFrm(window.get());
    WhenReady([] { return SelectMDTFrm->isVisible(); }, [] { SelectMDTFrm->CancelBtn->click(); });

    runSendingNothing("PUMModifyMDT");

    // Cancelling is silent: the demand to select a record belongs to OK only.
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    delete SelectMDTFrm;
}

// --- Records copied with a file -------------------------------------------------------------------

struct CopyCase {
    const char* name;
    QStringList reply;       // items after the container and record IDs
    QString columnsAfter;    // the UDF column captions afterwards
    bool rowAdded;
    const char* container = "0";  // the new record's container, never shown here
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << CaseName(c.name); }

// Has to stand above kCopies, which copies it. Objects of one source file are initialised in the
// order of their definitions.
const QString kTermConfig = WriteCommaText({WriteCommaText({"0", "Term"})});
// Container and record ID come in front of each list. The first case thus has four items and adds
// no row, while the others have five, with the row as the fourth item.
const CopyCase kCopies[] = {
    {"four items", {kTermConfig, "ignored"}, "Term", false},
    // The row joins the results under the columns they are shown with.
    {"other field list", {WriteCommaText({WriteCommaText({"1", "Credits"})}), WriteCommaText(RecordRow("30", "Memo", "Copy")), "end"}, "Term", true},
    {"same field list", {kTermConfig, WriteCommaText(RecordRow("30", "Memo", "Copy")), "end"}, "Term", true},
    {"container not shown", {kTermConfig, WriteCommaText(RecordRow("30", "Memo", "Copy")), "end"}, "Term", true, "9"},
};

class CopyWithoutFormTest : public RecordCommandsTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyWithoutFormTest, TheCopysReplyUploadsTheFileToTheNewRecord)
{
    // The copy is made from the selected record 20 with a dropped file. The new record's ID 30 is
    // known only from the reply, and the upload has to carry it.
    const CopyCase& c = GetParam();
    show("0", {RecordRow("20", "Memo", "Loose", "", {"Fall"})});
    select(20);
    const QString file = writeFile("in/scan 1.pdf", "%PDF");
    commands().Popup.DroppedFile = file;
    // The reply to the upload, which the window sends on its own once the copy has been answered.
    server.reply(1, FakeReply::ok());

    const FakeRequest copy = run("DragDropPUMCreateDescendantRecordWithoutEntryForm", 84,
                                 FakeReply::ok(WriteCommaText(QStringList{c.container, "30"} + c.reply)));
    // A separate wait, because run returns after the first handled reply and the upload comes
    // after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(1).isEmpty(); }, kWait));

    // The title of the copy is the file name without folder and extension: "in/scan 1.pdf" gives
    // "scan 1".
    EXPECT_EQ(copy.postParams(), (QStringList{"20", "scan 1", "0"}));
    EXPECT_EQ(copy.callerHeaderLines(), QStringList{"Ancestry: 1"});
    EXPECT_EQ(server.requestsFor(1).first().header(u"ID"), QString("30"));
    // The caption stays "Term" even where the reply brings the field list with "Credits", so the
    // columns of the results on screen are not exchanged.
    EXPECT_EQ(grid().columnCaption(ResultsColumn::FirstUDF), c.columnsAfter);
    EXPECT_EQ(grid().find(30).isValid(), c.rowAdded);
    if (c.rowAdded) {
        // Also true for container 9, which the tree does not show: the row still appears, at the
        // top level.
        EXPECT_FALSE(grid().find(30).parent().isValid()) << "at the top level";
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyWithoutFormTest, ::testing::ValuesIn(kCopies), PrintedCaseName());

TEST_F(RecordCommandsTest, ACommandTakingTheComponentBeforeTheCopysReplyEndsTheCopyVisibly)
{
    show("0", {RecordRow("20", "Memo", "Loose")});
    select(20);
    commands().Popup.DroppedFile = writeFile("in/a.pdf", "%PDF");
    // Holds back the reply to the copy until the gate is opened, which leaves time for another
    // command to take the component.
    const FakeGate copied;
    server.reply(84, FakeReply::ok(WriteCommaText({"0", "30", ""})).heldUntil(copied));
    ASSERT_TRUE(commands().Invoke("DragDropPUMCreateDescendantRecordWithoutEntryForm"));
    // The copy's request must have reached the server first, otherwise the second command would
    // not be interrupting anything.
    ASSERT_TRUE(server.waitForRequests(1));
    dialogs.answer(platform::Answer::Yes);

    run("PUMModifySFApply", 338);
    copied.open();

    // The remembered file is forgotten, so a later reply cannot upload it to some other record.
    EXPECT_TRUE(window->PendingInsert().PendingInsertFile.isEmpty());
    // Two messages are expected: the question of the security flag command and the notice that the
    // upload did not happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() == 2; }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().last().contains("the document was not uploaded"));
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(1).isEmpty());
}

// --- The check-in form and loop mode ----------------------------------------------------------------

TEST_F(RecordCommandsTest, LoopModeOpensTheFormForEachCheckedRowBelowTheSelectedOne)
{
    show("0", {RecordRow("20", "Memo", "A"), RecordRow("21", "Memo", "B"), RecordRow("22", "Memo", "C"),
               RecordRow("23", "Memo", "D")});
    check({20, 22, 23});
    // Record 21 is not checked but is where the loop starts. Record 20 is checked but lies above
    // it and is left out, so the forms come for 21, 22 and 23.
    select(21);
    window->MainMenuViewLoopMode->setChecked(true);
    CurrentProfile.ModifyRecord = true;  // the popup offers Modify Record on each row

    ASSERT_TRUE(commands().Invoke("PUMModifyUDF"));
    // The fixture's hook closes each of these forms as rejected, and the loop goes on to the next
    // one all the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 3; }, kWait));

    EXPECT_EQ(opened, (QStringList{"21|B|||0|1|0", "22|C|||0|1|0", "23|D|||0|1|0"}));
}

TEST_F(RecordCommandsTest, NewAndDescendingRecordsOpenTheFormWithTheirTargetAndAncestor)
{
    show("0", {{"5", "Box 5"}, RecordRow("20", "Memo", "Loose")});
    const QString file = writeFile("in/scan.pdf", "%PDF");
    commands().Popup.TargetNode = grid().find(Box(5));
    ASSERT_TRUE(commands().Invoke("PUMCreateRecord"));
    select(20);
    // Clears the container used by the first command, so the second form shows target 0 together
    // with ancestor 20.
    commands().Popup.TargetNode = QPersistentModelIndex();
    commands().Popup.DroppedFile = file;
    ASSERT_TRUE(commands().Invoke("DragDropPUMCreateDescendantRecordUsingEntryForm"));
    // With no dropped file the next command has to ask for one, and the empty choice below makes
    // it stop there.
    commands().Popup.DroppedFile.clear();
    dialogs.choosePaths({});  // no file chosen: no form
    ASSERT_TRUE(commands().Invoke("PUMModifyDocumentAsDescendant"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, kWait));
    // Waiting for two forms alone would miss a third one that opens late, so the comparison is
    // held until the openings are no longer busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->CheckInOpenings().Busy(); }, kWait));

    // RecordID|RecordTitle|FileName|AncestorRecID|TargetNode|ModifyUDFMode|ModifyDTMode
    EXPECT_EQ(opened, (QStringList{"||||" + QString::number(Box(5)) + "|0|0", "||" + file + "|20|0|0|0"}));
}

// --- Holds, retention and destruction -------------------------------------------------------------

struct ManagementCase {
    const char* name;
    // Two cases share each command: one with records 20 and 21 checked and one with 21 selected.
    // Question, running text and first parameter differ between them.
    const char* item;
    int method;
    bool checked;               // two checked records, else the selected one
    const char* picker;         // the picker's window, or "" for a question
    QStringList params;
    const char* text;           // the question, or the running text after a pick
    QString reply;
    // Column of the tree to compare for record 21: 11 shows the hold, 12 the retention schedule,
    // 13 the destruction date and 15 the person who validated.
    int column;
    QString cell;               // record 21's cell afterwards
};
void PrintTo(const ManagementCase& c, std::ostream* os) { *os << CaseName(c.name); }

// Both retention commands use method 128 and differ in the second parameter: "0" asks for the
// type's default, "1" is followed by the chosen schedule's name. Their replies hold one nested row
// per record, while the hold and validation replies name all records in one item.
const ManagementCase kManagement[] = {
    {"add to hold checked", "PUMRecordHoldsAddToHold", 121, true, "SVHoldsUIFrm", {kBoth, "1", "Audit, 2025"},
     "Adding 2 Records to Hold 'Audit, 2025' - Waiting On Reply...", WriteCommaText({kBoth, "Audit, 2025"}), 11, "Audit, 2025"},
    {"add to hold single", "PUMRecordHoldsAddToHold", 121, false, "SVHoldsUIFrm", {"21", "1", "Audit, 2025"},
     "Adding Record 'B' (#21) to Hold 'Audit, 2025' - Waiting On Reply...", WriteCommaText({"21", "Audit, 2025"}), 11, "Audit, 2025"},
    {"remove from hold checked", "PUMRecordHoldsRemovefromHold", 122, true, "", {kBoth},
     "Remove Selected Records (2 Selected Items) from Hold?", WriteCommaText({kBoth}), 11, ""},
    {"remove from hold single", "PUMRecordHoldsRemovefromHold", 122, false, "", {"21"},
     "Remove Record 'B' (#21) from Hold?", WriteCommaText({"21"}), 11, ""},
    {"type default checked", "PUMApplyRetentionUsingDocumentTypesDefault", 128, true, "", {kBoth, "0"},
     "Apply Retention Schedules (2 Selected Items) using the Document Type defaults?",
     WriteCommaText({WriteCommaText({"20", "Five Years", "1/1/2031"}), WriteCommaText({"21", "Ten Years", "1/1/2036"})}), 12, "Ten Years"},
    {"type default single", "PUMApplyRetentionUsingDocumentTypesDefault", 128, false, "", {"21", "0"},
     "Apply Retention Schedule to 'B' (#21) using the Document Type default?",
     WriteCommaText({WriteCommaText({"21", "Ten Years", "1/1/2036"})}), 13, "1/1/2036"},
    {"chosen schedule checked", "PUMApplyRetentionUsingSelectedSchedule", 128, true, "SVRSsUIFrm", {kBoth, "1", "Audit, 2025"},
     "Applying Retention Schedule 'Audit, 2025' to 2 Records - Waiting On Reply...",
     WriteCommaText({WriteCommaText({"21", "Audit, 2025", "2/2/2030"})}), 12, "Audit, 2025"},
    {"chosen schedule single", "PUMApplyRetentionUsingSelectedSchedule", 128, false, "SVRSsUIFrm", {"21", "1", "Audit, 2025"},
     "Applying Retention Schedule 'Audit, 2025' to Record 'B' (#21) - Waiting On Reply...",
     WriteCommaText({WriteCommaText({"21", "Audit, 2025", "2/2/2030"})}), 13, "2/2/2030"},
    {"validate destruction checked", "PUMValidateDestruction", 131, true, "", {kBoth},
     "Validate the Destruction of Selected Records (2 Selected Items)?", WriteCommaText({kBoth, "3/3/2030", "ann"}), 13, ""},
    {"validate destruction single", "PUMValidateDestruction", 131, false, "", {"21"},
     "Validate the Destruction of Record 'B' (#21)?", WriteCommaText({"21", "3/3/2030", "ann"}), 15, "ann"},
};

class RecordsManagementTest : public RecordCommandsTest, public ::testing::WithParamInterface<ManagementCase> {
protected:
    void prepare(const ManagementCase& c)
    {
        // The name contains a comma on purpose, so that missing quotes would split it into two
        // items. The same single entry serves the holds and the schedules.
        const QString list = WriteCommaText({WriteCommaText({"1", "Audit, 2025"})});
        server.reply(TKWMethod::MethodEnumHolds, FakeReply::ok(list));
        server.reply(TKWMethod::MethodEnumRSs, FakeReply::ok(list));
        QStringList d = RecordRow("21", "Memo", "B");
        // Gives record 21 a date to begin with, so that its removal by the validation command is a
        // visible change.
        d[12] = QStringLiteral("1/1/2030");  // destruction due
        show("0", {RecordRow("20", "Memo", "A"), d, RecordRow("22", "Memo", "C")});
        if (c.checked)
            check({20, 21});
        // In the checked cases the selection sits on record 22, outside the checked ones, so a
        // command that used the selection instead would send the wrong ID.
        select(c.checked ? 22 : 21);
    }
};

TEST_P(RecordsManagementTest, TheCommandSendsItsRecordsAndTheReplyWritesTheirCells)
{
    const ManagementCase& c = GetParam();
    prepare(c);
    const bool picks = *c.picker != '\0';
    // Either the picker's callback or the answer to the question is prepared before the command
    // runs. An empty picker name in the table means a question.
    if (picks)
        WhenGridLoaded(QString::fromLatin1(c.picker), [](QWidget& Window, TreeGridView& List) {
            List.setCurrentIndex(List.grid()->index(0, 0));
            Window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
        });
    else
        dialogs.answer(platform::Answer::Yes);

    const FakeRequest sent = run(QString::fromLatin1(c.item), c.method, FakeReply::ok(c.reply));

    EXPECT_EQ(sent.postParams(), c.params);
    if (picks) {  // a name with a comma travels quoted
        EXPECT_TRUE(sent.body.contains("\"Audit, 2025\"")) << sent.body.constData();
    }
    // With a picker there is no question, so the running text is compared. Otherwise the table's
    // text is the first message shown.
    EXPECT_EQ(picks ? activeText() : dialogs.messageTexts().value(0), QString::fromLatin1(c.text));
    EXPECT_EQ(grid().cell(grid().find(21), c.column), c.cell);
    if (c.method == 131) {
        // Validating empties the due date in column 13, in the single case too, where the table
        // itself compares column 15.
        EXPECT_EQ(grid().cell(grid().find(21), 13), "");
    }
}

TEST_P(RecordsManagementTest, ACancelledPickerOrQuestionSendsNothing)
{
    const ManagementCase& c = GetParam();
    prepare(c);
    // Closing the window without choosing a row counts as cancelling, as No does for a question.
    if (*c.picker != '\0')
        WhenGridLoaded(QString::fromLatin1(c.picker), [](QWidget& Window, TreeGridView&) { Window.close(); });
    else
        dialogs.answer(platform::Answer::No);

    EXPECT_TRUE(commands().Invoke(QString::fromLatin1(c.item)));
    ASSERT_TRUE(RequestsSettled());
    // Checks this method alone, because loading the picker's list may already have sent a request
    // of its own.
    EXPECT_TRUE(server.requestsFor(c.method).isEmpty());
}

// Each of the ten cases runs through both tests above, once carried out and once cancelled.
INSTANTIATE_TEST_SUITE_P(Commands, RecordsManagementTest, ::testing::ValuesIn(kManagement), PrintedCaseName());

}  // namespace
