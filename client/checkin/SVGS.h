#pragma once

#include "DirectoryWatcher.h"
#include "SVTKWDecs.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TSVGSUIFrm;
class TSVTP;

// One change in a watched folder, as the watcher thread reports it to its instance.
struct TKWMonitorInfo {
    quint8 Action = 0;  // 0 added, 1 removed, 2 renamed, 3 modified
    QString Name;       // relative to the watched folder (the old name of a rename)
    QString NewName;    // renames only
};

// (Filename, DTID, TitleAsFilename, UseCheckInForm, DeleteAfterUpload, ID)
using TOnGSEvent = std::function<void(const QString& Filename, int DTID, bool TitleAsFilename, bool UseCheckInForm,
                                      bool DeleteAfterUpload, int ID)>;

// The window messages a watcher thread posts to its instance.
constexpr quint32 WM_GS_CHANGES = 0x0400 + 1;  // WM_USER+1: changes wait in the thread's queue
constexpr quint32 WM_GS_STOPPED = 0x0400 + 2;  // the watcher ended on its own (`Problem` says why)

// Watches one folder's subtree on a thread of its own and posts each batch of changes to a
// window handle. `Stop` wakes and joins it.
class TSVGSThread : public QThread {
public:
    // Rescan period of folders on network file systems, where inotify sees only local changes.
    static constexpr int kRemoteRescanMs = 10000;

    TSVGSThread(std::unique_ptr<platform::DirectoryWatcher> Watcher, qintptr Form);
    ~TSVGSThread() override;

    // The changes posted so far, in order; the receiver takes them all.
    std::vector<TKWMonitorInfo> TakeChanges();
    void Stop();
    QString Problem() const;

protected:
    void run() override;

private:
    std::unique_ptr<platform::DirectoryWatcher> watcher_;
    const qintptr form_;
    std::atomic<bool> stopping_{false};
    mutable QMutex mutex_;
    std::vector<TKWMonitorInfo> changes_;
    QString problem_;
};

// A watched-folder filter of the instance: added and modified files only, no folder, no office
// lock file ("~$"), no temporary or error file (".tmp", ".err", ".~pdf").
bool GSKeepsName(const QString& Name);

// The change of a file the instance passes on as "modified": Linux programs save by writing a
// hidden or temporary file and renaming it over the name.
bool GSRenameSavesFile(const QString& OldName, const QString& NewName);

// One Glimsave instance: a watched folder and how its files are checked in.
class TSVGS : public QObject {
    Q_OBJECT
public:
    explicit TSVGS(QObject* Owner = nullptr);
    ~TSVGS() override;

    // The editor's caption ("Glimsave" when empty), the instances' key
    // "Software\Tolvaine\<title>\Client\Glimsave\Instances" (the editor's placement lies under
    // it, the values under "<key>\<ID>"), where the editor shows, and the status outputs a
    // reported file sets idle and the message it posts.
    TSVSimpleUI UI;

    int ID = -1;
    QString InstanceName;
    QString Dir;
    QString DTName;
    int DTID = -1;
    bool TitleAsFilename = false;
    bool UseCheckInForm = true;
    bool DeleteAfterUpload = false;
    TOnGSEvent OnGSCreate;
    TOnGSEvent OnGSModify;
    // A watcher that could not start or ended on its own; the text names the folder and why.
    std::function<void(const QString& Text)> OnProblem;

    bool Active() const { return active_; }
    // Reads the stored values, empties the cleanup list and starts (or stops) the watcher.
    void SetActive(bool Value);
    bool Watching() const { return thread_ != nullptr; }
    // Stops and joins the watcher; `Active` stays as it is.
    void StopWatching();

    // The editor in create or modify mode with the session's connection for the document type
    // control; with Show it shows modally and gives its modal result (OK stored the values),
    // without it 0.
    int CreateGS(TSVTP* CallerTP, bool Show = true);
    int ModifyGS(TSVTP* CallerTP, bool Show = true);
    // The editor as last prepared, modally (its modal result) or not (0).
    int Show(bool Modal);
    // The editor's own request component takes the session's connection.
    void AssignTP(TSVTP* CallerTP);

    // The stored values under "<RegKeyPath>\<ID>".
    void LoadFromRegistry();
    void SaveToRegistry() const;
    bool IsStored() const;
    QString InstanceKey() const;

protected:
    void customEvent(QEvent* Event) override;

private:
    // The editor is made once and prepared from the instance's values each time it is asked for.
    TSVGSUIFrm& EnsureForm();
    int PrepareEditor(int Mode, TSVTP* CallerTP, bool Show);
    void Handle(const TKWMonitorInfo& Change);
    void Raise(const TOnGSEvent& Event, const QString& Relative);
    void Report(const QString& Text);

    bool active_ = false;
    std::unique_ptr<TSVGSThread> thread_;
    QString watchedDir_;
    QPointer<TSVGSUIFrm> form_;
};

// The cleanup list: the temporary copies made for check-ins, one path per line, in the data folder.
QString GSCleanupFile();
// The folder of the temporary copies, "<temporary folder>GS".
QString GSCopyFolder();
// Deletes every listed copy inside the copy folder (and its event's folder), then the list.
void CleanupGSCopies();
void AppendGSCleanup(const QString& Path);
