/*
 * Gives the results tree its look and its reactions. The constructor hangs display, style, sort
 * and picture callbacks on the view and grid, and they work from the raw cells of a row each time
 * they are asked. Mouse, key and drag events come in through one event filter, which turns them
 * into popup commands, callbacks set by the owner, or requests to the server. Opening a folder
 * that still holds its placeholder sends a query; opening a filled one only applies the filters
 * again. Requests are prepared first, then given method, headers and parameters, and sent last.
 */
#include "ResultsTreeBehaviour.h"

#include "CommandRoutes.h"
#include "MainContext.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "ResultFilters.h"
#include "ResultsTree.h"
#include "ResultsTypeIcons.h"
#include "SearchOptions.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "SVCC.h"
#include "SVFormats.h"
#include "SVTKWCodes.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "Dialogs.h"

#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace {

const QColor kFolderBackground(219, 234, 245);
const QColor kNotApplicableBackground(235, 235, 235);
const QColor kHoldColour(255, 131, 65);
const QColor kPurple(128, 0, 128);
constexpr int kFolderPointSize = 9;
// Places in the view's image list. Place 0 is the one the picture callback returns for a checked
// row.
constexpr int kClosedFolderImage = 1;
constexpr int kOpenFolderImage = 2;

// Moving to another row, by key, click or command, keeps the column the user was in: the tree
// does not scroll back to its first column with each row.
class TKeepColumnSelection : public QItemSelectionModel {
public:
    using QItemSelectionModel::QItemSelectionModel;

    void setCurrentIndex(const QModelIndex& Index, QItemSelectionModel::SelectionFlags Command) override
    {
        const QModelIndex current = currentIndex();
        // A move within the row passes unchanged, or the user could never change column. An
        // invalid index on either side passes too, since there is no column to keep.
        if (!Index.isValid() || !current.isValid() || Index.siblingAtColumn(0) == current.siblingAtColumn(0))
            return QItemSelectionModel::setCurrentIndex(Index, Command);
        // Clamped, because the rows under the new parent may have fewer columns than the one being
        // left. With column 9 current, a click on column 2 of another row lands on that row's
        // column 9, or on its last column if it has fewer.
        const int lastColumn = model()->columnCount(Index.parent()) - 1;
        QItemSelectionModel::setCurrentIndex(Index.siblingAtColumn(std::min(current.column(), lastColumn)), Command);
    }
};

// Leading blanks make room for a picture: the columns padded with them are those where the picture
// callback can return one.
QString Blanks(int Count, const QString& Text)
{
    return QString(Count, u' ') + Text;
}

// Sorts by type name without regard to case, as the key is put in upper case once per row. A
// container row's type cell "0" has a single item, so its key is the text "0".
TreeGridOrder TypeNameOrder(bool Ascending)
{
    const int sign = Ascending ? 1 : -1;
    return {[](const TreeGridRow& Row) {
                return TreeGridSortKey{TypeName(Row.cell(ResultsColumn::DocumentType)).toUpper()};
            },
            [sign](const TreeGridSortKey& A, const TreeGridSortKey& B) {
                // compare() may return any magnitude, so only its sign is used; descending order
                // flips that sign and leaves equal names equal.
                const int order = A.text.compare(B.text);
                return order == 0 ? 0 : (order > 0 ? sign : -sign);
            }};
}

// Rests on the order of ResultsColumn: a column placed between these two is sorted as a date with
// time unless ResultsSortOrder picks it out earlier.
bool IsDateTimeColumn(int Column)
{
    return Column >= ResultsColumn::RecordCreated && Column <= ResultsColumn::DocumentDeleted;
}

}  // namespace

// Changes only what is drawn; the cells keep their raw text, which sorting, styles and hints read.
// A column beyond the row's cells gives empty text.
QString ResultsDisplayText(const TreeGridRow& Row, int Column, const TSearchHandoff& Handoff)
{
    const QString cell = Row.cells.value(Column);
    switch (Column) {
    case ResultsColumn::Check:
        // The check state is drawn as a picture, so the raw "1" or "0" must not show beside it.
        return QStringLiteral(" ");
    case ResultsColumn::DocumentType: {
        const QStringList items = SplitTypeCell(cell);
        // A folder row's type cell "0" splits into one item and so shows nothing.
        return items.size() >= 2 ? Blanks(7, items.at(1)) : QString();
    }
    case ResultsColumn::Title:
        if (Handoff.IsCVSearch || Handoff.IsTalismaSearch) {
            // Only the text after the first marker is shown: "ab", 0x01, "cd" reads "cd" after the
            // blanks, and a cell with the marker alone reads as blanks. Without a marker the whole
            // cell is shown.
            const qsizetype marker = cell.indexOf(kNotApplicableMarker);
            return Blanks(6, marker < 0 ? cell : cell.mid(marker + 1));
        }
        return IsRecordRow(Row) ? cell : Blanks(6, cell);
    case ResultsColumn::Filename:
        return Blanks(6, cell);
    case ResultsColumn::Revision:
        return cell == u"0" ? QString() : cell;
    default:
        return IsNotApplicable(cell) ? QString() : cell;
    }
}

