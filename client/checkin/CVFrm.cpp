/*
 * Shows the server's queue of synchronization events and sends the requests that refresh, process,
 * requeue or delete them. All of these go through GetQueue, which uses one server method with flag
 * headers, and TPComplete treats each reply alike: it empties the grid, shows the service's state
 * and loads the events that came. The tabs only hide or show loaded rows, so changing tabs asks
 * the server for nothing. RequeueRows decides which failed events a requeue covers, for the menu
 * and the request alike. The delete button stays hidden until the application-wide event filter
 * sees Ctrl+Shift+Delete.
 */
#include "CVFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "MainContext.h"
#include "SVExportCSV.h"
#include "SVFamilyForm.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

Q_LOGGING_CATEGORY(lcCVQueue, "stavlin.client.cvqueue")

namespace {

// The cells of a queued event.
enum Cell {
    // Positions in an event as the server sends it, which are also the grid's logical columns.
    // Columns 3, 4, 5 and 7 have no name because no code here addresses them singly.
    CellID = 0,
    CellQueued = 1,
    CellProcessed = 2,
    CellOperation = 6,
    CellCVID = 8,
    CellError = 9,
    CellMark = 10,
};
constexpr int kEventCells = 10;  // the cells the server sends; the mark is the window's own

// Indexed by the operation code, so the order must not change: code 0 reads "Record Created", code
// 3 "Document Deleted" and code 16, the last, "Unflagged for Deletion".
const QStringList kOperationTexts = {
    QStringLiteral("Record Created"),
    QStringLiteral("Document Created"),
    QStringLiteral("Record Deleted"),
    QStringLiteral("Document Deleted"),
    QStringLiteral("DT Changed"),
    QStringLiteral("MDT Changed (Delete Record)"),
    QStringLiteral("MDT Changed (Create Record)"),
    QStringLiteral("MDT Changed (Create Document)"),
    QStringLiteral("Document Status Changed"),
    QStringLiteral("Revision Created"),
    QStringLiteral("Student ID Changed"),
    QStringLiteral("Student ID Pending"),
    QStringLiteral("Student ID Assigned"),
    QStringLiteral("Document Created (Historical)"),
    QStringLiteral("Document Created (Status Match)"),
    QStringLiteral("Flagged for Deletion"),
    QStringLiteral("Unflagged for Deletion"),
};

QString Flag(bool On) { return On ? QStringLiteral("1") : QStringLiteral("0"); }

// The one test for a failed event, shared by the tabs and by requeueing: any text in the error
// cell, whether or not a processed time is set.
bool HasError(const TreeGridRow& Row) { return !Row.cell(CellError).isEmpty(); }

// Menu captions carry the server's texts; a '&' in them must not turn into a mnemonic.
QString MenuText(QString Text) { return Text.replace(u'&', QStringLiteral("&&")); }

QString EventsWord(int Count)
{
    return Count == 1 ? QStringLiteral(" Failed Event") : QStringLiteral(" Failed Events");
}

TreeGridOrder NumberOrder(int column, bool ascending) { return TreeGridNumberOrder(column, ascending); }
TreeGridOrder DateTimeOrder(int column, bool ascending) { return TreeGridDateTimeOrder(column, ascending); }

}  // namespace

QPointer<TCVFrm> CVFrm;

TCVFrm::TCVFrm(QWidget* Owner)
    : TRecordLogFrm(Owner, QStringLiteral("CVFrm"), QStringLiteral("CampusVue Queued Events"), QSize(1024, 600),
                    {{QStringLiteral("ID"), 60, NumberOrder},
                     {QStringLiteral("Queued"), 130, DateTimeOrder},
                     {QStringLiteral("Processed"), 130, DateTimeOrder},
                     {QStringLiteral("Student ID"), 80, NumberOrder},
                     {QStringLiteral("Document Type"), 120, TextOrder},
                     {QStringLiteral("Document Status"), 110, TextOrder},
                     {QStringLiteral("Operation"), 170, NumberOrder},
                     {QStringLiteral("TV ID"), 60, NumberOrder},
                     {QStringLiteral("CV ID"), 60, NumberOrder},
                     {QStringLiteral("Error"), 200, TextOrder},
                     {QString(), 22, NumberOrder}})
{
    // Replies to this window's requests land in TPComplete; the third argument is not used.
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int) { TPComplete(text, headers); };
    StyleGrid();
    // The order of these calls matters: CreateDeleteMenu connects to DeleteBtn, made in
    // CreateControls, and CreatePopupItems connects to the delete menu's actions, so each needs
    // the one before it.
    CreateControls();
    CreateDeleteMenu();
    CreatePopupItems();
    // Ctrl+Shift+Delete must reach the window whichever of its controls has the focus.
    qApp->installEventFilter(this);
}

