/*
 * Drives the window that inserts a whole folder of files, and the remote and local folder pickers,
 * and checks the requests sent, the messages told and the state of the controls. The insert tests
 * share a fixture that stocks a fake server with replies and points the window at a folder of
 * files. BeforeCheckIn is handed each check-in form ahead of its show and schedules the click that
 * will end it. The forms run modally, so the hook and any special reply have to be in place before
 * InsertBtnClick, after which the tests read the server's log. The remote picker has a connection
 * of its own, while the local one needs no server.
 */
#include "CheckInContext.h"
#include "CheckInFrm.h"
#include "DirFrm.h"
#include "InsertDirectoryFrm.h"
#include "PendingInsert.h"
#include "RemoteDirFrm.h"
#include "ResultsTree.h"
#include "ResultsTreeBehaviour.h"

#include "Activation.h"
#include "CaseName.h"
#include "CheckInTestContext.h"
#include "CommaText.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "RequestsSettled.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SampleCheckInData.h"
#include "ClientTest.h"
#include "StavlinTest.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// Each test starts with a window set on three files, which is why the closing messages count out
// of 3. The window, the pending insert and the context work on the same caller, so a reply handler
// set on caller sees the replies to copies and uploads alike.
class InsertDirectoryTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        CurrentProfile.CreateRecord = true;
        CurrentProfile.CreateDocument = true;
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        // Records and documents go to the same fake server, so one log shows creates and uploads
        // side by side.
        caller.Server.DocPort = server.port();
        context.tp = &caller;
        AddSampleCheckInReplies(server);
        server.reply(52, FakeReply::ok(SimpleEntryForm()));
        // Each file holds its own name as its content. It must hold something, because an empty
        // file is refused before its form opens.
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
            writeFile(QStringLiteral("docs/") + name, name);
        window.Context = &context;
        window.Insert = &insert;
        window.SetFolder(filePath("docs"));
        // The folder is listed in the background, and the button comes on only once there are
        // files to insert. Without this wait a test could click before the window knows its files.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.InsertBtn->isEnabled(); }, 20000));
    }

    void TearDown() override
    {
        ClientTest::TearDown();
    }

    // The user picks type 5 in the first form and presses OK; later forms submit themselves, or
    // show the kept form's entry form again for the user's OK.
    void FillFirstForm(TCheckInFrm& form)
    {
        // Counted ahead of the early return, so forms that submit themselves are included: the
        // number tells how many files got as far as a form.
        ++formsShown;
        if (form.AutoSubmit)
            return;
        // Only the code further down sets "5", so a form that arrives with it has been here before
        // and was kept for the next file. Its entry form must not be requested again.
        if (form.DTID == "5") {
            // The click has to be scheduled, as the form is not on the screen yet when the hook
            // runs. The condition is met later, inside the form's modal loop.
            WhenReady([&form] { return form.isVisible(); }, [this, &form] {
                keptFormShowedEntryForm.append(form.PC->isVisible());
                form.OKBtn->click();
            });
            return;
        }
        // Stands in for the user's choice without going through the combo box: the type is set,
        // its entry form requested and the three type controls hidden by hand.
        form.DTID = "5";
        form.DTName = "Invoice";
        form.RequestEntryForm("5", "Invoice", nullptr, nullptr);
        form.DTLbl->hide();
        form.DTCB->hide();
        form.DTBtn->hide();
        // OK comes on once the entry form has arrived, so this waits for the reply to request 52
        // as well as for the show.
        WhenReady([&form] { return form.isVisible() && form.OKBtn->isEnabled(); }, [&form] { form.OKBtn->click(); });
    }

    FakeServer server;
    TSVTP caller;
    FakeCheckInContext context;
    // Built on context, so it has to be declared after it. Members are destroyed in reverse order,
    // which takes down the window first, then this object, then the context and the caller they
    // point to.
    TPendingInsert insert{context};
    TInsertDirectoryFrm window;
    int formsShown = 0;
    // Gets one entry for each click on a kept form, true when the entry form's pages were visible
    // at that moment. It stays empty when each file gets a fresh form.
    QList<bool> keptFormShowedEntryForm;

private:
};

