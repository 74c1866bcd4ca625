/*
 * Runs the definition window of a master document type against a fake server and checks both
 * directions: how a MethodGetMDT reply fills the controls, and which lines and headers OK sends
 * back with MethodModifyMDT. A test queues its replies, opens the window through Load, changes
 * controls and presses OK through PressOK. Replies must be set before Load, because that is when
 * they are requested. The FTP tests talk to a small real FTP server on a second thread, while the
 * window keeps running on the test's own thread. CurrentProfile and the recorded message boxes are
 * state shared with the window, so tests read them to see what a save or a failure left behind.
 */
#include "SVMDT.h"
#include "SVMDTUI.h"

#include "CommaText.h"
#include "SVFormats.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVUDFs.h"
#include "SVTKWFiles.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SVTPThread.h"
#include "SVTxt.h"
#include "TreeGridView.h"

#include "Activation.h"
#include "FakeServer.h"
#include "ListRows.h"
#include "ModalWindows.h"
#include "SampleMDTDefinition.h"
#include "RecordEditorTest.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <future>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The sample definition with every lookup and flag of the General tab set, so each travels back.
QStringList FullDefinition()
{
    QStringList items = SampleMDTDefinitionItems();
    // A lookup travels to the window as id and caption in one comma text, but only the id goes
    // back: "301,Invoice" returns as "301".
    const auto pair = [](const char* id, const char* name) {
        return WriteCommaText({QString::fromLatin1(id), QString::fromLatin1(name)});
    };
    items[2] = u"1"_s;
    items[3] = u"KDX Main"_s;
    // Each field name carries its own index, so two swapped items show up as a mismatch instead of
    // passing unnoticed.
    for (int item = 4; item <= 8; ++item)
        items[item] = u"Field%1"_s.arg(item);
    items[11] = pair("301", "Invoice");
    items[12] = pair("203", "Credits");
    items[13] = pair("204", "Enrolled");
    items[14] = pair("302", "Comment");
    items[15] = WriteCommaText({u"1"_s, u"1"_s, u"40"_s, u"Campus"_s, u"205"_s, u"Active"_s, u"206"_s, u"Status"_s});
    items[16] = pair("7", "Transcript");
    items[17] = pair("201", "Name");
    items[18] = pair("206", "Status");
    items[19] = u"C:\\Archive\\"_s;
    items[20] = pair("303", "Term");
    items[21] = pair("304", "Year");
    items[22] = pair("205", "Active");
    items[23] = pair("202", "Student Number");
    // Gives ids 424 to 427, again one value per item. The temporary QByteArray lives until the end
    // of the full statement, so its constData pointer holds while pair copies the text.
    for (int item = 24; item <= 27; ++item)
        items[item] = pair(QByteArray::number(400 + item).constData(), "CV");
    items[28] = pair("201", "Name");
    items[29] = u"1"_s;
    items[30] = u"1"_s;
    items[31] = u"Received"_s;
    items[32] = pair("305", "Quick");
    items[33] = pair("202", "Student Number");
    items[35] = u"1"_s;
    items[42] = u"1"_s;
    items[43] = u"30"_s;
    // Written with DateToStr, as the expected label and line are, so the test does not rest on one
    // date format.
    items[44] = DateToStr(EncodeDate(QDate(2027, 1, 15)));
    items[45] = u"\\\\srv\\drawers\\"_s;
    items[46] = pair("9", "Urgent");
    items[47] = u"Mark Urgent"_s;
    items[48] = u"1"_s;
    items[49] = u"1"_s;
    items[57] = u"1"_s;
    // Each row is the tick and then the field's id, in display order. Putting 202 before 201 gives
    // the entry form an order of its own, and only 202 and 203 are ticked, so order and ticks are
    // both seen to survive.
    items[60] = Rows({{u"1"_s, u"202"_s}, {u"0"_s, u"201"_s}, {u"1"_s, u"203"_s}, {u"0"_s, u"204"_s},
                      {u"0"_s, u"205"_s}, {u"0"_s, u"206"_s}});
    return items;
}

// An FTP server for one passive upload, on its own thread: it logs anyone in, keeps the user name
// and what STOR sent, and ends with QUIT. A held server takes the connection but greets only once
// released, so the client waits on it for as long as a test looks on.
class OneUploadFTPServer {
public:
    explicit OneUploadFTPServer(bool Held = false)
        : held_(Held)
    {
        // The constructor blocks on the future until the thread has bound its port, so port() is
        // usable as soon as the object exists. The promise is a local passed by reference, which
        // works because the thread uses it only for that one answer.
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        thread_ = std::thread([this, &listening] { Serve(listening); });
        port_ = port.get();
    }
    // Waits for the client's QUIT (or the guard time).
    void join()
    {
        // A joined thread is no longer joinable, so a test may call join itself and the destructor
        // may call it again.
        if (thread_.joinable())
            thread_.join();
    }
    ~OneUploadFTPServer() { join(); }

    quint16 port() const { return port_; }
    // May be called once per server, since a promise accepts only one value and a second set_value
    // throws. Without it a held server greets anyway when the guard time runs out.
    void Release() { release_.set_value(); }