void TCVFrm::StyleGrid()
{
    FTV->styleAsCheckList();
    FTV->setCellImage({});
    FTV->setShiftClickChecksRange(true);
    TreeGridModel* grid = FTV->grid();
    grid->setCheckColumn(CellMark);
    // Moves the mark to the left edge on screen only. Its logical number stays 10, so the other
    // cells keep the numbers they have in the server's reply.
    FTV->header()->moveSection(FTV->header()->visualIndex(CellMark), 0);
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        switch (column) {
        case CellOperation:
            return OperationText(row.cell(column));
        case CellCVID:
            // An ID of 0 is drawn as blank; the cell itself keeps "0", which is also what the CSV
            // export writes.
            return row.cell(column) == u"0" ? QString() : row.cell(column);
        case CellMark:
            // The mark's cell holds "0" or another state text that is not meant to be read, so no
            // text is drawn.
            return QString();
        default:
            return row.cell(column);
        }
    });
    grid->setCellStyle([](const TreeGridRow&, int column, TreeGridCellStyle& style) {
        if (column == CellProcessed) {
            style.bold = true;
            style.foreground = QColor(0, 128, 0);
            style.selectedForeground = QColor(0, 255, 0);
        } else if (column == CellError) {
            style.bold = true;
            style.foreground = QColor(255, 0, 0);
            style.selectedForeground = QColor(255, 200, 255);
        }
    });
}

void TCVFrm::CreateControls()
{
    CVStatusLbl = Named(new QLabel(this), "CVStatusLbl");
    CVStatusLbl->setAlignment(Qt::AlignCenter);
    TC = Named(new QTabBar(this), "TC");
    // The order must match the Tab constants RowShownOnTab compares with; "All" has no case there
    // and falls to the default.
    for (const char* caption : {"All", "Completed", "Pending", "Failed"})
        TC->addTab(QString::fromLatin1(caption));
    // Connected only after the tabs are in, because adding the first tab makes it current and
    // signals the change, which would run TCChange during construction.
    connect(TC, &QTabBar::currentChanged, this, &TCVFrm::TCChange);

    ProcessQueueBtn = Named(new QPushButton(QStringLiteral("&Process Queue"), this), "ProcessQueueBtn");
    connect(ProcessQueueBtn, &QPushButton::clicked, this, [this] { GetQueue(true); });
    RefreshBtn = Named(new QPushButton(QStringLiteral("&Refresh"), this), "RefreshBtn");
    connect(RefreshBtn, &QPushButton::clicked, this, [this] { GetQueue(); });
    DeleteBtn = Named(new QPushButton(QStringLiteral("Delete Failed Events"), this), "DeleteBtn");
    // Ctrl+Shift+Delete brings the button out; choosing a deletion or closing the window hides it
    // again.
    DeleteBtn->hide();

    auto* commands = new QHBoxLayout;
    commands->addWidget(DeleteBtn);
    commands->addStretch();
    commands->addWidget(ProcessQueueBtn);
    commands->addWidget(RefreshBtn);
    // The base's layout has to be a box layout for this cast to hold. With the label at 0 and the
    // tabs at 1, the base's first item moves to 2, and index 3 puts the buttons right below it.
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    layout->insertWidget(0, CVStatusLbl);
    layout->insertWidget(1, TC);
    layout->insertLayout(3, commands);
}