namespace {

// What every cell of a record row shares: its font and colour, from its type cell and hold.
struct TRecordRowStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Foreground;
};

// Reads the type cell by position: item 2 is who has the record checked out, 3 the comment-sheet
// mark, 4 the publication mark, 5 the font flags. Missing items read as empty, so a short cell
// gives a plain font and, unless held, checked out or marked, blue text.
TRecordRowStyle RecordRowStyle(const QString& TypeCell, bool Held)
{
    TRecordRowStyle style;
    const QStringList items = SplitTypeCell(TypeCell);
    const QString mark = items.value(4);
    if (items.size() > 4) {
        // One character per flag, in the order bold, italic, underline, strike-out. "1010" gives
        // bold and underline; a publication mark of "-1" adds italic whatever the flags say. With
        // exactly five items the flags are empty and the mark alone decides.
        const QString flags = items.value(5);
        style.Bold = flags.mid(0, 1) == u"1" || mark == u"1";
        style.Italic = flags.mid(1, 1) == u"1" || mark == u"-1";
        style.Underline = flags.mid(2, 1) == u"1";
        style.StrikeOut = flags.mid(3, 1) == u"1";
    }
    // The first match wins: a held record that is also checked out shows the hold colour, not red.
    // Black is left for records with a publication mark of "1" or "-1" and none of the earlier
    // states.
    if (Held)
        style.Foreground = kHoldColour;
    else if (!items.value(2).isEmpty())
        style.Foreground = QColor(Qt::red);
    else if (items.value(3) == u"1")
        style.Foreground = kPurple;
    else if (mark != u"1" && mark != u"-1")
        style.Foreground = QColor(Qt::blue);
    else
        style.Foreground = QColor(Qt::black);
    return style;
}

// The style of the row whose cells were asked for last: a row's cells are painted one after
// another, and splitting its type cell for each of them was most of what a cell's style cost.
const TRecordRowStyle& LastRecordRowStyle(QStringView TypeCell, bool Held)
{
    // Needed because an empty type cell without a hold equals the cache's initial values; without
    // this flag the first such row would get a style with no colour.
    thread_local bool known = false;
    thread_local QString typeCell;
    thread_local bool held = false;
    thread_local TRecordRowStyle style;
    if (!known || Held != held || TypeCell != typeCell) {
        // The cache keeps its own copy, as the view passed in refers to a row's text that may be
        // gone by the next call.
        typeCell = TypeCell.toString();
        held = Held;
        style = RecordRowStyle(typeCell, held);
        known = true;
    }
    return style;
}

}  // namespace

// Called for each cell drawn. The placeholder row leaves early and keeps the style it came with.
void ResultsCellStyle(const TreeGridRow& Row, int Column, TreeGridCellStyle& Style)
{
    if (Row.tag == TreeGridModel::PlaceholderTag)
        return;
    if (Column == ResultsColumn::Check) {
        Style.background = QColor(Qt::white);
        return;
    }
    if (!IsRecordRow(Row)) {
        Style.pointSize = kFolderPointSize;
        Style.bold = true;
        Style.background = kFolderBackground;
        return;
    }
    // Set before the row style is applied, which touches font and foreground only, so the grey
    // background stays together with the record's own colours.
    if (IsNotApplicable(Row.cellView(Column)))
        Style.background = kNotApplicableBackground;
    // Any text in the hold cell counts as a hold; its content is not looked at.
    const TRecordRowStyle& row =
        LastRecordRowStyle(Row.cellView(ResultsColumn::DocumentType), !Row.cellView(ResultsColumn::Hold).isEmpty());
    Style.bold = row.Bold;
    Style.italic = row.Italic;
    Style.underline = row.Underline;
    Style.strikeOut = row.StrikeOut;
    Style.foreground = row.Foreground;
}

