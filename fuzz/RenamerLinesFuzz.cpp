// The File Renamer's index file is whatever anyone dropped into its tree: every line must read as
// a pair or a refusal, and a pair it would apply never has an empty search text nor a replace text
// that leads out of the PDF's folder.

#include "FuzzSupport.h"

#include "FileRenamerFrm.h"
#include "ServiceUtils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    static const QString path = FuzzFilePath(QStringLiteral("pairs.idx"));
    WriteFuzzFile(path, QByteArrayView(data, qsizetype(size)));

    const service::TIndexLines index = service::ReadIndexFile(path);
    for (int i = 0; i < index.Count(); ++i) {
        const std::optional<service::TRenamePair> pair = service::ParseRenameLine(index.Line(i));
        if (!pair || !pair->Refusal.isEmpty())
            continue;
        const QString& replace = pair->Replace;
        if (pair->Search.isEmpty() || replace.contains(u'/') || replace.contains(u'\\') || replace.contains(QChar(0))
            || replace.contains(QStringLiteral("..")))
            __builtin_trap();
    }
    return 0;
}
