#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The small file icons of lists and trees come from one shared image list (the main window's),
// whose image 0 is a fixed image of its own. Every other image is added by ShellIconIndex, which
// remembers what each stands for, so one icon per file type is ever made.

// Names[i - 1] is the key of image i of the shared image list: a file type (its extension), or,
// for ".lnk" and ".ico" files, whose icons are their own, the whole file name.
struct TKWShellIcons {
    QStringList Names;

    int Count() const { return int(Names.size()); }
    // The image of the key, from 1; 0 when it has none.
    int Position(const QString& Key) const;
};
extern TKWShellIcons ShellIcons;

// The index in ImageList of the small icon of FileName, adding it to ImageList and ShellIcons
// when it is new; -1 when there is none. Without UseFile the icon is that of the file's type (the
// file need not exist) and is made once per type. With UseFile it is the icon of the file itself
// (of an open folder with OpenIcon), made anew at every call; a missing file has none, and an
// empty FileName gives the desktop's generic folder icon.
// ImageList must hold the fixed image and then exactly the images added here.
int ShellIconIndex(const QString& FileName, QList<QIcon>& ImageList, bool UseFile, bool OpenIcon);

// ShellIconIndex of file types (without UseFile) for the many rows of a list, each extension looked
// up once: a list's rows mostly come in runs of one file type, which then cost no string of their
// own. One of these serves one image list.
class TKWFileTypeIcons {
public:
    // The icon's index in ImageList; -1 when there is none.
    int Index(QStringView FileName, QList<QIcon>& ImageList);

private:
    QHash<QString, int> ByExtension_;
    // The suffix asked for last, as it stood, and its icon.
    QString LastSuffix_;
    int LastIndex_ = -1;
};
