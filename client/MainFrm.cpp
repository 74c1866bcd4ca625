#include "MainFrm.h"

#include "BrowserTab.h"
#include "ClientConfig.h"
#include "ClientFolders.h"
#include "CommandLine.h"
#include "CommaText.h"
#include "DesktopIntegration.h"
#include "Dialogs.h"
#include "GlimhookLookup.h"
#include "LoginFrm.h"
#include "CheckOutCommands.h"
#include "CommentSheetCommands.h"
#include "CommandRoutes.h"
#include "DynaSubfolders.h"
#include "DocumentRetrieval.h"
#include "KWTrays.h"
#include "MainComponents.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "WindowModes.h"
#include "ResultsTypeIcons.h"
#include "ModifyPwdFrm.h"
#include "ResultLayouts.h"
#include "PageScroller.h"
#include "PDFTrays.h"
#include "PDFTraysFrm.h"
#include "PendingForms.h"
#include "RavelbookCatFrm.h"
#include "RavelbookCommands.h"
#include "WorkTraysFrm.h"
#include "PortalPublishing.h"
#include "PostrelPublishing.h"
#include "SavedSearches.h"
#include "AlertsFrm.h"
#include "LoadCommentsAlert.h"
#include "NotificationFrm.h"
#include "SearchOptionsFrm.h"
#include "PreferencesFrm.h"
#include "SVLUS.h"
#include "SVMDTRecs.h"
#include "SVTKWCipher.h"
#include "SVTKWFiles.h"
#include "SVTKWHints.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWShellIcons.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVUCI.h"
#include "CheckInOpenings.h"
#include "Glimsave.h"
#include "MainCheckInContext.h"
#include "PendingInsert.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMainFrm, "stavlin.client.main")

bool DevMode = false;
QColor RowColorGrey;
QColor RowColorBlue;
QPointer<TMainFrm> MainFrm;

namespace {

constexpr int kSvlLines = 12;
constexpr int kDefaultServerPort = 9479;
constexpr int kTrayTipLength = 63;
const QString kShellExConfigError =
    QStringLiteral("TKWRegSetValueString:  Error encountered saving ShellEx Config in registry.");
const QString kProfileError = QStringLiteral("TKWRegSetValueString:  Error encountered saving profile in registry.");
const QString kCurrentProfileError =
    QStringLiteral("TKWRegSetValueString:  Error encountered saving current profile ID in registry.");
// The hosted demonstration server is the deployer's to name (setting "DemoServer"); until then
// the profile points at a name that never resolves, so the login says the host was not found.
constexpr char kDefaultDemoServer[] = "demo.invalid";
const QColor kNavy(0, 0, 128);
constexpr int kHintPointSize = 12;

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// The folder of the drawer "My Documents": the session's drawers folder when the system names one,
// else one per server and database in the user's documents folder.
QString MyDocumentsDrawerDir()
{
    if (!CurrentProfile.DrawerRootPath.isEmpty() && QFileInfo(CurrentProfile.DrawerRootPath).isDir())
        return CheckOutTrays.Dir;
    const QString documents = GetSpecialFolderPath(TKWSpecialFolder::Documents);
    return QDir(documents.isEmpty() ? QDir::homePath() : documents).absolutePath() + u'/' + Title()
           + QStringLiteral("/Check-Out Drawer/") + CurrentProfile.Host + u'/' + CurrentProfile.DB + u'/';
}

// The drill-down path keeps its levels behind backslashes, as saved searches store it; the user
// reads the levels one after the other.
QString DrillDownPathShown(const QString& Path)
{
    return Path.split(u'\\', Qt::SkipEmptyParts).join(QStringLiteral(" \u203A "));
}

// A first start opens at this share of the screen's free area, centred: room for the whole
// toolbar and the results. A placement stored at the last close takes its place at login.
constexpr double kFirstStartScreenShare = 0.8;

void PlaceAtFirstStart(QWidget& Window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QSize size = free.size() * kFirstStartScreenShare;
    Window.resize(size);
    Window.move(free.center() - QPoint(size.width() / 2, size.height() / 2));
}

QString AppKey(const QString& Sub = {})
{
    const QString root = QStringLiteral("Software\\Tolvaine\\") + Title();
    return Sub.isEmpty() ? root : root + u'\\' + Sub;
}

QString ClientKey()
{
    return AppKey(QStringLiteral("Client"));
}

QString ResultsTreeKey()
{
    return AppKey(QStringLiteral("Client\\FTV"));
}

QString MainFrmKey()
{
    return AppKey(QStringLiteral("MainFrm"));
}

QString ReadValue(const QString& Key, const QString& Name)
{
    return TKWRegGetValueString(platform::RegistryRoot::CurrentUser, Key, Name);
}

int ReadInteger(const QString& Key, const QString& Name, int Default)
{
    bool ok = false;
    const int value = ReadValue(Key, Name).trimmed().toInt(&ok);
    return ok ? value : Default;
}

bool WriteValue(const QString& Key, const QString& Name, const QString& Value)
{
    return TKWRegSetValueString(platform::RegistryRoot::CurrentUser, Key, Name, Value);
}

void SaveSetting(const QString& Key, const QString& Name, const QString& Value)
{
    TKWRegSaveSetting(platform::RegistryRoot::CurrentUser, Key, Name, Value);
}

bool ReadPreferenceFlag(const QString& Name, bool Default)
{
    return FlagToBoolDef(ReadValue(PreferencesKey(), Name), Default);
}

// On only when the stored number is exactly 1.
bool ReadPreferenceNumberFlag(const QString& Name, int Default)
{
    return ReadInteger(PreferencesKey(), Name, Default) == 1;
}

int WindowStateOrdinal(Qt::WindowStates State)
{
    if (State & Qt::WindowMaximized)
        return 2;
    if (State & Qt::WindowMinimized)
        return 1;
    return 0;
}

QString CheckedOrdinal(std::initializer_list<QAction*> Items)
{
    int ordinal = 1;
    for (QAction* item : Items) {
        if (item->isChecked())
            return QString::number(ordinal);
        ++ordinal;
    }
    return {};
}

QAction* AddItem(QMenu* Menu, const QString& Name, const QString& Caption, bool Checkable = false)
{
    QAction* item = Menu->addAction(Caption);
    item->setObjectName(Name);
    item->setCheckable(Checkable);
    return item;
}

// Items of which one is checked at a time, Checked to begin with.
void CheckOneAtATime(QObject* Owner, std::initializer_list<QAction*> Items, QAction* Checked)
{
    auto* group = new QActionGroup(Owner);
    for (QAction* item : Items)
        group->addAction(item);
    Checked->setChecked(true);
}

QMenu* AddMenu(QWidget* Parent, QMenu* Into, const QString& Name, const QString& Caption)
{
    auto* menu = new QMenu(Caption, Parent);
    menu->setObjectName(Name);
    Into->addMenu(menu);
    return menu;
}

QWidget* AddPage(QTabWidget* Pages, const QString& Name, const QString& Caption)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(Name);
    Pages->addTab(page, Caption);
    return page;
}

// A search tab's own status label and bar, named with the tab's number, below its controls.
void AddTabStatus(QWidget* Page, int Number)
{
    auto* layout = new QVBoxLayout(Page);
    for (QWidget* control : Page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layout->addWidget(control);
    layout->addStretch();
    auto* label = new QLabel(QStringLiteral("Idle..."), Page);
    label->setObjectName(QStringLiteral("StatusLbl%1").arg(Number));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* bar = new QProgressBar(Page);
    bar->setObjectName(QStringLiteral("StatusPB%1").arg(Number));
    auto* status = new QHBoxLayout;
    status->addWidget(label, 1);
    status->addWidget(bar);
    layout->addLayout(status);
}

void ShowInformation(const QString& Text)
{
    platform::MessageBoxRequest box;
    box.title = Title();
    box.text = Text;
    box.icon = platform::DialogIcon::Information;
    box.topMost = true;
    platform::Dialogs::messageBox(box);
}

bool AskYesNo(const QString& Text)
{
    return platform::Dialogs::askYesNo(Text, nullptr, true);
}

}  // namespace

bool IsDemoProgram(const QString& ProgramFile)
{
    return QFileInfo(ProgramFile).fileName() == Title() + QStringLiteral(" Demo Client");
}

QString DemoServerAddress()
{
    const QString configured = ReadValue(ClientKey(), QStringLiteral("DemoServer")).trimmed();
    const QString server = configured.isEmpty() ? QString::fromLatin1(kDefaultDemoServer) : configured;
    return server.endsWith(u'/') ? server : server + u'/';
}

TMainFrm::TMainFrm(QWidget* Parent)
    : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("Stavlin Client"));
    MainFrm = this;
    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    SearchTP = new TSVTP(this);
    SearchTP->setObjectName(QStringLiteral("SearchTP"));
    GSTP = new TSVTP(this);
    GSTP->setObjectName(QStringLiteral("GSTP"));
    passwordWindow_ = std::make_unique<TPasswordWindowOfMain>(*this);
    BuildMenus();
    BuildToolbar();
    BuildOpenerItems();
    components_ = std::make_unique<TMainComponents>(this);
    BuildPanels();
    menuOpeners_ = std::make_unique<TMenuOpeners>(TMenuOpenersContext{this, TP, components_.get()}, OpenerItems);
    BuildSearchFeatures();
    FormCreate();
    HookSessionHandlers();
    ConnectSessionCommands();
    qApp->installEventFilter(this);
    PlaceAtFirstStart(*this);
}

TMainFrm::~TMainFrm()
{
    StopWatchers();
    // The feature units hold on to the search features.
    features_.reset();
    search_.reset();
}