TEST_F(InsertDirectoryTest, ThreeFilesWithOneEntryFormAreEachCreatedWithTheirOwnTitle)
{
    window.DocumentFilenamesAsTitleChk->setChecked(true);
    window.SameDocumentTypeChk->setChecked(true);
    // One set of metadata presupposes one type, so this box is looked at after the type box is
    // checked. Checking it while disabled would build a state no user can reach.
    EXPECT_TRUE(window.SameMetadataChk->isEnabled());
    window.SameMetadataChk->setChecked(true);
    window.BeforeCheckIn = [this](TCheckInFrm& form) { FillFirstForm(form); };

    window.InsertBtnClick();

    EXPECT_EQ(formsShown, 3);
    // Three forms but a single request: the entry form fetched for the first file serves the other
    // two.
    EXPECT_EQ(server.requestsFor(52).size(), 1);
    const QList<FakeRequest> creates = server.requestsFor(53);
    ASSERT_EQ(creates.size(), 3);
    // Item 4 of the create's list is the title. Although the metadata is shared, each file keeps
    // its own: "a.pdf" gives "a" and "c.pdf" gives "c".
    EXPECT_EQ(creates[0].postParams().value(4), "a");
    EXPECT_EQ(creates[2].postParams().value(4), "c");
    EXPECT_EQ(server.requestsFor(1).size(), 3);
    EXPECT_EQ(dialogs.messageTexts().value(0), "3 / 3 Documents successfully inserted.");
    EXPECT_TRUE(QFile::exists(filePath("docs/a.pdf")));  // the insert never deletes its files
}

TEST_F(InsertDirectoryTest, CancellingTheFirstFormWithOneTypeEndsTheInsertAtNothing)
{
    window.SameDocumentTypeChk->setChecked(true);
    window.BeforeCheckIn = [this](TCheckInFrm& form) {
        ++formsShown;
        WhenReady([&form] { return form.isVisible(); }, [&form] { form.CancelBtn->click(); });
    };

    window.InsertBtnClick();

    // The cancelled form was to supply the type for all files, so the second and third file get no
    // form at all. The closing message still counts out of the three files chosen.
    EXPECT_EQ(formsShown, 1);
    EXPECT_TRUE(server.requestsFor(53).isEmpty());
    EXPECT_EQ(dialogs.messageTexts().value(0), "0 / 3 Documents successfully inserted.");
}

// The parameter is the state of the box for one common type: true runs the failure with a form
// kept from file to file, false with a fresh form for each.
class InsertDirectoryFailedUploadTest : public InsertDirectoryTest, public ::testing::WithParamInterface<bool> {};

// With one type for all files the kept form comes back for the next file, its entry form showing.
TEST_P(InsertDirectoryFailedUploadTest, AFileWhoseUploadFailedIsNotCountedAndTheInsertGoesOn)
{
    window.SameDocumentTypeChk->setChecked(GetParam());
    // Only the first upload gets the error. The uploads of the second and third file fall back to
    // the sample reply and succeed.
    server.replyOnce(1, FakeReply::status("HTTP/1.1 500 Disk Full"));
    window.BeforeCheckIn = [&](TCheckInFrm& form) {
        // Schedules the click on OK. The second wait below looks for the button text that appears
        // after the failed upload, so Cancel cannot come ahead of OK.
        FillFirstForm(form);
        // The first file's upload fails, and the user gives up on that file.
        if (formsShown == 1)
            WhenReady([&form] { return form.OKBtn->text() == "Upload Doc"; }, [&form] { form.CancelBtn->click(); });
    };

    window.InsertBtnClick();

    EXPECT_EQ(formsShown, 3);
    // The record is created before its document is uploaded, so the failed file has sent its
    // create too: three creates, two files counted.
    EXPECT_EQ(server.requestsFor(53).size(), 3);
    EXPECT_EQ(dialogs.messageTexts().last(), "2 / 3 Documents successfully inserted.");
    // With a common type the first form is fresh and files two and three come back on the kept
    // one, which makes two entries. With a type for each file no form is kept and the list is
    // empty.
    const QList<bool> expected = GetParam() ? QList<bool>{true, true} : QList<bool>{};
    EXPECT_EQ(keptFormShowedEntryForm, expected);
}

// The generator replaces the default suffixes 0 and 1. GoogleTest accepts only letters, digits and
// underscores in such names.
INSTANTIATE_TEST_SUITE_P(SameType, InsertDirectoryFailedUploadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OneTypeForAll" : "TypePerFile");
                         });

