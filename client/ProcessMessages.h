#pragma once

#include "WindowMessages.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QSystemTrayIcon>
#include <QtGlobal>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcProcessMessages)

// The messages other programs (and the notification-area icon) send the main window; WM_USER is
// 1024. wParam and lParam are 0 unless stated.
inline constexpr quint32 WM_SV_SHELLEX_CHECKIN = 1026;
inline constexpr quint32 WM_SV_TRAYICON = 1028;  // lParam: the mouse message
inline constexpr quint32 WM_SV_OFFICE_CHECKIN = 1031;
inline constexpr quint32 WM_SV_CAMPUSVUE_SEARCH = 1032;
inline constexpr quint32 WM_SV_SOURCE_DOCS = 1033;
inline constexpr quint32 WM_SV_TCID_SEARCH = 1034;

// The mouse messages of WM_SV_TRAYICON the window answers.
inline constexpr qint64 kTrayLeftDoubleClick = 515;
inline constexpr qint64 kTrayRightButtonDown = 516;

// The data of a request travels in the message under these names. A sender that leaves a name out
// falls back on the setting of the same name: under "Software\Tolvaine\<title>\ShellEx" for
// Filename and MSOFilename, under "Software\Tolvaine\<title>" for the others.
inline constexpr QStringView kFilenameValue = u"Filename";
inline constexpr QStringView kMSOFilenameValue = u"MSOFilename";
inline constexpr QStringView kCVSIDValue = u"CVSID";
inline constexpr QStringView kCVDTValue = u"CVDT";
inline constexpr QStringView kCVDateRecvValue = u"CVDateRecv";
inline constexpr QStringView kTCIDValue = u"TCID";
inline constexpr QStringView kSourceDocsMDTIDValue = u"SourceDocsMDTID";
// Where the client publishes its endpoint's name ("0" when it is not running).
inline constexpr QStringView kClientHwndValue = u"ClientHwnd";

// The hand-off of an outside program's search, read by the keyword search, which sends these
// values as header lines: they never hold a CR or LF.
struct TSearchHandoff {
    bool CVDbSF = false;
    QString CVDbSFFolder;
    bool IsCVSearch = false;
    QString CVSID;
    QString CVDT;
    QString CVDateRecv;
    bool IsTalismaSearch = false;
    QString TCID;
};

// One file for the check-in form.
struct TCheckInHandOn {
    QString FileName;
    QString DefaultTitle;
    // Submitted with the values the user gave the file before, without asking.
    bool AutoSubmit = false;

    friend bool operator==(const TCheckInHandOn&, const TCheckInHandOn&) = default;
};

// What the answers need of the main window. A member left empty is skipped.
struct TProcessMessagesHost {
    // While the login dialog shows, no check-in starts.
    std::function<bool()> LoginDialogVisible;
    // The user's private working folder, "<temp>/<title>-<uid>/"; "" when there is none.
    std::function<QString()> WorkingFolder;
    // Sets ShownByMessage, shows the window and brings it to the front, restoring it if minimised.
    std::function<void()> BringForward;
    // Pops up SysTrayPUM at the cursor.
    std::function<void()> PopupTrayMenu;
    // A check-in form that stays on top, CallerTP = the main window's TP, DTID "0", shown modally.
    std::function<void(const TCheckInHandOn& File)> ShowShellCheckIn;
    // One check-in form that stays on top for all the files, CallerTP = the main window's TP,
    // DeleteAfterUpload on, SendToRecycleBin as the main window's. For each file in turn: RecordID
    // emptied, FileName, DefaultTitle, KeepOpen and KeepValues on, AutoSubmit as given; shown
    // modally. The form is kept after the last file.
    std::function<void(const QList<TCheckInHandOn>& Files)> ShowOfficeCheckIn;
    // The keyword search, as if Enter was pressed in the keyword box; it reads Handoff.
    std::function<void()> RunHandoffSearch;
    // The source documents of these master-document-type records (comma text of IDs).
    std::function<void(const QString& MDTIDs, int LayoutID)> ShowSourceDocuments;
};

// The main window's answers to other processes and to its notification-area icon. The main
// window's endpoint hands every message it receives to Dispatch, on the main thread in arrival
// order; only processes of the same user get that far (platform/WindowMessages).
class TProcessMessages {
public:
    TProcessMessagesHost Host;
    TSearchHandoff Handoff;

    // Answers one message, wherever it came from; other numbers are logged and ignored.
    void Dispatch(const platform::WindowMessage& Message);
    // Why the message would be refused now, for a sender waiting for the answer; "" when it is
    // taken. Only check-ins are refused: while the login dialog is open or without the rights.
    QString Refusal(const platform::WindowMessage& Message) const;

    void WMShellExtCheckIn(const platform::WindowMessage& Message);
    void WMTrayIcon(const platform::WindowMessage& Message);
    // Also called at login for the command-line argument "MSO", with no message.
    void WMOfficeCheckIn(const platform::WindowMessage& Message = {});
    void WMCampusVueSearch(const platform::WindowMessage& Message);
    void WMShowSourceDocs(const platform::WindowMessage& Message);
    void WMTCIDSearch(const platform::WindowMessage& Message);

    // Each clears Handoff, fills it from the message or the settings and tells whether a hand-off
    // was found; a value taken from the settings is emptied there, so it is used once. The login
    // reply calls them with no message.
    bool TakeCampusVueHandoff(const platform::WindowMessage& Message = {});
    bool TakeTCIDHandoff(const platform::WindowMessage& Message = {});

private:
    bool CheckInAllowed(quint32 MessageNumber) const;
    QString CheckInRefusal() const;
};

// The mouse message of WM_SV_TRAYICON for a click on the notification-area icon; 0 for the clicks
// the window does not answer.
qint64 TrayMouseMessage(QSystemTrayIcon::ActivationReason Reason);

// Whether a menu of the program is open (`MenuActive`): off exactly when the last one has closed.
bool MenuActive();

// WM_SV_SHELLEX_CHECKIN or WM_SV_OFFICE_CHECKIN.
bool IsCheckInMessage(const platform::WindowMessage& Message);

// `stavdesk --checkin FILE`: the file when the arguments (program name first) ask for it.
std::optional<QString> CheckInCommandFile(const QStringList& Arguments);

// The base name every running client's endpoint is made from: "<title>-client".
QString ClientEndpointBaseName();

// How a hand-over of a file for check-in ended: taken by a running client, or why not.
struct TCheckInHandOver {
    bool Taken = false;
    QString Error;  // for the user, when not taken

    explicit operator bool() const { return Taken; }
};

// Hands the file to the running client (WM_SV_SHELLEX_CHECKIN with its absolute path) and waits
// for its answer; the client is found through the published ClientHwnd, and when none is published
// or it does not answer, the user's other running clients are tried, newest first. Not taken when
// the file does not exist or cannot go (CheckUploadFile), no client answers, or the client refuses
// it (the refusal says why).
TCheckInHandOver HandCheckInToRunningClient(const QString& FileName);
