/*
 * Turns search replies into rows of the results tree. SearchTPComplete picks a branch by the
 * request's method; ResultReply and FolderReply first read the whole text into a TResultsReply, so
 * a faulty reply leaves the tree alone, and then add rows in one batch. Tags identify rows: they
 * find the container a reply belongs to and keep duplicates out. The cells share ownership of the
 * reply instead of copying it. Afterwards AfterReply runs the hooks for history, e-mail report and
 * layouts, in an order they depend on.
 */
#include "ResultsTree.h"

#include "CommandRoutes.h"

#include "MainContext.h"
#include "CSFFrm.h"
#include "PendingForms.h"
#include "ProcessMessages.h"
#include "ResultFilters.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVFormats.h"
#include "SVTKWShellIcons.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVTPStatus.h"
#include "TreeGridView.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcResults, "stavlin.client.results")

namespace {

constexpr int kContainerFields = 2;

// A row of two fields is a container, a longer one a record; nothing when its ID gives no tag.
std::optional<qint64> RowTag(const ListReplyRow& Fields)
{
    // Fewer than two fields can be neither kind; ReadResultsReply turns the missing tag into an
    // error naming the item.
    if (Fields.size() < kContainerFields)
        return std::nullopt;
    return Fields.size() == kContainerFields ? ContainerTag(Fields[0]) : ReadRecordID(Fields[0]);
}

// A row's cells by results column: a container's "0", "0", ID, title; a record's check cell "0",
// its type, its ID, then its other fields. The cells stay views into the reply, which they keep,
// read through the layout that every row of its kind shares. The layouts are never destroyed: the
// search history's writer reads a snapshot's rows through them on a thread of its own, which may
// still run while the program ends (an exit() as Qt's when the display goes away).
TreeGridCells ResultCells(const std::shared_ptr<const ListReply>& Reply, const ListReplyRow& Fields)
{
    using Cell = TreeGridCellLayout;
    static const TreeGridCellLayout& kContainer =
        *new TreeGridCellLayout{Cell::text(u"0"), Cell::text(u"0"), Cell::field(0), Cell::field(1)};
    // The 2 is the field where the remaining cells start: a record of fields A, B, C, D shows as
    // "0", B, A, C, D.
    static const TreeGridCellLayout& kRecord = *new TreeGridCellLayout({Cell::text(u"0"), Cell::field(1), Cell::field(0)}, 2);
    return TreeGridCells(Reply, Fields.size() == kContainerFields ? kContainer : kRecord, Fields);
}

// The reply's item a row was read from, for the items that are no list of fields.
QString ItemText(const ListReply& Items, qsizetype Row)
{
    CommaTextReader reader(Items.rowText(Row));
    QStringView item;
    QString scratch;
    return reader.next(item, scratch) ? item.toString() : QString();
}

// A faulty item names at most its first 40 characters.
QString QuotedStart(QStringView Text)
{
    constexpr int kShown = 40;
    return SingleQuoted(Text.left(kShown).toString());
}

}  // namespace

// Only a cell that is exactly the marker counts; the marker inside a longer text does not.
bool IsNotApplicable(QStringView Cell)
{
    return Cell.size() == 1 && Cell.front() == kNotApplicableMarker;
}

