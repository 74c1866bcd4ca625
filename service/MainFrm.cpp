#include "MainFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "DirFrm.h"
#include "FileMoverFrm.h"
#include "FileRenamerFrm.h"
#include "IntervalFrm.h"
#include "LoginFrm.h"
#include "FieldFrm.h"
#include "MapFrm.h"
#include "ServiceLookups.h"
#include "ServiceSettings.h"
#include "SVDTs.h"
#include "SVTKWFiles.h"
#include "SVTKWProgram.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVUDFs.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace service {

Q_LOGGING_CATEGORY(lcSession, "stavlin.service.session")

namespace {

// The login reply is read up to item 59, the document-status restriction.
constexpr int kLoginReplyItems = 60;
constexpr int kDocPortItem = 34;
constexpr int kDocStatusRestrictionItem = 59;

// The list of the last files: how many it keeps and about how many rows it shows.
constexpr int kOutcomesKept = 100;
// How often, while a stop waits for the requests at work, the journal names them.
constexpr std::chrono::seconds kStopReportInterval(5);
// The time, the tab and the file fit their text; the outcome takes the rest.
constexpr int kOutcomeColumnsFitted = 3;
constexpr int kOutcomeRowsShown = 7;

// The order of a pass, which differs from the order of the tabs.
const QStringList kPassOrder = {"Batch", "File",  "Lacerte", "eDocs",       "eTransfer", "Upload",
                                "Ultra", "ProSeries", "LT",  "AP",          "BC",        "ISIR",
                                "Axcess", "DT",   "FNLN",    "eTranscript", "Profile",   "Ultra2"};

// The school edition's server names itself so; the marks are single characters of Windows-1252.
const QString kSchoolEditionServer = QStringLiteral("Tolvaine\u00A9 Tutorvale\u2122");

const TreeGridModel* GridOf(const TreeGridView* Items)
{
    return Items ? Items->grid() : nullptr;
}

}  // namespace

TMainFrm::TMainFrm(const TServiceRun& Run, QWidget* Parent)
    : QMainWindow(Parent), ServiceMode(Run.ServiceMode), title_(Run.Title), headless_(Run.Headless)
{
    setObjectName(QStringLiteral("MainFrm"));
    ReadExeVersion();
    QGuiApplication::setApplicationDisplayName(title_);
    setWindowTitle(kProductName);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(PC, 1);
    setCentralWidget(central);
    // Before the tabs: the Batch tab offers the maps that name a file's metadata.
    BatchMaps = LoadMaps(SettingsKey(), TMapTable::Batch);
    Ultra2Maps = LoadMaps(SettingsKey(), TMapTable::Ultra2);
    for (TSourceDescription& description : SourceDescriptions()) {
        auto* tab = new TSourceTab(*this, std::move(description), PC);
        PC->addTab(tab, tab->Description().Caption);
        tabs_.append(tab);
    }
    PC->setCurrentIndex(0);
    resize(640, 480);
    BuildOutcomes();
    layout->addWidget(OutcomesLV);
    BuildStatusPanel();
    layout->addWidget(StatusPanel);
    BuildMenu();
    SetUpComponents();
    LoginFrm = new TLoginFrm(this);
    // Under systemd the unit starts the service; a person's run starts with the desktop if asked.
    LoginFrm->AutoLaunchChk->setVisible(!ServiceMode);

    if (!headless_ && QSystemTrayIcon::isSystemTrayAvailable()) {
        busyIcon_ = QIcon::fromTheme(QStringLiteral("view-refresh"));
        idleIcon_ = QIcon::fromTheme(QStringLiteral("document-import"));
        tray_ = new QSystemTrayIcon(idleIcon_, this);
        tray_->setToolTip(title_ + u' ' + ExeVersionText());
        tray_->show();
    }
}

TMainFrm::~TMainFrm()
{
    SaveSettings();
}

