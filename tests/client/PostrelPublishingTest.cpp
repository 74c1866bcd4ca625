/*
 * Publishes documents to Postrel from the main window and checks the requests, the mails and the
 * message boxes that follow. A hosted session leaves the job to the document server in one
 * request; otherwise the client relays it, downloading from the document server, uploading to the
 * Postrel server and then asking that server to publish. The server's answer supplies the mail
 * texts and their recipient on both roads. The dialog is a member of the fixture reached through a
 * global pointer, and a recording program takes the place of the mail program, so nothing is
 * really mailed.
 */
#include "ResultsWindowFixture.h"

#include "CommandRoutes.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "P2PostrelFrm.h"
#include "PortalPublishing.h"
#include "PostrelPublishing.h"
#include "ResultsTree.h"
#include "SessionReply.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "RequestLog.h"
#include "MailRecorder.h"
#include "RequestsSettled.h"
#include "SamplePostrel.h"
#include "ModalWindows.h"
#include "SVEntryForm.h"
#include "SVFormats.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using mainfrmtest::ResultsWindowTest;
using searchtest::RecordRow;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
using M = TKWMethod;

// A fixed clock for the dialog, so the expiry it works out does not depend on the day the tests
// run.
const TDateTime kNow = EncodeDateTime(QDateTime(QDate(2026, 1, 31), QTime(10, 30, 0)));

QStringList Document(const QString& ID, const QString& Type, const QString& File)
{
    // Starts from a plain record row and replaces its type cell with six items joined by character
    // 1. For a Memo these are "1", "Memo", "", "0", "0" and "1000".
    QStringList row = RecordRow(ID, Type, QStringLiteral("Title ") + ID, File);
    const QChar mark(0x01);
    row[1] = QStringLiteral("1") + mark + Type + mark + QString() + mark + u'0' + mark + u'0' + mark + QStringLiteral("1000");
    return row;
}

// How the dialog is answered.
struct Choice {
    // The defaults press Publish with the MDT account and no new password, so a test names just
    // what differs.
    bool Publish = true;
    QString ThirdParty;  // an address chooses the third-party account
    bool NewPwd = false;
};

// The main window on the document server (dms) of a user who may publish to Postrel; the Postrel
// service of a relayed job is a second server (postrel).
class PostrelPublishingTest : public ResultsWindowTest {
protected:
    void SetUp() override
    {
        ResultsWindowTest::SetUp();
        // A failed ASSERT leaves SetUp at once, so no window is built when the recorder cannot be
        // put in place.
        ASSERT_TRUE(mailrecorder::UseMailProgram());
        SetFormatSettings({});
        CurrentProfile.PublishToPostrel = true;
        CurrentProfile.DB = QStringLiteral("Records");
        // Database and person number open the session ID of a relayed job: "Records.17.".
        CurrentProfile.PersonID = QStringLiteral("17");
        CurrentProfile.MDTName = QStringLiteral("Student");
        CurrentProfile.UN = QStringLiteral("ann");
        // The first file cell carries a size after the name, which must not reach the server: the
        // name sent is "a.pdf". The last row has no document and is there to be passed over.
        createResultsWindowOn(dms.port(), {Document("1000", "Memo", "a.pdf <12 KB>"), Document("1001", "Letter", "b.txt"),
                                           Document("1002", "Memo", "c.pdf"), RecordRow("1004", "Memo", "No document")});
        useBasicLogin();
        dialog.CurrentTime = [] { return kNow; };
        // The command finds the dialog through this global. It has to be set before a test runs
        // the command and cleared in TearDown, because the dialog ends with the fixture.
        P2PostrelFrm = &dialog;
        // The braces hold two hosts and the port of the Postrel server. Empty braces, used in a
        // later test, stand for a profile without an address.
        postrel().ConnectComponents(*window->TP, QStringLiteral("MainFrm"),
                                    {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), postrelServer.port()},
                                    false);
        log.Watch(dms, QStringLiteral("DMS"));
        log.Watch(postrelServer, QStringLiteral("Postrel"));
    }

    void TearDown() override
    {
        // Cleared before the base class takes the window down, so that no pointer to this
        // fixture's dialog outlives it.
        P2PostrelFrm = nullptr;
        ResultsWindowTest::TearDown();
    }

    TPostrelPublishing& postrel() { return window->Features().Postrel(); }

    // Runs the popup item, answering the dialog as told; the expiry it showed comes back.
    QString publish(const Choice& Answer = {})
    {
        QString expiry;
        // The answer is prepared before the command runs, because the open dialog keeps run() from
        // returning. Both lambdas hold references to locals of this method, so they must have
        // finished by the time it returns.
        WhenReady([&] { return dialog.isVisible(); }, [&] {
            if (!Answer.ThirdParty.isEmpty()) {
                dialog.ThirdPartyRB->click();
                dialog.ThirdPartyEMailTxt->setText(Answer.ThirdParty);
            }
            dialog.NewPwdChk->setChecked(Answer.NewPwd);
            // Expiry and caption are read while the dialog is still open, ahead of the click that
            // closes it.
            expiry = dialog.ExpiryText();
            caption = dialog.MDTRB->text();
            if (Answer.Publish)
                dialog.PublishBtn->click();
            else
                dialog.reject();
        });
        EXPECT_TRUE(run("PUMP2Postrel"));
        return expiry;
    }

    bool waitForMails(qsizetype Count)
    {
        // Returns once there are at least this many mails; a test that must rule out one more lets
        // the requests settle and counts again.
        return QTest::qWaitFor([&] { return mailrecorder::Calls().size() >= Count; }, kWait);
    }

    FakeServer dms;
    FakeServer postrelServer;
    RequestLog log;
    TP2PostrelFrm dialog;
    QString caption;
};

