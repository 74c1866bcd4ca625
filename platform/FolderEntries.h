#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// What a name in a folder leads to; a link is followed once, to what it names.
enum class FolderEntryKind {
    RegularFile,   // a regular file, or a link to one
    Folder,        // a folder, not a link
    LinkedFolder,  // a link to a folder
    Special,       // a pipe, a socket or a device, or a link to one
    BrokenLink,    // a link to nothing that exists or can be reached
};

struct FolderEntry {
    // The name as text. Qt reads every file name as UTF-8, so a name that is not valid UTF-8 (one
    // of another code page) has no text that leads back to it: it cannot be opened, moved or
    // deleted through a QString. Its name here is then only to show, its bytes escaped
    // (escapedName).
    QString name;
    bool nameIsText = true;
    FolderEntryKind kind = FolderEntryKind::RegularFile;
};

// Calls visit with each entry of folder but "." and "..", in the order the system lists them, until
// visit returns false. Hidden names are listed, and so are the names Qt's own listings leave out
// without a word, those that are not valid UTF-8. No entry is opened, so a pipe holds nothing up.
// False when the folder cannot be listed, errno then saying why.
bool forEachFolderEntry(const QString& folder, const std::function<bool(const FolderEntry&)>& visit);

// A file name's bytes to show: valid UTF-8 as it stands, each other byte as "\xHH" (r\xe9sum\xe9.pdf).
QString escapedName(const QByteArray& name);

}  // namespace platform
