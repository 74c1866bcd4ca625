// A saved search's files and the alert files as the toolbar, the login and a run read them. The
// first byte picks the file the rest becomes; a query file beside it makes the entry its
// companions belong to.

#include "SavedSearchFuzz.h"

#include "FieldFilterFile.h"
#include "FuzzMainWindow.h"
#include "LoadCommentsAlert.h"
#include "MainFeatures.h"
#include "SavedSearches.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

const char* const kFiles[] = {"S.svss2", "S.svss",  "S.svsrurl", "S.svsrfi",        "S.svsrfo", "S.mdtss",
                              "S.svssa", "S.ssff7", "S.ssff3",   "S.ssff",          "S.bmp",    "Defaultsvss",
                              "S.SVSS2", "T.svss2", "S.nomdtss", "Comments_svssa"};

// 1 January 2025, noon: the session's today for the dynamic dates and the alerts' schedules.
constexpr TDateTime kToday = 45658.5;

// What a run of each entry sends, its field filter's dynamic dates applied as a run applies them.
void runEntries(const QList<TKWTBSS>& Entries, const QString& Folder)
{
    for (TKWTBSS entry : Entries) {
        if (const std::optional<TFieldFilterFile> filter = ReadFieldFilterFile(Folder, entry.Name)) {
            entry.DateRangeKinds = filter->DateComparisons;
            entry.DateSlots = filter->DatePositions;
            entry.DateOffsets = filter->DateDays;
            entry.DateDirections = filter->DateModes;
        }
        QString error;
        (void)SavedSearchParams(entry, kToday, error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    TSavedSearches& saved = FuzzMainWindow().Features().SavedSearches();
    const QString folder = FreshSavedSearchFolder();
    const QString file = QLatin1String(kFiles[data[0] % std::size(kFiles)]);
    WriteFuzzFile(folder + QStringLiteral("S.svss2"), "1");
    WriteFuzzFile(folder + file, QByteArrayView(data + 1, qsizetype(size - 1)));

    saved.LoadSavedSearchButtons();
    saved.LoadSavedResourceButtons();
    runEntries(saved.SavedSearchButtons, folder);
    (void)LoadCommentsAlert(folder, kToday);
    RunPendingEvents();
    CheckNothingWrittenOutside(QString());
    return 0;
}
