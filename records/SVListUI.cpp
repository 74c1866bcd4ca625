/*
 * Keeps a grid of records in step with the server. TPComplete() fills it from the list reply;
 * after that the menu, the keys and a double click open record windows, and their completions
 * return to RecordChanged(), which adds, rewrites or removes the row concerned. Cell 0 holds the
 * check, "0" when unchecked, and the family's columns start at cell 1. The popup entries also
 * serve as the state that the key handler consults, so UpdatePopup() has to run before the menu
 * opens and before a key is judged.
 */
#include "SVListUI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "NewRecordReply.h"
#include "SVCC.h"
#include "SVRecord.h"
#include "SVSessionRights.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace {

// A page outline, the picture the record commands build on when the desktop theme lacks theirs.
void DrawPage(QPainter& painter)
{
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // With a pen one pixel wide the outline reaches one pixel past the given size: x 3 to 12 and y
    // 1 to 14 of the 16 by 16 picture.
    painter.drawRect(3, 1, 9, 13);
}

void DrawNewPage(QPainter& painter)
{
    DrawPage(painter);
    painter.setPen(QPen(Qt::darkGreen, 2));
    painter.drawLine(7, 5, 7, 11);
    painter.drawLine(4, 8, 10, 8);
}

void DrawPageWithLines(QPainter& painter)
{
    DrawPage(painter);
    painter.setPen(Qt::darkBlue);
    // The loop gives three lines, at y 4, 7 and 10.
    for (int y = 4; y <= 11; y += 3)
        painter.drawLine(5, y, 10, y);
}

void DrawCross(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkRed, 2));
    painter.drawLine(3, 3, 12, 12);
    painter.drawLine(12, 3, 3, 12);
}

QIcon MenuPicture(const QString& themeName, void (*draw)(QPainter&))
{
    QPixmap fallback(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    fallback.fill(Qt::transparent);
    QPainter painter(&fallback);
    draw(painter);
    // Painting has to end before the pixmap is copied into the icon. The drawn picture is used
    // when the theme has no icon of that name.
    painter.end();
    return QIcon::fromTheme(themeName, QIcon(fallback));
}

}  // namespace

TSVListUIFrm::TSVListUIFrm(const TSVRecordFamily& Family)
    : TSVGridForm(Family)
{
    // The filter gets the tree's key presses before the tree does, which lets TreeKeyPress() turn
    // them into commands.
    FTV->installEventFilter(this);
    CreateColumns();
    connect(FTV, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            ModifyClick();
    });

    CreatePopup();
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        // The captions name the focused record and the number of checks, so they are refreshed
        // just before the menu opens.
        UpdatePopup();
        PUM->popup(where);
    });

    CC = Named(new TSVCC(this), "CC");
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;

    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
}

TSVListUIFrm::~TSVListUIFrm() = default;

void TSVListUIFrm::CreateColumns()
{
    // The check column has to come first: it takes index 0, and the code below counts on family
    // column n lying at grid column n + 1.
    FTV->addCheckColumn();
    TreeGridModel* grid = FTV->grid();
    for (const TSVRecordColumn& column : Family().Columns) {
        const int index = grid->addColumn(column.Caption);
        FTV->setStoredColumnWidth(index, column.Width);
    }
    FTV->setSortOrder([this](int column, int direction) {
        // The first click on a column shows its largest values first.
        const bool ascending = direction == 1;
        // Column 0 is the check and has no family column behind it; the test on it comes first so
        // that at() is not called with -1. Grid column 3 is judged by Columns.at(2).
        const bool numeric = column == 0 || Family().Columns.at(column - 1).Numeric;
        return numeric ? TreeGridNumberOrder(column, ascending) : TreeGridTextOrder(column, ascending);
    });
}

