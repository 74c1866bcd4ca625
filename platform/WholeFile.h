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

}  // namespace platform
