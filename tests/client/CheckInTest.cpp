/*
 * Runs check-ins from the user's first action to the file's fate on disk, against a fake server.
 * They go through the modal form, the form-less object, the queue that opens forms one at a time,
 * and the two ways a watched file can take. A test stocks its replies, starts the check-in and
 * then compares the logged requests: 53 creates a record, 1 uploads its document, 68 modifies.
 * What the user does is scheduled beforehand and runs inside the form's modal loop, so each such
 * action has to end by closing the form. The later fixtures build on the first one, and the last
 * test sends each kind of unsendable file down the roads that can meet it.
 */
#include "CheckInContext.h"
#include "CheckInTestContext.h"
#include "CheckInFrm.h"
#include "CheckInOpenings.h"
#include "GSCheckIns.h"
#include "Glimsave.h"
#include "PendingInsert.h"
#include "ProcessMessages.h"
#include "SVUCI.h"

#include "Activation.h"
#include "CommaText.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVLUS.h"
#include "SVTKWCaches.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SampleCheckInData.h"
#include "ClientTest.h"
#include "TabOrder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// Forms, openings and form-less check-ins all use the one caller set up here, so its server
// settings decide where their requests go.
class CheckInTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Each form asks for the types as in a fresh session: none fetched by an earlier test.
        CachedDTs = {};
        CurrentProfile.CreateRecord = true;
        CurrentProfile.CreateDocument = true;
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Server.DocPort = server.port();
        caller.Login.DB = QStringLiteral("Main");
        context.tp = &caller;
    }

    void TearDown() override
    {
        // Cleared once more, so that types fetched from this test's server do not reach a test of
        // another fixture.
        CachedDTs = {};
        ClientTest::TearDown();
    }

    // The form is neither shown nor given a type. An empty `file` makes it a check-in without a
    // document. Deletion is switched on, so a test can tell from the missing file that the upload
    // went through.
    std::unique_ptr<TCheckInFrm> NewForm(const QString& file)
    {
        auto form = std::make_unique<TCheckInFrm>(context);
        form->CallerTP = &caller;
        form->FileName = file;
        form->DeleteAfterUpload = true;
        return form;
    }

    // Requests the entry form of type 5 before the show, as a watched folder does, then shows
    // the form and lets `act` fill it once its controls are there.
    int CreateWith(TCheckInFrm& form, std::function<void()> act)
    {
        // The server needs a reply for request 52 before this is called. Without the entry form OK
        // stays off, `act` never runs and the modal loop below does not end.
        form.DTID = QStringLiteral("5");
        form.DTName = QStringLiteral("Invoice");
        form.RequestEntryForm(form.DTID, form.DTName, nullptr, nullptr);
        form.DTLbl->hide();
        form.DTCB->hide();
        form.DTBtn->hide();
        // Keys and focus reach a widget only in the active window.
        WhenReady([&] { return form.isVisible() && form.OKBtn->isEnabled(); }, [&form, act] {
            ASSERT_TRUE(ActivateNow(form));
            act();
        });
        // Blocks until `act` has closed the form, by an OK that goes through or by reject. The
        // captured form is therefore still alive when `act` runs.
        return form.exec();
    }

    FakeServer server;
    TSVTP caller;
    FakeCheckInContext context;

private:
};

TEST_F(CheckInTest, CreateWithAFilePostsTheListUploadsTheDocumentAndAddsTheRow)
{
    server.reply(52, FakeReply::ok(EntryForm(kSimpleForm)));
    server.reply(53, FakeReply::ok(SampleCreateRecordReply("100", "scan", "")));
    server.respond(1, [](const FakeRequest&) { return FakeReply::ok(Line({Line({"100", "scan.pdf", "3/14/2025", kKeep})})); });
    const QString file = writeFile("in/scan.pdf", "%PDF-1.4 sample");
    auto form = NewForm(file);

    const int result = CreateWith(*form, [&] {
        // The blanks around the value are deliberate: the create must carry "A-1" without them.
        form->findChild<TSVTxt*>("Txt12")->SetText(" A-1 ");
        form->OKBtn->click();
    });

    EXPECT_EQ(result, QDialog::Accepted);
    const FakeRequest def = server.requestsFor(52).value(0);
    EXPECT_EQ(def.postParams(), QStringList{"5"});
    EXPECT_EQ(def.header(u"AncestorRecID"), QString("0"));
    const FakeRequest create = server.requestsFor(53).value(0);
    // Announces the upload that comes next. A modify without a file sends "DocFollows: 0" instead.
    EXPECT_EQ(create.callerHeaderLines(), QStringList{"DocFollows: 1"});
    // The title "scan" is taken from scan.pdf. The last three items are fields, each an ID and a
    // value ended by line breaks: -2 is the title, 12 the trimmed text, and 14 an unchecked box
    // sent as "0".
    EXPECT_EQ(create.postParams(),
              (QStringList{"5", "2", "7", "11,4", "scan", "", "3", "0", "", kKeep, "4", "-2" + kCRLF + "scan" + kCRLF,
                           "12" + kCRLF + "A-1" + kCRLF, "14" + kCRLF + "0" + kCRLF}));
    ASSERT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_EQ(server.requestsFor(1)[0].header(u"ID"), QString("100"));
    EXPECT_EQ(server.requestsFor(1)[0].body, QByteArray("%PDF-1.4 sample"));
    // Request 63 sends a text file's contents and needs a contents field in the entry form, which
    // this form does not have.
    EXPECT_TRUE(server.requestsFor(63).isEmpty());
    ASSERT_TRUE(context.rows.contains(100));
    EXPECT_EQ(context.rows[100].Cells[ResultsColumn::Filename], "scan.pdf");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(form->RecordIDs, QStringList{"100"});
}