void TSVListUIFrm::CreatePopup()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    // The key is appended to the names of the three record commands; the column command and the
    // check commands are named without it.
    const QString key = Family().MenuKey();
    const auto add = [this](const QString& name, const QString& caption, void (TSVListUIFrm::*click)()) {
        QAction* item = PUM->addAction(caption, this, click);
        item->setObjectName(name);
        return item;
    };
    // The keys in brackets are text; TreeKeyPress() acts on them. UpdatePopup() later replaces the
    // captions of Modify and Delete with ones that name the record or the count.
    PUMCreate = add(QStringLiteral("PUMCreate") + key,
                    QStringLiteral("&Create ") + Family().DisplayName + QStringLiteral(" (Ctrl+N)"),
                    &TSVListUIFrm::CreateClick);
    PUMModify = add(QStringLiteral("PUMModify") + key,
                    QStringLiteral("&Modify ") + Family().DisplayName + QStringLiteral(" (Enter)"),
                    &TSVListUIFrm::ModifyClick);
    PUM->addSeparator();
    PUMDelete = add(QStringLiteral("PUMDelete") + key,
                    QStringLiteral("&Delete ") + Family().DisplayName + QStringLiteral(" (Del)"),
                    &TSVListUIFrm::DeleteClick);
    PUMCreate->setIcon(MenuPicture(QStringLiteral("document-new"), DrawNewPage));
    PUMModify->setIcon(MenuPicture(QStringLiteral("document-properties"), DrawPageWithLines));
    PUMDelete->setIcon(MenuPicture(QStringLiteral("edit-delete"), DrawCross));
    PUM->addSeparator();
    const TSVCheckCommands checks = AddCheckCommands(PUM, FTV);
    PUMSelectAll = checks.SelectAll;
    PUMDeselectAll = checks.DeselectAll;
    PUMInvertSelection = checks.InvertSelection;
    PUM->addSeparator();
    PUMCustomizeColumns = add(QStringLiteral("PUMCustomizeColumns"), QStringLiteral("C&ustomize Columns"),
                              &TSVListUIFrm::CustomizeColumnsClick);
}

int TSVListUIFrm::CheckedCount() const
{
    // Asks the model, whereas ShownCheckedCount() goes by the rows the view shows.
    return FTV->grid()->checkCounts().rows;
}

QString TSVListUIFrm::RecordKey() const
{
    return ApplicationKey(objectName(), Family().X);
}

QString TSVListUIFrm::FocusedName() const
{
    // Each caller makes sure first that a row has the focus.
    return FTV->grid()->cell(FTV->currentIndex(), 1);
}

void TSVListUIFrm::UpdatePopup()
{
    const bool right = HasConfigurationRight();
    const bool focused = FTV->currentIndex().isValid();
    const QString& name = Family().DisplayName;
    PUMCreate->setVisible(right);
    PUMModify->setVisible(right && focused);
    if (focused)
        PUMModify->setText(QStringLiteral("&Modify ") + name + u' ' + SingleQuoted(FocusedName()) +
                           QStringLiteral(" (Enter)"));
    // Checks win over the focus, as in DeleteClick(): with 3 rows checked the entry speaks of 3
    // records, whichever row is focused. With neither, the entry is hidden and keeps its last
    // text.
    const int checked = CheckedCount();
    PUMDelete->setVisible(right && (checked > 0 || focused));
    if (checked > 0)
        PUMDelete->setText(QStringLiteral("&Delete ") + QString::number(checked) + QStringLiteral(" Selected ") + name +
                           PluralSuffix(checked) + QStringLiteral(" (Del)"));
    else if (focused)
        PUMDelete->setText(QStringLiteral("&Delete ") + name + u' ' + SingleQuoted(FocusedName()) +
                           QStringLiteral(" (Del)"));
}

TSVRecord* TSVListUIFrm::NewRecordWindow(const QString& Caption)
{
    // The completion handler is in place before the command starts its request, so each change
    // reported by the window reaches RecordChanged().
    TSVRecord* record = NewRecord();
    record->OpenFromList(Caption, RecordKey(), [this](const QString& text, const QStringList& headers, int id,
                                                      TSVAction action) { RecordChanged(text, headers, id, action); });
    return record;
}

// Every command checks the right itself: a key or a double click reaches it without the menu.
void TSVListUIFrm::CreateClick()
{
    if (!HasConfigurationRight())
        return;
    const QString& name = Family().DisplayName;
    TSVRecord* record = NewRecordWindow(QStringLiteral("Create ") + name);
    // Has to be set before Create(), because the record passes UI on to its editor while preparing
    // it.
    record->UI.Parent.ActiveMsg = QStringLiteral("Creating ") + name + QStringLiteral(" - Waiting On Reply...");
    // The list's own TP lends its connection. The window is not modal, so the list can be used
    // while it is open.
    record->Create(TP, true, false);
}