void TMainFrm::BuildStatusPanel()
{
    StatusPanel = new QWidget(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* layout = new QVBoxLayout(StatusPanel);
    StatusLbl = new QLabel(kIdleText, StatusPanel);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusLbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPB = new QProgressBar(StatusPanel);
    StatusPB->setObjectName(QStringLiteral("StatusPB"));
    layout->addWidget(StatusLbl);
    layout->addWidget(StatusPB);
    StatusPanel->setVisible(false);
}

void TMainFrm::BuildOutcomes()
{
    OutcomesLV = new QTreeWidget(this);
    OutcomesLV->setObjectName(QStringLiteral("OutcomesLV"));
    OutcomesLV->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Tab"), QStringLiteral("File"),
                                 QStringLiteral("Outcome")});
    OutcomesLV->setRootIsDecorated(false);
    OutcomesLV->setUniformRowHeights(true);
    OutcomesLV->setSelectionMode(QAbstractItemView::NoSelection);
    OutcomesLV->setFocusPolicy(Qt::NoFocus);
    OutcomesLV->setFixedHeight(OutcomesLV->fontMetrics().height() * kOutcomeRowsShown);
    for (int column = 0; column < kOutcomeColumnsFitted; ++column)
        OutcomesLV->setColumnWidth(column, OutcomesLV->header()->sectionSizeHint(column));
}

void TMainFrm::FileDone(const QString& TabCaption, const QString& Path, const QString& Outcome)
{
    auto* row = new QTreeWidgetItem({QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), TabCaption,
                                     QFileInfo(Path).fileName(), Outcome});
    row->setToolTip(2, Path);
    row->setToolTip(3, Outcome);
    OutcomesLV->insertTopLevelItem(0, row);
    while (OutcomesLV->topLevelItemCount() > kOutcomesKept)
        delete OutcomesLV->takeTopLevelItem(OutcomesLV->topLevelItemCount() - 1);
    WidenOutcomeColumnsForNewestRow();
}

// Only the new row is measured, and of it only the cells whose text differs from the row below
// (a pass's files mostly share their second and their tab): measuring every listed row at each file
// took three quarters of an import pass. A column keeps the width of the widest row it has shown.
void TMainFrm::WidenOutcomeColumnsForNewestRow()
{
    const QTreeWidgetItem* newest = OutcomesLV->topLevelItem(0);
    const QTreeWidgetItem* below = OutcomesLV->topLevelItem(1);
    for (int column = 0; column < kOutcomeColumnsFitted; ++column) {
        if (below && below->text(column) == newest->text(column))
            continue;
        const int width = OutcomesLV->sizeHintForIndex(OutcomesLV->model()->index(0, column)).width();
        if (width > OutcomesLV->columnWidth(column))
            OutcomesLV->setColumnWidth(column, width);
    }
}

void TMainFrm::BuildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("F&ile"));
    MainMenuFileLogin = file->addAction(QStringLiteral("&Login"), this, &TMainFrm::MainMenuFileLoginClick);
    MainMenuFileLogin->setObjectName(QStringLiteral("MainMenuFileLogin"));
    file->addSeparator();
    MainMenuFileExit = file->addAction(QStringLiteral("E&xit"), this, &TMainFrm::MainMenuFileExitClick);
    MainMenuFileExit->setObjectName(QStringLiteral("MainMenuFileExit"));
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    MainMenuOptionsInterval =
        options->addAction(QStringLiteral("&Interval"), this, &TMainFrm::MainMenuOptionsIntervalClick);
    MainMenuOptionsInterval->setObjectName(QStringLiteral("MainMenuOptionsInterval"));
    QMenu* utilities = menuBar()->addMenu(QStringLiteral("&Utilities"));
    MainMenuUtilitiesFileMover =
        utilities->addAction(QStringLiteral("File &Mover"), this, &TMainFrm::MainMenuUtilitiesFileMoverClick);
    MainMenuUtilitiesFileMover->setObjectName(QStringLiteral("MainMenuUtilitiesFileMover"));
    MainMenuUtilitiesFileRenamer =
        utilities->addAction(QStringLiteral("File &Renamer"), this, &TMainFrm::MainMenuUtilitiesFileRenamerClick);
    MainMenuUtilitiesFileRenamer->setObjectName(QStringLiteral("MainMenuUtilitiesFileRenamer"));
}

