/*
 * Reads and writes the files behind the saved-search and resource buttons. A folder is listed by
 * extension into names and kinds, and ReadSavedSearchEntry then loads one listed file: a resource
 * gives its text as a single value, a search gives its query, its lookup and, on request, its
 * alert schedule. Folder texts are joined directly to file names, so they must end with a
 * separator. Failures come back as values: an empty optional, a reason text, or a Problem with its
 * Refused flag.
 */
#include "SavedSearchStore.h"

#include "ClientFolders.h"
#include "CommaText.h"
#include "SVTKWText.h"

#include "AnsiCodePage.h"
#include "Dialogs.h"
#include "WholeFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSavedSearches, "stavlin.client.savedsearches")

namespace {

// Where the newer layout has the parameter the older one lacks.
constexpr int kOlderLayoutInsertAt = 19;

// An extension in another letter case still makes a saved search, read as the layout of its
// letters.
std::uint8_t kindOfExtension(const QString& Extension)
{
    if (Extension == QLatin1String("svsrurl"))
        return SavedSearchKindURL;
    if (Extension == QLatin1String("svsrfi"))
        return SavedSearchKindFile;
    if (Extension == QLatin1String("svsrfo"))
        return SavedSearchKindFolder;
    return SavedSearchKindSearch;
}

// The lines of a file as the button keeps them: CR LF inside a quoted criterion splits it, and
// joining the lines with CR LF gives the text back.
QStringList linesOf(const QString& Text)
{
    QStringList lines = Text.split(QStringLiteral("\r\n"));
    // Only one empty last item is dropped: a file of "a" and two line ends keeps "a" and one empty
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

namespace {
const QString kInvalidNameCharacters = QStringLiteral("\\/:*?\"<>");
}

bool IsValidSavedSearchName(const QString& Name)
{
    // An empty name holds none of these characters and passes, so emptiness has to be tested
    // separately.
    return std::none_of(kInvalidNameCharacters.begin(), kInvalidNameCharacters.end(),
                        [&Name](QChar c) { return Name.contains(c); });
}

QString InvalidSavedSearchNameText(const QString& Label, const QString& Name)
{
    return QStringLiteral("The %1 name '%2' contains one or more of the following invalid characters: '%3'.")
        .arg(Label, Name, kInvalidNameCharacters);
}

QString SavedSearchExistsText(const QString& Label, const QString& Name)
{
    return QStringLiteral("A %1 with the name '%2' already exists.").arg(Label, Name);
}

std::optional<QString> ReadSavedSearchText(const QString& Path)
{
    QFile file(Path);
    // A missing file and one that cannot be opened look the same to the caller; an empty file
    // still gives a value.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return platform::FromAnsi(file.readAll());
}

QString WriteSavedSearchText(const QString& Path, const QString& Text)
{
    if (const auto failure = platform::writeWholeFile(Path, platform::ToAnsi(Text))) {
        qCWarning(lcSavedSearches) << "cannot write" << Path << failure->reason;
        return failure->reason;
    }
    return QString();
}

QString CopySavedSearchPicture(const QString& Source, const QString& Target)
{
    QFile source(Source);
    // The source is opened before the target is touched, so an unreadable picture leaves the
    // entry's present one in place.
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcSavedSearches) << "cannot read the picture" << Source << source.errorString();
        return source.errorString();
    }
    if (const auto failure = platform::writeWholeFile(Target, source.readAll())) {
        qCWarning(lcSavedSearches) << "cannot write the picture" << Target << failure->reason;
        return failure->reason;
    }
    return QString();
}

QList<TSavedSearchFile> ListSavedSearchFolder(const QString& Folder)
{
    static const QStringList kExtensions = {QStringLiteral("svss"), QStringLiteral("svss2"), QStringLiteral("svsrurl"),
                                            QStringLiteral("svsrfi"), QStringLiteral("svsrfo")};
    return ListSavedSearchFolder(Folder, kExtensions);
}

