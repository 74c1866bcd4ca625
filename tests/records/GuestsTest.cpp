/*
 * Drives the guest list and the guest editor against a fake server and checks what they post, show
 * and report. The fixture opens the list over four known rows, while some tests open an editor
 * directly without it. A reply is registered before the click or key that sends its request, and
 * where the answer comes back through the event loop the test waits for its effect before checking
 * further. The server and the dialogs keep a growing log, so tests that loop over cases note its
 * length first and look only at what came after.
 */
#include "SVGuest.h"
#include "SVGuestUI.h"
#include "SVGuests.h"
#include "SVGuestsUI.h"

#include "CommaText.h"
#include "MDTRecordSearch.h"
#include "SVLUS.h"
#include "SVPeople2.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "SampleRavelbooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <optional>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Waiting ends as soon as the condition holds, so the size of this limit costs a passing run
// nothing.
constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
const QString kTitle = QStringLiteral("Tutorvale");

// Tag, name, e-mail, account flag and last login. The rows are chosen to disagree: two names start
// with "sm" in different case, two logins are not dates, the tags are out of order, and tag 1 is
// the guest that refuses deletion.
const QList<QStringList> kGuestRows = {
    {"3", "Smith", "smith@north.example", "1", "1/2/2020 10:00 AM"},
    {"7", "SMALL", "small@south.example", "0", ""},
    {"9", "Asmus", "asmus@north.example", "0", "never"},
    {"1", "Portal Owner", "owner@north.example", "1", "2/3/2021 9:00 AM"},
};

// A guest as the server answers a view: name, primary record, e-mails, login, associations,
// receipt.
QString GetGuestReply(const QString& associations, const QString& receipt = QStringLiteral("1"))
{
    // The primary record is comma text inside comma text, id then name, so its own comma has to
    // survive the outer quoting. The view test reads it back as value "55" and text "Client A".
    return WriteCommaText({"Smith", WriteCommaText({"55", "Client A"}), "notify@north.example", "alt@north.example",
                           "1", "smith@north.example", "Secret123", associations, receipt});
}

// The helpers form(), grid(), row(), Focus(), ShownTags() and GuestWindow() all go through the
// list pointer, which is null until OpenList has run, so a test must call OpenList before any of
// them.
class GuestsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // The display name belongs to the whole process and one test changes it, so it is set
        // again for each test.
        QApplication::setApplicationDisplayName(kTitle);
        // Most commands on guests need this right. The test of a list without it takes it away
        // before opening the list.
        CurrentProfile.PortalManagement = true;
        caller.Login.DB = QStringLiteral("Main");
        caller.Login.UN = QStringLiteral("admin");
        // A header already on the caller, which must not travel with the list's request. The first
        // test checks that it is absent there.
        caller.Server.RequestHeaders = {QStringLiteral("Caller: kept")};
        server.reply(TKWMethod::MethodEnumGuests, FakeReply::ok(WriteListReply(kGuestRows)));
    }

    // Opens the list without blocking and returns once its rows are in, so a test can use the grid
    // at once.
    TSVGuests& OpenList(const QString& existing = {})
    {
        list = new TSVGuests(owner.get());
        list->setObjectName(QStringLiteral("Guests"));
        list->MDTName = QStringLiteral("Client");
        // The path is built from both object names, so the list must have been given its name by
        // now.
        list->UI.Settings.RegKeyPath = ApplicationKey(owner->objectName(), list->objectName());
        bool loaded = false;
        list->OnComplete = [&loaded](const QString&, const QStringList&) { loaded = true; };
        // The last argument keeps the window from being modal: the call returns while the request
        // is still under way, which is why a wait follows.
        list->EnumGuests(&caller, existing, true, false);
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // After a timeout the test is marked failed but goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, kWait));
        return *list;
    }

    TSVGuestsUIFrm& form() { return *list->GuestsForm(); }
    TreeGridModel& grid() { return *list->Items()->grid(); }
    // Finds the row by its tag on each call, so the index still fits after rows were added,
    // removed or sorted. An unknown tag gives an invalid index, which the create test uses to wait
    // for its new row.
    QModelIndex row(qint64 tag) { return grid().find(tag); }
    // Makes the row current without checking it. Commands take the current row only when no row is
    // checked.
    void Focus(qint64 tag) { list->Items()->setCurrentIndex(row(tag)); }

    // Tags of the rows that passed the filters, in the order the view shows them, so comparing the
    // list tests both filtering and sorting.
    QList<qint64> ShownTags()
    {
        QList<qint64> tags;
        for (const QModelIndex& index : list->Items()->shownRows())
            tags.append(grid().tag(index));
        return tags;
    }

    // Null until a command has made the guest object. Later commands reuse the same window.
    TSVGuestUIFrm* GuestWindow()
    {
        return list->GuestsForm()->Guest() ? list->GuestsForm()->Guest()->GuestForm() : nullptr;
    }

    TSVGuests* list = nullptr;
};

