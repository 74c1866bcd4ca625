// Index and batch files are whatever anyone dropped into a watched folder: the reader must take any
// bytes as lines without a line break inside one, every line must split into fields, a failed batch
// line must make one error line, and a metadata-encoded name must split at its delimiter. Each line
// must end where the reader says in the bytes, which is where a line mark goes on.

#include "FuzzSupport.h"

#include "BatchSource.h"
#include "ServiceUtils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    static const QString path = FuzzFilePath(QStringLiteral("lines.csv"));
    WriteFuzzFile(path, QByteArrayView(data, qsizetype(size)));

    const service::TIndexLines index = service::ReadIndexFile(path, service::StampOf(path));
    if (!index.Failure.isEmpty())
        __builtin_trap();
    const QStringList& lines = index.Lines;
    if (index.LineEnds.size() != lines.size() || (!lines.isEmpty() && index.LineEnds.last() != index.Bytes.size()))
        __builtin_trap();
    for (qsizetype i = 1; i < index.LineEnds.size(); ++i) {
        if (index.LineEnds[i - 1] >= index.LineEnds[i] || index.Bytes[index.LineEnds[i - 1] - 1] != '\n')
            __builtin_trap();
    }
    for (const QString& line : lines) {
        if (line.contains(u'\n'))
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
