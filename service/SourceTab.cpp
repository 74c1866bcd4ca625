/*
 * Runs the tab of one import source, from the watched folder to the finished file.
 * ScanWatchedFolder queues files, ProcessQueue takes them from the head, and TakeFile checks one
 * and hands it to the source, which calls back into the tab for requests and uploads. Await makes
 * a request look synchronous by running events until a reply, a failure or a stop ends the wait,
 * so buttons work while a file is processed. Vars holds the state of the file at work, which
 * StartFile resets. pendingUploads_ remembers records made and uploads accepted, so that a retry
 * does not repeat them.
 */
#include "SourceTab.h"

#include "BarcodeSource.h"
#include "BatchSource.h"
#include "ClientLookupSources.h"
#include "ClientNumberSources.h"
#include "DirFrm.h"
#include "FileSource.h"
#include "IndexSources.h"
#include "LineMarks.h"
#include "Poller.h"
#include "ServiceUtils.h"
#include "SourceControls.h"
#include "SVStatusPanel.h"
#include "StudentRecordSources.h"
#include "SVTKWFiles.h"
#include "SVTKWRegistry.h"
#include "Ultra2Source.h"
#include "UploadCheck.h"
#include "UploadSource.h"
#include "SVTP.h"

#include "CommaText.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace service {

Q_LOGGING_CATEGORY(lcImport, "stavlin.service.import")

namespace {

// The button's caption is the tab's state: Started compares it with kStop and MonitorBtnClick with
// kStart. A caption changed elsewhere would break both.
const QString kStart = QStringLiteral("Start");
const QString kStop = QStringLiteral("Stop");
constexpr double kSecondsPerDay = 86400.0;

// Clears Busy however the worker ends.
class BusyScope {
public:
    explicit BusyScope(bool& Busy, std::function<void()> Changed) : busy_(Busy), changed_(std::move(Changed))
    {
        // The flag changes before the callback runs, here and in the destructor, because
        // UpdateMonitorBtn reads it.
        busy_ = true;
        changed_();
    }
    ~BusyScope()
    {
        busy_ = false;
        changed_();
    }
    // A copy would clear the flag at its own end while the worker is still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
    std::function<void()> changed_;
};

// How often the entries kept for files are looked at for files that went away.
constexpr std::chrono::minutes kAwayCheckInterval{1};

}  // namespace

TSVTP* NewServiceTP(QObject* Owner, const QString& Name, QLabel* StatusLabel, QProgressBar* PB)
{
    auto* tp = new TSVTP(Owner);
    tp->setObjectName(Name);
    tp->Server.Port = 9479;
    tp->Server.DocPort = 9480;
    tp->Proxy.Port = 1080;
    tp->UI.Display = false;
    tp->UI.Hourglass = false;
    tp->UI.Parent.StatusLabel = StatusLabel;
    tp->UI.Parent.PB = PB;
    tp->UI.Parent.IdleMsg = kIdleText;
    tp->UserAgent = kProductName;
    tp->DatabaseRetry = true;
    tp->Unattended = true;
    return tp;
}

QList<TSourceDescription> SourceDescriptions()
{
    const QStringList pdf{QStringLiteral(".pdf")};
    const QStringList batch = IndexFileExtensions();
    // The prefix goes into object names and log lines, and the subkey says where the settings are
    // kept, an empty one meaning the root key itself. An empty extension list lets the scan take
    // files of any type. Changing a subkey cuts a source off from the settings already stored. The
    // factory runs when a tab is built, so listing the descriptions creates no source.
    return {
        {"Batch", "&Batch", "Imports records line by line from batch files (.txt, .csv, .idx) through the import maps.",
         "", batch, false, [] { return std::make_unique<TBatchSource>(); }},
        {"File", "&File", "Imports every file as a record of the document type its folder names, with its file as the document.",
         "File", {}, false, [] { return std::make_unique<TFileSource>(); }},
        {"Lacerte", "&MDT", "Files PDFs named \"<form> for <client>_<year>\" under the client's master record.",
         "Lacerte", pdf, false, [] { return std::make_unique<TClientLookupSource>(TClientLookupKind::Lacerte); }},
        {"eDocs", "&eDocs", "Files PDFs named \"<year><code>_<client number>\" under the client's master record.",
         "eDocs", pdf, false, [] { return std::make_unique<TClientNumberSource>(TClientNumberKind::eDocs); }},
        {"eTransfer", "e&Transfer", "Files documents named \"<client><number>\" under that client; the folder names the document type.",
         "eTransfer", {}, false, [] { return std::make_unique<TClientLookupSource>(TClientLookupKind::eTransfer); }},
        {"Upload", "&Upload", "Files documents named by a document type and a key into that type's record of the master record the key finds.",
         "Upload", {}, false, [] { return std::make_unique<TUploadSource>(); }},
        {"Ultra", "Ult&ra", "Files PDFs named \"<year><code>_<client number>-<year>\" under the client's master record.",
         "Ultra", pdf, false, [] { return std::make_unique<TClientNumberSource>(TClientNumberKind::Ultra); }},
        {"Ultra2", "Ultra 2", "Files PDFs whose name parts, between \"_\", the Ultra 2 field map reads.",
         "Ultra 2", pdf, true, [] { return std::make_unique<TUltra2Source>(); }},
        {"ProSeries", "&Pro Series", "Files PDFs named \"<client number>_<year><code>\" under the client's master record.",
         "ProSeries", pdf, false, [] { return std::make_unique<TClientNumberSource>(TClientNumberKind::ProSeries); }},
        {"LT", "LT", "Files PDFs named \"<year><code><alpha code> for <client number>\" under the client's master record.",
         "LT", pdf, false, [] { return std::make_unique<TClientNumberSource>(TClientNumberKind::LT); }},
        {"AP", "&AP", "Files PDFs named \"<value>_<value>_...\" under the vendor its folder names.",
         "AP", pdf, false, [] { return std::make_unique<TClientLookupSource>(TClientLookupKind::AP); }},
        // "&&" shows the "&" of the name; "&C" keeps C as the tab's accelerator.
        {"BC", "B&&&C", "Files scanned documents named \"<master record ID>_<document type ID>\" into that record.",
         "BC", {}, true, [] { return std::make_unique<TBarcodeSource>(); }},
        {"ISIR", "&ISIR", "Files student-aid records under the student the server reads from the file's name.",
         "ISIR", {}, true, [] { return std::make_unique<TStudentRecordSource>(TStudentRecordKind::ISIR); }},
        {"Axcess", "A&xcess", "Files PDFs named by engagement and client number as revisions of the engagement's record.",
         "Axcess", pdf, true, [] { return std::make_unique<TClientNumberSource>(TClientNumberKind::Axcess); }},
        {"FNLN", "FN LN", "Files documents named \"<first name>_<last name>\" under that student; the folder names the type.",
         "FNLN", {}, true, [] { return std::make_unique<TStudentRecordSource>(TStudentRecordKind::FNLN); }},
        {"eTranscript", "eTranscript", "Files transcripts named \"<year>_<student ID>_...\" under that student.",
         "eTranscript", {}, true, [] { return std::make_unique<TStudentRecordSource>(TStudentRecordKind::eTranscript); }},
        {"DT", "DT", "Creates document types from the lines of index files (.txt, .csv, .idx).",
         "DT", batch, true, [] { return std::make_unique<TIndexSource>(TIndexKind::DT); }},
        {"Profile", "Profile", "Sets records' security flags from the lines of index files (.txt, .csv, .idx).",
         "Profile", batch, true, [] { return std::make_unique<TIndexSource>(TIndexKind::Profile); }},
    };
}

