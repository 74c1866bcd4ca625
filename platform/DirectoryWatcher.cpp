/*
 * Keeps a picture of a folder's subtree, one inotify watch per folder plus the last seen size and
 * time of its files, and turns kernel events into change records with paths relative to the root.
 * Start sets up the descriptors and takes the first picture; after it succeeds, Wait polls and
 * hands waiting events to ReadEvents, which updates the picture and appends the changes. When the
 * kernel reports lost events, Rescan compares the tree with the picture instead. The maps have no
 * lock, so Wait and Rescan belong to one thread at a time, while Wake just writes to an eventfd.
 */
#include "DirectoryWatcher.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDirectoryWatcher, "stavlin.directorywatcher")

namespace platform {

namespace {

// IN_ONLYDIR makes adding a watch fail for anything but a folder, and IN_DONT_FOLLOW keeps a link
// from being followed. IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW, which ReadEvents also handles,
// arrive without being asked for.
constexpr uint32_t kFolderMask = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE
                                 | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// File systems whose changes made by other machines raise no inotify event.
bool IsRemoteFileSystem(const QString& Path)
{
    struct statfs info {};
    // A path that cannot be queried counts as local, so no timed rescan is asked for.
    if (::statfs(QFile::encodeName(Path).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
        return true;
    default:
        return false;
    }
}

QString Join(const QString& Folder, const QString& Name)
{
    // The root's relative name is empty; joining it plainly would give "/a.txt" instead of
    // "a.txt".
    return Folder.isEmpty() ? Name : Folder + u'/' + Name;
}

// Strictly below: "a/b" is under "a", but "a" itself is not, and neither is "ab", whose character
// at index 1 is not a slash.
bool IsUnder(const QString& Path, const QString& Folder)
{
    return Path.size() > Folder.size() && Path.startsWith(Folder) && Path.at(Folder.size()) == u'/';
}

}  // namespace

DirectoryWatcher::DirectoryWatcher(QString Root)
    : root_(QDir::cleanPath(std::move(Root)))
{
}

DirectoryWatcher::~DirectoryWatcher()
{
    // Closing the inotify descriptor also drops all its watches, so they need no removal one by
    // one.
    if (inotify_ >= 0)
        ::close(inotify_);
    if (wake_ >= 0)
        ::close(wake_);
}

bool DirectoryWatcher::Start()
{
    // The system reads a name only up to a null character: the watcher would list the folder
    // before it again at every level below and never reach the end of the tree.
    if (root_.contains(QChar(u'\0'))) {
        problem_ = QStringLiteral("The folder '%1' cannot be watched: its name holds a null character.")
                       .arg(QString(root_).replace(QChar(u'\0'), u'?'));
        return false;
    }
    // Both descriptors are non-blocking because Wait and ReadEvents read them until nothing is
    // left; a blocking read would hang at the end of those loops.
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (wake_ < 0 || inotify_ < 0) {
        problem_ = QStringLiteral("Folder watching is not available: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The root is watched here and not in WatchTree, because a failure here must fail Start, while
    // a sub-folder that cannot be watched is logged and left out.
    if (!AddWatch(QString()))
        return false;
    remote_ = IsRemoteFileSystem(root_);
    // Files found now are the starting picture and not changes, hence no list to add them to.
    WatchTree(QString(), nullptr);
    return true;
}

QString DirectoryWatcher::Absolute(const QString& Relative) const
{
    return Relative.isEmpty() ? root_ : root_ + u'/' + Relative;
}

// The kernel gives the same descriptor again for a folder it already watches, so the insert then
// replaces the stored name instead of adding a second entry.
bool DirectoryWatcher::AddWatch(const QString& Relative)
{
    const int wd = ::inotify_add_watch(inotify_, QFile::encodeName(Absolute(Relative)).constData(), kFolderMask);
    if (wd < 0) {
        const QString reason = errno == ENOSPC
                                   ? QStringLiteral("the limit of folder watches (fs.inotify.max_user_watches) is reached")
                                   : QString::fromLocal8Bit(std::strerror(errno));
        const QString text = QStringLiteral("The folder '%1' cannot be watched: %2").arg(Absolute(Relative), reason);
        if (Relative.isEmpty())
            problem_ = text;
        else
            qCWarning(lcDirectoryWatcher) << text;
        return false;
    }
    folders_.insert(wd, Relative);
    return true;
}

// Brings the stored size and time of one file up to date, or forgets the file when it can no
// longer be read by stat. A time of 5 s and 20 ns is stored as 5000000020.
void DirectoryWatcher::Note(const QString& Relative)
{
    struct stat info {};
    if (::stat(QFile::encodeName(Absolute(Relative)).constData(), &info) != 0) {
        files_.remove(Relative);
        return;
    }
    files_.insert(Relative, {static_cast<qint64>(info.st_size),
                             static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec});
}

void DirectoryWatcher::WatchTree(const QString& Relative, std::vector<DirectoryChange>* Added)
{
    // The watch is set before the folder is listed: an entry created in between is then in the
    // listing or raises an event. The other way round it could be missed.
    if (!Relative.isEmpty() && !AddWatch(Relative))
        return;
    const QDir folder(Absolute(Relative));
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const auto& entry : entries) {
        const QString name = Join(Relative, entry.fileName());
        // Linked folders are not entered, so a link pointing back up the tree cannot make the
        // recursion endless.
        if (entry.isDir() && !entry.isSymLink()) {
            WatchTree(name, Added);
        } else if (entry.isFile()) {
            Note(name);
            if (Added)
                Added->push_back({DirectoryChange::Added, name, {}});
        }
    }
}

// The eventfd's counter stays above zero until Wait reads it, which is why a call made before the
// wait still ends it.
void DirectoryWatcher::Wake()
{
    const uint64_t one = 1;
    if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0)
        qCWarning(lcDirectoryWatcher) << "Waking the watcher of" << root_ << "failed:" << std::strerror(errno);
}

DirectoryWatcher::WaitResult DirectoryWatcher::Wait(int TimeoutMs, std::vector<DirectoryChange>& Changes)
{
    if (rootGone_)
        return WaitResult::RootGone;
    pollfd fds[2] = {{wake_, POLLIN, 0}, {inotify_, POLLIN, 0}};
    int ready = 0;
    // A signal interrupts poll with EINTR; the wait then starts again with the full timeout.
    do {
        ready = ::poll(fds, 2, TimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        problem_ = QStringLiteral("Watching the folder '%1' failed: %2").arg(root_, QString::fromLocal8Bit(std::strerror(errno)));
        rootGone_ = true;
        return WaitResult::RootGone;
    }
    // A wake-up goes before pending events. Those stay queued in the kernel for the next call.
    if (fds[0].revents & POLLIN) {
        uint64_t count = 0;
        // The first read returns the counter and resets it, the next fails and ends the loop, so
        // several Wake calls before this point give one Woken.
        while (::read(wake_, &count, sizeof count) > 0) {
        }
        return WaitResult::Woken;
    }
    if (ready == 0)
        return WaitResult::TimedOut;
    ReadEvents(Changes);
    return rootGone_ ? WaitResult::RootGone : WaitResult::Changes;
}

// Drains the queue, translating each event by its folder's descriptor. Moves are held back by
// cookie until their second half arrives, and whatever is still unpaired at the end is treated as
// gone from the tree.
void DirectoryWatcher::ReadEvents(std::vector<DirectoryChange>& Changes)
{
    struct MovedAway {
        QString Name;
        bool Folder;
    };
    QHash<uint32_t, MovedAway> movedAway;  // cookie -> the name a move left
    // The hash has no order of its own; this list lets leftover moves be reported in the order
    // they happened.
    std::vector<uint32_t> movedOrder;
    bool overflow = false;

    auto lastIs = [&Changes](DirectoryChange::Kind Action, const QString& Name) {
        return !Changes.empty() && Changes.back().Action == Action && Changes.back().Name == Name;
    };
    // Removing a watch queues an IN_IGNORED for its descriptor; as the descriptor is no longer in
    // folders_, that event is skipped when it is read.
    auto forgetFolder = [this](const QString& Folder) {
        for (auto it = folders_.begin(); it != folders_.end();) {
            if (it.value() == Folder || IsUnder(it.value(), Folder)) {
                ::inotify_rm_watch(inotify_, it.key());
                it = folders_.erase(it);
            } else {
                ++it;
            }
        }
        files_.removeIf([&Folder](const auto& entry) { return IsUnder(entry.key(), Folder); });
    };
    // The watches follow the folder itself, so a rename changes just the stored names: from "a" to
    // "b", "a/x.txt" becomes "b" plus "/x.txt". No change record is added for it.
    auto renameFolder = [this](const QString& From, const QString& To) {
        for (auto& folder : folders_) {
            if (folder == From || IsUnder(folder, From))
                folder = To + folder.mid(From.size());
        }
        // A key cannot be altered in place, so the entries are copied into a new hash under their
        // new names.
        QHash<QString, Seen> files;
        for (auto it = files_.cbegin(); it != files_.cend(); ++it)
            files.insert(IsUnder(it.key(), From) ? To + it.key().mid(From.size()) : it.key(), it.value());
        files_ = std::move(files);
    };

    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (const char* p = buffer; p < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // The length of the name includes its null padding, so this step lands on the next
            // event's header.
            p += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            const auto folder = folders_.constFind(event->wd);
            if (folder == folders_.cend())
                continue;
            const QString parent = folder.value();
            // An event without a name concerns the watched folder itself. For the root it is the
            // one sign of its loss, since its parent is not watched; for a sub-folder the parent's
            // events tell of a move or deletion, and IN_IGNORED just retires the descriptor.
            if (event->len == 0) {
                if (parent.isEmpty() && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))) {
                    rootGone_ = true;
                    problem_ = QStringLiteral("The watched folder '%1' was deleted, moved or unmounted.").arg(root_);
                } else if (event->mask & IN_IGNORED) {
                    folders_.remove(event->wd);
                }
                continue;
            }
            const QString name = Join(parent, QFile::decodeName(event->name));
            const bool isFolder = event->mask & IN_ISDIR;
            if (event->mask & IN_MOVED_FROM) {
                movedAway.insert(event->cookie, {name, isFolder});
                movedOrder.push_back(event->cookie);
            } else if (event->mask & IN_MOVED_TO) {
                const auto from = movedAway.constFind(event->cookie);
                if (from != movedAway.cend()) {
                    if (isFolder) {
                        renameFolder(from->Name, name);
                    } else {
                        files_.remove(from->Name);
                        Note(name);
                        Changes.push_back({DirectoryChange::Renamed, from->Name, name});
                    }
                    movedAway.remove(event->cookie);
                } else if (isFolder) {
                    // A folder moved in from outside has no first half here. Its files raise no
                    // events of their own, so the scan reports them as added.
                    WatchTree(name, &Changes);
                } else {
                    Note(name);
                    Changes.push_back({DirectoryChange::Added, name, {}});
                }
            } else if (isFolder) {
                // Files may already be in a new folder before its watch exists; the scan finds and
                // reports them.
                if (event->mask & IN_CREATE)
                    WatchTree(name, &Changes);
                else if (event->mask & IN_DELETE)
                    forgetFolder(name);
            } else if (event->mask & IN_CREATE) {
                Note(name);
                Changes.push_back({DirectoryChange::Added, name, {}});
            } else if (event->mask & (IN_CLOSE_WRITE | IN_MODIFY)) {
                Note(name);
                // One save often raises several events. Three IN_MODIFY and an IN_CLOSE_WRITE for
                // the same file in a row give one Modified; a change to another file in between
                // starts a new one.
                if (!lastIs(DirectoryChange::Modified, name))
                    Changes.push_back({DirectoryChange::Modified, name, {}});
            } else if (event->mask & IN_DELETE) {
                files_.remove(name);
                Changes.push_back({DirectoryChange::Removed, name, {}});
            }
        }
    }
    // A move whose other half never came left the tree.
    for (const uint32_t cookie : movedOrder) {
        const auto away = movedAway.constFind(cookie);
        if (away == movedAway.cend())
            continue;
        if (away->Folder) {
            forgetFolder(away->Name);
        } else {
            files_.remove(away->Name);
            Changes.push_back({DirectoryChange::Removed, away->Name, {}});
        }
    }
    // This comes after the moves are settled, so the rescan compares against a picture that
    // already holds the events read, and does not report those removals again.
    if (overflow && !rootGone_) {
        qCInfo(lcDirectoryWatcher) << "Events of" << root_ << "were lost; the folder is scanned again";
        Rescan(Changes);
    }
}

