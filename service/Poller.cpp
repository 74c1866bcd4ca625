#include "Poller.h"

#include "RepeatedFailure.h"
#include "ServiceDecs.h"
#include "ServiceUtils.h"

#include "FolderEntries.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <climits>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

Q_LOGGING_CATEGORY(lcPoller, "stavlin.service.poller")

namespace {

// The queue as the scan compares it: the plain paths and the paths of "<path>+..." entries.
struct QueueIndex {
    explicit QueueIndex(const QStringList& Queue)
    {
        for (const QString& entry : Queue) {
            queued.insert(entry);
            const qsizetype plus = entry.indexOf(u'+');
            if (plus >= 0)
                blocked.insert(entry.left(plus));
        }
    }

    QSet<QString> queued;
    QSet<QString> blocked;
};

QString ExtensionOf(const QString& Name)
{
    const qsizetype dot = Name.lastIndexOf(u'.');
    return dot < 0 ? QString() : Name.mid(dot);
}

bool HasExtension(const QStringList& List, const QString& Extension)
{
    return !Extension.isEmpty() && List.contains(Extension, Qt::CaseInsensitive);
}

// How deep below the watched folder the scan goes, and how many paths a queue holds: a tree
// deeper than any folder layout a source reads (a bind mount of a folder inside itself has no
// bottom), or one of millions of files, must not hold a pass, or its memory, without end. The
// files beyond the count are queued by a later pass, once the queue has drained.
constexpr int kMaxScanDepth = 32;
constexpr qsizetype kMaxQueued = 100'000;

// A fault that passes do not mend is logged once, not at every pass.
void ReportOnce(const QString& Text)
{
    static QSet<QString> reported;
    if (reported.size() < 1000 && !reported.contains(Text)) {
        reported.insert(Text);
        qCWarning(lcPoller).noquote() << Text;
    }
}

// One scan: the queue it fills, the filters it applies and what it found but cannot take.
struct TScan {
    QStringList& Queue;
    QueueIndex Index;
    const QStringList* Include;
    const QStringList* Exclude;
    QList<TPassedOver>* PassedOver;
    bool Cut = false;  // the queue was full before every folder was listed

    // Whether a file of that name is one the scan's filters take.
    bool Wanted(const QString& Name) const
    {
        const QString extension = ExtensionOf(Name);
        return !Name.startsWith(QStringLiteral("~$")) && !(Include && !HasExtension(*Include, extension))
               && !(Exclude && HasExtension(*Exclude, extension));
    }