// The first parameter of a publish request names the columns. It lists three, while a document's
// line puts the record ID in front of them.
const QStringList kHeaderRow = {QStringLiteral("\"Document Type\",Title,Document")};

// --- Published by the document server ------------------------------------------------------------

TEST_F(PostrelPublishingTest, AHostedSessionSendsTheCheckedDocumentsAndComposesBothMails)
{
    // This flag alone chooses the road: with it the document server does the whole job, without it
    // the client relays.
    CurrentProfile.Hosted = true;
    // The answer's fields are the text of the first mail, the recipient of both mails and the text
    // of the second.
    dms.reply(M::MethodP2Postrel,
              FakeReply::ok(WriteCommaText({"Your documents: http://postrel/x", "bob@example.org", "Password: 1234"})));
    check({1000, 1002, 1004});

    const QString expiry = publish({true, QStringLiteral("bob@example.org"), true});

    ASSERT_TRUE(waitForMails(2));
    // The MDT account's button takes its caption from the profile's MDTName, with an ampersand for
    // the keyboard shortcut.
    EXPECT_EQ(caption, "&Student");
    const FakeRequest sent = dms.requestsFor(M::MethodP2Postrel).value(0);
    EXPECT_EQ(sent.callerHeaderLines(),
              QStringList({"Expires: " + expiry, "ThirdPartyEMail: bob@example.org", "NewPwd: 1"}));
    // A title contains a space and is therefore quoted; the size after "a.pdf" in the grid is
    // gone.
    EXPECT_EQ(sent.postParams(), kHeaderRow + QStringList({"1000,Memo,\"Title 1000\",a.pdf", "1002,Memo,\"Title 1002\",c.pdf"}))
        << "the row without a document is passed over";
    EXPECT_EQ(log.Lines(), QStringList({"DMS 267"}));
    const QList<mailrecorder::MailCall> mails = mailrecorder::Calls();
    for (const mailrecorder::MailCall& mail : mails) {
        EXPECT_EQ(mail.values("--subject"), QStringList({"Tutorvale Postrel"}));
        EXPECT_EQ(mail.recipients(), QStringList({"bob@example.org"}));
        EXPECT_TRUE(mail.values("--attach").isEmpty());
    }
    EXPECT_EQ(mails.value(0).values("--body"), QStringList({"Your documents: http://postrel/x"}));
    EXPECT_EQ(mails.value(1).values("--body"), QStringList({"Password: 1234"}));
}

