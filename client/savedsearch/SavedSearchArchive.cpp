#include "SavedSearchArchive.h"

#include "FieldFilterFile.h"

#include "AnsiCodePage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <memory>

Q_LOGGING_CATEGORY(lcSavedSearchArchive, "stavlin.client.savedsearch.archive")

namespace {

constexpr uLong kUtf8Names = 1u << 11;
constexpr qint64 kChunk = 64 * 1024;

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
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_year = uInt(modified.date().year());
    return info;
}

bool addFile(zipFile zip, const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = QFileInfo(Path).fileName().toUtf8();
    const zip_fileinfo info = entryDate(Path);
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
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// A name from an archive becomes a file only as one plain component.
bool isPlainName(const QString& Name)
{
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..")
           && !Name.contains(u'/') && !Name.contains(u'\\') && !Name.contains(u':') && !Name.contains(QChar(0));
}

bool extractCurrent(unzFile zip, const QString& Target, QString& Error)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        Error = QStringLiteral("cannot open the entry");
        return false;
    }
    QFile out(Target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(zip);
        Error = out.errorString();
        return false;
    }
    QByteArray buffer(int(kChunk), Qt::Uninitialized);
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
        if (out.write(buffer.constData(), read) != read) {
            Error = out.errorString();
            unzCloseCurrentFile(zip);
            return false;
        }
    }
    const bool whole = read == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
    if (!whole)
        Error = QStringLiteral("the entry is damaged");
    return whole;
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
    take(QFileInfo::exists(base + QStringLiteral(".svss2")) ? base + QStringLiteral(".svss2") : base + QStringLiteral(".svss"));
    take(base + QStringLiteral(".mdtss"));
    take(base + QStringLiteral(".nomdtss"));
    take(base + QStringLiteral(".bmp"));
    take(base + QStringLiteral(".svssa"));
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

QStringList ExtractArchive(const QString& ZipFile, const QString& Folder, QString& Error)
{
    QStringList extracted;
    const std::unique_ptr<void, UnzipCloser> zip(unzOpen(QFile::encodeName(ZipFile).constData()));
    if (!zip) {
        Error = QStringLiteral("\"%1\" is no archive.").arg(ZipFile);
        return extracted;
    }
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        unz_file_info info{};
        char rawName[1024] = {};
        if (unzGetCurrentFileInfo(zip.get(), &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            Error = QStringLiteral("an entry of \"%1\" cannot be read").arg(ZipFile);
            return extracted;
        }
        const QByteArray bytes(rawName);
        const QString name = (info.flag & kUtf8Names) ? QString::fromUtf8(bytes) : platform::FromAnsi(bytes);
        if (!isPlainName(name)) {
            qCWarning(lcSavedSearchArchive) << "an entry with a folder part was left out of" << ZipFile << ":" << name;
            continue;
        }
        const QString target = Folder + name;
        if (!extractCurrent(zip.get(), target, Error)) {
            Error = QStringLiteral("\"%1\" of \"%2\": %3").arg(name, ZipFile, Error);
            return extracted;
        }
        const QDateTime date(QDate(int(info.tmu_date.tm_year), int(info.tmu_date.tm_mon) + 1, int(info.tmu_date.tm_mday)),
                             QTime(int(info.tmu_date.tm_hour), int(info.tmu_date.tm_min), int(info.tmu_date.tm_sec)));
        if (date.isValid()) {
            QFile file(target);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(date, QFileDevice::FileModificationTime);
        }
        extracted << name;
    }
    return extracted;
}

void ExtractSavedSearchDownload(const QString& ZipFile, const QString& Folder)
{
    QString error;
    const QStringList inner = ExtractArchive(ZipFile, Folder, error);
    if (!error.isEmpty())
        qCWarning(lcSavedSearchArchive).noquote() << error;
    QFile::remove(ZipFile);
    for (const QString& name : inner) {
        error.clear();
        ExtractArchive(Folder + name, Folder, error);
        if (!error.isEmpty())
            qCWarning(lcSavedSearchArchive).noquote() << error;
        QFile::remove(Folder + name);
    }
}