    // Atomic because tests poll it while the server thread is still running. The three fields
    // below are plain and written by that thread, so read them only after join().
    std::atomic<bool> Connected{false};
    QString UserName;
    QString FileName;
    QByteArray Bytes;

private:
    // Runs entirely on the server's thread, which has no event loop, so each step uses Qt's
    // blocking waitFor calls. The sockets are created here because a Qt socket must be used from
    // the thread it belongs to. A wait that runs out ends the conversation by returning, and that
    // lets join() finish.
    void Serve(std::promise<quint16>& Listening)
    {
        QTcpServer control;
        control.listen(QHostAddress::LocalHost);
        Listening.set_value(control.serverPort());
        if (!control.waitForNewConnection(kWait))
            return;
        // The socket is a child of control. Being declared later, it is destroyed first and
        // removes itself from its parent, so it is not deleted twice.
        std::unique_ptr<QTcpSocket> client(control.nextPendingConnection());
        const auto say = [&](const QByteArray& line) {
            client->write(line + "\r\n");
            client->waitForBytesWritten(kWait);
        };
        // Lives outside the command loop because EPSV opens the port in one round and STOR accepts
        // the connection in a later one.
        QTcpServer data;
        // Set after the connection is accepted but before the greeting, so a test that sees it
        // knows the client is now waiting for the server.
        Connected = true;
        if (held_)
            release_.get_future().wait_for(std::chrono::milliseconds(kWait));
        say("220 ready");
        for (;;) {
            // A complete line already in the buffer is taken first. Waiting for new bytes in that
            // case would hang, because the client sends nothing more until it has its answer.
            if (!client->canReadLine() && !client->waitForReadyRead(kWait))
                return;
            const QByteArray line = client->readLine().trimmed();
            // The verb ends at the first blank, or is the whole line if there is none, and the
            // rest is kept as one argument, blanks included. "USER  registrar " is trimmed at its
            // end only, so mid(5) gives " registrar" with its leading blank.
            const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
            const QString argument = QString::fromUtf8(line.mid(verb.size() + 1));
            if (verb == "USER") {
                UserName = argument;
                say("331 password please");
            } else if (verb == "PASS") {
                say("230 logged in");
            } else if (verb == "PWD") {
                say("257 \"/\"");
            } else if (verb == "EPSV") {
                // The system picks a free port, and the 229 reply carries it between the bars, as
                // in (|||50123|). This is the only way here to open a data connection, so the
                // client must be in passive mode.
                data.listen(QHostAddress::LocalHost);
                say("229 Entering Extended Passive Mode (|||" + QByteArray::number(data.serverPort()) + "|)");
            } else if (verb == "STOR") {
                FileName = argument;
                say("150 go ahead");
                if (!data.waitForNewConnection(kWait))
                    return;
                std::unique_ptr<QTcpSocket> upload(data.nextPendingConnection());
                // In an FTP stream the end of the file is the client closing the data connection.
                // That makes waitForReadyRead fail and ends the loop, and the read after it
                // collects whatever was still buffered.
                while (upload->waitForReadyRead(kWait))
                    Bytes += upload->readAll();
                Bytes += upload->readAll();
                say("226 stored");
            } else if (verb == "QUIT") {
                say("221 bye");
                return;
            } else {
                say("200 ok");
            }
        }
    }

    const bool held_;
    std::promise<void> release_;
    std::thread thread_;
    quint16 port_ = 0;
};

// A real PNG built in memory, since the window has to decode the reply into a pixmap for the icon
// test to see anything.
QByteArray IconBytes()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fixture for the window. It keeps one TSVMDT that Load creates on demand and reuses, so loading
// twice fills the same object again; a test that needs a fresh window calls mdt.reset() first.
class MDTDefinitionTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        Serve(SampleMDTDefinitionItems());
        // The saved name differs from the "Student" that is sent, so a test can tell that
        // MDTName() comes from the server's reply and not from the name box.
        server.reply(TKWMethod::MethodModifyMDT, FakeReply::ok(WriteCommaText({u"Student Saved"_s})));
        server.reply(TKWMethod::MethodGetIcon, FakeReply::ok(IconBytes()));
    }

    void TearDown() override
    {
        // The window goes first, while the owner and the server it was built on still stand.
        mdt.reset();
        RecordEditorTest::TearDown();
    }

    void Serve(const QStringList& items)
    {
        // Replaces the definition for the next view only; a window already filled does not change
        // until Load runs again.
        server.reply(TKWMethod::MethodGetMDT, FakeReply::ok(WriteCommaText(items)));
    }

    // Opens the definition and returns once its reply has been handled. The reference belongs to
    // mdt, so it must not be used after mdt.reset().
    TSVMDTUIFrm& Load()
    {
        if (!mdt) {
            mdt = std::make_unique<TSVMDT>(owner.get());
            mdt->OnComplete = [this](const QString&, const QStringList&, int, TSVAction action) {
                completions.append(action);
            };
        }
        // Emptied before the request so that the wait sees this view's completion and not an
        // earlier one, and emptied again afterwards so that PressOK starts from nothing.
        completions.clear();
        mdt->GetMDT(&caller, false, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
        completions.clear();
        return *mdt->MDTForm();
    }

    // OK, and the request the modify sent; nothing when a check stopped it.
    std::optional<FakeRequest> PressOK(TSVMDTUIFrm& f)
    {
        // The condition holds as soon as any completion is recorded, so each press needs a Load
        // before it. A second press straight after the first would find the old completion still
        // in the list.
        return PressModify(f, TKWMethod::MethodModifyMDT, [&] { return !completions.isEmpty(); });
    }

    std::unique_ptr<TSVMDT> mdt;
    QList<TSVAction> completions;
};

