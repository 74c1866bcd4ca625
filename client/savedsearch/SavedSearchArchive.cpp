/*
 * Packs the files of a saved search into one zip archive and unpacks such archives, alone or
 * nested in a server download, within bounds on size and number. Extraction runs through
 * extractEntries, which takes each entry past a name filter and the bounds before extractCurrent
 * writes it. The caller's TArchiveExtraction goes along the whole way: it holds what may still be
 * written and gathers what was extracted, left out or failed. A download is unpacked in two
 * stages, the outer archive into a temporary folder and the inner ones from there into the user's
 * folder.
 */
#include "SavedSearchArchive.h"

#include "FieldFilterFile.h"

#include "AnsiCodePage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcSavedSearchArchive, "stavlin.client.savedsearch.archive")

namespace {

// Bit 11 of an entry's flags marks its name as UTF-8 in the ZIP format. addFile sets it and
// extractEntries tests it.
constexpr uLong kUtf8Names = 1u << 11;
constexpr qint64 kChunk = 64 * 1024;

// zipClose writes the archive's central directory, so the file is a complete archive only once the
// owning pointer has gone out of scope.
struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
struct UnzipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

zip_fileinfo entryDate(const QString& Path)
{
    const QDateTime modified = QFileInfo(Path).lastModified();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(modified.time().second());
    info.tmz_date.tm_min = uInt(modified.time().minute());
    info.tmz_date.tm_hour = uInt(modified.time().hour());
    info.tmz_date.tm_mday = uInt(modified.date().day());
    // minizip counts months from 0 and QDate from 1, so March goes in as 2. The year goes in
    // whole, not as years since 1900.
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_year = uInt(modified.date().year());
    return info;
}

bool addFile(zipFile zip, const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the file name is stored, without its folder, since isPlainName refuses an entry with a
    // path when the archive is read back.
    const QByteArray name = QFileInfo(Path).fileName().toUtf8();
    const zip_fileinfo info = entryDate(Path);
    // The negative window bits ask for raw deflate data without a zlib header, which is what a ZIP
    // entry holds.
    if (zipOpenNewFileInZip4(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                             kUtf8Names)
        != ZIP_OK)
        return false;
    bool written = true;
    while (written && !file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        written = zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) == ZIP_OK;
    }
    // The close stands first in the condition so that the entry is closed after a failed write
    // too.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// A name from an archive becomes a file only as one plain component.
bool isPlainName(const QString& Name)
{
    // Both slashes are refused on every platform, so "a/b.bmp" and "..\b.bmp" fail alike; the
    // colon rules out drive prefixes such as "C:b.bmp".
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..")
           && !Name.contains(u'/') && !Name.contains(u'\\') && !Name.contains(u':') && !Name.contains(QChar(0));
}

// TooLarge passes over one entry and the archive goes on; Failed ends the archive.
enum class TEntryOutcome { Extracted, TooLarge, Failed };

// The entry goes to a temporary file beside Target, renamed over it only once whole and within
// Limit, so an entry cut short or over the bound leaves the file there was. Written counts what the
// entry held, whatever its header claims.
TEntryOutcome extractCurrent(unzFile zip, const QString& Target, qint64 Limit, qint64& Written, QString& Error)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        Error = QStringLiteral("cannot open the entry");
        return TEntryOutcome::Failed;
    }
    // QSaveFile drops its temporary file when it is destroyed without a commit, so the early
    // returns below need no cleaning up of their own.
    QSaveFile out(Target);
    if (!out.open(QIODevice::WriteOnly)) {
        unzCloseCurrentFile(zip);
        Error = out.errorString();
        return TEntryOutcome::Failed;
    }
    QByteArray buffer(int(kChunk), Qt::Uninitialized);
    Written = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
        Written += read;
        // Tested before the write, so no more than Limit bytes reach the disk; an entry of exactly
        // Limit passes. At 4 MiB, 64 full chunks of 64 KiB just fit and one more byte is too much.
        if (Written > Limit) {
            unzCloseCurrentFile(zip);
            return TEntryOutcome::TooLarge;
        }
        if (out.write(buffer.constData(), read) != read) {
            Error = out.errorString();
            unzCloseCurrentFile(zip);
            return TEntryOutcome::Failed;
        }
    }
    // A negative count is a read error, and zero is the entry's end. Closing an entry read to its
    // end also compares its checksum, so this must come before the commit.
    if (read != 0 || unzCloseCurrentFile(zip) != UNZ_OK) {
        Error = QStringLiteral("the entry is damaged");
        return TEntryOutcome::Failed;
    }
    if (!out.commit()) {
        Error = out.errorString();
        return TEntryOutcome::Failed;
    }
    return TEntryOutcome::Extracted;
}

