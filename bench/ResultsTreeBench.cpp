// The results tree filled from a search reply, beside what a Qt developer would write for the
// same reply, and the tree's expansion steps beside QStandardItemModel.
//
// Goals:
// - A reply of 1,000, 10,000 and 100,000 rows of 27 columns (Windows-1252 bytes) through
//   SearchTPComplete, with the filters and the hooks the main window sets (its search history
//   among them), to the tree's first screen painted, against the same reply decoded, split by
//   ReadListReply, shown by a QTreeView of the same size and columns over the least model of the
//   split reply (a table whose cells' texts are made when the view asks for them) drawn as the
//   tree draws beyond Qt's own (rows 17 pixels high, the check column white, grid lines), and its
//   first screen painted: at most 1.25 times as long at 1,000 rows, 1.5 times at 10,000 and 1.75
//   times at 100,000 ("ratio_to_least", on a cold heap). Beside it, labelled as such, the
//   reference used before: a QStandardItemModel, an item a cell ("ratio_to_standard_items"),
//   whose 2.7 million items at 100,000 rows cost more than the tree. The decode of the bytes and
//   ReadListReply of them are reported too ("ratio_to_decode", "ratio_to_list_reply"), and the
//   growth from 10,000 rows to 100,000 ("growth_from_10k"). The sides take turns round by round,
//   each going first in every other round, and each ratio is the median of the rounds' ratios
//   with its range, so a busy stretch of the machine falls on every side.
//   Where a first touch of a fresh page is dear (more than the goal machine's 2 us; each
//   benchmark prints this machine's as "first_touch_us"), the side that takes more pages looks
//   slower than it computes, and the goals are judged with every first touch taken out of both
//   sides: BM_ReplyToFirstScreenTouched runs the tree and the least model on a heap whose pages
//   were all touched before ("ratio_to_least_untouched"), measured rather than estimated.
//   Both sides' first screens hold the scroll bars their rows and columns need.
//   Cold (BM_ReplyToFirstScreen/rows/1, the goal's row): the heap's free pages go back to the
//   system before each side, which then faults in every page it takes, as a process's first
//   search does. As left (/rows/0): the heap as the side before left it, with the allocator's
//   own settings, as in a process that has searched before.
// - On 10,000 loaded containers of 10 records each, all records checked, expanding all,
//   collapsing all and clearing stay within a few times of QStandardItemModel
//   ("tree_over_standard", the sides taking turns round by round).

#include "CommandRoutes.h"
#include "MainContext.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "ResultFilters.h"
#include "ResultsTree.h"
#include "ResultsTreeBehaviour.h"
#include "SearchHistory.h"
#include "SearchOptions.h"
#include "SearchQuery.h"
#include "WindowModes.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "InterleavedRounds.h"
#include "SearchReply.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kContainers = 10'000;
constexpr int kChildrenPerContainer = 10;