// The entry form's fields come from the server after the window's own controls: Tab still walks
// them where they stand, between the document type and the closing buttons.
TEST_F(CheckInTest, TabWalksTheEntryFormsFieldsBeforeTheClosingButtons)
{
    server.reply(52, FakeReply::ok(EntryForm(kSimpleForm)));
    auto form = NewForm(writeFile("in/scan.pdf", "x"));
    form->DTID = QStringLiteral("5");
    form->DTName = QStringLiteral("Invoice");
    form->RequestEntryForm(form->DTID, form->DTName, nullptr, nullptr);
    // Starts with a text that differs from the expected empty one, so the test fails if the
    // scheduled part never runs.
    QString stepBack = QStringLiteral("not shown");
    qsizetype field = -1;
    qsizetype ok = -1;
    WhenReady([&] { return form->OKBtn->isEnabled() && form->isVisible(); }, [&] {
        stepBack = TabStepBack(form.get());
        const QList<QWidget*> chain = TabChain(form.get());
        auto* invoiceNo = form->findChild<TSVTxt*>(QStringLiteral("Txt12"));
        // The chain is searched for a widget inside the field, since a compound control can take
        // the focus through a child. If none is found the result is the chain's length, which is
        // greater than OK's index and fails the comparison below.
        field = std::find_if(chain.cbegin(), chain.cend(), [&](QWidget* c) { return invoiceNo->isAncestorOf(c); }) -
                chain.cbegin();
        ok = chain.indexOf(form->OKBtn);
        form->reject();
    });
    form->exec();
    EXPECT_EQ(stepBack, "");
    EXPECT_GE(ok, 0);
    EXPECT_LT(field, ok);
}

TEST_F(CheckInTest, ATextFileWithAContentsFieldGoesUpTwiceAndIsDeletedOnlyAfterTheContents)
{
    QList<QStringList> fields = kSimpleForm;
    fields.append({"-12,", "Contents", "-12"});
    server.reply(52, FakeReply::ok(EntryForm(fields)));
    server.reply(53, FakeReply::ok(SampleCreateRecordReply("100", "notes", "")));
    const QString file = writeFile("in/notes.txt", "plain words");
    std::mutex seen;
    bool existedAtContents = false;
    // Looks at the disk at the very moment the contents arrive. Afterwards the file is gone in
    // either case, and the order of deletion could no longer be told.
    server.onRequest([&](const FakeRequest& request) {
        if (request.method == 63) {
            // The lock guards the flag between the server's handler and the test, which takes it
            // again before reading.
            std::lock_guard lock(seen);
            existedAtContents = QFile::exists(file);
        }
    });
    auto form = NewForm(file);

    EXPECT_EQ(CreateWith(*form, [&] { form->OKBtn->click(); }), QDialog::Accepted);

    ASSERT_EQ(server.requestsFor(1).size(), 1);
    ASSERT_EQ(server.requestsFor(63).size(), 1);
    EXPECT_EQ(server.requestsFor(63)[0].body, QByteArray("plain words"));
    EXPECT_EQ(server.requestsFor(63)[0].header(u"ID"), QString("100"));
    std::lock_guard lock(seen);
    EXPECT_TRUE(existedAtContents);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(CheckInTest, AFailedUploadKeepsTheFileAndOKSendsOnlyTheUploadAgain)
{
    server.reply(52, FakeReply::ok(EntryForm(kSimpleForm)));
    server.reply(53, FakeReply::ok(SampleCreateRecordReply("100", "scan", "")));
    // Only the first upload fails; the repeated one gets the standing reply.
    server.replyOnce(1, FakeReply::status("HTTP/1.1 500 Disk Full"));
    const QString file = writeFile("in/scan.pdf", "bytes");
    auto form = NewForm(file);

    const int result = CreateWith(*form, [&] {
        form->OKBtn->click();
        // Scheduled from inside the first action, after OK was clicked. The new button text is the
        // sign that the failure has been dealt with and the form is ready for another try.
        WhenReady([&] { return form->OKBtn->text() == "Upload Doc"; }, [&] {
            EXPECT_TRUE(QFile::exists(file));
            EXPECT_TRUE(form->UploadRetry);
            form->OKBtn->click();
        });
    });

    EXPECT_EQ(result, QDialog::Accepted);
    // One create against two uploads: the retry keeps the record it already has. A second create
    // would leave two records for one file.
    EXPECT_EQ(server.requestsFor(53).size(), 1);
    ASSERT_EQ(server.requestsFor(1).size(), 2);
    EXPECT_EQ(server.requestsFor(1)[1].header(u"ID"), QString("100"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("500"));
}

TEST_F(CheckInTest, AModifyAppliedToTwoOtherRecordsNamesEachOnceAlsoAfterARetry)
{
    server.reply(70, FakeReply::ok(EntryForm(kSimpleForm)));
    server.replyOnce(68, FakeReply::status("HTTP/1.1 500 Busy"));
    // The reply has one line for each record. The row line of record 100 ends after four items,
    // while that of 101 has a fifth, and this difference decides whether the row goes or stays.
    server.reply(68, FakeReply::ok(WriteCommaText({Line({"0", "100", "", Line({"100", "Invoice", "x", ""})}),
                                                   Line({"0", "101", "", Line({"101", "Invoice", "New", ""}), ""})})));
    context.rows.insert(100, *ReadResultsRow(Line({"100", "Invoice", "Old"})));
    context.rows.insert(101, *ReadResultsRow(Line({"101", "Invoice", "Old"})));
    // Three records are checked, the form's own record 100 among them and not in first place.
    // Record 102 has no row among the results and must be named in the request all the same.
    context.checked = {101, 102, 100};
    context.focused = 100;
    context.applyToSelected = true;
    auto form = NewForm(QString());
    form->RecordID = "100";
    form->RecordTitle = "Old";

    WhenReady([&] { return form->OKBtn->isEnabled(); }, [&] {
        EXPECT_EQ(form->windowTitle(), "Modify Record 'Old' (#100)");
        // The count leaves out the record being modified: 101, 102 and 100 are checked, so two
        // others remain.
        EXPECT_EQ(form->RecsChk->text(), "&Apply to 2 Selected Records");
        EXPECT_TRUE(form->RecsChk->isChecked());
        form->OKBtn->click();
        // Waits for the message as well as the request, so that the first attempt has been
        // reported as failed before OK is pressed again.
        WhenReady([&] { return server.requestsFor(68).size() == 1 && !dialogs.messageTexts().isEmpty(); },
                  [&] { form->OKBtn->click(); });
    });
    EXPECT_EQ(form->exec(), QDialog::Accepted);

    const QList<FakeRequest> modifies = server.requestsFor(68);
    ASSERT_EQ(modifies.size(), 2);
    for (const FakeRequest& modify : modifies) {
        // Record 100 is already among the checked ones and must not be added a second time,
        // neither at the first OK nor at the retry, which builds the list anew.
        EXPECT_EQ(modify.postParams().value(0), "101,102,100");
        EXPECT_EQ(modify.callerHeaderLines(), QStringList{"DocFollows: 0"});
        // Built-in values the form shows are sent; the rest stay as they are.
        EXPECT_EQ(modify.postParams().value(int(TEntryPos::Container)), kKeep);
        EXPECT_EQ(modify.postParams().value(int(TEntryPos::SecurityLevel)), kKeep);
        EXPECT_EQ(modify.postParams().value(int(TEntryPos::Title)), "");
        EXPECT_TRUE(modify.postParams().contains("12" + kCRLF + kCRLF));
    }
    EXPECT_TRUE(server.requestsFor(1).isEmpty());
    EXPECT_FALSE(context.rows.contains(100));  // a line of four items removes the row
    EXPECT_EQ(context.rows[101].Cells[ResultsColumn::Title], "New");
}

TEST_F(CheckInTest, LookupTriggersThatSetEachOtherStopAfterOneRound)
{
    // The items after the fifth form a rule: a value, the field to set and the text to put there.
    // "go" in 30 puts "back" into 31, and "back" in 31 puts "go" into 30, so the two would call
    // each other without end.
    server.reply(52, FakeReply::ok(EntryForm({
                         {"30,", "A", "4", "", "0", "go", "31", "back", ""},
                         {"31,", "B", "4", "", "0", "back", "30", "go", ""},
                         {"32,", "C", "4", "", "0", "late", "20", "1/2/2025", ""},
                         {"20,", "Due", "2", "", "0", "0", "0"},
                     })));
    auto form = NewForm(QString());
    form->DTID = "5";
    form->RequestEntryForm("5", "Invoice", nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->findChild<TSVLUS*>("UDFLUS31") != nullptr; }, 20000));

    auto* a = form->findChild<TSVLUS*>("UDFLUS30");
    a->SetText("go");
    // The change handler is called by hand, in place of a user's choice in the list.
    a->OnValueChange(a);
    EXPECT_EQ(form->findChild<TSVLUS*>("UDFLUS31")->Text(), "back");
    // Field 30 keeps its value after the round. Reaching this line at all shows that the chain has
    // stopped.
    EXPECT_EQ(a->Text(), "go");

    auto* c = form->findChild<TSVLUS*>("UDFLUS32");
    c->SetText("late");
    c->OnValueChange(c);
    // The target here is a date field, so a rule has to work across different kinds of controls.
    EXPECT_EQ(form->findChild<TSVDTP*>("DTP20")->Text(), "1/2/2025");
}

