#pragma once

// What the saved-search targets share: a fresh folder of saved searches for each input, and the
// check that reading or extracting the input wrote nothing outside that folder and made no link.

#include "FuzzSupport.h"

#include "SVTKWProfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

// "<private folder>/files/ss/", empty, as the session's folder of saved searches.
inline QString FreshSavedSearchFolder()
{
    const QString folder = FuzzFilePath(QStringLiteral("ss/"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CurrentProfile.SavedSearchDir = folder;
    return folder;
}

// Crashes when the private files folder or the temporary folder holds anything but Input and the
// plain files of the saved-search folder, or when any of it is a link.
inline void CheckNothingWrittenOutside(const QString& Input)
{
    const QString folder = QDir::cleanPath(FuzzFilePath(QStringLiteral("ss")));
    const QString input = QDir::cleanPath(Input);
    for (const QString& root : {QDir::cleanPath(FuzzFilePath(QString())), QDir::tempPath()}) {
        QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QFileInfo entry = entries.nextFileInfo();
            const QString path = QDir::cleanPath(entry.filePath());
            const bool inFolder = entry.isFile() && QDir::cleanPath(entry.path()) == folder;
            if (entry.isSymLink() || (path != input && path != folder && !inFolder))
                __builtin_trap();
        }
    }
}
