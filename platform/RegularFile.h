#pragma once

#include <QIODevice>
#include <QString>

#include <optional>

class QFile;

namespace platform {

// Which file a name led to when a caller looked at it: its device and inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
};

// Opens path for reading, and only when it is a regular file: a link in its place is not
// followed, and a pipe or device put there neither holds up the open nor is read. With expected
// given, the file must also be that very file, so a name checked earlier and swapped since is
// refused. Everything is checked on the descriptor that is then read, never on the name again.
// mode is added to ReadOnly (Unbuffered, say). "" when file reads from that descriptor now;
// otherwise file stays closed and the text says why, in words that follow "cannot be read: ".
// Opened on a descriptor, file keeps no name: callers name the path themselves.
QString openRegularFile(QFile& file, const QString& path, std::optional<FileIdentity> expected = std::nullopt,
                        QIODevice::OpenMode mode = QIODevice::ReadOnly);

}  // namespace platform
