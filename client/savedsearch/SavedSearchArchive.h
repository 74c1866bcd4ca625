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
// A saved search is a handful of files (its query, MDT queries, picture, alert and settings): the
// entries one archive, or the server's download as a whole, may hold: fifty saved searches of all
// six files, more of fewer. The entries past it are not looked at, so an archive of thousands of
// small entries cannot keep the program writing files for a minute.
inline constexpr int kMaxArchiveEntries = 300;

// Whether a file of that name is one of a saved search's files as its archive carries them: a
// query (".svss2", ".svss"), MDT queries (".mdtss", ".nomdtss"), picture (".bmp"), alert (".svssa")
// or settings (".ssff7" down to ".ssff"), with a name before the suffix.
bool IsSavedSearchFileName(const QString& Name);

// What the extraction of one or more archives into a folder did. Archives extracted with the same
// record share its bytes and its entries.
struct TArchiveExtraction {
    qint64 BytesLeft = kMaxArchiveBytes;  // what further entries may still write together
    int EntriesLeft = kMaxArchiveEntries;  // how many entries further archives may still hold
    QStringList Extracted;                // the entries' names, as files in the folder
    QStringList Skipped;                  // entries over a bound: "\"<entry>\" of \"<archive>\""
    QStringList Refused;                  // entries that are no saved search's file, named alike
    qint64 Unread = 0;                    // entries past the bound of entries, not looked at
    QStringList Errors;                   // why an archive's extraction ended early
};

// Extracts the saved-search files among the archive's entries into the folder, replacing files of
// the same name. Only plain names are taken: an entry with a folder part, "..", an absolute path or
// a name that is no saved search's file is refused. Names without the UTF-8 flag are
// Windows-1252. An entry larger than kMaxArchiveEntryBytes or than the bytes left, by its header or
// once read, is skipped; the entries past the entries left are not read. An entry that cannot be
// extracted ends the extraction; what came out before stays, and a file it would have replaced is
// kept.
void ExtractArchive(const QString& ZipFile, const QString& Folder, TArchiveExtraction& Extraction);

// The download of the server-side saved searches: each ".zip" entry of the outer archive is the
// archive of one saved search, extracted into the folder; other entries are refused unread, and
// the outer archive is deleted. Errors are logged; the skipped and refused entries are for the user.
TArchiveExtraction ExtractSavedSearchDownload(const QString& ZipFile, const QString& Folder);

// What the user is told of the entries an extraction left out, all in one text; "" when none was.
QString LeftOutEntriesText(const TArchiveExtraction& Extraction);
