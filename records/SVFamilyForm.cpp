/*
 * Carries a record or list window from its component's settings to the screen and back to the
 * registry. Prepare copies the settings into the window and its request component, and has to come
 * before ShowForm, because setVisible reads Position for the stay-on-top flag and the owner. The
 * show event then runs FormShow, the hook for derived windows, at a point where the frame size
 * needed for placing is known. Placement and grid columns are kept under the same registry key
 * from Settings.
 */
#include "SVFamilyForm.h"

#include "Dialogs.h"
#include "SVStatusPanel.h"
#include "SVTKWPlacement.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

// Family is kept by reference and must outlive the window. The dialog has no Qt parent, so whoever
// creates it also has to delete it.
TSVFamilyForm::TSVFamilyForm(const TSVRecordFamily& Family, const QString& Name, QSize FallbackSize)
    : QDialog(nullptr), family_(Family), fallbackSize_(FallbackSize)
{
    setObjectName(Name);
    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    // The completion message of a request, when one is set, goes to this window.
    TP->UI.Position.Parent = this;
    TP->UI.Position.Style = TSVUIPositionStyle::UIPSBottomRight;
    TP->UI.Position.StayOnTop = true;

    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusPanel = status.Panel;
    StatusLbl = status.Label;
    StatusPB = status.PB;
}

void TSVFamilyForm::Prepare(const TSVSimpleUI& UI, const QString& DefaultCaption, const QString& DefaultActiveMsg)
{
    setWindowTitle(UI.Caption.isEmpty() ? DefaultCaption : UI.Caption);
    TP->UI.Display = false;
    TP->UI.Hourglass = UI.Hourglass;
    Settings = UI.Settings;
    Position = UI.Position;
    TP->UI.Parent.OnCompleteMsg = UI.Parent.OnCompleteMsg;
    // A progress bar or status label supplied by the caller takes the place of the window's own;
    // the bar is reset either way, so no progress of an earlier request shows.
    QProgressBar* bar = UI.Parent.PB ? UI.Parent.PB.data() : StatusPB;
    bar->setRange(0, 100);
    bar->setValue(0);
    TP->UI.Parent.PB = bar;
    TP->UI.Parent.ActiveMsg = UI.Parent.ActiveMsg.isEmpty() ? DefaultActiveMsg : UI.Parent.ActiveMsg;
    TP->UI.Parent.IdleMsg = UI.Parent.IdleMsg.isEmpty() ? QStringLiteral("Idle") : UI.Parent.IdleMsg;
    TP->UI.Parent.StatusPanel = UI.Parent.StatusPanel;
    TP->UI.Parent.StatusLabel = UI.Parent.StatusLabel ? UI.Parent.StatusLabel.data() : StatusLbl;
    TP->UI.Settings.Persistent = false;
    failureBox_ = UI.FailureBox;
}

int TSVFamilyForm::ShowForm(bool Modal)
{
    if (!Modal) {
        show();
        return 0;
    }
    // Counts only windows run through exec, so InModalLoop stays false for one opened by show. The
    // guard takes the count back on every way out of exec.
    ++modalDepth_;
    const auto leaving = qScopeGuard([this] { --modalDepth_; });
    return exec();
}

void TSVFamilyForm::ShowStatus(const QString& Text)
{
    if (TP->UI.Parent.StatusPanel)
        TP->UI.Parent.StatusPanel->setText(Text);
    if (TP->UI.Parent.StatusLabel)
        TP->UI.Parent.StatusLabel->setText(Text);
}

void TSVFamilyForm::setVisible(bool visible)
{
    // Changing the flag of a visible window hides it, so it is set before the window shows.
    if (visible && !isVisible()) {
        setWindowFlag(Qt::WindowStaysOnTopHint, Position.StayOnTop);
        BelongToOwner();
    }
    QDialog::setVisible(visible);
}

void TSVFamilyForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// The window belongs to the window that places it, as a record window to the list that opened it:
// a list shown modally would otherwise block the record windows it opens without a modal loop of
// their own.
void TSVFamilyForm::BelongToOwner()
{
    QWidget* owner = Position.Parent ? Position.Parent->window() : nullptr;
    // Without a native window the owner has no handle to attach to, and this window then shows
    // without an owner.
    if (!owner || owner == this || !owner->windowHandle())
        return;
    // Asking for the ID creates the native window; before the first show windowHandle would
    // otherwise be null on the next line.
    winId();
    windowHandle()->setTransientParent(owner->windowHandle());
}

// The stored minimum includes the frame but setMinimumSize does not, so the frame is taken off:
// 800x600 with a frame of 16x39 sets 784x561. expandedTo keeps the result from going below zero.
void TSVFamilyForm::PlaceWindow()
{
    // The frame is known only once the window shows.
    if (minimumWindowSize_.isValid())
        setMinimumSize((minimumWindowSize_ - (frameGeometry().size() - size())).expandedTo(QSize(0, 0)));
    // PositionForm also steps in when a restore was wanted but RestorePlacement returns false.
    if (!(RemembersPlacement() && RestorePlacement()))
        PositionForm(this, Position.Parent, Position.Style, Position.Left, Position.Top, Position.StayOnTop);
}

bool TSVFamilyForm::RestorePlacement()
{
    return RestoreFormPlacement(this, RegKeyRootToHKey(Settings.RegKeyRoot), Settings.RegKeyPath, fallbackSize_);
}

void TSVFamilyForm::SavePlacement()
{
    SaveFormPlacement(this, RegKeyRootToHKey(Settings.RegKeyRoot), Settings.RegKeyPath);
}

void TSVFamilyForm::RestoreGridLayout(TreeGridView* Grid)
{
    // Comes before the Persistent test, since a window that stores nothing still has to be placed.
    PlaceWindow();
    if (!Settings.Persistent)
        return;
    Grid->setColumnStateKey(Settings.RegKeyPath, RegKeyRootToHKey(Settings.RegKeyRoot));
    Grid->restoreColumns();
}

void TSVFamilyForm::SaveGridLayout(TreeGridView* Grid)
{
    if (!Settings.Persistent)
        return;
    // Named so that it lives to the end of the function and spans both the placement and the
    // column writes.
    const platform::Registry::Batch batch;
    if (Settings.ImplicitOverrideUI)
        SavePlacement();
    // The key is set again because Prepare may have replaced Settings since the columns were
    // restored.
    Grid->setColumnStateKey(Settings.RegKeyPath, RegKeyRootToHKey(Settings.RegKeyRoot));
    Grid->saveColumns();
}

void TSVFamilyForm::ShowFailureBox(const QString& StatusText, int StatusCode, int ID)
{
    if (failureBox_)
        ShowRequestFailure(this, StatusText, StatusCode, ID);
}

void TSVFamilyForm::RefuseOnPage(QTabWidget* Pages, QWidget* Fault, QWidget* Focus, const QString& Text)
{
    // Climbs from the control to its ancestors until one is a page of Pages; indexOf gives -1 for
    // the others. A null Fault leaves the current page as it is.
    for (QWidget* page = Fault; page; page = page->parentWidget()) {
        if (const int index = Pages->indexOf(page); index >= 0)
            Pages->setCurrentIndex(index);
    }
    // Tested after the page switch, because a control on a hidden page does not count as visible
    // and would miss the focus.
    if (Focus && Focus->isEnabled() && Focus->isVisible())
        Focus->setFocus();
    ShowInputWarning(Text);
}

void TSVFamilyForm::ShowInputWarning(const QString& Text)
{
    platform::Dialogs::tell(platform::DialogIcon::Warning, Text, this);
}
