#pragma once

#include "CommandGating.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <span>

class QAbstractItemView;
class QAction;
class QMenu;
class QMimeData;
class QModelIndex;
class TMainContext;
class TMainSearch;
class TreeGridModel;
struct TMenuEntry;

// The export viewer program this client copies into an export folder: "<title>_Viewer" beside the
// program in the folder ProgramFolder, as a build folder has it, else in the suite's helper folder
// of an installation (STAVLIN_VIEWER_FOLDER, relative to ProgramFolder), which keeps the viewer's
// second name off the PATH. The place beside the program when neither holds it.
QString ViewerProgramIn(const QString& ProgramFolder);
// The same for this program's folder.
QString ViewerProgram();

// The first file named on the clipboard (a file list, or the file manager's copied files) when it
// is an existing file that is not a folder; "" otherwise.
QString ClipboardFileOf(const QMimeData* Data);

// Collapsing a row unchecks its checked direct children; deeper rows keep their checks.
void FTVCollapsing(TreeGridModel& Grid, const QModelIndex& Row);

// The results tree's popup `PUM` and its drop menu `DragDropPUM`. Every preparation decides from
// the row, the checked rows, the session's rights and the edition which items show and what they
// say (CommandGating), and leaves the rows the commands act on in Context.Commands().Popup. A
// click on a shown item goes to Context.Commands().Invoke(item); anything else runs an item
// through Context.Commands().RunCommand(item), which prepares the popup here first.
//
// Command units find the items and submenus they fill by object name: Item("PUMEmail"),
// Submenu("PUMCheckOut"). The submenus whose items other units build are left empty here:
// "PUMCheckOut" (drawers), "PUMPDFTrays" (trays), "PUMRavelbook" and "PUMRavelbook_CopyJob" (the
// binders after "Categories" and a separator), "PUMDynaSubfoldersHistory" and
// "PUMDynaSubfoldersBy" (the folder history and the fields to view by).
class TResultsPopup : public QObject {
public:
    TResultsPopup(TMainContext& Context, TMainSearch& Search);
    ~TResultsPopup() override;

    QMenu* PUM = nullptr;
    QMenu* DragDropPUM = nullptr;

    // Any item of either menu by object name (a submenu's item is its menu action); nullptr when
    // there is none.
    QAction* Item(const QString& Name) const;
    QMenu* Submenu(const QString& Name) const;
    QMenu* DynaSubfoldersHistoryMenu() const { return Submenu(QStringLiteral("PUMDynaSubfoldersHistory")); }
    QMenu* DynaSubfoldersByMenu() const { return Submenu(QStringLiteral("PUMDynaSubfoldersBy")); }

    // Prepares PUM. With the mouse's screen position the row under it becomes the selected row and
    // the popup row; without, the selected row is the popup row and nothing is selected.
    void PUMPopup(std::optional<QPoint> MouseAt = std::nullopt);
    // Prepares the drop menu for the record and file in Context.Commands().Popup.
    void DragDropPUMPopup();
    // The tree asked for its popup at this screen position: prepare, then show.
    void ShowPUM(const QPoint& At);
    // A file dropped or pasted on a record row: the drop menu for it, at this screen position.
    void ShowDropMenu(const QModelIndex& Record, const QString& File, const QPoint& At);

    // The item shows after the latest preparation: it and every submenu it lies in are visible,
    // and it is enabled.
    bool IsOffered(const QString& Name) const;
    // The facts of a preparation for this popup row (invalid: none).
    TPopupFacts Facts(const QModelIndex& PopupRow) const;

    // The folder history holds at least one entry; set by the dynamic-subfolder unit.
    std::function<bool()> HasDynaSubfolderHistory;

    // The document types' icons arrived: the results tree and every other shown view of them
    // repaints.
    void DTIconsComplete();
    // Another view of the types' icons, repainted when they arrive; Refresh, when given, first
    // takes the new pictures into the view's own images. A view added again keeps one entry.
    void AddTypeIconView(QAbstractItemView* View, std::function<void()> Refresh = {});

private:
    QMenu* BuildMenu(const QString& Name, std::span<const TMenuEntry> Entries);
    void Apply(const TPopupGating& Gating);

    TMainContext& Context;
    TMainSearch& Search;
    QHash<QString, QAction*> Items;
    QHash<QString, QMenu*> Submenus;
    QHash<QString, QMenu*> ParentOf;
    struct TTypeIconView {
        QPointer<QAbstractItemView> View;
        std::function<void()> Refresh;
    };
    QList<TTypeIconView> TypeIconViews;
};
