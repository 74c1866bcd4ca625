/*
 * Lets the check-in work on the main window's results grid by row tag, turning a tag into a model
 * index for each call and forwarding settings and status outputs from the main frame, its context
 * and its search. Methods that change or read an existing row look it up first, and a tag that is
 * no longer in the grid gives an empty result or no change. New rows go through FitUDFColumns
 * before AddResultsRow, so that their cells match the columns on display.
 */
#include "MainCheckInContext.h"

#include "CommandRoutes.h"
#include "MainContext.h"
#include "MainFrm.h"
#include "MainSearch.h"
#include "ResultsTypeIcons.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QFileSystemModel>
#include <QLoggingCategory>
#include <QTreeView>

Q_LOGGING_CATEGORY(lcMainCheckIn, "stavlin.checkin.main")

namespace {

// The grid keeps its own tag for a placeholder child; the replies name it -2.
qint64 ReplyTag(qint64 GridTag)
{
    return GridTag == TreeGridModel::PlaceholderTag ? kPlaceholderTag : GridTag;
}

}  // namespace

// Holds references only, so the frame, its context and its search must exist before this object
// and outlive it.
TMainCheckInContext::TMainCheckInContext(TMainFrm& Main)
    : main_(Main), context_(Main.Context()), search_(Main.Search())
{
}

TreeGridModel& TMainCheckInContext::Grid() const
{
    // The tree must already have its grid model when a row method runs, because the pointer is
    // dereferenced here.
    return *context_.ResultsTree().grid();
}

QModelIndex TMainCheckInContext::RowOf(qint64 Tag) const
{
    // Tag 0 means no row and is not looked up. The invalid index it gives is also what a Qt model
    // takes as the parent of top-level rows.
    return Tag == 0 ? QModelIndex() : Grid().find(Tag);
}

TSVTP* TMainCheckInContext::SessionTP()
{
    return &context_.TP();
}

QWidget* TMainCheckInContext::OwnerWindow()
{
    return context_.Owner();
}

bool TMainCheckInContext::CRCMode() const
{
    return main_.CRCMode;
}

bool TMainCheckInContext::HasResultsRow(qint64 Tag) const
{
    return RowOf(Tag).isValid();
}

QString TMainCheckInContext::ResultsCell(qint64 Tag, int Column) const
{
    const QModelIndex row = RowOf(Tag);
    // A missing row and an empty cell both read as an empty string; HasResultsRow tells them
    // apart.
    return row.isValid() ? Grid().cell(row, Column) : QString();
}

void TMainCheckInContext::SetResultsCell(qint64 Tag, int Column, const QString& Text)
{
    const QModelIndex row = RowOf(Tag);
    // The number of columns changes with the UDF columns, so a cell past the end is dropped. With
    // 12 columns, 11 is the last one written.
    if (!row.isValid() || Column >= Grid().columnCount())
        return;
    // The type cell carries the font and colour of every cell of its row: a batch repaints them
    // all, not only the type cell.
    const bool wholeRow = Column == ResultsColumn::DocumentType;
    if (wholeRow)
        Grid().beginBatch();
    Grid().setCell(row, Column, Text);
    if (wholeRow)
        Grid().endBatch();
}

QList<qint64> TMainCheckInContext::ChildTags(qint64 Tag) const
{
    QList<qint64> tags;
    const QModelIndex parent = RowOf(Tag);
    if (!parent.isValid())
        return tags;
    // The placeholder is listed too, so a parent holding nothing else gives one entry, -2, and not
    // an empty list.
    for (int i = 0; i < Grid().rowCount(parent); ++i)
        tags.append(ReplyTag(Grid().tag(Grid().index(i, 0, parent))));
    return tags;
}

qint64 TMainCheckInContext::ParentTag(qint64 Tag) const
{
    // The parent of an invalid index is invalid, so an unknown tag gives 0 just as a top-level row
    // does.
    const QModelIndex parent = RowOf(Tag).parent();
    return parent.isValid() ? Grid().tag(parent) : 0;
}

void TMainCheckInContext::AddResultsRow(qint64 ParentTag, const TResultsRowText& Row)
{
    // With ParentTag 0 the parent is the invalid index, the root of the model, so the row goes in
    // at the top level.
    search_.Results.AddRow(RowOf(ParentTag), Row.Tag, Row.Cells, Row.IsContainer);
}

void TMainCheckInContext::AddPlaceholderRow(qint64 ParentTag)
{
    const QModelIndex parent = RowOf(ParentTag);
    if (parent.isValid())
        Grid().addPlaceholder(parent);
}

void TMainCheckInContext::ChangeResultsRow(const TResultsRowText& Row)
{
    const QModelIndex row = RowOf(Row.Tag);
    if (row.isValid())
        search_.Results.FillRow(row, Row.Cells);
}

void TMainCheckInContext::RemoveResultsRow(qint64 Tag)
{
    const QModelIndex row = RowOf(Tag);
    if (row.isValid())
        Grid().removeRow(row);
}

