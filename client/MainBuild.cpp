/*
 * Builds the main window's menus, toolbar, pages, status panel and tray icon, then joins the
 * search and command features to them. The build methods share the window's fields and so depend
 * on order: the items a login shows need the menus and the toolbar, the panels need the scroller
 * made with the toolbar, and the feature wiring needs them all. Controls are made first with
 * little behaviour; most handlers are connected once the search and feature objects exist. Those
 * objects don't hold the window itself but a context that reads its fields on each call, so it
 * gives the current value, which can still be null early on. Progress text goes to one active
 * label and bar, chosen anew whenever a feature asks for them.
 */
#include "MainFrm.h"

#include "BrowserTab.h"
#include "LoginFrm.h"
#include "CheckOutCommands.h"
#include "CommentSheetCommands.h"
#include "CommandRoutes.h"
#include "DynaSubfolders.h"
#include "DocumentRetrieval.h"
#include "MainComponents.h"
#include "MainFeatures.h"
#include "MainCheckInContext.h"
#include "MainSearch.h"
#include "WindowModes.h"
#include "ResultLayouts.h"
#include "PageScroller.h"
#include "RavelbookCommands.h"
#include "PortalPublishing.h"
#include "SavedSearches.h"
#include "SearchOptionsFrm.h"
#include "SVLUS.h"
#include "SVStatusPanel.h"
#include "SVTKWPlacement.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The making of the window's controls: its menus and their items, the toolbar, the left panel's
// pages with the search tabs, the results and browser pages, the status panel and the tray icon,
// and the context the search and results features reach the window through.

namespace {

// Characters of the window title that the tray icon's tooltip keeps: a title of 80 characters
// loses its last 17.
constexpr int kTrayTipLength = 63;

// The edition's name as the user sees it. BuildSearchFeatures compares it to decide whether the
// Filters tab shows, so a change of the display name changes the tabs as well.
QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// The drill-down path keeps its levels behind backslashes, as saved searches store it; the user
// reads the levels one after the other.
QString DrillDownPathShown(const QString& Path)
{
    // Empty parts are dropped, so a leading, trailing or doubled backslash leaves no bare
    // separator: "\A\\B\" reads "A › B", and an empty path gives an empty text.
    return Path.split(u'\\', Qt::SkipEmptyParts).join(QStringLiteral(" \u203A "));
}

// The new item belongs to Menu and goes to its end. Name becomes the object name, by which
// findChild can reach it; the caption alone is what the user reads.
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
    // A QActionGroup is exclusive by default, so checking one item unchecks the one before it. The
    // items must already be checkable, which is why the callers pass true to AddItem.
    auto* group = new QActionGroup(Owner);
    for (QAction* item : Items)
        group->addAction(item);
    // setChecked emits toggled but not triggered, so handlers of the triggered signal don't run
    // for this first choice; whoever needs its effect has to apply it.
    Checked->setChecked(true);
}

// Parent owns the new menu, since QMenu::addMenu doesn't take ownership of a menu it is given. To
// hide or show such a submenu, go through its menuAction().
QMenu* AddMenu(QWidget* Parent, QMenu* Into, const QString& Name, const QString& Caption)
{
    auto* menu = new QMenu(Caption, Parent);
    menu->setObjectName(Name);
    Into->addMenu(menu);
    return menu;
}

// Adds the page behind those already there and returns the page, not its index. Callers find the
// index with indexOf when they need it, so that inserting a tab doesn't break them.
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
    // The page must not have a layout yet, and its controls must exist before this call: the loop
    // lays out just the direct children it finds now, in the order they were made. The label and
    // bar come after the loop and so aren't laid out twice.
    auto* layout = new QVBoxLayout(Page);
    for (QWidget* control : Page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layout->addWidget(control);
    // The stretch takes the spare height, which keeps the status row at the bottom of the page.
    layout->addStretch();
    auto* label = new QLabel(QStringLiteral("Idle..."), Page);
    // UpdateActiveStatusOutputs finds the label and the bar by these names, a fixed word followed
    // by digits. For page number 3 they are StatusLbl3 and StatusPB3; a name of another form would
    // not be found.
    label->setObjectName(QStringLiteral("StatusLbl%1").arg(Number));
    auto* bar = new QProgressBar(Page);
    bar->setObjectName(QStringLiteral("StatusPB%1").arg(Number));
    layout->addLayout(MakeStatusRow(label, bar));
}

}  // namespace

