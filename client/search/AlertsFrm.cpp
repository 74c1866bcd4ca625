/*
 * Runs alerts on their schedules and lists schedules and notifications in a window. A one-second
 * timer asks DueAlert for an alert whose time has come and ExecuteAlert starts its query; the
 * reply reaches TPComplete or TPFailure, which update the alert's state and tell the user. One
 * alert runs at a time: ExecuteAlert sets busy_, and a run has to end in ClearBusy, or no later
 * alert would start. Alerts are addressed by index and looked up anew with Find, because the saved
 * searches can be reloaded between a request and its reply. LoadAlerts starts the timer, so no
 * scheduled run happens before its first call.
 */
#include "AlertsFrm.h"

#include "AlertFrm.h"
#include "CSFFrm.h"

#include "MainContext.h"
#include "NotificationFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVFamilyForm.h"
#include "SVStatusPanel.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TAlertsFrm> AlertsFrm;

namespace {

constexpr int kTickMs = 1000;
// The first wait after a failure, and also the least that the ceiling in BackOff can be.
constexpr qint64 kFirstRetryMs = 60'000;
// Column 0 of a row holds the alert's index under this role; it is the link from a row to its
// alert and back.
constexpr int kTagRole = Qt::UserRole;
// Holds the check as 0 or 1 beside the icon, since an icon cannot be compared when sorting.
constexpr int kCheckRole = Qt::UserRole + 1;
const QString kCommentsName = QStringLiteral("My Open Comments");
const QString kNever = QStringLiteral("Never");
const QString kIdle = QStringLiteral("Idle...");

// The order must match the captions that the constructor passes to alertTree.
enum ScheduleColumn { SCheck, SName, SDescription, SCondition, SSchedule, SNextRun, SLastRun };
enum NotificationColumn { NCheck, NName, NDescription, NNotifiedOn, NResult };

QString dateTimeText(TDateTime Value) { return DateToStr(Value) + u' ' + TimeToStr(Value); }

// The range test needs the kinds from one-time to monthly to stay together in the enumeration,
// with disabled outside them.
bool alertEnabled(const TKWAlert& Alert) { return Alert.Kind >= AlertKindOneTime && Alert.Kind <= AlertKindMonthly; }

bool hasRun(const TKWAlert& Alert) { return Alert.LastRun != NeverDateTime; }

// Unreadable times ("Never") sort as the first of January 1800, noon.
TDateTime sortableTime(const QString& Text)
{
    static const TDateTime kLongAgo = EncodeDateTime(QDateTime(QDate(1800, 1, 1), QTime(12, 0)));
    // In ascending order the rows that show "Never" therefore come before those with a date.
    return StrToDateTime(Text).value_or(kLongAgo);
}

// Rows sort by the column clicked: the check as a number, the times as times, the rest as text
// without regard to case.
class TAlertItem : public QTreeWidgetItem {
public:
    // The base constructor puts the row into the tree at once, and the tree owns it from then on.
    TAlertItem(QTreeWidget* Tree, QList<int> TimeColumns)
        : QTreeWidgetItem(Tree), timeColumns_(std::move(TimeColumns))
    {
    }

