#pragma once

#include "RegularFile.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

class QFile;

// Opens FileName for reading as an upload reads it: a file the user chose may be reached through
// a link, as any program of the desktop would open it; a file checked earlier (a watched folder's,
// Identity set) must be the very file checked and is never reached through a link. Only a regular
// file opens (platform::openRegularFile). "" when File reads it now; otherwise why not, in words
// that follow "cannot be read: ".
QString OpenUploadSource(QFile& File, const QString& FileName, std::optional<platform::FileIdentity> Identity,
                         QIODevice::OpenMode Mode = QIODevice::ReadOnly);

// The upload's text for a file of no bytes.
QString EmptyUploadText(const QString& FileName);

// Whether a file can be uploaded as it stands now: a regular file, readable, not empty. Every road
// that makes a record and then uploads its document asks this before the record, so that no
// record is left without the document it was made for; the upload tests again, since the file
// may change in between.
struct TUploadCheck {
    enum class TFault { None, Unreadable, Empty };
    TFault Fault = TFault::None;
    // Why the file cannot be read, in words that follow "cannot be read: " (Unreadable only).
    QString Reason;
    // What the user is told; "" when the file can go.
    QString Message;

    explicit operator bool() const { return Fault == TFault::None; }
};
TUploadCheck CheckUploadFile(const QString& FileName, std::optional<platform::FileIdentity> Identity = std::nullopt);

// What the user is told of the first of FileNames that cannot go (a check-in's document and its
// contents); "" when each can. An empty name uploads nothing and is passed over.
QString FirstUploadRefusal(const QStringList& FileNames);
