/*
 * Drives the main window's portal commands against two fake servers and checks what a user and a
 * server would see: the requests, the message boxes, the checks and marks in the results grid, and
 * the working files on disk. A test scripts server answers, picks rows, runs a menu command by
 * name and then waits, because the answers arrive through the event loop. One request log watches
 * both servers, so its lines prove the order of steps across them. The profiles are shared globals
 * that the commands read, so a test sets them before it runs a command.
 */
#include "ResultsWindowFixture.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "LoginFrm.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "PortalPublishing.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"
#include "SearchOptions.h"
#include "SearchQuery.h"
#include "SessionReply.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "RequestLog.h"
#include "RequestsSettled.h"
#include "SamplePortal.h"
#include "SVEntryForm.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

using mainfrmtest::ResultsWindowTest;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
using M = TKWMethod;


// The main window on the document server (dms) with a publisher's rights; the remote portal, when
// a test enables it, is a second server (portal).
class PortalPublishingTest : public ResultsWindowTest {
protected:
    // The base fixture comes first, then the profile, and the window is created on the DMS port
    // after that. The labels given to the log start its lines, as in "DMS 254": the server, then
    // the number of the method asked.
    void SetUp() override
    {
        ResultsWindowTest::SetUp();
        CurrentProfile.PublishToPortal = true;
        CurrentProfile.RemoveFromPortal = true;
        CurrentProfile.DB = QStringLiteral("Records");
        CurrentProfile.UN = QStringLiteral("ann");
        CurrentProfile.Pwd = QStringLiteral("secret");
        createResultsWindowOn(dms.port(), FourDocumentsAndARecord());
        useBasicLogin();
        log.Watch(dms, QStringLiteral("DMS"));
        log.Watch(portalServer, QStringLiteral("Portal"));
    }

    // A remote portal on the second server, the components connected as the login connects them.
    void EnableRemotePortal(FakeServer* Portal = nullptr)
    {
        // Without an argument the second server plays the portal. Passing dms makes one server
        // play both parts, and its requests are then all recorded in dms.
        FakeServer& server = Portal ? *Portal : portalServer;
        PortalProfile.Enabled = true;
        PortalProfile.Server = QStringLiteral("127.0.0.1");
        PortalProfile.Port = server.port();
        PortalProfile.DB = QStringLiteral("Portal");
        PortalProfile.UN = QStringLiteral("portal-user");
        PortalProfile.Pwd = QStringLiteral("portal-secret");
        // The profile has to be filled in before this call. The pair in braces carries the
        // portal's host as its second item; a later test passes empty braces to connect without an
        // address.
        portal().ConnectComponents(*window->TP, QStringLiteral("MainFrm"), {QString(), QStringLiteral("127.0.0.1")},
                                   false);
        // The portal's document endpoint is a setting; here it is the portal server itself.
        portal().PDRTP->Server.DocPort = server.port();
    }

    // The connection profile of the DMS, chosen in the login dialog.
    void useDMSProfile()
    {
        TKWProfileItem profile;
        profile.Server = QStringLiteral("127.0.0.1:%1/").arg(dms.port());
        profile.DB = QStringLiteral("Records");
        profile.UN = QStringLiteral("ann");
        Profiles.Items.append(profile);
        Profiles.Count = 1;
        Profiles.CProfile = 1;
    }

    TPortalPublishing& portal() { return window->Features().Portal(); }
    // The published mark is item 4, counted from zero, of the row's type cell: the items "1",
    // "Memo", "", "0", "1", "1000" give "1". A row with fewer items gives an empty string, not a
    // crash.
    QString mark(qint64 ID) { return typeItems(ID).value(4); }
    bool waitForLog(qsizetype Count)
    {
        // Counts the lines of both servers together and returns as soon as there are enough. A
        // later, unwanted request can therefore still be missed unless the test compares the whole
        // log or lets the requests settle.
        return QTest::qWaitFor([&] { return log.Lines().size() >= Count; }, kWait);
    }
    bool boxShown(const QString& Text)
    {
        // The whole text of a box must match, but its place among the boxes does not matter.
        // Waiting keeps the event loop running, which the replies need in order to arrive.
        return QTest::qWaitFor([&] { return dialogs.messageTexts().contains(Text); }, kWait);
    }

