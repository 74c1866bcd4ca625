/*
 * Shows the watched folders as a check list and turns menu choices, keys and double clicks into
 * calls on the list object. Each grid row carries its instance's ID as its tag, and actions work
 * from tags, not row positions. PreparePopup sets the menu entries' text and visibility from the
 * checked and focused rows; TreeKeyPress calls it too and lets Enter and Delete act only when
 * their entries are visible. Changes go to the list first and then to the row, while TSVGSs::Show
 * rebuilds the rows each time it opens the window.
 */
#include "SVGSsUI.h"

#include "Dialogs.h"
#include "SVCC.h"
#include "SVGS.h"
#include "SVGSs.h"
#include "SVTKWPlacement.h"
#include "SVTKWText.h"
#include "TreeGridView.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order must match the captions added in the constructor and the cells AddRow passes.
enum Column { CheckColumn = 0, NameColumn, DirColumn, DTColumn, ActiveColumn };

// Reads the text AddRow and SetActive put in the cell, in either case. "True" counts as well; "No"
// or an empty cell is inactive.
bool ReadsActive(const QString& Cell)
{
    return Cell.compare(u"Yes", Qt::CaseInsensitive) == 0 || Cell.compare(u"True", Qt::CaseInsensitive) == 0;
}

}  // namespace

// Reads list_.RegKeyPath for the column and customizing settings, so the key must be set before
// the window is first made.
TSVGSsUIFrm::TSVGSsUIFrm(TSVGSs& Owner, QWidget* Parent)
    : QDialog(Parent)
    , list_(Owner)
{
    setObjectName(QStringLiteral("SVGSsUIFrm"));
    setWindowTitle(QStringLiteral("Glimsave"));
    resize(525, 351);
    setMinimumSize(305, 162);

    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    for (const char* caption : {"", "Name", "Directory", "Document Type", "Active"})
        FTV->grid()->addColumn(QString::fromLatin1(caption));
    FTV->grid()->setCheckColumn(CheckColumn);
    FTV->styleAsCheckList();
    FTV->setColumnStateKey(list_.RegKeyPath);
    FTV->setSortOrder([](int Column, int Direction) {
        return Column == CheckColumn || Column == ActiveColumn ? TreeGridNumberOrder(Column, Direction < 0)
                                                               : TreeGridTextOrder(Column, Direction < 0);
    });
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Goes through reject, and so through done, which saves the placement and columns.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    // An entry without a slot is returned unconnected, for the caller to wire to the tree or to a
    // lambda.
    auto add = [this](const char* Name, const QString& Caption, void (TSVGSsUIFrm::*Slot)()) {
        QAction* action = PUM->addAction(Caption);
        action->setObjectName(QString::fromLatin1(Name));
        if (Slot)
            connect(action, &QAction::triggered, this, Slot);
        return action;
    };
    // The keys named in the captions are plain text, not QAction shortcuts. TreeKeyPress handles
    // Ctrl+N, Enter and Del and must be changed together with them.
    PUMCreateGS = add("PUMCreateGS", QStringLiteral("&Create Glimsave Instance (Ctrl+N)"), &TSVGSsUIFrm::PUMCreateGSClick);
    PUMModifyGS = add("PUMModifyGS", QStringLiteral("&Modify Glimsave Instance (Enter)"), &TSVGSsUIFrm::PUMModifyGSClick);
    PUM->addSeparator();
    PUMDeleteGS = add("PUMDeleteGS", QStringLiteral("&Delete Glimsave Instance (Del)"), &TSVGSsUIFrm::PUMDeleteGSClick);
    PUM->addSeparator();
    PUMEnableInstance = add("PUMEnableInstance", QStringLiteral("Enable Instance"), &TSVGSsUIFrm::PUMEnableInstanceClick);
    PUMDisableInstance = add("PUMDisableInstance", QStringLiteral("Disable Instance"), &TSVGSsUIFrm::PUMDisableInstanceClick);
    PUM->addSeparator();
    PUMSelectAll = add("PUMSelectAll", QStringLiteral("&Select All (Ctrl+A)"), nullptr);
    PUMDeselectAll = add("PUMDeselectAll", QStringLiteral("D&eselect All (Ctrl+E)"), nullptr);
    PUMInvertSelection = add("PUMInvertSelection", QStringLiteral("&Invert Selection (Ctrl+I)"), nullptr);
    connect(PUMSelectAll, &QAction::triggered, FTV, &TreeGridView::selectAllChecks);
    connect(PUMDeselectAll, &QAction::triggered, FTV, &TreeGridView::deselectAllChecks);
    connect(PUMInvertSelection, &QAction::triggered, FTV, &TreeGridView::invertChecks);
    PUM->addSeparator();
    CC = new TSVCC(this);
    CC->setObjectName(QStringLiteral("CC"));
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;
    CC->UI.Settings.RegKeyPath = list_.RegKeyPath + QStringLiteral("\\CC");
    PUMCustomizeColumns = add("PUMCustomizeColumns", QStringLiteral("C&ustomize Columns"), nullptr);
    connect(PUMCustomizeColumns, &QAction::triggered, this, [this] { CC->Show(true); });
    // The entries must be brought up to date before the menu opens, as their text and visibility
    // depend on the current rows.
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& At) {
        PreparePopup();
        PUM->popup(At);
    });
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this] {
        if (FocusedTag() >= 0)
            PUMModifyGSClick();
    });

    // Serves both creating and modifying: an instance without stored values opens in create mode.
    // Caption and position are set first because the editor reads them while it is prepared and
    // shown. Results other than Accepted count as cancelled.
    Edit = [this](TSVGS& Instance, const QString& Caption) {
        Instance.UI.Caption = Caption;
        Instance.UI.Position.Parent = this;
        Instance.UI.Position.StayOnTop = true;
        return (Instance.IsStored() ? Instance.ModifyGS(list_.TP) : Instance.CreateGS(list_.TP)) == QDialog::Accepted;
    };

    // Lets eventFilter see the tree's keys before the tree does.
    FTV->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTV, 1);
    layout->addLayout(buttons);
}

void TSVGSsUIFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The window is kept between showings, so placement and columns are restored only the first
    // time; later showings keep what the user left.
    if (placed_)
        return;
    placed_ = true;
    if (!RestoreFormPlacement(this, platform::RegistryRoot::CurrentUser, list_.RegKeyPath, QSize(305, 244)))
        PositionForm(this, parentWidget(), TSVUIPositionStyle::UIPSMiddleCenter, 0, 0, false);
    FTV->restoreColumns();
}

// Each way of closing the dialog ends here, so placement and column layout are saved whenever it
// closes.
void TSVGSsUIFrm::done(int Result)
{
    SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, list_.RegKeyPath);
    FTV->saveColumns();
    QDialog::done(Result);
}

// Rebuilding the rows also clears the checks, since AddRow adds each one unchecked.
void TSVGSsUIFrm::Reload()
{
    FTV->grid()->clear();
    for (const int id : list_.InstanceIDs()) {
        if (const TSVGS* instance = list_.Instance(id))
            AddRow(*instance);
    }
}

// The tag is the instance's ID, by which find locates the row later. The last cell shows the
// stored "Active" value, not whether the watcher is running.
void TSVGSsUIFrm::AddRow(const TSVGS& Instance)
{
    FTV->grid()->addRow({}, Instance.ID, {QStringLiteral("0"), Instance.InstanceName, Instance.Dir, Instance.DTName,
                                          list_.InstanceActive(Instance.ID) ? QStringLiteral("Yes") : QStringLiteral("No")});
}

