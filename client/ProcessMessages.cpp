/*
 * Routes numbered messages from other processes and the notification-area icon to the main window,
 * and hands files to a client that is already running. Dispatch picks a handler by message number;
 * the handler takes its data from the message or the settings and calls back into the window
 * through Host. The two check-in handlers and Refusal share CheckInRefusal, so a waiting sender is
 * told of the same conditions the handlers test. The search handlers fill Handoff before they
 * start the search, because the search reads its values from there.
 */
#include "ProcessMessages.h"

#include "CommaText.h"
#include "CommandLine.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "UploadCheck.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>

#include <utility>

Q_LOGGING_CATEGORY(lcProcessMessages, "stavlin.processmessages")

using platform::RegistryRoot;
using platform::WindowMessage;

namespace {

constexpr QStringView kUploadFolder = u"MSO/Upload";
constexpr int kSourceDocsLayout = -1;

// The application's title is its display name.
QString ClientKey()
{
    // Read anew on each call, so the display name must be set before the first message; sender and
    // client share these settings only under the same title.
    return QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName();
}

QString ShellExKey()
{
    return ClientKey() + QStringLiteral("\\ShellEx");
}

// A value of a request: carried in the message, or else left in the settings by the sender.
struct TakenValue {
    QString Text;
    bool FromSettings = false;
};

// A carried value wins even when it is empty: a message holding an empty TCID does not fall back
// on the setting. FromSettings tells the caller whether there is a setting to empty afterwards.
TakenValue TakeValue(const WindowMessage& Message, const QString& Key, QStringView Name)
{
    const QString name = Name.toString();
    if (const auto carried = Message.values.constFind(name); carried != Message.values.cend())
        return {*carried, false};
    return {TKWRegGetValueString(RegistryRoot::CurrentUser, Key, name), true};
}

// Search hand-offs end up in request header lines, where a line break would start a header of
// the sender's choosing.
QString WithoutLineBreaks(QString Text)
{
    // "12\r\nX: 1" becomes "12X: 1", which stays within one header line.
    Text.remove(u'\r');
    Text.remove(u'\n');
    return Text;
}

void EmptySetting(const QString& Key, QStringView Name)
{
    // A failure is only logged, and the search goes on with the value already read.
    if (!TKWRegSetValueString(RegistryRoot::CurrentUser, Key, Name.toString(), QString()))
        qCWarning(lcProcessMessages) << "The hand-off value" << Name << "could not be emptied";
}

// For callbacks without a result. LoginDialogVisible and WorkingFolder return one, so their
// callers test for an empty member themselves.
template <typename Function, typename... Arguments>
void CallHost(const Function& Host, Arguments&&... Values)
{
    if (Host)
        Host(std::forward<Arguments>(Values)...);
}

// A name from another process is used only as a plain name inside the upload folder.
bool IsPlainName(const QString& Name)
{
    // A QString can hold a NUL in its middle, where system file calls would end the name, so the
    // name tested and the file opened could differ.
    return !Name.isEmpty() && PlainFileName(Name) == Name && !Name.contains(QChar(0));
}

}  // namespace

void TProcessMessages::Dispatch(const WindowMessage& Message)
{
    using Handler = void (TProcessMessages::*)(const WindowMessage&);
    // Built once, on the first call. A new message needs an entry here, and one in
    // IsCheckInMessage too if its sender should hear of a refusal.
    static const QHash<quint32, Handler> handlers = {
        {WM_SV_SHELLEX_CHECKIN, &TProcessMessages::WMShellExtCheckIn},
        {WM_SV_TRAYICON, &TProcessMessages::WMTrayIcon},
        {WM_SV_OFFICE_CHECKIN, &TProcessMessages::WMOfficeCheckIn},
        {WM_SV_CAMPUSVUE_SEARCH, &TProcessMessages::WMCampusVueSearch},
        {WM_SV_SOURCE_DOCS, &TProcessMessages::WMShowSourceDocs},
        {WM_SV_TCID_SEARCH, &TProcessMessages::WMTCIDSearch},
    };
    const Handler handler = handlers.value(Message.message, nullptr);
    if (handler == nullptr) {
        qCInfo(lcProcessMessages) << "Ignored message" << Message.message;
        return;
    }
    (this->*handler)(Message);
}

QString TProcessMessages::Refusal(const WindowMessage& Message) const
{
    // Covers login and rights only; the working folder and the file names are looked at later, in
    // the handler.
    return IsCheckInMessage(Message) ? CheckInRefusal() : QString();
}