    bool operator<(const QTreeWidgetItem& Other) const override
    {
        // A row outside a tree has no sort column and is compared by its check.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return data(0, kCheckRole).toInt() < Other.data(0, kCheckRole).toInt();
        if (timeColumns_.contains(column))
            return sortableTime(text(column)) < sortableTime(Other.text(column));
        return text(column).toUpper() < Other.text(column).toUpper();
    }

private:
    QList<int> timeColumns_;
};

QTreeWidget* alertTree(QWidget* Parent, const char* Name, const QStringList& Captions)
{
    auto* tree = new QTreeWidget(Parent);
    tree->setObjectName(QLatin1String(Name));
    tree->setHeaderLabels(Captions);
    tree->setRootIsDecorated(false);
    tree->setAllColumnsShowFocus(true);
    // Without this policy the tree would not emit customContextMenuRequested, on which the
    // constructor hangs the menu.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setStyleSheet(QStringLiteral("QTreeView::item:selected { background: rgb(200, 255, 200); color: black; }"));
    tree->header()->setSectionsClickable(true);
    return tree;
}

// Searches the rows for the index in their tag and returns null when there is none. ShowAlertRow
// takes null as the sign to create a row.
QTreeWidgetItem* rowOf(QTreeWidget* Tree, int Index)
{
    for (int row = 0; row < Tree->topLevelItemCount(); ++row)
        if (Tree->topLevelItem(row)->data(0, kTagRole).toInt() == Index)
            return Tree->topLevelItem(row);
    return nullptr;
}

// Data and icon are set together, so that sorting by column 0 agrees with what the user sees.
void setCheck(QTreeWidgetItem* Row, bool Checked)
{
    Row->setData(0, kCheckRole, Checked ? 1 : 0);
    Row->setIcon(0, Checked ? QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
}

// Each click on a column sorts by it, the other way round from the click before.
void sortOnHeaderClicks(QTreeWidget* Tree, int UnsortedColumn)
{
    QObject::connect(Tree->header(), &QHeaderView::sectionClicked, Tree, [Tree, UnsortedColumn](int column) {
        if (column == UnsortedColumn)
            return;
        const bool again = Tree->property("sorted").toBool() && Tree->sortColumn() == column;
        Tree->header()->setSortIndicatorShown(true);
        const Qt::SortOrder order = again && Tree->header()->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        Tree->sortItems(column, order);
        // Tells resort that the user has chosen an order worth restoring.
        Tree->setProperty("sorted", true);
    });
}

// The trees do not sort by themselves when rows are added, so LoadAlerts calls this after filling
// them. Before the first click on a header the rows keep the order of the listing.
void resort(QTreeWidget* Tree)
{
    if (Tree->property("sorted").toBool())
        Tree->sortItems(Tree->sortColumn(), Tree->header()->sortIndicatorOrder());
}

}  // namespace

// One line for each column that says something: its caption, ":  " and the value.
QString AlertRowHint(const QTreeWidgetItem& Row)
{
    // Column 0 carries an icon and no text, so it adds no line. Row must belong to a tree, since
    // the captions come from the tree's header.
    QStringList lines;
    const QTreeWidgetItem* header = Row.treeWidget()->headerItem();
    for (int column = 0; column < Row.columnCount(); ++column)
        if (!Row.text(column).trimmed().isEmpty())
            lines << header->text(column).trimmed() + QStringLiteral(":  ") + Row.text(column).trimmed();
    return lines.join(u'\n');
}

QString AlertScheduleText(const TKWAlert& Alert)
{
    switch (Alert.Kind) {
    case AlertKindDisabled:
        return QStringLiteral("Disabled");
    case AlertKindOneTime:
        // Once it has run, a one-time alert shows when it did so instead of when it is planned.
        return hasRun(Alert) ? QStringLiteral("Ran once on ") + dateTimeText(Alert.LastRun)
                             : QStringLiteral("Once on ") + dateTimeText(Alert.NextRun);
    case AlertKindDaily: {
        QString text = QStringLiteral("Every");
        if (Alert.RepeatEvery > 1)
            text += u' ' + QString::number(Alert.RepeatEvery);
        text += (Alert.RepeatUnit == AlertRepeatMinutes ? QStringLiteral(" minute") : QStringLiteral(" hour"))
                + PluralSuffix(Alert.RepeatEvery);
        // An interval of 1 day adds nothing, 2 gives "on every other day" and 3 gives "on every 3
        // days".
        if (Alert.EveryNDays == 2)
            text += QStringLiteral(" on every other day");
        else if (Alert.EveryNDays > 2)
            text += QStringLiteral(" on every %1 days").arg(Alert.EveryNDays);
        return text;
    }
    // Weekly and monthly schedules have no text here. ShowAlertRow does not ask for one and leaves
    // their schedule column alone.
    default:
        return QString();
    }
}

QString AlertResultText(const TKWAlert& Alert)
{
    // With 3 new of 3 results the text is "3 new", with 2 new of 5 it is "2 new (5 total)".
    // Without the condition the plain total is shown, or "None" for zero.
    if (Alert.Condition == 1)
        return Alert.NewCount == Alert.ResultCount
                   ? QStringLiteral("%1 new").arg(Alert.NewCount)
                   : QStringLiteral("%1 new (%2 total)").arg(Alert.NewCount).arg(Alert.ResultCount);
    return Alert.ResultCount == 0 ? QStringLiteral("None") : QString::number(Alert.ResultCount);
}

TAlertsFrm::TAlertsFrm(QWidget* Owner)
    : QWidget(Owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AlertsFrm"));
    setWindowTitle(QStringLiteral("Alerts"));
    resize(846, 565);
    PC = Named(new QTabWidget(this), "PC");
    TS1 = Named(new QWidget(PC), "TS1");
    TS2 = Named(new QWidget(PC), "TS2");
    PC->addTab(TS1, QStringLiteral("Schedules"));
    PC->addTab(TS2, QStringLiteral("Notifications"));
    FTV = alertTree(TS1, "FTV",
                    {QString(), QStringLiteral("Saved Search"), QStringLiteral("Description"), QStringLiteral("Condition"),
                     QStringLiteral("Schedule"), QStringLiteral("Next Run Time"), QStringLiteral("Last Run Time")});
    NFTV = alertTree(TS2, "NFTV",
                     {QString(), QStringLiteral("Alert"), QStringLiteral("Description"), QStringLiteral("Notified On"),
                      QStringLiteral("Result")});
    (new QVBoxLayout(TS1))->addWidget(FTV);
    (new QVBoxLayout(TS2))->addWidget(NFTV);
    // No column has the number -1, so all columns of this tree can be sorted; in the other tree
    // clicks on the result column are ignored.
    sortOnHeaderClicks(FTV, -1);
    sortOnHeaderClicks(NFTV, NResult);

    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusLbl = status.Label;
    StatusPB = status.PB;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PC, 1);
    layout->addWidget(status.Panel);

