#pragma once

#include <QByteArray>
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

// What readAtMost found: the whole file, or why not.
struct BoundedRead {
    QByteArray bytes;
    // "" when bytes is the whole file; otherwise why not, in words that follow "cannot be read: ".
    QString refusal;
    // The file holds more than the bound: reading it again will not help.
    bool tooLarge = false;

    explicit operator bool() const { return refusal.isEmpty(); }
};

// The whole of file, open for reading (openRegularFile), when it holds at most limit bytes. A file
// larger than that is refused on its size before anything is read, and one that grows past the
// bound while it is read once limit + 1 bytes arrived, so no file from outside takes more memory
// than its reader allows.
BoundedRead readAtMost(QFile& file, qint64 limit);

// Copies what source, open for reading, holds from where it stands into target, open for writing,
// and flushes target. "" when every byte reached it; otherwise why not.
QString copyOpenFile(QFile& source, QFile& target);

}  // namespace platform