void TMainCheckInContext::FitUDFColumns(const QString& Config, QList<TResultsRowText>& Rows)
{
    // A configuration of the one character 0x00 keeps the columns as they are.
    const QString& shown = context_.Columns().UDFColConfig;
    // QString(QChar(0)) has length 1, so an empty configuration does not match it and goes on to
    // the comparison with Config.
    if (shown == QString(QChar(0)) || Config == shown)
        return;
    // The rows a search or an earlier check-in put there keep the columns they are shown under.
    if (Grid().rowCount() == 0) {
        // With no rows on display the columns can follow the new configuration, and Rows needs no
        // change.
        search_.Results.RebuildUDFColumns(Config);
        return;
    }
    // Here the grid's columns win and the incoming cells are refitted to them in place, so the
    // caller must add Rows only after this call.
    const QList<TUDFColumn> columns = ReadUDFColumnConfig(Config);
    for (TResultsRowText& row : Rows)
        FitUDFCells(row, columns, context_.Columns().UDFNames);
}

int TMainCheckInContext::UDFColumnNamed(const QString& UpperName) const
{
    const QStringList& names = context_.Columns().UDFNames;
    for (int i = 0; i < names.size(); ++i) {
        // Only the grid's name is upper-cased, so UpperName must arrive in upper case: a column
        // "Status" is found by "STATUS" but not by "Status". With duplicate names the first one
        // wins, and a match at i = 2 returns FirstUDF + 2.
        if (names[i].toUpper() == UpperName)
            return ResultsColumn::FirstUDF + i;
    }
    // Not a column number, so callers test for it before using the result as one.
    return -1;
}

// The new rows' file icons may be new to the tree's images.
void TMainCheckInContext::RecordsCreated(bool UnderParentRow)
{
    // The hook may be unset, and calling an empty std::function throws.
    if (ReloadLayout)
        ReloadLayout();
    search_.Behaviour.SyncImages();
    SyncTypeIcons(UnderParentRow);
    qCDebug(lcMainCheckIn) << "Records created" << (UnderParentRow ? "under a container row" : "at the top level");
}

// Rows no search brought may be of a document type whose icon the tree has not asked for yet.
void TMainCheckInContext::SyncTypeIcons(bool UnderParentRow)
{
    if (UnderParentRow || !search_.Query.State.QueryParams->isEmpty())
        return;
    search_.Behaviour.TypeIcons->Synchronize();
}

qint64 TMainCheckInContext::FocusedTag() const
{
    const QModelIndex current = context_.ResultsTree().currentIndex();
    // 0 means no row has the focus, while a focused placeholder gives -2.
    return current.isValid() ? ReplyTag(Grid().tag(current)) : 0;
}

QList<qint64> TMainCheckInContext::CheckedRecordTags() const
{
    QList<qint64> tags;
    // A std::function, since the lambda calls itself by name. It lists a parent before its
    // children, in grid order.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int i = 0; i < Grid().rowCount(parent); ++i) {
            const QModelIndex row = Grid().index(i, 0, parent);
            // Placeholders stand for no record, so they are passed over before their row data is
            // read.
            if (Grid().isPlaceholder(row))
                continue;
            if (Grid().isChecked(row) && IsRecordRow(Grid().row(row)))
                tags.append(Grid().tag(row));
            // Descends whether or not the row itself is checked, so a checked record under an
            // unchecked container is still found.
            walk(row);
        }
    };
    walk(QModelIndex());
    return tags;
}

bool TMainCheckInContext::ModifySelectedRecords() const
{
    return search_.Query.State.ModifySelectedRecords;
}

void TMainCheckInContext::RetrieveFocusedDocument()
{
    if (!main_.MainMenuViewAutomaticDocumentRetrieval->isChecked())
        return;
    // The focus may be on any cell of the row, while the row's state is asked for at column 0.
    // Without a focused row this stays invalid and the next test ends the call.
    const QModelIndex focused = context_.ResultsTree().currentIndex().siblingAtColumn(0);
    if (!focused.isValid() || Grid().isPlaceholder(focused) || !Grid().isChecked(focused))
        return;
    context_.Commands().RunCommand(QStringLiteral("PUMViewDocument"));
}

qint64 TMainCheckInContext::TargetNode() const
{
    return Target;
}

QString TMainCheckInContext::DropFile() const
{
    return Dropped;
}

void TMainCheckInContext::ReleaseDropFile()
{
    if (Dropped.isEmpty())
        return;
    // Once cleared, DropFile returns an empty string and a second call ends at the test above.
    Dropped.clear();
    // The uploaded file may have left the folder shown in the Check-In tab.
    if (auto* files = qobject_cast<QFileSystemModel*>(main_.ExplorerTree->model())) {
        const QModelIndex selected = main_.ExplorerTree->currentIndex();
        if (selected.parent().isValid())
            files->setRootPath(files->rootPath());
    }
}

QStringList TMainCheckInContext::SavedSearchFieldFilter() const
{
    // Returned by value, so a list the caller already holds survives ClearSavedSearchFieldFilter.
    return search_.Query.State.SavedSearchFieldFilter;
}

void TMainCheckInContext::ClearSavedSearchFieldFilter()
{
    search_.Query.State.SavedSearchFieldFilter.clear();
}

bool TMainCheckInContext::DeleteLocalCopyOnUpload() const
{
    return context_.Preferences().DeleteLocalCopyOnUpload;
}

bool TMainCheckInContext::SendToRecycleBin() const
{
    return context_.Preferences().SendToRecycleBin;
}

QLabel* TMainCheckInContext::ActiveStatusLabel()
{
    return context_.ActiveStatusLabel();
}

QProgressBar* TMainCheckInContext::ActiveStatusBar()
{
    return context_.ActiveStatusBar();
}
