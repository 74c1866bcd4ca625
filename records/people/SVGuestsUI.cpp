/*
 * Shows the guests in a checkable grid with name and e-mail filters and runs the commands on them.
 * The list load, the account switches and the export share one request object, TP, and their
 * replies meet in GuestsReplied, which tells them apart by the method last set on TP. Create,
 * modify and delete go through a single kept guest object instead, and GuestChanged applies their
 * results to single rows without reloading the list. Rows are found again by record ID, held as
 * the row's tag, because positions can change while a reply is on its way. Delete and the account
 * commands take the checked rows if there are any, otherwise the focused one.
 */
#include "SVGuestsUI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "NewRecordReply.h"
#include "SVExportCSV.h"
#include "SVGuest.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>

Q_LOGGING_CATEGORY(lcGuests, "stavlin.records.guests")

namespace {

// Column 0 holds the check mark as "0" or "1". The numbers follow the order of the cells given to
// addRow in LoadRows and GuestChanged, so all three must change together.
constexpr int kNameColumn = 1;
constexpr int kEMailColumn = 2;
constexpr int kEnabledColumn = 3;
constexpr int kLastLoginColumn = 4;
constexpr int kCheckImage = 0;
// The position of the picture that StyleColumns appends, so it holds only while the family's image
// list has exactly two entries before it.
constexpr int kGuestImage = 2;
// The guest the portal cannot do without.
constexpr qint64 kProtectedGuest = 1;
constexpr int kMinimumWidth = 663;
// Counts the window frame as well; showEvent takes the frame's share off before it sets the limit.
constexpr int kMaximumHeight = 465;

const QString kRequestingGuests = QStringLiteral("Requesting Guests - Waiting On Reply...");

// Record commands and account changes need the right that gates the portal's administration; the
// same window opened as a picker by any other user only lists.
bool MayManageGuests()
{
    return CurrentProfile.PortalManagement;
}

// Draws a head above rounded shoulders on a transparent ground. A QPixmap needs the running GUI
// application, so this must not be used to initialise a static object.
QPixmap GuestPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkBlue);
    painter.setBrush(QColor(120, 160, 220));
    painter.drawEllipse(5, 1, 6, 6);
    painter.drawRoundedRect(2, 8, 12, 7, 3, 3);
    return picture;
}

// How a question or status text names one guest: 'name' (e-mail).
QString NamedGuest(const TreeGridModel* Grid, const QModelIndex& Row)
{
    return SingleQuoted(Grid->cell(Row, kNameColumn)) + QStringLiteral(" (") + Grid->cell(Row, kEMailColumn) + u')';
}

// An empty filter lets any cell through; otherwise the cell must begin with the filter, ignoring
// case. "an" keeps "Anna" but not "Hanna".
bool StartsWithFilter(const QString& Cell, const QString& Filter)
{
    return Filter.isEmpty() || Cell.startsWith(Filter, Qt::CaseInsensitive);
}

}  // namespace

// The base constructor has already built the grid, the menu and the button row, which the steps
// below extend. RewireCommands has to come after it for the same reason: it replaces connections
// that exist by then.
TSVGuestsUIFrm::TSVGuestsUIFrm() : TSVListUIFrm(GuestFamily())
{
    CreateFilters();
    ExtendPopup();
    RewireCommands();
    StyleColumns();
    SetMinimumWindowSize({kMinimumWidth, 0});
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) {
        GuestsReplied(text, headers, id);
    };
}

void TSVGuestsUIFrm::CreateFilters()
{
    FilterNameLE = Named(new QLineEdit(this), "FilterNameLE");
    FilterEMailLE = Named(new QLineEdit(this), "FilterEMailLE");
    auto* nameLbl = Named(new QLabel(QStringLiteral("Name:"), this), "FilterNameLbl");
    auto* eMailLbl = Named(new QLabel(QStringLiteral("E-Mail:"), this), "FilterEMailLbl");
    nameLbl->setBuddy(FilterNameLE);
    eMailLbl->setBuddy(FilterEMailLE);
    ButtonRow->insertWidget(0, nameLbl);
    ButtonRow->insertWidget(1, FilterNameLE);
    ButtonRow->insertWidget(2, eMailLbl);
    ButtonRow->insertWidget(3, FilterEMailLE);
    // textChanged also fires when code changes the text, which is how ClearFiltersClick brings
    // hidden rows back without calling ApplyFilters itself.
    for (QLineEdit* filter : {FilterNameLE, FilterEMailLE})
        connect(filter, &QLineEdit::textChanged, this, &TSVGuestsUIFrm::ApplyFilters);
}