    // Members are destroyed in reverse order, so the log goes before the two servers it watches.
    FakeServer dms;
    FakeServer portalServer;
    RequestLog log;
};

// --- The local portal ------------------------------------------------------------------------------

TEST_F(PortalPublishingTest, LocalPublishSendsTheCheckedDocumentsAndMarksTheirRows)
{
    // The answer has two fields: a message to show, then the IDs that were published, as a comma
    // text of their own. 1003 is missing from the IDs, which makes it the document that was
    // refused.
    dms.reply(M::MethodPublishToPortal,
              FakeReply::ok(WriteCommaText({QStringLiteral("d.pdf is too large for the portal"), "1000,1002"})));
    // Four rows are checked, yet the question counts three and 1004 is not sent: a row without a
    // document does not take part.
    check({1000, 1002, 1003, 1004});

    ASSERT_TRUE(run("PUMP2P"));

    EXPECT_EQ(dialogs.messageTexts().value(0), "Publish 3 Selected Documents to Portal?");
    ASSERT_TRUE(dms.waitForRequests(1));
    const FakeRequest sent = dms.requestsFor(M::MethodPublishToPortal).value(0);
    EXPECT_EQ(sent.postParams(), QStringList({"1000", "1002", "1003"}));
    // A local publish adds no headers of its own. The remote road does, to tie the records of the
    // two servers together.
    EXPECT_TRUE(sent.callerHeaderLines().isEmpty());
    // The server's message comes after the question and the success box, so once it is there the
    // box at index 1 can be read without another wait.
    ASSERT_TRUE(boxShown("d.pdf is too large for the portal"));
    EXPECT_EQ(dialogs.messageTexts().value(1), "2 documents successfully Published to Portal");
    EXPECT_EQ(mark(1000), "1");
    EXPECT_EQ(mark(1002), "1");
    EXPECT_EQ(mark(1003), "0");
    EXPECT_EQ(typeItems(1000).value(5), "1000") << "the font flags stay";
    // Published rows lose their check and the refused one keeps it, so what is still checked is
    // what is still to be published.
    EXPECT_FALSE(grid().isChecked(grid().find(1000)));
    EXPECT_TRUE(grid().isChecked(grid().find(1003)));
    EXPECT_EQ(grid().checkCounts().documents, 1);
}

TEST_F(PortalPublishingTest, LocalPublishOfTheFocusedDocumentNamesItAndNoAnswerSendsNothing)
{
    // No row is checked here, so the command falls back on the focused row, and its question names
    // the file and the ID instead of a count.
    window->FTV->setCurrentIndex(grid().find(1001));
    dialogs.answer(platform::Answer::No);
    ASSERT_TRUE(run("PUMP2P"));
    EXPECT_EQ(dialogs.messageTexts().value(0), "Publish Document 'b.txt' (#1001) to Portal?");

    // The No was given for the first question; this run gets the default answer, which lets the
    // publish go ahead.
    ASSERT_TRUE(run("PUMP2P"));
    ASSERT_TRUE(dms.waitForRequests(1));
    EXPECT_EQ(dms.requestsFor(M::MethodPublishToPortal).value(0).postParams(), QStringList({"1001"}));
    // Counts over both runs, so a total of one also proves that the declined run sent nothing.
    EXPECT_EQ(dms.requests().size(), 1);
}

TEST_F(PortalPublishingTest, RemoveTellsTheCountUnmarksTheRowsAndDeletesThePortalRecords)
{
    EnableRemotePortal();
    // The first field lists the documents taken off the portal, the second the portal's own record
    // IDs to delete. The two lists need not be equally long: here two documents leave and one
    // portal record goes.
    dms.reply(M::MethodRemoveFromPortal, FakeReply::ok(WriteCommaText({"1000,1001", "9001"})));
    // The row is marked as published by hand, so that the "0" expected below shows a change and
    // not the starting state.
    grid().setCell(grid().find(1000), ResultsColumn::DocumentType, JoinTypeCell({"1", "Memo", "", "0", "1", "1000"}));
    check({1000, 1001});

    ASSERT_TRUE(run("PUMRemoveFromPortal"));

    ASSERT_TRUE(boxShown("2 documents successfully Removed from Portal"));
    EXPECT_TRUE(dialogs.messageTexts().contains("Remove 2 Selected Documents from Portal?"));
    EXPECT_EQ(mark(1000), "0");
    EXPECT_FALSE(grid().isChecked(grid().find(1001)));
    // Deleting the portal record is a separate request to the other server and may come after the
    // box, so it gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portalServer.requestsFor(M::MethodDeleteRecord).isEmpty(); }, kWait));
    EXPECT_EQ(portalServer.requestsFor(M::MethodDeleteRecord).value(0).postParams(), QStringList({"9001"}));
}

