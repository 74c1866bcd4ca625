/*
 * Sends a watched file through both kinds of check-in, with and without the form, against a local
 * fake server. A job names the original, its copy and the original's stamp; the roads object
 * uploads the copy or opens the form on it, and the tests then look at the requests received, the
 * form's fields and the files left on disk. The original may go only after a successful upload and
 * only if it still matches its stamp. The fixture changes the global CurrentProfile, so it saves
 * it first and restores it at the end.
 */
#include "CheckInFrm.h"
#include "CheckInTestContext.h"
#include "CommaText.h"
#include "FakeServer.h"
#include "Glimsave.h"
#include "ModalWindows.h"
#include "SVFormats.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SVUCI.h"
#include "StavlinTest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QToolButton>

namespace {

// The two real roads of a watched file against the sample server: what they hand the check-in,
// and what becomes of the original after the upload.
class GlimsaveRoadsTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        SetFormatSettings({});
        savedProfile_ = CurrentProfile;
        CurrentProfile.CreateRecord = true;
        CurrentProfile.CreateDocument = true;
        caller.Server.Server = QStringLiteral("127.0.0.1");
        // Both ports lead to the one fake server, so it records every kind of request together.
        caller.Server.Port = server.port();
        caller.Server.DocPort = server.port();
        caller.Login.DB = QStringLiteral("Main");
        // The roads reach the connection through the context, so this must be set before a test
        // uses them.
        context.tp = &caller;
    }
    void TearDown() override
    {
        CurrentProfile = savedProfile_;
        StavlinTest::TearDown();
    }

    // A watched file and its copy, as the queue hands them to a road.
    TGSCheckInJob Job(int DTID)
    {
        TGSCheckInJob job;
        job.Original = writeFile(QStringLiteral("watched/Invoice 7.pdf"), "%PDF invoice");
        job.Copy = writeFile(QStringLiteral("copies/abc/Invoice 7.pdf"), "%PDF invoice");
        job.DTID = DTID;
        job.TitleAsFilename = true;
        // Taken once the original is written, so it describes the file as it was when copied; any
        // later change makes the two differ.
        job.Stamp = FileStampOf(job.Original);
        return job;
    }

    FakeServer server;
    TSVTP caller;
    FakeCheckInContext context;
    TSVUCI uci;
    std::vector<QString> notices;
    // Declared after context, uci and notices because members are built in that order and this one
    // is given the first two and writes to the third.
    TGSMainRoads roads{context, uci, [this](const QString& Text) { notices.push_back(Text); }};

private:
    TKWProfileItem savedProfile_;
};

}  // namespace

TEST_F(GlimsaveRoadsTest, FormlessRoadUploadsTheCopyAndDeletesTheUnchangedOriginal)
{
    // The answer has to be in place before the check-in, which sends this request while it runs.
    server.reply(53, FakeReply::ok(WriteCommaText({"0", "77", ""})));
    const TGSCheckInJob job = Job(5);
    QString error;
    ASSERT_TRUE(roads.CheckInWithoutForm(job, error)) << error.toStdString();

    // Asking with value(0) yields an empty request if none arrived, so the checks below fail
    // without reading past the list.
    const FakeRequest create = server.requestsFor(53).value(0);
    EXPECT_EQ(create.postParams().value(0), u"5");
    // With TitleAsFilename set, "Invoice 7.pdf" gives the title without its extension.
    EXPECT_EQ(create.postParams().value(4), u"Invoice 7");
    ASSERT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_EQ(server.requestsFor(1)[0].body, "%PDF invoice");
    EXPECT_FALSE(QFile::exists(job.Original));
    EXPECT_TRUE(QFile::exists(job.Copy)) << "the copy is the cleanup list's";
}

TEST_F(GlimsaveRoadsTest, OriginalChangedAfterItsCopyStaysAfterTheUpload)
{
    server.reply(53, FakeReply::ok(WriteCommaText({"0", "77", ""})));
    TGSCheckInJob job = Job(5);
    {
        // The block closes the file, so the added text is on disk before the check-in. The
        // original grows from 12 to 29 bytes after its stamp was taken.
        QFile original(job.Original);
        ASSERT_TRUE(original.open(QIODevice::Append));
        original.write(" and a later page");
    }
    QString error;
    ASSERT_TRUE(roads.CheckInWithoutForm(job, error)) << error.toStdString();
    // Shows that the upload did take place, so the original was kept because it changed and not
    // because the check-in failed.
    ASSERT_EQ(server.requestsFor(1).size(), 1);
    EXPECT_TRUE(QFile::exists(job.Original));
}

TEST_F(GlimsaveRoadsTest, FailedFormlessCheckInNamesTheReasonAndKeepsTheOriginal)
{
    server.reply(53, FakeReply::status("HTTP/1.1 500 Failed"));
    const TGSCheckInJob job = Job(5);
    QString error;
    EXPECT_FALSE(roads.CheckInWithoutForm(job, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFile::exists(job.Original));
}

TEST_F(GlimsaveRoadsTest, FormRoadOpensTheCopyOnTopWithTheTypeRequestedAndItsControlsHidden)
{
    const TGSCheckInJob job = Job(12);
    bool seen = false;
    // Shown with the instance's type's entry form asked for.
    WhenReady([this] { return VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm")) && !server.requestsFor(52).isEmpty(); },
              [&] {
                  auto* form = VisibleWindow<TCheckInFrm>(QStringLiteral("CheckInFrm"));
                  seen = true;
                  // The job's type, 12, is passed on as text both in the request and in the form.
                  EXPECT_EQ(server.requestsFor(52)[0].postParams().value(0), u"12");
                  EXPECT_EQ(form->DTID, u"12");
                  EXPECT_EQ(form->FileName, job.Copy);
                  EXPECT_EQ(form->DefaultTitle, u"Invoice 7");
                  // The form uploads the copy, so the original and its stamp travel with the
                  // connection to allow the deletion afterwards.
                  EXPECT_EQ(form->TP->DeleteFilename, job.Original);
                  EXPECT_EQ(form->TP->DeleteFilenameStamp, job.Stamp);
                  EXPECT_TRUE(form->DeleteAfterUpload);
                  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
                  // The type is already fixed by the instance, so the controls for choosing one
                  // are not shown.
                  EXPECT_FALSE(form->DTCB->isVisible());
                  EXPECT_FALSE(form->DTBtn->isVisible());
                  EXPECT_FALSE(form->DTLbl->isVisible());
                  // Closes the form, without which the CheckInWithForm call below would not
                  // return.
                  form->reject();
              });
    roads.CheckInWithForm(job);
    EXPECT_TRUE(seen);
}

TEST_F(GlimsaveRoadsTest, FormRoadLetsTheUserChooseTheTypeWhenTheInstanceHasNone)
{
    // A type of -1 means that the instance has none; the form turns it into "0" and shows the
    // choice.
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
