#include "FileInUse.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool fileInUse(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The system refuses a read lease with EAGAIN while any process has the file open for
    // writing. A lease granted is let go at once; should a writer open the file in between, the
    // system breaks the lease with a signal to this process, which must then be one it ignores
    // (the default, SIGIO, would end the program).
    ::fcntl(fd, F_SETSIG, SIGURG);
    const bool writing = ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN;
    if (!writing)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return writing;
}

}  // namespace platform