TEST_F(CheckInTest, AnUnknownTypeKeepsItsRowAndAShortLineGetsNoControl)
{
    server.reply(52, FakeReply::ok(EntryForm({{"12,", "A", "0", "", "0", "0"},
                                              {"50,", "Odd", "77"},
                                              {"13,", "Short", "1", "5"},
                                              {"14,", "B", "0", "", "0", "0"}})));
    auto form = NewForm(QString());
    form->DTID = "5";
    form->RequestEntryForm("5", "Invoice", nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->findChild<TSVTxt*>("Txt14") != nullptr; }, 20000));
    // The line of field 13 ends after four items, too few for its control, so nothing is built for
    // it.
    EXPECT_EQ(form->findChild<QWidget*>("Int13"), nullptr);
    // Rows lie 30 apart. Both the unknown type and the short line keep their place, which puts
    // field 14 three rows below field 12: 3 * 30 = 90.
    EXPECT_EQ(form->findChild<TSVTxt*>("Txt14")->y() - form->findChild<TSVTxt*>("Txt12")->y(), 90);
}

TEST_F(CheckInTest, FieldFilteringShowsTheSavedSearchsFieldsOnOneTabUntilTheUserTurnsItOff)
{
    server.reply(70, FakeReply::ok(EntryForm({{"12,General", "A", "0", "x", "0", "0"},
                                              {"13,Other", "B", "0", "y", "0", "0"},
                                              {"14,Other", "C", "0", "z", "0", "0"}})));
    context.filter = {"14"};
    context.rows.insert(100, *ReadResultsRow(Line({"100", "Invoice", "Old", ""})));
    context.checked = {101, 100};
    context.focused = 100;
    context.applyToSelected = true;
    auto form = NewForm(QString());
    form->RecordID = "100";
    // The answer has to be waiting before the box is clicked, as the question is asked and
    // answered within that click.
    dialogs.answer(platform::Answer::Yes);

    WhenReady([&] { return form->OKBtn->isEnabled(); }, [&] {
        auto* a = form->findChild<TSVTxt*>("Txt12");
        auto* c = form->findChild<TSVTxt*>("Txt14");
        EXPECT_TRUE(form->FFChk->isVisible());
        EXPECT_EQ(form->PC->count(), 1);  // every field on the first tab
        EXPECT_FALSE(form->PC->tabText(0).isEmpty());
        EXPECT_TRUE(a->isHidden());
        EXPECT_FALSE(c->isHidden());
        EXPECT_EQ(c->y(), 20);  // hidden fields take no room

        form->FFChk->click();  // asks, as "Apply to Selected Records" goes with it

        EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("'Apply to Selected Records' depends on"));
        EXPECT_FALSE(form->RecsChk->isVisible());
        // Turning the box off clears the filter held by the context, not just the one form's view
        // of it.
        EXPECT_TRUE(context.filter.isEmpty());
        EXPECT_FALSE(a->isHidden());
        // Field 12 takes back the first place at 20, and field 14 moves from there to the third:
        // 20 + 2 * 30 = 80.
        EXPECT_EQ(a->y(), 20);
        EXPECT_EQ(c->y(), 80);  // the place it has in the one-tab layout: third
        form->reject();
    });
    form->exec();
}

TEST_F(CheckInTest, AProvisionalTypeOffersTheTypeChooserAgain)
{
    // The header marks the record's type as provisional. Without it a form opened on an existing
    // record has its type settled.
    server.reply(70, FakeReply::ok(EntryForm({{"12,", "A", "0", "x", "0", "0"}})).header("TempDT", "1"));
    auto form = NewForm(QString());
    form->RecordID = "100";
    WhenReady([&] { return form->OKBtn->isEnabled(); }, [&] {
        EXPECT_TRUE(form->TypeChooserMode);
        EXPECT_TRUE(form->DTCB->isVisible());
        form->reject();
    });
    form->exec();
}

