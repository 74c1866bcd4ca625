#pragma once

#include "SVFormats.h"
#include "SVTKWProfiles.h"
#include "SearchOptions.h"

#include <QList>
#include <QLoggingCategory>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

class TSVTP;
struct TKWGlimhookQueries;

Q_DECLARE_LOGGING_CATEGORY(lcSession)

// The login reply (MethodGetClientDetails) and how it becomes the session: CurrentProfile,
// PortalProfile, the program-wide formats, the session's folders and caches, and the main window
// in a fixed order.
//
// A reply is read and checked whole before anything of it is applied, so a malformed item leaves
// the previous session and the window as they were and the user is told which item was wrong.

inline constexpr int kLoginReplyItemCount = 73;

// A reply of exactly one item: the server runs another version, named by the item.
struct TKWVersionMismatch {
    QString ServerVersion;
};

// An item that is missing or not of its kind.
struct TKWLoginReplyError {
    int Item = -1;
    QString Message;  // "The login reply could not be read: item 20 ('x') is not a date and time."
};

// The reply of a normal login, every item checked.
struct TKWSessionReply {
    QStringList Items;  // numbered from 0; a system-administration reply may be shorter than 73
    int DocPort = 0;                  // item 34
    std::uint8_t Role = 0;            // item 3
    TFormatSettings Formats;          // items 21, 22, 24 to 29 over the settings in force
    TDateTime ServerTime = 0;         // item 20
    double ReplyNumber = 0;           // item 23
    int SourceDocsTag = 0;            // item 56
    bool PasswordExpired = false;     // header Pwd_Exp
    bool RecordCaching = false;       // header CRC
    QString SearchOptions;            // header SOs
};

using TKWLoginReply = std::variant<TKWVersionMismatch, TKWSessionReply, TKWLoginReplyError>;

// Reads and checks the whole reply. A system-administration session (IsSystemAdministrationSession)
// reads no rights or settings, so its reply needs only the items up to 34 (item 72 when present).
TKWLoginReply ReadLoginReply(const QStringList& Items, const QStringList& ResponseHeaders, bool SystemAdministration);

// The program-wide formats the reply asks for, over Current: short date and time formats, the
// time format also as the long one (TimeToStr uses it), the date and time separators taken from
// the formats, and the decimal, thousand and currency settings.
TFormatSettings SessionFormats(const QStringList& Items, const TFormatSettings& Current);

// The version mismatch.

// Asks whether to fetch the new client; false when the user declines (the login dialog then
// stays, with its Login button disabled).
bool AskForClientInstaller(const QString& ServerVersion, const QString& ClientVersion);
// "<client data folder>/Updates/<title> Client <version>.exe", the version reduced to
// [0-9A-Za-z.-] so that the server's text cannot name another place.
QString ClientInstallerFileName(const QString& ServerVersion);
// Sends MethodGetClientInstaller on TP as a download into the updates folder. Nothing downloaded
// is ever run: the file stays there for the user to install.
void StartClientInstallerDownload(TSVTP& TP, const QString& ServerVersion);
// Tells the user where the installer is and that it needs installing; the caller then closes
// the program for real without saving the session.
void ReportClientInstallerDownloaded(const QString& FileName);

// Applying a normal login.

// Visibility of the menus, panels and tabs the session governs.
struct TKWSessionMenus {
    bool CreateNewDatabase = false;  // and ModifyStavlinSystemAdministratorLogin
    bool HideKeywordSearchPanel = false;  // otherwise KeyWordSearchPanel stays as it is
    bool DocumentTypes = false;           // DocumentTypes1, PeopleChart1
    bool Security = false;
    bool LeftPanel = false;               // PC, MainPC, PS (also enabled), MainMenuView
    bool MainStatusPanel = false;
    bool Administration = false;
    bool UserDefinedLookupSets = false;
    bool Portal = false;                  // MainMenuPortal
    bool RecentlyPublished = false;       // the three RecentlyPublishedDocuments buttons
    bool RetentionSchedules = false;
    bool CommentSheets = false;           // MenuFileCommentSheets, CommentsAssignedToMeTBtn
    bool Kelmarsh = false;                // MenuAdministrationKelmarsh
    bool CheckInTab = false;
    bool MDTChart = false;                // MenuFileMDTChart, MasterDocumentType2, GetRecsByMDTPUMUsing*
    bool AddMDT = false;
    bool CVQueue = false;
    bool FiltersTab = false;              // also TMainFrm.FiltersEnabled
    bool RefreshLogin = true;
    bool ModifyPassword = false;

