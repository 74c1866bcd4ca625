/*
 * Watches a folder and hands files saved there to the OnGSCreate and OnGSModify callbacks.
 * TSVGSThread waits for changes, collects them under a mutex and posts a message; TSVGS takes them
 * out in customEvent, on its own thread, filters them and raises the callbacks. SetActive starts
 * and stops this and first reloads the settings from the registry if a key path is set. The free
 * functions at the end keep a list of copied files and delete them at the next SetActive.
 */
#include "SVGS.h"

#include "ClientFolders.h"
#include "SVTP.h"
#include "SVTKWFiles.h"
#include "SVTKWRegistry.h"
#include "WindowHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcGlimsave, "stavlin.glimsave")

using platform::DirectoryChange;
using platform::DirectoryWatcher;
using platform::RegistryRoot;

// Takes over the watcher. Form is the handle the thread posts its messages to.
TSVGSThread::TSVGSThread(std::unique_ptr<DirectoryWatcher> Watcher, qintptr Form)
    : watcher_(std::move(Watcher))
    , form_(Form)
{
    setObjectName(QStringLiteral("SVGSThread"));
}

// run uses the watcher and the lists, so it must have ended before the members are destroyed.
TSVGSThread::~TSVGSThread()
{
    Stop();
}

void TSVGSThread::Stop()
{
    // The flag is set before the wake-up; the other way round, the thread could wake, find it
    // still false and wait again. A second call does no harm, which matters because StopWatching
    // calls Stop and the destructor calls it again.
    stopping_ = true;
    watcher_->Wake();
    wait();
}

// Leaves an empty list behind, so each change is handed out once. When two batches gather before
// the first message is handled, that message gets both and the second finds nothing.
std::vector<TKWMonitorInfo> TSVGSThread::TakeChanges()
{
    QMutexLocker lock(&mutex_);
    return std::exchange(changes_, {});
}

QString TSVGSThread::Problem() const
{
    QMutexLocker lock(&mutex_);
    return problem_;
}

void TSVGSThread::run()
{
    // Only a watcher that asks for timed rescans gets a time limit; a timeout then leads to
    // Rescan, which looks for changes itself.
    const int timeout = watcher_->NeedsTimedRescan() ? kRemoteRescanMs : -1;
    std::vector<DirectoryChange> changes;
    while (!stopping_) {
        changes.clear();
        const auto result = watcher_->Wait(timeout, changes);
        if (stopping_ || result == DirectoryWatcher::WaitResult::Woken)
            continue;
        if (result == DirectoryWatcher::WaitResult::TimedOut)
            watcher_->Rescan(changes);
        if (!changes.empty()) {
            {
                // The lock is released before posting, so the receiver does not have to wait for
                // it. The thread's own address goes along to let customEvent recognize messages of
                // an earlier thread.
                QMutexLocker lock(&mutex_);
                for (const auto& change : changes)
                    changes_.push_back({static_cast<quint8>(change.Action), change.Name, change.NewName});
            }
            platform::postMessage(form_, WM_GS_CHANGES, 0, reinterpret_cast<qintptr>(this));
        }
        // Changes found in the same round have been posted above. The problem text is stored
        // before the message, so it is ready when the message is handled, and the thread then
        // ends.
        if (result == DirectoryWatcher::WaitResult::RootGone) {
            {
                QMutexLocker lock(&mutex_);
                problem_ = watcher_->Problem();
            }
            platform::postMessage(form_, WM_GS_STOPPED, 0, reinterpret_cast<qintptr>(this));
            return;
        }
    }
}