void TMainFrm::SetUpComponents()
{
    TP = NewServiceTP(this, QStringLiteral("TP"), StatusLbl, StatusPB);
    TP->OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) { TPComplete(Text, Headers, ID); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };

    const auto quietList = [this](TSVGridComponent& List) {
        List.UI.Settings.Persistent = false;
        List.UI.Hourglass = false;
        List.UI.Parent.StatusLabel = StatusLbl;
        List.UI.Parent.PB = StatusPB;
        List.UI.Parent.IdleMsg = kIdleText;
        // The failure reaches the window, which says it without waiting for anyone to read it.
        List.UI.FailureBox = false;
    };
    UDFs = new TSVUDFs(this);
    UDFs->setObjectName(QStringLiteral("UDFs"));
    MDTUDFs = new TSVUDFs(this);
    MDTUDFs->setObjectName(QStringLiteral("MDTUDFs"));
    DTs = new TSVDTs(this);
    DTs->setObjectName(QStringLiteral("DTs"));
    quietList(*UDFs);
    quietList(*MDTUDFs);
    quietList(*DTs);
    UDFs->OnComplete = [this](const QString&, const QStringList&) {
        MDTUDFs->EnumUDFs(TP, QString(), TKWUDFType::UDFType_MDT, -1, false, false, true, 0, false);
    };
    UDFs->OnFailure = [this](const QString& Text, int Code) { ListFailure(QStringLiteral("UDFs.EnumUDFs > "), Text, Code); };
    MDTUDFs->OnComplete = [this](const QString&, const QStringList&) { DTs->EnumDTs(TP, false, false, false); };
    MDTUDFs->OnFailure = [this](const QString& Text, int Code) {
        ListFailure(QStringLiteral("MDTUDFs.EnumUDFs > "), Text, Code);
    };
    DTs->OnComplete = [this](const QString&, const QStringList&) { DTsComplete(); };
    DTs->OnFailure = [this](const QString& Text, int Code) { DTsFailure(Text, Code); };

    IntervalTimer = new QTimer(this);
    IntervalTimer->setObjectName(QStringLiteral("IntervalTimer"));
    IntervalTimer->setInterval(5000);
    connect(IntervalTimer, &QTimer::timeout, this, &TMainFrm::IntervalTimerTimer);
    FileMoverTimer = new QTimer(this);
    FileMoverTimer->setObjectName(QStringLiteral("FileMoverTimer"));
    FileMoverTimer->setInterval(5000);
    connect(FileMoverTimer, &QTimer::timeout, this, &TMainFrm::FileMoverTimerTimer);
    loginRetryTimer_ = new QTimer(this);
    loginRetryTimer_->setSingleShot(true);
    connect(loginRetryTimer_, &QTimer::timeout, this, &TMainFrm::RetryLogin);
    stopDeadlineTimer_ = new QTimer(this);
    stopDeadlineTimer_->setSingleShot(true);
    connect(stopDeadlineTimer_, &QTimer::timeout, this, &TMainFrm::BreakOffAtTheStopDeadline);
    stopReportTimer_ = new QTimer(this);
    stopReportTimer_->setInterval(kStopReportInterval);
    connect(stopReportTimer_, &QTimer::timeout, this, &TMainFrm::ReportWhatHoldsTheStop);
}

Hopperly_Map TMainFrm::Ultra2FieldMap() const
{
    return Ultra2Maps.Count >= 1 ? Ultra2Maps[1] : Hopperly_Map{};
}

void TMainFrm::ShowUltra2FieldFrm()
{
    auto* wizard = new TFieldFrm(*this, this);
    wizard->exec();
}

TSourceTab* TMainFrm::Tab(const QString& Prefix) const
{
    for (TSourceTab* tab : tabs_) {
        if (tab->Description().Prefix == Prefix)
            return tab;
    }
    return nullptr;
}

QString TMainFrm::SettingsKey() const
{
    return TitleKey(title_);
}

QString TMainFrm::LoginUserName() const
{
    return LoginFrm->UNTxt->text();
}

QString TMainFrm::LoginPassword() const
{
    return LoginFrm->PwdTxt->text();
}

const TreeGridModel* TMainFrm::DTsGrid() const
{
    return GridOf(DTs->Items());
}

const TreeGridModel* TMainFrm::UDFsGrid() const
{
    return GridOf(UDFs->Items());
}

const TreeGridModel* TMainFrm::MDTUDFsGrid() const
{
    return GridOf(MDTUDFs->Items());
}

QString TMainFrm::DTIDByName(const QString& Text) const
{
    return service::DTIDByName(DTsGrid(), Text);
}

int TMainFrm::MDTUDFFormatByID(int ID) const
{
    return service::UDFFormatByID(MDTUDFsGrid(), ID);
}

