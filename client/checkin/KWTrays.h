#pragma once

#include "TreeGrid.h"

#include <QFileInfoList>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDir;

// The check-out drawers and the PDF trays: local folders with a list of the documents put there.
// Each is a small text file in its owner's Dir: the folder on line 1 (with the trailing
// separator), then one comma text per document, lines ended by CR LF, in the system code page.

// A document in a drawer (record ID, type cell, title, file name, MDT field value) or in a tray
// (file name, bookmark, shown name).
struct TKWTrayDoc {
    QString RecordID;
    QString DT;
    QString Title;
    QString Filename;
    QString MDTUDF;
    QString Bookmark;
    QString ShownName;
    bool Deleted = false;
};

struct TKWTray {
    QString Name;
    QString Dir;  // ends in "/"
    bool Deleted = false;
    QList<TKWTrayDoc> Docs;
};

// Drawers and trays are numbered from 1, as the server and the reply headers number them.
struct TKWTrays {
    QString Dir;  // where their files are; ends in "/"
    QList<TKWTray> Items;

    int Count() const { return int(Items.size()); }
    // Drawer or tray Index; nullptr when there is none of that number.
    TKWTray* Tray(int Index);
    // Whether any is not marked deleted.
    bool AnyInUse() const;
};

extern TKWTrays CheckOutTrays;
extern TKWTrays PDFTrays;

// The drawer and tray files, shared by both kinds.
namespace TrayFiles {
// The hourglass cursor while the files are read or written.
struct HourGlass {
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};
// The files of Folder ending in Extension, in name order without regard to case.
QFileInfoList List(const QString& Folder, const QString& Extension);
// The lines of a file (the last line end dropped); false, after logging why, when it cannot be read.
bool Read(const QString& Path, QStringList& Lines);
// Writes the lines, each ended by CR LF; false, after logging why, when it cannot be written.
bool Write(const QString& Path, const QStringList& Lines);
// Removes a deleted drawer's or tray's file; true when it is gone.
bool Remove(const QString& Path);
// Fills Trays from the files of Trays.Dir ending in Extension, in name order without regard to
// case, after making the folder and letting MakeDefault add what a folder must hold. False, after
// logging why, when the folder cannot be made or a file is not wholly read.
bool LoadAll(TKWTrays& Trays, const QString& Extension, const std::function<bool(const QDir&)>& MakeDefault,
             const std::function<bool(const QString& Path, TKWTray&)>& ReadOne);
// Writes tray Index (from 1) of Trays, or every one when Index is 0, with WriteOne. False, after
// logging why, when Trays has no folder or a file cannot be written.
bool SaveAll(TKWTrays& Trays, int Index, const std::function<bool(const TKWTray&)>& WriteOne);
}  // namespace TrayFiles

// The type name of a document type cell (the type's ID and name as delimited text with the byte
// 0x01 between them, read as the results' type cells are); empty unless the cell has exactly
// those two items.
QString DocTypeName(const QString& Cell);
// The type's ID: the cell's first item.
QString DocTypeID(const QString& Cell);
// A drawer keeps the type's ID and name only: a results type cell (which also says who has the
// document checked out and its marks) is cut to those two items; a shorter text stays as it is.
QString DrawerDocType(const QString& TypeCell);
// A header click on a column of type cells sorts by the upper-cased type names.
TreeGridOrder DocTypeNameOrder(int Column, bool Ascending);
// What a cell of a list of checked-out documents shows, whose mark is in column 0: no text for
// the mark or for a cell holding only the byte 0x01, the type's name in TypeColumn and the file
// name in FileColumn each with room on their left for their icons.
QString CheckedOutDocumentText(const TreeGridRow& Row, int Column, int TypeColumn, int FileColumn);

// The file of a drawer in CheckOutTrays.Dir.
QString DrawerFileName(const QString& Name);
// Reads every drawer file of CheckOutTrays.Dir, in name order without regard to case, after making
// the folder. A missing "My Documents" drawer is made again, pointing at MyDocumentsDir (which is
// made too), and an old "Default" drawer beside it is dropped. False, after logging why, when the
// folder cannot be made or a file cannot be read (that drawer then is empty).
bool LoadDrawers(const QString& MyDocumentsDir);
// Writes drawer Index (from 1), or every drawer when Index is 0; a deleted drawer's file is
// removed. Documents marked deleted are left out. False, after logging why, when a file cannot be
// written.
bool SaveDrawers(int Index);
