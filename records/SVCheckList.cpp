#include "SVCheckList.h"

#include "SVGridForm.h"
#include "SVRecordFamily.h"

#include "SVCC.h"
#include "TreeGridView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace {

constexpr int kNameColumn = 1;

}  // namespace

TSVCheckList::TSVCheckList(QWidget* Form, const char* GridName, const QStringList& Columns, const Commands& Commands,
                           const QList<int>& NumericColumns)
    : QObject(Form), form_(Form), commands_(Commands)
{
    FTV = new TreeGridView(Form);
    FTV->setObjectName(QString::fromLatin1(GridName));
    FTV->addCheckColumn();
    for (const QString& caption : Columns)
        FTV->grid()->addColumn(caption);
    FTV->setSortOrder([NumericColumns](int column, int direction) {
        const bool ascending = direction == 1;
        return column == 0 || NumericColumns.contains(column) ? TreeGridNumberOrder(column, ascending)
                                                             : TreeGridTextOrder(column, ascending);
    });
    FTV->installEventFilter(this);

    PUM = new QMenu(Form);
    PUM->setObjectName(FTV->objectName() + QStringLiteral("PUM"));
    if (!Commands.Add.isEmpty()) {
        RemoveCommand = [this] { RemoveRows(); };
        Add = PUM->addAction(Commands.Add, this, [this] {
            if (AddCommand)
                AddCommand();
        });
        Add->setObjectName(QStringLiteral("Add"));
        Remove = PUM->addAction(Commands.Remove, this, [this] {
            if (RemoveCommand)
                RemoveCommand();
        });
        Remove->setObjectName(QStringLiteral("Remove"));
        PUM->addSeparator();
    }
    AddCheckCommands(PUM, FTV);
    if (Commands.Chooser) {
        CC = new TSVCC(Form);
        CC->setObjectName(QString::fromLatin1(Commands.Chooser));
        CC->FTV = FTV;
        PUM->addSeparator();
        PUM->addAction(QStringLiteral("C&ustomize Columns"), this, &TSVCheckList::CustomizeColumns)
            ->setObjectName(QStringLiteral("CustomizeColumns"));
    }
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        // The menu key opens the menu as it was last prepared.
        if (!std::exchange(menuByKey_, false))
            UpdatePopup();
        PUM->popup(where);
    });
}

TSVCheckList::Commands TSVCheckList::AddAndRemove(const QString& Thing, const char* Chooser)
{
    return {QStringLiteral("&Add ") + Thing + QStringLiteral(" (Ctrl+N)"), QStringLiteral("&Remove ") + Thing + QStringLiteral(" (Del)"),
            QStringLiteral(" Selected ") + Thing, QStringLiteral("&Remove ") + Thing + QStringLiteral(" '"), Chooser};
}

int TSVCheckList::CheckedCount() const
{
    return FTV->grid()->checkCounts().rows;
}

QStringList TSVCheckList::Tags() const
{
    const TreeGridModel* grid = FTV->grid();
    QStringList tags;
    for (int row = 0; row < grid->rowCount(); ++row)
        tags << QString::number(grid->tag(grid->index(row, 0)));
    return tags;
}

void TSVCheckList::AppendRow(qint64 Tag, const QStringList& Cells)
{
    FTV->grid()->addRow(QModelIndex(), Tag, QStringList{QStringLiteral("0")} + Cells);
}

QModelIndex TSVCheckList::FocusedRow() const
{
    const QModelIndex current = FTV->currentIndex();
    return current.isValid() ? FTV->grid()->index(current.row(), 0) : QModelIndex();
}

void TSVCheckList::RemoveRows()
{
    TreeGridModel* grid = FTV->grid();
    const auto take = [&](const QModelIndex& row) {
        if (OnRemoving)
            OnRemoving(row);
        grid->removeRow(row);
    };
    if (CheckedCount() == 0) {
        const QModelIndex focused = FocusedRow();
        if (!focused.isValid())
            return;
        take(focused);
    } else {
        for (int row = grid->rowCount() - 1; row >= 0; --row)
            if (grid->isChecked(grid->index(row, 0)))
                take(grid->index(row, 0));
    }
    if (OnRemoved)
        OnRemoved();
}

void TSVCheckList::CustomizeColumns()
{
    CC->UI.Settings.RegKeyPath = ApplicationKey(form_->objectName(), CC->objectName());
    CC->Show(true);
}

void TSVCheckList::UpdatePopup()
{
    if (OnPopup)
        OnPopup();
    if (!Remove)
        return;
    const int checked = CheckedCount();
    const QModelIndex focused = FocusedRow();
    if (checked > 0)
        Remove->setText(QStringLiteral("&Remove ") + QString::number(checked) + commands_.CountText +
                        (checked == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (Del)"));
    else if (focused.isValid())
        Remove->setText(commands_.SingleText + FTV->grid()->cell(focused, kNameColumn) + QStringLiteral("' (Del)"));
    Remove->setVisible(checked > 0 || focused.isValid());
}

bool TSVCheckList::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FTV)
        return QObject::eventFilter(Watched, Event);
    if (Event->type() == QEvent::ContextMenu)
        menuByKey_ = static_cast<QContextMenuEvent*>(Event)->reason() == QContextMenuEvent::Keyboard;
    if (Event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_N) {
        if (AddCommand)
            AddCommand();
        return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        if (RemoveCommand)
            RemoveCommand();
        return true;
    }
    const bool enterOrEscape = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
    return KeepsEnterAndEscape && enterOrEscape;
}