// The reverse of entryDate: month 2 becomes March again. A date that does not exist, such as one
// with day 0, leaves the file with the time of its extraction.
void setEntryDate(const QString& Path, const tm_unz& Date)
{
    const QDateTime date(QDate(int(Date.tm_year), int(Date.tm_mon) + 1, int(Date.tm_mday)),
                         QTime(int(Date.tm_hour), int(Date.tm_min), int(Date.tm_sec)));
    if (!date.isValid())
        return;
    // ReadWrite because setting the time needs an open file and WriteOnly would empty it.
    QFile file(Path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(date, QFileDevice::FileModificationTime);
}

QString entryOf(const QString& Name, const QString& ZipFile)
{
    // The archive goes by its file name alone, as this text is shown to the user. Both values are
    // put in by one arg call, so a "%2" within an entry's name stays as it is.
    return QStringLiteral("\"%1\" of \"%2\"").arg(Name, QFileInfo(ZipFile).fileName());
}

void skipOversized(TArchiveExtraction& Extraction, const QString& Name, const QString& ZipFile)
{
    qCWarning(lcSavedSearchArchive) << "an entry larger than a saved search's files was left out of" << ZipFile << ":"
                                    << Name;
    Extraction.Skipped << entryOf(Name, ZipFile);
}

void refuse(TArchiveExtraction& Extraction, const QString& Name, const QString& ZipFile)
{
    qCWarning(lcSavedSearchArchive) << "an entry that is no saved search's file was left out of" << ZipFile << ":"
                                    << Name;
    Extraction.Refused << entryOf(Name, ZipFile);
}

// The filter for the outer archive of a download, where IsSavedSearchFileName serves the inner
// ones.
bool isArchiveName(const QString& Name)
{
    return isPlainName(Name) && Name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

// The entries of the archive that Wanted takes go into the folder, as ExtractArchive says.
void extractEntries(const QString& ZipFile, const QString& Folder, TArchiveExtraction& Extraction,
                    bool (*Wanted)(const QString& Name))
{
    const std::unique_ptr<void, UnzipCloser> zip(unzOpen(QFile::encodeName(ZipFile).constData()));
    if (!zip) {
        Extraction.Errors << QStringLiteral("\"%1\" is no archive.").arg(ZipFile);
        return;
    }
    unz_global_info global{};
    if (unzGetGlobalInfo(zip.get(), &global) != UNZ_OK) {
        Extraction.Errors << QStringLiteral("\"%1\" is no archive.").arg(ZipFile);
        return;
    }
    // Counts this archive's entries alone, whereas EntriesLeft may have been drawn on by archives
    // before it.
    qint64 looked = 0;
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        if (Extraction.EntriesLeft <= 0) {
            // With 100 entries left and an archive of 120, the 101st stops the loop and 120 - 100
            // = 20 count as unread. The count comes from the archive's own record and may be too
            // low, but the entry just reached is there, hence at least 1.
            Extraction.Unread += std::max<qint64>(1, qint64(global.number_entry) - looked);
            qCWarning(lcSavedSearchArchive) << "entries past the most saved searches can have were left out of" << ZipFile;
            return;
        }
        // Taken off before any check, so refused and oversized entries use up the allowance too.
        --Extraction.EntriesLeft;
        ++looked;
        unz_file_info info{};
        // One byte less than the buffer is offered, so a name that fills it still ends in a zero.
        char rawName[1024] = {};
        if (unzGetCurrentFileInfo(zip.get(), &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            Extraction.Errors << QStringLiteral("an entry of \"%1\" cannot be read").arg(ZipFile);
            return;
        }
        const QByteArray bytes(rawName);
        const QString name = (info.flag & kUtf8Names) ? QString::fromUtf8(bytes) : platform::FromAnsi(bytes);
        if (!Wanted(name)) {
            refuse(Extraction, name, ZipFile);
            continue;
        }
        // With 1 MiB left of the total, an entry may have 1 MiB, not 4. The size in the header is
        // tried first, which spares unpacking; extractCurrent then holds the real size to the same
        // limit. A later, smaller entry may still fit, so the loop goes on.
        const qint64 limit = std::min(kMaxArchiveEntryBytes, Extraction.BytesLeft);
        if (qint64(info.uncompressed_size) > limit) {
            skipOversized(Extraction, name, ZipFile);
            continue;
        }
        const QString target = Folder + name;
        qint64 written = 0;
        QString error;
        // Inside this switch, continue moves on to the next entry, while break leads to the
        // bookkeeping below, which is for extracted entries only.
        switch (extractCurrent(zip.get(), target, limit, written, error)) {
        case TEntryOutcome::TooLarge:
            skipOversized(Extraction, name, ZipFile);
            continue;
        case TEntryOutcome::Failed:
            Extraction.Errors << QStringLiteral("\"%1\" of \"%2\": %3").arg(name, ZipFile, error);
            return;
        case TEntryOutcome::Extracted:
            break;
        }
        Extraction.BytesLeft -= written;
        // Set by path after the commit, when the new file has taken its place.
        setEntryDate(target, info.tmu_date);
        Extraction.Extracted << name;
    }
}

// The names of a list, the first few in full, the rest counted.
QString listed(const QStringList& Names)
{
    // 15 names give 12 lines and "... and 3 more", which keeps the message box to a readable
    // height.
    constexpr qsizetype kNamed = 12;
    QString text = Names.mid(0, kNamed).join(u'\n');
    if (Names.size() > kNamed)
        text += QStringLiteral("\n... and %1 more").arg(Names.size() - kNamed);
    return text;
}

}  // namespace

QStringList SavedSearchArchiveFiles(const QString& Folder, const QString& Name)
{
    QStringList files;
    const QString base = Folder + Name;
    const auto take = [&files](const QString& Path) {
        if (QFileInfo::exists(Path))
            files << Path;
    };
    // Where both query files exist, only the ".svss2" goes in. With neither, take finds no ".svss"
    // and adds nothing.
    take(QFileInfo::exists(base + QStringLiteral(".svss2")) ? base + QStringLiteral(".svss2") : base + QStringLiteral(".svss"));
    take(base + QStringLiteral(".mdtss"));
    take(base + QStringLiteral(".nomdtss"));
    take(base + QStringLiteral(".bmp"));
    take(base + QStringLiteral(".svssa"));
    // Tried from the newest down and ended at the first hit: with versions 3 and 5 present, only 5
    // is taken.
    for (int version = 7; version >= 1; --version) {
        const QString fieldFilter = FieldFilterFileName(Folder, Name, version);
        if (QFileInfo::exists(fieldFilter)) {
            files << fieldFilter;
            break;
        }
    }
    return files;
}

QString WriteSavedSearchArchive(const QString& Folder, const QString& Name)
{
    const QString zipPath = Folder + Name + QStringLiteral(".zip");
    // The older archive goes before the new one is begun, so a failure further down does not bring
    // it back.
    QFile::remove(zipPath);
    const std::unique_ptr<void, ZipCloser> zip(zipOpen(QFile::encodeName(zipPath).constData(), APPEND_STATUS_CREATE));
    if (!zip)
        return QStringLiteral("Cannot create file \"%1\".").arg(zipPath);
    for (const QString& path : SavedSearchArchiveFiles(Folder, Name)) {
        if (!addFile(zip.get(), path))
            return QStringLiteral("Cannot add \"%1\" to \"%2\".").arg(path, zipPath);
    }
    return QString();
}

bool IsSavedSearchFileName(const QString& Name)
{
    // "a.svss", "a.ssff" and "a.ssff7" match; "a.ssff8" and "a.zip" do not, nor does ".bmp", which
    // has nothing before its suffix.
    static const QRegularExpression suffix(QStringLiteral("^.+\\.(svss2?|mdtss|nomdtss|bmp|svssa|ssff[2-7]?)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return isPlainName(Name) && suffix.match(Name).hasMatch();
}

void ExtractArchive(const QString& ZipFile, const QString& Folder, TArchiveExtraction& Extraction)
{
    extractEntries(ZipFile, Folder, Extraction, IsSavedSearchFileName);
}

TArchiveExtraction ExtractSavedSearchDownload(const QString& ZipFile, const QString& Folder)
{
    // The outer entries come out in a private folder, so that one which is no archive cannot replace
    // a user's file of its name (which would then be deleted): the user's folder gets only the
    // files of the inner archives.
    TArchiveExtraction download;
    // Deletes the folder and the inner archives in it on return, so it has to live until the loop
    // below is done.
    const QTemporaryDir unpacked;
    if (!unpacked.isValid()) {
        download.Errors << QStringLiteral("No temporary folder for \"%1\": %2").arg(ZipFile, unpacked.errorString());
    } else {
        // The outer archive has bounds of its own, so unpacking the inner archives to the
        // temporary folder takes nothing from what their files may write. Its Extracted list is
        // not passed on: download.Extracted names only files in the user's folder.
        TArchiveExtraction outer;
        extractEntries(ZipFile, unpacked.path() + u'/', outer, isArchiveName);
        download.Skipped = outer.Skipped;
        download.Refused = outer.Refused;
        download.Unread = outer.Unread;
        download.Errors = outer.Errors;
        // Of two outer entries with the same name the later one has replaced the earlier, yet the
        // name is listed twice; left so, that archive would be extracted twice and charged twice
        // to the bounds.
        outer.Extracted.removeDuplicates();
        // All inner archives share one record, so its 32 MiB and 300 entries are for the whole
        // download. An error ends only the archive it occurs in, and the next one is still tried.
        for (const QString& name : std::as_const(outer.Extracted))
            ExtractArchive(unpacked.filePath(name), Folder, download);
    }
    // Reached on every path, so the download is removed even when nothing could be unpacked.
    QFile::remove(ZipFile);
    for (const QString& error : std::as_const(download.Errors))
        qCWarning(lcSavedSearchArchive).noquote() << error;
    return download;
}

// Each kind of entry left out gets its own paragraph, and with no paragraphs the join gives "".
// Errors are not part of the text. Unread entries appear as a number only, since their names were
// not read.
QString LeftOutEntriesText(const TArchiveExtraction& Extraction)
{
    QStringList parts;
    if (!Extraction.Skipped.isEmpty())
        parts << QStringLiteral("These files of the saved searches from the server are larger than saved-search files "
                                "can be and were left out:\n%1")
                     .arg(listed(Extraction.Skipped));
    if (!Extraction.Refused.isEmpty())
        parts << QStringLiteral("These entries of the saved searches from the server are no saved-search files and "
                                "were left out:\n%1")
                     .arg(listed(Extraction.Refused));
    if (Extraction.Unread > 0)
        parts << QStringLiteral("The saved searches from the server hold more entries than saved searches can have: "
                                "%1 more were left out unread.")
                     .arg(Extraction.Unread);
    return parts.join(QStringLiteral("\n\n"));
}