    PUM = Named(new QMenu(this), "PUM");
    PUMModify = Named(PUM->addAction(QStringLiteral("&Modify Alert (Enter)")), "PUMModify");
    PUMExecute = Named(PUM->addAction(QStringLiteral("&Execute")), "PUMExecute");
    connect(PUMModify, &QAction::triggered, this, [this] { PUMModifyClick(); });
    connect(PUMExecute, &QAction::triggered, this, [this] { PUMExecuteClick(); });
    connect(PUM, &QMenu::aboutToShow, this, [this] { PreparePopup(); });
    for (QTreeWidget* tree : {FTV, NFTV}) {
        connect(tree, &QTreeWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
            if (QTreeWidgetItem* row = tree->itemAt(at)) {
                // The row under the mouse becomes the current one before the menu opens, because
                // PreparePopup and both menu actions work on the current row. A click on empty
                // space opens no menu.
                tree->setCurrentItem(row, tree->currentColumn());
                PUM->popup(tree->viewport()->mapToGlobal(at));
            }
        });
    }
    // A double click does what Enter does on the same tab: it edits a schedule but opens a
    // notification.
    connect(FTV, &QTreeWidget::itemDoubleClicked, this, [this] { PUMModifyClick(); });
    connect(NFTV, &QTreeWidget::itemDoubleClicked, this, [this] { PUMExecuteClick(); });
    connect(FTV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
        // The eventFilter measures from this point when it decides whether to take the hint away.
        hintAt_ = QCursor::pos();
        QToolTip::showText(*hintAt_, AlertRowHint(*row), FTV);
    });
    // Without tracking, the viewport gets mouse moves only while a button is held, and the hint
    // would not notice the mouse leaving its place.
    FTV->viewport()->setMouseTracking(true);
    FTV->viewport()->installEventFilter(this);

    TP = new TSVTP(this);
    TP->UI.Display = false;
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    Timer = new QTimer(this);
    // The timer is only prepared here; LoadAlerts starts it.
    Timer->setInterval(kTickMs);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

TAlertsFrm::~TAlertsFrm() = default;

QString TAlertsFrm::SavedSearchFolder() const { return CurrentProfile.SavedSearchDir; }

// The result points to the live record, so callers change the alert through it. Fetch it anew
// after a request instead of keeping it, as the saved searches may have been reloaded meanwhile.
// An unknown index, or no List hook, gives nullopt.
std::optional<TAlertsFrm::TOwnedAlert> TAlertsFrm::Find(int Index) const
{
    if (Index == kCommentsAlertIndex)
        return TOwnedAlert{&CommentsAlert, kCommentsName};
    if (!SavedSearches.List)
        return std::nullopt;
    // A deleted saved search may leave a record without a name behind: it is no alert.
    for (const TAlertSavedSearch& search : SavedSearches.List())
        if (search.Index == Index && search.Alert && !search.Name.isEmpty())
            return TOwnedAlert{search.Alert, search.Name};
    return std::nullopt;
}

// Rebuilds both trees from the records, computes the next runs of enabled alerts and collects
// those that have run but were not seen. The result tells whether there are such alerts, for
// RemindPending to show.
bool TAlertsFrm::LoadAlerts()
{
    if (Context)
        CopyConnection(Context->TP(), *TP);
    FTV->clear();
    NFTV->clear();
    // While this is set, ShowAlertRow fills the trees even if the window is hidden, and also lists
    // notifications of alerts without a condition.
    listing_ = true;
    const TDateTime now = CurrentTime();
    pending_.clear();
    const auto list = [&](TKWAlert& alert, const QString& name, int tag) {
        if (name.isEmpty())
            return;
        if (alertEnabled(alert))
            ComputeAlertNextRun(alert, NeverDateTime, now);
        ShowAlertRow(alert, name, tag);
        if (alertEnabled(alert) && hasRun(alert) && !alert.Seen)
            pending_.append(tag);
    };
    list(CommentsAlert, kCommentsName, kCommentsAlertIndex);
    if (SavedSearches.List)
        for (const TAlertSavedSearch& search : SavedSearches.List())
            if (search.Alert)
                list(*search.Alert, search.Name, search.Index);
    resort(FTV);
    resort(NFTV);
    if (isVisible()) {
        QTreeWidget* tree = PC->currentWidget() == TS2 ? NFTV : FTV;
        tree->setFocus();
    }
    listing_ = false;
    // From here on ShowAlertRow skips a hidden window, whose rows are rebuilt when it is shown.
    loaded_ = true;
    // A timer already running is restarted, which merely puts its next tick a full second away.
    Timer->start();
    return !pending_.isEmpty();
}

