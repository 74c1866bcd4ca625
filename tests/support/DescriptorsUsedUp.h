#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

// UndefinedBehaviorSanitizer reads an object's type through a pipe it opens: with no descriptor
// free it reports the first virtual call on each type as a call on an invalid object.
#if defined(STAVLIN_VPTR_CHECKED)
inline constexpr bool kTypeChecksNeedDescriptors = true;
#else
inline constexpr bool kTypeChecksNeedDescriptors = false;
#endif

// The process has no file descriptor left while the object lives, as a program at its limit: the
// soft limit comes down to a few hundred and every descriptor under it is taken, so whatever opens
// one (accepting a connection among them) fails. The limit and the descriptors come back with it.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp()
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const rlimit low{std::min<rlim_t>(kLowLimit, saved_.rlim_cur), saved_.rlim_max};
        setrlimit(RLIMIT_NOFILE, &low);
        for (int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC); descriptor >= 0;
             descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC))
            taken_.push_back(descriptor);
    }
    ~DescriptorsUsedUp()
    {
        for (const int descriptor : taken_)
            ::close(descriptor);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    static constexpr rlim_t kLowLimit = 512;
    rlimit saved_{};
    std::vector<int> taken_;
};

// Connects to the local server at Path while this process has no descriptor left, so that the
// server (in this process) fails to accept it, and runs events until the server has given its
// socket up, as Qt's does on such a failure; false when it has not within WaitMs.
inline bool KnockWithoutDescriptors(const QString& Path, int WaitMs)
{
    const int knock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(Path);
    if (knock < 0 || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    bool givenUp = false;
    {
        const DescriptorsUsedUp usedUp;
        givenUp = ::connect(knock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                  QTest::qWaitFor([&] { return !QFileInfo::exists(Path); }, WaitMs);
    }
    ::close(knock);
    return givenUp;
}