TEST_F(CheckInTest, EachOpeningFillsTheFieldsOfItsRow)
{
    TCheckInOpenings openings(context);
    QStringList opened;
    // Collects the fields as the opening has filled them, ahead of the show, one line for each
    // form. An opening that shows no form adds no line.
    openings.BeforeShow = [&](TCheckInFrm& form) {
        opened.append(QStringList{form.RecordID, form.RecordTitle, form.FileName, form.AncestorRecID,
                                  QString::number(form.TargetNode), QString::number(form.ModifyUDFMode),
                                  QString::number(form.DeleteAfterUpload), QString::number(form.RestrictToDocStatus)}
                          .join('|'));
        // Fires once the form's modal loop runs. With the form as its context object, the timer is
        // dropped if the form is destroyed first.
        QTimer::singleShot(0, &form, [&form] { form.reject(); });
    };
    const QString picked = writeFile("p/picked.pdf", "x");
    // The two answers are used up in order: the insert takes the path, the descendant the empty
    // list.
    dialogs.choosePaths({picked});  // the insert from a file asks for its file
    dialogs.choosePaths({});         // the user cancels the descendant's file: no form

    // The four calls queue up behind each other, so the wait below has to end before the lines can
    // be compared. Only three lines result, because the cancelled file choice ends the second
    // opening and the queue moves on.
    openings.InsertDocumentFromFile(7, QString(), false, true);
    openings.CreateDescendantRecord(0, QString(), "77");
    openings.ModifyRecord("100", "Old", true);
    openings.CreateRecord(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openings.Busy(); }, 20000));

    // RecordID|RecordTitle|FileName|AncestorRecID|TargetNode|ModifyUDFMode|DeleteAfterUpload|RestrictToDocStatus
    EXPECT_EQ(opened, (QStringList{"||" + picked + "||7|0|0|1", "100|Old|||0|1|1|0", "||||7|0|1|0"}));
}

TEST_F(CheckInTest, ALookupSetTextThatMatchesNoRowAfterReloadingSendsNothing)
{
    server.reply(52, FakeReply::ok(EntryForm({{"-2,", "Title", "-2", "T"}, {"30,", "Status", "4", "", "0", "", "", "", ""}})));
    server.reply(300, FakeReply::ok(WriteCommaText({"Open", "Closed"})));
    server.reply(53, FakeReply::ok(SampleCreateRecordReply("100", "T", "")));
    auto form = NewForm(QString());

    CreateWith(*form, [&] {
        auto* status = form->findChild<TSVLUS*>("UDFLUS30");
        // The rows have to be there before a text can be judged against them, so the test loads
        // them and waits. Without rows "Bogus" could not be told from a valid value.
        status->ReloadItems();  // as its first focus does
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Loading(); }, 20000));
        status->SetText("Bogus");
        form->OKBtn->click();
        // The first OK stops at this check: the message is told, the form stays open and no create
        // goes out.
        EXPECT_EQ(dialogs.messageTexts().value(0), "Status:  'Bogus' is not a valid value.");
        // A text that names a row, in any case, goes out as the row has it.
        status->SetText("closed");
        form->OKBtn->click();
    });

    // Two clicks on OK but one create, as only the second text names a row. It is posted as
    // "Closed", the way the row spells it, and not as "closed" was typed.
    ASSERT_EQ(server.requestsFor(53).size(), 1);
    EXPECT_TRUE(server.requestsFor(53)[0].postParams().contains("30" + kCRLF + "Closed" + kCRLF));
}

TEST_F(CheckInTest, TheSampleServersFormGoesThroughOnceAStudentIsChosenFromItsList)
{
    AddSampleCheckInReplies(server);
    context.crc = true;
    // This name labels the lookup in the form, and so it opens the message about the missing value
    // below.
    CurrentProfile.MDTName = "Student";
    // Takes the place of the caller's own status label. It has to stay empty, since progress made
    // in the form belongs in the form's label.
    QLabel callerStatus;
    caller.UI.Parent.StatusLabel = &callerStatus;
    auto form = NewForm(writeFile("in/Minutes.pdf", "%PDF-1.4 minutes"));

    const int result = CreateWith(*form, [&] {
        form->OKBtn->click();
        EXPECT_EQ(dialogs.messageTexts().value(0), "Student:  A value is required for this field.");
        auto* student = form->findChild<TSVLUS*>("LUSMDT");
        student->SetFocus();  // entering the field asks for its rows, and says so in the form
        EXPECT_EQ(form->StatusLbl->text(), "Enumerating MDT Records - Waiting on Reply...");
        EXPECT_TRUE(callerStatus.text().isEmpty());
        // The rows come from the server after the field is entered, so the choice has to wait
        // until the wanted one is in the list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return student->ComboBox->findText("Carl Gauss") >= 0; }, 20000));
        const int row = student->ComboBox->findText("Carl Gauss");
        student->ComboBox->setCurrentIndex(row);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // test has to emit it.
        Q_EMIT student->ComboBox->activated(row);
        form->findChild<TSVTxt*>("Txt12")->SetText("A-17");
        form->OKBtn->click();
    });

    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(server.requestsFor(53).size(), 1);
    const QStringList params = server.requestsFor(53)[0].postParams();
    // Item 8 of the create carries the ID of the chosen row, not the name shown in the combo box.
    EXPECT_EQ(params.value(8), "1002");
    EXPECT_TRUE(params.contains("12" + kCRLF + "A-17" + kCRLF));
    ASSERT_EQ(server.requestsFor(1).size(), 1);
    ASSERT_EQ(form->RecordIDs.size(), 1);
    EXPECT_EQ(context.rows.value(form->RecordIDs.first().toLongLong()).Cells.value(ResultsColumn::Title), "Minutes");
}