// A negative Direction means ascending. UDFFormats is indexed from the first user-defined column,
// so column FirstUDF + 3 looks up entry 3.
TreeGridOrder ResultsSortOrder(int Column, int Direction, const QStringList& UDFFormats)
{
    const bool ascending = Direction < 0;
    switch (Column) {
    case ResultsColumn::Check:
    case ResultsColumn::ID:
    case ResultsColumn::Revision:
        return TreeGridNumberOrder(Column, ascending);
    case ResultsColumn::DocumentType:
        return TypeNameOrder(ascending);
    case ResultsColumn::Filename:
        return TreeGridTextOrder(Column, ascending, true);
    case ResultsColumn::DestructionDue:
    case ResultsColumn::Destroyed:
        return TreeGridDateOrder(Column, ascending);
    default:
        break;
    }
    if (IsDateTimeColumn(Column))
        return TreeGridDateTimeOrder(Column, ascending);
    // Format "2" sorts as a date; any other format, or a column with no entry in the list, falls
    // through to text order.
    if (Column >= ResultsColumn::FirstUDF && UDFFormats.value(Column - ResultsColumn::FirstUDF) == u"2")
        return TreeGridDateOrder(Column, ascending);
    return TreeGridTextOrder(Column, ascending);
}

// Builds the hint from the raw cells, one line per visible column that has something to say. Row
// must be a valid row of the view's grid.
QString ResultsRowHint(const TreeGridView& View, const QModelIndex& Row)
{
    const TreeGridModel& grid = *View.grid();
    const TreeGridRow& row = grid.row(Row);
    const QStringList type = SplitTypeCell(row.cell(ResultsColumn::DocumentType));
    QString hint = QStringLiteral("Record #") + row.cell(ResultsColumn::ID) + QStringLiteral(" (")
        + TypeName(row.cell(ResultsColumn::DocumentType)) + u')';
    if (!type.value(2).isEmpty())
        hint += QStringLiteral("\r\nChecked Out by:  ") + type.value(2);
    const QHeaderView* header = View.header();
    for (int position = 0; position < header->count(); ++position) {
        // Walks the header by screen position, so the lines follow the order in which the user has
        // arranged the columns.
        const int column = header->logicalIndex(position);
        const QString cell = row.cell(column);
        // Columns up to ID are left out because the heading already carries the record number and
        // type name.
        if (column <= ResultsColumn::ID || header->isSectionHidden(column) || cell.isEmpty() || IsNotApplicable(cell))
            continue;
        hint += QStringLiteral("\r\n") + grid.columnCaption(column) + QStringLiteral(":  ") + cell.trimmed();
    }
    return hint;
}

// The type icons are a child of the view and go with it. The callbacks and connections capture
// this object but are bound to the view, so this object has to live as long as the view can raise
// events.
TResultsTreeBehaviour::TResultsTreeBehaviour(TMainContext& Context, TSearchQuery& Query, TResultFilters& Filters)
    : Context(Context), Query(Query), Filters(Filters),
      TypeIcons(new TResultsTypeIcons(Context, &Context.ResultsTree()))
{
    TreeGridView& view = Context.ResultsTree();
    // Pictures can arrive after the rows are drawn, so the list is rebuilt and the viewport
    // painted again.
    TypeIcons->IconsArrived = [this] {
        SyncImages();
        this->Context.ResultsTree().viewport()->update();
    };
    TreeGridModel& grid = *view.grid();
    view.styleAsCheckList();
    view.setRootIsDecorated(true);
    view.setTreePosition(ResultsColumn::Title);
    view.setShiftClickChecksRange(true);
    grid.setCheckKind(ResultsCheckKind);
    grid.setDisplayText([&Context](const TreeGridRow& Row, int Column) {
        return ResultsDisplayText(Row, Column, Context.Handoff());
    });
    grid.setCellStyle(ResultsCellStyle);
    // The formats are fetched at each call, not captured, so a sort after the user-defined columns
    // were rebuilt uses the new ones.
    view.setSortOrder([&Context](int Column, int Direction) {
        return ResultsSortOrder(Column, Direction, Context.Columns().UDFFormats);
    });
    // Answers with a place in the view's image list, or -1 for no picture. Type pictures are
    // numbered from 0 in their own set and shifted by TypeIconsAt: picture 3 with the types
    // starting at 40 is place 43.
    view.setCellImage([this, &view](const TreeGridRow& Row, int Column) {
        if (Row.tag == TreeGridModel::PlaceholderTag)
            return -1;
        if (Column == ResultsColumn::DocumentType && IsRecordRow(Row)) {
            const int picture = TypeIcons->PictureOf(Row);
            return picture < 0 ? -1 : TypeIconsAt + picture;
        }
        if (Column == ResultsColumn::Check)
            return Row.cell(ResultsColumn::Check) == u"1" ? 0 : -1;
        // The callback gets a row without its index, so the index is looked up by tag to learn
        // whether the folder is open.
        if (Column == ResultsColumn::Title && !IsRecordRow(Row))
            return view.isExpanded(view.grid()->find(Row.tag)) ? kOpenFolderImage : kClosedFolderImage;
        if (Column == ResultsColumn::Filename && IsRecordRow(Row))
            return FileIcon(Row);
        return -1;
    });
    QObject::connect(&view, &QTreeView::expanded, &view, [this](const QModelIndex& Row) { Expanded(Row); });
    // The view itself opens rows only from their first cell.
    view.setExpandsOnDoubleClick(false);
    QObject::connect(&view, &QTreeView::doubleClicked, &view, [this](const QModelIndex& Index) { DblClick(Index); });
    // Both objects are watched, because key presses reach the view while mouse and drag events
    // reach its viewport.
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
    view.setAcceptDrops(true);
    view.viewport()->setAcceptDrops(true);
    // Without tracking Qt reports moves only while a button is down, and both the hint and the
    // move gesture follow the free mouse.
    view.viewport()->setMouseTracking(true);
    QObject::connect(view.header(), &QHeaderView::sectionClicked, &view, [this](int Column) { ClickedColumn = Column; });
    // setSelectionModel does not delete the model it replaces, so the old one is fetched first and
    // deleted once the new one is in place.
    QItemSelectionModel* plain = view.selectionModel();
    view.setSelectionModel(new TKeepColumnSelection(view.model(), &view));
    delete plain;
    RouteItems();
}

