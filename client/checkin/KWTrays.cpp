/*
 * Keeps lists of documents in small text files and moves them between disk and memory. LoadAll and
 * SaveAll do the work common to both kinds of tray, which is preparing the folder, walking the
 * files and numbering the entries, and take the reading or writing of one file as a function
 * argument. The drawer functions plug into them and work on CheckOutTrays, whose Dir must be set
 * before a load or a save. Marking an entry deleted changes memory only: its file goes at the next
 * save, and the entry itself stays in Items until the next load. The remaining functions take type
 * cells apart for display, sorting and storage.
 */
#include "KWTrays.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "ResultsTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcKWTrays, "stavlin.client.trays")

TKWTrays CheckOutTrays;
TKWTrays PDFTrays;

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kDrawerExtension = QStringLiteral(".svwt");
const QString kMyDocuments = QStringLiteral("My Documents");

// Drawers of older clients have four items a line; a line of more than five keeps its first four.
// Earlier builds kept the reply's whole type cell: it is cut to the type's ID and name as a new
// check-out's is, or the drawers window would show no type name for it.
TKWTrayDoc DrawerDoc(const QStringList& Items)
{
    // Items must hold at least four entries, which ReadDrawer checks first, because at() does not
    // tolerate an index past the end.
    TKWTrayDoc doc;
    doc.RecordID = Items.at(0);
    doc.DT = DrawerDocType(Items.at(1));
    doc.Title = Items.at(2);
    doc.Filename = Items.at(3);
    // Only a line of exactly five items has a field value; with four or with six, MDTUDF stays
    // empty.
    if (Items.size() == 5)
        doc.MDTUDF = Items.at(4);
    return doc;
}

// A line with fewer than four items is no document: it is left out, and so is dropped when the
// drawer is written again.
bool ReadDrawer(const QString& Path, TKWTray& Drawer)
{
    QStringList lines;
    if (!TrayFiles::Read(Path, lines))
        return false;
    // value(0) gives an empty folder for a file without lines, where at(0) would be out of range.
    Drawer.Dir = lines.value(0);
    for (qsizetype line = 1; line < lines.size(); ++line) {
        const QStringList items = ReadCommaText(lines.at(line));
        if (items.size() < 4) {
            qCWarning(lcKWTrays) << "Left out line" << line + 1 << "of" << Path << "which names no document";
            continue;
        }
        Drawer.Docs.append(DrawerDoc(items));
    }
    return true;
}

bool SaveDrawer(const TKWTray& Drawer)
{
    // Dir and file name are simply joined, so Dir must end in its separator.
    const QString path = CheckOutTrays.Dir + DrawerFileName(Drawer.Name);
    if (Drawer.Deleted)
        return TrayFiles::Remove(path);
    QStringList lines = {Drawer.Dir};
    for (const TKWTrayDoc& doc : Drawer.Docs) {
        // Five items are written even when MDTUDF is empty, so a four-item line read earlier
        // becomes a five-item line here.
        if (!doc.Deleted)
            lines.append(WriteCommaText({doc.RecordID, doc.DT, doc.Title, doc.Filename, doc.MDTUDF}));
    }
    return TrayFiles::Write(path, lines);
}

// "My Documents" comes back whenever it is missing, even when the user deleted it last session.
bool MakeMyDocumentsDrawer(const QDir& Folder, const QString& MyDocumentsDir)
{
    if (QFile::exists(Folder.filePath(DrawerFileName(kMyDocuments))))
        return true;
    TrayFiles::Remove(Folder.filePath(DrawerFileName(QStringLiteral("Default"))));
    if (!QDir().mkpath(MyDocumentsDir))
        qCWarning(lcKWTrays) << "Cannot make the folder of the drawer My Documents" << MyDocumentsDir;
    return TrayFiles::Write(Folder.filePath(DrawerFileName(kMyDocuments)), {MyDocumentsDir});
}

}  // namespace

TKWTray* TKWTrays::Tray(int Index)
{
    // Index 1 is Items[0]; 0 and Count() + 1 both give nullptr. The pointer leads into Items, so
    // do not hold it across a change to that list.
    return Index >= 1 && Index <= Count() ? &Items[Index - 1] : nullptr;
}

bool TKWTrays::AnyInUse() const
{
    for (const TKWTray& tray : Items) {
        if (!tray.Deleted)
            return true;
    }
    return false;
}

