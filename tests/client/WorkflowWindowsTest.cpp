/*
 * Drives the user event log window and the check-out window against a fake server and checks both
 * sides: the headers they send and the rows, texts and dialogs they show. The fixture builds a
 * main window whose session points at that server and lends its context to both windows. A typical
 * test fills the search fields, sends a command through Run, which returns the recorded request
 * once the window has handled the answer, and then reads the grid. Replies and dialog answers are
 * queued before the command that uses them. Commands that must send nothing are triggered
 * directly, without Run.
 */
#include "COMgmtFrm.h"
#include "UELFrm.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "MainFrm.h"
#include "RequestsSettled.h"
#include "SampleWorkflow.h"
#include "SVDTP2.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "ClientTest.h"
#include "TreeGridView.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Milliseconds, so 20 seconds. It is an upper limit: qWaitFor returns as soon as its condition
// holds, so a passing test does not spend it.
constexpr auto kWait = 20000;
const QString kTitle = QStringLiteral("Tutorvale");

// Builds a search reply in two layers: each row becomes one comma text, and those texts, followed
// by the seconds, are encoded once more as the items of the outer one. Commas and quotes inside a
// field are thus quoted twice. The time must stay last; with no rows it is the sole item.
QString SearchReply(const QList<QStringList>& Rows, const QString& Seconds)
{
    QStringList items;
    for (const QStringList& row : Rows)
        items.append(WriteCommaText(row));
    items.append(Seconds);
    return WriteCommaText(items);
}

// Both windows over the main window's session on the sample server's workflow replies.
class WorkflowWindowsTest : public ClientTest {
protected:
    // The main window comes first because both windows are handed the address of its context.
    // Address, port and login are set before that, so the session is complete when the windows get
    // it.
    void SetUp() override
    {
        ClientTest::SetUp();
        ServeSampleWorkflow(server);
        main = std::make_unique<TMainFrm>();
        main->TP->Server.Server = QStringLiteral("127.0.0.1");
        main->TP->Server.Port = server.port();
        main->TP->Login = {QStringLiteral("Main"), QStringLiteral("admin"), QStringLiteral("secret"), true};
        // A header of the main window's own connection. The tests below compare the caller headers
        // of a search exactly, so they would fail if this one turned up in a request of the two
        // windows.
        main->TP->Server.RequestHeaders = {QStringLiteral("Caller: own")};
        uel = std::make_unique<TUELFrm>();
        co = std::make_unique<TCOMgmtFrm>();
        uel->Context = &main->Context();
        co->Context = &main->Context();
    }

    // Reverse order of SetUp: the two windows point into the main window's context, so they must
    // be gone before it is.
    void TearDown() override
    {
        co.reset();
        uel.reset();
        main.reset();
        ClientTest::TearDown();
    }

    // Runs a command of a window and waits until its request's reply or failure was handled.
    FakeRequest Run(TServerSearchFrm& Window, const std::function<void()>& Command)
    {
        // Taken before the command runs, because this count is also the index of the request the
        // command is about to add.
        const qsizetype before = server.requests().size();
        bool handled = false;
        const auto complete = Window.TP->OnComplete;
        const auto failure = Window.TP->OnFailure;
        // The window's own handler runs first and the flag is set after it, so when Run returns
        // the grid, the status and any error box are already up to date.
        Window.TP->OnComplete = [&](const QString& text, const QStringList& headers, int id) {
            complete(text, headers, id);
            handled = true;
        };
        Window.TP->OnFailure = [&](const QString& text, int code, int id) {
            failure(text, code, id);
            handled = true;
        };
        Command();
        // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
        // value, and the handlers below must be put back even after a timeout.
        EXPECT_TRUE(server.waitForRequests(before + 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return handled; }, kWait));
        // The wrappers hold references to this call's local variables, so leaving them installed
        // would let a later reply write to a dead stack frame.
        Window.TP->OnComplete = complete;
        Window.TP->OnFailure = failure;
        // If no request came, value() gives a default-constructed one instead of reading past the
        // end, and the caller's own checks then fail.
        return server.requests().value(before);
    }

    // The tags are the record numbers, in the order the rows are shown, so comparing the list
    // checks sorting as well as content.
    static QList<qint64> Tags(const TServerSearchFrm& Window)
    {
        QList<qint64> tags;
        for (const QModelIndex& row : Window.FTV->shownRows())
            tags.append(Window.FTV->grid()->tag(row));
        return tags;
    }

    FakeServer server;
    std::unique_ptr<TMainFrm> main;
    std::unique_ptr<TUELFrm> uel;
    std::unique_ptr<TCOMgmtFrm> co;