// --- The remote portal -----------------------------------------------------------------------------

TEST_F(PortalPublishingTest, RemotePublishRunsEveryStepInOrderAndTiesTheRecordsTogether)
{
    EnableRemotePortal();
    // One item for each record, itself a comma text of ID and title. The client hands these items
    // on unchanged as the parameters of the portal's create request.
    dms.reply(M::MethodGetRecordForRemotePublishing, FakeReply::ok(WriteCommaText({"1000,Title 1000", "1002,Title 1002"})));
    // The body is made from the ID asked for, so that each upload can be traced back to its
    // document and a mix-up would show.
    dms.respond(M::MethodGetDocument, [](const FakeRequest& Request) {
        return FakeReply::ok(QByteArray("contents of ") + Request.postParams().value(0).toLatin1());
    });
    dms.reply(M::MethodPublishToPortal, FakeReply::ok(WriteCommaText({QString(), "1000,1002"})));
    // The new portal records come back in the order of the records sent: 9001 belongs to 1000 and
    // 9002 to 1002.
    portalServer.reply(M::MethodCreateRemoteRecord, FakeReply::ok(WriteCommaText({"9001", "9002"})));
    // The portal answers with three fields: a message, the DMS IDs and the portal's record IDs.
    // Its RemoteKey and Company headers must reach the DMS in the closing request, where Company
    // is called RemoteCompany.
    portalServer.reply(M::MethodPublishToPortal,
                       FakeReply::ok(WriteCommaText({QStringLiteral("Published by the portal"), "1000,1002", "9001,9002"}))
                           .header("RemoteKey", "rk-42")
                           .header("Company", "Sample College"));
    check({1000, 1002});

    ASSERT_TRUE(run("PUMP2P"));

    // Eight requests for two documents: one for the record data, two downloads, one create, two
    // uploads and one publish on each server.
    ASSERT_TRUE(waitForLog(8));
    // All downloads come before the portal is first asked, and the DMS is told last. A failure on
    // the way therefore leaves the DMS without a record of a publication that did not happen.
    EXPECT_EQ(log.Lines(), QStringList({"DMS 254", "DMS 5", "DMS 5", "Portal 255", "Portal 1", "Portal 1", "Portal 240",
                                        "DMS 240"}));
    EXPECT_EQ(dms.requestsFor(M::MethodGetRecordForRemotePublishing).value(0).postParams(), QStringList({"1000", "1002"}));
    const FakeRequest create = portalServer.requestsFor(M::MethodCreateRemoteRecord).value(0);
    EXPECT_EQ(create.postParams(), QStringList({"1000,Title 1000", "1002,Title 1002"}));
    EXPECT_EQ(create.header(u"DocFollows"), "1");
    EXPECT_EQ(create.header(u"DB"), "Portal");
    EXPECT_EQ(create.basicUserName(), "portal-user");
    const QList<FakeRequest> uploads = portalServer.requestsFor(M::MethodCreateDocument);
    // An ASSERT, because the lines below index into the list and would run past its end if an
    // upload were missing.
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].header(u"ID"), "9001");
    EXPECT_EQ(uploads[0].header(u"Filename"), "a.pdf");
    EXPECT_EQ(uploads[0].body, "contents of 1000");
    EXPECT_EQ(uploads[1].header(u"ID"), "9002");
    EXPECT_EQ(uploads[1].body, "contents of 1002");
    const FakeRequest remote = portalServer.requestsFor(M::MethodPublishToPortal).value(0);
    // The two publish requests mirror each other. The portal gets its own IDs as parameters and
    // the DMS IDs in PortalRecIDs; the DMS gets its own IDs as parameters and the portal's in the
    // header.
    EXPECT_EQ(remote.header(u"PortalRecIDs"), "1000,1002");
    EXPECT_EQ(remote.postParams(), QStringList({"9001", "9002"}));
    const FakeRequest closing = dms.requestsFor(M::MethodPublishToPortal).value(0);
    EXPECT_EQ(closing.header(u"PortalRecIDs"), "9001,9002");
    EXPECT_EQ(closing.header(u"RemoteKey"), "rk-42");
    EXPECT_EQ(closing.header(u"RemoteCompany"), "Sample College");
    EXPECT_EQ(closing.postParams(), QStringList({"1000", "1002"}));

    // The rows and files are looked at after this box, as the closing answer has been handled by
    // then.
    ASSERT_TRUE(boxShown("Published by the portal"));
    EXPECT_TRUE(dialogs.messageTexts().contains("2 documents successfully Published to Portal"));
    EXPECT_EQ(mark(1000), "1");
    EXPECT_EQ(mark(1002), "1");
    EXPECT_EQ(grid().checkCounts().documents, 0);
    EXPECT_FALSE(QFile::exists(PortalWorkingFile("1000", "a.pdf"))) << "uploaded working files go";
}