QList<TSavedSearchFile> ListSavedSearchFolder(const QString& Folder, const QStringList& Extensions)
{
    QList<TSavedSearchFile> files;
    const QDir folder(Folder);
    // QDir takes an empty path as the current directory, so without the first test an unset folder
    // would list whatever lies there.
    if (Folder.isEmpty() || !folder.exists())
        return files;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString extension = info.suffix();
        if (!Extensions.contains(extension, Qt::CaseInsensitive))
            continue;
        // Only the last dot counts: "a.b.svss2" has the name "a.b", which its companion files
        // share.
        files.append({info.fileName(), info.completeBaseName(), kindOfExtension(extension)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Toolbar indices follow from this order. Names the collator finds equal keep the order in
    // which the directory gave them.
    std::stable_sort(files.begin(), files.end(), [&collator](const TSavedSearchFile& a, const TSavedSearchFile& b) {
        return collator.compare(a.FileName, b.FileName) < 0;
    });
    return files;
}

std::optional<QStringList> ConvertOlderCriteria(const QString& Text)
{
    QStringList params = ReadCommaText(Text);
    // Exactly 19 parameters are enough: the empty one is then appended as number 19. With 25, the
    // old 19 to 24 move to 20 to 25.
    if (params.size() < kOlderLayoutInsertAt)
        return std::nullopt;
    params.insert(kOlderLayoutInsertAt, QString());
    return params;
}

TSavedSearchRead ReadSavedSearchEntry(const QString& Folder, const TSavedSearchFile& File, bool WithAlert, int Index,
                                      TKWTBSS& Entry)
{
    // Set before anything is read, so a refused entry still carries its name and kind.
    Entry.Name = File.Name;
    Entry.Kind = File.Kind;
    const std::optional<QString> text = ReadSavedSearchText(Folder + File.FileName);
    if (!text)
        return {QStringLiteral("Cannot read file \"%1\".").arg(Folder + File.FileName), true};
    Entry.Criteria = linesOf(*text);
    if (File.Kind != SavedSearchKindSearch) {
        // The value as written: comma text would quote a path with blanks and break it.
        const QString value = Entry.Criteria.join(QStringLiteral("\r\n"));
        (File.Kind == SavedSearchKindURL ? Entry.URL : File.Kind == SavedSearchKindFile ? Entry.FilePath : Entry.FolderPath) =
            value;
        return {};
    }
    // The dot and the end of the name are part of the test, so ".svss2" does not match and is not
    // converted a second time.
    if (File.FileName.endsWith(QLatin1String(".svss"), Qt::CaseInsensitive)) {
        const std::optional<QStringList> converted = ConvertOlderCriteria(*text);
        if (!converted)
            return {QStringLiteral("The saved search '%1' cannot be read: its file \"%2\" holds %3 parameters, fewer "
                                   "than the %4 of its older layout. The file is kept as it is.")
                        .arg(File.Name, Folder + File.FileName)
                        .arg(ReadCommaText(*text).size())
                        .arg(kOlderLayoutInsertAt),
                    true};
        // The converted query is kept as one line of comma text, in the record only; the file
        // stays in its older layout.
        Entry.Criteria = {WriteCommaText(*converted)};
    }
    // The lookup is optional: without its file MDTQuery stays as it came in, and no problem is
    // reported.
    if (const std::optional<QString> lookup = ReadSavedSearchText(Folder + File.Name + QStringLiteral(".mdtss")))
        Entry.MDTQuery = ReadCommaText(*lookup);
    if (!WithAlert)
        return {};
    // Defaults and index are set before the file is looked for, so an entry without a schedule
    // still has a usable alert record.
    Entry.Alert = TKWAlert();
    Entry.Alert.Index = Index;
    if (!QFile::exists(AlertFileName(Folder, Index, File.Name)))
        return {};
    // A bad schedule is reported but does not refuse the entry, whose query has been read by now.
    return {ReadAlertFile(Entry.Alert, Folder, File.Name), false};
}

QString LoginSavedSearchName(const QString& Folder)
{
    const std::optional<QString> text = ReadSavedSearchText(Folder + QStringLiteral("Defaultsvss"));
    // Only the first line names the search; an empty file counts as no login search.
    return text ? LinesOfText(*text).value(0) : QString();
}

QString ChooseSavedSearchPicture(const QString& Title, QWidget* Parent)
{
    platform::FileDialogRequest choose;
    choose.title = Title;
    choose.folder = ProgramFolder() + QStringLiteral("Images");
    choose.filter = QStringLiteral("Bitmap images (*.bmp)");
    choose.parent = Parent;
    return platform::Dialogs::fileDialog(choose).value(0);
}
