/*
 * Opens a file so that the object checked is the object read, then reads it whole within a bound
 * or copies it block by block. openRegularFile examines the descriptor and hands that same
 * descriptor to the QFile, which readAtMost and copyOpenFile expect to be open already. Failures
 * come back as text rather than exceptions, and an empty text means success.
 */
#include "RegularFile.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString OpenFailure(int error)
{
    // O_NOFOLLOW reports a link in the file's place as a loop of links, which says nothing to a user.
    if (error == ELOOP)
        return QStringLiteral("it is a link, and links are not followed");
    return QString::fromLocal8Bit(std::strerror(error));
}

QString tooLarge(qint64 limit)
{
    return QStringLiteral("it is larger than %1, the most it may be")
        .arg(QLocale::c().formattedDataSize(limit, 0, QLocale::DataSizeTraditionalFormat));
}

}  // namespace

QString openRegularFile(QFile& file, const QString& path, std::optional<FileIdentity> expected, QIODevice::OpenMode mode)
{
    file.close();
    file.setFileName(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenFailure(errno);
    struct stat info {};
    // The first check that fails fills this and the rest of the chain is skipped, so the open
    // below runs only while it is still empty.
    QString refusal;
    if (::fstat(fd, &info) != 0)
        refusal = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        refusal = QStringLiteral("it is not a regular file");
    else if (expected && (quint64(info.st_dev) != expected->device || quint64(info.st_ino) != expected->inode))
        refusal = QStringLiteral("it is no longer the file that was checked");
    // Reads of a regular file never wait on O_NONBLOCK, but a file system may honour it anyway.
    else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        refusal = QString::fromLocal8Bit(std::strerror(errno));
    if (refusal.isEmpty() && !file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        refusal = file.errorString();
    if (!refusal.isEmpty())
        ::close(fd);
    return refusal;
}

BoundedRead readAtMost(QFile& file, qint64 limit)
{
    BoundedRead read;
    if (file.size() > limit) {
        read.refusal = tooLarge(limit);
        read.tooLarge = true;
        return read;
    }
    // In pieces: a read of limit + 1 bytes at once would take that much memory for any file.
    constexpr qint64 kPiece = 1 << 20;
    read.bytes.reserve(file.size());
    // One byte past the limit is asked for, since that byte alone tells a full file from one that
    // is too large. With a limit of 10, a file of 10 bytes ends on an empty read, while one that
    // has grown gives 11 and is refused.
    while (read.bytes.size() <= limit) {
        const QByteArray piece = file.read(std::min(kPiece, limit + 1 - read.bytes.size()));
        if (piece.isEmpty())
            break;
        read.bytes += piece;
    }
    // An empty piece ends the loop both at the end of the file and on a read error, so the error
    // is looked at before the bytes count as whole.
    if (file.error() != QFileDevice::NoError) {
        read.bytes.clear();
        read.refusal = file.errorString();
    } else if (read.bytes.size() > limit) {
        read.bytes.clear();
        read.refusal = tooLarge(limit);
        read.tooLarge = true;
    }
    return read;
}

QString copyOpenFile(QFile& source, QFile& target)
{
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty())
            return source.errorString();
        if (target.write(block) != block.size())
            return target.errorString();
    }
    // Writes may still sit in the target's buffer, so a full disk can show only at this flush.
    return target.flush() ? QString() : target.errorString();
}

}  // namespace platform