void DirectoryWatcher::Rescan(std::vector<DirectoryChange>& Changes)
{
    if (!QFileInfo(root_).isDir()) {
        rootGone_ = true;
        problem_ = QStringLiteral("The watched folder '%1' was deleted, moved or unmounted.").arg(root_);
        return;
    }
    // The old picture is set aside while Note builds the new one. Files found again are taken out
    // of it, so what remains at the end is missing from the tree.
    QHash<QString, Seen> before = std::move(files_);
    files_.clear();
    QSet<QString> watched;
    for (const auto& folder : std::as_const(folders_))
        watched.insert(folder);
    std::vector<QString> pending{QString()};
    while (!pending.empty()) {
        const QString relative = pending.back();
        pending.pop_back();
        // Folders that already have a watch keep it; the others get one before they are listed.
        if (!watched.contains(relative) && !AddWatch(relative))
            continue;
        const auto entries = QDir(Absolute(relative))
                                 .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const auto& entry : entries) {
            const QString name = Join(relative, entry.fileName());
            if (entry.isDir() && !entry.isSymLink()) {
                pending.push_back(name);
            } else if (entry.isFile()) {
                Note(name);
                const auto old = before.constFind(name);
                if (old == before.cend())
                    Changes.push_back({DirectoryChange::Added, name, {}});
                else if (!(old.value() == files_.value(name)))
                    Changes.push_back({DirectoryChange::Modified, name, {}});
                before.remove(name);
            }
        }
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        Changes.push_back({DirectoryChange::Removed, it.key(), {}});
}

}  // namespace platform