TEST_F(PortalPublishingTest, RemotePublishStopsAtAFailureAndKeepsTheDownloadedFiles)
{
    EnableRemotePortal();
    // Items without a title are accepted too: the ID alone is enough to go on to the downloads.
    dms.reply(M::MethodGetRecordForRemotePublishing, FakeReply::ok(WriteCommaText({"1000", "1002"})));
    dms.reply(M::MethodGetDocument, FakeReply::ok("pages"));
    portalServer.reply(M::MethodCreateRemoteRecord, FakeReply::status("HTTP/1.1 503 Portal Down"));
    check({1000, 1002});

    ASSERT_TRUE(run("PUMP2P"));

    // The first box is the question, so the second is the error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() >= 2; }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().value(1).startsWith("503 (-1):  ")) << dialogs.messageTexts().value(1).toStdString();
    // Without this wait the log could match merely because a wrongly sent upload had not arrived
    // yet.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(log.Lines(), QStringList({"DMS 254", "DMS 5", "DMS 5", "Portal 255"}));
    // Both files were complete before the portal failed, and they stay on disk. The row also keeps
    // its check and gets no mark, so the same command can be run again.
    EXPECT_TRUE(QFile::exists(PortalWorkingFile("1000", "a.pdf")));
    EXPECT_TRUE(QFile::exists(PortalWorkingFile("1002", "c.pdf")));
    EXPECT_EQ(mark(1000), "0");
    EXPECT_TRUE(grid().isChecked(grid().find(1000)));
}

TEST_F(PortalPublishingTest, RemotePublishThatThePortalRefusesShowsItsMessageAndChangesNoRow)
{
    EnableRemotePortal();
    dms.reply(M::MethodGetRecordForRemotePublishing, FakeReply::ok(WriteCommaText({"1000"})));
    dms.reply(M::MethodGetDocument, FakeReply::ok("pages"));
    portalServer.reply(M::MethodCreateRemoteRecord, FakeReply::ok("9001"));
    // A refusal is an ordinary successful reply with a message and two empty ID lists. The client
    // has to judge by the lists, not by the status.
    portalServer.reply(M::MethodPublishToPortal,
                       FakeReply::ok(WriteCommaText({QStringLiteral("The portal is full"), QString(), QString()})));
    window->FTV->setCurrentIndex(grid().find(1000));

    ASSERT_TRUE(run("PUMP2P"));

    ASSERT_TRUE(boxShown("The portal is full"));
    // The document was already uploaded when the refusal came. The closing "DMS 240" is absent, so
    // the DMS never hears of a publication.
    EXPECT_EQ(log.Lines(), QStringList({"DMS 254", "DMS 5", "Portal 255", "Portal 1", "Portal 240"}));
    EXPECT_EQ(mark(1000), "0");
}

