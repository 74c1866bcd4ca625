#include "MainFrm.h"

#include "CommandLine.h"
#include "GlimhookLookup.h"
#include "LoginFrm.h"
#include "DocumentRetrieval.h"
#include "MainComponents.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "ModifyPwdFrm.h"
#include "ResultLayouts.h"
#include "PreferencesFrm.h"
#include "SVTKWFiles.h"
#include "SVTKWHints.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWShellIcons.h"
#include "SVTKWText.h"
#include "SysAdminLoginFrm.h"
#include "SVTP.h"
#include "SVUCI.h"
#include "CheckInOpenings.h"
#include "Glimsave.h"
#include "MainCheckInContext.h"
#include "PendingInsert.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSystemTrayIcon>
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

const QColor kNavy(0, 0, 128);
constexpr int kHintPointSize = 12;

QString Title()
{
    return QGuiApplication::applicationDisplayName();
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

}  // namespace

bool IsDemoProgram(const QString& ProgramFile)
{
    return QFileInfo(ProgramFile).fileName() == Title() + QStringLiteral(" Demo Client");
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
    MakeContexts();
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
    if (FlagToBoolDef(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, PreferencesKey(),
                                           QStringLiteral("AutoLaunch")), false))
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
    // A check-in that waits for the login is taken: it is held until then.
    Endpoint->Refusal = [this](const platform::WindowMessage& Message) {
        return IsCheckInMessage(Message) && AwaitingLogin() ? QString() : Messages.Refusal(Message);
    };
    if (!Endpoint->listen(ClientEndpointBaseName()))
        qCWarning(lcMainFrm) << "Other programs cannot reach this client: it has no endpoint";
    PublishClientEndpoint(Endpoint->endpointName());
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

// Folder watchers are the only threads the client starts outside its requests and the search
// history's writes (which the session's save waits for); they are stopped and joined here so none
// outlives the window it reports to.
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
    QString ContainerFilterCode() const override
    {
        return ::ContainerFilterCode(main_.searchOptionsControls_->ReadSearchOptions());
    }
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
    SaveSearchOptionsHook = [this] { loginWindow_->SaveSearchOptions(); };
    DynaFolderField = [this]() -> std::pair<QString, QString> {
        const TKWSearchOptions options = searchOptionsControls_->ReadSearchOptions();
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
    loginFrm_ = std::make_unique<TLoginFrm>(*TP, *loginWindow_);
    replies_ = std::make_unique<TMainReplies>(*TP, *replyWindow_, *loginFrm_);
    replies_->Install();
    passwordChange_ = std::make_unique<TPasswordChange>(*TP, PasswordDialog(), *loginFrm_, *passwordWindow_);
    passwordChange_->RegisterReplies(*replies_);
    sysAdminCommands_ = std::make_unique<TSysAdminCommands>(*TP, *sysAdminWindow_);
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
    const bool checkIn = IsCheckInMessage(Message);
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
    ::MenuFilePreferencesClick(*preferencesHost_, this);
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

// --- What the login dialog, the reply handler and the system administration commands see -------

class TMainFrm::TLoginWindowOfMain : public TLoginWindow {
public:
    explicit TLoginWindowOfMain(TMainFrm& Main) : main_(Main) {}

    QWidget* LoginOwner() override { return &main_; }
    TLoginPreferences LoginPreferences() const override
    {
        const TKWClientPreferences& preferences = main_.Preferences;
        return {preferences.AutoLogin, preferences.EnumMDT, preferences.DeleteLocalCopyOnUpload,
                preferences.SendToRecycleBin, preferences.OSCCR};
    }
    bool SessionExists() const override { return main_.MenuFileRefreshLogin->isVisible(); }
    // Without a session the controls hold no options of any server, and there is no key to keep
    // them under.
    void SaveSearchOptions() override
    {
        if (CurrentProfile.LoggedIn)
            ::SaveSearchOptions(SessionSearchOptionsScope(), *main_.searchOptionsControls_);
    }

private:
    TMainFrm& main_;
};

class TMainFrm::TReplyWindowOfMain : public TMainReplyWindow {
public:
    explicit TReplyWindowOfMain(TMainFrm& Main) : main_(Main) {}

    QWidget* ReplyOwner() override { return &main_; }
    bool LeftPanelVisible() const override { return !main_.PC->isHidden(); }
    void ShowMainStatusPanel(bool Visible) override { main_.MainStatusPanel->setVisible(Visible); }
    void ShowDynaSubfolderPathPanel(bool Visible) override { main_.DynaSubfolderPathPanel->setVisible(Visible); }
    void ForgetPendingWork() override
    {
        main_.pendingInsert_->Forget();
        main_.ForgetLayoutReloadAndSourceDocs();
    }
    void ForgetDroppedFile() override { main_.checkInContext_->ReleaseDropFile(); }
    void HideSessionCommands() override
    {
        main_.MenuFileRefreshLogin->setVisible(false);
        main_.MenuFileModifyPassword->setVisible(false);
    }
    // Export All Data downloads to a drive in a loop: a document that fails there is counted for
    // the export's summary rather than told on its own.
    bool DownloadsToDrive() const override
    {
        const TDownloadLoop& loop = main_.features_->Retrieval().Loop;
        return loop.Running() && loop.DownloadMode == u"Drive";
    }
    void ModifyPassword() override { main_.passwordChange_->MenuFileModifyPasswordClick(); }

private:
    TMainFrm& main_;
};

class TMainFrm::TSysAdminWindowOfMain : public TSysAdminWindow {
public:
    explicit TSysAdminWindowOfMain(TMainFrm& Main) : main_(Main) {}

    QWidget* SysAdminOwner() override { return &main_; }
    QLabel* MainStatusLbl() override { return main_.MainStatusLbl(); }
    QProgressBar* MainStatusPB() override { return main_.MainStatusPB(); }

private:
    TMainFrm& main_;
};

void TMainFrm::MakeContexts()
{
    loginWindow_ = std::make_unique<TLoginWindowOfMain>(*this);
    replyWindow_ = std::make_unique<TReplyWindowOfMain>(*this);
    sysAdminWindow_ = std::make_unique<TSysAdminWindowOfMain>(*this);
    passwordWindow_ = std::make_unique<TPasswordWindowOfMain>(*this);
    MakeOptionsAndPreferencesContexts();
}

void TMainFrm::SaveSearchOptionsToServer()
{
    if (!CurrentProfile.LoggedIn)
        return;
    context_->EndDownloadLoopForOtherCommand();
    TP->UI.Parent.StatusLabel = MainStatusLbl();
    TP->UI.Parent.PB = MainStatusPB();
    ::SaveSearchOptionsToServer(*TP, SessionSearchOptionsScope(), *searchOptionsControls_);
}

void TMainFrm::ForgetLayoutReloadAndSourceDocs()
{
    search_->Query.State.SourceDocsQuery = false;
    features_->Layouts().LayoutReloadPending = false;
}