// The widest check of the round trip: every item FullDefinition sets is looked for in the window
// or in the request, and the save must also reach CurrentProfile.
TEST_F(MDTDefinitionTest, TheDefinitionTravelsBackLineByLine)
{
    Serve(FullDefinition());
    TSVMDTUIFrm& f = Load();
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetMDT).value(0).postParams().isEmpty());
    EXPECT_EQ(f.windowTitle(), u"Master Document Type"_s);
    EXPECT_EQ(f.OKBtn->text(), u"Modify"_s);
    EXPECT_TRUE(f.OKBtn->isEnabled());
    EXPECT_EQ(f.PC->currentWidget(), f.GeneralTS);
    EXPECT_EQ(f.PC->count(), 9);
    EXPECT_EQ(f.PC->tabText(f.PC->indexOf(f.RWFTS)), u"&Record Workflow"_s);
    EXPECT_EQ(f.PC->tabText(f.PC->indexOf(f.RavelbookTS)), u"&Ravelbook"_s);
    EXPECT_EQ(f.RWFTriggerMDTUDLUS->Caption(), u"Document List Trigger UDF"_s);
    EXPECT_EQ(f.SGIMOLUS->Text(), u"Campus"_s);
    EXPECT_TRUE(f.SGIMDTUDFLUS->isEnabled());
    EXPECT_TRUE(f.KDXDBLUS->isEnabled());
    EXPECT_TRUE(f.CV_DocStatus_RestrictTo_ValLUS->isEnabled());
    EXPECT_EQ(f.T2FTP_PwdLE->echoMode(), QLineEdit::Password);
    // The label joins the stored date of item 44 to the word Days; nothing is calculated from
    // today when a definition is merely loaded.
    EXPECT_EQ(f.Pwd_Exp_OnLbl->text(), u"Days (Next:  "_s + DateToStr(EncodeDate(QDate(2027, 1, 15))) + u')');
    EXPECT_EQ(Names(f.UDFsFTV),
              (QStringList{u"Name"_s, u"Student Number"_s, u"Credits"_s, u"Enrolled"_s, u"Active"_s, u"Status"_s}));
    // Two of six rows are ticked and 202 leads, just as item 60 was served, while the list of
    // fields above keeps the order of item 59.
    EXPECT_EQ(Names(f.EFFTV).value(0), u"Student Number"_s);
    EXPECT_EQ(f.EFFTV->grid()->checkCounts().rows, 2);
    EXPECT_EQ(f.SFFTV->grid()->checkCounts().rows, 6);
    EXPECT_EQ(f.UDFsFTV->grid()->data(f.UDFsFTV->grid()->index(2, 2)).toString(), u"Integer"_s);
    EXPECT_EQ(f.UDFsFTV->grid()->data(f.UDFsFTV->grid()->index(4, 5)).toString(), u"Yes"_s);
    EXPECT_EQ(Names(f.WMFTV), (QStringList{u"Name"_s, u"Student Number"_s, u"Document Type"_s}));
    EXPECT_EQ(ReadRows(f.RavelbookCategoryRows()).size(), 3);
    EXPECT_EQ(ReadRows(f.RavelbookRows()).value(0).value(1), u"Admission Packet"_s);
    EXPECT_EQ(f.CVDocStatusFieldID(), u"424"_s);

    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    const QStringList lines = sent->postParams();
    // The list is indexed by request line, 0 to 65. Ticks arrive as "1" but leave as "-1": the
    // served row 1,202 goes back as -1,202, and an unticked 0 stays 0.
    const QStringList expected{
        u"Student"_s, u"1"_s, u"1"_s, u"KDX Main"_s, u"Field4"_s, u"Field5"_s, u"Field6"_s, u"Field7"_s, u"Field8"_s,
        u"201"_s, u"202"_s, u"301"_s, u"203"_s, u"204"_s, u"302"_s, u"1"_s, u"1"_s, u"40"_s, u"205"_s, u"206"_s,
        u"7"_s, u"201,202,203,204,205,206"_s, Rows({{u"-1"_s, u"202"_s}, {u"0"_s, u"201"_s}, {u"-1"_s, u"203"_s},
                                                    {u"0"_s, u"204"_s}, {u"0"_s, u"205"_s}, {u"0"_s, u"206"_s}}),
        Rows({{u"-1"_s, u"201"_s}, {u"-1"_s, u"202"_s}, {u"-1"_s, u"203"_s}, {u"-1"_s, u"204"_s},
              {u"-1"_s, u"205"_s}, {u"-1"_s, u"206"_s}}),
        u"201"_s, u"206"_s, u"C:\\Archive\\"_s, u"303"_s, u"304"_s, u"424"_s, u"425"_s, u"426"_s, u"427"_s, u"201"_s,
        u"1"_s, u"1"_s, u"Received"_s, u"202"_s, u"1"_s, u"Registrar"_s, u"ftp.example.org"_s, u"21"_s, u"1"_s,
        u"registrar"_s, u"sample-ftp-password"_s, u"1"_s, u"Arial"_s, u"10"_s, u"1"_s, u"0"_s, u"F4F4F4"_s,
        u"DEF3CE"_s, u"1"_s, u"201,202,-3"_s, u"1"_s, u"205"_s, u"202"_s, u"305"_s, u"\\\\srv\\drawers\\"_s, u"9"_s,
        u"Mark Urgent"_s, u"1"_s, u"1"_s, u"1"_s, u"30"_s, DateToStr(EncodeDate(QDate(2027, 1, 15)))};
    // Must stop the test on a mismatch, because the loop below reads with at(), which does not
    // allow an index past the end.
    ASSERT_EQ(lines.size(), kMDTModifyLines);
    for (int line = 0; line < kMDTModifyLines; ++line)
        EXPECT_EQ(lines.at(line), expected.at(line)) << "line " << line;
    // Both headers report a change made in this window. Expiration was already on when loaded and
    // no field was added or removed, so both are "0".
    EXPECT_EQ(sent->header(u"Pwd_Exp_NowEnabled"), u"0"_s);
    EXPECT_EQ(sent->header(u"AssignedUDFsModified"), u"0"_s);

    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(mdt->MDTName(), u"Student Saved"_s);
    // A successful OK copies these settings into the running session as well, so they take effect
    // without loading the definition again.
    EXPECT_EQ(CurrentProfile.FTPTargetName, u"Registrar"_s);
    EXPECT_EQ(CurrentProfile.DocStatusValue, u"Received"_s);
    EXPECT_EQ(CurrentProfile.ChangeUDFID, u"305"_s);
    EXPECT_EQ(CurrentProfile.ChangeUDFName, u"Quick"_s);
}

TEST_F(MDTDefinitionTest, EmptyLookupsGoBackAsZeroAndASecondViewReplacesEverything)
{
    Serve(FullDefinition());
    // Fills the window with every lookup set and saves nothing. Whatever the second, plainer view
    // fails to clear would show up as a leftover below.
    Load();
    Serve(SampleMDTDefinitionItems());
    TSVMDTUIFrm& f = Load();
    for (TSVLUS* lookup : {f.SGIMOLUS, f.SGIMDTUDFLUS, f.SGIModMDTUDFLUS, f.QFUFlagLUS, f.ModRec_UDFLUS}) {
        EXPECT_TRUE(lookup->Value().isEmpty()) << lookup->objectName().toStdString();
        EXPECT_TRUE(lookup->Text().isEmpty()) << lookup->objectName().toStdString();
    }
    EXPECT_FALSE(f.SGIMOLUS->isEnabled());
    EXPECT_FALSE(f.CV_DocStatus_RestrictTo_ValLUS->isEnabled());
    EXPECT_EQ(f.Pwd_Exp_OnLbl->text(), u"Days"_s);
    EXPECT_EQ(f.EFFTV->grid()->checkCounts().rows, 6);

    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    const QStringList lines = sent->postParams();
    for (int line : {11, 12, 17, 18, 19, 20, 55, 57, 59})
        EXPECT_EQ(lines.value(line), u"0"_s) << "line " << line;
    EXPECT_EQ(lines.value(65), QString());
    EXPECT_EQ(CurrentProfile.FTPTargetName, QString());
    EXPECT_EQ(CurrentProfile.ChangeUDFID, u"0"_s);
    EXPECT_EQ(CurrentProfile.ChangeUDFName, QString());
}

// One row of the table of OK checks: a change to a freshly loaded window and what OK must then do.
struct CheckCase {
    const char* name;
    std::function<void(TSVMDTUIFrm&)> change;
    QString message;  // empty: OK sends
    // Object name of the page that must be in front after OK. For a case that is sent this is the
    // page already showing.
    const char* tab;
};

void Tick(QCheckBox* check, bool on)
{
    // Clicks instead of calling setChecked, because only a click emits clicked() and so runs
    // handlers tied to that signal. A box already in the wanted state is left alone, as a click
    // would turn it over.
    if (check->isChecked() != on)
        check->click();
}