// The popup's selection, column and Clear Results items are carried out here.
void TResultsTreeBehaviour::RouteItems()
{
    TreeGridView& view = Context.ResultsTree();
    TCommandRoutes& commands = Context.Commands();
    commands.Route(QStringLiteral("PUMSelectAll"), [&view] { view.selectAllChecks(); });
    commands.Route(QStringLiteral("PUMDeselectAll"), [&view] { view.deselectAllChecks(); });
    commands.Route(QStringLiteral("PUMInvertSelection"), [&view] { view.invertChecks(); });
    commands.Route(QStringLiteral("PUMCustomizeColumns"), [this] { PUMCustomizeColumnsClick(); });
    // The callback is tested when the item is clicked, so it may be set after construction; until
    // then the item does nothing.
    commands.Route(QStringLiteral("PUMClearResults"), [this] {
        if (ClearResults)
            ClearResults();
    });
}

void TResultsTreeBehaviour::PUMCustomizeColumnsClick()
{
    TreeGridView& view = Context.ResultsTree();
    TSVCC chooser(view.window());
    chooser.setObjectName(QStringLiteral("CC"));
    chooser.UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\") + QApplication::applicationDisplayName()
        + QStringLiteral("\\MainFrm\\CC");
    // The chooser works on this view, so it has to be set before Show.
    chooser.FTV = &view;
    chooser.Show(true);
}

// Qt stacks override cursors, so each one set needs exactly one restore. Tying the pair to an
// object's lifetime makes resetting MoveCursor enough to get the normal cursor back.
TResultsTreeBehaviour::TMoveCursor::TMoveCursor()
{
    QApplication::setOverrideCursor(Qt::DragCopyCursor);
}

TResultsTreeBehaviour::TMoveCursor::~TMoveCursor()
{
    QApplication::restoreOverrideCursor();
}

// SourceTag must not be 0, which stands for no gesture running. Starting again during a gesture
// changes the source but does not stack a second cursor.
void TResultsTreeBehaviour::StartMoveGesture(qint64 SourceTag)
{
    MoveSourceTag = SourceTag;
    if (!MoveCursor)
        MoveCursor.emplace();
}

