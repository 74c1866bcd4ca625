#pragma once

#include "MainContext.h"
#include "MainReplies.h"
#include "MenuOpeners.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "SVTKWDecs.h"
#include "SearchOptions.h"
#include "SessionReply.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class TPageScroller;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QResizeEvent;
class QShowEvent;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QTreeView;
class QWidget;
class TreeGridView;
class TGlimhookLookup;
class TLoginFrm;
class TLoginWindow;
class TSysAdminCommands;
class TSysAdminWindow;
class TMainFeatures;
class TMainSearch;
class TModifyPwdFrm;
class TPasswordChange;
class TSVTP;
class TSVUCI;
class TCheckInContext;
class TCheckInOpenings;
class TMainCheckInContext;
class TPendingInsert;
struct TMainComponents;
class TGlimsave;
namespace platform {
class WindowMessageEndpoint;
}

Q_DECLARE_LOGGING_CATEGORY(lcMainFrm)

// The program file is the project's own build, not an installed edition: it always really closes
// and writes no desktop launcher.
extern bool DevMode;
// Node colours of the list windows and of the results tree.
extern QColor RowColorGrey;
extern QColor RowColorBlue;

// The client's one main window. Creating it prepares the settings, the command-line configuration
// file, the preferences, the notification-area icon and the endpoint other processes send to; its
// first resize loads the administrator's preset and opens the login dialog.
//
// It is what the login reply applies a session to. The login dialog, the reply handler of its
// request component, the system administration commands, the search options and the preferences
// form each see it through a small object it owns.
class TMainFrm : public QMainWindow, public TKWSessionWindow {
    Q_OBJECT

public:
    explicit TMainFrm(QWidget* Parent = nullptr);
    ~TMainFrm() override;

    // Request components.
    TSVTP* TP = nullptr;        // login and most commands
    TSVTP* SearchTP = nullptr;  // the searches
    TSVTP* GSTP = nullptr;      // Glimhook lookups

    // The form-less check-in component a watched folder hands its files to; exists in every run.
    TSVUCI* UCI = nullptr;
    // What the check-in form sees of this window, and the roads that open it.
    TCheckInContext& CheckInContext();
    TCheckInOpenings& CheckInOpenings();
    // The copy of a record whose reply uploads a local file to the copy (`PendingInsertFile`).
    TPendingInsert& PendingInsert();

    // File menu.
    QMenu* MainMenuFile = nullptr;
    QAction* MenuFileLogin = nullptr;
    QAction* MenuFileRefreshLogin = nullptr;
    QAction* MenuFilePortalLogin = nullptr;
    QAction* MenuFileModifyPassword = nullptr;
    QAction* MenuFileSearchOptions = nullptr;
    QAction* MenuFileFindMissingDocuments = nullptr;
    QAction* MenuFileCommentSheets = nullptr;
    QAction* MenuFilePreferences = nullptr;
    QAction* MenuFileExit = nullptr;

    // View menu.
    QMenu* MainMenuView = nullptr;
    QAction* MainMenuViewLeftPanel = nullptr;
    QMenu* MainMenuViewToolbar = nullptr;
    QAction* MainMenuViewToolbarSmall = nullptr;  // "Compact"
    QAction* MainMenuViewToolbarLarge = nullptr;  // "Standard"
    QAction* MainMenuViewToolbarNone = nullptr;   // "Hide"
    QMenu* MainMenuViewCollapseToToolbar = nullptr;
    QAction* MainMenuViewCollapseToToolbarEnabled = nullptr;
    QAction* MainMenuViewCollapseToToolbarDockTop = nullptr;
    QAction* MainMenuViewCollapseToToolbarDockBottom = nullptr;
    QAction* MainMenuViewCollapseToToolbarDockManual = nullptr;
    QAction* MainMenuViewCollapseToToolbarAutoSize = nullptr;
    QAction* MainMenuViewCollapseToToolbarCompactSize = nullptr;
    QAction* MainMenuViewCollapseToToolbarFullSize = nullptr;
    QAction* MainMenuViewLoopMode = nullptr;
    QAction* MainMenuViewAutomaticDocumentRetrieval = nullptr;
    QAction* MainMenuViewBCScan = nullptr;  // never shown: only its check is used

