// Index and batch files are whatever anyone dropped into a watched folder: the reader must take any
// bytes as lines without a line break inside one, every line must split into fields, a failed batch
// line must make one error line, and a metadata-encoded name must split at its delimiter. Each line
// must end where the reader says in the bytes, which is where a line mark goes on, and read alone
// as the whole text, decoded at once, splits into it.

#include "FuzzSupport.h"

#include "BatchSource.h"
#include "ServiceUtils.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace {

// The lines as a line list reads the whole text.
QStringList WholeTextLines(const QByteArray& Bytes)
{
    // The file's own byte-order mark, and only that one, is no part of the text: fromUtf8 would
    // drop the first itself.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(Bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    static const QString path = FuzzFilePath(QStringLiteral("lines.csv"));
    WriteFuzzFile(path, QByteArrayView(data, qsizetype(size)));

    const service::TIndexLines index = service::ReadIndexFile(path, service::StampOf(path));
    if (!index.Failure.isEmpty())
        __builtin_trap();
    const QStringList whole = WholeTextLines(index.Bytes);
    if (whole.size() != index.Count() || (index.Count() > 0 && index.LineEnds.last() != index.Bytes.size()))
        __builtin_trap();
    for (qsizetype i = 1; i < index.LineEnds.size(); ++i) {
        if (index.LineEnds[i - 1] >= index.LineEnds[i] || index.Bytes[index.LineEnds[i - 1] - 1] != '\n')
            __builtin_trap();
    }
    for (int i = 0; i < index.Count(); ++i) {
        const QString line = index.Line(i);
        if (line != whole[i] || line.isEmpty() != index.IsBlank(i) || line.contains(u'\n'))
            __builtin_trap();
        QStringList fields;
        service::SplitCSVLine(line, fields);
        const QString error = service::BatchErrorLine(fields, int(line.size() % 4) - 1, line.size() % 2 == 0, line);
        if (!fields.isEmpty() && !error.contains(u'"'))
            __builtin_trap();
        QStringList parts;
        service::SplitDelimited(line, u'~', parts);
    }
    return 0;
}