QString TProcessMessages::CheckInRefusal() const
{
    // Tested before the rights, so an open login dialog is the reason given when both apply. The
    // texts have no capital or full stop because HandCheckInToRunningClient sets them inside a
    // sentence.
    if (Host.LoginDialogVisible && Host.LoginDialogVisible())
        return QStringLiteral("the client is not logged in (its login dialog is open)");
    if (!CurrentProfile.CreateRecord || !CurrentProfile.CreateDocument)
        return QStringLiteral("the logged-in user has no rights to create records and documents");
    return {};
}

// The handlers ask again here because they can run without Refusal having been called. The number
// serves the log only.
bool TProcessMessages::CheckInAllowed(quint32 MessageNumber) const
{
    const QString refusal = CheckInRefusal();
    if (!refusal.isEmpty())
        qCInfo(lcProcessMessages) << "Message" << MessageNumber << "ignored:" << refusal;
    return refusal.isEmpty();
}

void TProcessMessages::WMShellExtCheckIn(const WindowMessage& Message)
{
    if (!CheckInAllowed(WM_SV_SHELLEX_CHECKIN))
        return;
    const QString fileName = TakeValue(Message, ShellExKey(), kFilenameValue).Text;
    CallHost(Host.ShowShellCheckIn, TCheckInHandOn{fileName, ExtractFileNameNoExt(fileName), false});
}

void TProcessMessages::WMTrayIcon(const WindowMessage& Message)
{
    // Other mouse messages do nothing, among them the 0 TrayMouseMessage gives for unanswered
    // clicks.
    if (Message.lParam == kTrayLeftDoubleClick)
        CallHost(Host.BringForward);
    else if (Message.lParam == kTrayRightButtonDown)
        CallHost(Host.PopupTrayMenu);
}

void TProcessMessages::WMOfficeCheckIn(const WindowMessage& Message)
{
    if (!CheckInAllowed(WM_SV_OFFICE_CHECKIN))
        return;
    const QString workingFolder = Host.WorkingFolder ? Host.WorkingFolder() : QString();
    // With an empty folder the upload path would be relative and resolve against the current
    // directory.
    if (workingFolder.isEmpty()) {
        qCWarning(lcProcessMessages) << "Office check-in refused: there is no private working folder";
        return;
    }
    const QDir uploadFolder(QDir(workingFolder).filePath(kUploadFolder.toString()));
    QList<TCheckInHandOn> files;
    // "a.doc,b.doc" gives a.doc with AutoSubmit off and b.doc with it on. The flag depends on the
    // files accepted so far, not on the position: if the first name is refused, the second becomes
    // the one the user enters.
    for (const QString& name : ReadCommaText(TakeValue(Message, ShellExKey(), kMSOFilenameValue).Text)) {
        if (!IsPlainName(name)) {
            qCWarning(lcProcessMessages) << "Office check-in refused the file name" << name
                                         << ": only plain names inside the upload folder are taken";
            continue;
        }
        // The user enters the first file; the rest follow with the same values.
        files.append({uploadFolder.filePath(name), ExtractFileNameNoExt(name), !files.isEmpty()});
    }
    if (!files.isEmpty())
        CallHost(Host.ShowOfficeCheckIn, files);
}

void TProcessMessages::WMCampusVueSearch(const WindowMessage& Message)
{
    // Comes first, so the window shows even when no hand-off is found and no search runs.
    CallHost(Host.BringForward);
    if (TakeCampusVueHandoff(Message))
        CallHost(Host.RunHandoffSearch);
}

void TProcessMessages::WMShowSourceDocs(const WindowMessage& Message)
{
    CallHost(Host.ShowSourceDocuments, TakeValue(Message, ClientKey(), kSourceDocsMDTIDValue).Text, kSourceDocsLayout);
}

void TProcessMessages::WMTCIDSearch(const WindowMessage& Message)
{
    CallHost(Host.BringForward);
    if (TakeTCIDHandoff(Message))
        CallHost(Host.RunHandoffSearch);
}