TEST_F(CheckInTest, TypingATypesNameAndEnterAsksForItsEntryForm)
{
    AddSampleCheckInReplies(server);
    auto form = NewForm(QString());
    form->DTID = "0";
    WhenReady([&] { return form->isVisible(); }, [&] {
        // Focus reaches a widget only in the active window.
        EXPECT_TRUE(ActivateNow(*form));
        form->DTCB->setFocus();  // entering the combo asks for the types
        const bool listed = QTest::qWaitFor([&] { return form->DTCB->itemText(0) == "Invoice"; }, 20000);
        EXPECT_TRUE(listed) << "entering the combo did not list the types";
        if (listed) {
            // Keys go where the focus is: to the combo, which hands them to its line edit itself.
            QTest::keyClicks(form->DTCB, "transcript");
            // A name that is typed but not confirmed requests nothing; only Enter turns it into a
            // type.
            EXPECT_FALSE(form->OKBtn->isEnabled());
            QTest::keyClick(form->DTCB, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->OKBtn->isEnabled(); }, 20000));
        }
        // Closed on every path: the modal loop below would otherwise never end.
        form->reject();
    });
    form->exec();

    EXPECT_EQ(server.requestsFor(47).value(0).callerHeaderLines(), QStringList{"EF_Exclude: 1"});
    EXPECT_EQ(server.requestsFor(47).value(0).postParams(), QStringList{"0"});
    // The typed "transcript" is matched without regard to case and translated into the type's ID,
    // "6"; DTName then holds the name as the list spells it.
    EXPECT_EQ(server.requestsFor(52).value(0).postParams(), QStringList{"6"});
    EXPECT_EQ(form->DTName, "Transcript");
}

TEST_F(CheckInTest, TheFormsKeysComeFirstAndCharactersTypedWithCtrlReachNoField)
{
    server.reply(52, FakeReply::ok(EntryForm(kSimpleForm)));
    server.reply(53, FakeReply::ok(SampleCreateRecordReply("100", "T", "")));
    // Fills field 12 from the cache before the form is built. With a known text in it, a character
    // slipping in with Ctrl shows as a difference from "A-9".
    CacheFieldValue(12, "Txt12", 0, "A-9", "A-9");
    auto form = NewForm(QString());

    CreateWith(*form, [&] {
        auto* paid = form->findChild<TSVBool*>("Bool14")->findChild<QCheckBox*>("CheckBox");
        // With Ctrl held the space must not toggle the box; the plain space after it shows that
        // the box does react to the key.
        QTest::keyClick(paid, Qt::Key_Space, Qt::ControlModifier);
        EXPECT_FALSE(paid->isChecked());
        QTest::keyClick(paid, Qt::Key_Space);
        EXPECT_TRUE(paid->isChecked());

        auto* invoice = form->findChild<TSVTxt*>("Txt12");
        QLineEdit* edit = invoice->findChild<QLineEdit*>();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(invoice->Text(), "A-9");
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // editing commands are no characters
        EXPECT_EQ(edit->selectedText(), "A-9");
        // Shift+Return takes the place of OK. This action has no click, so the form closes, and
        // the test goes on, only if the key works from inside a field.
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    });

    ASSERT_EQ(server.requestsFor(53).size(), 1);
    const QStringList params = server.requestsFor(53)[0].postParams();
    EXPECT_TRUE(params.contains("12" + kCRLF + "A-9" + kCRLF));
    EXPECT_TRUE(params.contains("14" + kCRLF + "1" + kCRLF));
}

TEST_F(CheckInTest, ARequiredFieldLeftEmptyIsRefusedOnceWithItsTabInFront)
{
    // The first item joins the field's ID with its tab, "More", and the "1" in the fifth marks the
    // field as required.
    const QStringList required = {"12,More", "Invoice No", "0", "", "1", "0"};
    server.reply(52, FakeReply::ok(EntryForm({{"-2,", "Title", "-2", "T"}, required})));
    auto form = NewForm(QString());

    CreateWith(*form, [&] {
        form->OKBtn->click();
        // The whole list of messages is compared, so a second refusal for the same field would
        // fail the test.
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Invoice No:  A value is required for this field."});
        // The field lies on the second tab. Refusing it has to bring that tab to the front, or the
        // user would not see which field is meant.
        EXPECT_EQ(form->PC->currentWidget()->objectName(), "TS1");
        form->reject();
    });

    EXPECT_TRUE(server.requestsFor(53).isEmpty());
}

class UCITest : public CheckInTest {};

TEST_F(UCITest, PostsTheTwelveItemListAndUploadsToTheNewRecord)
{
    server.reply(53, FakeReply::ok(WriteCommaText({"0", "77", ""})));
    TSVUCI uci;
    uci.ConfigTP = &caller;
    // The blanks must be gone both from the title item and from the title field at the end of the
    // list.
    uci.Title = " Scan 9 ";
    uci.MDT = "8";
    uci.RS = "0";
    uci.Filename = writeFile("w/scan.pdf", "doc");
    uci.DeleteAfterUpload = true;

    // The call returns after create and upload have both finished, so the log and the disk can be
    // read right away.
    ASSERT_TRUE(uci.CheckIn("5", nullptr, nullptr, nullptr)) << uci.ErrMsg().toStdString();

    const FakeRequest create = server.requestsFor(53).value(0);
    // Unlike the form, this way sends no header about a document that follows.
    EXPECT_TRUE(create.callerHeaderLines().isEmpty());
    EXPECT_EQ(create.postParams(),
              (QStringList{"5", "", "", "", "Scan 9", "", "", "0", "8", "", "0", "-2" + kCRLF + "Scan 9" + kCRLF}));
    EXPECT_EQ(uci.RecID(), "77");
    ASSERT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_EQ(server.requestsFor(1)[0].header(u"ID"), QString("77"));
    EXPECT_FALSE(QFile::exists(uci.Filename));
}

// The name becomes part of the test's own name, which is why it is written with underscores
// instead of blanks.
struct UCIFailure {
    const char* name;
    friend void PrintTo(const UCIFailure& c, std::ostream* os) { *os << c.name; }
    FakeReply createReply;
};

class UCIFailureTest : public CheckInTest, public ::testing::WithParamInterface<UCIFailure> {};

// The second case is a success at the HTTP level whose record ID is empty. It has to count as a
// failure too, because there is no record the document could go to.
TEST_P(UCIFailureTest, ACreateThatGivesNoRecordUploadsNothingAndReturnsFalse)
{
    server.reply(53, GetParam().createReply);
    TSVUCI uci;
    uci.ConfigTP = &caller;
    uci.Filename = writeFile("w/scan.pdf", "doc");
    // Switched on so that the check of the file at the end means something: a failed create must
    // not cost the user the document.
    uci.DeleteAfterUpload = true;

    EXPECT_FALSE(uci.CheckIn("5", nullptr, nullptr, nullptr));
    EXPECT_FALSE(uci.ErrMsg().isEmpty());
    EXPECT_TRUE(server.requestsFor(1).isEmpty());
    EXPECT_TRUE(QFile::exists(uci.Filename));
}