// Makes the items and keeps them in fields, connecting just the exits and the two configuration
// commands. BuildSearchFeatures connects those that need a feature object. Items and menus that
// depend on the session start hidden.
void TMainFrm::BuildMenus()
{
    MainMenuFile = new QMenu(QStringLiteral("&File"), this);
    MainMenuFile->setObjectName(QStringLiteral("MainMenuFile"));
    menuBar()->addMenu(MainMenuFile);
    MenuFileLogin = AddItem(MainMenuFile, QStringLiteral("MenuFileLogin"), QStringLiteral("&Login..."));
    MenuFileRefreshLogin =
        AddItem(MainMenuFile, QStringLiteral("MenuFileRefreshLogin"), QStringLiteral("&Refresh Login"));
    // The login takes an offered Refresh Login as the sign that a session exists, so the item has
    // to start hidden.
    MenuFileRefreshLogin->setVisible(false);
    MenuFilePortalLogin =
        AddItem(MainMenuFile, QStringLiteral("MenuFilePortalLogin"), QStringLiteral("Login to &Portal..."));
    // BuildSearchFeatures hands this item to the portal feature together with the portal's toolbar
    // buttons.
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
    // Exit has to be made here, before BuildOpenerItems runs: that method uses it as the mark in
    // front of which it inserts the session's File items.
    MenuFileExit = AddItem(MainMenuFile, QStringLiteral("MenuFileExit"), QStringLiteral("E&xit"));
    connect(MenuFileExit, &QAction::triggered, this, &TMainFrm::MenuFileExitClick);

    MainMenuView = new QMenu(QStringLiteral("&View"), this);
    MainMenuView->setObjectName(QStringLiteral("MainMenuView"));
    menuBar()->addMenu(MainMenuView);
    // A menu in the menu bar is hidden through its action; setVisible on the QMenu itself would
    // concern the popup, not its title in the bar.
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
    // The checked item is the stored state of the toolbar's mode: the context reads these items to
    // tell whether the toolbar is compact or hidden. BuildSearchFeatures applies the mode at its
    // end, as checking the item here changes nothing on screen.
    CheckOneAtATime(this, {MainMenuViewToolbarSmall, MainMenuViewToolbarLarge, MainMenuViewToolbarNone},
                    MainMenuViewToolbarLarge);

    MainMenuViewCollapseToToolbar = AddMenu(this, MainMenuView, QStringLiteral("MainMenuViewCollapseToToolbar"),
                                            QStringLiteral("Collapse to Toolbar"));
    // Stands outside both groups below, so it switches on and off by itself and leaves the chosen
    // dock position and size alone.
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
    // The dock position and the size form two separate groups. In one common group, choosing "Full
    // Size" would uncheck "Dock to Bottom".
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
    // A hidden item still keeps its check mark, and the context's BCScanChecked reads the mark
    // without asking whether the item shows.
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
    // A lambda is used because triggered passes the item's checked state. Connected directly, that
    // bool would land in the method's parameter and both items would pass false, since neither is
    // checkable.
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
    // Its parent is the tray popup, so the submenu is deleted together with it.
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
    // Other code shows and hides these items through OpenerItems, so each new item has to be
    // stored in it. The method needs the menus of BuildMenus and the toolbar of BuildToolbar; it
    // leaves the search form button that BuildPanels stores in the same record alone.
    TMenuOpenerItems& o = OpenerItems;
    // Shorthand for plain Latin-1 literals: names and captions pass through fromLatin1, so a
    // caption with other characters would come out garbled.
    const auto item = [](QMenu* Menu, const char* Name, const char* Caption) {
        return AddItem(Menu, QString::fromLatin1(Name), QString::fromLatin1(Caption));
    };
    QAction* beforeExit = MenuFileExit;
    const auto fileItem = [&](const char* Name, const char* Caption) {
        QAction* added = new QAction(QString::fromLatin1(Caption), MainMenuFile);
        added->setObjectName(QString::fromLatin1(Name));
        // Each item lands directly before Exit and thus after the one inserted before it, so the
        // order of the calls is the order in the menu: Chart, Add, Alerts.
        MainMenuFile->insertAction(beforeExit, added);
        return added;
    };
    o.MenuFileMDTChart = fileItem("MenuFileMDTChart", " Chart");
    o.MenuFileAddMDT = fileItem("MenuFileAddMDT", "Add ");
    o.MainMenuFileAlerts = fileItem("MainMenuFileAlerts", "&Alerts");
    // BuildMenus already put a separator before Exit, and the new items now stand between it and
    // Exit. This second one closes their group, giving separator, Chart, Add, Alerts, separator,
    // Exit.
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

    // Appends to the end of the toolbar, so these buttons come after whatever the toolbar holds
    // when this method runs.
    const auto button = [this](const char* Name, const char* Caption) {
        QAction* added = TB->addAction(QString::fromLatin1(Caption));
        added->setObjectName(QString::fromLatin1(Name));
        return added;
    };
    TB->addSeparator();
    o.MDTRecsTBtn = button("MDTRecsTBtn", "Chart");
    o.CreateMDTRecTBtn = button("CreateMDTRecTBtn", "Add");
    o.AlertsTBtn = button("AlertsTBtn", "Alerts");

    // Hiding the Documents and Security menus hides what they contain. MasterDocumentType2,
    // MainMenuUserDefinedLookupSets and CVQueue sit in Documents but are hidden on their own as
    // well, so that showing the menu doesn't reveal them. The entries of the Portal menu need
    // nothing here, since BuildMenus hides that whole menu.
    for (QAction* session : {o.DocumentTypes1->menuAction(), o.Security1->menuAction(), o.PeopleChart1,
                             o.MasterDocumentType2, o.MainMenuUserDefinedLookupSets, o.CVQueue,
                             o.MenuAdministrationKelmarsh, o.MenuFileMDTChart, o.MenuFileAddMDT, o.MDTRecsTBtn,
                             o.CreateMDTRecTBtn})
        session->setVisible(false);
}