bool TProcessMessages::TakeCampusVueHandoff(const WindowMessage& Message)
{
    // Clears both kinds of search, so an earlier TCID cannot linger beside a new CVSID.
    Handoff = {};
    const QString key = ClientKey();
    const TakenValue sid = TakeValue(Message, key, kCVSIDValue);
    const TakenValue dt = TakeValue(Message, key, kCVDTValue);
    const TakenValue dateRecv = TakeValue(Message, key, kCVDateRecvValue);
    Handoff.CVSID = WithoutLineBreaks(sid.Text);
    Handoff.CVDT = WithoutLineBreaks(dt.Text);
    Handoff.CVDateRecv = WithoutLineBreaks(dateRecv.Text);
    // CVSID alone decides; the other two may be empty. It is tested after the line breaks are
    // gone, so a value of nothing but line breaks counts as none.
    Handoff.IsCVSearch = !Handoff.CVSID.isEmpty();
    if (!Handoff.IsCVSearch)
        return false;
    const std::pair<const TakenValue*, QStringView> taken[] = {
        {&sid, kCVSIDValue}, {&dt, kCVDTValue}, {&dateRecv, kCVDateRecvValue}};
    // Each value is judged by its own source: with CVSID carried and CVDT from the settings, only
    // the CVDT setting is emptied.
    for (const auto& [value, name] : taken) {
        if (value->FromSettings)
            EmptySetting(key, name);
    }
    return true;
}

bool TProcessMessages::TakeTCIDHandoff(const WindowMessage& Message)
{
    Handoff = {};
    const QString key = ClientKey();
    const TakenValue tcid = TakeValue(Message, key, kTCIDValue);
    Handoff.TCID = WithoutLineBreaks(tcid.Text);
    Handoff.IsTalismaSearch = !Handoff.TCID.isEmpty();
    if (Handoff.IsTalismaSearch && tcid.FromSettings)
        EmptySetting(key, kTCIDValue);
    return Handoff.IsTalismaSearch;
}

qint64 TrayMouseMessage(QSystemTrayIcon::ActivationReason Reason)
{
    switch (Reason) {
    case QSystemTrayIcon::DoubleClick: return kTrayLeftDoubleClick;
    case QSystemTrayIcon::Context: return kTrayRightButtonDown;
    default: return 0;
    }
}

bool MenuActive()
{
    // Other popups, such as a combo box's list, do not count as menus.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

bool IsCheckInMessage(const WindowMessage& Message)
{
    return Message.message == WM_SV_SHELLEX_CHECKIN || Message.message == WM_SV_OFFICE_CHECKIN;
}

std::optional<QString> CheckInCommandFile(const QStringList& Arguments)
{
    // The count must match exactly: `--checkin` with no file, or with two, is not a check-in
    // command.
    if (Arguments.size() == 3 && Arguments.at(1) == kCheckInOption)
        return Arguments.at(2);
    return std::nullopt;
}

TCheckInHandOver HandCheckInToRunningClient(const QString& FileName)
{
    const QFileInfo file(FileName);
    if (!file.isFile())
        return {false, QStringLiteral("Nothing to check in: \"%1\" is not a file.").arg(FileName)};
    // Told here, before a check-in form asks for the record's values.
    if (const TUploadCheck check = CheckUploadFile(file.absoluteFilePath()); !check)
        return {false, check.Message};
    // A client that quit after another started leaves nothing published while the other runs on.
    // Listed first: the listing removes the sockets of clients that ended, the published one among them.
    QStringList endpoints = platform::listeningEndpoints(ClientEndpointBaseName());
    const QString published = TKWRegGetValueString(RegistryRoot::CurrentUser, ShellExKey(), kClientHwndValue.toString());
    if (!published.isEmpty() && published != u"0" && QFileInfo::exists(published)) {
        // Moves the published endpoint to the front without trying it twice: A, B, C with B
        // published becomes B, A, C. One that exists but was not listed is tried as well.
        endpoints.removeAll(published);
        endpoints.prepend(published);
    }
    WindowMessage message{WM_SV_SHELLEX_CHECKIN, 0, 0, {}};
    // The path must be absolute because the running client may have another current directory.
    message.values.insert(kFilenameValue.toString(), file.absoluteFilePath());
    for (const QString& endpoint : std::as_const(endpoints)) {
        const std::optional<platform::WindowMessageAnswer> answer = platform::sendWindowMessageForAnswer(endpoint, message);
        // Only silence leads on to the next client; a refusal ends the search, and its reason goes
        // to the user.
        if (!answer)
            continue;
        if (answer->taken)
            return {true, {}};
        return {false, QStringLiteral("The running %1 client refused \"%2\": %3.")
                           .arg(QGuiApplication::applicationDisplayName(), file.absoluteFilePath(), answer->refusal)};
    }
    return {false, QStringLiteral("No running %1 client took \"%2\": start the client and log in first.")
                       .arg(QGuiApplication::applicationDisplayName(), file.absoluteFilePath())};
}

QString ClientEndpointBaseName()
{
    return QGuiApplication::applicationDisplayName() + QStringLiteral("-client");
}
