// Enciphered files and values come from disk and other programs: any bytes under any pass phrase
// must decipher without a fault, and enciphered lists must read back as they were written.

#include "FuzzSupport.h"

#include "SVTKWCipher.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    FuzzedDataProvider input(data, size);
    const std::string phrase = input.ConsumeRandomLengthString(80);
    const QByteArray passPhrase(phrase.data(), qsizetype(phrase.size()));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));

    QByteArray stream = bytes;
    DecryptStream(stream, passPhrase);
    (void)DecryptString(QString::fromLatin1(bytes));

    const QString path = FuzzFilePath(QStringLiteral("list.enc"));
    WriteFuzzFile(path, bytes);
    QStringList lines;
    if (!LoadEncryptedList(lines, path, passPhrase))
        __builtin_trap();
    // The lines hold no line breaks, so writing them and reading them again gives the same lines.
    QStringList again;
    if (!SaveEncryptedList(lines, path, passPhrase) || !LoadEncryptedList(again, path, passPhrase) || again != lines)
        __builtin_trap();
    return 0;
}