void TMainFrm::BuildMenus()
{
    MainMenuFile = new QMenu(QStringLiteral("&File"), this);
    MainMenuFile->setObjectName(QStringLiteral("MainMenuFile"));
    menuBar()->addMenu(MainMenuFile);
    MenuFileLogin = AddItem(MainMenuFile, QStringLiteral("MenuFileLogin"), QStringLiteral("&Login..."));
    MenuFileRefreshLogin =
        AddItem(MainMenuFile, QStringLiteral("MenuFileRefreshLogin"), QStringLiteral("&Refresh Login"));
    MenuFileRefreshLogin->setVisible(false);
    MenuFilePortalLogin =
        AddItem(MainMenuFile, QStringLiteral("MenuFilePortalLogin"), QStringLiteral("Login to &Portal..."));
    MenuFilePortalLogin->setVisible(false);
    MenuFileModifyPassword =
        AddItem(MainMenuFile, QStringLiteral("MenuFileModifyPassword"), QStringLiteral("&Modify Password..."));
    MenuFileModifyPassword->setVisible(false);
    MenuFileSearchOptions =
        AddItem(MainMenuFile, QStringLiteral("MenuFileSearchOptions"), QStringLiteral("&Search Options..."));
    MenuFilePreferences =
        AddItem(MainMenuFile, QStringLiteral("MenuFilePreferences"), QStringLiteral("&Preferences..."));
    MenuFileFindMissingDocuments = AddItem(MainMenuFile, QStringLiteral("MenuFileFindMissingDocuments"),
                                           QStringLiteral("Find Missing Documents"));
    // The session's rights show it.
    MenuFileCommentSheets =
        AddItem(MainMenuFile, QStringLiteral("MenuFileCommentSheets"), QStringLiteral("Comment Sheets"));
    MenuFileCommentSheets->setVisible(false);
    MainMenuFile->addSeparator();
    MenuFileExit = AddItem(MainMenuFile, QStringLiteral("MenuFileExit"), QStringLiteral("E&xit"));
    connect(MenuFileExit, &QAction::triggered, this, &TMainFrm::MenuFileExitClick);

    MainMenuView = new QMenu(QStringLiteral("&View"), this);
    MainMenuView->setObjectName(QStringLiteral("MainMenuView"));
    menuBar()->addMenu(MainMenuView);
    MainMenuView->menuAction()->setVisible(false);
    MainMenuViewLeftPanel =
        AddItem(MainMenuView, QStringLiteral("MainMenuViewLeftPanel"), QStringLiteral("&Left Panel"), true);
    MainMenuViewLeftPanel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    MainMenuViewToolbar = AddMenu(this, MainMenuView, QStringLiteral("MainMenuViewToolbar"), QStringLiteral("&Toolbar"));
    MainMenuViewToolbarSmall =
        AddItem(MainMenuViewToolbar, QStringLiteral("MainMenuViewToolbarSmall"), QStringLiteral("Compact"), true);
    MainMenuViewToolbarLarge =
        AddItem(MainMenuViewToolbar, QStringLiteral("MainMenuViewToolbarLarge"), QStringLiteral("Standard"), true);
    MainMenuViewToolbarNone =
        AddItem(MainMenuViewToolbar, QStringLiteral("MainMenuViewToolbarNone"), QStringLiteral("Hide"), true);
    CheckOneAtATime(this, {MainMenuViewToolbarSmall, MainMenuViewToolbarLarge, MainMenuViewToolbarNone},
                    MainMenuViewToolbarLarge);

    MainMenuViewCollapseToToolbar = AddMenu(this, MainMenuView, QStringLiteral("MainMenuViewCollapseToToolbar"),
                                            QStringLiteral("Collapse to Toolbar"));
    MainMenuViewCollapseToToolbarEnabled = AddItem(
        MainMenuViewCollapseToToolbar, QStringLiteral("MainMenuViewCollapseToToolbarEnabled"), QStringLiteral("Enabled"), true);
    MainMenuViewCollapseToToolbar->addSeparator();
    MainMenuViewCollapseToToolbarDockTop = AddItem(
        MainMenuViewCollapseToToolbar, QStringLiteral("MainMenuViewCollapseToToolbarDockTop"), QStringLiteral("Dock to Top"), true);
    MainMenuViewCollapseToToolbarDockBottom = AddItem(MainMenuViewCollapseToToolbar,
                                                      QStringLiteral("MainMenuViewCollapseToToolbarDockBottom"),
                                                      QStringLiteral("Dock to Bottom"), true);
    MainMenuViewCollapseToToolbarDockManual = AddItem(MainMenuViewCollapseToToolbar,
                                                      QStringLiteral("MainMenuViewCollapseToToolbarDockManual"),
                                                      QStringLiteral("Manually Position"), true);
    CheckOneAtATime(this,
                    {MainMenuViewCollapseToToolbarDockTop, MainMenuViewCollapseToToolbarDockBottom,
                     MainMenuViewCollapseToToolbarDockManual},
                    MainMenuViewCollapseToToolbarDockTop);
    MainMenuViewCollapseToToolbar->addSeparator();
    MainMenuViewCollapseToToolbarAutoSize = AddItem(MainMenuViewCollapseToToolbar,
                                                    QStringLiteral("MainMenuViewCollapseToToolbarAutoSize"),
                                                    QStringLiteral("Auto-size to Results"), true);
    MainMenuViewCollapseToToolbarCompactSize = AddItem(MainMenuViewCollapseToToolbar,
                                                       QStringLiteral("MainMenuViewCollapseToToolbarCompactSize"),
                                                       QStringLiteral("Set to Compact Size"), true);
    MainMenuViewCollapseToToolbarFullSize = AddItem(MainMenuViewCollapseToToolbar,
                                                    QStringLiteral("MainMenuViewCollapseToToolbarFullSize"),
                                                    QStringLiteral("Full Size"), true);
    CheckOneAtATime(this,
                    {MainMenuViewCollapseToToolbarAutoSize, MainMenuViewCollapseToToolbarCompactSize,
                     MainMenuViewCollapseToToolbarFullSize},
                    MainMenuViewCollapseToToolbarAutoSize);
    MainMenuView->addSeparator();
    MainMenuViewLoopMode =
        AddItem(MainMenuView, QStringLiteral("MainMenuViewLoopMode"), QStringLiteral("L&oop Mode"), true);
    MainMenuViewAutomaticDocumentRetrieval = AddItem(MainMenuView, QStringLiteral("MainMenuViewAutomaticDocumentRetrieval"),
                                                     QStringLiteral("&Automatic Document Retrieval"), true);
    MainMenuViewBCScan = AddItem(MainMenuView, QStringLiteral("MainMenuViewBCScan"), QStringLiteral("&BC Scan"), true);
    MainMenuViewBCScan->setVisible(false);

    MainMenuAdministration = new QMenu(QStringLiteral("&Administration"), this);
    MainMenuAdministration->setObjectName(QStringLiteral("MainMenuAdministration"));
    menuBar()->addMenu(MainMenuAdministration);
    MainMenuAdministration->menuAction()->setVisible(false);
    MainMenuAdministrationCreateClientConfig =
        AddMenu(this, MainMenuAdministration, QStringLiteral("MainMenuAdministrationCreateClientConfig"),
                QStringLiteral("Create Client Configuration File..."));
    MainMenuAdministrationCreateClientConfig_WAuth =
        AddItem(MainMenuAdministrationCreateClientConfig, QStringLiteral("MainMenuAdministrationCreateClientConfig_WAuth"),
                QStringLiteral("...Desktop User Authentication"));
    MainMenuAdministrationCreateClientConfig_SVAuth =
        AddItem(MainMenuAdministrationCreateClientConfig, QStringLiteral("MainMenuAdministrationCreateClientConfig_SVAuth"),
                QStringLiteral("...Authentication"));
    connect(MainMenuAdministrationCreateClientConfig_WAuth, &QAction::triggered, this,
            [this] { MainMenuAdministrationCreateClientConfigClick(true); });
    connect(MainMenuAdministrationCreateClientConfig_SVAuth, &QAction::triggered, this,
            [this] { MainMenuAdministrationCreateClientConfigClick(false); });
    MenuAdministrationCreateNewDatabase = AddItem(MainMenuAdministration, QStringLiteral("MenuAdministrationCreateNewDatabase"),
                                                  QStringLiteral("Create &New Database..."));
    MenuAdministrationModifyStavlinSystemAdministratorLogin =
        AddItem(MainMenuAdministration, QStringLiteral("MenuAdministrationModifyStavlinSystemAdministratorLogin"),
                QStringLiteral("&Modify Stavlin System Administrator Login..."));

    MainMenuPortal = new QMenu(QStringLiteral("&Portal"), this);
    MainMenuPortal->setObjectName(QStringLiteral("MainMenuPortal"));
    menuBar()->addMenu(MainMenuPortal);
    MainMenuPortal->menuAction()->setVisible(false);

    SysTrayPUM = new QMenu(this);
    SysTrayPUM->setObjectName(QStringLiteral("SysTrayPUM"));
    SysTrayPUMGlimhook = new QMenu(QStringLiteral("&Glimhook"), SysTrayPUM);
    SysTrayPUMGlimhook->setObjectName(QStringLiteral("SysTrayPUMGlimhook"));
    SysTrayPUM->addMenu(SysTrayPUMGlimhook);
    SysTrayPUM->addSeparator();
    SysTrayPUMExit = AddItem(SysTrayPUM, QStringLiteral("SysTrayPUMExit"), QStringLiteral("E&xit"));
    connect(SysTrayPUMExit, &QAction::triggered, this, &TMainFrm::SysTrayPUMExitClick);
}

// What a session may open is hidden until its login shows it. Everything but the database
// administration sits in the submenus and items a system-administration session hides.
void TMainFrm::BuildOpenerItems()
{
    TMenuOpenerItems& o = OpenerItems;
    const auto item = [](QMenu* Menu, const char* Name, const char* Caption) {
        return AddItem(Menu, QString::fromLatin1(Name), QString::fromLatin1(Caption));
    };
    QAction* beforeExit = MenuFileExit;
    const auto fileItem = [&](const char* Name, const char* Caption) {
        QAction* added = new QAction(QString::fromLatin1(Caption), MainMenuFile);
        added->setObjectName(QString::fromLatin1(Name));
        MainMenuFile->insertAction(beforeExit, added);
        return added;
    };
    o.MenuFileMDTChart = fileItem("MenuFileMDTChart", " Chart");
    o.MenuFileAddMDT = fileItem("MenuFileAddMDT", "Add ");
    o.MainMenuFileAlerts = fileItem("MainMenuFileAlerts", "&Alerts");
    MainMenuFile->insertSeparator(beforeExit);

    MainMenuAdministration->addSeparator();
    o.DocumentTypes1 = AddMenu(this, MainMenuAdministration, QStringLiteral("DocumentTypes1"), QStringLiteral("&Documents"));
    o.DocumentTypes2 = item(o.DocumentTypes1, "DocumentTypes2", "&Document Types");
    o.MasterDocumentType1 = item(o.DocumentTypes1, "MasterDocumentType1", "&Master Document Type");
    o.MasterDocumentType2 = item(o.DocumentTypes1, "MasterDocumentType2", "&");
    o.UserDefinedFields1 = item(o.DocumentTypes1, "UserDefinedFields1", "&User-Defined Fields");
    o.MainMenuUserDefinedLookupSets = item(o.DocumentTypes1, "MainMenuUserDefinedLookupSets", "&Lookup Sets");
    o.DocumentCubbets1 = item(o.DocumentTypes1, "DocumentCubbets1", "&Document Cubbets");
    o.Icons1 = item(o.DocumentTypes1, "Icons1", "&Icons");
    o.PhysicalLocations1 = item(o.DocumentTypes1, "PhysicalLocations1", "&Physical Locations");
    o.RetentionSchedules1 = item(o.DocumentTypes1, "RetentionSchedules1", "&Retention Schedules");
    o.COMgmt = item(o.DocumentTypes1, "COMgmt", "&Check-Out Management");
    o.CVQueue = item(o.DocumentTypes1, "CVQueue", "&CampusVue Queued Events");
    o.Security1 = AddMenu(this, MainMenuAdministration, QStringLiteral("Security1"), QStringLiteral("&Security"));
    o.SecurityLevels1 = item(o.Security1, "SecurityLevels1", "Security &Levels");
    o.SecurityCaveats1 = item(o.Security1, "SecurityCaveats1", "&Security Flags");
    o.Holds1 = item(o.Security1, "Holds1", "&Holds");
    o.MainMenuAdminSecurityUserEventLog = item(o.Security1, "MainMenuAdminSecurityUserEventLog", "User Event Log");
    o.PeopleChart1 = item(MainMenuAdministration, "PeopleChart1", "&People Chart");
    // Captioned with the portal's cubbet, which no session names yet: the login always hides it.
    o.MenuAdministrationKelmarsh = item(MainMenuAdministration, "MenuAdministrationKelmarsh", "Kelmarsh");

    o.MainMenuPortalGuests = item(MainMenuPortal, "MainMenuPortalGuests", "&Guests");
    o.MainMenuPortalConfig = item(MainMenuPortal, "MainMenuPortalConfig", "&Configuration");

    const auto button = [this](const char* Name, const char* Caption) {
        QAction* added = TB->addAction(QString::fromLatin1(Caption));
        added->setObjectName(QString::fromLatin1(Name));
        return added;
    };
    TB->addSeparator();
    o.MDTRecsTBtn = button("MDTRecsTBtn", "Chart");
    o.CreateMDTRecTBtn = button("CreateMDTRecTBtn", "Add");
    o.AlertsTBtn = button("AlertsTBtn", "Alerts");

    for (QAction* session : {o.DocumentTypes1->menuAction(), o.Security1->menuAction(), o.PeopleChart1,
                             o.MasterDocumentType2, o.MainMenuUserDefinedLookupSets, o.CVQueue,
                             o.MenuAdministrationKelmarsh, o.MenuFileMDTChart, o.MenuFileAddMDT, o.MDTRecsTBtn,
                             o.CreateMDTRecTBtn})
        session->setVisible(false);
}

void TMainFrm::BuildToolbar()
{
    TB = new QToolBar(QStringLiteral("Toolbar"), this);
    TB->setObjectName(QStringLiteral("TB"));
    TB->setMovable(false);
    PS = new TPageScroller(this);
    PS->setObjectName(QStringLiteral("PS"));
    const auto addButton = [this](const QString& Name, const QString& Caption) {
        QAction* button = TB->addAction(Caption);
        button->setObjectName(Name);
        return button;
    };
    GetRecsByMDTTBtn = addButton(QStringLiteral("GetRecsByMDTTBtn"), QStringLiteral("Search Documents"));
    GetRecsByMDTTBtn->setToolTip(QStringLiteral("Search Documents"));
    WorkTraysTBtn = addButton(QStringLiteral("WorkTraysTBtn"), QStringLiteral("Check-Out Drawers"));
    PDFTraysTBtn = addButton(QStringLiteral("PDFTraysTBtn"), QStringLiteral("PDF Trays"));
    TB->addSeparator();
    BackTBtn = addButton(QStringLiteral("BackTBtn"), QStringLiteral("Back"));
    RefreshTBtn = addButton(QStringLiteral("RefreshTBtn"), QStringLiteral("Refresh"));
    ForwardTBtn = addButton(QStringLiteral("ForwardTBtn"), QStringLiteral("Forward"));
    BackTBtn->setToolTip(QStringLiteral("Previous Results"));
    ForwardTBtn->setToolTip(QStringLiteral("Next Results"));
    RefreshTBtn->setToolTip(QStringLiteral("Refresh Search"));
    BackTBtn->setEnabled(false);
    ForwardTBtn->setEnabled(false);
    // The keyword panel follows the forward button 2 pixels right of it: an empty item between
    // them adds the toolbar's spacing once more.
    auto* keywordGap = new QWidget(TB);
    keywordGap->setObjectName(QStringLiteral("KeywordPanelGap"));
    keywordGap->setFixedWidth(0);
    TB->addWidget(keywordGap);
    auto* keywordPanel = new QWidget(TB);
    keywordPanel->setObjectName(QStringLiteral("KeyWordSearchPanel"));
    // As wide as its box and button: the saved-search buttons follow it.
    keywordPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KeyWordSearchTxt = new QLineEdit(keywordPanel);
    KeyWordSearchTxt->setObjectName(QStringLiteral("KeyWordSearchTxt"));
    KeyWordSearchTxt->setFixedSize(240, 20);
    // The box's row and the lookup under it touch: the compact panel shows just the box's row.
    auto* keywordLayout = new QVBoxLayout(keywordPanel);
    keywordLayout->setContentsMargins(0, 0, 0, 0);
    keywordLayout->setSpacing(0);
    keywordLayout->addWidget(KeyWordSearchTxt);
    keyWordSearchPanelAction_ = TB->addWidget(keywordPanel);
    TB->addSeparator();
    CommentsAssignedToMeTBtn =
        addButton(QStringLiteral("CommentsAssignedToMeTBtn"), QStringLiteral("Comments Assigned to Me"));
    CommentsAssignedToMeTBtn->setVisible(false);
    // The portal's buttons; the toolbar's mode shows them to a publisher.
    for (const char* name :
         {"RecentlyPublishedDocumentsTBtn", "RecentlyPublishedDocuments2TBtn", "RecentlyPublishedDocuments3TBtn"})
        addButton(QLatin1String(name), QString())->setVisible(false);
    SourceDocsTBtn = addButton(QStringLiteral("SourceDocsTBtn"), QStringLiteral("Source Documents"));
    SourceDocsTBtn->setToolTip(QStringLiteral("Source Documents of Selected Record"));
    EMailAsAttachmentTBtn = addButton(QStringLiteral("EMailAsAttachmentTBtn"), QStringLiteral("E-Mail"));
    EMailAsHyperlinkTBtn = addButton(QStringLiteral("EMailAsHyperlinkTBtn"), QStringLiteral("E-Mail Link"));
    CheckOriginalDraftTBtn = addButton(QStringLiteral("CheckOriginalDraftTBtn"), QStringLiteral("Original Draft"));
    PS->SetControl(TB);
}