bool TMainFrm::AddUDFValue(QStringList& List, int ID, const QString& Value) const
{
    return service::AddUDFValue(UDFsGrid(), MDTUDFsGrid(), List, ID, Value);
}

QString TMainFrm::FieldNameByID(int ID) const
{
    return service::FieldNameByID(UDFsGrid(), MDTUDFsGrid(), ID);
}

int TMainFrm::UDFIDByName(const QString& Name) const
{
    return service::UDFIDByName(UDFsGrid(), Name);
}

int TMainFrm::MDTUDFIDByName(const QString& Name) const
{
    return service::UDFIDByName(MDTUDFsGrid(), Name);
}

void TMainFrm::ShowMapWizard()
{
    // The wizard deletes itself when it closes.
    auto* wizard = new TMapFrm(*this, this);
    wizard->exec();
}

QString TMainFrm::DTNameByID(const QString& ID) const
{
    return service::DTNameByID(DTsGrid(), ID);
}

std::optional<QStringList> TMainFrm::ChooseDocumentTypes()
{
    if (DTs->Show(true) == mrCancel)
        return std::nullopt;
    return CheckedDTNames(DTsGrid());
}

void TMainFrm::SetBusyIcon(bool Busy)
{
    if (tray_)
        tray_->setIcon(Busy ? busyIcon_ : idleIcon_);
}

QString TMainFrm::ChooseFolder(const QString& Current)
{
    return TDirFrm::Choose(this, Current);
}

void TMainFrm::Tell(int Icon, const QString& Text)
{
    platform::Dialogs::tellTopMost(static_cast<platform::DialogIcon>(Icon), Text, this);
}

void TMainFrm::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // After the window is up, so that the login window opens over it.
    QTimer::singleShot(0, this, &TMainFrm::AutoLogin);
}

void TMainFrm::AutoLogin()
{
    if (AutoLoginDone)
        return;
    MainMenuFileExit->setVisible(!ServiceMode);
    AutoLoginDone = true;
    LoginFrm->Auto = true;
    MainMenuFileLoginClick();
    LoginFrm->Auto = false;
}

void TMainFrm::ResetTabs()
{
    for (TSourceTab* tab : tabs_)
        tab->Reset();
}

void TMainFrm::MainMenuFileLoginClick()
{
    loginRetryTimer_->stop();
    if (!LoginFrm->Auto)
        SaveSettings();
    IntervalTimer->stop();
    sessionReady_ = false;
    ResetTabs();
    const TLoginValues stored = LoadLoginValues(title_);
    LoginFrm->ServerTxt->setText(stored.Server);
    LoginFrm->SSLChk->setChecked(stored.SSL);
    LoginFrm->DBTxt->setText(stored.DB);
    LoginFrm->UNTxt->setText(stored.UN);
    LoginFrm->PwdTxt->setText(ServicePassword(title_));
    LoginFrm->AutoLaunchChk->setChecked(stored.AutoLaunch);
    const bool complete = LoginFrm->LoginBtn->isEnabled();
    // Without a screen nobody could answer the login window.
    if (headless_ && !complete) {
        qCWarning(lcSession).noquote()
            << title_ << "is not configured: the server, database, user name or password is missing."
            << "Give the password as the credential \"Pwd\", or run the program with --foreground once to log in.";
        return;
    }
    if (!headless_ && !(LoginFrm->Auto && complete)) {
        if (LoginFrm->exec() != QDialog::Accepted)
            return;
        const QString failure = StoreServicePassword(title_, LoginFrm->PwdTxt->text());
        if (!failure.isEmpty())
            Tell(int(platform::DialogIcon::Warning), failure);
    }
    SaveLoginValues(title_, {LoginFrm->ServerTxt->text(), LoginFrm->SSLChk->isChecked(), LoginFrm->DBTxt->text(),
                             LoginFrm->UNTxt->text(), LoginFrm->AutoLaunchChk->isChecked()});
    if (!ServiceMode)
        UpdateAutostartEntry(LoginFrm->AutoLaunchChk->isChecked());
    if (!PrepareLoginRequest())
        return;
    StatusPanel->setVisible(true);
    QCoreApplication::processEvents();
    TP->GetData();
}