TEST_F(InsertDirectoryTest, InheritingMetadataCopiesTheFocusedRecordForEachFile)
{
    context.rows.insert(100, *ReadResultsRow(WriteCommaText({"100", "Invoice", "Original", ""})));
    context.focused = 100;
    window.OfferInheritFrom("100");
    window.InheritMetadataChk->setChecked(true);
    // The copy request carries no type, so a common type for all files has nothing to act on and
    // its box is switched off.
    EXPECT_FALSE(window.SameDocumentTypeChk->isEnabled());
    server.respond(84, [](const FakeRequest& request) {
        // Item 1 of the request is the new title. "a", "b" and "c" have one character each, so
        // each copy gets ID 201; a title that kept its extension, such as "a.pdf", would give 205
        // and show in the upload's header.
        const QString id = QString::number(200 + request.postParams().value(1).size());
        return FakeReply::ok(WriteCommaText({"0", id, ""}));
    });
    // The main window's reply handler, reduced to the two branches.
    caller.OnComplete = [this](const QString& text, const QStringList& headers, int id) {
        const QStringList items = ReadCommaText(text);
        const TMainReply reply{text, items, headers, id};
        // Copy and upload replies arrive through the same component, so its current method tells
        // them apart. The copy's reply leads on to the upload, and the upload's reply settles the
        // file.
        if (caller.Server.Method == TKWMethod::MethodCopyRecord)
            insert.CopyReply(reply);
        else
            insert.UploadReply(reply);
    };
    // The failed first upload brings no reply to complete it. Without this handler the insert
    // would go on waiting for that file and never reach the second.
    caller.OnFailure = [this](const QString&, int, int) { insert.Forget(); };
    server.replyOnce(1, FakeReply::status("HTTP/1.1 500 Disk Full"));
    window.DocumentFilenamesAsTitleChk->setChecked(true);

    window.InsertBtnClick();

    const QList<FakeRequest> copies = server.requestsFor(84);
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(copies[0].postParams(), (QStringList{"100", "a", "0"}));
    ASSERT_EQ(server.requestsFor(1).size(), 3);
    // Index 1 is the second file's upload. It has to go to the record named in the copy's reply,
    // not to record 100, which was only the source.
    EXPECT_EQ(server.requestsFor(1)[1].header(u"ID"), QString("201"));
    EXPECT_EQ(dialogs.messageTexts().last(), "2 / 3 Documents successfully inserted.");
}

TEST_F(InsertDirectoryTest, ACopySupersededByAnotherRequestEndsTheWaitAsAFailure)
{
    context.rows.insert(100, *ReadResultsRow(WriteCommaText({"100", "Invoice", "Original", ""})));
    const FakeGate copied;
    // Holding the reply back makes sure that the other command comes while the copy is still under
    // way, whatever the timing of the machine.
    server.reply(84, FakeReply::ok(WriteCommaText({"0", "201", ""})).heldUntil(copied));
    insert.CopyRecord("100", "Original", "a", "0", filePath("docs/a.pdf"), false, false);
    // Another command takes the session's component before the copy's reply is back.
    WhenReady([this] { return !server.requestsFor(84).isEmpty(); }, [this, copied] {
        // Runs inside the wait below. The gate is opened after the new request has gone out, so
        // the copy's reply cannot win the race.
        caller.Server.Method = TKWMethod::MethodGetClientDetails;
        caller.GetData();
        copied.open();
    });

    // No reply to the copy will ever be handed over, so the wait has to notice by itself that its
    // request was replaced; otherwise the test would hang here.
    EXPECT_FALSE(insert.WaitUntilSettled());
    EXPECT_EQ(insert.Outcome(), TPendingInsert::TOutcome::Failed);
    EXPECT_TRUE(insert.PendingInsertFile.isEmpty());
    EXPECT_TRUE(server.requestsFor(1).isEmpty());
}

