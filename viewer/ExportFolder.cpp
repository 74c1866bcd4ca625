#include "ExportFolder.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "RegularFile.h"
#include "SVEntryForm.h"
#include "SVTKWCipher.h"
#include "SVTKWFiles.h"
#include "SVTKWText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QSet>

Q_LOGGING_CATEGORY(lcExport, "stavlin.viewer.export")

namespace viewer {
namespace {

// The names as the viewer has always spelt them; the client writes the lists as ".dat".
constexpr auto kUDFsName = "UDFs.Dat";
constexpr auto kRecsName = "Recs.Dat";
constexpr auto kExportIDName = "Export.ID";
constexpr auto kImagesName = "Images";
constexpr auto kDocsName = "Docs";

// An icon file describes no picture larger; the client writes its document-type icons far smaller.
constexpr int kLargestIcon = 256;
// The client writes an identifier of a few dozen characters; a longer file is none of its.
constexpr qint64 kLargestExportID = 1024;
// A list holds a record a line of a few hundred bytes: 256 MB is a million records and more, ten
// times the largest export the viewer is measured with.
constexpr qint64 kLargestList = qint64(256) << 20;

// A regular file reached without a link. The client writes no links into an export: one may lead
// to a private file, a device that never ends or a pipe that never answers.
bool isPlainFile(const QString& Path)
{
    const QFileInfo entry(Path);
    return !entry.isSymLink() && entry.isFile();
}

QString notPlainFile(const QString& Path)
{
    return QStringLiteral("'%1' is a link or not a plain file and was not read.").arg(Path);
}

QString cannotBeRead(const QString& Path, const QString& Refusal)
{
    return QStringLiteral("'%1' cannot be read: %2.").arg(Path, Refusal);
}

QString countedRecords(int Count)
{
    return Count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(Count);
}

// The lines of an enciphered list, each read as comma text, with the number of whole lines; or
// nothing (the problem noted) when the list cannot be had.
struct TListLines {
    ListReply Lines;
    qsizetype Whole = 0;
};

std::optional<TListLines> readList(TExportData& Data, const char* Name)
{
    const QString path = FindEntry(Data.Folder, QString::fromLatin1(Name));
    if (path.isEmpty()) {
        Data.Problems.append(QStringLiteral("The export list '%1' is missing from '%2'.").arg(Name, Data.Folder));
        return std::nullopt;
    }
    // Checked on the descriptor it is read from: a pipe or link in its place would hold up or
    // mislead the viewer.
    QFile file;
    if (const QString refusal = platform::openRegularFile(file, path); !refusal.isEmpty()) {
        Data.Problems.append(cannotBeRead(path, refusal));
        return std::nullopt;
    }
    platform::BoundedRead read = platform::readAtMost(file, kLargestList);
    if (!read) {
        Data.Problems.append(cannotBeRead(path, read.refusal));
        return std::nullopt;
    }
    QString text;
    // Moved in, the bytes are deciphered where they lie: a copy would be detached by the cipher.
    if (const TKWCipherResult loaded = DecryptText(text, std::move(read.bytes), path); !loaded) {
        Data.Problems.append(QStringLiteral("The export list '%1' could not be read.  %2").arg(path, loaded.Error));
        return std::nullopt;
    }
    TListLines list{ReadCommaTextLines(text), 0};
    list.Whole = list.Lines.size();
    // The client ends every line with CR LF, so a last line without it is one cut short (a copy
    // broken off, a disk full): its record would load with its last fields shortened or empty.
    if (!text.isEmpty() && !text.endsWith(u"\r\n")) {
        --list.Whole;
        Data.Problems.append(
            QStringLiteral("The last line of the export list '%1' is cut short and was left out.").arg(Name));
    }
    return list;
}

void loadIcons(TExportData& Data)
{
    const QString images = FindEntry(Data.Folder, QString::fromLatin1(kImagesName));
    if (images.isEmpty())
        return;
    if (QFileInfo(images).isSymLink()) {
        Data.Problems.append(notPlainFile(images));
        return;
    }
    const QDir dir(images);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file;
        if (const QString refusal = platform::openRegularFile(file, dir.filePath(name)); !refusal.isEmpty()) {
            Data.Problems.append(cannotBeRead(dir.filePath(name), refusal));
            continue;
        }
        QImageReader reader(&file, QFileInfo(name).suffix().toLatin1());
        if (const QSize size = reader.size(); size.width() > kLargestIcon || size.height() > kLargestIcon) {
            Data.Problems.append(QStringLiteral("'%1' in '%2' is %3 x %4 pixels, larger than an icon, and was skipped.")
                                     .arg(name, images)
                                     .arg(size.width())
                                     .arg(size.height()));
            continue;
        }
        const QImage icon = reader.read();
        if (icon.isNull()) {
            Data.Problems.append(QStringLiteral("'%1' in '%2' is not an icon and was skipped.").arg(name, images));
            continue;
        }
        Data.IconIDs.append(QFileInfo(name).completeBaseName());
        Data.DTIL.append(QIcon(QPixmap::fromImage(icon)));
    }
}

bool badForm(TExportData& Data)
{
    Data.Problems.append(QStringLiteral("The export list '%1' is not in the expected form.").arg(kUDFsName));
    return false;
}

bool loadColumns(TExportData& Data)
{
    const std::optional<TListLines> list = readList(Data, kUDFsName);
    if (!list)
        return false;
    const QStringList captions = list->Whole >= 2 ? list->Lines[0].toStringList() : QStringList();
    const ListReplyRow codes = list->Whole >= 2 ? list->Lines[1] : ListReplyRow();
    QList<int> numbers;
    for (const QStringView code : codes) {
        bool ok = false;
        numbers.append(code.trimmed().toInt(&ok));
        if (!ok)
            return badForm(Data);
    }
    if (captions.isEmpty() || numbers.size() != captions.size())
        return badForm(Data);
    Data.Captions = captions;
    Data.Codes = numbers;
    for (int k = 0; k < numbers.size(); ++k) {
        if (numbers.at(k) == ECDT)
            Data.DTColumn = k + 1;
        else if (numbers.at(k) == ECTitle)
            Data.TitleColumn = k + 1;
        else if (numbers.at(k) == ECDocumentFilename)
            Data.DocumentFilenameColumn = k + 1;
        else if (numbers.at(k) == ECRecordCreated)
            Data.RecordCreatedColumn = k + 1;
    }
    return true;
}


// The record ID of a line the export writes, which the tree finds its row by: nothing for a line
// that is not one (no number first, more fields than columns).
std::optional<qint64> recordID(const TExportData& Data, const ListReplyRow& Fields)
{
    if (Fields.size() > Data.Captions.size() + 1)
        return std::nullopt;
    return ReadRecordID(Fields.value(0));
}

// The IDs of the records taken so far, for a second line of the same record. The client lists the
// records by ascending ID, where no ID can repeat one before it: the IDs are filed for look-up only
// from the first that breaks that order, so an export in order is not filed twice (the tree files
// its rows' IDs itself).
class TTakenIDs {
public:
    explicit TTakenIDs(const QList<qint64>& Taken) : Taken_(Taken) {}