// Works on the list left by the last LoadAlerts; an alert that has gone since then is passed over.
void TAlertsFrm::RemindPending()
{
    for (const int index : std::as_const(pending_)) {
        const auto owned = Find(index);
        if (owned && Notification)
            Notification->ShowNotification(*owned->Alert, owned->Name, Context && Context->CollapsedToToolbar(),
                                           Context ? Context->MainWindowRect() : QRect());
    }
}

// Creates or updates the rows of one alert in both trees. The result is true when the alert has a
// notification row, is enabled and has not been seen.
bool TAlertsFrm::ShowAlertRow(TKWAlert& Alert, const QString& Name, int Tag)
{
    if (Name.isEmpty() || (loaded_ && !listing_ && !isVisible()))
        return false;
    QTreeWidgetItem* schedule = rowOf(FTV, Tag);
    if (!schedule) {
        schedule = new TAlertItem(FTV, {SNextRun, SLastRun});
        schedule->setData(0, kTagRole, Tag);
        setCheck(schedule, false);
    }
    schedule->setText(SName, Name);
    schedule->setText(SDescription, Alert.Description);
    schedule->setText(SCondition, Alert.Condition == 1 ? QStringLiteral("Results changed") : QStringLiteral("None"));
    if (Alert.Kind <= AlertKindDaily)
        schedule->setText(SSchedule, AlertScheduleText(Alert));
    // This changes the record that IsDue reads, not just the text in the row.
    if (alertEnabled(Alert))
        ComputeAlertNextRun(Alert, NeverDateTime, CurrentTime());
    schedule->setText(SNextRun, alertEnabled(Alert) ? dateTimeText(Alert.NextRun) : kNever);
    schedule->setText(SLastRun, hasRun(Alert) ? dateTimeText(Alert.LastRun) : kNever);
    const QBrush ink(schedule->text(SNextRun) == kNever ? Qt::black : Qt::blue);
    // Starts at 1 because column 0 shows no text.
    for (int column = 1; column < FTV->columnCount(); ++column)
        schedule->setForeground(column, ink);

    // Every listing starts from empty trees: a condition-none alert's notification is listed each
    // time, or reopening the window would drop it.
    const bool notified = hasRun(Alert) && (Alert.NewCount > 0 || (listing_ && Alert.Condition == 0));
    QTreeWidgetItem* notification = rowOf(NFTV, Tag);
    // An alert that has nothing to tell gets no new row, but a row from an earlier run is still
    // updated below.
    if (!notification && !notified)
        return false;
    if (notified) {
        if (!notification) {
            notification = new TAlertItem(NFTV, {NNotifiedOn});
            notification->setData(0, kTagRole, Tag);
        }
        setCheck(notification, Alert.Seen);
        notification->setText(NName, Name);
        notification->setText(NDescription, Alert.Description);
        notification->setText(NNotifiedOn, dateTimeText(Alert.LastRun));
        notification->setText(NResult, AlertResultText(Alert));
    } else {
        // The run brought nothing new, so the row keeps the time and result of the earlier
        // notification and only its check, name and font follow the record.
        setCheck(notification, Alert.Seen);
        notification->setText(NName, Name);
    }
    for (int column = 1; column < NFTV->columnCount(); ++column) {
        QFont font = notification->font(column);
        // Bold marks a notification that has not been seen.
        font.setBold(!Alert.Seen);
        notification->setFont(column, font);
    }
    return !Alert.Seen && alertEnabled(Alert);
}

QTreeWidgetItem* TAlertsFrm::ScheduleRow(int Index) const { return rowOf(FTV, Index); }
QTreeWidgetItem* TAlertsFrm::NotificationRow(int Index) const { return rowOf(NFTV, Index); }

void TAlertsFrm::RefreshRows(int Index)
{
    if (const auto owned = Find(Index))
        ShowAlertRow(*owned->Alert, owned->Name, Index);
}

// Drops what is kept for the alert by index: its rows, its retry wait, a waiting user run and its
// pop-up. Deleting an item also takes it out of its tree, and a null from rowOf does no harm. A
// run in progress is not stopped here; once Find no longer knows the index, TPComplete drops the
// reply.
void TAlertsFrm::RemoveAlertRows(int Index)
{
    delete rowOf(FTV, Index);
    delete rowOf(NFTV, Index);
    backoff_.remove(Index);
    if (queuedUserRun_ && queuedUserRun_->first == Index)
        queuedUserRun_.reset();
    if (Notification)
        Notification->DropAlert(Index);
}

