#pragma once

#include "SVTKWShellIcons.h"
#include "TreeGrid.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TMainContext;
class TResultFilters;
class TResultsTypeIcons;
class TSearchQuery;
class TreeGridView;
class QMimeData;
struct TSearchHandoff;

// What a cell of the results tree shows; the stored cell stays as the server sent it.
QString ResultsDisplayText(const TreeGridRow& Row, int Column, const TSearchHandoff& Handoff);
void ResultsCellStyle(const TreeGridRow& Row, int Column, TreeGridCellStyle& Style);
// The order of a header click on a column (data index) with its new direction (-1 ascending).
TreeGridOrder ResultsSortOrder(int Column, int Direction, const QStringList& UDFFormats);
// "Record #12 (Invoice)", the checked-out line, then "caption:  value" for every shown column after
// the ID with a value, in the order the columns are shown; lines end in CR LF.
QString ResultsRowHint(const TreeGridView& View, const QModelIndex& Row);

// The behaviour of the results tree: its look, sorting, checking and the loading of a container's
// or a folder's contents when it is expanded.
class TResultsTreeBehaviour : public QObject {
public:
    TResultsTreeBehaviour(TMainContext& Context, TSearchQuery& Query, TResultFilters& Filters);

    // FTVExpanded.
    void Expanded(const QModelIndex& Row);
    // Loads the contents of an expanded folder row the dynamic subfolders browse (hand-off searches,
    // the layout's levels, the subfolders of a drill-down); false leaves the row to the folder and
    // container requests.
    std::function<bool(const QModelIndex& Row)> ExpandFolder;
    // Clear Results of the window; the popup's item runs it.
    std::function<void()> ClearResults;
    // The data index of the column of the last header click or mouse release over the rows.
    int ClickedColumn = 0;

    void PUMCustomizeColumnsClick();
    // A hint still showing is built again from the columns as they now stand (a layout changed
    // them), or goes when its row has gone.
    void RefreshHint();

    // The record row the document-move gesture started on; 0 while no gesture runs. The document
    // commands start it on a Shift press; the multi-drag cursor shows while it runs and goes with
    // the next release (or with the window).
    qint64 MoveSourceTag = 0;
    void StartMoveGesture(qint64 SourceTag);
    // The release that ends the gesture over Target: after the user agrees, the source's document
    // moves to the target record on the main request component (as a revision when the target has
    // a document of its own, with its metadata otherwise).
    void EndMoveGesture(const QModelIndex& Target);

    // The view draws from one image list: the check mark, the shell's file and folder icons, then
    // the document types' icons.
    void SyncImages();

    // A file dragged from the Check-In tab's folder tree. Over a record row the document commands
    // take it; anywhere else but on a folder of grouped results it is checked in, into the
    // container under the mouse when there is one (its tag, else 0).
    std::function<void(const QModelIndex& Record, const QString& File)> DropOnRecord;
    std::function<void(const QString& File, qint64 TargetContainerTag)> CheckInFile;
    // The one existing local file a drag carries; "" when it carries none, several, or a folder.
    static QString DraggedFile(const QMimeData* Data);
    void DragDrop(const QModelIndex& Under, const QString& File);

    // FTVDblClick: a row with children opens or closes, whichever cell was hit; the selected row
    // without children views its document or checks it out to the preferred drawer, else modifies
    // its record, each only when the popup offers it.
    void DblClick(const QModelIndex& Index);
    // Checks the checked documents, else the selected record's, out to the check-out drawer whose
    // item reads Caption ("Check-Out to Check-Out Drawer '<name>'"); false when no drawer does.
    // Set by the check-out commands.
    std::function<bool(const QString& Caption)> CheckOutToDrawer;

    // FTVKeyDown's command keys, each through the popup's gating: Enter, Del, Ctrl+H, M, N, S, V.
    bool CommandKey(int Key, Qt::KeyboardModifiers Modifiers);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

public:

    // The parameters and headers of a container's contents (72 or 74).
    QStringList ContainerParams(qint64 ContainerID) const;
    QStringList ContainerHeaders() const;
    // Those of a folder's contents (105, 176): the container's, then the search options' sort.
    QStringList FolderHeaders() const;

private:
    void RequestContainer(const QModelIndex& Row);
    void RequestFolder(const QModelIndex& Row);
    void RouteItems();
    void MouseUp(const QPoint& Position, const QPoint& GlobalPosition);
    // The multi-drag cursor of a running move gesture: shown while it holds a value.
    class TMoveCursor {
    public:
        TMoveCursor();
        ~TMoveCursor();
        TMoveCursor(const TMoveCursor&) = delete;
        TMoveCursor& operator=(const TMoveCursor&) = delete;
    };
    std::optional<TMoveCursor> MoveCursor;
    void MouseMove(const QPoint& Position);

    QPoint HintPoint;
    bool HintShown = false;
    QPersistentModelIndex HintRow;

    TMainContext& Context;
    TSearchQuery& Query;
    TResultFilters& Filters;
    int TypeIconsAt = 0;
    TKWFileTypeIcons FileTypeIcons;
    // A record's file icon, worked out as its row is drawn: of 100,000 rows some 40 are seen.
    int FileIcon(const TreeGridRow& Row);

public:
    TResultsTypeIcons* TypeIcons;
};