// Presses an e-mail button of the guest window and confirms the people picker once it has rows,
// after `choose` has checked or focused the people.
void PickPeople(TSVGuestUIFrm& window, QPushButton* button, std::function<void(TreeGridView&)> choose)
{
    // Takes the newest people list, as one from an earlier lookup may still be a child of the
    // window.
    const auto picker = [&window]() -> TSVPeople2* {
        const QList<TSVPeople2*> lists = window.findChildren<TSVPeople2*>();
        return lists.isEmpty() ? nullptr : lists.last();
    };
    // Counted before the click, so that a picker left from an earlier lookup cannot pass for the
    // new one. With one left over, the wait needs a second.
    const qsizetype before = window.findChildren<TSVPeople2*>().size();
    // Set up before the click so that it can act while the click is still being handled. The
    // lambdas use locals of this function, so they have to run before it returns.
    WhenReady(
        [&] {
            // Rows must be present before choosing, because the callers look people up by tag.
            return window.findChildren<TSVPeople2*>().size() > before && picker()->Items()
                   && picker()->Items()->grid()->rowCount() > 0 && picker()->Items()->isVisible();
        },
        [&] {
            choose(*picker()->Items());
            picker()->Items()->window()->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
        });
    button->click();
}

// The record id is "55" in every case, even when primary is blank. A blank text alone is enough
// for the OK check to ask for a primary record.
void FillGuest(TSVGuestUIFrm& guest, const QString& name, const QString& primary, const QString& username,
               const QString& password, const QString& confirmation)
{
    guest.NameTxt->setText(name);
    guest.PrimaryMDTAssociationMDTLUS->SetValue({QStringLiteral("55")});
    guest.PrimaryMDTAssociationMDTLUS->SetText(primary);
    guest.UNTxt->setText(username);
    guest.PwdTxt->setText(password);
    guest.ConfirmPwdTxt->setText(confirmation);
}

// The guests the caller already has go out in a header, while the posted parameter is "0".
TEST_F(GuestsTest, EnumGuestsPostsZeroWithTheExistingGuestsLineAndFillsTheRows)
{
    OpenList(QStringLiteral("4,5"));
    const FakeRequest request = server.requestsFor(TKWMethod::MethodEnumGuests).value(0);
    EXPECT_EQ(request.postParams(), QStringList{"0"});
    EXPECT_EQ(request.header(u"ExistingGuests"), QStringLiteral("4,5"));
    EXPECT_FALSE(request.header(u"Caller").has_value());

    EXPECT_EQ(form().windowTitle(), "Guests");
    EXPECT_EQ(form().CloseBtn->text(), "&OK");
    // The tag is not a cell: it leaves the reply row and column 0 holds "0" instead. Name, e-mail,
    // account and last login follow as columns 1 to 4, with the flag "1" shown as Yes and "0" as
    // No.
    EXPECT_EQ(grid().row(row(3)).cells, (QStringList{"0", "Smith", "smith@north.example", "Yes", "1/2/2020 10:00 AM"}));
    EXPECT_EQ(grid().cell(row(7), 3), "No");
    EXPECT_EQ(form().MDTName, "Client");
    EXPECT_EQ(form().ParentMDTID, "0");

    // The lookup-set editor reads tag and name of the rows the user chose.
    Focus(9);
    // No row is checked here, so the focused one counts as chosen.
    const QList<TSVChosenRow> chosen = ChosenRows(list->Items(), true);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].Tag, 9);
    EXPECT_EQ(chosen[0].Cells.value(1), "Asmus");
}

struct FilterCase {
    const char* name;
    const char* eMail;
    QList<qint64> shown;
};

// The filters act as soon as their text is set, so nothing is waited for. Both must match: "sm"
// alone leaves 3 and 7, and adding "small" for the e-mail leaves 7.
TEST_F(GuestsTest, FiltersShowRowsWhoseNameAndEMailStartWithTheTextsInAnyCase)
{
    OpenList();
    // Blanks around the text are ignored, as "  SM " shows. "NORTH" finds nothing although three
    // addresses contain it, because only the start of the address counts. The last case empties
    // both filters and expects the rows back in the order of the reply.
    const FilterCase cases[] = {
        {"sm", "", {3, 7}}, {"  SM ", "", {3, 7}}, {"sm", "small", {7}},   {"", "NORTH", {}},
        {"", "asmus", {9}}, {"x", "", {}},         {"", "", {3, 7, 9, 1}},
    };
    for (const FilterCase& c : cases) {
        form().FilterNameLE->setText(QString::fromLatin1(c.name));
        form().FilterEMailLE->setText(QString::fromLatin1(c.eMail));
        EXPECT_EQ(ShownTags(), c.shown) << c.name << " / " << c.eMail;
    }
}