// Retry waits, the waiting run and the run in progress are known by index, which may refer to
// another saved search after the reload. The built-in alert is not one of the saved searches, so
// its state is kept.
void TAlertsFrm::SavedSearchesReloaded()
{
    backoff_.removeIf([](const auto& retry) { return retry.key() != kCommentsAlertIndex; });
    // Has to come before ClearBusy, which would otherwise start the outdated run.
    if (queuedUserRun_ && queuedUserRun_->first != kCommentsAlertIndex)
        queuedUserRun_.reset();
    if (busy_ && runningIndex_ != kCommentsAlertIndex) {
        qCWarning(lcAlerts) << "the run of the alert" << runningIndex_ << "was given up: the saved searches were read anew";
        // The abort comes first because ClearBusy may start a waiting run of the built-in alert on
        // the same component, and a later abort would hit that one.
        TP->Abort();
        ClearBusy();
    }
    if (isVisible())
        LoadAlerts();
}

bool TAlertsFrm::IsDue(const TKWAlert& Alert, TDateTime Now) const
{
    // The moment of NextRun itself already counts as due.
    if (!alertEnabled(Alert) || Now < Alert.NextRun)
        return false;
    // A one-time alert keeps its time once it has run; it is not due again.
    if (Alert.Kind == AlertKindOneTime && hasRun(Alert) && Alert.LastRun >= Alert.NextRun)
        return false;
    // A failed run leaves NextRun in the past, so without this wait the query would go out again
    // at the next tick.
    const auto retry = backoff_.constFind(Alert.Index);
    return retry == backoff_.cend() || Now >= retry->RetryAt;
}

// Returns one alert at most: the built-in one first, then the first that is due in the order of
// the saved searches. Others get their turn at later ticks.
std::optional<int> TAlertsFrm::DueAlert(TDateTime Now) const
{
    if (IsDue(CommentsAlert, Now) && (CommentsAlert.Seen || !hasRun(CommentsAlert)))
        return kCommentsAlertIndex;
    if (!SavedSearches.List)
        return std::nullopt;
    for (const TAlertSavedSearch& search : SavedSearches.List()) {
        if (!search.Alert || search.Name.isEmpty())
            continue;
        const TKWAlert& alert = *search.Alert;
        // An alert on changed results that has run pauses until the user has seen its
        // notification: TPComplete clears Seen and Acknowledge sets it again. An alert without a
        // condition runs on regardless.
        if (IsDue(alert, Now) && (alert.Condition == 0 || alert.Seen || !hasRun(alert)))
            return search.Index;
    }
    return std::nullopt;
}

void TAlertsFrm::TimerTimer()
{
    const TDateTime now = CurrentTime();
    // The title doubles as a clock, so it is set even while a run is in progress.
    setWindowTitle(QStringLiteral("Alerts - ") + FormatDateTime(QStringLiteral("ddd, mmm dd, yyyy h:nn:ss AM/PM"), now));
    // Alerts that come due during a run wait for a tick that finds busy_ cleared.
    if (busy_)
        return;
    if (const auto due = DueAlert(now))
        ExecuteAlert(*due, false);
}

// Returns the index of the current row on the visible tab, or -1 without one; callers test for
// that with index >= 0.
int TAlertsFrm::FocusedIndex() const
{
    const QTreeWidget* tree = PC->currentWidget() == TS2 ? NFTV : FTV;
    const QTreeWidgetItem* row = tree->currentItem();
    return row ? row->data(0, kTagRole).toInt() : -1;
}

void TAlertsFrm::PUMExecuteClick()
{
    const int index = FocusedIndex();
    // On the notifications tab this opens the results already found; on the schedules tab it sends
    // the query.
    if (index >= 0)
        ExecuteAlert(index, true, PC->currentWidget() == TS2);
}

// A user's request from a notification sends no query: it marks the alert as seen and shows its
// results. Other requests go to RunQuery, whose reply ends the run later.
void TAlertsFrm::ExecuteAlert(int Index, bool ByUser, bool FromNotifications)
{
    if (busy_) {
        // The run in progress ends first; the user's run follows it.
        if (ByUser)
            queuedUserRun_ = std::pair{Index, FromNotifications};
        return;
    }
    const auto owned = Find(Index);
    if (!owned) {
        qCWarning(lcAlerts) << "there is no alert" << Index << "to run";
        return;
    }
    // These fields must be set before RunQuery, which can end the run on the spot by calling
    // ClearBusy. Set afterwards, they would leave busy_ on with no reply to come.
    busy_ = true;
    userRun_ = ByUser;
    timerRun_ = !ByUser;
    runningIndex_ = Index;
    if (ByUser && FromNotifications) {
        Acknowledge(Index, *owned);
        return;
    }
    RunQuery(Index, *owned);
    if (ByUser)
        hide();
}