QString TSourceDescription::ShownCaption() const
{
    // An "&" is dropped and the character after it is taken as it stands: "e&Transfer" gives
    // "eTransfer" and "B&&&C" gives "B&C". A lone "&" at the very end is kept.
    QString shown;
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == u'&' && i + 1 < Caption.size())
            ++i;
        shown += Caption[i];
    }
    return shown;
}

// SettingsKey() is called while pendingUploads_ is being initialised, and it reads context_ and
// description_. Members are initialised in the order of their declaration, so those two have to be
// declared before pendingUploads_.
TSourceTab::TSourceTab(TServiceContext& Context, TSourceDescription Description, QWidget* Parent)
    : QWidget(Parent),
      context_(Context),
      description_(std::move(Description)),
      pendingUploads_(Context.EntryStore(), SettingsKey(), description_.Prefix)
{
    const QString prefix = description_.Prefix;
    setObjectName(prefix + QStringLiteral("TS"));
    auto* layout = new QVBoxLayout(this);
    auto* purpose = new QLabel(description_.Purpose, this);
    purpose->setObjectName(prefix + QStringLiteral("PurposeLbl"));
    purpose->setWordWrap(true);
    layout->addWidget(purpose);

    FolderRows = new QFormLayout;
    auto* folderRow = new QHBoxLayout;
    auto* dirLabel = new QLabel(QStringLiteral("Directory:"), this);
    DirLE = NewFolderLE(*this, prefix + QStringLiteral("DirLE"));
    dirLabel->setBuddy(DirLE);
    DirBtn = new QToolButton(this);
    DirBtn->setObjectName(prefix + QStringLiteral("DirBtn"));
    DirBtn->setText(QStringLiteral("..."));
    folderRow->addWidget(DirLE, 1);
    folderRow->addWidget(DirBtn);
    FolderRows->addRow(dirLabel, folderRow);
    layout->addLayout(FolderRows);
    // The folder row stays hidden until LoadSettings calls ShowFolder.
    dirLabel->setVisible(false);
    DirLE->setVisible(false);
    DirBtn->setVisible(false);
    dirLabel_ = dirLabel;

    // Before the source's controls: its lookup controls pick through the tab's request component.
    StatusPanel = new QWidget(this);
    StatusPanel->setObjectName(prefix + QStringLiteral("StatusPanel"));
    StatusLbl = new QLabel(kIdleText, StatusPanel);
    StatusLbl->setObjectName(prefix + QStringLiteral("StatusLbl"));
    StatusPB = new QProgressBar(StatusPanel);
    StatusPB->setObjectName(prefix + QStringLiteral("StatusPB"));
    QHBoxLayout* statusLayout = MakeStatusRow(StatusLbl, StatusPB);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    StatusPanel->setLayout(statusLayout);
    TP = NewServiceTP(this, prefix + QStringLiteral("TP"), StatusLbl, StatusPB);
    TP->OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) { TPComplete(Text, Headers, ID); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };

    source_ = description_.MakeSource();
    // MonitorBtn is created after this call, so a source must not set off DirLEChange while it
    // builds its controls.
    source_->BuildControls(*this, *layout);
    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    MonitorBtn = new QPushButton(kStart, this);
    MonitorBtn->setObjectName(prefix + QStringLiteral("MonitorBtn"));
    MonitorBtn->setVisible(false);
    bottom->addWidget(StatusPanel, 1);
    bottom->addWidget(MonitorBtn);
    layout->addLayout(bottom);

    // Connected last: DirLEChange uses both the source and MonitorBtn, which have to exist before
    // a text change can reach it.
    connect(DirBtn, &QToolButton::clicked, this, &TSourceTab::DirBtnClick);
    connect(DirLE, &QLineEdit::textChanged, this, &TSourceTab::DirLEChange);
    connect(MonitorBtn, &QPushButton::clicked, this, &TSourceTab::MonitorBtnClick);
}