    friend bool operator==(const TKWSessionMenus&, const TKWSessionMenus&) = default;
};

TKWSessionMenus SessionMenus(const TKWProfileItem& Profile, bool SystemAdministration, bool PasswordExpired);

// The main window's caption; the notification-area tip is its first 63 characters.
struct TKWRequestConnection {
    QString Host;
    QString DB;
    QString UN;
};
QString SessionCaption(const TKWProfileItem& Profile, const TKWRequestConnection& MainTP, bool SystemAdministration,
                       const QString& Version);

// What the portal part of the login shows.
struct TKWPortalMenus {
    QString LoginCaption;  // MenuFilePortalLogin: "Login to DMS" or "Login to Portal"
    bool LoginVisible = false;
    bool AnimationVisible = false;  // PortalAniPanel
    bool SetPortalHeaders = false;  // LocalKey, Company, LocalDB of the main TP
    QString LocalKey;
    QString Company;
    QString LocalDB;
};

struct TKWRavelbook {
    QString ID;
    QString Name;
    bool CopyJob = false;
};

// One row of item 33: a result layout or an address list.
struct TKWLayoutRow {
    int ID = 0;
    QString Name;
    bool AddressList = false;
    bool Default = false;
    // A layout's: non-zero lets a user who is not an administrator change it.
    int Permission = 0;
    // A layout's: its levels apply even where the session lets only bypassing layouts impose them.
    bool BypassSODFGrouping = false;
    QString Levels;  // a layout's dynasubfolder levels, comma text of field codes
};
struct TKWLayoutMenus {
    QList<TKWLayoutRow> Rows;
    int LayoutID = 0;       // the row of this ID is checked and applied; 0: none
    int AddressListID = 0;  // the row of this ID is checked and remembered; 0: none
};
// Stored layout and address list, or else the first default rows.
TKWLayoutMenus SessionLayouts(const QString& Item33, int StoredLayoutID, int StoredAddressListID);
// "Software\Tolvaine\<Title>\Client\<server>\<database>\<user>" of the session, or of the portal's
// login while that is in use: where the chosen layout ("FTV") and address list ("WB") are kept.
QString SessionUserKey(const QString& Title);

// The preferences the server defines, kept by the main window, the preset and the store.
struct TKWServerPreferences {
    bool DeleteLocalCopyOnUpload = true;
    bool SendToRecycleBin = true;
    bool DCVSbSF = true;
    bool DCVSbSF_EDTL = true;
    bool LO_DF = true;
    bool LO_DF_IDTL = true;
};

// Where the main window goes at login: its stored placement (under ...\<title>\MainFrm, only when
// the value WS holds something) or the administrator's preset.
struct TKWSessionPlacement {
    // Collapse-to-toolbar settings, kept only with a stored placement.
    bool Stored = false;
    bool CollapseToToolbar = false;
    int Docking = 1;     // 1 top, 2 bottom, 3 manually positioned
    int AutoSizing = 1;  // 1 auto-size to results, 2 compact, 3 full size
    QRect ManualStrip;   // the manually positioned strip
    bool BarcodeScan = false;
    // The window itself: from the store without a preset, from the preset with one.
    std::optional<Qt::WindowState> State;
    std::optional<QRect> Bounds;
    // Whether the left panel shows after the login: the stored VLP, or the preset's LeftPanel.
    std::optional<bool> LeftPanel;
    std::optional<int> ToolbarMode;      // 0 Hide, 1 Standard, 2 Compact