// The rows do not depend on each other, since the test builds a new window for each. Each change
// starts from the sample definition and breaks one rule, except for the row that breaks several to
// show which message wins.
const CheckCase kChecks[] = {
    {"blank name", [](TSVMDTUIFrm& f) { f.NameTxt->setText(u"  "_s); }, u"Please assign a 'Name'."_s, "GeneralTS"},
    {"KDX without database",
     [](TSVMDTUIFrm& f) {
         Tick(f.KDXEnabledChk, true);
         f.KDXDBLUS->SetText(QString());
     },
     u"Please select a 'KDX Database'."_s, "GeneralTS"},
    {"KDX without group field",
     [](TSVMDTUIFrm& f) {
         Tick(f.KDXEnabledChk, true);
         f.KDXDBLUS->SetText(u"KDX"_s);
         // Fills the database and four of the field names, so the client group is the one thing
         // left to complain about.
         for (TSVTxt* text : {f.KDXNameTxt, f.KDXNumberTxt, f.KDXFYETxt, f.KDXEntityTxt})
             text->SetText(u"x"_s);
     },
     u"Please provide a Tutorvale 'Client Group' Field Name."_s, "GeneralTS"},
    {"inheritance without organisation", [](TSVMDTUIFrm& f) { Tick(f.SGIEnabledChk, true); },
     u"Please assign a Security Group Inheritance Master Organization."_s, "GeneralTS"},
    {"inheritance without creation field",
     [](TSVMDTUIFrm& f) {
         Tick(f.SGIEnabledChk, true);
         f.SGIMOLUS->SetValue({u"40"_s});
         f.SGIMOLUS->SetText(u"Campus"_s);
     },
     u"Please assign a Security Group Inheritance Creation MDT UDF."_s, "GeneralTS"},
    {"no active entry field", [](TSVMDTUIFrm& f) { f.EFFTV->deselectAllChecks(); },
     u"Please activate at least one field on the Entry Form."_s, "EFTS"},
    {"no active search field", [](TSVMDTUIFrm& f) { f.SFFTV->deselectAllChecks(); },
     u"Please activate at least one field on the Search Form."_s, "SFTS"},
    {"blank name and no fields: the last wins",
     [](TSVMDTUIFrm& f) {
         // The blank name alone would give the 'Name' message on the General page. Removing every
         // field also empties the entry and search forms, yet the message about the missing fields
         // is the one shown.
         f.NameTxt->clear();
         f.UDFsFTV->selectAllChecks();
         f.RemoveUDFs();
     },
     u"Please assign at least one User-Defined Field."_s, "UDFsTS"},
    {"no FTP name", [](TSVMDTUIFrm& f) { f.T2FTP_NameLE->setText(u" "_s); }, u"A 'Name' must be assigned"_s, "FTPTS"},
    {"custom layout without fields",
     [](TSVMDTUIFrm& f) {
         Tick(f.WM_LOChk, true);
         // The layout box has to be ticked for the empty list to matter to this check.
         f.WMFTV->grid()->clear();
     },
     u"Please assign at least one User-Defined Field"_s, "WMTS"},
    {"interval x",
     [](TSVMDTUIFrm& f) {
         Tick(f.Pwd_ExpChk, true);
         f.Pwd_Exp_InLE->setText(u"x"_s);
     },
     u"Password Expiration - Days:  'x' is not a valid integer"_s, "GeneralTS"},
    {"interval 0",
     [](TSVMDTUIFrm& f) {
         Tick(f.Pwd_ExpChk, true);
         f.Pwd_Exp_InLE->setText(u"0"_s);
     },
     u"Password Expiration - Days:  Must be a value greater than zero"_s, "GeneralTS"},
    {"interval -5",
     [](TSVMDTUIFrm& f) {
         Tick(f.Pwd_ExpChk, true);
         f.Pwd_Exp_InLE->setText(u"-5"_s);
     },
     u"Password Expiration - Days:  Must be a value greater than zero"_s, "GeneralTS"},
    {"interval x unticked", [](TSVMDTUIFrm& f) { f.Pwd_Exp_InLE->setText(u"x"_s); }, QString(), "GeneralTS"},
    {"flag without display name",
     [](TSVMDTUIFrm& f) {
         // Sets id and caption together, as a pick from the list would leave them, so only the
         // display name is missing.
         f.QFUFlagLUS->SetValue({u"9"_s});
         f.QFUFlagLUS->SetText(u"Urgent"_s);
     },
     u"A Quick Flag Update - Display Name must be assigned"_s, "GeneralTS"},
};

TEST_F(MDTDefinitionTest, OKRunsEveryCheckAndShowsTheLastThatFails)
{
    for (const CheckCase& c : kChecks) {
        // A new window for each case, so neither a changed control nor the page brought forward by
        // the last failure carries over.
        mdt.reset();
        TSVMDTUIFrm& f = Load();
        // The recorded messages pile up over the loop. The count taken now is the index of the
        // first box this case shows.
        const qsizetype boxes = dialogs.messageTexts().size();
        c.change(f);
        const std::optional<FakeRequest> sent = PressOK(f);
        EXPECT_EQ(f.PC->currentWidget()->objectName(), QString::fromLatin1(c.tab)) << c.name;
        if (c.message.isEmpty()) {
            ASSERT_TRUE(sent) << c.name;
            EXPECT_EQ(sent->postParams().value(64), u"90"_s) << c.name;
            continue;
        }
        EXPECT_FALSE(sent) << c.name;
        EXPECT_EQ(dialogs.messageTexts().value(boxes), c.message) << c.name;
        EXPECT_EQ(f.CancelBtn->text(), u"Cancel"_s) << c.name;
    }
}

TEST_F(MDTDefinitionTest, TheFTPHostLosesItsSchemeAndSlashAndABadPortBecomes21)
{
    // The scheme is matched in any letter case and one closing slash goes, but only for ftp: the
    // sftp address stays whole.
    const std::pair<QString, QString> hosts[] = {
        {u"FtP://files.example.org/"_s, u"files.example.org"_s},
        {u"ftp://files.example.org"_s, u"files.example.org"_s},
        {u"files.example.org/"_s, u"files.example.org"_s},
        {u"sftp://files.example.org"_s, u"sftp://files.example.org"_s},
    };
    TSVMDTUIFrm& f = Load();
    for (const auto& [typed, stored] : hosts) {
        f.T2FTP_HostLE->setText(typed);
        f.NormaliseFTP();
        EXPECT_EQ(f.T2FTP_HostLE->text(), stored) << typed.toStdString();
    }
    f.T2FTP_HostLE->setText(u"ftp://FILES/"_s);
    f.T2FTP_PortLE->setText(u"abc"_s);
    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->postParams().value(40), u"FILES"_s);
    EXPECT_EQ(sent->postParams().value(41), u"21"_s);
    EXPECT_EQ(f.T2FTP_PortLE->text(), u"21"_s);
}