namespace {

bool EndsWithAnyCase(const QString& Name, std::initializer_list<QLatin1StringView> Endings)
{
    for (const auto& ending : Endings) {
        if (Name.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString FlagText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// Judges the last part of the path only: "sub/a.PDF" is kept, while "sub/~$a.docx", which is how
// Office names its owner files, and "a.TMP" are not. A path ending in a slash has no file name and
// is dropped too.
bool GSKeepsName(const QString& Name)
{
    const QString fileName = QFileInfo(Name).fileName();
    return !fileName.isEmpty() && !fileName.startsWith(QLatin1StringView("~$"))
           && !EndsWithAnyCase(fileName, {QLatin1StringView(".tmp"), QLatin1StringView(".err"), QLatin1StringView(".~pdf")});
}

// Some programs save by writing a temporary file and renaming it to the real name. "x.tmp" to
// "x.pdf" and "A1B2" to "a.docx" count as saves, since the old name is dropped or has no suffix;
// "old.docx" to "new.docx" is a plain rename and does not.
bool GSRenameSavesFile(const QString& OldName, const QString& NewName)
{
    const QString oldFile = QFileInfo(OldName).fileName();
    const bool oldDropped = !GSKeepsName(OldName) || oldFile.startsWith(u'.') || QFileInfo(oldFile).suffix().isEmpty();
    return oldDropped && GSKeepsName(NewName);
}

TSVGS::TSVGS(QObject* Owner)
    : QObject(Owner)
{
    UI.Settings.ImplicitOverrideUI = true;
    UI.Position.Parent = qobject_cast<QWidget*>(Owner);
    UI.Position.Style = TSVUIPositionStyle::UIPSMiddleCenter;
    UI.Hourglass = false;
}

QString TSVGS::InstanceKey() const
{
    return UI.Settings.RegKeyPath + u'\\' + QString::number(ID);
}

void TSVGS::LoadFromRegistry()
{
    const QString key = InstanceKey();
    auto value = [&key](const char* Name) {
        return TKWRegGetValueString(RegistryRoot::CurrentUser, key, QString::fromLatin1(Name));
    };
    InstanceName = value("Name");
    Dir = value("Dir");
    DTName = value("DTName");
    bool number = false;
    // A missing or unreadable number makes toInt return 0, which could pass for an ID, so it is
    // replaced with -1, the value for none.
    DTID = value("DTID").toInt(&number);
    if (!number)
        DTID = -1;
    TitleAsFilename = value("TitleAsFilename") == u"1";
    UseCheckInForm = value("UseCheckInForm") == u"1";
    DeleteAfterUpload = value("DeleteAfterUpload") == u"1";
}

// A non-empty name marks an instance as stored, so one saved without a name counts as not stored.
bool TSVGS::IsStored() const
{
    return ID >= 0 && !UI.Settings.RegKeyPath.isEmpty()
           && !TKWRegGetValueString(RegistryRoot::CurrentUser, InstanceKey(), QStringLiteral("Name")).isEmpty();
}

void TSVGS::SaveToRegistry() const
{
    const QString key = InstanceKey();
    auto write = [&key](const char* Name, const QString& Value) {
        TKWRegSetValueString(RegistryRoot::CurrentUser, key, QString::fromLatin1(Name), Value);
    };
    write("Name", InstanceName);
    write("Dir", Dir);
    write("DTName", DTName);
    write("DTID", DTName.isEmpty() ? QStringLiteral("-1") : QString::number(DTID));
    write("TitleAsFilename", FlagText(TitleAsFilename));
    write("UseCheckInForm", FlagText(UseCheckInForm));
    write("DeleteAfterUpload", FlagText(DeleteAfterUpload));
}

// With a key path set, the registry overwrites the settings in memory, so changes must be saved
// before this call. An old watcher is stopped in either case; activating again restarts it with
// the current folder.
void TSVGS::SetActive(bool Value)
{
    if (!UI.Settings.RegKeyPath.isEmpty())
        LoadFromRegistry();
    CleanupGSCopies();
    active_ = Value;
    StopWatching();
    if (!Value)
        return;
    auto watcher = std::make_unique<DirectoryWatcher>(Dir);
    if (!watcher->Start()) {
        Report(watcher->Problem());
        return;
    }
    // Changes arrive as names relative to the folder being watched. Dir may be set to another one
    // meanwhile, so the paths are built from this copy.
    watchedDir_ = Dir;
    thread_ = std::make_unique<TSVGSThread>(std::move(watcher), platform::handleOf(this));
    thread_->start();
    qCInfo(lcGlimsave) << "Watching" << watchedDir_ << "for the Glimsave instance" << ID << InstanceName;
}

void TSVGS::StopWatching()
{
    if (!thread_)
        return;
    thread_->Stop();
    thread_.reset();
}

void TSVGS::Report(const QString& Text)
{
    qCWarning(lcGlimsave).noquote() << "Glimsave instance" << ID << InstanceName << ":" << Text;
    if (OnProblem)
        OnProblem(QStringLiteral("Glimsave '%1': %2").arg(InstanceName, Text));
}

void TSVGS::customEvent(QEvent* Event)
{
    if (Event->type() != platform::WindowMessageEvent::eventType())
        return;
    const auto* message = static_cast<platform::WindowMessageEvent*>(Event);
    // A message of a watcher stopped since it was posted is stale.
    if (!thread_ || message->lParam() != reinterpret_cast<qintptr>(thread_.get()))
        return;
    if (message->message() == WM_GS_CHANGES) {
        for (const auto& change : thread_->TakeChanges())
            Handle(change);
    } else if (message->message() == WM_GS_STOPPED) {
        // Changes still waiting are handled first. The problem text is fetched before
        // StopWatching, which destroys the thread that holds it.
        for (const auto& change : thread_->TakeChanges())
            Handle(change);
        const QString problem = thread_->Problem();
        StopWatching();
        Report(problem + QStringLiteral("  Its files are no longer checked in."));
    }
}

// New folders are skipped, and a rename that completes a save is raised as a modification under
// the new name. Other actions, such as a file being removed, raise nothing.
void TSVGS::Handle(const TKWMonitorInfo& Change)
{
    switch (Change.Action) {
    case DirectoryChange::Added:
        if (!QFileInfo(watchedDir_ + u'/' + Change.Name).isDir())
            Raise(OnGSCreate, Change.Name);
        break;
    case DirectoryChange::Modified:
        Raise(OnGSModify, Change.Name);
        break;
    case DirectoryChange::Renamed:
        if (GSRenameSavesFile(Change.Name, Change.NewName))
            Raise(OnGSModify, Change.NewName);
        break;
    default:
        break;
    }
}

void TSVGS::Raise(const TOnGSEvent& Event, const QString& Relative)
{
    const QString path = watchedDir_ + u'/' + Relative;
    // The file may have gone between the change and its message, so it is checked again before the
    // callback gets its path.
    if (!GSKeepsName(Relative) || !QFileInfo(path).isFile())
        return;
    for (QLabel* output : {UI.Parent.StatusPanel.data(), UI.Parent.StatusLabel.data()})
        if (output)
            output->setText(UI.Parent.IdleMsg);
    // The callback may destroy this object, so its members are used afterwards only if it is still
    // there.
    const QPointer<TSVGS> alive(this);
    if (Event)
        Event(path, DTName.isEmpty() ? -1 : DTID, TitleAsFilename, UseCheckInForm, DeleteAfterUpload, ID);
    if (alive)
        PostCompleteMessage(UI.Parent, UI.Position.Parent);
}

QString GSCleanupFile()
{
    const QString folder = ClientDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Cleanup.GS");
}

QString GSCopyFolder()
{
    const QString temp = GetTempDir();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("GS");
}

void CleanupGSCopies()
{
    const QString list = GSCleanupFile();
    QFile file(list);
    if (list.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // The closing slash keeps a neighbour such as "GS2" from matching, and cleaning each path
    // first resolves "..", so "GS/../a.txt" does not match either. Without a copy folder this is
    // just "/", and the length test below rejects every line.
    const QString copies = QDir::cleanPath(GSCopyFolder()) + u'/';
    const auto lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    file.close();
    for (const QString& line : lines) {
        const QString path = QDir::cleanPath(line.trimmed());
        // Only copies this client made: the list names nothing else it may delete.
        if (copies.size() <= 1 || !path.startsWith(copies)) {
            qCWarning(lcGlimsave) << "The cleanup list names a file outside the copy folder; it is left alone:" << path;
            continue;
        }
        QFile::remove(path);
        const QString eventFolder = QFileInfo(path).path();
        // The copy folder itself stays. rmdir removes only empty folders, so one that still holds
        // another file remains.
        if (eventFolder + u'/' != copies)
            QDir(copies).rmdir(eventFolder);
    }
    QFile::remove(list);
}

// Writes one UTF-8 path per line, the form CleanupGSCopies reads back; opening for append creates
// the list when there is none.
void AppendGSCleanup(const QString& Path)
{
    const QString list = GSCleanupFile();
    QFile file(list);
    if (list.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcGlimsave) << "The copy cannot be listed for cleanup:" << Path << list;
        return;
    }
    file.write(Path.toUtf8() + '\n');
}