// The buttons are actions of the toolbar, not widgets. Code that needs the real button asks the
// toolbar's widgetForAction, as BuildSearchFeatures does for the search button's menu.
void TMainFrm::BuildToolbar()
{
    TB = new QToolBar(QStringLiteral("Toolbar"), this);
    TB->setObjectName(QStringLiteral("TB"));
    TB->setMovable(false);
    // The scroller takes the toolbar's place in the window: it receives the toolbar at the end of
    // this method, and BuildPanels puts the scroller, not the toolbar, into the central layout.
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
    // Nothing has been searched yet, so there is nowhere to go. The search history enables both
    // buttons later through its EnableButtons callback.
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
    // Has to stay a direct child of the panel: the context and the search pages get the keyword
    // panel by asking this box for its parentWidget(). A widget put between the two would be taken
    // for the panel.
    KeyWordSearchTxt = new QLineEdit(keywordPanel);
    KeyWordSearchTxt->setObjectName(QStringLiteral("KeyWordSearchTxt"));
    KeyWordSearchTxt->setFixedSize(240, 20);
    // The box's row and the lookup under it touch: the compact panel shows just the box's row.
    auto* keywordLayout = new QVBoxLayout(keywordPanel);
    keywordLayout->setContentsMargins(0, 0, 0, 0);
    keywordLayout->setSpacing(0);
    keywordLayout->addWidget(KeyWordSearchTxt);
    // A toolbar shows and hides an embedded widget through the action that addWidget returns, not
    // through the widget's own setVisible. That is why the action is kept.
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

// Fills the window's centre: the scroller with the toolbar on top, and below it a splitter with
// the search and check-in pages on the left and the results and browser pages on the right.
// BuildToolbar must have run, since PS goes into the layout here.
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
    // This page, the By Field page and the Filters page stay empty here. BuildSearchFeatures
    // passes them to TMainSearch.
    ByDocumentTypeTS = AddPage(SearchPC, QStringLiteral("ByDocumentTypeTS"), QStringLiteral("By DT"));
    ByFieldTS = AddPage(SearchPC, QStringLiteral("ByFieldTS"), QStringLiteral("By Field"));
    SavedSearchTS = AddPage(SearchPC, QStringLiteral("SavedSearchTS"), QStringLiteral("Saved Resource"));
    SavedSearchBtn = new QPushButton(QStringLiteral("Create Saved Search"), SavedSearchTS);
    SavedSearchBtn->setObjectName(QStringLiteral("SavedSearchBtn"));
    // Must follow the making of the button: AddTabStatus lays out the children it finds and also
    // gives the page its layout. My Search gets its layout by hand below, without a status label
    // of its own.
    AddTabStatus(SavedSearchTS, 3);
    MySearchTS = AddPage(SearchPC, QStringLiteral("MySearchTS"), QStringLiteral("My Search"));
    CustomizeSearchFormBtn = new QPushButton(QStringLiteral("&Customize Search Form"), MySearchTS);
    CustomizeSearchFormBtn->setObjectName(QStringLiteral("CustomizeSearchFormBtn"));
    auto* mySearchLayout = new QVBoxLayout(MySearchTS);
    mySearchLayout->addWidget(CustomizeSearchFormBtn);
    mySearchLayout->addStretch();
    // The same button is held twice, as the window's field and among the opener items, so that the
    // code which shows what a session may open reaches it with the others.
    OpenerItems.CustomizeSearchFormBtn = CustomizeSearchFormBtn;
    FiltersTS = AddPage(SearchPC, QStringLiteral("FiltersTS"), QStringLiteral("Filters"));
    CheckInTS = AddPage(PC, QStringLiteral("CheckInTS"), QStringLiteral("Check-In"));

    MainPC = new QTabWidget(splitter);
    MainPC->setObjectName(QStringLiteral("MainPC"));
    FTVTS = AddPage(MainPC, QStringLiteral("FTVTS"), QStringLiteral("Results"));
    FTV = new TreeGridView(FTVTS);
    FTV->setObjectName(QStringLiteral("FTV"));
    // The order fixes the logical column numbers used below and by whatever addresses columns by
    // number: 0 is the column without a caption, 1 Document Type, 2 ID, 3 Title, up to 16 for
    // Revision. Inserting a caption in the middle shifts the numbers after it.
    for (const char* caption : {"", "Document Type", "ID", "Title", "Filename", "Physical Location", "Record Created",
                                "Record Modified", "Document Created", "Document Modified", "Document Deleted", "Hold",
                                "Retention Schedule", "Destruction Due", "Destroyed", "Destroyed By", "Revision"})
        FTV->grid()->addColumn(QString::fromLatin1(caption));
    // The record ID stays hidden and the title comes before the document type until the user
    // arranges the columns.
    FTV->setColumnVisible(2, false);
    // moveSection works on places on screen, so the logical column 3 is turned into its place
    // first. Title moves from place 3 to place 1, which gives the blank column, Title, Document
    // Type, the hidden ID, Filename. The logical numbers don't change.
    FTV->header()->moveSection(FTV->header()->visualIndex(3), 1);
    FTV->setStoredColumnWidth(0, 24);
    // Still 3 although Title now stands in place 1: its logical number stayed the same through the
    // move.
    FTV->setStoredColumnWidth(3, 240);
    FTV->setUniformRowHeight(17);
    // Left empty here; the features reach it through the context's ResultsToolbar.
    FTVTB = new QToolBar(FTVTS);
    FTVTB->setObjectName(QStringLiteral("FTVTB"));
    FTVTB->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* resultsLayout = new QVBoxLayout(FTVTS);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(0);
    resultsLayout->addWidget(FTVTB);
    resultsLayout->addWidget(FTV);
    WBTS = AddPage(MainPC, QStringLiteral("WBTS"), QStringLiteral("Browser"));
    // A child of the tab widget itself and not of a page, because it belongs beside the tabs and
    // not in one page's content.
    DynaSubfolderPathPanel = new QWidget(MainPC);
    DynaSubfolderPathPanel->setObjectName(QStringLiteral("DynaSubfolderPathPanel"));
    DynaSubfolderPathPanel->setToolTip(QStringLiteral("View By Path"));
    DynaSubfoldersPathLbl = new QLabel(DynaSubfolderPathPanel);
    DynaSubfoldersPathLbl->setObjectName(QStringLiteral("DynaSubfoldersPathLbl"));
    (new QHBoxLayout(DynaSubfolderPathPanel))->addWidget(DynaSubfoldersPathLbl);
    DynaSubfolderPathPanel->layout()->setContentsMargins(0, 0, 0, 0);
    KeepBesideBrowserTab(DynaSubfolderPathPanel, MainPC, WBTS);
    DynaSubfolderPathPanel->hide();
    // Index 1 is MainPC, the second child of the splitter. With the left panel's factor at 0,
    // widening the window gives the extra width to the results.
    splitter->setStretchFactor(1, 1);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(PS);
    // The stretch of 1 gives the splitter the height that the scroller doesn't need. Adding it to
    // this layout also makes it a child of the central widget.
    centralLayout->addWidget(splitter, 1);
    setCentralWidget(central);
    BuildStatusPanel();
}

