#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// A file's last change to the nanosecond, read and set back: another file given the same time,
// as a copy that keeps its times is ("cp -p", "touch -r").
inline timespec ModifiedOf(const QString& Path)
{
    struct stat info {};
    ::stat(QFile::encodeName(Path).constData(), &info);
    return info.st_mtim;
}

inline bool SetModified(const QString& Path, const timespec& Modified)
{
    const timespec times[2] = {Modified, Modified};
    return ::utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), times, 0) == 0;
}
