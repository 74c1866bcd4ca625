// An export folder comes on a disc or a stick from anyone: its lists, identifier and icons are
// outside input. The last byte picks whether the lists are plain text enciphered here byte for
// byte (so the fuzzer reaches the rows, cut lines among them) or the enciphered files themselves,
// and the byte before it whether "Docs/100.tif" is a file or a link to one outside the folder; from
// the front come "UDFs.dat", "Export.ID" and an icon, each cut off by length, and "Recs.dat" takes
// the rest.
// On every input no record's document may lie outside the folder's "Docs", none that is a link is
// let through to be opened or attached, and the loader makes no link.

#include "FuzzSupport.h"

#include "ExportFolder.h"
#include "SVTKWCipher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray take(FuzzedDataProvider& input, std::size_t most)
{
    const std::string bytes = input.ConsumeRandomLengthString(most);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

void writeList(const QString& path, const QByteArray& bytes, bool plain)
{
    WriteFuzzFile(path, bytes);
    if (plain && !EncryptFileInPlace(path))
        __builtin_trap();
}

// The folder holds only what the input made, whatever the loader did: the links counted here.
int linksIn(const QString& folder)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    int links = 0;
    while (entries.hasNext())
        links += entries.nextFileInfo().isSymLink() ? 1 : 0;
    return links;
}

// A link named inside "Docs" may point anywhere: that it is refused is checked on its own.
bool insideDocs(const QString& path, const QString& docs)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    return info.absolutePath() == docs && info.fileName() != u"." && info.fileName() != u".." &&
           (!info.exists() || info.isSymLink() ||
            info.canonicalFilePath().startsWith(QFileInfo(docs).canonicalFilePath() + u'/'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    FuzzedDataProvider input(data, size);
    const bool plain = input.ConsumeBool();
    const bool linked = input.ConsumeBool();
    const QByteArray udfs = take(input, 512);
    const QByteArray exportID = take(input, 64);
    const QByteArray icon = take(input, 512);
    const std::string rest = input.ConsumeRemainingBytesAsString();

    const QString folder = FuzzFilePath(QStringLiteral("export"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/Images"));
    QDir().mkpath(folder + QStringLiteral("/Docs"));
    writeList(folder + QStringLiteral("/UDFs.dat"), udfs, plain);
    writeList(folder + QStringLiteral("/Recs.dat"), QByteArray(rest.data(), qsizetype(rest.size())), plain);
    WriteFuzzFile(folder + QStringLiteral("/Export.ID"), exportID);
    WriteFuzzFile(folder + QStringLiteral("/Images/1.ico"), icon);
    const QString document = folder + QStringLiteral("/Docs/100.tif");
    if (linked) {
        const QString outside = FuzzFilePath(QStringLiteral("outside.tif"));
        WriteFuzzFile(outside, "II*\0");
        QFile::link(outside, document);
    } else {
        WriteFuzzFile(document, "II*\0");
    }

    const viewer::TExportData loaded = viewer::LoadExportFolder(folder);
    const QString docs = QDir(loaded.Folder).filePath(QStringLiteral("Docs"));
    for (int row = 0; row < loaded.Rows.size(); ++row) {
        const qint64 id = loaded.RecordIDs.at(row);
        const QString path = loaded.DocumentPath(id, loaded.FileName(row));
        if (!insideDocs(path, docs))
            __builtin_trap();
        if (!path.isEmpty() && QFileInfo(path).isSymLink() && loaded.DocumentRefusal(id, path).isEmpty())
            __builtin_trap();
    }
    if (linksIn(folder) != (linked ? 1 : 0))
        __builtin_trap();
    return 0;
}
