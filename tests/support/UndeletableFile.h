#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// A file that can be read but not deleted while the object lives, as in a folder not the reader's
// or on a share mounted so. Root deletes anything its folder's permissions forbid, so as root the
// file is made immutable (ext4's "chattr +i"); anyone else gets its folder made read-only. Allow,
// or the object's end (a failed assertion included), lifts it, so the test's folder can go.
class UndeletableFile {
public:
    explicit UndeletableFile(const QString& Path)
        : path_(Path), folder_(QFileInfo(Path).absolutePath()), asRoot_(::geteuid() == 0)
    {
        if (asRoot_) {
            if (!SetImmutable(true))
                failure_ = QStringLiteral("the file system takes no immutable flag: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        folderPermissions_ = QFile::permissions(folder_);
        if (!QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther))
            failure_ = QStringLiteral("the folder's permissions could not be changed");
    }
    ~UndeletableFile() { Allow(); }
    UndeletableFile(const UndeletableFile&) = delete;
    UndeletableFile& operator=(const UndeletableFile&) = delete;

    // Why the file could not be made undeletable; "" when it is (SKIP_UNLESS_UNDELETABLE).
    QString Failure() const { return failure_; }

    void Allow()
    {
        if (!failure_.isEmpty() || allowed_)
            return;
        allowed_ = true;
        if (asRoot_)
            SetImmutable(false);
        else
            QFile::setPermissions(folder_, folderPermissions_);
    }

private:
    bool SetImmutable(bool On) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = On ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        const int error = errno;
        ::close(fd);
        errno = error;
        return done;
    }

    QString path_;
    QString folder_;
    bool asRoot_;
    QFileDevice::Permissions folderPermissions_;
    QString failure_;
    bool allowed_ = false;
};

// Skips the running test, saying why, when File could not be made undeletable: the test would then
// show nothing, and would fail for the file system it runs on rather than for the code. The switch
// keeps an "else" after the macro from binding to its "if", as gtest's own macros do.
#define SKIP_UNLESS_UNDELETABLE(File)                                                                   \
    switch (0)                                                                                          \
    case 0:                                                                                             \
    default:                                                                                            \
        if ((File).Failure().isEmpty()) {                                                               \
        } else                                                                                          \
            GTEST_SKIP() << "no file here can be made undeletable: " << (File).Failure().toStdString()