// With | for 0x01, 3|"A B"|""|x gives four items: 3, A B, an empty one and x. Unquoted, A B would
// be two items, and 3||x only two.
QStringList SplitTypeCell(const QString& Cell)
{
    // Comma-text reading with 0x01 as the separator. The separator is itself a control
    // character, and those are skipped around every item, so a run of separators and blanks is
    // one separator and an unquoted empty item vanishes.
    QStringList items;
    const qsizetype size = Cell.size();
    qsizetype at = 0;
    const auto isSkipped = [](QChar C) { return C.unicode() >= 1 && C.unicode() <= 32; };
    while (true) {
        while (at < size && isSkipped(Cell.at(at)))
            ++at;
        // A zero character where an item would start ends the reading, whatever follows.
        if (at >= size || Cell.at(at).unicode() == 0)
            break;
        QString item;
        if (Cell.at(at) == u'"') {
            ++at;
            while (at < size) {
                if (Cell.at(at) == u'"') {
                    // Inside quotes a doubled quote is one quote character, so "a""b" reads as
                    // a"b. If the closing quote is missing, the item runs to the end of the cell.
                    if (at + 1 < size && Cell.at(at + 1) == u'"') {
                        item += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                item += Cell.at(at++);
            }
        } else {
            const qsizetype begin = at;
            while (at < size && Cell.at(at).unicode() > 32)
                ++at;
            item = Cell.mid(begin, at - begin);
        }
        items.append(item);
    }
    return items;
}

// Writes what SplitTypeCell reads back. An empty item must be quoted, or it would vanish and move
// the later items down by one. Items 1 and 2 are names that may hold blanks, so they are quoted as
// well; the others are written bare and must hold no blank or control character.
QString JoinTypeCell(const QStringList& Items)
{
    constexpr QChar kSeparator(0x01);
    QString cell;
    for (qsizetype index = 0; index < Items.size(); ++index) {
        if (index > 0)
            cell += kSeparator;
        const QString& item = Items.at(index);
        const bool isName = index == 1 || index == 2;
        if (isName || item.isEmpty())
            cell += DoubleQuoted(item);
        else
            cell += item;
    }
    return cell;
}

QString TypeName(const QString& Cell)
{
    const QStringList items = SplitTypeCell(Cell);
    // A cell with fewer than two items has no separate name and is shown as it stands.
    return items.size() >= 2 ? items.at(1) : Cell;
}

// A placeholder stands for contents not loaded yet: it is no row of any kind.
bool IsRecordRow(const TreeGridRow& Row)
{
    // ResultCells gives a container the type cell "0", and that value alone tells the kinds apart
    // here.
    return Row.tag != TreeGridModel::PlaceholderTag && Row.cellView(ResultsColumn::DocumentType) != u"0";
}

TreeGridCheckKind ResultsCheckKind(const TreeGridRow& Row)
{
    const bool record = IsRecordRow(Row);
    // The second flag needs a record with a file name, so a record without a document does not get
    // it.
    return {!record, record && !Row.cellView(ResultsColumn::Filename).isEmpty()};
}

// Checks the reply from the outside in: item 0 is the container, item 1 the column configuration,
// the last the seconds, and what lies between is rows. On failure Error says which item was at
// fault and nothing is returned, so the caller never sees half a reply.
std::optional<TResultsReply> ReadResultsReply(const QString& Text, bool FolderReply, QString& Error)
{
    TResultsReply reply;
    reply.Items = std::make_shared<const ListReply>(ReadListReply(Text));
    const ListReply& items = *reply.Items;
    const qsizetype count = items.size();
    if (count < 3) {
        Error = QStringLiteral("it holds %1 items, fewer than the 3 of any result").arg(count);
        return std::nullopt;
    }
    const QString containerID = ItemText(items, 0);
    const std::optional<qint64> container = ContainerTag(containerID);
    if (!container) {
        Error = QStringLiteral("item 0 %1 is no container ID").arg(QuotedStart(containerID));
        return std::nullopt;
    }
    reply.ParentTag = *container;
    reply.UDFConfig = ItemText(items, 1);
    reply.SecondsText = ItemText(items, count - 1);
    if (!TryStrToFloat(reply.SecondsText.trimmed(), reply.Seconds)) {
        Error = QStringLiteral("item %1 %2 is no number of seconds").arg(count - 1).arg(QuotedStart(reply.SecondsText));
        return std::nullopt;
    }
    // A folder reply's rows are plain names without IDs, so they get no tags here; FolderReply has
    // the grid make new ones.
    if (FolderReply) {
        reply.FolderNames.reserve(reply.RowCount());
        for (qsizetype row = 0; row < reply.RowCount(); ++row)
            reply.FolderNames.append(ItemText(items, TResultsReply::kHeadItems + row));
        return reply;
    }
    // Each row's tag is checked and kept before any row is shown. RowTags runs parallel to the
    // rows, and ResultReply relies on the same index for both.
    reply.RowTags.reserve(std::size_t(reply.RowCount()));
    for (qsizetype row = 0; row < reply.RowCount(); ++row) {
        const std::optional<qint64> tag = RowTag(reply.Row(row));
        if (!tag) {
            const qsizetype index = TResultsReply::kHeadItems + row;
            Error = QStringLiteral("item %1 %2 does not start with a record or container ID").arg(index).arg(QuotedStart(ItemText(items, index)));
            return std::nullopt;
        }
        reply.RowTags.push_back(*tag);
    }
    return reply;
}

// One row and 0.25 seconds give "1 Result Returned in 0.250s"; zero rows take the plural.
QString ResultsStatusText(int Rows, double Seconds)
{
    return QString::number(Rows) + (Rows == 1 ? QStringLiteral(" Result") : QStringLiteral(" Results"))
        + QStringLiteral(" Returned in ") + FormatFloat(QStringLiteral("#,##0.000"), Seconds) + u's';
}

TResultsTree::TResultsTree(TMainContext& Context, TSearchQuery& Query, TResultFilters& Filters)
    : Context(Context), Query(Query), Filters(Filters)
{
    // Methods that bring rows share ResultReply but pass their own method along, because checking
    // on arrival, filtering and opening a record depend on it.
    const auto result = [this](TKWMethod Method) {
        return [this, Method](const QString& Text, const QStringList& Headers) { ResultReply(Method, Text, Headers); };
    };
    for (TKWMethod method :
         {TKWMethod::MethodGetRecord, TKWMethod::MethodGetRootRecordsFull, TKWMethod::MethodGetContainedRecordsFull,
          TKWMethod::MethodGetRootRecordsSimple, TKWMethod::MethodGetContainedRecordsSimple,
          TKWMethod::MethodGetRecordsList, TKWMethod::MethodGetDynaFolderContents,
          TKWMethod::MethodGetDynaSubFolderContents, TKWMethod::MethodFindMissingDocuments,
          TKWMethod::MethodGetRecordsByCS})
        Branches.insert(Ord(method), result(method));
    for (TKWMethod method : {TKWMethod::MethodGetDynaFolders, TKWMethod::MethodGetDynaSubFolders})
        Branches.insert(Ord(method), [this, method](const QString& Text, const QStringList& Headers) {
            FolderReply(method, Text, Headers);
        });
    Branches.insert(Ord(TKWMethod::MethodGetSF), [this](const QString& Text, const QStringList&) {
        if (OnSearchForm)
            OnSearchForm(Text);
    });
}

void TResultsTree::SearchTPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    // The reply text does not name its request, so the method is taken from the component, which
    // must still hold the one just answered.
    const int method = Ord(Context.SearchTP().Server.Method);
    const auto branch = Branches.constFind(method);
    if (branch == Branches.cend()) {
        qCDebug(lcResults) << "No results branch for method" << method;
        return;
    }
    (*branch)(ResponseText, ResponseHeaders);
}

void TResultsTree::Clear()
{
    Context.ResultsTree().grid()->clear();
}

// A reply that cannot be read changes nothing: the tree keeps its rows and the user learns which
// item was at fault.
bool TResultsTree::ReadReply(const QString& Text, bool FolderReply, TResultsReply& Reply)
{
    // Reply is assigned only after a full read; on false the caller's object is as it was.
    QString error;
    std::optional<TResultsReply> read = ReadResultsReply(Text, FolderReply, error);
    if (!read) {
        const QString message = QStringLiteral("The server's reply to the search cannot be read: ") + error + u'.';
        qCWarning(lcResults).noquote() << message;
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, message, Context.Owner());
        return false;
    }
    Reply = std::move(*read);
    return true;
}