void TMainFrm::BuildPanels()
{
    auto* splitter = new QSplitter(this);
    PC = new QTabWidget(splitter);
    PC->setObjectName(QStringLiteral("PC"));
    SearchTS = AddPage(PC, QStringLiteral("SearchTS"), QStringLiteral("Search"));
    SearchPC = new QTabWidget(SearchTS);
    SearchPC->setObjectName(QStringLiteral("SearchPC"));
    auto* searchLayout = new QVBoxLayout(SearchTS);
    searchLayout->addWidget(SearchPC);
    ByDocumentTypeTS = AddPage(SearchPC, QStringLiteral("ByDocumentTypeTS"), QStringLiteral("By DT"));
    ByFieldTS = AddPage(SearchPC, QStringLiteral("ByFieldTS"), QStringLiteral("By Field"));
    SavedSearchTS = AddPage(SearchPC, QStringLiteral("SavedSearchTS"), QStringLiteral("Saved Resource"));
    SavedSearchBtn = new QPushButton(QStringLiteral("Create Saved Search"), SavedSearchTS);
    SavedSearchBtn->setObjectName(QStringLiteral("SavedSearchBtn"));
    AddTabStatus(SavedSearchTS, 3);
    MySearchTS = AddPage(SearchPC, QStringLiteral("MySearchTS"), QStringLiteral("My Search"));
    CustomizeSearchFormBtn = new QPushButton(QStringLiteral("&Customize Search Form"), MySearchTS);
    CustomizeSearchFormBtn->setObjectName(QStringLiteral("CustomizeSearchFormBtn"));
    auto* mySearchLayout = new QVBoxLayout(MySearchTS);
    mySearchLayout->addWidget(CustomizeSearchFormBtn);
    mySearchLayout->addStretch();
    OpenerItems.CustomizeSearchFormBtn = CustomizeSearchFormBtn;
    FiltersTS = AddPage(SearchPC, QStringLiteral("FiltersTS"), QStringLiteral("Filters"));
    CheckInTS = AddPage(PC, QStringLiteral("CheckInTS"), QStringLiteral("Check-In"));

    MainPC = new QTabWidget(splitter);
    MainPC->setObjectName(QStringLiteral("MainPC"));
    FTVTS = AddPage(MainPC, QStringLiteral("FTVTS"), QStringLiteral("Results"));
    FTV = new TreeGridView(FTVTS);
    FTV->setObjectName(QStringLiteral("FTV"));
    for (const char* caption : {"", "Document Type", "ID", "Title", "Filename", "Physical Location", "Record Created",
                                "Record Modified", "Document Created", "Document Modified", "Document Deleted", "Hold",
                                "Retention Schedule", "Destruction Due", "Destroyed", "Destroyed By", "Revision"})
        FTV->grid()->addColumn(QString::fromLatin1(caption));
    // The record ID stays hidden and the title comes before the document type until the user
    // arranges the columns.
    FTV->setColumnVisible(2, false);
    FTV->header()->moveSection(FTV->header()->visualIndex(3), 1);
    FTV->setStoredColumnWidth(0, 24);
    FTV->setStoredColumnWidth(3, 240);
    FTV->setUniformRowHeight(17);
    FTVTB = new QToolBar(FTVTS);
    FTVTB->setObjectName(QStringLiteral("FTVTB"));
    FTVTB->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* resultsLayout = new QVBoxLayout(FTVTS);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(0);
    resultsLayout->addWidget(FTVTB);
    resultsLayout->addWidget(FTV);
    WBTS = AddPage(MainPC, QStringLiteral("WBTS"), QStringLiteral("Browser"));
    DynaSubfolderPathPanel = new QWidget(MainPC);
    DynaSubfolderPathPanel->setObjectName(QStringLiteral("DynaSubfolderPathPanel"));
    DynaSubfolderPathPanel->setToolTip(QStringLiteral("View By Path"));
    DynaSubfoldersPathLbl = new QLabel(DynaSubfolderPathPanel);
    DynaSubfoldersPathLbl->setObjectName(QStringLiteral("DynaSubfoldersPathLbl"));
    (new QHBoxLayout(DynaSubfolderPathPanel))->addWidget(DynaSubfoldersPathLbl);
    DynaSubfolderPathPanel->layout()->setContentsMargins(0, 0, 0, 0);
    KeepBesideBrowserTab(DynaSubfolderPathPanel, MainPC, WBTS);
    DynaSubfolderPathPanel->hide();
    splitter->setStretchFactor(1, 1);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(PS);
    centralLayout->addWidget(splitter, 1);
    setCentralWidget(central);
    BuildStatusPanel();
}

// The features reach the window through a context of their own, so each is tested without it.
class TMainFrm::TContextOfMain : public TMainContext {
public:
    explicit TContextOfMain(TMainFrm& Main)
        : main_(Main)
    {
    }

    QWidget* Owner() override { return &main_; }
    TSVTP& TP() override { return *main_.TP; }
    TSVTP& SearchTP() override { return *main_.SearchTP; }
    TreeGridView& ResultsTree() override { return *main_.FTV; }
    void ShowResultsPage(bool KeepKeywordFocus) override
    {
        main_.MainPC->setCurrentWidget(main_.FTVTS);
        if (!KeepKeywordFocus || QApplication::focusWidget() != main_.KeyWordSearchTxt)
            main_.FTV->setFocus();
    }
    QLabel* ActiveStatusLabel() override
    {
        main_.UpdateActiveStatusOutputs();
        return main_.activeStatusLabel_;
    }
    QProgressBar* ActiveStatusBar() override
    {
        main_.UpdateActiveStatusOutputs();
        return main_.activeStatusBar_;
    }
    void RegisterReply(TKWMethod Method, TMainReplyBranch Branch) override
    {
        main_.featureBranches_.append({Method, Branch});
        if (main_.replies_)
            main_.replies_->Register(Method, std::move(Branch));
    }
    TKWSearchOptions SearchOptions() const override { return main_.ReadSearchOptions(); }
    void ShowSearchOptionsForm() override
    {
        if (SearchOptionsFrm)
            SearchOptionsFrm->exec();
    }
    const TKWClientPreferences& Preferences() const override { return main_.Preferences; }
    TResultsColumns Columns() override { return {main_.UDFColConfig, main_.UDFFormats, main_.UDFNames}; }
    bool FiltersEnabled() const override { return main_.SearchPC->isTabVisible(main_.SearchPC->indexOf(main_.FiltersTS)); }
    bool BCScanChecked() const override { return main_.MainMenuViewBCScan->isChecked(); }
    TSearchHandoff& Handoff() override { return main_.Messages.Handoff; }
    QList<QIcon>& ShellIconList() override { return main_.ShellIconIL; }
    TCommandRoutes& Commands() override { return commands_; }
    void SwitchPortalLogin(bool PortalMode, bool TransferPending) override
    {
        TLoginFrm& login = main_.LoginDialog();
        login.PortalMode = PortalMode;
        login.TransferPending = TransferPending;
        main_.MenuFileRefreshLoginClick();
    }
    TBrowserPages BrowserPages() override
    {
        return {main_.MainPC, main_.FTVTS, main_.WBTS, main_.BackTBtn, main_.RefreshTBtn, main_.ForwardTBtn};
    }
    TWindowModeControls WindowModeControls() override
    {
        TWindowModeControls controls;
        controls.Window = &main_;
        controls.TB = main_.TB;
        controls.PS = main_.PS;
        controls.KeyWordSearchTxt = main_.KeyWordSearchTxt;
        controls.KeyWordSearchPanel = main_.KeyWordSearchTxt->parentWidget();
        controls.KeywordSearchBtn = main_.search_->Keyword->KeywordSearchBtn;
        controls.KeywordSearchMDTLUS = main_.search_->Keyword->KeywordSearchMDTLUS;
        controls.SysTrayIcon = [this] { return main_.SysTrayIcon; };
        controls.FTV = main_.FTV;
        controls.ToolbarSmall = main_.MainMenuViewToolbarSmall;
        controls.ToolbarLarge = main_.MainMenuViewToolbarLarge;
        controls.ToolbarNone = main_.MainMenuViewToolbarNone;
        controls.CollapseEnabled = main_.MainMenuViewCollapseToToolbarEnabled;
        controls.DockTop = main_.MainMenuViewCollapseToToolbarDockTop;
        controls.DockBottom = main_.MainMenuViewCollapseToToolbarDockBottom;
        controls.DockManual = main_.MainMenuViewCollapseToToolbarDockManual;
        controls.AutoSize = main_.MainMenuViewCollapseToToolbarAutoSize;
        controls.CompactSize = main_.MainMenuViewCollapseToToolbarCompactSize;
        controls.FullSize = main_.MainMenuViewCollapseToToolbarFullSize;
        controls.ExpandedBounds = &main_.NormalPlacement;
        controls.ExpandedWindowState = &main_.NormalWindowState;
        controls.ManualStripBounds = &main_.ManualStripRect;
        controls.StripSized = &main_.StripSized;
        return controls;
    }
    QToolBar* SavedSearchToolbar() override
    {
        return main_.MainMenuViewToolbarNone->isChecked() ? nullptr : main_.TB;
    }
    QWidget* SavedSearchTab() override { return main_.SavedSearchTS; }
    bool CompactToolbar() const override { return main_.MainMenuViewToolbarSmall->isChecked(); }
    QToolBar& ResultsToolbar() override { return *main_.FTVTB; }
    void SetResultsCaption(const QString& Caption) override
    {
        main_.MainPC->setTabText(main_.MainPC->indexOf(main_.FTVTS), Caption);
    }
    void SetLayoutID(int LayoutID) override
    {
        for (TSVTP* component : {main_.TP, main_.GSTP, main_.SearchTP})
            component->LayoutID = LayoutID;
    }
    TKWDynaSubfolderHistory& DynaSubfolderHistory() override { return main_.searchOptions_.DynaSubfolderHistory; }
    bool CRCMode() const override { return main_.CRCMode; }
    QRect MainWindowRect() const override { return main_.frameGeometry(); }
    bool CollapsedToToolbar() const override { return main_.MainMenuViewCollapseToToolbarEnabled->isChecked(); }
    void BeginDownloadLoop(std::function<void(int ID)> Failed) override
    {
        if (main_.replies_)
            main_.replies_->BeginDownloadLoop(std::move(Failed));
    }
    void EndDownloadLoop() override
    {
        if (main_.replies_)
            main_.replies_->EndDownloadLoop();
    }
    void EndDownloadLoopForOtherCommand() override
    {
        if (!main_.features_)
            return;
        // Ends the archive exports' loops too.
        main_.features_->Retrieval().Loop.EndForOtherCommand();
    }
    TCheckInOpenings* CheckInOpenings() override { return main_.checkInOpenings_.get(); }
    TPendingInsert* PendingInsert() override { return main_.pendingInsert_.get(); }
    TCheckInContext* CheckInContext() override { return main_.checkInContext_.get(); }
    TMainComponents* Components() override { return main_.components_.get(); }
    bool LoopModeChecked() const override { return main_.MainMenuViewLoopMode->isChecked(); }
    void Refresh() override { main_.RefreshTBtn->trigger(); }
    QLabel* MainStatusLabel() override { return main_.mainStatusLbl_; }
    QProgressBar* MainStatusBar() override { return main_.mainStatusPB_; }

private:
    TMainFrm& main_;
    TCommandRoutes commands_;
};