// Ends the gesture whatever the target; an invalid index is how callers cancel it. A request goes
// out only for another record row and after the user agrees.
void TResultsTreeBehaviour::EndMoveGesture(const QModelIndex& Target)
{
    TreeGridView& view = Context.ResultsTree();
    TreeGridModel& grid = *view.grid();
    // Source and cursor are reset before any test or question, so each way out leaves no gesture
    // running and the question appears with the normal cursor.
    const qint64 source = std::exchange(MoveSourceTag, 0);
    MoveCursor.reset();
    if (!Target.isValid() || grid.isPlaceholder(Target) || !IsRecordRow(grid.row(Target)) || grid.tag(Target) == source)
        return;
    const QString sourceID = QString::number(source);
    const QString targetID = QString::number(grid.tag(Target));
    // This flag chooses both the question and the method below, and they have to agree: a target
    // that already has a file gets a revision and the source record is deleted, an empty one gets
    // document and metadata.
    const bool targetHasDocument = !grid.cell(Target, ResultsColumn::Filename).isEmpty();
    const QString question = targetHasDocument
        ? QStringLiteral("Move document of Record #") + sourceID + QStringLiteral(" to Record #") + targetID
            + QStringLiteral(" as a Revision and delete source Record #") + sourceID + u'?'
        : QStringLiteral("Move document and metadata of Record #") + sourceID + QStringLiteral(" to Record #") + targetID
            + u'?';
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    PrepareTP(Context,
              QStringLiteral("Moving Document of Record #") + sourceID + QStringLiteral(" to Record # ") + targetID
                  + QStringLiteral(" - Waiting on Reply..."));
    TSVTP& tp = Context.TP();
    // Cleared so that headers of an earlier request do not travel with this one.
    tp.Server.RequestHeaders.clear();
    tp.Server.Method = targetHasDocument ? TKWMethod::MethodMoveDocumentAsRevisionAndDeleteSrc
                                         : TKWMethod::MethodMoveDocumentAndMetadata;
    tp.Server.MethodText = QStringLiteral("Move Document");
    // The order matters: source first, then target. Record rows use their ID as tag, so the tags
    // serve as IDs here.
    tp.PostParams = {sourceID, targetID};
    tp.GetData();
}

// Returns the path only for exactly one local file that exists; several items, a folder or a web
// address give an empty string. Drag and drop both ask here, so what is accepted while hovering is
// judged the same way on release.
QString TResultsTreeBehaviour::DraggedFile(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls())
        return {};
    const QList<QUrl> urls = Data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QFileInfo file(urls.first().toLocalFile());
    return file.isFile() ? file.absoluteFilePath() : QString();
}

void TResultsTreeBehaviour::DragDrop(const QModelIndex& Under, const QString& File)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    // The placeholder counts as empty ground, so a drop on it is treated like a drop below the
    // last row.
    const bool onRow = Under.isValid() && !grid.isPlaceholder(Under);
    if (onRow && IsRecordRow(grid.row(Under))) {
        if (DropOnRecord)
            DropOnRecord(Under, File);
        else
            qCInfo(lcResults) << "No drop menu in this build for" << File << "on record" << grid.tag(Under);
        return;
    }
    // Folders of grouped results are values, not places a record can go.
    if (onRow && !Query.State.DynaFolderGrouping.isEmpty())
        return;
    // A folder is passed as its row tag, not as the container ID that the queries send; 0 means no
    // folder was under the mouse.
    if (CheckInFile)
        CheckInFile(File, onRow ? grid.tag(Under) : 0);
    else
        qCInfo(lcResults) << "No check-in form in this build for" << File;
}

void TResultsTreeBehaviour::MouseUp(const QPoint& Position, const QPoint& GlobalPosition)
{
    TreeGridView& view = Context.ResultsTree();
    const QModelIndex index = view.indexAt(Position);
    // Any release ends a running move gesture; over the check column it moves nothing and counts
    // as an ordinary release.
    if (MoveSourceTag != 0) {
        // Off the rows the index is invalid and its column is -1, so such a release comes here too
        // and cancels the gesture.
        if (index.column() != ResultsColumn::Check) {
            EndMoveGesture(index.siblingAtColumn(0));
            return;
        }
        EndMoveGesture(QModelIndex());
    }
    ClickedColumn = index.isValid() ? index.column() : 0;
    // The old hint goes first, so a release on a folder or on empty ground leaves none showing.
    HintShown = false;
    QToolTip::hideText();
    if (!index.isValid() || view.grid()->isPlaceholder(index) || !IsRecordRow(view.grid()->row(index)))
        return;
    // Position, row and flag are kept so that MouseMove can tell when the mouse has left and
    // RefreshHint can build the hint again.
    HintPoint = Position;
    HintShown = true;
    HintRow = index.siblingAtColumn(0);
    QToolTip::showText(GlobalPosition, ResultsRowHint(view, HintRow).remove(u'\r'), view.viewport());
}

// Shows a visible hint again with the row's present contents, or takes it down when its row is
// gone or is no longer a record.
void TResultsTreeBehaviour::RefreshHint()
{
    if (!HintShown)
        return;
    TreeGridView& view = Context.ResultsTree();
    if (!HintRow.isValid() || !IsRecordRow(view.grid()->row(HintRow))) {
        HintShown = false;
        QToolTip::hideText();
        return;
    }
    // The global position is worked out anew from the viewport point, as the window may have moved
    // since the click.
    QToolTip::showText(view.viewport()->mapToGlobal(HintPoint), ResultsRowHint(view, HintRow).remove(u'\r'),
                       view.viewport());
}

