#include "ExportFolder.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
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

QString countedRecords(int Count)
{
    return Count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(Count);
}

// The lines of an enciphered list, or nothing (the problem noted) when it cannot be had.
std::optional<QStringList> readList(TExportData& Data, const char* Name)
{
    const QString path = FindEntry(Data.Folder, QString::fromLatin1(Name));
    if (path.isEmpty()) {
        Data.Problems.append(QStringLiteral("The export list '%1' is missing from '%2'.").arg(Name, Data.Folder));
        return std::nullopt;
    }
    if (!isPlainFile(path)) {
        Data.Problems.append(notPlainFile(path));
        return std::nullopt;
    }
    QString text;
    if (const TKWCipherResult loaded = LoadEncryptedText(text, path); !loaded) {
        Data.Problems.append(QStringLiteral("The export list '%1' could not be read.  %2").arg(path, loaded.Error));
        return std::nullopt;
    }
    QStringList lines = LinesOfText(text);
    // The client ends every line with CR LF, so a last line without it is one cut short (a copy
    // broken off, a disk full): its record would load with its last fields shortened or empty.
    if (!text.isEmpty() && !text.endsWith(u"\r\n")) {
        lines.removeLast();
        Data.Problems.append(
            QStringLiteral("The last line of the export list '%1' is cut short and was left out.").arg(Name));
    }
    return lines;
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
        if (!isPlainFile(dir.filePath(name))) {
            Data.Problems.append(notPlainFile(dir.filePath(name)));
            continue;
        }
        QImageReader reader(dir.filePath(name));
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
    const std::optional<QStringList> lines = readList(Data, kUDFsName);
    if (!lines)
        return false;
    const QStringList captions = lines->size() >= 2 ? ReadCommaText(lines->at(0)) : QStringList();
    const QStringList codes = lines->size() >= 2 ? ReadCommaText(lines->at(1)) : QStringList();
    QList<int> numbers;
    for (const QString& code : codes) {
        bool ok = false;
        numbers.append(code.trimmed().toInt(&ok));
        if (!ok)
            return badForm(Data);
    }
    if (captions.isEmpty() || numbers.size() != captions.size())
        return badForm(Data);
    Data.Captions = captions;
    Data.Codes = numbers;
    Data.ValueLists.resize(captions.size());
    for (int k = 0; k < numbers.size(); ++k) {
        if (numbers.at(k) == ECDT)
            Data.DTColumn = k + 1;
        else if (numbers.at(k) == ECTitle)
            Data.TitleColumn = k + 1;
        else if (numbers.at(k) == ECDocumentFilename)
            Data.DocumentFilenameColumn = k + 1;
    }
    return true;
}

// Takes one row's fields into the lists; false when the row is not one the export writes.
bool addRow(TExportData& Data, QStringList Fields, QSet<qint64>& Seen)
{
    bool isNumber = false;
    const qint64 id = Fields.value(0).toLongLong(&isNumber);
    // The tree finds rows by record ID, so a second row of the same record has no place in it.
    if (!isNumber || Fields.size() > Data.Captions.size() + 1 || Seen.contains(id))
        return false;
    while (Fields.size() < Data.Captions.size() + 1)
        Fields.append(QString());
    for (int j = 1; j < Fields.size(); ++j) {
        const QString& field = Fields.at(j);
        const int code = Data.Codes.at(j - 1);
        switch (code) {
        case ECRecordCreated:
            Data.Created.append(field);
            break;
        case ECDocumentFilename:
            Data.FileNames.append(field);
            break;
        case ECTitle:
            Data.Titles.append(field);
            break;
        default:
            if (code >= 0)
                Data.ValueLists[j - 1].append(field);
            break;
        }
    }
    Seen.insert(id);
    Data.RecordIDs.append(id);
    Data.Rows.append(std::move(Fields));
    return true;
}

void loadRows(TExportData& Data, const TExportProgress& Progress)
{
    const std::optional<QStringList> lines = readList(Data, kRecsName);
    if (!lines)
        return;
    const int total = int(lines->size());
    int skipped = 0;
    QSet<qint64> seen;
    for (int i = 0; i < total; ++i) {
        if (Progress)
            Progress(i, total);
        if (!addRow(Data, ReadCommaText(lines->at(i)), seen))
            ++skipped;
    }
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
    if (!path.isEmpty() && !isPlainFile(path)) {
        Data.Problems.append(withoutExportID(QStringLiteral("'%1' is a link or not a plain file").arg(path)));
        return;
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Data.Problems.append(withoutExportID(QStringLiteral("'%1' could not be read").arg(kExportIDName)));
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

QString TExportData::FileName(int Row) const
{
    return DocumentFilenameColumn > 0 && Row >= 0 && Row < Rows.size() ? Rows.at(Row).at(DocumentFilenameColumn)
                                                                       : QString();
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
    if (loadColumns(data))
        loadRows(data, Progress);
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