// The entry starts the program with the window, as this run was started: without --foreground it
// would only say that no service manager started it.
void TMainFrm::UpdateAutostartEntry(bool Launch)
{
    const bool done = Launch ? WriteAutostartEntry(title_, QCoreApplication::applicationFilePath(), title_,
                                                   QStringLiteral("--foreground"))
                             : RemoveAutostartEntry(title_);
    if (!done)
        Tell(int(platform::DialogIcon::Warning),
             QStringLiteral("The entry that starts %1 with the desktop could not be %2: %3")
                 .arg(title_, Launch ? QStringLiteral("written") : QStringLiteral("removed"), AutostartEntryPath(title_)));
}

// The login goes to the host as typed, so that TLS can check its name; the SSL choice is honoured.
bool TMainFrm::PrepareLoginRequest()
{
    QString host;
    QString path;
    int port = 9479;
    const QString server = LoginFrm->ServerTxt->text().trimmed();
    if (!SplitServerAddress(server, host, path, port, false) || host.trimmed().isEmpty()) {
        Tell(int(platform::DialogIcon::Warning),
             QStringLiteral("The server '") + server + QStringLiteral("' names no host and port to log in to."));
        return false;
    }
    TP->Server.Server = host.trimmed();
    TP->Server.Port = port;
    TP->Server.SSL = LoginFrm->SSLChk->isChecked();
    TP->Server.IPv4Only = true;
    TP->Login.DB = LoginFrm->DBTxt->text();
    TP->Login.UN = LoginFrm->UNTxt->text();
    TP->Login.Pwd = LoginFrm->PwdTxt->text();
    TP->Login.BasicAuthentication = true;
    TP->Server.Method = TKWMethod::MethodGetClientDetails;
    TP->Server.MethodText = QStringLiteral("GetClientDetails");
    TP->UI.Parent.ActiveMsg = QStringLiteral("Logging into Server - Waiting on Reply...");
    TP->PostParams.clear();
    TP->Server.RequestHeaders.clear();
    TP->UserAgent = QStringLiteral("\"") + kProductName + QStringLiteral("\"") + QChar(1) + ExeVersionText();
    return true;
}

void TMainFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    if (TP->Server.Method != TKWMethod::MethodGetClientDetails)
        return;
    const QStringList items = ReadCommaText(ResponseText);
    if (items.size() == 1) {
        StatusPanel->setVisible(false);
        const QChar cr(13);
        SessionFailed(int(platform::DialogIcon::Information),
             QStringLiteral("The Server has reported a version mismatch.") + cr + cr + QStringLiteral("Client Version: ")
                 + ExeVersionText() + cr + QStringLiteral("Server Version: ") + items[0]);
        return;
    }
    bool portIsNumber = false;
    const int docPort = items.value(kDocPortItem).toInt(&portIsNumber);
    if (items.size() < kLoginReplyItems || !portIsNumber) {
        StatusPanel->setVisible(false);
        SessionFailed(int(platform::DialogIcon::Warning),
             items.size() < kLoginReplyItems
                 ? QStringLiteral("The server's login reply is incomplete: it holds %1 items where at least %2 are "
                                  "needed.")
                       .arg(items.size())
                       .arg(kLoginReplyItems)
                 : QStringLiteral("The server's login reply names no document port: item 34 is '%1'.")
                       .arg(items.value(kDocPortItem)));
        return;
    }
    TP->Server.DocPort = docPort;
    ApplyLoginReply(items, ResponseHeaders);
}

void TMainFrm::ApplyLoginReply(const QStringList& Items, const QStringList& ResponseHeaders)
{
    SchoolEdition = ResponseHeaderValue(ResponseHeaders, u"Server").startsWith(kSchoolEditionServer, Qt::CaseInsensitive);
    DocStatusRestriction = Items[kDocStatusRestrictionItem];
    for (TSourceTab* tab : tabs_) {
        CopyConnection(*TP, *tab->TP);
        tab->TP->Server.DocPort = TP->Server.DocPort;
    }
    UDFs->EnumUDFs(TP, QString(), TKWUDFType::UDFType_NonMDT, -1, false, false, false, 0, false);
}

void TMainFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    StatusPanel->setVisible(false);
    if (ServiceMode)
        SessionFailed(int(platform::DialogIcon::Warning),
                      QString::number(StatusCode) + QStringLiteral(" (") + QString::number(ID) + QStringLiteral("):  ")
                          + StatusText);
    else
        ShowRequestFailure(this, StatusText, StatusCode, ID);
}