void TSVListUIFrm::ModifyClick()
{
    const QModelIndex focused = FTV->currentIndex();
    if (!HasConfigurationRight() || !focused.isValid())
        return;
    TSVRecord* record = NewRecordWindow(QStringLiteral("Modify ") + SingleQuoted(FocusedName()));
    // The tag is the record's ID. Since the window does not block the list, RecordChanged() finds
    // the row again by ID and does not rely on this index.
    record->Get(QString::number(FTV->grid()->tag(focused)), TP, true, false);
}

void TSVListUIFrm::DeleteClick()
{
    const int checked = CheckedCount();
    const QModelIndex focused = FTV->currentIndex();
    if (!HasConfigurationRight() || (checked == 0 && !focused.isValid()))
        return;
    const QString& name = Family().DisplayName;
    const QString plural = PluralSuffix(checked);
    const QString question = checked > 0 ? QStringLiteral("Delete Selected ") + name + plural + QStringLiteral(" (") +
                                               QString::number(checked) + QStringLiteral(" Selected Item") + plural +
                                               QStringLiteral(")")
                                         : QStringLiteral("Delete ") + name + u' ' + SingleQuoted(FocusedName()) +
                                               u'?';
    TreeGridModel* grid = FTV->grid();
    // The question is modal: replies of other record windows may remove rows while it waits.
    const qint64 focusedTag = focused.isValid() ? grid->tag(focused) : 0;
    if (!platform::Dialogs::askYesNo(question, this))
        return;
    // The single row may have gone while the question was open; then no record window is made.
    // Checked rows need no test here, as DeleteRows() looks each one up.
    if (checked == 0 && !grid->find(focusedTag).isValid())
        return;
    // One record component serves the whole run: every Delete() below is modal, so the next one
    // starts after the previous window has closed, and its result tells DeleteRows() whether to go
    // on.
    TSVRecord* record = NewRecordWindow(QStringLiteral("Delete ") + name);
    DeleteRows(checked > 0, focusedTag, [this, record](const QModelIndex& row, qint64 tag) {
        record->UI.Parent.ActiveMsg =
            QStringLiteral("Deleting '") + FTV->grid()->cell(row, 1) + QStringLiteral("' - Waiting On Reply...");
        return record->Delete(QString::number(tag), TP, true, true);
    });
}

void TSVListUIFrm::DeleteRows(bool Checked, qint64 FocusedTag,
                              const std::function<int(const QModelIndex& Row, qint64 Tag)>& DeleteOne)
{
    TreeGridModel* grid = FTV->grid();
    QList<qint64> tags;
    if (!Checked) {
        tags.append(FocusedTag);
    } else {
        // The tags of all rows are collected, checked or not, since removals shift row numbers.
        // The check is read when a row's turn comes, so a row unchecked during an earlier deletion
        // is spared.
        for (int row = grid->rowCount() - 1; row >= 0; --row)
            tags.append(grid->tag(grid->index(row, 0)));
    }
    for (qint64 tag : std::as_const(tags)) {
        const QModelIndex row = grid->find(tag);
        // A tag whose row has been removed meanwhile finds nothing and is passed over. The check
        // matters just for the checked run; a focused row is deleted whatever its cell 0 says.
        if (!row.isValid() || (Checked && grid->cell(row, 0) == u"0"))
            continue;
        FTV->setCurrentIndex(row);
        if (DeleteOne(row, tag) == mrIgnore)
            break;
    }
}

void TSVListUIFrm::CustomizeColumnsClick()
{
    ShowColumnChooser(CC);
}

// Puts field firstField into grid column 1, the next into column 2, and so on. Replies that begin
// with the ID are read from field 1, a modify reply from field 0. In a QStringList, value() past
// the end gives an empty string, so a short reply leaves blank cells.
template <typename Fields>
void TSVListUIFrm::FillRow(const QModelIndex& row, const Fields& fields, int firstField)
{
    for (int column = 1; column <= int(Family().Columns.size()); ++column)
        FTV->grid()->setCell(row, column, QStringView(fields.value(firstField + column - 1)).toString());
}