    // Administration menu.
    QMenu* MainMenuAdministration = nullptr;
    QMenu* MainMenuAdministrationCreateClientConfig = nullptr;
    QAction* MainMenuAdministrationCreateClientConfig_WAuth = nullptr;
    QAction* MainMenuAdministrationCreateClientConfig_SVAuth = nullptr;
    QAction* MenuAdministrationCreateNewDatabase = nullptr;
    QAction* MenuAdministrationModifyStavlinSystemAdministratorLogin = nullptr;

    QMenu* MainMenuPortal = nullptr;

    // The items and buttons that open the administration windows and other forms.
    TMenuOpenerItems OpenerItems;
    // The list and record components the menus and commands share.
    TMainComponents& Components() { return *components_; }

    // Notification area.
    QSystemTrayIcon* SysTrayIcon = nullptr;
    QMenu* SysTrayPUM = nullptr;
    QMenu* SysTrayPUMGlimhook = nullptr;
    QAction* SysTrayPUMExit = nullptr;

    // Toolbar: TB sits in the page scroller PS, which scrolls it when it is wider than the window.
    TPageScroller* PS = nullptr;
    QToolBar* TB = nullptr;
    QAction* GetRecsByMDTTBtn = nullptr;
    QAction* BackTBtn = nullptr;
    QAction* ForwardTBtn = nullptr;
    QAction* RefreshTBtn = nullptr;
    QAction* CommentsAssignedToMeTBtn = nullptr;
    QAction* SourceDocsTBtn = nullptr;
    QAction* EMailAsAttachmentTBtn = nullptr;
    QAction* EMailAsHyperlinkTBtn = nullptr;
    QAction* CheckOriginalDraftTBtn = nullptr;
    QAction* WorkTraysTBtn = nullptr;
    QAction* PDFTraysTBtn = nullptr;
    QLineEdit* KeyWordSearchTxt = nullptr;

    // Left panel and its pages.
    QTabWidget* PC = nullptr;
    QWidget* SearchTS = nullptr;
    QTabWidget* SearchPC = nullptr;
    QWidget* ByDocumentTypeTS = nullptr;
    QPushButton* OKBtn = nullptr;
    QWidget* ByFieldTS = nullptr;
    QPushButton* SearchBtn2 = nullptr;
    QWidget* FiltersTS = nullptr;
    QWidget* SavedSearchTS = nullptr;
    QPushButton* SavedSearchBtn = nullptr;
    // "My Search": shown only in the developer build.
    QWidget* MySearchTS = nullptr;
    QPushButton* CustomizeSearchFormBtn = nullptr;
    QWidget* CheckInTS = nullptr;
    QTreeView* ExplorerTree = nullptr;

    // Right side: results and browser.
    QTabWidget* MainPC = nullptr;
    QWidget* FTVTS = nullptr;
    TreeGridView* FTV = nullptr;
    QToolBar* FTVTB = nullptr;  // a button a result layout
    QWidget* WBTS = nullptr;
    // The dynasubfolder path beside the tabs of the result area.
    QWidget* DynaSubfolderPathPanel = nullptr;
    QLabel* DynaSubfoldersPathLbl = nullptr;

    // Status bar: the panel the system administration session and the requests report in.
    QWidget* MainStatusPanel = nullptr;

    // Preferences (Client\Preferences\General).
    TKWClientPreferences Preferences;

    // The small file icons of the results tree and the lists: image 0 is the list's own, 1 and 2
    // the plain and open folder, then what ShellIconIndex adds.
    QList<QIcon> ShellIconIL;

    // Start and close state.
    bool FirstRun = false;
    bool ShownByMessage = false;  // set before a message from another process shows the window
    bool ExitRequested = false;   // the next close is real
    bool SkipSessionSave = false; // a real close saves no settings
    bool StripSized = false;      // the collapsed strip shows results
    bool CRCMode = false;         // records are cached on this computer for the session

