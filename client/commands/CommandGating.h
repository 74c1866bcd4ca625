#pragma once

#include "SVTKWProfiles.h"
#include "TreeGrid.h"

#include <QHash>
#include <QString>

#include <optional>

// Which items of the results popup and its drop menu are offered, and what they say, worked out
// from plain facts about the row, the checked rows, the session and the edition. Nothing here
// touches a widget: the popup reads the facts off the tree and applies the answer to its menus.

enum class TPopupRowKind {
    None,       // no row under the mouse (or none selected)
    Container,  // cell 1 "0", results not grouped into folders
    Folder,     // cell 1 "0" while the results are grouped into folders
    Record,     // cell 1 not "0"
};

// The cells of one results row that the popup reads.
struct TPopupRow {
    TPopupRowKind Kind = TPopupRowKind::None;
    qint64 Tag = 0;
    QString TypeCell;  // cell 1: the type ID and its items joined by 0x01
    QString ID;        // cell 2
    QString Title;     // cell 3
    QString FileName;  // cell 4

    bool Exists() const { return Kind != TPopupRowKind::None; }
};

TPopupRowKind PopupRowKind(bool Exists, const QString& TypeCell, bool Grouped);

struct TPopupFacts {
    TPopupRow Row;       // the popup row: under the mouse, or the selected row without a mouse
    TPopupRow Selected;  // the tree's selected row after the popup row was chosen
    bool HasCurrentRow = false;  // the tree has a current row (a document needs one)
    bool Grouped = false;        // the results are grouped into dynamic folders
    bool DynaFolderMode = false;  // the search options' "&Dynafolder Grouping by..." is chosen
    TreeGridCheckCounts Checked;
    TKWProfileItem Session;  // the rights and texts of the login
    bool PortalSession = false;
    QString Title;  // the application title: the edition
    bool HideCDRWEF = true;  // preference: hide "Create Descendant Record without Entry Form"
    QString ClipboardFile;
    bool TreeHasRows = false;
    bool ViewerBeside = false;  // the export viewer program lies where this program looks for it (ViewerProgram)
    bool DynaSubfolderHistory = false;  // the folder history holds a non-empty entry
    // The column of the last release over the tree (data index), its caption among the
    // user-defined fields, and the selected row's cell in it.
    int ClickedColumn = 0;
    QString ClickedColumnName;
    QString ClickedCell;
    QString DroppedFile;  // the drop menu's file
};

// What one preparation decides for an item. An item the preparation does not mention keeps what
// it had: its caption and visibility are never restored after a menu closes.
struct TItemGate {
    std::optional<bool> Visible;
    std::optional<QString> Caption;
    std::optional<int> Tag;
    std::optional<bool> Enabled;
};

struct TPopupGating {
    QHash<QString, TItemGate> Items;
    bool TargetIsPopupRow = false;  // the popup row is the container that receives new records

    // Visible unless the preparation hid it.
    bool Shows(const QString& Item) const;
    QString Caption(const QString& Item) const;
};

// The preparation of the results popup: the popup row's branch, the items of every row, the
// overrides of grouped results.
TPopupGating GatePopup(const TPopupFacts& Facts);
// The preparation of the drop menu for the record a file was dropped or pasted on (Facts.Row).
TPopupGating GateDropMenu(const TPopupFacts& Facts);