void TSVListUIFrm::RecordChanged(const QString& ResponseText, const QStringList&, int ID, TSVAction Action)
{
    // Doubled single quotes are halved before the text is split, so O''Neil is shown as O'Neil.
    // The replacement works on a copy, as the reply is const.
    const QStringList fields = ReadCommaText(QString(ResponseText).replace(QStringLiteral("''"), QStringLiteral("'")));
    const std::optional<qint64> created = NewRecordID(fields.value(0));
    // Without an ID a new row could not be tagged, so the grid is left alone. The other actions go
    // by the ID argument and do not need one in the reply.
    if (Action == TSVAction::ActionCreate && !created) {
        ShowNoNewRecord(this, ID);
        return;
    }
    TreeGridModel* grid = FTV->grid();
    QModelIndex changed;
    grid->beginBatch();
    switch (Action) {
    case TSVAction::ActionCreate:
        // The new row starts unchecked. Field 0 supplied its tag, so the cells begin at field 1:
        // if field 0 gives 57 and field 1 is "Main", row 57 shows "Main" in column 1.
        changed = grid->addRow({}, *created, {QStringLiteral("0")});
        if (changed.isValid())
            FillRow(changed, fields, 1);
        break;
    case TSVAction::ActionModify:
        changed = grid->find(ID);
        if (changed.isValid())
            FillRow(changed, fields, 0);
        break;
    // Here changed stays invalid, so the focus is not set after a removal.
    case TSVAction::ActionDelete:
        if (const QModelIndex row = grid->find(ID); row.isValid())
            grid->removeRow(row);
        break;
    case TSVAction::ActionView:
    case TSVAction::ActionGetFile:
        break;
    }
    grid->endBatch();
    // The row just created or modified gets the focus. It is looked up by its tag once the batch
    // has ended.
    if (changed.isValid())
        FTV->setCurrentIndex(grid->find(grid->tag(changed)));
}

void TSVListUIFrm::showEvent(QShowEvent* event)
{
    TSVGridForm::showEvent(event);
    // Showing the window marks the start of a load. A reply handled before this point would have
    // its state reset here, leaving the button at "&Cancel".
    SetLoading(true);
    SetFailed(false);
    FTV->setFocus();
}

bool TSVListUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTV && event->type() == QEvent::KeyPress)
        return TreeKeyPress(static_cast<QKeyEvent*>(event));
    return TSVGridForm::eventFilter(watched, event);
}

bool TSVListUIFrm::TreeKeyPress(QKeyEvent* event)
{
    // The visibility of the popup entries is the test for the commands below, so it must be
    // current even if the menu has not been opened.
    UpdatePopup();
    if (CloseKeyPress(event))
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A command key whose entry is hidden is still consumed: it does nothing and does not reach
    // the tree.
    if (enter && modifiers == Qt::NoModifier) {
        if (PUMModify->isVisible())
            ModifyClick();
    } else if (event->key() == Qt::Key_Delete) {
        if (PUMDelete->isVisible())
            DeleteClick();
    } else if (event->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
        if (PUMCreate->isVisible())
            CreateClick();
    } else {
        return false;
    }
    return true;
}

void TSVListUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    // Loading ends before the owner is told, so a window closed from OwnerComplete does not abort
    // or report a cancel.
    SetLoading(false);
    TreeGridModel* grid = FTV->grid();
    // The old rows go even when the reply is empty, so a repeated load replaces the list and does
    // not add to it.
    grid->clear();
    if (!IsEmptyListReply(ResponseText)) {
        grid->beginBatch();
        for (const ListReplyRow& fields : ReadListReply(ResponseText)) {
            // Field 0 is the ID and becomes the tag; text that is not a number gives 0. A row the
            // grid does not accept is skipped.
            const QModelIndex row = grid->addRow({}, fields.value(0).toLongLong(), {QStringLiteral("0")});
            if (row.isValid())
                FillRow(row, fields, 1);
        }
        grid->endBatch();
    }
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

void TSVListUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Both flags are settled before the message and the owner's handler, so from then on the close
    // button and reject() give mrOk.
    SetLoading(false);
    SetFailed(true);
    ShowFailureBox(StatusText, StatusCode, ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode);
}