TSourceTab::~TSourceTab() = default;

QString TSourceTab::SettingsKey() const
{
    const QString root = context_.SettingsKey();
    return description_.SubKey.isEmpty() ? root : root + u'\\' + description_.SubKey;
}

bool TSourceTab::Started() const
{
    return MonitorBtn->text() == kStop;
}

void TSourceTab::ShowFolder()
{
    dirLabel_->setVisible(true);
    DirLE->setVisible(true);
    DirBtn->setVisible(true);
}

void TSourceTab::Reset()
{
    MonitorBtn->setText(kStart);
    MonitorBtn->setVisible(false);
    dirLabel_->setVisible(false);
    DirLE->setVisible(false);
    DirBtn->setVisible(false);
    ShowSourceControls(false);
    source_->ResetControls(*this);
    // SaveSettings does nothing from here until LoadSettings has run again, so controls that were
    // just reset cannot overwrite the stored values.
    Loaded = false;
    UpdateMonitorBtn();
}

void TSourceTab::LoadSettings()
{
    const QString folder = ReadTabSetting(*this, QStringLiteral("Dir"));
    if (HoldsNullCharacter(folder))
        qCWarning(lcImport).noquote() << description_.Prefix << "source: the stored folder"
                                      << QString(folder).replace(QChar(u'\0'), u'?')
                                      << "is not watched: its name holds a null character";
    // A folder that cannot be reached now leaves the field empty, but the stored value is not
    // touched here, so a later load can still find it.
    DirLE->setText(IsFolder(folder) ? folder : QString());
    ShowFolder();
    // Called directly because setText signals nothing when the text is unchanged. With an existing
    // folder it also shows the source's controls, which has to come before the load:
    // LoadLookupPair skips hidden ones.
    DirLEChange();
    source_->LoadSettings(*this);
    // Once more, since the loaded values can change whether the source is ready.
    DirLEChange();
    Loaded = true;
    // A tab whose settings are complete starts by itself, without a click.
    if (MonitorBtn->isVisibleTo(this) && !Started())
        MonitorBtnClick();
}

void TSourceTab::SaveSettings()
{
    if (Loaded)
        source_->SaveSettings(*this);
}

void TSourceTab::ShowSourceControls(bool Show)
{
    source_->ShowControls(*this, Show);
}

bool TSourceTab::FolderExists() const
{
    return IsFolder(DirLE->text());
}

QString TSourceTab::FolderOfTab() const
{
    // Before a folder is watched, the one in the edit field stands in for it.
    return Vars.WatchedFolders.value(0, DirLE->text());
}

void TSourceTab::DirBtnClick()
{
    const QString folder = context_.ChooseFolder(DirLE->text());
    // An empty answer means no folder was chosen, and the present one stays.
    if (folder.isEmpty())
        return;
    DirLE->setText(folder);
    // Stored at once, as the choice does not wait for SaveSettings.
    WriteTabSetting(*this, QStringLiteral("Dir"), folder);
    ShowSourceControls(true);
    MonitorBtn->setVisible(FolderExists() && source_->Ready(*this));
}

void TSourceTab::DirLEChange()
{
    if (FolderExists()) {
        Vars.WatchedFolders = {DirLE->text()};
        ShowSourceControls(true);
        MonitorBtn->setVisible(source_->Ready(*this));
    } else {
        MonitorBtn->setVisible(false);
    }
    // A started tab stops itself when its folder goes away or its source is no longer ready. The
    // caption is "Stop" at this point, so the click handler takes its stopping branch.
    if (Started() && !MonitorBtn->isVisibleTo(this))
        MonitorBtnClick();
}

void TSourceTab::MonitorBtnClick()
{
    // Stopping changes the caption and nothing else: a file at work is finished, the queue is
    // kept, and ScanWatchedFolder adds no more because Started is now false.
    if (MonitorBtn->text() != kStart) {
        MonitorBtn->setText(kStart);
        UpdateMonitorBtn();
        return;
    }
    // A running worker keeps its queue: it would find it emptied under it.
    if (Vars.Busy)
        return;
    Vars.WatchedFolders = {DirLE->text()};
    // A start begins from nothing: the next scan queues and stamps the files afresh, and names
    // that cannot be taken are reported again.
    Vars.FileQueue.clear();
    Vars.ScanStamps.clear();
    Vars.PassedOver.clear();
    MonitorBtn->setText(kStop);
    UpdateMonitorBtn();
}

void TSourceTab::UpdateMonitorBtn()
{
    // Disabled just while a stopped tab's worker is still finishing, when MonitorBtnClick would
    // refuse to start anyway. A running tab can be stopped at any time.
    MonitorBtn->setEnabled(!(Vars.Busy && MonitorBtn->text() == kStart));
}