void TResultsTree::ShowStatus(int Rows, const TResultsReply& Reply)
{
    LastQuerySeconds = Reply.SecondsText;
    // The count stays while the requests that follow the search (layout, icons) come and go.
    SetRestingStatus(Context.SearchTP(), ResultsStatusText(Rows, Reply.Seconds));
}

// Shows result rows either beneath the container that asked for them or as a new list. The tree
// changes only between beginBatch and endBatch, so nothing may return between the two. Selection
// and commands wait until the rows are in.
void TResultsTree::ResultReply(TKWMethod Method, const QString& Text, const QStringList& Headers)
{
    TResultsReply reply;
    if (!ReadReply(Text, false, reply))
        return;
    TreeGridView& view = Context.ResultsTree();
    TreeGridModel& grid = *view.grid();
    Context.ShowResultsPage();
    // A reply without this header keeps the addresses of an earlier one.
    if (const QString addresses = ResponseHeaderValue(Headers, u"EMailReportAddies"); !addresses.isEmpty())
        Query.State.EmailReportAddresses = addresses;
    const bool filtersEnabled = Context.FiltersEnabled();
    bool buildFilters = filtersEnabled && Filters.FilterCombos.isEmpty();
    const qsizetype rowCount = reply.RowCount();
    if (rowCount > 0 && CSFFrm && CSFFrm->isVisible())
        CSFFrm->close();

    // The reply names its container by tag. If the tree no longer has that row, or has only a
    // placeholder under that tag, the reply counts as a new list and replaces the rows.
    QModelIndex parent = grid.find(reply.ParentTag);
    if (parent.isValid() && grid.isPlaceholder(parent))
        parent = {};
    // An empty container is told and closed again, and the rest of the tree stays. An empty reply
    // without a parent goes on instead and leaves an empty tree with "0 Results".
    if (parent.isValid() && rowCount == 0) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                       QStringLiteral("There are no results within the requested container '")
                                           + grid.cell(parent, ResultsColumn::Title) + QStringLiteral("'."),
                                       Context.Owner());
        view.collapse(parent);
        return;
    }
    grid.beginBatch();
    if (!parent.isValid()) {
        Clear();
        Filters.Reset();
    }
    ShowStatus(int(rowCount), reply);
    if (reply.UDFConfig != Context.Columns().UDFColConfig) {
        RebuildUDFColumns(reply.UDFConfig);
        buildFilters = filtersEnabled;
    }
    if (buildFilters)
        Filters.Build(Context.Columns().UDFNames);

    const bool checkOnArrival =
        Method == TKWMethod::MethodGetDynaFolderContents && Query.State.SelectDynafolderContents;
    // The sum is formed in the wider type and then capped, so that a huge total cannot overflow
    // the int that reserve takes.
    grid.reserve(int(std::min<qsizetype>(grid.rowTotal() + rowCount, std::numeric_limits<int>::max())));
    for (qsizetype index = 0; index < rowCount; ++index) {
        const ListReplyRow& fields = reply.Row(index);
        AddResultRow(parent, fields, reply.RowTags[std::size_t(index)], ResultCells(reply.Items, fields), checkOnArrival);
    }
    grid.endBatch();
    if (RowsAdded)
        RowsAdded();
    if (SizeToResults)
        SizeToResults();
    // The filters get the reply itself, shared, with the range of its rows, and read values from
    // it later. Rows from the two dynafolder methods are filtered at once, so that newly opened
    // contents obey the values already chosen.
    if (filtersEnabled) {
        Filters.AddRows(reply.Items, TResultsReply::kHeadItems, rowCount);
        if (Method == TKWMethod::MethodGetDynaFolderContents || Method == TKWMethod::MethodGetDynaSubFolderContents)
            Filters.ApplyFilters();
        Filters.ClearFiltersBtn->setEnabled(true);
    }
    AfterReply(Method, true);
    // Contents checked on arrival also get their first row selected, provided the container has
    // rows.
    if (checkOnArrival && parent.isValid() && grid.rowCount(parent) > 0)
        view.setCurrentIndex(grid.index(0, 0, parent));
    // A record asked for by its ID opens for modifying at once.
    if (Method == TKWMethod::MethodGetRecord && grid.rowCount() > 0) {
        view.setCurrentIndex(grid.index(0, 0));
        Context.Commands().RunCommand(QStringLiteral("PUMModifyRecord"));
    }
    // Read before the decision below, which depends on the flags this reply sets, not on those of
    // an earlier one.
    ReadHandoffHeaders(Headers);
    const bool viewAtOnce = (Context.Handoff().IsCVSearch && ResponseHeaderValue(Headers, u"Vellmoth_Button2") == u"1")
        || Context.Handoff().IsTalismaSearch;
    // With more than one row there is no telling which document was meant, so the user chooses.
    if (viewAtOnce && rowCount == 1)
        ViewHandedOverDocument();
    Query.State.SelectDynafolderContents = false;
}