void TMainFrm::ListFailure(const QString& Prefix, const QString& StatusText, int StatusCode)
{
    StatusPanel->setVisible(false);
    SessionFailed(int(platform::DialogIcon::Warning), Prefix + QString::number(StatusCode) + QStringLiteral(":  ") + StatusText);
}

// A service nobody watches must not sit idle after one failed login while systemd counts it as
// running (a server still down at boot, a database being restored): it tries again by itself, at
// pauses that grow so that a long outage costs the server little, and says so in the journal
// as a repeated failure rather than at every try.
void TMainFrm::SessionFailed(int Icon, const QString& Text)
{
    if (!ServiceMode) {
        Tell(Icon, Text);
        return;
    }
    if (stopRequested_)
        return;
    const std::chrono::milliseconds pause = nextLoginRetry_;
    nextLoginRetry_ = std::min(nextLoginRetry_ * 2, lastLoginRetry_);
    if (sessionFailure_.ShouldSay(Text)) {
        qCWarning(lcSession).noquote() << "The login to" << LoginFrm->ServerTxt->text() << "failed:" << Text
                                       << QStringLiteral("- trying again in %1 s, and then at pauses growing to %2 s")
                                              .arg(double(pause.count()) / 1000)
                                              .arg(double(lastLoginRetry_.count()) / 1000);
    }
    loginRetryTimer_->start(pause);
}

void TMainFrm::RetryLogin()
{
    if (stopRequested_)
        return;
    LoginFrm->Auto = true;
    MainMenuFileLoginClick();
    LoginFrm->Auto = false;
}

void TMainFrm::SetLoginRetryPauses(std::chrono::milliseconds First, std::chrono::milliseconds Last)
{
    firstLoginRetry_ = First;
    lastLoginRetry_ = Last;
    nextLoginRetry_ = First;
}

bool TMainFrm::LoginRetryPending() const
{
    return loginRetryTimer_->isActive();
}

void TMainFrm::DTsComplete()
{
    if (RefreshingDTs) {
        RefreshingDTs = false;
        if (refreshFailure_.Ended())
            qCInfo(lcSession) << "The document types are refreshed again";
        return;
    }
    StatusPanel->setVisible(false);
    if (sessionFailure_.Ended())
        qCInfo(lcSession).noquote() << "Logged in to" << LoginFrm->ServerTxt->text() << "again";
    nextLoginRetry_ = firstLoginRetry_;
    LoadSettings();
}

// A pass goes on with the types of the last refresh: a server that fails this one request may
// well take the files.
void TMainFrm::DTsFailure(const QString& StatusText, int StatusCode)
{
    if (RefreshingDTs) {
        RefreshingDTs = false;
        const QString reason = QString::number(StatusCode) + QStringLiteral(":  ") + StatusText;
        if (refreshFailure_.ShouldSay(reason))
            qCWarning(lcSession).noquote() << "The refresh of the document types failed:" << reason
                                           << "- the passes go on with the types of the last refresh";
        return;
    }
    ListFailure(QStringLiteral("DTs.EnumDTs > "), StatusText, StatusCode);
}

void TMainFrm::LoadSettings()
{
    for (TSourceTab* tab : tabs_)
        tab->LoadSettings();
    setWindowTitle(title_ + u' ' + ExeVersionText() + QStringLiteral(" - ") + LoginFrm->UNTxt->text()
                   + QStringLiteral(" on ") + LoginFrm->DBTxt->text() + u'@' + LoginFrm->ServerTxt->text());
    SettingsLoaded = true;
    sessionReady_ = true;
    IntervalTimer->start(TimerInterval());
}

void TMainFrm::SaveSettings()
{
    if (!SettingsLoaded)
        return;
    for (TSourceTab* tab : tabs_)
        tab->SaveSettings();
}

// An interval of 0 holds no file back, but passes still leave the loop a second between them.
int TMainFrm::TimerInterval() const
{
    return std::max(pollInterval_, 1) * 1000;
}