TEST_F(PostrelPublishingTest, CancelSendsNothingAndAnEmptySecondTextComposesOneMail)
{
    CurrentProfile.Hosted = true;
    // The third field is empty, so there is no second mail to compose.
    dms.reply(M::MethodP2Postrel, FakeReply::ok(WriteCommaText({"Link", "ann@example.org", ""})));
    window->FTV->setCurrentIndex(grid().find(1001));

    Choice cancelled;
    cancelled.Publish = false;
    publish(cancelled);
    // Proving that nothing was sent needs this wait: right after the cancel, an unwanted request
    // might simply not have arrived.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(dms.requests().isEmpty());

    publish();
    ASSERT_TRUE(waitForMails(1));
    const FakeRequest sent = dms.requestsFor(M::MethodP2Postrel).value(0);
    EXPECT_EQ(sent.postParams(), kHeaderRow + QStringList({"1001,Letter,\"Title 1001\",b.txt"}));
    // The two headers are the expiry and NewPwd. Without a third party the address header is left
    // out, not sent empty.
    ASSERT_EQ(sent.callerHeaderLines().size(), 2) << "the MDT account names no address";
    EXPECT_EQ(sent.callerHeaderLines().value(1), "NewPwd: 0");
    // Gives a second, unwanted mail time to turn up before the count.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(mailrecorder::Calls().size(), 1);
}

// The server has published by now and may hold a new password: mails the mail program cannot
// take are shown in one box, where the link and the password can be copied and passed on.
TEST_F(PostrelPublishingTest, MailsTheMailProgramCannotTakeAreShownInOneBoxToCopy)
{
    // Replaces the recorder from SetUp with a path where no program exists, so handing over a mail
    // must fail.
    ASSERT_TRUE(mailrecorder::UseMailProgram(filePath("no-such-mail-program")));
    CurrentProfile.Hosted = true;
    dms.reply(M::MethodP2Postrel,
              FakeReply::ok(WriteCommaText({"Your documents: http://postrel/x", "bob@example.org", "Password: 1234"})));
    window->FTV->setCurrentIndex(grid().find(1000));

    publish({true, {}, true});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    // The first box ends the wait above; settling here lets a second one appear, which the count
    // below would catch.
    ASSERT_TRUE(RequestsSettled());
    ASSERT_EQ(dialogs.messageTexts().size(), 1) << "one box for both mails";
    const QString box = dialogs.messageTexts().constFirst();
    EXPECT_TRUE(box.startsWith("The Postrel mail could not be handed to the mail program.  ")) << qPrintable(box);
    // The box names the program that could not be started, so the user can tell which setting to
    // look at.
    EXPECT_TRUE(box.contains("no-such-mail-program")) << qPrintable(box);
    EXPECT_TRUE(box.endsWith("\n\nThe mails, to pass on by hand:\n\n"
                             "To: bob@example.org\nSubject: Tutorvale Postrel\n\nYour documents: http://postrel/x\n\n"
                             "To: bob@example.org\nSubject: Tutorvale Postrel\n\nPassword: 1234"))
        << qPrintable(box);
}

// --- Relayed by the client -------------------------------------------------------------------------

