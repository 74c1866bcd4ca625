/*
 * Checks how the client answers window messages that ask for check-ins, searches and source
 * documents. A message comes over the endpoint from another process or directly through Dispatch;
 * its handler takes the values it carries or, if there are none, those in the registry, and then
 * calls a hook on the host. The fixture fills the hooks with recorders, so a test compares the
 * list of calls with what it expects. Other tests run the check-in command against a listening
 * endpoint, no endpoint at all, or sockets left by clients that ended.
 */
#include "ProcessMessages.h"

#include "LogCatcher.h"
#include "SecondProcess.h"
#include "ClientTest.h"

#include "CommaText.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

using platform::RegistryRoot;
using platform::WindowMessage;
using namespace Qt::StringLiterals;

namespace {

// Milliseconds.
constexpr int kWait = 10'000;
constexpr auto kCategory = "stavlin.processmessages";
const QString kClientKey = u"Software\\Tolvaine\\Tutorvale"_s;
// Holds the values for check-ins and, in ClientHwnd, the endpoint name a running client publishes.
// The key above it holds those for searches and source documents.
const QString kShellExKey = u"Software\\Tolvaine\\Tutorvale\\ShellEx"_s;

// Builds a message with its two numeric parameters at 0. Without values it sends the handlers to
// the registry, which several tests use on purpose.
WindowMessage messageOf(quint32 number, std::initializer_list<std::pair<QString, QString>> values = {})
{
    WindowMessage message{number, 0, 0, {}};
    for (const auto& [name, text] : values)
        message.values.insert(name, text);
    return message;
}

QString setting(const QString& key, const QString& name)
{
    return TKWRegGetValueString(RegistryRoot::CurrentUser, key, name);
}

void setSetting(const QString& key, const QString& name, const QString& text)
{
    ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser, key, name, text));
}

// Has to match the suite and test name below letter for letter, prefix included, since it is used
// as the filter that makes the second process run just that test.
constexpr auto kSenderTest = "SecondProcess.DISABLED_SendsTheMessageOfItsEnvironment";

// Not a test of its own: the second process of the tests below.
TEST(SecondProcess, DISABLED_SendsTheMessageOfItsEnvironment)
{
    // The frame travels as base64 because an environment variable cannot hold arbitrary bytes. Its
    // first four bytes come before the part that decodeWindowMessage reads, so they are cut off.
    const std::optional<WindowMessage> message =
        platform::decodeWindowMessage(QByteArray::fromBase64(qgetenv("STAVLIN_SEND_FRAME")).mid(4));
    ASSERT_TRUE(message.has_value());
    // A failed send gives this process a non-zero exit code, which the waiting test checks.
    EXPECT_TRUE(platform::sendWindowMessage(qEnvironmentVariable("STAVLIN_SEND_TO"), *message));
}

// What the main window was asked to do, in order.
struct HostCalls {
    // A short name for each call in the order made; the other lists hold the arguments. Assigning
    // an empty struct resets them together.
    QStringList order;
    QList<TCheckInHandOn> shellCheckIns;
    QList<QList<TCheckInHandOn>> officeCheckIns;
    QList<std::pair<QString, int>> sourceDocuments;
    QList<TSearchHandoff> searches;
};

class ProcessMessagesTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Logged in with both rights, the state in which check-ins are accepted. Tests about
        // refusals take something away from it.
        CurrentProfile.LoggedIn = true;
        CurrentProfile.CreateRecord = true;
        CurrentProfile.CreateDocument = true;
        // Ends in a slash because the upload path is appended to it directly.
        workingFolder = makeFolder(u"tmp/Tutorvale-1000"_s) + u'/';

        // Wired as the main window wires its own endpoint.
        endpoint.OnMessage = [this](const WindowMessage& message) { messages.Dispatch(message); };
        // Asked separately from Dispatch: the reason it returns is what the check-in command
        // reports to its user.
        endpoint.Refusal = [this](const WindowMessage& message) { return messages.Refusal(message); };
        TProcessMessagesHost& host = messages.Host;
        // Reads the member at the moment of the call, so a test can open the login dialog or clear
        // the working folder after SetUp.
        host.LoginDialogVisible = [this] { return loginVisible; };
        host.WorkingFolder = [this] { return workingFolder; };
        host.BringForward = [this] { calls.order.append(u"forward"_s); };
        host.PopupTrayMenu = [this] { calls.order.append(u"tray menu"_s); };
        host.ShowShellCheckIn = [this](const TCheckInHandOn& file) {
            calls.order.append(u"shell check-in"_s);
            calls.shellCheckIns.append(file);
        };
        host.ShowOfficeCheckIn = [this](const QList<TCheckInHandOn>& files) {
            calls.order.append(u"office check-in"_s);
            calls.officeCheckIns.append(files);
        };
        // Copies the hand-off during the call, because its fields are cleared once the search has
        // been started.
        host.RunHandoffSearch = [this] {
            calls.order.append(u"search"_s);
            calls.searches.append(messages.Handoff);
        };
        host.ShowSourceDocuments = [this](const QString& ids, int layout) {
            calls.order.append(u"source documents"_s);
            calls.sourceDocuments.append({ids, layout});
        };
    }

    void TearDown() override
    {
        ClientTest::TearDown();
    }

    // Sends from a process of its own, as another program of the user would (this test program,
    // running only the sender below), and waits with the event loop running until it is answered.
    void sendFromSecondProcess(const WindowMessage& message)
    {
        // Earlier messages may have been recorded already, so the wait at the end looks for growth
        // rather than for a fixed number.
        const qsizetype answersBefore = calls.order.size();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The endpoint must be listening before this point; its name is the address the sender
        // uses.
        environment.insert(u"STAVLIN_SEND_TO"_s, endpoint.endpointName());
        environment.insert(u"STAVLIN_SEND_FRAME"_s,
                           QString::fromLatin1(platform::encodeWindowMessage(message).toBase64()));
        QProcess sender;
        sender.setProcessEnvironment(environment);
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Both switches are needed: the filter picks the sender, and a disabled test does not run
        // unless it is asked for.
        sender.start(QCoreApplication::applicationFilePath(),
                     {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter="_s + QLatin1String(kSenderTest)});
        // Waiting with the event loop running lets the endpoint in this process answer. A blocking
        // wait would leave the sender without its reply.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, kSecondProcessWait));
        ASSERT_EQ(sender.exitCode(), 0);
        // The sender can finish before the message has been dispatched here, so the recorded call
        // is awaited separately.
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls.order.size() > answersBefore; }, kWait));
    }

    QString uploaded(const QString& name) const { return workingFolder + u"MSO/Upload/"_s + name; }

    platform::WindowMessageEndpoint endpoint;
    TProcessMessages messages;
    HostCalls calls;
    bool loginVisible = false;
    QString workingFolder;

private:
};

// Names follow two rules. The title loses only its last extension, so "Report 2024.final.pdf"
// becomes "Report 2024.final". The Office list is comma text, in which a name with a space stands
// in quotes.
TEST_F(ProcessMessagesTest, SecondProcessHandsOverAFileAndTwoOfficeFilesInOrder)
{
    ASSERT_TRUE(endpoint.listen(u"Tutorvale-client"_s));

    sendFromSecondProcess(
        messageOf(WM_SV_SHELLEX_CHECKIN, {{u"Filename"_s, u"/home/ann/Report 2024.final.pdf"_s}}));
    sendFromSecondProcess(
        messageOf(WM_SV_OFFICE_CHECKIN, {{u"MSOFilename"_s, u"Budget.xlsx,\"Q3 notes.docx\""_s}}));

    EXPECT_EQ(calls.order, (QStringList{u"shell check-in"_s, u"office check-in"_s}));
    EXPECT_EQ(calls.shellCheckIns,
              (QList<TCheckInHandOn>{{u"/home/ann/Report 2024.final.pdf"_s, u"Report 2024.final"_s, false}}));
    // The user enters the first file; the second follows with the same values.
    ASSERT_EQ(calls.officeCheckIns.size(), 1);
    const QList<TCheckInHandOn> expected = {{uploaded(u"Budget.xlsx"_s), u"Budget"_s, false},
                                            {uploaded(u"Q3 notes.docx"_s), u"Q3 notes"_s, true}};
    EXPECT_EQ(calls.officeCheckIns.first(), expected);
}

