#include "Poller.h"

#include "ServiceDecs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstring>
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

void ScanInto(const QString& Folder, QStringList& Queue, QueueIndex& Index, const QStringList* Include,
              const QStringList* Exclude)
{
    QString dir = Folder + u'/';
    while (dir.contains(QStringLiteral("//")))
        dir.replace(QStringLiteral("//"), QStringLiteral("/"));
    QDirIterator entries(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        const QString name = entry.fileName();
        if (entry.isDir()) {
            if (!entry.isSymLink())
                ScanInto(dir + name, Queue, Index, Include, Exclude);
            continue;
        }
        if (!entry.isFile() || name.startsWith(QStringLiteral("~$")))
            continue;
        const QString extension = ExtensionOf(name);
        if (Include && !HasExtension(*Include, extension))
            continue;
        if (Exclude && HasExtension(*Exclude, extension))
            continue;
        const QString path = dir + name;
        if (Index.blocked.contains(path) || Index.queued.contains(path))
            continue;
        Queue.append(path);
        Index.queued.insert(path);
    }
}

bool SameBytes(const QString& A, const QString& B)
{
    QFile a(A);
    QFile b(B);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(1 << 20) != b.read(1 << 20))
            return false;
    }
    return true;
}

bool CopyFlushed(const QString& Source, const QString& Temporary)
{
    QFile in(Source);
    QFile out(Temporary);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (out.write(block) != block.size())
            return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

}  // namespace

std::optional<TFileStamp> StampOf(const QString& Path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return TFileStamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void ScanFolder(const QString& Folder, QStringList& Queue, const QStringList* Include, const QStringList* Exclude)
{
    QueueIndex index(Queue);
    ScanInto(Folder, Queue, index, Include, Exclude);
}

QStringList BaseExcludeList()
{
    return {QStringLiteral(".err"), QStringLiteral(".tmp"), QStringLiteral(".~pdf")};
}

bool MoveFileSafely(const QString& Source, const QString& Target)
{
    const QByteArray source = QFile::encodeName(Source);
    const QByteArray target = QFile::encodeName(Target);
    // link + unlink never replaces an existing target, which rename would.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return true;
        qCWarning(lcPoller) << "Moved" << Source << "to" << Target << "but could not remove the original:"
                            << std::strerror(errno);
        return false;
    }
    if (errno != EXDEV) {
        qCWarning(lcPoller) << "Cannot move" << Source << "to" << Target << ':' << std::strerror(errno);
        return false;
    }
    const QString temporary = Target + QStringLiteral(".moving");
    if (!CopyFlushed(Source, temporary) || !SameBytes(Source, temporary)
        || ::link(QFile::encodeName(temporary).constData(), target.constData()) != 0) {
        qCWarning(lcPoller) << "Cannot copy" << Source << "to" << Target << "; the original stays";
        QFile::remove(temporary);
        return false;
    }
    QFile::remove(temporary);
    if (::unlink(source.constData()) != 0) {
        qCWarning(lcPoller) << "Copied" << Source << "to" << Target << "but could not remove the original";
        return false;
    }
    return true;
}

void FileMoverStep(const QString& SrcDir, const QString& DestDir)
{
    const auto plainFiles = [](const QString& Folder) {
        QStringList names;
        QDirIterator entries(Folder, QDir::Files | QDir::Hidden | QDir::System);
        while (entries.hasNext()) {
            entries.next();
            if (!entries.fileName().startsWith(QStringLiteral("~$")))
                names.append(entries.fileName());
        }
        return names;
    };
    const QStringList candidates = plainFiles(SrcDir);
    if (candidates.isEmpty() || !QFileInfo(DestDir).isDir() || !plainFiles(DestDir).isEmpty())
        return;
    const QString name = candidates.last();
    MoveFileSafely(QDir(SrcDir).filePath(name), QDir(DestDir).filePath(name));
}

}  // namespace service