    // The normal placement remembered at login and kept by the collapse feature, and the
    // manually positioned strip.
    QRect NormalPlacement;
    Qt::WindowStates NormalWindowState = Qt::WindowNoState;
    QRect ManualStripRect;

    // Results-tree user-defined field columns.
    QString UDFColConfig;
    QStringList UDFFormats;
    QStringList UDFNames;

    // Working list of the transfers.
    QStringList TransferList;

    // What the search and results features reach of this window, and the features themselves.
    TMainContext& Context() { return *context_; }
    TMainSearch& Search() { return *search_; }
    TMainFeatures& Features() { return *features_; }

    // Makes the long-lived forms the program has not made yet; set by the program, which makes
    // them while the login window shows.
    std::function<void()> MakeOtherForms;
    // Opens the login dialog; set by the login dialog's unit. The first resize calls it once.
    std::function<void()> ShowLogin;
    // Writes the search options to the settings; a real close calls it.
    std::function<void()> SaveSearchOptionsHook;
    // The search options' dynamic-folder field as (ID, name); ("0", "") without one.
    std::function<std::pair<QString, QString>()> DynaFolderField;
    // Collapses the sized toolbar strip back; the close button calls it while the strip is sized.
    std::function<void()> CollapseStripBack;
    // Lets the collapsed strip follow the mouse (global position) over the toolbar's buttons.
    std::function<void(const QPoint&)> StripFollowMouse;
    // Whether the login dialog has been opened: later resizes leave it alone.
    bool LoginShown() const { return loginShown_; }

    // The hosted portal's servers, handed to the components the login connects. An installation's
    // setting that no setting carries yet: empty until the portal components exist.
    TKWHostedPortal HostedPortal;

    // The login dialog, created with the reply handler, the password change and the system
    // administration commands when it is first needed.
    TLoginFrm& LoginDialog();
    // File menu commands of the session.
    void MenuFileLoginClick();
    void MenuFileRefreshLoginClick();
    void MenuFileModifyPasswordClick();
    void MenuFilePreferencesClick();
    void MenuAdministrationCreateNewDatabaseClick();
    void MenuAdministrationModifyStavlinSystemAdministratorLoginClick();

    // Where other processes reach this window; the messages they send arrive at its OnMessage.
    // Listening from creation to the real close.
    platform::WindowMessageEndpoint* Endpoint = nullptr;
    // The answers to those messages and to the notification-area icon.
    TProcessMessages Messages;
    // Writes where other processes reach this window for them to find; "" clears it ("0"). False
    // (and the user told) when the settings cannot be written.
    bool PublishClientEndpoint(const QString& EndpointName);
    // Clears the published endpoint ("0") while it is still this window's.
    void WithdrawClientEndpoint();

    // Start-up steps a test drives on its own.
    void ReadPreferences();
    // Applies a ".svl" file; false with the user told when it cannot be read or is too short.
    bool ReadCommandLineConfig(const QString& FileName);
    // The demonstration build's one profile on the hosted demonstration server, written only while
    // no profile is saved.
    void PrepareDemoProfile();
    void FormShow();
    void FormResize();

    // Loads "Default.svcc" into ClientConfig and lays its preferences over the window's.
    void LoadClientConfig();
    // Administration > Create Client Configuration File: both items; WindowsAuth picks the item.
    void MainMenuAdministrationCreateClientConfigClick(bool WindowsAuth);

    // The close decision and what a real close does.
    enum class TCloseDecision { CloseForReal, CollapseBack, HideToTray, Minimise };
    TCloseDecision CloseDecision() const;
    void MenuFileExitClick();
    void SysTrayPUMExitClick();
    // Stops and joins the threads that watch folders for check-in: at a real close, and when the
    // window goes without one. Calling it again does nothing.
    void StopWatchers();

    // The search options form's OK: to the settings, then to the server.
    void SaveSearchOptionsToServer();
    // What the preferences form sets.
    TPreferencesHost& PreferencesHost() { return *preferencesHost_; }

