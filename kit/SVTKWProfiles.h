#pragma once

#include "Keyring.h"

#include <QList>
#include <QString>

class QSslCertificate;

#include <cstdint>

// The connection profiles the user logs in from, and the one proxy all of them share, kept under
// CurrentUser\Software\Tolvaine\<title>\Profiles:
//   Count, CProfile                                  decimal
//   Profile<n>\Server, DB, UN                        as entered
//   Profile<n>\SSL, UseServerDT                      "1" or "0"
//   Proxy\Server, UN; Proxy\Port (decimal); Proxy\BA ("1" or "0")
//   PinnedKeys\<host>:<port>                         the key the user trusted for that server
// The proxy password is never written there: it is kept in the desktop keyring, service
// "Software\Tolvaine\<title>\Profiles\Proxy", key "Pwd".

// One record for a saved connection profile (the store keeps UN, DB, Server, SSL and
// UseServerDT of it), the profile handed over on the command line, and the session of the login
// (`CurrentProfile`): the rights and settings the login reply grants, which every window reads to
// decide what to offer. Flags are 0 or 1 as the reply sends them.
struct TKWProfileItem {
    QString UN;
    QString Pwd;  // never kept in a saved profile
    QString DB;
    QString Server;  // host, optionally ":" and a port, optionally "/" and a path
    QString Host;    // split from Server at login
    int Port = 9479;
    bool Valid = false;  // the profile manager's working copy only
    bool LoginPending = false;
    bool LoggedIn = false;
    bool UseServerDT = true;
    double ServerTime = 0.0;      // a TDateTime
    double ServerTimeSkew = 0.0;  // whole seconds, server time minus local time
    double ReplyNumber = 0.0;
    QString ClientCaption;
    QString ReplyText1;
    QString PersonID;
    std::uint8_t Role = 0;  // 0 is the administrator role
    bool CreateRecord = false;
    bool ModifyRecord = false;
    bool DeleteRecord = false;
    bool CreateDocument = false;
    bool ModifyDocument = false;
    bool DeleteDocument = false;
    bool PrintDocument = false;
    bool SaveDocument = false;
    bool EMailDocument = false;
    bool PublishToPostrel = false;
    bool Configuration = false;
    bool RetentionManagement = false;
    bool DestructionValidation = false;
    bool Archives = false;
    bool Holds = false;
    bool DeleteCommentSheets = false;
    bool AccessCommentSheets = false;
    bool ViewMDT = false;
    bool ModifyMDT = false;
    bool DeleteMDT = false;
    bool CreateMDT = false;
    bool ModifyLookupSets = false;
    bool PortalManagement = false;
    bool PublishToPortal = false;
    bool RemoveFromPortal = false;
    bool ReviseDocument = false;
    bool Export2Archive = false;
    bool Ravelbind = false;
    bool RevisionManagement = false;
    QString MDTName;
    bool SSL = false;
    QString SavedSearchDir;  // ends in the separator
    bool Hosted = false;
    QString FTPTargetName;
    QString DocStatusValue;
    QString ChangeUDFID = QStringLiteral("0");  // "0" hides the Change command
    QString ChangeUDFName;
    QString DrawerRootPath;  // empty: the drawers are local folders
    QString ChangeSFID = QStringLiteral("0");   // "0" hides the Change Security Flag command
    QString ChangeSFName;
    bool AskRevisionProperties = false;
    bool ServerSideSavedSearches = false;
    bool SavedSearchDownloadPending = false;
};

// The portal login data of the session.
struct TKWProfileItemPortal {
    bool PortalSession = false;  // the current login is a login to the portal server
    bool Enabled = false;        // portal login offered
    QString LocalKey;
    QString RemoteKey;
    QString Company;
    QString RemoteCompany;
    QString Server;
    int Port = 0;
    QString DB;
    QString UN;
    QString Pwd;
};

// The session of the login; until a user has logged in nobody holds any right.
extern TKWProfileItem CurrentProfile;
extern TKWProfileItem CommandLineProfile;
extern TKWProfileItemPortal PortalProfile;

struct TKWProfileProxy {
    QString Server;
    int Port = 1080;
    QString UN;
    QString Pwd;
    bool BA = false;  // basic authentication at the proxy
};

struct TKWProfiles {
    QList<TKWProfileItem> Items = QList<TKWProfileItem>(1);  // numbered from 1; Items[0] is not used
    int Count = 0;
    int CProfile = 0;  // 1-based; 0 when none
    TKWProfileProxy Proxy;
};

extern TKWProfiles Profiles;

// Appends Profile to Profiles (in memory only) and gives its number.
int AppendProfile(const TKWProfileItem& Profile);

// Replaces Profiles with what the store holds; Title "" means the application's title
// (QGuiApplication::applicationDisplayName()). The list ends at the first profile whose key is
// missing, and at 1000 profiles: a "Count" beyond them is logged as damaged, and the next save
// writes the true count. A profile without "UseServerDT" gets the flag and the value "1" is
// written for it. The result is Ok unless the proxy has a server and its password
// could not be read from the keyring; Proxy.Pwd is then empty and the message says why, for the
// login form to show.
platform::KeyringResult LoadProfiles(const QString& Title = QString());

// Writes Profiles to the store; failed writes of the store are logged by it. Keys of profiles
// above Count that an earlier, longer list left stay. The result is Ok unless the proxy password
// could not be kept in (or, when cleared, removed from) the keyring; the message then says why.
// Without a keyring the password is kept nowhere: it serves this session only.
platform::KeyringResult SaveProfiles(const QString& Title = QString());
// Writes only Count, CProfile and the profiles, leaving the proxy and the keyring alone.
void SaveProfileList(const QString& Title = QString());

// A server whose certificate no public authority signed is trusted through the public key the
// user accepted for it, kept per host and port of the application's profiles: "sha256//" and the
// base64 SHA-256 digest of the key, the form request components check a key in. Every connection
// a request component makes looks up the pin of its own host and port; without one the system's
// trust store decides.
QString PublicKeyPin(const QSslCertificate& Certificate);
// "" when the user trusted no key for that server.
QString PinnedPublicKeyFor(const QString& Host, int Port);
void PinPublicKey(const QString& Host, int Port, const QString& Pin);

// The administrator's preset "Default.svcc": how every client installed from one place connects
// and looks. Lines, enciphered as a whole with the local cipher:
//   0 server text, 1 port, 2 database, 3 dynamic-folder field ID ("0" none), 4 its name,
//   5 maximised, 6 toolbar mode ("0" hide, "1" standard, "2" compact), 7 left panel shown,
//   8 EnumMDT, 9 TBKWS, 10 DLCoUD, 11 StRB, 12 AutoHide, 13 authentication ("1" desktop login,
//   "2" the product's own user names).
// Older clients wrote 7, 12 or 13 of these lines; what they lack falls back to the user's
// preferences and to authentication 1.
struct TKWSVCC {
    bool Active = false;
    QString Server;
    QString Port;
    QString DB;
    QString DynaFolderUDFID;
    QString DynaFolderUDFName;
    bool Maximized = false;
    QString ToolbarMode;
    bool LeftPanel = false;
    bool EnumMDT = false;
    bool TBKWS = false;
    bool DLCoUD = false;
    bool StRB = false;
    bool AutoHide = false;
    int AuthMode = 1;
};

extern TKWSVCC ClientConfig;