void TMainFrm::BuildSearchFeatures()
{
    context_ = std::make_unique<TContextOfMain>(*this);
    TMainSearchPages pages;
    pages.ByDocumentTypeTS = ByDocumentTypeTS;
    pages.ByFieldTS = ByFieldTS;
    pages.FiltersTS = FiltersTS;
    pages.KeywordPanel = KeyWordSearchTxt->parentWidget();
    pages.KeyWordSearchTxt = KeyWordSearchTxt;
    search_ = std::make_unique<TMainSearch>(*context_, pages);
    OKBtn = search_->ByDT->Foot.Search;
    SearchBtn2 = search_->ByField->Foot.Search;
    search_->Query.ForgetPendingWork = [this] { ForgetPendingWork(); };
    Messages.Host.RunHandoffSearch = [this] { search_->Keyword->KeywordSearchTxtKeyDown(nullptr, Qt::Key_Return); };
    Messages.Host.ShowSourceDocuments = [this](const QString& MDTIDs, int) {
        search_->SourceDocs.ShowSourceDocuments(MDTIDs, -1, false);
    };
    TSearchHistory& history = search_->History;
    history.EnableButtons = [this](bool Back, bool Forward) {
        BackTBtn->setEnabled(Back);
        ForwardTBtn->setEnabled(Forward);
    };
    // While the Browser tab shows, the buttons act on its page.
    connect(BackTBtn, &QAction::triggered, this, [this] {
        if (features_->Browser().IsShown())
            features_->Browser().GoBack();
        else
            search_->History.BackTBtnClick();
    });
    connect(ForwardTBtn, &QAction::triggered, this, [this] {
        if (features_->Browser().IsShown())
            features_->Browser().GoForward();
        else
            search_->History.ForwardTBtnClick();
    });
    search_->SourceDocs.BrowserActive = [this] { return features_->Browser().IsShown(); };
    search_->SourceDocs.ReloadBrowser = [this] { features_->Browser().Refresh(); };
    search_->SourceDocs.EnableSavedSearchButton = [this] { SavedSearchBtn->setEnabled(true); };
    connect(RefreshTBtn, &QAction::triggered, this, [this] { search_->SourceDocs.RefreshTBtnClick(); });
    TMDTSearchEntries& entries = *search_->MDTEntries;
    GetRecsByMDTTBtn->setMenu(entries.GetRecsByMDTPUM);
    if (auto* button = qobject_cast<QToolButton*>(TB->widgetForAction(GetRecsByMDTTBtn)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(GetRecsByMDTTBtn, &QAction::triggered, &entries, &TMDTSearchEntries::GetRecsByMDTTBtnClick);
    entries.ShowByFieldPage = [this](bool ShowLeftPanel) {
        if (ShowLeftPanel) {
            MainMenuViewLeftPanel->setChecked(false);
            MainMenuViewLeftPanel->trigger();
        }
        PC->setCurrentWidget(SearchTS);
        SearchPC->setCurrentWidget(ByFieldTS);
    };
    connect(MenuFileFindMissingDocuments, &QAction::triggered, &entries,
            &TMDTSearchEntries::MenuFileFindMissingDocumentsClick);
    connect(SourceDocsTBtn, &QAction::triggered, this, [this] { search_->SourceDocs.SourceDocsTBtnClick(); });
    // Tutorvale has no Filters tab; other editions' logins show it.
    SearchPC->setTabVisible(SearchPC->indexOf(FiltersTS), Title() != QLatin1String("Tutorvale"));
    search_->Query.ShowPathText = [this](const QString& Path) {
        DynaSubfoldersPathLbl->setText(DrillDownPathShown(Path));
    };
    // The menu item opens the options as the tabs' "Options" buttons do.
    connect(MenuFileSearchOptions, &QAction::triggered, this, [this] { context_->ShowSearchOptionsForm(); });
    features_ = std::make_unique<TMainFeatures>(*context_, *search_);
    TCheckOutCommands& checkOut = features_->CheckOut();
    connect(WorkTraysTBtn, &QAction::triggered, this, [&checkOut] { checkOut.WorkTraysTBtnClick(); });
    connect(PDFTraysTBtn, &QAction::triggered, this, [&checkOut] { checkOut.PDFTraysTBtnClick(); });
    connect(CheckOriginalDraftTBtn, &QAction::triggered, this,
            [this] { context_->Commands().Invoke(QStringLiteral("CheckOriginalDraftTBtn")); });
    TCommentSheetCommands& sheets = features_->CommentSheets();
    connect(MenuFileCommentSheets, &QAction::triggered, this,
            [&sheets] { sheets.MenuFileCommentSheetsClick(TCSsOpening::Menu); });
    connect(CommentsAssignedToMeTBtn, &QAction::triggered, this, [&sheets] { sheets.CommentsAssignedToMeTBtnClick(); });
    features_->Portal().AttachControls(MenuFilePortalLogin, TB,
                                       {TB->findChild<QAction*>(QStringLiteral("RecentlyPublishedDocumentsTBtn")),
                                        TB->findChild<QAction*>(QStringLiteral("RecentlyPublishedDocuments2TBtn")),
                                        TB->findChild<QAction*>(QStringLiteral("RecentlyPublishedDocuments3TBtn"))});
    StripFollowMouse = [this](const QPoint&) { features_->WindowModes().FormMouseMove(); };
    CollapseStripBack = [this] { features_->WindowModes().MainMenuViewCollapseToToolbarEnabledClick(false); };
    // The toolbar starts in the mode its menu has checked; the login applies the stored one.
    features_->WindowModes().MainMenuViewToolbarModeClick();
}

void TMainFrm::UpdateActiveStatusOutputs()
{
    const bool leftPanel = !PC->isHidden();
    MainStatusPanel->setVisible(!leftPanel);
    if (!leftPanel) {
        activeStatusLabel_ = mainStatusLbl_;
        activeStatusBar_ = mainStatusPB_;
        return;
    }
    QWidget* page = SearchPC->currentWidget();
    static const QRegularExpression label(QStringLiteral("^StatusLbl\\d+$"));
    static const QRegularExpression bar(QStringLiteral("^StatusPB\\d+$"));
    activeStatusLabel_ = page->findChildren<QLabel*>(label).value(0);
    activeStatusBar_ = page->findChildren<QProgressBar*>(bar).value(0);
    if (!activeStatusLabel_) {
        activeStatusLabel_ = mainStatusLbl_;
        activeStatusBar_ = mainStatusPB_;
    }
}

void TMainFrm::BuildStatusPanel()
{
    MainStatusPanel = new QWidget(this);
    MainStatusPanel->setObjectName(QStringLiteral("MainStatusPanel"));
    mainStatusLbl_ = new QLabel(QStringLiteral("Idle..."), MainStatusPanel);
    mainStatusLbl_->setObjectName(QStringLiteral("MainStatusLbl"));
    mainStatusPB_ = new QProgressBar(MainStatusPanel);
    mainStatusPB_->setObjectName(QStringLiteral("MainStatusPB"));
    mainStatusPB_->setMaximumWidth(160);
    auto* layout = new QHBoxLayout(MainStatusPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mainStatusLbl_, 1);
    layout->addWidget(mainStatusPB_);
    statusBar()->addWidget(MainStatusPanel, 1);
    activeStatusLabel_ = mainStatusLbl_;
    activeStatusBar_ = mainStatusPB_;
}

void TMainFrm::BuildTrayIcon()
{
    // The program carries no picture of its own yet; a tray icon without one would not show.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                            : QApplication::windowIcon();
    SysTrayIcon = new QSystemTrayIcon(icon, this);
    SysTrayIcon->setObjectName(QStringLiteral("SysTrayIcon"));
    SysTrayIcon->setToolTip(windowTitle().left(kTrayTipLength));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        SysTrayIcon->show();
    else
        qCInfo(lcMainFrm) << "The desktop shows no notification area; the client keeps no tray icon";
}

// Creation runs before any other form of the program exists: it touches only this window and
// the settings.
void TMainFrm::FormCreate()
{
    DevMode = QFileInfo(QCoreApplication::applicationFilePath()).fileName() == QLatin1String("Stavdesk");
    SearchPC->setTabVisible(SearchPC->indexOf(MySearchTS), DevMode);
    WriteDesktopShortcut();
    ReadFirstRunMarker();
    RegisterProfileFileType();
    if (FirstRun)
        WriteFirstRunColumnDefaults();
    const QString argument = QCoreApplication::arguments().value(1);
    if (StartArgumentOf(argument) == TKWStartArgument::ConfigurationFile)
        ReadCommandLineConfig(argument);
    if (FlagToBoolDef(ReadValue(PreferencesKey(), QStringLiteral("AutoLaunch")), false))
        ApplyAutoLaunch(true);
    ReadPreferences();
    SetCaptionFromVersion();
    BuildTrayIcon();
    if (IsDemoProgram(QCoreApplication::applicationFilePath()))
        PrepareDemoProfile();
    LoadFolderIcons();
    ApplyHintStyle();
    RowColorGrey = QColor(235, 235, 235);
    RowColorBlue = QColor(219, 234, 245);
    SkipNextDTEnter = true;
    RestoreResultsTreeColumns();
    HostProcessMessages();
    ListenForOtherProcesses();
    ApplyEditionCaptions();
    UCI = new TSVUCI(this);
    BuildExplorerTree();
    HookCheckIn();
    HookToolbarButtons();
    KeepHintsUp(this);
    SysTrayPUMGlimhook->setEnabled(false);
    SysTrayPUMGlimhook->setTitle(QStringLiteral("&Glimhook (Unavailable in this build)"));
    glimhookWindow_ = std::make_unique<TGlimhookWindowOfMain>(*this);
    glimhook_ = std::make_unique<TGlimhookLookup>(*GSTP, *glimhookWindow_);
    glimhook_->AttachTrayMenu(SysTrayPUM, SysTrayPUMGlimhook);
    MainMenuAdministrationCreateClientConfig_SVAuth->setText(QStringLiteral("...") + Title() +
                                                             QStringLiteral(" Authentication"));
}

// Hints are read from a distance: large and navy.
void TMainFrm::ApplyHintStyle()
{
    QFont font = QToolTip::font();
    font.setPointSize(kHintPointSize);
    QToolTip::setFont(font);
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipText, kNavy);
    QToolTip::setPalette(hints);
}

// The image list is made anew with the window, so the cache of what its images stand for starts
// empty too. The shell answers an empty path with its folder images; the program's folder, a
// plain folder that always exists, stands for it here.
void TMainFrm::LoadFolderIcons()
{
    ShellIcons = {};
    ShellIconIL = {QIcon()};
    for (const bool open : {false, true}) {
        if (ShellIconIndex(QString(), ShellIconIL, true, open) < 0)
            qCWarning(lcMainFrm) << "The desktop gives no" << (open ? "open" : "plain")
                                 << "folder icon: folder rows show none";
    }
}

// The buttons report moves without a button held, as the collapsed strip needs.
void TMainFrm::HookToolbarButtons()
{
    for (QAction* action : TB->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(TB->widgetForAction(action)))
            button->setMouseTracking(true);
    }
}

bool TMainFrm::IsToolbarButton(const QObject* Object) const
{
    const auto* button = qobject_cast<const QToolButton*>(Object);
    return button != nullptr && button->parentWidget() == TB && button->defaultAction() != nullptr;
}

void TMainFrm::FormMouseMove(const QPoint& GlobalPos)
{
    if (StripFollowMouse)
        StripFollowMouse(GlobalPos);
}

// Files are dragged from here onto the results tree to check them in.
void TMainFrm::BuildExplorerTree()
{
    ExplorerTree = new QTreeView(CheckInTS);
    ExplorerTree->setObjectName(QStringLiteral("ExplorerTree"));
    auto* files = new QFileSystemModel(ExplorerTree);
    files->setRootPath(QDir::rootPath());
    ExplorerTree->setModel(files);
    for (int detail = 1; detail < files->columnCount(); ++detail)
        ExplorerTree->hideColumn(detail);
    ExplorerTree->setHeaderHidden(true);
    ExplorerTree->setDragEnabled(true);
    ExplorerTree->setIndentation(19);
    auto* layout = new QVBoxLayout(CheckInTS);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ExplorerTree);
}

void TMainFrm::WriteDesktopShortcut()
{
    if (DevMode || Title() == QLatin1String("Tutorvale"))
        return;
    const QString desktop = GetSpecialFolderPath(TKWSpecialFolder::Desktop);
    if (desktop.isEmpty())
        return;
    const QString program = QCoreApplication::applicationFilePath();
    CreateShortcut(QDir(desktop).filePath(Title() + QStringLiteral(" Client")), program, Title() + QStringLiteral(" Client"),
                   QString(), ProgramFolder(), program);
}

void TMainFrm::ReadFirstRunMarker()
{
    FirstRun = ReadValue(ClientKey(), QString()).isEmpty();
    WriteValue(ClientKey(), QString(), QCoreApplication::applicationFilePath());
}

void TMainFrm::RegisterProfileFileType()
{
    if (!InstalledWithDesktopFiles(QCoreApplication::applicationDirPath()))
        RegisterProfileMimeType(QCoreApplication::applicationFilePath());
}

void TMainFrm::WriteFirstRunColumnDefaults()
{
    WriteValue(ResultsTreeKey(), QStringLiteral("Cols"), QString::number(ResultsColumn::FirstUDF));
    const QString order = ResultsTreeKey() + QStringLiteral("\\CO");
    const int leadingPositions[] = {0, 2, -1, 1};
    for (int column = 0; column < ResultsColumn::FirstUDF; ++column) {
        const int position = column < 4 ? leadingPositions[column] : column - 1;
        WriteValue(order, QString::number(column), QString::number(position));
    }
    WriteValue(ResultsTreeKey() + QStringLiteral("\\V"), QStringLiteral("2"), QStringLiteral("0"));
}

