/*
 * Carries out the check-in's reads and changes on the main window's results grid, preferences and
 * status controls. Rows are named by tag, and each call looks its row up afresh through RowOf, so
 * no model index outlives a change to the grid. Placeholder children have one tag in the grid and
 * another in the replies; ReplyTag translates where tags are handed out. The target row, dropped
 * file, field filter and apply-to-selected flag are plain public fields here, set from outside,
 * and of these only the dropped file and the filter are cleared by methods of this class.
 */
#include "MainCheckInContext.h"

#include "MainFrm.h"
#include "SVTKWShellIcons.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QTreeView>

Q_LOGGING_CATEGORY(lcMainCheckIn, "stavlin.checkin.main")

namespace {

constexpr int kCheckCell = 0;

// The tag kept for a placeholder child by the tree-grid differs from the one the replies name.
qint64 ReplyTag(qint64 GridTag)
{
    return GridTag == TreeGridModel::PlaceholderTag ? kPlaceholderTag : GridTag;
}

}  // namespace

TMainCheckInContext::TMainCheckInContext(TMainFrm& Main)
    : main_(Main)
{
}

TreeGridModel& TMainCheckInContext::Grid() const
{
    // FTV is dereferenced without a check, so the results tree must exist before any method that
    // touches rows is called.
    return *main_.FTV->grid();
}

QModelIndex TMainCheckInContext::RowOf(qint64 Tag) const
{
    // Tag 0 gives the invalid index, which Qt models take as the root. AddResultsRow therefore
    // adds at the top level for parent 0, while the cell and child lookups treat 0 as no row.
    return Tag == 0 ? QModelIndex() : Grid().find(Tag);
}

TSVTP* TMainCheckInContext::SessionTP()
{
    return main_.TP;
}

QWidget* TMainCheckInContext::OwnerWindow()
{
    return &main_;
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
    return row.isValid() ? Grid().cell(row, Column) : QString();
}

void TMainCheckInContext::SetResultsCell(qint64 Tag, int Column, const QString& Text)
{
    const QModelIndex row = RowOf(Tag);
    // A text for a column past the grid's last one is dropped.
    if (row.isValid() && Column < Grid().columnCount())
        Grid().setCell(row, Column, Text);
}

QList<qint64> TMainCheckInContext::ChildTags(qint64 Tag) const
{
    QList<qint64> tags;
    const QModelIndex parent = RowOf(Tag);
    if (!parent.isValid())
        return tags;
    // Direct children only, in grid order, with a placeholder reported under the tag the replies
    // use.
    for (int i = 0; i < Grid().rowCount(parent); ++i)
        tags.append(ReplyTag(Grid().tag(Grid().index(i, 0, parent))));
    return tags;
}

qint64 TMainCheckInContext::ParentTag(qint64 Tag) const
{
    // The parent of an invalid index is invalid too, so a row that is not found and a top-level
    // row both give 0.
    const QModelIndex parent = RowOf(Tag).parent();
    return parent.isValid() ? Grid().tag(parent) : 0;
}

void TMainCheckInContext::AddResultsRow(qint64 ParentTag, const TResultsRowText& Row)
{
    const QModelIndex added = Grid().addRow(RowOf(ParentTag), Row.Tag, Row.Cells);
    // A container gets a placeholder child and no file icon. For a document, value() yields an
    // empty name when the row has too few cells.
    if (Row.IsContainer)
        Grid().addPlaceholder(added);
    else
        SetResultsRowFileIcon(Row.Tag, Row.Cells.value(ResultsColumn::Filename));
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
    if (!row.isValid())
        return;
    // The shorter of the two widths counts: with 7 cells and 9 columns, columns 1 to 6 are set and
    // 7 and 8 keep their text. The check cell is skipped so that an update does not undo the
    // user's check mark.
    for (int column = 0; column < Row.Cells.size() && column < Grid().columnCount(); ++column) {
        if (column != kCheckCell)
            Grid().setCell(row, column, Row.Cells[column]);
    }
    // The name is taken from Row and not from the grid, so a Row too short to hold it sets the
    // state index to -1.
    SetResultsRowFileIcon(Row.Tag, Row.Cells.value(ResultsColumn::Filename));
}

void TMainCheckInContext::RemoveResultsRow(qint64 Tag)
{
    const QModelIndex row = RowOf(Tag);
    if (row.isValid())
        Grid().removeRow(row);
}

