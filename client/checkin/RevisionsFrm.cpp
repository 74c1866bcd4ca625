/*
 * Shows the revisions of one record in a grid and carries out what the user does with them. List,
 * delete and order requests share the inherited TP, and RequestComplete tells their replies apart
 * by the method last set on it; each download runs on a component of its own. Rows are identified
 * by their tag, the revision ID, because positions change with sorting, dragging and deleting. A
 * drag only rearranges the grid and sets Reordered, which turns the OK button into the commit; the
 * server learns the order when that button is clicked. GetRevisions has to run before a document
 * can be viewed, since downloads use its caller's connection.
 */
#include "RevisionsFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "DocumentRetrieval.h"
#include "MainContext.h"
#include "PreferencesFrm.h"
#include "RevEFFrm.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

Q_LOGGING_CATEGORY(lcRevisions, "stavlin.client.revisions")

QPointer<TRevisionsFrm> RevisionsFrm;

namespace {

// The server's whole reply when a record has no revisions.
const QString kNoRows = QStringLiteral("\x01");
const QString kIdle = QStringLiteral("Idle...");

// Notes and reference dates keep their order under a sort.
TreeGridOrder EqualOrder(int, bool)
{
    // The key is empty and each comparison gives 0, so no two rows count as out of order.
    return {[](const TreeGridRow&) { return TreeGridSortKey{}; },
            [](const TreeGridSortKey&, const TreeGridSortKey&) { return 0; }};
}

// "Revision 3 'a.pdf'" or, for revision "0", "Original 'a.pdf'".
QString RevisionName(const QString& Revision, const QString& FileName)
{
    const QString quoted = u'\'' + FileName + u'\'';
    return Revision == u"0" ? QStringLiteral("Original ") + quoted
                            : QStringLiteral("Revision ") + Revision + u' ' + quoted;
}

}  // namespace

// The columns must stand in the order of the Column enum, because cells are read and written by
// those values.
TRevisionsFrm::TRevisionsFrm(QWidget* Owner)
    : TRecordLogFrm(Owner, QStringLiteral("RevisionsFrm"), QStringLiteral("Document Revisions"), QSize(640, 360),
                    {{QStringLiteral("ID"), 50, TreeGridNumberOrder},
                     {QStringLiteral("Date"), 130, TreeGridDateTimeOrder},
                     {QStringLiteral("Revision"), 60, TreeGridNumberOrder},
                     {QStringLiteral("Person"), 100, TextOrder},
                     {QStringLiteral("Filename"), 150, TextOrder},
                     {QStringLiteral("Notes"), 150, EqualOrder},
                     {QStringLiteral("Reference Date"), 100, EqualOrder}})
{
    TP->OnComplete = [this](const QString& text, const QStringList&, int) { RequestComplete(text); };

    TreeGridModel* grid = FTV->grid();
    // Changes only what is painted. The cells keep "0" and "", which UpdateMenuItems and the style
    // below still test.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        const QString cell = row.cell(column);
        if (column == ColRevision && cell == u"0")
            return QString();
        if (column == ColPerson && cell.isEmpty())
            return QStringLiteral("User Deleted");
        return cell;
    });
    grid->setCellStyle([](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        // A revision whose author's account is gone.
        if (column == ColPerson && row.cell(column).isEmpty())
            style.foreground = QColor(Qt::red);
    });

    // Removes the handlers this window already has on the button, so that a click runs OKBtnClick
    // alone. Another handler that closed the window would get in the way of committing a new
    // order.
    disconnect(OKBtn, &QPushButton::clicked, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, &TRevisionsFrm::OKBtnClick);
    SetReordered(false);

    // Mouse events of an item view arrive at its viewport, so the filter for dragging is installed
    // there and not on FTV.
    FTV->viewport()->installEventFilter(this);
    CreateMenuItems();
}