TEST_F(PortalPublishingTest, TheSampleServerIsTheRemotePortalOfItsOwnDocuments)
{
    ServeSamplePortal(dms);
    dms.reply(M::MethodGetDocument, FakeReply::ok("pages"));
    // Both ends of the remote road now lie on one server, so requests meant for the portal are
    // looked up in dms below.
    EnableRemotePortal(&dms);
    check({1000, 1002});

    ASSERT_TRUE(run("PUMP2P"));
    ASSERT_TRUE(boxShown("2 documents successfully Published to Portal"));
    EXPECT_EQ(mark(1002), "1");

    // Publishing took the checks off these rows, so they are checked again for the removal.
    check({1000, 1002});
    ASSERT_TRUE(run("PUMRemoveFromPortal"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dms.requestsFor(M::MethodDeleteRecord).isEmpty(); }, kWait));
    // The IDs to delete are those of the portal records, not 1000 and 1002: the sample server
    // remembered which record belongs to which document.
    EXPECT_EQ(dms.requestsFor(M::MethodDeleteRecord).value(0).postParams(), QStringList({"9001", "9002"}));
    EXPECT_EQ(mark(1002), "0");
}

TEST_F(PortalPublishingTest, ARevisionOfAPublishedDocumentGoesToItsPortalRecord)
{
    EnableRemotePortal();
    // The answer has six fields and the last holds the errors. The other five stay empty, which
    // keeps the error at index 5.
    portalServer.reply(M::MethodCreateRevision,
                       FakeReply::ok(WriteCommaText({"", "", "", "", "", QStringLiteral("Record 9001 is locked")})));
    // The revision's private copy of a checked-out file, which goes up under the name the record
    // files it by; the file itself stays where it is.
    const QString source = writeFile(QStringLiteral("memo.12.pdf"), "revised");
    const QString copy = KeepPortalRevisionCopy(source, QStringLiteral("memo.pdf"));
    // An empty path means that no copy could be made, and there would be nothing to send.
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(QFile::exists(source));

    // Takes over the copy: it is uploaded to record 9001 and then deleted, even though the portal
    // answers with an error.
    portal().SendRevisionToPortal(QStringLiteral("9001"), copy);

    ASSERT_TRUE(boxShown("The following errors were encountered during Portal Revision notification:  Record 9001 is locked"));
    const FakeRequest upload = portalServer.requestsFor(M::MethodCreateRevision).value(0);
    EXPECT_EQ(upload.header(u"ID"), "9001");
    EXPECT_EQ(upload.header(u"Filename"), "memo.pdf");
    EXPECT_EQ(upload.body, "revised");
    EXPECT_FALSE(QFile::exists(copy));
}

// A session whose remote portal has no address: each road to the portal says so and sends nothing.
TEST_F(PortalPublishingTest, WithoutARemotePortalAddressNothingIsSentTowardsThePortal)
{
    EnableRemotePortal();
    // The address is taken away in both places it comes from, the profile and the pair given on
    // connecting; the second connection replaces the one made by EnableRemotePortal.
    PortalProfile.Server.clear();
    portal().ConnectComponents(*window->TP, QStringLiteral("MainFrm"), {}, false);
    check({1000, 1002});
    const QString copy = KeepPortalRevisionCopy(writeFile(QStringLiteral("memo.pdf"), "revised"), QStringLiteral("memo.pdf"));
    ASSERT_FALSE(copy.isEmpty());

    ASSERT_TRUE(run("PUMP2P"));
    // Publishing starts from a DMS session and transferring from a portal session, so the flag
    // changes between the two commands.
    PortalProfile.PortalSession = true;
    ASSERT_TRUE(run("PUMTransferToDMS"));
    portal().SendRevisionToPortal(QStringLiteral("9001"), copy);

    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(log.Lines().isEmpty()) << qPrintable(log.Lines().join(u' '));
    const QStringList boxes = dialogs.messageTexts();
    // Three boxes for three attempts: the address is checked before the question is asked, or the
    // boxes would include a confirmation.
    EXPECT_EQ(boxes.size(), 3);
    for (const QString& box : boxes)
        EXPECT_TRUE(box.startsWith("No remote portal address is set, so nothing was sent to the portal.")) << qPrintable(box);
    EXPECT_FALSE(QFile::exists(copy)) << "the copy taken for the upload goes with it";
}

// --- Transfer to the DMS ---------------------------------------------------------------------------