void TSVGuestsUIFrm::ExtendPopup()
{
    // Each action gets the menu as its parent and is deleted with it.
    const auto item = [this](const char* name, const QString& caption) {
        return Named(new QAction(caption, PUM), name);
    };
    PUMEnableAccount = item("PUMEnableAccount", QStringLiteral("&Enable Account"));
    PUMDisableAccount = item("PUMDisableAccount", QStringLiteral("&Disable Account"));
    PUMExportGuests = item("PUMExportGuests", QStringLiteral("Export Guests"));
    PUMClearFilters = item("PUMClearFilters", QStringLiteral("Clear Filters"));
    const QList<QAction*> items = PUM->actions();
    // The new items go before whatever follows PUMDelete. If nothing follows, value() gives null
    // and insertActions appends them at the end.
    QAction* afterDelete = items.value(items.indexOf(PUMDelete) + 1);
    PUM->insertActions(afterDelete, {PUMEnableAccount, PUMDisableAccount});
    // Both calls insert directly before PUMSelectAll, so the export item comes first and the
    // separator ends up between it and the selection items.
    PUM->insertAction(PUMSelectAll, PUMExportGuests);
    PUM->insertSeparator(PUMSelectAll);
    PUM->addAction(PUMClearFilters);
    connect(PUMEnableAccount, &QAction::triggered, this, [this] { AccountsClick(true); });
    connect(PUMDisableAccount, &QAction::triggered, this, [this] { AccountsClick(false); });
    connect(PUMExportGuests, &QAction::triggered, this, &TSVGuestsUIFrm::ExportGuestsClick);
    connect(PUMClearFilters, &QAction::triggered, this, &TSVGuestsUIFrm::ClearFiltersClick);
}

// The record commands go through the one kept guest component and report to this window's own
// row update.
void TSVGuestsUIFrm::RewireCommands()
{
    // A null slot removes all connections from that signal to this window, so one click cannot run
    // two handlers. The disconnects must stay ahead of the connects, or they would remove the new
    // handlers too.
    disconnect(PUMCreate, &QAction::triggered, this, nullptr);
    disconnect(PUMModify, &QAction::triggered, this, nullptr);
    disconnect(PUMDelete, &QAction::triggered, this, nullptr);
    connect(PUMCreate, &QAction::triggered, this, &TSVGuestsUIFrm::CreateGuestClick);
    connect(PUMModify, &QAction::triggered, this, &TSVGuestsUIFrm::ModifyGuestClick);
    connect(PUMDelete, &QAction::triggered, this, &TSVGuestsUIFrm::DeleteGuestClick);
    disconnect(FTV, &QTreeView::doubleClicked, this, nullptr);
    connect(FTV, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            ModifyGuestClick();
    });
    // The menu is brought up to date before it opens, since its captions and visible items depend
    // on the focused row and the checks at that moment.
    disconnect(FTV, &TreeGridView::popupRequested, this, nullptr);
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        UpdateGuestPopup();
        PUM->popup(where);
    });
}