    void PassOver(const QString& Path, const QString& Reason)
    {
        if (PassedOver)
            PassedOver->append({Path, Reason});
    }
};

// Why a name the filters take cannot be queued; "" when it can.
QString ReasonNotTaken(const platform::FolderEntry& Entry)
{
    switch (Entry.kind) {
    case platform::FolderEntryKind::Special:
        return QStringLiteral("it is not a regular file but a pipe, a socket or a device, so it is never taken");
    case platform::FolderEntryKind::BrokenLink:
        return QStringLiteral("it is a link to nothing that exists or can be reached");
    case platform::FolderEntryKind::RegularFile:
        return Entry.nameIsText ? QString() : QStringLiteral("its name is not valid UTF-8: rename it");
    case platform::FolderEntryKind::Folder:
    case platform::FolderEntryKind::LinkedFolder:
        break;
    }
    return {};
}

// Whether the folder could be listed; when not, why, from the system, in FailedBecause.
bool ListFolder(const QString& Dir, const std::function<bool(const platform::FolderEntry&)>& Visit,
                QString& FailedBecause)
{
    if (platform::forEachFolderEntry(Dir, Visit))
        return true;
    FailedBecause = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void ScanInto(const QString& Folder, int Depth, TScan& Scan)
{
    QString dir = Folder + u'/';
    while (dir.contains(QStringLiteral("//")))
        dir.replace(QStringLiteral("//"), QStringLiteral("/"));
    QString unlisted;
    const bool listed = ListFolder(dir, [&](const platform::FolderEntry& Entry) {
        if (Scan.Queue.size() >= kMaxQueued) {
            Scan.Cut = true;
            return false;
        }
        const QString path = dir + Entry.name;
        if (Entry.kind == platform::FolderEntryKind::Folder) {
            if (!Entry.nameIsText)
                Scan.PassOver(path,
                              QStringLiteral("its name is not valid UTF-8, so no file in it is taken: rename it"));
            else if (Depth < kMaxScanDepth)
                ScanInto(path, Depth + 1, Scan);
            else
                Scan.PassOver(path, QStringLiteral("it lies more than %1 folders below the watched folder, so no file "
                                                   "in it is taken")
                                        .arg(kMaxScanDepth));
            return !Scan.Cut;
        }
        // Linked folders are not followed: a link to a folder above would have no bottom.
        if (Entry.kind == platform::FolderEntryKind::LinkedFolder || !Scan.Wanted(Entry.name))
            return true;
        if (const QString reason = ReasonNotTaken(Entry); !reason.isEmpty()) {
            Scan.PassOver(path, reason);
            return true;
        }
        if (Scan.Index.blocked.contains(path) || Scan.Index.queued.contains(path))
            return true;
        Scan.Queue.append(path);
        Scan.Index.queued.insert(path);
        return true;
    }, unlisted);
    if (!listed)
        Scan.PassOver(Folder,
                      QStringLiteral("the folder cannot be listed: %1, so no file in it is taken").arg(unlisted));
}

bool IsFolderKind(platform::FolderEntryKind Kind)
{
    return Kind == platform::FolderEntryKind::Folder || Kind == platform::FolderEntryKind::LinkedFolder;
}

// The names of the regular files in Folder the File Mover may move, in the order listed, those
// beginning with "~$" aside; each other name in it that is no folder is logged once. False, with
// the system's reason in FailedBecause, when Folder cannot be listed.
bool MovableFiles(const QString& Folder, QStringList& Names, QString& FailedBecause)
{
    return ListFolder(Folder, [&](const platform::FolderEntry& Entry) {
        if (Entry.name.startsWith(QStringLiteral("~$")) || IsFolderKind(Entry.kind))
            return true;
        if (const QString reason = ReasonNotTaken(Entry); !reason.isEmpty())
            ReportOnce(QStringLiteral("File Mover: cannot move %1: %2").arg(QDir(Folder).filePath(Entry.name), reason));
        else
            Names.append(Entry.name);
        return true;
    }, FailedBecause);
}

// Whether Folder holds a regular file, whatever its name, but one beginning with "~$".
bool HoldsAFile(const QString& Folder)
{
    bool holds = false;
    platform::forEachFolderEntry(Folder, [&](const platform::FolderEntry& Entry) {
        holds = Entry.kind == platform::FolderEntryKind::RegularFile && !Entry.name.startsWith(QStringLiteral("~$"));
        return !holds;
    });
    return holds;
}

bool SameBytes(const QString& A, const QString& B)
{
    QFile a;
    QFile b(B);
    if (!platform::openRegularFile(a, A).isEmpty() || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(1 << 20) != b.read(1 << 20))
            return false;
    }
    return true;
}

bool CopyFlushed(const QString& Source, const QString& Temporary)
{
    QFile in;
    QFile out(Temporary);
    if (!platform::openRegularFile(in, Source).isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return platform::copyOpenFile(in, out).isEmpty() && ::fsync(out.handle()) == 0;
}

}  // namespace

namespace {

TFileStamp StampOfInfo(const struct stat& Info)
{
    return TFileStamp{qint64(Info.st_size), qint64(Info.st_mtim.tv_sec) * 1'000'000'000 + Info.st_mtim.tv_nsec,
                      quint64(Info.st_dev), quint64(Info.st_ino),
                      qint64(Info.st_ctim.tv_sec) * 1'000'000'000 + Info.st_ctim.tv_nsec};
}

// Where the file open as Fd lies now, links resolved; "" when that cannot be told.
QString LocationOf(int Fd)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(Fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || length == ssize_t(sizeof target))
        return {};
    return QFile::decodeName(QByteArray(target, length));
}

}  // namespace

std::optional<TFileStamp> StampOf(const QString& Path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return StampOfInfo(info);
}

// The file is pinned by a descriptor while its place is looked at, so the stamp is of the very
// file that was found inside the folder, whatever is renamed or linked meanwhile. O_PATH neither
// reads nor blocks on a pipe put in its place.
TFileCheck CheckFileInFolder(const QString& Path, const QString& Folder, std::optional<TFileStamp>& Stamp)
{
    Stamp.reset();
    const int fd = ::open(QFile::encodeName(Path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return TFileCheck::Missing;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const QString location = regular ? LocationOf(fd) : QString();
    ::close(fd);
    if (!regular)
        return TFileCheck::Missing;
    const QString folder = QFileInfo(Folder).canonicalFilePath();
    const QString root = folder.endsWith(u'/') ? folder : folder + u'/';
    if (folder.isEmpty() || !location.startsWith(root))
        return TFileCheck::Outside;
    Stamp = StampOfInfo(info);
    return TFileCheck::Inside;
}

QString OpenCheckedFile(QFile& File, const std::optional<TFileStamp>& Stamp)
{
    std::optional<platform::FileIdentity> identity;
    if (Stamp)
        identity = platform::FileIdentity{Stamp->Device, Stamp->Inode};
    const QString refusal = platform::openRegularFile(File, File.fileName(), identity);
    if (!refusal.isEmpty())
        qCWarning(lcPoller) << "Not read:" << File.fileName() << refusal;
    return refusal;
}

bool CopyCheckedFile(const QString& From, const std::optional<TFileStamp>& Stamp, const QString& To)
{
    QFile in(From);
    QFile out(To);
    if (!OpenCheckedFile(in, Stamp).isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (platform::copyOpenFile(in, out).isEmpty())
        return true;
    out.remove();
    return false;
}

bool ScanFolder(const QString& Folder, QStringList& Queue, const QStringList* Include, const QStringList* Exclude,
                QList<TPassedOver>* PassedOver)
{
    TScan scan{Queue, QueueIndex(Queue), Include, Exclude, PassedOver};
    if (HoldsNullCharacter(Folder))
        scan.PassOver(QString(Folder).replace(QChar(u'\0'), u'?'),
                      QStringLiteral("the folder's name holds a null character, so it is not scanned"));
    else
        ScanInto(Folder, 0, scan);
    return !scan.Cut;
}

QStringList BaseExcludeList()
{
    return {QStringLiteral(".err"), QStringLiteral(".tmp"), QStringLiteral(".~pdf")};
}

QString MoveFileSafely(const QString& Source, const QString& Target)
{
    const QByteArray source = QFile::encodeName(Source);
    const QByteArray target = QFile::encodeName(Target);
    // link + unlink never replaces an existing target, which rename would.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return {};
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return QStringLiteral("moved %1 to %2 but could not remove the original: %3").arg(Source, Target, reason);
    }
    if (const int error = errno; error != EXDEV) {
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        return QStringLiteral("cannot move %1 to %2: %3").arg(Source, Target, reason);
    }
    const QString temporary = Target + QStringLiteral(".moving");
    if (!CopyFlushed(Source, temporary) || !SameBytes(Source, temporary)
        || ::link(QFile::encodeName(temporary).constData(), target.constData()) != 0) {
        QFile::remove(temporary);
        return QStringLiteral("cannot copy %1 to %2; the original stays").arg(Source, Target);
    }
    QFile::remove(temporary);
    if (::unlink(source.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return QStringLiteral("copied %1 to %2 but could not remove the original: %3").arg(Source, Target, reason);
    }
    return {};
}

void FileMoverStep(const QString& SrcDir, const QString& DestDir, TRepeatedFailure& Failure)
{
    QString failure;
    QStringList candidates;
    if (!MovableFiles(SrcDir, candidates, failure)) {
        failure = QStringLiteral("the folder %1 to move from cannot be listed: %2").arg(SrcDir, failure);
    } else if (!candidates.isEmpty()) {
        if (!QFileInfo(DestDir).isDir())
            failure = QStringLiteral("the folder %1 to move into is no folder").arg(DestDir);
        else if (HoldsAFile(DestDir))
            return;  // the file moved before waits to be taken
        else
            failure = MoveFileSafely(QDir(SrcDir).filePath(candidates.last()),
                                     QDir(DestDir).filePath(candidates.last()));
    }
    if (failure.isEmpty()) {
        if (Failure.Ended())
            qCInfo(lcPoller) << "File Mover: works again";
    } else if (Failure.ShouldSay(failure)) {
        qCWarning(lcPoller).noquote() << "File Mover:" << failure;
    }
}

}  // namespace service
