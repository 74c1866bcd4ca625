#include "StoreGuard.h"

#include "Registry.h"
#include "RepeatedFailure.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace {

// How often a start that met a fault that passes looks at the store again: a full disk costs the
// check nothing, and another program's hold is waited for within the check itself.
constexpr std::chrono::seconds kLookAgain{5};

// Made before any fault: a signal handler may neither allocate nor format.
char sharedMemoryPath[PATH_MAX];
std::size_t sharedMemoryPathLength = 0;
char busErrorLine[PATH_MAX + 256];
std::size_t busErrorLineLength = 0;

// The hexadecimal number at Text[At], At moved past it.
std::uintptr_t ReadHex(const char* Text, std::size_t Length, std::size_t& At)
{
    std::uintptr_t value = 0;
    for (; At < Length; ++At) {
        const char c = Text[At];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + std::uintptr_t(digit);
    }
    return value;
}

// Whether a line of /proc/self/maps ("start-end perms offset device inode   path") maps the
// shared-memory file, or that file since deleted, at Address; Holds: its range holds Address.
bool LineMapsSharedMemoryAt(const char* Line, std::size_t Length, std::uintptr_t Address, bool& Holds)
{
    std::size_t at = 0;
    const std::uintptr_t start = ReadHex(Line, Length, at);
    ++at;
    const std::uintptr_t end = ReadHex(Line, Length, at);
    Holds = start <= Address && Address < end;
    if (!Holds)
        return false;
    for (int field = 0; field < 4; ++field) {  // perms, offset, device, inode
        while (at < Length && Line[at] == ' ')
            ++at;
        while (at < Length && Line[at] != ' ')
            ++at;
    }
    while (at < Length && Line[at] == ' ')
        ++at;
    static constexpr char kDeleted[] = " (deleted)";
    const char* path = Line + at;
    const std::size_t rest = Length - at;
    if (rest < sharedMemoryPathLength || std::memcmp(path, sharedMemoryPath, sharedMemoryPathLength) != 0)
        return false;
    const std::size_t after = rest - sharedMemoryPathLength;
    return after == 0
           || (after == sizeof kDeleted - 1 && std::memcmp(path + sharedMemoryPathLength, kDeleted, after) == 0);
}

// Whether Address lies in a mapping of the shared-memory file. Only open, read and close, which a
// signal handler may call.
bool MapsSharedMemory(std::uintptr_t Address)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return false;
    static char line[PATH_MAX + 128];
    static char chunk[4096];
    std::size_t used = 0;
    bool holds = false;
    bool shared = false;
    ssize_t got = 0;
    while (!holds && (got = ::read(maps, chunk, sizeof chunk)) > 0) {
        for (ssize_t i = 0; i < got && !holds; ++i) {
            if (chunk[i] != '\n') {
                // A longer line names a longer path than the store's: it cannot be the one.
                if (used < sizeof line)
                    line[used++] = chunk[i];
                continue;
            }
            shared = LineMapsSharedMemoryAt(line, used, Address, holds);
            used = 0;
        }
    }
    ::close(maps);
    return shared;
}

// SA_RESETHAND has put the default action back before this runs: returning runs the faulting
// access again, which then ends the program as the crash it is.
void OnBusError(int, siginfo_t* Info, void*)
{
    if (!MapsSharedMemory(reinterpret_cast<std::uintptr_t>(Info->si_addr)))
        return;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, busErrorLine, busErrorLineLength);
    ::_exit(EXIT_FAILURE);
}

}  // namespace

bool WaitForSettingsStore()
{
    TRepeatedFailure waiting;
    for (;;) {
        const platform::Registry::Fault fault = platform::Registry::user().fault();
        const QString store = platform::Registry::location();
        const QString named = store.isEmpty() ? QString() : store + u' ';
        switch (fault.kind) {
        case platform::Registry::FaultKind::None:
            if (waiting.Ended())
                qCInfo(lcHost).noquote() << QStringLiteral("The settings store %1can be used again; the service starts")
                                                .arg(named);
            return true;
        case platform::Registry::FaultKind::Lasting:
            qCCritical(lcHost).noquote() << QStringLiteral("The service stops: its settings store %1cannot be used: %2")
                                                .arg(named, fault.reason);
            return false;
        case platform::Registry::FaultKind::Passing:
            if (waiting.ShouldSay(fault.reason))
                qCWarning(lcHost).noquote()
                    << QStringLiteral("The service waits: its settings store %1cannot be used now: %2; it looks again "
                                      "every %3 s")
                           .arg(named, fault.reason)
                           .arg(kLookAgain.count());
            std::this_thread::sleep_for(kLookAgain);
            break;
        }
    }
}

void GuardStoreSharedMemory()
{
    const QByteArray path = QFile::encodeName(platform::Registry::location() + QStringLiteral("-shm"));
    const QByteArray line = "stavlin.service.host: The service stops: the settings store's shared-memory file " + path
                            + " could no longer be read or written (a full, removed or changed disk, or the file cut "
                              "short by another program).\n";
    if (path.size() >= qsizetype(sizeof sharedMemoryPath) || line.size() > qsizetype(sizeof busErrorLine)) {
        qCWarning(lcHost).noquote() << "The settings store's shared-memory file" << QFile::decodeName(path)
                                    << "has too long a path to be watched: a bus error in it ends the service"
                                    << "as a crash";
        return;
    }
    std::memcpy(sharedMemoryPath, path.constData(), std::size_t(path.size()));
    sharedMemoryPathLength = std::size_t(path.size());
    std::memcpy(busErrorLine, line.constData(), std::size_t(line.size()));
    busErrorLineLength = std::size_t(line.size());
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace service