void TSourceTab::ScanWatchedFolder(const QStringList& Exclude)
{
    if (Vars.WatchedFolders.isEmpty() || !Started())
        return;
    // Marks where the new entries begin. Entries already queued keep their stamps, which TakeHead
    // compares and renews.
    const qsizetype before = Vars.FileQueue.size();
    const bool everyFile = description_.Include.isEmpty() || source_->ScansEveryFile(*this);
    QList<TPassedOver> passedOver;
    // A null extension list takes every file; whole comes back false when the scan was cut short,
    // and ReportPassedOver then forgets no names.
    const bool whole = ScanFolder(Vars.WatchedFolders.first(), Vars.FileQueue,
                                  everyFile ? nullptr : &description_.Include, &Exclude, &passedOver);
    ReportPassedOver(passedOver, whole);
    for (qsizetype i = before; i < Vars.FileQueue.size(); ++i) {
        const QString& path = Vars.FileQueue[i];
        // A file that vanished since the scan gets no stamp; ProcessQueue drops it when its turn
        // comes.
        if (const std::optional<TFileStamp> stamp = StampOf(path))
            Vars.ScanStamps.insert(path, *stamp);
    }
}

void TSourceTab::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    // Kept as it came for CheckKeptRecord, which reads the document size from it. The source
    // stores what it needs before EndWait, so the results are in Vars by the time Await returns.
    replyText_ = ResponseText;
    // The reply is matched to its request by the method still set on the component, which works
    // because one request runs at a time.
    source_->StoreReply(*this, TP->Server.Method, ResponseText);
    source_->StoreReplyHeaders(*this, TP->Server.Method, ResponseHeaders);
    EndWait();
}

void TSourceTab::TPFailure(const QString& StatusText, int StatusCode, int)
{
    Vars.ErrorText = QString::number(StatusCode) + QStringLiteral(":  ") + StatusText;
    Vars.Succeeded = false;
    // Never the file's fault: it stays first, and the rest of the queue waits with it for the
    // server rather than each failing in turn.
    Vars.ServerUnavailable = ServerCannotWork(StatusText, StatusCode);
    // Called after the general outcome is set, so the source sees the error text and the flags
    // already filled in.
    source_->StoreFailure(*this, StatusText, StatusCode);
    EndWait();
}

QString TSourceTab::RequestInFlight() const
{
    QString status = TP->UI.Parent.ActiveMsg;
    if (status.endsWith(kWaitingOnReply))
        status.chop(kWaitingOnReply.size());
    return u'"' + status + QStringLiteral("\" (") + fileAtWork_ + u')';
}

void TSourceTab::ReportHoldingTheStop(std::chrono::seconds Left) const
{
    // The stop is held up only by a request that is being waited for; otherwise there is nothing
    // to report.
    if (!Vars.Waiting)
        return;
    qCInfo(lcImport).noquote() << QStringLiteral("Stopping: the %1 source waits for the server's answer to %2; it is "
                                                 "broken off in %3 s")
                                      .arg(description_.Prefix, RequestInFlight())
                                      .arg(Left.count());
}

void TSourceTab::BreakOffAtTheStopDeadline(std::chrono::milliseconds Deadline)
{
    // Set even when no request is running, because Await then refuses to start another and the
    // file at work comes to its end.
    stopDeadlinePassed_ = true;
    // An answer that came in time may still wait for the main thread: broken off now, it would be
    // lost and its file taken for one the server never answered.
    if (!Vars.Waiting || TP->AnswerArrived())
        return;
    TP->Abort();
    qCWarning(lcImport).noquote() << QStringLiteral("Stopping: the %1 source's request %2 is broken off: the server "
                                                    "has not answered it within %3 s of the stop")
                                         .arg(description_.Prefix, RequestInFlight())
                                         .arg(double(Deadline.count()) / 1000);
    EndAsStopped();
}

void TSourceTab::EndAsStopped()
{
    abortedForStop_ = true;
    Vars.Succeeded = false;
    Vars.ErrorText = QStringLiteral("the service stopped before the server answered");
    // Makes ProcessQueue leave the file at the head of its queue in place of counting it as dealt
    // with.
    Vars.ServerUnavailable = true;
    EndWait();
}

void TSourceTab::EndWait()
{
    Vars.Waiting = false;
    // There is no loop when the answer arrives during Start or while WaitForReply processes
    // events; clearing Waiting is then enough to end the wait.
    if (waitLoop_)
        waitLoop_->quit();
}