// The search features see only this much of a main window.
class BenchContext final : public TMainContext {
public:
    BenchContext()
    {
        tree = new TreeGridView(&window);
        for (int column = 0; column < 17; ++column)
            tree->grid()->addColumn(QStringLiteral("Column %1").arg(column));
        tree->resize(1000, 700);
        label = new QLabel(&window);
        bar = new QProgressBar(&window);
        icons = {QIcon()};
    }
    QWidget* Owner() override { return &window; }
    TSVTP& TP() override { return tp; }
    TSVTP& SearchTP() override { return searchTP; }
    TreeGridView& ResultsTree() override { return *tree; }
    void ShowResultsPage(bool) override {}
    QLabel* ActiveStatusLabel() override { return label; }
    QProgressBar* ActiveStatusBar() override { return bar; }
    void RegisterReply(TKWMethod, TMainReplyBranch) override {}
    TKWSearchOptions SearchOptions() const override { return {}; }
    void ShowSearchOptionsForm() override {}
    const TKWClientPreferences& Preferences() const override { return preferences; }
    TResultsColumns Columns() override { return {config, formats, names}; }
    // The filters' tab shows, as in a main window left as it comes.
    bool FiltersEnabled() const override { return true; }
    bool BCScanChecked() const override { return false; }
    TSearchHandoff& Handoff() override { return handoff; }
    QList<QIcon>& ShellIconList() override { return icons; }
    TCommandRoutes& Commands() override { return commands; }
    void SwitchPortalLogin(bool, bool) override {}
    TBrowserPages BrowserPages() override { return {}; }
    TWindowModeControls WindowModeControls() override { return {}; }
    QToolBar* SavedSearchToolbar() override { return nullptr; }
    QWidget* SavedSearchTab() override { return nullptr; }
    bool CompactToolbar() const override { return false; }
    QToolBar& ResultsToolbar() override { return toolbar; }
    void SetResultsCaption(const QString&) override {}
    void SetLayoutID(int) override {}
    TKWDynaSubfolderHistory& DynaSubfolderHistory() override { return history; }
    bool CRCMode() const override { return crcMode; }
    QRect MainWindowRect() const override { return mainRect; }
    bool CollapsedToToolbar() const override { return collapsed; }
    void BeginDownloadLoop(std::function<void(int)>) override {}
    void EndDownloadLoop() override {}
    void EndDownloadLoopForOtherCommand() override {}
    TCheckInOpenings* CheckInOpenings() override { return checkInOpenings; }
    TPendingInsert* PendingInsert() override { return pendingInsert; }
    TCheckInContext* CheckInContext() override { return checkInContext; }
    TMainComponents* Components() override { return components; }
    bool LoopModeChecked() const override { return false; }
    void Refresh() override {}
    QLabel* MainStatusLabel() override { return nullptr; }
    QProgressBar* MainStatusBar() override { return nullptr; }

    QWidget window;
    TreeGridView* tree;
    QLabel* label;
    QProgressBar* bar;
    TSVTP tp;
    TSVTP searchTP;
    TKWClientPreferences preferences;
    QString config;
    QStringList formats;
    QStringList names;
    TSearchHandoff handoff;
    QList<QIcon> icons;
    TCommandRoutes commands;
    QToolBar toolbar;
    TKWDynaSubfolderHistory history;
    bool crcMode = false;
    QRect mainRect;
    bool collapsed = false;
    TCheckInOpenings* checkInOpenings = nullptr;
    TPendingInsert* pendingInsert = nullptr;
    TCheckInContext* checkInContext = nullptr;
    TMainComponents* components = nullptr;
};

// The features over one context, as the main window makes them.
struct Results {
    Results()
        : query(context),
          filters(context, &page),
          tree(context, query, filters),
          behaviour(context, query, filters),
          history(context, query, tree)
    {
        context.window.resize(1000, 700);
        // The main window's hooks; its window, not collapsed to a strip, keeps its size.
        tree.RowsAdded = [this] { behaviour.SyncImages(); };
        tree.SizeToResults = [] {};
        tree.SaveSearchHistory = [this] { history.SaveSearchHistory(); };
    }
    void reply(TKWMethod Method, const QString& Text)
    {
        context.searchTP.Server.Method = Method;
        tree.SearchTPComplete(Text, {}, -1);
    }

    BenchContext context;
    QWidget page;
    TSearchQuery query;
    TResultFilters filters;
    TResultsTree tree;
    TResultsTreeBehaviour behaviour;
    TSearchHistory history;
};

// The columns of the tree's first screen as the reply left them, for the reference's view.
struct ScreenColumns {
    std::vector<int> widths;
    std::vector<bool> hidden;
};

ScreenColumns& TreeColumns()
{
    static ScreenColumns columns;
    return columns;
}

// How a side finds the heap.
enum class Heap {
    // The heap's free pages went back to the system: the side faults in every page it takes, as
    // a process's first search does.
    Cold,
    // As the side before left it, with the allocator's own settings, as in a process that has
    // searched before.
    AsLeft,
    // Every page the side takes was touched before it: its time holds no first touch, so the
    // sides compare as they compute, whatever this machine charges for a first touch.
    Touched,
};