// A hint stays while the mouse stays near where it was built.
void TResultsTreeBehaviour::MouseMove(const QPoint& Position)
{
    // Measured on each axis by itself: 9 pixels across and 9 down keeps the hint, 10 on either
    // axis hides it.
    constexpr int kHintReach = 10;
    TreeGridView& view = Context.ResultsTree();
    if (MoveSourceTag != 0) {
        // During a gesture the current row follows the mouse to show the target; off the rows the
        // last one stays current.
        if (const QModelIndex under = view.indexAt(Position); under.isValid())
            view.setCurrentIndex(under);
        return;
    }
    if (!HintShown)
        return;
    if (std::abs(Position.x() - HintPoint.x()) >= kHintReach || std::abs(Position.y() - HintPoint.y()) >= kHintReach) {
        HintShown = false;
        QToolTip::hideText();
    }
}

// The image list and TypeIconsAt belong together: the picture callback adds the offset to a type's
// picture number, so a list from one build with an offset from another would show wrong icons.
void TResultsTreeBehaviour::SyncImages()
{
    Context.ResultsTree().setImages(TypeColumnImages(Context.ShellIconList(), TypeIcons, TypeIconsAt));
}

// A type met for the first time adds its icon to the shell's list, which moves the document types'
// icons along: the view's list is made again at once, so every cell drawn after this one reads
// the new places.
int TResultsTreeBehaviour::FileIcon(const TreeGridRow& Row)
{
    const QStringView fileName = Row.cellView(ResultsColumn::Filename);
    if (fileName.isEmpty())
        return -1;
    QList<QIcon>& shellIcons = Context.ShellIconList();
    // A grown list is the sign that this file type was new. The icon is a place in the shell's
    // list and is returned without the shift that type pictures get.
    const qsizetype known = shellIcons.size();
    const int icon = FileTypeIcons.Index(fileName, shellIcons);
    if (shellIcons.size() != known)
        SyncImages();
    return icon;
}

void TResultsTreeBehaviour::DblClick(const QModelIndex& Index)
{
    TreeGridView& view = Context.ResultsTree();
    const QModelIndex row = Index.siblingAtColumn(0);
    // A row with children, the placeholder included, only opens or closes; the document commands
    // below are for rows without any.
    if (view.grid()->rowCount(row) != 0) {
        view.setExpanded(row, !view.isExpanded(row));
        return;
    }
    // The commands act on the current row, so a double-click on a row that did not become current
    // must not run them.
    if (!row.isValid() || row != view.currentIndex().siblingAtColumn(0))
        return;
    TCommandRoutes& commands = Context.Commands();
    // When viewing is not offered, or nothing is set to answer that, the double-click opens the
    // record for changes instead.
    if (!commands.PrepareFor || !commands.PrepareFor(QStringLiteral("PUMViewDocument"))) {
        commands.RunCommand(QStringLiteral("PUMModifyRecord"));
        return;
    }
    const TKWClientPreferences& preferences = Context.Preferences();
    // 0 means plain viewing; any other value sends the document to the preferred check-out drawer.
    if (preferences.DefaultDocumentRetrievalBehavior == 0) {
        commands.RunCommand(QStringLiteral("PUMViewDocument"));
        return;
    }
    // The preferred drawer takes the document only where the popup offers a check-out at all.
    if (!commands.PrepareFor(QStringLiteral("PUMCheckOut"))) {
        qCInfo(lcResults) << "Check-out is not offered for this row; the double-click does nothing.";
        return;
    }
    if (!CheckOutToDrawer) {
        qCWarning(lcResults) << "No unit checks documents out in this build.";
        return;
    }
    // False is taken to mean that the drawer named in the preferences is gone, and the user is
    // told to choose another.
    if (!CheckOutToDrawer(preferences.DefaultDocumentRetrievalBehaviorWT))
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Critical,
            QStringLiteral("The Check-Out Drawer assigned to the Default Document Retrieval Behavior preference no longer "
                           "exists.  A new Check-Out Drawer must be assigned or the preference must be set to 'View "
                           "Document'."),
            Context.Owner());
}