// The built-in alert is queried here through TP; a saved search is handed to the ExecuteForAlert
// hook, which tells whether a query went out.
void TAlertsFrm::RunQuery(int Index, const TOwnedAlert& Owned)
{
    if (Index == kCommentsAlertIndex) {
        // The ID comes back with the reply, and TPComplete compares it with runningIndex_.
        TP->ID = kCommentsAlertIndex;
        TP->Server.Method = TKWMethod::MethodEnumCSs;
        TP->Server.RequestHeaders = {QStringLiteral("Filter: 2"), QStringLiteral("Alert: 1"),
                                     QStringLiteral("ACResultsChanged: ") + WriteCommaText(Owned.Alert->ResultIDs)};
        TP->PostParams = {CurrentProfile.PersonID};
        StatusLbl->setText(QStringLiteral("Checking for New Open Comments - Waiting on Reply..."));
        TP->GetData();
        return;
    }
    const bool sent = SavedSearches.ExecuteForAlert && SavedSearches.ExecuteForAlert(Index);
    // No reply will follow, so the run has to end here or busy_ would hold back every later alert.
    if (!sent) {
        qCWarning(lcAlerts).noquote() << "the alert of" << Owned.Name << "sent no query";
        ClearBusy();
    }
}

void TAlertsFrm::Acknowledge(int Index, const TOwnedAlert& Owned)
{
    // No query is under way, so the run ends before the results are opened.
    ClearBusy();
    // This also lets DueAlert run an alert on changed results again.
    Owned.Alert->Seen = true;
    // A failed write is only logged; in memory the alert counts as seen all the same.
    if (const QString error = UpdateAlertFile(*Owned.Alert, SavedSearchFolder(), Owned.Name, false, false, true);
        !error.isEmpty())
        qCWarning(lcAlerts).noquote() << "the alert's seen flag was not kept:" << error;
    RefreshRows(Index);
    ShowResultsOf(Index);
    hide();
}

void TAlertsFrm::ShowResultsOf(int Index)
{
    if (Index == kCommentsAlertIndex) {
        if (SavedSearches.ShowComments)
            SavedSearches.ShowComments();
    } else if (SavedSearches.ShowResults) {
        SavedSearches.ShowResults(Index);
    }
}

// Takes the reply of the running alert, counts its results in a copy of the record, computes the
// next run, writes the file and stores the copy back. A user's run opens the results, a timer's
// run refreshes the rows and may show the pop-up.
void TAlertsFrm::TPComplete(const QString& ResponseText, const QStringList&, int ID)
{
    const auto owned = Find(ID);
    if (!busy_ || ID != runningIndex_ || !owned) {
        qCWarning(lcAlerts) << "a reply for the alert" << ID << "that is not running was dropped";
        // The reply does belong to the running alert, but its record has gone. The run must still
        // end, or the timer would wait for good.
        if (busy_ && ID == runningIndex_)
            ClearBusy();
        return;
    }
    // These two control-character replies count as empty too and are not read as items.
    const bool empty = ResponseText.isEmpty() || ResponseText == QStringLiteral("\x01")
                       || ResponseText == QStringLiteral("\x01\x01");
    if (userRun_ && empty)
        platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                       ID == kCommentsAlertIndex ? QStringLiteral("You have no new uncleared comments")
                                                                 : QStringLiteral("There are no new records"),
                                       this);
    TKWAlert alert = *owned->Alert;
    const QStringList items = empty ? QStringList() : ReadCommaText(ResponseText);
    if (alert.Condition == 1) {
        if (!empty) {
            alert.ResultCount = int(items.size());
            // With known IDs A and B and a reply of B, C and D, ResultCount becomes 3 and NewCount
            // 2. The count must come before ResultIDs is replaced, or nothing would look new.
            alert.NewCount = int(std::count_if(items.cbegin(), items.cend(),
                                               [&](const QString& item) { return !alert.ResultIDs.contains(item); }));
            alert.ResultIDs = items;
        } else {
            // An empty reply resets only the new count; the known IDs and the total stay for the
            // next comparison.
            alert.NewCount = 0;
        }
    } else if (!empty) {
        // Without the condition there is nothing to compare with, so each item counts as new.
        alert.NewCount = alert.ResultCount = int(items.size());
    }
    const TDateTime now = CurrentTime();
    // The alert has just run, so the time of the run is passed, where the listing passes
    // NeverDateTime.
    ComputeAlertNextRun(alert, now, now);
    // Only a timer's run makes an alert unseen; after a user's run the results are opened
    // directly.
    if (timerRun_ && (alert.Condition == 0 || alert.NewCount > 0))
        alert.Seen = false;
    if (const QString error = UpdateAlertFile(alert, SavedSearchFolder(), owned->Name, true, true, timerRun_);
        !error.isEmpty())
        qCWarning(lcAlerts).noquote() << "the alert's run was not kept:" << error;
    if (userRun_ && !empty)
        ShowResultsOf(ID);
    *owned->Alert = alert;
    // A success ends the retry wait, so the next failure starts again from one minute.
    backoff_.remove(ID);
    if (!userRun_) {
        RefreshRows(ID);
        // The built-in alert speaks up only for new comments, whatever its condition says.
        const bool worthTelling = ID == kCommentsAlertIndex ? alert.NewCount > 0
                                                            : (alert.Condition == 0 || alert.NewCount > 0);
        if (worthTelling && Notification)
            Notification->ShowNotification(alert, owned->Name, Context && Context->CollapsedToToolbar(),
                                           Context ? Context->MainWindowRect() : QRect());
    }
    // Has to be last: it resets userRun_, which the steps above read, and may start the waiting
    // run.
    ClearBusy();
}