// From here on the allocator serves every size from its heap and keeps what is freed, and the
// heap's pages are touched once, more than any side takes: no later side touches a fresh page.
// Not undone, so only the last benchmark of the run asks for it.
void TouchHeapOnce()
{
    static const bool touched = [] {
        constexpr std::size_t kBytes = std::size_t(1) << 30;
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, -1);
        // Written through a volatile pointer: a block only written and freed may be left out.
        auto* block = static_cast<volatile char*>(malloc(kBytes));
        if (!block)
            qFatal("the heap cannot be touched ahead");
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        for (std::size_t at = 0; at < kBytes; at += page)
            block[at] = 1;
        free(const_cast<char*>(block));
        return true;
    }();
    (void)touched;
}

void StartSide(Heap Kind)
{
    if (Kind == Heap::Cold)
        malloc_trim(0);
}

// The most fresh pages one side touched in its timed part since this was last set to 0.
long& FirstTouchesSeen()
{
    static long most = 0;
    return most;
}

void NoteFirstTouches(long Touched)
{
    FirstTouchesSeen() = std::max(FirstTouchesSeen(), Touched);
}

double ReplyToFirstScreen(const QByteArray& Bytes, Heap Kind)
{
    auto results = std::make_unique<Results>();
    results->context.window.show();
    QApplication::processEvents();
    StartSide(Kind);
    // Painted as the window paints it, into its backing store, which the window has long had when
    // a reply comes; a grab would paint into a pixmap made for it, and time that pixmap's fresh
    // pages as well.
    const long faults = bench::MinorFaults();
    const double took = bench::SecondsOf([&] {
        results->reply(TKWMethod::MethodGetRecordsList, platform::FromAnsi(Bytes));
        results->context.tree->repaint();
    });
    NoteFirstTouches(bench::MinorFaults() - faults);
    const QHeaderView& header = *results->context.tree->header();
    ScreenColumns& columns = TreeColumns();
    columns.widths.resize(std::size_t(header.count()));
    columns.hidden.resize(std::size_t(header.count()));
    for (int column = 0; column < header.count(); ++column) {
        columns.widths[std::size_t(column)] = header.sectionSize(column);
        columns.hidden[std::size_t(column)] = header.isSectionHidden(column);
    }
    // Its snapshot leaves the working folder before the next round.
    results->history.ClearSearchHistory();
    results.reset();
    QApplication::processEvents();
    return took;
}

// What the results tree draws beyond Qt's defaults, drawn the plain way: rows 17 pixels high, the
// check column's cells white (a search's rows arrive unchecked, so no mark), and a line of the
// palette's mid colour along each cell's right and bottom edges.
class DrawnAsTree : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        if (Index.column() == 0)
            Painter->fillRect(Option.rect, Qt::white);
        else
            QStyledItemDelegate::paint(Painter, Option, Index);
        const QPen pen = Painter->pen();
        Painter->setPen(Option.palette.color(QPalette::Mid));
        const QLine lines[] = {{Option.rect.topRight(), Option.rect.bottomRight()},
                               {Option.rect.bottomLeft(), Option.rect.bottomRight()}};
        Painter->drawLines(lines, 2);
        Painter->setPen(pen);
    }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        return {QStyledItemDelegate::sizeHint(Option, Index).width(), 17};
    }
};

// A window of the tree's size holding a QTreeView, shown before the reply comes; then the reply
// decoded, split and shown in the tree's columns, the first screen painted.
class ReferenceResults {
public:
    // The least model drawn as the tree draws, or the old reference's QStandardItemModel in Qt's
    // own drawing.
    explicit ReferenceResults(bool StandardItems) : standardItems(StandardItems)
    {
        window.resize(1000, 700);
        view = new QTreeView(&window);
        view->setUniformRowHeights(true);
        view->resize(1000, 700);
        if (!StandardItems)
            view->setItemDelegate(new DrawnAsTree(view));
        window.show();
        QApplication::processEvents();
    }

