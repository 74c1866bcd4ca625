// A document of an export folder is outside input: a TIFF or JPEG whose sizes, strips and
// resolutions say anything. The first byte picks TIFF or JPEG; the rest is the file. Every page
// is read through the viewer's page document, and the first page read is annotated and written
// back into a copy of the file, as the image frame does when the user pages on: a write-back that
// fails leaves the copy as it was and no temporary file beside it. No page read takes more than a
// decoded picture may.

#include "FuzzSupport.h"

#include "DecodedImage.h"
#include "PageDocument.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <cstddef>
#include <cstdint>

namespace {

// Pages this large are read (the memory the reading takes is the point), but writing one back
// takes seconds under the sanitizers and tells nothing a smaller page does not.
constexpr qint64 kLargestWrittenBack = 4 << 20;

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBackAnnotated(const QString& folder, const QByteArray& bytes, int index, const viewer::TPage& page)
{
    const QString copy = folder + QStringLiteral("/copy.tif");
    WriteFuzzFile(copy, bytes);
    QImage annotated = page.Image.convertToFormat(QImage::Format_RGB32);
    QPainter(&annotated).fillRect(0, 0, 3, 3, Qt::black);
    QString error;
    if (!viewer::ReplaceTiffPage(copy, index, annotated, page.XResolution, page.YResolution, error) &&
        readWhole(copy) != bytes)
        __builtin_trap();
    if (QDir(folder).entryList(QDir::Files | QDir::Hidden).size() != 2)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    const bool tiff = !(data[0] & 1);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString folder = FuzzFilePath(QStringLiteral("pages"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + (tiff ? QStringLiteral("/doc.tif") : QStringLiteral("/doc.jpg"));
    WriteFuzzFile(path, bytes);

    viewer::TPageDocument document;
    QString error;
    if (!document.Open(path, tiff, error))
        return 0;
    bool writtenBack = !tiff;
    for (int index = 0; index < document.PageCount(); ++index) {
        viewer::TPage page;
        if (!document.LoadPage(index, page, error))
            continue;
        if (page.Image.sizeInBytes() > kMaxDecodedImageBytes)
            __builtin_trap();
        if (!writtenBack && qint64(page.Image.width()) * page.Image.height() <= kLargestWrittenBack) {
            writeBackAnnotated(folder, bytes, index, page);
            writtenBack = true;
        }
    }
    return 0;
}