TEST_F(MDTDefinitionTest, PasswordExpirationIsNewlyEnabledOnlyWhenItWasOffAndIsTickedNow)
{
    struct Case {
        const char* name;
        bool loaded;
        bool ticked;
        const char* header;
    };
    // All four combinations of the loaded and the final state; only the step from off to on gives
    // "1".
    const Case cases[] = {{"on and kept", true, true, "0"},
                          {"off, ticked now", false, true, "1"},
                          {"on, unticked", true, false, "0"},
                          {"off and kept", false, false, "0"}};
    for (const Case& c : cases) {
        QStringList items = SampleMDTDefinitionItems();
        // Item 42 is the expiration flag as loaded, the state the window remembers in
        // PwdExpWasEnabled and later compares with the box.
        items[42] = c.loaded ? u"1"_s : u"0"_s;
        Serve(items);
        mdt.reset();
        TSVMDTUIFrm& f = Load();
        EXPECT_EQ(f.PwdExpWasEnabled, c.loaded) << c.name;
        Tick(f.Pwd_ExpChk, c.ticked);
        const std::optional<FakeRequest> sent = PressOK(f);
        ASSERT_TRUE(sent) << c.name;
        EXPECT_EQ(sent->header(u"Pwd_Exp_NowEnabled"), QString::fromLatin1(c.header)) << c.name;
    }
}

TEST_F(MDTDefinitionTest, TickingPasswordExpirationShowsTheDateTheIntervalReaches)
{
    TSVMDTUIFrm& f = Load();
    // The interval goes in before the click because ticking the box is what works out the date
    // from it.
    f.Pwd_Exp_InLE->setText(u"30"_s);
    f.Pwd_ExpChk->click();
    const QString date = DateToStr(Today() + 30);
    EXPECT_EQ(f.Pwd_Exp_OnLbl->text(), u"Days (Next:  "_s + date + u')');
    EXPECT_TRUE(f.Pwd_Exp_InLE->isEnabled());
    EXPECT_EQ(f.MDTFields().value(65), date);
    f.Pwd_ExpChk->click();
    EXPECT_EQ(f.Pwd_Exp_OnLbl->text(), u"Days"_s);
    EXPECT_FALSE(f.Pwd_Exp_InLE->isEnabled());
}

TEST_F(MDTDefinitionTest, RemovingAFieldTakesItOffBothFormsAndMarksTheAssignmentChanged)
{
    TSVMDTUIFrm& f = Load();
    // With nothing ticked the menu acts on the current row and names it. Once rows are ticked they
    // take over: Delete removes 201, 202 and 204 and leaves the current row, Credits, in place.
    f.UDFsFTV->setCurrentIndex(f.UDFsFTV->grid()->find(203));
    f.UpdateUDFsPopup();
    EXPECT_EQ(f.UDFsPUMRemove->text(), u"&Remove User-Defined Field 'Credits' (Del)"_s);
    for (qint64 tag : {201, 202, 204})
        f.UDFsFTV->grid()->setChecked(f.UDFsFTV->grid()->find(tag), true);
    f.UpdateUDFsPopup();
    EXPECT_EQ(f.UDFsPUMRemove->text(), u"&Remove 3 Selected User-Defined Fields (Del)"_s);
    QTest::keyClick(f.UDFsFTV, Qt::Key_Delete);
    const QStringList left{u"Credits"_s, u"Active"_s, u"Status"_s};
    EXPECT_EQ(Names(f.UDFsFTV), left);
    EXPECT_EQ(Names(f.EFFTV), left);
    EXPECT_EQ(Names(f.SFFTV), left);
    EXPECT_EQ(f.UDFsFTV->grid()->checkCounts().rows, 0);
    // All six fields were active in the sample, and removing three leaves the ticks of the other
    // three as they were.
    EXPECT_EQ(f.EFFTV->grid()->checkCounts().rows, 3);
    EXPECT_TRUE(f.AssignedUDFsModified);

    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->postParams().value(21), u"203,205,206"_s);
    EXPECT_EQ(sent->header(u"AssignedUDFsModified"), u"1"_s);
}

TEST_F(MDTDefinitionTest, TheSpinButtonsOrderTheFormsAndStopAtTheEnds)
{
    TSVMDTUIFrm& f = Load();
    // Field 206 is already last, so Down must change nothing; Up then moves it from index 5 to 4.
    // The search form is tried at the other end, where Up on the first row does nothing and Down
    // moves it to index 1.
    f.EFFTV->setCurrentIndex(f.EFFTV->grid()->find(206));
    f.EFSBtn.DownBtn->click();
    EXPECT_EQ(Names(f.EFFTV).constLast(), u"Status"_s);
    f.EFSBtn.UpBtn->click();
    EXPECT_EQ(Names(f.EFFTV).value(4), u"Status"_s);
    f.SFFTV->setCurrentIndex(f.SFFTV->grid()->find(201));
    f.SFSBtn.UpBtn->click();
    f.SFSBtn.DownBtn->click();
    EXPECT_EQ(Names(f.SFFTV).value(1), u"Name"_s);
    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ(ReadRows(sent->postParams().value(22)).value(4), (QStringList{u"-1"_s, u"206"_s}));
    EXPECT_EQ(ReadRows(sent->postParams().value(23)).value(1), (QStringList{u"-1"_s, u"201"_s}));
}

TEST_F(MDTDefinitionTest, TheWebMethodsListRemovesOnlyUserDefinedFields)
{
    TSVMDTUIFrm& f = Load();
    // The entry with tag -3 is Document Type, which is no user-defined field, so it cannot be
    // removed while 201 can.
    f.WMFTV->setCurrentIndex(f.WMFTV->grid()->find(-3));
    f.UpdateWMPopup();
    EXPECT_FALSE(f.WMPUMRemove->isEnabled());
    f.WMFTV->setCurrentIndex(f.WMFTV->grid()->find(201));
    f.UpdateWMPopup();
    EXPECT_TRUE(f.WMPUMRemove->isEnabled());
    f.WMPUMRemove->trigger();
    EXPECT_EQ(Names(f.WMFTV), (QStringList{u"Student Number"_s, u"Document Type"_s}));
}

TEST_F(MDTDefinitionTest, TheRestrictingStatusFollowsTheDocumentStatusFieldAndKeepsItsText)
{
    Serve(FullDefinition());
    TSVMDTUIFrm& f = Load();
    // Id and caption are stored apart, so both are cleared to make the lookup empty.
    f.CV_DocStatus_UDFLUS->SetValue({});
    f.CV_DocStatus_UDFLUS->SetText(QString());
    f.UpdateRestrictToStatus();
    EXPECT_FALSE(f.CV_DocStatus_RestrictTo_ValLUS->isEnabled());
    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->postParams().value(36), u"Received"_s);
    EXPECT_EQ(CurrentProfile.DocStatusValue, QString());
}