// Returns true when the key was used, which makes the event filter swallow it. Return and Delete
// need a real row; the Ctrl keys run their command without that test.
bool TResultsTreeBehaviour::CommandKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    TreeGridView& view = Context.ResultsTree();
    const QModelIndex row = view.currentIndex().siblingAtColumn(0);
    const bool hasRow = row.isValid() && !view.grid()->isPlaceholder(row);
    TCommandRoutes& commands = Context.Commands();
    const auto run = [&commands](const char* Item) {
        commands.RunCommand(QString::fromLatin1(Item));
        return true;
    };
    // The Enter key of the number pad carries this modifier; removing it lets that key match
    // Qt::NoModifier like Return.
    Modifiers &= ~Qt::KeypadModifier;
    if (Modifiers == Qt::NoModifier) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            return hasRow && run("PUMModifyRecord");
        // The row is read only after hasRow has proved it valid, since && stops early; a false
        // result hands the key back to the view.
        if (Key == Qt::Key_Delete)
            return hasRow && run(IsRecordRow(view.grid()->row(row)) ? "PUMDeleteRecord" : "PUMDeleteContainer");
        return false;
    }
    // An exact match, so Ctrl+Shift+V is not taken for Ctrl+V.
    if (Modifiers != Qt::ControlModifier)
        return false;
    switch (Key) {
    case Qt::Key_H:
        return run("PUMHistory");
    case Qt::Key_M:
        return run("PUMModifyRecord");
    case Qt::Key_N:
        return run("PUMCreateRecord");
    case Qt::Key_S:
        return run("PUMModifyDT");
    case Qt::Key_V:
        return run("PUMViewDocument");
    default:
        return false;
    }
}

bool TResultsTreeBehaviour::eventFilter(QObject* Watched, QEvent* Event)
{
    TreeGridView& view = Context.ResultsTree();
    if (Watched == view.viewport()) {
        if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
            // Drag enter and move events both derive from QDropEvent, so one cast serves them.
            auto* drag = static_cast<QDropEvent*>(Event);
            if (DraggedFile(drag->mimeData()).isEmpty())
                return false;
            if (const QModelIndex under = view.indexAt(drag->position().toPoint()); under.isValid())
                view.setCurrentIndex(under);
            // Qt delivers the drop only if the drag before it was accepted.
            drag->acceptProposedAction();
            return true;
        }
        if (Event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(Event);
            const QString file = DraggedFile(drop->mimeData());
            if (file.isEmpty())
                return false;
            drop->acceptProposedAction();
            DragDrop(view.indexAt(drop->position().toPoint()).siblingAtColumn(0), file);
            return true;
        }
        if (Event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(Event);
            MouseUp(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        } else if (Event->type() == QEvent::MouseMove) {
            MouseMove(static_cast<QMouseEvent*>(Event)->position().toPoint());
        } else if (Event->type() == QEvent::Leave) {
            HintShown = false;
            QToolTip::hideText();
        }
        // Mouse events are only observed: returning false lets the view still do its own selecting
        // and checking.
        return false;
    }
    if (Watched != &view || Event->type() != QEvent::KeyPress)
        return QObject::eventFilter(Watched, Event);
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (CommandKey(key, static_cast<QKeyEvent*>(Event)->modifiers()))
        return true;
    const QModelIndex row = view.currentIndex().siblingAtColumn(0);
    // Left and Right are taken over only for a row with children whose state would change. Right
    // on a closed folder opens it; Right on an open one goes on to the view.
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || !row.isValid() || view.grid()->rowCount(row) == 0)
        return false;
    const bool open = key == Qt::Key_Right;
    if (view.isExpanded(row) == open)
        return false;
    view.setExpanded(row, open);
    return true;
}

// A placeholder marks a row whose contents have not been fetched. Without one the children are
// already there, and only the filters need to run over them.
void TResultsTreeBehaviour::Expanded(const QModelIndex& Row)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    if (!grid.hasPlaceholder(Row)) {
        Filters.ApplyFilters();
        return;
    }
    if (IsRecordRow(grid.row(Row)))
        return;
    // The callback has the first say; when it returns true it has dealt with the folder and no
    // query is sent.
    if (ExpandFolder && ExpandFolder(Row))
        return;
    const TSearchState& state = Query.State;
    // All three must hold for a grouped folder. The last test also guards RequestFolder, which
    // uses those parameters without testing them.
    if (state.DynaSubfolderPath.isEmpty() && !state.DynaFolderGrouping.isEmpty() && state.DynaFolderQueryParams)
        RequestFolder(Row);
    else
        RequestContainer(Row);
}