private:
};

// --- User event log --------------------------------------------------------------------------------

TEST_F(WorkflowWindowsTest, UserEventSearchSendsTheDayOfAnEmptyToDateAndTheUsersAndShowsTheReply)
{
    uel->DateDTP->SetText(QStringLiteral("3/1/2026"));
    uel->UserLUS->SetValue({QStringLiteral("11"), QStringLiteral("12")});
    const FakeRequest request = Run(*uel, [&] { uel->SearchBtn->click(); });

    EXPECT_EQ(request.method, int(TKWMethod::MethodGetUserEvents));
    // With the second date left empty the range covers the one day given, from its first second to
    // its last.
    EXPECT_EQ(request.callerHeaderLines(),
              (QStringList{"Date: '3/1/2026 00:00:00' And '3/1/2026 23:59:59'", "User: 11,12"}));
    EXPECT_TRUE(request.postParams().isEmpty());
    // The tests below get 14 rows for user 11 alone and 14 for user 12 alone, so both together
    // give 28.
    EXPECT_EQ(uel->FTV->grid()->rowCount(), 28);
    EXPECT_EQ(uel->FTV->grid()->columnCaption(3), "Student");
    EXPECT_EQ(uel->StatusLbl->text(), "28 Results Returned in 0.042s");
    // The event shows as its text, the document with room for its icon, 0x01 as nothing.
    const QModelIndex second = uel->FTV->grid()->find(9002);
    EXPECT_EQ(uel->FTV->grid()->data(second.siblingAtColumn(2)).toString(), "Checked Out");
    EXPECT_EQ(uel->FTV->grid()->data(second.siblingAtColumn(3)).toString(), "");
    EXPECT_EQ(uel->FTV->grid()->data(second.siblingAtColumn(4)).toString(), "      memo-9002.docx");
}