TEST_F(MDTDefinitionTest, RepliesOfTheWorkflowAndRavelbookTabsGoToTheirPages)
{
    server.reply(TKWMethod::MethodEnumRWFs, FakeReply::ok(u"workflows"_s));
    server.reply(TKWMethod::MethodDeleteRavelbook, FakeReply::ok(u"1"_s));
    TSVMDTUIFrm& f = Load();
    QStringList seen;
    f.WorkflowReply = [&](const QString& text, const QStringList&, int) { seen << u"workflow "_s + text; };
    f.RavelbookReply = [&](const QString& text, const QStringList&, int) { seen << u"ravelbook "_s + text; };
    for (TKWMethod method : {TKWMethod::MethodEnumRWFs, TKWMethod::MethodDeleteRavelbook}) {
        // Both pages share the window's own connection, so a reply is routed by the method that
        // was asked. The posted lines are cleared first, or those of an earlier request could go
        // out again.
        f.TP->Server.Method = method;
        f.TP->PostParams.clear();
        f.TP->GetData();
        // Each reply must be in before the connection is reused, so the wait is for one entry
        // after the first method and two after the second.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == (method == TKWMethod::MethodEnumRWFs ? 1 : 2); }, kWait));
    }
    EXPECT_EQ(seen, (QStringList{u"workflow workflows"_s, u"ravelbook 1"_s}));
    EXPECT_TRUE(f.OKBtn->isEnabled());
    EXPECT_EQ(f.NameTxt->text(), u"Student"_s);
}

TEST_F(MDTDefinitionTest, AFailedViewShowsTheFailureBoxAndLeavesNothingToSend)
{
    server.reply(TKWMethod::MethodGetMDT, FakeReply::status("HTTP/1.1 499 No MDT"));
    // Built by hand because Load waits for OnComplete, while this reply is reported through
    // OnFailure.
    mdt = std::make_unique<TSVMDT>(owner.get());
    QList<int> failures;
    mdt->OnFailure = [&](const QString&, int code, int, TSVAction) { failures << code; };
    mdt->GetMDT(&caller, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    EXPECT_EQ(failures.value(0), 499);
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith(u"499 ("_s));
    EXPECT_FALSE(mdt->MDTForm()->OKBtn->isEnabled());
    EXPECT_EQ(mdt->MDTName(), QString());
}