    // The status outputs of the window's own status panel.
    QLabel* MainStatusLbl() const { return mainStatusLbl_; }
    QProgressBar* MainStatusPB() const { return mainStatusPB_; }

    // TKWSessionWindow
    TKWRequestConnection MainConnection() const override;
    QRect ScreenRect() const override;
    QRect WindowRect() const override;
    TKWSearchOptionsControls& SearchOptionsControls() override;
    void CompleteStartForms() override;
    void EnableLogin() override;
    void ResetUploadServer(int DocPort) override;
    void ForgetResultsAndSearches() override;
    void RebuildRavelbookMenus(const QString& Ravelbooks, const QList<TKWRavelbook>& Items) override;
    void ApplyPortal(const TKWPortalMenus& Portal) override;
    void ApplyMDTName(const QString& Name) override;
    void SetSourceDocsLayout(int Tag) override;
    void DownloadSavedSearches(const QString& ZipFile) override;
    void SetServerPreferences(const TKWServerPreferences& Preferences) override;
    void InitializeGlimsave() override;
    void SetCaption(const QString& Caption, const QString& TrayTip) override;
    void ApplyMenus(const TKWSessionMenus& Menus) override;
    void HideLoginDialog() override;
    void RestorePlacement(const TKWSessionPlacement& Placement) override;
    void RememberNormalPlacement() override;
    void ShowKeywordText() override;
    void CreateBrowserControls() override;
    void ConnectRequestComponents() override;
    void SetGlimhookQueries(const TKWGlimhookQueries& Queries) override;
    void ConnectGlimhookComponent() override;
    void ShowWorkTraysButton(bool Visible) override;
    void ReloadTrays(const QString& DrawersDir, const QString& DrawerColumn5Caption, const QString& PDFTraysDir) override;
    void SetRecordCaching(bool Enabled) override;
    void ResetByFieldTab() override;
    void LoadCommentsAlert() override;
    void RebuildLayoutMenus(const TKWLayoutMenus& Layouts) override;
    bool TakeHandoff() override;
    void CollapseOrAutoHide(bool HandoffFound) override;
    void LoadAlerts() override;
    void RebuildViewByMenu() override;
    void ShowBrowserAddress(const QString& URL) override;
    void ShowByFieldPage(std::optional<bool> LeftPanel) override;
    void LayoutKeywordBox(const QString& MDTName, bool LookupEnabled) override;
    void ApplyToolbarMode(bool ForceCompact) override;
    void UseMainStatusOutputs() override;
    bool TransferPending() override;
    int LoginSavedSearchIndex() const override;
    void StartAction(TKWStartAction Action, const QString& Argument) override;

Q_SIGNALS:
    // The window closed for real: the program ends.
    void ClosedForReal();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::unique_ptr<TMainCheckInContext> checkInContext_;
    std::unique_ptr<TCheckInOpenings> checkInOpenings_;
    std::unique_ptr<TPendingInsert> pendingInsert_;
    std::unique_ptr<TGlimsave> glimsave_;
    void HookCheckIn();
    void BuildMenus();
    void BuildOpenerItems();
    void BuildToolbar();
    void BuildPanels();
    void BuildStatusPanel();
    void BuildSearchFeatures();
    // The status label and bar of the visible search tab, or the window's own when the left panel
    // is hidden; shows the window's status panel exactly then.
    void UpdateActiveStatusOutputs();
    void BuildTrayIcon();
    void BuildExplorerTree();
    void ApplyHintStyle();
    void LoadFolderIcons();
    void HookToolbarButtons();
    bool IsToolbarButton(const QObject* Object) const;
    void FormMouseMove(const QPoint& GlobalPos);

    void FormCreate();
    void WriteDesktopShortcut();
    void ReadFirstRunMarker();
    void RegisterProfileFileType();
    void WriteFirstRunColumnDefaults();
    void CacheCommandLinePassword(const QString& Password);
    void ApplyAutoLaunch(bool Enabled);
    void SetCaptionFromVersion();
    void RestoreResultsTreeColumns();
    void ApplyEditionCaptions();
    void ListenForOtherProcesses();
    void HostProcessMessages();
    void BringForward();
    std::pair<QString, QString> DynaFolderFieldOfSearchOptions() const;

