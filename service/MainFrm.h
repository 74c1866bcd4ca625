#pragma once

#include "ImportMaps.h"
#include "Poller.h"
#include "RepeatedFailure.h"
#include "SourceTab.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <chrono>

class QAction;
class QLabel;
class QProgressBar;
class QSystemTrayIcon;
class QTabWidget;
class QTreeWidget;
class QTimer;
class TSVDTs;
class TSVTP;
class TSVUDFs;
class TreeGridModel;

namespace service {

class TFileRenamerFrm;
class TLoginFrm;

// How the window runs: ServiceMode refuses a close the service manager did not ask for and hides
// File/Exit; Headless turns every box into a journal line and never opens the login window.
struct TServiceRun {
    QString Title;
    bool ServiceMode = false;
    bool Headless = false;
};

// The import service's window and the owner of its whole state: one tab per source, the login
// and the definition lists, the poll timer and the session.
class TMainFrm : public QMainWindow, public TServiceContext {
    Q_OBJECT

public:
    explicit TMainFrm(const TServiceRun& Run, QWidget* Parent = nullptr);
    ~TMainFrm() override;

    QTabWidget* PC = nullptr;
    // The last files the tabs worked, newest first, with what became of each.
    QTreeWidget* OutcomesLV = nullptr;
    QWidget* StatusPanel = nullptr;
    QLabel* StatusLbl = nullptr;
    QProgressBar* StatusPB = nullptr;
    TSVTP* TP = nullptr;
    TSVUDFs* UDFs = nullptr;
    TSVUDFs* MDTUDFs = nullptr;
    TSVDTs* DTs = nullptr;
    QTimer* IntervalTimer = nullptr;
    QTimer* FileMoverTimer = nullptr;
    QAction* MainMenuFileLogin = nullptr;
    QAction* MainMenuFileExit = nullptr;
    QAction* MainMenuOptionsInterval = nullptr;
    QAction* MainMenuUtilitiesFileMover = nullptr;
    QAction* MainMenuUtilitiesFileRenamer = nullptr;
    TLoginFrm* LoginFrm = nullptr;

    const bool ServiceMode;
    bool ExitRequested = false;
    bool AutoLoginDone = false;
    bool SettingsLoaded = false;
    bool SchoolEdition = false;
    bool RefreshingDTs = false;
    QString DocStatusRestriction;
    TKWHopperly_FileMover FileMover;
    // Loaded once at creation; the map wizards change them in place and save them whole.
    Hopperly_Maps BatchMaps;
    Hopperly_Maps Ultra2Maps;

    const QList<TSourceTab*>& Tabs() const { return tabs_; }
    TSourceTab* Tab(const QString& Prefix) const;

    // The first activation's automatic login; later calls do nothing.
    void AutoLogin();
    void MainMenuFileLoginClick();
    // One poller pass: refresh the document types, scan the started tabs, run the workers.
    void IntervalTimerTimer();
    void FileMoverTimerTimer();
    // The settings saver; with the window as sender it also takes the tray icon down.
    void SaveSettings();
    // How long a stop lets the requests at work run to their answers before it breaks them off:
    // well within the time the service manager gives a stop (the unit's, see ServiceHost).
    static constexpr std::chrono::seconds kStopDeadline{20};
    // SIGTERM or an accepted close: the running pass finishes its file and ends, a File Renamer run
    // ends before its next index line; no pass starts again. A request runs to its answer, however
    // slowly the server gives it, up to the stop's deadline; what still runs then is broken off and
    // its file stays for the next start. Meanwhile the journal names every few seconds what holds
    // the stop.
    void RequestStop();
    void SetStopDeadline(std::chrono::milliseconds Deadline) { stopDeadline_ = Deadline; }
    // Run as a service, a login that fails (or a definition list after it) is tried again after a
    // pause that doubles from First up to Last.
    void SetLoginRetryPauses(std::chrono::milliseconds First, std::chrono::milliseconds Last);
    bool LoginRetryPending() const;
    bool PassRunning() const { return passRunning_; }
    bool SessionReady() const { return sessionReady_; }