void TSVGuestsUIFrm::StyleColumns()
{
    // Appending to the family's list keeps the existing image numbers valid, kCheckImage among
    // them.
    QList<QPixmap> images = FTV->images();
    images.append(GuestPicture());
    FTV->setImages(images);
    FTV->setCellImage([](const TreeGridRow& row, int column) {
        if (column == 0)
            return row.cell(0) == u"1" ? kCheckImage : -1;
        return column == kNameColumn ? kGuestImage : -1;
    });
    // The name leaves room for the guest's picture in front of it.
    FTV->grid()->setDisplayText([](const TreeGridRow& row, int column) {
        // The check column shows its picture only; without the empty text the stored "0" or "1"
        // would appear beside it.
        if (column == 0)
            return QString();
        return column == kNameColumn ? QStringLiteral("     ") + row.cell(column) : row.cell(column);
    });
    // Columns that do not hold plain text need their own comparison: as text, "10" would sort
    // before "9".
    FTV->setSortOrder([](int column, int direction) {
        const bool ascending = direction == 1;
        if (column == 0)
            return TreeGridNumberOrder(column, ascending);
        if (column == kLastLoginColumn)
            return TreeGridDateTimeOrder(column, ascending);
        return TreeGridTextOrder(column, ascending);
    });
}

TSVRecord* TSVGuestsUIFrm::NewRecord()
{
    return new TSVGuest(this);
}

QString TSVGuestsUIFrm::FocusedCell(int Column) const
{
    return FTV->grid()->cell(FTV->currentIndex(), Column);
}

// Sets captions, visibility and enabled state from the user's right, the focused row and the
// checks. eventFilter reads these states to decide whether a key may run its command, so they must
// be refreshed before they are read.
void TSVGuestsUIFrm::UpdateGuestPopup()
{
    const bool right = MayManageGuests();
    const QModelIndex focused = FTV->currentIndex();
    const int checked = CheckedCount();
    const bool rowChosen = right && (focused.isValid() || checked > 0);
    const QString name = SingleQuoted(FocusedCell(kNameColumn));
    // With 3 rows checked the captions give this count instead of a name, matching the rows the
    // commands will take. Modify is the exception: it names and opens the focused row whatever is
    // checked.
    const QString selected = QString::number(checked) + QStringLiteral(" Selected Item") + PluralSuffix(checked);
    PUMCreate->setVisible(right);
    PUMModify->setText(QStringLiteral("&Modify Guest ") + name + QStringLiteral(" (Enter)"));
    PUMDelete->setText(checked > 0 ? QStringLiteral("&Delete ") + selected + QStringLiteral(" (Del)")
                                   : QStringLiteral("&Delete Guest ") + name + QStringLiteral(" (Del)"));
    PUMEnableAccount->setText(checked > 0 ? QStringLiteral("&Enable Account for ") + selected
                                          : QStringLiteral("&Enable Account for Guest ") + name);
    PUMDisableAccount->setText(checked > 0 ? QStringLiteral("&Disable Account for ") + selected
                                           : QStringLiteral("&Disable Account for Guest ") + name);
    for (QAction* item : {PUMModify, PUMDelete, PUMEnableAccount, PUMDisableAccount})
        item->setVisible(rowChosen);
    // Decided on every opening, however the menu is opened.
    PUMDelete->setEnabled(focused.isValid() && FTV->grid()->tag(focused) != kProtectedGuest);
    // Tests the untrimmed text, so a filter of spaces alone, which hides nothing, can still be
    // cleared.
    PUMClearFilters->setEnabled(!FilterNameLE->text().isEmpty() || !FilterEMailLE->text().isEmpty());
}

// Makes the guest object on first use and hands out the same one afterwards. Caption, idle message
// and settings key are set anew on each call, but ActiveMsg keeps the previous command's text
// until the caller sets or clears it.
TSVGuest& TSVGuestsUIFrm::KeptGuest(const QString& Caption)
{
    if (!guest_) {
        guest_ = new TSVGuest(this);
        guest_->setObjectName(QStringLiteral("Guest"));
        guest_->OnComplete = [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
            GuestChanged(text, headers, id, action);
        };
    }
    guest_->UI.Caption = Caption;
    guest_->UI.Parent.IdleMsg.clear();
    guest_->UI.Settings.RegKeyPath = RecordKey();
    return *guest_;
}

// Every command checks the right itself: a key or a double click reaches it without the menu.
void TSVGuestsUIFrm::CreateGuestClick()
{
    if (!MayManageGuests())
        return;
    TSVGuest& guest = KeptGuest(QStringLiteral("Create Guest"));
    guest.UI.Parent.ActiveMsg = QStringLiteral("Creating Guest - Waiting On Reply...");
    // Passed on at each create, because EnumGuests can have given this window another name since
    // the last one.
    guest.MDTName = MDTName;
    guest.CreateGuest(ParentMDTID, TP, true, false);
}