// A hidden row loses its check for good, so a command on checked rows cannot reach a guest the
// filter hides. Of four checked rows "sm" keeps 3 and 7, and showing the other two again leaves
// the count at 2.
TEST_F(GuestsTest, FilteringAwayACheckedRowUnchecksItAndClearFiltersShowsAll)
{
    OpenList();
    QTest::keyClick(list->Items(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(form().CheckedCount(), 4);
    form().FilterNameLE->setText(QStringLiteral("sm"));
    EXPECT_EQ(form().CheckedCount(), 2);
    EXPECT_FALSE(grid().isChecked(row(9)));
    // Captions and enabled states of the menu are worked out in this call, so it must come before
    // they are read, here and again after the filters are cleared.
    form().UpdateGuestPopup();
    EXPECT_EQ(form().PUMDelete->text(), "&Delete 2 Selected Items (Del)");
    EXPECT_TRUE(form().PUMClearFilters->isEnabled());

    form().ClearFiltersClick();
    EXPECT_EQ(ShownTags(), (QList<qint64>{3, 7, 9, 1}));
    EXPECT_EQ(form().CheckedCount(), 2);
    form().UpdateGuestPopup();
    EXPECT_FALSE(form().PUMClearFilters->isEnabled());
}

// The reply lists the tags whose account changed. A text in front of them is a notification error,
// reported although the change itself succeeded.
struct AccountsCase {
    QStringList reply;
    bool enable;
    const char* box;  // "" for none
    QList<qint64> changed;
};

// Only rows named in the reply may change. In the second case both guests are sent but the reply
// names 3 alone, so 7 stays at No and the box speaks of one guest; the third names two and the box
// turns to the plural.
TEST_F(GuestsTest, AccountRepliesSetTheListedRowsAndReportNotificationErrors)
{
    OpenList();
    const AccountsCase cases[] = {
        {{"3", "7"}, true, "", {3, 7}},
        {{"err text", "3"},
         true,
         "The Guest was successfully enabled.  However, the following notification errors were encountered:  "
         "'err text'",
         {3}},
        {{"mail down", "3", "7"},
         false,
         "The Guests were successfully disabled.  However, the following notification errors were encountered:  "
         "'mail down'",
         {3, 7}},
    };
    for (const AccountsCase& c : cases) {
        // Puts both rows in the opposite state first, so that the value seen later can only come
        // from this reply.
        for (qint64 tag : {3, 7})
            grid().setCell(row(tag), 3, c.enable ? "No" : "Yes");
        const TKWMethod method = c.enable ? TKWMethod::MethodEnableGuest : TKWMethod::MethodDisableGuest;
        const QString reply = WriteCommaText(c.reply);
        server.reply(method, FakeReply::ok(reply));
        // Both logs grow over the cases. The first two cases use the same method, so the second
        // finds its request at index 1.
        const qsizetype boxes = dialogs.messageTexts().size();
        const qsizetype sent = server.requestsFor(method).size();
        grid().setChecked({row(3), row(7)}, true);
        form().AccountsClick(c.enable);
        // Row 3 is named in each of the three replies, which makes it the one to wait for. Row 7
        // can be checked straight afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid().cell(row(3), 3) == (c.enable ? u"Yes" : u"No"); }, kWait))
            << reply.toStdString();
        EXPECT_EQ(grid().cell(row(7), 3) == (c.enable ? u"Yes" : u"No"), c.changed.contains(7)) << reply.toStdString();
        // Checked rows go from the last to the first.
        EXPECT_EQ(server.requestsFor(method).value(sent).postParams(), (QStringList{"7", "3"}));
        const QStringList shown = dialogs.messageTexts().mid(boxes);
        EXPECT_EQ(shown, *c.box ? QStringList{QString::fromLatin1(c.box)} : QStringList{}) << reply.toStdString();
        if (*c.box) {
            EXPECT_TRUE(dialogs.calls().last().messageBox.topMost);
        }
        // Clears the checks, since the part after the loop needs a list with nothing checked.
        grid().setChecked({row(3), row(7)}, false);
    }
    // Without checked rows the focused guest alone, named in the status.
    Focus(9);
    server.reply(TKWMethod::MethodEnableGuest, FakeReply::ok("9"));
    form().AccountsClick(true);
    // Read before any waiting, because this text describes the time between the request and its
    // reply.
    EXPECT_EQ(form().StatusLbl->text(), "Enabling 'Asmus' (asmus@north.example) - Waiting On Reply...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().cell(row(9), 3) == u"Yes"; }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnableGuest).last().postParams(), QStringList{"9"});
}

TEST_F(GuestsTest, ExportWritesTheReplyAsCSVAndReportsWhereOrWhyNot)
{
    OpenList();
    // One cell contains a comma, which must stay inside its quotes in the file.
    server.reply(TKWMethod::MethodExportGuests, FakeReply::ok(WriteListReply({{"Smith", "a,b"}, {"Roe", "c"}})));
    const QString path = filePath(QStringLiteral("guests.csv"));
    // The file exists already and is longer than the export, so any of the old text left behind it
    // would fail the comparison.
    writeFile(QStringLiteral("guests.csv"), "old content that is longer than the export");
    dialogs.choosePaths({path});
    form().PUMExportGuests->trigger();
    // The box is shown for success and for failure alike, so its count is what tells that the
    // export has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() == 1; }, kWait));
    EXPECT_EQ(readFile(path), QByteArray("\"Smith\",\"a,b\"\r\n\"Roe\",\"c\""));
    EXPECT_EQ(dialogs.messageTexts().value(0), "Export successfully generated at '" + path + "'.");
    // The log holds file dialogs and message boxes together in the order they came. The first
    // entry is the question for the path, the second the report.
    const platform::FileDialogRequest& asked = dialogs.calls().value(0).fileDialog;
    EXPECT_EQ(asked.title, "Export Guests to CSV...");
    EXPECT_TRUE(asked.confirmOverwrite);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodExportGuests).value(0).postParams().isEmpty());
    // The close button stays as the list left it and the list is not reloaded.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumGuests).size(), 1);

    // The folders do not exist, so the file cannot be created. The reply is still the good one,
    // which leaves writing as the only step that can fail.
    const QString unwritable = filePath(QStringLiteral("missing/folder/guests.csv"));
    dialogs.choosePaths({unwritable});
    form().PUMExportGuests->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() == 2; }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().value(1).contains(unwritable));
    EXPECT_FALSE(dialogs.messageTexts().value(1).startsWith("Export successfully"));
    EXPECT_EQ(dialogs.calls().last().messageBox.icon, platform::DialogIcon::Warning);
    // The path is remembered even though nothing could be written to it.
    EXPECT_EQ(form().LastExportPath(), unwritable);
}