void TRevisionsFrm::CreateMenuItems()
{
    PUMViewDocument = new QAction(QStringLiteral("&View Document"), PUM);
    PUMModifyProps = new QAction(QStringLiteral("&Modify Properties"), PUM);
    PUMDeleteRevision = new QAction(QStringLiteral("&Delete Revision"), PUM);
    PUMViewDocument->setObjectName(QStringLiteral("PUMViewDocument"));
    PUMModifyProps->setObjectName(QStringLiteral("PUMModifyProps"));
    PUMDeleteRevision->setObjectName(QStringLiteral("PUMDeleteRevision"));
    PUM->insertActions(PUMCustomizeColumns, {PUMViewDocument, PUMModifyProps, PUMDeleteRevision});
    PUM->insertSeparator(PUMCustomizeColumns);
    // The lambda drops the bool that triggered carries; connected directly, it would be taken for
    // CloseAfterwards.
    connect(PUMViewDocument, &QAction::triggered, this, [this] { PUMViewDocumentClick(); });
    connect(PUMModifyProps, &QAction::triggered, this, &TRevisionsFrm::PUMModifyPropsClick);
    connect(PUMDeleteRevision, &QAction::triggered, this, &TRevisionsFrm::PUMDeleteRevisionClick);
    connect(PUM, &QMenu::aboutToShow, this, &TRevisionsFrm::UpdateMenuItems);
    // A double click does not open the menu, so the item states are brought up to date here first.
    // The view call checks the selection itself and does not depend on the action being enabled.
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateMenuItems();
        PUMViewDocumentClick();
    });
}

// Runs just before the menu opens, so rights and selection are current. Revision "0", the
// original, can be viewed and have its properties changed but not be deleted here. With no
// selection the items are disabled and keep their last texts.
void TRevisionsFrm::UpdateMenuItems()
{
    const bool selected = SelectedRow().isValid();
    const QString revision = SelectedCell(ColRevision);
    const QString name = RevisionName(revision, SelectedCell(ColFilename));
    PUMViewDocument->setEnabled(selected);
    PUMModifyProps->setEnabled(selected && MayManageRevisions());
    PUMDeleteRevision->setEnabled(selected && MayManageRevisions() && revision != u"0");
    if (!selected)
        return;
    PUMViewDocument->setText(QStringLiteral("View ") + name);
    PUMDeleteRevision->setText(QStringLiteral("Delete ") + name);
}

bool TRevisionsFrm::MayManageRevisions() const
{
    return CurrentProfile.RevisionManagement;
}

// The current row of a view need not be selected, so both are required. The result is in column 0,
// or invalid when no row qualifies.
QModelIndex TRevisionsFrm::SelectedRow() const
{
    const QModelIndex current = FTV->currentIndex();
    if (!current.isValid() || !FTV->selectionModel()->isRowSelected(current.row(), current.parent()))
        return {};
    return current.siblingAtColumn(0);
}

// Gives "" both for an empty cell and for no selection; a caller that must tell them apart asks
// SelectedRow first.
QString TRevisionsFrm::SelectedCell(int Column) const
{
    const QModelIndex row = SelectedRow();
    return row.isValid() ? FTV->grid()->cell(row, Column) : QString();
}

void TRevisionsFrm::SetReordered(bool Value)
{
    Reordered = Value;
    OKBtn->setText(Value ? QStringLiteral("Commit Changes") : QStringLiteral("Close"));
}

// RecordID must be set before the call. The caller is kept as a QPointer: once it is destroyed,
// viewing a document does nothing, and no dangling connection is used.
void TRevisionsFrm::GetRevisions(const TSVTP& CallerTP, bool AutoView)
{
    callerTP_ = &CallerTP;
    autoView_ = AutoView;
    RequestRows(CallerTP, TKWMethod::MethodGetRevisions, QStringLiteral("Get Revisions"),
                QStringLiteral("Requesting Document Revisions for Record #") + RecordID +
                    QStringLiteral(" - Waiting on Reply..."));
}

// Sets every field that differs between requests, the headers too: an empty list clears the "ID: "
// header an earlier order commit left on the shared component. The method stays on TP, where
// RequestComplete reads it.
void TRevisionsFrm::SendRequest(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                                const QStringList& Headers, const QStringList& Params)
{
    TP->UI.Parent.ActiveMsg = ActiveMsg;
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    TP->Server.RequestHeaders = Headers;
    TP->PostParams = Params;
    TP->GetData();
}