// The snapshot of the history holds what the reply completed (the dynasubfolder path extended by a
// drill-down); the e-mail report of result rows and the layout's work come after it. A report
// waits for a pending layout reload: that reply sends it with the layout's columns.
void TResultsTree::AfterReply(TKWMethod Method, bool ResultRows)
{
    if (ReplyShown)
        ReplyShown(Method);
    if (SaveSearchHistory)
        SaveSearchHistory();
    // Asked before LayoutFollowUp runs, because that call clears the flag. With a reload pending,
    // the report is skipped here and GetLayoutReply sends it; asked afterwards, it would go out
    // with the old columns.
    if (ResultRows && !(LayoutReloadPending && LayoutReloadPending()))
        SendEmailReport();
    if (LayoutFollowUp)
        LayoutFollowUp();
}

// May be called from both AfterReply and GetLayoutReply. The request is withdrawn after the
// command has run, so the second call finds nothing to send.
void TResultsTree::SendEmailReport()
{
    TSearchState& state = Query.State;
    if (!state.EmailReport || !state.ListOnly)
        return;
    Context.Commands().RunCommand(QStringLiteral("PUMEmailReport"));
    state.EmailReport = false;
    state.EmailReportRecipients.clear();
    state.EmailReportAddresses.clear();
}

// Shows the names of dynafolders, which carry no IDs: the ID cell stays empty and the tag is made
// up by the grid.
void TResultsTree::FolderReply(TKWMethod Method, const QString& Text, const QStringList& Headers)
{
    TResultsReply reply;
    if (!ReadReply(Text, true, reply))
        return;
    TreeGridModel& grid = *Context.ResultsTree().grid();
    Context.ShowResultsPage(true);
    if (!reply.FolderNames.isEmpty() && CSFFrm && CSFFrm->isVisible())
        CSFFrm->close();
    grid.beginBatch();
    if (!grid.find(reply.ParentTag).isValid())
        Clear();
    if (reply.UDFConfig != Context.Columns().UDFColConfig) {
        RebuildUDFColumns(reply.UDFConfig);
        if (Context.FiltersEnabled())
            Filters.Free();
    }
    for (const QString& folder : std::as_const(reply.FolderNames)) {
        const QModelIndex row = grid.addRowWithNewTag({}, {QStringLiteral("0"), QStringLiteral("0"), QString(), folder});
        // The placeholder makes the folder expandable before its contents have been asked for.
        grid.addPlaceholder(row);
    }
    grid.endBatch();
    if (RowsAdded)
        RowsAdded();
    if (SizeToResults)
        SizeToResults();
    ShowStatus(int(reply.FolderNames.size()), reply);
    // False keeps the e-mail report out, as folder names are no result rows.
    AfterReply(Method, false);
    ReadHandoffHeaders(Headers);
    TSearchHandoff& handoff = Context.Handoff();
    handoff.CVDbSF = handoff.CVDbSFFolder.isEmpty();
}