// Only plain file names are accepted; anything with a slash or backslash, the dot names and an
// empty name are skipped. The good names sit between refused ones, which shows that a refusal does
// not end the list. "a.docx" has false as its last field although it comes third, so that field
// follows the accepted files.
TEST_F(ProcessMessagesTest, OfficeNamesThatLeaveTheUploadFolderAreRefused)
{
    const QStringList refused = {u"../.bashrc"_s, u"..\\.bashrc"_s, u"/etc/passwd"_s, u"Sub/a.txt"_s,
                                 u".."_s,          u"."_s,           u""_s};
    LogCatcher log(kCategory);

    messages.Dispatch(messageOf(WM_SV_OFFICE_CHECKIN,
                                {{u"MSOFilename"_s, WriteCommaText(refused.mid(0, 2) + QStringList{u"a.docx"_s}
                                                                   + refused.mid(2) + QStringList{u"b.pdf"_s})}}));

    ASSERT_EQ(calls.officeCheckIns.size(), 1);
    EXPECT_EQ(calls.officeCheckIns.first(), (QList<TCheckInHandOn>{{uploaded(u"a.docx"_s), u"a"_s, false},
                                                                   {uploaded(u"b.pdf"_s), u"b"_s, true}}));
    // One line for each refused name.
    EXPECT_EQ(log.texts().filter(u"refused the file name"_s).size(), refused.size());
}

TEST_F(ProcessMessagesTest, NothingIsCheckedInWithoutAPrivateWorkingFolder)
{
    // An empty path means that there is no folder to find the uploads in. The message is dropped
    // with one log line, and no check-in opens.
    workingFolder.clear();
    LogCatcher log(kCategory);

    messages.Dispatch(messageOf(WM_SV_OFFICE_CHECKIN, {{u"MSOFilename"_s, u"a.docx"_s}}));

    EXPECT_TRUE(calls.order.isEmpty());
    EXPECT_EQ(log.texts().size(), 1);
}

TEST_F(ProcessMessagesTest, CheckInsAreIgnoredWhileTheLoginShowsOrWithoutBothRights)
{
    struct Case {
        const char* what;
        bool loginVisible;
        bool createRecord;
        bool createDocument;
    };
    // Each row breaks one condition and leaves the other two in order, so each condition is shown
    // to be enough on its own.
    const Case cases[] = {
        {"login dialog open", true, true, true},
        {"no right to create records", false, false, true},
        {"no right to create documents", false, true, false},
    };
    // Gives both messages something to open. Without these values the handlers would have nothing
    // to do, and the empty call list would prove nothing.
    setSetting(kShellExKey, u"Filename"_s, u"/home/ann/a.pdf"_s);
    setSetting(kShellExKey, u"MSOFilename"_s, u"a.docx"_s);
    for (const Case& c : cases) {
        loginVisible = c.loginVisible;
        CurrentProfile.CreateRecord = c.createRecord;
        CurrentProfile.CreateDocument = c.createDocument;

        messages.Dispatch(messageOf(WM_SV_SHELLEX_CHECKIN));
        messages.Dispatch(messageOf(WM_SV_OFFICE_CHECKIN));

        EXPECT_TRUE(calls.order.isEmpty()) << c.what;
        // A refused check-in must not use up the stored file name.
        EXPECT_EQ(setting(kShellExKey, u"Filename"_s), u"/home/ann/a.pdf"_s) << c.what;
    }
}

// With no values in the messages, both handlers go to the registry. "x.docx,y.docx" is split there
// just as a carried list would be, which gives two files.
TEST_F(ProcessMessagesTest, CheckInsWithoutCarriedValuesReadTheSettings)
{
    setSetting(kShellExKey, u"Filename"_s, u"/home/ann/Minutes.odt"_s);
    setSetting(kShellExKey, u"MSOFilename"_s, u"x.docx,y.docx"_s);

    messages.Dispatch(messageOf(WM_SV_SHELLEX_CHECKIN));
    messages.Dispatch(messageOf(WM_SV_OFFICE_CHECKIN));

    EXPECT_EQ(calls.shellCheckIns, (QList<TCheckInHandOn>{{u"/home/ann/Minutes.odt"_s, u"Minutes"_s, false}}));
    ASSERT_EQ(calls.officeCheckIns.size(), 1);
    EXPECT_EQ(calls.officeCheckIns.first().size(), 2);
}

struct HandoffCase {
    const char* what;
    quint32 message;
    QStringList names;  // the first one decides whether there is a hand-off
    // A pointer to the flag that tells the two kinds of search apart, so that one loop can test
    // both.
    bool TSearchHandoff::*isSearch;
};

