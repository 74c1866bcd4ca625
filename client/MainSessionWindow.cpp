/*
 * Carries a session onto the main window: caption, menus, placement, server preferences, trays and
 * the request components that copy the main component's connection. The TMainFrm methods are
 * separate steps for the login reply's code to call, and work that belongs to a feature is passed
 * on to objects such as features_, search_ and glimhook_. Where a method does not test such a
 * pointer, the object must have been made before the call. Some steps build on others through
 * shared members, for example HostedPortal and CheckOutTrays.Dir. Two nested classes at the end
 * give the search options and the preferences form access to the same window state.
 */
#include "MainFrm.h"

#include "BrowserTab.h"
#include "CommaText.h"
#include "GlimhookLookup.h"
#include "LoginFrm.h"
#include "DynaSubfolders.h"
#include "KWTrays.h"
#include "MainComponents.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "WindowModes.h"
#include "ResultsTypeIcons.h"
#include "ResultLayouts.h"
#include "PageScroller.h"
#include "PDFTrays.h"
#include "PDFTraysFrm.h"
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
#include "SVMDTRecs.h"
#include "ProgrammingFault.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "Glimsave.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>

// The window as the login reply applies a session to it (TKWSessionWindow), and the small objects
// that are its search options' controls and what the preferences form sets.

namespace {

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// The folder of the drawer "My Documents": the session's drawers folder when the system names one,
// else one per server and database in the user's documents folder.
QString MyDocumentsDrawerDir()
{
    // A root path that is set but is not an existing folder counts as none. CheckOutTrays.Dir must
    // already hold this session's folder when it is returned here; ReloadTrays assigns it first.
    if (!CurrentProfile.DrawerRootPath.isEmpty() && QFileInfo(CurrentProfile.DrawerRootPath).isDir())
        return CheckOutTrays.Dir;
    const QString documents = GetSpecialFolderPath(TKWSpecialFolder::Documents);
    // With the documents folder /home/u/Documents, title T, host h and database d, this gives
    // /home/u/Documents/T/Check-Out Drawer/h/d/. The home folder steps in when the documents path
    // is empty.
    return QDir(documents.isEmpty() ? QDir::homePath() : documents).absolutePath() + u'/' + Title()
           + QStringLiteral("/Check-Out Drawer/") + CurrentProfile.Host + u'/' + CurrentProfile.DB + u'/';
}

}  // namespace

// --- What the login reply applies ----------------------------------------------------------------

TKWRequestConnection TMainFrm::MainConnection() const
{
    return {TP->Server.Server, TP->Login.DB, TP->Login.UN};
}

QRect TMainFrm::ScreenRect() const
{
    // Measures the screen the window is on now, less the space the desktop reserves for things
    // such as a taskbar.
    return screen()->availableGeometry();
}

QRect TMainFrm::WindowRect() const
{
    return FrameGeometry(*this);
}

TKWSearchOptionsControls& TMainFrm::SearchOptionsControls()
{
    return *searchOptionsControls_;
}

void TMainFrm::CompleteStartForms()
{
    if (MakeOtherForms)
        MakeOtherForms();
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
    // Results, query state, search history, type icons and a waiting handoff live in different
    // objects but belong to one session. They are cleared together so that nothing from the
    // earlier login shows up in the next one.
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
    // Without this flag only the menu item changes, and the component keeps the three portal
    // values it already had.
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
    // The main reply handler reads this method to choose the branch for the reply, and on a
    // failure to see that the saved-search pending flag has to be cleared. It must therefore be
    // set before GetFile.
    TP->Server.Method = TKWMethod::MethodGetSavedSearches;
    TP->Server.MethodText = QStringLiteral("GetSavedSearches");
    // The component is shared, so headers left by an earlier request would otherwise go out with
    // this one.
    TP->Server.RequestHeaders.clear();
    TP->SaveAs.Filename = ZipFile;
    TP->SaveAs.ExecuteOnComplete = false;
    TP->SaveAs.DeleteOnCancel = true;
    TP->SaveAs.DeleteOnError = true;
    TP->UI.Display = false;
    TP->UI.Caption = Title() + QStringLiteral(" Saved Searches Download");
    TP->UI.Hourglass = false;
    // The progress outputs stay on the login dialog until UseMainStatusOutputs points them back at
    // the main window.
    TP->UI.Parent.StatusLabel = login.StatusLbl;
    TP->UI.Parent.StatusPanel = nullptr;
    TP->UI.Parent.PB = login.StatusPB;
    TP->UI.Parent.ActiveMsg = QStringLiteral("Downloading Saved Searches...");
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->GetFile();
}