// Every other window event runs meanwhile. A loop of its own, rather than processing events in
// turn, also lets the objects a request leaves for deletion go at once instead of piling up for
// the whole pass. Once the application has been told to quit no loop runs any more, so the wait
// goes on by processing events until the reply is there.
void TSourceTab::WaitForReply()
{
    while (Vars.Waiting) {
        QEventLoop loop;
        waitLoop_ = &loop;
        loop.exec();
        // The loop is destroyed at the end of this round, so the pointer must not outlive it for
        // EndWait to use.
        waitLoop_ = nullptr;
        if (Vars.Waiting)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TSourceTab::UseVarsLogin()
{
    // SyncRequest does not do this itself: a source that works under the login in Vars has to call
    // it before its request.
    TP->Login.UN = Vars.UserName;
    TP->Login.Pwd = Vars.Password;
}

bool TSourceTab::SyncRequest(TKWMethod Method, const QString& MethodText, const QString& Status,
                             const QStringList& PostParams, const QStringList& HeaderLines)
{
    // The component serves all of the tab's requests, so each field is set anew; a header or
    // parameter left from the last request would be sent along with this one.
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    TP->UI.Parent.ActiveMsg = Status;
    TP->PostParams = PostParams;
    TP->Server.RequestHeaders = HeaderLines;
    return Await([this] { TP->GetData(); });
}

bool TSourceTab::Await(const std::function<void()>& Start)
{
    // Success is assumed, and TPFailure or EndAsStopped takes it back. The state has to be set
    // before Start: an answer that came during the call would otherwise be overwritten, and the
    // wait would not end. ServerUnavailable is not cleared here, so it lasts until ProcessQueue
    // ends its pass.
    Vars.Succeeded = true;
    Vars.Waiting = true;
    Vars.ErrorText.clear();
    // Once the stop deadline has passed no request is sent, and the caller sees the same failure
    // as for one that was broken off.
    if (stopDeadlinePassed_) {
        EndAsStopped();
        return false;
    }
    context_.SetBusyIcon(true);
    Start();
    WaitForReply();
    context_.SetBusyIcon(false);
    return Vars.Succeeded;
}

QString TSourceTab::UploadedRecord(const QString& Path, const std::optional<TFileStamp>& Stamp)
{
    if (!Stamp)
        return {};
    // Looked up by path and stamp together, so a new file under an old name is not taken for the
    // one already uploaded.
    const std::optional<TPendingUpload> entry = pendingUploads_.Find(Path, *Stamp);
    return entry && entry->State == TPendingState::Uploaded ? entry->RecordID : QString();
}

bool TSourceTab::IsKeptFile(const QString& Record)
{
    if (!Vars.FileStamp)
        return false;
    const std::optional<TPendingUpload> entry = pendingUploads_.Find(Vars.FilePath, *Vars.FileStamp);
    return entry && entry->RecordID == Record;
}

void TSourceTab::KeepPendingUpload(bool Uploaded)
{
    // The state decides the next try: RecordMade makes StartFile offer the record for the upload,
    // while Uploaded makes TakeFile try the delete alone. Without a stamp the file could not be
    // recognised again, so nothing is kept.
    if (Vars.FileStamp)
        pendingUploads_.Keep(Vars.FilePath, *Vars.FileStamp, Vars.RecordID,
                             Uploaded ? TPendingState::Uploaded : TPendingState::RecordMade);
}

QString TSourceTab::CreateRecordAndUpload(const TRecordEntryList& Entry, const QStringList& FieldBlocks,
                                          const TFinalSteps& Steps)
{
    // An ID here comes from an earlier try whose upload was not confirmed; that record is used
    // again and no second one is made.
    Vars.RecordID = Vars.PendingRecordID;
    if (Vars.RecordID.isEmpty()) {
        if (!SyncRequest(TKWMethod::MethodCreateRecord, QStringLiteral("CreateRecord"),
                         QStringLiteral("Creating Record - Waiting on Reply..."),
                         Entry.PostParams(TRecordEntryList::TBlockOrder::AsAdded) + FieldBlocks,
                         (Steps.DocFollows ? QStringList{DefaultValuesHeader(), DocFollowsHeader(!Vars.FilePath.isEmpty())}
                                           : QStringList{DefaultValuesHeader()})
                             + Steps.RecordHeaders))
            return QStringLiteral("the record was not created: ") + Vars.ErrorText;
        // StoreClientReply leaves the ID empty when the reply has no second item, and "0" names no
        // record either.
        if (Vars.RecordID.isEmpty() || Vars.RecordID == u"0")
            return QStringLiteral("the server named no new record");
        // Kept as soon as the record exists and before the upload starts. If the upload fails or
        // the service ends in between, the next try finds this record.
        if (!Vars.FilePath.isEmpty()) {
            Vars.PendingRecordID = Vars.RecordID;
            KeepPendingUpload(false);
        }
    } else {
        const TKeptRecordCheck kept = CheckKeptRecord();
        // The reason is empty when the server already holds the file, and the caller then counts
        // the file as imported.
        if (!kept.Upload)
            return kept.Reason;
    }
    // An entry without a file is finished once its record exists.
    if (Vars.FilePath.isEmpty())
        return {};
    return UploadToRecord(Steps);
}

// The server may have taken the whole upload to a record kept from an earlier try and the reply
// been lost: the service killed or stopped before it came, the connection cut. Sent again, the
// file would be a second document of the record. The size of the record's documents tells: none,
// and the file goes up; the file's own size, and the server has it: the file goes as after an
// accepted upload (only while it is still the file that was checked); any other size, and the
// record holds a document that may not be this file's, which is left for a person to look at.
TSourceTab::TKeptRecordCheck TSourceTab::CheckKeptRecord()
{
    const QString record = Vars.RecordID;
    if (!SyncRequest(TKWMethod::MethodGetDocumentFileSize, QStringLiteral("GetDocumentFileSize"),
                     QStringLiteral("Checking Record #") + record + QStringLiteral(" for its Document - Waiting on Reply..."),
                     {record}))
        return {false, QStringLiteral("the server did not say whether record ") + record
                           + QStringLiteral(" holds the file already: ") + Vars.ErrorText};
    bool isNumber = false;
    // For a file of 2048 bytes, "0" lets the upload go ahead, "2048" means the server has it, and
    // "4096" leaves the file with a reason. An empty answer or "abc" is no size at all and leaves
    // it too.
    const qint64 held = replyText_.trimmed().toLongLong(&isNumber);
    if (!isNumber || held < 0)
        return {false, QStringLiteral("the server did not say whether record ") + record
                           + QStringLiteral(" holds the file already: it answered '") + replyText_.left(40) + u'\''};
    if (held == 0)
        return {true, {}};
    if (!Vars.FileStamp || held != Vars.FileStamp->Size)
        return {false, QStringLiteral("record %1, made for the file, holds a document of %2 bytes where the file has %3")
                           .arg(record)
                           .arg(held)
                           .arg(Vars.FileStamp ? Vars.FileStamp->Size : 0)};
    // Right before the delete: only the very file the record was made for may go as the server's.
    if (!IsKeptFile(record))
        return {false, QStringLiteral("record %1, made for the file, holds a document of its size, but the file is "
                                      "no longer the one it was made for")
                           .arg(record)};
    qCInfo(lcImport).noquote() << description_.Prefix << "source: record" << record << "holds" << Vars.FilePath
                               << "already, uploaded before the reply was lost; not sent again";
    // An empty delete failure means the file is gone: StaysAsTaken then forgets its entry and
    // returns false, and the outcome is set. After a failed delete it has reported the stay
    // itself.
    if (!StaysAsTaken(DeleteFileOrRecycleQuietly(Vars.FilePath, false)))
        Vars.Outcome = QStringLiteral("Imported before (record ") + record + u')';
    return {false, {}};
}

QString TSourceTab::UploadRevision()
{
    // Vars.RecordID must already name the record to revise. The default steps add no headers.
    return UploadDocument(TKWMethod::MethodCreateRevision, {});
}

QString TSourceTab::UploadToRecord(const TFinalSteps& Steps)
{
    return UploadDocument(Steps.AsRevision ? TKWMethod::MethodCreateRevision : TKWMethod::MethodCreateDocument, Steps);
}

QString TSourceTab::UploadDocument(TKWMethod Method, const TFinalSteps& Steps, const QString& Status)
{
    const bool revision = Method == TKWMethod::MethodCreateRevision;
    const bool replacement = Method == TKWMethod::MethodModifyDocument;
    const QString what = revision ? QStringLiteral("Revision") : QStringLiteral("Document");
    // The fields are set here and not through SyncRequest because the file goes out with PostFile,
    // which takes its own arguments.
    TP->Server.Method = Method;
    TP->Server.MethodText = (replacement ? QStringLiteral("Modify") : QStringLiteral("Create")) + what;
    const QString shown = Steps.StatusNamesFile ? QFileInfo(Vars.FilePath).fileName() : Vars.FilePath;
    // Without a Status given, replacing a.pdf in record 512 reads "Replacing Document 'a.pdf' for
    // Record #512", followed by the waiting text that RequestInFlight cuts off again.
    TP->UI.Parent.ActiveMsg = !Status.isEmpty()
                                  ? Status
                                  : (replacement ? QStringLiteral("Replacing ") : QStringLiteral("Creating ")) + what
                                        + QStringLiteral(" '") + shown + QStringLiteral("' for Record #") + Vars.RecordID
                                        + kWaitingOnReply;
    TP->UI.Parent.IdleMsg = kIdleText;
    TP->PostParams.clear();
    // The order is fixed: the leading headers, then the record's ID, then the remaining ones.
    TP->Server.RequestHeaders =
        Steps.LeadingUploadHeaders + QStringList{QStringLiteral("ID: ") + Vars.RecordID} + Steps.UploadHeaders;
    TP->DeleteAfterUpload = true;
    // Device and inode name the very file StartFile looked at; by now the path alone could lead to
    // another.
    TP->UploadIdentity = Vars.FileStamp ? TSVFileIdentity{Vars.FileStamp->Device, Vars.FileStamp->Inode} : TSVFileIdentity{};
    const bool uploaded = Await([this, &Steps] { TP->PostFile(Vars.FilePath, Steps.UploadName); });
    // Both are taken back whether or not the upload worked, so that they do not carry over to the
    // component's next transfer.
    TP->DeleteAfterUpload = false;
    TP->UploadIdentity = {};
    if (!uploaded)
        return QStringLiteral("the upload to record ") + Vars.RecordID + QStringLiteral(" failed: ") + Vars.ErrorText;
    // The document has arrived even if the file could not be deleted, so that is not returned as a
    // failure. StaysAsTaken notes it, and the next pass tries the delete alone.
    StaysAsTaken(TP->DeleteFailure);
    return {};
}

// A file that is gone, or changed since it was checked, is done with: a changed one is a new file.
bool TSourceTab::StaysAsTaken(const QString& DeleteFailure)
{
    if (DeleteFailure.isEmpty() || !Vars.FileStamp) {
        pendingUploads_.Forget(Vars.FilePath);
        return false;
    }
    if (!pendingUploads_.Keep(Vars.FilePath, *Vars.FileStamp, Vars.RecordID, TPendingState::Uploaded))
        return false;
    ReportStay(Vars.FilePath, Vars.RecordID, DeleteFailure);
    // A source can point Vars.FilePath at a file other than the queued one. Only the queued file's
    // own stay may turn TakeFile's result into Stays.
    if (Vars.FilePath == fileAtWork_)
        fileAtWorkStays_ = true;
    return true;
}

TSourceTab::TTaken TSourceTab::DeleteUploadedAgain(const QString& Record)
{
    const QString& path = Vars.FilePath;
    // Right before the delete: another file put in its place since is a new file.
    if (!IsKeptFile(Record))
        return {TTaken::TKind::Left, QStringLiteral("the file changed while it was looked at; it is taken at the next pass")};
    if (const QString failure = DeleteFileOrRecycleQuietly(path, false); !failure.isEmpty()) {
        // This can repeat at each pass, so the detail goes to the debug log; ReportStay warns
        // again only when its text changes.
        qCDebug(lcImport).noquote() << description_.Prefix << "source: the delete of" << path
                                    << "was tried again and failed:" << failure;
        ReportStay(path, Record, failure);
        return {TTaken::TKind::Stays, {}};
    }
    pendingUploads_.Forget(path);
    qCInfo(lcImport).noquote() << description_.Prefix << "source: deleted" << path
                               << QStringLiteral("at last; it was imported into record %1 before").arg(Record);
    Vars.Outcome = QStringLiteral("Deleted at last; imported into record %1 before").arg(Record);
    return {};
}

TFileCheck TSourceTab::StartFile(const QString& Path)
{
    Vars.UserName = context_.LoginUserName();
    Vars.Password = context_.LoginPassword();
    // Marks that no master record is known yet; RecordUnder turns it into "0".
    Vars.MDTID = QStringLiteral("-1");
    Vars.RecordID.clear();
    Vars.SFName.clear();
    Vars.SFID.clear();
    Vars.SGName.clear();
    Vars.SGID.clear();
    Vars.DTName.clear();
    Vars.DTID.clear();
    Vars.ClassPath.clear();
    Vars.Outcome.clear();
    Vars.FilePath = Path;
    Vars.FileStamp.reset();
    Vars.PendingRecordID.clear();
    keptEntry_.reset();
    // An empty path still gets the login and a clean Vars, which serves work that has no file; the
    // Missing result comes after that.
    if (Path.isEmpty())
        return TFileCheck::Missing;
    // Vars.FileStamp is handed over to be filled and is read in the next line. A file changed
    // since its last try has another stamp, so its old entry does not match.
    const TFileCheck check = CheckFileInFolder(Path, FolderOfTab(), Vars.FileStamp);
    keptEntry_ = Vars.FileStamp ? pendingUploads_.Find(Path, *Vars.FileStamp) : std::nullopt;
    // Only a record still waiting for its document is offered to CreateRecordAndUpload. TakeFile
    // deals with an entry marked Uploaded before the source is asked.
    if (keptEntry_ && keptEntry_->State == TPendingState::RecordMade)
        Vars.PendingRecordID = keptEntry_->RecordID;
    return check;
}

void TSourceTab::ReportStay(const QString& Path, const QString& Record, const QString& Failure)
{
    const QString stay = QStringLiteral("into record %1; the file could not be deleted: %2; only its delete is tried again")
                             .arg(Record, Failure);
    SayOnce(Path, QStringLiteral("Imported ") + stay, QStringLiteral("source: imported %1 ").arg(Path) + stay);
}

void TSourceTab::ReportAbandoned(const QString& Path, const QString& Reason)
{
    SayOnce(Path, QStringLiteral("Left in place: ") + Reason, QStringLiteral("source: left %1 in place: %2").arg(Path, Reason));
}

// Said again only once the outcome changes.
void TSourceTab::SayOnce(const QString& Path, const QString& Outcome, const QString& Journal)
{
    // ProcessQueue removes the remembered outcome when the file is done or gone, so the same
    // trouble with a later file of that name is reported again.
    if (Vars.LastFailure.value(Path) == Outcome)
        return;
    Vars.LastFailure.insert(Path, Outcome);
    qCWarning(lcImport).noquote() << description_.Prefix << Journal;
    context_.FileDone(description_.ShownCaption(), Path, Outcome);
}

// A name is forgotten once a whole scan no longer finds it, so the list stays as long as the folder
// holds such names; a scan the queue's bound cut short forgets none.
void TSourceTab::ReportPassedOver(const QList<TPassedOver>& Found, bool Whole)
{
    // A whole scan starts from an empty list and adds what it found, which drops the names no
    // longer there. A partial one starts from the old list.
    QHash<QString, QString> kept = Whole ? QHash<QString, QString>() : Vars.PassedOver;
    for (const TPassedOver& name : Found) {
        // Reported when the name is new or its reason has changed, as an unknown name gives an
        // empty reason here.
        if (Vars.PassedOver.value(name.Path) != name.Reason) {
            qCWarning(lcImport).noquote() << description_.Prefix << "source: cannot take" << name.Path + u':'
                                          << name.Reason;
            context_.FileDone(description_.ShownCaption(), name.Path, QStringLiteral("Not taken: ") + name.Reason);
        }
        kept.insert(name.Path, name.Reason);
    }
    Vars.PassedOver = std::move(kept);
}

// Whether the head may be worked now: a file younger than the poll interval, or one whose size or
// last change moved since it was queued, is still being written.
bool TSourceTab::TakeHead(const QString& Head)
{
    const std::optional<TFileStamp> now = StampOf(Head);
    if (!now)
        return false;
    const auto scanned = Vars.ScanStamps.constFind(Head);
    // Without an earlier stamp there is nothing to compare, and the file counts as unchanged.
    const bool changed = scanned != Vars.ScanStamps.cend() && *scanned != *now;
    // Renewed even when the file is refused: a file that grew from 10 to 20 bytes waits this time
    // and passes the comparison next time if it still has 20.
    Vars.ScanStamps.insert(Head, *now);
    // The times are in days, so a difference of 0.0005 is 43.2 seconds: enough for a poll interval
    // of 30, too young for one of 60. A modification time in the future gives a negative age, and
    // such a file waits as well.
    const double age = (NowUTC() - FileModifiedTime(Head)) * kSecondsPerDay;
    return !changed && context_.PollInterval() <= age && !source_->Waits(*this, Head);
}

TSourceTab::TTaken TSourceTab::TakeFile(const QString& Path)
{
    // Reset for each file, since StaysAsTaken sets it and nothing else clears it.
    fileAtWorkStays_ = false;
    switch (StartFile(Path)) {
    case TFileCheck::Missing:
        return {TTaken::TKind::Left, QStringLiteral("the file is no longer a file")};
    case TFileCheck::Outside:
        return {TTaken::TKind::Left, QStringLiteral("the file leads outside the folder")};
    case TFileCheck::Inside:
        break;
    }
    // The server already has this file, so the source is not called and nothing is imported twice;
    // what is left is the delete.
    if (keptEntry_ && keptEntry_->State == TPendingState::Uploaded)
        return DeleteUploadedAgain(keptEntry_->RecordID);
    // Done before the source runs, so that no record is made for a file that could not be
    // uploaded. It relies on CheckFileInFolder having filled the stamp of a file found inside the
    // folder.
    if (source_->UploadsQueuedFiles()) {
        const TUploadCheck check =
            CheckUploadFile(Path, platform::FileIdentity{Vars.FileStamp->Device, Vars.FileStamp->Inode});
        if (check.Fault == TUploadCheck::TFault::Empty)
            return {TTaken::TKind::Left, QStringLiteral("the file is empty")};
        if (check.Fault == TUploadCheck::TFault::Unreadable)
            return {TTaken::TKind::Left, QStringLiteral("the file cannot be read: ") + check.Reason};
    }
    if (QString reason = source_->ProcessFile(*this); !reason.isEmpty())
        return {TTaken::TKind::Left, std::move(reason)};
    return {fileAtWorkStays_ ? TTaken::TKind::Stays : TTaken::TKind::Done, {}};
}

// What is kept of a file that is not there at one pass (a share that dropped, a file moved out
// for a moment) stays: it goes only once the file is finished with, or away for long.
void TSourceTab::ForgetFilesLongAway()
{
    const auto now = std::chrono::steady_clock::now();
    // The default time point means no check has been made yet, so the first pass always makes one.
    // The interval is measured with the steady clock, which a change of the system time does not
    // move.
    if (lastAwayCheck_ != std::chrono::steady_clock::time_point{} && now - lastAwayCheck_ < kAwayCheckInterval)
        return;
    lastAwayCheck_ = now;
    pendingUploads_.ForgetLongAway(std::chrono::system_clock::now());
    TLineMarks::ForgetLongAway(context_.EntryStore(), SettingsKey(), std::chrono::system_clock::now());
}

void TSourceTab::ProcessQueue()
{
    QStringList hold;
    {
        // The inner block ends the busy state before the held files are queued again, also when an
        // exception leaves it.
        BusyScope busy(Vars.Busy, [this] { UpdateMonitorBtn(); });
        ForgetFilesLongAway();
        source_->QueueStarted(*this, Vars.FileQueue.size());
        while (!Vars.FileQueue.isEmpty()) {
            QCoreApplication::processEvents();
            // Handling events can change the queue or bring a stop request, so both are checked
            // before first() is called.
            if (context_.StopRequested() || Vars.FileQueue.isEmpty())
                break;
            // A copy and not a reference, because the queue may change while the file is worked
            // on.
            const QString head = Vars.FileQueue.first();
            if (!IsExistingFile(head, false)) {
                // The file is gone, and what was remembered about it must not be applied to a
                // later file of the same name.
                Vars.ScanStamps.remove(head);
                Vars.LastFailure.remove(head);
            } else if (!TakeHead(head)) {
                // Set aside, so that one file still being written does not hold up those behind
                // it.
                hold.append(head);
            } else {
                fileAtWork_ = head;
                const TTaken taken = TakeFile(head);
                fileAtWork_.clear();
                switch (taken.Kind) {
                case TTaken::TKind::Left:
                    // The file leaves the queue but stays in its folder, where a later scan can
                    // find it again.
                    ReportAbandoned(head, taken.Reason);
                    break;
                case TTaken::TKind::Done:
                    Vars.LastFailure.remove(head);
                    Vars.ScanStamps.remove(head);
                    context_.FileDone(description_.ShownCaption(), head,
                                      Vars.Outcome.isEmpty() ? QStringLiteral("Imported") : Vars.Outcome);
                    break;
                case TTaken::TKind::Stays:
                    // Nothing to say here, as ReportStay has already told of it.
                    break;
                }
                // The server cannot take work now: the head stays first for the next pass.
                if (Vars.ServerUnavailable)
                    break;
            }
            // Removed only if it is still first: events handled during the work may have changed
            // the queue, and another file would be lost from it.
            if (!Vars.FileQueue.isEmpty() && Vars.FileQueue.first() == head)
                Vars.FileQueue.removeFirst();
        }
    }
    for (const QString& path : hold) {
        // A scan that ran during the pass may have queued the file again, and it should not be
        // listed twice.
        if (!Vars.FileQueue.contains(path))
            Vars.FileQueue.append(path);
    }
    // Reset after the pass, so that the next one tries the server again with the file left at the
    // head.
    Vars.ServerUnavailable = false;
}

}  // namespace service