    // Lookups in the definition lists of the last login.
    const TreeGridModel* DTsGrid() const;
    const TreeGridModel* UDFsGrid() const;
    const TreeGridModel* MDTUDFsGrid() const;

    // TServiceContext
    QString SettingsKey() const override;
    int PollInterval() const override { return pollInterval_; }
    void SetPollInterval(int Seconds) { pollInterval_ = Seconds; }
    bool StopRequested() const override { return stopRequested_; }
    QString LoginUserName() const override;
    QString LoginPassword() const override;
    QString DTIDByName(const QString& Text) const override;
    void SetBusyIcon(bool Busy) override;
    QString ChooseFolder(const QString& Current) override;
    int MDTUDFFormatByID(int ID) const override;
    bool AddUDFValue(QStringList& List, int ID, const QString& Value) const override;
    QString FieldNameByID(int ID) const override;
    const Hopperly_Maps& BatchMapTable() const override { return BatchMaps; }
    int UDFIDByName(const QString& Name) const override;
    int MDTUDFIDByName(const QString& Name) const override;
    void ShowMapWizard() override;
    QString DTNameByID(const QString& ID) const override;
    std::optional<QStringList> ChooseDocumentTypes() override;
    QString SessionDocStatusRestriction() const override { return DocStatusRestriction; }
    Hopperly_Map Ultra2FieldMap() const override;
    void ShowUltra2FieldFrm() override;
    void FileDone(const QString& TabCaption, const QString& Path, const QString& Outcome) override;
    TEntryStore& EntryStore() override { return entryStore_; }

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildMenu();
    void BuildStatusPanel();
    void BuildOutcomes();
    void WidenOutcomeColumnsForNewestRow();
    void UpdateAutostartEntry(bool Launch);
    void SetUpComponents();
    void ResetTabs();
    bool PrepareLoginRequest();
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void ApplyLoginReply(const QStringList& Items, const QStringList& ResponseHeaders);
    void ListFailure(const QString& Prefix, const QString& StatusText, int StatusCode);
    void DTsComplete();
    void DTsFailure(const QString& StatusText, int StatusCode);
    void LoadSettings();
    int TimerInterval() const;
    void MainMenuFileExitClick();
    void MainMenuOptionsIntervalClick();
    void MainMenuUtilitiesFileMoverClick();
    void MainMenuUtilitiesFileRenamerClick();
    void Tell(int Icon, const QString& Text);
    // A failure of the login or of the lists after it: the desktop window shows its box; the
    // service logs it as a repeated failure (TRepeatedFailure) and tries again after a pause.
    void SessionFailed(int Icon, const QString& Text);
    void RetryLogin();
    void ReportWhatHoldsTheStop();
    void BreakOffAtTheStopDeadline();

    QString title_;
    // Before the tabs, which keep their entries in it.
    TEntryStore entryStore_;
    bool headless_ = false;
    int pollInterval_ = 5;
    bool passRunning_ = false;
    bool sessionReady_ = false;
    bool stopRequested_ = false;
    std::chrono::milliseconds stopDeadline_ = kStopDeadline;
    QTimer* stopDeadlineTimer_ = nullptr;
    QTimer* stopReportTimer_ = nullptr;
    std::chrono::milliseconds firstLoginRetry_ = std::chrono::seconds(10);
    std::chrono::milliseconds lastLoginRetry_ = std::chrono::minutes(5);
    std::chrono::milliseconds nextLoginRetry_ = firstLoginRetry_;
    QTimer* loginRetryTimer_ = nullptr;
    TRepeatedFailure sessionFailure_;
    // The document types refreshed at each pass.
    TRepeatedFailure refreshFailure_;
    TRepeatedFailure fileMoverFailure_;
    QList<TSourceTab*> tabs_;
    QSystemTrayIcon* tray_ = nullptr;
    // The tray's two looks, looked up in the theme once: every request shows one and then the other.
    QIcon busyIcon_;
    QIcon idleIcon_;
    QPointer<TFileRenamerFrm> fileRenamer_;
};

}  // namespace service