const HandoffCase kHandoffs[] = {
    {"CampusVue", WM_SV_CAMPUSVUE_SEARCH, {u"CVSID"_s, u"CVDT"_s, u"CVDateRecv"_s}, &TSearchHandoff::IsCVSearch},
    {"TCID", WM_SV_TCID_SEARCH, {u"TCID"_s}, &TSearchHandoff::IsTalismaSearch},
};

// The first message reads the values, clears them and starts the search. The second finds them
// empty and brings the window forward only.
TEST_F(ProcessMessagesTest, SearchHandoffInTheSettingsIsTakenOnceAndCleared)
{
    for (const HandoffCase& c : kHandoffs) {
        // The counts below are for one kind of hand-off, so the calls of the previous round are
        // dropped.
        calls = {};
        for (const QString& name : c.names)
            setSetting(kClientKey, name, name + u"-value"_s);

        messages.Dispatch(messageOf(c.message));
        messages.Dispatch(messageOf(c.message));

        // The window comes forward both times; only the first finds something to search.
        EXPECT_EQ(calls.order, (QStringList{u"forward"_s, u"search"_s, u"forward"_s})) << c.what;
        ASSERT_EQ(calls.searches.size(), 1) << c.what;
        EXPECT_TRUE(calls.searches.first().*c.isSearch) << c.what;
        for (const QString& name : c.names)
            EXPECT_EQ(setting(kClientKey, name), QString()) << c.what << " " << name.toStdString();
        // The flag recorded during the search was on; afterwards the object itself must be back to
        // idle.
        EXPECT_FALSE(messages.Handoff.*c.isSearch) << c.what;
    }
}

// Values in the message win over the registry, so "stale" is neither used nor cleared. Line breaks
// are removed and the rest is kept: "4711", a break and "X-Injected: 1" become one line,
// "4711X-Injected: 1".
TEST_F(ProcessMessagesTest, CarriedHandoffLosesItsLineBreaksAndLeavesTheSettingsAlone)
{
    setSetting(kClientKey, u"CVSID"_s, u"stale"_s);

    messages.Dispatch(messageOf(WM_SV_CAMPUSVUE_SEARCH, {{u"CVSID"_s, u"4711\r\nX-Injected: 1"_s},
                                                         {u"CVDT"_s, u"Transcript\n"_s},
                                                         {u"CVDateRecv"_s, u"3/14/2025"_s}}));
    messages.Dispatch(messageOf(WM_SV_TCID_SEARCH, {{u"TCID"_s, u"\r\n88"_s}}));

    ASSERT_EQ(calls.searches.size(), 2);
    const TSearchHandoff& campusVue = calls.searches.at(0);
    EXPECT_EQ(campusVue.CVSID, u"4711X-Injected: 1"_s);
    EXPECT_EQ(campusVue.CVDT, u"Transcript"_s);
    EXPECT_EQ(campusVue.CVDateRecv, u"3/14/2025"_s);
    EXPECT_EQ(calls.searches.at(1).TCID, u"88"_s);
    // Taking one hand-off clears the other's fields.
    EXPECT_FALSE(calls.searches.at(1).IsCVSearch);
    EXPECT_EQ(calls.searches.at(1).CVSID, QString());
    EXPECT_EQ(setting(kClientKey, u"CVSID"_s), u"stale"_s);
}

TEST_F(ProcessMessagesTest, SourceDocumentsNeedNoLoginAndStayBehind)
{
    // An empty profile together with an open login dialog would stop a check-in, but not this
    // message.
    CurrentProfile = {};
    loginVisible = true;
    setSetting(kClientKey, u"SourceDocsMDTID"_s, u"5,7"_s);

    // The first message takes "5,7" from the registry, the second brings its own "9". Both pass -1
    // as the layout, and no "forward" is recorded, so the main window stays where it is.
    messages.Dispatch(messageOf(WM_SV_SOURCE_DOCS));
    messages.Dispatch(messageOf(WM_SV_SOURCE_DOCS, {{u"SourceDocsMDTID"_s, u"9"_s}}));

    EXPECT_EQ(calls.order, (QStringList{u"source documents"_s, u"source documents"_s}));
    EXPECT_EQ(calls.sourceDocuments, (QList<std::pair<QString, int>>{{u"5,7"_s, -1}, {u"9"_s, -1}}));
}