    void reply(const QByteArray& Bytes)
    {
        model = bench::ReferenceModel(ReadListReply(platform::FromAnsi(Bytes)), standardItems);
        view->setModel(model.get());
        const ScreenColumns& columns = TreeColumns();
        for (std::size_t column = 0; column < columns.widths.size() && int(column) <= bench::kSearchReplyFields; ++column) {
            view->header()->resizeSection(int(column), columns.widths[column]);
            view->header()->setSectionHidden(int(column), columns.hidden[column]);
        }
        // The first screen holds the scroll bars the rows and columns need, as the tree's does. A
        // view shows them by a queued call once their ranges change, so they are laid out and
        // shown here; left to the queue they would be drawn after the timed paint.
        view->doItemsLayout();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        view->repaint();
    }

private:
    bool standardItems;
    QWidget window;
    QTreeView* view;
    std::unique_ptr<QAbstractItemModel> model;
};

double ReferenceToFirstScreen(const QByteArray& Bytes, Heap Kind, bool StandardItems)
{
    auto reference = std::make_unique<ReferenceResults>(StandardItems);
    StartSide(Kind);
    const long faults = bench::MinorFaults();
    const double took = bench::SecondsOf([&] { reference->reply(Bytes); });
    NoteFirstTouches(bench::MinorFaults() - faults);
    reference.reset();
    QApplication::processEvents();
    return took;
}

double Decode(const QByteArray& Bytes, Heap Kind)
{
    StartSide(Kind);
    return bench::SecondsOf([&] { benchmark::DoNotOptimize(platform::FromAnsi(Bytes)); });
}

double ReadAsListReply(const QByteArray& Bytes, Heap Kind)
{
    StartSide(Kind);
    return bench::SecondsOf([&] { benchmark::DoNotOptimize(ReadListReply(platform::FromAnsi(Bytes))); });
}

// The least model and the old reference show the same text in every cell, or their times would
// not be of the same job.
void CheckReferencesAgree()
{
    ListReply items = ReadListReply(platform::FromAnsi(bench::SearchReplyBytes(50)));
    QStandardItemModel standard;
    bench::FillStandardResults(items, standard);
    const bench::ReplyTableModel least(std::move(items));
    if (least.rowCount() != standard.rowCount() || least.columnCount() != standard.columnCount())
        qFatal("the references differ in shape");
    for (int row = 0; row < least.rowCount(); ++row) {
        for (int column = 0; column < least.columnCount(); ++column) {
            if (least.index(row, column).data() != standard.index(row, column).data().toString())
                qFatal("the references differ at row %d, column %d", row, column);
        }
    }
}

// The median seconds of the tree at each size and heap, for the growth between sizes.
std::map<std::pair<int, Heap>, double>& TreeMedians()
{
    static std::map<std::pair<int, Heap>, double> medians;
    return medians;
}

// The goal at each size: the tree's time over the least model's, on a cold heap, or on a touched
// one where this machine charges more for a first touch than the goal's machine (about 2 us).
double GoalAt(int Rows)
{
    return Rows <= 1'000 ? 1.25 : Rows <= 10'000 ? 1.5 : 1.75;
}

void ReportGoal(benchmark::State& State, int Rows, const bench::Spread& Ratio)
{
    State.counters["goal"] = GoalAt(Rows);
    State.counters["goal_met"] = Ratio.median <= GoalAt(Rows) ? 1 : 0;
}

int RoundsAt(int Rows)
{
    return Rows >= 100'000 ? 5 : Rows >= 10'000 ? 9 : 21;
}