TEST_F(InsertDirectoryTest, TheCopysAncestorRowShowsUnderlinedWithItsOtherItemsKept)
{
    // Character 1 separates the items inside a type cell. Text items stand in double quotes, with
    // a quote inside the text doubled.
    const QChar sep(1);
    struct Case {
        const char* name;
        QString cell;       // the shown row's type cell before the reply
        QString ancestor;   // the reply's header
        QStringList items;  // the row's type items after it; empty when unchanged
        bool bold;
    };
    // The last item holds four flags: the first is bold, the third the underline that the reply
    // sets. "1001" becomes "1011"; a short "1" is filled up to "1000" and becomes "1010"; a cell
    // without flags gets empty items in between and "0010".
    const QList<Case> cases{
        {"type and name only", QStringLiteral("1") + sep + "\"Memo\"", "100", {"1", "Memo", "", "", "", "0010"}, false},
        {"all items, bold kept", QStringLiteral("1") + sep + "\"Memo \"\"A\"\"\"" + sep + "\"ann\"" + sep + "1" + sep + "0" + sep + "1001",
         " 100", {"1", "Memo \"A\"", "ann", "1", "0", "1011"}, true},
        {"short flags padded", QStringLiteral("1") + sep + "\"Memo\"" + sep + "\"\"" + sep + "0" + sep + "0" + sep + "1",
         "100", {"1", "Memo", "", "0", "0", "1010"}, true},
        {"no shown row", QStringLiteral("1") + sep + "\"Memo\"", "999", {}, false},
        {"not a record ID", QStringLiteral("1") + sep + "\"Memo\"", "x", {}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        context.rows.clear();
        context.rows.insert(100, *ReadResultsRow(WriteCommaText({"100", test.cell, "Original", ""})));
        const QString text = WriteCommaText({"0", "201", ""});
        const QStringList items = ReadCommaText(text);
        // The ancestor " 100" yields "Ancestor: 100", with a space after the colon, and must find
        // the same row as "Ancestor:100".
        const QStringList headers{QStringLiteral("Ancestor:") + test.ancestor};

        // Handed in directly, with no copy asked for and no file pending, so that only the change
        // to the ancestor's row is under test.
        insert.CopyReply(TMainReply{text, items, headers, 0});

        // A reply that names a row not shown, such as 999, must not add one.
        ASSERT_EQ(context.rows.keys(), QList<qint64>{100});
        const QString cell = context.ResultsCell(100, ResultsColumn::DocumentType);
        if (test.items.isEmpty()) {
            EXPECT_EQ(cell, test.cell);
            continue;
        }
        EXPECT_EQ(SplitTypeCell(cell), test.items);
        TreeGridCellStyle style;
        // The flags sit in the type cell, but their effect is read from the title column, where
        // the style is applied.
        ResultsCellStyle(TreeGridRow{100, context.rows.value(100).Cells}, ResultsColumn::Title, style);
        EXPECT_TRUE(style.underline);
        EXPECT_EQ(style.bold, test.bold);
    }
}

TEST_F(InsertDirectoryTest, AFileThatCannotGoIsToldBeforeItsFormAndTheInsertGoesOn)
{
    // Opening with Truncate cuts the file to zero bytes, and the temporary object closes it at the
    // end of the statement.
    QFile(filePath("docs/b.pdf")).open(QIODevice::WriteOnly | QIODevice::Truncate);
    window.BeforeCheckIn = [this](TCheckInFrm& form) { FillFirstForm(form); };

    window.InsertBtnClick();

    // The refusal comes ahead of the form and of the create, so b.pdf leaves no record without a
    // document behind.
    EXPECT_EQ(formsShown, 2);
    EXPECT_EQ(server.requestsFor(53).size(), 2);
    EXPECT_EQ(server.requestsFor(1).size(), 2);
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"The specified file '" + filePath("docs/b.pdf") + "' is empty.  Please verify the file.",
                           "2 / 3 Documents successfully inserted."}));
}

// The cast is unchecked and relies on the tree showing a QFileSystemModel directly; a proxy model
// in between would make it invalid.
QString CurrentFolder(const TInsertDirectoryFrm& window)
{
    return static_cast<QFileSystemModel*>(window.DirTree->model())->filePath(window.DirTree->currentIndex());
}

TEST_F(InsertDirectoryTest, TheNextWindowOpensAtTheFolderOfTheLastInsertWhileItIsThere)
{
    window.SameDocumentTypeChk->setChecked(true);
    window.BeforeCheckIn = [](TCheckInFrm& form) {
        WhenReady([&form] { return form.isVisible(); }, [&form] { form.CancelBtn->click(); });
    };
    // The insert ends at its first, cancelled form, and its folder is remembered all the same.
    window.InsertBtnClick();

    EXPECT_EQ(CurrentFolder(TInsertDirectoryFrm()), filePath("docs"));
    ASSERT_TRUE(QDir(filePath("docs")).removeRecursively());
    // The remembered folder has been removed by now, so the next window falls back to the home
    // folder.
    EXPECT_EQ(CurrentFolder(TInsertDirectoryFrm()), QDir::homePath());
}