// A successful order commit closes the window whatever the reply says; the other two replies
// change the grid and leave it open.
void TRevisionsFrm::RequestComplete(const QString& Reply)
{
    switch (TP->Server.Method) {
    case TKWMethod::MethodGetRevisions: ShowRevisions(Reply); return;
    case TKWMethod::MethodDeleteRevision: RemoveDeletedRow(Reply); return;
    case TKWMethod::MethodModifyRevisionOrder: accept(); return;
    default: qCWarning(lcRevisions) << "Unexpected reply to method" << int(TP->Server.Method);
    }
}

void TRevisionsFrm::ShowRevisions(const QString& Reply)
{
    // A list fresh from the server is in the server's order, so moves that were not committed are
    // gone and the button reads "Close" again.
    SetReordered(false);
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    grid->clear();
    if (Reply != kNoRows) {
        for (const ListReplyRow& row : ReadListReply(Reply)) {
            // The cells are the first seven fields, ColID to ColRefDate. The grid refuses a tag it
            // already has, so a repeated ID is logged and its first row stays.
            if (!grid->addRow({}, row.value(ColID).toLongLong(), row.toStringList(0, ColRefDate + 1)).isValid())
                qCWarning(lcRevisions) << "Dropped a revision whose ID is not unique:" << row.value(ColID);
        }
    }
    grid->endBatch();
    // Reads the flag and clears it in one step, so a later reload does not open a document again.
    // An empty list uses the flag up as well.
    if (!std::exchange(autoView_, false) || grid->rowCount() == 0)
        return;
    // PUMViewDocumentClick works on the selected row, so the first one is selected before the
    // call.
    FTV->setCurrentIndex(grid->index(0, 0));
    PUMViewDocumentClick(true);
}

// The row is found by the ID in the reply and not by the selection, which may have moved while the
// request was under way. The log gets at most 40 characters of an unexpected reply.
void TRevisionsFrm::RemoveDeletedRow(const QString& Reply)
{
    bool isNumber = false;
    const qint64 revisionID = Reply.trimmed().toLongLong(&isNumber);
    const QModelIndex row = isNumber ? FTV->grid()->find(revisionID) : QModelIndex();
    if (!row.isValid()) {
        qCWarning(lcRevisions) << "The server deleted a revision the list does not show:" << Reply.left(40);
        return;
    }
    FTV->grid()->removeRow(row);
}

void TRevisionsFrm::PUMDeleteRevisionClick()
{
    const QModelIndex row = SelectedRow();
    if (!row.isValid())
        return;
    const QString revision = RevisionName(SelectedCell(ColRevision), SelectedCell(ColFilename));
    if (!platform::Dialogs::askYesNo(QStringLiteral("Delete ") + revision + u'?', this))
        return;
    // The row stays in the list until the server's reply names it; RemoveDeletedRow takes it out
    // then.
    SendRequest(TKWMethod::MethodDeleteRevision, QStringLiteral("Delete Revision"),
                QStringLiteral("Deleting Revision - Waiting on Reply..."), {},
                {RecordID, QString::number(FTV->grid()->tag(row))});
}

void TRevisionsFrm::OKBtnClick()
{
    if (Reordered)
        CommitOrder();
    else
        accept();
}

// Sends one "ID,position" pair per row, counted from 0 in the order shown: rows with the IDs 17,
// 12 and 15 give "17,0", "12,1" and "15,2". The record goes into a header, as the parameters hold
// nothing but pairs. Reordered is not cleared here, so the button keeps offering the commit until
// a new list arrives.
void TRevisionsFrm::CommitOrder()
{
    TreeGridModel* grid = FTV->grid();
    QStringList order;
    for (int position = 0; position < grid->rowCount(); ++position)
        order.append(QString::number(grid->tag(grid->index(position, 0))) + u',' + QString::number(position));
    SendRequest(TKWMethod::MethodModifyRevisionOrder, QStringLiteral("Modify Revision Order"),
                QStringLiteral("Modifying Revision Order - Waiting on Reply..."),
                {QStringLiteral("ID: ") + RecordID}, order);
}

