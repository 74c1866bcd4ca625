#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace platform {

struct WholeFileFailure {
    enum class Stage { Create, Write } stage;  // the new file could not be made, or not filled
    QString reason;                            // the system's words, for the caller to report
};

// Writes the bytes to a temporary file beside `fileName` and renames it over the file only once
// every byte reached it, so a full disk or a crash mid-write leaves the old file as it was.
// Nothing when the file was written.
std::optional<WholeFileFailure> writeWholeFile(const QString& fileName, QByteArrayView bytes);

// A temporary file is readable by its owner alone; before it is renamed over target it takes the
// permissions of the file it replaces, or those any new file of the user gets (0666 less the
// umask), so a written file is shared as the user's files are. Safe on any thread: the umask is
// read, never set. False when the permissions could not be changed.
bool giveTargetPermissions(const QString& temporary, const QString& target);

}  // namespace platform
