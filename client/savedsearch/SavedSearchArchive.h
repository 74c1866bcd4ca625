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

// Saved-search files are a query, a few settings lines and a toolbar picture: a few KB each. A few
// KB of an archive can unpack to thousands of times as much, so what an archive may write is
// bounded, with room left for a picture far larger than a toolbar button needs.
inline constexpr qint64 kMaxArchiveEntryBytes = 4 * 1024 * 1024;
// All entries of one archive together; the server's download counts as one archive, which leaves
// room for hundreds of saved searches.
inline constexpr qint64 kMaxArchiveBytes = 32 * 1024 * 1024;

// What the extraction of one or more archives into a folder did. Archives extracted with the same
// record share its bytes.
struct TArchiveExtraction {
    qint64 BytesLeft = kMaxArchiveBytes;  // what further entries may still write together
    QStringList Extracted;                // the entries' names, as files in the folder
    QStringList Skipped;                  // entries over a bound: "\"<entry>\" of \"<archive>\""
    QStringList Errors;                   // why an archive's extraction ended early
};

// Extracts the archive's entries into the folder, replacing files of the same name. Only plain
// names are taken: an entry with a folder part, "..", or an absolute path is left out and logged.
// Names without the UTF-8 flag are Windows-1252. An entry larger than kMaxArchiveEntryBytes or
// than the bytes left, by its header or once read, is skipped. An entry that cannot be extracted
// ends the extraction; what came out before stays, and a file it would have replaced is kept.
void ExtractArchive(const QString& ZipFile, const QString& Folder, TArchiveExtraction& Extraction);

// The download of the server-side saved searches: each ".zip" entry of the outer archive is the
// archive of one saved search, extracted into the folder; the outer archive is deleted. Errors are
// logged; the skipped entries are for the user.
TArchiveExtraction ExtractSavedSearchDownload(const QString& ZipFile, const QString& Folder);
