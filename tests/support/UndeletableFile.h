#pragma once

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Keeps a file from being deleted while the object lives, as a folder the service's account may
// read but not write does. Root deletes whatever the permissions say, so for root the file is made
// immutable instead (the file system must support it, as ext4, xfs and btrfs do); for anyone else
// its folder is made read-only.
class UndeletableFile {
public:
    explicit UndeletableFile(const QString& Path) : path_(Path), folder_(QFileInfo(Path).absolutePath())
    {
        if (::geteuid() == 0) {
            held_ = setImmutable(true);
        } else {
            folderPermissions_ = QFile::permissions(folder_);
            held_ = QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    ~UndeletableFile() { release(); }
    UndeletableFile(const UndeletableFile&) = delete;
    UndeletableFile& operator=(const UndeletableFile&) = delete;

    // Whether the file cannot be deleted now.
    bool held() const { return held_; }

    void release()
    {
        if (!held_)
            return;
        held_ = false;
        if (::geteuid() == 0)
            setImmutable(false);
        else
            QFile::setPermissions(folder_, folderPermissions_);
    }

private:
    bool setImmutable(bool On) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = On ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return set;
    }

    QString path_;
    QString folder_;
    QFileDevice::Permissions folderPermissions_;
    bool held_ = false;
};