bool TMainFrm::ReadCommandLineConfig(const QString& FileName)
{
    QStringList lines;
    if (const TKWCipherResult read = LoadEncryptedList(lines, FileName); !read) {
        platform::Dialogs::warnTopMost(QStringLiteral("The configuration file '%1' cannot be read: %2").arg(FileName, read.Error));
        return false;
    }
    if (lines.size() < kSvlLines) {
        platform::Dialogs::warnTopMost(QStringLiteral("The configuration file '%1' has %2 lines; it needs %3. Nothing of it was applied.")
                                           .arg(FileName)
                                           .arg(lines.size())
                                           .arg(kSvlLines));
        return false;
    }
    const QString key = PreferencesKey();
    SaveSetting(key, QStringLiteral("ContextMenuShellExt"), lines[1]);
    SaveSetting(key, QStringLiteral("AutoLaunch"), lines[2]);
    ApplyAutoLaunch(FlagToBoolDef(lines[2], false));
    SaveSetting(key, QStringLiteral("AutoHide"), lines[3]);
    SaveSetting(key, QStringLiteral("AutoLogin"), lines[4]);
    CacheCommandLinePassword(FlagToBoolDef(lines[4], false) ? lines[10] : QString());
    SaveSetting(key, QStringLiteral("TBCBB"), lines[5]);
    CommandLineProfile.Server = lines[6];
    bool portIsNumber = false;
    const int port = lines[7].trimmed().toInt(&portIsNumber);
    CommandLineProfile.Port = portIsNumber ? port : kDefaultServerPort;
    CommandLineProfile.DB = lines[8];
    CommandLineProfile.UN = lines[9];
    CommandLineProfile.Pwd = lines[10];
    CommandLineProfile.SSL = FlagToBoolDef(lines[11], false);
    SaveSetting(key, QStringLiteral("InternalImageViewer"), QStringLiteral("0"));
    return true;
}

// The cached login password lives in the keyring only, never enciphered in the settings.
void TMainFrm::CacheCommandLinePassword(const QString& Password)
{
    if (const platform::KeyringResult kept = CacheLoginPassword(Password); !kept.ok())
        platform::Dialogs::warnTopMost(kept.message);
}

void TMainFrm::ApplyAutoLaunch(bool Enabled)
{
    if (Enabled)
        WriteAutostartEntry(QCoreApplication::applicationFilePath());
    else
        RemoveAutostartEntry();
}

// Profile1 and Count are one profile to the user, so their failures are told once.
void TMainFrm::PrepareDemoProfile()
{
    const QString profiles = AppKey(QStringLiteral("Profiles"));
    if (ReadInteger(profiles, QStringLiteral("Count"), 0) != 0)
        return;
    const QString profile = profiles + QStringLiteral("\\Profile1");
    const platform::Registry::Batch batch;
    bool profileWritten = WriteValue(profiles, QStringLiteral("Count"), QStringLiteral("1"));
    if (!WriteValue(profiles, QStringLiteral("CProfile"), QStringLiteral("1")))
        platform::Dialogs::warnTopMost(kCurrentProfileError);
    profileWritten &= WriteValue(profile, QStringLiteral("Server"), DemoServerAddress());
    profileWritten &= WriteValue(profile, QStringLiteral("DB"), Title() + QStringLiteral("Demo"));
    profileWritten &= WriteValue(profile, QStringLiteral("UN"), QStringLiteral("Demo"));
    profileWritten &= WriteValue(profile, QStringLiteral("UseServerDT"), QStringLiteral("1"));
    if (!profileWritten)
        platform::Dialogs::warnTopMost(kProfileError);
}

void TMainFrm::ReadPreferences()
{
    Preferences.AutoLogin = ReadPreferenceFlag(QStringLiteral("AutoLogin"), false);
    Preferences.CloseToTray = ReadPreferenceNumberFlag(QStringLiteral("TBCBB"), 0);
    Preferences.DocDLNamingConvention = ReadInteger(PreferencesKey(), QStringLiteral("DocDLNamingConvention"), 0);
    Preferences.ViewDocNotify = ReadPreferenceNumberFlag(QStringLiteral("ViewDocNotify"), Title() == QLatin1String("Tutorvale") ? 0 : 1);
    Preferences.DisplayEFFollowingChangeDT = ReadPreferenceNumberFlag(QStringLiteral("DisplayEFFollowingChangeDT"), 1);
    Preferences.DefaultDocumentRetrievalBehavior = ReadInteger(PreferencesKey(), QStringLiteral("DefaultDocumentRetrievalBehavior"), 0);
    Preferences.DefaultDocumentRetrievalBehaviorWT = ReadValue(PreferencesKey(), QStringLiteral("DefaultDocumentRetrievalBehaviorWT"));
    Preferences.EnumMDT = ReadPreferenceFlag(QStringLiteral("EnumMDT"), false);
    Preferences.HideCDRWEF = ReadPreferenceNumberFlag(QStringLiteral("HideCDRWEF"), 1);
    Preferences.TBKWS = ReadPreferenceNumberFlag(QStringLiteral("TBKWS"), 1);
    Preferences.DeleteLocalCopyOnUpload = ReadPreferenceNumberFlag(QStringLiteral("DLCoUD"), 1);
    Preferences.SendToRecycleBin = ReadPreferenceNumberFlag(QStringLiteral("StRB"), 1);
    Preferences.AutoHide = ReadPreferenceFlag(QStringLiteral("AutoHide"), false);
    Preferences.DCVSbSF = ReadPreferenceNumberFlag(QStringLiteral("DCVSbSF"), 1);
    Preferences.DCVSbSF_EDTL = ReadPreferenceNumberFlag(QStringLiteral("DCVSbSF_EDTL"), 1);
    Preferences.LO_DF = ReadPreferenceNumberFlag(QStringLiteral("LO_DF"), 1);
    Preferences.LO_DF_IDTL = ReadPreferenceNumberFlag(QStringLiteral("LO_DF_IDTL"), 1);
    Preferences.OSCCR = ReadPreferenceNumberFlag(QStringLiteral("OSCCR"), 0);
    Preferences.UseInternalViewer = ReadPreferenceNumberFlag(QStringLiteral("InternalImageViewer"), 0);
}

void TMainFrm::SetCaptionFromVersion()
{
    ReadExeVersion();
    setWindowTitle(QStringLiteral("%1 Client %2.%3.%4.%5")
                       .arg(Title())
                       .arg(ExeVersion.Major)
                       .arg(ExeVersion.Minor)
                       .arg(ExeVersion.Release)
                       .arg(ExeVersion.Build));
}

void TMainFrm::RestoreResultsTreeColumns()
{
    if (ReadInteger(ResultsTreeKey(), QStringLiteral("Cols"), -1) < 0)
        return;
    UDFColConfig = ReadValue(ResultsTreeKey(), QStringLiteral("UDFColConfig"));
    UDFFormats = ReadCommaText(ReadValue(ResultsTreeKey(), QStringLiteral("UDFFormats")));
    UDFNames = ReadCommaText(ReadValue(ResultsTreeKey(), QStringLiteral("UDFNames")));
    for (const QString& name : std::as_const(UDFNames))
        FTV->grid()->addColumn(name);
    const QString widths = ResultsTreeKey() + QStringLiteral("\\W");
    for (int column = FTV->grid()->columnCount() - 1; column >= 0; --column) {
        const int width = ReadInteger(widths, QString::number(column), -1);
        if (width >= 0)
            FTV->setStoredColumnWidth(column, width);
    }
}

void TMainFrm::HostProcessMessages()
{
    Messages.Host.WorkingFolder = [] { return GetTempDir(); };
    Messages.Host.BringForward = [this] { BringForward(); };
    Messages.Host.PopupTrayMenu = [this] { SysTrayPUM->popup(QCursor::pos()); };
    connect(SysTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
        platform::WindowMessage click;
        click.message = WM_SV_TRAYICON;
        click.lParam = TrayMouseMessage(Reason);
        Messages.Dispatch(click);
    });
}

TCheckInContext& TMainFrm::CheckInContext()
{
    return *checkInContext_;
}

TCheckInOpenings& TMainFrm::CheckInOpenings()
{
    return *checkInOpenings_;
}

TPendingInsert& TMainFrm::PendingInsert()
{
    return *pendingInsert_;
}

// Files handed over by other programs and files dropped on the results go to the check-in form.
void TMainFrm::HookCheckIn()
{
    checkInContext_ = std::make_unique<TMainCheckInContext>(*this);
    checkInContext_->ReloadLayout = [this] { features_->Layouts().ReloadLayout(); };
    checkInOpenings_ = std::make_unique<TCheckInOpenings>(*checkInContext_);
    pendingInsert_ = std::make_unique<TPendingInsert>(*checkInContext_);
    glimsave_ = std::make_unique<TGlimsave>(*checkInContext_, *UCI, [this](const QString& Text) {
        if (SysTrayIcon && SysTrayIcon->isVisible())
            SysTrayIcon->showMessage(QGuiApplication::applicationDisplayName(), Text, QSystemTrayIcon::Warning);
    }, checkInOpenings_.get());
    pendingInsert_->CompleteMetadata = [this](const QString& RecordID) {
        checkInOpenings_->ModifyRecord(RecordID, checkInContext_->ResultsCell(RecordID.toLongLong(), ResultsColumn::Title));
    };
    Messages.Host.ShowShellCheckIn = [this](const TCheckInHandOn& File) { checkInOpenings_->ShellCheckIn(File); };
    Messages.Host.ShowOfficeCheckIn = [this](const QList<TCheckInHandOn>& Files) {
        checkInOpenings_->OfficeCheckIn(Files);
    };
    // The document commands open the form for a drop on no row or on a container row; the window
    // keeps where it went.
    search_->Behaviour.CheckInFile = [this, opening = std::move(search_->Behaviour.CheckInFile)](
                                         const QString& File, qint64 TargetTag) {
        checkInContext_->Target = TargetTag;
        if (opening)
            opening(File, TargetTag);
    };
}

void TMainFrm::BringForward()
{
    ShownByMessage = true;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// Each copy of the client listens and publishes itself; the copy started last gets the messages.
void TMainFrm::ListenForOtherProcesses()
{
    Endpoint = new platform::WindowMessageEndpoint(this);
    Endpoint->setObjectName(QStringLiteral("Endpoint"));
    Endpoint->OnMessage = [this](const platform::WindowMessage& Message) { ReceiveMessage(Message); };
    if (!Endpoint->listen(ClientEndpointBaseName()))
        qCWarning(lcMainFrm) << "Other programs cannot reach this client: it has no endpoint";
    PublishClientEndpoint(Endpoint->endpointName());
}

bool TMainFrm::PublishClientEndpoint(const QString& EndpointName)
{
    const QString key = AppKey(QStringLiteral("ShellEx"));
    const bool written = WriteValue(key, QStringLiteral("ClientEXEName"), QCoreApplication::applicationFilePath()) &&
                         WriteValue(key, QStringLiteral("ClientHwnd"), EndpointName.isEmpty() ? QStringLiteral("0") : EndpointName);
    if (!written)
        platform::Dialogs::warnTopMost(kShellExConfigError);
    return written;
}

// A copy started after this one has published itself in its place and is the one to reach.
void TMainFrm::WithdrawClientEndpoint()
{
    const QString published = ReadValue(AppKey(QStringLiteral("ShellEx")), QStringLiteral("ClientHwnd"));
    if (published == Endpoint->endpointName())
        PublishClientEndpoint(QString());
}

void TMainFrm::ApplyEditionCaptions()
{
    const QString title = Title();
    if (title == QLatin1String("Merrowfen")) {
        SearchPC->setTabText(SearchPC->indexOf(SavedSearchTS), QStringLiteral("&Reports"));
        SavedSearchBtn->setText(QStringLiteral("&Create Report"));
    }
    if (title == QLatin1String("Quillby") || title == QLatin1String("Brackenfold")) {
        for (QAction* button : {EMailAsAttachmentTBtn, EMailAsHyperlinkTBtn, CheckOriginalDraftTBtn})
            button->setVisible(false);
    }
    if (title == QLatin1String("Pellicort"))
        MainMenuViewToolbar->menuAction()->setVisible(false);
}

void TMainFrm::FormShow()
{
    if (ShownByMessage || FirstRun)
        return;
    Preferences.UseInternalViewer = false;
}

void TMainFrm::FormResize()
{
    if (loginShown_)
        return;
    loginShown_ = true;
    LoadClientConfig();
    // The first resize comes as the window is being shown: the login goes on top once it is.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ShowLogin)
                ShowLogin();
        },
        Qt::QueuedConnection);
}

void TMainFrm::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    FormShow();
}

void TMainFrm::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    FormResize();
}

void TMainFrm::LoadClientConfig()
{
    ClientConfig.Active = false;
    const QStringList candidates = ClientConfigCandidates();
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    if (found == candidates.end())
        return;
    QStringList lines;
    if (const TKWCipherResult read = LoadEncryptedList(lines, *found); !read) {
        platform::Dialogs::warnTopMost(QStringLiteral("The client configuration '%1' cannot be read: %2").arg(*found, read.Error));
        return;
    }
    const TKWSVCC preset =
        ClientConfigFromLines(lines, {Preferences.EnumMDT, Preferences.TBKWS, Preferences.DeleteLocalCopyOnUpload,
                                      Preferences.SendToRecycleBin, Preferences.AutoHide});
    if (!preset.Active) {
        platform::Dialogs::warnTopMost(QStringLiteral("The client configuration '%1' has %2 lines; it needs at least %3. It was not loaded.")
                                           .arg(*found)
                                           .arg(lines.size())
                                           .arg(kClientConfigMinimumLines));
        return;
    }
    ClientConfig = preset;
    Preferences.EnumMDT = preset.EnumMDT;
    Preferences.TBKWS = preset.TBKWS;
    Preferences.DeleteLocalCopyOnUpload = preset.DLCoUD;
    Preferences.SendToRecycleBin = preset.StRB;
    Preferences.AutoHide = preset.AutoHide;
}