// The window's folder and the selection it starts with.
class InsertDirectoryOpeningTest : public ClientTest {
protected:
    QString Home() const { return QDir::homePath(); }

    // The selection model promises no order for its rows, hence the sort before the names are
    // compared.
    static QStringList SelectedNames(const TInsertDirectoryFrm& window)
    {
        QStringList names;
        for (const QModelIndex& row : window.FileList->selectionModel()->selectedRows())
            names.append(row.data().toString());
        names.sort();
        return names;
    }
};

TEST_F(InsertDirectoryOpeningTest, OpensAtTheHomeWithOnlyItsFilesSelectedAndKeepsThemWhenTheTreeTakesTheFocus)
{
    for (const char* name : {"a.pdf", "b.txt"}) {
        QFile file(QDir(Home()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder beside the files: were it selected too, the wait below would see three names
    // instead of two.
    ASSERT_TRUE(QDir(Home()).mkpath("Scans"));
    TInsertDirectoryFrm window;

    window.show();
    ASSERT_TRUE(ActivateNow(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SelectedNames(window).size() == 2; }, 20000));
    window.DirTree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.DirTree->hasFocus(); }, 20000));

    EXPECT_EQ(CurrentFolder(window), Home());
    EXPECT_EQ(SelectedNames(window), (QStringList{"a.pdf", "b.txt"}));
}

// The home folder lies below two hundred others in its parent, whose listings arrive after the
// window opened: the tree still ends with the folder in sight.
TEST_F(InsertDirectoryOpeningTest, TheTreeScrollsToTheStartFolderOnceTheFoldersAboveItHaveArrived)
{
    QDir parent(Home());
    ASSERT_TRUE(parent.cdUp());
    // Each number is padded with zeros to three digits, so 7 gives "a007".
    for (int number = 0; number < 200; ++number)
        ASSERT_TRUE(parent.mkpath(QStringLiteral("a%1").arg(number, 3, 10, QLatin1Char('0'))));
    TInsertDirectoryFrm window;
    window.show();

    QTreeView& tree = *window.DirTree;
    const QModelIndex home = tree.currentIndex();
    // More than 200 rows means that the folders made above and the home folder itself have been
    // listed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.model()->rowCount(home.parent()) > 200; }, 20000));
    // The current index is read afresh at each call, as rows arriving above it move the folder
    // down. A row that is not laid out has an invalid rectangle and counts as out of sight.
    const auto inSight = [&] {
        const QRect row = tree.visualRect(tree.currentIndex());
        return row.isValid() && tree.viewport()->rect().contains(row);
    };
    ASSERT_TRUE(QTest::qWaitFor(inSight, 20000)) << "the home folder's row stays out of sight";
    EXPECT_EQ(CurrentFolder(window), Home());
}

class FolderPickerTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        AddSampleCheckInReplies(server);
        // Has to be set before the picker is shown, because the show itself asks the server for
        // the drives.
        picker.TP->Server.Server = QStringLiteral("127.0.0.1");
        picker.TP->Server.Port = server.port();
    }

    // Looks only among rows already loaded and gives an invalid index when the caption is not
    // there. An invalid parent means the top level, so a missing "C:" in a nested call makes the
    // search run over the drives instead.
    QModelIndex Row(const QString& caption, const QModelIndex& parent = {})
    {
        TreeGridModel& grid = *picker.TV->grid();
        for (int i = 0; i < grid.rowCount(parent); ++i) {
            if (grid.cell(grid.index(i, 0, parent), 0) == caption)
                return grid.index(i, 0, parent);
        }
        return {};
    }

    FakeServer server;
    TRemoteDirFrm picker;
};

