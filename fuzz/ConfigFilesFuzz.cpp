// The ".svl" file named on the command line and the administrator's "Default.svcc" come from
// outside the program, enciphered. The first byte picks the file and whether the rest is the
// enciphered file itself or its plain lines (enciphered here), so that the fuzzer reaches the
// readers of the lines as well as the decipherment.

#include "FuzzSupport.h"

#include "ClientConfig.h"
#include "FuzzMainWindow.h"

#include "SVTKWCipher.h"
#include "SVTKWProfiles.h"

#include <cstddef>
#include <cstdint>

namespace {

// Plain lines are enciphered as the program writes them; otherwise the bytes are the file.
void writeFile(const QString& path, const QByteArray& bytes, bool plainLines)
{
    if (!plainLines)
        WriteFuzzFile(path, bytes);
    else if (!SaveEncryptedList(QString::fromLatin1(bytes).split(u'\n'), path))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    TMainFrm& window = FuzzMainWindow();
    const bool commandLineFile = data[0] & 1;
    const bool plainLines = data[0] & 2;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    if (commandLineFile) {
        const QString path = FuzzFilePath(QStringLiteral("fuzz.svl"));
        writeFile(path, bytes, plainLines);
        CommandLineProfile = {};
        window.ReadCommandLineConfig(path);
    } else {
        const QString path = ClientConfigWritePath();
        writeFile(path, bytes, plainLines);
        ClientConfig = {};
        window.LoadClientConfig();
    }
    RunPendingEvents();
    return 0;
}