TEST_F(GuestsTest, LastLoginSortsAsDateTimeWithUnreadableTextsAs1800)
{
    OpenList();
    QHeaderView* header = list->Items()->header();
    // Clicks five pixels inside the header of column 4, the last login. One click sorts the latest
    // login first. Compared as plain text, "never" would come out on top instead of last.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(4) + 5, header->height() / 2));
    // Largest first; the empty and the unreadable text keep their order at the end.
    EXPECT_EQ(ShownTags(), (QList<qint64>{1, 3, 7, 9}));
}

TEST_F(GuestsTest, CreatingForARecordPrefillsFromItAndReportsANotificationError)
{
    // Name and e-mail address of record 55, from which the editor fills its fields.
    server.reply(TKWMethod::MethodGetGuestMDTUDFs, FakeReply::ok(WriteCommaText({"Jane Roe", "jane@roe.example"})));
    TSVGuest guest(owner.get());
    guest.MDTName = QStringLiteral("Client");
    guest.UI.Settings.RegKeyPath = ApplicationKey(QStringLiteral("MDTRecsFrm"), QStringLiteral("Guest"));
    QStringList completed;
    // Only a finished creation is recorded, so the check after the prefill shows that loading the
    // record is not reported as one.
    guest.OnComplete = [&](const QString& text, const QStringList&, int, TSVAction action) {
        if (action == TSVAction::ActionCreate)
            completed.append(text);
    };
    guest.CreateGuest(QStringLiteral("55"), &caller, true, false);
    TSVGuestUIFrm& window = *guest.GuestForm();
    // The pages stay hidden until the record's fields have arrived, so nothing can be typed that
    // the prefill would then overwrite.
    EXPECT_FALSE(window.PC->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.PC->isVisible(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetGuestMDTUDFs).value(0).postParams(), QStringList{"55"});
    EXPECT_EQ(window.NameTxt->text(), "Jane Roe");
    EXPECT_EQ(window.UNTxt->text(), "jane@roe.example");
    EXPECT_EQ(window.PrimaryMDTAssociationMDTLUS->Value(), QStringList{"55"});
    // The text shown for the record is the name from the reply, while its value is the id passed
    // to CreateGuest.
    EXPECT_EQ(window.PrimaryMDTAssociationMDTLUS->Text(), "Jane Roe");
    EXPECT_EQ(window.PrimaryMDTAssociationMDTLUS->MDTName, "Client");
    EXPECT_TRUE(completed.isEmpty());
    // The editor makes up the password itself, eight letters or digits, so it has to be read here
    // to know what the request should carry.
    const QString password = window.PwdTxt->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Za-z]{8}$")).match(password).hasMatch()) << password.size();
    EXPECT_EQ(window.ConfirmPwdTxt->text(), password);
    EXPECT_EQ(window.PwdTxt->echoMode(), QLineEdit::Password);

    // Id, name, e-mail and account flag of the new guest, then a fifth field with the notification
    // error. The guest exists in spite of the error, so the window closes after the box.
    server.reply(TKWMethod::MethodCreateGuest,
                 FakeReply::ok(WriteCommaText({"99", "Jane Roe", "jane@roe.example", "1", "mail server down"})));
    // Pressed without touching a field: the prefilled values alone pass the checks.
    window.OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completed.isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateGuest).value(0).postParams(),
              (QStringList{"Jane Roe", "55", "", "", "1", "jane@roe.example", password, "0", "0"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"The Guest was successfully created.  However, the following notification error was "
                          "encountered:  'mail server down'"});
    EXPECT_FALSE(window.isVisible());
}

// Started from the list there is no record to load, so the pages are visible at once and no
// request for record fields goes out.
TEST_F(GuestsTest, CreatingFromTheListShowsThePagesAtOnceAndAddsARowWithoutLastLogin)
{
    OpenList();
    QTest::keyClick(list->Items(), Qt::Key_N, Qt::ControlModifier);
    TSVGuestUIFrm* window = GuestWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Create Guest");
    EXPECT_TRUE(window->PC->isVisible());
    EXPECT_TRUE(window->PrimaryMDTAssociationMDTLUS->Text().isEmpty());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetGuestMDTUDFs).isEmpty());

    FillGuest(*window, "Jane Roe", "Client A", "jane@roe.example", "Secret12", "Secret12");
    // The same reply without a fifth field, which must bring up no message box.
    server.reply(TKWMethod::MethodCreateGuest,
                 FakeReply::ok(WriteCommaText({"99", "Jane Roe", "jane@roe.example", "1"})));
    window->OKBtn->click();
    // The new row takes its tag from the reply, so finding 99 means the reply has been handled.
    // Its last login is blank because the reply carries none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(99).isValid(); }, kWait));
    EXPECT_EQ(grid().row(row(99)).cells, (QStringList{"0", "Jane Roe", "jane@roe.example", "Yes", ""}));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// An empty reply has no id to give a row. The editor has to report this instead of adding a row no