    // A failed request leaves no source-documents step pending (nor, once layouts exist, a
    // layout reload).
    void ForgetLayoutReloadAndSourceDocs();
    void ConnectSessionCommands();
    void HookSessionHandlers();
    void CreateSessionHandlers();
    void RegisterReplyBranches();
    TMainReplyEnd LoginReply(const TMainReply& Reply);
    TMainReplyEnd ClientInstallerReply();
    TKWSessionSettings SessionSettings() const;
    void ReceiveMessage(const platform::WindowMessage& Message);
    void DispatchHeldMessages();
    // No session yet, or the login dialog open: what needs a session waits.
    bool AwaitingLogin() const;
    TModifyPwdFrm& PasswordDialog();

    bool OnSearchPage() const;
    bool FormKeyDown(QKeyEvent* Event);

    void CloseForReal();
    void SaveSession();
    void SaveResultsTreeColumns();
    void SaveWindowSettings();
    void TellVellmothClientClosed();

    bool loginShown_ = false;

    class TContextOfMain;
    std::unique_ptr<TMainContext> context_;
    std::unique_ptr<TMainSearch> search_;
    std::unique_ptr<TMainFeatures> features_;
    // The main reply branches of the features, registered again whenever the handler is made.
    QList<std::pair<TKWMethod, TMainReplyBranch>> featureBranches_;

    // The window as each unit that acts on it sees it (in MainFrm.cpp and, for the search options'
    // controls and the preferences form, in MainSessionWindow.cpp). Made with the window: the
    // handlers and forms below refer to them.
    class TLoginWindowOfMain;
    class TReplyWindowOfMain;
    class TSysAdminWindowOfMain;
    class TPasswordWindowOfMain;
    class TSearchOptionsControlsOfMain;
    class TPreferencesHostOfMain;
    void MakeContexts();
    void MakeOptionsAndPreferencesContexts();
    std::unique_ptr<TLoginWindow> loginWindow_;
    std::unique_ptr<TMainReplyWindow> replyWindow_;
    std::unique_ptr<TSysAdminWindow> sysAdminWindow_;
    std::unique_ptr<TPasswordWindowOfMain> passwordWindow_;
    std::unique_ptr<TKWSearchOptionsControls> searchOptionsControls_;
    std::unique_ptr<TPreferencesHost> preferencesHost_;

    // Declared in the order they are made; the handlers refer to the login dialog, so they go
    // first.
    std::unique_ptr<TLoginFrm> loginFrm_;
    std::unique_ptr<TMainReplies> replies_;
    std::unique_ptr<TPasswordChange> passwordChange_;
    std::unique_ptr<TSysAdminCommands> sysAdminCommands_;
    class TGlimhookWindowOfMain;
    std::unique_ptr<TGlimhookWindowOfMain> glimhookWindow_;
    std::unique_ptr<TGlimhookLookup> glimhook_;
    std::unique_ptr<TMainComponents> components_;
    std::unique_ptr<TMenuOpeners> menuOpeners_;

    QLabel* mainStatusLbl_ = nullptr;
    QProgressBar* mainStatusPB_ = nullptr;
    QPointer<QLabel> activeStatusLabel_;
    QPointer<QProgressBar> activeStatusBar_;
    QAction* keyWordSearchPanelAction_ = nullptr;
    // What the search options hold that has no control of its own on this window yet.
    TKWSearchOptions searchOptions_;
    // Hand-off messages that came while a login reply was being applied; they run after it.
    QList<platform::WindowMessage> heldMessages_;
};

// True when the program file is the edition's demonstration build: "<title> Demo Client".
bool IsDemoProgram(const QString& ProgramFile);

// The hosted demonstration server, ending in "/": the installation's Client\DemoServer setting,
// else the maker's own.
QString DemoServerAddress();

// The main window of the run; nullptr before it is created and after it is gone.
extern QPointer<TMainFrm> MainFrm;
