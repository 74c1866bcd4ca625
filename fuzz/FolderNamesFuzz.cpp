// File names in a watched folder are whatever bytes the system holds, from any code page: the
// listing must name every entry once, read a valid UTF-8 name as its text and any other as its bytes
// escaped, and the escaped form must say each byte that is no text.

#include "FuzzSupport.h"

#include "FolderEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A name the system takes: no separator, no null, not "." or "..", at most 255 bytes.
bool PossibleName(const QByteArray& Name)
{
    return !Name.isEmpty() && Name.size() <= 255 && !Name.contains('/') && !Name.contains('\0') && Name != "."
           && Name != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    const QByteArray name(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString shown = platform::escapedName(name);
    const bool text = QString::fromUtf8(name).toUtf8() == name;
    if (text && shown != QString::fromUtf8(name))
        __builtin_trap();
    if (!text && !shown.contains(QStringLiteral("\\x")))
        __builtin_trap();
    if (!PossibleName(name))
        return 0;

    static const QString folder = QFileInfo(FuzzFilePath(QStringLiteral("names/x"))).path();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    ::close(fd);
    int listed = 0;
    const bool read = platform::forEachFolderEntry(folder, [&](const platform::FolderEntry& Entry) {
        ++listed;
        if (Entry.kind != platform::FolderEntryKind::RegularFile || Entry.nameIsText != text
            || (text && Entry.name != QString::fromUtf8(name)))
            __builtin_trap();
        return true;
    });
    ::unlink(path.constData());
    if (!read || listed != 1)
        __builtin_trap();
    return 0;
}
