#include "RegularFile.h"

#include <QFile>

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

}  // namespace

QString openRegularFile(QFile& file, const QString& path, std::optional<FileIdentity> expected, QIODevice::OpenMode mode)
{
    file.close();
    file.setFileName(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenFailure(errno);
    struct stat info {};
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

}  // namespace platform