TEST_F(WorkflowWindowsTest, UserEventSearchRefusesWithoutFromDateOrUsers)
{
    uel->DateDTP->SetText(QString());
    uel->UserLUS->SetValue({QStringLiteral("11")});
    uel->SearchBtn->click();
    ASSERT_EQ(dialogs.calls().size(), 1);  // the field's own message

    uel->DateDTP->SetText(QStringLiteral("3/1/2026"));
    uel->UserLUS->SetValue({});
    // Refresh this time, not Search, to show that both commands check the fields before sending.
    uel->RefreshBtn->click();
    ASSERT_EQ(dialogs.calls().size(), 2);
    const platform::MessageBoxRequest& box = dialogs.calls().value(1).messageBox;
    EXPECT_EQ(box.text, "At least one User must be specified");
    EXPECT_EQ(box.title, kTitle);
    EXPECT_TRUE(box.topMost);
    // Given before the emptiness check so that a request still under way is not missed.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WorkflowWindowsTest, AReplyWithOnlyTheTimeEmptiesTheListAndClearSearchDropsTheUsers)
{
    uel->DateDTP->SetText(QStringLiteral("3/1/2026"));
    uel->UserLUS->SetValue({QStringLiteral("11")});
    Run(*uel, [&] { uel->SearchBtn->click(); });
    // Fatal, because an empty list after the next reply proves nothing unless it held rows before.
    ASSERT_EQ(uel->FTV->grid()->rowCount(), 14);

    // No rows, just the seconds. 1234.5 then shows as 1,234.500s, with a thousands separator and
    // three decimals.
    server.replyOnce(TKWMethod::MethodGetUserEvents, FakeReply::ok("1234.5").header("MDTUDF", "Case"));
    Run(*uel, [&] { uel->RefreshBtn->click(); });
    EXPECT_EQ(uel->FTV->grid()->rowCount(), 0);
    EXPECT_EQ(uel->StatusLbl->text(), "0 Results Returned in 1,234.500s");

    uel->ClearSearchBtn->click();
    EXPECT_EQ(uel->DateDTP->Text(), "");
    EXPECT_TRUE(uel->UserLUS->Value().isEmpty());
}

TEST_F(WorkflowWindowsTest, TheCSVNamesTheLastReplysColumnAndHoldsTheShownRowsInOrder)
{
    // The rows arrive newest first and carry the special cases: event 1 has a text, 999 has none
    // and shows empty, 0x01 shows as nothing, and one file name contains quotes. The header's
    // value becomes the caption of the fourth column.
    server.replyOnce(TKWMethod::MethodGetUserEvents,
                     FakeReply::ok(SearchReply({{"5", "3/2/2026 9:00:00 AM", "1", "S-1", "a \"q\".pdf"},
                                                {"7", "3/1/2026 9:00:00 AM", "999", "\x01", "b.pdf"}},
                                               "0.5"))
                         .header("MDTUDF", "Applicant"));
    uel->DateDTP->SetText(QStringLiteral("3/1/2026"));
    uel->UserLUS->SetValue({QStringLiteral("11")});
    uel->show();
    Run(*uel, [&] { uel->SearchBtn->click(); });
    Q_EMIT uel->FTV->header()->sectionClicked(1);  // oldest first
    const QString path = filePath("events.csv");
    dialogs.choosePaths({path});
    // The menu's items are brought up to date on this signal. Emitting it does that without
    // opening a popup, which would need closing again.
    Q_EMIT uel->PUM->aboutToShow();
    ASSERT_TRUE(uel->PUMExport->isVisible());
    uel->PUMExport->trigger();

    const platform::FileDialogRequest& dialog = dialogs.calls().value(0).fileDialog;
    EXPECT_EQ(dialog.title, "User Event Log - Export to CSV");
    EXPECT_EQ(dialog.defaultSuffix, "csv");
    // Each field is quoted and inner quotes are doubled, so a "q".pdf is written as "a ""q"".pdf".
    // Lines are separated by CR LF, with none after the last. Row 7 leads because of the sort,
    // though the reply had it second.
    EXPECT_EQ(readFile(path), "\"ID\",\"Date\",\"Event\",\"Applicant\",\"Document\"\r\n"
                              "\"7\",\"3/1/2026 9:00:00 AM\",\"\",\"\",\"b.pdf\"\r\n"
                              "\"5\",\"3/2/2026 9:00:00 AM\",\"Document Created\",\"S-1\",\"a \"\"q\"\".pdf\"");
    // The file dialog does not take the window off the top for good.
    EXPECT_TRUE(uel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    uel->ClearResultsBtn->click();
    Q_EMIT uel->PUM->aboutToShow();
    EXPECT_FALSE(uel->PUMExport->isVisible());
    EXPECT_FALSE(uel->PUMClearResults->isEnabled());
}

TEST_F(WorkflowWindowsTest, AFailedSearchShowsTheBoxAndKeepsTheRows)
{
    uel->DateDTP->SetText(QStringLiteral("3/1/2026"));
    uel->UserLUS->SetValue({QStringLiteral("12")});
    Run(*uel, [&] { uel->SearchBtn->click(); });
    server.replyOnce(TKWMethod::MethodGetUserEvents, FakeReply::status("HTTP/1.1 500 Server Error"));
    Run(*uel, [&] { uel->SearchBtn->click(); });

    // Exactly one box over both searches, so the first one succeeded silently and the box belongs
    // to the failed one.
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.calls().value(0).messageBox.text.startsWith("500 (")) << dialogs.messageTexts().join("").toStdString();
    EXPECT_EQ(uel->FTV->grid()->rowCount(), 14);
}

// --- Check-out management --------------------------------------------------------------------------

TEST_F(WorkflowWindowsTest, ACheckOutSearchWithEmptyFieldsSendsNoHeaderAndTheFieldsGoInOrder)
{
    const FakeRequest all = Run(*co, [&] { co->SearchBtn->click(); });
    EXPECT_EQ(all.method, int(TKWMethod::MethodGetCheckedOutRecords));
    EXPECT_TRUE(all.callerHeaderLines().isEmpty());
    EXPECT_EQ(Tags(*co), (QList<qint64>{3101, 3102, 3103, 3104}));
    EXPECT_EQ(co->StatusLbl->text(), "4 Results Returned in 0.042s");
    const QModelIndex row = co->FTV->grid()->find(3101);
    // These are the raw cells: the type is stored as its number, 0x01 and its name, while the
    // shown text below is the name after some spaces. Cell 6 is filled in from the grid itself, so
    // the comparison covers the other seven.
    EXPECT_EQ(co->FTV->grid()->row(row).cells,
              (QStringList{"0", "7\x01Transcript", "3101", "Fall transcript", "fall.pdf", "Ann Lee",
                           co->FTV->grid()->cell(row, 6), "\x01"}));
    EXPECT_EQ(co->FTV->grid()->data(row.siblingAtColumn(1)).toString(), "       Transcript");
    // The check mark and the file types' icons.
    EXPECT_GE(co->FTV->images().size(), 2);

    // Refresh takes the fields as they are now.
    co->CIDTDTP->SetText(QStringLiteral("3/1/2026"));
    co->CIDTDTP->SetText2(QStringLiteral("3/9/2026"));
    co->COByLUS->SetValue({QStringLiteral("12")});
    co->CODTDTP->SetText(QStringLiteral("2/1/2026"));
    const FakeRequest filtered = Run(*co, [&] { co->RefreshBtn->click(); });
    // The fields were filled in another order than the headers appear in, so the order comes from
    // the window. With both dates given, the range runs from the start of the first to the end of
    // the second.
    EXPECT_EQ(filtered.callerHeaderLines(),
              (QStringList{"CODT: '2/1/2026 00:00:00' And '2/1/2026 23:59:59'", "COBy: 12",
                           "CIDT: '3/1/2026 00:00:00' And '3/9/2026 23:59:59'"}));
    EXPECT_EQ(Tags(*co), (QList<qint64>{3103, 3104}));
    EXPECT_EQ(co->FTV->grid()->data(co->FTV->grid()->find(3104).siblingAtColumn(1)).toString(), "       Form");
}

TEST_F(WorkflowWindowsTest, AnInvalidDateRangeSendsNothing)
{
    // A valid date is sent between single quotes, so text with a quote of its own would end the
    // value early. The window has to stop it before sending.
    co->CIDTDTP->SetText(QStringLiteral("3/1/2026' Or 1=1"));
    co->SearchBtn->click();
    EXPECT_EQ(dialogs.calls().size(), 1);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WorkflowWindowsTest, DiscardingCheckedRowsAsksOnceAndRemovesOnlyTheRowsTheReplyNames)
{
    Run(*co, [&] { co->SearchBtn->click(); });
    TreeGridModel& grid = *co->FTV->grid();
    // Checked in the opposite order to the list; the request below still names 3101 first, so the
    // ids follow the rows.
    grid.setChecked(grid.find(3104), true);
    grid.setChecked(grid.find(3101), true);
    Q_EMIT co->PUM->aboutToShow();
    EXPECT_TRUE(co->PUMCheckInDiscard->isVisible());
    EXPECT_EQ(co->PUMCheckInDiscard->text(), "&Check-In (Discard) 2 Selected Documents");

    // The reply names one of the two ids sent. Row 3104 therefore stays in the list, and stays
    // checked, which is the one row counted at the end.
    server.replyOnce(TKWMethod::MethodCheckInAdminDiscard, FakeReply::ok("3101"));
    dialogs.answer(platform::Answer::Yes);
    const FakeRequest discard = Run(*co, [&] { co->PUMCheckInDiscard->trigger(); });

    const platform::MessageBoxRequest& question = dialogs.calls().value(0).messageBox;
    EXPECT_EQ(question.title, kTitle + " - Check-In (Admin Discard)");
    EXPECT_EQ(question.text, "Are you sure you want to discard the check-outs of the 2 selected documents?");
    EXPECT_EQ(discard.method, int(TKWMethod::MethodCheckInAdminDiscard));
    EXPECT_EQ(discard.callerHeaderLines(), QStringList{"ID: 3101,3104"});
    EXPECT_EQ(Tags(*co), (QList<qint64>{3102, 3103, 3104}));
    EXPECT_EQ(grid.checkCounts().rows, 1);
}

TEST_F(WorkflowWindowsTest, DiscardingTheSelectedRowNamesItsFileAndNoKeepsIt)
{
    Run(*co, [&] { co->SearchBtn->click(); });
    const QModelIndex row = co->FTV->grid()->find(3102);
    // No row is checked here, so the command falls back on the selected row and can name its file.
    co->FTV->setCurrentIndex(row);
    co->FTV->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Q_EMIT co->PUM->aboutToShow();
    EXPECT_EQ(co->PUMCheckInDiscard->text(), "&Check-In (Discard) Document 'budget.docx'");

    dialogs.answer(platform::Answer::No);
    // Not through Run, which would wait for a request that the answer No prevents.
    co->PUMCheckInDiscard->trigger();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Are you sure you want to discard the check-out of the document 'budget.docx'?"});
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCheckInAdminDiscard).size(), 0);

    dialogs.answer(platform::Answer::Yes);
    const FakeRequest discard = Run(*co, [&] { co->PUMCheckInDiscard->trigger(); });
    EXPECT_EQ(discard.callerHeaderLines(), QStringList{"ID: 3102"});
    EXPECT_EQ(Tags(*co), (QList<qint64>{3101, 3103, 3104}));
    // The sample server gave it back: a new search no longer finds it.
    Run(*co, [&] { co->SearchBtn->click(); });
    EXPECT_EQ(Tags(*co), (QList<qint64>{3101, 3103, 3104}));
}