TEST_F(PortalPublishingTest, TransferFetchesFromThePortalLogsInToTheDMSAndFilesRevisionsAndNewDocuments)
{
    // A portal session: the window talks to the portal; the DMS refuses the login back, which
    // leaves the transfer waiting for the next login.
    EnableRemotePortal();
    // Marks the session as one on the portal, although the window was connected to dms. The
    // transfer reads from the portal server and files into the DMS.
    PortalProfile.PortalSession = true;
    useDMSProfile();
    // The key and company that come with the record data have to outlive the change of server,
    // because the DMS asks for neither and gets both in the transfer request.
    portalServer.reply(M::MethodGetRecordForRemotePublishing,
                       FakeReply::ok(WriteCommaText({"1000,Title", "1001,Title"})).header("RemoteKey", "rk-7").header("Company", "Portal College"));
    portalServer.reply(M::MethodGetDocument, FakeReply::ok("portal pages"));
    dms.reply(M::MethodGetClientDetails, FakeReply::status("HTTP/1.1 499 Access Denied"));
    check({1000, 1001});

    ASSERT_TRUE(run("PUMTransferToDMS"));

    EXPECT_EQ(dialogs.messageTexts().value(0), "Transfer 2 Selected Documents to DMS?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dms.requestsFor(M::MethodGetClientDetails).isEmpty(); }, kWait));
    // The first three lines are compared and no more, since the login request to the DMS follows
    // them in the log.
    EXPECT_EQ(log.Lines().mid(0, 3), QStringList({"Portal 254", "Portal 5", "Portal 5"}));
    // The refused login does not drop the job: the flag, the key and the downloaded files wait for
    // the next login.
    EXPECT_TRUE(window->LoginDialog().TransferPending);
    EXPECT_EQ(PortalProfile.RemoteKey, "rk-7");
    EXPECT_TRUE(QFile::exists(PortalWorkingFile("1001", "b.txt")));

    // The login back to the DMS starts the transfer.
    dms.reply(M::MethodTransferRemoteRecord, FakeReply::ok(WriteCommaText({"-57", "58"})));
    // Stands in for a login that succeeds: the window's connection is turned to the DMS by hand
    // and the portal components are connected to it again before the waiting action starts.
    window->TP->Server.Server = QStringLiteral("127.0.0.1");
    window->TP->Server.Port = dms.port();
    window->TP->Server.DocPort = dms.port();
    portal().ConnectComponents(*window->TP, QStringLiteral("MainFrm"), {}, false);
    window->StartAction(TKWStartAction::TransferToDMS, QString());

    // The records are fetched last, after both files have gone up, so once this request is seen
    // the earlier ones can be read without waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dms.requestsFor(M::MethodGetRecord).isEmpty(); }, kWait));
    const FakeRequest transfer = dms.requestsFor(M::MethodTransferRemoteRecord).value(0);
    EXPECT_EQ(transfer.callerHeaderLines(), QStringList({"DocFollows: 1", "RemoteKey: rk-7", "RemoteCompany: Portal College"}));
    // The lines the portal gave for its records arrive at the DMS unchanged.
    EXPECT_EQ(transfer.postParams(), QStringList({"1000,Title", "1001,Title"}));
    const FakeRequest revision = dms.requestsFor(M::MethodCreateRevision).value(0);
    EXPECT_EQ(revision.header(u"ID"), "57");
    EXPECT_EQ(revision.header(u"Filename"), "a.pdf");
    EXPECT_EQ(revision.body, "portal pages");
    EXPECT_EQ(dms.requestsFor(M::MethodCreateDocument).value(0).header(u"ID"), "58");
    // The sign has done its work by now and is dropped: -57 and 58 are fetched as "57,58".
    EXPECT_EQ(dms.requestsFor(M::MethodGetRecord).value(0).header(u"GetRec"), "57,58");
}

// --- Login to Portal -------------------------------------------------------------------------------

TEST_F(PortalPublishingTest, LoginToPortalClearsTheResultsAndLogsInToThePortalServer)
{
    EnableRemotePortal();
    useDMSProfile();
    // Refusing the login ends the road after the one request the test is about.
    portalServer.reply(M::MethodGetClientDetails, FakeReply::status("HTTP/1.1 499 Access Denied"));

    window->MenuFilePortalLogin->setVisible(true);  // as the login shows it when a portal exists
    window->MenuFilePortalLogin->trigger();

    // Checked without a wait: the rows are gone before the portal has answered.
    EXPECT_EQ(grid().rowCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portalServer.requestsFor(M::MethodGetClientDetails).isEmpty(); }, kWait));
    const FakeRequest login = portalServer.requestsFor(M::MethodGetClientDetails).value(0);
    EXPECT_EQ(login.header(u"DB"), "Portal");
    EXPECT_EQ(login.basicUserName(), "portal-user");
    EXPECT_TRUE(dms.requestsFor(M::MethodGetClientDetails).isEmpty());
}

