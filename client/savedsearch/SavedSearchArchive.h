#pragma once

#include <QString>
#include <QStringList>

// The files of one saved search as a publication carries them, in order, those that exist: its
// query (".svss2", else the older ".svss"), ".mdtss", ".nomdtss", ".bmp", ".svssa" and the newest
// field-filter file.
QStringList SavedSearchArchiveFiles(const QString& Folder, const QString& Name);

// Writes "<folder><name>.zip" (deflated, names in UTF-8) with those files, replacing an older
// archive; "" or why it could not be written.
QString WriteSavedSearchArchive(const QString& Folder, const QString& Name);

// Extracts the archive's entries into the folder, replacing files of the same name, and gives the
// names extracted. Only plain names are taken: an entry with a folder part, "..", or an absolute
// path is left out and logged. Names without the UTF-8 flag are Windows-1252. An entry that cannot
// be extracted ends the extraction; what came out before stays. Error says why it ended early.
QStringList ExtractArchive(const QString& ZipFile, const QString& Folder, QString& Error);

// The download of the server-side saved searches: each entry of the outer archive is the archive
// of one saved search, extracted in turn and deleted; the outer archive is deleted too.
void ExtractSavedSearchDownload(const QString& ZipFile, const QString& Folder);
