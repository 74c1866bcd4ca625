#include "SVTKWShellIcons.h"

#include "SVTKWFiles.h"
#include "SVTKWText.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <optional>

TKWShellIcons ShellIcons;

namespace {

// Compared as written: "LNK" is a file type like any other.
bool IsOwnIconType(const QString& extension)
{
    return extension == u"lnk" || extension == u"ico";
}

QIcon ThemeIcon(const QMimeType& type)
{
    const QIcon icon = QIcon::fromTheme(type.iconName());
    return icon.isNull() ? QIcon::fromTheme(type.genericIconName()) : icon;
}

QIcon IconOfType(const QString& name)
{
    const QIcon icon = ThemeIcon(QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension));
    return icon.isNull() ? QFileIconProvider().icon(QAbstractFileIconProvider::File) : icon;
}

// Without a folder, the desktop's generic folder icon.
QIcon IconOfFolder(const std::optional<QFileInfo>& info, bool open)
{
    if (open) {
        const QIcon icon = QIcon::fromTheme(QStringLiteral("folder-open"));
        if (!icon.isNull())
            return icon;
    }
    return info ? QFileIconProvider().icon(*info) : QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
}

// An empty name is the shell's way to ask for the folder icons.
QIcon IconOfFile(const QString& name, bool open)
{
    if (name.isEmpty())
        return IconOfFolder(std::nullopt, open);
    const QFileInfo info(name);
    if (!info.exists())
        return {};
    if (info.isDir())
        return IconOfFolder(info, open);
    // An icon file shows itself, as it does in a file manager.
    if (ExtractFileExtNoDot(name) == u"ico" && QImageReader(name).canRead())
        return QIcon(name);
    return QFileIconProvider().icon(info);
}

// What QFileInfo::suffix gives: the text after the last dot of the name's last part.
QStringView FileSuffix(QStringView FileName)
{
    const QStringView name = FileName.mid(FileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.mid(dot + 1);
}

}  // namespace

int TKWShellIcons::Position(const QString& Key) const
{
    return int(Names.indexOf(Key)) + 1;
}

int ShellIconIndex(const QString& FileName, QList<QIcon>& ImageList, bool UseFile, bool OpenIcon)
{
    const QString name = StripAddressSuffix(FileName);
    const QString extension = ExtractFileExtNoDot(name);
    const QString key = IsOwnIconType(extension) ? name : extension;
    if (!UseFile) {
        const int known = ShellIcons.Position(key);
        if (known > 0)
            return known;
    }
    const QIcon icon = UseFile ? IconOfFile(name, OpenIcon) : IconOfType(name);
    if (icon.isNull())
        return -1;
    ImageList.append(icon);
    ShellIcons.Names.append(key);
    return int(ImageList.size()) - 1;
}

int TKWFileTypeIcons::Index(QStringView FileName, QList<QIcon>& ImageList)
{
    const QStringView suffix = FileSuffix(FileName);
    if (LastIndex_ >= 0 && suffix == LastSuffix_)
        return LastIndex_;
    const QString extension = suffix.toString().toLower();
    if (const auto known = ByExtension_.constFind(extension); known != ByExtension_.cend())
        return *known;
    const int index = ShellIconIndex(FileName.toString(), ImageList, false, false);
    // A link's or an icon file's image is the file's own, not its type's.
    if (!IsOwnIconType(extension)) {
        ByExtension_.insert(extension, index);
        LastSuffix_ = suffix.toString();
        LastIndex_ = index;
    }
    return index;
}