// A user's run reports the failure in a message, while a timer's run only logs it and tries again
// later. The record is left as it was.
void TAlertsFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    if (userRun_) {
        ShowRequestFailure(this, StatusText, StatusCode, ID);
    } else if (const auto owned = Find(ID)) {
        BackOff(ID, *owned->Alert, QStringLiteral("%1 %2").arg(StatusCode).arg(StatusText));
    }
    ClearBusy();
}

// Ends a run whose lookup finished without sending a query, as no reply will come for it. A report
// about another run is ignored.
void TAlertsFrm::RunSentNothing(int ID)
{
    if (!busy_ || ID != runningIndex_)
        return;
    qCWarning(lcAlerts) << "the alert" << ID << "sent no query after its lookup";
    ClearBusy();
}

// Doubles the wait after each failure in a row, up to the alert's own repeat interval. An hourly
// alert waits 1, 2, 4, 8, 16, 32 and then 60 minutes; one that repeats every 5 minutes waits 1, 2,
// 4 and then 5.
void TAlertsFrm::BackOff(int Index, const TKWAlert& Alert, const QString& Why)
{
    const qint64 unit = Alert.RepeatUnit == AlertRepeatMinutes ? 60'000 : 3'600'000;
    // A RepeatEvery below 1 is treated as 1, and the ceiling does not drop below the first wait.
    const qint64 ceiling = std::max(kFirstRetryMs, qint64(std::max(1, Alert.RepeatEvery)) * unit);
    TBackoff& retry = backoff_[Index];
    retry.DelayMs = retry.DelayMs == 0 ? kFirstRetryMs : std::min(retry.DelayMs * 2, ceiling);
    // TDateTime counts days and a day has 86,400,000 milliseconds, so one minute adds about
    // 0.0007.
    retry.RetryAt = CurrentTime() + double(retry.DelayMs) / 86'400'000.0;
    qCWarning(lcAlerts).noquote() << "the alert" << Index << "failed (" + Why + "); it runs again in"
                                  << retry.DelayMs / 1000 << "s";
}

// Ends the current run, whatever its outcome, and then starts the user's run that waited for it.
void TAlertsFrm::ClearBusy()
{
    busy_ = false;
    userRun_ = false;
    timerRun_ = false;
    runningIndex_ = -1;
    StatusLbl->setText(kIdle);
    // The queue is emptied before the run starts. ExecuteAlert can lead straight back here when no
    // query is sent, and would otherwise start the same run over and over.
    if (const auto queued = std::exchange(queuedUserRun_, std::nullopt))
        ExecuteAlert(queued->first, true, queued->second);
}

void TAlertsFrm::PreparePopup()
{
    const int index = FocusedIndex();
    const auto owned = index >= 0 ? Find(index) : std::nullopt;
    PUMModify->setVisible(owned.has_value());
    // A disabled alert can be edited but not run from the menu.
    PUMExecute->setVisible(owned && alertEnabled(*owned->Alert));
    if (!owned)
        return;
    const QString quoted = SingleQuoted(owned->Name);
    const bool schedules = PC->currentWidget() == TS1;
    // The "(Enter)" hint moves with the tab, in step with what keyPressEvent does there.
    PUMModify->setText(QStringLiteral("&Modify Alert ") + quoted + (schedules ? QStringLiteral(" (Enter)") : QString()));
    PUMExecute->setText(QStringLiteral("&Execute ") + quoted + (schedules ? QString() : QStringLiteral(" (Enter)")));
}