TEST_F(ProcessMessagesTest, TrayIconAnswersDoubleClickAndRightButtonOnly)
{
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        QStringList answer;
    };
    const Case cases[] = {
        {QSystemTrayIcon::DoubleClick, {u"forward"_s}},
        {QSystemTrayIcon::Context, {u"tray menu"_s}},
        {QSystemTrayIcon::Trigger, {}},
        {QSystemTrayIcon::MiddleClick, {}},
    };
    for (const Case& c : cases) {
        calls = {};
        // TrayMouseMessage turns the reason into the message parameter, so the round trip through
        // Dispatch is tested along with the answer. A plain click and the middle button call
        // nothing.
        messages.Dispatch({WM_SV_TRAYICON, 0, TrayMouseMessage(c.reason), {}});
        EXPECT_EQ(calls.order, c.answer) << c.reason;
    }
}

TEST(MenuActiveTest, OnWhileAMenuIsOpenAndOffWhenItCloses)
{
    QMenu menu;
    QMenu* submenu = menu.addMenu(u"&Glimhook"_s);
    submenu->addAction(u"&Enabled"_s);
    EXPECT_FALSE(MenuActive());

    // popup returns at once, unlike exec, so the state can be checked while the menu is open.
    menu.popup({0, 0});
    EXPECT_TRUE(MenuActive());
    submenu->popup({10, 10});
    // Closing an inner menu must not be taken for the end of all menus.
    submenu->hide();
    EXPECT_TRUE(MenuActive()) << "the outer menu is still open";
    menu.hide();

    EXPECT_FALSE(MenuActive());
}

TEST_F(ProcessMessagesTest, CheckInCommandHandsTheAbsolutePathToTheRunningClient)
{
    ASSERT_TRUE(endpoint.listen(u"Tutorvale-client"_s));
    // Publishes the endpoint as a running client does; the command looks here for its address.
    setSetting(kShellExKey, u"ClientHwnd"_s, endpoint.endpointName());
    writeFile(u"Scan 7.tif"_s, "II*");
    const QString previous = QDir::currentPath();
    // The command is given a bare file name, so the current folder decides which file it means.
    // The client has a folder of its own and must therefore receive the absolute path.
    ASSERT_TRUE(QDir::setCurrent(files().path()));

    const std::optional<QString> file = CheckInCommandFile({u"stavdesk"_s, u"--checkin"_s, u"Scan 7.tif"_s});
    ASSERT_TRUE(file.has_value());
    const TCheckInHandOver handed = HandCheckInToRunningClient(*file);
    // Put back before the following assertion, because a failed one returns from the test and the
    // current folder belongs to the whole process.
    QDir::setCurrent(previous);

    ASSERT_TRUE(handed) << handed.Error.toStdString();
    // The hand-over can succeed before the client has opened the check-in, so the call is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.shellCheckIns.isEmpty(); }, kWait));
    EXPECT_EQ(calls.shellCheckIns.first(), (TCheckInHandOn{filePath(u"Scan 7.tif"_s), u"Scan 7"_s, false}));
}

// `stavdesk --checkin` hears the running client's refusal and says why, and the client opens
// nothing.
TEST_F(ProcessMessagesTest, CheckInCommandReportsTheRunningClientsRefusal)
{
    ASSERT_TRUE(endpoint.listen(u"Tutorvale-client"_s));
    setSetting(kShellExKey, u"ClientHwnd"_s, endpoint.endpointName());
    const QString file = writeFile(u"a.pdf"_s, "%PDF");
    struct Case {
        const char* name;
        bool rights;
        bool loginVisible;
        QString reason;
    };
    const Case cases[] = {
        {"without the rights", false, false, u"the logged-in user has no rights to create records and documents"_s},
        {"while the login dialog is open", true, true, u"the client is not logged in (its login dialog is open)"_s},
    };
    for (const Case& c : cases) {
        // Only the right to create records changes here; lacking one of the two is enough for the
        // refusal that names both.
        CurrentProfile.CreateRecord = c.rights;
        loginVisible = c.loginVisible;

        const TCheckInHandOver handOver = HandCheckInToRunningClient(file);

        EXPECT_FALSE(handOver) << c.name;
        EXPECT_EQ(handOver.Error, u"The running Tutorvale client refused \"%1\": %2."_s.arg(file, c.reason)) << c.name;
    }
    // Gives a check-in that was wrongly queued the chance to show up before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.shellCheckIns.isEmpty());
}