void TSVGuestsUIFrm::ModifyGuestClick()
{
    const QModelIndex focused = FTV->currentIndex();
    if (!MayManageGuests() || !focused.isValid())
        return;
    TSVGuest& guest = KeptGuest(QStringLiteral("Modify ") + SingleQuoted(FocusedCell(kNameColumn)));
    // Removes the text an earlier create or delete left on the shared guest object.
    guest.UI.Parent.ActiveMsg.clear();
    guest.GetGuest(QString::number(FTV->grid()->tag(focused)), TP, true, false);
}

void TSVGuestsUIFrm::DeleteGuestClick()
{
    const int checked = CheckedCount();
    const QModelIndex focused = FTV->currentIndex();
    if (!MayManageGuests() || (checked == 0 && !focused.isValid()))
        return;
    const QString question = checked > 0
                                 ? QStringLiteral("Delete Selected Guest") + PluralSuffix(checked) + QStringLiteral(" (")
                                       + QString::number(checked) + QStringLiteral(" Selected Item") + PluralSuffix(checked)
                                       + QStringLiteral(")")
                                 : QStringLiteral("Delete Guest ") + NamedGuest(FTV->grid(), focused) + u'?';
    TreeGridModel* grid = FTV->grid();
    // The question is modal: replies of the guest window may remove rows while it waits.
    const qint64 focusedTag = focused.isValid() ? grid->tag(focused) : 0;
    if (!platform::Dialogs::askYesNo(question, this))
        return;
    TSVGuest& guest = KeptGuest(QStringLiteral("Delete Guest") + (checked > 0 ? PluralSuffix(checked) : QString()));
    // The tag is passed rather than the index taken before the question, as that index could be
    // out of date by now. Each call of the callback deletes one guest under a status text naming
    // its row; GuestChanged takes the row out.
    DeleteRows(checked > 0, focusedTag, [this, grid, &guest](const QModelIndex& row, qint64 tag) {
        guest.UI.Parent.ActiveMsg = QStringLiteral("Deleting ") + NamedGuest(grid, row) + QStringLiteral(" - Waiting On Reply...");
        return guest.DeleteGuest(QString::number(tag), TP, true, true);
    });
}

void TSVGuestsUIFrm::GuestChanged(const QString& ResponseText, const QStringList&, int ID, TSVAction Action)
{
    const QStringList fields = ReadCommaText(ResponseText);
    // Worked out for all actions but dereferenced only for a create, which has already returned if
    // the reply held no new ID.
    const std::optional<qint64> created = NewRecordID(fields.value(0));
    if (Action == TSVAction::ActionCreate && !created) {
        ShowNoNewRecord(this, ID);
        return;
    }
    TreeGridModel* grid = FTV->grid();
    switch (Action) {
    case TSVAction::ActionCreate:
        // A create reply has the new ID in front, so the name is field 1 here, whereas a modify
        // reply starts with the name as field 0. The new row begins unchecked and without a last
        // login.
        grid->addRow({}, *created,
                     {QStringLiteral("0"), fields.value(1), fields.value(2), FlagToYesNo(fields.value(3)), QString()});
        break;
    case TSVAction::ActionModify:
        // The guest may have left the list in the meantime; then there is nothing to update.
        if (const QModelIndex row = grid->find(ID); row.isValid()) {
            grid->setCell(row, kNameColumn, fields.value(0));
            grid->setCell(row, kEMailColumn, fields.value(1));
            grid->setCell(row, kEnabledColumn, FlagToYesNo(fields.value(2)));
        }
        break;
    case TSVAction::ActionDelete:
        if (const QModelIndex row = grid->find(ID); row.isValid())
            grid->removeRow(row);
        break;
    case TSVAction::ActionView:
    case TSVAction::ActionGetFile:
        break;
    }
}