void TMainFrm::MainMenuAdministrationCreateClientConfigClick(bool WindowsAuth)
{
    const QString path = ClientConfigWritePath();
    if (path.isEmpty())
        return;
    const bool existed = QFileInfo(path).isFile();
    if (existed && !AskYesNo(QStringLiteral("Overwrite the Client Configuration?")))
        return;
    TKWSVCC preset;
    preset.Server = CurrentProfile.Server;
    preset.Port = QString::number(CurrentProfile.Port);
    preset.DB = CurrentProfile.DB;
    std::tie(preset.DynaFolderUDFID, preset.DynaFolderUDFName) = DynaFolderFieldOfSearchOptions();
    preset.Maximized = isMaximized();
    preset.ToolbarMode = MainMenuViewToolbarNone->isChecked() ? QStringLiteral("0")
                         : MainMenuViewToolbarSmall->isChecked() ? QStringLiteral("2")
                                                                  : QStringLiteral("1");
    preset.LeftPanel = MainMenuViewLeftPanel->isChecked();
    preset.EnumMDT = Preferences.EnumMDT;
    preset.TBKWS = Preferences.TBKWS;
    preset.DLCoUD = Preferences.DeleteLocalCopyOnUpload;
    preset.StRB = Preferences.SendToRecycleBin;
    preset.AutoHide = Preferences.AutoHide;
    preset.AuthMode = WindowsAuth ? 1 : 2;
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    const QString backup = folder + kClientConfigBackupName;
    if (existed && ShellCopyFile(path, backup, true) != kShellCopyDone) {
        platform::Dialogs::warnTopMost(QStringLiteral("The previous Client Configuration could not be backed up as '%1'; it was kept as it was.").arg(backup));
        return;
    }
    if (const TKWCipherResult written = SaveEncryptedList(ClientConfigLines(preset), path); !written) {
        platform::Dialogs::warnTopMost(QStringLiteral("The Client Configuration could not be written to '%1': %2").arg(path, written.Error));
        return;
    }
    LoadClientConfig();
    QString report = QStringLiteral("Client Configuration created at '") + path + u'\'';
    if (existed)
        report += QStringLiteral("\r\n\r\nThe previous Client Configuration has been backed up as '") + backup + u'\'';
    ShowInformation(report);
}

std::pair<QString, QString> TMainFrm::DynaFolderFieldOfSearchOptions() const
{
    if (DynaFolderField)
        return DynaFolderField();
    return {QStringLiteral("0"), QString()};
}

// What the close button, File > Exit, the tray's Exit and Esc on the sized strip lead to; the
// first rule that fits decides.
TMainFrm::TCloseDecision TMainFrm::CloseDecision() const
{
    if (ExitRequested)
        return TCloseDecision::CloseForReal;
    if (MainMenuViewCollapseToToolbarEnabled->isChecked())
        return TCloseDecision::CollapseBack;
    if (Preferences.CloseToTray && QSystemTrayIcon::isSystemTrayAvailable())
        return TCloseDecision::HideToTray;
    if (DevMode || Title() != QLatin1String("Tutorvale"))
        return TCloseDecision::CloseForReal;
    return TCloseDecision::Minimise;
}

void TMainFrm::closeEvent(QCloseEvent* Event)
{
    switch (CloseDecision()) {
    case TCloseDecision::CloseForReal:
        Event->accept();
        CloseForReal();
        return;
    case TCloseDecision::CollapseBack:
        if (StripSized && CollapseStripBack)
            CollapseStripBack();
        break;
    case TCloseDecision::HideToTray:
        hide();
        break;
    case TCloseDecision::Minimise:
        showMinimized();
        break;
    }
    Event->ignore();
}

void TMainFrm::MenuFileExitClick()
{
    ExitRequested = true;
    close();
}

void TMainFrm::SysTrayPUMExitClick()
{
    MenuFileExitClick();
}

void TMainFrm::CloseForReal()
{
    if (SysTrayIcon)
        SysTrayIcon->hide();
    TellVellmothClientClosed();
    WithdrawClientEndpoint();
    Endpoint->close();
    if (!SkipSessionSave)
        SaveSession();
    StopWatchers();
    Q_EMIT ClosedForReal();
}

// The hand-off program waits for the client it handed a search to; it learns of the close from
// a search message without a search.
void TMainFrm::TellVellmothClientClosed()
{
    const QString endpoint = ReadValue(QStringLiteral("Software\\Tolvaine\\Tutorvale Vellmoth"), QStringLiteral("ClientHwnd"));
    if (endpoint.isEmpty() || endpoint == QLatin1String("0"))
        return;
    platform::WindowMessage closed;
    closed.message = WM_SV_CAMPUSVUE_SEARCH;
    platform::sendWindowMessage(endpoint, closed);
}

void TMainFrm::SaveSession()
{
    {
        const platform::Registry::Batch batch;
        SaveResultsTreeColumns();
        if (SaveSearchOptionsHook)
            SaveSearchOptionsHook();
        SaveWindowSettings();
    }
    if (const QString workingFolder = GetTempDir(); !workingFolder.isEmpty())
        DeleteFolder(workingFolder);
}

void TMainFrm::SaveResultsTreeColumns()
{
    const QString key = ResultsTreeKey();
    SaveSetting(key, QStringLiteral("UDFColConfig"), UDFColConfig);
    SaveSetting(key, QStringLiteral("Cols"), QString::number(FTV->grid()->columnCount()));
    SaveSetting(key, QStringLiteral("UDFFormats"), WriteCommaText(UDFFormats));
    SaveSetting(key, QStringLiteral("UDFNames"), WriteCommaText(UDFNames));
    FTV->setColumnStateKey(key);
    FTV->saveColumns();
}

void TMainFrm::SaveWindowSettings()
{
    const QString key = MainFrmKey();
    const bool collapsing = MainMenuViewCollapseToToolbarEnabled->isChecked();
    SaveSetting(key, QStringLiteral("CToTB"), collapsing ? QStringLiteral("1") : QStringLiteral("0"));
    const auto saveChecked = [&key](const QString& Name, std::initializer_list<QAction*> Items) {
        if (const QString ordinal = CheckedOrdinal(Items); !ordinal.isEmpty())
            SaveSetting(key, Name, ordinal);
    };
    saveChecked(QStringLiteral("CToTBDocking"), {MainMenuViewCollapseToToolbarDockTop, MainMenuViewCollapseToToolbarDockBottom,
                                                 MainMenuViewCollapseToToolbarDockManual});
    saveChecked(QStringLiteral("CToTBAutoSizing"), {MainMenuViewCollapseToToolbarAutoSize,
                                                    MainMenuViewCollapseToToolbarCompactSize,
                                                    MainMenuViewCollapseToToolbarFullSize});
    if (collapsing) {
        if (MainMenuViewCollapseToToolbarDockManual->isChecked() && !StripSized)
            ManualStripRect = frameGeometry();
        SaveSetting(key, QStringLiteral("WS"), QString::number(WindowStateOrdinal(NormalWindowState)));
        SaveSetting(key, QStringLiteral("L"), QString::number(NormalPlacement.left()));
        SaveSetting(key, QStringLiteral("T"), QString::number(NormalPlacement.top()));
        SaveSetting(key, QStringLiteral("W"), QString::number(NormalPlacement.width()));
        SaveSetting(key, QStringLiteral("H"), QString::number(NormalPlacement.height()));
    } else {
        SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, key);
    }
    SaveSetting(key, QStringLiteral("MCToTBL"), QString::number(ManualStripRect.left()));
    SaveSetting(key, QStringLiteral("MCToTBT"), QString::number(ManualStripRect.top()));
    SaveSetting(key, QStringLiteral("MCToTBW"), QString::number(ManualStripRect.width()));
    SaveSetting(key, QStringLiteral("MCToTBH"), QString::number(ManualStripRect.height()));
    SaveSetting(key, QStringLiteral("VBCScan"), BoolToFlag(MainMenuViewBCScan->isChecked()));
    // A system administration session shows no left panel: its check says nothing to keep.
    if (CurrentProfile.LoggedIn && !IsSystemAdministrationSession())
        SaveSetting(key, QStringLiteral("VLP"), BoolToFlag(MainMenuViewLeftPanel->isChecked()));
    if (MainMenuViewToolbarNone->isChecked())
        SaveSetting(key, QStringLiteral("VTB"), QStringLiteral("0"));
    else if (MainMenuViewToolbarLarge->isChecked())
        SaveSetting(key, QStringLiteral("VTB"), QStringLiteral("1"));
    else if (MainMenuViewToolbarSmall->isChecked())
        SaveSetting(key, QStringLiteral("VTB"), QStringLiteral("2"));
}

// Folder watchers are the only threads the client starts outside its requests; they are stopped
// and joined here so none outlives the window it reports to.
void TMainFrm::StopWatchers()
{
    if (glimsave_)
        glimsave_->StopWatchers();
}

bool TMainFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseMove && IsToolbarButton(Watched))
        FormMouseMove(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
    if (Event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(Watched, Event);
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (widget == nullptr || widget->window() != this)
        return QMainWindow::eventFilter(Watched, Event);
    return FormKeyDown(static_cast<QKeyEvent*>(Event));
}

bool TMainFrm::OnSearchPage() const
{
    const QWidget* focused = QApplication::focusWidget();
    const bool resultsFocused = focused != nullptr && (focused == FTV || FTV->isAncestorOf(focused));
    return !resultsFocused && MainPC->currentWidget() != WBTS && PC->currentWidget() == SearchTS;
}

bool TMainFrm::FormKeyDown(QKeyEvent* Event)
{
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    switch (Event->key()) {
    case Qt::Key_F5:
        RefreshTBtn->trigger();
        return true;
    case Qt::Key_F6:
        KeyWordSearchTxt->selectAll();
        KeyWordSearchTxt->setFocus();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (modifiers != Qt::AltModifier)
            return false;
        QAction* button = Event->key() == Qt::Key_Left ? BackTBtn : ForwardTBtn;
        if (button->isEnabled())
            button->trigger();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::ShiftModifier || !OnSearchPage())
            return false;
        if (SearchPC->currentWidget() == ByDocumentTypeTS && OKBtn->isEnabled())
            OKBtn->click();
        else if (SearchPC->currentWidget() == ByFieldTS && SearchBtn2->isEnabled())
            SearchBtn2->click();
        return true;
    case Qt::Key_Escape:
        if (!StripSized)
            return false;
        close();
        return true;
    default:
        return false;
    }
}

// What the Glimhook lookup acts on: the searches' query and the results tree, whose rows its list
// reply fills as a list search's does.
class TMainFrm::TGlimhookWindowOfMain : public TGlimhookWindow {
public:
    explicit TGlimhookWindowOfMain(TMainFrm& Main) : main_(Main) {}

    QWidget* GlimhookOwner() override { return &main_; }
    QPoint GlimhookPopupPosition() const override { return QCursor::pos(); }
    QString ContainerFilterCode() const override { return ::ContainerFilterCode(main_.ReadSearchOptions()); }
    // The lookup's list is the query a refresh repeats; it groups nothing.
    void UseGlimhookQuery(const QStringList& QueryParams) override
    {
        TSearchState& state = main_.Search().Query.State;
        *state.QueryParams = QueryParams;
        state.LastQueryParams = state.QueryParams;
        state.DynaFolderQueryParams = state.QueryParams;
        state.DynaFolderGrouping.clear();
    }
    void ShowListResults(const QString& ResponseText) override
    {
        main_.Search().Results.ResultReply(TKWMethod::MethodGetRecordsList, ResponseText, {});
    }
    void BringGlimhookResultsForward() override { main_.BringForward(); }
    void ForgetLayoutReloadAndSourceDocs() override { main_.ForgetLayoutReloadAndSourceDocs(); }
    TSVTP& GlimhookConfigTP() override { return *main_.TP; }

private:
    TMainFrm& main_;
};

// The password change reads the window's automatic-login choice through a name the window
// already gives its preference field, so it sees the window through this adapter.
class TMainFrm::TPasswordWindowOfMain : public TPasswordWindow {
public:
    explicit TPasswordWindowOfMain(TMainFrm& Main)
        : main_(Main)
    {
    }

    QLabel* ActiveStatusLabel() override { return main_.activeStatusLabel_; }
    QProgressBar* ActiveStatusBar() override { return main_.activeStatusBar_; }
    bool AutoLogin() const override { return main_.Preferences.AutoLogin; }
    QList<TSVTP*> SessionComponents() override { return {main_.TP, main_.SearchTP, main_.GSTP}; }

private:
    TMainFrm& main_;
};

