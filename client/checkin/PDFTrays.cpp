/*
 * Reads and writes the PDF trays by handing its own one-file functions to the shared
 * TrayFiles::LoadAll and SaveAll, which walk the folder and number the trays. Everything works on
 * PDFTrays, whose Dir must be set first; a load replaces its whole list.
 */
#include "PDFTrays.h"

#include "CommaText.h"
#include "KWTrays.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPDFTrays, "stavlin.client.pdftrays")

namespace {

const QString kExtension = QStringLiteral(".svpdft");
const QString kDefaultTray = QStringLiteral("Default");

// A missing "Default" tray is made only for a folder that has no tray at all.
bool MakeDefaultTray(const QDir& Folder)
{
    if (QFile::exists(Folder.filePath(TrayFileName(kDefaultTray))) ||
        !Folder.entryList({u'*' + kExtension}, QDir::Files).isEmpty())
        return true;
    // Joined as text, so PDFTrays.Dir must end in its separator to name the same folder that
    // mkpath makes below.
    const QString trayDir = PDFTrays.Dir + kDefaultTray + u'/';
    // The folder comes before the tray file: if it fails, no file is written and the next load
    // tries again.
    if (!Folder.mkpath(kDefaultTray)) {
        qCWarning(lcPDFTrays) << "Cannot make the folder of the default tray" << trayDir;
        return false;
    }
    return TrayFiles::Write(Folder.filePath(TrayFileName(kDefaultTray)), {trayDir});
}

// A line with fewer than three items is no document: it is left out, and so is dropped when the
// tray is written again.
bool ReadTray(const QString& Path, TKWTray& Tray)
{
    QStringList lines;
    if (!TrayFiles::Read(Path, lines))
        return false;
    Tray.Dir = lines.value(0);
    for (qsizetype line = 1; line < lines.size(); ++line) {
        const QStringList items = ReadCommaText(lines.at(line));
        // Items after the third are ignored.
        if (items.size() < 3) {
            qCWarning(lcPDFTrays) << "Left out line" << line + 1 << "of" << Path << "which names no document";
            continue;
        }
        TKWTrayDoc doc;
        doc.Filename = items.at(0);
        doc.Bookmark = items.at(1);
        doc.ShownName = items.at(2);
        Tray.Docs.append(doc);
    }
    return true;
}

bool SaveTray(const QDir& Folder, const TKWTray& Tray)
{
    const QString path = Folder.filePath(TrayFileName(Tray.Name));
    if (Tray.Deleted)
        return TrayFiles::Remove(path);
    QStringList lines = {Tray.Dir};
    for (const TKWTrayDoc& doc : Tray.Docs) {
        if (!doc.Deleted)
            lines.append(WriteCommaText({doc.Filename, doc.Bookmark, doc.ShownName}));
    }
    return TrayFiles::Write(path, lines);
}

}  // namespace

QString TrayFileName(const QString& Name)
{
    return Name + kExtension;
}

bool LoadTrays()
{
    return TrayFiles::LoadAll(PDFTrays, kExtension, MakeDefaultTray, ReadTray);
}

bool SaveTrays(int Index)
{
    const QDir folder(PDFTrays.Dir);
    // SaveAll refuses an empty Dir before calling the lambda, so folder is not used as the current
    // directory. It outlives the call, which makes the reference capture valid.
    return TrayFiles::SaveAll(PDFTrays, Index, [&folder](const TKWTray& Tray) { return SaveTray(folder, Tray); });
}