// A socket as a client that died leaves it: bound, and nobody listening.
QString leaveSocketOfAClientThatEnded(const QString& path)
{
    // Zeroed first, so that the path copied in below ends with a null byte. It has to be shorter
    // than sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int bound = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file, and closing the descriptor does not remove it. As nothing
    // ever listened on it, a later connection attempt is refused, which is how an ended client can
    // be told from a running one.
    EXPECT_EQ(::bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path.toStdString();
    ::close(bound);
    return path;
}

// Clients that died left their sockets in the runtime folder, the last one published: the check-in
// command removes them, rather than trying each with a line of its own, and says only that no
// client took the file; a running client among them still takes it.
TEST_F(ProcessMessagesTest, CheckInCommandRemovesTheSocketsOfClientsThatEnded)
{
    const QDir runtime(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    const QString file = writeFile(u"a.pdf"_s, "%PDF");
    // The first pass has only dead sockets; the second adds a live endpoint while the published
    // name still belongs to a dead one, so the command has to find the client by other means.
    for (const bool clientRuns : {false, true}) {
        QStringList left;
        for (int pid = 90001; pid <= 90005; ++pid)
            left.append(leaveSocketOfAClientThatEnded(runtime.filePath(u"Tutorvale-client-%1-1"_s.arg(pid))));
        setSetting(kShellExKey, u"ClientHwnd"_s, left.last());
        if (clientRuns) {
            ASSERT_TRUE(endpoint.listen(u"Tutorvale-client"_s));
        }
        // Created after the endpoint has started and anew in each pass, so it holds only what the
        // command logs this time.
        LogCatcher log("stavlin.windowmessages");

        const TCheckInHandOver handOver = HandCheckInToRunningClient(file);

        EXPECT_EQ(bool(handOver), clientRuns);
        if (!clientRuns) {
            EXPECT_EQ(handOver.Error,
                      u"No running Tutorvale client took \"%1\": start the client and log in first."_s.arg(file));
        }
        for (const QString& socket : std::as_const(left)) {
            EXPECT_FALSE(QFileInfo::exists(socket)) << socket.toStdString();
        }
        const QStringList lines = log.texts();
        // Five dead sockets give one line with their number, not five lines.
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith(u"Removed 5 socket(s) in"_s)) << lines.first().toStdString();
    }
    // Only the second pass had a client, so one check-in is expected in total.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.shellCheckIns.size() == 1; }, kWait));
}

TEST_F(ProcessMessagesTest, CheckInCommandFailsWithoutAFileOrARunningClient)
{
    const QString file = writeFile(u"a.pdf"_s, "%PDF");
    // Nothing is listening and no name is published, which gives the same advice as finding only
    // dead clients.
    EXPECT_EQ(HandCheckInToRunningClient(file).Error,
              u"No running Tutorvale client took \"%1\": start the client and log in first."_s.arg(file));
    EXPECT_FALSE(HandCheckInToRunningClient(file)) << "nothing published";
    // A "0" in place of a name marks a client that has closed.
    setSetting(kShellExKey, u"ClientHwnd"_s, u"0"_s);
    EXPECT_FALSE(HandCheckInToRunningClient(file)) << "the client has closed";
    // From here on a client is running, so the next two failures come from the path itself: one
    // does not exist, the other is a folder.
    ASSERT_TRUE(endpoint.listen(u"Tutorvale-client"_s));
    setSetting(kShellExKey, u"ClientHwnd"_s, endpoint.endpointName());
    EXPECT_FALSE(HandCheckInToRunningClient(filePath(u"missing.pdf"_s)));
    EXPECT_FALSE(HandCheckInToRunningClient(files().path())) << "a folder";

    // The command needs both the switch and a file after it. Without them no file is returned, so
    // an ordinary start, even with a file argument, is not mistaken for a check-in.
    EXPECT_FALSE(CheckInCommandFile({u"stavdesk"_s}).has_value());
    EXPECT_FALSE(CheckInCommandFile({u"stavdesk"_s, u"--checkin"_s}).has_value());
    EXPECT_FALSE(CheckInCommandFile({u"stavdesk"_s, u"a.svl"_s}).has_value());
}

}  // namespace