// Unchecks the row and leaves the Active cell alone, since the editor has no control for that
// value. A tag without a row is ignored.
void TSVGSsUIFrm::FillRow(qint64 Tag, const TSVGS& Instance)
{
    const QModelIndex row = FTV->grid()->find(Tag);
    if (!row.isValid())
        return;
    FTV->grid()->setCell(row, CheckColumn, QStringLiteral("0"));
    FTV->grid()->setCell(row, NameColumn, Instance.InstanceName);
    FTV->grid()->setCell(row, DirColumn, Instance.Dir);
    FTV->grid()->setCell(row, DTColumn, Instance.DTName);
}

// Gives -1 without a current row; callers test for 0 or more.
qint64 TSVGSsUIFrm::FocusedTag() const
{
    const QModelIndex current = FTV->currentIndex();
    return current.isValid() ? FTV->grid()->tag(current) : -1;
}

QString TSVGSsUIFrm::FocusedName() const
{
    const QModelIndex current = FTV->currentIndex();
    return current.isValid() ? FTV->grid()->cell(current, NameColumn) : QString();
}

// Checked rows win over the focused one, which counts only when none is checked. Rows are taken
// from the bottom up: with 1, 2 and 3 shown in that order, 1 and 3 checked and 2 focused, the
// result is 3, 1. Tags are returned because row indexes do not survive a removal.
QList<qint64> TSVGSsUIFrm::TargetTags() const
{
    QList<qint64> tags;
    const QModelIndexList rows = FTV->shownRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (FTV->grid()->isChecked(*it))
            tags.append(FTV->grid()->tag(*it));
    }
    if (tags.isEmpty() && FocusedTag() >= 0)
        tags.append(FocusedTag());
    return tags;
}

void TSVGSsUIFrm::PreparePopup()
{
    const int checked = FTV->grid()->checkCounts().rows;
    const bool focused = FocusedTag() >= 0;
    const QString name = FocusedName();
    const QModelIndex current = FTV->currentIndex();
    // Testing focused first keeps the cell from being read through an invalid index.
    const bool active = focused && ReadsActive(FTV->grid()->cell(current, ActiveColumn));

    PUMModifyGS->setVisible(focused);
    PUMModifyGS->setText(QStringLiteral("&Modify Glimsave '%1' (Enter)").arg(name));
    // Checked rows may be a mix of active and inactive ones, so both Enable and Disable are
    // offered. For a single focused row only the one that changes something shows: a row reading
    // "Yes" offers Disable.
    if (checked > 0) {
        PUMDeleteGS->setText(QStringLiteral("&Delete %1 Selected Glimsave Instance%2 (Del)").arg(checked).arg(PluralSuffix(checked)));
        PUMEnableInstance->setText(QStringLiteral("Enable %1 Selected Glimsave Instance%2").arg(checked).arg(PluralSuffix(checked)));
        PUMDisableInstance->setText(QStringLiteral("Disable %1 Selected Glimsave Instance%2").arg(checked).arg(PluralSuffix(checked)));
        PUMDeleteGS->setVisible(true);
        PUMEnableInstance->setVisible(true);
        PUMDisableInstance->setVisible(true);
    } else {
        PUMDeleteGS->setText(QStringLiteral("&Delete Glimsave '%1' (Del)").arg(name));
        PUMEnableInstance->setText(QStringLiteral("Enable Glimsave '%1'").arg(name));
        PUMDisableInstance->setText(QStringLiteral("Disable Glimsave '%1'").arg(name));
        PUMDeleteGS->setVisible(focused);
        PUMEnableInstance->setVisible(focused && !active);
        PUMDisableInstance->setVisible(focused && active);
    }
}

// The callback runs the editor while CreateInstance waits. A cancelled edit returns null and adds
// no row.
void TSVGSsUIFrm::PUMCreateGSClick()
{
    TSVGS* created = list_.CreateInstance([this](TSVGS& Instance) { return Edit(Instance, QStringLiteral("Create Glimsave Instance")); });
    if (created)
        AddRow(*created);
}

void TSVGSsUIFrm::PUMModifyGSClick()
{
    // Without a focused row the tag is -1. IDs are given out from 1 up, so Instance finds nothing
    // and the method returns.
    TSVGS* instance = list_.Instance(static_cast<int>(FocusedTag()));
    if (!instance || !Edit(*instance, QStringLiteral("Modify Glimsave Instance")))
        return;
    FillRow(instance->ID, *instance);
}

