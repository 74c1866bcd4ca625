/*
 * Keeps numbered snapshots of the results tree and its query on disk, so that the user can step
 * back and forward through earlier searches. SaveSearchHistory copies the state into a TSnapshot
 * on the calling thread and queues its write, which waits for the window's queued paints and then
 * runs on a one-thread pool. LoadSearchHistory first waits for unfinished writes, reads the files
 * of one number whole, and only then replaces the tree, the query and the handoff settings.
 * HistoryIndex is the snapshot on show and HistoryCount the last one that can be reached, both
 * counted from 1, with 0 for none.
 */
#include "SearchHistory.h"

#include "MainContext.h"
#include "ProcessMessages.h"
#include "ResultsTree.h"
#include "SearchQuery.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWFiles.h"
#include "TreeGridView.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace {

constexpr quint32 kTreeFileMark = 0x53565348;  // "SVSH"
// ReadSnapshot accepts this exact number only, so a change to what operator<< writes for a row
// needs a new one.
constexpr quint32 kTreeFileVersion = 1;
// The number of values TakeSnapshot puts into Vars and LoadSearchHistory reads back by position, 0
// to 11. All three places have to change together.
constexpr int kVarsLines = 12;

struct TSnapshotRow {
    qint64 Tag = 0;
    bool Placeholder = false;
    // As the tree keeps them: a taken snapshot shares the reply's text with the tree, and its
    // cells become strings only as the file is written. A taken row's text is kept by the
    // snapshot (TSnapshot::Kept), once for all the rows that share it.
    TreeGridCells Cells;
    int StateIndex = -1;
    std::vector<TSnapshotRow> Children;
};

// Writes a row before its children, depth first, with the child count just ahead of them. ReadRow
// takes the fields in this same order, and the fixed-width casts keep the sizes in the file
// independent of the platform's int and size_t.
QDataStream& operator<<(QDataStream& Out, const TSnapshotRow& Row)
{
    Out << Row.Tag << Row.Placeholder << Row.Cells.toList() << qint32(Row.StateIndex) << quint32(Row.Children.size());
    for (const TSnapshotRow& child : Row.Children)
        Out << child;
    return Out;
}

bool ReadRow(QDataStream& In, TSnapshotRow& Row, int Depth)
{
    constexpr int kDeepest = 1000;
    QStringList cells;
    qint32 state = -1;
    quint32 children = 0;
    In >> Row.Tag >> Row.Placeholder >> cells >> state >> children;
    // A child takes more than one byte in the file, so a count above the bytes left must be false.
    // With 500 bytes left, a count of 4,000,000,000 is refused here, before resize would try to
    // allocate it. The depth limit bounds the recursion in the same way.
    if (In.status() != QDataStream::Ok || Depth > kDeepest || children > quint32(In.device()->bytesAvailable()))
        return false;
    Row.Cells = std::move(cells);
    Row.StateIndex = state;
    Row.Children.resize(children);
    for (TSnapshotRow& child : Row.Children) {
        if (!ReadRow(In, child, Depth + 1))
            return false;
    }
    return true;
}

// The texts the rows view go into Kept, each once for the rows that follow one another in it (the
// rows of one reply do), rather than a count a row.
TSnapshotRow Capture(const TreeGridModel& Grid, const QModelIndex& Index, std::vector<std::shared_ptr<const void>>& Kept)
{
    TSnapshotRow row;
    // The invalid index stands for the root of the tree, which has no cells of its own: its row
    // keeps the defaults and serves only to hold the top-level rows.
    if (Index.isValid()) {
        row.Placeholder = Grid.isPlaceholder(Index);
        const TreeGridRow& cells = Grid.row(Index);
        row.Tag = cells.tag;
        const std::shared_ptr<const void>& keeper = cells.cells.keeper();
        // Only the last keeper is compared, which is cheap and enough for runs of rows. Rows kept
        // by A, A, B, A leave A, B, A in Kept; the repeated A costs one more reference and does no
        // harm.
        if (keeper && (Kept.empty() || Kept.back() != keeper))
            Kept.push_back(keeper);
        row.Cells = cells.cells.unkept();
        row.StateIndex = cells.stateIndex;
    }
    const int count = Grid.rowCount(Index);
    row.Children.reserve(count);
    for (int child = 0; child < count; ++child)
        row.Children.push_back(Capture(Grid, Grid.index(child, 0, Index), Kept));
    return row;
}

