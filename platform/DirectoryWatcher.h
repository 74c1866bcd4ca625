#pragma once

#include <QHash>
#include <QString>

#include <vector>

// The stand-in for watching a folder's whole subtree for changes, file by file: inotify with one
// watch per folder. New sub-folders are watched and scanned as they appear; a lost event queue is
// answered by rescanning the tree; folders on network and FUSE file systems, where inotify sees
// only this machine's changes, are rescanned on a timer by the caller (`NeedsTimedRescan`).
namespace platform {

struct DirectoryChange {
    // The numbers of the window messages' records: 0 added, 1 removed, 2 renamed, 3 modified.
    enum Kind { Added = 0, Removed = 1, Renamed = 2, Modified = 3 };
    Kind Action = Added;
    // Relative to the watched folder, with "/" between the parts; the old name for a rename.
    QString Name;
    // The new relative name of a rename.
    QString NewName;

    bool operator==(const DirectoryChange&) const = default;
};

class DirectoryWatcher {
public:
    explicit DirectoryWatcher(QString Root);
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // Opens the watch on the folder and every sub-folder; false with `Problem` set when the
    // folder cannot be watched (missing, not a folder, a name holding a null character, no inotify
    // watches left).
    bool Start();

    enum class WaitResult { Changes, TimedOut, Woken, RootGone };
    // Waits up to TimeoutMs (-1: without limit) for changes and appends them to Changes. Woken
    // when another thread called `Wake`; RootGone when the watched folder was deleted, moved or
    // unmounted (the watcher is then done; `Problem` says why).
    WaitResult Wait(int TimeoutMs, std::vector<DirectoryChange>& Changes);
    // Ends a `Wait` of another thread; safe from any thread, also before the wait begins.
    void Wake();

    // Compares the tree with what the watcher last saw: new files "added", changed size or
    // modification time "modified", missing ones "removed"; sub-folders found are watched.
    void Rescan(std::vector<DirectoryChange>& Changes);

    // True on file systems where other machines' changes raise no event (NFS, SMB, FUSE).
    bool NeedsTimedRescan() const { return remote_; }
    const QString& Root() const { return root_; }
    const QString& Problem() const { return problem_; }

private:
    struct Seen {
        qint64 Size = -1;
        qint64 MTimeNs = 0;
        bool operator==(const Seen&) const = default;
    };

    void WatchTree(const QString& Relative, std::vector<DirectoryChange>* Added);
    bool AddWatch(const QString& Relative);
    void ReadEvents(std::vector<DirectoryChange>& Changes);
    void Note(const QString& Relative);
    QString Absolute(const QString& Relative) const;

    QString root_;
    QString problem_;
    int inotify_ = -1;
    int wake_ = -1;
    bool remote_ = false;
    bool rootGone_ = false;
    QHash<int, QString> folders_;      // watch descriptor -> relative folder ("" the root)
    QHash<QString, Seen> files_;       // relative file name -> what was last seen
};

}  // namespace platform