namespace TrayFiles {

HourGlass::HourGlass()
{
    // Qt stacks override cursors, so each one set needs exactly one restore. The destructor
    // supplies it on every way out of the scope.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourGlass::~HourGlass()
{
    QApplication::restoreOverrideCursor();
}

QFileInfoList List(const QString& Folder, const QString& Extension)
{
    return QDir(Folder).entryInfoList({u'*' + Extension}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

bool Read(const QString& Path, QStringList& Lines)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKWTrays) << "Cannot read the file" << Path << file.errorString();
        return false;
    }
    // Only CR LF separates lines; a lone LF stays inside its line. A file "a CR LF b CR LF" splits
    // into "a", "b" and an empty text, and that last one is dropped.
    Lines = platform::FromAnsi(file.readAll()).split(kLineEnd);
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return true;
}

bool Write(const QString& Path, const QStringList& Lines)
{
    // QSaveFile collects the output apart from the target and replaces it only in commit(), so a
    // failed write leaves the previous file as it was.
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(platform::ToAnsi(Lines.join(kLineEnd) + kLineEnd)) < 0
        || !file.commit()) {
        qCWarning(lcKWTrays) << "Cannot write the file" << Path << file.errorString();
        return false;
    }
    return true;
}

bool Remove(const QString& Path)
{
    // A file that does not exist counts as removed, as with a drawer deleted before it was ever
    // saved.
    if (QFile::exists(Path) && !QFile::remove(Path)) {
        qCWarning(lcKWTrays) << "Cannot delete the file" << Path;
        return false;
    }
    return true;
}

bool LoadAll(TKWTrays& Trays, const QString& Extension, const std::function<bool(const QDir&)>& MakeDefault,
             const std::function<bool(const QString& Path, TKWTray&)>& ReadOne)
{
    const HourGlass busy;
    // Cleared before the folder is checked, so a failed load leaves an empty list and not the
    // earlier entries.
    Trays.Items.clear();
    const QDir folder(Trays.Dir);
    // The empty Dir is tested first because a QDir made from an empty path means the current
    // directory.
    if (Trays.Dir.isEmpty() || !folder.mkpath(QStringLiteral("."))) {
        qCWarning(lcKWTrays) << "Cannot make the folder" << Trays.Dir;
        return false;
    }
    // Runs before List, so that a file it writes is picked up in the same load.
    bool whole = MakeDefault(folder);
    for (const QFileInfo& file : List(Trays.Dir, Extension)) {
        TKWTray tray;
        // Only the last suffix is cut: "A.B.svwt" gives "A.B", from which DrawerFileName builds
        // the same file name again.
        tray.Name = file.completeBaseName();
        // &= does not short-circuit: after one failure the other files are still read, and the
        // failed one still gets its place and number.
        whole &= ReadOne(file.filePath(), tray);
        Trays.Items.append(tray);
    }
    return whole;
}

bool SaveAll(TKWTrays& Trays, int Index, const std::function<bool(const TKWTray&)>& WriteOne)
{
    if (Trays.Dir.isEmpty()) {
        qCWarning(lcKWTrays) << "Not saved: no folder is set for this session";
        return false;
    }
    const HourGlass busy;
    bool whole = true;
    for (int index = 1; index <= Trays.Count(); ++index) {
        if (Index == 0 || Index == index)
            whole &= WriteOne(*Trays.Tray(index));
    }
    return whole;
}

}  // namespace TrayFiles

QString DocTypeName(const QString& Cell)
{
    const QStringList items = SplitTypeCell(Cell);
    return items.size() == 2 ? items.at(1) : QString();
}

QString DocTypeID(const QString& Cell)
{
    return SplitTypeCell(Cell).value(0);
}

QString DrawerDocType(const QString& TypeCell)
{
    const QStringList items = SplitTypeCell(TypeCell);
    return items.size() > 2 ? JoinTypeCell(items.mid(0, 2)) : TypeCell;
}

TreeGridOrder DocTypeNameOrder(int Column, bool Ascending)
{
    // The text order of the column is kept and only its key replaced. Column is captured by value
    // because the returned order outlives this call.
    TreeGridOrder order = TreeGridTextOrder(Column, Ascending);
    order.key = [Column](const TreeGridRow& Row) { return TreeGridSortKey{DocTypeName(Row.cell(Column)).toUpper()}; };
    return order;
}

QString CheckedOutDocumentText(const TreeGridRow& Row, int Column, int TypeColumn, int FileColumn)
{
    const QString cell = Row.cell(Column);
    if (Column == 0 || cell == u"\x01")
        return QString();
    if (Column == TypeColumn)
        return QStringLiteral("       ") + DocTypeName(cell);
    return Column == FileColumn ? QStringLiteral("      ") + cell : cell;
}

QString DrawerFileName(const QString& Name)
{
    return Name + kDrawerExtension;
}

bool LoadDrawers(const QString& MyDocumentsDir)
{
    // The lambda may hold MyDocumentsDir by reference because LoadAll calls it before returning
    // and does not store it.
    return TrayFiles::LoadAll(
        CheckOutTrays, kDrawerExtension,
        [&MyDocumentsDir](const QDir& Folder) { return MakeMyDocumentsDrawer(Folder, MyDocumentsDir); }, ReadDrawer);
}

bool SaveDrawers(int Index)
{
    return TrayFiles::SaveAll(CheckOutTrays, Index, SaveDrawer);
}
