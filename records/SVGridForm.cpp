/*
 * Gives a tree-grid window its frame and decides how it ends. The close button, Escape,
 * Shift+Enter in the tree and the window's own close box lead to done(), which aborts a request
 * still loading, tells the owner and saves the grid layout. The flag loading_ separates a cancel
 * from a confirmation, and failed_ lets reject() confirm after a failure. Derived windows set both
 * flags as their requests start and end, and pass the tree's keys to CloseKeyPress().
 */
#include "SVGridForm.h"

#include "SVCC.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TSVGridForm::TSVGridForm(const TSVRecordFamily& Family)
    : TSVFamilyForm(Family, Family.ListFormName(), Family.ListFallbackSize)
{
    setWindowTitle(Family.PluralName);
    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->setSelectionBehavior(QAbstractItemView::SelectRows);

    CloseBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, &TSVGridForm::CloseBtnClick);

    ButtonRow = new QHBoxLayout;
    ButtonRow->addStretch(1);
    ButtonRow->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTV, 1);
    layout->addLayout(ButtonRow);
    layout->addWidget(StatusPanel);

    // OwnerCancelled is looked up when the event arrives, so an owner may assign it after
    // construction.
    TP->OnCancelled = [this](int) {
        if (OwnerCancelled)
            OwnerCancelled();
    };
    resize(Family.ListClientSize);
}

void TSVGridForm::SetLoading(bool Loading)
{
    loading_ = Loading;
    CloseBtn->setText(Loading ? QStringLiteral("&Cancel") : QStringLiteral("&OK"));
}

void TSVGridForm::CloseBtnClick()
{
    // The result follows the same flag as the caption: "&Cancel" gives mrCancel and "&OK" gives
    // mrOk.
    done(loading_ ? mrCancel : mrOk);
}

void TSVGridForm::done(int result)
{
    // The flag is cleared before the abort, so a done() reached again from Abort() or the owner's
    // handler skips this block.
    if (loading_) {
        loading_ = false;
        TP->Abort();
        if (OwnerCancelled)
            OwnerCancelled();
    }
    SaveGridLayout(FTV);
    TSVFamilyForm::done(result);
}

// Escape closes the window wherever the focus is, a filter field or a button as much as the tree:
// it cancels, except that after a failure the close button is also the cancel button and confirms.
void TSVGridForm::reject()
{
    done(failed_ && !loading_ ? mrOk : mrCancel);
}

void TSVGridForm::SetFailed(bool Failed)
{
    failed_ = Failed;
    CloseBtn->setDefault(Failed);
    // Both properties change together: an auto-default button would become the default again as
    // soon as it got the focus.
    CloseBtn->setAutoDefault(Failed);
}

bool TSVGridForm::CloseKeyPress(const QKeyEvent* event)
{
    // Enter on the numeric keypad carries KeypadModifier; without removing it the exact comparison
    // with ShiftModifier would miss that key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::ShiftModifier)
        CloseBtn->click();
    else if (event->key() == Qt::Key_Escape)
        done(mrCancel);
    else
        return false;
    return true;
}

void TSVGridForm::showEvent(QShowEvent* event)
{
    TSVFamilyForm::showEvent(event);
    RestoreGridLayout(FTV);
}

void TSVGridForm::closeEvent(QCloseEvent* event)
{
    // This path does not go through reject(), so closing by the window frame gives mrCancel even
    // after a failure.
    event->accept();
    done(mrCancel);
}

QModelIndex TSVGridForm::FocusedRow() const
{
    // The result lies in column 0 whichever cell has the focus. Without a focus the sibling is
    // invalid too, and isPlaceholder() is not asked about it.
    const QModelIndex focused = FTV->currentIndex().siblingAtColumn(0);
    return focused.isValid() && !FTV->grid()->isPlaceholder(focused) ? focused : QModelIndex();
}

int TSVGridForm::ShownCheckedCount() const
{
    const TreeGridModel* grid = FTV->grid();
    const QModelIndexList shown = FTV->shownRows();
    return int(std::count_if(shown.begin(), shown.end(), [grid](const QModelIndex& row) { return grid->isChecked(row); }));
}

QAction* TSVGridForm::AddPopupItem(QMenu* Menu, const char* Name, const QString& Caption, const QIcon& Icon)
{
    QAction* item = Menu->addAction(Icon, Caption);
    item->setObjectName(QString::fromLatin1(Name));
    return item;
}

QAction* TSVGridForm::AddPopupItem(QMenu* Menu, const char* Name, const QString& Caption)
{
    return AddPopupItem(Menu, Name, Caption, QIcon());
}

QMenu* TSVGridForm::AddPopupSubmenu(QMenu* Menu, const char* Name, const QString& Caption)
{
    QMenu* submenu = Menu->addMenu(Caption);
    submenu->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Menu"));
    submenu->menuAction()->setObjectName(QString::fromLatin1(Name));
    return submenu;
}

TSVCheckCommands AddCheckCommands(QMenu* Menu, TreeGridView* List)
{
    // No shortcut is set on these actions; the keys in the captions are plain text.
    const auto item = [Menu](const char* Name, const QString& Caption, const QIcon& Icon) {
        QAction* added = Menu->addAction(Icon, Caption);
        added->setObjectName(QString::fromLatin1(Name));
        return added;
    };
    const TSVCheckCommands items{
        item("PUMSelectAll", QStringLiteral("&Select All (Ctrl+A)"), QIcon(TreeGridCheckMark())),
        item("PUMDeselectAll", QStringLiteral("D&eselect All (Ctrl+E)"), QIcon(TreeGridCheckBox(false))),
        item("PUMInvertSelection", QStringLiteral("&Invert Selection (Ctrl+I)"), QIcon()),
    };
    QObject::connect(items.SelectAll, &QAction::triggered, List, &TreeGridView::selectAllChecks);
    QObject::connect(items.DeselectAll, &QAction::triggered, List, &TreeGridView::deselectAllChecks);
    QObject::connect(items.InvertSelection, &QAction::triggered, List, &TreeGridView::invertChecks);
    return items;
}

void TSVGridForm::ShowColumnChooser(TSVCC* Chooser)
{
    // The key is built from both object names and must be set before Show().
    Chooser->UI.Settings.RegKeyPath = ApplicationKey(objectName(), Chooser->objectName());
    Chooser->Show(true);
}