void TMainFrm::SetServerPreferences(const TKWServerPreferences& Server)
{
    // Copied field by field because Preferences also holds settings that do not come from this
    // structure, such as AutoHide and TBKWS; they have to survive the login.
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
    // Works in one direction: true hides the action, false leaves its visibility as it was.
    if (Menus.HideKeywordSearchPanel)
        keyWordSearchPanelAction_->setVisible(false);
    // The controls from here to the View menu follow the one LeftPanel flag. For the toolbar,
    // isHidden() looks at its own setting, so the result is also right while the main window
    // itself is not on screen yet.
    PC->setVisible(Menus.LeftPanel);
    MainPC->setVisible(Menus.LeftPanel);
    // The toolbar's mode decides whether it shows at all.
    PS->setVisible(Menus.LeftPanel && !TB->isHidden());
    PS->setEnabled(Menus.LeftPanel);
    MainMenuView->menuAction()->setVisible(Menus.LeftPanel);
    MainStatusPanel->setVisible(Menus.MainStatusPanel);
    MainMenuAdministration->menuAction()->setVisible(Menus.Administration);
    MainMenuPortal->menuAction()->setVisible(Menus.Portal);
    // Hiding a tab keeps its page in the tab widget, so indexOf still finds it when a later
    // session shows it again.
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
    // Ordinals count from 1: Docking 2 reads Items.begin()[1] and checks the dock-bottom item. A
    // value outside the list, such as 0 or 4 for three items, checks nothing and leaves the
    // present choice.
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
    // The bounds go before the window state, so that a maximised window has them to return to.
    if (Placement.Bounds)
        SetFrameGeometry(this, *Placement.Bounds);
    if (Placement.State)
        setWindowState(*Placement.State);
    // The toolbar mode counts from 0, unlike the ordinals above, hence the added 1: mode 0 checks
    // None, 1 Large and 2 Small.
    if (Placement.ToolbarMode)
        checkOrdinal({MainMenuViewToolbarNone, MainMenuViewToolbarLarge, MainMenuViewToolbarSmall},
                     *Placement.ToolbarMode + 1);
}

void TMainFrm::RememberNormalPlacement()
{
    NormalPlacement = FrameGeometry(*this);
    NormalWindowState = windowState();
}

void TMainFrm::ShowKeywordText()
{
    KeyWordSearchTxt->setVisible(Preferences.TBKWS);
}

void TMainFrm::ConnectRequestComponents()
{
    // Read before the copies below because they all pass it on. ConnectGlimhookComponent uses the
    // stored value later without reading it again, so it has to run after this method.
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
    // The second handoff is looked for only if the first call found none, so one call takes at
    // most one.
    return Messages.TakeCampusVueHandoff() || Messages.TakeTCIDHandoff();
}

// Hidden only where the notification area can bring the window back.
void TMainFrm::CollapseOrAutoHide(bool HandoffFound)
{
    // Collapsing to the toolbar takes precedence over auto-hide and ends the method. Otherwise a
    // handoff that was found keeps the window shown even with AutoHide on.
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
    // The page is selected in any case. An empty LeftPanel leaves the panel and its menu check
    // alone, which is different from passing false.
    SearchPC->setCurrentWidget(ByFieldTS);
    if (!LeftPanel)
        return;
    // Set, not toggled: the session's menus have just shown the panel whatever the check says.
    MainMenuViewLeftPanel->setChecked(*LeftPanel);
    PC->setVisible(*LeftPanel);
}