void TCVFrm::CreateDeleteMenu()
{
    DeleteBtnPUM = Named(new QMenu(this), "DeleteBtnPUM");
    // The two arguments are DeleteAllExceptInvalidDTFailed and DeleteRecordDeletedFailed, in that
    // order; with both false, as in the last item, all failed events are meant.
    DeleteBtnPUMDocumentDeleted = DeleteBtnPUM->addAction(QStringLiteral("'Document Deleted' Events"), this,
                                                          [this] { DeleteFailedClick(false, true); });
    DeleteBtnPUMAllExceptInvalidDT = DeleteBtnPUM->addAction(
        QStringLiteral("All Events Except 'Invalid Document Type'"), this, [this] { DeleteFailedClick(true, false); });
    DeleteBtnPUMAll =
        DeleteBtnPUM->addAction(QStringLiteral("All Events"), this, [this] { DeleteFailedClick(false, false); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnPUM->popup(QCursor::pos()); });
}

void TCVFrm::CreatePopupItems()
{
    // The new items are inserted before this one, so they keep the order of the calls and the
    // column command stays at the bottom.
    QAction* last = PUMCustomizeColumns;
    const auto add = [this, last](const QString& text, auto slot) {
        auto* item = new QAction(text, PUM);
        connect(item, &QAction::triggered, this, slot);
        PUM->insertAction(last, item);
        return item;
    };
    // Goes through the button because click() does nothing on a disabled one: when a reply has
    // switched processing off, this item has no effect either.
    PUMProcessQueue = add(QStringLiteral("&Process Queue"), [this] { ProcessQueueBtn->click(); });
    PUMRefresh = add(QStringLiteral("&Refresh"), [this] { RefreshBtn->click(); });
    PUMRequeue = add(QString(), [this] { RequeueClick(); });

    auto* deleteMenu = new QMenu(QStringLiteral("&Delete Failed Events..."), PUM);
    // These items trigger the button menu's own actions, so the flags for each kind of deletion
    // are set in one place.
    deleteMenu->addAction(QStringLiteral("...'Document Deleted' Events"), DeleteBtnPUMDocumentDeleted,
                          &QAction::trigger);
    deleteMenu->addAction(QStringLiteral("...All Events Except 'Invalid Document Type'"),
                          DeleteBtnPUMAllExceptInvalidDT, &QAction::trigger);
    deleteMenu->addAction(QStringLiteral("...All Events"), DeleteBtnPUMAll, &QAction::trigger);
    PUMDeleteFailed = deleteMenu->menuAction();
    PUM->insertAction(last, PUMDeleteFailed);

    PUMExportCSV = add(QStringLiteral("Export to CSV"), [this] { ExportCSVClick(); });
    PUM->insertSeparator(last);
    PUMSelectAll = add(QStringLiteral("&Select All (Ctrl+A)"), [this] { FTV->selectAllChecks(); });
    PUMDeselectAll = add(QStringLiteral("D&eselect All (Ctrl+E)"), [this] { FTV->deselectAllChecks(); });
    PUMInvertSelection = add(QStringLiteral("&Invert Selection (Ctrl+I)"), [this] { FTV->invertChecks(); });
    PUM->insertSeparator(last);
    // Checks and selection may have changed since the last time, so the items are worked out anew
    // whenever the menu opens.
    connect(PUM, &QMenu::aboutToShow, this, &TCVFrm::UpdatePUM);
}

QString TCVFrm::OperationText(const QString& Code)
{
    bool isNumber = false;
    const int code = Code.toInt(&isNumber);
    // toInt gives 0 for text that is no number, and 0 is a real code, so the flag is needed to
    // keep such text blank. A code outside the list, such as -1 or 17, also gives an empty text.
    return isNumber ? kOperationTexts.value(code) : QString();
}