QString TRevisionsFrm::RevisionFileName(const QString& RevisionID, const QString& FileName) const
{
    // Every part of the path comes from the server or the caller: numbers and a plain file name
    // keep the download inside the working folder.
    bool recordIsNumber = false;
    bool revisionIsNumber = false;
    const qint64 record = RecordID.toLongLong(&recordIsNumber);
    const qint64 revision = RevisionID.toLongLong(&revisionIsNumber);
    const QString name = PlainFileName(FileName);
    const QString workingFolder = GetTempDir();
    if (!recordIsNumber || !revisionIsNumber || name.isEmpty() || workingFolder.isEmpty())
        return {};
    // Record 42, revision 7 and "a.pdf" give "Docs/42/7/a.pdf" below the working folder, so files
    // of the same name from different revisions do not overwrite each other. The working folder
    // must end with a separator, as none is added. The numbers are filled into the literal alone,
    // so a percent sign in the working folder is left as it is.
    const QString folder = workingFolder + QStringLiteral("Docs/%1/%2").arg(record).arg(revision);
    if (!QDir().mkpath(folder)) {
        qCWarning(lcRevisions) << "Cannot create the download folder" << folder;
        return {};
    }
    return folder + u'/' + name;
}

// Needs a selected row and the connection GetRevisions remembered; without either it does nothing.
// The download runs on after this method returns.
void TRevisionsFrm::PUMViewDocumentClick(bool CloseAfterwards)
{
    const QModelIndex row = SelectedRow();
    if (!row.isValid() || !callerTP_)
        return;
    const QString revisionID = QString::number(FTV->grid()->tag(row));
    const QString target = RevisionFileName(revisionID, SelectedCell(ColFilename));
    if (target.isEmpty()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The revision's file '%1' cannot be saved on this computer.")
                                           .arg(SelectedCell(ColFilename)),
                                       this);
        return;
    }
    auto* docTP = new TSVTP(this);
    docTP->setObjectName(QStringLiteral("DocTP"));
    CopyConnection(*callerTP_, *docTP);
    docTP->Server.DocPort = callerTP_->Server.DocPort;
    docTP->ID = RecordID.toInt();
    docTP->UI.Caption = QGuiApplication::applicationDisplayName() + QStringLiteral(" Document Download");
    docTP->UI.Display = true;
    docTP->Server.Method = TKWMethod::MethodGetDocumentRevision;
    docTP->Server.MethodText = QStringLiteral("Get Document Revision");
    docTP->PostParams = {RecordID, revisionID};
    docTP->SaveAs.Filename = target;
    docTP->SaveAs.ExecuteOnComplete = OpenAfterDownload(Context && Context->Preferences().UseInternalViewer, target);
    docTP->SaveAs.DeleteOnCancel = true;
    docTP->SaveAs.DeleteOnError = true;
    // Each view has its own component; it goes once its download has ended either way.
    docTP->OnComplete = [this, docTP, CloseAfterwards](const QString&, const QStringList&, int) {
        docTP->deleteLater();
        if (CloseAfterwards && isVisible())
            OKBtn->click();
    };
    docTP->OnCancelled = [docTP](int) { docTP->deleteLater(); };
    docTP->OnFailure = [this, docTP](const QString& text, int code, int id) {
        docTP->deleteLater();
        ShowDownloadFailure(this, text, code, id);
    };
    docTP->GetFile();
}

// Fills the shared dialog completely before exec, since it still holds the values of its last use.
// A revision without a reference date starts with the current time. The row is not touched here:
// ShowRevisionProperties updates it when the server has answered.
void TRevisionsFrm::PUMModifyPropsClick()
{
    const QModelIndex row = SelectedRow();
    if (!row.isValid() || !RevEFFrm)
        return;
    RevEFFrm->ConnectionTP = TP;
    RevEFFrm->RevisionID = QString::number(FTV->grid()->tag(row));
    RevEFFrm->NotesMemo->setText(SelectedCell(ColNotes));
    const QString refDate = SelectedCell(ColRefDate);
    if (refDate.isEmpty())
        RevEFFrm->RefDateDTP->SetValue(Now());
    else
        RevEFFrm->RefDateDTP->SetText(refDate);
    RevEFFrm->exec();
}