// The features reach the window through a context of their own, so each is tested without it.
class TMainFrm::TContextOfMain : public TMainContext {
public:
    // Holds just a reference and copies nothing, so the window must outlive the context. Features
    // may keep the context from the start, but a method that dereferences a field, such as TP(),
    // may be called only once the window has set that field.
    explicit TContextOfMain(TMainFrm& Main)
        : main_(Main)
    {
    }

    QWidget* Owner() override { return &main_; }
    TSVTP& TP() override { return *main_.TP; }
    TSVTP& SearchTP() override { return *main_.SearchTP; }
    TreeGridView& ResultsTree() override { return *main_.FTV; }
    // Brings the results to the front and moves the keyboard focus to the tree, with one
    // exception: when the caller asks to keep it and the keyword box has it now, the user can go
    // on typing. Asking to keep it while the focus is elsewhere still moves it.
    void ShowResultsPage(bool KeepKeywordFocus) override
    {
        main_.MainPC->setCurrentWidget(main_.FTVTS);
        if (!KeepKeywordFocus || QApplication::focusWidget() != main_.KeyWordSearchTxt)
            main_.FTV->setFocus();
    }
    // Chooses the outputs again before answering, because the user may have changed the tab or
    // closed the left panel since the last call. The choice also shows or hides the main status
    // panel, so this getter has an effect on the window.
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
        // Kept as a copy first, so that a branch registered before replies_ exists isn't lost. The
        // copy has to come before the move below, which leaves Branch without its content.
        main_.featureBranches_.append({Method, Branch});
        if (main_.replies_)
            main_.replies_->Register(Method, std::move(Branch));
    }
    // Read from the controls on every call, so a search uses what they say at that moment.
    TKWSearchOptions SearchOptions() const override { return main_.searchOptionsControls_->ReadSearchOptions(); }
    void ShowSearchOptionsForm() override
    {
        if (SearchOptionsFrm)
            SearchOptionsFrm->exec();
    }
    const TKWClientPreferences& Preferences() const override { return main_.Preferences; }
    TResultsColumns Columns() override { return {main_.UDFColConfig, main_.UDFFormats, main_.UDFNames}; }
    // The visibility of the tab is the switch itself: no separate flag is kept, and showing or
    // hiding the tab is enough to turn the filters on or off.
    bool FiltersEnabled() const override { return main_.SearchPC->isTabVisible(main_.SearchPC->indexOf(main_.FiltersTS)); }
    bool BCScanChecked() const override { return main_.MainMenuViewBCScan->isChecked(); }
    TSearchHandoff& Handoff() override { return main_.Messages.Handoff; }
    QList<QIcon>& ShellIconList() override { return main_.ShellIconIL; }
    TCommandRoutes& Commands() override { return commands_; }
    void SwitchPortalLogin(bool PortalMode, bool TransferPending) override
    {
        TLoginFrm& login = main_.LoginDialog();
        // Both flags are set on the dialog before the refresh starts, so that they are in place
        // when the login runs.
        login.PortalMode = PortalMode;
        login.TransferPending = TransferPending;
        main_.MenuFileRefreshLoginClick();
    }
    TBrowserPages BrowserPages() override
    {
        return {main_.MainPC, main_.FTVTS, main_.WBTS, main_.BackTBtn, main_.RefreshTBtn, main_.ForwardTBtn};
    }
    // Gathers the controls the window modes work on. The keyword button and lookup come from
    // search_, so this may be called only after BuildSearchFeatures has made it.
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
        // A function and not a pointer, because BuildTrayIcon makes the icon in a step of its own:
        // the field is read when the window modes ask, not when this record is filled.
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
        // Addresses of the window's own fields, here and below, so both sides work on the same
        // placement, window state and strip bounds. A copy would let them drift apart.
        controls.ExpandedBounds = &main_.NormalPlacement;
        controls.ExpandedWindowState = &main_.NormalWindowState;
        controls.ManualStripBounds = &main_.ManualStripRect;
        controls.StripSized = &main_.StripSized;
        return controls;
    }
    // Gives nullptr while the toolbar is set to "Hide", which tells the caller that there is no
    // toolbar to put saved searches on. Callers must test the result.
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
    // The three request components are kept on the same layout: setting one alone would let their
    // requests name different layouts. All three must exist by now, as none is tested for null.
    void SetLayoutID(int LayoutID) override
    {
        for (TSVTP* component : {main_.TP, main_.GSTP, main_.SearchTP})
            component->LayoutID = LayoutID;
    }
    TKWDynaSubfolderHistory& DynaSubfolderHistory() override { return main_.searchOptions_.DynaSubfolderHistory; }
    bool CRCMode() const override { return main_.CRCMode; }
    QRect MainWindowRect() const override { return FrameGeometry(main_); }
    bool CollapsedToToolbar() const override { return main_.MainMenuViewCollapseToToolbarEnabled->isChecked(); }
    void BeginDownloadLoop(std::function<void(int ID)> Failed) override
    {
        // Without replies_ there is nothing to start: the call returns quietly and Failed is
        // dropped without being called.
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
        // TMainFeatures receives this context in its constructor, while features_ is still null. A
        // call made that early has no loop to end.
        if (!main_.features_)
            return;
        // Ends the archive exports' loops too.
        main_.features_->Retrieval().Loop.EndForOtherCommand();
    }
    // These are pointers where others are references, because the window may not have made the
    // objects yet. The caller has to expect nullptr.
    TCheckInOpenings* CheckInOpenings() override { return main_.checkInOpenings_.get(); }
    TPendingInsert* PendingInsert() override { return main_.pendingInsert_.get(); }
    TCheckInContext* CheckInContext() override { return main_.checkInContext_.get(); }
    TMainComponents* Components() override { return main_.components_.get(); }
    bool LoopModeChecked() const override { return main_.MainMenuViewLoopMode->isChecked(); }
    // Goes through the toolbar button's action, so a refresh asked for by a feature takes the same
    // path as a click, including the case where the Browser tab shows.
    void Refresh() override { main_.RefreshTBtn->trigger(); }
    // The main panel's own label, whichever output is active; ActiveStatusLabel chooses between it
    // and the label of a search tab.
    QLabel* MainStatusLabel() override { return main_.mainStatusLbl_; }
    QProgressBar* MainStatusBar() override { return main_.mainStatusPB_; }