TEST_F(PortalPublishingTest, TheLoginToThePortalKeepsTheSessionsSSL)
{
    EnableRemotePortal();
    useDMSProfile();
    // Set on the current profile alone. EnableRemotePortal says nothing about SSL, so a true value
    // below must come from the session.
    CurrentProfile.SSL = true;
    // Qt keeps a hidden action disabled, and a disabled action does not fire when triggered.
    window->MenuFilePortalLogin->setVisible(true);

    window->MenuFilePortalLogin->trigger();

    EXPECT_EQ(window->TP->Server.Server, "127.0.0.1");
    EXPECT_EQ(window->TP->Server.Port, portalServer.port());
    EXPECT_TRUE(window->TP->Server.SSL);
    // The login is still under way and its outcome does not matter here, so it is ended before the
    // fixture is taken down.
    window->TP->Abort();
}

// --- Recently published documents ------------------------------------------------------------------

TEST_F(PortalPublishingTest, RecentlyPublishedButtonsAskForTheDaysAndQueryThatSpan)
{
    window->show();
    auto* button = window->TB->findChild<QAction*>(QStringLiteral("RecentlyPublishedDocuments2TBtn"));
    ASSERT_NE(button, nullptr);
    // The button is made visible before its widget is looked up, because the click below needs a
    // real widget on a shown toolbar.
    button->setVisible(true);
    auto* widget = qobject_cast<QToolButton*>(window->TB->widgetForAction(button));
    ASSERT_NE(widget, nullptr);
    // The text is queued before the click, since the click opens the input box that takes it.
    const auto rightClick = [&](const QString& Days) {
        dialogs.enterText(Days);
        QTest::mouseClick(widget, Qt::RightButton);
    };

    rightClick(QStringLiteral("abc"));
    EXPECT_EQ(dialogs.messageTexts().value(0), "'abc' is not a valid positive integer");
    EXPECT_EQ(dialogs.calls().value(0).inputBox.title, "Recently Published Docs by Guest");
    EXPECT_EQ(dialogs.calls().value(0).inputBox.prompt, "Please enter the number of past days :");
    // The box opens with 7 days as its suggestion, before any number has been entered.
    EXPECT_EQ(dialogs.calls().value(0).inputBox.text, "7");

    rightClick(QStringLiteral("30"));
    EXPECT_EQ(button->text(), "Recently Published Documents by Guest (30 Days Ago)");
    // Showing the window may also fetch the icon list; the query is the request that names a span.
    const auto spanQuery = [&] {
        const QList<FakeRequest> sent = dms.requests();
        const auto found = std::find_if(sent.begin(), sent.end(),
                                        [](const FakeRequest& R) { return R.header(u"RPDocs").has_value(); });
        // Returns a copy, because the list the iterator points into ends with this lambda.
        return found == sent.end() ? std::optional<FakeRequest>() : std::optional<FakeRequest>(*found);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return spanQuery().has_value(); }, kWait));
    const FakeRequest query = *spanQuery();
    const QString today = QDate::currentDate().toString(QStringLiteral("M/d/yyyy"));
    const QString from = QDate::currentDate().addDays(-30).toString(QStringLiteral("M/d/yyyy"));
    // The span takes in whole days at both ends. With 30 days on 31 January 2026 it runs from
    // '1/1/2026 00:00:00' to '1/31/2026 23:59:59'; months and days carry no leading zero.
    EXPECT_EQ(query.header(u"RPDocs"), "'" + from + " 00:00:00' And '" + today + " 23:59:59'");
    // The type sent is 1, although the button's object name carries a 2.
    EXPECT_EQ(query.header(u"RPDocsType"), "1");
    EXPECT_EQ(query.postParams().size(), kQuerySlots);

    rightClick(QStringLiteral("1"));
    // One day takes the singular in the caption.
    EXPECT_EQ(button->text(), "Recently Published Documents by Guest (1 Day Ago)");
    TKWSearchOptions options;
    portal().ReadRecentlyPublishedDays(options);
    EXPECT_EQ(options.RecentlyPublishedByGuestDays, 1) << "the days travel with the search options";
}

}  // namespace