// A restored tree starts unchecked, as the counters after a step do.
void Restore(TreeGridModel& Grid, const QModelIndex& Parent, const TSnapshotRow& Row)
{
    for (const TSnapshotRow& child : Row.Children) {
        // A placeholder is put back as one, without cells or state, so that a branch that was not
        // filled when the snapshot was taken comes back unfilled.
        if (child.Placeholder) {
            Grid.addPlaceholder(Parent);
            continue;
        }
        QStringList cells = child.Cells.toList();
        if (!cells.isEmpty())
            cells[0] = QStringLiteral("0");
        const QModelIndex row = Grid.addRow(Parent, child.Tag, cells);
        if (!row.isValid())
            continue;
        Grid.setStateIndex(row, child.StateIndex);
        Restore(Grid, row, child);
    }
}

// The field order matters twice. TakeSnapshot fills the fields by position, and members are
// destroyed in reverse order, so Kept, declared ahead of Tree, outlives the rows that view its
// texts.
struct TSnapshot {
    QString UDFConfig;
    // What Tree's rows view, kept until the snapshot is written.
    std::vector<std::shared_ptr<const void>> Kept;
    TSnapshotRow Tree;
    QStringList Query;
    QStringList LastQuery;
    QStringList DynaFolderQuery;
    QStringList DynaSubfolderPath;
    QStringList Vars;
};

// Number 3 and kind "FTV" give "3.FTV.svsh" in the folder. Writer and reader both build their
// names here, so the kinds they pass must agree.
QString FileOf(const QString& Folder, int Number, const char* Kind)
{
    return QDir(Folder).filePath(QString::number(Number) + u'.' + QLatin1String(Kind) + QStringLiteral(".svsh"));
}

// An empty list leaves no file, so an older snapshot of the same number cannot speak for it.
bool SaveList(const QStringList& List, const QString& FileName)
{
    QFile::remove(FileName);
    return List.isEmpty() || SaveCommaTextFile(List, FileName);
}

// Gives a complete snapshot or nothing. Error is worded to end the sentence that LoadSearchHistory
// shows, hence the small first letter and no full stop.
std::optional<TSnapshot> ReadSnapshot(const QString& Folder, int Number, QString& Error)
{
    TSnapshot snapshot;
    QFile tree(FileOf(Folder, Number, "FTV"));
    if (!tree.open(QIODevice::ReadOnly)) {
        Error = tree.errorString();
        return std::nullopt;
    }
    QDataStream in(&tree);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 mark = 0;
    quint32 version = 0;
    in >> mark >> version >> snapshot.UDFConfig;
    // A file too short for its header leaves mark or version at 0 and fails here too.
    if (mark != kTreeFileMark || version != kTreeFileVersion || !ReadRow(in, snapshot.Tree, 0)) {
        Error = QStringLiteral("the results in it are damaged");
        return std::nullopt;
    }
    const std::pair<const char*, QStringList*> lists[] = {{"F", &snapshot.Query},
                                                          {"CS", &snapshot.LastQuery},
                                                          {"DFF", &snapshot.DynaFolderQuery},
                                                          {"DSF", &snapshot.DynaSubfolderPath}};
    // An empty list was saved as no file at all, so this depends on LoadCommaTextFile reporting
    // success for an absent one.
    for (const auto& [kind, list] : lists) {
        if (!LoadCommaTextFile(*list, FileOf(Folder, Number, kind))) {
            Error = QStringLiteral("its %1 list cannot be read").arg(QLatin1String(kind));
            return std::nullopt;
        }
    }
    QFile vars(FileOf(Folder, Number, "Vars"));
    if (!vars.open(QIODevice::ReadOnly)) {
        Error = vars.errorString();
        return std::nullopt;
    }
    snapshot.Vars = platform::FromAnsi(vars.readAll()).split(QStringLiteral("\r\n"));
    // Every line was written with a line end after it, so 12 values split into 13 parts, the last
    // one empty. The test is therefore for too few parts, not for an exact count.
    if (snapshot.Vars.size() < kVarsLines) {
        Error = QStringLiteral("its settings are cut short");
        return std::nullopt;
    }
    return snapshot;
}