// With all arguments at their defaults this is a plain refresh; the flags add work for the server
// to do.
void TCVFrm::GetQueue(bool Process, bool DeleteFailed, const QStringList& RequeueIDs,
                      bool DeleteAllExceptInvalidDTFailed, bool DeleteRecordDeletedFailed)
{
    // Any of the three flags makes it a deletion, and the general header is then sent as 1 beside
    // the narrower one. For 'Document Deleted' events the request carries DeleteFailed: 1,
    // DeleteRecordDeletedFailed: 1 and DeleteAllExceptInvalidDTFailed: 0.
    const bool deleting = DeleteFailed || DeleteAllExceptInvalidDTFailed || DeleteRecordDeletedFailed;
    // A refused deletion drops the whole request, so the queue is not refreshed either.
    if (deleting && !ConfirmDelete(DeleteAllExceptInvalidDTFailed, DeleteRecordDeletedFailed))
        return;
    if (!Context) {
        qCWarning(lcCVQueue) << "The queue cannot be requested without the main window's connection";
        return;
    }
    // Copied anew for each request, so that it goes out with the main window's connection as it
    // stands now.
    CopyMainConnection();
    TP->UI.Display = false;
    TP->UI.Parent.ActiveMsg = Process ? QStringLiteral("Processing CampusVue Queued Events - Waiting on Reply...")
                                      : QStringLiteral("Requesting CampusVue Queued Events - Waiting on Reply...");
    TP->Server.Method = TKWMethod::MethodCVGetQueue;
    TP->Server.MethodText = QStringLiteral("CV Get Queue");
    // TP serves all of this window's requests, so parameters left from an earlier one are cleared
    // before sending.
    TP->PostParams.clear();
    TP->Server.RequestHeaders = {
        QStringLiteral("Process: ") + Flag(Process),
        QStringLiteral("DeleteFailed: ") + Flag(deleting),
        QStringLiteral("DeleteRecordDeletedFailed: ") + Flag(DeleteRecordDeletedFailed),
        QStringLiteral("DeleteAllExceptInvalidDTFailed: ") + Flag(DeleteAllExceptInvalidDTFailed),
    };
    // The header is left out altogether when there is nothing to requeue, rather than sent empty.
    if (!RequeueIDs.isEmpty())
        TP->Server.RequestHeaders.append(QStringLiteral("RequeueFailedIDs: ") + WriteCommaText(RequeueIDs));
    TP->GetData();
}

bool TCVFrm::ConfirmDelete(bool DeleteAllExceptInvalidDTFailed, bool DeleteRecordDeletedFailed)
{
    platform::MessageBoxRequest question;
    question.title = QGuiApplication::applicationDisplayName();
    question.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    question.icon = platform::DialogIcon::Question;
    question.topMost = true;
    question.parent = this;
    // The narrower deletions are tested first; the plain wording about all failed events is left
    // for when neither flag is set.
    if (DeleteRecordDeletedFailed)
        question.text = QStringLiteral("Delete all failed 'Document Deleted' Events?");
    else if (DeleteAllExceptInvalidDTFailed)
        question.text = QStringLiteral("Delete all failed except for 'Invalid Document Type' Events?");
    else
        question.text = QStringLiteral("Delete all failed Events?");
    return platform::Dialogs::messageBox(question) == platform::Answer::Yes;
}

void TCVFrm::CopyMainConnection()
{
    // The window speaks as this client, whoever's connection it borrows.
    CopyConnectionKeepingUserAgent(Context->TP(), *TP);
    TP->Server.DocPort = Context->TP().Server.DocPort;
}

void TCVFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    FTV->setFocus();
    // The old rows go before the reply is examined, so a reply without events leaves an empty
    // grid. Marks set on the old rows are lost with them.
    FTV->grid()->clear();
    const QStringList items = ReadCommaText(ResponseText);
    ShowServiceState(items, ResponseHeaders);
    // A reply without this header enables the button again; only the value 1 disables it.
    ProcessQueueBtn->setEnabled(ResponseHeaderValue(ResponseHeaders, u"CVDisabled") != u"1");
    // The first three items describe the service and events start at the fourth, so three or fewer
    // mean there are none to show.
    if (items.size() > 3) {
        ShowEvents(items);
        // The new rows know nothing of the chosen tab, so its filter has to be applied again after
        // each load.
        TCChange();
    }
}

void TCVFrm::ShowServiceState(const QStringList& Items, const QStringList& ResponseHeaders)
{
    const QString message = ResponseHeaderValue(ResponseHeaders, u"ErrMsg");
    // A message from the server takes the place of the progress text, and the same header that
    // disables the process button turns "Error" into "Warning".
    if (!message.isEmpty()) {
        const bool disabled = ResponseHeaderValue(ResponseHeaders, u"CVDisabled") == u"1";
        CVStatusLbl->setText((disabled ? QStringLiteral("Warning:  ") : QStringLiteral("Error:  ")) + message);
    } else if (Items.value(0) != u"0") {
        CVStatusLbl->setText(QStringLiteral("The synchronization service is currently processing operation ") +
                             Items.value(1) + QStringLiteral(" / ") + Items.value(2));
    } else {
        CVStatusLbl->setText(QStringLiteral("The synchronization service is currently idle"));
    }
}