// The reply can come after the list was reloaded or the row deleted; an ID that is no longer shown
// is ignored.
void TRevisionsFrm::ShowRevisionProperties(qint64 RevisionID, const QString& Notes, const QString& RefDate)
{
    TreeGridModel* grid = FTV->grid();
    const QModelIndex row = grid->find(RevisionID);
    if (!row.isValid())
        return;
    grid->setCell(row, ColNotes, Notes);
    grid->setCell(row, ColRefDate, RefDate);
}

void TRevisionsFrm::DropRow(const QModelIndex& Dragged, const QModelIndex& Target)
{
    TreeGridModel* grid = FTV->grid();
    if (!Dragged.isValid() || !Target.isValid() || Target.row() == Dragged.row() ||
        grid->cell(Target, ColDate) == u"0")
        return;
    // Works on copies of the rows, because ReplaceRows empties the grid before it fills it again.
    QList<TreeGridRow> rows;
    for (int position = 0; position < grid->rowCount(); ++position)
        rows.append(grid->row(grid->index(position, 0)));
    const int from = Dragged.row();
    const int to = Target.row();
    // Taking the row out shifts those below it up by one. From 1 to 4, the target now stands at 3,
    // and inserting at 3 lands directly above it. From 4 to 1, the target has not moved and 1 is
    // right. From 1 to 2, inserting at 2 lands below the target, which is the swap.
    const TreeGridRow moved = rows.takeAt(from);
    // Directly above the target; only the row just below swaps places instead.
    rows.insert(to == from + 1 ? to : (to > from ? to - 1 : to), moved);
    ReplaceRows(rows, moved.tag);
    SetReordered(true);
}

// Clearing makes the old indexes useless, so the row to select is given by its tag and looked up
// in the new rows.
void TRevisionsFrm::ReplaceRows(const QList<TreeGridRow>& Rows, qint64 SelectTag)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    grid->clear();
    for (const TreeGridRow& row : Rows)
        grid->addRow({}, row.tag, row.cells);
    grid->endBatch();
    FTV->setCurrentIndex(grid->find(SelectTag));
}

// Drags the row that was selected before the press, not the one under the pointer, since the
// filter sees the press before the view does. True makes the filter swallow the press; false lets
// the view treat it as an ordinary Shift click.
bool TRevisionsFrm::StartDrag()
{
    const QModelIndex selected = SelectedRow();
    if (!selected.isValid() || !MayManageRevisions())
        return false;
    draggedRow_ = selected;
    FTV->viewport()->setCursor(Qt::DragMoveCursor);
    return true;
}

void TRevisionsFrm::EndDrag(const QPoint& Where)
{
    // The drag is over before DropRow rebuilds the grid, so no state of it is left behind. A
    // release outside the rows gives an invalid target, which DropRow ignores.
    const QModelIndex dragged = draggedRow_;
    draggedRow_ = QPersistentModelIndex();
    FTV->viewport()->unsetCursor();
    DropRow(dragged, FTV->indexAt(Where).siblingAtColumn(0));
}

bool TRevisionsFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (Watched != FTV->viewport()
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return TRecordLogFrm::eventFilter(Watched, Event);
    // The cast holds because only the three mouse event types get past the test above.
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    switch (type) {
    case QEvent::MouseButtonPress:
        return mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::ShiftModifier) && StartDrag();
    case QEvent::MouseMove:
        if (!draggedRow_.isValid())
            return false;
        // The current row follows the pointer to show the target; draggedRow_ remembers where the
        // drag began.
        if (const QModelIndex under = FTV->indexAt(mouse->position().toPoint()); under.isValid())
            FTV->setCurrentIndex(under.siblingAtColumn(0));
        return true;
    case QEvent::MouseButtonRelease:
        if (!draggedRow_.isValid())
            return false;
        EndDrag(mouse->position().toPoint());
        return true;
    default: return false;
    }
}

// A show by the program empties the grid, so rows of the previous record do not appear while the
// new list is on its way. A spontaneous show, such as restoring the minimized window, keeps them.
void TRevisionsFrm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FTV->grid()->clear();
    TRecordLogFrm::showEvent(event);
}

// Accepting and rejecting both end here. A drag still running is dropped, or the next opening
// would continue it with a row of the old list.
void TRevisionsFrm::done(int result)
{
    draggedRow_ = QPersistentModelIndex();
    FTV->viewport()->unsetCursor();
    TRecordLogFrm::done(result);
}