// Sends one request for all chosen guests, unlike deletion, which works guest by guest.
void TSVGuestsUIFrm::AccountsClick(bool Enable)
{
    const int checked = CheckedCount();
    const QModelIndex focused = FTV->currentIndex();
    if (!MayManageGuests() || (checked == 0 && !focused.isValid()))
        return;
    const QString verb = Enable ? QStringLiteral("Enabling ") : QStringLiteral("Disabling ");
    // GuestsReplied picks the handler by this method, so it must stay unchanged until the reply is
    // in. The other request fields are reset because the list load and the export use the same TP.
    TP->Server.Method = Enable ? TKWMethod::MethodEnableGuest : TKWMethod::MethodDisableGuest;
    TP->Server.MethodText.clear();
    TP->Server.RequestHeaders.clear();
    TP->PostParams.clear();
    const TreeGridModel* grid = FTV->grid();
    if (checked > 0) {
        TP->UI.Parent.ActiveMsg = verb + QString::number(checked) + QStringLiteral(" Guest") + PluralSuffix(checked)
                                  + QStringLiteral(" - Waiting On Reply...");
        // Collects the IDs from the last row up: with rows 4, 7 and 9 in the grid and 4 and 9
        // checked, the parameters are 9, 4.
        for (int row = grid->rowCount() - 1; row >= 0; --row) {
            const QModelIndex index = grid->index(row, 0);
            if (grid->cell(index, 0) != u"0")
                TP->PostParams.append(QString::number(grid->tag(index)));
        }
    } else {
        TP->UI.Parent.ActiveMsg = verb + NamedGuest(grid, focused) + QStringLiteral(" - Waiting On Reply...");
        TP->PostParams.append(QString::number(grid->tag(focused)));
    }
    TP->GetData();
}

// The reply lists the IDs of the changed guests, with an error text in front if notifications
// failed. "Mail failed,12,15" gives a warning about two guests and then updates rows 12 and 15.
void TSVGuestsUIFrm::AccountsReplied(const QString& ResponseText, bool Enabled)
{
    QStringList items = ReadCommaText(ResponseText);
    bool isID = false;
    items.value(0).toLongLong(&isID);
    // An empty reply also fails the number test, so the list is checked first; takeFirst must not
    // be called on an empty list.
    if (!items.isEmpty() && !isID) {
        const QString errors = items.takeFirst();
        const qint64 count = items.size();
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                QStringLiteral("The Guest") + PluralSuffix(count) + QLatin1Char(' ')
                    + PluralVerb(count, QStringLiteral("was"))
                    + (Enabled ? QStringLiteral(" successfully enabled.") : QStringLiteral(" successfully disabled."))
                    + QStringLiteral("  However, the following notification errors were encountered:  ") + SingleQuoted(errors),
                this);
    }
    TreeGridModel* grid = FTV->grid();
    // Only guests named in the reply change, so one that the server left out keeps its shown
    // state. IDs no longer in the grid are skipped.
    for (const QString& id : std::as_const(items)) {
        if (const QModelIndex row = grid->find(id.toLongLong()); row.isValid())
            grid->setCell(row, kEnabledColumn, Enabled ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
}

void TSVGuestsUIFrm::ExportGuestsClick()
{
    const QString path = ChooseCSVExportFile(this, QStringLiteral("Export Guests to CSV..."),
                                             QStringLiteral("CSV Document (*.csv)"), lastExportPath_);
    // Cancelling sends nothing and leaves the previous path in place.
    if (path.isEmpty())
        return;
    // Kept for ExportReplied, which writes the file once the reply arrives, and offered to the
    // file chooser at the next export.
    lastExportPath_ = path;
    TP->Server.Method = TKWMethod::MethodExportGuests;
    TP->Server.MethodText.clear();
    TP->Server.RequestHeaders.clear();
    TP->PostParams.clear();
    TP->UI.Parent.ActiveMsg = kRequestingGuests;
    TP->GetData();
}

// An empty reply still replaces the file, with an empty one.
void TSVGuestsUIFrm::ExportReplied(const QString& ResponseText)
{
    const QList<QStringList> rows = ReadListReply(ResponseText).toLists();
    if (WriteCSVExport(this, lastExportPath_, rows))
        ReportCSVExport(this, lastExportPath_);
}

void TSVGuestsUIFrm::GuestsReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    switch (TP->Server.Method) {
    case TKWMethod::MethodEnableGuest:
        AccountsReplied(ResponseText, true);
        break;
    case TKWMethod::MethodDisableGuest:
        AccountsReplied(ResponseText, false);
        break;
    case TKWMethod::MethodExportGuests:
        ExportReplied(ResponseText);
        break;
    // Any other method counts as a list load and replaces the whole grid, so a new command sent
    // through TP needs its own case above.
    default:
        LoadRows(ResponseText, ResponseHeaders);
        break;
    }
}