INSTANTIATE_TEST_SUITE_P(Cases, UCIFailureTest,
                         ::testing::Values(UCIFailure{"server_error", FakeReply::status("HTTP/1.1 500 Failed")},
                                           UCIFailure{"empty_record_line", FakeReply::ok(WriteCommaText({"0", "", ""}))}),
                         [](const ::testing::TestParamInfo<UCIFailure>& info) { return std::string(info.param.name); });

TEST_F(UCITest, ValidatesStoredValuesAndCopiesTheSecureConnection)
{
    const QString fields = EntryForm({{"13", "Amount", "1", "5", "1", "10", "0"}, {"14", "Paid", "3", "0"}});
    server.reply(90, FakeReply::ok(fields).header("TempDT", "1"));
    caller.Server.SSL = false;
    // Set so that the copy can be seen: the object has its own connection, and its document server
    // and port have to match the caller's.
    caller.Server.DocServer = "127.0.0.1";
    TSVUCI uci;
    uci.ConfigTP = &caller;
    QStringList headers;
    uci.OnComplete = [&](const QString&, const QStringList& Headers, int) { headers = Headers; };
    uci.GetDTUDFs("5", "Invoice", nullptr, nullptr, nullptr);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return uci.RS == "4"; }, 20000));
    EXPECT_TRUE(headers.contains("TempDT:1")) << headers.join(" | ").toStdString();
    EXPECT_EQ(uci.TP()->Server.DocServer, "127.0.0.1");
    EXPECT_EQ(uci.TP()->Server.DocPort, caller.Server.DocPort);

    QString error;
    uci.SetFieldValue("14", "2");
    EXPECT_FALSE(uci.Validate(false, error));
    EXPECT_EQ(error, "'2' is not a valid Boolean value.  Valid values are either '0' or '1'.");
    // Field 14 is put right before field 13 is made wrong, so each failing check has a single
    // cause and the message is certain to belong to it.
    uci.SetFieldValue("14", "1");
    uci.SetFieldValue("13", "11");
    // The range is 1 to 10, so 11 lies just above it, while the 7 set further down passes.
    EXPECT_FALSE(uci.Validate(false, error));
    EXPECT_EQ(error, "'11' is not within the enforced range of 1 - 10.");
    uci.SetFieldValue("13", "7");
    EXPECT_TRUE(uci.Validate(true, error));
}

TEST_F(CheckInTest, HandOffsOpenOneFormAtATimeInTheOrderTheyCame)
{
    TCheckInOpenings openings(context);
    QStringList opened;
    openings.BeforeShow = [&](TCheckInFrm& form) {
        opened.append(form.FileName + "|" + form.DefaultTitle + "|" + form.DTID);
        EXPECT_EQ(form.CallerTP, &caller);
        EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
        // Only the first form sends a further hand-off. Without this condition each form would
        // queue another, and the wait below would never see the queue idle.
        if (opened.size() == 1)
            openings.ShellCheckIn({"/tmp/b.pdf", "b", false});  // arrives while the first is open
        QTimer::singleShot(0, &form, [&form] { form.reject(); });
    };

    openings.ShellCheckIn({"/tmp/a.pdf", "a", false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openings.Busy(); }, 20000));

    EXPECT_EQ(opened, (QStringList{"/tmp/a.pdf|a|0", "/tmp/b.pdf|b|0"}));
}

TEST_F(CheckInTest, AFileDroppedOnAContainerRowOpensTheFormIntoThatContainer)
{
    // Containers share the results with records, and the offset keeps container 40 apart from a
    // record with ID 40. The form has to be given the shifted number.
    const qint64 box = 40 + kContainerTagOffset;
    context.rows.insert(box, *ReadResultsRow(Line({"40", "Box 40", ""})));
    TCheckInOpenings openings(context);
    QString caption;
    qint64 target = 0;
    bool deletes = false;
    openings.BeforeShow = [&](TCheckInFrm& form) {
        target = form.TargetNode;
        deletes = form.DeleteAfterUpload;
        QTimer::singleShot(0, &form, [&] {
            caption = form.windowTitle();
            form.reject();
        });
    };

    openings.DroppedFileCheckIn(writeFile("d/memo.pdf", "x"), box);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openings.Busy(); }, 20000));

    EXPECT_EQ(target, box);
    // A dropped file is checked in with deletion switched on, so it is gone once it has been
    // uploaded.
    EXPECT_TRUE(deletes);
    EXPECT_EQ(caption, "Check-In 'memo.pdf' into Container 'Box 40'");
}

}  // namespace

// The two real roads of a watched file: what they hand the check-in, and what becomes of the
// original after the upload.
class GlimsaveRoadsTest : public CheckInTest {
protected:
    // A watched file and its copy, as the queue hands them to a road.
    TGSCheckInJob Job(int DTID)
    {
        // Original and copy start with equal content, and a test that needs to tell them apart
        // changes the original afterwards.
        TGSCheckInJob job;
        job.Original = writeFile(QStringLiteral("watched/Invoice 7.pdf"), "%PDF invoice");
        job.Copy = writeFile(QStringLiteral("copies/abc/Invoice 7.pdf"), "%PDF invoice");
        job.DTID = DTID;
        job.TitleAsFilename = true;
        // Taken after the original has been written. The road later compares it with the file on
        // disk, and only an original that still matches may be deleted.
        job.Stamp = FileStampOf(job.Original);
        return job;
    }

    TSVUCI uci;
    std::vector<QString> notices;
    // Needs context, uci and the list of notices, so it has to be declared after them. What it
    // would tell the user lands in the list instead.
    TGSMainRoads roads{context, uci, [this](const QString& Text) { notices.push_back(Text); }};
};

TEST_F(GlimsaveRoadsTest, FormlessRoadUploadsTheCopyAndDeletesTheUnchangedOriginal)
{
    server.reply(53, FakeReply::ok(WriteCommaText({"0", "77", ""})));
    const TGSCheckInJob job = Job(5);
    QString error;
    ASSERT_TRUE(roads.CheckInWithoutForm(job, error)) << error.toStdString();

    const FakeRequest create = server.requestsFor(53).value(0);
    EXPECT_EQ(create.postParams().value(0), u"5");
    // The title is the file's name without its extension, as the job asks for.
    EXPECT_EQ(create.postParams().value(4), u"Invoice 7");
    ASSERT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_EQ(server.requestsFor(1)[0].body, "%PDF invoice");
    // The copy is what was uploaded, while the original is what gets deleted, because its stamp
    // still matches.
    EXPECT_FALSE(QFile::exists(job.Original));
    EXPECT_TRUE(QFile::exists(job.Copy)) << "the copy is the cleanup list's";
}