// Asks once for the whole set and deletes only on Yes; closing the question any other way keeps
// the rows.
void TSVGSsUIFrm::PUMDeleteGSClick()
{
    const int checked = FTV->grid()->checkCounts().rows;
    if (checked == 0 && FocusedTag() < 0)
        return;
    platform::MessageBoxRequest box;
    box.title = QGuiApplication::applicationDisplayName();
    // arg replaces every occurrence of the lowest marker, so the plural suffix fills both %1
    // places and the count then fills %2.
    box.text = checked > 0 ? QStringLiteral("Delete Selected Glimsave Instance%1 (%2 Selected Item%1)").arg(PluralSuffix(checked)).arg(checked)
                           : QStringLiteral("Delete Glimsave Instance '%1'?").arg(FocusedName());
    box.icon = platform::DialogIcon::Question;
    box.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    box.parent = this;
    if (platform::Dialogs::messageBox(box) != platform::Answer::Yes)
        return;
    // The tags are collected once before the loop, so removing rows does not disturb it. Each row
    // is looked up afresh, because earlier removals may have shifted it.
    for (const qint64 tag : TargetTags()) {
        list_.DeleteInstance(static_cast<int>(tag));
        FTV->grid()->removeRow(FTV->grid()->find(tag));
    }
}

// The list stores the value and starts or stops the watcher; the cell is then set to the text
// ReadsActive understands. Each row becomes current in turn, and as TargetTags runs from the
// bottom up, the topmost target ends up focused.
void TSVGSsUIFrm::SetActive(bool Active)
{
    for (const qint64 tag : TargetTags()) {
        list_.SetInstanceActive(static_cast<int>(tag), Active);
        const QModelIndex row = FTV->grid()->find(tag);
        FTV->setCurrentIndex(row);
        FTV->grid()->setCell(row, ActiveColumn, Active ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
}

void TSVGSsUIFrm::PUMEnableInstanceClick()
{
    SetActive(true);
}

void TSVGSsUIFrm::PUMDisableInstanceClick()
{
    SetActive(false);
}

bool TSVGSsUIFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Returning true keeps the key from the tree; false lets the tree handle it as usual.
    if (Watched == FTV && Event->type() == QEvent::KeyPress)
        return TreeKeyPress(static_cast<QKeyEvent*>(Event));
    return QDialog::eventFilter(Watched, Event);
}

bool TSVGSsUIFrm::TreeKeyPress(QKeyEvent* Event)
{
    // The menu may never have been opened, or the rows may have changed since, so the visibility
    // tested below is refreshed first.
    PreparePopup();
    // Enter on the number pad arrives with the keypad modifier; without removing it, that key
    // would not match the plain Enter and Shift+Enter cases.
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::ShiftModifier) {
        if (CloseBtn->isEnabled())
            CloseBtn->click();
    } else if (enter && modifiers == Qt::NoModifier) {
        // Enter is used up even when no row is focused, so it does not reach the dialog and press
        // a default button.
        if (PUMModifyGS->isVisible())
            PUMModifyGSClick();
    } else if (Event->key() == Qt::Key_Delete) {
        if (PUMDeleteGS->isVisible())
            PUMDeleteGSClick();
    } else if (Event->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
        PUMCreateGSClick();
    } else {
        return false;
    }
    return true;
}

// Showing the list of watched folders lives beside its window, so the list needs only its declaration.
int TSVGSs::Show(bool Modal)
{
    // Covers a window opened before Initialize has run; loading here starts the active watchers as
    // well.
    if (!loaded_)
        LoadInstances();
    if (!form_)
        form_ = new TSVGSsUIFrm(*this, owner_);
    // Instances may have changed since the last showing, so the kept window is refilled each time.
    form_->Reload();
    if (Modal)
        return form_->exec();
    form_->show();
    return 0;
}