TEST_F(MDTDefinitionTest, AddedFieldsJoinBothFormsInactiveAndMarkTheAssignmentChanged)
{
    // Each row starts with the field's id and name. The second one fills all its columns, so their
    // way into the grid can be checked below.
    server.reply(TKWMethod::MethodEnumUDFs,
                 FakeReply::ok(WriteListReply({{u"301"_s, u"Guardian"_s, u"0"_s, u""_s, u""_s, u""_s},
                                               {u"302"_s, u"Year"_s, u"1"_s, u"1"_s, u"4"_s, u"1"_s}})));
    TSVMDTUIFrm& f = Load();
    // Set up before the trigger, because the picker opens and closes inside it; the checks that
    // follow trigger() need no wait of their own.
    WhenGridLoaded(u"SVUDFsUIFrm"_s, [](QWidget& window, TreeGridView& grid) {
        grid.selectAllChecks();
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    f.UDFsPUMAdd->trigger();
    const FakeRequest picker = server.requestsFor(TKWMethod::MethodEnumUDFs).value(0);
    // The picker is told which fields are already assigned, in list order.
    EXPECT_EQ(picker.header(u"ExistingUDFs"), std::optional<QString>(u"201,202,203,204,205,206"_s));
    EXPECT_EQ(picker.header(u"FilterToType"), std::optional<QString>(u"0"_s));
    EXPECT_EQ(f.UDFs->UI.Settings.RegKeyPath, u"Software\\Tolvaine\\Tutorvale\\SVMDTUIFrm\\UDFs"_s);
    EXPECT_EQ(Names(f.UDFsFTV).mid(6), (QStringList{u"Guardian"_s, u"Year"_s}));
    // The id 302 has become the row's tag, by which find() reaches it, and the first cell holds 0
    // in its place. The other cells are the reply's columns unchanged.
    EXPECT_EQ(f.UDFsFTV->grid()->row(f.UDFsFTV->grid()->find(302)).cells,
              (QStringList{u"0"_s, u"Year"_s, u"1"_s, u"1"_s, u"4"_s, u"1"_s}));
    for (TreeGridView* form : {f.EFFTV, f.SFFTV}) {
        EXPECT_EQ(Names(form).mid(6), (QStringList{u"Guardian"_s, u"Year"_s}));
        // Still six ticks among eight rows, so the new fields arrive unticked.
        EXPECT_EQ(form->grid()->checkCounts().rows, 6);
    }
    EXPECT_TRUE(f.AssignedUDFsModified);

    // Any field may go on the web methods' list, assigned or not.
    WhenGridLoaded(u"SVUDFsUIFrm"_s, [](QWidget& window, TreeGridView& grid) {
        grid.selectAllChecks();
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    f.WMPUMAdd->trigger();
    // The list sent here is that of the web methods' own grid, fixed entry -3 included, and not
    // the assigned fields.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumUDFs).value(1).header(u"ExistingUDFs"),
              std::optional<QString>(u"201,202,-3"_s));
    EXPECT_EQ(Names(f.WMFTV).mid(3), (QStringList{u"Guardian"_s, u"Year"_s}));

    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->postParams().value(21), u"201,202,203,204,205,206,301,302"_s);
    EXPECT_EQ(ReadRows(sent->postParams().value(22)).value(7), (QStringList{u"0"_s, u"302"_s}));
    EXPECT_EQ(sent->postParams().value(53), u"201,202,-3,301,302"_s);
    // The picker's header must not linger on the connection and go out with the save.
    EXPECT_FALSE(sent->header(u"ExistingUDFs"));
}

TEST_F(MDTDefinitionTest, TheIconIsFetchedOnceAndThenTakenFromTheCache)
{
    // The cache file's place is made from host and database, so both are set before the window
    // asks for the icon.
    CurrentProfile.Host = u"127.0.0.1"_s;
    CurrentProfile.DB = u"College"_s;
    TSVMDTUIFrm& f = Load();
    // The icon comes with a request of its own, which may end after Load has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.IconImg->pixmap().isNull(); }, kWait));
    const FakeRequest icon = server.requestsFor(TKWMethod::MethodGetIcon).value(0);
    EXPECT_EQ(icon.postParams(), QStringList{u"1"_s});
    EXPECT_EQ(f.IconID, u"1"_s);
    EXPECT_TRUE(QFile::exists(*IconCacheFile({CurrentProfile.Host, CurrentProfile.DB, false}, u"1"_s)));

    Load();
    EXPECT_FALSE(f.IconImg->pixmap().isNull());
    // The second view shows the icon at once and the count stays at one, so the picture came from
    // the cached file.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetIcon).size(), 1);
    const std::optional<FakeRequest> sent = PressOK(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->postParams().value(1), u"1"_s);
}

TEST_F(MDTDefinitionTest, AFailedFTPTestSaysWhyAndLeavesItsFile)
{
    TSVMDTUIFrm& f = Load();
    // Listening and closing again yields a port number that was free a moment ago and now has
    // nobody behind it, so the connection is refused quickly instead of timing out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    f.T2FTP_HostLE->setText(u"ftp://127.0.0.1/"_s);
    f.T2FTP_PortLE->setText(QString::number(port));
    const qsizetype boxes = dialogs.messageTexts().size();
    f.T2FTP_TestBtn->click();
    // The box is already corrected when click() returns; only the transfer itself is waited for.
    EXPECT_EQ(f.T2FTP_HostLE->text(), u"127.0.0.1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().value(boxes).startsWith(u"FTP Transfer test failed:  "_s));
    EXPECT_TRUE(f.T2FTP_TestBtn->isEnabled());
    const QStringList left = QDir(GetTempDir() + u"Tutorvale/Docs"_s).entryList({u"Tutorvale FTP Transfer Test *.txt"_s});
    ASSERT_EQ(left.size(), 1);
    // A colon is not allowed in a Windows file name, so none may appear in the name made for the
    // test file.
    EXPECT_FALSE(left.value(0).contains(u':'));

    // A port that is no number becomes 21 in its box before anything is sent.
    f.T2FTP_PortLE->setText(u"abc"_s);
    f.T2FTP_HostLE->setText(u"127.0.0.1"_s);
    f.NormaliseFTP();
    EXPECT_EQ(f.T2FTP_PortLE->text(), u"21"_s);
}

TEST_F(MDTDefinitionTest, ASuccessfulFTPTestUploadsItsFileAndLeavesNothingBehind)
{
    TSVMDTUIFrm& f = Load();
    OneUploadFTPServer ftp;
    f.T2FTP_HostLE->setText(u"ftp://127.0.0.1"_s);
    f.T2FTP_PortLE->setText(QString::number(ftp.port()));
    // The test server offers a data connection only through EPSV, so the upload depends on passive
    // mode.
    f.T2FTP_PassiveChk->setChecked(true);
    f.T2FTP_UNLE->setText(u" registrar "_s);
    const qsizetype boxes = dialogs.messageTexts().size();
    f.T2FTP_TestBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));
    // The server thread writes the name, file name and bytes without a lock; they may be read only
    // after it has ended.
    ftp.join();

    // Typed blanks go as typed; the line's own end is all the server trims.
    EXPECT_EQ(ftp.UserName, u" registrar"_s);
    ASSERT_TRUE(ftp.FileName.startsWith(u"Tutorvale FTP Transfer Test ["_s));
    // The uploaded file holds its own name and a line end, which lets the test check the content
    // without knowing the name in advance.
    EXPECT_EQ(ftp.Bytes, ftp.FileName.toUtf8() + "\r\n");
    EXPECT_EQ(dialogs.messageTexts().value(boxes),
              u"FTP Transfer test succeeded:  '"_s + ftp.FileName + u"' transferred to '127.0.0.1'"_s);
    EXPECT_FALSE(QFile::exists(GetTempDir() + u"Tutorvale/Docs/"_s + ftp.FileName));
}

// Freezes an FTP test halfway: the client is connected but has no greeting yet, so a test can look
// at the window, or remove it, while the upload is under way.
class MDTFTPTestWhileHeld : public MDTDefinitionTest {
protected:
    // Starts the test against a server that holds it, once no request of the window runs (a
    // request's end would put the cursor back).
    TSVMDTUIFrm& StartHeldTest()
    {
        TSVMDTUIFrm& f = Load();
        EXPECT_TRUE(QTest::qWaitFor([] { return TSVTPThread::LiveCount() == 0; }, kWait));
        f.T2FTP_HostLE->setText(u"127.0.0.1"_s);
        f.T2FTP_PortLE->setText(QString::number(ftp.port()));
        f.T2FTP_PassiveChk->setChecked(true);
        // Counted before the click, so the message at this index can only be one shown after the
        // test began.
        boxes = dialogs.messageTexts().size();
        f.T2FTP_TestBtn->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ftp.Connected.load(); }, kWait));
        return f;
    }

    // A member, so it outlives the test body and TearDown; its destructor then joins the thread.
    OneUploadFTPServer ftp{true};
    qsizetype boxes = 0;
};

TEST_F(MDTFTPTestWhileHeld, TheWindowStaysResponsiveWithTheBusyCursorAndTheButtonDisabled)
{
    TSVMDTUIFrm& f = StartHeldTest();
    bool ticked = false;
    // A zero timer fires only when the window's thread handles events, which it could not do if
    // the upload were blocking it.
    QTimer::singleShot(0, &f, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, kWait));
    EXPECT_FALSE(f.T2FTP_TestBtn->isEnabled());
    EXPECT_EQ(ScreenCursor(), Qt::WaitCursor);
    EXPECT_EQ(dialogs.messageTexts().size(), boxes);

    ftp.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));
    ftp.join();
    EXPECT_TRUE(dialogs.messageTexts().value(boxes).startsWith(u"FTP Transfer test succeeded:  '"_s));
    EXPECT_TRUE(f.T2FTP_TestBtn->isEnabled());
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
}

// The window's end does not end the upload: its result finds no window, and tells nobody.
TEST_F(MDTFTPTestWhileHeld, AWindowClosedAndGoneMeanwhileIsLeftAlone)
{
    TSVMDTUIFrm& f = StartHeldTest();
    // The order matters: the window is closed and destroyed while the server still holds the
    // client, and only then may the upload finish and deliver its result.
    f.close();
    mdt.reset();
    ftp.Release();
    ftp.join();
    // The busy cursor belongs to the application and not to the window, so it has to go back even
    // though the window is gone.
    EXPECT_TRUE(QTest::qWaitFor([] { return ScreenCursor() == Qt::ArrowCursor; }, kWait));
    EXPECT_EQ(dialogs.messageTexts().size(), boxes);
    // The local file of a successful upload is deleted too, although no window is left to handle
    // the result.
    EXPECT_EQ(QDir(GetTempDir() + u"Tutorvale/Docs"_s).entryList({u"Tutorvale FTP Transfer Test *.txt"_s}),
              QStringList());
}

