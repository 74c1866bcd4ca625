#pragma once

#include "SVFamilyForm.h"

class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class TreeGridView;

// What every window over a tree-grid of server rows shares: while the rows load its close button
// cancels the request (and the owner hears of it), once they are there it confirms; the grid's
// placement and columns come back when it shows and are kept when it closes. The window is the
// grid over a row of buttons (the close button on the right) over the status panel; a cancelled
// request is passed on to the owner.
class TSVGridForm : public TSVFamilyForm {
    Q_OBJECT

public:
    explicit TSVGridForm(const TSVRecordFamily& Family);

    TreeGridView* FTV;
    QPushButton* CloseBtn;

    TOnCompleteNoIDEvent OwnerComplete;
    TOnCancelledNoIDEvent OwnerCancelled;
    TOnFailureNoIDEvent OwnerFailure;

    bool Loading() const { return loading_; }
    void SetLoading(bool Loading);

    void done(int result) override;
    void reject() override;

protected:
    QHBoxLayout* ButtonRow;  // a window may put controls of its own before the stretch

    // After a failure the close button is the default: Enter, or Escape outside the tree, closes
    // the window with OK.
    void SetFailed(bool Failed);
    // Escape outside the tree as a list window takes it: the cancel button while the rows load,
    // OK after a failure, else nothing.
    void RejectAsCloseButton();
    // Shift+Enter in the tree presses the close button, Escape cancels; true when the key was one
    // of them.
    bool CloseKeyPress(const QKeyEvent* event);

    void CloseBtnClick();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loading_ = true;
    bool failed_ = false;
};