void TMainFrm::IntervalTimerTimer()
{
    // A flag, not the timer: a handler that runs inside this pass's waits may start the timer.
    if (passRunning_ || !sessionReady_ || stopRequested_)
        return;
    passRunning_ = true;
    IntervalTimer->stop();
    RefreshingDTs = true;
    DTs->EnumDTs(TP, false, false, false);
    while (RefreshingDTs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QStringList exclude = BaseExcludeList();
    for (const QString& prefix : kPassOrder) {
        if (stopRequested_)
            break;
        TSourceTab* tab = Tab(prefix);
        if (tab->Description().ExcludeIgnored && !exclude.contains(kIgnoredExtension))
            exclude.append(kIgnoredExtension.toString());
        tab->ScanWatchedFolder(exclude);
        if (!tab->Vars.Busy && !tab->Vars.FileQueue.isEmpty())
            tab->ProcessQueue();
    }
    passRunning_ = false;
    // A login that ran during the pass stopped the poller until its settings are loaded.
    if (sessionReady_ && !stopRequested_)
        IntervalTimer->start(TimerInterval());
}

void TMainFrm::FileMoverTimerTimer()
{
    FileMoverStep(FileMover.SrcDir, FileMover.DestDir, fileMoverFailure_);
}

void TMainFrm::RequestStop()
{
    if (stopRequested_)
        return;
    stopRequested_ = true;
    IntervalTimer->stop();
    FileMoverTimer->stop();
    loginRetryTimer_->stop();
    stopDeadlineTimer_->start(stopDeadline_);
    stopReportTimer_->start();
}

// A slow server may hold the stop up to its deadline: rather than "Stopping" alone all the while,
// the journal says which requests it waits for and when they are broken off.
void TMainFrm::ReportWhatHoldsTheStop()
{
    const auto left =
        std::chrono::round<std::chrono::seconds>(std::chrono::milliseconds(stopDeadlineTimer_->remainingTime()));
    for (TSourceTab* tab : tabs_)
        tab->ReportHoldingTheStop(left);
    if (RefreshingDTs)
        qCInfo(lcSession).noquote()
            << QStringLiteral("Stopping: the refresh of the document types waits for the server's answer; it is broken "
                              "off in %1 s")
                   .arg(left.count());
}

// Until the deadline every request runs to its answer, however slowly it comes: a line or an
// upload broken off while the server works on it would be sent again at the next start. A server
// that stalls, or trickles its answer, must still not hold the stop until the service manager
// kills the program: at the deadline, well before that kill, whatever the server has not answered
// is broken off, its file stays as it is for the next start, and no request starts any more. An
// answer that came in time but still waits for the main thread is taken as it came.
void TMainFrm::BreakOffAtTheStopDeadline()
{
    stopReportTimer_->stop();
    for (TSourceTab* tab : tabs_)
        tab->BreakOffAtTheStopDeadline(stopDeadline_);
    if (RefreshingDTs && !DTs->AnswerArrived()) {
        qCWarning(lcSession).noquote() << "Stopping: the refresh of the document types is broken off";
        DTs->Abort();
        RefreshingDTs = false;
    }
}

void TMainFrm::closeEvent(QCloseEvent* Event)
{
    if (ServiceMode && !ExitRequested) {
        Event->ignore();
        Tell(int(platform::DialogIcon::Information),
             title_ + QStringLiteral(" is running in Service Mode and must be terminated by the service."));
        return;
    }
    // A pass or a File Renamer run still going inside a click would otherwise carry on unseen
    // after the window has gone: each stops at its next check, as on SIGTERM.
    RequestStop();
    SaveSettings();
    if (tray_)
        tray_->hide();
    Event->accept();
}

void TMainFrm::MainMenuFileExitClick()
{
    ExitRequested = true;
    close();
}

void TMainFrm::MainMenuOptionsIntervalClick()
{
    TIntervalFrm form(pollInterval_, this);
    if (form.exec() == QDialog::Accepted)
        pollInterval_ = form.Seconds();
}

void TMainFrm::MainMenuUtilitiesFileMoverClick()
{
    TFileMoverFrm form(FileMover, this);
    if (form.exec() != QDialog::Accepted)
        return;
    FileMover = form.Settings();
    const int seconds = FileMover.Hours * 3600 + FileMover.Minutes * 60 + FileMover.Seconds;
    if (FileMover.Enabled && seconds > 0)
        FileMoverTimer->start(seconds * 1000);
    else
        FileMoverTimer->stop();
}

void TMainFrm::MainMenuUtilitiesFileRenamerClick()
{
    if (!fileRenamer_)
        fileRenamer_ = new TFileRenamerFrm(*this, this);
    fileRenamer_->show();
}

}  // namespace service