TEST_F(MDTDefinitionTest, PathsComeFromTheServersFoldersUnlessTheSessionIsHosted)
{
    TSVMDTUIFrm& f = Load();
    QList<std::pair<bool, QString>> asked;
    std::optional<QString> answer = u"C:\\"_s;
    // Stands in for the folder dialog and records each call. The first argument says whether the
    // server's folders are wanted, and an empty answer means the user cancelled.
    f.PickFolder = [&](bool remote, const QString& caption, const TSVTP& connection) {
        EXPECT_EQ(connection.Server.Port, server.port());
        asked.append({remote, caption});
        return answer;
    };
    f.CODPathBtn->click();
    EXPECT_EQ(f.CODPathTxt->text(), u"C:\\"_s);
    answer = u"/srv/archive"_s;
    CurrentProfile.Hosted = true;
    f.Export2ArchivePathBtn->click();
    // A missing closing separator is added, so "/srv/archive" becomes "/srv/archive/", while "C:\"
    // above already had one and stays as it is.
    EXPECT_EQ(f.Export2ArchivePathTxt->text(), u"/srv/archive/"_s);
    // Cancelling must leave the earlier path in the box.
    answer.reset();
    f.Export2ArchivePathBtn->click();
    EXPECT_EQ(f.Export2ArchivePathTxt->text(), u"/srv/archive/"_s);
    EXPECT_EQ(asked, (QList<std::pair<bool, QString>>{{true, u"Tutorvale - Check-Out Drawer Remote Path"_s},
                                                       {false, u"Tutorvale - Export to Archive Path"_s},
                                                       {false, u"Tutorvale - Export to Archive Path"_s}}));

    // Only the drawer path is emptied by a key.
    f.CODPathTxt->setFocus();
    QTest::keyClick(f.CODPathTxt, Qt::Key_Backspace);
    EXPECT_EQ(f.CODPathTxt->text(), QString());
    QTest::keyClick(f.Export2ArchivePathTxt, Qt::Key_Delete);
    EXPECT_EQ(f.Export2ArchivePathTxt->text(), u"/srv/archive/"_s);
}

TEST_F(MDTDefinitionTest, AHeaderClickSortsOnceAscendingThenTheOtherWay)
{
    QStringList items = SampleMDTDefinitionItems();
    // Names differing only in case and lengths of "10", "9" and a blank tell the orders apart. As
    // text, "10" would come before "9"; the expected result has the blank first, then 9, then 10,
    // so this column sorts by number.
    items[59] = Rows({{u"201"_s, u"abc"_s, u"1"_s, u"10"_s, u""_s, u""_s},
                      {u"202"_s, u"Zed"_s, u"1"_s, u"9"_s, u""_s, u""_s},
                      {u"203"_s, u"ABC"_s, u"1"_s, u" "_s, u""_s, u""_s}});
    Serve(items);
    TSVMDTUIFrm& f = Load();
    QHeaderView* header = f.UDFsFTV->header();
    Q_EMIT header->sectionClicked(3);
    EXPECT_EQ(Names(f.UDFsFTV), (QStringList{u"ABC"_s, u"Zed"_s, u"abc"_s}));
    Q_EMIT header->sectionClicked(3);
    EXPECT_EQ(Names(f.UDFsFTV), (QStringList{u"abc"_s, u"Zed"_s, u"ABC"_s}));
    // "abc" and "ABC" are equal, so they keep their places.
    Q_EMIT header->sectionClicked(1);
    EXPECT_EQ(Names(f.UDFsFTV), (QStringList{u"abc"_s, u"ABC"_s, u"Zed"_s}));
}

TEST_F(MDTDefinitionTest, TheSampleServerKeepsWhatWasSaved)
{
    // Replaces the fixture's fixed replies with a server that stores each save, so the name read
    // back is "Learner" and not "Student Saved".
    ServeSampleMDTDefinition(server);
    TSVMDTUIFrm& f = Load();
    EXPECT_EQ(f.NameTxt->text(), u"Student"_s);
    f.NameTxt->setText(u"Learner"_s);
    f.UDFsFTV->setCurrentIndex(f.UDFsFTV->grid()->find(206));
    // Nothing is ticked, so this removes the current row, 206.
    f.RemoveUDFs();
    f.EFFTV->setCurrentIndex(f.EFFTV->grid()->find(201));
    QTest::keyClick(f.EFFTV, Qt::Key_Space);
    f.CRCChk->click();
    f.T2FTP_HostLE->setText(u"ftp://files.example.org/"_s);
    ASSERT_TRUE(PressOK(f));
    EXPECT_EQ(mdt->MDTName(), u"Learner"_s);

    const QStringList sent = server.requestsFor(TKWMethod::MethodModifyMDT).value(0).postParams();
    TSVMDTUIFrm& again = Load();
    EXPECT_EQ(again.NameTxt->text(), u"Learner"_s);
    EXPECT_EQ(Names(again.UDFsFTV).size(), 5);
    EXPECT_FALSE(again.EFFTV->grid()->isChecked(again.EFFTV->grid()->find(201)));
    EXPECT_FALSE(again.CRCChk->isChecked());
    EXPECT_EQ(again.T2FTP_HostLE->text(), u"files.example.org"_s);
    EXPECT_EQ(again.DisplayUDFLUS->Text(), u"Name"_s);
    ASSERT_TRUE(PressOK(again));
    // Saving again without a change must send exactly the same lines. A value that loading and
    // saving treat differently would show up here even if no check above names it.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyMDT).value(1).postParams(), sent);
}

TEST_F(MDTDefinitionTest, TheWindowComesBackWhereItWasButAtItsDesignedSize)
{
    TSVMDTUIFrm& f = Load();
    // The place is kept under this key, so it has to be set before the first Show.
    mdt->UI.Settings.RegKeyPath = u"Software\\Tolvaine\\Tutorvale\\MainFrm\\MDT"_s;
    mdt->Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Moves and resizes the window away from its design, so the second Show can prove that the
    // position is restored and the size is not.
    f.resize(600, 690);
    f.move(40, 50);
    f.CancelBtn->click();
    EXPECT_FALSE(f.isVisible());
    mdt->Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The least height counts the frame, which differs between desktops.
    EXPECT_EQ(f.width(), 668);
    EXPECT_LT(f.height(), 690);
    EXPECT_EQ(f.pos(), QPoint(40, 50));
    EXPECT_TRUE(f.PC->isVisible());
    EXPECT_TRUE(f.NameTxt->isVisible());
    EXPECT_TRUE(HoldsFocus(*f.NameTxt));
    EXPECT_FALSE(f.KDXGB->isVisible());
    EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    f.CancelBtn->click();
}

}  // namespace