namespace {

// What may happen to a watched file between its copy and the end of the upload; the file then
// under the original's name is not the one uploaded and stays.
void AppendToFile(const QString& Path)
{
    // Changes the size as well as the modification time, the plainer of the two cases.
    QFile original(Path);
    ASSERT_TRUE(original.open(QIODevice::Append));
    original.write(" and a later page");
}

// Another file of the same size and modification time takes the original's name.
void ReplaceWithTwin(const QString& Path)
{
    // After the swap the size and both times are those of the first file, but it is another file
    // on disk. A stamp made only of size and modification time would match, and a document never
    // uploaded would be deleted.
    struct stat original {};
    ASSERT_EQ(::stat(QFile::encodeName(Path).constData(), &original), 0);
    // Made in the same folder, as rename works only within one file system.
    const QString twin = Path + ".twin";
    QFile file(twin);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(qsizetype(original.st_size), 'T'));
    // Closed before the times are set, because data written out later would give the file a new
    // modification time.
    file.close();
    // The array has a fixed order for utimensat: access time first, then modification time.
    const timespec times[2] = {original.st_atim, original.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(twin).constData(), times, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(twin).constData(), QFile::encodeName(Path).constData()), 0);
}

}  // namespace

TEST_F(GlimsaveRoadsTest, AnOriginalChangedOrReplacedAfterItsCopyStaysAfterTheUpload)
{
    const struct {
        const char* name;
        void (*change)(const QString&);
    } kChanges[] = {{"appended", AppendToFile}, {"replaced by a twin", ReplaceWithTwin}};
    server.reply(53, FakeReply::ok(WriteCommaText({"0", "77", ""})));
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.name);
        // Writes both files anew and takes a new stamp, so the first change does not carry over
        // into the second round.
        TGSCheckInJob job = Job(5);
        // An ASSERT inside a helper leaves only that helper. The macro ends the test as well,
        // instead of going on with an unchanged original.
        ASSERT_NO_FATAL_FAILURE(c.change(job.Original));
        const QByteArray there = readFile(job.Original);
        // The log goes on growing over both rounds, so the check below looks for one more upload
        // than before.
        const qsizetype uploads = server.requestsFor(1).size();
        QString error;
        ASSERT_TRUE(roads.CheckInWithoutForm(job, error)) << error.toStdString();
        ASSERT_EQ(server.requestsFor(1).size(), uploads + 1);
        // The upload must carry the copy's content, not that of the changed original.
        EXPECT_EQ(server.requestsFor(1).last().body, "%PDF invoice");
        EXPECT_EQ(readFile(job.Original), there);
    }
}

TEST_F(GlimsaveRoadsTest, FailedFormlessCheckInNamesTheReasonAndKeepsTheOriginal)
{
    server.reply(53, FakeReply::status("HTTP/1.1 500 Failed"));
    const TGSCheckInJob job = Job(5);
    QString error;
    // The create fails, so nothing has been uploaded and the original is still the user's only
    // document apart from the copy.
    EXPECT_FALSE(roads.CheckInWithoutForm(job, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFile::exists(job.Original));
}

TEST_F(GlimsaveRoadsTest, FormRoadOpensTheCopyOnTopWithTheTypeRequestedAndItsControlsHidden)
{
    const TGSCheckInJob job = Job(12);
    // Set inside the scheduled part, so the test fails if the road returns without having shown
    // its form.
    bool seen = false;
    // Shown with the instance's type's entry form asked for.
    WhenReady([this] { return VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm")) && !server.requestsFor(52).isEmpty(); },
              [&] {
                  auto* form = VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm"));
                  seen = true;
                  EXPECT_EQ(server.requestsFor(52)[0].postParams().value(0), u"12");
                  EXPECT_EQ(form->DTID, u"12");
                  EXPECT_EQ(form->FileName, job.Copy);
                  EXPECT_EQ(form->DefaultTitle, u"Invoice 7");
                  // The form uploads the copy but deletes the original, so the name to delete
                  // differs from FileName. The stamp goes along with it, so that a changed
                  // original can be kept.
                  EXPECT_EQ(form->TP->DeleteFilename, job.Original);
                  EXPECT_EQ(form->TP->DeleteFilenameStamp, job.Stamp);
                  EXPECT_TRUE(form->DeleteAfterUpload);
                  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
                  EXPECT_FALSE(form->DTCB->isVisible());
                  EXPECT_FALSE(form->DTBtn->isVisible());
                  EXPECT_FALSE(form->DTLbl->isVisible());
                  form->reject();
              });
    // Blocks until the scheduled part has rejected the form.
    roads.CheckInWithForm(job);
    EXPECT_TRUE(seen);
}

TEST_F(GlimsaveRoadsTest, FormRoadLetsTheUserChooseTheTypeWhenTheInstanceHasNone)
{
    // -1 stands for a folder without a type. The form gets "0" in its place and leaves the type
    // controls visible.
    const TGSCheckInJob job = Job(-1);
    bool seen = false;
    WhenReady([] { return VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm")) != nullptr; },
              [&] {
                  auto* form = VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm"));
                  seen = true;
                  EXPECT_EQ(form->DTID, u"0");
                  EXPECT_EQ(form->TP->DeleteFilename, job.Original);
                  EXPECT_TRUE(form->DTCB->isVisible());
                  form->reject();
              });
    roads.CheckInWithForm(job);
    EXPECT_TRUE(seen);
}

TEST_F(GlimsaveRoadsTest, AHandOffArrivingWhileTheFormRoadIsOpenWaitsForIt)
{
    TCheckInOpenings openings(context);
    // Sharing the openings makes the road and the hand-offs take turns. The function for notices
    // is left empty, as this test looks only at the order of the forms.
    TGSMainRoads queued{context, uci, {}, &openings};
    bool watchedFormOpen = false;
    QStringList opened;
    openings.BeforeShow = [&](TCheckInFrm& form) {
        // Adds a marker if a hand-off opens while the road's form is up, so a wrong order shows in
        // the compared text itself.
        opened.append(form.FileName + (watchedFormOpen ? "|over the watched file's form" : ""));
        QTimer::singleShot(0, &form, [&form] { form.reject(); });
    };
    const TGSCheckInJob job = Job(-1);
    WhenReady([] { return VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm")) != nullptr; }, [&] {
        EXPECT_TRUE(queued.Busy());
        openings.ShellCheckIn({"/tmp/b.pdf", "b", false});
        // A hand-off's turn comes from a zero-time timer: once the loop has run it, the hand-off
        // would have opened, were it not waiting.
        QCoreApplication::processEvents();
        VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm"))->reject();
    });
    // The flag spans the whole blocking call, so it is true for any form opened from within it.
    watchedFormOpen = true;
    queued.CheckInWithForm(job);
    watchedFormOpen = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openings.Busy(); }, 20000));

    EXPECT_EQ(opened, QStringList{"/tmp/b.pdf"});
}