void TMainFrm::LayoutKeywordBox(const QString&, bool)
{
    // isVisibleTo asks whether the box would show once this window does, so the focus is also
    // placed when the window is still hidden.
    if (KeyWordSearchTxt->isVisibleTo(this))
        KeyWordSearchTxt->setFocus();
}

void TMainFrm::ApplyToolbarMode(bool ForceCompact)
{
    // setChecked does not emit the action's triggered signal, so the mode is applied by the direct
    // call below. That call also runs without ForceCompact, for whichever mode is already checked.
    if (ForceCompact)
        MainMenuViewToolbarSmall->setChecked(true);
    // Also rebuilds the saved-search buttons and finds the login's one.
    features_->WindowModes().MainMenuViewToolbarModeClick();
}

void TMainFrm::UseMainStatusOutputs()
{
    // The counterpart of DownloadSavedSearches, which sends progress to the login dialog. Calling
    // this before that download has ended would move its progress away from the dialog the user is
    // watching.
    activeStatusLabel_ = mainStatusLbl_;
    activeStatusBar_ = mainStatusPB_;
    TP->UI.Parent.StatusLabel = activeStatusLabel_;
    TP->UI.Parent.StatusPanel = nullptr;
    TP->UI.Parent.PB = activeStatusBar_;
}

bool TMainFrm::TransferPending()
{
    TLoginFrm& login = LoginDialog();
    // Reads and clears in one step: the first call after the flag was set returns true and the
    // next returns false, so one request for a transfer is not acted on twice.
    return std::exchange(login.TransferPending, false);
}

int TMainFrm::LoginSavedSearchIndex() const
{
    // Gives -1 as long as features_ has not been made.
    return features_ ? features_->SavedSearches().LoginSavedSearchIndex : -1;
}

void TMainFrm::StartAction(TKWStartAction Action, const QString& Argument)
{
    // A case that returns has dealt with its action; one that breaks lacked the object or callback
    // it needs and falls to the fault report at the end. There is no default case, so a compiler
    // can warn when a new action is added without one.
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
            // completeBaseName cuts at the last dot only: for /in/Plan.v2.pdf the suggested name
            // is "Plan.v2".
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
    ReportProgrammingFault(lcMainFrm,
                           QStringLiteral("The start action %1 came before what carries it out was made").arg(int(Action)));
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
    // Split once, so that the records window and the results popup work from the same rows. The
    // records window gets them even if features_ does not exist yet.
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
    // Both connections come before LoadAlerts, so that an alert brought back by the load finds
    // them in place when RemindPending shows it.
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
    // Must come before MyDocumentsDrawerDir, which returns this member when the session's root
    // folder exists; in the other order the drawers would load from the previous session's folder.
    CheckOutTrays.Dir = DrawersDir;
    // An incomplete load is logged and does not stop the login; the tabs below are built from what
    // CheckOutTrays holds then.
    if (!LoadDrawers(MyDocumentsDrawerDir()))
        qCWarning(lcMainFrm) << "The drawers of this session are not all there; see the lines above";
    if (WorkTraysFrm) {
        // The tabs are built last, when the drawers are loaded and connected and the column
        // caption is set.
        features_->ConnectDrawers(*WorkTraysFrm);
        WorkTraysFrm->SetMDTColumnCaption(DrawerColumn5Caption);
        WorkTraysFrm->BuildDrawerTabs();
    }
    PDFTrays.Dir = PDFTraysDir;
    if (!LoadTrays())
        qCWarning(lcMainFrm) << "The PDF trays of this session are not all there; see the lines above";
    // Leaves whichever tray the window showed before, as that choice was made among the earlier
    // session's trays.
    if (PDFTraysFrm)
        PDFTraysFrm->ShowTray(1);
}