void TMainFrm::HookSessionHandlers()
{
    ShowLogin = [this] {
        TLoginFrm& login = LoginDialog();
        login.show();
        login.activateWindow();
    };
    SaveSearchOptionsHook = [this] { SaveSearchOptions(); };
    DynaFolderField = [this]() -> std::pair<QString, QString> {
        const TKWSearchOptions options = ReadSearchOptions();
        if (options.Grouping != TKWDynaFolderGrouping::UserDefinedField || options.GroupingFieldID.isEmpty())
            return {QStringLiteral("0"), QString()};
        return {options.GroupingFieldID, options.GroupingFieldName};
    };
    Messages.Host.LoginDialogVisible = [this] { return loginFrm_ && loginFrm_->isVisible(); };
}

void TMainFrm::ConnectSessionCommands()
{
    connect(MenuFileLogin, &QAction::triggered, this, &TMainFrm::MenuFileLoginClick);
    connect(MenuFileRefreshLogin, &QAction::triggered, this, &TMainFrm::MenuFileRefreshLoginClick);
    connect(MenuFileModifyPassword, &QAction::triggered, this, &TMainFrm::MenuFileModifyPasswordClick);
    connect(MenuFilePreferences, &QAction::triggered, this, &TMainFrm::MenuFilePreferencesClick);
    connect(MenuAdministrationCreateNewDatabase, &QAction::triggered, this,
            &TMainFrm::MenuAdministrationCreateNewDatabaseClick);
    connect(MenuAdministrationModifyStavlinSystemAdministratorLogin, &QAction::triggered, this,
            &TMainFrm::MenuAdministrationModifyStavlinSystemAdministratorLoginClick);
    connect(MainMenuViewLeftPanel, &QAction::toggled, PC, &QWidget::setVisible);
}

TLoginFrm& TMainFrm::LoginDialog()
{
    if (!loginFrm_)
        CreateSessionHandlers();
    return *loginFrm_;
}

// The login dialog disables this window as it is made, so it is made only when it is about to
// show: at the first resize or from the File menu.
void TMainFrm::CreateSessionHandlers()
{
    loginFrm_ = std::make_unique<TLoginFrm>(*TP, *this);
    replies_ = std::make_unique<TMainReplies>(*TP, *this, *loginFrm_);
    replies_->Install();
    passwordChange_ = std::make_unique<TPasswordChange>(*TP, PasswordDialog(), *loginFrm_, *passwordWindow_);
    passwordChange_->RegisterReplies(*replies_);
    sysAdminCommands_ = std::make_unique<TSysAdminCommands>(*TP, *this);
    sysAdminCommands_->RegisterReplies(*replies_);
    pendingInsert_->RegisterReplies(*replies_);
    RegisterReplyBranches();
}

// The run creates the password form in its start order; a window made on its own makes one.
TModifyPwdFrm& TMainFrm::PasswordDialog()
{
    if (!ModifyPwdFrm)
        ModifyPwdFrm = new TModifyPwdFrm(this);
    return *ModifyPwdFrm;
}

void TMainFrm::RegisterReplyBranches()
{
    replies_->Register(TKWMethod::MethodGetClientDetails, [this](const TMainReply& Reply) { return LoginReply(Reply); });
    replies_->Register(TKWMethod::MethodGetClientInstaller, [this](const TMainReply&) { return ClientInstallerReply(); });
    // The saved searches' archive is unpacked by the saved-search commands; the login only waits
    // for it to arrive.
    replies_->Register(TKWMethod::MethodGetSavedSearches, [](const TMainReply&) {
        CurrentProfile.SavedSearchDownloadPending = false;
        return TMainReplyEnd::SharedEnd;
    });
    const auto replyNotExamined = [](const TMainReply&) { return TMainReplyEnd::SharedEnd; };
    replies_->Register(TKWMethod::MethodSavePreferences, replyNotExamined);
    replies_->Register(TKWMethod::MethodSaveSearchOptions, replyNotExamined);
    for (const auto& [method, branch] : std::as_const(featureBranches_))
        replies_->Register(method, branch);
}

TMainReplyEnd TMainFrm::LoginReply(const TMainReply& Reply)
{
    HandleLoginReply(Reply.Items, Reply.Headers, *TP, *this, SessionSettings());
    DispatchHeldMessages();
    return TMainReplyEnd::SharedEnd;
}

// The installer only lies in the updates folder: the user installs it, so the client closes
// without keeping this session's settings.
TMainReplyEnd TMainFrm::ClientInstallerReply()
{
    ReportClientInstallerDownloaded(TP->SaveAs.Filename);
    SkipSessionSave = true;
    ExitRequested = true;
    close();
    return TMainReplyEnd::EndNow;
}

TKWSessionSettings TMainFrm::SessionSettings() const
{
    TKWSessionSettings settings;
    settings.Version = QStringLiteral("%1.%2.%3.%4")
                           .arg(ExeVersion.Major)
                           .arg(ExeVersion.Minor)
                           .arg(ExeVersion.Release)
                           .arg(ExeVersion.Build);
    settings.AutoLogin = Preferences.AutoLogin;
    settings.EnumMDT = Preferences.EnumMDT;
    settings.OSCCR = Preferences.OSCCR;
    settings.Arguments = QCoreApplication::arguments().mid(1);
    return settings;
}

// A hand-off search needs the whole session; one that arrives while a login reply is being
// applied runs once the reply is. A file handed over for check-in waits for the login in the
// same way: the sender has already gone, so a check-in dropped here would be lost unseen.
void TMainFrm::ReceiveMessage(const platform::WindowMessage& Message)
{
    if (Message.message == WM_SV_GLIMHOOK_EDIT) {
        glimhook_->WMGlimhookEdit(Message);
        return;
    }
    const bool handoff = Message.message == WM_SV_CAMPUSVUE_SEARCH || Message.message == WM_SV_TCID_SEARCH;
    const bool checkIn = Message.message == WM_SV_SHELLEX_CHECKIN || Message.message == WM_SV_OFFICE_CHECKIN;
    if (handoff && IsApplyingLoginReply()) {
        heldMessages_.append(Message);
        return;
    }
    if (checkIn && AwaitingLogin()) {
        qCInfo(lcMainFrm) << "Message" << Message.message << "kept until the login completes";
        heldMessages_.append(Message);
        if (loginFrm_ && loginFrm_->isVisible()) {
            loginFrm_->raise();
            loginFrm_->activateWindow();
        }
        return;
    }
    Messages.Dispatch(Message);
}

bool TMainFrm::AwaitingLogin() const
{
    return !CurrentProfile.LoggedIn || IsApplyingLoginReply() || (loginFrm_ && loginFrm_->isVisible());
}

void TMainFrm::DispatchHeldMessages()
{
    // A login that failed keeps a held check-in waiting for the next one.
    const QList<platform::WindowMessage> held = std::exchange(heldMessages_, {});
    for (const platform::WindowMessage& message : held)
        ReceiveMessage(message);
}

void TMainFrm::MenuFileLoginClick()
{
    LoginDialog().MenuFileLoginClick();
}

void TMainFrm::MenuFileRefreshLoginClick()
{
    LoginDialog().MenuFileRefreshLoginClick();
}

void TMainFrm::MenuFileModifyPasswordClick()
{
    LoginDialog();
    passwordChange_->MenuFileModifyPasswordClick();
}

void TMainFrm::MenuFilePreferencesClick()
{
    ::MenuFilePreferencesClick(*this, this);
}

void TMainFrm::MenuAdministrationCreateNewDatabaseClick()
{
    LoginDialog();
    sysAdminCommands_->MenuAdministrationCreateNewDatabaseClick();
}

void TMainFrm::MenuAdministrationModifyStavlinSystemAdministratorLoginClick()
{
    LoginDialog();
    sysAdminCommands_->MenuAdministrationModifyStavlinSystemAdministratorLoginClick();
}

// --- What the login dialog sees ------------------------------------------------------------------

QWidget* TMainFrm::LoginOwner()
{
    return this;
}

TLoginPreferences TMainFrm::LoginPreferences() const
{
    return {Preferences.AutoLogin, Preferences.EnumMDT, Preferences.DeleteLocalCopyOnUpload, Preferences.SendToRecycleBin, Preferences.OSCCR};
}

bool TMainFrm::SessionExists() const
{
    return MenuFileRefreshLogin->isVisible();
}

// Without a session the controls hold no options of any server, and there is no key to keep
// them under.
void TMainFrm::SaveSearchOptions()
{
    if (CurrentProfile.LoggedIn)
        ::SaveSearchOptions(SessionSearchOptionsScope(), *this);
}

void TMainFrm::SaveSearchOptionsToServer()
{
    if (!CurrentProfile.LoggedIn)
        return;
    context_->EndDownloadLoopForOtherCommand();
    TP->UI.Parent.StatusLabel = MainStatusLbl();
    TP->UI.Parent.PB = MainStatusPB();
    ::SaveSearchOptionsToServer(*TP, SessionSearchOptionsScope(), *this);
}

void TMainFrm::SetSkipNextDTEnter(bool Skip)
{
    SkipNextDTEnter = Skip;
}

// --- What the reply handler changes --------------------------------------------------------------

QWidget* TMainFrm::ReplyOwner()
{
    return this;
}

bool TMainFrm::LeftPanelVisible() const
{
    return !PC->isHidden();
}

void TMainFrm::ShowMainStatusPanel(bool Visible)
{
    MainStatusPanel->setVisible(Visible);
}

void TMainFrm::HideSessionCommands()
{
    MenuFileRefreshLogin->setVisible(false);
    MenuFileModifyPassword->setVisible(false);
}

void TMainFrm::ModifyPassword()
{
    passwordChange_->MenuFileModifyPasswordClick();
}

// Nothing downloads to a drive in a loop yet.
void TMainFrm::ShowDynaSubfolderPathPanel(bool Visible)
{
    DynaSubfolderPathPanel->setVisible(Visible);
}
void TMainFrm::ForgetPendingWork()
{
    pendingInsert_->Forget();
    ForgetLayoutReloadAndSourceDocs();
}
void TMainFrm::ForgetLayoutReloadAndSourceDocs()
{
    search_->Query.State.SourceDocsQuery = false;
    features_->Layouts().LayoutReloadPending = false;
}
void TMainFrm::ForgetDroppedFile()
{
    checkInContext_->ReleaseDropFile();
}
bool TMainFrm::DownloadsToDrive() const
{
    const TDownloadLoop& loop = features_->Retrieval().Loop;
    return loop.Running() && loop.DownloadMode == u"Drive";
}

// --- What the system administration commands report on --------------------------------------------

QWidget* TMainFrm::SysAdminOwner()
{
    return this;
}

QLabel* TMainFrm::MainStatusLbl()
{
    return mainStatusLbl_;
}

QProgressBar* TMainFrm::MainStatusPB()
{
    return mainStatusPB_;
}

// --- What the login reply applies ----------------------------------------------------------------

TKWRequestConnection TMainFrm::MainConnection() const
{
    return {TP->Server.Server, TP->Login.DB, TP->Login.UN};
}

QRect TMainFrm::ScreenRect() const
{
    return screen()->availableGeometry();
}

QRect TMainFrm::WindowRect() const
{
    return frameGeometry();
}

TKWSearchOptionsControls& TMainFrm::SearchOptionsControls()
{
    return *this;
}

void TMainFrm::EnableLogin()
{
    LoginDialog().LoginBtn->setEnabled(true);
}

void TMainFrm::ResetUploadServer(int DocPort)
{
    TP->Server.DocServer.clear();
    TP->Server.DocPort = DocPort;
}

void TMainFrm::ForgetResultsAndSearches()
{
    search_->Results.Clear();
    search_->Query.State = {};
    search_->History.ClearSearchHistory();
    search_->Behaviour.TypeIcons->Forget();
    Messages.Handoff = {};
}

void TMainFrm::ApplyPortal(const TKWPortalMenus& Portal)
{
    MenuFilePortalLogin->setText(Portal.LoginCaption);
    MenuFilePortalLogin->setVisible(Portal.LoginVisible);
    if (!Portal.SetPortalHeaders)
        return;
    TP->LocalKey = Portal.LocalKey;
    TP->Company = Portal.Company;
    TP->LocalDB = Portal.LocalDB;
}

// The login waits for this download, so its progress shows on the login dialog.
void TMainFrm::DownloadSavedSearches(const QString& ZipFile)
{
    TLoginFrm& login = LoginDialog();
    TP->Server.Method = TKWMethod::MethodGetSavedSearches;
    TP->Server.MethodText = QStringLiteral("GetSavedSearches");
    TP->Server.RequestHeaders.clear();
    TP->SaveAs.Filename = ZipFile;
    TP->SaveAs.ExecuteOnComplete = false;
    TP->SaveAs.DeleteOnCancel = true;
    TP->SaveAs.DeleteOnError = true;
    TP->UI.Display = false;
    TP->UI.Caption = Title() + QStringLiteral(" Saved Searches Download");
    TP->UI.Hourglass = false;
    TP->UI.Parent.StatusLabel = login.StatusLbl;
    TP->UI.Parent.StatusPanel = nullptr;
    TP->UI.Parent.PB = login.StatusPB;
    TP->UI.Parent.ActiveMsg = QStringLiteral("Downloading Saved Searches...");
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->GetFile();
}

void TMainFrm::SetServerPreferences(const TKWServerPreferences& Server)
{
    Preferences.DeleteLocalCopyOnUpload = Server.DeleteLocalCopyOnUpload;
    Preferences.SendToRecycleBin = Server.SendToRecycleBin;
    Preferences.DCVSbSF = Server.DCVSbSF;
    Preferences.DCVSbSF_EDTL = Server.DCVSbSF_EDTL;
    Preferences.LO_DF = Server.LO_DF;
    Preferences.LO_DF_IDTL = Server.LO_DF_IDTL;
}