// later command could address.
TEST_F(GuestsTest, ACreateReplyThatNamesNoGuestAddsNoRowAndSaysSo)
{
    OpenList();
    const int rows = grid().rowCount();
    QTest::keyClick(list->Items(), Qt::Key_N, Qt::ControlModifier);
    TSVGuestUIFrm* window = GuestWindow();
    ASSERT_NE(window, nullptr);
    FillGuest(*window, "Jane Roe", "Client A", "jane@roe.example", "Secret12", "Secret12");
    server.reply(TKWMethod::MethodCreateGuest, FakeReply::ok(""));
    window->OKBtn->click();
    // Waits for the box, because a row that is not added gives nothing to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().last().endsWith(":  The reply names no new record."));
    EXPECT_EQ(grid().rowCount(), rows);
}

struct OKCase {
    const char* what;
    const char* name;
    const char* primary;
    const char* username;
    const char* password;
    const char* confirmation;
    const char* message;  // "" when the guest is sent
};

// One guest object serves all cases, so each round also shows that the window opens properly after
// a refusal or a sent guest.
TEST_F(GuestsTest, OKChecksTheFieldsInOrderAndSendsTheNameAsTyped)
{
    // Each refused case breaks one rule. Eight blanks are long enough yet count as no password,
    // seven characters are one too few, and the confirmation differs only in case. The accepted
    // ones show that blanks around a name or before a password are kept.
    const OKCase cases[] = {
        {"blank name", "   ", "Client A", "j@x", "Secret12", "Secret12", "A 'Name' must be assigned."},
        {"no primary record", "Jane", "", "j@x", "Secret12", "Secret12",
         "A 'Primary MDT Association' must be assigned."},
        {"blank username", "Jane", "Client A", "  ", "Secret12", "Secret12",
         "An 'E-mail Address' (Username) must be assigned."},
        {"blank password", "Jane", "Client A", "j@x", "        ", "        ", "A 'Password' must be assigned."},
        {"7 characters", "Jane", "Client A", "j@x", "Secret1", "Secret1", "Passwords must be at least 8 characters."},
        {"mismatch", "Jane", "Client A", "j@x", "Secret12", "secret12",
         "The 'Password' and 'Confirm Passwords' do not match."},
        {"8 characters", " Jane ", "Client A", "j@x", "Secret12", "Secret12", ""},
        {"leading blanks count", "Jane", "Client A", "j@x", "  abcdefgh", "  abcdefgh", ""},
    };
    TSVGuest guest(owner.get());
    for (const OKCase& c : cases) {
        server.reply(TKWMethod::MethodCreateGuest, FakeReply::ok("99,Jane,j@x,1"));
        // With "0" in place of a record id there is no prefill to wait for, so the fields can be
        // filled right away.
        guest.CreateGuest(QStringLiteral("0"), &caller, true, false);
        TSVGuestUIFrm& window = *guest.GuestForm();
        FillGuest(window, c.name, c.primary, c.username, c.password, c.confirmation);
        // Leaves the first page on purpose. Only then does finding GeneralTS in front after a
        // refusal prove that the check switched to it.
        window.PC->setCurrentWidget(window.MDTAssociationsTS);
        const qsizetype boxes = dialogs.messageTexts().size();
        const qsizetype sent = server.requestsFor(TKWMethod::MethodCreateGuest).size();
        window.OKBtn->click();
        // A refusal happens within the click and is checked at once, while a sent guest has to
        // wait for the reply to close the window.
        if (*c.message) {
            EXPECT_EQ(dialogs.messageTexts().mid(boxes), QStringList{QString::fromLatin1(c.message)}) << c.what;
            EXPECT_EQ(dialogs.calls().last().messageBox.icon, platform::DialogIcon::Warning);
            EXPECT_EQ(window.PC->currentWidget(), window.GeneralTS) << c.what;
            EXPECT_EQ(window.CancelBtn->text(), "Cancel") << c.what;
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWait)) << c.what;
            const QStringList params = server.requestsFor(TKWMethod::MethodCreateGuest).value(sent).postParams();
            // Name and password are parameters 0 and 6. Both are compared with the text as typed,
            // so trimming either before sending would fail here.
            EXPECT_EQ(params.value(0), QString::fromLatin1(c.name)) << c.what;
            EXPECT_EQ(params.value(6), QString::fromLatin1(c.password)) << c.what;
        }
        // A refused guest leaves the window open, so it is closed before the next round.
        window.hide();
    }
}

// The caption follows the application's display name each time the window opens. The same guest is
// used for all three names, and the last one expects the other caption again, so a label set once
// and kept would fail.
TEST_F(GuestsTest, TheNotificationAddressIsTheAccountantsInTheirEditions)
{
    const std::pair<const char*, const char*> editions[] = {
        {"Quillby", "Accountants E-Mail:"},
        {"Brackenfold", "Accountants E-Mail:"},
        {"Tutorvale", "Notifications E-mail:"},
    };
    TSVGuest guest(owner.get());
    for (const auto& [title, caption] : editions) {
        QApplication::setApplicationDisplayName(QString::fromLatin1(title));
        guest.CreateGuest(QStringLiteral("0"), &caller, true, false);
        EXPECT_EQ(guest.GuestForm()->AccountantsEMailLbl->text(), caption) << title;
        guest.GuestForm()->hide();
    }
}