void BM_ReplyToFirstScreen(benchmark::State& State)
{
    enum { Tree, Least, StandardItems, Decoded, ListReplyRead };
    const int rows = int(State.range(0));
    const Heap heap = State.range(1) != 0 ? Heap::Cold : Heap::AsLeft;
    const QByteArray bytes = bench::SearchReplyBytes(rows);
    // Once through each side first, so no side pays for the first touch of its code, and the
    // references learn the tree's columns.
    ReplyToFirstScreen(bytes, heap);
    ReferenceToFirstScreen(bytes, heap, false);
    ReferenceToFirstScreen(bytes, heap, true);
    ReadAsListReply(bytes, heap);
    bench::Rounds rounds;
    for (auto _ : State) {
        rounds = bench::RunInterleaved(RoundsAt(rows), {[&] { return ReplyToFirstScreen(bytes, heap); },
                                                        [&] { return ReferenceToFirstScreen(bytes, heap, false); },
                                                        [&] { return ReferenceToFirstScreen(bytes, heap, true); },
                                                        [&] { return Decode(bytes, heap); },
                                                        [&] { return ReadAsListReply(bytes, heap); }});
        State.SetIterationTime(rounds.Of(Tree).median);
        TreeMedians()[{rows, heap}] = rounds.Of(Tree).median;
    }
    State.counters["rows"] = rows;
    State.counters["cold"] = heap == Heap::Cold ? 1 : 0;
    State.counters["rounds"] = RoundsAt(rows);
    bench::Report(State, "tree_ms", rounds.Of(Tree), 1e3);
    bench::Report(State, "least_ms", rounds.Of(Least), 1e3);
    bench::Report(State, "standard_items_ms", rounds.Of(StandardItems), 1e3);
    State.counters["decode_ms"] = rounds.Of(Decoded).median * 1e3;
    State.counters["list_reply_ms"] = rounds.Of(ListReplyRead).median * 1e3;
    const bench::Spread ratio = rounds.Ratio(Tree, Least);
    bench::Report(State, "ratio_to_least", ratio);
    bench::ReportFirstTouch(State);
    if (heap == Heap::Cold)
        ReportGoal(State, rows, ratio);
    bench::Report(State, "ratio_to_standard_items", rounds.Ratio(Tree, StandardItems));
    bench::Report(State, "ratio_to_decode", rounds.Ratio(Tree, Decoded));
    bench::Report(State, "ratio_to_list_reply", rounds.Ratio(Tree, ListReplyRead));
    bench::Report(State, "list_reply_to_decode", rounds.Ratio(ListReplyRead, Decoded));
    if (rows == 100'000 && TreeMedians().contains({10'000, heap}))
        State.counters["growth_from_10k"] = TreeMedians()[{rows, heap}] / TreeMedians()[{10'000, heap}];
}

// The tree and the least model on a heap whose pages were all touched before: the goal's ratio
// with every first touch taken out of both sides, measured rather than estimated.
// "first_touches_left" is the most fresh pages any timed side still touched (0 when the heap held
// all they took).
void BM_ReplyToFirstScreenTouched(benchmark::State& State)
{
    enum { Tree, Least };
    const int rows = int(State.range(0));
    const QByteArray bytes = bench::SearchReplyBytes(rows);
    // Two sides only, and cheap ones: more rounds than the cold rows, since this machine's
    // processors (virtual ones, seen here) now and then run a whole side at two thirds of their
    // speed, whatever the side.
    constexpr int kRounds = 21;
    TouchHeapOnce();
    ReplyToFirstScreen(bytes, Heap::Touched);
    ReferenceToFirstScreen(bytes, Heap::Touched, false);
    FirstTouchesSeen() = 0;
    bench::Rounds rounds;
    for (auto _ : State) {
        rounds = bench::RunInterleaved(kRounds, {[&] { return ReplyToFirstScreen(bytes, Heap::Touched); },
                                                 [&] { return ReferenceToFirstScreen(bytes, Heap::Touched, false); }});
        State.SetIterationTime(rounds.Of(Tree).median);
    }
    State.counters["rows"] = rows;
    State.counters["rounds"] = kRounds;
    bench::Report(State, "tree_ms", rounds.Of(Tree), 1e3);
    bench::Report(State, "least_ms", rounds.Of(Least), 1e3);
    const bench::Spread ratio = rounds.Ratio(Tree, Least);
    bench::Report(State, "ratio_to_least_untouched", ratio);
    State.counters["first_touches_left"] = double(FirstTouchesSeen());
    bench::ReportFirstTouch(State);
    ReportGoal(State, rows, ratio);
}

// 10,000 containers whose records were loaded by expanding each, every record checked.
std::unique_ptr<Results> LoadedContainers()
{
    auto results = std::make_unique<Results>();
    // Untimed filling: a snapshot of the growing tree after each of its 10,001 replies would be
    // most of the run.
    results->tree.SaveSearchHistory = nullptr;
    QStringList root{QStringLiteral("0"), QString()};
    for (int container = 1; container <= kContainers; ++container)
        root << WriteCommaText({QString::number(container), QStringLiteral("Box %1").arg(container)});
    root << QStringLiteral("0.1");
    results->reply(TKWMethod::MethodGetRootRecordsFull, WriteCommaText(root));
    int record = 1;
    for (int container = 1; container <= kContainers; ++container) {
        QStringList items{QString::number(container), QString()};
        for (int child = 0; child < kChildrenPerContainer; ++child, ++record)
            items << WriteCommaText({QString::number(1'000'000 + record), QStringLiteral("1\x01\"Memo\""),
                                     QStringLiteral("Record"), QStringLiteral("r.pdf")});
        items << QStringLiteral("0.1");
        results->reply(TKWMethod::MethodGetContainedRecordsFull, WriteCommaText(items));
    }
    results->context.tree->selectAllChecks();
    results->context.window.show();
    QApplication::processEvents();
    return results;
}

std::unique_ptr<QStandardItemModel> StandardContainers()
{
    auto model = std::make_unique<QStandardItemModel>();
    model->setColumnCount(4);
    for (int container = 1; container <= kContainers; ++container) {
        QList<QStandardItem*> parent{new QStandardItem(QStringLiteral("0")), new QStandardItem(QStringLiteral("0")),
                                     new QStandardItem(QString::number(container)), new QStandardItem(QStringLiteral("Box"))};
        for (int child = 0; child < kChildrenPerContainer; ++child)
            parent.first()->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("Memo")),
                                       new QStandardItem(QString::number(child)), new QStandardItem(QStringLiteral("Record"))});
        model->appendRow(parent);
    }
    return model;
}