private:
    TMainFrm& main_;
    TCommandRoutes commands_;
};

// Makes the context, the search and the features in that order, as each takes the ones before it.
// The callbacks set in between mention features_ before it exists, which works because they read
// the field when they run and not when they are set. The controls must all have been built before.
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
    // The search pages make these two buttons themselves; the window's fields only point to them.
    OKBtn = search_->ByDT->Foot.Search;
    SearchBtn2 = search_->ByField->Foot.Search;
    // replyWindow_ is read when the callback runs, so it must be set before the first search that
    // calls it, not before this line.
    search_->Query.ForgetPendingWork = [this] { replyWindow_->ForgetPendingWork(); };
    // Runs the search as though Return had been pressed in the keyword box, so a handed-over
    // search and a typed one share the same path.
    Messages.Host.RunHandoffSearch = [this] { search_->Keyword->KeywordSearchTxtKeyDown(nullptr, Qt::Key_Return); };
    Messages.Host.ShowSourceDocuments = [this](const QString& MDTIDs, int) {
        search_->SourceDocs.ShowSourceDocuments(MDTIDs, -1, false);
    };
    TSearchHistory& history = search_->History;
    // The history decides when there is something to go back or forward to; the window just passes
    // its answer on to the two buttons.
    history.EnableButtons = [this](bool Back, bool Forward) {
        BackTBtn->setEnabled(Back);
        ForwardTBtn->setEnabled(Forward);
    };
    // While the Browser tab shows, the buttons act on its page.
    connect(BackTBtn, &QAction::triggered, this, [this] {
        // Asked anew at each click, so one pair of buttons serves both the page in the Browser tab
        // and the list of earlier results.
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
    // The search part is made before the features and can't hold the browser, so it gets these two
    // callbacks to learn whether the browser shows and to reload it. RefreshTBtnClick, connected
    // below, can thus deal with both.
    search_->SourceDocs.BrowserActive = [this] { return features_->Browser().IsShown(); };
    search_->SourceDocs.ReloadBrowser = [this] { features_->Browser().Refresh(); };
    search_->SourceDocs.EnableSavedSearchButton = [this] { SavedSearchBtn->setEnabled(true); };
    connect(RefreshTBtn, &QAction::triggered, this, [this] { search_->SourceDocs.RefreshTBtnClick(); });
    TMDTSearchEntries& entries = *search_->MDTEntries;
    GetRecsByMDTTBtn->setMenu(entries.GetRecsByMDTPUM);
    // In MenuButtonPopup mode the button is split: a click on its face triggers the action
    // connected below, and the arrow beside it opens the menu. The cast guards against the toolbar
    // having no tool button for the action.
    if (auto* button = qobject_cast<QToolButton*>(TB->widgetForAction(GetRecsByMDTTBtn)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(GetRecsByMDTTBtn, &QAction::triggered, &entries, &TMDTSearchEntries::GetRecsByMDTTBtnClick);
    entries.ShowByFieldPage = [this](bool ShowLeftPanel) {
        if (ShowLeftPanel) {
            // Triggering a checkable item flips it, so it is unchecked first: whatever its state
            // was, the trigger then ends with it checked and also runs the handlers that a plain
            // setChecked(true) would skip. Without this line, a panel that is already open would
            // have its item unchecked.
            MainMenuViewLeftPanel->setChecked(false);
            MainMenuViewLeftPanel->trigger();
        }
        // The tabs are nested, so both levels are set: first the Search page of the left panel,
        // then By Field within it.
        PC->setCurrentWidget(SearchTS);
        SearchPC->setCurrentWidget(ByFieldTS);
    };
    // Connected with the search entries as the receiver, so Qt drops the connection by itself when
    // that object is deleted.
    connect(MenuFileFindMissingDocuments, &QAction::triggered, &entries,
            &TMDTSearchEntries::MenuFileFindMissingDocumentsClick);
    connect(SourceDocsTBtn, &QAction::triggered, this, [this] { search_->SourceDocs.SourceDocsTBtnClick(); });
    // Tutorvale has no Filters tab; other editions' logins show it.
    SearchPC->setTabVisible(SearchPC->indexOf(FiltersTS), Title() != QLatin1String("Tutorvale"));
    // Changes the text alone. BuildPanels leaves the panel around the label hidden, and this
    // callback doesn't show it.
    search_->Query.ShowPathText = [this](const QString& Path) {
        DynaSubfoldersPathLbl->setText(DrillDownPathShown(Path));
    };
    // The menu item opens the options as the tabs' "Options" buttons do.
    connect(MenuFileSearchOptions, &QAction::triggered, this, [this] { context_->ShowSearchOptionsForm(); });
    features_ = std::make_unique<TMainFeatures>(*context_, *search_);
    // The lambdas capture the object behind this reference, so they stay valid after the method
    // returns, for as long as features_ keeps that object. Replacing features_ later would leave
    // these connections pointing at a deleted one; the same holds for the comment sheets below.
    TCheckOutCommands& checkOut = features_->CheckOut();
    connect(WorkTraysTBtn, &QAction::triggered, this, [&checkOut] { checkOut.WorkTraysTBtnClick(); });
    connect(PDFTraysTBtn, &QAction::triggered, this, [&checkOut] { checkOut.PDFTraysTBtnClick(); });
    connect(CheckOriginalDraftTBtn, &QAction::triggered, this,
            [this] { context_->Commands().Invoke(QStringLiteral("CheckOriginalDraftTBtn")); });
    // The e-mail buttons run the results popup's commands, and only where its gating offers them.
    connect(EMailAsAttachmentTBtn, &QAction::triggered, this,
            [this] { context_->Commands().RunCommand(QStringLiteral("PUMEmailUsingDMSFilenames")); });
    connect(EMailAsHyperlinkTBtn, &QAction::triggered, this,
            [this] { context_->Commands().RunCommand(QStringLiteral("PUMP2Postrel")); });
    TCommentSheetCommands& sheets = features_->CommentSheets();
    connect(MenuFileCommentSheets, &QAction::triggered, this,
            [&sheets] { sheets.MenuFileCommentSheetsClick(TCSsOpening::Menu); });
    connect(CommentsAssignedToMeTBtn, &QAction::triggered, this, [&sheets] { sheets.CommentsAssignedToMeTBtnClick(); });
    // BuildToolbar keeps no fields for these three buttons, so they are found by the object names
    // it gave them. The names must match letter for letter, since findChild returns nullptr for a
    // name it doesn't know.
    features_->Portal().AttachControls(MenuFilePortalLogin, TB,
                                       {TB->findChild<QAction*>(QStringLiteral("RecentlyPublishedDocumentsTBtn")),
                                        TB->findChild<QAction*>(QStringLiteral("RecentlyPublishedDocuments2TBtn")),
                                        TB->findChild<QAction*>(QStringLiteral("RecentlyPublishedDocuments3TBtn"))});
    // The position that comes with the call is not used: FormMouseMove takes no argument.
    StripFollowMouse = [this](const QPoint&) { features_->WindowModes().FormMouseMove(); };
    CollapseStripBack = [this] { features_->WindowModes().MainMenuViewCollapseToToolbarEnabledClick(false); };
    // The toolbar starts in the mode its menu has checked; the login applies the stored one.
    features_->WindowModes().MainMenuViewToolbarModeClick();
}

// Chooses where progress is reported. With the left panel closed it is the main status panel; with
// it open it is the label and bar on the current search tab, or the main ones where that tab has
// no label.
void TMainFrm::UpdateActiveStatusOutputs()
{
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
    // while the whole window isn't shown yet. The left panel therefore counts as open during
    // start-up.
    const bool leftPanel = !PC->isHidden();
    MainStatusPanel->setVisible(!leftPanel);
    if (!leftPanel) {
        activeStatusLabel_ = mainStatusLbl_;
        activeStatusBar_ = mainStatusPB_;
        return;
    }
    QWidget* page = SearchPC->currentWidget();
    // The anchors and the digits matter: "StatusLbl3" matches, while "MainStatusLbl" and a name
    // without a number don't. Both patterns are static, so they are made once and not at each
    // call.
    static const QRegularExpression label(QStringLiteral("^StatusLbl\\d+$"));
    static const QRegularExpression bar(QStringLiteral("^StatusPB\\d+$"));
    // value(0) gives the first match or nullptr for an empty list, where an index would be out of
    // range. Label and bar are looked up separately, so a page that has the one needs the other
    // too, as AddTabStatus provides.
    activeStatusLabel_ = page->findChildren<QLabel*>(label).value(0);
    activeStatusBar_ = page->findChildren<QProgressBar*>(bar).value(0);
    // Falls back to the main pair, so callers get a label even on a tab without one, such as My
    // Search as BuildPanels makes it.
    if (!activeStatusLabel_) {
        activeStatusLabel_ = mainStatusLbl_;
        activeStatusBar_ = mainStatusPB_;
    }
}

// Called at the end of BuildPanels.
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
    // The label takes the width that is left over, and the bar stays at its limit of 160 pixels,
    // so a long message has room without the bar growing.
    layout->addWidget(mainStatusLbl_, 1);
    layout->addWidget(mainStatusPB_);
    statusBar()->addWidget(MainStatusPanel, 1);
    // Sets the active outputs at once, so that they point to real controls before
    // UpdateActiveStatusOutputs has run for the first time.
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
    // Read once, so the window title has to be set before this method runs; a later change of the
    // title doesn't reach the tooltip from here.
    SysTrayIcon->setToolTip(windowTitle().left(kTrayTipLength));
    // The icon object is made in either case and just stays unshown on a desktop without a
    // notification area. Code that uses SysTrayIcon after this method therefore finds an object,
    // but can't take that as proof of a visible icon.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        SysTrayIcon->show();
    else
        qCInfo(lcMainFrm) << "The desktop shows no notification area; the client keeps no tray icon";
}