// The sample server's listed guests open in their editor with their students, and a modify is
// answered, so the road can be tried by hand.
TEST_F(GuestsTest, TheSampleServersGuestOpensWithItsStudentsAndIsModified)
{
    // Registers the sample server's replies, so the values checked below come from there and not
    // from the rows of this file.
    ServeSampleRavelbooks(server);
    TSVGuest guest(owner.get());
    // Empty until the first completion, so neither wait can be met by a starting value.
    std::optional<TSVAction> last;
    guest.OnComplete = [&](const QString&, const QStringList&, int, TSVAction action) { last = action; };
    guest.GetGuest(QStringLiteral("4"), &caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return last == TSVAction::ActionView; }, kWait));
    TSVGuestUIFrm& window = *guest.GuestForm();
    EXPECT_EQ(window.NameTxt->text(), "Carl Gauss");
    EXPECT_EQ(window.PrimaryMDTAssociationMDTLUS->Text(), "Carl Gauss");
    EXPECT_EQ(window.AssociationIDs(), "1002");

    // The guest goes back unchanged, which shows that what the sample server sends also passes the
    // editor's own checks.
    window.OKBtn->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return last == TSVAction::ActionModify; }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join("\n").toStdString();
}

TEST_F(GuestsTest, ViewLoadsTheGuestAndTheAssociationsGoAsSortedDistinctIDsOrZero)
{
    // Record 12 appears twice. The editor keeps one row for it, so two rows remain and the menu
    // later speaks of 2 associations. The ids are sorted as text, which puts "12" before "5".
    const QString associations = WriteListReply({{"12", "Alpha"}, {"5", "Beta"}, {"12", "Alpha again"}});
    server.reply(TKWMethod::MethodGetGuest, FakeReply::ok(GetGuestReply(associations)));
    TSVGuest guest(owner.get());
    bool viewed = false;
    // The third argument is the guest's id, checked here so that only the view of guest 3 counts.
    guest.OnComplete = [&](const QString&, const QStringList&, int id, TSVAction action) {
        viewed = action == TSVAction::ActionView && id == 3;
    };
    guest.GetGuest(QStringLiteral("3"), &caller, true, false);
    TSVGuestUIFrm& window = *guest.GuestForm();
    // The button is already set for modifying before the reply is in.
    EXPECT_TRUE(window.OKBtn->isEnabled());
    EXPECT_EQ(window.OKBtn->text(), "Modify");
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewed; }, kWait));
    EXPECT_TRUE(window.PC->isVisible());
    EXPECT_EQ(window.PrimaryMDTAssociationMDTLUS->Value(), QStringList{"55"});
    EXPECT_EQ(window.PrimaryMDTAssociationMDTLUS->Text(), "Client A");
    EXPECT_EQ(window.ConfirmPwdTxt->text(), "Secret123");
    EXPECT_TRUE(window.DocDLNotifyChk->isChecked());
    EXPECT_TRUE(window.AlternateEMailTxt->isEnabled());
    EXPECT_EQ(window.AssociationIDs(), "12,5");

    // Unchecking the receipt disables the alternate address but keeps it for sending.
    window.DocDLNotifyChk->setChecked(false);
    EXPECT_FALSE(window.AlternateEMailTxt->isEnabled());
    // Removing every association row sends "0".
    window.PC->setCurrentWidget(window.MDTAssociationsTS);
    QTest::keyClick(window.AssocFTV, Qt::Key_A, Qt::ControlModifier);
    window.UpdatePopup();
    EXPECT_EQ(window.PUMRemoveMDTAssociation->text(), "&Remove 2 Selected MDT Associations (Del)");
    QTest::keyClick(window.AssocFTV, Qt::Key_Delete);
    EXPECT_EQ(window.AssocFTV->grid()->rowCount(), 0);
    EXPECT_EQ(window.AssociationIDs(), "0");

    server.reply(TKWMethod::MethodModifyGuest, FakeReply::ok("Smith,notify@north.example,1"));
    window.OKBtn->click();
    // The view was the first request and the modify is the second.
    ASSERT_TRUE(server.waitForRequests(2));
    // The guest's id comes first, then the fields in the order of a creation. The alternate
    // address is still sent although its edit is disabled, and the receipt and the emptied
    // associations both go as "0".
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyGuest).value(0).postParams(),
              (QStringList{"3", "Smith", "55", "notify@north.example", "alt@north.example", "1", "smith@north.example",
                           "Secret123", "0", "0"}));
}

