/*
 * Reads and writes the settings file of a saved search, whose format version is part of the file
 * extension. A file is a run of head lines, their number fixed by the version, followed by the
 * field IDs, one a line. The head of a higher version extends that of a lower one, so HasLine is
 * enough to tell which settings a file carries. Reading takes the highest version found, while
 * writing deletes versions 1 to 6 and puts out version 7. The text passes through the ANSI code
 * page in both directions.
 */
#include "FieldFilterFile.h"

#include "CommaText.h"
#include "SVTKWText.h"

#include "AnsiCodePage.h"
#include "WholeFile.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFieldFilter, "stavlin.client.fieldfilter")

namespace {

// A line missing from a short file counts as false, because value() gives an empty string past the
// end.
bool flagLine(const QStringList& lines, int line)
{
    return lines.value(line) == QLatin1String("1");
}

}  // namespace

int TFieldFilterFile::HeadLines(int Version)
{
    switch (Version) {
    case 7:
        return 12;
    case 6:
        return 6;
    case 5:
        return 5;
    case 4:
        return 3;
    case 3:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

QString FieldFilterFileName(const QString& Folder, const QString& Name, int Version)
{
    // Nothing is put between Folder and Name, so Folder has to bring its own trailing separator.
    return Folder + Name + QStringLiteral(".ssff") + (Version > 1 ? QString::number(Version) : QString());
}

std::optional<TFieldFilterFile> ReadFieldFilterFile(const QString& Folder, const QString& Name)
{
    for (int version = 7; version >= 1; --version) {
        QFile file(FieldFilterFileName(Folder, Name, version));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that exists but cannot be opened ends the search; falling back to a lower
            // version would bring up outdated settings.
            qCWarning(lcFieldFilter) << "cannot read" << file.fileName() << file.errorString();
            return std::nullopt;
        }
        const QStringList lines = LinesOfText(platform::FromAnsi(file.readAll()));
        TFieldFilterFile read;
        read.Version = version;
        const int head = TFieldFilterFile::HeadLines(version);
        if (read.HasLine(0))
            read.MyDocs = flagLine(lines, 0);
        if (read.HasLine(1))
            read.ListOnly = flagLine(lines, 1);
        if (read.HasLine(2))
            read.Layout = lines.value(2);
        if (read.HasLine(3))
            read.SelectDynafolderContents = flagLine(lines, 3);
        if (read.HasLine(4))
            read.ModifySelectedRecords = flagLine(lines, 4);
        if (read.HasLine(5))
            read.MissingDocs = flagLine(lines, 5);
        if (read.HasLine(6))
            read.EmailReport = flagLine(lines, 6);
        if (read.HasLine(11)) {
            read.DateComparisons = ReadCommaText(lines.value(7));
            read.DatePositions = ReadCommaText(lines.value(8));
            read.DateDays = ReadCommaText(lines.value(9));
            read.DateModes = ReadCommaText(lines.value(10));
            // Each item of this line is itself comma text of an ID and a name, the nesting that
            // WriteFieldFilterFile produces.
            for (const QString& entry : ReadCommaText(lines.value(11))) {
                const QStringList pair = ReadCommaText(entry);
                read.Recipients.append({pair.value(0), pair.value(1)});
            }
        }
        read.FieldIDs = lines.mid(head);
        return read;
    }
    return std::nullopt;
}

void DeleteOlderFieldFilterFiles(const QString& Folder, const QString& Name)
{
    for (int version = 1; version <= 6; ++version)
        QFile::remove(FieldFilterFileName(Folder, Name, version));
}

QString WriteFieldFilterFile(const QString& Folder, const QString& Name, const TFieldFilterFile& File)
{
    QStringList recipients;
    for (const auto& [id, name] : File.Recipients)
        recipients.append(WriteCommaText({id, name}));
    // The order here is the file format: each place must match the line index used when reading,
    // and the total must match HeadLines(7).
    QStringList lines = {BoolToFlag(File.MyDocs),
                         BoolToFlag(File.ListOnly),
                         File.Layout,
                         BoolToFlag(File.SelectDynafolderContents),
                         BoolToFlag(File.ModifySelectedRecords),
                         BoolToFlag(File.MissingDocs),
                         BoolToFlag(File.EmailReport),
                         WriteCommaText(File.DateComparisons),
                         WriteCommaText(File.DatePositions),
                         WriteCommaText(File.DateDays),
                         WriteCommaText(File.DateModes),
                         WriteCommaText(recipients)};
    lines << File.FieldIDs;
    DeleteOlderFieldFilterFiles(Folder, Name);
    const QString fileName = FieldFilterFileName(Folder, Name, 7);
    if (const auto failure = platform::writeWholeFile(fileName, platform::ToAnsi(TextOfLines(lines)))) {
        qCWarning(lcFieldFilter) << "cannot write" << fileName << failure->reason;
        return failure->reason;
    }
    return QString();
}