void TCVFrm::ShowEvents(const QStringList& Items)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (qsizetype item = 3; item < Items.size(); ++item) {
        // The reply is nested: each item from position 3 on is itself a comma-separated list
        // holding one event's cells.
        QStringList cells = ReadCommaText(Items.at(item));
        // Cuts or pads the event to the server's ten cells, so that the "0" appended next lands at
        // position 10, the mark's column, as unchecked.
        cells.resize(kEventCells);
        cells.append(QStringLiteral("0"));
        // The event's ID serves as the row's tag; a row the grid refuses is logged and the rest
        // still load.
        if (!grid->addRow({}, cells.at(CellID).toLongLong(), cells).isValid())
            qCWarning(lcCVQueue) << "Dropped a queued event whose ID is not unique:" << cells.at(CellID);
    }
    grid->endBatch();
}

bool TCVFrm::RowShownOnTab(const TreeGridRow& Row) const
{
    switch (TC->currentIndex()) {
    case TabCompleted:
        // Looks at the processed time alone, so an event that has both a time and an error shows
        // under Completed and under Failed. Pending takes those with neither, which leaves no
        // event outside all three tabs.
        return !Row.cell(CellProcessed).isEmpty();
    case TabPending:
        return Row.cell(CellProcessed).isEmpty() && !HasError(Row);
    case TabFailed:
        return HasError(Row);
    default:
        return true;
    }
}

void TCVFrm::TCChange()
{
    // Has to be paired with the restore at the end: Qt stacks override cursors, so a return in
    // between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        // Rows are hidden, not removed, so their checks survive a change of tab.
        grid->setRowHidden(index, !RowShownOnTab(grid->row(index)));
    }
    grid->endBatch();
    // The row chosen before may be hidden on this tab, so the selection and the current index are
    // dropped before the first shown row, if there is one, becomes current.
    FTV->clearSelection();
    FTV->setCurrentIndex({});
    const QModelIndexList shown = FTV->shownRows();
    if (!shown.isEmpty())
        FTV->setCurrentIndex(shown.first());
    QApplication::restoreOverrideCursor();
}

bool TCVFrm::SelectedRowIsFailed() const
{
    const QModelIndex current = FTV->currentIndex();
    // The current index alone is not enough, since it can remain when nothing is selected.
    return current.isValid() && FTV->selectionModel()->isSelected(current) && HasError(FTV->grid()->row(current));
}

QList<QModelIndex> TCVFrm::RequeueRows() const
{
    const TreeGridModel* grid = FTV->grid();
    // The selected row counts only while no row is checked. Once there are checks, they decide
    // alone, even if none of them is on a failed event.
    if (grid->checkCounts().rows == 0) {
        if (!SelectedRowIsFailed())
            return {};
        return {FTV->currentIndex().siblingAtColumn(0)};
    }
    QList<QModelIndex> rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        // Checked events without an error are passed over: of five checked rows with two failed,
        // two are requeued. The loop takes hidden rows in too.
        if (grid->isChecked(index) && HasError(grid->row(index)))
            rows.append(index);
    }
    return rows;
}

QString TCVFrm::RequeueCaption() const
{
    const QList<QModelIndex> rows = RequeueRows();
    // Counts the failed rows, not the checks. If checks exist but none is on a failed event, the
    // number is 0, and UpdatePUM hides the item.
    if (FTV->grid()->checkCounts().rows > 0)
        return QStringLiteral("Requeue ") + QString::number(rows.size()) + EventsWord(int(rows.size()));
    if (rows.isEmpty())
        return {};
    const TreeGridRow& row = FTV->grid()->row(rows.first());
    // For event 12 with the error Timeout this reads "Requeue Failed Event #12 ('Timeout')". The
    // text is left unescaped because RequeueClick also uses it as a question; UpdatePUM doubles
    // the '&' for the menu.
    return QStringLiteral("Requeue Failed Event #") + row.cell(CellID) + QStringLiteral(" ('") + row.cell(CellError) +
           QStringLiteral("')");
}