void TMainFrm::SetCaption(const QString& Caption, const QString& TrayTip)
{
    setWindowTitle(Caption);
    SysTrayIcon->setToolTip(TrayTip);
}

void TMainFrm::ApplyMenus(const TKWSessionMenus& Menus)
{
    MenuAdministrationCreateNewDatabase->setVisible(Menus.CreateNewDatabase);
    MenuAdministrationModifyStavlinSystemAdministratorLogin->setVisible(Menus.CreateNewDatabase);
    if (Menus.HideKeywordSearchPanel)
        keyWordSearchPanelAction_->setVisible(false);
    PC->setVisible(Menus.LeftPanel);
    MainPC->setVisible(Menus.LeftPanel);
    // The toolbar's mode decides whether it shows at all.
    PS->setVisible(Menus.LeftPanel && !TB->isHidden());
    PS->setEnabled(Menus.LeftPanel);
    MainMenuView->menuAction()->setVisible(Menus.LeftPanel);
    MainStatusPanel->setVisible(Menus.MainStatusPanel);
    MainMenuAdministration->menuAction()->setVisible(Menus.Administration);
    MainMenuPortal->menuAction()->setVisible(Menus.Portal);
    PC->setTabVisible(PC->indexOf(CheckInTS), Menus.CheckInTab);
    SearchPC->setTabVisible(SearchPC->indexOf(FiltersTS), Menus.FiltersTab);
    MenuFileRefreshLogin->setVisible(Menus.RefreshLogin);
    MenuFileModifyPassword->setVisible(Menus.ModifyPassword);
    MenuFileCommentSheets->setVisible(Menus.CommentSheets);
    CommentsAssignedToMeTBtn->setVisible(Menus.CommentSheets);
    search_->MDTEntries->ShowMDTEntries(Menus.MDTChart);
    menuOpeners_->ApplyMenus(Menus);
}

void TMainFrm::HideLoginDialog()
{
    LoginDialog().hide();
}

void TMainFrm::RestorePlacement(const TKWSessionPlacement& Placement)
{
    const auto checkOrdinal = [](std::initializer_list<QAction*> Items, int Ordinal) {
        if (Ordinal >= 1 && Ordinal <= int(Items.size()))
            Items.begin()[Ordinal - 1]->setChecked(true);
    };
    if (Placement.Stored) {
        MainMenuViewCollapseToToolbarEnabled->setChecked(Placement.CollapseToToolbar);
        checkOrdinal({MainMenuViewCollapseToToolbarDockTop, MainMenuViewCollapseToToolbarDockBottom,
                      MainMenuViewCollapseToToolbarDockManual},
                     Placement.Docking);
        checkOrdinal({MainMenuViewCollapseToToolbarAutoSize, MainMenuViewCollapseToToolbarCompactSize,
                      MainMenuViewCollapseToToolbarFullSize},
                     Placement.AutoSizing);
        ManualStripRect = Placement.ManualStrip;
        MainMenuViewBCScan->setChecked(Placement.BarcodeScan);
    }
    if (Placement.Bounds)
        SetFrameGeometry(this, *Placement.Bounds);
    if (Placement.State)
        setWindowState(*Placement.State);
    if (Placement.ToolbarMode)
        checkOrdinal({MainMenuViewToolbarNone, MainMenuViewToolbarLarge, MainMenuViewToolbarSmall},
                     *Placement.ToolbarMode + 1);
}

void TMainFrm::RememberNormalPlacement()
{
    NormalPlacement = frameGeometry();
    NormalWindowState = windowState();
}

void TMainFrm::ShowKeywordText()
{
    KeyWordSearchTxt->setVisible(Preferences.TBKWS);
}

void TMainFrm::ConnectRequestComponents()
{
    HostedPortal = ReadHostedPortal();
    CopySessionConnection(*TP, *SearchTP, TKWSessionComponent::Plain, objectName(), HostedPortal, DevMode);
    features_->Portal().ConnectComponents(*TP, objectName(), HostedPortal, DevMode);
    features_->Postrel().ConnectComponents(*TP, objectName(), HostedPortal, DevMode);
    // Ravelbooks by category: the window keeps its settings under its own name.
    if (RavelbookCatFrm)
        CopySessionConnection(*TP, *RavelbookCatFrm->TP, TKWSessionComponent::Plain, RavelbookCatFrm->objectName(),
                              HostedPortal, DevMode);
}

void TMainFrm::SetGlimhookQueries(const TKWGlimhookQueries& Queries)
{
    glimhook_->SetQueries(Queries);
}

void TMainFrm::ConnectGlimhookComponent()
{
    CopySessionConnection(*TP, *GSTP, TKWSessionComponent::Plain, objectName(), HostedPortal, DevMode);
}

void TMainFrm::SetRecordCaching(bool Enabled)
{
    CRCMode = Enabled;
}

void TMainFrm::RebuildLayoutMenus(const TKWLayoutMenus& Layouts)
{
    features_->Browser().BuildAddressLists(Layouts);
    features_->Layouts().RebuildLayoutMenus(Layouts);
}

bool TMainFrm::TakeHandoff()
{
    return Messages.TakeCampusVueHandoff() || Messages.TakeTCIDHandoff();
}

// Hidden only where the notification area can bring the window back.
void TMainFrm::CollapseOrAutoHide(bool HandoffFound)
{
    if (MainMenuViewCollapseToToolbarEnabled->isChecked()) {
        features_->WindowModes().MainMenuViewCollapseToToolbarEnabledClick(false);
        return;
    }
    if (HandoffFound || !Preferences.AutoHide)
        return;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        qCInfo(lcMainFrm) << "The window stays shown after the login: the desktop has no notification area to hide it to";
}

void TMainFrm::ShowBrowserAddress(const QString& URL)
{
    features_->Browser().ShowAddress(URL);
}

void TMainFrm::ShowByFieldPage(std::optional<bool> LeftPanel)
{
    SearchPC->setCurrentWidget(ByFieldTS);
    if (!LeftPanel)
        return;
    // Set, not toggled: the session's menus have just shown the panel whatever the check says.
    MainMenuViewLeftPanel->setChecked(*LeftPanel);
    PC->setVisible(*LeftPanel);
}

void TMainFrm::LayoutKeywordBox(const QString&, bool)
{
    if (KeyWordSearchTxt->isVisibleTo(this))
        KeyWordSearchTxt->setFocus();
}

void TMainFrm::ApplyToolbarMode(bool ForceCompact)
{
    if (ForceCompact)
        MainMenuViewToolbarSmall->setChecked(true);
    // Also rebuilds the saved-search buttons and finds the login's one.
    features_->WindowModes().MainMenuViewToolbarModeClick();
}

void TMainFrm::UseMainStatusOutputs()
{
    activeStatusLabel_ = mainStatusLbl_;
    activeStatusBar_ = mainStatusPB_;
    TP->UI.Parent.StatusLabel = activeStatusLabel_;
    TP->UI.Parent.StatusPanel = nullptr;
    TP->UI.Parent.PB = activeStatusBar_;
}

bool TMainFrm::TransferPending()
{
    TLoginFrm& login = LoginDialog();
    return std::exchange(login.TransferPending, false);
}

int TMainFrm::LoginSavedSearchIndex() const
{
    return features_ ? features_->SavedSearches().LoginSavedSearchIndex : -1;
}

void TMainFrm::StartAction(TKWStartAction Action, const QString& Argument)
{
    switch (Action) {
    case TKWStartAction::HandoffSearch:
        if (Messages.Host.RunHandoffSearch) {
            Messages.Host.RunHandoffSearch();
            return;
        }
        break;
    case TKWStartAction::OfficeCheckIn:
        Messages.WMOfficeCheckIn();
        return;
    case TKWStartAction::CheckInFile:
        if (Messages.Host.ShowShellCheckIn) {
            Messages.Host.ShowShellCheckIn({Argument, QFileInfo(Argument).completeBaseName(), false});
            return;
        }
        break;
    case TKWStartAction::None:
        return;
    case TKWStartAction::RunSavedSearch:
        if (features_) {
            TSavedSearches& saved = features_->SavedSearches();
            saved.ExecuteSavedSearchClick(TSavedSearchSender::Toolbar, saved.LoginSavedSearchIndex);
            return;
        }
        break;
    case TKWStartAction::TransferToDMS:
        if (features_) {
            features_->Portal().StartTransferToDMS();
            return;
        }
        break;
    }
    qCWarning(lcMainFrm) << "The start action" << int(Action) << "is not available in this build";
}

void TMainFrm::ApplyMDTName(const QString& Name)
{
    search_->ByField->SetMDTName(Name);
    menuOpeners_->ApplyMDTName(Name);
}

void TMainFrm::ResetByFieldTab()
{
    search_->ByField->ClearSearchBtn2Click();
}

void TMainFrm::SetSourceDocsLayout(int Tag)
{
    search_->SourceDocs.SessionSourceDocsField = Tag;
}

// The records window builds its Ravelbook menus from the rows each time it shows; the results
// popup's are made again here.
void TMainFrm::RebuildRavelbookMenus(const QString& Ravelbooks, const QList<TKWRavelbook>&)
{
    const QStringList rows = ReadCommaText(Ravelbooks);
    components_->MDTRecs->Ravelbooks = rows;
    if (features_)
        features_->Ravelbooks().RebuildRavelbookMenus(rows);
}

// A malformed file is told over the window; the login goes on with what it held.
void TMainFrm::LoadCommentsAlert() { LoadCommentsAlertAtLogin(CurrentProfile.SavedSearchDir, this); }

void TMainFrm::LoadAlerts()
{
    if (!AlertsFrm)
        return;
    ConnectAlertWindows(*AlertsFrm, NotificationFrm, *context_);
    features_->ConnectSavedSearchAlerts(*AlertsFrm);
    // A notification left unacknowledged comes back as its pop-up, which leads to the alerts
    // window; the window does not open over the main window by itself.
    if (AlertsFrm->LoadAlerts())
        AlertsFrm->RemindPending();
}

void TMainFrm::CreateBrowserControls()
{
    features_->Browser().CreateBrowserControls();
}

void TMainFrm::ShowWorkTraysButton(bool Visible)
{
    WorkTraysTBtn->setVisible(Visible);
}

void TMainFrm::ReloadTrays(const QString& DrawersDir, const QString& DrawerColumn5Caption, const QString& PDFTraysDir)
{
    CheckOutTrays.Dir = DrawersDir;
    if (!LoadDrawers(MyDocumentsDrawerDir()))
        qCWarning(lcMainFrm) << "The drawers of this session are not all there; see the lines above";
    if (WorkTraysFrm) {
        features_->ConnectDrawers(*WorkTraysFrm);
        WorkTraysFrm->SetMDTColumnCaption(DrawerColumn5Caption);
        WorkTraysFrm->BuildDrawerTabs();
    }
    PDFTrays.Dir = PDFTraysDir;
    if (!LoadTrays())
        qCWarning(lcMainFrm) << "The PDF trays of this session are not all there; see the lines above";
    if (PDFTraysFrm)
        PDFTraysFrm->ShowTray(1);
}

void TMainFrm::RebuildViewByMenu()
{
    features_->DynaSubfolders().RebuildViewByMenu();
}

// --- The search options' controls ----------------------------------------------------------------

void TMainFrm::ShowSearchOptions(const TKWSearchOptions& Options)
{
    searchOptions_ = Options;
    if (SearchOptionsFrm)
        SearchOptionsFrm->ShowOptions(Options);
    if (features_)
        features_->Portal().ShowRecentlyPublishedDays(Options);
    if (!Options.KeywordText)
        return;
    KeyWordSearchTxt->setText(*Options.KeywordText);
    KeyWordSearchTxt->end(false);
}

TKWSearchOptions TMainFrm::ReadSearchOptions() const
{
    TKWSearchOptions options = searchOptions_;
    if (SearchOptionsFrm)
        SearchOptionsFrm->ReadOptions(options);
    options.KeywordText = KeyWordSearchTxt->text();
    if (features_) {
        options.BrowserURL = features_->Browser().Address();
        features_->Portal().ReadRecentlyPublishedDays(options);
    }
    return options;
}

// --- What the preferences form sets --------------------------------------------------------------

TKWClientPreferences TMainFrm::ClientPreferences() const
{
    return Preferences;
}

void TMainFrm::SetClientPreferences(const TKWClientPreferences& Chosen)
{
    Preferences = Chosen;
}

TSVTP& TMainFrm::MainTP()
{
    return *TP;
}

void TMainFrm::LayoutKeywordBox()
{
    ShowKeywordText();
    features_->WindowModes().KeywordBoxShownOrHidden();
}

QStringList TMainFrm::DrawerNames() const
{
    QStringList names;
    for (const TKWTray& drawer : CheckOutTrays.Items) {
        if (!drawer.Deleted)
            names.append(drawer.Name);
    }
    return names;
}

void TMainFrm::ClearViewByMenu()
{
    features_->DynaSubfolders().ClearViewByMenu();
}

void TMainFrm::ShowGlimsaveInstances()
{
    glimsave_->ShowInstances();
}

void TMainFrm::InitializeGlimsave()
{
    glimsave_->Initialize();
}