// The tree and the query as they are now; the rows share their cells with the tree.
TSnapshot TakeSnapshot(TMainContext& Context, const TSearchState& State)
{
    const TSearchHandoff& handoff = Context.Handoff();
    std::vector<std::shared_ptr<const void>> kept;
    // This has to be a statement of its own: the braces below are evaluated from left to right, so
    // a Capture call inside them would run after kept had been moved away.
    TSnapshotRow tree = Capture(*Context.ResultsTree().grid(), {}, kept);
    return {Context.Columns().UDFColConfig,
            std::move(kept),
            std::move(tree),
            *State.QueryParams,
            *State.LastQueryParams,
            State.DynaFolderQueryParams ? *State.DynaFolderQueryParams : QStringList(),
            State.DynaSubfolderPath,
            {State.DynaFolderGrouping,
             State.DynaSubfolderGrouping,
             FlagText(State.MyDocsOnly),
             FlagText(State.MissingDocsOnly),
             State.CommentSheetQueryID,
             State.DynaSubfolderPathText,
             State.EmailReportRecipients,
             State.EmailReportAddresses,
             WriteCommaText(State.LayoutDynaFolderLevels),
             QString::number(State.LayoutDynaFolderLevelIndex),
             FlagText(handoff.CVDbSF),
             handoff.CVDbSFFolder}};
}

// On any thread: the snapshot holds no reference to the window.
bool WriteSnapshot(const QString& Folder, int Number, const TSnapshot& Snapshot)
{
    QSaveFile tree(FileOf(Folder, Number, "FTV"));
    bool saved = tree.open(QIODevice::WriteOnly);
    if (saved) {
        QDataStream out(&tree);
        out.setVersion(QDataStream::Qt_6_4);
        out << kTreeFileMark << kTreeFileVersion << Snapshot.UDFConfig << Snapshot.Tree;
        // QSaveFile puts the new file in place only on commit, so a write that breaks off does not
        // leave half a tree under the final name.
        saved = tree.commit();
    }
    // SaveList stands to the left of && so that it runs even after an earlier failure. The other
    // way round, one failed file would skip the rest and leave their older versions of the same
    // number in place.
    saved = SaveList(Snapshot.Query, FileOf(Folder, Number, "F")) && saved;
    saved = SaveList(Snapshot.LastQuery, FileOf(Folder, Number, "CS")) && saved;
    saved = SaveList(Snapshot.DynaFolderQuery, FileOf(Folder, Number, "DFF")) && saved;
    saved = SaveList(Snapshot.DynaSubfolderPath, FileOf(Folder, Number, "DSF")) && saved;
    QSaveFile vars(FileOf(Folder, Number, "Vars"));
    if (!vars.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : Snapshot.Vars)
        vars.write(platform::ToAnsi(line) + "\r\n");
    return vars.commit() && saved;
}

}  // namespace

// Runs its work once the events queued before it, a window's paints among them, are done: a
// window's paints wait as events of low priority, and one posted after them at that priority comes
// after them.
class TAfterQueuedPaints final : public QObject {
public:
    explicit TAfterQueuedPaints(std::function<void()> Work) : Work(std::move(Work)) {}

    // Qt owns the posted event: it deletes it after delivery, and discards it if this object is
    // destroyed first.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority); }

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        Work();
        return true;
    }

private:
    std::function<void()> Work;
};

TSearchHistory::TSearchHistory(TMainContext& Context, TSearchQuery& Query, TResultsTree& Results)
    : Context(Context), Query(Query), Results(Results),
      AfterQueuedPaints(std::make_unique<TAfterQueuedPaints>([this] { StartPendingWrites(); }))
{
    // One thread runs the writes in the order they were started. After a step back from 3 to 2, a
    // new search saves number 3 again, and the later write must be the one that remains.
    SnapshotWriter.setMaxThreadCount(1);
}

// Writes whose event has not arrived yet are handed to the pool here, or they would be lost. They
// hold copies of what they need and do not use this object.
TSearchHistory::~TSearchHistory() { StartPendingWrites(); }

// Empty when there is no working folder. ClearSearchHistory and SaveSearchHistory test for that
// before they touch the disk, since QDir takes an empty path as the current directory.
QString TSearchHistory::Folder() const
{
    const QString working = GetTempDir();
    return working.isEmpty() ? QString() : QDir(working).filePath(QStringLiteral("SH"));
}

void TSearchHistory::UpdateButtons()
{
    // At 2 of 3 both directions are open; at 1 of 1 neither is.
    if (EnableButtons)
        EnableButtons(HistoryIndex > 1, HistoryIndex < HistoryCount);
}

void TSearchHistory::ClearSearchHistory()
{
    HistoryCount = 0;
    HistoryIndex = 0;
    if (EnableButtons)
        EnableButtons(false, false);
    // A write still under way could otherwise put its files into the folder while it is being
    // deleted, or after.
    WaitForSnapshots();
    const QString folder = Folder();
    if (folder.isEmpty())
        return;
    DeleteFolder(folder);
    QDir().mkpath(folder);
}