    friend bool operator==(const TKWSessionPlacement&, const TKWSessionPlacement&) = default;
};
// Screen is the desktop's available rectangle, Window the window's current frame.
TKWSessionPlacement ReadSessionPlacement(const QRect& Screen, const QRect& Window);

// How the login hands the main component's connection to the others.
enum class TKWSessionComponent {
    Plain,        // SearchTP, GSTP and the TP of every window the main window opened
    PLTP,         // portal requests of this login
    PDLTP,        // their documents
    PRTP,         // requests to the remote portal
    PDRTP,        // its documents
    RemotePQTP,   // the hosted Postrel queue
    RemotePQDTP,  // its documents
};
// The hosted portal's servers, on port 80 (443 with SSL) unless Port names another. Kept under
// "Software\Tolvaine\<title>\Client\HostedPortal" (values Server, UploadServer, Port).
struct TKWHostedPortal {
    QString Server;
    QString UploadServer;
    int Port = 0;
};
TKWHostedPortal ReadHostedPortal();
bool WriteHostedPortal(const TKWHostedPortal& Hosted);
// Copies TP's connection into To and gives To the settings key
// "Software\Tolvaine\<title>\<Owner>\<To's objectName>". A developer build reaches the portal
// and the Postrel queue through TP's own servers. SSL is never switched off on the way. No key
// travels with the connection: every request is checked against the key pinned for the host and
// port it goes to, if any, and otherwise by the trust store.
void CopySessionConnection(const TSVTP& TP, TSVTP& To, TKWSessionComponent Kind, const QString& Owner,
                           const TKWHostedPortal& Hosted, bool DevBuild);
// The sentence that says Component, connected as Kind, has no server to go to and where its
// address comes from; empty when it has one. An empty server would reach the HTTP client as a
// malformed address, whose own error names neither the connection nor the setting.
QString MissingSessionAddress(const TSVTP& Component, TKWSessionComponent Kind);

// The start action that moves the records of the portal's transfer list into the DMS.
void StartTransferToDMS(TSVTP& PLTP, const QStringList& TransferList);

enum class TKWStartAction {
    None,
    HandoffSearch,     // the keyword search of the hand-off value
    TransferToDMS,     // the records of the portal transfer list
    OfficeCheckIn,     // argument "MSO"
    CheckInFile,       // a document named on the command line
    RunSavedSearch,    // the saved search marked to run at login
};
// Arguments: the command line without the program.
TKWStartAction ChooseStartAction(bool HandoffFound, bool TransferPending, const QStringList& Arguments,
                                 bool MayCheckIn, int LoginSavedSearchIndex);

// What the main window does for a login, in the order ApplyLoginReply asks it.
class TKWSessionWindow {
public:
    virtual ~TKWSessionWindow() = default;

    virtual TKWRequestConnection MainConnection() const = 0;
    virtual QRect ScreenRect() const = 0;  // the desktop's available area
    virtual QRect WindowRect() const = 0;  // the window's frame
    virtual TKWSearchOptionsControls& SearchOptionsControls() = 0;