// "&Add MDT Association" takes what the record search the program registered gives: each record
// once, after the rows the guest has; a program without the search does not offer it.
TEST_F(GuestsTest, AddingAnAssociationTakesTheRecordsTheSearchGivesOnce)
{
    QList<TKWMDTRecordSearchCall> calls;
    // Record 12 is one the guest already has, so only two of these three may be added.
    QList<TKWLUSPickedRow> found = {{"12", "Alpha"}, {"31", "Gamma"}, {"30", "Beta"}};
    // The registered search outlives the test unless it is taken back, and it refers to locals of
    // this test. The destructor also runs when an ASSERT leaves early, and being declared after
    // calls and found it runs before they are gone.
    struct Unregister {
        ~Unregister() { RegisterMDTRecordSearch({}); }
    } unregister;
    // Gives whatever found holds at the time of the call, so clearing that list later stands for a
    // search closed without a choice.
    RegisterMDTRecordSearch([&](const TKWMDTRecordSearchCall& Call) {
        calls.append(Call);
        return found;
    });
    server.reply(TKWMethod::MethodGetGuest, FakeReply::ok(GetGuestReply(WriteListReply({{"12", "Alpha"}}))));
    TSVGuest guest(owner.get());
    guest.MDTName = QStringLiteral("Client");
    bool viewed = false;
    guest.OnComplete = [&](const QString&, const QStringList&, int, TSVAction) { viewed = true; };
    guest.GetGuest(QStringLiteral("3"), &caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewed; }, kWait));
    TSVGuestUIFrm& window = *guest.GuestForm();
    window.UpdatePopup();
    EXPECT_TRUE(window.PUMAddMDTAssociation->isVisible());

    QTest::keyClick(window.AssocFTV, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(calls.size(), 1);
    // The search runs on behalf of the editor: it receives the editor's window, its TP and the
    // record name set on the guest.
    EXPECT_EQ(calls.at(0).Owner, &window);
    EXPECT_EQ(calls.at(0).TP, window.TP);
    EXPECT_EQ(calls.at(0).RegKeyPath, "Software\\Tolvaine\\Tutorvale\\GuestUIFrm\\");
    EXPECT_EQ(calls.at(0).MDTName, "Client");
    TreeGridModel& rows = *window.AssocFTV->grid();
    // One row from the reply and two from the search.
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.row(rows.find(31)).cells, (QStringList{"0", "Gamma"}));
    EXPECT_EQ(rows.row(rows.find(30)).cells, (QStringList{"0", "Beta"}));
    EXPECT_EQ(window.AssociationIDs(), "12,30,31");
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // A search closed without a choice adds nothing.
    found.clear();
    window.PUMAddMDTAssociation->trigger();
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(rows.rowCount(), 3);

    RegisterMDTRecordSearch({});
    window.UpdatePopup();
    EXPECT_FALSE(window.PUMAddMDTAssociation->isVisible());
    // Hiding the menu item does not prove that its key is dead as well, so the key is pressed too.
    // The number of calls must stay at 2.
    QTest::keyClick(window.AssocFTV, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // Nothing checked and nothing focused: Del removes nothing.
    window.AssocFTV->setCurrentIndex({});
    QTest::keyClick(window.AssocFTV, Qt::Key_Delete);
    EXPECT_EQ(rows.rowCount(), 3);
}