TEST_F(WorkflowWindowsTest, DiscardingOneCheckedRowAsksInTheSingular)
{
    Run(*co, [&] { co->SearchBtn->click(); });
    co->FTV->grid()->setChecked(co->FTV->grid()->find(3103), true);
    dialogs.answer(platform::Answer::No);
    // One checked row is still asked about by count, not by file name as a selected row is. The
    // action is triggered without the menu's signal, so the question does not depend on the menu
    // having been prepared.
    co->PUMCheckInDiscard->trigger();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Are you sure you want to discard the check-out of the 1 selected document?"});
}

// --- Both windows ---------------------------------------------------------------------------------

TEST_F(WorkflowWindowsTest, EscapeInTheListOrOnAButtonClosesTheWindow)
{
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (TServerSearchFrm* window : {static_cast<TServerSearchFrm*>(co.get()), static_cast<TServerSearchFrm*>(uel.get())}) {
        SCOPED_TRACE(window->objectName().toStdString());
        for (QWidget* target : {static_cast<QWidget*>(window->FTV), static_cast<QWidget*>(window->SearchBtn)}) {
            // Shown anew for each target, since the Escape of the previous pass closed it.
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            QTest::keyClick(target, Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kWait));
        }
    }
}

// The window stays on top, yet a modal window opened after it, here one of the main window's, comes
// above it: while that is up the window leaves the top, still shown and still asking for the top,
// and it is back on top once the modal window closes. Its own question box is owned by it, so the
// box is above it either way.
TEST_F(WorkflowWindowsTest, TheWindowLeavesTheTopWhileAModalWindowOpenedAfterItIsUp)
{
    co->show();
    // The native window must exist first: windowHandle() may be null until the widget has been
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(co.get()));
    // Reads the flags of the native window, which change while a modal window is up. The widget's
    // own windowFlags(), checked further down, keep the wish to be on top throughout.
    const auto onTop = [&] { return co->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
    EXPECT_TRUE(onTop());

    // Its parent is the main window, so it has no ownership tie to the check-out window that would
    // keep it above.
    QDialog dialog(main.get());
    dialog.setModal(true);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onTop(); }, kWait));
    EXPECT_TRUE(co->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(co->isVisible());
    dialog.hide();
    EXPECT_TRUE(QTest::qWaitFor(onTop, kWait));

    Run(*co, [&] { co->SearchBtn->click(); });
    co->FTV->grid()->setChecked(co->FTV->grid()->find(3101), true);
    dialogs.answer(platform::Answer::No);
    co->PUMCheckInDiscard->trigger();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().value(0).messageBox.parent, co.get());
}

TEST_F(WorkflowWindowsTest, TheTypeColumnSortsByNameAscendingFirstAndTheHintNamesTheShownCellsWithValues)
{
    Run(*co, [&] { co->SearchBtn->click(); });
    Q_EMIT co->FTV->header()->sectionClicked(1);
    EXPECT_EQ(Tags(*co), (QList<qint64>{3104, 3102, 3103, 3101}));
    Q_EMIT co->FTV->header()->sectionClicked(1);
    // Not a plain reversal of the first order: 3102 stands before 3103 in both directions, while
    // Form (3104) and Transcript (3101) change ends.
    EXPECT_EQ(Tags(*co), (QList<qint64>{3101, 3102, 3103, 3104}));

    const QString hint = co->RowHint(co->FTV->grid()->find(3103));
    // Compared up to the label of the check-out time, so the time itself is not fixed here. The
    // check-in line must be absent altogether, not shown with an empty value.
    EXPECT_TRUE(hint.startsWith("Record #3103 (Memo)\nTitle:  Room plan\nFilename:  rooms.xlsx\nChecked Out by:  Ben Okafor\n"
                                "Checked Out On:  "))
        << hint.toStdString();
    EXPECT_FALSE(hint.contains("Checked In On"));
}

}  // namespace