// The program that handed the search over asked for the one record's document: the window gets
// out of its way and the document opens, where the popup offers it for that record.
void TResultsTree::ViewHandedOverDocument()
{
    TreeGridView& view = Context.ResultsTree();
    view.setCurrentIndex(view.grid()->index(0, 0));
    TCommandRoutes& commands = Context.Commands();
    const QString viewDocument = QStringLiteral("PUMViewDocument");
    // The row is made current first because PrepareFor judges the command for the current row. If
    // the command is not on offer, the window is not minimized either.
    if (!commands.PrepareFor || !commands.PrepareFor(viewDocument))
        return;
    Context.Owner()->window()->showMinimized();
    commands.RunCommand(viewDocument);
}

void TResultsTree::ReadHandoffHeaders(const QStringList& Headers)
{
    TSearchHandoff& handoff = Context.Handoff();
    // Both flags are written from every reply that gets here, so a missing header switches its
    // flag off.
    handoff.IsCVSearch = ResponseHeaderValue(Headers, u"IsCVSearch") == u"1";
    handoff.IsTalismaSearch = ResponseHeaderValue(Headers, u"IsTalismaSearch") == u"1";
}

void TResultsTree::RebuildUDFColumns(const QString& Config)
{
    TResultsColumns columns = Context.Columns();
    TreeGridView& view = Context.ResultsTree();
    columns.UDFColConfig = Config;
    view.grid()->removeColumnsFrom(ResultsColumn::FirstUDF);
    columns.UDFFormats.clear();
    columns.UDFNames.clear();
    const QFontMetrics metrics(view.font());
    for (const TUDFColumn& field : ReadUDFColumnConfig(Config)) {
        columns.UDFFormats.append(field.Format);
        columns.UDFNames.append(field.Name);
        const int column = view.grid()->addColumn(field.Name);
        // The heading's text sets the width, with 8 pixels to spare: a name 60 pixels wide gives a
        // column of 68.
        view.setStoredColumnWidth(column, metrics.horizontalAdvance(field.Name) + 8);
    }
}