TEST_F(GuestsTest, ModifyFromTheListUpdatesTheGuestsRowInPlace)
{
    OpenList();
    server.reply(TKWMethod::MethodGetGuest, FakeReply::ok(GetGuestReply(QString(), QStringLiteral("0"))));
    Focus(7);
    QTest::keyClick(list->Items(), Qt::Key_Return);
    TSVGuestUIFrm* window = GuestWindow();
    ASSERT_NE(window, nullptr);
    // The title takes the name from the list's row, so it is right before the guest has been
    // loaded. The loaded guest is called Smith.
    EXPECT_EQ(window->windowTitle(), "Modify 'SMALL'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PC->isVisible(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetGuest).value(0).postParams(), QStringList{"7"});

    // The comma in the new name checks that it passes through request, reply and row as one value.
    window->NameTxt->setText(QStringLiteral("Small, Renamed"));
    server.reply(TKWMethod::MethodModifyGuest,
                 FakeReply::ok(WriteCommaText({"Small, Renamed", "new@south.example", "1"})));
    window->OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().cell(row(7), 1) == u"Small, Renamed"; }, kWait));
    EXPECT_EQ(grid().row(row(7)).cells, (QStringList{"0", "Small, Renamed", "new@south.example", "Yes", ""}));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyGuest).value(0).postParams().value(0), "7");
    EXPECT_FALSE(window->isVisible());
    // The same guest window serves the next command.
    QTest::keyClick(list->Items(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(GuestWindow(), window);
}

TEST_F(GuestsTest, DeletingCheckedGuestsAsksOnceThenWalksFromTheBottom)
{
    OpenList();
    server.reply(TKWMethod::MethodDeleteGuest, FakeReply::ok());
    // Rows 3 and 9 are checked while 7 has the focus. The checked rows win, so 7 must survive.
    grid().setChecked({row(3), row(9)}, true);
    Focus(7);
    // The answer has to be ready before the key is pressed, because the question comes up while
    // the key is being handled. One answer covers both guests.
    dialogs.answer(platform::Answer::Yes);
    QTest::keyClick(list->Items(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.messageTexts().value(0), "Delete Selected Guests (2 Selected Items)");
    QStringList deleted;
    // Each guest gets a request of its own. The list shows 3, 7, 9, 1, so going upwards sends 9
    // before 3, and removing a row does not shift those still to be done.
    for (const FakeRequest& request : server.requestsFor(TKWMethod::MethodDeleteGuest))
        deleted << request.postParams().value(0);
    EXPECT_EQ(deleted, (QStringList{"9", "3"}));
    EXPECT_EQ(GuestWindow()->windowTitle(), "Delete Guests");
    EXPECT_EQ(ShownTags(), (QList<qint64>{7, 1}));
    EXPECT_EQ(form().CheckedCount(), 0);
}

// The menu shows the command disabled for this guest, but the Del key does not pass through the
// menu. It must refuse on its own, before any question is asked.
TEST_F(GuestsTest, ThePortalGuestCannotBeDeletedHoweverTheMenuOpens)
{
    OpenList();
    Focus(1);
    form().UpdateGuestPopup();
    EXPECT_TRUE(form().PUMDelete->isVisible());
    EXPECT_FALSE(form().PUMDelete->isEnabled());
    QTest::keyClick(list->Items(), Qt::Key_Delete);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // A right click elsewhere and back decides again.
    Focus(3);
    form().UpdateGuestPopup();
    EXPECT_TRUE(form().PUMDelete->isEnabled());
    EXPECT_EQ(form().PUMDelete->text(), "&Delete Guest 'Smith' (Del)");
    // The caption names the focused guest, also for an account that is enabled already.
    EXPECT_EQ(form().PUMEnableAccount->text(), "&Enable Account for Guest 'Smith'");
}

// Tries each way to a command: the keys, a double click and the methods behind the menu. Hiding
// the menu items alone would leave the others open.
TEST_F(GuestsTest, WithoutThePortalRightTheListOnlyListsAndPicks)
{
    CurrentProfile.PortalManagement = false;
    OpenList();
    Focus(3);
    QTest::keyClick(list->Items(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(list->Items(), Qt::Key_Return);
    QTest::keyClick(list->Items(), Qt::Key_Delete);
    // The name cell of the first row, where a double click would otherwise open the guest.
    const QRect cell = list->Items()->visualRect(grid().index(0, 1));
    QTest::mouseDClick(list->Items()->viewport(), Qt::LeftButton, {}, cell.center());
    form().CreateGuestClick();
    form().DeleteGuestClick();
    form().AccountsClick(true);
    form().AccountsClick(false);
    // The guest object is made only when a command needs it, so its absence shows that none of the
    // attempts got as far as an editor.
    EXPECT_EQ(form().Guest(), nullptr);
    EXPECT_TRUE(dialogs.calls().isEmpty());

    form().UpdateGuestPopup();
    for (QAction* item :
         {form().PUMCreate, form().PUMModify, form().PUMDelete, form().PUMEnableAccount, form().PUMDisableAccount})
        EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
    EXPECT_TRUE(form().PUMExportGuests->isVisible());
    EXPECT_TRUE(form().PUMSelectAll->isVisible());
    // Waits for the list's own request to be logged before checking that no account request is
    // there.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodEnableGuest).isEmpty());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodDisableGuest).isEmpty());

    // The right is read again each time the menu is updated, so the same open list offers the
    // commands once it is granted.
    CurrentProfile.PortalManagement = true;
    form().UpdateGuestPopup();
    for (QAction* item :
         {form().PUMCreate, form().PUMModify, form().PUMDelete, form().PUMEnableAccount, form().PUMDisableAccount})
        EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
}

}  // namespace

namespace {

// Two lookups of people run between loading the guest and sending it. Neither may replace the id
// the editor keeps for the modify.
TEST_F(GuestsTest, AnEMailLookupDuringAModifyKeepsTheGuestForTheModify)
{
    OpenList();
    server.reply(
        TKWMethod::MethodEnumPeople2,
        FakeReply::ok(WriteListReply({{"30", "Doe", "Jane", "", "0", "0"}, {"31", "", "Solo", "", "0", "0"}})));
    server.reply(TKWMethod::MethodGetGuest, FakeReply::ok(GetGuestReply(QString())));
    Focus(7);
    form().ModifyGuestClick();
    TSVGuestUIFrm& window = *GuestWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.PC->isVisible(); }, kWait));

    // Good for one lookup only, so the second lookup below can be given its own answer.
    server.replyOnce(TKWMethod::MethodGetPersonEMail,
                     FakeReply::ok(WriteCommaText({"jane@doe.example", "solo@x.example"})));
    PickPeople(window, window.AccountantsEMailBtn, [](TreeGridView& people) {
        people.grid()->setChecked({people.grid()->find(30), people.grid()->find(31)}, true);
    });
    // The addresses are joined with a comma in the order of the reply.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.AccountantsEMailTxt->text() == u"jane@doe.example,solo@x.example"; }, kWait));
    const FakeRequest lookup = server.requestsFor(TKWMethod::MethodGetPersonEMail).value(0);
    // The checked people go from first to last, unlike the checked guests of the list, which go
    // from last to first.
    EXPECT_EQ(lookup.postParams(), (QStringList{"30", "31"}));
    EXPECT_FALSE(lookup.header(u"ExistingPeople").has_value());

    // The alternate button takes the focused person; no address empties its edit.
    server.replyOnce(TKWMethod::MethodGetPersonEMail, FakeReply::ok(QString(kEmptyListReply)));
    PickPeople(window, window.AlternateEMailBtn,
               [](TreeGridView& people) { people.setCurrentIndex(people.grid()->find(31)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.AlternateEMailTxt->text().isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetPersonEMail).value(1).postParams(), QStringList{"31"});
    // The second lookup may fill only the edit of its own button, so the first address line must
    // be untouched.
    EXPECT_EQ(window.AccountantsEMailTxt->text(), "jane@doe.example,solo@x.example");

    server.reply(TKWMethod::MethodModifyGuest, FakeReply::ok(WriteCommaText({"Smith", "jane@doe.example", "0"})));
    window.OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().cell(row(7), 2) == u"jane@doe.example"; }, kWait));
    // Still the id of guest 7, and not that of person 31 from the last lookup.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyGuest).value(0).postParams().value(0), "7");
    EXPECT_EQ(grid().cell(row(7), 1), "Smith");
}

}  // namespace
