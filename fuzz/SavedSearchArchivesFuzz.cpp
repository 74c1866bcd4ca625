// The archives of saved searches: the first byte's low bit picks a saved search's shared archive,
// extracted into the folder, or the server's download of them, handled as its reply is. Either way
// nothing may land outside the folder, the folder gets only saved-search files and no more of them
// than the bound of entries, and the download leaves no archive behind.

#include "SavedSearchFuzz.h"

#include "FuzzMainWindow.h"
#include "MainFeatures.h"
#include "SavedSearchArchive.h"

#include "SVTP.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

void CheckOnlySavedSearchFiles(const QString& Folder)
{
    const QStringList files = QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (files.size() > kMaxArchiveEntries)
        __builtin_trap();
    for (const QString& file : files) {
        if (!IsSavedSearchFileName(file))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    TMainFrm& window = FuzzMainWindow();
    const QString folder = FreshSavedSearchFolder();
    const QByteArrayView archive(data + 1, qsizetype(size - 1));

    if (data[0] & 1) {
        const QString download = folder + QStringLiteral("Saved Searches.zip");
        WriteFuzzFile(download, archive);
        window.TP->Server.Method = TKWMethod::MethodGetSavedSearches;
        window.TP->OnComplete(QString(), {QStringLiteral("Count: 1")}, 0);
        RunPendingEvents();
        if (QFile::exists(download))
            __builtin_trap();
        CheckNothingWrittenOutside(QString());
        CheckOnlySavedSearchFiles(folder);
    } else {
        const QString shared = FuzzFilePath(QStringLiteral("S.zip"));
        WriteFuzzFile(shared, archive);
        TArchiveExtraction extraction;
        ExtractArchive(shared, folder, extraction);
        CheckNothingWrittenOutside(shared);
        CheckOnlySavedSearchFiles(folder);
        if (extraction.EntriesLeft < 0 || extraction.Extracted.size() > kMaxArchiveEntries)
            __builtin_trap();
        QFile::remove(shared);
    }
    return 0;
}