namespace {

// What a road leaves at a path that can never be uploaded, and how the user is told of it after
// "The specified file '<path>".
struct UnsentFile {
    const char* name;
    void (*make)(const QString& path);
    // Begins with the closing quote of the path, since the test puts the opening words and the
    // path in front of it.
    const char* told;
    bool regular;  // a regular file: the only kind the watched-folder and hand-over roads pass on
};

const UnsentFile kUnsentFiles[] = {
    {"Empty", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }, "' is empty.  Please verify the file.",
     true},
    {"Folder", [](const QString& path) { QDir().mkpath(path); },
     "' cannot be read: it is not a regular file.  Please verify the file.", false},
    // Stands for any file that is no regular file; reading a pipe would wait for its writer.
    {"Pipe", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
     "' cannot be read: it is not a regular file.  Please verify the file.", false},
    {"Missing", [](const QString&) {}, "' cannot be read: No such file or directory.  Please verify the file.", false},
    {"Unreadable",
     [](const QString& path) {
         // The file is given content first, so that it is refused for its permissions and not for
         // being empty.
         QFile file(path);
         file.open(QIODevice::WriteOnly);
         file.write("%PDF");
         file.setPermissions(QFileDevice::WriteOwner);
     },
     "' cannot be read: Permission denied.  Please verify the file.", true},
};

// Each method takes one path down one road and returns what the user was told, so a single test
// can run them all in the same way. They are public because the test takes their addresses through
// this class's name, which C++ does not allow for protected members.
class UnsentFileTest : public GlimsaveRoadsTest {
public:
    struct Road {
        const char* name;
        // Takes the file down the road; what the user was told.
        QString (UnsentFileTest::*take)(const QString& path);
        // True for roads that pass on regular files only. The test leaves folders, pipes and
        // missing files out for them.
        bool regularOnly;
    };

    QString CheckInForm(const QString& path)
    {
        auto form = NewForm(path);
        CreateWith(*form, [&] {
            form->OKBtn->click();
            EXPECT_TRUE(form->isVisible()) << "the form stays for the user to cancel";
            form->reject();
        });
        // Gives the last message. With none told the index is -1, for which value returns an empty
        // string, and the caller's comparison fails cleanly.
        return dialogs.messageTexts().value(dialogs.messageTexts().size() - 1);
    }

    QString FormlessCheckIn(const QString& path)
    {
        // A fresh object that hides the fixture's, so that no file name or error is carried over
        // from an earlier round.
        TSVUCI uci;
        uci.ConfigTP = &caller;
        uci.Filename = path;
        EXPECT_FALSE(uci.CheckIn("5", nullptr, nullptr, nullptr));
        return uci.ErrMsg();
    }

    QString CopyOfARecord(const QString& path)
    {
        TPendingInsert insert{context};
        insert.CopyRecord("100", "Original", "a", "0", path, false, false);
        // The wait has to end as a failure without any reply, since no copy may be requested for a
        // file that cannot follow it.
        EXPECT_FALSE(insert.WaitUntilSettled());
        return dialogs.messageTexts().value(dialogs.messageTexts().size() - 1);
    }

    QString WatchedFolder(const QString& path)
    {
        notices.clear();
        // The clock is a plain variable that the queue reads through the lambda. Adding kSettleMs
        // makes the file count as settled at once, without any real waiting.
        qint64 now = 1'000'000;
        TGSCheckIns checkIns{roads, [&now] { return now; }};
        checkIns.GSsGSCreate(path, 5, false, false, true, 1);
        now += TGSCheckIns::kSettleMs;
        checkIns.Work();
        return notices.empty() ? QString() : notices.back();
    }

    // No running client is set up here, so the refusal has to come before one is needed.
    QString HandOver(const QString& path) { return HandCheckInToRunningClient(path).Error; }
};

TEST_F(UnsentFileTest, AFileThatCannotGoIsToldAndNoRecordIsAskedForOnAnyRoad)
{
    // Needed by the road through the form, whose OK button comes on only after its entry form has
    // arrived.
    server.reply(52, FakeReply::ok(EntryForm(kSimpleForm)));
    const Road roads[] = {
        {"CheckInForm", &UnsentFileTest::CheckInForm, false},
        {"FormlessCheckIn", &UnsentFileTest::FormlessCheckIn, false},
        {"CopyOfARecord", &UnsentFileTest::CopyOfARecord, false},
        {"WatchedFolder", &UnsentFileTest::WatchedFolder, true},
        {"HandOver", &UnsentFileTest::HandOver, true},
    };
    for (const Road& road : roads) {
        for (const UnsentFile& kind : kUnsentFiles) {
            if ((road.regularOnly && !kind.regular) || (QLatin1String(kind.name) == "Unreadable" && ::geteuid() == 0))
                continue;  // root reads every file
            SCOPED_TRACE(std::string(road.name) + " " + kind.name);
            // Each road gets a folder of its own, for example CheckInForm/Empty.pdf, so nothing
            // left by one road stands in the way of the next.
            const QString path = filePath(QStringLiteral("%1/%2.pdf").arg(road.name, kind.name));
            QDir().mkpath(QFileInfo(path).path());
            kind.make(path);

            const QString told = (this->*road.take)(path);

            // Looks for the text anywhere in the message, since a road may put words of its own
            // around it.
            EXPECT_TRUE(told.contains(QStringLiteral("The specified file '") + path + kind.told)) << told.toStdString();
            // The log is not cleared between rounds, so a request sent in one round makes the
            // following ones fail as well. The first trace reported is the one that names the
            // cause.
            for (int method : {53, 84, 173, 1})
                EXPECT_TRUE(server.requestsFor(method).isEmpty()) << "request " << method;
        }
    }
}

}  // namespace