TEST_F(PostrelPublishingTest, ARelayedJobDownloadsUploadsAndPublishesInOrder)
{
    // The answer is the Postrel user name. It goes along as PQUN with the downloads and as UN with
    // the publish request.
    dms.reply(M::MethodValidateRemotePostrel, FakeReply::ok("pq-user"));
    dms.respond(M::MethodGetDocumentForRemotePostrel, [](const FakeRequest& Request) {
        return FakeReply::ok(QByteArray("contents of ") + Request.postParams().value(0).toLatin1());
    });
    // Two fields and no third: one mail is composed even though the dialog asked for a new
    // password.
    postrelServer.reply(M::MethodP2RemotePostrel, FakeReply::ok(WriteCommaText({"Link", "carl@example.org"})));
    check({1000, 1002});

    const QString expiry = publish({true, {}, true});

    ASSERT_TRUE(waitForMails(1));
    // 263 validates the job, 264 fetches a document, 265 uploads one and 266 publishes. Both
    // downloads end before the first upload, so a document that cannot be fetched stops the job
    // while Postrel still has nothing.
    EXPECT_EQ(log.Lines(),
              QStringList({"DMS 263", "DMS 264", "DMS 264", "Postrel 265", "Postrel 265", "Postrel 266"}));
    // The record IDs start at the second parameter.
    EXPECT_EQ(dms.requestsFor(M::MethodValidateRemotePostrel).value(0).postParams(), QStringList({"", "1000", "1002"}));
    const QList<FakeRequest> downloads = dms.requestsFor(M::MethodGetDocumentForRemotePostrel);
    ASSERT_EQ(downloads.size(), 2);
    EXPECT_EQ(downloads[0].postParams(), QStringList({"1000"}));
    EXPECT_EQ(downloads[1].header(u"PQUN"), "pq-user");
    // The ID belongs to the job as a whole: both uploads and the publish request carry the same
    // one, which is how the server can bring them together.
    const QString session = postrel().PostrelSessionID;
    EXPECT_TRUE(session.startsWith("Records.17.")) << qPrintable(session);
    const QList<FakeRequest> uploads = postrelServer.requestsFor(M::MethodCreateRemotePostrelDocument);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].header(u"SessionID"), session);
    EXPECT_EQ(uploads[0].header(u"RecID"), "1000");
    EXPECT_EQ(uploads[0].body, "contents of 1000");
    EXPECT_EQ(uploads[1].header(u"RecID"), "1002");
    EXPECT_EQ(uploads[1].body, "contents of 1002");
    // What is left after the job are the headers of the last upload. One RecID, 1002, shows that
    // the headers are replaced for each document and do not pile up.
    EXPECT_EQ(postrel().RemotePQDTP->Server.RequestHeaders,
              QStringList({"SessionID:  " + session, "RecID:  1002"}));
    EXPECT_EQ(postrel().RemotePQTP->Server.RequestHeaders,
              QStringList({"Expires:  " + expiry, "SessionID:  " + session, "UN:  pq-user", "NewPwd: 1"}));
    const FakeRequest published = postrelServer.requestsFor(M::MethodP2RemotePostrel).value(0);
    // The column names and two documents make three, so the first document is at index 1.
    EXPECT_EQ(published.postParams().size(), 3);
    EXPECT_EQ(published.postParams().value(1), "1000,Memo,\"Title 1000\",a.pdf");
    EXPECT_EQ(mailrecorder::Calls().value(0).recipients(), QStringList({"carl@example.org"}));
    EXPECT_FALSE(QFile::exists(PortalWorkingFile("1000", "a.pdf", "Postrel"))) << "uploaded working files go";
}

// A profile made by hand has no Postrel address: a relayed job says how it is set before it
// asks or fetches anything, while the document server still publishes a hosted session's job.
TEST_F(PostrelPublishingTest, WithoutAPostrelAddressARelayedJobSaysHowItIsSetAndSendsNothing)
{
    postrel().ConnectComponents(*window->TP, QStringLiteral("MainFrm"), {}, false);
    dms.reply(M::MethodP2Postrel, FakeReply::ok(WriteCommaText({"Link", "ann@example.org"})));
    check({1000, 1002});
    // Answered should the dialog open all the same, so that the fault shows as requests, not a hang.
    bool answered = false;
    // Waits for the dialog or a box, whichever comes first, so the act also runs when the job is
    // turned down without a dialog.
    WhenReady([&] { return dialog.isVisible() || !dialogs.messageTexts().isEmpty(); }, [&] {
        answered = true;
        if (dialog.isVisible())
            dialog.PublishBtn->click();
    });

    ASSERT_TRUE(run("PUMP2Postrel"));
    // The waiting act refers to this test's objects: it must have run before they go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWait));

    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(log.Lines().isEmpty()) << qPrintable(log.Lines().join(u' '));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QString box = dialogs.messageTexts().constFirst();
    EXPECT_TRUE(box.startsWith("No Postrel address is set, so nothing was sent.")) << qPrintable(box);
    // A user can take the way it names: a command, not a key of the settings store.
    EXPECT_TRUE(box.contains("\"stavdesk --postrel-server HOST[:PORT]\"") && !box.contains("HostedPortal"))
        << qPrintable(box);

    // The same window, still without an address, now takes the hosted road, where the client never
    // contacts Postrel itself.
    CurrentProfile.Hosted = true;
    publish();
    ASSERT_TRUE(waitForMails(1));
    // The log was not emptied in between, so the single line also covers the refused job above.
    EXPECT_EQ(log.Lines(), QStringList({"DMS 267"}));
}