// Containers are never checked on arrival, only records. A record that was already in the tree
// gives an invalid row and keeps its check state.
void TResultsTree::AddResultRow(const QModelIndex& Parent, const ListReplyRow& Fields, qint64 Tag, TreeGridCells Cells,
                                bool CheckOnArrival)
{
    if (Fields.size() == kContainerFields) {
        AddRow(Parent, Tag, std::move(Cells), true);
        return;
    }
    const QModelIndex row = AddRow(Parent, Tag, std::move(Cells), false);
    if (row.isValid() && CheckOnArrival)
        Context.ResultsTree().grid()->setChecked(row, true);
}

// Returns an invalid index when nothing was added.
QModelIndex TResultsTree::AddRow(const QModelIndex& Parent, qint64 Tag, TreeGridCells Cells, bool IsContainer)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    // A tag occurs once in the tree: a record already shown elsewhere is not repeated under this
    // parent, so find stays unambiguous. The cells are moved only after this test.
    if (grid.find(Tag).isValid())
        return {};
    const QModelIndex row = Parent.isValid() ? grid.addExpansionRow(Parent, Tag, std::move(Cells))
                                             : grid.addRow({}, Tag, std::move(Cells));
    if (!row.isValid())
        return row;
    if (IsContainer)
        grid.addPlaceholder(row);
    return row;
}

// Writes as many cells as both sides have: 20 cells for 18 columns fill 0 to 17, and a shorter
// list leaves the later columns alone. The check column is passed over, so the row keeps its check
// state.
void TResultsTree::FillRow(const QModelIndex& Row, const QStringList& Cells)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    const int columns = std::min(int(Cells.size()), grid.columnCount());
    for (int column = 0; column < columns; ++column) {
        if (column != ResultsColumn::Check)
            grid.setCell(Row, column, Cells.at(column));
    }
}