void TSVGuestsUIFrm::LoadRows(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    SetLoading(false);
    TreeGridModel* grid = FTV->grid();
    // Cleared before the reply is examined, so an empty reply leaves an empty list rather than the
    // old rows.
    grid->clear();
    if (!IsEmptyListReply(ResponseText)) {
        grid->beginBatch();
        // Field 0 becomes the row's tag, by which later replies find it. Fields 1 to 4 fill the
        // columns of the same number, after the unchecked mark in column 0.
        for (const ListReplyRow& fields : ReadListReply(ResponseText))
            grid->addRow({}, fields.value(0).toLongLong(),
                         {QStringLiteral("0"), fields.value(1).toString(), fields.value(2).toString(),
                          FlagToYesNo(fields.value(3).toString()), fields.value(4).toString()});
        grid->endBatch();
    }
    // Called once the rows are in place, so the owner can already work with them. Account and
    // export replies do not reach it.
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

void TSVGuestsUIFrm::ApplyFilters()
{
    // Override cursors stack, so this needs the matching restore below; an early return in between
    // would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString name = FilterNameLE->text().trimmed();
    const QString eMail = FilterEMailLE->text().trimmed();
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        const bool shown = StartsWithFilter(grid->cell(index, kNameColumn), name)
                           && StartsWithFilter(grid->cell(index, kEMailColumn), eMail);
        grid->setRowHidden(index, !shown);
        // A row that gets hidden loses its check, so a command on the checked rows cannot reach a
        // guest the user no longer sees. Showing the row again does not bring the check back.
        if (!shown && grid->isChecked(index))
            grid->setChecked(index, false);
    }
    grid->endBatch();
    QGuiApplication::restoreOverrideCursor();
}

void TSVGuestsUIFrm::ClearFiltersClick()
{
    FilterNameLE->clear();
    FilterEMailLE->clear();
    FilterNameLE->setFocus();
}

void TSVGuestsUIFrm::showEvent(QShowEvent* event)
{
    TSVListUIFrm::showEvent(event);
    // setMaximumHeight does not count the frame, whose size is read here from the shown window.
    // With a frame 31 pixels high in total, the limit is 465 - 31 = 434.
    setMaximumHeight(kMaximumHeight - (frameGeometry().height() - height()));
    ClearFiltersClick();
}

// Enter, Del and Ctrl+N are the guest commands; every other key is the family's.
bool TSVGuestsUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTV && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries the keypad modifier; without removing it, that key
        // would fail the test for no modifiers.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The menu may last have been updated for another row, and the tests below read its
        // actions. isVisible on an action tells whether the command is offered, not whether the
        // menu is open.
        UpdateGuestPopup();
        if (enter && modifiers == Qt::NoModifier) {
            if (PUMModify->isVisible())
                ModifyGuestClick();
            // The key is used up even when the command is not offered, so the family's handling
            // does not act on it instead.
            return true;
        }
        // Modifiers are not looked at here, so Del counts together with Shift or Ctrl as well.
        if (key->key() == Qt::Key_Delete) {
            if (PUMDelete->isVisible() && PUMDelete->isEnabled())
                DeleteGuestClick();
            return true;
        }
        if (key->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
            if (PUMCreate->isVisible())
                CreateGuestClick();
            return true;
        }
    }
    return TSVListUIFrm::eventFilter(watched, event);
}