void TAlertsFrm::PUMModifyClick()
{
    const int index = FocusedIndex();
    const auto owned = index >= 0 ? Find(index) : std::nullopt;
    if (!owned)
        return;
    TAlertFrm editor(*owned->Alert, owned->Name, SavedSearchFolder(), this);
    // The editor gets this window's clock, so both compute the next run from the same time.
    editor.CurrentTime = CurrentTime;
    editor.exec();
    // Needed after Cancel as well, because Calc Next Run may have saved the record before that.
    RefreshRows(index);
}

// A pop-up for one alert leads straight to its results; one for several opens the list for the
// user to choose from.
void TAlertsFrm::OpenNotifications(const QList<int>& Shown)
{
    // The saved searches may have been read anew since the pop-up showed: an alert that has gone
    // meanwhile leads nowhere.
    QList<int> Indexes;
    for (const int index : Shown) {
        if (Find(index))
            Indexes.append(index);
        else
            qCInfo(lcAlerts) << "the notification of alert" << index << "was clicked after its saved search went";
    }
    if (Indexes.isEmpty())
        return;
    // Showing a hidden window runs LoadAlerts through showEvent, so the rows exist by the time
    // rowOf looks for one.
    showNormal();
    PC->setCurrentWidget(TS2);
    if (Indexes.size() != 1) {
        raise();
        return;
    }
    if (QTreeWidgetItem* row = rowOf(NFTV, Indexes.first()))
        NFTV->setCurrentItem(row);
    // The two flags make this an acknowledgement: the alert is marked as seen, its results open
    // and this window hides again.
    ExecuteAlert(Indexes.first(), true, true);
}

// A row's hint goes once the mouse has moved away from where it was built, or leaves the tree.
bool TAlertsFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FTV->viewport() && hintAt_) {
        // Each axis is measured on its own: a move of 9 pixels keeps the hint, 10 in either
        // direction hides it.
        const bool away = Event->type() == QEvent::Leave
                          || (Event->type() == QEvent::MouseMove
                              && (std::abs(QCursor::pos().x() - hintAt_->x()) >= 10
                                  || std::abs(QCursor::pos().y() - hintAt_->y()) >= 10));
        if (away) {
            hintAt_.reset();
            QToolTip::hideText();
        }
    }
    // The event is not held back, so the tree still handles its own mouse moves.
    return QWidget::eventFilter(Watched, Event);
}

void TAlertsFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Catches up on the row updates that ShowAlertRow skipped while the window was hidden.
    LoadAlerts();
}

void TAlertsFrm::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Escape:
        // Hiding leaves the timer running, so scheduled alerts go on.
        hide();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (PC->currentWidget() == TS1)
            PUMModifyClick();
        else
            PUMExecuteClick();
        return;
    case Qt::Key_Menu: {
        QTreeWidget* tree = PC->currentWidget() == TS2 ? NFTV : FTV;
        const QTreeWidgetItem* row = tree->currentItem();
        // Without a current row the menu opens at the top left corner of the list.
        const QPoint at = row ? tree->visualItemRect(row).bottomLeft() : QPoint();
        PUM->popup(tree->viewport()->mapToGlobal(at));
        return;
    }
    default:
        QWidget::keyPressEvent(Event);
    }
}

// Connects the alerts window with the pop-up, the main context and the custom search form. CSFFrm
// must exist by the time of the call, or its hooks are left unset.
void ConnectAlertWindows(TAlertsFrm& Alerts, TNotificationFrm* Notification, TMainContext& Context)
{
    Alerts.Context = &Context;
    Alerts.Notification = Notification;
    // The callbacks hold a QPointer, which turns null when the window is deleted; a late call then
    // does nothing.
    const QPointer<TAlertsFrm> alerts(&Alerts);
    if (Notification)
        Notification->OnOpenResults = [alerts](const QList<int>& Indexes) {
            if (alerts)
                alerts->OpenNotifications(Indexes);
        };
    // A saved search that looks records up first runs its lookup on the custom search form's
    // component; the query after it, or the lookup's own end, belongs to the alert run.
    if (CSFFrm) {
        CSFFrm->AlertTP = [alerts]() -> TSVTP* { return alerts ? alerts->TP : nullptr; };
        // A lookup that ends the search early is treated like a reply to the alert's query, so
        // TPComplete finishes the run.
        CSFFrm->AlertLookupEmpty = [alerts](const QString& ResponseText, int ID) {
            if (alerts)
                alerts->TPComplete(ResponseText, {}, ID);
        };
        CSFFrm->AlertLookupFailed = [alerts](const QString& StatusText, int StatusCode, int ID) {
            if (alerts)
                alerts->TPFailure(StatusText, StatusCode, ID);
        };
        // Without this report a lookup that leads to no query would leave busy_ set.
        CSFFrm->AlertSentNothing = [alerts](int ID) {
            if (alerts)
                alerts->RunSentNothing(ID);
        };
    }
}