// Builds the slots of a container query. With query logic enforced the running query is repeated
// inside the container; otherwise only the container, the filter code and the tail of the last
// query are sent.
QStringList TResultsTreeBehaviour::ContainerParams(qint64 ContainerID) const
{
    const TKWSearchOptions options = Context.SearchOptions();
    const QStringList& query = *Query.State.QueryParams;
    if (!query.isEmpty() && options.EnforceQueryLogic) {
        QStringList params = query;
        // Padded to full length before a slot is written, as assigning past the end of the list is
        // not allowed. It is a copy, so the stored query stays as it was.
        while (params.size() < kQuerySlots)
            params.append(QString());
        params[QuerySlot::ExpandedContainer] = QString::number(ContainerID);
        return params;
    }
    QStringList params;
    for (int slot = 0; slot < kQuerySlots; ++slot)
        params.append(QString());
    params[QuerySlot::ExpandedContainer] = QString::number(ContainerID);
    params[QuerySlot::ContainerFilter] = ContainerFilterCode(options);
    const QStringList& last = *Query.State.LastQueryParams;
    // The slots from MDTRecords to the end carry over from the last query; value() gives an empty
    // string where that query was shorter.
    for (int slot = QuerySlot::MDTRecords; slot < kQuerySlots; ++slot)
        params[slot] = last.value(slot);
    return params;
}

// Starts from headers that the search component still holds from its previous request, so callers
// gather these before they prepare the component for the next one.
QStringList TResultsTreeBehaviour::ContainerHeaders() const
{
    QStringList headers = KeptRPDocsHeaders(Context.SearchTP().Server.RequestHeaders);
    headers.append(Query.SearchFlagHeaders());
    if (Query.State.EmailReportAddresses.isEmpty())
        headers.append(QStringLiteral("EMailReportRecips: ") + Query.State.EmailReportRecipients);
    return headers;
}

QStringList TResultsTreeBehaviour::FolderHeaders() const
{
    const TKWSearchOptions options = Context.SearchOptions();
    QString orderBy;
    if (options.SortBy == TKWSortResultsBy::StockField)
        orderBy = QString::number(StockSortFieldID(options.SortStockFieldIndex, 0));
    else if (options.SortBy == TKWSortResultsBy::UserDefinedField)
        orderBy = options.SortFieldID;
    // Both headers are sent in each case; for a sort by neither kind of field the order item is
    // just empty.
    return ContainerHeaders() << QStringLiteral("OrderByUDF: ") + orderBy
                              << QStringLiteral("DFMSRDFIDO: ") + FlagText(options.DateFieldsDescending);
}

void TResultsTreeBehaviour::RequestContainer(const QModelIndex& Row)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    // Container rows are tagged with their ID plus the offset, so a tag of kContainerTagOffset +
    // 57 asks for container 57.
    const qint64 containerID = grid.tag(Row) - kContainerTagOffset;
    const TKWSearchOptions options = Context.SearchOptions();
    const QStringList headers = ContainerHeaders();
    Query.PrepareSearchTP(QStringLiteral("Executing Container Query - Waiting on Reply..."));
    TSVTP& search = Context.SearchTP();
    search.Server.Method = options.Mode == TKWSearchMode::Complete ? TKWMethod::MethodGetContainedRecordsFull
                                                                   : TKWMethod::MethodGetContainedRecordsSimple;
    search.Server.MethodText = QStringLiteral("Container Query");
    search.Server.RequestHeaders = headers;
    search.PostParams = ContainerParams(containerID);
    search.GetData();
}

void TResultsTreeBehaviour::RequestFolder(const QModelIndex& Row)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    TSearchState& state = Query.State;
    const QString text = grid.cell(Row, ResultsColumn::Title);
    // A reference, not a copy: the stored folder parameters are changed in place and keep this
    // folder's values after the request.
    QStringList& params = *state.DynaFolderQueryParams;
    while (params.size() < kQuerySlots)
        params.append(QString());
    params[QuerySlot::ExpandedContainer] = QString::number(grid.tag(Row) - kContainerTagOffset);
    const bool isDate = StrToDate(text).has_value();
    // Comma text of grouping, folder title and a mark for the title's kind: grouping G and folder
    // Smith give G,Smith,0, while a title that reads as a date ends in 2.
    params[QuerySlot::DynaFolderGrouping] =
        WriteCommaText({state.DynaFolderGrouping, text, isDate ? QStringLiteral("2") : QStringLiteral("0")});
    // Collected before PrepareSearchTP, for the same reason as in RequestContainer: they draw on
    // the component's previous headers.
    const QStringList headers = FolderHeaders();
    Query.PrepareSearchTP(QStringLiteral("Executing DynaFolder Query - Waiting on Reply..."));
    TSVTP& search = Context.SearchTP();
    search.Server.Method = TKWMethod::MethodGetDynaFolderContents;
    search.Server.MethodText = QStringLiteral("DynaFolder Query");
    search.Server.RequestHeaders = headers;
    search.PostParams = params;
    search.GetData();
}