void TCVFrm::UpdatePUM()
{
    // isVisibleTo asks whether the button would show along with its window, so the answer holds
    // even while the window itself is hidden.
    PUMProcessQueue->setVisible(ProcessQueueBtn->isVisibleTo(this));
    PUMExportCSV->setVisible(FTV->grid()->rowCount() > 0);
    PUMRequeue->setVisible(!RequeueRows().isEmpty());
    PUMRequeue->setText(MenuText(RequeueCaption()));
}

void TCVFrm::RequeueClick()
{
    const QList<QModelIndex> rows = RequeueRows();
    if (rows.isEmpty())
        return;
    // The IDs are taken before the question is asked, so the request names the events the caption
    // was built from.
    QStringList ids;
    for (const QModelIndex& row : rows)
        ids.append(FTV->grid()->cell(row, CellID));

    if (platform::Dialogs::askYesNo(RequeueCaption() + u'?', this))
        GetQueue(true, false, ids);
}

void TCVFrm::DeleteFailedClick(bool DeleteAllExceptInvalidDTFailed, bool DeleteRecordDeletedFailed)
{
    // Hidden before the question is asked, so even after a No the button has to be called up again
    // with the keys.
    DeleteBtn->hide();
    GetQueue(false, true, {}, DeleteAllExceptInvalidDTFailed, DeleteRecordDeletedFailed);
}

void TCVFrm::ExportCSVClick()
{
    const QString path = ChooseCSVExportFile(this, QStringLiteral("CampusVue Queued Events - Export to CSV"),
                                             QStringLiteral("CSV (Comma Delimited) (*.csv)"), {});
    // An empty path means no file was chosen, and nothing is written.
    if (path.isEmpty())
        return;
    const TreeGridModel* grid = FTV->grid();
    QList<QStringList> lines;
    // Only the rows the current tab shows are exported.
    for (const QModelIndex& index : FTV->shownRows()) {
        QStringList fields = grid->row(index).cells;
        // The list is a copy, so the grid's cells stay as they are. Sizing it to 11 fields makes
        // sure the operation's position exists and gives all lines the same width.
        fields.resize(CellMark + 1);
        // The operation is written as the text the grid shows; the other fields go out as the
        // server sent them.
        fields[CellOperation] = OperationText(fields.at(CellOperation));
        lines.append(fields);
    }
    WriteCSVExport(this, path, lines);
}

void TCVFrm::PlaceOnShow()
{
    // A placement saved earlier in the session wins; only without one is the window set to its
    // normal state and centred.
    if (RestoreSessionPlacement())
        return;
    setWindowState(Qt::WindowNoState);
    PositionForm(this, nullptr, TSVUIPositionStyle::UIPSMiddleCenter, 0, 0, true);
}

void TCVFrm::done(int result)
{
    // The placement has to be saved before the base's done closes the window; a call on a window
    // that is not visible leaves the saved one alone.
    if (isVisible())
        SaveSessionPlacement();
    DeleteBtn->hide();
    TRecordLogFrm::done(result);
}

bool TCVFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Installed on the application, the filter sees the events of all its objects, so the cheap
    // test of the type comes first.
    if (Event->type() != QEvent::KeyPress)
        return TRecordLogFrm::eventFilter(Watched, Event);
    auto* widget = qobject_cast<QWidget*>(Watched);
    // Keys meant for other windows pass through untouched, as do those sent to objects that are
    // not widgets.
    if (widget == nullptr || widget->window() != this)
        return TRecordLogFrm::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    // The modifiers are compared as a whole, so the combination does not count with Alt held as
    // well. Returning true uses the key up, and the focused control never gets it.
    if (key->key() == Qt::Key_Delete && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        DeleteBtn->show();
        return true;
    }
    // Brings the menu items' captions and visibility up to date before the base and the grid
    // handle the key, since aboutToShow updates them only when the menu opens.
    if (widget == FTV || widget == FTV->viewport())
        UpdatePUM();
    return TRecordLogFrm::eventFilter(Watched, Event);
}