    // Every form of the start exists before the session reaches them.
    virtual void CompleteStartForms() = 0;
    virtual void EnableLogin() = 0;                                    // the login dialog's Login button
    virtual void ResetUploadServer(int DocPort) = 0;                   // DocServer emptied, DocPort set
    virtual void ForgetResultsAndSearches() = 0;
    virtual void RebuildRavelbookMenus(const QString& Ravelbooks, const QList<TKWRavelbook>& Items) = 0;
    virtual void ApplyPortal(const TKWPortalMenus& Portal) = 0;
    virtual void ApplyMDTName(const QString& Name) = 0;
    virtual void SetSourceDocsLayout(int Tag) = 0;                     // Tag of SourceDocsTBtn
    // MethodGetSavedSearches on TP into ZipFile; its reply and failure handlers switch
    // CurrentProfile.SavedSearchDownloadPending off, which the login waits for.
    virtual void DownloadSavedSearches(const QString& ZipFile) = 0;
    // The main window's fields; the store and ClientConfig are already written.
    virtual void SetServerPreferences(const TKWServerPreferences& Preferences) = 0;
    virtual void InitializeGlimsave() = 0;
    virtual void SetCaption(const QString& Caption, const QString& TrayTip) = 0;
    virtual void ApplyMenus(const TKWSessionMenus& Menus) = 0;         // also empties MDTRecs' list
    virtual void HideLoginDialog() = 0;
    virtual void RestorePlacement(const TKWSessionPlacement& Placement) = 0;
    virtual void RememberNormalPlacement() = 0;
    virtual void ShowKeywordText() = 0;                                // KeyWordSearchTxt by TBKWS
    virtual void CreateBrowserControls() = 0;                          // once
    virtual void ConnectRequestComponents() = 0;                       // TP's connection to the others
    virtual void SetGlimhookQueries(const TKWGlimhookQueries& Queries) = 0;
    virtual void ConnectGlimhookComponent() = 0;                       // GSTP
    virtual void ShowWorkTraysButton(bool Visible) = 0;
    virtual void ReloadTrays(const QString& DrawersDir, const QString& DrawerColumn5Caption,
                             const QString& PDFTraysDir) = 0;
    virtual void SetRecordCaching(bool CRCMode) = 0;                   // KeywordSearchMDTLUS
    virtual void ResetByFieldTab() = 0;                                // ClearSearchBtn2
    virtual void LoadCommentsAlert() = 0;
    virtual void RebuildLayoutMenus(const TKWLayoutMenus& Layouts) = 0;
    virtual bool TakeHandoff() = 0;                                    // true when a value was waiting
    // Collapses to the toolbar strip when that is checked, else hides with AutoHide unless a
    // hand-off is waiting.
    virtual void CollapseOrAutoHide(bool HandoffFound) = 0;
    virtual void LoadAlerts() = 0;
    virtual void RebuildViewByMenu() = 0;
    virtual void ShowBrowserAddress(const QString& URL) = 0;
    // Shows the By Field page; with a LeftPanel, shows or hides the left panel and checks View >
    // Left Panel to match, whatever the check said before (a login after a login ends the same).
    virtual void ShowByFieldPage(std::optional<bool> LeftPanel) = 0;
    virtual void LayoutKeywordBox(const QString& MDTName, bool LookupEnabled) = 0;
    // Presses the checked toolbar mode (Compact when forced), which also rebuilds the saved-search
    // buttons and finds the one to run at login.
    virtual void ApplyToolbarMode(bool ForceCompact) = 0;
    virtual void UseMainStatusOutputs() = 0;                           // ActiveStatusLabel/Bar := TP's
    virtual bool TransferPending() = 0;                                // switched off when true
    virtual int LoginSavedSearchIndex() const = 0;
    virtual void StartAction(TKWStartAction Action, const QString& Argument) = 0;
};

// The main window's settings the login reads besides the reply and ClientConfig.
struct TKWSessionSettings {
    QString Version;  // a.b.c.d
    bool AutoLogin = false;
    bool EnumMDT = false;
    bool OSCCR = false;
    QStringList Arguments;  // the command line without the program
    // How long the login waits for the saved-search download before it goes on without it.
    std::chrono::milliseconds SavedSearchWait = std::chrono::seconds(120);
};

// Applies a checked reply to CurrentProfile, PortalProfile, the formats, the folders, the caches
// and the window, in the login's order. Hand-offs and searches started from outside must wait
// while IsApplyingLoginReply() is true.
void ApplyLoginReply(const TKWSessionReply& Reply, TKWSessionWindow& Window, const TKWSessionSettings& Settings);

bool IsApplyingLoginReply();

// Where the session's search options are kept: its server, host, database and user, and the
// preset's grouping field when a preset is active.
TKWSearchOptionsScope SessionSearchOptionsScope();

// The whole handling of a login reply on TP: a version mismatch asks for the new client and
// downloads it; a malformed reply is reported, applies nothing and lets the user log in again;
// a normal one is applied.
void HandleLoginReply(const QStringList& Items, const QStringList& ResponseHeaders, TSVTP& TP,
                      TKWSessionWindow& Window, const TKWSessionSettings& Settings);