void TMainCheckInContext::SetResultsRowFileIcon(qint64 Tag, const QString& FileName)
{
    const QModelIndex row = RowOf(Tag);
    if (!row.isValid())
        return;
    Grid().setStateIndex(row, FileName.isEmpty() ? -1 : ShellIconIndex(FileName, main_.ShellIconIL, false, false));
}

void TMainCheckInContext::ApplyUDFColumns(const QString& Config)
{
    // A configuration of the one character 0x00 keeps the columns as they are.
    if (main_.UDFColConfig == QString(QChar(0)) || Config == main_.UDFColConfig)
        return;
    main_.UDFColConfig = Config;
    // The old columns must go before new ones are added: field i then sits at
    // kResultsTreeFixedColumns + i, which UDFColumnNamed relies on. Formats and names are filled
    // in step, so one index serves both lists.
    Grid().removeColumnsFrom(kResultsTreeFixedColumns);
    main_.UDFFormats.clear();
    main_.UDFNames.clear();
    for (const TUDFColumn& column : ReadUDFColumnConfig(Config)) {
        main_.UDFFormats.append(column.Format);
        main_.UDFNames.append(column.Name);
        const int added = Grid().addColumn(column.Name);
        // The width is that of the caption in the tree's font plus 8 pixels, so a caption 60
        // pixels wide gets 68.
        main_.FTV->setStoredColumnWidth(added, main_.FTV->fontMetrics().horizontalAdvance(column.Name) + 8);
    }
}

int TMainCheckInContext::UDFColumnNamed(const QString& UpperName) const
{
    for (int i = 0; i < main_.UDFNames.size(); ++i) {
        // Only the stored name is upper-cased, so the caller must pass UpperName in upper case
        // already. Of two columns with the same name the first is found.
        if (main_.UDFNames[i].toUpper() == UpperName)
            return kResultsTreeFixedColumns + i;
    }
    return -1;
}

void TMainCheckInContext::RecordsCreated(bool UnderParentRow)
{
    // The result layout and the document-type icons are reloaded by the results tree's own
    // requests once it has them; until then the new rows show as they came.
    qCInfo(lcMainCheckIn) << "Records created" << (UnderParentRow ? "under a container row" : "at the top level");
}

qint64 TMainCheckInContext::FocusedTag() const
{
    const QModelIndex current = main_.FTV->currentIndex();
    return current.isValid() ? ReplyTag(Grid().tag(current)) : 0;
}

QList<qint64> TMainCheckInContext::CheckedRecordTags() const
{
    QList<qint64> tags;
    // A std::function, because the lambda has to call itself by name. The walk lists a parent
    // before its children, in grid order.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int i = 0; i < Grid().rowCount(parent); ++i) {
            const QModelIndex row = Grid().index(i, 0, parent);
            if (Grid().isPlaceholder(row))
                continue;
            // Failing this test leaves out the row alone: the children of an unchecked row, or of
            // one whose type cell is "0", are still visited.
            if (Grid().isChecked(row) && Grid().cell(row, ResultsColumn::DocumentType) != QLatin1String("0"))
                tags.append(Grid().tag(row));
            walk(row);
        }
    };
    walk(QModelIndex());
    return tags;
}

bool TMainCheckInContext::ModifySelectedRecords() const
{
    return ApplyToSelected;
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
    // Without a dropped file there is nothing to forget and no folder view to update. The file on
    // disk is not touched here.
    if (Dropped.isEmpty())
        return;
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
    return FieldFilter;
}

void TMainCheckInContext::ClearSavedSearchFieldFilter()
{
    FieldFilter.clear();
}

bool TMainCheckInContext::DeleteLocalCopyOnUpload() const
{
    // Read from the preferences at each call, so a changed setting counts from the next question
    // on.
    return main_.Preferences.DeleteLocalCopyOnUpload;
}

bool TMainCheckInContext::SendToRecycleBin() const
{
    return main_.Preferences.SendToRecycleBin;
}

QLabel* TMainCheckInContext::ActiveStatusLabel()
{
    // Looked up by object name at each call; findChild gives nullptr when no label has that name,
    // so renaming the widget breaks this link.
    return main_.findChild<QLabel*>(QStringLiteral("MainStatusLbl"));
}

QProgressBar* TMainCheckInContext::ActiveStatusBar()
{
    return main_.findChild<QProgressBar*>(QStringLiteral("MainStatusPB"));
}