enum class Step { Expand, Collapse, Clear };

double TimedStep(QTreeView& View, Step Which, const std::function<void()>& Clear)
{
    if (Which != Step::Expand)
        View.expandAll();
    QApplication::processEvents();
    return bench::SecondsOf([&] {
        switch (Which) {
        case Step::Expand: View.expandAll(); break;
        case Step::Collapse: View.collapseAll(); break;
        case Step::Clear: Clear(); break;
        }
        QApplication::processEvents();
    });
}

double ResultsStep(Step Which)
{
    std::unique_ptr<Results> results = LoadedContainers();
    return TimedStep(*results->context.tree, Which, [&] { results->tree.Clear(); });
}

double StandardStep(Step Which)
{
    std::unique_ptr<QStandardItemModel> model = StandardContainers();
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(model.get());
    view.resize(800, 600);
    view.show();
    return TimedStep(view, Which, [&] { model->clear(); });
}

// The results tree's step and QStandardItemModel's take turns round by round.
void BM_TreeStep(benchmark::State& State)
{
    enum { Tree, Standard };
    const auto which = Step(State.range(0));
    bench::Rounds rounds;
    for (auto _ : State) {
        rounds = bench::RunInterleaved(3, {[&] { return ResultsStep(which); }, [&] { return StandardStep(which); }});
        State.SetIterationTime(rounds.Of(Tree).median);
    }
    bench::Report(State, "tree_ms", rounds.Of(Tree), 1e3);
    State.counters["standard_ms"] = rounds.Of(Standard).median * 1e3;
    bench::Report(State, "tree_over_standard", rounds.Ratio(Tree, Standard));
}

}  // namespace

// Rows by cold (1) heap, the goal's, and the heap as left (0).
BENCHMARK(BM_ReplyToFirstScreen)->ArgsProduct({{1'000, 10'000, 100'000}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// Expand all (0), collapse all with every record checked (1), clear (2).
BENCHMARK(BM_TreeStep)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// Last: it leaves the allocator set to keep the pages it touched.
BENCHMARK(BM_ReplyToFirstScreenTouched)->Arg(1'000)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    CheckReferencesAgree();
    return RunWidgetBenchmarks(argc, argv);
}