void TMainFrm::RebuildViewByMenu()
{
    features_->DynaSubfolders().RebuildViewByMenu();
}

// --- The search options' controls and what the preferences form sets -----------------------------

class TMainFrm::TSearchOptionsControlsOfMain : public TKWSearchOptionsControls {
public:
    explicit TSearchOptionsControlsOfMain(TMainFrm& Main) : main_(Main) {}

    void ShowSearchOptions(const TKWSearchOptions& Options) override
    {
        // The window keeps a full copy because the options form may not exist. ReadSearchOptions
        // starts from this copy and lets the controls that do exist overwrite their own fields, so
        // an option without a control comes back unchanged.
        main_.searchOptions_ = Options;
        if (SearchOptionsFrm)
            SearchOptionsFrm->ShowOptions(Options);
        if (main_.features_)
            main_.features_->Portal().ShowRecentlyPublishedDays(Options);
        // No keyword text leaves the box as it is, while an empty text that is present clears it.
        if (!Options.KeywordText)
            return;
        main_.KeyWordSearchTxt->setText(*Options.KeywordText);
        // Puts the cursor behind the text without selecting it, so that typing adds to the
        // keywords instead of replacing them.
        main_.KeyWordSearchTxt->end(false);
    }

    TKWSearchOptions ReadSearchOptions() const override
    {
        TKWSearchOptions options = main_.searchOptions_;
        if (SearchOptionsFrm)
            SearchOptionsFrm->ReadOptions(options);
        options.KeywordText = main_.KeyWordSearchTxt->text();
        if (main_.features_) {
            options.BrowserURL = main_.features_->Browser().Address();
            main_.features_->Portal().ReadRecentlyPublishedDays(options);
        }
        return options;
    }

private:
    TMainFrm& main_;
};

class TMainFrm::TPreferencesHostOfMain : public TPreferencesHost {
public:
    explicit TPreferencesHostOfMain(TMainFrm& Main) : main_(Main) {}

    TKWClientPreferences ClientPreferences() const override { return main_.Preferences; }
    // Replaces the whole set, including the fields SetServerPreferences wrote. A caller should
    // change the copy from ClientPreferences and hand that back, or the server's values are lost.
    void SetClientPreferences(const TKWClientPreferences& Chosen) override { main_.Preferences = Chosen; }
    TSVTP& MainTP() override { return *main_.TP; }
    void EndDownloadLoop() override { main_.context_->EndDownloadLoopForOtherCommand(); }

    QStringList DrawerNames() const override
    {
        // Deleted drawers stay in CheckOutTrays.Items with a flag and are left out here. A
        // position in this list is therefore no index into Items: with A, a deleted B, and C, the
        // name C is at 1 here but at 2 there.
        QStringList names;
        for (const TKWTray& drawer : CheckOutTrays.Items) {
            if (!drawer.Deleted)
                names.append(drawer.Name);
        }
        return names;
    }

    void LayoutKeywordBox() override
    {
        // The box takes its visibility from the preference first, because the window modes are
        // told next that it was shown or hidden.
        main_.ShowKeywordText();
        main_.features_->WindowModes().KeywordBoxShownOrHidden();
    }

    void ClearViewByMenu() override { main_.features_->DynaSubfolders().ClearViewByMenu(); }
    void ShowGlimsaveInstances() override { main_.glimsave_->ShowInstances(); }

private:
    TMainFrm& main_;
};

void TMainFrm::MakeOptionsAndPreferencesContexts()
{
    // Both objects keep a reference to this window, which owns them. SearchOptionsControls
    // dereferences the first without a test, so this must run before it is called.
    searchOptionsControls_ = std::make_unique<TSearchOptionsControlsOfMain>(*this);
    preferencesHost_ = std::make_unique<TPreferencesHostOfMain>(*this);
}

void TMainFrm::InitializeGlimsave()
{
    glimsave_->Initialize();
}
