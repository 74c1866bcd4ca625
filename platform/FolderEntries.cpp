#include "FolderEntries.h"

#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace platform {

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

FolderEntryKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FolderEntryKind::RegularFile;
    if (S_ISDIR(mode))
        return FolderEntryKind::Folder;
    return FolderEntryKind::Special;
}

// What a link leads to; stat follows it without opening what it names.
FolderEntryKind kindOfLink(int folder, const char* name)
{
    struct stat target {};
    if (::fstatat(folder, name, &target, 0) != 0)
        return FolderEntryKind::BrokenLink;
    const FolderEntryKind kind = kindOfMode(target.st_mode);
    return kind == FolderEntryKind::Folder ? FolderEntryKind::LinkedFolder : kind;
}

// The type the listing gives saves a stat for nearly every entry; some file systems give none.
FolderEntryKind kindOf(int folder, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG: return FolderEntryKind::RegularFile;
    case DT_DIR: return FolderEntryKind::Folder;
    case DT_LNK: return kindOfLink(folder, entry.d_name);
    case DT_UNKNOWN: break;
    default: return FolderEntryKind::Special;
    }
    struct stat info {};
    if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return FolderEntryKind::BrokenLink;  // gone since it was listed: it leads nowhere now
    return S_ISLNK(info.st_mode) ? kindOfLink(folder, entry.d_name) : kindOfMode(info.st_mode);
}

// The length of the valid UTF-8 sequence at start; 0 when the byte there begins none.
qsizetype utf8SequenceAt(const QByteArray& bytes, qsizetype start)
{
    const uchar lead = uchar(bytes[start]);
    if (lead < 0x80)
        return 1;
    const qsizetype length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || start + length > bytes.size())
        return 0;
    // Overlong forms, surrogates and code points past U+10FFFF do not come back as they went.
    const QByteArray sequence = bytes.mid(start, length);
    return QString::fromUtf8(sequence).toUtf8() == sequence ? length : 0;
}

}  // namespace

bool forEachFolderEntry(const QString& folder, const std::function<bool(const FolderEntry&)>& visit)
{
    const std::unique_ptr<DIR, FolderCloser> listing(::opendir(QFile::encodeName(folder).constData()));
    if (!listing)
        return false;
    const int descriptor = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QByteArray bytes(entry->d_name);
        FolderEntry found;
        found.name = QFile::decodeName(bytes);
        found.nameIsText = QFile::encodeName(found.name) == bytes;
        if (!found.nameIsText)
            found.name = escapedName(bytes);
        found.kind = kindOf(descriptor, *entry);
        if (!visit(found))
            break;
    }
    return true;
}

QString escapedName(const QByteArray& name)
{
    QString shown;
    for (qsizetype i = 0; i < name.size();) {
        if (const qsizetype length = utf8SequenceAt(name, i)) {
            shown += QString::fromUtf8(name.mid(i, length));
            i += length;
        } else {
            shown += QStringLiteral("\\x%1").arg(uchar(name[i]), 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    return shown;
}

}  // namespace platform