void TSearchHistory::SaveSearchHistory()
{
    const QString folder = Folder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcSearch) << "No search history: the working folder cannot be had";
        return;
    }
    // A new search made after stepping back cuts off what lay ahead: at 2 of 5 it becomes number 3
    // and the count drops to 3. Files 4 and 5 may stay on disk, but they are out of reach until
    // those numbers are written again.
    const int number = HistoryIndex + 1;
    HistoryIndex = number;
    HistoryCount = number;
    // Taken now, written once the window has drawn the reply.
    auto snapshot = std::make_shared<const TSnapshot>(TakeSnapshot(Context, Query.State));
    PendingWrites.push_back([folder, number, snapshot] {
        if (!WriteSnapshot(folder, number, *snapshot))
            qCWarning(lcSearch) << "Snapshot" << number << "of the search history was not written whole";
    });
    // The first waiting write posts the event, and those that join before it arrives share it. If
    // WaitForSnapshots has started them meanwhile, the event finds an empty list and does nothing.
    if (PendingWrites.size() == 1)
        AfterQueuedPaints->Post();
    UpdateButtons();
}

void TSearchHistory::StartPendingWrites()
{
    for (std::function<void()>& write : PendingWrites)
        SnapshotWriter.start(std::move(write));
    PendingWrites.clear();
}

void TSearchHistory::WaitForSnapshots()
{
    // waitForDone knows only of work already started, so the waiting writes must go to the pool
    // first. The calling thread blocks until they are on disk or have failed.
    StartPendingWrites();
    SnapshotWriter.waitForDone();
}

bool TSearchHistory::LoadSearchHistory(int Number)
{
    // The wanted number may still be waiting to be written, as when the user steps back right
    // after a search.
    WaitForSnapshots();
    QString error;
    const std::optional<TSnapshot> snapshot = ReadSnapshot(Folder(), Number, error);
    // Nothing has been changed up to here, so a failed read leaves the tree, the query and
    // HistoryIndex as they were.
    if (!snapshot) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The earlier results cannot be shown: ") + error + u'.',
                                       Context.Owner());
        return false;
    }
    HistoryIndex = Number;
    TreeGridModel& grid = *Context.ResultsTree().grid();
    grid.beginBatch();
    Results.Clear();
    // The saved cells belong to the columns of their own time, so the columns are put right before
    // Restore adds rows. An unchanged configuration skips the rebuild.
    if (snapshot->UDFConfig != Context.Columns().UDFColConfig)
        Results.RebuildUDFColumns(snapshot->UDFConfig);
    Restore(grid, {}, snapshot->Tree);
    grid.endBatch();
    TSearchState& state = Query.State;
    *state.QueryParams = snapshot->Query;
    *state.LastQueryParams = snapshot->LastQuery;
    if (state.DynaFolderQueryParams)
        *state.DynaFolderQueryParams = snapshot->DynaFolderQuery;
    state.DynaSubfolderPath = snapshot->DynaSubfolderPath;
    const QStringList& vars = snapshot->Vars;
    // The positions follow the order of the list in TakeSnapshot. A flag is on only for exactly
    // "1", and a level index that is not a number becomes 0.
    state.DynaFolderGrouping = vars.at(0);
    state.DynaSubfolderGrouping = vars.at(1);
    state.MyDocsOnly = vars.at(2) == u"1";
    state.MissingDocsOnly = vars.at(3) == u"1";
    state.CommentSheetQueryID = vars.at(4);
    state.DynaSubfolderPathText = vars.at(5);
    state.EmailReportRecipients = vars.at(6);
    state.EmailReportAddresses = vars.at(7);
    state.LayoutDynaFolderLevels = ReadCommaText(vars.at(8));
    state.LayoutDynaFolderLevelIndex = vars.at(9).toInt();
    TSearchHandoff& handoff = Context.Handoff();
    handoff.CVDbSF = vars.at(10) == u"1";
    handoff.CVDbSFFolder = vars.at(11);
    if (Query.ShowPathText)
        Query.ShowPathText(state.DynaSubfolderPathText);
    UpdateButtons();
    return true;
}

// The index moves only when the load succeeds, so after a failure another click tries the same
// number again.
void TSearchHistory::BackTBtnClick()
{
    if (HistoryIndex > 1)
        LoadSearchHistory(HistoryIndex - 1);
}

void TSearchHistory::ForwardTBtnClick()
{
    if (HistoryIndex < HistoryCount)
        LoadSearchHistory(HistoryIndex + 1);
}