    bool Contains(qint64 ID)
    {
        if (!Filed_ && (Taken_.isEmpty() || ID > Taken_.last()))
            return false;
        if (!Filed_) {
            Filed_ = true;
            Set_ = QSet<qint64>(Taken_.begin(), Taken_.end());
        }
        return Set_.contains(ID);
    }
    // After the ID was appended to the list taken.
    void Took(qint64 ID)
    {
        if (Filed_)
            Set_.insert(ID);
    }

private:
    const QList<qint64>& Taken_;
    bool Filed_ = false;
    QSet<qint64> Set_;
};

// The columns' values are views into the records (none without records), one list per exported
// column, empty for the client's own.
void takeValueLists(TExportData& Data)
{
    const auto values = [&Data](int Column) { return Column > 0 ? TExportValues(Data.Rows, Column) : TExportValues(); };
    Data.ValueLists.clear();
    for (int k = 0; k < Data.Codes.size(); ++k)
        Data.ValueLists.append(Data.Codes.at(k) >= 0 ? values(k + 1) : TExportValues());
    Data.Titles = values(Data.TitleColumn);
    Data.FileNames = values(Data.DocumentFilenameColumn);
    Data.Created = values(Data.RecordCreatedColumn);
}

void loadRows(TExportData& Data, const TExportProgress& Progress)
{
    std::optional<TListLines> list = readList(Data, kRecsName);
    if (!list)
        return;
    auto records = std::make_shared<TExportRecords>();
    records->Lines = std::move(list->Lines);
    const int total = int(list->Whole);
    records->Rows.reserve(std::size_t(total));
    Data.RecordIDs.reserve(total);
    int skipped = 0;
    TTakenIDs taken(Data.RecordIDs);
    for (int i = 0; i < total; ++i) {
        if (Progress)
            Progress(i, total);
        const ListReplyRow& fields = records->Lines[i];
        const std::optional<qint64> id = recordID(Data, fields);
        if (!id || taken.Contains(*id)) {
            ++skipped;
            continue;
        }
        Data.RecordIDs.append(*id);
        taken.Took(*id);
        records->Rows.push_back(fields);
    }
    Data.Rows = TExportRows(std::move(records));
    if (skipped > 0) {
        Data.Problems.append(QStringLiteral("%1 of '%2' could not be read and %3 skipped.")
                                 .arg(countedRecords(skipped), QString::fromLatin1(kRecsName),
                                      skipped == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    }
}

QString withoutExportID(const QString& Why)
{
    return QStringLiteral("The export identifier %1, so the search form cannot be customised.").arg(Why);
}

void loadExportID(TExportData& Data)
{
    const QString path = FindEntry(Data.Folder, QString::fromLatin1(kExportIDName));
    if (path.isEmpty()) {
        Data.Problems.append(withoutExportID(QStringLiteral("'%1' could not be read").arg(kExportIDName)));
        return;
    }
    // Checked on the descriptor it is read from: a pipe or link swapped in after a look at the
    // name would hold up or mislead the viewer.
    QFile file;
    if (const QString refusal = platform::openRegularFile(file, path); !refusal.isEmpty()) {
        Data.Problems.append(withoutExportID(QStringLiteral("'%1' cannot be read: %2").arg(path, refusal)));
        return;
    }
    const QByteArray id = file.read(kLargestExportID + 1);
    if (id.size() > kLargestExportID) {
        Data.Problems.append(
            withoutExportID(QStringLiteral("'%1' is longer than %2 bytes").arg(path).arg(kLargestExportID)));
        return;
    }
    Data.ExportID = platform::FromAnsi(id);
}

}  // namespace

int ExportColumnWidth(int Code)
{
    switch (Code) {
    case ECDT:
    case ECDocumentFilename:
        return 137;
    case ECID:
        return 41;
    case ECTitle:
        return 189;
    case ECRecordCreated:
        return 84;
    default:
        return 0;
    }
}

QString FindEntry(const QString& Folder, const QString& Name)
{
    const QDir dir(Folder);
    if (Name.isEmpty() || !dir.exists())
        return {};
    if (dir.exists(Name))
        return dir.filePath(Name);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.compare(Name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QStringList TExportValues::toList() const
{
    QStringList values;
    values.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        values.append(value(row));
    return values;
}

bool operator==(const TExportValues& Values, const QStringList& List)
{
    if (Values.size() != List.size())
        return false;
    for (qsizetype row = 0; row < List.size(); ++row) {
        if (Values.at(row) != List.at(row))
            return false;
    }
    return true;
}

QString TExportData::FileName(int Row) const
{
    return FileNames.value(Row);
}

QString TExportData::DocumentPath(qint64 RecordID, const QString& FileName) const
{
    const QString name = PlainFileName(FileName);
    if (name.isEmpty())
        return {};
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString documentName = QString::number(RecordID) + (dot >= 0 ? name.mid(dot) : QString());
    QString docs = FindEntry(Folder, QString::fromLatin1(kDocsName));
    if (docs.isEmpty())
        docs = QDir(Folder).filePath(QString::fromLatin1(kDocsName));
    const QString found = FindEntry(docs, documentName);
    return found.isEmpty() ? QDir(docs).filePath(documentName) : found;
}

QString TExportData::DocumentRefusal(qint64 RecordID, const QString& Path) const
{
    const QFileInfo document(Path);
    if (Path.isEmpty() || (!document.exists() && !document.isSymLink()))
        return {};
    // The document's folder as found by DocumentPath, and the document, reached without a link.
    const QString inside = QDir(QFileInfo(Folder).canonicalFilePath())
                               .filePath(QFileInfo(document.absolutePath()).fileName() + u'/' + document.fileName());
    if (isPlainFile(Path) && document.canonicalFilePath() == inside)
        return {};
    return QStringLiteral("The document of record #%1, '%2', is a link or not a plain file in the export's \"%3\" "
                          "folder, so it is neither opened nor attached.")
        .arg(QString::number(RecordID), Path, QString::fromLatin1(kDocsName));
}

TExportData LoadExportFolder(const QString& Folder, const TExportProgress& Progress)
{
    TExportData data;
    data.Folder = QDir(Folder).absolutePath();
    loadIcons(data);
    if (loadColumns(data)) {
        loadRows(data, Progress);
        takeValueLists(data);
    }
    loadExportID(data);
    for (const QString& problem : std::as_const(data.Problems))
        qCWarning(lcExport) << problem;
    return data;
}

bool HoldsExport(const QString& Folder)
{
    return !FindEntry(Folder, QString::fromLatin1(kRecsName)).isEmpty();
}

}  // namespace viewer