TEST_F(FolderPickerTest, DrivesOpenLazilyAndNewFoldersShowUnderTheirRow)
{
    picker.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("C:").isValid(); }, 20000));
    TreeGridModel& grid = *picker.TV->grid();
    EXPECT_FALSE(picker.OKBtn->isEnabled());
    // The placeholder stands for folders not fetched yet and lets the row be opened. Expanding
    // asks for that one level and replaces it, so "Data" below has a placeholder of its own.
    EXPECT_TRUE(grid.hasPlaceholder(Row("C:")));
    EXPECT_EQ(grid.rowCount(Row("D:")), 0);  // a drive without folders has nothing to open

    picker.TV->expand(Row("C:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Data", Row("C:")).isValid(); }, 20000));
    EXPECT_EQ(server.requestsFor(149).value(0).postParams(), QStringList{"C:"});
    EXPECT_FALSE(grid.hasPlaceholder(Row("C:")));
    EXPECT_TRUE(grid.hasPlaceholder(Row("Data", Row("C:"))));

    picker.TV->setCurrentIndex(Row("Data", Row("C:")));
    EXPECT_EQ(picker.PathTxt->text(), "C:\\Data");
    EXPECT_TRUE(picker.OKBtn->isEnabled());

    picker.CreateFolder(Row("C:"), "New");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("New", Row("C:")).isValid(); }, 20000));
    EXPECT_EQ(server.requestsFor(150).value(0).postParams(), QStringList{"C:\\New"});

    // Under a row never opened, the new folder shows once the row is opened.
    picker.CreateFolder(Row("Data", Row("C:")), "2026");
    ASSERT_TRUE(server.waitForRequests(server.requests().size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.StatusLbl->text() == "Idle"; }, 20000));
    // The placeholder has to survive: with "2026" as its only child, the row would look fully
    // loaded and its other folders would never be fetched.
    EXPECT_TRUE(grid.hasPlaceholder(Row("Data", Row("C:"))));
}

// The result is more than a return value: with mrCancel a pending request is aborted, with
// mrIgnore the picker is only hidden and the request goes on.
struct CancelRole {
    const char* name;
    int cancelResult;
    bool byButton;  // else the window is closed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CancelRole.
void PrintTo(const CancelRole& role, std::ostream* out)
{
    *out << CaseName(role.name);
}

class FolderPickerCancelTest : public FolderPickerTest, public ::testing::WithParamInterface<CancelRole> {};

TEST_P(FolderPickerCancelTest, CancelAbortsTheRequestUnlessTheCallerOnlyHidesThePicker)
{
    const QString drives = WriteCommaText({WriteCommaText({"C:", "3", "0"})});
    const FakeGate listed;
    // Keeps the list of drives outstanding until exec has returned, so that the picker is left in
    // the middle of its request.
    server.reply(148, FakeReply::ok(drives).heldUntil(listed));
    picker.CancelResult = GetParam().cancelResult;
    WhenReady([&] { return picker.isVisible() && !server.requestsFor(148).isEmpty(); }, [&] {
        if (GetParam().byButton)
            picker.CancelBtn->click();
        else
            picker.close();
    });

    EXPECT_EQ(picker.exec(), GetParam().cancelResult);

    EXPECT_FALSE(picker.isVisible());
    listed.open();
    if (GetParam().cancelResult == mrIgnore) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Row("C:").isValid(); }, 20000)) << "a hidden picker's request goes on";
    } else {
        // A row that must not appear cannot be waited for. Looking before the requests have
        // settled would pass even if the drives were still on their way.
        ASSERT_TRUE(RequestsSettled());
        EXPECT_FALSE(Row("C:").isValid()) << "a cancelled picker's request is aborted";
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, FolderPickerCancelTest,
                         ::testing::Values(CancelRole{"cancel button", mrCancel, true},
                                           CancelRole{"cancel close", mrCancel, false},
                                           CancelRole{"ignore button", mrIgnore, true},
                                           CancelRole{"ignore close", mrIgnore, false}),
                         PrintedCaseName());

TEST(LocalFolderPicker, RefusesTheRootAndTakesAFolderBelowIt)
{
    TDirFrm picker;
    EXPECT_FALSE(picker.OKBtn->isEnabled());
    auto* tree = picker.Tree;
    const QModelIndex root = tree->model()->index(0, 0);
    tree->setCurrentIndex(root);
    // The root is a valid selection in the tree, yet OK stays off for it; only a folder below it
    // is accepted.
    EXPECT_FALSE(picker.OKBtn->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(root) > 0; }, 20000));
    tree->setCurrentIndex(tree->model()->index(0, 0, root));
    EXPECT_TRUE(picker.OKBtn->isEnabled());
    EXPECT_TRUE(picker.SelectedPath().startsWith('/'));
}

}  // namespace