TEST_F(PostrelPublishingTest, AFailedUploadStopsTheJobAndKeepsTheDownloadedFiles)
{
    dms.reply(M::MethodValidateRemotePostrel, FakeReply::ok("pq-user"));
    dms.reply(M::MethodGetDocumentForRemotePostrel, FakeReply::ok("pages"));
    // The upload fails, not the download: both documents are already on disk when the job stops.
    postrelServer.reply(M::MethodCreateRemotePostrelDocument, FakeReply::status("HTTP/1.1 503 Postrel Down"));
    check({1000, 1002});

    publish();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("503 (0):  ")) << qPrintable(dialogs.messageTexts().value(0));
    ASSERT_TRUE(RequestsSettled());
    // One 265 and no 266: the first failed upload ends the job, so the second document is not
    // tried and nothing is published half complete.
    EXPECT_EQ(log.Lines(), QStringList({"DMS 263", "DMS 264", "DMS 264", "Postrel 265"}));
    EXPECT_TRUE(QFile::exists(PortalWorkingFile("1000", "a.pdf", "Postrel")));
    EXPECT_TRUE(QFile::exists(PortalWorkingFile("1002", "c.pdf", "Postrel")));
    EXPECT_TRUE(mailrecorder::Calls().isEmpty());
}

TEST_F(PostrelPublishingTest, ARelayedDocumentWhoseNameIsNoPlainFileNameIsRefusedBeforeAnyRequest)
{
    // The name would lead out of the folder for working files if it were used as a path, and it
    // comes from a grid cell that the server fills.
    grid().setCell(grid().find(1001), ResultsColumn::Filename, QStringLiteral("../b.txt"));
    window->FTV->setCurrentIndex(grid().find(1001));

    publish();

    ASSERT_TRUE(RequestsSettled());
    // Not even the validating request goes out, so the name is checked before the job starts.
    EXPECT_TRUE(dms.requests().isEmpty());
    EXPECT_FALSE(dialogs.messageTexts().isEmpty());
}

TEST_F(PostrelPublishingTest, TheSampleServerRelaysAJobAndAsksForThePasswordMail)
{
    // A relayed job needs both servers: this one validates and hands out the documents, the other
    // takes the uploads and publishes.
    ServeSamplePostrel(dms);
    ServeSamplePostrel(postrelServer);
    check({1000, 1001});

    // The address typed here does not decide who gets the mails on the relayed road. The recipient
    // comes from the server's answer, as the last line shows.
    publish({true, QStringLiteral("dora@example.org"), true});

    ASSERT_TRUE(waitForMails(2));
    const QList<mailrecorder::MailCall> mails = mailrecorder::Calls();
    EXPECT_TRUE(mails[0].values("--body").value(0).startsWith("2 document(s) were published for you until "))
        << qPrintable(mails[0].values("--body").value(0));
    EXPECT_TRUE(mails[1].values("--body").value(0).startsWith("Your password for https://postrel.example.org/s/Records.17."));
    EXPECT_EQ(mails[1].recipients(), QStringList({"you@example.org"})) << "266 names no third party";
}

}  // namespace
