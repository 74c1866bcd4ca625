#include "WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

namespace platform {

namespace {

// The process's umask as the system reports it; setting it to read it would let another thread
// create a file without it.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

}  // namespace

bool giveTargetPermissions(const QString& temporary, const QString& target)
{
    if (QFile::exists(target))
        return QFile::setPermissions(temporary, QFile::permissions(target));
    return ::chmod(QFile::encodeName(temporary).constData(), 0666 & ~currentUmask()) == 0;
}

std::optional<WholeFileFailure> writeWholeFile(const QString& fileName, QByteArrayView bytes)
{
    QSaveFile file(fileName);
    // Unbuffered: through Qt's buffer a write cut short by a full disk or a size limit goes
    // unnoticed, and commit() would rename the short file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WholeFileFailure{WholeFileFailure::Stage::Create, file.errorString()};
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written != bytes.size()) {
        const QString reason = written < 0 ? file.errorString()
                                           : QStringLiteral("Only %1 of %2 bytes could be written.")
                                                 .arg(written)
                                                 .arg(bytes.size());
        file.cancelWriting();
        return WholeFileFailure{WholeFileFailure::Stage::Write, reason};
    }
    if (!file.commit())
        return WholeFileFailure{WholeFileFailure::Stage::Write, file.errorString()};
    return std::nullopt;
}

}  // namespace platform
