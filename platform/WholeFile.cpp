#include "WholeFile.h"

#include <QSaveFile>

namespace platform {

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
